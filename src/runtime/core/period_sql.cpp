#include "runtime/core/period_sql.h"

#include "runtime/core/schema_dates.h"
#include "runtime/core/schema_forms.h"

#include <QRegularExpression>
#include <algorithm>
#include <vector>

namespace rt {

// The engine's date() and datetime() with a modifier give back exactly the
// stored forms, and only for a real day (2026-02-30 comes back as March).
// They are asked only of text already in that shape: a word they read as the
// clock ("now") never reaches them, for an index cannot hold what changes
// with the moment it is read. Year 0000, which they take, no reader does.
// The schema's indexes and triggers test the same text.
QString storedDateSql(const QString& column) { return QLatin1Char('(') + schemaForm("stored", column) + QLatin1Char(')'); }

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
    // A row kept with its place is placed by it alone.
    if (const MomentOf* m = momentOf(table, column))
        return QStringLiteral("%1 IS NULL").arg(aliasOf(ref) + QLatin1String(m->moment));
    return unreadableDateSql(ref, requiredDate(table, column));
}

QString countedWholeSql(const QString& table, const QString& column, const QString& reference)
{
    // A row without its moment keeps its day as its place; elsewhere a day
    // stored without a time is its own. A moment never equals a day.
    const MomentOf* m = momentOf(table, column);
    const QString ref = reference.isEmpty() ? column : reference;
    return QStringLiteral("%1 IN (CASE WHEN time(:period_start) <> '00:00:00' THEN date(:period_start) END, "
                          "CASE WHEN time(:period_end) <> '23:59:59' THEN date(:period_end) END)")
        .arg(m ? aliasOf(ref) + QLatin1String(m->moment) : ref);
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

namespace {

// A query's text in pieces the counts are cut along: words (upper-cased),
// quoted text, placeholders and single characters, each with its depth of
// parentheses (an opening one has the depth it opens from).
struct Token {
    qsizetype start, end;
    int depth;
    QString word; // a word's upper-cased text, or empty
    bool placeholder;
};

std::vector<Token> tokensOf(const QString& sql)
{
    std::vector<Token> out;
    int depth = 0;
    const auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c.unicode() > 127; };
    for (qsizetype i = 0; i < sql.size();) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A doubled quote stays inside.
            for (++i; i < sql.size(); ++i)
                if (sql.at(i) == c) {
                    if (i + 1 < sql.size() && sql.at(i + 1) == c)
                        ++i;
                    else
                        break;
                }
            ++i;
            out.push_back({start, std::min(i, sql.size()), depth, {}, false});
        } else if (c == QLatin1Char('{')) {
            const qsizetype close = sql.indexOf(QLatin1Char('}'), i);
            i = close < 0 ? sql.size() : close + 1;
            out.push_back({start, i, depth, {}, true});
        } else if (isWordChar(c)) {
            while (i < sql.size() && isWordChar(sql.at(i))) ++i;
            out.push_back({start, i, depth, sql.mid(start, i - start).toUpper(), false});
        } else {
            ++i;
            if (c == QLatin1Char(')')) --depth;
            out.push_back({start, i, depth, {}, false});
            if (c == QLatin1Char('(')) ++depth;
        }
    }
    return out;
}

} // namespace

