// Retrieval through the grid's statement narrowed by a bound condition.
#include "runtime/dw/datacore.h"
#include "runtime/dw/datacore_private.h"
#include "runtime/dw/def.h"

namespace rt {

namespace {

QString argumentType(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::QDate: return QStringLiteral("date");
    case QMetaType::QDateTime: return QStringLiteral("datetime");
    case QMetaType::QTime: return QStringLiteral("time");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Double:
    case QMetaType::Float: return QStringLiteral("number");
    default: break;
    }
    if (v.metaType() == QMetaType::fromType<Money>()) return QStringLiteral("money");
    return QStringLiteral("string");
}

} // namespace

// The grid's statement becomes a derived table, so the condition speaks of the result's columns.
// Each ? outside quotes turns into a named argument: a = ? and b = '?' becomes a =
// :retrieve_where_1 and b = '?'. A blank condition is a plain Retrieve.
long DataCore::RetrieveWhere(const QString& condition, const QVariantList& values, const QVariantList& args)
{
    if (condition.trimmed().isEmpty()) return Retrieve(args);
    dw::Definition& def = *d_->def;
    const QString savedSql = d_->sql;
    const std::vector<dw::Argument> savedArguments = def.arguments;
    // The statement's own arguments first, then the condition's values as
    // arguments of names no statement uses.
    QVariantList all = args;
    while (all.size() < qsizetype(def.arguments.size())) all << QVariant();
    while (all.size() > qsizetype(def.arguments.size())) all.removeLast();
    QString where;
    int k = 0;
    bool quoted = false;
    for (const QChar c : condition) {
        // A doubled quote inside a literal flips this twice and so changes nothing.
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (c != QLatin1Char('?') || quoted) {
            where += c;
            continue;
        }
        // Marks beyond the last value bind an invalid QVariant, typed as string.
        const QVariant v = values.value(k++);
        const QString name = QStringLiteral("retrieve_where_%1").arg(k);
        def.arguments.push_back({name, argumentType(v)});
        all << v;
        where += QLatin1Char(':') + name;
    }
    QString statement = savedSql.trimmed();
    while (statement.endsWith(QLatin1Char(';'))) statement = statement.chopped(1).trimmed();
    // The line break keeps a trailing -- comment in the statement from swallowing the bracket.
    d_->sql = QStringLiteral("SELECT * FROM (%1\n) AS grid_rows WHERE %2").arg(statement, where);
    const long rows = Retrieve(all);
    // The longer text and argument list serve this one call; the next retrieval needs the grid's
    // own back.
    d_->sql = savedSql;
    def.arguments = savedArguments;
    return rows;
}

} // namespace rt
