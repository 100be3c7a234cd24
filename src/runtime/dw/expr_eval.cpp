// The evaluator of the grid expression language: walks the program
// recursively and keeps values on the stack. Names are resolved to the
// context's indices once per evaluate() call, or once per context revision
// when the context opts in (see Context::revision()); aggregates are kept
// for the revision too.
#include "runtime/dw/expr_engine_internal.h"

#include "runtime/dw/decimal.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace rt::dw {

namespace engine {

namespace {

// A string compared with a date or time is read as one.
Value coerceTo(const Value& s, T target)
{
    // The text decides how it is read against a date or datetime: with a ':' it becomes a
    // datetime, otherwise a plain date. So a text carrying 10:30 compared with a date keeps its
    // time of day and sorts after that day's midnight.
    switch (target) {
    case T::Date:
    case T::DateTime:
        if (s.stringRef().contains(QLatin1Char(':'))) return Value::dateTime(s.toDateTime());
        return Value::date(s.toDate());
    case T::Time: return Value::time(s.toTime());
    default: return {};
    }
}

} // namespace

// Settles the pairs whose types compare directly first, then turns a text operand into the
// temporal type of the other side and calls itself once more. After that step both sides are
// temporal, so the recursion ends there. The operators in eval() drop nulls before they call this.
std::optional<int> compareForOp(const Value& a, const Value& b)
{
    const T ta = a.type(), tb = b.type();
    if (ta == tb || (a.isNumeric() && b.isNumeric())) return compareValues(a, b);
    // A date against a datetime is midnight of that day: the time counts.
    if ((ta == T::Date && tb == T::DateTime) || (ta == T::DateTime && tb == T::Date)) return compareValues(a, b);
    // A time has no day, so only the time of day of the datetime takes part: 10:30 equals 10:30 on
    // whatever day.
    if ((ta == T::Time && tb == T::DateTime) || (ta == T::DateTime && tb == T::Time))
        return cmp3(a.msecsOfDay(), b.msecsOfDay());
    if (ta == T::String && b.isTemporal()) {
        const Value c = coerceTo(a, tb);
        // Text that does not read as a date or time makes the comparison unknown rather than
        // unequal; eval() turns nullopt into null.
        if (c.isNull()) return std::nullopt;
        return compareForOp(c, b);
    }
    if (tb == T::String && a.isTemporal()) {
        const Value c = coerceTo(b, ta);
        if (c.isNull()) return std::nullopt;
        // The operands keep their places here, a left and c right, because the sign of the result
        // says which side is smaller.
        return compareForOp(a, c);
    }
    return std::nullopt;
}

namespace {

// Three-valued logic of the conditions: Unknown stands for a null or non-boolean operand on the
// way in and becomes a null Value on the way out.
enum class Tri { False, True, Unknown };

// Only a Boolean has a truth value. A number such as 1 counts as Unknown, the same as null, so it
// neither settles an "or" nor passes an if().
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

// Not of unknown stays unknown, which is why "not in" and "not between" can be made by negating
// the plain result.
Tri triNot(Tri t) { return t == Tri::Unknown ? t : t == Tri::True ? Tri::False : Tri::True; }

// Tries the cases in order: null in gives null out, '+' with a text joins, other non-numbers give
// null, then exact decimal arithmetic, and plain doubles last. The order matters: the null test
// comes before joining, so text plus null is null and not the text alone.
Value arithmetic(K op, const Value& a, const Value& b)
{
    if (a.isNull() || b.isNull()) return {};
    if (op == K::Add && a.type() == T::String && b.type() == T::String) return Value::string(a.stringRef() + b.stringRef());
    // Text plus anything else joins its display text ('第 ' + page() + ' 页').
    if (op == K::Add && (a.type() == T::String || b.type() == T::String)) return Value::string(a.toString() + b.toString());
    if (!a.isNumeric() || !b.isNumeric()) return {};
    // Pow has no decimal form here and goes straight to std::pow below.
    if (op != K::Pow) {
        // Exact whenever both sides are decimals: Money stays Money while the
        // result is whole fen, Decimal stays Decimal, and plain numbers written
        // as decimals (0.1 + 0.2) come out as the decimal they make.
        Dec x, y, r;
        const bool plain = a.type() == T::Number && b.type() == T::Number;
        // Two whole plain numbers skip the decimal path, so 7 / 2 is computed in doubles as 3.5.
        // Money or Decimal operands do not skip it even when whole, because their result type is
        // chosen inside the exact branch.
        const bool bothWhole = plain && a.toNumber() == std::trunc(a.toNumber()) && b.toNumber() == std::trunc(b.toNumber());
        if (!bothWhole && toDec(a, x) && toDec(b, y)) {
            bool ok = true;
            switch (op) {
            case K::Add: r = decAdd(x, y, false); break;
            case K::Sub: r = decAdd(x, y, true); break;
            case K::Mul: r = decMul(x, y); break;
            default: {
                bool exact = true;
                // A failed division leaves ok false and the result is null, matching the y == 0
                // test of the double path.
                ok = decDiv(x, y, r, &exact);
                // A quotient that does not end (10 / 3) is as good as a double.
                if (ok && !exact) return Value::number(decToDouble(x) / decToDouble(y));
                break;
            }
            }
            if (!ok) return {};
            // Plain operands give a plain number back; the decimal was only the way to compute it,
            // so 0.1 + 0.2 is the double nearest to 0.3.
            if (plain) return Value::number(decToDouble(r));
            const bool money = a.type() == T::Money || b.type() == T::Money;
            const bool decimal = a.type() == T::Decimal || b.type() == T::Decimal;
            // One Decimal operand is enough to make the result Decimal. Money with Money, or Money
            // with a plain number, goes through moneyOrDecimal() instead.
            if (money && !decimal) return moneyOrDecimal(r);
            return decValue(r);
        }
    }
    // Reached by Pow, by two whole numbers and by values toDec() did not take.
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
    // Length in UTF-16 units of the character at i: 2 for a complete surrogate pair, else 1.
    // Without it '_' would match half of a character outside the basic plane.
    auto step = [&](qsizetype i) { return s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate() ? 2 : 1; };
    // Greedy matching with one fallback point: starP is the last '%' seen, starS where the text
    // after its run begins. For "abcbc" like "%bc", the first "bc" matches but text is left over,
    // so the run grows until the second "bc" ends both and the match succeeds.
    qsizetype si = 0, pi = 0, starP = -1, starS = 0;
    while (si < s.size()) {
        // The wildcards are tested before the literal comparison, so a '%' or '_' in the pattern
        // acts as a wildcard even when the text holds that same character. There is no escape for
        // them.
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
        // Let the last '%' swallow one more character and retry what follows it. Going back to an
        // earlier '%' is not needed, since the later one can cover the same text; starS grows each
        // time, so the loop ends.
        pi = starP + 1;
        starS += step(starS);
        si = starS;
    }
    while (pi < p.size() && p[pi] == QLatin1Char('%')) ++pi;
    // Text is used up, so the pattern must be too, apart from trailing '%' signs. An empty text
    // therefore matches only an empty pattern or one made of '%' alone.
    return pi == p.size();
}

// Running total for sum/avg/cumulativesum. Decimals, Money and plain
// numbers written as decimals add up exactly; the total is Money when only
// Money (and whole-fen numbers) took part, Decimal when a Decimal did.
struct Sum {
    // Meaningful only while exact is true; once a value has no decimal form it is no longer kept
    // up to date.
    Dec exactSum;
    // Kept for every numeric value, also while the exact sum holds, so that leaving exact mode
    // halfway needs no second pass over the rows.
    double approx = 0;
    // Values that are not null, numeric or not. count() uses it too, so it must be raised before
    // the numeric test in add().
    int count = 0;
    bool sawMoney = false;
    bool sawDecimal = false;
    bool exact = true;
    // Set by a value that is neither null nor a number; total and average are then null, while
    // count stays usable.
    bool bad = false;

