#include "runtime/database_work.h"

#include "runtime/progress.h"
#include "runtime/registry.h"

#include <QCoreApplication>
#include <QThread>

namespace rt {

namespace {

const QString kBackupKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\clubmain\\backup");
const QString kBackupFolder = QStringLiteral("folder");

} // namespace

std::unique_ptr<WorkShown> showInProgressWindow(const QString& title, sqlite3* db)
{
    // A window lives on the screen's thread alone: a wait met on a worker
    // (the restore connects there) goes unshown.
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread()) return nullptr;
    return std::make_unique<DatabaseProgress>(title, db);
}

CopyWork copyWorkOnScreen()
{
    return {showInProgressWindow,
            [] {
                QString last;
                RegistryGet(kBackupKey, kBackupFolder, last);
                return last;
            },
            [](const QString& folder) { RegistrySet(kBackupKey, kBackupFolder, folder); }};
}

} // namespace rt
