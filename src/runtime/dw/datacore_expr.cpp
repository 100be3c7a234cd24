#include "runtime/dw/datacore_private.h"

#include <QVarLengthArray>

#include <algorithm>
#include <functional>
#include <numeric>

namespace rt {

using namespace rt::dw;

namespace dw {

// The rows' revision changes with every change of the rows, so contexts made
// for each read share one computation of the aggregates.
BufferContext::BufferContext(const DataCore& core, const std::vector<DwRow>& rows)
    : core_(core), def_(*core.definition()), rows_(rows),
      revision_(core.rows().revision ? core.rows().revision : nextRevision())
{
}

bool BufferContext::groupRange(int level, int row, int& first, int& last) const
{
    const int n = int(rows_.size());
    if (level < 1 || level > int(def_.groups.size()) || row < 1 || row > n) return false;
    // A group of level N breaks wherever any column of levels 1..N changes.
    QVarLengthArray<int, 8> cols;
    for (int g = 0; g < level; ++g)
        for (const QString& c : def_.groups[size_t(g)].by)
            if (const int k = def_.columnIndex(c); k >= 0) cols.push_back(k);
    auto same = [&](int a, int b) {
        const DwRow& ra = rows_[size_t(a - 1)];
        const DwRow& rb = rows_[size_t(b - 1)];
        for (int c : cols)
            if (ra.v[size_t(c)] != rb.v[size_t(c)]) return false;
        return true;
    };
    first = row;
    while (first > 1 && same(first - 1, row)) --first;
    last = row;
    while (last < n && same(last + 1, row)) ++last;
    return true;
}

int BufferContext::currentRow() const { return int(core_.GetRow()); }

bool BufferContext::hasName(QStringView name) const { return indexOf(name) >= 0; }

int BufferContext::page(int row) const
{
    if (const int shown = core_.shownPage(); shown > 0) return shown;
    return &rows_ == &core_.rows().primary ? printedPageOfRow(core_, row) : 1;
}
int BufferContext::pageCount() const { return printedPageCount(core_); }

int BufferContext::indexOf(QStringView name) const
{
    const QString n = name.toString();
    const int c = def_.columnIndex(n);
    if (c >= 0) return c;
    const int o = def_.objectIndex(n);
    if (o >= 0 && def_.objects[size_t(o)].type == QLatin1String("compute")) return 100000 + o;
    return -1;
}

Value BufferContext::valueAt(int index, int row) const
{
    if (row < 1 || row > int(rows_.size())) {
        // Aggregates and header texts may ask with no row at all.
        if (index < 100000 || !rows_.empty()) return Value();
    }
    if (index >= 100000) {
        // Computed fields that read each other are refused when defined; this
        // bound keeps any circle that slips past from exhausting the stack.
        thread_local int depth = 0;
        if (depth > 64) return Value();
        const Expression* e = core_.computeExpression(def_.objects[size_t(index - 100000)].name);
        if (!e) return Value();
        ++depth;
        Value v = e->evaluate(*this, row);
        --depth;
        return v;
    }
    if (index == subCol_ && row == subRow_) return subValue_;
    const DwRow& r = rows_[size_t(row - 1)];
    return size_t(index) < r.v.size() ? toValue(r.v[size_t(index)], def_.columns[size_t(index)].type) : Value();
}

Value BufferContext::value(QStringView name, int row) const
{
    const int i = indexOf(name);
    return i < 0 ? Value() : valueAt(i, row);
}

Value BufferContext::valueByNumber(int column, int row) const
{
    if (column < 1 || column > int(def_.columns.size())) return Value();
    return valueAt(column - 1, row);
}

QString BufferContext::lookupDisplay(QStringView column, int row) const
{
    const int c = def_.columnIndex(column.toString());
    if (c < 0 || row < 1 || row > int(rows_.size())) return Context::lookupDisplay(column, row);
    return core_.lookupData(c, rows_[size_t(row - 1)].v[size_t(c)]);
}

} // namespace dw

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

QString DataCore::lookupData(int column, const QVariant& data) const
{
    const Definition& def = *d_->def;
    const Column& col = def.columns[size_t(column)];
    const QString dataText = toValue(data, col.type).toString();
    const Object* o = def.columnObject(column);
    if (!o) return dataText;
    const QString style = o->props.get(QStringLiteral("edit.style"));
    if (style == QLatin1String("dddw")) {
        auto* self = const_cast<DataCore*>(this);
        DataCore* child = self->GetChild(col.name);
        if (!child) return dataText;
        Private::Lookup& l = d_->codeTables[column];
        if (l.revision != child->rows().revision) {
            l.display.clear();
            const QString dataCol = o->props.get(QStringLiteral("dddw.datacolumn"));
            const QString shown = o->props.get(QStringLiteral("dddw.displaycolumn"));
            for (long r = child->RowCount(); r >= 1; --r)   // the first row wins
                l.display.insert(child->GetItemString(r, dataCol), child->GetItemString(r, shown));
            l.revision = child->rows().revision;
        }
        return l.display.value(dataText, dataText);
    }
    if (style == QLatin1String("ddlb") || style == QLatin1String("radiobuttons") || style == QLatin1String("edit")
        || style.isEmpty()) {
        const QString values = o->props.get(QStringLiteral("values"));
        if (values.isEmpty()) return dataText;
        Private::Lookup& l = d_->codeTables[column];
        if (l.revision == 0) {
            const auto table = parseCodeTable(values);
            for (auto it = table.rbegin(); it != table.rend(); ++it) l.display.insert(it->second, it->first);
            l.revision = 1;
        }
        return l.display.value(dataText, dataText);
    }
    return dataText;
}

QString DataCore::LookUpDisplay(const QString& column, long row) const
{
    const int c = d_->def->columnIndex(column);
    if (c < 0 || row < 1 || row > RowCount()) return QString();
    return lookupData(c, rows_->primary[size_t(row - 1)].v[size_t(c)]);
}

QString DataCore::displayText(long row, int column) const
{
    if (column < 1 || column > columnCount() || row < 1 || row > RowCount()) return QString();
    const Column& col = d_->def->columns[size_t(column - 1)];
    const QVariant& v = rows_->primary[size_t(row - 1)].v[size_t(column - 1)];
    if (!v.isValid() || v.isNull()) return QString();
    const Object* o = d_->def->columnObject(column - 1);
    const QString style = o ? o->props.get(QStringLiteral("edit.style")) : QString();
    if (style == QLatin1String("dddw") || (o && o->props.has(QStringLiteral("values")) && style != QLatin1String("checkbox")))
        return lookupData(column - 1, v);
    QString format = o ? propDefault(o->props.get(QStringLiteral("format"))) : QString();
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

Value DataCore::evaluateValue(const QString& expr, long row) const
{
    const Expression e = Expression::parse(expr);
    if (!e.isValid()) return Value();
    BufferContext ctx(*this, rows_->primary);
    return e.evaluate(ctx, int(row));
}

QString DataCore::Evaluate(const QString& expr, long row) const
{
    const Expression e = Expression::parse(expr);
    if (!e.isValid()) return QString();
    BufferContext ctx(*this, rows_->primary);
    return e.evaluate(ctx, int(row)).toString();
}

// ---- filter -----------------------------------------------------------

namespace dw {

bool namesKnown(const Expression& e, const Definition& def)
{
    for (const QString& name : e.names()) {
        if (def.columnIndex(name) >= 0) continue;
        const Object* o = def.object(name);
        if (!o || o->type != QLatin1String("compute")) return false;
    }
    return true;
}

QString selfReferencingCompute(const Definition& def)
{
    // Computed fields by name, with the computed fields each one reads.
    std::map<QString, QStringList> reads;
    for (const Object& o : def.objects) {
        if (o.type != QLatin1String("compute")) continue;
        QStringList deps;
        for (const QString& n : Expression::parse(o.props.get(QStringLiteral("expression"))).names()) {
            const Object* other = def.object(n);
            if (other && other->type == QLatin1String("compute")) deps << other->name.toLower();
        }
        reads[o.name.toLower()] = deps;
    }
    // Depth-first: a field met again while it is still open closes a circle.
    std::map<QString, int> state;   // 1 open, 2 done
    QString found;
    std::function<bool(const QString&)> visit = [&](const QString& n) {
        int& st = state[n];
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
            const Object* o = def.object(found);
            return o ? o->name : found;
        }
    return QString();
}

} // namespace dw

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
    d_->filterParsed = true;
    return 1;
}

QString DataCore::filterText() const { return d_->filterText; }

void DataCore::applyFilter()
{
    // Aggregates are kept per revision of the rows: the rows about to be
    // judged, and those they leave behind, each get their own.
    rows_->touch();
    if (!d_->filterParsed) {
        d_->filterExpr = d_->filterText.isEmpty() ? Expression() : Expression::parse(d_->filterText);
        d_->filterParsed = true;
    }
    auto& primary = rows_->primary;
    auto& filtered = rows_->filter;
    if (d_->filterText.isEmpty() || !d_->filterExpr.isValid()) {
        for (DwRow& r : filtered) primary.push_back(std::move(r));
        filtered.clear();
        return;
    }
    std::vector<DwRow> keep, out;
    keep.reserve(primary.size() + filtered.size());
    {
        BufferContext ctx(*this, primary);
        for (size_t i = 0; i < primary.size(); ++i)
            (d_->filterExpr.test(ctx, int(i + 1)) ? keep : out).push_back(std::move(primary[i]));
    }
    {
        // Rows that pass now come back after the shown ones.
        BufferContext ctx(*this, filtered);
        for (size_t i = 0; i < filtered.size(); ++i)
            (d_->filterExpr.test(ctx, int(i + 1)) ? keep : out).push_back(std::move(filtered[i]));
    }
    primary = std::move(keep);
    filtered = std::move(out);
    rows_->touch();
}

int DataCore::Filter()
{
    aboutToChangeRows();
    applyFilter();
    currentRow_ = rows_->primary.empty() ? 0 : 1;
    notify(Change::Reset);
    if (currentRow_ > 0) rowFocusChanged(currentRow_);
    return 1;
}

// ---- sort -------------------------------------------------------------

namespace {

struct SortKey {
    int column = -1;          // a plain column
    bool display = false;     // LookUpDisplay(column)
    Expression expr;          // anything else
    bool descending = false;
};

// "a A, LookUpDisplay(b) D, c" -> keys; false when a key is not valid.
bool parseSort(const QString& spec, const Definition& def, std::vector<SortKey>* keys)
{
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
        const qsizetype sp = p.lastIndexOf(QLatin1Char(' '));
        if (sp > 0) {
            const QString dir = p.mid(sp + 1).trimmed().toUpper();
            if (dir == QLatin1String("A") || dir == QLatin1String("D") || dir == QLatin1String("ASC")
                || dir == QLatin1String("DESC")) {
                k.descending = dir.startsWith(QLatin1Char('D'));
                p = p.left(sp).trimmed();
            }
        }
        const int c = def.columnIndex(p);
        if (c >= 0) {
            k.column = c;
        } else if (p.startsWith(QLatin1String("lookupdisplay("), Qt::CaseInsensitive) && p.endsWith(QLatin1Char(')'))) {
            k.column = def.columnIndex(p.mid(14, p.size() - 15).trimmed());
            k.display = true;
            if (k.column < 0) return false;
        } else {
            k.expr = Expression::parse(p);
            if (!k.expr.isValid() || !namesKnown(k.expr, def)) return false;
        }
        keys->push_back(std::move(k));
    }
    return true;
}

} // namespace