    // Nulls are skipped entirely and do not weigh on an average: 4, null, 8 has count 2 and
    // average 6.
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
        // exact is tested first because it cannot come back: after one value that fails toDec(),
        // exactSum lacks a term.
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
        // No rows, or nothing but nulls, sums to 0 and not to null; average() returns null for the
        // same input.
        if (count == 0 && !sawMoney && !sawDecimal) return Value::number(0);
        return exact ? typed(exactSum) : Value::number(approx);
    }
    Value average() const
    {
        if (bad || count == 0) return {};
        Dec q;
        bool ends = false;
        // The typed quotient is used only when the division ends: 10 over 4 rows gives 2.5 in the
        // type of the sum, while 10 over 3 rows falls through to a plain double.
        if (exact && decDiv(exactSum, Dec{count, 0}, q, &ends) && ends) return typed(q);
        return Value::number((exact ? decToDouble(exactSum) : approx) / count);
    }
};

// Name slot resolution: >= 0 valueAt() index, -1 by name, -2 unknown.
using Binding = QVarLengthArray<int, 8>;

// Fills one entry per name slot, so that reading a name for a row costs an index and not a search.
// The result holds for this context only, and as long as its names and indices do not change.
void resolve(const Program& p, const Context& ctx, Binding& b)
{
    b.resize(qsizetype(p.slotNames.size()));
    for (size_t i = 0; i < p.slotNames.size(); ++i) {
        const int ix = ctx.indexOf(p.slotNames[i]);
        // An index wins; a name the context knows without one is marked -1 and asked for by text
        // on each read; -2 makes each read null without asking the context again.
        b[qsizetype(i)] = ix >= 0 ? ix : ctx.hasName(p.slotNames[i]) ? -1 : -2;
    }
}

} // namespace

