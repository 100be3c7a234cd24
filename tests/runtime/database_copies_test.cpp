#include "support/testenv.h"

#include "runtime/core/live_indexes.h"
#include "runtime/core/period_sql.h"
#include "runtime/core/raw_sqlite.h"
#include "runtime/core/transaction.h"
#include "runtime/database_work.h"
#include "runtime/files.h"
#include "runtime/progress.h"
#include "runtime/core/schema.h"
#include "runtime/core/schema_dates.h"
#include "runtime/core/table_words.h"
#include "support/child.h"
#include "support/clock_words.h"
#include "support/date_spellings.h"
#include "support/live_database.h"
#include "support/old_club.h"
#include "support/write_stop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QUrl>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

using rt::FileOutcome;

namespace {

// The backup and the restore as the windows run them.
FileOutcome backUpTo(rt::Transaction& t, const QString& target)
{
    return rt::backupDatabase(t, target, rt::copyWorkOnScreen());
}
FileOutcome restoreFrom(rt::Transaction& t, const QString& source, const std::function<bool()>& beforeReplace = {})
{
    return rt::restoreDatabase(t, source, rt::copyWorkOnScreen(), beforeReplace);
}

using Rows = std::vector<std::pair<qint64, QString>>;

// A file beside the live clubmain.db that is its own: its log files, and
// the mark a backup or restore holds there while it works.
bool ofTheLiveFile(const QString& name)
{
    return name.startsWith(QStringLiteral("clubmain.db")) || name == QLatin1String(".clubmain.db.copying");
}

// The operation-log rows of a file, read through a connection of its own.
Rows logRowsOf(const QString& file)
{
    Rows rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT log_id, operation FROM operation_log ORDER BY log_id", -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW)
            rows.emplace_back(sqlite3_column_int64(st, 0),
                              QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return rows;
}

// Statements on a file through a connection of the test's own.
void writeDb(const QString& file, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// A value read from file; immutable: as its bytes stand, whatever log lies
// beside it.
QString valueIn(const QString& file, const char* sql, bool immutable = false)
{
    sqlite3* db = nullptr;
    QString value = QStringLiteral("<none>");
    const QByteArray name = immutable
        ? (QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) + QLatin1String("?immutable=1")).toUtf8()
        : QFile::encodeName(file);
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY | (immutable ? SQLITE_OPEN_URI : 0), nullptr)
        == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return value;
}

int modeOf(const QString& file)
{
    struct stat st { };
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Writes bytes over a file at offset (or cuts it there with an empty array
// and cut set), without the engine.
void patchFile(const QString& file, qint64 offset, const QByteArray& bytes, bool cut = false)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    if (cut) {
        ASSERT_TRUE(f.resize(offset));
        return;
    }
    ASSERT_TRUE(f.seek(offset));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

class DatabaseFiles : public testing_support::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        connectDatabase();
        live = rt::sqlca().databaseFile();
        addRows(QStringLiteral("旧"), 50);
    }
    void TearDown() override
    {
        rt::setRestoreCopyHook({});
        rt::setRestoreConnectHook({});
        AppTest::TearDown();
    }
    static void addRows(const QString& text, int n)
    {
        rt::Transaction& t = rt::sqlca();
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(t.exec(QStringLiteral("INSERT INTO operation_log (operator_name, operation) VALUES ('t', ?)"), {text}),
                      0);
        ASSERT_EQ(t.commit(), 0);
    }
    // The live rows, read on the shared connection.
    static Rows liveRows()
    {
        Rows rows;
        rt::Transaction& t = rt::sqlca();
        rt::Cursor c = t.declare(QStringLiteral("SELECT log_id, operation FROM operation_log ORDER BY log_id"));
        c.open();
        rt::Row r;
        while (c.fetch(r) == 0) rows.emplace_back(r.i64(0), r.str(1));
        c.close();
        t.commit();
        return rows;
    }
    QString backup(const QString& name)
    {
        const QString file = path(name);
        const FileOutcome r = backUpTo(rt::sqlca(), file);
        EXPECT_TRUE(r.ok) << r.reason.toStdString();
        return file;
    }
    // Nothing but the live database and what the test made: no temporary
    // copy is left behind, and the database is still its owner's alone.
    void expectNoLeftovers(const QString& folder = {})
    {
        const QStringList parts =
            QDir(folder.isEmpty() ? dir() : folder)
                .entryList({QStringLiteral(".*part-*"), QStringLiteral(".*previous-*"), QStringLiteral("*.v*.bak")},
                           QDir::Files | QDir::Hidden);
        EXPECT_TRUE(parts.isEmpty()) << parts.join(QLatin1Char(' ')).toStdString();
        for (const char* suffix : {"", "-wal", "-shm"}) {
            if (QFileInfo::exists(live + suffix)) {
                EXPECT_EQ(modeOf(live + suffix), 0600) << suffix;
            }
        }
    }
    // The delivered file of the first version upgraded in file to version,
    // no copy kept, open for the test to write past the program (closed by
    // it); null after a failure.
    static sqlite3* olderFile(const QString& file, int version)
    {
        QFile::remove(file);
        if (!QFile::copy(QStringLiteral(CLUBMAIN_V1_DB), file)) {
            ADD_FAILURE() << "no copy at " << file.toStdString();
            return nullptr;
        }
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        sqlite3* db = nullptr;
        if (sqlite3_open(QFile::encodeName(file).constData(), &db) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(db);
            sqlite3_close(db);
            return nullptr;
        }
        QString error;
        EXPECT_TRUE(rt::upgradeDatabase(db, file, rt::schemaSteps(), version, &error, nullptr, false))
            << error.toStdString();
        return db;
    }
    // The program started on a copy of file as its live database.
    void startOn(const QString& file)
    {
        ASSERT_EQ(rt::sqlca().disconnect(), 0);
        rt::removeWithSidecars(live);
        ASSERT_TRUE(QFile::copy(file, live));
        QFile::setPermissions(live, QFile::ReadOwner | QFile::WriteOwner);
        connectDatabase();
        ASSERT_TRUE(rt::sqlca().isConnected()) << rt::sqlca().SQLErrText.toStdString();
    }
    // file and the copies its restore's upgrade left beside it.
    void removeWithUpgradeCopies(const QString& file)
    {
        QFile::remove(file);
        for (const QString& bak : QDir(dir()).entryList({QStringLiteral("*.v*.bak")}, QDir::Files))
            QFile::remove(dir() + QLatin1Char('/') + bak);
    }
    QString live;
};

} // namespace

TEST_F(DatabaseFiles, BackupIsAConsistentCopyWhileAnotherConnectionWrites)
{
    const Rows before = liveRows();
    const QString target = path(QStringLiteral("备份 1.bak"));
    QFile junk(target); // an earlier file of that name is replaced
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a database");
    junk.close();

    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    std::thread writer([&] {
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(live).constData(), &db);
        sqlite3_busy_timeout(db, 5000);
        while (!stop) {
            if (sqlite3_exec(db, "INSERT INTO operation_log (operator_name, operation) VALUES ('w', '写')", nullptr, nullptr,
                             nullptr)
                == SQLITE_OK)
                ++written;
        }
        sqlite3_close(db);
    });
    while (written < 20) std::this_thread::yield();
    const FileOutcome r = backUpTo(rt::sqlca(), target);
    const int duringOrAfter = written;
    while (written < duringOrAfter + 20) std::this_thread::yield();
    stop = true;
    writer.join();
    ASSERT_TRUE(r.ok) << r.reason.toStdString();

    const rt::DatabaseIdentity id = rt::inspectDatabase(target);
    EXPECT_TRUE(id.ours && id.problem.isEmpty()) << id.problem.toStdString();
    EXPECT_EQ(modeOf(target), 0600); // not the mode of the file it replaced
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("-wal")));
    const Rows copy = logRowsOf(target);
    const Rows after = liveRows();
    // Every row committed before the backup, no row made up, and a snapshot:
    // the copy is a prefix of what the live database holds afterwards.
    ASSERT_GE(copy.size(), before.size() + 20);
    ASSERT_LT(copy.size(), after.size());
    EXPECT_TRUE(std::equal(copy.begin(), copy.end(), after.begin()));
    expectNoLeftovers();
    EXPECT_FALSE(rt::sqlca().engineInTransaction());
}

TEST_F(DatabaseFiles, BackupRefusalsWriteNothing)
{
    QDir().mkpath(path(QStringLiteral("sub")));
    const QString cases[] = {
        path(QStringLiteral("a\"b.bak")),
        path(QStringLiteral("sub/../clubmain.db")), // the live file by another spelling
        path(QStringLiteral("clubmain.db-wal")),    // its log
        path(QStringLiteral("missing/x.bak")),      path(QStringLiteral("sub")),
    };
    const Rows before = liveRows();
    const QByteArray liveBytes = [&] {
        QFile f(live);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    for (const QString& target : cases) {
        SCOPED_TRACE(target.toStdString());
        const FileOutcome r = backUpTo(rt::sqlca(), target);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.reason.isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("a\"b.bak"))));
    EXPECT_EQ(liveRows(), before);
    expectNoLeftovers();
}

