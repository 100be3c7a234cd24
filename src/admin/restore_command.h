#pragma once
// The restore as the operator runs it: choose the file, confirm, restore,
// hear the outcome. The restore window and the menu command share it.
#include <QString>

namespace rt {
class Window;
}

namespace admin {
// The file chooser's filter for backups.
extern const QString kBackupFilter;
// Before the data are replaced every other window closes (from, the window
// that runs it, and the frames stay).
void runRestore(rt::Window* from = nullptr);
} // namespace admin
