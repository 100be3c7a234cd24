// Parser and evaluator of the grid expression language.
//
// The text is parsed once into a flat node array; evaluation walks it
// recursively and keeps values on the stack. Names are resolved to the
// context's indices once per evaluate() call, or once per context revision
// when the context opts in (see Context::revision()).
#include "runtime/dw/expr.h"

#include "runtime/dw/decimal.h"

#include <algorithm>

#include <QVarLengthArray>

#include <charconv>
#include <functional>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace rt::dw {

namespace {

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

bool isAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// Code point at i and its length in UTF-16 units.
char32_t codePointAt(QStringView s, qsizetype i, int& len)
{
    const QChar c = s[i];
    if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
        len = 2;
        return QChar::surrogateToUcs4(c, s[i + 1]);
    }
    len = 1;
    return c.unicode();
}

bool isNameStart(char32_t c) { return c == '_' || QChar::isLetter(c); }
bool isNamePart(char32_t c) { return c == '_' || QChar::isLetterOrNumber(c); }

std::vector<Token> tokenize(QStringView s)
{
    std::vector<Token> out;
    const qsizetype n = s.size();
    qsizetype i = 0;
    for (;;) {
        while (i < n && s[i].isSpace()) ++i;
        Token t;
        t.pos = i;
        if (i >= n) {
            out.push_back(t);
            return out;
        }
        const char16_t u = s[i].unicode();
        if (isAsciiDigit(s[i]) || (u == '.' && i + 1 < n && isAsciiDigit(s[i + 1]))) {
            std::string digits;
            while (i < n && isAsciiDigit(s[i])) digits += char(s[i++].unicode());
            if (i < n && s[i] == QLatin1Char('.')) {
                digits += '.';
                ++i;
                while (i < n && isAsciiDigit(s[i])) digits += char(s[i++].unicode());
            }
            if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
                qsizetype j = i + 1;
                if (j < n && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-'))) ++j;
                if (j < n && isAsciiDigit(s[j])) {
                    digits += 'e';
                    for (qsizetype k = i + 1; k < j; ++k) digits += char(s[k].unicode());
                    i = j;
                    while (i < n && isAsciiDigit(s[i])) digits += char(s[i++].unicode());
                }
            }
            if (i < n) {
                int len;
                if (isNamePart(codePointAt(s, i, len))) throw ParseError{i, QStringLiteral("数字后面不能直接跟名称")};
            }
            if (digits.front() == '.') digits.insert(digits.begin(), '0');
            if (digits.back() == '.') digits.pop_back();
            const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), t.num);
            if (r.ec != std::errc() || !std::isfinite(t.num)) throw ParseError{t.pos, QStringLiteral("数字超出范围")};
            t.kind = Tk::Number;
        } else if (u == '"' || u == '\'') {
            ++i;
            for (;;) {
                if (i >= n) throw ParseError{t.pos, QStringLiteral("字符串缺少结束引号")};
                const QChar c = s[i++];
                if (c.unicode() == u) break;
                if (c != QLatin1Char('~')) {
                    t.text += c;
                    continue;
                }
                if (i >= n) throw ParseError{t.pos, QStringLiteral("字符串缺少结束引号")};
                const QChar e = s[i++];
                switch (e.unicode()) {
                case 'n': t.text += QLatin1Char('\n'); break;
                case 't': t.text += QLatin1Char('\t'); break;
                case 'r': t.text += QLatin1Char('\r'); break;
                default: t.text += e; break; // ~" ~' ~~ and anything else: the character itself
                }
            }
            t.kind = Tk::String;
        } else if (u == '#') {
            ++i;
            qint64 col = 0;
            const qsizetype start = i;
            while (i < n && isAsciiDigit(s[i]) && col < 100000) col = col * 10 + (s[i++].unicode() - '0');
            if (i == start || col == 0) throw ParseError{t.pos, QStringLiteral("# 后面应为列号")};
            t.kind = Tk::ColNum;
            t.num = double(col);
            t.text = QLatin1Char('#') + QString::number(col);
        } else {
            int len;
            const char32_t cp = codePointAt(s, i, len);
            if (isNameStart(cp)) {
                const qsizetype start = i;
                i += len;
                while (i < n && isNamePart(codePointAt(s, i, len))) i += len;
                t.kind = Tk::Ident;
                t.text = s.mid(start, i - start).toString();
            } else {
                const char16_t next = i + 1 < n ? s[i + 1].unicode() : 0;
                int width = 1;
                switch (u) {
                case '(':
                case 0xFF08: t.kind = Tk::LParen; break; // full-width from the IME too
                case ')':
                case 0xFF09: t.kind = Tk::RParen; break;
                case ',':
                case 0xFF0C: t.kind = Tk::Comma; break;
                case '=': t.kind = Tk::Eq; break;
                case '+': t.kind = Tk::Plus; break;
                case '-': t.kind = Tk::Minus; break;
                case '*': t.kind = Tk::Star; break;
                case '/': t.kind = Tk::Slash; break;
                case '^': t.kind = Tk::Caret; break;
                case '<':
                    if (next == '>') {
                        t.kind = Tk::Ne;
                        width = 2;
                    } else if (next == '=') {
                        t.kind = Tk::Le;
                        width = 2;
                    } else
                        t.kind = Tk::Lt;
                    break;
                case '>':
                    if (next == '=') {
                        t.kind = Tk::Ge;
                        width = 2;
                    } else
                        t.kind = Tk::Gt;
                    break;
                case '!':
                    if (next == '=') {
                        t.kind = Tk::Ne;
                        width = 2;
                        break;
                    }
                    [[fallthrough]];
                default: throw ParseError{i, QStringLiteral("无法识别的字符“%1”").arg(s.mid(i, len))};
                }
                i += width;
            }
        }
        out.push_back(std::move(t));
    }
}

// --- tree ------------------------------------------------------------------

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

struct FnInfo {
    const char* name;
    Fn fn;
    quint8 minArgs, maxArgs;
};

constexpr FnInfo kFunctions[] = {
    {"if", Fn::If, 3, 3},
    {"isnull", Fn::IsNull, 1, 1},
    {"len", Fn::Len, 1, 1},
    {"left", Fn::Left, 2, 2},
    {"right", Fn::Right, 2, 2},
    {"mid", Fn::Mid, 2, 3},
    {"pos", Fn::Pos, 2, 3},
    {"trim", Fn::Trim, 1, 1},
    {"ltrim", Fn::LTrim, 1, 1},
    {"rtrim", Fn::RTrim, 1, 1},
    {"upper", Fn::Upper, 1, 1},
    {"lower", Fn::Lower, 1, 1},
    {"replace", Fn::Replace, 4, 4},
    {"fill", Fn::Fill, 2, 2},
    {"space", Fn::Space, 1, 1},
    {"string", Fn::String, 1, 2},
    {"number", Fn::Number, 1, 1},
    {"integer", Fn::Integer, 1, 1},
    {"long", Fn::Long, 1, 1},
    {"dec", Fn::Dec, 1, 1},
    {"real", Fn::Real, 1, 1},
    {"abs", Fn::Abs, 1, 1},
    {"round", Fn::Round, 1, 2},
    {"truncate", Fn::Truncate, 1, 2},
    {"ceiling", Fn::Ceiling, 1, 1},
    {"int", Fn::Int, 1, 1},
    {"mod", Fn::Mod, 2, 2},
    {"max", Fn::Max, 2, 2},
    {"min", Fn::Min, 2, 2},
    {"sign", Fn::Sign, 1, 1},
    {"sqrt", Fn::Sqrt, 1, 1},
    {"exp", Fn::Exp, 1, 1},
    {"log", Fn::Log, 1, 1},
    {"logten", Fn::LogTen, 1, 1},
    {"rgb", Fn::Rgb, 3, 3},
    {"date", Fn::Date, 1, 3},
    {"datetime", Fn::DateTime, 1, 2},
    {"time", Fn::Time, 1, 3},
    {"today", Fn::Today, 0, 0},
    {"now", Fn::Now, 0, 0},
    {"year", Fn::Year, 1, 1},
    {"month", Fn::Month, 1, 1},
    {"day", Fn::Day, 1, 1},
    {"hour", Fn::Hour, 1, 1},
    {"minute", Fn::Minute, 1, 1},
    {"second", Fn::Second, 1, 1},
    {"daysafter", Fn::DaysAfter, 2, 2},
    {"relativedate", Fn::RelativeDate, 2, 2},
    {"secondsafter", Fn::SecondsAfter, 2, 2},
    {"dayname", Fn::DayName, 1, 1},
    {"daynumber", Fn::DayNumber, 1, 1},
    {"isdate", Fn::IsDate, 1, 1},
    {"isnumber", Fn::IsNumber, 1, 1},
    {"istime", Fn::IsTime, 1, 1},
    {"getrow", Fn::GetRow, 0, 0},
    {"rowcount", Fn::RowCount, 0, 0},
    {"page", Fn::Page, 0, 0},
    {"pagecount", Fn::PageCount, 0, 0},
    {"currentrow", Fn::CurrentRow, 0, 0},
    {"lookupdisplay", Fn::LookupDisplay, 1, 1},
};

