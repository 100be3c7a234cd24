/*
 * Evaluates expressions over the rows of a DataCore and uses them for display texts, filtering,
 * sorting and searching. BufferContext lets an expression read one buffer by name and row, and
 * follows computed fields through expressions that computeExpression keeps parsed. SetFilter and
 * SetSort check and remember a text, while Filter and Sort apply it to the rows and then notify.
 * For speed, filters and searches compile to a RowTest and sort keys to a PlainKey, which read
 * stored items directly and fall back to the expression language for the rest. Rows are numbered
 * from 1 towards callers and from 0 in the vectors. The row set is touched around each move of
 * rows, so kept aggregates do not outlive the rows they were made from.
 */
#include "runtime/dw/datacore_private.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

namespace rt {

using namespace rt::dw;

namespace dw {

// The rows' revision changes with every change of the rows, so contexts made
// for each read share one computation of the aggregates.
BufferContext::BufferContext(const DataCore& core, const std::vector<DwRow>& rows) :
    core_(core), def_(*core.definition()), rows_(rows),
    revision_(core.rows().revision ? core.rows().revision : nextRevision())
{ }

// Gives the first and last row, both counted, of the group that holds row. Only neighbours are
// compared, so the rows should be sorted by the group columns: with cities A A B A, row 2 gives 1
// to 2 and row 4 gives 4 to 4. On false, first and last are left untouched.
bool BufferContext::groupRange(int level, int row, int& first, int& last) const
{
    const int n = int(rows_.size());
    if (level < 1 || level > int(def_.groups.size()) || row < 1 || row > n) return false;
    // A group of level N breaks wherever any column of levels 1..N changes.
    QVarLengthArray<int, 8> cols;
    // The columns of all outer levels are collected too. A name that is no column is skipped, and
    // with no column left the whole buffer is one group.
    for (int g = 0; g < level; ++g)
        for (const QString& c : def_.groups[size_t(g)].by)
            if (const int k = def_.columnIndex(c); k >= 0) cols.push_back(k);
    auto same = [&](int a, int b) {
        const DwRow& ra = rows_[size_t(a - 1)];
        const DwRow& rb = rows_[size_t(b - 1)];
        for (int c : cols)
            if (!ra.v.same(size_t(c), rb.v, size_t(c))) return false;
        return true;
    };
    // Every neighbour is compared with the row asked for, not with the previous one, which is the
    // same as long as equality carries over.
    first = row;
    while (first > 1 && same(first - 1, row)) --first;
    last = row;
    while (last < n && same(last + 1, row)) ++last;
    return true;
}

int BufferContext::currentRow() const { return int(core_.GetRow()); }

bool BufferContext::hasName(QStringView name) const { return indexOf(name) >= 0; }

// A page chosen by shownPage() wins. Otherwise only the primary buffer is printed, so rows of
// another buffer count as page 1.
int BufferContext::page(int row) const
{
    if (const int shown = core_.shownPage(); shown > 0) return shown;
    return &rows_ == &core_.rows().primary ? printedPageOfRow(core_, row) : 1;
}
int BufferContext::pageCount() const { return printedPageCount(core_); }

// Columns and computed fields share one number range: a column gives its position, a computed
// field 100000 plus its position among the objects, anything else -1. Object 7 gives 100007 if it
// is a computed field. A column wins over a computed field of the same name, and the number holds
// only while the objects keep their order.
int BufferContext::indexOf(QStringView name) const
{
    const QString n = name.toString();
    const int c = def_.columnIndex(n);
    if (c >= 0) return c;
    const int o = def_.objectIndex(n);
    if (o >= 0 && def_.objects[size_t(o)].type == QLatin1String("compute")) return 100000 + o;
    return -1;
}

// Takes a number from indexOf and undoes its 100000 offset. Items come out typed by their column;
// computed fields are evaluated in this same context and so see the same rows.
Value BufferContext::valueAt(int index, int row) const
{
    // Outside the rows a column has no value. A computed field is still evaluated when the buffer
    // is empty, so that a count or a sum in a header can give its answer for no rows.
    if (row < 1 || row > int(rows_.size())) {
        // Aggregates and header texts may ask with no row at all.
        if (index < 100000 || !rows_.empty()) return Value();
    }
    if (index >= 100000) {
        // Computed fields that read each other are refused when defined; this
        // bound keeps any circle that slips past from exhausting the stack.
        thread_local int depth = 0;
        // The counter spans all nested calls on this thread, through fields that read fields.
        // Beyond the bound the innermost value is null and the calls unwind.
        if (depth > 64) return Value();
        const Expression* e = core_.computeExpression(def_.objects[size_t(index - 100000)].name);
        if (!e) return Value();
        ++depth;
        Value v = e->evaluate(*this, row);
        --depth;
        return v;
    }
    // One cell can be replaced for this context: a read of that column and row gives subValue_
    // instead of the stored item, also when it comes from a computed field.
    if (index == subCol_ && row == subRow_) return subValue_;
    const DwRow& r = rows_[size_t(row - 1)];
    return itemValue(r.v, size_t(index), def_.columns[size_t(index)].type);
}

Value BufferContext::value(QStringView name, int row) const
{
    const int i = indexOf(name);
    return i < 0 ? Value() : valueAt(i, row);
}

// Columns are numbered from 1 here, so 1 reads position 0 and a number out of range gives null.
Value BufferContext::valueByNumber(int column, int row) const
{
    if (column < 1 || column > int(def_.columns.size())) return Value();
    return valueAt(column - 1, row);
}

QString BufferContext::lookupDisplay(QStringView column, int row) const
{
    const int c = def_.columnIndex(column.toString());
    // A computed field or a row outside the buffer has no item to look up, so the general answer
    // of the base class is used.
    if (c < 0 || row < 1 || row > int(rows_.size())) return Context::lookupDisplay(column, row);
    // The item itself is passed on, not the row number, so this also works for rows of a buffer
    // other than the primary.
    return core_.lookupData(c, rows_[size_t(row - 1)].v.get(size_t(c)));
}

} // namespace dw

// Parses a field's expression once and keeps it under the lower-case name. An expression that does
// not parse is kept as well, so it costs one attempt and gives null from then on. The pointer
// leads into that store and must not be held across a change of the definition.
const Expression* DataCore::computeExpression(const QString& name) const
{
    const QString key = name.toLower();
    auto it = d_->computes.find(key);
    if (it == d_->computes.end()) {
        const Object* o = d_->def->object(name);
        if (!o) return nullptr;
        it = d_->computes.emplace(key, Expression::parse(o->props.get(QStringLiteral("expression")))).first;
    }
    return it->second.isValid() ? &it->second : nullptr;
}

// Turns stored data into the text a code table or drop-down grid shows for it. column counts from
// 0, unlike in displayText. Data without an entry comes back as its own text.
QString DataCore::lookupData(int column, const QVariant& data) const
{
    const Definition& def = *d_->def;
    const Column& col = def.columns[size_t(column)];
    const QString dataText = toValue(data, col.type).toString();
    const Object* o = def.columnObject(column);
    if (!o) return dataText;
    const QString style = o->props.get(QStringLiteral("edit.style"));
    if (style == QLatin1String("dddw")) {
        // GetChild is not const, though the lookup leaves the rows of this core alone.
        auto* self = const_cast<DataCore*>(this);
        DataCore* child = self->GetChild(col.name);
        if (!child) return dataText;
        Private::Lookup& l = d_->codeTables[column];
        // The table follows the child: it is rebuilt when the revision of the child's rows differs
        // from the one it was made from, and reused otherwise.
        if (l.revision != child->rows().revision) {
            l.display.clear();
            const QString dataCol = o->props.get(QStringLiteral("dddw.datacolumn"));
            const QString shown = o->props.get(QStringLiteral("dddw.displaycolumn"));
            for (long r = child->RowCount(); r >= 1; --r) // the first row wins
                l.display.insert(child->GetItemString(r, dataCol), child->GetItemString(r, shown));
            // Noted only after the table is filled, so it names the rows the entries came from.
            l.revision = child->rows().revision;
        }
        return l.display.value(dataText, dataText);
    }
    if (style == QLatin1String("ddlb") || style == QLatin1String("radiobuttons") || style == QLatin1String("edit")
        || style.isEmpty()) {
        const QString values = o->props.get(QStringLiteral("values"));
        if (values.isEmpty()) return dataText;
        Private::Lookup& l = d_->codeTables[column];
        // Revision 0 means not built yet. A fixed code table has no rows to follow, so 1 merely
        // marks it as done.
        if (l.revision == 0) {
            const auto table = parseCodeTable(values);
            // Read from the end because insert replaces an earlier entry. Of two entries with the
            // same data the first in the list therefore wins, as with drop-down grids.
            for (auto it = table.rbegin(); it != table.rend(); ++it) l.display.insert(it->second, it->first);
            l.revision = 1;
        }
        return l.display.value(dataText, dataText);
    }
    // Other styles, such as a checkbox, have no list to show and give the data's text.
    return dataText;
}

// row counts from 1 in the primary buffer; an unknown column or a row outside it gives an empty
// text.
QString DataCore::LookUpDisplay(const QString& column, long row) const
{
    const int c = d_->def->columnIndex(column);
    if (c < 0 || row < 1 || row > RowCount()) return QString();
    return lookupData(c, rows_->primary[size_t(row - 1)].v.get(size_t(c)));
}

// Gives the text of one cell as the grid shows it, with row and column counted from 1. A code
// table comes first, then values shown as stored, then the object's format, then a default format
// for the type.
QString DataCore::displayText(long row, int column) const
{
    if (column < 1 || column > columnCount() || row < 1 || row > RowCount()) return QString();
    const Column& col = d_->def->columns[size_t(column - 1)];
    const QVariant v = rows_->primary[size_t(row - 1)].v.get(size_t(column - 1));
    // Null shows as nothing, before a code table or a format could make text of it.
    if (!v.isValid() || v.isNull()) return QString();
    const Object* o = d_->def->columnObject(column - 1);
    const QString style = o ? o->props.get(QStringLiteral("edit.style")) : QString();
    // A checkbox may carry values too, but they are its states and not a text to show.
    if (style == QLatin1String("dddw")
        || (o && o->props.has(QStringLiteral("values")) && style != QLatin1String("checkbox")))
        return lookupData(column - 1, v);
    if (shownAsStored(v, col.type)) return v.toString();
    QString format = o ? propDefault(o->props.get(QStringLiteral("format"))) : QString();
    // Money, dates and datetimes get a default here. Other types keep what they had: an empty
    // format ends in the plain text below, while [general] is passed on to formatValue.
    if (format.isEmpty() || format.compare(QLatin1String("[general]"), Qt::CaseInsensitive) == 0) {
        switch (col.type) {
        case ColType::Money: format = QStringLiteral("0.00"); break;
        case ColType::Date: format = QStringLiteral("yyyy-mm-dd"); break;
        case ColType::DateTime: format = QStringLiteral("yyyy-mm-dd hh:mm:ss"); break;
        default: break;
        }
    }
    const Value value = toValue(v, col.type);
    return format.isEmpty() ? value.toString() : formatValue(value, format);
}

// The row is not checked here, because a field in a header or summary may be asked for without
// one; valueAt decides what such a row can read.
QString DataCore::computedText(const QString& name, long row) const
{
    const Object* o = d_->def->object(name);
    if (!o) return QString();
    const Expression* e = computeExpression(name);
    if (!e) return QString();
    BufferContext ctx(*this, rows_->primary);
    const Value v = e->evaluate(ctx, int(row));
    const QString format = propDefault(o->props.get(QStringLiteral("format")));
    return format.isEmpty() ? v.toString() : formatValue(v, format);
}

// Gives a null value for an expression that does not parse. Callers that need to tell this from a
// null result parse it first, as Describe does.
Value DataCore::evaluateValue(const QString& expr, long row) const
{
    const Expression e = Expression::parse(expr);
    if (!e.isValid()) return Value();
    BufferContext ctx(*this, rows_->primary);
    return e.evaluate(ctx, int(row));
}

// An expression that does not parse gives an empty text, the same as an empty result.
QString DataCore::Evaluate(const QString& expr, long row) const
{
    const Expression e = Expression::parse(expr);
    if (!e.isValid()) return QString();
    BufferContext ctx(*this, rows_->primary);
    return e.evaluate(ctx, int(row)).toString();
}

// ---- filter -----------------------------------------------------------

namespace dw {

// True when each name in the expression is a column or a computed field. Other objects, such as
// texts, have no value to read. Filter, sort and search test this up front, so a misspelt name is
// refused instead of reading as null in every row.
bool namesKnown(const Expression& e, const Definition& def)
{
    for (const QString& name : e.names()) {
        if (def.columnIndex(name) >= 0) continue;
        const Object* o = def.object(name);
        if (!o || o->type != QLatin1String("compute")) return false;
    }
    return true;
}

// Names a computed field that reads itself, directly or through others, or gives an empty text. If
// a reads b and b reads a, the walk opens a, opens b and meets a still open, so a is the answer.
// Modify calls it after each new or changed expression.
QString selfReferencingCompute(const Definition& def)
{
    // Computed fields by name, with the computed fields each one reads.
    std::map<QString, QStringList> reads;
    for (const Object& o : def.objects) {
        if (o.type != QLatin1String("compute")) continue;
        QStringList deps;
        // Only names of other computed fields matter, as columns and texts cannot lead back. They
        // are kept in lower case, so different spellings meet in one entry.
        for (const QString& n : Expression::parse(o.props.get(QStringLiteral("expression"))).names()) {
            const Object* other = def.object(n);
            if (other && other->type == QLatin1String("compute")) deps << other->name.toLower();
        }
        reads[o.name.toLower()] = deps;
    }
    // Depth-first: a field met again while it is still open closes a circle.
    std::map<QString, int> state; // 1 open, 2 done
    QString found;
    std::function<bool(const QString&)> visit = [&](const QString& n) {
        int& st = state[n];
        // A finished field is not walked again, which keeps the work small when many fields read
        // the same one.
        if (st == 2) return false;
        if (st == 1) {
            found = n;
            return true;
        }
        st = 1;
        for (const QString& d : reads[n])
            if (visit(d)) return true;
        state[n] = 2;
        return false;
    };
    for (const auto& entry : reads)
        if (visit(entry.first)) {
            // The walk uses lower-case names; the answer is spelt as in the definition, since it
            // goes into a message.
            const Object* o = def.object(found);
            return o ? o->name : found;
        }
    return QString();
}

} // namespace dw

// Checks and remembers a filter without touching the rows; Filter() applies it. A bad expression
// gives -1 and leaves the former filter in place, and a blank one removes the filter.
int DataCore::SetFilter(const QString& expr)
{
    if (!expr.trimmed().isEmpty()) {
        const Expression e = Expression::parse(expr);
        if (!e.isValid() || !namesKnown(e, *d_->def)) return -1;
        d_->filterExpr = e;
    } else {
        d_->filterExpr = Expression();
    }
    d_->filterText = expr.trimmed();
    // Marks filterExpr as belonging to filterText, so applyFilter does not parse the text again.
    d_->filterParsed = true;
    return 1;
}

QString DataCore::filterText() const { return d_->filterText; }

namespace {

// Puts dates and datetimes on one scale, day number times this plus the milliseconds of the day. A
// date then equals the datetime at its midnight; day 2 at 00:00:01 is 172801000.
constexpr qint64 kMsPerDay = 86400000;

// A filter's test of one row. A comparison of a column with a literal reads
// the stored item directly where the column's type and the literal allow,
// with the language's result; anything else is evaluated.
struct RowTest {
    // Evaluate is the starting value on purpose: a test that compile() leaves early still gives
    // the right answer through its expression.
    enum class Kind { And, Or, Text, Contains, Left, Real, Integer, Evaluate } kind = Kind::Evaluate;
    using Op = Expression::Part::Op;
    Op op = Op::Eq;
    // Position from 0 of the column that is read directly; it has no meaning for And, Or and
    // Evaluate.
    int column = -1;
    ColType type = ColType::Text;
    QString text;
    double real = 0;
    qint64 integer = 0; // Left: characters taken
    std::vector<RowTest> parts;
    // The whole condition in the language, used by Evaluate and whenever a stored item has a form
    // the direct tests do not know.
    std::shared_ptr<Expression> expression;

