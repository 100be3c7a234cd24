/*
 * Runs backup and restore on the live SQLite file and judges both by the rows of operation_log.
 * The fixture adds 50 rows before each test; a test then notes the live rows through the shared
 * connection, runs the operation and compares the rows again. Backup copies are read through a
 * separate read-only connection instead. A refused or failed restore must leave the rows unchanged
 * and the shared connection open, and each test also checks that no temporary part file remains.
 */
#include "admin_fixture.h"

#include "admin/database_files.h"
#include "runtime/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <sqlite3.h>
#include <thread>

using admin::FileOutcome;

namespace {

using Rows = std::vector<std::pair<qint64, QString>>;

// The operation-log rows of a file, read through a connection of its own.
Rows logRowsOf(const QString& file)
{
    // A file that cannot be opened, or has no operation_log table, gives an empty list rather than
    // an error: a failed prepare leaves st null and the loop is skipped.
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
    // Needed after a failed open too, since SQLite usually hands back a handle even then; closing
    // a null one does nothing.
    sqlite3_close(db);
    return rows;
}

class DatabaseFiles : public admin_testing::AdminTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the next two lines already use the shared
        // connection.
        AdminTest::SetUp();
        live = rt::sqlca().databaseFile();
        addRows(QStringLiteral("旧"), 50);
    }
    void TearDown() override
    {
        // The hook is set through a free function and would outlast the fixture, so it is emptied
        // here before another test restores.
        admin::setRestoreCopyHook({});
        AdminTest::TearDown();
    }
    static void addRows(const QString& text, int n)
    {
        rt::Transaction& t = rt::sqlca();
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(t.exec(QStringLiteral("INSERT INTO operation_log (operator_name, operation) VALUES ('t', ?)"), {text}), 0);
        // Committed so that other connections and the backup can see the rows. A failed ASSERT
        // leaves only this helper, so a test that calls it goes on.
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
        // Ends any transaction the read opened, so the shared connection does not keep an old
        // snapshot into the next step.
        t.commit();
        return rows;
    }
    QString backup(const QString& name)
    {
        const QString file = path(name);
        const FileOutcome r = admin::backupDatabase(rt::sqlca(), file);
        // EXPECT rather than ASSERT, as a fatal check cannot be used in a function that returns a
        // value; the path comes back even when the backup failed.
        EXPECT_TRUE(r.ok) << r.reason.toStdString();
        return file;
    }
    // Nothing but the live database and what the test made: no temporary
    // copy is left behind.
    void expectNoLeftovers()
    {
        // The pattern starts with a dot, and entryList leaves out such names on Unix unless Hidden
        // is given.
        const QStringList parts = QDir(dir()).entryList({QStringLiteral(".*part-*")}, QDir::Files | QDir::Hidden);
        EXPECT_TRUE(parts.isEmpty()) << parts.join(QLatin1Char(' ')).toStdString();
    }
    QString live;
};

} // namespace

TEST_F(DatabaseFiles, BackupIsAConsistentCopyWhileAnotherConnectionWrites)
{
    const Rows before = liveRows();
    const QString target = path(QStringLiteral("备份 1.bak"));
    QFile junk(target);   // an earlier file of that name is replaced
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a database");
    junk.close();

    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    // The writer has its own connection and no explicit transaction, so each INSERT commits by
    // itself and written counts only committed rows.
    std::thread writer([&] {
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(live).constData(), &db);
        // Waits up to 5000 ms for a lock held by the backup instead of failing at once.
        sqlite3_busy_timeout(db, 5000);
        while (!stop) {
            if (sqlite3_exec(db, "INSERT INTO operation_log (operator_name, operation) VALUES ('w', '写')", nullptr,
                             nullptr, nullptr)
                == SQLITE_OK)
                ++written;
        }
        sqlite3_close(db);
    });
    while (written < 20) std::this_thread::yield();
    // At least 20 of the writer's rows are committed by now. If before held 50 rows, the copy must
    // therefore hold 70 or more.
    const FileOutcome r = admin::backupDatabase(rt::sqlca(), target);
    // Waiting for 20 more rows after the backup has returned makes sure the live table ends up
    // longer than the copy.
    const int duringOrAfter = written;
    while (written < duringOrAfter + 20) std::this_thread::yield();
    // The thread is stopped and joined before the first ASSERT: leaving the test with a joinable
    // std::thread would end the whole program.
    stop = true;
    writer.join();
    ASSERT_TRUE(r.ok) << r.reason.toStdString();

    const rt::DatabaseIdentity id = rt::inspectDatabase(target);
    EXPECT_TRUE(id.ours && id.problem.isEmpty()) << id.problem.toStdString();
    // A log beside the copy could hold rows that the .bak lacks when it is carried off alone.
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("-wal")));
    const Rows copy = logRowsOf(target);
    const Rows after = liveRows();
    // Every row committed before the backup, no row made up, and a snapshot:
    // the copy is a prefix of what the live database holds afterwards.
    ASSERT_GE(copy.size(), before.size() + 20);
    // Fatal because std::equal below takes no end for after and would read past it if the copy
    // were longer.
    ASSERT_LT(copy.size(), after.size());
    EXPECT_TRUE(std::equal(copy.begin(), copy.end(), after.begin()));
    expectNoLeftovers();
    EXPECT_FALSE(rt::sqlca().engineInTransaction());
}

