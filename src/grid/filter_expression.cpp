/*
 * Turns the filter rows an operator fills in into one filter expression for a grid. filterFields
 * offers the grid's visible columns, with a type letter put before each column name;
 * buildFilterExpression takes that letter off again and uses it to choose how the typed value is
 * written. joinFilter then combines the result with the filter already set. codeTableEntries
 * stands apart and splits a column's code table into pairs.
 */
#include "grid/filter_expression.h"

#include "runtime/dw/datacore.h"
#include "runtime/dw/expr.h"

#include <QRegularExpression>

namespace grid {

using rt::dw::quoteLiteral;
using rt::dw::Value;

// Five characters are enough to tell the types apart: "datetime" is cut to "datet" and gives t,
// "date" stays whole and gives d, "char(20)" gives c. Types not listed, such as "decimal(2)",
// count as numbers.
QChar filterTypeCode(const QString& coltype)
{
    const QString head = coltype.left(5).toLower();
    if (head == QLatin1String("char(") || head == QLatin1String("char") || head == QLatin1String("charc"))
        return QLatin1Char('c');
    if (head == QLatin1String("date")) return QLatin1Char('d');
    if (head == QLatin1String("datet")) return QLatin1Char('t');
    if (head == QLatin1String("time")) return QLatin1Char('i');
    return QLatin1Char('n');
}

std::vector<FilterField> filterFields(const rt::DataCore& dw)
{
    std::vector<FilterField> out;
    const int count = dw.Describe(QStringLiteral("datawindow.column.count")).toInt();
    // Columns are numbered from 1; a count that does not parse becomes 0 and gives an empty list.
    for (int n = 1; n <= count; ++n) {
        const QString name = dw.Describe(QStringLiteral("#%1.name").arg(n)).trimmed();
        QString text = dw.Describe(name + QStringLiteral("_t.text")).trimmed();
        if (text.isNull() || text == QLatin1String("!")) {
            // Without a header the tag names the column; no tag, no entry.
            text = dw.Describe(name + QStringLiteral(".tag")).trimmed();
            if (text.isEmpty()) continue;
        }
        // The attribute must read exactly "1", so a column whose visibility is given as an
        // expression is left out.
        const QString visible = dw.Describe(name + QStringLiteral(".visible"));
        if (text.isNull() || text == QLatin1String("?") || text == QLatin1String("!") || visible != QLatin1String("1"))
            continue;
        const QString coltype = dw.Describe(name + QStringLiteral(".coltype"));
        const QString dbName = dw.Describe(QStringLiteral("#%1.dbname").arg(n)).trimmed();
        // The type letter leads the field: a numeric column price is stored as "nprice", a char
        // column name as "cname".
        out.push_back({text, filterTypeCode(coltype) + name, dbName});
    }
    return out;
}

const QStringList& filterRelations()
{
    // The first six go into the expression as they stand; the three like forms are recognised by
    // likeForm(), so a new form has to be added in both places.
    static const QStringList list{QStringLiteral("="),    QStringLiteral("<>"),    QStringLiteral(">"),
                                  QStringLiteral(">="),   QStringLiteral("<"),     QStringLiteral("<="),
                                  QStringLiteral("like"), QStringLiteral("like%"), QStringLiteral("%like")};
    return list;
}

namespace {

enum class Like { None, Contains, StartsWith, EndsWith };

Like likeForm(const QString& relation)
{
    if (relation == QLatin1String("like")) return Like::Contains;
    if (relation == QLatin1String("like%")) return Like::StartsWith;
    if (relation == QLatin1String("%like")) return Like::EndsWith;
    return Like::None;
}

// A typed number as plain text; anything that is not a number is 0.
QString numberLiteral(const QString& typed)
{
    // Every part of the pattern is optional, so "", "-" and "." match as well; the test for digits
    // below turns them into 0.
    static const QRegularExpression number(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    const QString t = typed.trimmed();
    const auto m = number.match(t);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty())) return QStringLiteral("0");
    QString whole = m.captured(2), frac = m.captured(3);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0'))) whole.remove(0, 1);
    while (frac.endsWith(QLatin1Char('0'))) frac.chop(1);
    if (whole.isEmpty()) whole = QStringLiteral("0");
    QString out = frac.isEmpty() ? whole : whole + QLatin1Char('.') + frac;
    // The sign is put back after the zeros are trimmed, so "-007.50" gives "-7.5" but "-0.00"
    // gives "0".
    if (m.captured(1) == QLatin1String("-") && out != QLatin1String("0")) out.prepend(QLatin1Char('-'));
    return out;
}

// The text matched literally: % and _ typed by the operator are no wildcards.
QString textCondition(const QString& column, const QString& relation, const QString& value)
{
    const Like like = likeForm(relation);
    if (like == Like::None) return column + relation + quoteLiteral(value);
    // An empty pattern accepts every value that is not null.
    if (value.isEmpty()) return QStringLiteral("not isnull(%1)").arg(column);
    const QString lit = quoteLiteral(value);
    switch (like) {
    case Like::Contains: return QStringLiteral("pos(%1, %2) > 0").arg(column, lit);
    case Like::StartsWith: return QStringLiteral("left(%1, len(%2)) = %2").arg(column, lit);
    default: return QStringLiteral("right(%1, len(%2)) = %2").arg(column, lit);
    }
}

} // namespace

