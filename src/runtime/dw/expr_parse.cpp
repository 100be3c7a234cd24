// The parser of the grid expression language: tokens into a flat node
// array, with the built-in functions and aggregates resolved by name.
#include "runtime/dw/expr_engine_internal.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace rt::dw::engine {

namespace {

// One built-in function with the lowest and highest number of arguments it takes; parseCall checks
// calls against these limits.
struct FnInfo {
    const char* name;
    Fn fn;
    quint8 minArgs, maxArgs;
};

// Searched from top to bottom, ignoring case. max and min also appear among the aggregates, which
// parseCall tries first, so these two entries serve the calls with two arguments. The range 1 to 3
// for date and time includes 2, which parseCall rejects separately.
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

// Words that cannot stand alone as a column name. "group" is not among them, since it has a
// meaning only after "for".
constexpr const char* kKeywords[] = {"and", "or", "not", "like", "in", "between", "for", "all"};

bool sameWord(QStringView a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// Limits two different things: how deep guarded parser calls nest, counted by nesting_, and how
// deep the finished tree is, counted by depth_.
constexpr int kMaxDepth = 400;

// A recursive descent parser with one method per level of precedence, from parseOr, the loosest,
// down to parsePrimary. Each method returns the index of a node in the Program. Operands are
// stored before the node that uses them, so the root comes last in its tree. Errors leave through
// ParseError, and nothing is rolled back.
class Parser {
public:
    // The Program is held by reference and must outlive the parser. Its node list must start
    // empty, because depth_ is filled in step with it from index 0.
    Parser(std::vector<Token> toks, Program& prog) : t_(std::move(toks)), p_(prog) { }

    void run()
    {
        p_.root = parseOr();
        // parseOr stops at the first token it cannot use, so anything before the end mark is an
        // error. This is also where a second comparison in "a = b = c" is refused.
        if (cur().kind != Tk::End) {
            if (cur().kind == Tk::RParen) fail(QStringLiteral("多余的右括号"));
            fail(QStringLiteral("表达式在此处应结束"));
        }
    }

private:
    // Counts one level of recursion for as long as it lives. If the constructor throws, its
    // destructor does not run and the count stays raised, which does no harm because the error
    // ends the whole parse.
    struct DepthGuard {
        Parser& p;
        explicit DepthGuard(Parser& parser) : p(parser)
        {
            if (++p.nesting_ > kMaxDepth) p.fail(QStringLiteral("表达式嵌套太深"));
        }
        ~DepthGuard() { --p.nesting_; }
    };

    // There is no bounds check, so the token list has to end with an End token; no rule steps over
    // that one.
    const Token& cur() const { return t_[pos_]; }
    bool is(Tk k) const { return cur().kind == k; }
    bool isWord(const char* w) const { return cur().kind == Tk::Ident && sameWord(cur().text, w); }
    // Looks ahead without consuming, and checks the bounds because the asked position may lie past
    // the last token.
    bool isWordAt(qsizetype at, const char* w) const
    {
        return at < qsizetype(t_.size()) && t_[at].kind == Tk::Ident && sameWord(t_[at].text, w);
    }
    // Reports the position of the current token, so it has to be called before moving on. Errors
    // about a whole call throw ParseError themselves, with the position of the function name.
    [[noreturn]] void fail(const QString& msg) const { throw ParseError{cur().pos, msg}; }
    void expect(Tk k, const QString& msg)
    {
        if (!is(k)) fail(msg);
        ++pos_;
    }

    int add(Node n, std::initializer_list<int> kids) { return add(std::move(n), kids.begin(), kids.size()); }
    // Copies the operand indices into the shared kids list as one unbroken run, which first and
    // count describe. The operands must be complete nodes by now, since their depth and volatile
    // flag are read here. A flag already set by the caller is kept, and one volatile operand marks
    // every node above it.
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
        // Needed besides DepthGuard because the loops for + and * build deep trees without
        // recursion. In 1 + 2 + 3 the literals have depth 1, the first sum 2 and the second 3, so
        // a sum of 401 plain terms is refused.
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

    // Spellings that differ only in case share one slot, and the first spelling is the one kept.
    // names receives the same entry, but it also collects numbered columns, so its indices are not
    // slots.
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
        // Parentheses, call arguments and in lists come back through here, so this guard limits
        // their nesting.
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
        // "and" binds tighter than "or" because parseOr takes whole parseAnd results: a or b and c
        // becomes or(a, and(b, c)).
        std::vector<int> items{parseNot()};
        while (isWord("and")) {
            ++pos_;
            items.push_back(parseNot());
        }
        return chain(K::And, items);
    }

    int chain(K kind, const std::vector<int>& items)
    {
        // A lone operand is passed up unchanged, so an expression without "and" or "or" gets no
        // extra nodes.
        if (items.size() == 1) return items[0];
        Node n;
        n.kind = kind;
        return add(std::move(n), items.data(), items.size());
    }

    // "not" stands above the comparisons, so not a = b means not (a = b). The method calls itself
    // to accept repeated "not", and the guard limits such a run.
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
            // "not" is consumed only when the next word shows that it belongs to this operator;
            // otherwise it stays in place and the caller reports it.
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
                // The tested value is operand 0 and the candidates follow, so x in (1, 2) has the
                // operands x, 1, 2. An empty list fails, because parseOr finds no operand before
                // the right parenthesis.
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
                // The bounds are read with parseAdditive, which stops at "and". With parseOr, the
                // lower bound would swallow the "and" that separates the two. In x between 1 and 5
                // and y, the second "and" is left for parseAnd.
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
        // The loop makes the result so far the left operand, so 10 - 4 - 3 is (10 - 4) - 3 = 3.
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
        // The sign applies to the whole power that follows: -2^2 is read as -(2^2), which is -4. A
        // plus sign leaves no node behind.
        if (is(Tk::Minus) || is(Tk::Plus)) {
            DepthGuard g(*this);
            const bool minus = is(Tk::Minus);
            ++pos_;
            const int operand = parseUnary();
            if (!minus) return operand;
            // A negated number literal is changed in place, which is possible because no other
            // node refers to it yet. The reference must not be used after add, which may move the
            // node array.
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
            // The exponent goes through parseUnary so that it may carry a sign, as in 2^-1.
            return binary(K::Pow, base, parseUnary()); // right-associative: 2^3^2 = 2^9
        }
        return base;
    }