    // Chooses the cheapest test that gives the language's own result. Each early return hands back
    // a test of kind Evaluate, so a new case may give up at any point as long as kind is set last.
    static RowTest compile(const Expression::Part& part, const Definition& def)
    {
        using PK = Expression::Part::Kind;
        RowTest t;
        t.expression = part.expression;
        // The parts are compiled one by one, so in "a > 1 and f(b)" the first part reads its item
        // directly and only f(b) is evaluated.
        if (part.kind == PK::And || part.kind == PK::Or) {
            t.kind = part.kind == PK::And ? Kind::And : Kind::Or;
            for (const auto& p : part.parts) t.parts.push_back(compile(p, def));
            return t;
        }
        if (part.kind == PK::Contains) {
            const int c = def.columnIndex(part.name);
            if (c < 0 || def.columns[size_t(c)].type != ColType::Text) return t;
            t.column = c;
            t.type = ColType::Text;
            t.text = part.literal.stringRef();
            t.kind = Kind::Contains;
            return t;
        }
        if (part.kind == PK::Left) {
            const int c = def.columnIndex(part.name);
            if (c < 0 || def.columns[size_t(c)].type != ColType::Text) return t;
            t.column = c;
            t.op = part.op;
            t.text = part.literal.stringRef();
            t.integer = part.count;
            t.kind = Kind::Left;
            return t;
        }
        if (part.kind != PK::Compare) return t;
        // A computed field has no stored item, so a comparison with one stays an evaluation.
        const int c = def.columnIndex(part.name);
        if (c < 0) return t;
        const Value& lit = part.literal;
        t.column = c;
        t.op = part.op;
        t.type = def.columns[size_t(c)].type;
        using T = Value::Type;
        switch (t.type) {
        case ColType::Text:
            if (lit.type() != T::String) return t;
            t.text = lit.stringRef();
            t.kind = Kind::Text;
            break;
        case ColType::Long:
            // Integers read as numbers: compared as doubles.
            if (lit.type() != T::Number) return t;
            t.real = lit.toNumber();
            t.kind = Kind::Real;
            break;
        case ColType::Money: {
            if (lit.type() != T::Number) return t;
            // Money is stored in hundredths. The literal 12.5 gives 1250 and compares as a whole
            // number; 12.345 gives 1234.5 and is left to the language. So is a value like 0.29,
            // whose product misses 29 by rounding, which costs time but not the result. The bound
            // also turns away numbers that are not finite.
            const double fen = lit.toNumber() * 100.0;
            // Only a literal of whole fen compares as plain fen.
            if (!(std::fabs(fen) < 1e15) || fen != std::round(fen)) return t;
            const Money m = Money::fromDouble(lit.toNumber());
            if (double(m.fen()) != fen) return t;
            t.integer = m.fen();
            t.kind = Kind::Integer;
            break;
        }
        case ColType::Date:
        case ColType::DateTime:
        case ColType::Time: {
            if (lit.type() != T::String) return t;
            // Text compared with a date or time is read as one.
            Value v;
            // The column decides for a time, the literal for the rest: a colon makes it a
            // datetime, otherwise it is a date. A date column can thus be compared with a
            // datetime, both being in milliseconds.
            if (t.type == ColType::Time)
                v = Value::time(lit.toTime());
            else if (lit.stringRef().contains(QLatin1Char(':')))
                v = Value::dateTime(lit.toDateTime());
            else
                v = Value::date(lit.toDate());
            // Text that cannot be read as a date or time goes to the language instead of comparing
            // with a null.
            if (v.isNull()) return t;
            t.integer = t.type == ColType::Time ? v.msecsOfDay()
                                                : v.julianDay() * kMsPerDay + (v.type() == T::DateTime ? v.msecsOfDay() : 0);
            t.kind = Kind::Integer;
            break;
        }
        // Decimals have no direct test and are evaluated.
        case ColType::Decimal: return t;
        }
        return t;
    }