struct AggInfo {
    const char* name;
    Agg agg;
};

constexpr AggInfo kAggregates[] = {
    {"sum", Agg::Sum}, {"count", Agg::Count}, {"avg", Agg::Avg},
    {"max", Agg::Max}, {"min", Agg::Min},     {"cumulativesum", Agg::CumulativeSum},
};

constexpr const char* kKeywords[] = {"and", "or", "not", "like", "in", "between", "for", "all"};

bool sameWord(QStringView a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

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

constexpr int kMaxDepth = 400;

class Parser {
public:
    Parser(std::vector<Token> toks, Program& prog) : t_(std::move(toks)), p_(prog) { }

    void run()
    {
        p_.root = parseOr();
        if (cur().kind != Tk::End) {
            if (cur().kind == Tk::RParen) fail(QStringLiteral("多余的右括号"));
            fail(QStringLiteral("表达式在此处应结束"));
        }
    }

private:
    struct DepthGuard {
        Parser& p;
        explicit DepthGuard(Parser& parser) : p(parser)
        {
            if (++p.nesting_ > kMaxDepth) p.fail(QStringLiteral("表达式嵌套太深"));
        }
        ~DepthGuard() { --p.nesting_; }
    };

    const Token& cur() const { return t_[pos_]; }
    bool is(Tk k) const { return cur().kind == k; }
    bool isWord(const char* w) const { return cur().kind == Tk::Ident && sameWord(cur().text, w); }
    bool isWordAt(qsizetype at, const char* w) const
    {
        return at < qsizetype(t_.size()) && t_[at].kind == Tk::Ident && sameWord(t_[at].text, w);
    }
    [[noreturn]] void fail(const QString& msg) const { throw ParseError{cur().pos, msg}; }
    void expect(Tk k, const QString& msg)
    {
        if (!is(k)) fail(msg);
        ++pos_;
    }

    int add(Node n, std::initializer_list<int> kids) { return add(std::move(n), kids.begin(), kids.size()); }
    int add(Node n, const int* kids, size_t count)
    {
        int depth = 1;
        n.first = int(p_.kids.size());
        n.count = int(count);
        for (size_t i = 0; i < count; ++i) {
            p_.kids.push_back(kids[i]);
            depth = std::max(depth, depth_[kids[i]] + 1);
            n.volatileTree = n.volatileTree || p_.nodes[kids[i]].volatileTree;
        }
        if (depth > kMaxDepth) fail(QStringLiteral("表达式太长或嵌套太深"));
        p_.nodes.push_back(std::move(n));
        depth_.push_back(depth);
        return int(p_.nodes.size()) - 1;
    }
    int binary(K k, int a, int b)
    {
        Node n;
        n.kind = k;
        return add(std::move(n), {a, b});
    }
    int literal(Value v)
    {
        Node n;
        n.lit = std::move(v);
        return add(std::move(n), {});
    }

    int nameSlot(const QString& name)
    {
        for (size_t i = 0; i < p_.slotNames.size(); ++i)
            if (p_.slotNames[i].compare(name, Qt::CaseInsensitive) == 0) return int(i);
        p_.slotNames.push_back(name);
        p_.names.push_back(name);
        return int(p_.slotNames.size()) - 1;
    }

    // "and"/"or" chains become one node with many operands: generated
    // filters ("id = 1 or id = 2 or ...") can be long, and a flat node keeps
    // evaluation from recursing once per operand.
    int parseOr()
    {
        DepthGuard g(*this);
        std::vector<int> items{parseAnd()};
        while (isWord("or")) {
            ++pos_;
            items.push_back(parseAnd());
        }
        return chain(K::Or, items);
    }

    int parseAnd()
    {
        std::vector<int> items{parseNot()};
        while (isWord("and")) {
            ++pos_;
            items.push_back(parseNot());
        }
        return chain(K::And, items);
    }

    int chain(K kind, const std::vector<int>& items)
    {
        if (items.size() == 1) return items[0];
        Node n;
        n.kind = kind;
        return add(std::move(n), items.data(), items.size());
    }

    int parseNot()
    {
        if (isWord("not")) {
            DepthGuard g(*this);
            ++pos_;
            Node n;
            n.kind = K::Not;
            return add(std::move(n), {parseNot()});
        }
        return parseComparison();
    }

    int parseComparison()
    {
        const int l = parseAdditive();
        K op;
        switch (cur().kind) {
        case Tk::Eq: op = K::Eq; break;
        case Tk::Ne: op = K::Ne; break;
        case Tk::Lt: op = K::Lt; break;
        case Tk::Gt: op = K::Gt; break;
        case Tk::Le: op = K::Le; break;
        case Tk::Ge: op = K::Ge; break;
        default: {
            bool negate = false;
            if (isWord("not") && (isWordAt(pos_ + 1, "like") || isWordAt(pos_ + 1, "in") || isWordAt(pos_ + 1, "between"))) {
                negate = true;
                ++pos_;
            }
            if (isWord("like")) {
                ++pos_;
                return binary(negate ? K::NotLike : K::Like, l, parseAdditive());
            }
            if (isWord("in")) {
                ++pos_;
                expect(Tk::LParen, QStringLiteral("in 后面应为左括号"));
                std::vector<int> items{l};
                for (;;) {
                    items.push_back(parseOr());
                    if (is(Tk::Comma)) {
                        ++pos_;
                        continue;
                    }
                    break;
                }
                expect(Tk::RParen, QStringLiteral("in 列表缺少右括号"));
                Node n;
                n.kind = negate ? K::NotIn : K::In;
                return add(std::move(n), items.data(), items.size());
            }
            if (isWord("between")) {
                ++pos_;
                const int lo = parseAdditive();
                if (!isWord("and")) fail(QStringLiteral("between 缺少 and"));
                ++pos_;
                const int hi = parseAdditive();
                Node n;
                n.kind = negate ? K::NotBetween : K::Between;
                return add(std::move(n), {l, lo, hi});
            }
            return l;
        }
        }
        ++pos_;
        return binary(op, l, parseAdditive());
    }

    int parseAdditive()
    {
        int l = parseMultiplicative();
        for (;;) {
            if (is(Tk::Plus)) {
                ++pos_;
                l = binary(K::Add, l, parseMultiplicative());
            } else if (is(Tk::Minus)) {
                ++pos_;
                l = binary(K::Sub, l, parseMultiplicative());
            } else
                return l;
        }
    }

    int parseMultiplicative()
    {
        int l = parseUnary();
        for (;;) {
            if (is(Tk::Star)) {
                ++pos_;
                l = binary(K::Mul, l, parseUnary());
            } else if (is(Tk::Slash)) {
                ++pos_;
                l = binary(K::Div, l, parseUnary());
            } else
                return l;
        }
    }

    int parseUnary()
    {
        if (is(Tk::Minus) || is(Tk::Plus)) {
            DepthGuard g(*this);
            const bool minus = is(Tk::Minus);
            ++pos_;
            const int operand = parseUnary();
            if (!minus) return operand;
            Node& o = p_.nodes[operand];
            if (o.kind == K::Lit && o.lit.type() == T::Number) {
                o.lit = Value::number(-o.lit.toNumber());
                return operand;
            }
            Node n;
            n.kind = K::Neg;
            return add(std::move(n), {operand});
        }
        return parsePower();
    }

    int parsePower()
    {
        const int base = parsePrimary();
        if (is(Tk::Caret)) {
            ++pos_;
            return binary(K::Pow, base, parseUnary()); // right-associative: 2^3^2 = 2^9
        }
        return base;
    }

    int parsePrimary()
    {
        const Token& tok = cur();
        switch (tok.kind) {
        case Tk::Number: ++pos_; return literal(Value::number(tok.num));
        case Tk::String: ++pos_; return literal(Value::string(tok.text));
        case Tk::ColNum: {
            ++pos_;
            Node n;
            n.kind = K::ColNum;
            n.slot = int(tok.num);
            if (!p_.names.contains(tok.text)) p_.names.push_back(tok.text);
            return add(std::move(n), {});
        }
        case Tk::LParen: {
            ++pos_;
            const int e = parseOr();
            expect(Tk::RParen, QStringLiteral("缺少右括号"));
            return e;
        }
        case Tk::Ident: {
            if (sameWord(tok.text, "true") || sameWord(tok.text, "false")) {
                ++pos_;
                return literal(Value::boolean(sameWord(tok.text, "true")));
            }
            if (t_[pos_ + 1].kind == Tk::LParen) return parseCall();
            for (const char* kw : kKeywords)
                if (sameWord(tok.text, kw)) fail(QStringLiteral("此处不应出现“%1”").arg(tok.text));
            ++pos_;
            Node n;
            n.kind = K::Name;
            n.slot = nameSlot(tok.text);
            return add(std::move(n), {});
        }
        case Tk::End: fail(QStringLiteral("表达式不完整"));
        case Tk::RParen: fail(QStringLiteral("缺少操作数"));
        default: fail(QStringLiteral("此处应为值、名称或左括号"));
        }
    }

    int parseCall()
    {
        DepthGuard g(*this);
        const Token& nameTok = cur();
        const QString name = nameTok.text;
        const qsizetype namePos = nameTok.pos;
        pos_ += 2; // name and '('
        std::vector<int> args;
        bool forAll = false;
        int range = -1;
        if (!is(Tk::RParen)) {
            for (;;) {
                args.push_back(parseOr());
                if (isWord("for")) {
                    ++pos_;
                    if (isWord("all")) {
                        ++pos_;
                        range = 0;
                    } else if (isWord("group")) {
                        ++pos_;
                        if (!is(Tk::Number) || cur().num < 1 || cur().num > 99 || cur().num != std::trunc(cur().num))
                            fail(QStringLiteral("for group 后面应为分组的级别"));
                        range = int(cur().num);
                        ++pos_;
                    } else {
                        fail(QStringLiteral("for 后面只支持 all 或 group N"));
                    }
                    forAll = true;
                    break;
                }
                if (is(Tk::Comma)) {
                    ++pos_;
                    continue;
                }
                break;
            }
        }
        expect(Tk::RParen, QStringLiteral("函数 %1 缺少右括号").arg(name));

        for (const AggInfo& a : kAggregates) {
            if (!sameWord(name, a.name)) continue;
            // max(a, b) and min(a, b) are plain functions; one argument or
            // "for all" makes them aggregates.
            if (!forAll && args.size() != 1) break;
            if (args.size() != 1) throw ParseError{namePos, QStringLiteral("%1 只接受一个参数").arg(name)};
            Node n;
            n.kind = K::Agg;
            n.fn = quint8(a.agg);
            n.slot = p_.aggCount++;
            n.range = a.agg == Agg::CumulativeSum ? 0 : range;
            return add(std::move(n), {args[0]});
        }
        if (forAll) throw ParseError{namePos, QStringLiteral("只有汇总函数可以使用 for all 或 for group")};

        const FnInfo* info = nullptr;
        for (const FnInfo& f : kFunctions)
            if (sameWord(name, f.name)) {
                info = &f;
                break;
            }
        if (!info) throw ParseError{namePos, QStringLiteral("未知函数“%1”").arg(name)};
        const size_t argc = args.size();
        const bool badCount =
            argc < info->minArgs || argc > info->maxArgs || ((info->fn == Fn::Date || info->fn == Fn::Time) && argc == 2);
        if (badCount) throw ParseError{namePos, QStringLiteral("函数 %1 的参数个数不对").arg(name)};

        Node n;
        n.kind = K::Call;
        n.fn = quint8(info->fn);
        switch (info->fn) {
        case Fn::LookupDisplay: {
            // The argument names a column; it is not evaluated.
            const Node& a = p_.nodes[args[0]];
            if (a.kind == K::Name)
                n.slot = a.slot;
            else if (a.kind == K::Lit && a.lit.type() == T::String)
                n.slot = nameSlot(a.lit.stringRef());
            else
                throw ParseError{namePos, QStringLiteral("lookupdisplay 的参数应为列名")};
            n.volatileTree = true; // code tables can change without the rows changing
            return add(std::move(n), {});
        }
        case Fn::CurrentRow:
        case Fn::Today:
        case Fn::Now:
        case Fn::Page:
        case Fn::PageCount: n.volatileTree = true; break;
        default: break;
        }
        return add(std::move(n), args.data(), args.size());
    }

    std::vector<Token> t_;
    Program& p_;
    std::vector<int> depth_;
    qsizetype pos_ = 0;
    int nesting_ = 0;
};

// --- evaluation helpers ----------------------------------------------------

int cmp3(auto x, auto y) { return x < y ? -1 : y < x ? 1 : 0; }

// A string compared with a date or time is read as one.
Value coerceTo(const Value& s, T target)
{
    switch (target) {
    case T::Date:
    case T::DateTime:
        if (s.stringRef().contains(QLatin1Char(':'))) return Value::dateTime(s.toDateTime());
        return Value::date(s.toDate());
    case T::Time: return Value::time(s.toTime());
    default: return {};
    }
}

// Comparison for operators; nullopt when the types do not compare.
std::optional<int> compareForOp(const Value& a, const Value& b)
{
    const T ta = a.type(), tb = b.type();
    if (ta == tb || (a.isNumeric() && b.isNumeric())) return compareValues(a, b);
    // A date against a datetime is midnight of that day: the time counts.
    if ((ta == T::Date && tb == T::DateTime) || (ta == T::DateTime && tb == T::Date)) return compareValues(a, b);
    if ((ta == T::Time && tb == T::DateTime) || (ta == T::DateTime && tb == T::Time))
        return cmp3(a.msecsOfDay(), b.msecsOfDay());
    if (ta == T::String && b.isTemporal()) {
        const Value c = coerceTo(a, tb);
        if (c.isNull()) return std::nullopt;
        return compareForOp(c, b);
    }
    if (tb == T::String && a.isTemporal()) {
        const Value c = coerceTo(b, ta);
        if (c.isNull()) return std::nullopt;
        return compareForOp(a, c);
    }
    return std::nullopt;
}

enum class Tri { False, True, Unknown };

Tri truth(const Value& v)
{
    if (v.type() != T::Boolean) return Tri::Unknown;
    return v.toBool() ? Tri::True : Tri::False;
}

Value fromTri(Tri t)
{
    if (t == Tri::Unknown) return {};
    return Value::boolean(t == Tri::True);
}

Tri triNot(Tri t) { return t == Tri::Unknown ? t : t == Tri::True ? Tri::False : Tri::True; }

// A double that is a whole number of fen (0.1, 12, 3.45), as fen.
bool wholeFen(double d, qint64& fen)
{
    if (!(std::fabs(d) < 1e13)) return false;
    const double f = d * 100.0;
    const double r = std::round(f);
    if (std::fabs(f - r) > std::max(1e-7, std::fabs(f) * 1e-14)) return false;
    fen = qint64(r);
    return true;
}

Value arithmetic(K op, const Value& a, const Value& b)
{
    if (a.isNull() || b.isNull()) return {};
    if (op == K::Add && a.type() == T::String && b.type() == T::String) return Value::string(a.stringRef() + b.stringRef());
    // Text plus anything else joins its display text ('第 ' + page() + ' 页').
    if (op == K::Add && (a.type() == T::String || b.type() == T::String)) return Value::string(a.toString() + b.toString());
    if (!a.isNumeric() || !b.isNumeric()) return {};
    if (op != K::Pow) {
        // Exact whenever both sides are decimals: Money stays Money while the
        // result is whole fen, Decimal stays Decimal, and plain numbers written
        // as decimals (0.1 + 0.2) come out as the decimal they make.
        Dec x, y, r;
        const bool plain = a.type() == T::Number && b.type() == T::Number;
        const bool bothWhole = plain && a.toNumber() == std::trunc(a.toNumber()) && b.toNumber() == std::trunc(b.toNumber());
        if (!bothWhole && toDec(a, x) && toDec(b, y)) {
            bool ok = true;
            switch (op) {
            case K::Add: r = decAdd(x, y, false); break;
            case K::Sub: r = decAdd(x, y, true); break;
            case K::Mul: r = decMul(x, y); break;
            default: {
                bool exact = true;
                ok = decDiv(x, y, r, &exact);
                // A quotient that does not end (10 / 3) is as good as a double.
                if (ok && !exact) return Value::number(decToDouble(x) / decToDouble(y));
                break;
            }
            }
            if (!ok) return {};
            if (plain) return Value::number(decToDouble(r));
            const bool money = a.type() == T::Money || b.type() == T::Money;
            const bool decimal = a.type() == T::Decimal || b.type() == T::Decimal;
            if (money && !decimal) return moneyOrDecimal(r);
            return decValue(r);
        }
    }
    const double x = a.toNumber(), y = b.toNumber();
    switch (op) {
    case K::Add: return Value::number(x + y);
    case K::Sub: return Value::number(x - y);
    case K::Mul: return Value::number(x * y);
    case K::Div: return y == 0 ? Value() : Value::number(x / y);
    case K::Pow: return Value::number(std::pow(x, y));
    default: return {};
    }
}

// SQL LIKE: % any run, _ one character; case-sensitive.
bool likeMatch(QStringView s, QStringView p)
{
    auto step = [&](qsizetype i) { return s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate() ? 2 : 1; };
    qsizetype si = 0, pi = 0, starP = -1, starS = 0;
    while (si < s.size()) {
        if (pi < p.size() && p[pi] == QLatin1Char('%')) {
            starP = pi++;
            starS = si;
            continue;
        }
        if (pi < p.size() && p[pi] == QLatin1Char('_')) {
            si += step(si);
            ++pi;
            continue;
        }
        if (pi < p.size() && p[pi] == s[si]) {
            ++si;
            ++pi;
            continue;
        }
        if (starP < 0) return false;
        pi = starP + 1;
        starS += step(starS);
        si = starS;
    }
    while (pi < p.size() && p[pi] == QLatin1Char('%')) ++pi;
    return pi == p.size();
}

// Text functions count characters, not UTF-16 units.
qsizetype charCount(QStringView s)
{
    qsizetype n = s.size();
    for (qsizetype i = 1; i < s.size(); ++i)
        if (s[i].isLowSurrogate() && s[i - 1].isHighSurrogate()) --n;
    return n;
}

bool intArg(const Value& v, qint64& out)
{
    if (!v.isNumeric()) return false;
    const double d = v.toNumber();
    if (!(std::fabs(d) < 9e15)) return false;
    out = qint64(std::trunc(d));
    return true;
}

// Money rounded or truncated to `decimals` places, exactly.
rt::Money adjustMoney(rt::Money m, qint64 decimals, bool round)
{
    if (decimals >= 2) return m;
    if (decimals < -15) return rt::Money();
    qint64 unit = 1;
    for (qint64 i = decimals; i < 2; ++i) unit *= 10;
    const qint64 fen = m.fen();
    qint64 q = fen / unit;
    const qint64 r = fen % unit;
    if (round && 2 * (r < 0 ? -r : r) >= unit) q += fen < 0 ? -1 : 1;
    return rt::Money::fromFen(q * unit);
}

// floor or ceiling of an amount to whole yuan
rt::Money wholeYuan(rt::Money m, bool up)
{
    const qint64 fen = m.fen();
    qint64 q = fen / 100;
    if (fen % 100 != 0 && ((fen > 0) == up)) q += up ? 1 : -1;
    return rt::Money::fromYuan(q);
}

QString trimmed(QStringView s, bool left, bool right)
{
    qsizetype b = 0, e = s.size();
    if (left)
        while (b < e && s[b].isSpace()) ++b;
    if (right)
        while (e > b && s[e - 1].isSpace()) --e;
    return s.mid(b, e - b).toString();
}

const char16_t* const kDayNames[] = {u"星期一", u"星期二", u"星期三", u"星期四", u"星期五", u"星期六", u"星期日"};

QDate dateOf(const Value& v)
{
    if (v.type() == T::Date || v.type() == T::DateTime || v.type() == T::String) return v.toDate();
    return {};
}

QTime timeOf(const Value& v)
{
    if (v.type() == T::Time || v.type() == T::DateTime || v.type() == T::String) return v.toTime();
    return {};
}

// Running total for sum/avg/cumulativesum. Decimals, Money and plain
// numbers written as decimals add up exactly; the total is Money when only
// Money (and whole-fen numbers) took part, Decimal when a Decimal did.
struct Sum {
    Dec exactSum;
    double approx = 0;
    int count = 0;
    bool sawMoney = false;
    bool sawDecimal = false;
    bool exact = true;
    bool bad = false;

    void add(const Value& v)
    {
        if (v.isNull()) return;
        ++count;
        if (!v.isNumeric()) {
            bad = true;
            return;
        }
        approx += v.toNumber();
        sawMoney = sawMoney || v.type() == T::Money;
        sawDecimal = sawDecimal || v.type() == T::Decimal;
        Dec d;
        if (exact && toDec(v, d))
            exactSum = decAdd(exactSum, d, false);
        else
            exact = false;
    }
    Value typed(Dec d) const
    {
        if (sawDecimal) return decValue(d);
        if (sawMoney) return moneyOrDecimal(d);
        return Value::number(decToDouble(d));
    }
    Value total() const
    {
        if (bad) return {};
        if (count == 0 && !sawMoney && !sawDecimal) return Value::number(0);
        return exact ? typed(exactSum) : Value::number(approx);
    }
    Value average() const
    {
        if (bad || count == 0) return {};
        Dec q;
        bool ends = false;
        if (exact && decDiv(exactSum, Dec{count, 0}, q, &ends) && ends) return typed(q);
        return Value::number((exact ? decToDouble(exactSum) : approx) / count);
    }
};

// Name slot resolution: >= 0 valueAt() index, -1 by name, -2 unknown.
using Binding = QVarLengthArray<int, 8>;

void resolve(const Program& p, const Context& ctx, Binding& b)
{
    b.resize(qsizetype(p.slotNames.size()));
    for (size_t i = 0; i < p.slotNames.size(); ++i) {
        const int ix = ctx.indexOf(p.slotNames[i]);
        b[qsizetype(i)] = ix >= 0 ? ix : ctx.hasName(p.slotNames[i]) ? -1 : -2;
    }
}

// Kept across evaluate() calls for one context revision.
struct SharedCache {
    const void* ctx = nullptr;
    quint64 revision = 0;
    Binding binding;
    std::mutex mutex; // guards the two vectors below
    std::vector<std::optional<Value>> aggregates;
    std::vector<std::shared_ptr<const std::vector<Value>>> running; // cumulativesum per row
    std::map<std::tuple<int, int, int>, Value> groups;              // by slot, level, first row
    std::map<int, std::vector<std::pair<int, int>>> ranges;         // by level: each row's group
};

class Evaluator {
public:
    const Program& p;
    const Context& ctx;
    const Binding& binding;
    SharedCache* shared;         // may be null
    std::optional<Value>* local; // per-call aggregate results, p.aggCount entries

    const Node& kid(const Node& n, int i) const { return p.nodes[p.kids[n.first + i]]; }
    Value evalKid(const Node& n, int i, int row) const { return eval(p.kids[n.first + i], row); }

    Value eval(int id, int row) const
    {
        const Node& n = p.nodes[id];
        switch (n.kind) {
        case K::Lit: return n.lit;
        case K::Name: {
            const int ix = binding[n.slot];
            if (ix >= 0) return ctx.valueAt(ix, row);
            if (ix == -1) return ctx.value(p.slotNames[n.slot], row);
            return {};
        }
        case K::ColNum: return ctx.valueByNumber(n.slot, row);
        case K::Neg: {
            const Value v = evalKid(n, 0, row);
            if (v.type() == T::Number) return Value::number(-v.toNumber());
            if (v.type() == T::Money) return Value::money(-v.toMoney());
            if (v.type() == T::Decimal) return Value::decimal(-v.decimalUnits(), v.decimalScale());
            return {};
        }
        case K::Not: return fromTri(triNot(truth(evalKid(n, 0, row))));
        case K::Add:
        case K::Sub:
        case K::Mul:
        case K::Div:
        case K::Pow: return arithmetic(n.kind, evalKid(n, 0, row), evalKid(n, 1, row));
        case K::Eq:
        case K::Ne:
        case K::Lt:
        case K::Gt:
        case K::Le:
        case K::Ge: {
            const Value a = evalKid(n, 0, row);
            if (a.isNull()) return {};
            const Value b = evalKid(n, 1, row);
            if (b.isNull()) return {};
            const std::optional<int> c = compareForOp(a, b);
            if (!c) return {};
            switch (n.kind) {
            case K::Eq: return Value::boolean(*c == 0);
            case K::Ne: return Value::boolean(*c != 0);
            case K::Lt: return Value::boolean(*c < 0);
            case K::Gt: return Value::boolean(*c > 0);
            case K::Le: return Value::boolean(*c <= 0);
            default: return Value::boolean(*c >= 0);
            }
        }
        case K::Like:
        case K::NotLike: {
            const Value a = evalKid(n, 0, row);
            if (a.isNull()) return {};
            const Value b = evalKid(n, 1, row);
            if (b.isNull()) return {};
            const bool m = a.type() == T::String && b.type() == T::String ? likeMatch(a.stringRef(), b.stringRef())
                                                                          : likeMatch(a.toString(), b.toString());
            return Value::boolean(m == (n.kind == K::Like));
        }
        case K::In:
        case K::NotIn: {
            const Value x = evalKid(n, 0, row);
            if (x.isNull()) return {};
            Tri r = Tri::False;
            for (int i = 1; i < n.count && r != Tri::True; ++i) {
                const Value v = evalKid(n, i, row);
                const std::optional<int> c = v.isNull() ? std::nullopt : compareForOp(x, v);
                if (!c)
                    r = Tri::Unknown;
                else if (*c == 0)
                    r = Tri::True;
            }
            return fromTri(n.kind == K::In ? r : triNot(r));
        }
        case K::Between:
        case K::NotBetween: {
            const Value x = evalKid(n, 0, row);
            if (x.isNull()) return {};
            auto side = [&](int i, bool lower) {
                const Value bound = evalKid(n, i, row);
                const std::optional<int> c = bound.isNull() ? std::nullopt : compareForOp(x, bound);
                if (!c) return Tri::Unknown;
                return (lower ? *c >= 0 : *c <= 0) ? Tri::True : Tri::False;
            };
            const Tri lo = side(1, true);
            Tri r = lo;
            if (lo != Tri::False) {
                const Tri hi = side(2, false);
                r = hi == Tri::False ? Tri::False : (lo == Tri::True && hi == Tri::True) ? Tri::True : Tri::Unknown;
            }
            return fromTri(n.kind == K::Between ? r : triNot(r));
        }
        case K::And:
        case K::Or: {
            // A false settles "and", a true settles "or"; otherwise any
            // unknown operand leaves the result unknown.
            const Tri settles = n.kind == K::And ? Tri::False : Tri::True;
            Tri r = triNot(settles);
            for (int i = 0; i < n.count; ++i) {
                const Tri t = truth(evalKid(n, i, row));
                if (t == settles) return fromTri(t);
                if (t == Tri::Unknown) r = Tri::Unknown;
            }
            return fromTri(r);
        }
        case K::Call: return call(n, row);
        case K::Agg: return aggregate(n, row);
        }
        return {};
    }

    Value call(const Node& n, int row) const
    {
        const Fn fn = Fn(n.fn);
        switch (fn) {
        case Fn::If: {
            const bool c = truth(evalKid(n, 0, row)) == Tri::True;
            return evalKid(n, c ? 1 : 2, row);
        }
        case Fn::IsNull: return Value::boolean(evalKid(n, 0, row).isNull());
        case Fn::LookupDisplay:
            if (binding[n.slot] == -2) return {};
            return Value::string(ctx.lookupDisplay(p.slotNames[n.slot], row));
        case Fn::Today: return Value::date(ctx.now().date());
        case Fn::Now: return Value::time(ctx.now().time());
        case Fn::GetRow: return Value::number(row);
        case Fn::RowCount: return Value::number(ctx.rowCount());
        case Fn::Page: return Value::number(ctx.page(row));
        case Fn::PageCount: return Value::number(ctx.pageCount());
        case Fn::CurrentRow: return Value::number(ctx.currentRow());
        default: break;
        }
        Value a[4];
        for (int i = 0; i < n.count; ++i) {
            a[i] = evalKid(n, i, row);
            if (a[i].isNull()) return {};
        }
        return apply(fn, a, n.count);
    }

    static Value apply(Fn fn, const Value* a, int argc)
    {
        const auto str = [&](int i) -> const QString* { return a[i].type() == T::String ? &a[i].stringRef() : nullptr; };
        qint64 i1 = 0, i2 = 0;
        switch (fn) {
        case Fn::Len:
            if (auto s = str(0)) return Value::number(double(charCount(*s)));
            return {};
        case Fn::Left:
            if (auto s = str(0); s && intArg(a[1], i1)) return Value::string(s->left(i1 <= 0 ? 0 : charOffset(*s, i1)));
            return {};
        case Fn::Right:
            if (auto s = str(0); s && intArg(a[1], i1)) {
                if (i1 <= 0) return Value::string(QString());
                const qint64 from = std::max<qint64>(0, charCount(*s) - i1);
                return Value::string(s->mid(charOffset(*s, from)));
            }
            return {};
        case Fn::Mid:
            if (auto s = str(0); s && intArg(a[1], i1)) {
                const qint64 start = std::max<qint64>(1, i1) - 1;
                const qsizetype from = charOffset(*s, start);
                if (argc < 3) return Value::string(s->mid(from));
                if (!intArg(a[2], i2)) return {};
                if (i2 <= 0) return Value::string(QString());
                return Value::string(s->mid(from, charOffset(*s, start + i2) - from));
            }
            return {};
        case Fn::Pos: {
            const QString* s = str(0);
            const QString* f = str(1);
            if (!s || !f) return {};
            if (argc > 2 && !intArg(a[2], i1)) return {};
            const qint64 start = argc > 2 ? std::max<qint64>(1, i1) - 1 : 0;
            if (f->isEmpty()) return Value::number(0);
            const qsizetype at = s->indexOf(*f, charOffset(*s, start));
            return Value::number(at < 0 ? 0 : double(charCount(QStringView(*s).left(at)) + 1));
        }
        case Fn::Trim:
        case Fn::LTrim:
        case Fn::RTrim:
            if (auto s = str(0)) return Value::string(trimmed(*s, fn != Fn::RTrim, fn != Fn::LTrim));
            return {};
        case Fn::Upper:
            if (auto s = str(0)) return Value::string(s->toUpper());
            return {};
        case Fn::Lower:
            if (auto s = str(0)) return Value::string(s->toLower());
            return {};
        case Fn::Replace: {
            const QString* s = str(0);
            const QString* w = str(3);
            if (!s || !w || !intArg(a[1], i1) || !intArg(a[2], i2)) return {};
            const qint64 start = std::max<qint64>(1, i1) - 1;
            const qsizetype from = charOffset(*s, start);
            const qsizetype to = charOffset(*s, start + std::max<qint64>(0, i2));
            return Value::string(s->left(from) + *w + s->mid(to));
        }
        case Fn::Fill: {
            const QString* s = str(0);
            if (!s || !intArg(a[1], i1) || i1 > 10'000'000) return {};
            if (s->isEmpty() || i1 <= 0) return Value::string(QString());
            const qsizetype unit = charCount(*s);
            QString r = s->repeated(qsizetype((i1 + unit - 1) / unit));
            return Value::string(r.left(charOffset(r, i1)));
        }
        case Fn::Space:
            if (!intArg(a[0], i1) || i1 > 10'000'000) return {};
            return Value::string(QString(qsizetype(std::max<qint64>(0, i1)), QLatin1Char(' ')));
        case Fn::String:
            if (argc == 2) {
                if (auto f = str(1)) return Value::string(formatValue(a[0], *f));
                return {};
            }
            return Value::string(a[0].toString());
        case Fn::Number:
        case Fn::Real: {
            if (a[0].type() == T::Boolean) return {};
            bool ok;
            const double d = a[0].toNumber(&ok);
            return ok ? Value::number(d) : Value();
        }
        case Fn::Integer:
        case Fn::Long: {
            if (a[0].type() == T::Boolean) return {};
            bool ok;
            const double d = a[0].toNumber(&ok);
            return ok ? Value::number(std::trunc(d)) : Value();
        }
        case Fn::Dec: {
            if (a[0].type() == T::Money || a[0].type() == T::Decimal) return a[0];
            if (a[0].type() == T::Boolean) return {};
            bool ok;
            const double d = a[0].toNumber(&ok);
            if (!ok) return {};
            qint64 fen;
            if (a[0].type() == T::String) {
                // Text with at most two decimals becomes an exact amount.
                const std::optional<rt::Money> m = rt::Money::parse(a[0].stringRef());
                if (m && wholeFen(d, fen) && fen == m->fen()) return Value::money(*m);
                Dec x;
                return decFromDouble(d, x) ? decValue(x) : Value::number(d);
            }
            if (wholeFen(d, fen)) return Value::money(rt::Money::fromFen(fen));
            Dec x;
            return decFromDouble(d, x) ? decValue(x) : Value::number(d);
        }
        case Fn::Abs:
            if (a[0].type() == T::Money) return Value::money(rt::Money::fromFen(std::abs(a[0].toMoney().fen())));
            if (a[0].type() == T::Number) return Value::number(std::fabs(a[0].toNumber()));
            if (a[0].type() == T::Decimal) return Value::decimal(std::abs(a[0].decimalUnits()), a[0].decimalScale());
            return {};
        case Fn::Round:
        case Fn::Truncate: {
            if (argc == 2 && !intArg(a[1], i1)) return {};
            const qint64 places = argc == 2 ? std::clamp<qint64>(i1, -400, 400) : 0;
            const bool round = fn == Fn::Round;
            if (a[0].type() == T::Money) return Value::money(adjustMoney(a[0].toMoney(), places, round));
            if (a[0].type() == T::Decimal)
                return decValue(decAdjust(Dec{a[0].decimalUnits(), a[0].decimalScale()}, int(places), round));
            if (a[0].type() != T::Number) return {};
            const double x = a[0].toNumber();
            return Value::number(round ? roundDecimal(x, int(places)) : truncateDecimal(x, int(places)));
        }
        case Fn::Ceiling:
        case Fn::Int:
            if (a[0].type() == T::Money) return Value::money(wholeYuan(a[0].toMoney(), fn == Fn::Ceiling));
            if (a[0].type() == T::Decimal) {
                const Dec x{a[0].decimalUnits(), a[0].decimalScale()};
                Dec t = decAdjust(x, 0, false);
                const int c = decCompare(x, t);
                if (fn == Fn::Ceiling ? c > 0 : c < 0) t = decAdd(t, Dec{1, 0}, fn != Fn::Ceiling);
                return decValue(t);
            }
            if (a[0].type() == T::Number)
                return Value::number(fn == Fn::Ceiling ? std::ceil(a[0].toNumber()) : std::floor(a[0].toNumber()));
            return {};
        case Fn::Mod:
            if (!a[0].isNumeric() || !a[1].isNumeric()) return {};
            if (a[0].type() == T::Money && a[1].type() == T::Money) {
                const qint64 d = a[1].toMoney().fen();
                if (d == 0) return {};
                return Value::money(rt::Money::fromFen(a[0].toMoney().fen() % d));
            }
            if (a[1].toNumber() == 0) return {};
            return Value::number(std::fmod(a[0].toNumber(), a[1].toNumber()));
        case Fn::Max:
        case Fn::Min: {
            const std::optional<int> c = compareForOp(a[0], a[1]);
            if (!c) return {};
            const bool first = fn == Fn::Max ? *c >= 0 : *c <= 0;
            return a[first ? 0 : 1];
        }
        case Fn::Rgb: {
            // Colours are blue-green-red integers, each part 0..255.
            double parts[3];
            for (int k = 0; k < 3; ++k) {
                if (!a[k].isNumeric()) return {};
                parts[k] = std::clamp(std::trunc(a[k].toNumber()), 0.0, 255.0);
            }
            return Value::number(parts[0] + parts[1] * 256.0 + parts[2] * 65536.0);
        }
        case Fn::Sign:
            if (!a[0].isNumeric()) return {};
            return Value::number(cmp3(a[0].toNumber(), 0.0));
        case Fn::Sqrt:
        case Fn::Exp:
        case Fn::Log:
        case Fn::LogTen: {
            if (!a[0].isNumeric()) return {};
            const double x = a[0].toNumber();
            if ((fn == Fn::Log || fn == Fn::LogTen) && x <= 0) return {};
            return Value::number(fn == Fn::Sqrt      ? std::sqrt(x)
                                     : fn == Fn::Exp ? std::exp(x)
                                     : fn == Fn::Log ? std::log(x)
                                                     : std::log10(x));
        }
        case Fn::Date:
            if (argc == 3) {
                qint64 d;
                if (!intArg(a[0], i1) || !intArg(a[1], i2) || !intArg(a[2], d)) return {};
                if (i1 < 1 || i1 > 9999 || i2 < 1 || i2 > 12 || d < 1 || d > 31) return {};
                return Value::date(QDate(int(i1), int(i2), int(d)));
            }
            return Value::date(dateOf(a[0]));
        case Fn::DateTime: {
            if (argc == 1) {
                if (a[0].type() == T::Date || a[0].type() == T::DateTime || a[0].type() == T::String)
                    return Value::dateTime(a[0].toDateTime());
                return {};
            }
            const QDate d = dateOf(a[0]);
            const QTime t = timeOf(a[1]);
            if (!d.isValid() || !t.isValid()) return {};
            return Value::dateTime(d, t);
        }
        case Fn::Time:
            if (argc == 3) {
                qint64 s;
                if (!intArg(a[0], i1) || !intArg(a[1], i2) || !intArg(a[2], s)) return {};
                if (i1 < 0 || i1 > 23 || i2 < 0 || i2 > 59 || s < 0 || s > 59) return {};
                return Value::time(QTime(int(i1), int(i2), int(s)));
            }
            return Value::time(timeOf(a[0]));
        case Fn::Year:
        case Fn::Month:
        case Fn::Day: {
            const QDate d = dateOf(a[0]);
            if (!d.isValid()) return {};
            return Value::number(fn == Fn::Year ? d.year() : fn == Fn::Month ? d.month() : d.day());
        }
        case Fn::Hour:
        case Fn::Minute:
        case Fn::Second: {
            const QTime t = timeOf(a[0]);
            if (!t.isValid()) return {};
            return Value::number(fn == Fn::Hour ? t.hour() : fn == Fn::Minute ? t.minute() : t.second());
        }
        case Fn::DaysAfter: {
            const QDate d1 = dateOf(a[0]), d2 = dateOf(a[1]);
            if (!d1.isValid() || !d2.isValid()) return {};
            return Value::number(double(d1.daysTo(d2)));
        }
        case Fn::RelativeDate: {
            const QDate d = dateOf(a[0]);
            if (!d.isValid() || !intArg(a[1], i1)) return {};
            return Value::date(d.addDays(i1));
        }
        case Fn::SecondsAfter: {
            if (a[0].type() == T::DateTime && a[1].type() == T::DateTime) {
                const qint64 ms =
                    (a[1].julianDay() - a[0].julianDay()) * 86'400'000LL + a[1].msecsOfDay() - a[0].msecsOfDay();
                return Value::number(double(ms / 1000));
            }
            const QTime t1 = timeOf(a[0]), t2 = timeOf(a[1]);
            if (!t1.isValid() || !t2.isValid()) return {};
            return Value::number(t1.secsTo(t2));
        }
        case Fn::DayName: {
            const QDate d = dateOf(a[0]);
            if (!d.isValid()) return {};
            return Value::string(QString::fromUtf16(kDayNames[d.dayOfWeek() - 1]));
        }
        case Fn::DayNumber: { // 1 = Sunday .. 7 = Saturday
            const QDate d = dateOf(a[0]);
            if (!d.isValid()) return {};
            return Value::number(d.dayOfWeek() % 7 + 1);
        }
        case Fn::IsDate:
            return Value::boolean(a[0].type() == T::Date || a[0].type() == T::DateTime
                                  || (a[0].type() == T::String && a[0].toDate().isValid()));
        case Fn::IsTime:
            return Value::boolean(a[0].type() == T::Time || a[0].type() == T::DateTime
                                  || (a[0].type() == T::String && a[0].toTime().isValid()));
        case Fn::IsNumber: {
            if (a[0].isNumeric()) return Value::boolean(true);
            bool ok = false;
            if (a[0].type() == T::String) a[0].toNumber(&ok);
            return Value::boolean(ok);
        }
        default: return {};
        }
    }

    std::optional<Value> cached(const Node& n, bool useShared) const
    {
        if (useShared) {
            std::lock_guard g(shared->mutex);
            return shared->aggregates[n.slot];
        }
        return local[n.slot];
    }

    void store(const Node& n, bool useShared, const Value& v) const
    {
        if (useShared) {
            std::lock_guard g(shared->mutex);
            shared->aggregates[n.slot] = v;
        } else {
            local[n.slot] = v;
        }
    }

    Value aggregate(const Node& n, int row) const
    {
        const Agg agg = Agg(n.fn);
        const int inner = p.kids[n.first];
        const bool useShared = shared && !p.nodes[inner].volatileTree;
        if (agg == Agg::CumulativeSum) return cumulative(n, inner, row, useShared);
        const int level = n.range >= 0 ? n.range : ctx.aggregateLevel();
        if (level > 0) {
            // The rows of the group that holds this row; a row outside any
            // group (or a context without groups) has no group value.
            int first = 0, last = 0;
            if (!useShared) {
                if (!ctx.groupRange(level, row, first, last)) return {};
                return compute(agg, inner, first, last);
            }
            if (!sharedRange(level, row, first, last)) return {};
            const auto key = std::make_tuple(n.slot, level, first);
            {
                std::lock_guard g(shared->mutex);
                if (auto it = shared->groups.find(key); it != shared->groups.end()) return it->second;
            }
            Value v = compute(agg, inner, first, last);
            std::lock_guard g(shared->mutex);
            shared->groups[key] = v;
            return v;
        }
        if (std::optional<Value> v = cached(n, useShared)) return *v;
        Value result = compute(agg, inner, 1, ctx.rowCount());
        store(n, useShared, result);
        return result;
    }

    // The group of a row, found once per group for the whole revision: an
    // aggregate over the group read on every row stays linear.
    bool sharedRange(int level, int row, int& first, int& last) const
    {
        const int rows = ctx.rowCount();
        if (row < 1 || row > rows) return false;
        {
            std::lock_guard g(shared->mutex);
            auto& known = shared->ranges[level];
            if (known.size() == size_t(rows) + 1 && known[size_t(row)].first > 0) {
                first = known[size_t(row)].first;
                last = known[size_t(row)].second;
                return true;
            }
        }
        if (!ctx.groupRange(level, row, first, last)) return false;
        std::lock_guard g(shared->mutex);
        auto& known = shared->ranges[level];
        if (known.size() != size_t(rows) + 1) known.assign(size_t(rows) + 1, {0, 0});
        for (int r = std::max(1, first); r <= std::min(last, rows); ++r) known[size_t(r)] = {first, last};
        return true;
    }

    Value compute(Agg agg, int inner, int from, int to) const
    {
        Value result;
        if (agg == Agg::Max || agg == Agg::Min) {
            for (int r = from; r <= to; ++r) {
                Value v = eval(inner, r);
                if (v.isNull()) continue;
                const int c = result.isNull() ? 0 : compareValues(v, result);
                if (result.isNull() || (agg == Agg::Max ? c > 0 : c < 0)) result = std::move(v);
            }
        } else {
            Sum s;
            for (int r = from; r <= to; ++r) s.add(eval(inner, r));
            result = agg == Agg::Sum ? s.total() : agg == Agg::Avg ? s.average() : Value::number(s.count);
        }
        return result;
    }

    Value cumulative(const Node& n, int inner, int row, bool useShared) const
    {
        const int rows = ctx.rowCount();
        const int upTo = std::clamp(row, 0, rows);
        if (!useShared) {
            Sum s;
            for (int r = 1; r <= upTo; ++r) s.add(eval(inner, r));
            return s.total();
        }
        std::shared_ptr<const std::vector<Value>> run;
        {
            std::lock_guard g(shared->mutex);
            run = shared->running[n.slot];
        }
        if (!run) {
            auto totals = std::make_shared<std::vector<Value>>();
            totals->reserve(size_t(rows) + 1);
            Sum s;
            totals->push_back(s.total());
            for (int r = 1; r <= rows; ++r) {
                s.add(eval(inner, r));
                totals->push_back(s.total());
            }
            run = totals;
            std::lock_guard g(shared->mutex);
            shared->running[n.slot] = run;
        }
        return (*run)[size_t(upTo)];
    }
};

} // namespace