TEST_F(DatabaseFiles, BackupRefusalsWriteNothing)
{
    // This folder serves two cases: sub/.. needs it to resolve to the live file, and sub itself is
    // a target that is already a folder.
    QDir().mkpath(path(QStringLiteral("sub")));
    const QString cases[] = {
        path(QStringLiteral("a\"b.bak")),
        path(QStringLiteral("sub/../clubmain.db")),   // the live file by another spelling
        path(QStringLiteral("clubmain.db-wal")),      // its log
        path(QStringLiteral("missing/x.bak")),
        path(QStringLiteral("sub")),
    };
    const Rows before = liveRows();
    const QByteArray liveBytes = [&] { QFile f(live); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    for (const QString& target : cases) {
        SCOPED_TRACE(target.toStdString());
        const FileOutcome r = admin::backupDatabase(rt::sqlca(), target);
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
    // Longer than the 100-byte SQLite header, so the file is not merely too short: its content is
    // wrong.
    text.write(QByteArray(8192, 'x'));
    text.close();
    {   // a sound SQLite database, but not this program's
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(path(QStringLiteral("other.db"))).constData(), &db);
        sqlite3_exec(db, "CREATE TABLE t (a); INSERT INTO t VALUES (1)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    // On Unix this is a symbolic link, so the live file is offered under a different name in the
    // same folder.
    QFile::link(live, path(QStringLiteral("link.db")));
    const QString cases[] = {
        live,
        path(QStringLiteral("sub/../clubmain.db")),
        path(QStringLiteral("link.db")),
        path(QStringLiteral("notes.db")),
        path(QStringLiteral("other.db")),
        path(QStringLiteral("missing.db")),
        QString(),
    };
    // The list above holds only path strings, so creating the folder here is early enough for
    // sub/.. to resolve in the loop.
    QDir().mkpath(path(QStringLiteral("sub")));
    for (const QString& source : cases) {
        SCOPED_TRACE(source.toStdString());
        const FileOutcome r = admin::restoreDatabase(rt::sqlca(), source);
        EXPECT_FALSE(r.ok);
        // A refusal must report the connection as still there, and isConnected below checks that
        // against the real one.
        EXPECT_TRUE(r.connected);
        EXPECT_FALSE(r.reason.isEmpty());
        EXPECT_TRUE(rt::sqlca().isConnected());
    }
    EXPECT_EQ(liveRows(), before);
    addRows(QStringLiteral("之后"), 1);   // still writable
    expectNoLeftovers();
}

TEST_F(DatabaseFiles, RestoreIsRefusedWhileAnotherProgramUsesTheDatabase)
{
    const QString saved = backup(QStringLiteral("saved.db"));
    addRows(QStringLiteral("新"), 3);
    const Rows before = liveRows();
    sqlite3* other = nullptr;   // another desk, connected and idle
    ASSERT_EQ(sqlite3_open(QFile::encodeName(live).constData(), &other), SQLITE_OK);
    // sqlite3_open puts off reading the file until the first statement, so this query is what
    // makes the second connection a real user of the database.
    ASSERT_EQ(sqlite3_exec(other, "SELECT count(*) FROM operation_log", nullptr, nullptr, nullptr), SQLITE_OK);
    const FileOutcome r = admin::restoreDatabase(rt::sqlca(), saved);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.connected);
    EXPECT_EQ(liveRows(), before);
    // The other desk still works on the same file.
    EXPECT_EQ(sqlite3_exec(other, "INSERT INTO operation_log (operator_name, operation) VALUES ('o', 'p')", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
    // The one extra row was written by the other connection and is read here on the shared one,
    // which shows that both still work on the same file.
    EXPECT_EQ(liveRows().size(), before.size() + 1);
    expectNoLeftovers();
}

TEST_F(DatabaseFiles, RestoreFailingDuringTheCopyKeepsTheOldFile)
{
    const QString saved = backup(QStringLiteral("saved.db"));
    // These rows are missing from the backup, so a live file that had been replaced would differ
    // from before.
    addRows(QStringLiteral("新"), 3);
    const Rows before = liveRows();
    // The backup itself is sound; the hook's false is what makes this restore fail.
    admin::setRestoreCopyHook([](qint64) { return false; });
    const FileOutcome r = admin::restoreDatabase(rt::sqlca(), saved);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.connected);
    EXPECT_EQ(liveRows(), before);
    expectNoLeftovers();
}

TEST_F(DatabaseFiles, RestoreReplacesTheFileAndReconnects)
{
    const QString saved = backup(QStringLiteral("saved.db"));
    // Nothing is written between the backup and this read, so these are also the rows the backup
    // holds.
    const Rows atBackup = liveRows();
    addRows(QStringLiteral("新"), 3);
    QFile::setPermissions(saved, QFileDevice::ReadOwner);   // a read-only copy restores too
    const FileOutcome r = admin::restoreDatabase(rt::sqlca(), saved);
    ASSERT_TRUE(r.ok) << r.reason.toStdString();
    EXPECT_TRUE(rt::sqlca().isConnected());
    EXPECT_EQ(rt::sqlca().databaseFile(), live);
    // The three rows added after the backup must be gone, and the lines below check that the
    // reconnected database still accepts writes.
    EXPECT_EQ(liveRows(), atBackup);
    addRows(QStringLiteral("恢复后"), 1);
    EXPECT_EQ(liveRows().size(), atBackup.size() + 1);
    EXPECT_EQ(logRowsOf(saved), atBackup);   // the source is left as it was
    expectNoLeftovers();
}