    // c is the outcome of a comparison: below zero when the item comes first, zero when equal,
    // above zero when it comes after.
    bool holds(int c) const
    {
        switch (op) {
        case Op::Eq: return c == 0;
        case Op::Ne: return c != 0;
        case Op::Lt: return c < 0;
        case Op::Gt: return c > 0;
        case Op::Le: return c <= 0;
        case Op::Ge: return c >= 0;
        }
        return false;
    }
    template <class X> bool holds(X a, X b) const { return holds(a < b ? -1 : b < a ? 1 : 0); }

    // Judges one row. row is the number, from 1, of r in the buffer behind ctx; both must mean the
    // same row, since one part may read r and the next evaluate through ctx.
    bool pass(const BufferContext& ctx, const DwRow& r, int row) const
    {
        switch (kind) {
        // Stops at the first part that decides, so a cheap comparison placed first saves
        // evaluating the parts after it.
        case Kind::And:
            for (const RowTest& p : parts)
                if (!p.pass(ctx, r, row)) return false;
            return true;
        case Kind::Or:
            for (const RowTest& p : parts)
                if (p.pass(ctx, r, row)) return true;
            return false;
        case Kind::Evaluate: return expression->test(ctx, row);
        default: break;
        }
        // A row with fewer items than the definition has columns does not match, just like a null
        // item.
        if (size_t(column) >= r.v.size()) return false;
        const size_t c = size_t(column);
        using IK = Items::Kind;
        const IK k = r.v.kind(c);
        // This goes for "not equal" as well. Inside an Or the other parts can still let the row
        // pass.
        if (k == IK::Null) return false; // a null item is no match, whatever the comparison
        // Leaving this switch by break means that the item is stored in an unexpected form, and
        // the full expression then judges the row.
        switch (kind) {
        case Kind::Text:
            if (k != IK::Text) break;
            // Equality needs no order, so the cheaper comparison will do; the other operators need
            // the code point order.
            if (op == Op::Eq || op == Op::Ne) return (r.v.text(c) == text) == (op == Op::Eq);
            return holds(compareCodePoints(r.v.text(c), text));
        case Kind::Contains:
            if (k != IK::Text) break;
            return r.v.text(c).contains(text);
        case Kind::Left: {
            if (k != IK::Text) break;
            const QStringView all = r.v.text(c);
            // The count is in characters, and charOffset turns it into a position in the text. A
            // count of zero or less takes nothing.
            const QStringView head = all.left(integer <= 0 ? 0 : charOffset(all, integer));
            if (op == Op::Eq || op == Op::Ne) return (head == text) == (op == Op::Eq);
            return holds(compareCodePoints(head, text));
        }
        case Kind::Real:
            if (k != IK::Integer) break;
            return holds(double(r.v.integer(c)), real);
        case Kind::Integer: {
            qint64 x = 0;
            if (type == ColType::Money && k == IK::Integer)
                x = r.v.integer(c);
            else if (type == ColType::Date && k == IK::Date) {
                const QDate d = QDate::fromJulianDay(r.v.integer(c));
                // A day number outside the calendar is treated like a null and does not match.
                if (!d.isValid()) return false;
                x = d.toJulianDay() * kMsPerDay;
            } else if (type == ColType::DateTime && k == IK::DateTime) {
                x = r.v.julianDay(c) * kMsPerDay + r.v.msecsOfDay(c);
            } else if (type == ColType::Time && k == IK::Time) {
                x = r.v.integer(c);
            } else
                break;
            return holds(x, integer);
        }
        default: break;
        }
        // Stored in a form of its own: the language decides.
        return expression->test(ctx, row);
    }
};

} // namespace

// Divides the rows between the primary and the filter buffer by the present filter. It neither
// notifies nor sets the current row; Filter() does that around it.
void DataCore::applyFilter()
{
    // Aggregates are kept per revision of the rows: the rows about to be
    // judged, and those they leave behind, each get their own.
    rows_->touch();
    // The text can be set without being parsed, so the first use parses it.
    if (!d_->filterParsed) {
        d_->filterExpr = d_->filterText.isEmpty() ? Expression() : Expression::parse(d_->filterText);
        d_->filterParsed = true;
    }
    auto& primary = rows_->primary;
    auto& filtered = rows_->filter;
    // Without a usable filter every hidden row comes back, placed after the shown ones and not
    // where it stood before.
    if (d_->filterText.isEmpty() || !d_->filterExpr.isValid()) {
        primary.reserve(primary.size() + filtered.size());
        for (DwRow& r : filtered) primary.push_back(std::move(r));
        filtered.clear();
        return;
    }
    const RowTest test = RowTest::compile(d_->filterExpr.parts(), *d_->def);
    // Every row is judged before any moves: an aggregate in the filter sees
    // the buffer whole, whichever row first asks for it.
    const auto judge = [&](const std::vector<DwRow>& buf, size_t* passing) {
        std::vector<char> pass(buf.size());
        // Each buffer gets a context of its own, so row numbers and aggregates refer to the buffer
        // being judged.
        BufferContext ctx(*this, buf);
        constexpr size_t ahead = 8;
        for (size_t i = 0; i < buf.size(); ++i) {
            // Asks for the items of a row a few steps ahead, so they are in the cache when its
            // turn comes. This affects speed only.
            if (i + ahead < buf.size()) buf[i + ahead].v.prefetch();
            *passing += (pass[i] = test.pass(ctx, buf[i], int(i + 1)));
        }
        return pass;
    };
    size_t shownPass = 0, hiddenPass = 0;
    const std::vector<char> shown = judge(primary, &shownPass), hidden = judge(filtered, &hiddenPass);
    // Rows move once, into room taken once: a search over a long list is
    // mostly the moving of its rows.
    std::vector<DwRow> out;
    // Room for the shown rows that fail plus the hidden rows that still fail. With 10 shown of
    // which 4 pass, and 5 hidden of which 2 pass, that is 6 + 3 = 9.
    out.reserve(primary.size() - shownPass + filtered.size() - hiddenPass);
    size_t kept = 0;
    // Closes the gaps in place. With pass flags 1, 0, 1 the first row stays, the second goes to
    // out and the third moves to position 1. The test against i avoids moving a row onto itself.
    for (size_t i = 0; i < primary.size(); ++i) {
        if (!shown[i])
            out.push_back(std::move(primary[i]));
        else if (kept++ != i)
            primary[kept - 1] = std::move(primary[i]);
    }
    // What lies past kept has been moved from and holds no data any more.
    primary.erase(primary.begin() + std::ptrdiff_t(kept), primary.end());
    // Rows of the filter buffer that pass now come after the shown ones.
    primary.reserve(kept + hiddenPass);
    // Rows that are still hidden follow the newly hidden ones in out. The original order is not
    // restored by filtering back and forth; a sort has to do that.
    for (size_t i = 0; i < filtered.size(); ++i) (hidden[i] ? primary : out).push_back(std::move(filtered[i]));
    filtered = std::move(out);
    rows_->touch();
}

int DataCore::Filter()
{
    // Has to come first, while the rows are still as they were.
    aboutToChangeRows();
    applyFilter();
    currentRow_ = rows_->primary.empty() ? 0 : 1;
    // The new rows are announced before the focus, so whoever hears of the new current row already
    // finds it in place. With no row left there is no focus to report.
    notify(Change::Reset);
    if (currentRow_ > 0) rowFocusChanged(currentRow_);
    return 1;
}

// ---- sort -------------------------------------------------------------

namespace {

// One key of a sort. Either column is set, with display choosing its shown text over its data, or
// column stays -1 and expr is evaluated.
struct SortKey {
    int column = -1;      // a plain column
    bool display = false; // LookUpDisplay(column)
    Expression expr;      // anything else
    bool descending = false;
};

// "a A, LookUpDisplay(b) D, c" -> keys; false when a key is not valid.
bool parseSort(const QString& spec, const Definition& def, std::vector<SortKey>* keys)
{
    // Cuts at commas outside quotes and parentheses, so "round(a, 2) D, b" gives two keys.
    QStringList parts;
    int depth = 0;
    QChar quote;
    QString cur;
    for (QChar ch : spec) {
        if (!quote.isNull()) {
            if (ch == quote) quote = QChar();
        } else if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            quote = ch;
        } else if (ch == QLatin1Char('(')) {
            ++depth;
        } else if (ch == QLatin1Char(')')) {
            --depth;
        } else if (ch == QLatin1Char(',') && depth == 0) {
            parts << cur;
            cur.clear();
            continue;
        }
        cur += ch;
    }
    if (!cur.trimmed().isEmpty()) parts << cur;
    for (QString p : parts) {
        p = p.trimmed();
        if (p.isEmpty()) continue;
        SortKey k;
        // The last word counts as a direction only if it is one of the four known ones; otherwise
        // it stays part of the key. Without a direction the key is ascending.
        const qsizetype sp = p.lastIndexOf(QLatin1Char(' '));
        if (sp > 0) {
            const QString dir = p.mid(sp + 1).trimmed().toUpper();
            if (dir == QLatin1String("A") || dir == QLatin1String("D") || dir == QLatin1String("ASC")
                || dir == QLatin1String("DESC")) {
                k.descending = dir.startsWith(QLatin1Char('D'));
                p = p.left(sp).trimmed();
            }
        }
        // Column names are tried first, because a plain column has the quickest way through
        // applySort.
        const int c = def.columnIndex(p);
        if (c >= 0) {
            k.column = c;
        } else if (p.startsWith(QLatin1String("lookupdisplay("), Qt::CaseInsensitive) && p.endsWith(QLatin1Char(')'))) {
            // The opening "lookupdisplay(" has 14 characters and the closing parenthesis one more.
            // From LookUpDisplay(b), 16 long, one character is left: b.
            k.column = def.columnIndex(p.mid(14, p.size() - 15).trimmed());
            k.display = true;
            if (k.column < 0) return false;
        } else {
            k.expr = Expression::parse(p);
            if (!k.expr.isValid() || !namesKnown(k.expr, def)) return false;
        }
        // Keys read before a bad one remain in the list, so callers must not use it after false. A
        // blank text gives true and no keys.
        keys->push_back(std::move(k));
    }
    return true;
}

} // namespace