// --- Expression ------------------------------------------------------------

struct Expression::Impl {
    QString text;
    QString error;
    bool valid = false;
    Program prog;
    std::mutex mutex; // guards cache
    std::shared_ptr<SharedCache> cache;
};

Expression::Expression() = default;
Expression::~Expression() = default;
Expression::Expression(const Expression&) = default;
Expression& Expression::operator=(const Expression&) = default;
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;

Expression Expression::parse(QStringView text, QString* error)
{
    Expression e;
    e.d = std::make_shared<Impl>();
    e.d->text = text.toString();
    try {
        Parser parser(tokenize(text), e.d->prog);
        parser.run();
        e.d->valid = true;
    } catch (const ParseError& err) {
        e.d->prog = Program();
        e.d->error = QStringLiteral("第 %1 个字符处：%2").arg(err.pos + 1).arg(err.message);
    }
    if (error) *error = e.d->error;
    return e;
}

bool Expression::isValid() const { return d && d->valid; }
QString Expression::errorString() const { return d ? d->error : QString(); }
QString Expression::text() const { return d ? d->text : QString(); }
QStringList Expression::names() const { return d ? d->prog.names : QStringList(); }
bool Expression::usesAggregate() const { return d && d->prog.aggCount > 0; }

bool Expression::readsOtherRows() const
{
    if (!d) return false;
    const Program& p = d->prog;
    if (p.aggCount > 0) return true;
    return std::any_of(p.nodes.begin(), p.nodes.end(), [](const Node& n) {
        if (n.kind != K::Call) return false;
        switch (Fn(n.fn)) {
        case Fn::GetRow:
        case Fn::RowCount:
        case Fn::CurrentRow:
        case Fn::Page:
        case Fn::PageCount: return true;
        default: return false;
        }
    });
}

