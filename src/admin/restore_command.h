#pragma once
// The restore as the operator runs it: choose the file, confirm, restore,
// hear the outcome. The restore window and the menu command share it.
#include <QString>

namespace admin {
// The file chooser's filter for backups.
extern const QString kBackupFilter;
void runRestore();
} // namespace admin