bool periodCountsSql(const QString& sql, QString* unplaced, QString* whole, QString* error)
{
    const auto refuse = [&](const QString& why) {
        if (error) *error = QStringLiteral("期间不包含的行数不能由查询得出：%1").arg(why);
        return false;
    };
    static const QRegularExpression periodText(QStringLiteral(
        "^\\{period\\s+(([^\\s{}.]+)\\.[^\\s{}]+)(?:\\s+AS\\s+(?!SCAN\\b)([^\\s{}]+))?(?:\\s+SCAN)?\\s*\\}$"));
    const std::vector<Token> t = tokensOf(sql);
    const auto text = [&](const Token& k) { return QStringView(sql).mid(k.start, k.end - k.start); };
    qsizetype p = -1;
    for (qsizetype i = 0; i < qsizetype(t.size()); ++i) {
        if (!t[i].placeholder || !text(t[i]).startsWith(QLatin1String("{period"))) continue;
        if (p >= 0) return refuse(QStringLiteral("查询有不止一个期间"));
        p = i;
    }
    if (p < 0) return refuse(QStringLiteral("查询没有期间"));
    const QRegularExpressionMatch m = periodText.match(text(t[p]));
    if (!m.hasMatch()) return refuse(text(t[p]).toString());
    const int d = t[p].depth;
    // The parentheses the period is in (the whole query at depth 0).
    qsizetype first = p, last = p;
    while (first > 0 && !(t[first - 1].depth < d)) --first;
    while (last + 1 < qsizetype(t.size()) && !(t[last + 1].depth < d)) ++last;
    const auto at = [&](qsizetype i, const char* word) { return t[i].depth == d && t[i].word == QLatin1String(word); };
    qsizetype select = -1, from = -1, where = -1;
    for (qsizetype i = first; i < p; ++i) {
        if (at(i, "SELECT")) select = i, from = where = -1;
        if (select >= 0 && from < 0 && at(i, "FROM")) from = i;
        if (from >= 0 && where < 0 && at(i, "WHERE")) where = i;
    }
    if (where < 0) return refuse(QStringLiteral("期间不在 SELECT … FROM … WHERE 之中"));
    qsizetype end = last + 1;
    for (qsizetype i = p + 1; i <= last && end > last; ++i)
        for (const char* word : {"GROUP", "ORDER", "WINDOW", "HAVING", "LIMIT"})
            if (at(i, word)) end = i;
    for (qsizetype i = first; i <= last; ++i) {
        for (const char* word : {"UNION", "INTERSECT", "EXCEPT"})
            if (at(i, word)) return refuse(QStringLiteral("期间在复合查询之中"));
        for (const char* word : {"HAVING", "LIMIT"})
            if (i >= where && at(i, word)) return refuse(QStringLiteral("期间的行又由 %1 筛选").arg(QLatin1String(word)));
        if (i > where && i < end && at(i, "OR")) return refuse(QStringLiteral("期间不是 WHERE 中以 AND 相连的条件"));
    }
    if (!(at(p - 1, "WHERE") || at(p - 1, "AND")) || !(p + 1 == end || at(p + 1, "AND")))
        return refuse(QStringLiteral("期间不是 WHERE 中以 AND 相连的条件"));
    // What reads the period's rows after them may filter them no further.
    for (qsizetype i = 0; i < qsizetype(t.size()); ++i) {
        if (i == select) i = end;
        if (i >= qsizetype(t.size())) break;
        const QString& w = t[i].word;
        const bool leftJoin = w == QLatin1String("JOIN") && i > 0
            && (t[i - 1].word == QLatin1String("LEFT")
                || (t[i - 1].word == QLatin1String("OUTER") && i > 1 && t[i - 2].word == QLatin1String("LEFT")));
        if (w == QLatin1String("WHERE") || w == QLatin1String("HAVING") || w == QLatin1String("LIMIT")
            || w == QLatin1String("INNER") || w == QLatin1String("CROSS") || (w == QLatin1String("JOIN") && !leftJoin)
            || w == QLatin1String("UNION") || w == QLatin1String("INTERSECT") || w == QLatin1String("EXCEPT"))
            return refuse(QStringLiteral("期间的行在查询的其他部分又由 %1 筛选").arg(w));
    }
    const QString column = m.captured(1), table = m.captured(2), alias = m.captured(3);
    const QString fromText = sql.mid(t[from].end, t[where].start - t[from].end).trimmed();
    const QString before = sql.mid(t[where].end, t[p].start - t[where].end);
    const QString after = sql.mid(t[p].end, (end < qsizetype(t.size()) ? t[end].start : sql.size()) - t[p].end).trimmed();
    const QString rest = after.isEmpty() ? QString() : QLatin1Char(' ') + after;
    const QString named = alias.isEmpty() ? QString() : QStringLiteral(" AS ") + alias;
    if (unplaced)
        // Driven by the rows without a place, which their index finds; the
        // query's own tables joined to each.
        *unplaced = QStringLiteral("SELECT count(*) FROM (SELECT rowid AS unplaced_rowid FROM %1 WHERE {unplaced %2}) AS "
                                   "unplaced_rows CROSS JOIN %3 WHERE%4%5.rowid = unplaced_rows.unplaced_rowid%6")
                        .arg(table, column, fromText, before, alias.isEmpty() ? table : alias, rest);
    if (whole)
        *whole = QStringLiteral("SELECT count(*) FROM %1 WHERE%2{whole %3%4}%5").arg(fromText, before, column, named, rest);
    return true;
}

} // namespace rt
