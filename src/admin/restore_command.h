#pragma once
// The restore as the operator runs it: choose the file, confirm, restore,
// hear the outcome. The restore window and the menu command share it.
#include <QString>
#include <QStringList>

namespace rt {
class Window;
}

namespace admin {
// The file chooser's filter for backups.
extern const QString kBackupFilter;
// Before the data are replaced every other window closes (from, the window
// that runs it, and the frames stay).
void runRestore(rt::Window* from = nullptr);
// What a backup's or a restore's box adds for the tables whose indexes did
// not hold what their rows call for: built again by the restore (restored),
// or to be built again by a restore of the backup.
QString indexesRebuiltText(const QStringList& tables, bool restored);
} // namespace admin