// Parses the text merely to check it and remembers it as text; applySort parses it again against
// the definition of that moment. On -1 the former sort stays.
int DataCore::SetSort(const QString& spec)
{
    std::vector<SortKey> keys;
    if (!parseSort(spec, *d_->def, &keys)) return -1;
    d_->sortText = spec.trimmed();
    return 1;
}

QString DataCore::sortText() const { return d_->sortText; }

namespace {

// One sort key of every row, computed once, in the cheapest form that
// orders exactly as compareValues does (nulls first).
struct PlainKey {
    // Tells compare() which of the vectors below to read. All but Generic also use null.
    enum class Kind { Generic, Text, CodePoints, Integer, Real } kind = Kind::Generic;
    std::vector<char> null;
    std::vector<qint64> ints;
    std::vector<double> reals;
    std::vector<QStringView> texts; // into the rows' own text, which stays put while sorting
    // Also holds the strings when a text key was computed, as the views in texts then point into
    // them.
    std::vector<Value> values;      // Generic

    // Compares two rows by their positions from 0 before sorting. Two nulls are equal and a null
    // comes before any value; applySort turns the outcome round for a descending key, which puts
    // nulls last.
    int compare(size_t a, size_t b) const
    {
        auto cmp = [](auto x, auto y) { return x < y ? -1 : y < x ? 1 : 0; };
        if (kind == Kind::Generic) return compareValues(values[a], values[b]);
        if (null[a] || null[b]) return null[a] == null[b] ? 0 : null[a] ? -1 : 1;
        switch (kind) {
        case Kind::Text: return cmp(texts[a].compare(texts[b]), 0);
        case Kind::CodePoints: return compareCodePoints(texts[a], texts[b]);
        case Kind::Real: return cmp(reals[a], reals[b]);
        default: return cmp(ints[a], ints[b]);
        }
    }
};

// Tells whether plain UTF-16 order may differ from code point order. U+FF01 has a smaller code
// point than U+1F600, yet its unit FF01 is larger than the pair's first unit D83D. Without
// surrogates both orders agree and the faster comparison is used.
bool hasSurrogate(QStringView s)
{
    for (QChar ch : s)
        if (ch.isSurrogate()) return true;
    return false;
}

// A column's items straight from the stored values; false when one is
// stored in a form of its own.
bool columnKey(const std::vector<DwRow>& buf, int column, ColType type, PlainKey& k)
{
    using K = PlainKey::Kind;
    const size_t n = buf.size();
    k.null.assign(n, 0);
    // The column's type fixes the form. Money, dates, datetimes and times share the integer form,
    // each in its own unit, since a key never mixes types.
    switch (type) {
    case ColType::Text:
        k.kind = K::Text;
        k.texts.resize(n);
        break;
    case ColType::Long:
    case ColType::Decimal:
        k.kind = K::Real;
        k.reals.resize(n);
        break;
    default:
        k.kind = K::Integer;
        k.ints.resize(n);
        break;
    }
    for (size_t i = 0; i < n; ++i) {
        // A short row has no item here. The key is then left half filled, and applySort starts it
        // afresh by the general way.
        if (size_t(column) >= buf[i].v.size()) return false;
        const Items& v = buf[i].v;
        const size_t c = size_t(column);
        using IK = Items::Kind;
        const IK kind = v.kind(c);
        if (kind == IK::Null) {
            k.null[i] = 1;
            continue;
        }
        switch (type) {
        case ColType::Text:
            if (kind != IK::Text) return false;
            k.texts[i] = v.text(c);
            // One such text is enough to compare the whole key by code points; the views collected
            // so far stay valid.
            if (k.kind == K::Text && hasSurrogate(k.texts[i])) k.kind = K::CodePoints;
            break;
        case ColType::Long:
            // Integers read as numbers, and order as doubles.
            if (kind != IK::Integer) return false;
            k.reals[i] = double(v.integer(c));
            break;
        case ColType::Decimal: {
            // The decimal read from a double orders as the double does.
            if (kind != IK::Real) return false;
            const double d = v.real(c);
            // These cannot be read as decimals and sort with the nulls. A NaN among the numbers
            // would also break the strict order that the sort needs.
            if (std::isnan(d) || std::isinf(d))
                k.null[i] = 1;
            else
                k.reals[i] = d;
            break;
        }
        case ColType::Money:
            if (kind != IK::Integer) return false;
            k.ints[i] = v.integer(c);
            break;
        case ColType::Date: {
            // Day numbers are enough here, as every item of the column is a date.
            if (kind != IK::Date) return false;
            const QDate d = QDate::fromJulianDay(v.integer(c));
            if (d.isValid())
                k.ints[i] = d.toJulianDay();
            else
                k.null[i] = 1;
            break;
        }
        case ColType::DateTime:
            if (kind != IK::DateTime) return false;
            k.ints[i] = v.julianDay(c) * kMsPerDay + v.msecsOfDay(c);
            break;
        case ColType::Time:
            if (kind != IK::Time) return false;
            k.ints[i] = v.integer(c);
            break;
        }
    }
    return true;
}

// Values of any key, plain when they are all of one kind.
void valueKey(std::vector<Value> vals, PlainKey& k)
{
    using T = Value::Type;
    using K = PlainKey::Kind;
    const size_t n = vals.size();
    T type = T::Null;
    bool one = true;
    // The first value that is not null sets the type, and the first one that differs ends the
    // search. Nulls do not count, and a key of nulls alone is Generic.
    for (size_t i = 0; i < n && one; ++i) {
        const Value& v = vals[i];
        if (v.isNull()) continue;
        if (type == T::Null) type = v.type();
        one = v.type() == type;
    }
    // Decimals keep the exact comparison; booleans and nulls need no speed.
    if (!one
        || (type != T::String && type != T::Number && type != T::Money && type != T::Date && type != T::DateTime
            && type != T::Time)) {
        k.kind = K::Generic;
        k.values = std::move(vals);
        return;
    }
    // The values are moved into the key before the views are taken, so the views point at strings
    // that live as long as the key.
    if (type == T::String) {
        // Seen through the values, which own the text.
        k.values = std::move(vals);
        k.kind = K::Text;
        k.null.resize(n);
        k.texts.resize(n);
        for (size_t i = 0; i < n; ++i) {
            k.null[i] = k.values[i].isNull();
            k.texts[i] = k.values[i].stringRef();
            if (k.kind == K::Text && hasSurrogate(k.texts[i])) k.kind = K::CodePoints;
        }
        return;
    }
    // Numbers compare as doubles. The other types left here become whole numbers: fen for money,
    // milliseconds for dates and times.
    k.kind = type == T::Number ? K::Real : K::Integer;
    k.null.resize(n);
    if (k.kind == K::Real)
        k.reals.resize(n);
    else
        k.ints.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const Value& v = vals[i];
        k.null[i] = v.isNull();
        if (v.isNull()) continue;
        switch (type) {
        case T::Number: k.reals[i] = v.toNumber(); break;
        case T::Money: k.ints[i] = v.toMoney().fen(); break;
        case T::Date: k.ints[i] = v.julianDay() * kMsPerDay; break;
        case T::DateTime: k.ints[i] = v.julianDay() * kMsPerDay + v.msecsOfDay(); break;
        case T::Time: k.ints[i] = v.msecsOfDay(); break;
        default: break;
        }
    }
}

} // namespace

