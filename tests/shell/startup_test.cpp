#include "admin/admin.h"
#include "admin/w_splash.h"
#include "runtime/core/raw_sqlite.h"
#include "runtime/core/globals.h"
#include "runtime/object.h"
#include "runtime/profile.h"
#include "runtime/progress.h"
#include "runtime/registry.h"
#include "runtime/core/transaction.h"
#include "runtime/window.h"
#include "shell/app_toolbar.h"
#include "support/child.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>

using testing_support::AppTest;

namespace {

// A registry that refuses the writes of chosen value names.
class FailingRegistry : public rt::FileRegistryStore {
public:
    FailingRegistry(const QString& file, QStringList refuse) : FileRegistryStore(file), refuse_(std::move(refuse)) { }
    bool set(const QString& key, const QString& name, const QString& value) override
    {
        written << name;
        if (refuse_.contains(name)) return false;
        return FileRegistryStore::set(key, name, value);
    }
    QStringList written;

private:
    QStringList refuse_;
};

class Startup : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        admin::registerAdmin(rt::classes());
        app.create();
    }
    void TearDown() override
    {
        saidWhatTheCheckFound();
        AppTest::TearDown();
    }
    // The start, and what the reading of its indexes behind it said.
    bool started()
    {
        const bool opened = app.open();
        if (opened) saidWhatTheCheckFound();
        return opened;
    }
    void saidWhatTheCheckFound()
    {
        // The splash waits meanwhile: on a loaded machine the reading can
        // outlast its seconds, and these tests give it no login to open.
        rt::Window* splash = rt::findWindow(QStringLiteral("w_splash"));
        if (splash) splash->runTimer(0);
        QDeadlineTimer deadline(60000);
        while (rt::sqlca().isConnected() && !app.liveCheckSaid() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (splash && rt::findWindow(QStringLiteral("w_splash")) == splash) splash->runTimer(admin::w_splash::kSeconds);
    }
    QString reg(const QString& key, const QString& name)
    {
        QString v;
        return rt::RegistryGet(key, name, v) == 1 ? v : QStringLiteral("<none>");
    }
    shell::ApplicationToolbar app;
};

} // namespace

TEST_F(Startup, ConnectsWritesTheRegistryAndOpensTheSplash)
{
    rt::SetProfileString(QStringLiteral("content.ini"), QStringLiteral("General"), QStringLiteral("skin"),
                         QStringLiteral("blue"));
    ASSERT_TRUE(started());
    EXPECT_EQ(rt::app().skin_name, "blue");
    EXPECT_TRUE(rt::sqlca().isConnected());
    EXPECT_EQ(rt::sqlca().databaseFile(), QDir::current().filePath("clubmain.db"));
    EXPECT_NE(rt::findWindow(QStringLiteral("w_splash")), nullptr);

    const QString folder = QDir::currentPath();
    const QString inst = "HKEY_LOCAL_MACHINE\\Software\\ODBC\\ODBCINST.INI\\Adaptive Server Anywhere 8.0";
    const QString dsn = "HKEY_current_user\\software\\odbc\\odbc.ini\\clubmain";
    const QString driver = shell::ApplicationToolbar::driverFile();
    struct Case {
        QString key, name, value;
    };
    const Case cases[] = {
        {"HKEY_LOCAL_MACHINE\\Software\\ODBC\\ODBCINST.INI\\ODBC Drivers", "Adaptive Server Anywhere 8.0", "Installed"},
        {inst, "Driver", driver},
        {inst, "Setup", driver},
        {"HKEY_LOCAL_MACHINE\\Software\\ODBC\\ODBC.INI\\ODBC Data Sources", "clubmain", "Adaptive Server Anywhere 8.0"},
        {"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\clubmain", "Path", folder},
        {dsn, "driver", driver},
        {dsn, "start", driver + " -Q -c 8m"},
        {dsn, "autostop", "yes"},
        {dsn, "DataBaseFile", folder + "/clubmain.db"},
        {dsn, "DataBaseName", "clubmain"},
    };
    for (const Case& c : cases) EXPECT_EQ(reg(c.key, c.name), c.value) << c.name.toStdString();

    // A second start writes the same values again; nothing accumulates.
    rt::sqlca().disconnect();
    QFile f(registryFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray first = f.readAll();
    f.close();
    ASSERT_TRUE(started());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), first);
    EXPECT_FALSE(first.contains("pqmvbnza2719c8d3"));
}