// Incomplete or unknown rows are skipped, while a date or time that cannot be read stops the
// build. The expression then still holds the rows before it, so the outcome must be checked before
// the expression is used.
FilterResult buildFilterExpression(const std::vector<FilterCondition>& rows, const QStringList& allowedFields)
{
    FilterResult r;
    for (const FilterCondition& row : rows) {
        const QString relation = row.relation.trimmed().toLower();
        if (row.field.isEmpty() || relation.isEmpty()) continue;
        // Field and relation enter the expression unquoted, so both must come from known lists;
        // the typed value goes in quoted or as a number rebuilt by numberLiteral().
        if (!allowedFields.contains(row.field) || !filterRelations().contains(relation)) continue;
        // Tests the expression, not the row index: the first row kept loses its connector even
        // when rows before it were skipped. A connector other than "or" means "and".
        const QString joiner = r.expression.isEmpty()                  ? QString()
            : row.connector.trimmed().toLower() == QLatin1String("or") ? QStringLiteral(" or ")
                                                                       : QStringLiteral(" and ");
        const QChar code = row.field.at(0);
        const QString column = row.field.mid(1);
        const bool like = likeForm(relation) != Like::None;
        QString condition;
        switch (code.unicode()) {
        case 'c': condition = textCondition(column, relation, row.value); break;
        case 'd': {
            // The like forms have no meaning for a date; the empty QDate makes them fail as
            // BadDate. Moments and times below do the same.
            const QDate d = like ? QDate() : Value::string(row.value.trimmed()).toDate();
            if (!d.isValid()) {
                r.outcome = FilterBuild::BadDate;
                return r;
            }
            // Written from the parsed date, so the expression gets ISO form however the operator
            // typed it.
            condition = column + relation + QStringLiteral("date(%1)").arg(quoteLiteral(d.toString(Qt::ISODate)));
            break;
        }
        case 't': {
            const Value v = Value::string(row.value.trimmed());
            QDateTime dt = like ? QDateTime() : v.toDateTime();
            // A date without a time means its midnight, so "=" with 2024-03-05 matches 2024-03-05
            // 00:00:00 and no later moment of that day.
            if (!like && !dt.isValid() && v.toDate().isValid()) dt = QDateTime(v.toDate(), QTime(0, 0));
            if (!dt.isValid()) {
                r.outcome = FilterBuild::BadDate;
                return r;
            }
            condition = column + relation
                + QStringLiteral("datetime(%1)").arg(quoteLiteral(dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
            break;
        }
        case 'i': {
            const QTime t = like ? QTime() : Value::string(row.value.trimmed()).toTime();
            if (!t.isValid()) {
                r.outcome = FilterBuild::BadTime;
                return r;
            }
            condition =
                column + relation + QStringLiteral("time(%1)").arg(quoteLiteral(t.toString(QStringLiteral("HH:mm:ss"))));
            break;
        }
        default:
            condition = like ? column + QStringLiteral(" like ") + quoteLiteral(QStringLiteral("0"))
                             : column + relation + numberLiteral(row.value);
        }
        r.expression += joiner + condition;
    }
    return r;
}

// Both sides are bracketed so that an "or" inside one keeps its grouping: "a=1 or b=2" narrowed by
// "c=3" gives "(a=1 or b=2) and (c=3)". A current filter of "?" counts as none, and a built "1=1"
// replaces the current filter whatever the join.
QString joinFilter(const QString& current, const QString& built, FilterJoin join)
{
    const QString present = current == QLatin1String("?") ? QString() : current;
    if (built == QLatin1String("1=1") || join == FilterJoin::Replace || present.isEmpty()) return built;
    const QString word = join == FilterJoin::Narrow ? QStringLiteral("and") : QStringLiteral("or");
    return QStringLiteral("(%1) %2 (%3)").arg(present, word, built);
}

// Reads entries of the form display, tab, value, slash, and answers them as (value, display). Text
// after the last slash that has no tab is ignored.
std::vector<std::pair<QString, QString>> codeTableEntries(const QString& values)
{
    std::vector<std::pair<QString, QString>> out;
    QString rest = values;
    while (rest.contains(QLatin1Char('\t'))) {
        const qsizetype t = rest.indexOf(QLatin1Char('\t'));
        const QString display = rest.left(t);
        // Searched from the tab onward, so a slash in the display text stays: "a/b", tab, "1/"
        // gives ("1", "a/b").
        const qsizetype s = rest.indexOf(QLatin1Char('/'), t);
        if (s < 0) {
            // The last entry may lack its slash; clearing rest ends the loop.
            out.emplace_back(rest.mid(t + 1), display);
            rest.clear();
        } else {
            out.emplace_back(rest.mid(t + 1, s - t - 1), display);
            rest = rest.mid(s + 1);
        }
    }
    return out;
}

} // namespace grid