Expression::Part Expression::parts() const
{
    using P = Part;
    if (!isValid()) return {};
    const Program& prog = d->prog;
    const std::function<P(int)> partOf = [&](int id) {
        const Node& n = prog.nodes[size_t(id)];
        P part;
        if (n.kind == K::And || n.kind == K::Or) {
            part.kind = n.kind == K::And ? P::Kind::And : P::Kind::Or;
            for (int i = 0; i < n.count; ++i) part.parts.push_back(partOf(prog.kids[size_t(n.first + i)]));
            return part;
        }
        static const std::pair<K, P::Op> ops[] = {{K::Eq, P::Op::Eq}, {K::Ne, P::Op::Ne}, {K::Lt, P::Op::Lt},
                                                  {K::Gt, P::Op::Gt}, {K::Le, P::Op::Le}, {K::Ge, P::Op::Ge}};
        Expression sub;
        sub.d = std::make_shared<Impl>();
        sub.d->text = d->text;
        sub.d->valid = true;
        sub.d->prog = prog;
        sub.d->prog.root = id;
        part.expression = std::make_shared<Expression>(std::move(sub));
        const auto kid = [&](const Node& of, int i) -> const Node& {
            return prog.nodes[size_t(prog.kids[size_t(of.first + i)])];
        };
        if (n.kind == K::Gt) {
            const Node& l = kid(n, 0);
            const Node& r = kid(n, 1);
            if (l.kind == K::Call && Fn(l.fn) == Fn::Pos && l.count == 2 && r.kind == K::Lit
                && r.lit.type() == Value::Type::Number && r.lit.toNumber() == 0) {
                const Node& of = kid(l, 0);
                const Node& what = kid(l, 1);
                if (of.kind == K::Call && Fn(of.fn) == Fn::String && of.count == 1 && kid(of, 0).kind == K::Name
                    && what.kind == K::Lit && what.lit.type() == Value::Type::String && !what.lit.stringRef().isEmpty()) {
                    part.kind = P::Kind::Contains;
                    part.name = prog.slotNames[size_t(kid(of, 0).slot)];
                    part.literal = what.lit;
                    return part;
                }
            }
        }
        // 5 < x is x > 5.
        static const P::Op flipped[] = {P::Op::Eq, P::Op::Ne, P::Op::Gt, P::Op::Lt, P::Op::Ge, P::Op::Le};
        for (const auto& [k, op] : ops) {
            if (n.kind != k) continue;
            const Node& l = prog.nodes[size_t(prog.kids[size_t(n.first)])];
            const Node& r = prog.nodes[size_t(prog.kids[size_t(n.first + 1)])];
            const bool callFirst = l.kind == K::Call;
            const Node& call = callFirst ? l : r;
            const Node& text = callFirst ? r : l;
            if (call.kind == K::Call && Fn(call.fn) == Fn::Left && call.count == 2 && kid(call, 0).kind == K::Name
                && kid(call, 1).kind == K::Lit && intArg(kid(call, 1).lit, part.count) && text.kind == K::Lit
                && text.lit.type() == Value::Type::String) {
                part.kind = P::Kind::Left;
                part.name = prog.slotNames[size_t(kid(call, 0).slot)];
                part.literal = text.lit;
                part.op = callFirst ? op : flipped[int(op)];
                return part;
            }
            const bool nameFirst = l.kind == K::Name && r.kind == K::Lit;
            if (!nameFirst && !(r.kind == K::Name && l.kind == K::Lit)) break;
            part.kind = P::Kind::Compare;
            part.name = prog.slotNames[size_t((nameFirst ? l : r).slot)];
            part.literal = (nameFirst ? r : l).lit;
            part.op = nameFirst ? op : flipped[int(op)];
            return part;
        }
        return part;
    };
    return partOf(prog.root);
}