// What one expression remembers about one state of one context. prepare() creates it with the
// binding resolved and the per-slot vectors sized, and the evaluator fills in results as they are
// first needed. The groups and ranges maps are likewise accessed under the mutex. The binding is
// not written after prepare(), so it is read without the lock.
struct SharedCache {
    // An identity to compare with, not a pointer to read through. A cache made for a batch without
    // a revision leaves it null.
    const void* ctx = nullptr;
    quint64 revision = 0;
    Binding binding;
    std::mutex mutex; // guards the two vectors below
    // Indexed by aggregate slot, for aggregates over all rows. The optional tells "not computed
    // yet" from a computed null, which is kept like any other value.
    std::vector<std::optional<Value>> aggregates;
    std::vector<std::shared_ptr<const std::vector<Value>>> running; // cumulativesum per row
    // The level belongs to the key because an aggregate without its own range takes the level from
    // the context, so one slot can be asked for at several levels.
    std::map<std::tuple<int, int, int>, Value> groups;              // by slot, level, first row
    std::map<int, std::vector<std::pair<int, int>>> ranges;         // by level: each row's group
};

namespace {

// Evaluates one program against one context for the length of one evaluate() or evaluateRows()
// call. It owns nothing: program, context, binding, cache and the local array must outlive it.
// eval() goes down the tree by node index, and call() and aggregate() come back to it for their
// operands, with the row passed along each time.
class Evaluator {
public:
    const Program& p;
    const Context& ctx;
    const Binding& binding;
    // Null when the context gives no revision and a single row is evaluated; aggregates then go to
    // local only.
    SharedCache* shared;         // may be null
    // Needed even beside a shared cache, because an aggregate over a volatile operand is not put
    // there.
    std::optional<Value>* local; // per-call aggregate results, p.aggCount entries

    const Node& kid(const Node& n, int i) const { return p.nodes[p.kids[n.first + i]]; }
    Value evalKid(const Node& n, int i, int row) const { return eval(p.kids[n.first + i], row); }

