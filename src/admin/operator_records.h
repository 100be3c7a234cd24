#pragma once
// What the operator administration reads of an operator record.
#include <QString>

namespace admin {

// The rights query: 1 when the logged-in operator is "admin", else 1 only
// when the operator uid has the right "1" on the menu item itemName.
int uf_get_qx(const QString& uid, const QString& itemName);

// An operator changes his own password: the old one must match, the new one
// be typed twice alike and not be empty. The new hash and its log row are
// one unit: both are kept or neither.
enum class PasswordChange { Changed, OldPasswordWrong, NewPasswordsDiffer, NewPasswordEmpty, HashFailed, SaveFailed };
struct PasswordChangeResult {
    PasswordChange outcome;
    QString error; // the database's reason of a failed save
};
PasswordChangeResult changeOperatorPassword(const QString& uid, const QString& oldPassword, const QString& newPassword,
                                            const QString& confirmation);

} // namespace admin
