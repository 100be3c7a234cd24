#include "admin/operator_records.h"

#include "club/operators.h"
#include "runtime/core/globals.h"
#include "runtime/core/secrets.h"
#include "runtime/core/transaction.h"
#include "runtime/core/unit_of_work.h"

namespace admin {

int uf_get_qx(const QString& uid, const QString& itemName)
{
    if (rt::app().current_operator_name == QLatin1String("admin")) return 1;
    rt::Transaction& t = rt::sqlca();
    // A read only: it ends the transaction it began, so that nothing stays
    // open in the shared one; one a caller's unit began is left to that unit.
    const bool wasOpen = t.engineInTransaction();
    rt::Row r;
    // LIMIT 1: with two rows for one item the first one counts.
    const int rc = t.selectInto(QStringLiteral("SELECT abled FROM operator_right WHERE u_id = ? AND item_name = ? LIMIT 1"),
                                {uid, itemName}, r);
    if (!wasOpen && t.isConnected()) t.commit();
    if (rc != 0) return 0;
    return !r.isNull(0) && r.str(0) == QLatin1String("1") ? 1 : 0;
}

PasswordChangeResult changeOperatorPassword(const QString& uid, const QString& oldPassword, const QString& newPassword,
                                            const QString& confirmation)
{
    rt::UnitOfWork unit;
    if (!club::operatorPasswordMatches(uid, oldPassword)) return {PasswordChange::OldPasswordWrong, {}};
    if (newPassword != confirmation) return {PasswordChange::NewPasswordsDiffer, {}};
    // An empty password could never be typed at the lock screen again.
    if (newPassword.isEmpty()) return {PasswordChange::NewPasswordEmpty, {}};
    const QString hash = rt::hashPassword(newPassword);
    if (hash.isEmpty()) return {PasswordChange::HashFailed, {}};
    rt::Transaction& t = unit.transaction();
    if (t.exec(QStringLiteral("UPDATE operator SET u_password = ? WHERE u_id = ?"), {hash, uid}) != 0)
        return {PasswordChange::SaveFailed, unit.error()};
    if (t.SQLNRows != 1) return {PasswordChange::SaveFailed, QStringLiteral("没有找到当前操作员的记录。")};
    if (!club::writeLogRow(uid, QStringLiteral("更换口令")) || unit.commit() != 0)
        return {PasswordChange::SaveFailed, unit.error()};
    return {PasswordChange::Changed, {}};
}

} // namespace admin