    int parsePrimary()
    {
        // The reference stays valid while pos_ moves on, because the token list is not changed
        // during the parse.
        const Token& tok = cur();
        switch (tok.kind) {
        case Tk::Number: ++pos_; return literal(Value::number(tok.num));
        case Tk::String: ++pos_; return literal(Value::string(tok.text));
        case Tk::ColNum: {
            ++pos_;
            Node n;
            n.kind = K::ColNum;
            // For this kind of node, slot holds the column number itself and not an index into
            // slotNames.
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
            // Tested before names and calls, so true and false cannot be used as column names.
            if (sameWord(tok.text, "true") || sameWord(tok.text, "false")) {
                ++pos_;
                return literal(Value::boolean(sameWord(tok.text, "true")));
            }
            // A word directly before a left parenthesis is a call, whatever the word is. Reading
            // one token further is possible because an identifier is followed at least by the End
            // token.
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
        // Kept because pos_ will be past the arguments when the name and the number of arguments
        // are checked, and those errors should point at the name.
        const qsizetype namePos = nameTok.pos;
        pos_ += 2; // name and '('
        std::vector<int> args;
        bool forAll = false;
        // -1 stands for no "for" clause, 0 for "for all", and 1 to 99 for the level in "for
        // group".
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
                        // The number is tested for range and wholeness as a double, so the cast to
                        // int below loses nothing.
                        if (!is(Tk::Number) || cur().num < 1 || cur().num > 99 || cur().num != std::trunc(cur().num))
                            fail(QStringLiteral("for group 后面应为分组的级别"));
                        range = int(cur().num);
                        ++pos_;
                    } else {
                        fail(QStringLiteral("for 后面只支持 all 或 group N"));
                    }
                    forAll = true;
                    // The clause ends the argument list, so a comma after it fails at the check
                    // for the right parenthesis.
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
            // Reached with several arguments only when a "for" clause is present, as in max(a, b
            // for all).
            if (args.size() != 1) throw ParseError{namePos, QStringLiteral("%1 只接受一个参数").arg(name)};
            Node n;
            n.kind = K::Agg;
            n.fn = quint8(a.agg);
            // Aggregates are numbered on their own, apart from the name slots. Two equal calls in
            // one expression get two numbers.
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
        // These results can change while the row data stays the same, so the node is marked and
        // add carries the mark up to the root.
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
    // Tree depth of each node, at the same index as in p_.nodes; add extends both together.
    std::vector<int> depth_;
    qsizetype pos_ = 0;
    int nesting_ = 0;
};

} // namespace

// Takes over the tokens and fills prog, which should be fresh. A syntax error is thrown as
// ParseError, and prog then holds only part of a tree and must not be evaluated.
void parse(std::vector<Token> tokens, Program& prog)
{
    Parser parser(std::move(tokens), prog);
    parser.run();
}

} // namespace rt::dw::engine