// Sorts the primary buffer by the remembered text; the other buffers keep their order. Nothing
// happens without keys or when the text no longer fits the definition. Sort() does the notifying.
void DataCore::applySort()
{
    std::vector<SortKey> keys;
    if (!parseSort(d_->sortText, *d_->def, &keys) || keys.empty()) return;
    rows_->touch(); // see applyFilter()
    auto& buf = rows_->primary;
    const size_t n = buf.size();
    const size_t k = keys.size();
    std::vector<PlainKey> plain(k);
    {
        BufferContext ctx(*this, buf);
        // All keys are computed before any row moves, because expressions read the rows by
        // position.
        for (size_t j = 0; j < k; ++j) {
            const SortKey& key = keys[j];
            if (key.column >= 0 && !key.display
                && columnKey(buf, key.column, d_->def->columns[size_t(key.column)].type, plain[j]))
                continue;
            // The general way: for shown texts, for expressions, and for columns with an item in
            // an unexpected form.
            std::vector<Value> vals(n);
            for (size_t i = 0; i < n; ++i) {
                if (key.column >= 0 && key.display)
                    vals[i] = Value::string(lookupData(key.column, buf[i].v.get(size_t(key.column))));
                else if (key.column >= 0)
                    vals[i] = itemValue(buf[i].v, size_t(key.column), d_->def->columns[size_t(key.column)].type);
                else
                    vals[i] = key.expr.evaluate(ctx, int(i + 1));
            }
            // Drops what columnKey may have filled in before it gave up.
            plain[j] = PlainKey();
            valueKey(std::move(vals), plain[j]);
        }
    }
    // Positions are sorted instead of rows, because the keys are found by the old position and
    // positions are cheap to swap.
    std::vector<size_t> idx(n);
    std::iota(idx.begin(), idx.end(), size_t(0));
    if (k == 1) {
        const PlainKey& p = plain[0];
        const bool desc = keys[0].descending;
        // Rows with equal keys keep their order, descending as well, since the test is turned
        // round and not the result.
        std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
            const int c = p.compare(a, b);
            return desc ? c > 0 : c < 0;
        });
    } else {
        std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
            for (size_t j = 0; j < k; ++j) {
                const int c = plain[j].compare(a, b);
                // The first key that differs decides. With "a A, b D" the rows (1,5), (1,9), (0,2)
                // come out as (0,2), (1,9), (1,5).
                if (c != 0) return keys[j].descending ? c > 0 : c < 0;
            }
            return false;
        });
    }
    std::vector<DwRow> sorted;
    sorted.reserve(n);
    // Text keys may view the rows' own text, so the rows are moved only after the last comparison.
    for (size_t i : idx) sorted.push_back(std::move(buf[i]));
    buf = std::move(sorted);
    rows_->touch();
}