    // Returns the value of node id for a row. Null stands for unknown throughout, so most
    // operators return it as soon as an operand is null; the logical ones, "in" and "between" may
    // still reach a definite answer.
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
        // A null or non-boolean operand gives null, not true.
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
            // Null is not equal to anything, not even null: both = and <> give null here, and
            // isnull() is the way to ask. The right side is not evaluated once the left is null.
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
            // One match serves both operators: like wants m true, not like wants it false.
            return Value::boolean(m == (n.kind == K::Like));
        }
        case K::In:
        case K::NotIn: {
            const Value x = evalKid(n, 0, row);
            if (x.isNull()) return {};
            // Starts as "not found". For 2 in (1, null), the 1 leaves it False and the null makes
            // it Unknown, so both "in" and "not in" give null. For 1 in (null, 1) the later match
            // still turns Unknown into True and ends the loop.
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
            // A lower bound that fails settles the matter and the upper one is not evaluated. An
            // unknown lower bound does not: 5 between null and 3 is false because 5 > 3, while 5
            // between null and 9 stays null.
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
            // Starts from the answer that holds when no operand objects: true for "and", false for
            // "or". An unknown operand does not stop the loop, since a later one may still settle
            // it: null and false is false.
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
            // A null or non-boolean condition takes the else branch. Only the chosen branch is
            // evaluated.
            const bool c = truth(evalKid(n, 0, row)) == Tri::True;
            return evalKid(n, c ? 1 : 2, row);
        }
        // Must be answered before the argument loop below, which returns null as soon as an
        // argument is null.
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
        // Arguments for the ordinary functions. n.count must not exceed the four places here. The
        // first null argument ends the call with null, which is what lets applyFunction() rely on
        // having none.
        Value a[4];
        for (int i = 0; i < n.count; ++i) {
            a[i] = evalKid(n, i, row);
            if (a[i].isNull()) return {};
        }
        return applyFunction(fn, a, n.count);
    }

    // Returns a copy, taken under the lock in the shared case, so the caller does not hold a
    // reference into a vector that another thread may write.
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

    // Picks the rows the aggregate covers and where its result is kept. A volatile operand keeps
    // the result out of the shared cache, since the clock, the current row or the pages can change
    // while the revision stays the same.
    Value aggregate(const Node& n, int row) const
    {
        const Agg agg = Agg(n.fn);
        const int inner = p.kids[n.first];
        const bool useShared = shared && !p.nodes[inner].volatileTree;
        if (agg == Agg::CumulativeSum) return cumulative(n, inner, row, useShared);
        // A range written in the expression wins, including 0 for all rows; only -1 asks the
        // context which level applies.
        const int level = n.range >= 0 ? n.range : ctx.aggregateLevel();
        if (level > 0) {
            // The rows of the group that holds this row; a row outside any
            // group (or a context without groups) has no group value.
            int first = 0, last = 0;
            if (!useShared) {
                if (!ctx.groupRange(level, row, first, last)) return {};
                // Without the shared cache a group result is not remembered, so it is computed
                // again for each row that asks.
                return compute(agg, inner, first, last);
            }
            if (!sharedRange(level, row, first, last)) return {};
            const auto key = std::make_tuple(n.slot, level, first);
            {
                std::lock_guard g(shared->mutex);
                if (auto it = shared->groups.find(key); it != shared->groups.end()) return it->second;
            }
            // Computed without holding the mutex: eval() can reach it again through an aggregate
            // in the operand, and std::mutex is not recursive. Two threads may both compute the
            // same group; they then store the same key.
            Value v = compute(agg, inner, first, last);
            std::lock_guard g(shared->mutex);
            shared->groups[key] = v;
            return v;
        }
        if (std::optional<Value> v = cached(n, useShared)) return *v;
        // Rows are counted from 1, so the whole set is 1 to rowCount().
        Value result = compute(agg, inner, 1, ctx.rowCount());
        store(n, useShared, result);
        return result;
    }

    // The group of a row, found once per group for the whole revision: an
    // aggregate over the group read on every row stays linear.
    bool sharedRange(int level, int row, int& first, int& last) const
    {
        const int rows = ctx.rowCount();
        // Rejects rows outside the set before known is indexed with them.
        if (row < 1 || row > rows) return false;
        {
            std::lock_guard g(shared->mutex);
            auto& known = shared->ranges[level];
            // The vector has one entry more than there are rows, so that row numbers index it
            // directly. A first of 0 means the row's group has not been looked up yet.
            if (known.size() == size_t(rows) + 1 && known[size_t(row)].first > 0) {
                first = known[size_t(row)].first;
                last = known[size_t(row)].second;
                return true;
            }
        }
        if (!ctx.groupRange(level, row, first, last)) return false;
        std::lock_guard g(shared->mutex);
        auto& known = shared->ranges[level];
        // The size is tested again because the lock was released during groupRange() and another
        // thread may have filled the vector meanwhile.
        if (known.size() != size_t(rows) + 1) known.assign(size_t(rows) + 1, {0, 0});
        // Records the answer for the whole group at once: when row 5 finds the group 4 to 6, rows
        // 4 and 6 no longer need groupRange().
        for (int r = std::max(1, first); r <= std::min(last, rows); ++r) known[size_t(r)] = {first, last};
        return true;
    }

    // Runs the operand over rows from..to, both included. max and min skip nulls and give null
    // when nothing is left; the rest goes through Sum, where count reads only the counter.
    Value compute(Agg agg, int inner, int from, int to) const
    {
        Value result;
        if (agg == Agg::Max || agg == Agg::Min) {
            for (int r = from; r <= to; ++r) {
                Value v = eval(inner, r);
                if (v.isNull()) continue;
                // While result is null there is nothing to compare with, and the first value that
                // is not null is taken as it is. On a tie the earlier value stays.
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

    // The total of rows 1 to row. With a shared cache all totals are built in one pass and looked
    // up afterwards; without one each call adds from row 1 again, so the work over many rows grows
    // with the square of their number.
    Value cumulative(const Node& n, int inner, int row, bool useShared) const
    {
        const int rows = ctx.rowCount();
        // A row below 1 gives the empty total, 0, and a row past the end gives the total of all
        // rows.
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
            // Entry 0 is the total before the first row, so entry r is the total through row r:
            // values 5, 3, 2 give 0, 5, 8, 10.
            totals->push_back(s.total());
            for (int r = 1; r <= rows; ++r) {
                s.add(eval(inner, r));
                totals->push_back(s.total());
            }
            run = totals;
            std::lock_guard g(shared->mutex);
            // The vector is complete before it is published and is const from then on, so readers
            // need the lock only to copy the pointer.
            shared->running[n.slot] = run;
        }
        return (*run)[size_t(upTo)];
    }
};

} // namespace

} // namespace engine