namespace {

// Name binding and aggregate cache for one evaluate() call or one batch.
// A batch always gets a cache: the rows cannot change while it runs.
template <class Impl>
std::shared_ptr<SharedCache> prepare(Impl& d, const Context& ctx, bool batch, Binding& own, const Binding*& binding)
{
    const Program& p = d.prog;
    const quint64 rev = ctx.revision();
    binding = &own;
    if (rev == 0) {
        if (!batch) {
            if (!p.slotNames.empty()) resolve(p, ctx, own);
            return nullptr;
        }
        auto cache = std::make_shared<SharedCache>();
        resolve(p, ctx, cache->binding);
        cache->aggregates.resize(size_t(p.aggCount));
        cache->running.resize(size_t(p.aggCount));
        binding = &cache->binding;
        return cache;
    }
    std::lock_guard g(d.mutex);
    if (!d.cache || d.cache->ctx != ctx.identity() || d.cache->revision != rev) {
        auto cache = std::make_shared<SharedCache>();
        cache->ctx = ctx.identity();
        cache->revision = rev;
        resolve(p, ctx, cache->binding);
        cache->aggregates.resize(size_t(p.aggCount));
        cache->running.resize(size_t(p.aggCount));
        d.cache = std::move(cache);
    }
    binding = &d.cache->binding;
    return d.cache;
}

} // namespace

