#pragma once
// What the operator administration reads of an operator record.
#include <QString>

namespace admin {

// Whether typed is the stored password of operator uid: only that
// operator's hash is read, in the open unit of work of the caller.
bool storedPasswordMatches(const QString& uid, const QString& typed);

// The rights query: 1 when the logged-in operator is "admin", else 1 only
// when the operator uid has the right "1" on the menu item itemName.
int uf_get_qx(const QString& uid, const QString& itemName);

// One operation-log row, in the caller's unit of work.
bool insertOperationLog(const QString& operatorName, const QString& operation);

} // namespace admin
