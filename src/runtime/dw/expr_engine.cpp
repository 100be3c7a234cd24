// A grid expression: the text parsed once into a flat program
// (expr_tokens.cpp, expr_parse.cpp), what the program tells of itself and
// the parts a filter is made of. Evaluation is expr_eval.cpp's.
#include "runtime/dw/expr_engine_internal.h"

#include <algorithm>
#include <functional>

namespace rt::dw {

using namespace engine;

// --- Expression ------------------------------------------------------------

Expression::Expression() = default;
Expression::~Expression() = default;
Expression::Expression(const Expression&) = default;
Expression& Expression::operator=(const Expression&) = default;
// A moved-from expression has a null d and then answers like a default-constructed one: invalid,
// with empty text and names.
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;

// Does not throw ParseError to the caller: the failure is stored in the result, whose text() still
// returns what was given.
Expression Expression::parse(QStringView text, QString* error)
{
    Expression e;
    e.d = std::make_shared<Impl>();
    e.d->text = text.toString();
    try {
        engine::parse(engine::tokenize(text), e.d->prog);
        e.d->valid = true;
    } catch (const ParseError& err) {
        // Throws away what was built before the error, so that names() and usesAggregate() report
        // nothing from a half-read text.
        e.d->prog = Program();
        // pos counts from 0, the message from 1.
        e.d->error = QStringLiteral("第 %1 个字符处：%2").arg(err.pos + 1).arg(err.message);
    }
    // Also written on success, when it clears an old message of the caller.
    if (error) *error = e.d->error;
    return e;
}

bool Expression::isValid() const { return d && d->valid; }
QString Expression::errorString() const { return d ? d->error : QString(); }
QString Expression::text() const { return d ? d->text : QString(); }
QStringList Expression::names() const { return d ? d->prog.names : QStringList(); }
bool Expression::usesAggregate() const { return d && d->prog.aggCount > 0; }

// Scans the flat node list without walking the tree, so a call counts wherever it stands in the
// expression.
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

// Descends through "and" and "or" and makes a leaf of each other node. A leaf starts as Other with
// its own expression and is then narrowed to Contains, Left or Compare if its shape fits.
Expression::Part Expression::parts() const
{
    using P = Part;
    // The empty answer is of kind Other with a null expression, so callers must test the pointer
    // or isValid() first.
    if (!isValid()) return {};
    const Program& prog = d->prog;
    const std::function<P(int)> partOf = [&](int id) {
        const Node& n = prog.nodes[size_t(id)];
        P part;
        if (n.kind == K::And || n.kind == K::Or) {
            part.kind = n.kind == K::And ? P::Kind::And : P::Kind::Or;
            // Children are stored as a run in kids, starting at first, whose entries are node ids.
            for (int i = 0; i < n.count; ++i) part.parts.push_back(partOf(prog.kids[size_t(n.first + i)]));
            return part;
        }
        static const std::pair<K, P::Op> ops[] = {{K::Eq, P::Op::Eq}, {K::Ne, P::Op::Ne}, {K::Lt, P::Op::Lt},
                                                  {K::Gt, P::Op::Gt}, {K::Le, P::Op::Le}, {K::Ge, P::Op::Ge}};
        Expression sub;
        sub.d = std::make_shared<Impl>();
        sub.d->text = d->text;
        sub.d->valid = true;
        // The whole program is copied and just the root moved, so node, kid and slot numbers stay
        // valid. text(), names() and usesAggregate() of a leaf therefore still describe the full
        // expression.
        sub.d->prog = prog;
        sub.d->prog.root = id;
        part.expression = std::make_shared<Expression>(std::move(sub));
        const auto kid = [&](const Node& of, int i) -> const Node& {
            return prog.nodes[size_t(prog.kids[size_t(of.first + i)])];
        };
        // Matches pos(string(name), 'abc') > 0 in exactly this order; 0 < pos(…) stays Other and
        // is evaluated through its expression.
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
            // The call to left() may stand on either side, so 'ab' = left(name, 2) is recognized
            // too; the operator is mirrored when the literal comes first.
            const bool callFirst = l.kind == K::Call;
            const Node& call = callFirst ? l : r;
            const Node& text = callFirst ? r : l;
            // intArg fills part.count as a side effect of the test. If a later condition fails the
            // count may remain set, which is harmless as it has a meaning for Left alone.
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
            // Two names, two literals or a computed operand have no simple form, and the part
            // stays Other.
            if (!nameFirst && !(r.kind == K::Name && l.kind == K::Lit)) break;
            part.kind = P::Kind::Compare;
            part.name = prog.slotNames[size_t((nameFirst ? l : r).slot)];
            part.literal = (nameFirst ? r : l).lit;
            // For 5 < x the operator Lt indexes flipped and gives Gt, with x as the name and 5 as
            // the literal. The table must follow the order of Op.
            part.op = nameFirst ? op : flipped[int(op)];
            return part;
        }
        return part;
    };
    return partOf(prog.root);
}

} // namespace rt::dw