TEST_F(Startup, MissingSkinIsEmpty)
{
    QFile::remove(QStringLiteral("content.ini"));
    ASSERT_TRUE(started());
    EXPECT_EQ(rt::app().skin_name, "");
}

TEST_F(Startup, MissingDriverStopsBeforeTheRegistry)
{
    app.driverAvailable = [] { return false; };
    dialogs().expectBox("错误", "系统中没有安装SQL Anywhere的驱动程序，系统将终止运行！");
    EXPECT_FALSE(started());
    EXPECT_FALSE(QFile::exists(registryFile()));
    EXPECT_FALSE(rt::sqlca().isConnected());
    EXPECT_TRUE(rt::openWindows().isEmpty());
}

TEST_F(Startup, EachRefusedRegistryWriteHasItsMessage)
{
    struct Case {
        const char* refused;
        const char* text;
        QStringList writtenBeforeStop;
    };
    const Case cases[] = {
        {"Adaptive Server Anywhere 8.0", "应用程序无法设置ODBC DRIVERS，系统将终止运行！", {"Adaptive Server Anywhere 8.0"}},
        {"Driver", "应用程序无法设置ODBCINST.INI，系统将终止运行！", {"Adaptive Server Anywhere 8.0", "Driver", "Setup"}},
        {"clubmain",
         "应用程序无法设置ODBC DATA SOURCE名称，系统将终止运行！",
         {"Adaptive Server Anywhere 8.0", "Driver", "Setup", "clubmain"}},
        {"Path",
         "应用程序无法获取安装路径名，系统将终止运行！",
         {"Adaptive Server Anywhere 8.0", "Driver", "Setup", "clubmain", "Path"}},
        // R6 refused: R7–R10 are still written before the check.
        {"driver",
         "应用程序无法设置ODBC.INI细节，系统将终止运行！",
         {"Adaptive Server Anywhere 8.0", "Driver", "Setup", "clubmain", "Path", "driver", "start", "autostop",
          "DataBaseFile", "DataBaseName"}},
    };
    for (const Case& c : cases) {
        auto store = std::make_unique<FailingRegistry>(registryFile(), QStringList{QString::fromUtf8(c.refused)});
        FailingRegistry* r = store.get();
        rt::setRegistryStore(std::move(store));
        dialogs().expectBox("错误", QString::fromUtf8(c.text));
        EXPECT_FALSE(started()) << c.refused;
        EXPECT_EQ(r->written, c.writtenBeforeStop) << c.refused;
        EXPECT_FALSE(rt::sqlca().isConnected());
    }
}

TEST_F(Startup, MissingDatabaseIsAConnectionFailureNotANewFile)
{
    removeDatabase();
    dialogs().expectBoxPrefix("系统错误！", "数据库连接失败！\r\n请配置数据库连接\n");
    EXPECT_FALSE(started());
    EXPECT_FALSE(QFile::exists(QStringLiteral("clubmain.db")));
    ASSERT_EQ(dialogs().shown().size(), 1u);
    EXPECT_EQ(dialogs().shown()[0].icon, rt::Icon::Information);
    EXPECT_GT(dialogs().shown()[0].text.size(), QStringLiteral("数据库连接失败！\r\n请配置数据库连接\n").size());
    EXPECT_FALSE(dialogs().shown()[0].text.contains("pqmvbnza2719c8d3"));
    EXPECT_TRUE(rt::openWindows().isEmpty());
}

