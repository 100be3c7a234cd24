/*
 * Converts a statement's status between a transaction, a DbStatus and a QVariantMap, so that it
 * can travel through calls made by name. What toVariant writes, fromVariant reads back under the
 * same five keys.
 */
#include "errors/db_status.h"

#include "runtime/core/transaction.h"

namespace errors {

DbStatus DbStatus::of(const rt::Transaction& t) { return {t.SQLCode, t.SQLDBCode, t.SQLErrText, t.Database, t.ServerName}; }

std::optional<DbStatus> DbStatus::fromVariant(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<rt::Transaction*>()) {
        const auto* t = v.value<rt::Transaction*>();
        // A null transaction pointer counts as no status, so the caller picks its own fallback.
        if (!t) return std::nullopt;
        return of(*t);
    }
    if (v.metaType().id() != QMetaType::QVariantMap) return std::nullopt;
    const QVariantMap m = v.toMap();
    // Only the two connection names fall back to the shared transaction; a missing SQLCode or
    // SQLDBCode becomes 0 and a missing text stays empty.
    const rt::Transaction& shared = rt::sqlca();
    DbStatus s;
    s.sqlCode = m.value(QStringLiteral("SQLCode")).toLongLong();
    s.sqlDbCode = m.value(QStringLiteral("SQLDBCode")).toLongLong();
    s.sqlErrText = m.value(QStringLiteral("SQLErrText")).toString();
    s.database = m.contains(QStringLiteral("Database")) ? m.value(QStringLiteral("Database")).toString() : shared.Database;
    s.serverName =
        m.contains(QStringLiteral("ServerName")) ? m.value(QStringLiteral("ServerName")).toString() : shared.ServerName;
    return s;
}

QVariantMap DbStatus::toVariant() const
{
    return {{QStringLiteral("SQLCode"), qlonglong(sqlCode)},
            {QStringLiteral("SQLDBCode"), qlonglong(sqlDbCode)},
            {QStringLiteral("SQLErrText"), sqlErrText},
            {QStringLiteral("Database"), database},
            {QStringLiteral("ServerName"), serverName}};
}

} // namespace errors