// The current row stays a position and does not follow its record: row 3 is still row 3
// afterwards, whichever record now stands there.
int DataCore::Sort()
{
    aboutToChangeRows();
    applySort();
    if (currentRow_ > RowCount()) currentRow_ = RowCount();
    notify(Change::Reset);
    return 1;
}

// Gives the first matching row from start towards end, both included, 0 when none matches and -1
// for a bad expression. A start after end searches backwards: with 10 rows, Find(expr, 10, 1) goes
// from the last row to the first.
long DataCore::Find(const QString& expr, long start, long end) const
{
    const Expression e = Expression::parse(expr);
    if (!e.isValid() || !namesKnown(e, *d_->def)) return -1;
    const long n = RowCount();
    // A start past the last row finds nothing, so a caller can go on from the last match plus one
    // without checking the row count. Anything else out of range is pulled in: an end of 999 with
    // 10 rows means 10.
    if (n == 0 || start > n) return 0;
    const auto& rows = rows_->primary;
    BufferContext ctx(*this, rows);
    // Simple comparisons read the stored items, as a filter does.
    const RowTest test = RowTest::compile(e.parts(), *d_->def);
    start = std::clamp(start, 1L, n);
    end = std::clamp(end, 1L, n);
    const long step = start <= end ? 1 : -1;
    // The end is tested after the row, so the end row is judged too and a search with start equal
    // to end looks at one row.
    for (long r = start;; r += step) {
        if (test.pass(ctx, rows[size_t(r - 1)], int(r))) return r;
        if (r == end) return 0;
    }
}

} // namespace rt