TEST_F(Startup, ARunFolderWithSeparatorsInItsPathOpensItsOwnDatabase)
{
    const QString folder = dir() + QStringLiteral("/club;{a}b");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(QStringLiteral("database.ini"), folder + QStringLiteral("/database.ini")));
    ASSERT_TRUE(QFile::rename(QStringLiteral("clubmain.db"), folder + QStringLiteral("/clubmain.db")));
    QDir::setCurrent(folder);
    ASSERT_TRUE(started()) << rt::sqlca().SQLErrText.toStdString();
    EXPECT_EQ(rt::sqlca().databaseFile(), folder + QStringLiteral("/clubmain.db"));
}

TEST_F(Startup, AFileThatIsNotTheProgramsDatabaseIsRefusedUntouched)
{
    removeDatabase();
    QFile f(QStringLiteral("clubmain.db"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)); // an empty file
    f.close();
    dialogs().expectBoxPrefix("系统错误！", "数据库连接失败！\r\n请配置数据库连接\n");
    EXPECT_FALSE(started());
    ASSERT_EQ(dialogs().shown().size(), 1u);
    EXPECT_TRUE(dialogs().shown()[0].text.contains(QStringLiteral("不是本系统的数据库")));
    EXPECT_EQ(QFileInfo(QStringLiteral("clubmain.db")).size(), 0);
    EXPECT_FALSE(QFile::exists(QStringLiteral("clubmain.db-wal")));
    EXPECT_TRUE(rt::openWindows().isEmpty());
}

// An older database is upgraded as the program starts, under the progress
// window of long database work.
TEST_F(Startup, AnOlderDatabaseIsUpgradedUnderTheProgressWindow)
{
    removeDatabase();
    ASSERT_TRUE(QFile::copy(QStringLiteral(CLUBMAIN_V1_DB), QStringLiteral("clubmain.db")));
    QFile::setPermissions(QStringLiteral("clubmain.db"), QFile::ReadOwner | QFile::WriteOwner);
    {
        // rows enough for the engine to report its work
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open("clubmain.db", &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 20000) "
                               "INSERT INTO operation_log (operator_name, operation) SELECT 'sys', 'x' || x FROM n",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    QStringList titles;
    const rt::ProgressHook previous = rt::setProgressHook([&](const QString& title, qint64, qint64) {
        if (!titles.contains(title)) titles << title;
        return true;
    });
    const bool opened = started();
    rt::setProgressHook(previous);
    ASSERT_TRUE(opened) << rt::sqlca().SQLErrText.toStdString();
    // The reading of the indexes goes behind the operator's work, shown by nothing.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("正在升级数据库…")}));
}

// A schema changed by hand is said as the program starts, which goes on.
// An index or trigger of the program's that is missing is made once, for
// good, under the progress window; the next start finds nothing to make.
TEST_F(Startup, ASchemaChangedByHandIsSaidAndTheProgramStarts)
{
    const auto onFile = [](const char* sql) {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open("clubmain.db", &db), SQLITE_OK);
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return rc;
    };
    // rows enough for the engine to report its work
    ASSERT_EQ(onFile("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 20000) "
                     "INSERT INTO card_money (会员卡号, kind, amount, booked_at, operator_name) "
                     "SELECT 'c' || x, '存款', 100, '2026-03-05 10:00:00', 'sys' FROM n"),
              SQLITE_OK);
    ASSERT_EQ(onFile("DROP INDEX card_money_card; DROP TRIGGER visitor_date_insert"), SQLITE_OK);
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        QStringList titles;
        const rt::ProgressHook previous = rt::setProgressHook([&](const QString& title, qint64, qint64) {
            if (!titles.contains(title)) titles << title;
            return true;
        });
        const bool opened = started();
        rt::setProgressHook(previous);
        ASSERT_TRUE(opened);
        EXPECT_TRUE(dialogs().shown().empty());
        EXPECT_EQ(titles.contains(QStringLiteral("正在补建数据库的索引和触发器…")), start == 0)
            << titles.join(' ').toStdString();
        EXPECT_EQ(one(QStringLiteral(
                      "SELECT count(*) FROM sqlite_master WHERE name IN ('card_money_card', 'visitor_date_insert')")),
                  QStringLiteral("2"));
        rt::sqlca().disconnect();
    }
    EXPECT_EQ(onFile("INSERT INTO visitor (客户编号, 访问时间) VALUES ('v1', '2026-3-5')"), SQLITE_CONSTRAINT);

    onFile("CREATE INDEX dba_extra ON member_card (卡余额)");
    dialogs().expectBox(QStringLiteral("系统提示"),
                        QStringLiteral("数据库结构与本程序的不同：有本程序没有的索引 dba_extra。\n"
                                       "本程序不能用这个数据库的备份文件恢复数据，请先改正数据库的结构。"));
    ASSERT_TRUE(started());
    EXPECT_TRUE(rt::sqlca().isConnected());
    EXPECT_NE(rt::findWindow(QStringLiteral("w_splash")), nullptr);
}

