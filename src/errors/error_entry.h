#pragma once
// The roads into the error report window.
#include "errors/db_status.h"

#include <QString>

namespace rt {
class Transaction;
}

namespace errors {

// Makes message the text of runtime_error and reports the failing
// statement's status. A grid passes its own error: the shared transaction
// may well hold success while the grid's statement failed.
void uf_error(const QString& message, const DbStatus& failed);
// The same with the shared transaction's last status.
void uf_error(const QString& message);

// Opens the report window for the status; always 1. While the window is
// open already, the new report is written and shown in it.
int f_error_trap(const DbStatus& status);
int f_error_trap(rt::Transaction& t);

} // namespace errors
