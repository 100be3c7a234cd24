/*
 * Turns the query builder's rows into one parameterised SQL condition and narrows a grid's
 * statement with it. composeQuery checks a row in full before adding its piece, so one bad row
 * yields an empty ComposedQuery, and wrappedStatement then hands the statement back unchanged.
 * Relations, connectors and column names go into the SQL as text, which is why they must match
 * fixed lists or the caller's columns; values go in as ? and travel beside it in the same order.
 */
#include "grid/query_conditions.h"

#include "runtime/dw/expr.h"

namespace grid {

using rt::dw::Value;

const QStringList& queryRelations()
{
    // composeQuery writes a listed relation into the SQL as it stands, so an entry added here must
    // be a valid operator; "like" is handled apart for each type group.
    static const QStringList list{QStringLiteral("="), QStringLiteral("<>"), QStringLiteral(">"),   QStringLiteral(">="),
                                  QStringLiteral("<"), QStringLiteral("<="), QStringLiteral("like")};
    return list;
}

const QStringList& queryConnectors()
{
    static const QStringList list{QStringLiteral("and"), QStringLiteral("or")};
    return list;
}

bool queryDateType(const QString& type)
{
    return type == QLatin1String("date") || type == QLatin1String("datetime") || type == QLatin1String("time");
}

// The match is exact and case-sensitive: a type in neither group, "Integer" included, is composed
// as text.
bool queryNumberType(const QString& type)
{
    static const QStringList numbers{"integer", "numeric", "decimal", "number", "long", "ulong", "int", "real", "money"};
    return numbers.contains(type);
}

// A row with only a date-time passes here, yet composeQuery still refuses it unless its column has
// a date type.
bool incompleteQueryRow(const QueryRow& row) { return !row.column || !row.relation || (!row.value && !row.datetime); }

namespace {

QString shownValue(const QVariant& v)
{
    // Quotes inside a text are doubled, so O'Neil is shown as 'O''Neil'; a number is shown bare.
    if (v.metaType().id() == QMetaType::QString)
        return QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    return v.toString();
}

} // namespace

QString likeEscaped(const QString& typed)
{
    QString out;
    for (const QChar c : typed) {
        // The backslash is escaped too, or a typed one would act as the escape character: 5%_a
        // becomes 5\%\_a.
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')) out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

ComposedQuery composeQuery(const std::vector<QueryRow>& rows, const QStringList& columns)
{
    ComposedQuery q;
    const size_t n = rows.size();
    for (size_t i = 0; i < n; ++i) {
        const QueryRow& row = rows[i];
        if (!row.column || !row.relation || (i + 1 < n && !row.connector) || !columns.contains(*row.column)) return {};
        // "price/decimal" splits into price and decimal. Without a slash, left(-1) keeps the whole
        // text as the name and the type stays empty, so the value is treated as text.
        const qsizetype slash = row.column->indexOf(QLatin1Char('/'));
        const QString name = row.column->left(slash);
        const QString type = slash < 0 ? QString() : row.column->mid(slash + 1);
        if (!row.value && !queryDateType(type)) return {};
        QString relation = row.relation->trimmed().toLower();
        const QString connector = i + 1 < n ? row.connector->trimmed().toLower() : QString();
        // Relation and connector are trimmed and lower-cased first, so " LIKE " passes; the column
        // cell had to match exactly.
        if (!queryRelations().contains(relation) || (i + 1 < n && !queryConnectors().contains(connector))) return {};

        QVariant value;
        QString sql;
        const QString column = QLatin1Char('"') + name + QLatin1Char('"');
        if (queryDateType(type)) {
            // The typed text, else the date-time value; "like" means on or after.
            const QString typed = row.value.value_or(QString()).trimmed();
            const Value v = Value::string(typed);
            if (type == QLatin1String("time")) {
                const QTime t = typed.isEmpty() ? (row.datetime ? row.datetime->time() : QTime()) : v.toTime();
                if (!t.isValid()) return {};
                value = t.toString(QStringLiteral("HH:mm:ss"));
            } else if (!typed.isEmpty()) {
                const QDateTime dt = v.toDateTime();
                if (!dt.isValid()) return {};
                // A midnight typed without a colon is bound as a bare date; typing the time, as in
                // 2026-03-05 00:00, keeps it in the value.
                value = dt.time() == QTime(0, 0) && v.toDate().isValid() && !typed.contains(QLatin1Char(':'))
                    ? dt.date().toString(Qt::ISODate)
                    : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            } else {
                if (!row.datetime || !row.datetime->isValid()) return {};
                // Only the day of the date-time cell is used here, even for a datetime column.
                value = row.datetime->date().toString(Qt::ISODate);
            }
            if (relation == QLatin1String("like")) relation = QStringLiteral(">=");
            sql = column + QLatin1Char(' ') + relation + QStringLiteral(" ?");
        } else if (queryNumberType(type)) {
            bool ok = false;
            const double d = Value::string(row.value->trimmed()).toNumber(&ok);
            if (!ok) return {};
            // The text must read as a number even for "like". No % is appended, unlike for text
            // columns, so 12 does not find 120.
            if (relation == QLatin1String("like")) {
                value = likeEscaped(row.value->trimmed());
                sql = column + QStringLiteral(" LIKE ? ESCAPE '\\'");
            } else {
                value = d;
                sql = column + QLatin1Char(' ') + relation + QStringLiteral(" ?");
            }
        } else if (relation == QLatin1String("like")) {
            // Begins with the typed text; its % and _ are no wildcards.
            value = likeEscaped(*row.value) + QLatin1Char('%');
            sql = column + QStringLiteral(" LIKE ? ESCAPE '\\'");
        } else {
            value = *row.value;
            sql = column + QLatin1Char(' ') + relation + QStringLiteral(" ?");
        }
        QString shown = sql;
        // The value is written into this row's piece before it joins the rest, so a ? inside an
        // earlier row's value is never taken for the placeholder.
        shown.replace(shown.indexOf(QLatin1Char('?')), 1, shownValue(value));
        // The pieces are joined without brackets, so SQL binds "and" before "or": a or b and c
        // means a or (b and c).
        const QString tail = connector.isEmpty() ? QString() : QLatin1Char(' ') + connector + QLatin1Char(' ');
        q.condition += sql + tail;
        q.shown += shown + tail;
        q.values << value;
    }
    return q;
}

QString wrappedStatement(const QString& statement, const QString& condition)
{
    if (condition.isEmpty()) return statement;
    // The two-argument arg() fills both places in one pass, so a %1 or %2 inside the statement
    // itself is left alone.
    return QStringLiteral("SELECT * FROM (%1) AS grid_rows WHERE %2").arg(statement.trimmed(), condition);
}

} // namespace grid