using namespace engine;

namespace {

// Name binding and aggregate cache for one evaluate() call or one batch.
// A batch always gets a cache: the rows cannot change while it runs.
template <class Impl>
std::shared_ptr<SharedCache> prepare(Impl& d, const Context& ctx, bool batch, Binding& own, const Binding*& binding)
{
    // Sets binding to the caller's own or to the one inside the returned cache. In the second case
    // it is valid only as long as the caller keeps the returned pointer, and own must outlive its
    // use in the first.
    const Program& p = d.prog;
    const quint64 rev = ctx.revision();
    binding = &own;
    // Revision 0 means the context does not say when it changes, so nothing may be kept from one
    // call to the next.
    if (rev == 0) {
        if (!batch) {
            if (!p.slotNames.empty()) resolve(p, ctx, own);
            return nullptr;
        }
        // Private to this batch and not stored in the expression; it goes away with the returned
        // pointer.
        auto cache = std::make_shared<SharedCache>();
        resolve(p, ctx, cache->binding);
        cache->aggregates.resize(size_t(p.aggCount));
        cache->running.resize(size_t(p.aggCount));
        binding = &cache->binding;
        return cache;
    }
    std::lock_guard g(d.mutex);
    // One cache per expression: another context or revision replaces it. Evaluations still running
    // on the old one keep it alive through their own pointer.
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
    // An expression that did not parse evaluates to null.
    if (!isValid()) return {};
    Binding own;
    const Binding* binding;
    const std::shared_ptr<SharedCache> cache = prepare(*d, ctx, false, own, binding);
    // Sized by the aggregate count even when a shared cache exists, because aggregates over
    // volatile operands are kept here.
    QVarLengthArray<std::optional<Value>, 2> local(d->prog.aggCount);
    const Evaluator ev{d->prog, ctx, *binding, cache.get(), local.data()};
    return ev.eval(d->prog.root, row);
}

std::vector<Value> Expression::evaluateRows(const Context& ctx, int first, int last) const
{
    std::vector<Value> out;
    // An empty range gives an empty vector; otherwise the result has one entry per row, out[0] for
    // first. An invalid expression keeps that length and fills it with nulls.
    if (last < first) return out;
    if (!isValid()) {
        out.resize(size_t(last - first) + 1);
        return out;
    }
    out.reserve(size_t(last - first) + 1);
    Binding own;
    const Binding* binding;
    const std::shared_ptr<SharedCache> cache = prepare(*d, ctx, true, own, binding);
    // One array for the whole batch, so an aggregate over all rows with a volatile operand is
    // computed once and then holds for the remaining rows too.
    QVarLengthArray<std::optional<Value>, 2> local(d->prog.aggCount);
    const Evaluator ev{d->prog, ctx, *binding, cache.get(), local.data()};
    for (int r = first; r <= last; ++r) out.push_back(ev.eval(d->prog.root, r));
    return out;
}

// Null and values that are not Boolean count as false, so a condition that cannot be decided does
// not hold.
bool Expression::test(const Context& ctx, int row) const
{
    const Value v = evaluate(ctx, row);
    return v.type() == Value::Type::Boolean && v.toBool();
}

} // namespace rt::dw
