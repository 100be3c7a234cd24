#pragma once
// The inside of the grid expression language, shared by its source files:
// the tokens of a text, the flat program the parser makes of them, and what
// evaluation reads of it. For the engine's own files only.
#include "runtime/dw/expr.h"

#include <QString>
#include <QStringView>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace rt::dw::engine {

using T = Value::Type;

// --- tokens ----------------------------------------------------------------

enum class Tk : quint8 {
    End,
    Number,
    String,
    Ident,
    ColNum,
    LParen,
    RParen,
    Comma,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    Plus,
    Minus,
    Star,
    Slash,
    Caret
};

struct Token {
    Tk kind = Tk::End;
    qsizetype pos = 0;
    QString text;   // Ident: as written; String: the decoded literal
    double num = 0; // Number; ColNum: the column number
};

struct ParseError {
    qsizetype pos;
    QString message;
};

// The tokens of s, ending with one Tk::End; throws ParseError.
std::vector<Token> tokenize(QStringView s);

// --- program ---------------------------------------------------------------

enum class K : quint8 {
    Lit,
    Name,
    ColNum,
    Neg,
    Not,
    Add,
    Sub,
    Mul,
    Div,
    Pow,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    Like,
    NotLike,
    In,
    NotIn,
    Between,
    NotBetween,
    And,
    Or,
    Call,
    Agg
};

enum class Fn : quint8 {
    If,
    IsNull,
    Len,
    Left,
    Right,
    Mid,
    Pos,
    Trim,
    LTrim,
    RTrim,
    Upper,
    Lower,
    Replace,
    Fill,
    Space,
    String,
    Number,
    Integer,
    Long,
    Dec,
    Real,
    Abs,
    Round,
    Truncate,
    Ceiling,
    Int,
    Mod,
    Max,
    Min,
    Sign,
    Sqrt,
    Exp,
    Log,
    LogTen,
    Rgb,
    Date,
    DateTime,
    Time,
    Today,
    Now,
    Year,
    Month,
    Day,
    Hour,
    Minute,
    Second,
    DaysAfter,
    RelativeDate,
    SecondsAfter,
    DayName,
    DayNumber,
    IsDate,
    IsNumber,
    IsTime,
    GetRow,
    RowCount,
    Page,
    PageCount,
    CurrentRow,
    LookupDisplay
};

enum class Agg : quint8 { Sum, Count, Avg, Max, Min, CumulativeSum };

struct Node {
    K kind = K::Lit;
    quint8 fn = 0;             // Fn for Call, Agg for Agg
    bool volatileTree = false; // reads something besides row data (current row, clock, pages)
    int first = 0;             // children: kids[first .. first + count)
    int count = 0;
    int slot = -1;  // Name / lookupdisplay: name slot; ColNum: column; Agg: aggregate slot
    int range = -1; // Agg: 0 for all, N for group N, -1 as the context says
    Value lit;
};

struct Program {
    std::vector<Node> nodes;
    std::vector<int> kids;
    int root = -1;
    std::vector<QString> slotNames; // one per distinct name, as first written
    QStringList names;
    int aggCount = 0;
};

// The program of the tokens, into prog; throws ParseError.
void parse(std::vector<Token> tokens, Program& prog);

// --- evaluation ------------------------------------------------------------

int cmp3(auto x, auto y) { return x < y ? -1 : y < x ? 1 : 0; }

// Comparison for operators; nullopt when the types do not compare.
std::optional<int> compareForOp(const Value& a, const Value& b);
// A number as a whole count (truncated); false when it is none or too large.
bool intArg(const Value& v, qint64& out);
// A built-in function other than those the evaluator answers itself (if,
// isnull, the row and page functions, lookupdisplay) of its argc arguments,
// none of them null.
Value applyFunction(Fn fn, const Value* a, int argc);

// Kept across evaluate() calls for one context revision (expr_eval.cpp).
struct SharedCache;

} // namespace rt::dw::engine

namespace rt::dw {

struct Expression::Impl {
    QString text;
    QString error;
    bool valid = false;
    engine::Program prog;
    std::mutex mutex; // guards cache
    std::shared_ptr<engine::SharedCache> cache;
};

} // namespace rt::dw