int DataCore::SetSort(const QString& spec)
{
    std::vector<SortKey> keys;
    if (!parseSort(spec, *d_->def, &keys)) return -1;
    d_->sortText = spec.trimmed();
    return 1;
}

QString DataCore::sortText() const { return d_->sortText; }

void DataCore::applySort()
{
    std::vector<SortKey> keys;
    if (!parseSort(d_->sortText, *d_->def, &keys) || keys.empty()) return;
    rows_->touch();   // see applyFilter()
    auto& buf = rows_->primary;
    const size_t n = buf.size();
    const size_t k = keys.size();
    std::vector<Value> vals(n * k);
    {
        BufferContext ctx(*this, buf);
        for (size_t j = 0; j < k; ++j) {
            const SortKey& key = keys[j];
            for (size_t i = 0; i < n; ++i) {
                Value v;
                if (key.column >= 0 && key.display)
                    v = Value::string(lookupData(key.column, buf[i].v[size_t(key.column)]));
                else if (key.column >= 0)
                    v = toValue(buf[i].v[size_t(key.column)], d_->def->columns[size_t(key.column)].type);
                else
                    v = key.expr.evaluate(ctx, int(i + 1));
                vals[i * k + j] = std::move(v);
            }
        }
    }
    // Each key once more in the cheapest form that orders exactly as
    // compareValues does (nulls first), when all its values are of one kind.
    struct Plain {
        enum class Kind { Generic, Text, Integer, Real } kind = Kind::Generic;
        std::vector<char> null;
        std::vector<qint64> ints;
        std::vector<double> reals;
        std::vector<QString> texts;
    };
    std::vector<Plain> plain(k);
    for (size_t j = 0; j < k; ++j) {
        Value::Type type = Value::Type::Null;
        bool one = true;
        for (size_t i = 0; i < n && one; ++i) {
            const Value& v = vals[i * k + j];
            if (v.isNull()) continue;
            if (type == Value::Type::Null) type = v.type();
            one = v.type() == type;
            // Surrogates sort after the rest of the BMP in code point order.
            if (one && type == Value::Type::String)
                for (QChar ch : v.stringRef())
                    if (ch.isSurrogate()) one = false;
        }
        using T = Value::Type;
        using K = Plain::Kind;
        Plain& p = plain[j];
        // Decimals keep the exact comparison; booleans and nulls need no speed.
        if (!one || (type != T::String && type != T::Number && type != T::Money && type != T::Date
                     && type != T::DateTime && type != T::Time))
            continue;
        p.kind = type == T::String ? K::Text : type == T::Number ? K::Real : K::Integer;
        p.null.resize(n);
        if (p.kind == K::Text) p.texts.resize(n);
        else if (p.kind == K::Real) p.reals.resize(n);
        else p.ints.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const Value& v = vals[i * k + j];
            p.null[i] = v.isNull();
            if (v.isNull()) continue;
            switch (type) {
            case T::String: p.texts[i] = v.stringRef(); break;
            case T::Number: p.reals[i] = v.toNumber(); break;
            case T::Money: p.ints[i] = v.toMoney().fen(); break;
            case T::Date: p.ints[i] = v.julianDay(); break;
            case T::DateTime: p.ints[i] = v.julianDay() * 86400000 + v.msecsOfDay(); break;
            case T::Time: p.ints[i] = v.msecsOfDay(); break;
            default: break;
            }
        }
    }
    auto compareKey = [&](size_t j, size_t a, size_t b) {
        const Plain& p = plain[j];
        if (p.kind == Plain::Kind::Generic) return compareValues(vals[a * k + j], vals[b * k + j]);
        if (p.null[a] || p.null[b]) return p.null[a] == p.null[b] ? 0 : p.null[a] ? -1 : 1;
        auto cmp = [](auto x, auto y) { return x < y ? -1 : y < x ? 1 : 0; };
        switch (p.kind) {
        case Plain::Kind::Text: return cmp(QStringView(p.texts[a]).compare(QStringView(p.texts[b])), 0);
        case Plain::Kind::Real: return cmp(p.reals[a], p.reals[b]);
        default: return cmp(p.ints[a], p.ints[b]);
        }
    };
    std::vector<size_t> idx(n);
    std::iota(idx.begin(), idx.end(), size_t(0));
    std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
        for (size_t j = 0; j < k; ++j) {
            const int c = compareKey(j, a, b);
            if (c != 0) return keys[j].descending ? c > 0 : c < 0;
        }
        return false;
    });
    std::vector<DwRow> sorted;
    sorted.reserve(n);
    for (size_t i : idx) sorted.push_back(std::move(buf[i]));
    buf = std::move(sorted);
    rows_->touch();
}

int DataCore::Sort()
{
    aboutToChangeRows();
    applySort();
    if (currentRow_ > RowCount()) currentRow_ = RowCount();
    notify(Change::Reset);
    return 1;
}

long DataCore::Find(const QString& expr, long start, long end) const
{
    const Expression e = Expression::parse(expr);
    if (!e.isValid() || !namesKnown(e, *d_->def)) return -1;
    const long n = RowCount();
    if (n == 0 || start > n) return 0;
    BufferContext ctx(*this, rows_->primary);
    start = std::clamp(start, 1L, n);
    end = std::clamp(end, 1L, n);
    if (start <= end) {
        for (long r = start; r <= end; ++r)
            if (e.test(ctx, int(r))) return r;
    } else {
        for (long r = start; r >= end; --r)
            if (e.test(ctx, int(r))) return r;
    }
    return 0;
}

} // namespace rt