TEST_F(DatabaseFiles, RestoreRefusalsLeaveTheLiveDatabaseInUse)
{
    const Rows before = liveRows();
    QFile text(path(QStringLiteral("notes.db")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(8192, 'x'));
    text.close();
    // a sound SQLite database, but not this program's
    writeDb(path(QStringLiteral("other.db")), "CREATE TABLE t (a); INSERT INTO t VALUES (1)");
    QFile::link(live, path(QStringLiteral("link.db")));

    // Backups spoilt after they were made.
    const qint64 pageSize = valueIn(live, "PRAGMA page_size").toLongLong();
    const QString damaged = backup(QStringLiteral("damaged.bak"));
    const qint64 logPage = valueIn(damaged, "SELECT rootpage FROM sqlite_master WHERE name = 'operation_log'").toLongLong();
    ASSERT_GT(logPage, 1);
    patchFile(damaged, (logPage - 1) * pageSize, QByteArray(int(pageSize), '\x5a'));
    // A few bytes short: the engine's own check finds nothing wrong.
    const QString cut = backup(QStringLiteral("cut.bak"));
    patchFile(cut, QFileInfo(cut).size() - 3, {}, true);
    const QString cutPage = backup(QStringLiteral("cut-page.bak"));
    patchFile(cutPage, QFileInfo(cutPage).size() - pageSize, {}, true);
    const QString longer = backup(QStringLiteral("longer.bak"));
    patchFile(longer, QFileInfo(longer).size(), QByteArray(int(pageSize), '\0'));
    // The program's first version, but with only the three tables it is
    // known by: its upgrade cannot run.
    const QString three = path(QStringLiteral("three.bak"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(CLUBMAIN_V1_DB), three));
    {
        QStringList drops;
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(three).constData(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT IN ('operator', "
                           "'operator_right', 'operation_log')",
                           -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            drops << QStringLiteral("DROP TABLE \"%1\";")
                         .arg(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
        sqlite3_finalize(st);
        ASSERT_EQ(sqlite3_exec(db, drops.join(QString()).toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        ASSERT_TRUE(rt::inspectDatabase(three).ours);
    }

    QDir().mkpath(path(QStringLiteral("sub")));
    struct Case {
        QString source;
        QString reason; // the start of what the operator is told ("|" between choices)
    };
    const Case cases[] = {
        {live, rt::liveDatabaseReadRefusal(QString())},
        {path(QStringLiteral("sub/../clubmain.db")), rt::liveDatabaseReadRefusal(QString())},
        {path(QStringLiteral("link.db")), rt::liveDatabaseReadRefusal(QString())},
        {live + QStringLiteral("-wal"), rt::liveDatabaseReadRefusal(QString())},
        {path(QStringLiteral("notes.db")), QStringLiteral("不是数据库文件")},
        {path(QStringLiteral("other.db")), QStringLiteral("不是本系统的数据库")},
        {damaged, QStringLiteral("数据库文件已损坏")},
        {cut, QStringLiteral("数据库文件不完整")},
        {cutPage, QStringLiteral("数据库文件不完整")},
        {longer, QStringLiteral("数据库文件不完整")},
        // (refused by its upgrade or, where that runs, for what it lacks)
        {three, QStringLiteral("备份文件不能升级|备份文件中缺少本系统的数据表")},
        {path(QStringLiteral("missing.db")), QStringLiteral("备份文件不存在")},
        {QString(), QStringLiteral("备份文件不存在")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        const FileOutcome r = restoreFrom(rt::sqlca(), c.source);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.connected);
        const QStringList reasons = c.reason.split(QLatin1Char('|'));
        EXPECT_TRUE(std::any_of(reasons.begin(), reasons.end(), [&](const QString& s) { return r.reason.startsWith(s); }))
            << r.reason.toStdString();
        // no copy the restore made and removed is named
        EXPECT_FALSE(r.reason.contains(QStringLiteral(".part-"))) << r.reason.toStdString();
        EXPECT_TRUE(rt::sqlca().isConnected());
        EXPECT_EQ(rt::sqlca().databaseFile(), live);
        EXPECT_EQ(liveRows(), before);
        EXPECT_TRUE(testing_support::holdsDatabaseLock(live));
        expectNoLeftovers();
    }
    addRows(QStringLiteral("之后"), 1); // still writable
    EXPECT_EQ(valueIn(live, "PRAGMA integrity_check"), QStringLiteral("ok"));
}

// Another desk works on the database through the restore: it goes on with
// the restored data, and what either side writes afterwards both see.
TEST_F(DatabaseFiles, RestoreWhileAnotherDeskWorksOnTheDatabase)
{
    const QString saved = backup(QStringLiteral("saved.bak"));
    const Rows atBackup = liveRows();
    addRows(QStringLiteral("新"), 3);

    QProcess desk; // the sqlite3 shell, a program of its own, connected throughout
    desk.start(QStringLiteral(CLUBMAIN_SQLITE3), {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), live});
    ASSERT_TRUE(desk.waitForStarted());
    const auto ask = [&](const QString& sql) {
        desk.write((sql + QStringLiteral(";\n")).toUtf8());
        QByteArray line;
        while (!line.endsWith('\n') && desk.waitForReadyRead(10000)) line += desk.readLine();
        return QString::fromUtf8(line).trimmed();
    };
    EXPECT_EQ(ask(QStringLiteral(
                  "INSERT INTO operation_log (operator_name, operation) VALUES ('desk', '恢复前'); SELECT changes()")),
              QStringLiteral("1"));

    const FileOutcome r = restoreFrom(rt::sqlca(), saved);
    ASSERT_TRUE(r.ok) << r.reason.toStdString();
    EXPECT_EQ(liveRows(), atBackup);
    EXPECT_EQ(ask(QStringLiteral("SELECT count(*) FROM operation_log")), QString::number(atBackup.size()));

    EXPECT_EQ(ask(QStringLiteral(
                  "INSERT INTO operation_log (operator_name, operation) VALUES ('desk', '恢复后'); SELECT changes()")),
              QStringLiteral("1"));
    addRows(QStringLiteral("本机"), 1);
    EXPECT_EQ(ask(QStringLiteral("SELECT group_concat(operation, ',') FROM (SELECT operation FROM operation_log WHERE "
                                 "log_id > %1 ORDER BY log_id)")
                      .arg(atBackup.back().first)),
              QStringLiteral("恢复后,本机"));
    desk.write(".quit\n");
    desk.closeWriteChannel();
    EXPECT_TRUE(desk.waitForFinished());

    ASSERT_EQ(rt::sqlca().disconnect(), 0);
    EXPECT_EQ(logRowsOf(live).size(), atBackup.size() + 2);
    EXPECT_EQ(valueIn(live, "PRAGMA integrity_check"), QStringLiteral("ok"));
    connectDatabase();
    expectNoLeftovers();
}

TEST_F(DatabaseFiles, RestoreFailuresEndWithTheOldDataConnected)
{
    const QString saved = backup(QStringLiteral("saved.db"));
    addRows(QStringLiteral("新"), 3);
    const Rows before = liveRows();
    // During the copy beside the live file, and after the new data are in
    // it, when the program cannot connect to them.
    rt::setRestoreCopyHook([](qint64) { return false; });
    FileOutcome r = restoreFrom(rt::sqlca(), saved);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.connected);
    EXPECT_EQ(liveRows(), before);
    expectNoLeftovers();
    rt::setRestoreCopyHook({});

    rt::setRestoreConnectHook([] { return false; });
    r = restoreFrom(rt::sqlca(), saved);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.connected);
    EXPECT_TRUE(r.reason.contains(QStringLiteral("原来的数据库已放回"))) << r.reason.toStdString();
    EXPECT_TRUE(rt::sqlca().isConnected());
    EXPECT_EQ(liveRows(), before);
    addRows(QStringLiteral("之后"), 1);
    EXPECT_EQ(valueIn(live, "PRAGMA integrity_check"), QStringLiteral("ok"));
    expectNoLeftovers();
}

TEST_F(DatabaseFiles, RestoreReplacesTheDataAndReconnects)
{
    const QString saved = backup(QStringLiteral("saved.bak"));
    EXPECT_EQ(modeOf(saved), 0600);
    const Rows atBackup = liveRows();
    addRows(QStringLiteral("新"), 3);
    QFile::setPermissions(saved, QFileDevice::ReadOwner); // a read-only copy restores too
    const FileOutcome r = restoreFrom(rt::sqlca(), saved);
    ASSERT_TRUE(r.ok) << r.reason.toStdString();
    EXPECT_TRUE(rt::sqlca().isConnected());
    EXPECT_EQ(rt::sqlca().databaseFile(), live);
    EXPECT_EQ(liveRows(), atBackup);
    addRows(QStringLiteral("恢复后"), 1);
    EXPECT_EQ(liveRows().size(), atBackup.size() + 1);
    EXPECT_EQ(logRowsOf(saved), atBackup); // the source is left as it was
    EXPECT_TRUE(testing_support::holdsDatabaseLock(live));
    expectNoLeftovers();
}

// The restore shows the progress window, whose bar moves while it works;
// a disk without room for the copies it makes is refused before a byte is
// written.
TEST_F(DatabaseFiles, RestoreShowsItsProgressAndRefusesAShortDiskFirst)
{
    const QString saved = backup(QStringLiteral("saved.bak"));
    std::vector<qint64> moves;
    rt::setProgressHook([&](const QString& title, qint64 done, qint64 total) {
        if (title == QStringLiteral("正在恢复数据库…") && total == 0) moves.push_back(done);
        return true;
    });
    const FileOutcome r = restoreFrom(rt::sqlca(), saved);
    rt::setProgressHook({});
    ASSERT_TRUE(r.ok) << r.reason.toStdString();
    ASSERT_GE(moves.size(), 2u);
    EXPECT_TRUE(std::is_sorted(moves.begin(), moves.end()));
    EXPECT_LT(moves.front(), moves.back());

    // The live database on a small disk of its own, in a child.
    const Rows before = liveRows();
    const QString small = path(QStringLiteral("small"));
    QDir().mkpath(small);
    const qint64 liveSize = QFileInfo(live).size();
    ASSERT_EQ(rt::sqlca().disconnect(), 0);
    const int rc = testing_support::runInChild([&] {
        if (::unshare(CLONE_NEWNS) != 0) return 77;
        const QByteArray options = "size=" + QByteArray::number(liveSize + (1 << 20));
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, options.constData()) != 0)
            return 77;
        const QString there = small + QStringLiteral("/clubmain.db");
        if (!QFile::copy(live, there)) return 2;
        rt::Transaction t(QStringLiteral("desk"));
        t.DBMS = QStringLiteral("sqlite");
        t.Database = there;
        if (t.connect() != 0) return 3;
        const FileOutcome refused = restoreFrom(t, saved);
        if (refused.ok || !refused.connected || !refused.reason.startsWith(QStringLiteral("磁盘空间不足"))) return 4;
        const QStringList files = QDir(small).entryList(QDir::Files | QDir::Hidden);
        for (const QString& f : files)
            if (!ofTheLiveFile(f)) return 5;
        return logRowsOf(there) == before ? 0 : 6;
    });
    connectDatabase();
    if (rc == 77) GTEST_SKIP() << "no private tmpfs mount here";
    EXPECT_EQ(rc, 0);
}

// A large restore moves the window all along: at least once a megabyte of
// the file, and while the new data go into the live file, the flush of the
// log and the checkpoint included, and while it connects to them (work that
// runs aside moves it on a clock of its own).
TEST_F(DatabaseFiles, ALargeRestoreMovesItsWindowAllAlong)
{
    const int rows = 60000;
    rt::Transaction& t = rt::sqlca();
    ASSERT_EQ(t.exec(QStringLiteral("INSERT INTO card_money (会员卡号, kind, amount, booked_at, operator_name) "
                                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                    "SELECT printf('%08d', 10000000 + i % 5000), '存款', 100 + i, "
                                    "datetime('2026-01-01', '+' || i || ' minutes'), 'sys' FROM n")
                         .arg(rows)),
              0);
    ASSERT_EQ(t.commit(), 0);
    const QString saved = backup(QStringLiteral("large.bak"));
    const qint64 megabytes = QFileInfo(saved).size() >> 20;
    ASSERT_GE(megabytes, 4);
    std::vector<qint64> walAtMove;
    std::atomic<int> moves{0};
    rt::setProgressHook([&](const QString& title, qint64, qint64) {
        if (title == QStringLiteral("正在恢复数据库…")) walAtMove.push_back(QFileInfo(live + QStringLiteral("-wal")).size());
        ++moves;
        return true;
    });
    bool movedWhileConnecting = false;
    rt::setRestoreConnectHook([&] {
        const int at = moves;
        for (int i = 0; i < 300 && moves < at + 3; ++i) ::usleep(10000);
        movedWhileConnecting = moves >= at + 3;
        return true;
    });
    const FileOutcome r = restoreFrom(t, saved);
    rt::setProgressHook({});
    ASSERT_TRUE(r.ok) << r.reason.toStdString();
    EXPECT_TRUE(movedWhileConnecting);
    EXPECT_GE(qint64(walAtMove.size()), megabytes);
    // Moves while the new data are in the log: the copy into the live file
    // or the checkpoint after it.
    EXPECT_TRUE(std::any_of(walAtMove.begin(), walAtMove.end(), [](qint64 size) { return size > 0; }));
}

// Whether the trace of a restore's writes keeps the order that makes them
// durable: the log's writes flushed before the answer and before any of
// them goes into the file, and the file's writes flushed before the answer.
::testing::AssertionResult flushedInOrder(const QByteArray& trace)
{
    const qsizetype lastLog = trace.lastIndexOf('W');
    if (lastLog < 0) return ::testing::AssertionFailure() << "nothing went into the log: " << trace.constData();
    if (trace.indexOf('S', lastLog) < 0)
        return ::testing::AssertionFailure() << "the log is not flushed: " << trace.constData();
    char log = 0; // the log's last event before each write into the file
    for (const char e : trace) {
        if (e == 'W' || e == 'S') log = e;
        if (e == 'w' && log != 'S') return ::testing::AssertionFailure() << "into the file unflushed: " << trace.constData();
    }
    const qsizetype lastFile = trace.lastIndexOf('w');
    if (lastFile >= 0 && trace.indexOf('s', lastFile) < 0)
        return ::testing::AssertionFailure() << "the file is not flushed: " << trace.constData();
    return ::testing::AssertionSuccess();
}

// A restore of saved into file through t, connected to it first (in a child
// process); the reason is printed for the test's log.
FileOutcome restoreInto(rt::Transaction& t, const QString& file, const QString& saved)
{
    t.DBMS = QStringLiteral("sqlite");
    t.Database = file;
    if (t.connect() != 0) return {false, false, t.SQLErrText};
    const FileOutcome r = restoreFrom(t, saved);
    std::fprintf(stderr, "%s\n", qPrintable(r.reason));
    return r;
}

qint64 sizeOf(const QString& file) { return QFileInfo::exists(file) ? QFileInfo(file).size() : 0; }

// Whether the log is back in file, emptied, with the rows the file alone
// holds counted by sql as expected; waits a while for the program to do it.
bool logBackInFile(const QString& file, const char* sql, const QString& expected)
{
    for (int i = 0; i < 400; ++i) {
        if (sizeOf(file + QStringLiteral("-wal")) == 0 && valueIn(file, sql, true) == expected) return true;
        ::usleep(50000);
    }
    return false;
}

// A restore answers only once its data are on the disk: alone on the
// file, the log flushed, then put back into the file, then the file flushed;
// under another desk's read snapshot (a long report), which no checkpoint
// passes, the log flushed at its commit, the file left whole with the old
// data, and the log put back into it once the reader is gone.
TEST_F(DatabaseFiles, ARestoreAnswersOnceItsDataAreOnTheDisk)
{
    const QString saved = backup(QStringLiteral("saved.bak"));
    const Rows atBackup = liveRows();
    const char* count = "SELECT count(*) FROM operation_log";
    for (const bool reading : {false, true}) {
        SCOPED_TRACE(reading ? "another desk reading" : "alone");
        addRows(QStringLiteral("新"), 3);
        const Rows before = liveRows();
        writeDb(live, "PRAGMA wal_checkpoint(TRUNCATE)");
        sqlite3* desk = nullptr;
        sqlite3_stmt* report = nullptr;
        if (reading) {
            ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(live).constData(), &desk, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
            ASSERT_EQ(sqlite3_prepare_v2(desk, "SELECT operation FROM operation_log", -1, &report, nullptr), SQLITE_OK);
            ASSERT_EQ(sqlite3_step(report), SQLITE_ROW);
        }
        testing_support::traceWrites(live);
        const FileOutcome r = restoreFrom(rt::sqlca(), saved);
        const QByteArray trace = testing_support::writesTraced();
        testing_support::traceWrites(QString());
        ASSERT_TRUE(r.ok) << r.reason.toStdString();
        EXPECT_TRUE(flushedInOrder(trace));
        EXPECT_EQ(liveRows(), atBackup);
        if (reading) {
            EXPECT_EQ(trace.count('w'), 0) << trace.constData();
            EXPECT_EQ(valueIn(live, count, true), QString::number(before.size()));
            sqlite3_finalize(report);
            sqlite3_close(desk);
        }
        EXPECT_TRUE(logBackInFile(live, count, QString::number(atBackup.size())));
        expectNoLeftovers();
    }
    addRows(QStringLiteral("之后"), 1);
    EXPECT_EQ(liveRows().size(), atBackup.size() + 1);
}

// A restore onto a new computer, whose small database is far smaller than
// the backup, on a disk of its own of several sizes: the restore is refused
// before it writes, or it succeeds with its data in the file and the log
// emptied. A disk that fills before the checkpoint is no success, though
// the new data are in use, safe in the flushed log; once there is room
// again the log goes back into the file.
TEST_F(DatabaseFiles, ARestoreOntoANewComputerCountsTheRoomItHolds)
{
    const QString empty = backup(QStringLiteral("empty.bak"));
    rt::Transaction& t = rt::sqlca();
    ASSERT_EQ(t.exec(QStringLiteral("INSERT INTO card_money (会员卡号, kind, amount, booked_at, operator_name) "
                                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300000) "
                                    "SELECT printf('%08d', 10000000 + i % 5000), '存款', 100 + i, "
                                    "datetime('2026-01-01', '+' || i || ' minutes'), 'sys' FROM n")),
              0);
    ASSERT_EQ(t.commit(), 0);
    const QString saved = backup(QStringLiteral("large.bak"));
    const qint64 size = QFileInfo(saved).size();
    ASSERT_GT(size, 16 * QFileInfo(empty).size());
    const char* count = "SELECT count(*) FROM card_money";
    const QString restored = valueIn(saved, count);
    const QString small = path(QStringLiteral("small"));
    QDir().mkpath(small);
    ASSERT_EQ(t.disconnect(), 0);

    enum Outcome { Refused, Restored, Either, NotYetInFile };
    struct Case {
        double backups; // the disk's size, in backups and 16 MB
        bool fillsBeforeCheckpoint;
        Outcome outcome;
    };
    const Case cases[] = {
        {1.2, false, Refused}, {2.2, false, Either},   {2.6, false, Either},
        {2.8, false, Either},  {3.5, false, Restored}, {3.5, true, NotYetInFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.backups << (c.fillsBeforeCheckpoint ? " filled" : ""));
        const int rc = testing_support::runInChild([&] {
            if (::unshare(CLONE_NEWNS) != 0) return 77;
            const QByteArray options = "size=" + QByteArray::number(qint64(c.backups * double(size)) + (16 << 20));
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                || ::mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, options.constData()) != 0)
                return 77;
            const QString there = small + QStringLiteral("/clubmain.db");
            const QString filler = small + QStringLiteral("/filler");
            if (!QFile::copy(empty, there)) return 2;
            if (c.fillsBeforeCheckpoint)
                rt::setRestoreConnectHook([&] {
                    QFile f(filler);
                    const QByteArray block(1 << 16, 'x');
                    if (f.open(QIODevice::WriteOnly))
                        while (f.write(block) == block.size() && f.flush()) { }
                    return true;
                });
            rt::Transaction desk(QStringLiteral("desk"));
            const FileOutcome r = restoreInto(desk, there, saved);
            if (!r.connected) return 4;
            const QString inFile = valueIn(there, count, true);
            const bool whole = sizeOf(there + QStringLiteral("-wal")) == 0 && inFile == restored;
            if (r.ok) return c.outcome == Refused ? 5 : whole ? 0 : 6;
            if (c.outcome == NotYetInFile) {
                if (!r.reason.contains(QStringLiteral("磁盘空间不足"))) return 7;
                rt::Row now;
                if (desk.selectInto(QString::fromLatin1(count), {}, now) != 0 || now.str(0) != restored) return 8;
                desk.commit();
                QFile::remove(filler);
                return logBackInFile(there, count, restored) ? 0 : 9;
            }
            if (c.outcome == Restored || !r.reason.startsWith(QStringLiteral("磁盘空间不足"))) return 10;
            const QStringList files = QDir(small).entryList(QDir::Files | QDir::Hidden);
            for (const QString& f : files)
                if (!ofTheLiveFile(f)) return 11;
            return inFile == valueIn(empty, count) ? 0 : 12;
        });
        if (rc == 77) {
            connectDatabase();
            GTEST_SKIP() << "no private tmpfs mount here";
        }
        EXPECT_EQ(rc, 0);
    }
    connectDatabase();
}

