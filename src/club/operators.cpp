/*
 * Checks an operator's password against the stored hash and writes operation-log rows, both on the
 * shared sqlca transaction, whose commit is left to the caller.
 */
#include "club/operators.h"

#include "runtime/core/secrets.h"
#include "runtime/core/transaction.h"

namespace club {

bool operatorPasswordMatches(const QString& uid, const QString& typed)
{
    rt::Row r;
    if (rt::sqlca().selectInto(QStringLiteral("SELECT u_password FROM operator WHERE u_id = ?"), {uid}, r) != 0)
        return false;
    // An unknown operator, a failed read and a NULL hash all count as no match.
    return !r.isNull(0) && rt::verifyPassword(r.str(0), typed);
}

bool writeLogRow(const QString& operatorName, const QString& operation)
{
    rt::Transaction& t = rt::sqlca();
    if (t.exec(QStringLiteral("SAVEPOINT log_row")) != 0) return false;
    if (t.exec(QStringLiteral("INSERT INTO operation_log (operator_name, operation) VALUES (?, ?)"),
               {operatorName, operation})
        != 0) {
        // Saved because the clean-up statements run on the same object; the caller then finds the
        // insert's error.
        const long code = t.SQLCode, dbCode = t.SQLDBCode;
        const QString text = t.SQLErrText;
        t.exec(QStringLiteral("ROLLBACK TO log_row"));
        // ROLLBACK TO leaves the savepoint open, so it is released as well.
        t.exec(QStringLiteral("RELEASE log_row"));
        t.SQLCode = code;
        t.SQLDBCode = dbCode;
        t.SQLErrText = text;
        return false;
    }
    return t.exec(QStringLiteral("RELEASE log_row")) == 0;
}

} // namespace club
