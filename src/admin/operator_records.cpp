#include "admin/operator_records.h"

#include "runtime/globals.h"
#include "runtime/secrets.h"
#include "runtime/transaction.h"

namespace admin {

bool storedPasswordMatches(const QString& uid, const QString& typed)
{
    rt::Row r;
    if (rt::sqlca().selectInto(QStringLiteral("SELECT u_password FROM operator WHERE u_id = ?"), {uid}, r) != 0)
        return false;
    return !r.isNull(0) && rt::verifyPassword(r.str(0), typed);
}

int uf_get_qx(const QString& uid, const QString& itemName)
{
    if (rt::app().current_operator_name == QLatin1String("admin")) return 1;
    rt::Row r;
    // LIMIT 1: with two rows for one item the first one counts.
    if (rt::sqlca().selectInto(
            QStringLiteral("SELECT abled FROM operator_right WHERE u_id = ? AND item_name = ? LIMIT 1"),
            {uid, itemName}, r)
        != 0)
        return 0;
    return !r.isNull(0) && r.str(0) == QLatin1String("1") ? 1 : 0;
}

bool insertOperationLog(const QString& operatorName, const QString& operation)
{
    return rt::sqlca().exec(QStringLiteral("INSERT INTO operation_log (operator_name, operation) VALUES (?, ?)"),
                            {operatorName, operation})
        == 0;
}

} // namespace admin
