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
// What a backup's or a restore's box adds for the tables whose indexes
// lacked rows of their table or ran out of order, in whose file (备份文件,
// 正在使用的数据库), and what became of them; empty for none.
QString indexesRebuiltText(const QStringList& tables, const QString& whose, const QString& outcome);
} // namespace admin