// A start reads the live database's indexes against their rows. One that
// lacks rows is built again from them and said, and the next start finds
// nothing; one that lists a row the table no longer holds, or another value
// than its row, is damage: said as the live database's, with what to do,
// and left as it is. The program starts either way.
TEST_F(Startup, AStartSaysTheLiveDatabasesIndexFaultsAndMendsWhatLosesNothing)
{
    const auto onFile = [](const char* sql) {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open("clubmain.db", &db), SQLITE_OK);
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        EXPECT_EQ(rc, SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
        return rc;
    };
    // sql run with the goods name index hidden from the engine
    const auto behindNameIndex = [&](const char* sql) {
        onFile("CREATE TABLE keep AS SELECT * FROM sqlite_master WHERE name = 'goods_name';"
               "PRAGMA writable_schema = ON; DELETE FROM sqlite_master WHERE name = 'goods_name'");
        onFile(sql);
        onFile("PRAGMA writable_schema = ON; INSERT INTO sqlite_master SELECT * FROM keep");
        onFile("DROP TABLE keep");
    };
    const auto check = [] {
        sqlite3* db = nullptr;
        sqlite3_stmt* st = nullptr;
        QString said;
        if (sqlite3_open("clubmain.db", &db) == SQLITE_OK
            && sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            said = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        sqlite3_close(db);
        return said;
    };
    onFile("INSERT INTO goods (id, 商品编号, 商品名称) VALUES ('g1', 'G000', '毛巾')");
    behindNameIndex("INSERT INTO goods (id, 商品编号, 商品名称) VALUES ('g2', 'G001', '毛巾')");
    dialogs().expectBox(
        QStringLiteral("系统提示"),
        QStringLiteral("正在使用的数据库中商品资料的索引不全或次序不对，已按表中的数据重建（表中的行都在）。"));
    ASSERT_TRUE(started());
    dialogs().verify();
    EXPECT_EQ(check(), QStringLiteral("ok"));
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(id) FROM (SELECT id FROM goods INDEXED BY goods_name "
                                 "WHERE 商品名称 = '毛巾' ORDER BY id)")),
              QStringLiteral("g1,g2"));
    rt::sqlca().disconnect();
    const size_t said = dialogs().shown().size();
    ASSERT_TRUE(started());
    EXPECT_EQ(dialogs().shown().size(), said);
    rt::sqlca().disconnect();

    behindNameIndex("UPDATE goods SET 商品名称 = '浴巾' WHERE id = 'g1'");
    dialogs().expectBox(QStringLiteral("系统提示"),
                        QStringLiteral("正在使用的数据库已损坏：商品资料中有 1 行的值与其索引中的不同。\n"
                                       "请用损坏之前的备份恢复数据（数据恢复），或请维护人员修复数据库。"));
    ASSERT_TRUE(started());
    dialogs().verify();
    EXPECT_NE(check(), QStringLiteral("ok"));
    EXPECT_NE(rt::findWindow(QStringLiteral("w_splash")), nullptr);
}