// The room a restore asks for is what it writes: its byte copy beside the
// live file and its page copy's log into it. A backup of version 27 grows
// by a fifth on its upgrade beside the live file: the room counts that
// growth as well as the upgrade's journal, so that a backup refused at all
// is refused before a byte is copied. A backup of this version over a live
// file of its size asks for its copy and its log, not three times its size.
// Just below the room it names it is refused so, the free room it names the
// disk's; just above it, it is restored.
TEST_F(DatabaseFiles, TheRoomARestoreAsksForIsWhatItWrites)
{
    struct Case {
        const char* name;
        int version;
        bool liveOfItsSize; // else the delivered, empty database
        qint64 firstFree;   // beside the backup's size: a disk without the room
        double most;        // the room named, at most, in the backup's sizes (and 18 MB)
    };
    const Case cases[] = {
        {"an older backup onto a new club", 27, false, 20 << 20, 2.7},
        {"this version's backup over a club of its size", rt::schemaVersion(), true, -(4 << 20), 2.0},
    };
    ASSERT_EQ(rt::sqlca().disconnect(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString saved = path(QStringLiteral("v%1.bak").arg(c.version));
        const QString made = testing_support::makeOldClub(saved, c.version, 100000);
        ASSERT_TRUE(made.isEmpty()) << made.toStdString();
        const qint64 size = QFileInfo(saved).size();
        const QString first = path(QStringLiteral("live-%1.db").arg(c.version));
        ASSERT_TRUE(QFile::copy(c.liveOfItsSize ? saved : QStringLiteral(CLUBMAIN_DELIVERED_DB), first));
        const QString small = path(QStringLiteral("small-%1").arg(c.version));
        QDir().mkpath(small);

        const int rc = testing_support::runInChild([&] {
            const QByteArray options = "size=" + QByteArray::number(4 * size + (64 << 20));
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                || ::mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, options.constData()) != 0)
                return 77;
            const QString there = small + QStringLiteral("/clubmain.db");
            if (!QFile::copy(first, there)) return 2;
            rt::Transaction desk(QStringLiteral("desk"));
            desk.DBMS = QStringLiteral("sqlite");
            desk.Database = there;
            if (desk.connect() != 0) return 3;
            const QString rowsBefore = valueIn(there, "SELECT count(*) FROM sale_line");
            const QString filler = small + QStringLiteral("/filler");
            // Exactly free bytes left free, and the restore tried there.
            bool copied = false;
            const auto restoreWith = [&](qint64 free) {
                QFile::remove(filler);
                QFile f(filler);
                const qint64 fill = QStorageInfo(small).bytesAvailable() - free;
                if (!f.open(QIODevice::WriteOnly) || ::posix_fallocate(f.handle(), 0, fill) != 0) return FileOutcome{};
                f.close();
                copied = false;
                rt::setRestoreCopyHook([&](qint64) { return copied = true; });
                const FileOutcome r = restoreFrom(desk, saved);
                std::fprintf(stderr, "%lld MB free: %s\n", free >> 20, qPrintable(r.reason));
                return r;
            };
            const QRegularExpression said(
                QStringLiteral("^磁盘空间不足，不能恢复：恢复需要 .* 上约 ([0-9]+) MB 的空闲空间，现在只有 ([0-9]+) MB。$"));
            const FileOutcome without = restoreWith(size + c.firstFree);
            const QRegularExpressionMatch m = said.match(without.reason);
            if (without.ok || !without.connected || !m.hasMatch() || copied) return 4;
            const qint64 needed = m.captured(1).toLongLong() << 20;
            std::fprintf(stderr, "named %lld MB for a backup of %lld bytes\n", needed >> 20, static_cast<long long>(size));
            if (needed > qint64(c.most * double(size)) + (18 << 20)) return 13;
            // What it says is free is what the disk has.
            if (m.captured(2).toLongLong() != (QStorageInfo(small).bytesAvailable() >> 20)) return 5;
            const FileOutcome below = restoreWith(needed - (2 << 20));
            if (below.ok || !below.connected || !said.match(below.reason).hasMatch() || copied) return 6;
            if (said.match(below.reason).captured(1).toLongLong() << 20 != needed) return 7;
            const QStringList files = QDir(small).entryList(QDir::Files | QDir::Hidden);
            for (const QString& f : files)
                if (!ofTheLiveFile(f) && f != QLatin1String("filler")) return 8;
            if (valueIn(there, "SELECT count(*) FROM sale_line") != rowsBefore) return 9;
            const FileOutcome above = restoreWith(needed + (1 << 20));
            if (!above.ok || !copied) return 10;
            rt::Row n;
            if (desk.selectInto(QStringLiteral("SELECT count(*) FROM sale_line"), {}, n) != 0) return 11;
            return n.str(0) == QLatin1String("100000") ? 0 : 12;
        });
        rt::setRestoreCopyHook({});
        if (rc == 77) {
            connectDatabase();
            GTEST_SKIP() << "no private tmpfs mount here";
        }
        EXPECT_EQ(rc, 0);
    }
    connectDatabase();
}

// A backup of the program's first version is upgraded on the way in, in the
// copy beside the live file; the pre-upgrade copy is not kept (the backup is
// one).
TEST_F(DatabaseFiles, RestoreUpgradesAnOlderBackup)
{
    const QString old = path(QStringLiteral("first.bak"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(CLUBMAIN_V1_DB), old));
    writeDb(old, "INSERT INTO operation_log (operator_name, operation) VALUES ('sys', '第一版')");
    const FileOutcome r = restoreFrom(rt::sqlca(), old);
    ASSERT_TRUE(r.ok) << r.reason.toStdString();
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(operation) FROM operation_log")), QStringLiteral("第一版"));
    ASSERT_EQ(rt::sqlca().disconnect(), 0);
    EXPECT_EQ(valueIn(live, "PRAGMA user_version"), QString::number(rt::schemaVersion()));
    const char* shape = "SELECT group_concat(name) FROM (SELECT name FROM sqlite_master ORDER BY name)";
    EXPECT_EQ(valueIn(live, shape), valueIn(QStringLiteral(CLUBMAIN_DELIVERED_DB), shape));
    EXPECT_EQ(valueIn(old, "PRAGMA user_version"), QStringLiteral("0"));
    connectDatabase();
    expectNoLeftovers();
}

// A backup of this version edited by hand past the program's triggers
// (dropped and made again) comes in with its dates in the program's form,
// the unreadable one as it was.
TEST_F(DatabaseFiles, RestoreStoresTheDatesOfAnEditedBackupOfThisVersionInOneForm)
{
    const QString saved = backup(QStringLiteral("edited.bak"));
    const QString trigger = valueIn(saved, "SELECT sql FROM sqlite_master WHERE name = 'member_card_date_insert'");
    ASSERT_TRUE(trigger.startsWith(QLatin1String("CREATE TRIGGER")));
    writeDb(saved,
            (QStringLiteral("DROP TRIGGER member_card_date_insert;"
                            "INSERT INTO member_card (会员卡号, 截止日期, 会员生日) VALUES "
                            "('E1', '2027年1月5日', '1990/2/3'), ('E2', '2027-02-30', NULL);")
             + trigger)
                .toUtf8()
                .constData());
    const FileOutcome r = restoreFrom(rt::sqlca(), saved);
    ASSERT_TRUE(r.ok) << r.reason.toStdString();
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(会员卡号 || ':' || 截止日期 || ':' || ifnull(会员生日, '-')) "
                                 "FROM (SELECT * FROM member_card WHERE 会员卡号 LIKE 'E%' ORDER BY 会员卡号)")),
              QStringLiteral("E1:2027-01-05:1990-02-03,E2:2027-02-30:-"));
}