Value Expression::evaluate(const Context& ctx, int row) const
{
    if (!isValid()) return {};
    Binding own;
    const Binding* binding;
    const std::shared_ptr<SharedCache> cache = prepare(*d, ctx, false, own, binding);
    QVarLengthArray<std::optional<Value>, 2> local(d->prog.aggCount);
    const Evaluator ev{d->prog, ctx, *binding, cache.get(), local.data()};
    return ev.eval(d->prog.root, row);
}

std::vector<Value> Expression::evaluateRows(const Context& ctx, int first, int last) const
{
    std::vector<Value> out;
    if (last < first) return out;
    if (!isValid()) {
        out.resize(size_t(last - first) + 1);
        return out;
    }
    out.reserve(size_t(last - first) + 1);
    Binding own;
    const Binding* binding;
    const std::shared_ptr<SharedCache> cache = prepare(*d, ctx, true, own, binding);
    QVarLengthArray<std::optional<Value>, 2> local(d->prog.aggCount);
    const Evaluator ev{d->prog, ctx, *binding, cache.get(), local.data()};
    for (int r = first; r <= last; ++r) out.push_back(ev.eval(d->prog.root, r));
    return out;
}

bool Expression::test(const Context& ctx, int row) const
{
    const Value v = evaluate(ctx, row);
    return v.type() == Value::Type::Boolean && v.toBool();
}

} // namespace rt::dw
