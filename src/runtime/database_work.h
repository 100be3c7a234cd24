#pragma once
// The backup and the restore as the program's windows run them.
#include "runtime/core/database_copies.h"

namespace rt {

// Database work shown in the progress window (DatabaseProgress).
std::unique_ptr<WorkShown> showInProgressWindow(const QString& title, sqlite3* db);

// The progress window, and the folder of the last backup kept in the
// registry: what a backup killed there left is found at the next backup or
// restore, wherever that goes.
CopyWork copyWorkOnScreen();

} // namespace rt
