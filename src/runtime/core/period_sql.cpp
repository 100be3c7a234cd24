#include "runtime/core/period_sql.h"

#include "runtime/core/schema_dates.h"

#include <QRegularExpression>
#include <algorithm>
#include <vector>

namespace rt {

// The engine's date() and datetime() with a modifier give back exactly the
// stored forms, and only for a real day (2026-02-30 comes back as March).
// They are asked only of text already in that shape: a word they read as the
// clock ("now") never reaches them, for an index cannot hold what changes
// with the moment it is read. Year 0000, which they take, no reader does.
QString storedDateSql(const QString& column)
{
    return QStringLiteral("(CASE WHEN %1 GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' THEN date(%1, '+0 days') IS %1 "
                          "WHEN %1 GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]' "
                          "THEN datetime(%1, '+0 days') IS %1 ELSE 0 END AND %1 >= '0001')")
        .arg(column);
}

QString unreadableDateSql(const QString& column, bool required)
{
    if (required) return QStringLiteral("(ifnull(trim(%1), '') = '' OR NOT %2)").arg(column, storedDateSql(column));
    return QStringLiteral("trim(%1) <> '' AND NOT %2").arg(column, storedDateSql(column));
}

namespace {

// The stored text between the start's day and the end's moment: a day
// alone sorts there by its day, a moment from the start's day on; the
// moments of the start's day before the start are left out by the third
// term, checked on the rows sought. No bound is reckoned (9999-12-31 is a
// day like any other). What sorts there without being a stored form is
// left out by its partial index.
QString inPeriod(const QString& table, const QString& column, const QString& reference, bool required)
{
    return QStringLiteral("%1 >= date(:period_start) AND %1 <= :period_end AND (length(%1) = 10 OR %1 >= :period_start) "
                          "AND %1 NOT IN (SELECT %2 FROM %3 WHERE %4 AND %2 IS NOT NULL)")
        .arg(reference, column, table, unreadableDateSql(column, required));
}

} // namespace

QDateTime dayStart(const QDate& first) { return first.isValid() ? QDateTime(first, QTime(0, 0)) : QDateTime(); }

QDateTime dayEnd(const QDate& last) { return last.isValid() ? QDateTime(last, QTime(23, 59, 59)) : QDateTime(); }

namespace {

// "a." of a reference "a.column"; empty for a bare column.
QString aliasOf(const QString& reference)
{
    return reference.contains(QLatin1Char('.')) ? reference.section(QLatin1Char('.'), 0, 0) + QLatin1Char('.') : QString();
}

// A row whose day is kept beside its place: the place is a stored form or
// null (its CHECK), a day alone sorting before its day's moments, so the
// range starts at the start's day only where a day alone is placed on it.
QString placedInPeriod(const QString& table, const MomentOf& m, const QString& reference)
{
    const QString alias = aliasOf(reference);
    const QString place = QLatin1String(m.moment);
    return QStringLiteral("%1 >= CASE WHEN EXISTS (SELECT 1 FROM %2 WHERE %3 = date(:period_start)) THEN "
                          "date(:period_start) ELSE :period_start END AND %1 <= :period_end AND (length(%1) = 10 OR %1 >= "
                          ":period_start)")
        .arg(alias + place, table, place);
}

} // namespace

QString periodSql(const QString& table, const QString& column, const QString& reference)
{
    const QString ref = reference.isEmpty() ? column : reference;
    // A line without a day of its own has its consumption's as its place.
    if (const MomentOf* m = momentOf(table, column)) return placedInPeriod(table, *m, ref);
    return inPeriod(table, column, ref, requiredDate(table, column));
}

QString unplacedSql(const QString& table, const QString& column, const QString& reference)
{
    const QString ref = reference.isEmpty() ? column : reference;
    const QString unread = unreadableDateSql(ref, requiredDate(table, column));
    const DayFrom* f = dayFrom(table, column);
    if (!f) return unread;
    const QString row = ref.contains(QLatin1Char('.')) ? ref.section(QLatin1Char('.'), 0, 0) : table;
    const QString fromTable = QLatin1String(f->fromTable), fromColumn = QLatin1String(f->fromColumn);
    return QStringLiteral("(%1 AND NOT EXISTS (SELECT 1 FROM %2 day_from WHERE day_from.%3 = %4.%5 AND NOT %6))")
        .arg(unread, fromTable, QLatin1String(f->fromKey), row, QLatin1String(f->key),
             unreadableDateSql(QStringLiteral("day_from.") + fromColumn, requiredDate(fromTable, fromColumn)));
}

QString countedWholeSql(const QString& table, const QString& column, const QString& reference)
{
    const MomentOf* m = momentOf(table, column);
    if (!m) return QStringLiteral("0");
    // A row without its moment keeps its day as its place.
    return QStringLiteral("%1 IN (CASE WHEN time(:period_start) <> '00:00:00' THEN date(:period_start) END, "
                          "CASE WHEN time(:period_end) <> '23:59:59' THEN date(:period_end) END)")
        .arg(aliasOf(reference) + QLatin1String(m->moment));
}

namespace {

// A long period's test: whether the period holds two thirds of the table's
// rows or more, counted on the column's index and never further than
// that. A period shorter than a third of the days the table spans (its
// first and last day two seeks) is not counted at all.
QString longPeriodTest(const QString& table, const QString& column)
{
    const QString rows = QStringLiteral("(SELECT ifnull(max(rowid), 0) FROM %1) * 2 / 3").arg(table);
    return QStringLiteral("SELECT CASE WHEN julianday(:period_end) - julianday(:period_start) < ((SELECT julianday(max(%3)) "
                          "FROM %2) - (SELECT julianday(min(%3)) FROM %2)) / 3 THEN 0 ELSE (SELECT count(*) >= %1 FROM "
                          "(SELECT 1 FROM %2 WHERE %3 >= date(:period_start) AND %3 <= :period_end LIMIT %1)) END")
        .arg(rows, table, column);
}

// {kind name}, {kind name AS alias}; a period may end in SCAN.
struct Placeholder {
    qsizetype start, end;
    QString kind, name, alias;
    bool scan;
};

std::vector<Placeholder> placeholders(const QString& sql)
{
    static const QRegularExpression placeholder(
        QStringLiteral("\\{(period|unplaced|whole|unreadable|stored|table)\\s+([^\\s{}]+)("
                       "?:\\s+AS\\s+(?!SCAN\\b)([^\\s{}]+))?(\\s+SCAN)?\\s*\\}"));
    std::vector<Placeholder> out;
    for (const QRegularExpressionMatch& m : placeholder.globalMatch(sql))
        out.push_back({m.capturedStart(), m.capturedEnd(), m.captured(1), m.captured(2), m.captured(3),
                       !m.captured(4).isEmpty() && m.captured(1) == QLatin1String("period")});
    return out;
}

// The query with its placeholders expanded; with scanned, the table it
// names read whole.
QString expanded(const QString& sql, const std::vector<Placeholder>& found, const Placeholder* scanned, QString* error)
{
    QString out;
    qsizetype at = 0;
    for (const Placeholder& p : found) {
        out += QStringView(sql).mid(at, p.start - at);
        at = p.end;
        if (p.kind == QLatin1String("stored")) {
            out += storedDateSql(p.name);
            continue;
        }
        if (p.kind == QLatin1String("table")) {
            out += p.alias.isEmpty() ? p.name : p.name + QStringLiteral(" AS ") + p.alias;
            if (scanned && p.alias == scanned->alias && p.name == scanned->name.section(QLatin1Char('.'), 0, 0))
                out += QStringLiteral(" NOT INDEXED");
            continue;
        }
        const QString table = p.name.section(QLatin1Char('.'), 0, 0), column = p.name.section(QLatin1Char('.'), 1);
        const DateColumn* c = dateColumn(table, column);
        if (!c) {
            if (error) *error = QStringLiteral("{%1 %2}：不是日期列").arg(p.kind, p.name);
            return QString();
        }
        const QString ref = p.alias.isEmpty() ? column : p.alias + QLatin1Char('.') + column;
        if (p.kind == QLatin1String("period"))
            out += periodSql(table, column, ref);
        else if (p.kind == QLatin1String("unplaced"))
            out += unplacedSql(table, column, ref);
        else if (p.kind == QLatin1String("whole"))
            out += countedWholeSql(table, column, ref);
        else
            out += unreadableDateSql(ref, c->required);
    }
    out += QStringView(sql).mid(at);
    if (out.contains(QLatin1Char('{'))) {
        const qsizetype i = out.indexOf(QLatin1Char('{'));
        if (error) *error = QStringLiteral("无法读出的占位：%1").arg(out.mid(i, 40));
        return QString();
    }
    return out;
}

} // namespace

QString expandDateSql(const QString& sql, QString* error, QString* scanSql, QString* scanTest)
{
    if (scanSql) scanSql->clear();
    if (scanTest) scanTest->clear();
    const std::vector<Placeholder> found = placeholders(sql);
    const Placeholder* scanned = nullptr;
    for (const Placeholder& p : found) {
        if (!p.scan) continue;
        // The one test chooses for one table, named once where the query
        // reads it.
        const QString table = p.name.section(QLatin1Char('.'), 0, 0);
        const auto named = std::count_if(found.begin(), found.end(), [&](const Placeholder& t) {
            return t.kind == QLatin1String("table") && t.name == table && t.alias == p.alias;
        });
        if (scanned || named != 1) {
            if (error)
                *error = QStringLiteral("{period %1 SCAN}：查询中没有唯一的 {table %2}")
                             .arg(p.name, p.alias.isEmpty() ? table : table + QStringLiteral(" AS ") + p.alias);
            return QString();
        }
        scanned = &p;
    }
    const QString out = expanded(sql, found, nullptr, error);
    if (out.isEmpty() || !scanned) return out;
    const QString whole = expanded(sql, found, scanned, error);
    if (whole.isEmpty()) return whole;
    if (scanSql) *scanSql = whole;
    if (scanTest)
        *scanTest =
            longPeriodTest(scanned->name.section(QLatin1Char('.'), 0, 0), scanned->name.section(QLatin1Char('.'), 1));
    return out;
}

} // namespace rt