// A backup of version 23 or 25 holding the dates the engine reads and the
// program then did not (a T and a Z, 24:00:00, a fraction, a zone) comes in
// with each stored as the engine reads it.
TEST_F(DatabaseFiles, ARestoreStoresEveryDateTheEngineReadsAsItReadsIt)
{
    QString rows, readings;
    for (const testing_support::DateSpelling& d : testing_support::kEngineSpellings) {
        rows += QStringLiteral("INSERT INTO card_money (会员卡号, kind, amount, booked_at, operator_name) "
                               "VALUES ('S', '存款', 1, '%1', 'sys');")
                    .arg(QLatin1String(d.stored));
        readings += (readings.isEmpty() ? "" : "|") + QLatin1String(d.reading);
    }
    for (const int version : {23, 25}) {
        SCOPED_TRACE(version);
        const QString file = path(QStringLiteral("v%1.bak").arg(version));
        sqlite3* db = olderFile(file, version);
        ASSERT_TRUE(db);
        // What version 25 could not read it kept through its rewrite.
        sqlite3_exec(db, "DROP TRIGGER IF EXISTS card_money_date_insert", nullptr, nullptr, nullptr);
        EXPECT_EQ(sqlite3_exec(db, rows.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
        if (version == 25) {
            // The trigger back as the program made it: the schema check passes.
            const QString trigger = valueIn(QStringLiteral(CLUBMAIN_DELIVERED_DB),
                                            "SELECT sql FROM sqlite_master WHERE name = 'card_money_date_insert'");
            writeDb(file, trigger.toUtf8().constData());
        }
        const FileOutcome r = restoreFrom(rt::sqlca(), file);
        ASSERT_TRUE(r.ok) << r.reason.toStdString();
        EXPECT_EQ(one(QStringLiteral("SELECT group_concat(booked_at, '|') FROM (SELECT booked_at FROM card_money "
                                     "WHERE 会员卡号 = 'S' ORDER BY rowid)")),
                  readings);
    }
}

// A file of an earlier version holding, past its triggers, every spelling
// the engine reads and dates no reader takes: the start and the restore
// bring it to the same rows, the readable stored as the engine reads them,
// the rest kept as written and counted in no period. Its sales, a line
// written before its consumption spelled another way and one whose
// consumption's day changed after, stand on their consumption's day.
TEST_F(DatabaseFiles, AStartAndARestoreBringAnOlderFileToTheSameRows)
{
    QString rows;
    int unreadable = 0;
    for (const testing_support::DateSpelling& d : testing_support::kEngineSpellings)
        rows += QStringLiteral("INSERT INTO card_money (会员卡号, kind, amount, booked_at, operator_name) "
                               "VALUES ('S', '存款', 1, '%1', 'sys');")
                    .arg(QLatin1String(d.stored));
    for (const char* none : {"2026-02-30", "2026-03-05 25:00:00", "now"}) {
        rows += QStringLiteral("INSERT INTO card_money (会员卡号, kind, amount, booked_at, operator_name) "
                               "VALUES ('S', '取款', 1, '%1', 'sys');")
                    .arg(QLatin1String(none));
        ++unreadable;
    }
    rows += QStringLiteral("INSERT INTO sale_line (id, id_2, b_3) VALUES ('sl1', 'SH1', NULL);"
                           "INSERT INTO sale_header (id, riqi) VALUES ('SH1', '2026-12-4'), ('SH2', '2026-12-05');"
                           "INSERT INTO sale_line (id, id_2, b_3) VALUES ('sl2', 'SH2', '2026-12-05'), ('sl3', 'SH2', '');"
                           "UPDATE sale_header SET riqi = '2026-12-06' WHERE id = 'SH2';");
    const QString kept = QStringLiteral("SELECT group_concat(booked_at, '|') FROM (SELECT booked_at FROM card_money "
                                        "WHERE 会员卡号 = 'S' ORDER BY rowid)");
    const QString sales = QStringLiteral("SELECT group_concat(id || '=' || ifnull(booked_at, '-'), '|') FROM (SELECT id, "
                                         "booked_at FROM sale_header WHERE id GLOB 'SH*' UNION ALL SELECT id, booked_at "
                                         "FROM sale_line WHERE id GLOB 'sl*' ORDER BY id)");
    const QString unplaced = QStringLiteral("SELECT count(*) FROM card_money WHERE 会员卡号 = 'S' AND %1")
                                 .arg(rt::unplacedSql(QStringLiteral("card_money"), QStringLiteral("booked_at")));
    for (const int version : {25, 26, 27, 28}) {
        SCOPED_TRACE(version);
        const QString file = path(QStringLiteral("v%1.bak").arg(version));
        sqlite3* db = olderFile(file, version);
        ASSERT_TRUE(db);
        const QString trigger = valueIn(file, "SELECT sql FROM sqlite_master WHERE name = 'card_money_date_insert'"),
                      saleTrigger = valueIn(file, "SELECT sql FROM sqlite_master WHERE name = 'sale_header_date_insert'");
        EXPECT_EQ(sqlite3_exec(db,
                               ("DROP TRIGGER card_money_date_insert; DROP TRIGGER sale_header_date_insert;" + rows + trigger
                                + QLatin1Char(';') + saleTrigger)
                                   .toUtf8()
                                   .constData(),
                               nullptr, nullptr, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);

        const FileOutcome r = restoreFrom(rt::sqlca(), file);
        ASSERT_TRUE(r.ok) << r.reason.toStdString();
        const QString restored = one(kept), restoredCount = one(unplaced), restoredSales = one(sales);
        EXPECT_EQ(restoredSales, "SH1=2026-12-04|SH2=2026-12-06|sl1=2026-12-04|sl2=2026-12-05|sl3=2026-12-06");

        // The same file as the live database at a start.
        ASSERT_NO_FATAL_FAILURE(startOn(file));
        EXPECT_EQ(one(kept), restored);
        EXPECT_EQ(one(unplaced), restoredCount);
        EXPECT_EQ(one(sales), restoredSales);
        EXPECT_EQ(restoredCount, QString::number(unreadable));
        removeWithUpgradeCopies(file);
    }
}

// Redemptions and stock movements of an older file, which kept their day
// alone: the start and the restore place each at the moment its id holds
// where that is a real moment on its day, and by its day otherwise; one
// without a readable day has no place. Every row is then once in a shift's
// report (a day alone counted whole in both) or in its red line.
TEST_F(DatabaseFiles, OldRedemptionsAndStockMovementsStandAtTheirIdsMomentStartedAndRestoredAlike)
{
    struct Row {
        const char *id, *riqi, *placed;
        bool morning, afternoon; // listed by 08:00–12:00, 12:00:01–23:59:59
    };
    const Row rows[] = {
        {"26122509300000", "2026-12-25", "2026-12-25 09:30:00", true, false},
        {"26122514013400", "2026-12-25", "2026-12-25 14:01:34", false, true},
        {"26122525000000", "2026-12-25", "2026-12-25", true, true}, // no such hour
        {"26122409000000", "2026-12-25", "2026-12-25", true, true}, // made the day before
        {"r5", "2026-12-25", "2026-12-25", true, true},
        {"26022910000000", "2026-02-30", "-", false, false},
    };
    const char* const tables[] = {"points_redemption", "stock_movement"};
    QString writes;
    for (const Row& r : rows) {
        writes += QStringLiteral("INSERT INTO points_redemption (id, bianhao, name, riqi, shu, jf) "
                                 "VALUES ('%1', 'C1', '水杯', '%2', 1, 100);")
                      .arg(QLatin1String(r.id), QLatin1String(r.riqi));
        writes += QStringLiteral("INSERT INTO stock_movement (id, riqi, bianhao, name, io, shu) "
                                 "VALUES ('%1', '%2', 'G1', '矿泉水', '进货', 1);")
                      .arg(QLatin1String(r.id), QLatin1String(r.riqi));
    }
    // And a deposit the old file kept with its day alone.
    writes += QStringLiteral("INSERT INTO card_money (会员卡号, kind, amount, booked_at, operator_name) "
                             "VALUES ('C1', '存款', 500, '2026-12-25', 'sys');");
    const auto placed = [](const char* table) {
        return QStringLiteral("SELECT group_concat(id || '=' || ifnull(booked_at, '-'), '|') FROM (SELECT * FROM %1 "
                              "ORDER BY rowid)")
            .arg(QLatin1String(table));
    };
    QString expected;
    for (const Row& r : rows)
        expected += (expected.isEmpty() ? QString() : QStringLiteral("|")) + QLatin1String(r.id) + QLatin1Char('=')
            + QLatin1String(r.placed);
    // The shift's rows, those it counted whole, and those no period places.
    const auto shift = [](const char* table, const char* from, const char* to) {
        const auto bound = [&](QString sql) {
            return sql.replace(QLatin1String(":period_start"), QStringLiteral("'2026-12-25 %1'").arg(QLatin1String(from)))
                .replace(QLatin1String(":period_end"), QStringLiteral("'2026-12-25 %1'").arg(QLatin1String(to)));
        };
        const QString t = QLatin1String(table), c = QStringLiteral("riqi");
        return QStringLiteral(
                   "SELECT ifnull((SELECT group_concat(id, '|') FROM (SELECT id FROM %1 WHERE %2 ORDER BY rowid)), "
                   "'') || '/' || (SELECT count(*) FROM %1 WHERE %3) || '/' || (SELECT count(*) FROM %1 WHERE %4)")
            .arg(t, bound(rt::periodSql(t, c)), bound(rt::countedWholeSql(t, c)), rt::unplacedSql(t, c));
    };
    const auto listed = [&](bool Row::*in) {
        QString ids;
        for (const Row& r : rows)
            if (r.*in) ids += (ids.isEmpty() ? QString() : QStringLiteral("|")) + QLatin1String(r.id);
        return ids + QStringLiteral("/3/1");
    };
    for (const int version : {17, 23, 24, 27, 28, 29}) {
        SCOPED_TRACE(version);
        const QString file = path(QStringLiteral("v%1.bak").arg(version));
        sqlite3* db = olderFile(file, version);
        ASSERT_TRUE(db);
        // Past the triggers, where the version has them.
        QString again;
        for (const char* table : tables) {
            const QString name = QLatin1String(table) + QStringLiteral("_date_insert");
            const QString sql = valueIn(file,
                                        QStringLiteral("SELECT ifnull(sql, '') FROM sqlite_master WHERE name = '%1'")
                                            .arg(name)
                                            .toUtf8()
                                            .constData());
            if (sql.isEmpty() || sql == QLatin1String("<none>")) continue;
            again += sql + QLatin1Char(';');
            ASSERT_EQ(sqlite3_exec(db, ("DROP TRIGGER " + name).toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        }
        EXPECT_EQ(sqlite3_exec(db, (writes + again).toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);

        const auto check = [&](const char* how) {
            SCOPED_TRACE(how);
            for (const char* table : tables) {
                SCOPED_TRACE(table);
                EXPECT_EQ(one(placed(table)), expected);
                EXPECT_EQ(one(shift(table, "08:00:00", "12:00:00")), listed(&Row::morning));
                EXPECT_EQ(one(shift(table, "12:00:01", "23:59:59")), listed(&Row::afternoon));
                EXPECT_EQ(one(shift(table, "00:00:00", "23:59:59")),
                          QStringLiteral("26122509300000|26122514013400|26122525000000|26122409000000|r5/0/1"));
            }
            const QString money = QStringLiteral("card_money"), at = QStringLiteral("booked_at");
            const QString whole = QString(rt::countedWholeSql(money, at))
                                      .replace(QLatin1String(":period_start"), QLatin1String("'2026-12-25 08:00:00'"))
                                      .replace(QLatin1String(":period_end"), QLatin1String("'2026-12-25 12:00:00'"));
            EXPECT_EQ(
                one(QStringLiteral("SELECT group_concat(booked_at) || '/' || count(*) FILTER (WHERE %1) FROM card_money")
                        .arg(whole)),
                "2026-12-25/1");
        };
        const FileOutcome r = restoreFrom(rt::sqlca(), file);
        ASSERT_TRUE(r.ok) << r.reason.toStdString();
        check("restored");
        // The same file as the live database at a start.
        ASSERT_NO_FATAL_FAILURE(startOn(file));
        check("started");
        removeWithUpgradeCopies(file);
    }
}

// A file holding, past its date triggers, a sale, a card's money row, a
// redemption and a stock movement with their dates spelled the old way:
// the start and the restore of it give the same rows and the same totals
// of a shift's report, each row at its id's moment (or its own time), from
// version 23 as from 28 to this one. A sale whose ids were made on another
// day stands the same from every version: its consumption at its own time,
// its line on its own day alone, not at the consumption's moment, in two
// custom hour periods of that day. A date then moved later on its day
// moves the row's moment; one moved to another day stands on that day.
TEST_F(DatabaseFiles, AFileWrittenPastItsTriggersIsReadAlikeStartedAndRestored)
{
    const char* writes =
        "INSERT INTO sale_header (id, bianhao, riqi, jine) VALUES ('26122509300000', 'C1', '2026/12/25', 1000);"
        "INSERT INTO sale_line (id, id_2, b_3, bianhao, name, jia, shu, jine) "
        "VALUES ('26122509300001', '26122509300000', '2026/12/25', 'G1', '矿泉水', 1000, 1, 1000);"
        "INSERT INTO card_money (会员卡号, kind, amount, booked_at, operator_name) "
        "VALUES ('C1', '存款', 50000, '2026/12/25 10:15', 'sys');"
        "INSERT INTO points_redemption (id, bianhao, name, riqi, shu, jf) "
        "VALUES ('26122511000000', 'C1', '水杯', '2026-12-5', 1, 100);"
        "INSERT INTO stock_movement (id, riqi, bianhao, name, io, shu) "
        "VALUES ('26122512000000', '2026/12/25', 'G1', '矿泉水', '进货', 3);"
        "UPDATE points_redemption SET riqi = '2026/12/25' WHERE id = '26122511000000';"
        "INSERT INTO sale_header (id, bianhao, riqi, jine) VALUES ('26122408000000', 'C2', '2026/12/25 16:40', 700);"
        "INSERT INTO sale_line (id, id_2, b_3, bianhao, name, jia, shu, jine) "
        "VALUES ('26122408000001', '26122408000000', '2026/12/25', 'G2', '毛巾', 700, 1, 700);";
    const QString rows =
        QStringLiteral("SELECT (SELECT group_concat(riqi || '@' || ifnull(booked_at, '-')) FROM sale_header WHERE id = "
                       "'26122509300000') || '|' || (SELECT group_concat(b_3 || '@' || ifnull(booked_at, '-')) FROM "
                       "sale_line WHERE id_2 = '26122509300000') || '|' || "
                       "(SELECT group_concat(booked_at) FROM card_money WHERE 会员卡号 = 'C1') || '|' || "
                       "(SELECT group_concat(riqi || '@' || ifnull(booked_at, '-')) FROM points_redemption) || '|' || "
                       "(SELECT group_concat(riqi || '@' || ifnull(booked_at, '-')) FROM stock_movement)");
    const QString expected =
        QStringLiteral("2026-12-25@2026-12-25 09:30:00|2026-12-25@2026-12-25 09:30:00|2026-12-25 10:15:00|"
                       "2026-12-25@2026-12-25 11:00:00|2026-12-25@2026-12-25 12:00:00");
    // A shift's totals, 09:00 to 11:30: what each report of the period sums.
    const auto inShift = [](const char* table, const char* column) {
        return QString(rt::periodSql(QLatin1String(table), QLatin1String(column)))
            .replace(QLatin1String(":period_start"), QLatin1String("'2026-12-25 09:00:00'"))
            .replace(QLatin1String(":period_end"), QLatin1String("'2026-12-25 11:30:00'"));
    };
    const QString totals =
        QStringLiteral("SELECT (SELECT ifnull(sum(jine), 0) FROM sale_line WHERE id_2 = '26122509300000' AND %1) || '/' || "
                       "(SELECT ifnull(sum(amount), 0) "
                       "FROM card_money WHERE 会员卡号 = 'C1' AND %2) || '/' || (SELECT ifnull(sum(jf), 0) FROM "
                       "points_redemption WHERE %3) || '/' || (SELECT ifnull(sum(shu), 0) FROM stock_movement WHERE %4)")
            .arg(inShift("sale_line", "b_3"), inShift("card_money", "booked_at"), inShift("points_redemption", "riqi"),
                 inShift("stock_movement", "riqi"));
    // The other day's sale: where it stands, and the lines and the lines
    // counted whole of two custom hour periods of its day, one before its
    // consumption's moment, one after.
    const auto hours = [](const char* from, const char* to) {
        const auto bound = [&](QString sql) {
            return sql.replace(QLatin1String(":period_start"), QStringLiteral("'2026-12-25 %1'").arg(QLatin1String(from)))
                .replace(QLatin1String(":period_end"), QStringLiteral("'2026-12-25 %1'").arg(QLatin1String(to)));
        };
        const QString t = QStringLiteral("sale_line"), c = QStringLiteral("b_3");
        return QStringLiteral("(SELECT ifnull(group_concat(id), '') || '/' || count(*) FILTER (WHERE %2) FROM (SELECT * "
                              "FROM sale_line WHERE %1 ORDER BY id))")
            .arg(bound(rt::periodSql(t, c)), bound(rt::countedWholeSql(t, c)));
    };
    const QString otherDay =
        QStringLiteral("SELECT (SELECT riqi || '@' || booked_at FROM sale_header WHERE id = '26122408000000') || '|' || "
                       "(SELECT b_3 || '@' || booked_at FROM sale_line WHERE id = '26122408000001') || '|' || %1 || '|' "
                       "|| %2")
            .arg(hours("16:00:00", "16:45:00"), hours("16:45:00", "23:59:59"));
    const QString otherDayPlaced =
        QStringLiteral("2026-12-25 16:40:00@2026-12-25 16:40:00|2026-12-25@2026-12-25|26122408000001/1|26122408000001/1");
    const char* const tables[] = {"sale_header", "sale_line", "card_money", "points_redemption", "stock_movement"};
    for (const int version : {23, 28, 29, 30, 31, rt::schemaVersion()}) {
        SCOPED_TRACE(version);
        const QString file = path(QStringLiteral("v%1.bak").arg(version));
        sqlite3* db = olderFile(file, version);
        ASSERT_TRUE(db);
        // The date triggers off for the writes, then back as they were.
        QString drop, again;
        for (const char* table : tables)
            for (const char* kind : {"insert", "update"}) {
                const QString name = QStringLiteral("%1_date_%2").arg(QLatin1String(table), QLatin1String(kind));
                const QString sql = valueIn(
                    file, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1'").arg(name).toUtf8().constData());
                if (sql == QLatin1String("<none>")) continue;
                drop += QStringLiteral("DROP TRIGGER %1;").arg(name);
                again += sql + QLatin1Char(';');
            }
        EXPECT_EQ(
            sqlite3_exec(db, (drop + QString::fromUtf8(writes) + again).toUtf8().constData(), nullptr, nullptr, nullptr),
            SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);

        const FileOutcome r = restoreFrom(rt::sqlca(), file);
        ASSERT_TRUE(r.ok) << r.reason.toStdString();
        EXPECT_EQ(one(rows), expected);
        EXPECT_EQ(one(totals), QStringLiteral("1000/50000/100/0"));
        EXPECT_EQ(one(otherDay), otherDayPlaced);
        // The same file as the live database at a start.
        ASSERT_NO_FATAL_FAILURE(startOn(file));
        EXPECT_EQ(one(rows), expected);
        EXPECT_EQ(one(totals), QStringLiteral("1000/50000/100/0"));
        EXPECT_EQ(one(otherDay), otherDayPlaced);
        removeWithUpgradeCopies(file);
    }

    // Dates moved, as another tool would move them.
    const auto moved = [&](const char* sql, const char* more = nullptr) {
        for (const char* each : {sql, more}) {
            if (each) {
                EXPECT_EQ(rt::sqlca().exec(QLatin1String(each)), 0) << rt::sqlca().SQLErrText.toStdString();
            }
        }
        EXPECT_EQ(rt::sqlca().commit(), 0);
        return one(rows);
    };
    EXPECT_EQ(moved("UPDATE points_redemption SET riqi = '2026-12-25 15:20:00'"),
              "2026-12-25@2026-12-25 09:30:00|2026-12-25@2026-12-25 09:30:00|2026-12-25 10:15:00|"
              "2026-12-25 15:20:00@2026-12-25 15:20:00|2026-12-25@2026-12-25 12:00:00");
    EXPECT_EQ(moved("UPDATE stock_movement SET riqi = '2026-12-26'", "UPDATE sale_header SET riqi = '2026-12-25 18:00:00'"),
              "2026-12-25 18:00:00@2026-12-25 18:00:00|2026-12-25@2026-12-25 09:30:00|2026-12-25 10:15:00|"
              "2026-12-25 15:20:00@2026-12-25 15:20:00|2026-12-26@2026-12-26");
    EXPECT_EQ(moved("UPDATE points_redemption SET riqi = '2026-12-25'"),
              "2026-12-25 18:00:00@2026-12-25 18:00:00|2026-12-25@2026-12-25 09:30:00|2026-12-25 10:15:00|"
              "2026-12-25@2026-12-25 15:20:00|2026-12-26@2026-12-26");
}

// What a start looks for to rewrite is found through an index of each date
// column's unreadable rows: its cost is the rows found, not the table's.
TEST_F(DatabaseFiles, TheStartsLookForDatesToRewriteReadsOnlyTheUnreadable)
{
    for (const rt::DateColumn& c : rt::dateColumns()) {
        const QString table = QLatin1String(c.table), column = QString::fromUtf8(c.column);
        SCOPED_TRACE((table + QLatin1Char('.') + column).toStdString());
        const QString plan = queryPlan(
            QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1").arg(table, rt::unreadableDateSql(column, c.required)));
        EXPECT_TRUE(plan.contains(QLatin1String("_unread"))) << plan.toStdString();
    }
}

// Sales written past the triggers into a file of this version, off their
// day: a consumption of 12-24 placed on 12-23, a line without a day of its
// own placed on 12-22, a line placed on another day than its own, a place
// for a consumption whose day no reader takes. The restore and the start
// bring them to their day, as the upgrade brings the same rows of a file
// of version 28; what stands on its day stays where it is.
TEST_F(DatabaseFiles, SalesOffTheirDayAreBroughtToItByTheRestoreAndTheStart)
{
    const char* rows =
        "INSERT INTO sale_header (id, riqi, booked_at) VALUES ('SH1', '2026-12-24', '2026-12-23 16:00:00'), "
        "('SH2', '2026-12-25 09:00:00', '2026-12-25 09:00:00'), ('SH3', '2026-13-01', '2026-12-20');"
        "INSERT INTO sale_line (id, id_2, b_3, booked_at) VALUES ('sl1', 'SH1', NULL, '2026-12-22 10:00:00'), "
        "('sl2', 'SH2', '2026-12-25', '2026-12-24 10:00:00'), ('sl3', 'SH2', '2026-12-25', '2026-12-25 09:00:05'), "
        "('sl4', 'SH2', '', NULL), ('sl5', 'SH3', NULL, '2026-12-20'), ('sl6', 'SH9', NULL, '2026-12-21');";
    const QString sales = QStringLiteral("SELECT group_concat(id || '=' || ifnull(booked_at, '-'), '|') FROM (SELECT id, "
                                         "booked_at FROM sale_header WHERE id GLOB 'SH*' UNION ALL SELECT id, booked_at "
                                         "FROM sale_line WHERE id GLOB 'sl*' ORDER BY id)");
    const QString placed = QStringLiteral("SH1=2026-12-24|SH2=2026-12-25 09:00:00|SH3=-|sl1=2026-12-24|sl2=2026-12-25|"
                                          "sl3=2026-12-25 09:00:05|sl4=2026-12-25 09:00:00|sl5=-|sl6=-");
    const auto one = [](const QString& sql) {
        rt::Row r;
        return rt::sqlca().selectInto(sql, {}, r) == 0 ? r.str(0) : QStringLiteral("<failed>");
    };
    // A file of version, its sales written with their triggers off, the
    // triggers back as they were.
    const auto fileOf = [&](int version) {
        const QString file = path(QStringLiteral("v%1.bak").arg(version));
        sqlite3* db = olderFile(file, version);
        if (!db) return file;
        QByteArray drop, create;
        {
            rt::Statement st(db,
                             "SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name IN "
                             "('sale_header', 'sale_line')");
            while (st.step() == SQLITE_ROW) {
                drop += "DROP TRIGGER " + rt::columnText(st.st(), 0).toUtf8() + ";";
                create += rt::columnText(st.st(), 1).toUtf8() + ";";
            }
        }
        EXPECT_EQ(sqlite3_exec(db, (drop + rows + create).constData(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);
        return file;
    };
    const QString current = fileOf(rt::schemaVersion());
    EXPECT_NE(valueIn(current, sales.toUtf8().constData()), placed);
    for (const QString& file : {fileOf(28), current}) {
        SCOPED_TRACE(file.toStdString());
        const FileOutcome r = restoreFrom(rt::sqlca(), file);
        ASSERT_TRUE(r.ok) << r.reason.toStdString();
        EXPECT_EQ(one(sales), placed);
    }

    // The same file as the live database at a start.
    ASSERT_NO_FATAL_FAILURE(startOn(current));
    EXPECT_EQ(one(sales), placed);
}

// A backup holding, as dates, words the engine reads as the clock (each
// where its version's indexes let it) is restored with each kept as its
// text among the unreadable dates, counted in no period.
TEST_F(DatabaseFiles, ARestoreKeepsDatesTheEngineReadsAsTheClockAsUnreadable)
{
    for (const int version : {17, 23, rt::schemaVersion() - 1, rt::schemaVersion()}) {
        SCOPED_TRACE(version);
        const QString file = path(QStringLiteral("clock%1.bak").arg(version));
        QString error;
        const QStringList holding = testing_support::writeClockWords(file, version, &error);
        ASSERT_FALSE(holding.isEmpty()) << error.toStdString();
        const FileOutcome r = restoreFrom(rt::sqlca(), file);
        ASSERT_TRUE(r.ok) << r.reason.toStdString();
        ASSERT_EQ(rt::sqlca().disconnect(), 0);
        EXPECT_EQ(testing_support::clockWordsKept(live, holding), QString());
        connectDatabase();
    }
    expectNoLeftovers();
}

// What a backup or restore killed half-way leaves (full-size hidden copies,
// their journals) goes with the next backup, into any folder, or when the
// program next connects; only the program's own names whose process is gone.
// The killed restore left the log files of its connection too, with the
// database's mode.
TEST_F(DatabaseFiles, LeftoversOfKilledCopiesAreRemoved)
{
    addRows(QStringLiteral("多"), 2000);
    const size_t rows = liveRows().size();
    const QString folder = path(QStringLiteral("backups"));
    QDir().mkpath(folder);
    ASSERT_EQ(rt::sqlca().disconnect(), 0); // no connection of the parent crosses the fork
    const auto inChild = [&](const std::function<void(rt::Transaction&)>& work) {
        return testing_support::runInChild([&] {
            rt::Transaction t(QStringLiteral("desk"));
            t.DBMS = QStringLiteral("sqlite");
            t.Database = live;
            if (t.connect() != 0) return 2;
            work(t);
            return 0; // not reached: the work is killed
        });
    };
    const auto remaining = [](const QString& in, const QStringList& names) {
        QStringList there;
        for (const QString& n : names)
            if (QFileInfo::exists(QDir(in).filePath(n))) there << n;
        return there;
    };
    // A backup killed by the file size limit while it writes.
    EXPECT_EQ(inChild([&](rt::Transaction& t) {
                  ::signal(SIGXFSZ, SIG_DFL);
                  const rlimit limit{rlim_t(64 * 1024), rlim_t(64 * 1024)};
                  ::setrlimit(RLIMIT_FSIZE, &limit);
                  backUpTo(t, folder + QStringLiteral("/a.bak"));
              }),
              -1);
    const QStringList hidden = {QStringLiteral(".*part-*")};
    const QStringList killedBackup = QDir(folder).entryList(hidden, QDir::Files | QDir::Hidden);
    EXPECT_FALSE(killedBackup.isEmpty());
    // A restore killed half-way through its copy beside the live file, after
    // a backup into another folder, which took what the killed one left.
    connectDatabase();
    const QString saved = backup(QStringLiteral("saved.bak"));
    EXPECT_EQ(remaining(folder, killedBackup), QStringList());
    ASSERT_EQ(rt::sqlca().disconnect(), 0);
    EXPECT_EQ(inChild([&](rt::Transaction& t) {
                  rt::setRestoreCopyHook([](qint64 copied) {
                      if (copied > 0) ::raise(SIGKILL);
                      return true;
                  });
                  restoreFrom(t, saved);
              }),
              -1);
    QStringList killedRestore = QDir(dir()).entryList(hidden, QDir::Files | QDir::Hidden);
    EXPECT_FALSE(killedRestore.isEmpty());
    // The copy an upgrade keeps, of a restore killed while it upgraded.
    const pid_t gone = testing_support::startChild([] { return 0; });
    testing_support::waitChild(gone);
    killedRestore << QStringLiteral(".clubmain.db.part-%1-0123abcd.v1.bak").arg(gone);
    {
        QFile upgradeCopy(path(killedRestore.back()));
        ASSERT_TRUE(upgradeCopy.open(QIODevice::WriteOnly));
    }

    // Names like ours that are not leftovers stay: one of a process still
    // running, others that are not our pattern.
    const QString running = path(QStringLiteral(".clubmain.db.part-%1-0123abcd").arg(::getpid()));
    const QStringList others = {running, path(QStringLiteral(".notes.part-1")),
                                path(QStringLiteral("clubmain.db.part-1-0123abcd")),
                                folder + QStringLiteral("/.a.bak.part-x-0123abcd")};
    for (const QString& f : others) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // A database an earlier version left readable by others is the owner's
    // alone again, with its log files.
    for (const char* suffix : {"", "-wal", "-shm"}) ::chmod(QFile::encodeName(live + suffix).constData(), 0644);
    connectDatabase(); // as the program starts
    for (const char* suffix : {"", "-wal", "-shm"}) EXPECT_EQ(modeOf(live + suffix), 0600) << suffix;
    EXPECT_EQ(remaining(dir(), killedRestore), QStringList());
    backup(QStringLiteral("backups/b.bak"));
    for (const QString& f : others) EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
    EXPECT_EQ(liveRows().size(), rows);
}

namespace {

// Runs sql on file through a connection of the test's own, with the named
// index hidden from the engine: the index keeps its entries while the rows
// change, as in a backup whose index no longer matches its table.
void changeBehindIndex(const QString& file, const char* index, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT tbl_name, rootpage, sql FROM sqlite_master WHERE name = ?", -1, &st, nullptr),
              SQLITE_OK);
    sqlite3_bind_text(st, 1, index, -1, SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    const QByteArray table(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    const qint64 root = sqlite3_column_int64(st, 1);
    const QByteArray create(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    const QByteArray hide = "PRAGMA writable_schema=ON; DELETE FROM sqlite_master WHERE name = '" + QByteArray(index) + "'";
    writeDb(file, hide.constData());
    writeDb(file, sql);
    QByteArray back = "PRAGMA writable_schema=ON; INSERT INTO sqlite_master VALUES ('index', '" + QByteArray(index) + "', '"
        + table + "', " + QByteArray::number(root) + ", '" + create + "')";
    writeDb(file, back.constData());
}

// Points the member-card key's index at an empty one, then runs sql.
void emptyCardKeyIndex(const QString& file, const char* sql)
{
    writeDb(file, "CREATE TABLE scratch (x TEXT PRIMARY KEY)");
    const QString empty = valueIn(file, "SELECT rootpage FROM sqlite_master WHERE name = 'sqlite_autoindex_scratch_1'");
    const QString key = valueIn(file, "SELECT rootpage FROM sqlite_master WHERE name = 'sqlite_autoindex_member_card_1'");
    // The two indexes change places; dropping the scratch table frees the
    // key's old pages.
    const QByteArray swap =
        QStringLiteral("PRAGMA writable_schema=ON;"
                       "UPDATE sqlite_master SET rootpage = %1 WHERE name = 'sqlite_autoindex_member_card_1';"
                       "UPDATE sqlite_master SET rootpage = %2 WHERE name = 'sqlite_autoindex_scratch_1';")
            .arg(empty, key)
            .toUtf8();
    writeDb(file, swap.constData());
    writeDb(file, "DROP TABLE scratch");
    if (*sql) writeDb(file, sql);
}

// The index made again from its stored text as change gives it, with rows
// then added, and its stored text put back: entries the engine's quick
// check passes that the index as the schema names it would never hold.
void indexMadeAs(const QString& file, const char* index, const std::function<QString(QString)>& change, const char* rows)
{
    const QString create = valueIn(
        file,
        QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1'").arg(QLatin1String(index)).toUtf8().constData());
    writeDb(file, (QStringLiteral("DROP INDEX %1; ").arg(QLatin1String(index)) + change(create)).toUtf8().constData());
    if (*rows) writeDb(file, rows);
    writeDb(file,
            QStringLiteral("PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql = '%1' WHERE name = '%2'")
                .arg(create, QLatin1String(index))
                .toUtf8()
                .constData());
    EXPECT_EQ(valueIn(file, "PRAGMA quick_check"), QStringLiteral("ok"));
}

// Every row of the tables a damaged backup touches, in rowid order, each as
// the engine quotes its values: what a restore must keep or put in whole.
QStringList rowsOf(const QString& file)
{
    QStringList rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return rows;
    for (const char* table : {"member_card", "card_money", "sale_header", "sale_line", "operation_log"}) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, (QByteArray("SELECT * FROM ") + table + " NOT INDEXED ORDER BY rowid").constData(), -1, &st,
                           nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            QString row = QString::fromUtf8(table);
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                row += QLatin1Char('|') + QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
            rows << row;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return rows;
}

// Five sale lines of two consumptions, for damage in the sales.
void addSales(const QString& file)
{
    writeDb(file,
            "INSERT INTO sale_header (id, bianhao, riqi, jine) VALUES ('h1', '10000001', '2026-12-20 10:00:00', 300), "
            "('h2', '10000002', '2026-12-21 11:00:00', 200);"
            "INSERT INTO sale_line (id, id_2, b_3, bianhao, name, jia, shu, jine) VALUES "
            "('l1', 'h1', '2026-12-20 10:00:00', 'G000', '毛巾', 100, 1, 100), "
            "('l2', 'h1', '2026-12-20 10:00:00', 'G000', '毛巾', 100, 1, 100), "
            "('l3', 'h1', '2026-12-20 10:00:00', 'G001', '果汁', 100, 1, 100), "
            "('l4', 'h2', '2026-12-21 11:00:00', 'G000', '毛巾', 100, 1, 100), "
            "('l5', 'h2', '2026-12-21 11:00:00', 'G001', '果汁', 100, 1, 100)");
}

class RestoreSoundness : public DatabaseFiles {
protected:
    void SetUp() override
    {
        DatabaseFiles::SetUp();
        rt::Transaction& t = rt::sqlca();
        for (const auto& [card, name] : {std::pair{"10000001", "张三"}, {"10000002", "李四"}, {"10000003", "王五"}})
            ASSERT_EQ(t.exec(QStringLiteral("INSERT INTO member_card (会员卡号, 会员姓名, 卡余额) VALUES (?, ?, 10000)"),
                             {card, name}),
                      0);
        for (int i = 0; i < 600; ++i)
            ASSERT_EQ(t.exec(QStringLiteral("INSERT INTO card_money (会员卡号, kind, amount, booked_at, operator_name) "
                                            "VALUES (?, '存款', ?, ?, 'sys')"),
                             {i % 3 == 0 ? "10000001" : "10000002", 1000 + i,
                              QStringLiteral("2026-12-%1 10:00:00").arg(1 + i % 28, 2, 10, QLatin1Char('0'))}),
                      0);
        ASSERT_EQ(t.commit(), 0);
    }
    // The live file agrees with itself, and the indexes find what a scan does.
    void expectSoundLive()
    {
        EXPECT_EQ(valueIn(live, "PRAGMA integrity_check"), QStringLiteral("ok"));
        EXPECT_EQ(one(QStringLiteral("SELECT group_concat(会员卡号) FROM member_card INDEXED BY member_card_name "
                                     "WHERE 会员姓名 = '张三'")),
                  one(QStringLiteral("SELECT group_concat(会员卡号) FROM member_card NOT INDEXED WHERE 会员姓名 = '张三'")));
        EXPECT_EQ(one(QStringLiteral("SELECT count(*) || '/' || total(amount) FROM card_money INDEXED BY card_money_card "
                                     "WHERE 会员卡号 = '10000001'")),
                  one(QStringLiteral("SELECT count(*) || '/' || total(amount) FROM card_money NOT INDEXED "
                                     "WHERE 会员卡号 = '10000001'")));
    }
};

} // namespace

// A backup whose indexes lack rows their tables hold, or hold the right
// entries out of order, is put into service with indexes rebuilt from the
// rows; one whose indexes list rows the table no longer holds (rows lost),
// or other values than a row holds (a row changed behind its index), is
// damaged and refused, naming the table and how many rows, as is one whose
// rows break a unique key; values of a type the schema does not keep are
// refused by table and column. Every refusal leaves the live data as they
// were, row by row; a restore puts in the backup's rows, row by row.
TEST_F(RestoreSoundness, IndexesThatLackRowsAreRebuiltAndLostRowsRefused)
{
    struct Case {
        const char* name;
        std::function<void(const QString&)> spoil;
        const char* refusal; // empty: restored
        const char* check;   // a query on the restored data and its answer
        const char* answer;
        QStringList rebuilt = {}; // the tables the restore says it rebuilt the indexes of
    };
    const Case cases[] = {
        {"top-ups lost while the card index kept their entries",
         [](const QString& f) {
             changeBehindIndex(f, "card_money_card", "DELETE FROM card_money WHERE money_id IN (5, 6, 7)");
         },
         "数据库文件已损坏（会员存取款记录的索引中有 3 行在表中已不存在，这些行已丢失）：", nullptr, nullptr},
        {"sale lines lost while the consumption index kept their entries",
         [](const QString& f) {
             addSales(f);
             changeBehindIndex(f, "sale_line_header", "DELETE FROM sale_line WHERE id IN ('l2', 'l5')");
         },
         "数据库文件已损坏（商品销售明细的索引中有 2 行在表中已不存在，这些行已丢失）：", nullptr, nullptr},
        {"a sale line's goods code changed behind its index",
         [](const QString& f) {
             addSales(f);
             changeBehindIndex(f, "sale_line_goods", "UPDATE sale_line SET bianhao = 'G900' WHERE id = 'l1'");
         },
         "数据库文件已损坏（商品销售明细中有 1 行的值与其索引中的不同）：", nullptr, nullptr},
        {"names swapped behind their index",
         [](const QString& f) {
             changeBehindIndex(f, "member_card_name",
                               "UPDATE member_card SET 会员姓名 = CASE 会员卡号 WHEN '10000001' THEN '李四' ELSE '张三' END "
                               "WHERE 会员卡号 IN ('10000001', '10000002')");
         },
         "数据库文件已损坏（会员卡资料中有 2 行的值与其索引中的不同）：", nullptr, nullptr},
        {"money rows moved to another card behind their index, and three lost",
         [](const QString& f) {
             changeBehindIndex(f, "card_money_card",
                               "UPDATE card_money SET 会员卡号 = '10000003' WHERE 会员卡号 = '10000002';"
                               "DELETE FROM card_money WHERE money_id IN (1, 4, 5)");
         },
         "数据库文件已损坏（会员存取款记录的索引中有 3 行在表中已不存在，这些行已丢失；会员存取款记录中有 399 行的值与其"
         "索引中的不同）：",
         nullptr, nullptr},
        {"top-ups booked while the card index was hidden",
         [](const QString& f) {
             changeBehindIndex(f, "card_money_card",
                               "INSERT INTO card_money (会员卡号, kind, amount, booked_at, operator_name) VALUES "
                               "('10000003', '存款', 500, '2026-12-24 09:00:00', 'sys'), "
                               "('10000003', '存款', 700, '2026-12-24 09:05:00', 'sys')");
         },
         "",
         "SELECT count(*) || '/' || total(amount) FROM card_money INDEXED BY card_money_card WHERE 会员卡号 = '10000003'",
         "2/1200.0",
         {QStringLiteral("card_money")}},
        {"the card key's index emptied",
         [](const QString& f) { emptyCardKeyIndex(f, ""); },
         "",
         "SELECT 会员姓名 FROM member_card WHERE 会员卡号 = '10000003'",
         "王五",
         {QStringLiteral("member_card")}},
        {"a card issued twice while its key's index was empty",
         [](const QString& f) {
             emptyCardKeyIndex(f, "INSERT INTO member_card (会员卡号, 会员姓名) VALUES ('10000001', '重复')");
         },
         "数据库文件中有重复的关键字", nullptr, nullptr},
        // The same entries as the rows call for, so only their order or a
        // key found twice tells.
        {"a name index whose entries run the other way",
         [](const QString& f) {
             indexMadeAs(
                 f, "member_card_name", [](QString sql) { return sql.replace(QLatin1Char(')'), QLatin1String(" DESC)")); },
                 "");
         },
         "",
         "SELECT count(*) FROM member_card WHERE 会员姓名 = '张三'",
         "1",
         {QStringLiteral("member_card")}},
        {"a unique index holding a key twice",
         [](const QString& f) {
             indexMadeAs(
                 f, "body_test_member_time", [](QString sql) { return sql.remove(QLatin1String("UNIQUE ")); },
                 "INSERT INTO body_test (id, 会员号, 测试时间) VALUES ('t1', 'M9', '2026-03-05 10:00:00'), "
                 "('t2', 'M9', '2026-03-05 10:00:00')");
         },
         "数据库文件中有重复的关键字", nullptr, nullptr},
        {"a balance held as text",
         [](const QString& f) { writeDb(f, "UPDATE member_card SET 卡余额 = 'lots' WHERE 会员卡号 = '10000002'"); },
         "不是本系统的数据：会员卡资料的 卡余额 列", nullptr, nullptr},
        {"an amount with a fraction of a fen",
         [](const QString& f) { writeDb(f, "UPDATE card_money SET amount = 1000.5 WHERE money_id = 7"); },
         "不是本系统的数据：会员存取款记录的 amount 列", nullptr, nullptr},
        // past the rule with the rule switched off: no damaged file
        {"an amount outside its column's rule",
         [](const QString& f) {
             writeDb(f, "PRAGMA ignore_check_constraints = ON; UPDATE card_money SET amount = -5 WHERE money_id = 7");
         },
         "不是本系统的数据：会员存取款记录中有不合其 CHECK 规则的值", nullptr, nullptr},
        {"a balance below zero",
         [](const QString& f) { writeDb(f, "UPDATE member_card SET 卡余额 = -5000 WHERE 会员卡号 = '10000002'"); },
         "不是本系统的数据：会员卡资料的 卡余额 列中有负数（会员卡号 10000002：-50.00）。", nullptr, nullptr},
        {"points below zero",
         [](const QString& f) { writeDb(f, "UPDATE member_card SET 卡积分 = -300 WHERE 会员卡号 = '10000003'"); },
         "不是本系统的数据：会员卡资料的 卡积分 列中有负数（会员卡号 10000003：-3.00）。", nullptr, nullptr},
        // a card type's uses typed below zero go onto the cards issued with it
        {"uses below zero",
         [](const QString& f) { writeDb(f, "UPDATE member_card SET 卡有效次数 = -3 WHERE 会员卡号 = '10000001'"); }, "",
         "SELECT 卡有效次数 FROM member_card WHERE 会员卡号 = '10000001'", "-3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = backup(QStringLiteral("spoilt.bak"));
        c.spoil(file);
        addRows(QStringLiteral("恢复前"), 1);
        const QStringList before = rowsOf(live);
        const QStringList backedUp = rowsOf(file);
        const FileOutcome r = restoreFrom(rt::sqlca(), file);
        if (*c.refusal) {
            EXPECT_FALSE(r.ok);
            EXPECT_TRUE(r.reason.startsWith(QString::fromUtf8(c.refusal))) << r.reason.toStdString();
            EXPECT_EQ(rowsOf(live), before);
        } else {
            ASSERT_TRUE(r.ok) << r.reason.toStdString();
            EXPECT_EQ(one(QString::fromUtf8(c.check)), QString::fromUtf8(c.answer));
            EXPECT_EQ(r.rebuilt, c.rebuilt);
            EXPECT_EQ(rowsOf(live), backedUp);
        }
        EXPECT_TRUE(rt::sqlca().isConnected());
        expectSoundLive();
        expectNoLeftovers();
        QFile::remove(file);
    }
}

// The start's reading of the live database's indexes while another desk
// books and takes back top-ups all along: its reads, each short, see the
// file in different states, and the second reading of what differs tells
// that from a fault: nothing is found, nothing is built again, and the
// other desk's every booking stands.
TEST_F(RestoreSoundness, TheLiveIndexesAreReadInShortReadsWhileAnotherDeskWrites)
{
    std::atomic<bool> stop{false};
    std::atomic<int> booked{0};
    std::thread desk([&] {
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(live).constData(), &db);
        sqlite3_busy_timeout(db, 10000);
        sqlite3_exec(db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
        while (!stop)
            if (sqlite3_exec(db,
                             "INSERT INTO card_money (会员卡号, kind, amount, booked_at, operator_name) "
                             "VALUES ('10000003', '存款', 100, '2026-12-24 10:00:00', 'sys');"
                             "DELETE FROM card_money WHERE money_id = (SELECT min(money_id) FROM card_money "
                             "WHERE 会员卡号 = '10000003')",
                             nullptr, nullptr, nullptr)
                == SQLITE_OK)
                ++booked;
        sqlite3_close(db);
    });
    for (int i = 0; i < 10; ++i) {
        const rt::LiveIndexes found = rt::checkLiveIndexes(live);
        EXPECT_EQ(found.lacking, QStringList());
        EXPECT_EQ(found.damage, QString());
    }
    stop = true;
    desk.join();
    EXPECT_GT(booked, 0);
    expectSoundLive();
}

// Disk rot: single bits flipped in the row data of money pages. Each backup
// is either refused, leaving the live data, or restored sound.
TEST_F(RestoreSoundness, FlippedBitsInRowDataNeverLeaveABrokenLiveFile)
{
    const QString clean = backup(QStringLiteral("clean.bak"));
    const qint64 pageSize = valueIn(clean, "PRAGMA page_size").toLongLong();
    std::vector<qint64> pages;
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(clean).constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db,
                               "SELECT pageno FROM dbstat WHERE name IN ('card_money', 'member_card') "
                               "AND pagetype = 'leaf'",
                               -1, &st, nullptr)
            != SQLITE_OK) {
            sqlite3_close(db);
            GTEST_SKIP() << "the engine here has no dbstat table";
        }
        while (sqlite3_step(st) == SQLITE_ROW) pages.push_back(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    ASSERT_GE(pages.size(), 2u);
    quint32 seed = 20261217;
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    int restored = 0;
    for (int i = 0; i < 15; ++i) {
        const QString file = path(QStringLiteral("flip.bak"));
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(clean, file));
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const qint64 page = pages[next() % pages.size()];
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek((page - 1) * pageSize));
        QByteArray bytes = f.read(pageSize);
        // The cells sit from the content start in the page's header to its end.
        const int header = page == 1 ? 100 : 0;
        const int start = (quint8(bytes[header + 5]) << 8) | quint8(bytes[header + 6]);
        ASSERT_GT(start, 0);
        const int at = start + int(next() % quint32(pageSize - start));
        bytes[at] = char(bytes[at] ^ (1 << (next() % 8)));
        ASSERT_TRUE(f.seek((page - 1) * pageSize));
        ASSERT_EQ(f.write(bytes), pageSize);
        f.close();

        const Rows before = liveRows();
        const FileOutcome r = restoreFrom(rt::sqlca(), file);
        SCOPED_TRACE(QStringLiteral("page %1 byte %2: %3")
                         .arg(page)
                         .arg(at)
                         .arg(r.ok ? QStringLiteral("restored") : r.reason)
                         .toStdString());
        if (r.ok)
            ++restored;
        else
            EXPECT_EQ(liveRows(), before);
        EXPECT_EQ(valueIn(live, "PRAGMA integrity_check"), QStringLiteral("ok"));
        expectNoLeftovers();
    }
    // Some flips only change a value; those are restored, with indexes that
    // follow the values.
    EXPECT_GT(restored, 0);
}

// A refused restore leaves the work in progress as it found it: still
// uncommitted, and gone with a rollback.
TEST_F(DatabaseFiles, ARefusedRestoreCommitsNothing)
{
    writeDb(path(QStringLiteral("other.db")), "CREATE TABLE t (a); INSERT INTO t VALUES (1)");
    const QString saved = backup(QStringLiteral("saved.bak"));
    writeDb(saved, "INSERT INTO member_card (会员卡号, 卡余额) VALUES ('10000009', 'lots')");
    for (const QString& source : {path(QStringLiteral("other.db")), saved}) {
        SCOPED_TRACE(source.toStdString());
        rt::Transaction& t = rt::sqlca();
        const Rows before = liveRows();
        ASSERT_EQ(t.exec(QStringLiteral("INSERT INTO operation_log (operator_name, operation) VALUES ('t', '未提交')")), 0);
        EXPECT_FALSE(restoreFrom(t, source).ok);
        rt::Row row;
        ASSERT_EQ(t.selectInto(QStringLiteral("SELECT count(*) FROM operation_log WHERE operation = '未提交'"), {}, row), 0);
        EXPECT_EQ(row.i64(0), 1);
        // not committed: another connection does not see it
        EXPECT_EQ(valueIn(live, "SELECT count(*) FROM operation_log WHERE operation = '未提交'"), QStringLiteral("0"));
        ASSERT_EQ(t.rollback(), 0);
        EXPECT_EQ(liveRows(), before);
    }
}

namespace {

QByteArray digestOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A copy of from as a writer leaves it that dies before its COMMIT of
// changes: their pages in file, the pages they replaced in file's journal.
// Each change goes into the file before the next, so the journal holds one
// segment for each.
void leaveHotJournal(const QString& from, const QString& file,
                     const std::vector<const char*>& changes = {"UPDATE operation_log SET operation = '未提交'"})
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(from).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=DELETE; BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
    for (const char* change : changes) {
        ASSERT_EQ(sqlite3_exec(db, change, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        // every changed page into the file, the transaction still open
        ASSERT_EQ(sqlite3_db_cacheflush(db), SQLITE_OK);
    }
    EXPECT_TRUE(QFile::copy(from, file));
    EXPECT_TRUE(QFile::copy(from + QStringLiteral("-journal"), file + QStringLiteral("-journal")));
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// A copy of from with committed rows still in its -wal (none of them
// checkpointed into the file).
void leaveCommittedWal(const QString& file)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                           "INSERT INTO operation_log (operator_name, operation) VALUES ('t', '已提交')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

// Makes table in file anew from its statement with before replaced by
// after, with its rows and indexes.
void remakeTable(const QString& file, const QString& table, const QString& before, const QString& after)
{
    const QByteArray name = table.toUtf8();
    QString create = valueIn(file, ("SELECT sql FROM sqlite_master WHERE name = '" + name + "'").constData());
    ASSERT_TRUE(create.contains(before)) << create.toStdString();
    const QString indexes =
        valueIn(file,
                ("SELECT ifnull(group_concat(sql, ';'), '') FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                 "AND tbl_name = '"
                 + name + "'")
                    .constData());
    const QString script = QStringLiteral("BEGIN; ALTER TABLE %1 RENAME TO old_%1; %2; INSERT INTO %1 SELECT * FROM old_%1; "
                                          "DROP TABLE old_%1; %3; COMMIT")
                               .arg(table, create.replace(before, after), indexes);
    writeDb(file, script.toUtf8().constData());
}

} // namespace

// What goes into service is what the backup committed, in the program's own
// schema: a backup with a journal a dead writer left beside it is refused,
// log files beside the file a link leads to are found there, and a schema
// that differs is refused naming its first difference. Only a missing index
// or trigger is made instead. The backup and its log files stay as they were.
TEST_F(DatabaseFiles, RestoreTakesOnlyWhatWasCommittedInTheProgramsSchema)
{
    const Rows committed = liveRows();
    const QString plain = backup(QStringLiteral("plain.bak"));
    const QString hot = path(QStringLiteral("hot.bak"));
    leaveHotJournal(backup(QStringLiteral("writer.bak")), hot);
    // the fault shows without the journal: the file itself holds the change
    ASSERT_EQ(valueIn(hot, "SELECT count(*) FROM operation_log WHERE operation = '未提交'", true), QStringLiteral("50"));
    QFile::link(hot, path(QStringLiteral("hot-link.bak")));
    const QString wal = backup(QStringLiteral("wal.db"));
    leaveCommittedWal(wal);
    ASSERT_GT(QFileInfo(wal + QStringLiteral("-wal")).size(), 0);
    QFile::link(wal, path(QStringLiteral("wal-link.bak")));

    const auto variant = [&](const char* name, const std::function<void(const QString&)>& change) {
        const QString file = path(QString::fromLatin1(name));
        EXPECT_TRUE(QFile::copy(plain, file));
        change(file);
        return file;
    };
    const QString withoutIndexes = variant("no-index.bak", [](const QString& f) {
        writeDb(f, "DROP INDEX entry_log_open_tag; DROP INDEX card_money_card; DROP TRIGGER visitor_date_insert");
    });

    const auto remade = [&](const char* name, const char* table, const char* before, const char* after) {
        return variant(name, [=](const QString& f) {
            remakeTable(f, QString::fromUtf8(table), QString::fromUtf8(before), QString::fromUtf8(after));
        });
    };
    // two cards with one number, which the key would have refused
    const QString withoutKey = remade("no-key.bak", "member_card", "TEXT NOT NULL PRIMARY KEY", "TEXT NOT NULL");
    writeDb(withoutKey, "INSERT INTO member_card (会员卡号) VALUES ('10000001'), ('10000001')");

    struct Case {
        QString source;
        QString reason; // empty: restored
    };
    const QString differs = QStringLiteral("备份文件的数据库结构与本程序的不同：");
    const QString hotJournal = QStringLiteral("备份文件旁有日志文件（%1-journal）：备份文件是在数据库正被修改时复制的，"
                                              "不能确认其中的数据完整，请选用其他备份。")
                                   .arg(QFileInfo(hot).canonicalFilePath());
    const Case cases[] = {
        {hot, hotJournal},
        {path(QStringLiteral("hot-link.bak")), hotJournal},
        {withoutIndexes, {}},
        {path(QStringLiteral("wal-link.bak")),
         QStringLiteral("备份文件旁有未写入的日志文件（%1-wal），不能恢复。").arg(QFileInfo(wal).canonicalFilePath())},
        {remade("renamed.bak", "card_money", "operator_name   TEXT NOT NULL", "opepator_name   TEXT NOT NULL"),
         differs + QStringLiteral("会员存取款记录（表 card_money）缺少列 operator_name。")},
        {remade("type.bak", "card_money", "amount          INTEGER NOT NULL", "amount          INTEGER JOT NULL"),
         differs + QStringLiteral("会员存取款记录（表 card_money）的列 amount 的类型是“INTEGER JOT”，应为“INTEGER”。")},
        {withoutKey, differs + QStringLiteral("会员卡资料（表 member_card）的主键与本程序的不同（列 会员卡号）。")},
        {remade("check.bak", "card_money", "CHECK (amount > 0)", "CHECK (amount > -1)"),
         differs + QStringLiteral("会员存取款记录（表 card_money）的约束（CHECK 等）与本程序的不同。")},
        {variant("unique.bak",
                 [](const QString& f) {
                     writeDb(f, "DROP INDEX goods_name; CREATE UNIQUE INDEX goods_name ON goods (商品名称)");
                 }),
         differs + QStringLiteral("索引 goods_name 与本程序的不同。")},
        {variant("trigger.bak",
                 [](const QString& f) {
                     writeDb(f,
                             "CREATE TRIGGER zero_balance AFTER UPDATE ON member_card BEGIN "
                             "UPDATE member_card SET 卡余额 = 0 WHERE 会员卡号 = new.会员卡号; END");
                 }),
         differs + QStringLiteral("有本程序没有的触发器 zero_balance。")},
        {variant("changed-trigger.bak",
                 [](const QString& f) {
                     writeDb(f,
                             "DROP TRIGGER visitor_date_insert; CREATE TRIGGER visitor_date_insert BEFORE INSERT ON "
                             "visitor BEGIN SELECT 1; END");
                 }),
         differs + QStringLiteral("触发器 visitor_date_insert 与本程序的不同。")},
        {variant("view.bak", [](const QString& f) { writeDb(f, "CREATE VIEW cards AS SELECT * FROM member_card"); }),
         differs + QStringLiteral("有本程序没有的视图 cards。")},
    };
    addRows(QStringLiteral("之后"), 2); // what a restore takes away
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        const QString real = QFileInfo(c.source).canonicalFilePath();
        std::vector<QByteArray> files;
        for (const char* suffix : {"", "-journal", "-wal"}) files.push_back(digestOf(real + suffix));
        const Rows before = liveRows();
        const FileOutcome r = restoreFrom(rt::sqlca(), c.source);
        EXPECT_EQ(r.ok, c.reason.isEmpty()) << r.reason.toStdString();
        EXPECT_EQ(r.reason, c.reason);
        EXPECT_TRUE(rt::sqlca().isConnected());
        EXPECT_EQ(liveRows(), r.ok ? committed : before);
        std::vector<QByteArray> after;
        for (const char* suffix : {"", "-journal", "-wal"}) after.push_back(digestOf(real + suffix));
        EXPECT_EQ(after, files);
        expectNoLeftovers();
        if (!r.ok) continue;
        EXPECT_EQ(valueIn(live, "PRAGMA integrity_check"), QStringLiteral("ok"));
        EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN ('entry_log_open_tag', "
                                     "'card_money_card', 'visitor_date_insert')")),
                  QStringLiteral("3"));
        addRows(QStringLiteral("之后"), 2);
    }
}

// A backup of every earlier version passes the check once its upgrade steps
// have run: the program's schema is what the steps write.
TEST_F(DatabaseFiles, BackupsOfEveryEarlierVersionAreRestored)
{
    const QString folder = path(QStringLiteral("old"));
    QDir().mkpath(folder);
    for (int version = 1; version < rt::schemaVersion(); ++version) {
        SCOPED_TRACE(version);
        const QString file = folder + QStringLiteral("/v%1.bak").arg(version);
        sqlite3* db = olderFile(file, version);
        ASSERT_TRUE(db);
        sqlite3_close(db);
        const FileOutcome r = restoreFrom(rt::sqlca(), file);
        EXPECT_TRUE(r.ok) << r.reason.toStdString();
    }
    expectNoLeftovers();
}

// A backup onto a disk that fills is told in the program's words, and
// leaves nothing there.
TEST_F(DatabaseFiles, ABackupOntoAFullDiskSaysSo)
{
    addRows(QStringLiteral("多"), 2000);
    const QString small = path(QStringLiteral("small"));
    QDir().mkpath(small);
    const qint64 liveSize = QFileInfo(live).size() + QFileInfo(live + QStringLiteral("-wal")).size();
    ASSERT_EQ(rt::sqlca().disconnect(), 0);
    const int rc = testing_support::runInChild([&] {
        if (::unshare(CLONE_NEWNS) != 0) return 77;
        const QByteArray options = "size=" + QByteArray::number(liveSize / 2);
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, options.constData()) != 0)
            return 77;
        rt::Transaction t(QStringLiteral("desk"));
        t.DBMS = QStringLiteral("sqlite");
        t.Database = live;
        if (t.connect() != 0) return 2;
        const FileOutcome r = backUpTo(t, small + QStringLiteral("/a.bak"));
        if (r.ok) return 3;
        // The room it takes, the live file's pages, and what is free: part
        // of a megabyte is less than one, never none.
        static const QRegularExpression said(QStringLiteral("^数据库备份未成功：磁盘空间不足：备份需要 .* 上约 ([0-9]+) MB "
                                                            "的空闲空间，现在只有( ([0-9]+) MB|不到 1 MB)。$"));
        const QRegularExpressionMatch m = said.match(r.reason);
        std::fprintf(stderr, "%s\n", qPrintable(r.reason));
        if (!m.hasMatch()) return 4;
        const qint64 free = QStorageInfo(small).bytesAvailable();
        if (m.captured(1).toLongLong() < QFileInfo(live).size() >> 20 || m.captured(1).toLongLong() > (liveSize >> 20) + 2
            || (free < (1 << 20) ? m.captured(2) != QStringLiteral("不到 1 MB") : m.captured(3).toLongLong() != free >> 20))
            return 6;
        return QDir(small).entryList(QDir::Files | QDir::Hidden).isEmpty() ? 0 : 5;
    });
    connectDatabase();
    if (rc == 77) GTEST_SKIP() << "no private tmpfs mount here";
    EXPECT_EQ(rc, 0);
}

namespace {

// The log rows of a database as a start finds them: through a connection of
// the program's own, which must open.
Rows rowsAtStart(rt::Transaction& t, const QString& file)
{
    t.DBMS = QStringLiteral("sqlite");
    t.Database = file;
    Rows rows;
    if (t.connect() != 0) {
        ADD_FAILURE() << t.SQLErrText.toStdString();
        return rows;
    }
    rt::Cursor c = t.declare(QStringLiteral("SELECT log_id, operation FROM operation_log ORDER BY log_id"));
    c.open();
    rt::Row r;
    while (c.fetch(r) == 0) rows.emplace_back(r.i64(0), r.str(1));
    c.close();
    rt::Row check;
    EXPECT_EQ(t.selectInto(QStringLiteral("PRAGMA integrity_check"), {}, check), 0);
    EXPECT_EQ(check.size() ? check.str(0) : QString(), QStringLiteral("ok"));
    t.commit();
    return rows;
}

} // namespace

// A restore killed at any moment of its work, then a start: the database
// opens, holding the data in use before it or the restored data, whole.
// Another desk started while the restore writes the new data into the file
// opens too, on the restored data.
TEST_F(DatabaseFiles, AStartAfterARestoreKilledAtAnyMoment)
{
    addRows(QStringLiteral("多"), 3000);
    const QString saved = backup(QStringLiteral("saved.bak"));
    // Its pages laid out anew: the schema's own pages differ from the live
    // file's, as a backup's do after a while.
    writeDb(saved, "VACUUM");
    const Rows restored = liveRows();
    addRows(QStringLiteral("新"), 500);
    const Rows inUse = liveRows();
    const QString base = backup(QStringLiteral("base.bak"));
    ASSERT_EQ(rt::sqlca().disconnect(), 0); // no connection of the parent crosses the fork

    enum Stop { InItsCopy, InTheLog, Committed, InCheckpoint, HeldInCheckpoint, BeforeConnect };
    struct Case {
        const char* name;
        Stop stop;
        bool restoredData;
    };
    const Case cases[] = {
        {"its copy beside the live file", InItsCopy, false},
        {"the new data going into the log", InTheLog, false},
        {"committed, before the checkpoint", Committed, true},
        {"in the checkpoint", InCheckpoint, true},
        {"held in the checkpoint while another desk starts", HeldInCheckpoint, true},
        {"in the file, before it connects", BeforeConnect, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = path(QStringLiteral("run-%1").arg(int(c.stop)));
        QDir().mkpath(folder);
        const QString file = folder + QStringLiteral("/clubmain.db");
        ASSERT_TRUE(QFile::copy(base, file));
        int held[2] = {-1, -1};
        ASSERT_EQ(::pipe(held), 0);
        const pid_t child = testing_support::startChild([&] {
            rt::Transaction t(QStringLiteral("desk"));
            t.DBMS = QStringLiteral("sqlite");
            t.Database = file;
            if (t.connect() != 0) return 2;
            const auto kill = [] { ::raise(SIGKILL); };
            switch (c.stop) {
            case InItsCopy:
                rt::setRestoreCopyHook([](qint64) {
                    ::raise(SIGKILL);
                    return true;
                });
                break;
            case InTheLog: testing_support::stopAtWrite(file + QStringLiteral("-wal"), 3, kill); break;
            case Committed: testing_support::stopAtWrite(file, 1, kill); break;
            case InCheckpoint: testing_support::stopAtWrite(file, 3, kill); break;
            case HeldInCheckpoint:
                testing_support::stopAtWrite(file, 3, [&] {
                    const char ready = 1;
                    if (::write(held[1], &ready, 1) == 1) ::pause();
                    ::raise(SIGKILL);
                });
                break;
            case BeforeConnect:
                rt::setRestoreConnectHook([] {
                    ::raise(SIGKILL);
                    return true;
                });
                break;
            }
            restoreFrom(t, saved);
            return 0; // not reached
        });
        ::close(held[1]);
        if (c.stop == HeldInCheckpoint) {
            pollfd ready{held[0], POLLIN, 0};
            ASSERT_EQ(::poll(&ready, 1, 60000), 1);
            rt::Transaction other(QStringLiteral("other desk"));
            EXPECT_EQ(rowsAtStart(other, file), restored);
            ::kill(child, SIGKILL);
        }
        ::close(held[0]);
        ASSERT_EQ(testing_support::waitChild(child), -1);

        rt::Transaction start(QStringLiteral("start"));
        EXPECT_EQ(rowsAtStart(start, file), c.restoredData ? restored : inUse);
        EXPECT_EQ(start.exec(QStringLiteral("INSERT INTO operation_log (operator_name, operation) VALUES ('t', '之后')")),
                  0);
        EXPECT_EQ(start.commit(), 0);
    }
    connectDatabase();
}

// Another desk holding a write: the restore is refused in the program's
// words before any window of the operator's closes, and goes ahead once
// the desk's work has ended.
TEST_F(DatabaseFiles, ARestoreWhileAnotherDeskWritesClosesNothing)
{
    const QString saved = backup(QStringLiteral("saved.bak"));
    const Rows atBackup = liveRows();
    addRows(QStringLiteral("新"), 3);
    const Rows before = liveRows();

    QProcess desk;
    desk.start(QStringLiteral(CLUBMAIN_SQLITE3), {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), live});
    ASSERT_TRUE(desk.waitForStarted());
    const auto ask = [&](const QString& sql) {
        desk.write((sql + QStringLiteral(";\n")).toUtf8());
        QByteArray line;
        while (!line.endsWith('\n') && desk.waitForReadyRead(10000)) line += desk.readLine();
        return QString::fromUtf8(line).trimmed();
    };
    EXPECT_EQ(ask(QStringLiteral("BEGIN IMMEDIATE; INSERT INTO operation_log (operator_name, operation) VALUES ('desk', "
                                 "'写'); SELECT changes()")),
              QStringLiteral("1"));
    int closing = 0;
    FileOutcome r = restoreFrom(rt::sqlca(), saved, [&] { return ++closing > 0; });
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.connected);
    EXPECT_EQ(closing, 0);
    EXPECT_EQ(r.reason, QStringLiteral("不能替换正在使用的数据库：数据库正被这台电脑上的其他程序使用，请稍后再试"));
    EXPECT_EQ(liveRows(), before);
    expectNoLeftovers();

    EXPECT_EQ(ask(QStringLiteral("COMMIT; SELECT 1")), QStringLiteral("1"));
    r = restoreFrom(rt::sqlca(), saved, [&] { return ++closing > 0; });
    EXPECT_TRUE(r.ok) << r.reason.toStdString();
    EXPECT_EQ(closing, 1);
    EXPECT_EQ(liveRows(), atBackup);
    desk.write(".quit\n");
    desk.closeWriteChannel();
    EXPECT_TRUE(desk.waitForFinished());
}

// A disk that fills while the restore copies the backup beside the live
// file is told in the program's words; the data in use stay.
TEST_F(DatabaseFiles, ARestoreOntoAFullDiskSaysSo)
{
    addRows(QStringLiteral("多"), 2000);
    const QString saved = backup(QStringLiteral("saved.bak"));
    const Rows before = liveRows();
    ASSERT_EQ(rt::sqlca().disconnect(), 0);
    const int rc = testing_support::runInChild(
        [&] {
            rt::Transaction t(QStringLiteral("desk"));
            const FileOutcome r = restoreInto(t, live, saved);
            if (r.ok || !r.connected) return 3;
            return r.reason == QStringLiteral("写入数据库文件时出错（磁盘空间不足）") ? 0 : 4;
        },
        long(QFileInfo(saved).size() / 2 + 7));
    EXPECT_EQ(rc, 0);
    connectDatabase();
    EXPECT_EQ(liveRows(), before);
    expectNoLeftovers();
}

// A backup onto a link that leads nowhere yet writes the file it names; the
// link stays a link.
TEST_F(DatabaseFiles, ABackupFollowsADanglingLink)
{
    QDir().mkpath(path(QStringLiteral("kept")));
    const QString link = path(QStringLiteral("latest.bak"));
    ASSERT_TRUE(QFile::link(QStringLiteral("kept/today.bak"), link));
    backup(QStringLiteral("latest.bak"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(logRowsOf(path(QStringLiteral("kept/today.bak"))), liveRows());
    EXPECT_EQ(modeOf(path(QStringLiteral("kept/today.bak"))), 0600);
}

namespace {

quint32 bigEndian32(const QByteArray& b, qint64 at)
{
    quint32 v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | quint8(b[at + i]);
    return v;
}

// Where the segments of a rollback journal start and their records end.
struct JournalLayout {
    qint64 sector = 0, page = 0;
    std::vector<qint64> headers;
    std::vector<std::vector<qint64>> recordEnds; // of each segment
};

JournalLayout layoutOf(const QByteArray& journal)
{
    static const QByteArray magic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    JournalLayout l;
    l.sector = bigEndian32(journal, 20);
    l.page = bigEndian32(journal, 24);
    for (qint64 h = 0; h + 28 <= journal.size() && journal.mid(h, 8) == magic;) {
        l.headers.push_back(h);
        std::vector<qint64> ends;
        qint64 at = h + l.sector;
        for (quint32 i = 0; i < bigEndian32(journal, h + 8); ++i) ends.push_back(at += l.page + 8);
        l.recordEnds.push_back(ends);
        h = ((at - 1) / l.sector + 1) * l.sector;
    }
    return l;
}

void writeBytes(const QString& file, const QByteArray& bytes)
{
    QFile::remove(file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

const char* const kCardMoney = "SELECT count(*) || '/' || sum(卡余额) FROM member_card";

// 300 cards committed at 1,000.00 each (a sum of 777.00 more keeps the
// size of each row, so the file without its journal still reads).
class CutJournals : public DatabaseFiles {
protected:
    void SetUp() override
    {
        DatabaseFiles::SetUp();
        rt::Transaction& t = rt::sqlca();
        ASSERT_EQ(t.exec(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 300) "
                                        "INSERT INTO member_card (会员卡号, 会员姓名, 卡余额) "
                                        "SELECT 20000000 + x, '会员' || x, 100000 FROM n")),
                  0);
        ASSERT_EQ(t.commit(), 0);
    }
};

} // namespace

// A writer died in the middle of adding 777.00 to every card and the file
// was copied with its journal. Nothing in a journal proves it whole: one cut
// where a segment ends reads as finished, and its checksum samples a page
// every 200 bytes. Whole, cut or broken, the backup is refused, the money
// never committed never reaches the live data, and the backup stays as it
// was. A journal the engine leaves (empty, or its header not yet written)
// is no writer's, and the file is restored.
TEST_F(CutJournals, ABackupWithAJournalOfADeadWriterIsRefused)
{
    const QString writer = backup(QStringLiteral("writer.bak"));
    const Rows atBackup = liveRows();
    const std::vector<std::vector<const char*>> writers = {
        {"UPDATE member_card SET 卡余额 = 卡余额 + 77700"},
        // in three parts, each into the file before the next: three segments
        {"UPDATE member_card SET 卡余额 = 卡余额 + 77700 WHERE 会员卡号 <= '20000100'",
         "UPDATE member_card SET 卡余额 = 卡余额 + 77700 WHERE 会员卡号 > '20000100' AND 会员卡号 <= '20000200'",
         "UPDATE member_card SET 卡余额 = 卡余额 + 77700 WHERE 会员卡号 > '20000200'"},
    };
    for (size_t w = 0; w < writers.size(); ++w) {
        SCOPED_TRACE(w);
        const QString hot = path(QStringLiteral("hot-%1.bak").arg(w));
        leaveHotJournal(writer, hot, writers[w]);
        ASSERT_EQ(valueIn(hot, kCardMoney, true), QStringLiteral("300/53310000"));
        const QByteArray whole = digestOf(hot + QStringLiteral("-journal"));
        const JournalLayout layout = layoutOf(whole);
        ASSERT_EQ(layout.headers.size(), writers[w].size());

        std::vector<QByteArray> journals{whole};
        for (size_t s = 0; s < layout.headers.size(); ++s) {
            journals.push_back(whole.left(layout.headers[s] + layout.sector));
            journals.push_back(whole.left(layout.recordEnds[s].back()));
            journals.push_back(whole.left(layout.recordEnds[s].front() - layout.page / 2));
        }
        QByteArray flipped = whole; // a byte the checksum does not count
        const qint64 uncounted = layout.sector + 4 + 1;
        flipped[uncounted] = char(flipped[uncounted] ^ 0x10);
        journals.push_back(flipped);

        const QByteArray backupBytes = digestOf(hot);
        for (const QByteArray& bytes : journals) {
            SCOPED_TRACE(bytes.size());
            writeBytes(hot + QStringLiteral("-journal"), bytes);
            addRows(QStringLiteral("恢复前"), 1);
            const Rows before = liveRows();
            const FileOutcome r = restoreFrom(rt::sqlca(), hot);
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.reason,
                      QStringLiteral("备份文件旁有日志文件（%1-journal）：备份文件是在数据库正被修改时复制的，"
                                     "不能确认其中的数据完整，请选用其他备份。")
                          .arg(QFileInfo(hot).canonicalFilePath()));
            EXPECT_TRUE(rt::sqlca().isConnected());
            EXPECT_EQ(one(QString::fromUtf8(kCardMoney)), QStringLiteral("300/30000000"));
            EXPECT_EQ(liveRows(), before);
            EXPECT_EQ(digestOf(hot), backupBytes);
            EXPECT_EQ(digestOf(hot + QStringLiteral("-journal")), bytes);
            expectNoLeftovers();
        }
    }
    for (const QByteArray& unused : {QByteArray(), QByteArray(4096, '\0')}) {
        SCOPED_TRACE(unused.size());
        writeBytes(writer + QStringLiteral("-journal"), unused);
        addRows(QStringLiteral("恢复前"), 1);
        const FileOutcome r = restoreFrom(rt::sqlca(), writer);
        EXPECT_TRUE(r.ok) << r.reason.toStdString();
        EXPECT_EQ(liveRows(), atBackup);
    }
}

// A log beside a backup is refused only when the engine would apply some of
// it: a committed frame of a valid chain. A log whose header, salts or
// checksums the engine does not take is left, and nothing of it restored.
TEST_F(DatabaseFiles, ALogBesideABackupIsRefusedOnlyWhenItHoldsACommit)
{
    const Rows committed = liveRows();
    const QString wal = path(QStringLiteral("wal.bak"));
    ASSERT_TRUE(QFile::copy(backup(QStringLiteral("plain.bak")), wal));
    leaveCommittedWal(wal);
    const QByteArray log = digestOf(wal + QStringLiteral("-wal"));
    const qint64 frame = 24 + bigEndian32(log, 8);
    const qint64 frames = (log.size() - 32) / frame;
    ASSERT_GE(frames, 1);
    const qint64 last = 32 + (frames - 1) * frame;
    ASSERT_NE(bigEndian32(log, last + 4), 0u); // the last frame commits
    const auto flipped = [&](qint64 at) {
        QByteArray b = log;
        b[at] = char(b[at] ^ 0x01);
        return b;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        bool refused;
    };
    const Case cases[] = {
        {"a committed frame", log, true},
        {"the header's checksum fails", flipped(24), false},
        {"the first frame's salt is not the header's", flipped(32 + 8), false},
        {"the commit frame's page fails its checksum", flipped(last + 24 + 100), false},
        {"the commit frame cut short", log.left(log.size() - 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(wal + QStringLiteral("-wal"), c.bytes);
        addRows(QStringLiteral("之后"), 1);
        const Rows before = liveRows();
        const FileOutcome r = restoreFrom(rt::sqlca(), wal);
        EXPECT_EQ(r.ok, !c.refused) << r.reason.toStdString();
        EXPECT_EQ(liveRows(), c.refused ? before : committed);
        EXPECT_EQ(r.reason,
                  c.refused ? QStringLiteral("备份文件旁有未写入的日志文件（%1-wal），不能恢复。").arg(wal) : QString());
        EXPECT_EQ(digestOf(wal + QStringLiteral("-wal")), c.bytes);
    }
}

namespace {

// The calls into a copy at which a fault is met: each of the first and last
// few, and enough between that every step of the work meets one.
std::vector<int> callsToFailAt(int total)
{
    std::vector<int> at;
    const int between = std::max(1, total / 40);
    for (int n = 1; n <= total; n += (n < 4 || n > total - 4) ? 1 : between) at.push_back(n);
    if (at.empty() || at.back() != total) at.push_back(total);
    return at;
}

// What the engine hears from a disk that fills, and from one that fails.
struct InjectedFault {
    const char* name;
    const char* kinds; // of failFileCalls
    int rc;
    rt::StepFault said;
};
const InjectedFault kInjectedFaults[] = {
    {"a full disk", "w", SQLITE_FULL, rt::StepFault::DiskFull},
    {"a disk that fails its writes", "wst", SQLITE_IOERR_WRITE, rt::StepFault::IoError},
    {"a disk that fails its reads", "r", SQLITE_IOERR_READ, rt::StepFault::IoError},
};

// The program's copies beside their targets: what failFileCalls reaches.
const QString kCopies = QStringLiteral(".part-");

} // namespace

// One rule says what a failed step means, from the engine's code: damage
// only where the engine found the bytes wrong; the rest as what it is.
TEST(StepFaults, AFailedStepIsSaidByItsCause)
{
    using rt::StepFault;
    struct Case {
        int rc;
        int err;
        bool foundDamage;
        StepFault fault;
    };
    const Case cases[] = {
        {SQLITE_OK, 0, false, StepFault::None},
        {SQLITE_DONE, 0, false, StepFault::None},
        {SQLITE_DONE, 0, true, StepFault::Damage},
        {SQLITE_FULL, 0, false, StepFault::DiskFull},
        {SQLITE_FULL, 0, true, StepFault::DiskFull},
        {SQLITE_IOERR_WRITE, ENOSPC, false, StepFault::DiskFull},
        {SQLITE_IOERR_FSYNC, EDQUOT, false, StepFault::DiskFull},
        {SQLITE_IOERR_WRITE, EFBIG, true, StepFault::DiskFull},
        {SQLITE_IOERR_WRITE, EIO, false, StepFault::IoError},
        {SQLITE_IOERR_READ, EIO, true, StepFault::IoError},
        {SQLITE_IOERR_SHORT_READ, 0, false, StepFault::IoError},
        {SQLITE_IOERR_TRUNCATE, 0, false, StepFault::IoError},
        {SQLITE_IOERR_DELETE, 0, false, StepFault::IoError},
        {SQLITE_IOERR_CORRUPTFS, 0, false, StepFault::IoError},
        {SQLITE_IOERR, 0, false, StepFault::IoError},
        {SQLITE_IOERR_NOMEM, 0, false, StepFault::NoMemory},
        {SQLITE_NOMEM, 0, false, StepFault::NoMemory},
        {SQLITE_CANTOPEN, ENOENT, false, StepFault::CannotOpen},
        {SQLITE_CANTOPEN, ENOSPC, false, StepFault::DiskFull},
        {SQLITE_PERM, 0, false, StepFault::CannotOpen},
        {SQLITE_BUSY, 0, false, StepFault::Busy},
        {SQLITE_BUSY_SNAPSHOT, 0, false, StepFault::Busy},
        {SQLITE_LOCKED, 0, true, StepFault::Busy},
        {SQLITE_CORRUPT, 0, false, StepFault::Damage},
        {SQLITE_CORRUPT_INDEX, 0, false, StepFault::Damage},
        {SQLITE_NOTADB, 0, false, StepFault::Damage},
        {SQLITE_CONSTRAINT_UNIQUE, 0, false, StepFault::Damage},
        {SQLITE_CONSTRAINT_PRIMARYKEY, 0, false, StepFault::Damage},
        {SQLITE_CONSTRAINT_CHECK, 0, false, StepFault::Other},
        {SQLITE_ERROR, 0, false, StepFault::Other},
        {SQLITE_INTERRUPT, 0, false, StepFault::Other},
        // A step outside the engine, by the system's errno.
        {SQLITE_OK, ENOSPC, false, StepFault::DiskFull},
        {SQLITE_OK, EIO, true, StepFault::IoError},
        {SQLITE_OK, ENOMEM, false, StepFault::NoMemory},
        {SQLITE_OK, EACCES, false, StepFault::CannotOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(sqlite3_errstr(c.rc)) + " rc " + std::to_string(c.rc) + " errno " + std::to_string(c.err)
                     + (c.foundDamage ? " found damage" : ""));
        EXPECT_EQ(rt::stepFault(c.rc, c.err, c.foundDamage), c.fault);
    }
    // The words each says in, as the engine's codes are said.
    EXPECT_EQ(rt::faultText(StepFault::None), QString());
    EXPECT_EQ(rt::faultText(StepFault::DiskFull), QStringLiteral("磁盘空间不足"));
    EXPECT_EQ(rt::faultText(StepFault::IoError), rt::engineText(SQLITE_IOERR_WRITE));
    EXPECT_EQ(rt::faultText(StepFault::Damage), rt::damagedFileText());
    for (const StepFault f : {StepFault::DiskFull, StepFault::IoError, StepFault::NoMemory, StepFault::CannotOpen,
                              StepFault::Busy, StepFault::Other})
        EXPECT_FALSE(rt::faultText(f).contains(QStringLiteral("损坏"))) << rt::faultText(f).toStdString();
}

// A backup over an earlier good one that meets a full disk or a failing
// disk at any call into its copy (the page copy, its flush, the reading of
// it, the rebuild of its indexes in a transaction rolled back) says the
// disk, never damage: the earlier backup stays byte for byte, no copy is
// kept beside it as damaged, nothing of the copy is left, and the live file
// is sound. A fault that changes nothing leaves a sound backup.
TEST_F(DatabaseFiles, ABackupThatMeetsAFullOrFailingDiskSaysTheDiskAndKeepsTheEarlierBackup)
{
    const QString earlier = backup(QStringLiteral("earlier.bak"));
    const QString original = path(QStringLiteral("original"));
    ASSERT_TRUE(QFile::copy(earlier, original));
    addRows(QStringLiteral("之后"), 20);
    const QByteArray earlierBytes = digestOf(earlier);
    const QString existing = QStringLiteral("\n原来的文件 %1 没有改变。").arg(earlier);
    for (const InjectedFault& f : kInjectedFaults) {
        SCOPED_TRACE(f.name);
        testing_support::failFileCalls(kCopies, f.kinds, 0, f.rc);
        backup(QStringLiteral("counted.bak"));
        const int total = testing_support::fileCallsSeen();
        ASSERT_GT(total, 10);
        int said = 0;
        for (const int nth : callsToFailAt(total)) {
            SCOPED_TRACE("call " + std::to_string(nth) + " of " + std::to_string(total));
            testing_support::failFileCalls(kCopies, f.kinds, nth, f.rc);
            const FileOutcome r = backUpTo(rt::sqlca(), earlier);
            testing_support::failFileCalls(QString(), {}, 0, SQLITE_OK);
            if (r.ok) {
                EXPECT_EQ(valueIn(earlier, "PRAGMA quick_check"), QStringLiteral("ok"));
                EXPECT_EQ(logRowsOf(earlier), liveRows());
                ASSERT_TRUE(QFile::remove(earlier) && QFile::copy(original, earlier));
                continue;
            }
            ++said;
            EXPECT_TRUE(r.connected);
            if (f.said == rt::StepFault::DiskFull) {
                static const QRegularExpression room(QStringLiteral(
                    "^数据库备份未成功：磁盘空间不足：备份需要 .* 上约 [0-9]+ MB 的空闲空间，现在只有 [0-9]+ MB。$"));
                EXPECT_TRUE(room.match(r.reason.chopped(existing.size())).hasMatch()) << r.reason.toStdString();
            } else {
                EXPECT_TRUE(r.reason.startsWith(QStringLiteral("数据库备份未成功：")));
                EXPECT_TRUE(r.reason.contains(rt::faultText(f.said))) << r.reason.toStdString();
            }
            EXPECT_TRUE(r.reason.endsWith(existing)) << r.reason.toStdString();
            EXPECT_FALSE(r.reason.contains(QStringLiteral("损坏"))) << r.reason.toStdString();
            EXPECT_EQ(r.cause, rt::faultText(f.said));
            EXPECT_TRUE(r.liveDamage.isEmpty());
            EXPECT_TRUE(r.keptDamaged.isEmpty());
            EXPECT_EQ(digestOf(earlier), earlierBytes);
            EXPECT_TRUE(QDir(dir()).entryList({QStringLiteral("*损坏*")}, QDir::Files | QDir::Hidden).isEmpty());
            expectNoLeftovers();
        }
        // Most calls fail the backup: the faults reached it.
        EXPECT_GT(said, int(callsToFailAt(total).size()) / 2);
        EXPECT_EQ(valueIn(live, "PRAGMA quick_check"), QStringLiteral("ok"));
    }
}

// A restore whose copy beside the live file meets a full disk or a failing
// disk at any call into it (its reading, the rebuild of its indexes, the
// upgrade of an older backup's, its shaping, its copy into the live file)
// says the disk, never that the backup is damaged or cannot be upgraded:
// the data in use stay connected and sound, the backup is only read, and
// nothing of the copy is left. A fault that changes nothing restores the
// backup.
TEST_F(DatabaseFiles, ARestoreThatMeetsAFullOrFailingDiskSaysTheDiskAndKeepsTheDataInUse)
{
    const QString saved = backup(QStringLiteral("saved.bak"));
    const QString older = path(QStringLiteral("older.bak"));
    {
        sqlite3* db = olderFile(older, 27);
        ASSERT_TRUE(db);
        ASSERT_EQ(sqlite3_exec(db, "INSERT INTO operation_log (operator_name, operation) VALUES ('sys', '旧版')", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    addRows(QStringLiteral("之后"), 20);
    const QString inUseBackup = backup(QStringLiteral("in-use.bak"));
    const Rows inUse = liveRows();
    const auto putBackTheDataInUse = [&] {
        ASSERT_TRUE(restoreFrom(rt::sqlca(), inUseBackup).ok);
        ASSERT_EQ(liveRows(), inUse);
    };
    for (const QString& source : {saved, older}) {
        SCOPED_TRACE(source.toStdString());
        const QByteArray sourceBytes = digestOf(source);
        for (const InjectedFault& f : kInjectedFaults) {
            SCOPED_TRACE(f.name);
            // Counted on a restore that goes through.
            testing_support::failFileCalls(kCopies, f.kinds, 0, f.rc);
            ASSERT_TRUE(restoreFrom(rt::sqlca(), source).ok);
            const int total = testing_support::fileCallsSeen();
            testing_support::failFileCalls(QString(), {}, 0, SQLITE_OK);
            const Rows restored = liveRows();
            putBackTheDataInUse();
            ASSERT_GT(total, 0);
            int said = 0;
            const std::vector<int> calls = callsToFailAt(total);
            for (const int nth : calls) {
                SCOPED_TRACE("call " + std::to_string(nth) + " of " + std::to_string(total));
                testing_support::failFileCalls(kCopies, f.kinds, nth, f.rc);
                const FileOutcome r = restoreFrom(rt::sqlca(), source);
                testing_support::failFileCalls(QString(), {}, 0, SQLITE_OK);
                EXPECT_TRUE(r.connected);
                EXPECT_TRUE(rt::sqlca().isConnected());
                EXPECT_EQ(digestOf(source), sourceBytes);
                expectNoLeftovers();
                if (r.ok) {
                    EXPECT_EQ(liveRows(), restored);
                    putBackTheDataInUse();
                    continue;
                }
                ++said;
                EXPECT_TRUE(r.reason.contains(rt::faultText(f.said))) << r.reason.toStdString();
                for (const char* blame : {"损坏", "不能升级", "备份文件"})
                    EXPECT_FALSE(r.reason.contains(QString::fromUtf8(blame))) << r.reason.toStdString();
                EXPECT_FALSE(r.reason.contains(source)) << r.reason.toStdString();
                EXPECT_EQ(r.cause, rt::faultText(f.said));
                EXPECT_EQ(liveRows(), inUse);
            }
            EXPECT_GT(said, int(calls.size()) / 2);
            EXPECT_EQ(valueIn(live, "PRAGMA quick_check"), QStringLiteral("ok"));
        }
    }
}

// A backup without some of the program's tables is refused naming them as
// the operator knows them, never by the engine's names; the data in use stay.
TEST_F(DatabaseFiles, ABackupWithoutTablesIsRefusedInTheOperatorsWords)
{
    const Rows before = liveRows();
    struct Case {
        std::vector<const char*> dropped;
        const char* said;
    };
    const Case cases[] = {
        {{"visitor"}, "访客登记"}, {{"hand_tag"}, "手牌"}, {{"visitor", "body_test"}, nullptr}, // both, in either order
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dropped.front());
        const QString lacking = backup(QStringLiteral("lacking.bak"));
        for (const char* table : c.dropped) writeDb(lacking, (QByteArray("DROP TABLE ") + table).constData());
        const FileOutcome r = restoreFrom(rt::sqlca(), lacking);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.connected);
        const QString start = QStringLiteral("备份文件中缺少本系统的数据表：");
        if (c.said) {
            EXPECT_EQ(r.reason, start + QString::fromUtf8(c.said) + QStringLiteral("。"));
        } else {
            EXPECT_TRUE(r.reason.startsWith(start)) << r.reason.toStdString();
            for (const char* table : c.dropped)
                EXPECT_TRUE(r.reason.contains(rt::tableWords(QString::fromLatin1(table)))) << r.reason.toStdString();
        }
        for (const char* table : c.dropped) EXPECT_FALSE(r.reason.contains(QLatin1String(table))) << table;
        EXPECT_EQ(liveRows(), before);
        expectNoLeftovers();
        QFile::remove(lacking);
    }
}
