#include "admin_fixture.h"

#include "runtime/database_work.h"
#include "admin/w_data_backup_asa.h"
#include "runtime/dw/datastore.h"
#include "support/live_database.h"

#include "runtime/core/files.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

using testing_support::holdsDatabaseLock;
using testing_support::onNextFileChooser;
using testing_support::press;
using testing_support::sqliteShell;

namespace {

class LiveDatabase : public admin_testing::AdminTest {
protected:
    void SetUp() override
    {
        AdminTest::SetUp();
        loginOperator(QStringLiteral("clerk"));
        live = rt::sqlca().databaseFile();
    }
    QString live;
};

} // namespace

// Every file chooser lists the run folder, the live database in it. Reading
// a file to find its icon or type opens and closes it, and that drops every
// lock this process holds on it: another program then takes the database
// for unused, removes its log, and the two stop seeing each other's writes.
TEST_F(LiveDatabase, FileChoosersLeaveTheLockToTwoWriters)
{
    ASSERT_TRUE(rt::backupDatabase(rt::sqlca(), path(QStringLiteral("older.bak")), rt::copyWorkOnScreen()).ok);
    ASSERT_TRUE(holdsDatabaseLock(live));
    rt::Window* backup = rt::openWindow(QStringLiteral("w_data_backup_asa"));
    rt::Window* restore = rt::openWindow(QStringLiteral("w_data_w_restore_asa"));
    rt::Window* older = rt::openWindow(QStringLiteral("w_data_backup"));
    ASSERT_TRUE(backup && restore && older);
    rt::DataStore grid(QStringLiteral("d_operator_list"));
    grid.SetTransObject(rt::sqlca());

    testing_support::SystemDialogs system;
    const std::pair<const char*, std::function<void()>> choosers[] = {
        {"数据备份 浏览…", [&] { press(backup, QStringLiteral("cb_4")); }},
        {"数据恢复", [&] { rt::classes().call(QStringLiteral("f_restore_database")); }},
        {"数据恢复 window", [&] { press(restore, QStringLiteral("cb_3")); }},
        {"数据恢复 浏览…", [&] { press(restore, QStringLiteral("cb_4")); }},
        {"备份文件 浏览…", [&] { press(older, QStringLiteral("cb_3")); }},
        {"导出 (grid save-as)", [&] { EXPECT_EQ(grid.SaveAs(), 0); }},
        {"folder", [&] { EXPECT_TRUE(rt::dialogs().chooseFolder(QStringLiteral("选择文件夹"), dir()).isEmpty()); }},
    };
    for (const auto& [name, open] : choosers) {
        SCOPED_TRACE(name);
        bool looked = false;
        onNextFileChooser([&](QFileDialog& chooser) {
            looked = true;
            EXPECT_EQ(QFileInfo(chooser.directory().absolutePath()).canonicalFilePath(),
                      QFileInfo(dir()).canonicalFilePath());
            EXPECT_TRUE(holdsDatabaseLock(live));
        });
        open();
        EXPECT_TRUE(looked);
        EXPECT_TRUE(holdsDatabaseLock(live));
    }

    // A second program writes and ends; this one writes after it: each sees
    // the other's row, and the log stays in use.
    sqliteShell(live, QStringLiteral("INSERT INTO operation_log (operator_name, operation) VALUES ('desk2', '另一台')"));
    EXPECT_TRUE(QFileInfo::exists(live + QStringLiteral("-wal")));
    exec(QStringLiteral("INSERT INTO operation_log (operator_name, operation) VALUES ('desk1', '本机')"));
    const QString both = QStringLiteral("SELECT group_concat(operator_name) FROM (SELECT operator_name FROM operation_log "
                                        "WHERE operator_name LIKE 'desk_' ORDER BY operator_name)");
    EXPECT_EQ(sqliteShell(live, both), QStringLiteral("desk1,desk2"));
    EXPECT_EQ(one(both), QStringLiteral("desk1,desk2"));
}

// The restore's chooser offers what 数据备份 writes, never the live files,
// and refuses the live file typed in.
TEST_F(LiveDatabase, RestoreChooserOffersTheBackupsAndNotTheLiveFile)
{
    const QString name =
        QStringLiteral("Korvan会员管理系统数据库备份") + admin::w_data_backup_asa::backupNamePart() + QStringLiteral(".bak");
    rt::Window* w = rt::openWindow(QStringLiteral("w_data_backup_asa"));
    dialogs().expectSaveFile(path(name));
    press(w, QStringLiteral("cb_4"));
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("数据库备份成功。"));
    press(w, QStringLiteral("cb_3"));
    ASSERT_TRUE(QFileInfo::exists(path(name)));

    testing_support::SystemDialogs system;
    bool looked = false;
    onNextFileChooser([&](QFileDialog& chooser) {
        looked = true;
        QStringList names = testing_support::listedNames(chooser);
        EXPECT_TRUE(names.contains(name)) << names.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(names.contains(QStringLiteral("clubmain.db")));
        chooser.selectNameFilter(QStringLiteral("所有文件 (*)"));
        names = testing_support::listedNames(chooser);
        EXPECT_TRUE(names.contains(QStringLiteral("setup.ini"))) << names.join(QLatin1Char(' ')).toStdString();
        for (const char* side : {"clubmain.db", "clubmain.db-wal", "clubmain.db-shm"})
            EXPECT_FALSE(names.contains(QLatin1String(side))) << side;
        const QString refused = testing_support::acceptTyped(chooser, QStringLiteral("clubmain.db"));
        EXPECT_TRUE(refused.contains(QStringLiteral("正在使用的数据库文件"))) << refused.toStdString();
        EXPECT_TRUE(chooser.isVisible());
        EXPECT_TRUE(holdsDatabaseLock(live));
    });
    rt::classes().call(QStringLiteral("f_restore_database"));
    EXPECT_TRUE(looked);
    EXPECT_TRUE(holdsDatabaseLock(live));
}

// The restore's chooser never offers a copy 数据备份 kept as damaged beside a
// backup, under any filter: it is no backup to restore.
TEST_F(LiveDatabase, RestoreChooserLeavesOutTheKeptDamagedCopies)
{
    const QString good = path(QStringLiteral("每日备份.bak"));
    ASSERT_TRUE(rt::backupDatabase(rt::sqlca(), good, rt::copyWorkOnScreen()).ok);
    const QString kept = rt::damagedCopyName(good, QDateTime(QDate(2026, 12, 26), QTime(4, 5, 6)));
    ASSERT_TRUE(QFile::copy(good, kept));
    // A folder of that shape is still a folder to go into.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("旧损坏-20261201-000000.bak"))));

    testing_support::SystemDialogs system;
    bool looked = false;
    onNextFileChooser([&](QFileDialog& chooser) {
        looked = true;
        for (const QString& filter : {QString(), QStringLiteral("所有文件 (*)")}) {
            if (!filter.isEmpty()) chooser.selectNameFilter(filter);
            const QStringList names = testing_support::listedNames(chooser);
            EXPECT_TRUE(names.contains(QFileInfo(good).fileName())) << names.join(QLatin1Char(' ')).toStdString();
            EXPECT_FALSE(names.contains(QFileInfo(kept).fileName())) << names.join(QLatin1Char(' ')).toStdString();
            EXPECT_TRUE(names.contains(QStringLiteral("旧损坏-20261201-000000.bak")))
                << names.join(QLatin1Char(' ')).toStdString();
        }
    });
    rt::classes().call(QStringLiteral("f_restore_database"));
    EXPECT_TRUE(looked);
}