// A start on a file holding dates no reader takes (written past the
// triggers) says, once, how many there are and where they are corrected,
// and goes on; a start on a file without any says nothing. A later start
// says it again only when the counts changed since this desk was last told.
TEST_F(Startup, AStartSaysHowManyRowsNoPeriodCanPlace)
{
    ASSERT_TRUE(started());
    EXPECT_TRUE(dialogs().shown().empty());
    // Rows written past the triggers, by another tool; the triggers back
    // as the program makes them, so nothing else differs.
    QByteArray create;
    {
        sqlite3* delivered = nullptr;
        ASSERT_EQ(sqlite3_open_v2(CLUBMAIN_DELIVERED_DB, &delivered, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        for (const char* trigger : {"card_money_date_insert", "visitor_date_insert"}) {
            rt::Statement st(delivered, QByteArray("SELECT sql FROM sqlite_master WHERE name = '") + trigger + "'");
            ASSERT_EQ(st.step(), SQLITE_ROW);
            create += rt::columnText(st.st(), 0).toUtf8() + ";";
        }
        sqlite3_close(delivered);
    }
    const auto written = [&](const char* sql) {
        rt::sqlca().disconnect();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open("clubmain.db", &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "DROP TRIGGER card_money_date_insert; DROP TRIGGER visitor_date_insert;", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        EXPECT_EQ(sqlite3_exec(db, create.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    };
    // A deposit whose time is spelled another way is read, and brought to
    // its stored form before the box counts; a card without a day of
    // issue is said as one, apart from the misspelled.
    written("INSERT INTO card_money (会员卡号, kind, amount, booked_at, operator_name) VALUES "
            "('c1', '存款', 100, '2026-02-30', 'sys'), ('c2', '取款', 100, 'now', 'sys'), "
            "('c3', '存款', 100, '2026-03-05 10:00:00', 'sys'), ('c4', '存款', 100, '2026/3/5 10:00', 'sys');"
            "INSERT INTO visitor (客户编号, 访问时间) VALUES ('v1', '2026-13-05');"
            "INSERT INTO member_card (会员卡号, 发卡日期) VALUES ('m1', '');");
    dialogs().expectBox(QStringLiteral("系统提示"),
                        QStringLiteral("有 3 条记录的日期无法识别（例如 2026-02-30、25:00:00、now），任何查询期间都不包"
                                       "含它们：\n会员存取款记录 2 条，没有窗口能改正它们的日期：这些记录保留原文，不计"
                                       "入任何期间，按卡列在［会员管理］的“会员卡存钱（Ｑ）”和“会员卡取钱（Ｒ）”中；\n"
                                       "来访记录 1 条，请在［访客管理］的“访客登记（X）”中改正。\n"
                                       "有 1 条记录没有填写日期，任何查询期间都不包含它们：\n"
                                       "会员卡的发卡日期 1 条，请在［会员管理］的“会员卡发卡（Ｐ）”中填写。"));
    ASSERT_TRUE(started());
    EXPECT_TRUE(rt::sqlca().isConnected());
    EXPECT_NE(rt::findWindow(QStringLiteral("w_splash")), nullptr);
    dialogs().verify();
    rt::Row deposit;
    ASSERT_EQ(rt::sqlca().selectInto(QStringLiteral("SELECT booked_at FROM card_money WHERE 会员卡号 = 'c4'"), {}, deposit),
              0);
    EXPECT_EQ(deposit.str(0), QStringLiteral("2026-03-05 10:00:00"));

    // The same counts: nothing said (an unexpected box fails the test).
    const size_t told = dialogs().shown().size();
    rt::sqlca().disconnect();
    ASSERT_TRUE(started());
    EXPECT_EQ(dialogs().shown().size(), told);

    // A count changed, whatever the total: said again, with the new counts.
    written("UPDATE card_money SET booked_at = '2026-03-05' WHERE 会员卡号 = 'c2';"
            "INSERT INTO visitor (客户编号, 访问时间) VALUES ('v2', '2026-02-30');");
    dialogs().expectBoxPrefix(QStringLiteral("系统提示"), QStringLiteral("有 3 条记录的日期无法识别"));
    ASSERT_TRUE(started());
    dialogs().verify();

    // All corrected, then one found again: said, for it was not the last told.
    written("DELETE FROM card_money WHERE 会员卡号 IN ('c1', 'c2'); DELETE FROM visitor; DELETE FROM member_card;");
    ASSERT_TRUE(started());
    written("INSERT INTO visitor (客户编号, 访问时间) VALUES ('v3', '2026-13-05');");
    dialogs().expectBoxPrefix(QStringLiteral("系统提示"), QStringLiteral("有 1 条记录的日期无法识别"));
    ASSERT_TRUE(started());
    dialogs().verify();
    EXPECT_EQ(dialogs().shown().size(), told + 2);
}

// With the run folder and its registry file on a full disk, a start whose
// registry values are all stored writes none of them again and goes on to
// the connect, which says the disk is full in its own words; a value that
// must be written and cannot for want of space says so.
TEST_F(Startup, AStartOnAFullDiskSaysTheDiskIsFull)
{
    const QString small = path(QStringLiteral("small"));
    QDir().mkpath(small);
    const QString here = QDir::currentPath();
    const auto bytesOf = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    };
    const int rc = testing_support::runInChild([&] {
        if (::unshare(CLONE_NEWNS) != 0) return 77;
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, "size=16m") != 0)
            return 77;
        for (const char* name : {"clubmain.db", "database.ini", "setup.ini", "content.ini"})
            QFile::copy(here + QLatin1Char('/') + QLatin1String(name), small + QLatin1Char('/') + QLatin1String(name));
        if (!QDir::setCurrent(small)) return 2;
        const QString registry = small + QStringLiteral("/registry.ini");
        rt::setRegistryStore(std::make_unique<rt::FileRegistryStore>(registry));
        if (!started()) return 3; // with room: the registry is written
        for (rt::Window* w : rt::openWindows()) w->closeWindow();
        rt::sqlca().disconnect();
        const QByteArray stored = bytesOf(registry);

        QFile fill(small + QStringLiteral("/fill"));
        if (!fill.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return 4;
        const QByteArray block(4096, 'x');
        while (fill.write(block) == block.size()) { }
        while (fill.write("x", 1) == 1) { }
        fill.close();

        const size_t before = dialogs().shown().size();
        // The disk first: no connection setting is at fault.
        dialogs().expectBoxPrefix(QStringLiteral("系统错误！"), QStringLiteral("磁盘空间不足，不能打开数据库"));
        if (started()) return 5;
        if (!dialogs().allConsumed() || dialogs().shown().size() != before + 1) return 6;
        if (bytesOf(registry) != stored) return 7;

        // A value not stored yet cannot be written.
        rt::setRegistryStore(std::make_unique<rt::FileRegistryStore>(small + QStringLiteral("/other.ini")));
        dialogs().expectBox(
            QStringLiteral("错误"),
            QStringLiteral("应用程序无法设置ODBC DRIVERS，系统将终止运行！\r\n磁盘空间不足，请先在这个磁盘上腾出空间。"));
        if (started()) return 8;
        return dialogs().allConsumed() && dialogs().shown().size() == before + 2 ? 0 : 9;
    });
    if (rc == 77) GTEST_SKIP() << "no private tmpfs mount here";
    EXPECT_EQ(rc, 0);
}
