/*
 * Exercises the database transaction layer against a real SQLite file: status codes, units of
 * work, cursors, connecting, and behaviour when the engine refuses or the disk is full. Most tests
 * share the connection returned by rt::sqlca(), which the fixture opens and gives two small tables
 * before each test. Statements run in a unit that ends with commit or rollback, and the tests
 * check both the returned code and the fields the call leaves behind, such as SQLCode, SQLDBCode
 * and SQLNRows. Where one connection is not enough, a second Transaction or child processes work
 * on the same file.
 */
#include "runtime/core/transaction.h"
#include "support/child.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <cstdio>
#include <cstdlib>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>

using testing_support::AppTest;

namespace {
// The Qt driver returns its handle as a QVariant holding a sqlite3*, so the variant's storage is
// read as a pointer to that pointer. The connection still owns the handle, which must not be
// closed here or used after a disconnect.
sqlite3* handleOf(rt::Transaction& t)
{
    const QVariant v = t.database().driver()->handle();
    return *static_cast<sqlite3* const*>(v.constData());
}
// Yields -1 when the select does not deliver its single row, so a failed query cannot pass for a
// count of 0.
long long countOf(rt::Transaction& t, const char* sql)
{
    rt::Row row;
    return t.selectInto(QString::fromLatin1(sql), {}, row) == 0 ? row.i64(0) : -1;
}
} // namespace

class TransactionTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        connectDatabase();
        rt::Transaction& t = rt::sqlca();
        // SQLite accepts a reference to a table that does not exist yet and looks for the parent
        // only when rows are written, so card can be created before test_card_type.
        ASSERT_EQ(t.exec("CREATE TABLE card (card_no TEXT PRIMARY KEY, name TEXT NOT NULL, balance INTEGER, "
                         "opened TEXT, type_id INTEGER REFERENCES test_card_type(type_id))"),
                  0)
            << t.SQLErrText.toStdString();
        ASSERT_EQ(t.exec("CREATE TABLE test_card_type (type_id INTEGER PRIMARY KEY, name TEXT)"), 0);
        ASSERT_EQ(t.exec("INSERT INTO test_card_type VALUES (1, '储值卡')"), 0);
        // Makes the tables permanent; otherwise the first rollback inside a test would remove them
        // together with its rows.
        ASSERT_EQ(t.commit(), 0);
    }
};

TEST_F(TransactionTest, StatusCodesOfEmbeddedStatements)
{
    rt::Transaction& t = rt::sqlca();
    EXPECT_EQ(t.exec("INSERT INTO card VALUES (?, ?, ?, ?, ?)",
                     {"A001", "张三", rt::Money::fromFen(12345), QDate(2026, 12, 16), 1}),
              0);
    EXPECT_EQ(t.SQLNRows, 1);

    rt::Row row;
    EXPECT_EQ(t.selectInto("SELECT name, balance, opened FROM card WHERE card_no = ?", {"A001"}, row), 0);
    EXPECT_EQ(row.str(0), "张三");
    EXPECT_EQ(row.money(1), rt::Money::fromFen(12345));
    EXPECT_EQ(row.date(2), QDate(2026, 12, 16));

    // A select that finds nothing reports 100, which is neither success nor the -1 of an error.
    EXPECT_EQ(t.selectInto("SELECT name FROM card WHERE card_no = ?", {"nope"}, row), 100);
    EXPECT_EQ(t.SQLCode, 100);
    EXPECT_EQ(t.SQLNRows, 0);

    // An update that matches no row still succeeds with 0, unlike the select above. A caller that
    // needs to know whether anything changed has to look at SQLNRows.
    EXPECT_EQ(t.exec("UPDATE card SET balance = balance + ? WHERE card_no = ?", {rt::Money::fromFen(5), "none"}), 0);
    EXPECT_EQ(t.SQLNRows, 0);

    // A value that looks like SQL stays a value.
    EXPECT_EQ(t.exec("INSERT INTO card (card_no, name) VALUES (?, ?)", {"A002", "x'); DROP TABLE card; --"}), 0);
    EXPECT_EQ(t.selectInto("SELECT name FROM card WHERE card_no = ?", {"A002"}, row), 0);
    EXPECT_EQ(row.str(0), "x'); DROP TABLE card; --");

    // More than one row into a single-row select is an error.
    EXPECT_EQ(t.selectInto("SELECT name FROM card", {}, row), -1);

    // A syntax error carries the engine's text.
    EXPECT_EQ(t.exec("SELEC nonsense"), -1);
    EXPECT_EQ(t.SQLCode, -1);
    EXPECT_FALSE(t.SQLErrText.isEmpty());
}

TEST_F(TransactionTest, ErrorsMapToTheNumbersMessagesKeyOn)
{
    rt::Transaction& t = rt::sqlca();
    ASSERT_EQ(t.exec("INSERT INTO card (card_no, name) VALUES ('A1', 'a')"), 0);
    struct Case {
        const char* sql;
        long code;
    };
    // Each statement breaks one constraint: a repeated primary key, a NULL in a NOT NULL column,
    // and a type_id of 99 that has no parent row.
    const Case cases[] = {
        {"INSERT INTO card (card_no, name) VALUES ('A1', 'b')", rt::dberr::DuplicateKey},
        {"INSERT INTO card (card_no, name) VALUES ('A9', NULL)", rt::dberr::MissingValue},
        {"INSERT INTO card (card_no, name, type_id) VALUES ('A8', 'c', 99)", rt::dberr::RowInUse},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t.exec(QString::fromUtf8(c.sql)), -1) << c.sql;
        EXPECT_EQ(t.SQLCode, -1);
        EXPECT_EQ(t.SQLDBCode, c.code) << c.sql << " " << t.SQLErrText.toStdString();
    }
    ASSERT_EQ(t.exec("INSERT INTO card (card_no, name, type_id) VALUES ('A7', 'd', 1)"), 0);
    // The same foreign key is broken from the other side: card A7 still refers to type 1. Both
    // directions give the same code.
    EXPECT_EQ(t.exec("DELETE FROM test_card_type WHERE type_id = 1"), -1);
    EXPECT_EQ(t.SQLDBCode, rt::dberr::RowInUse);
    // A failed statement does not end the transaction.
    rt::Row row;
    EXPECT_EQ(t.selectInto("SELECT count(*) FROM card", {}, row), 0);
    // Only A1 and A7 are there: the refused inserts left nothing behind, and the successful ones
    // are still in the open unit.
    EXPECT_EQ(row.i64(0), 2);
}

TEST_F(TransactionTest, NothingIsPermanentBeforeCommit)
{
    rt::Transaction& t = rt::sqlca();
    ASSERT_EQ(t.exec("INSERT INTO card (card_no, name) VALUES ('R1', 'x')"), 0);
    ASSERT_EQ(t.rollback(), 0);
    rt::Row row;
    EXPECT_EQ(t.selectInto("SELECT name FROM card WHERE card_no = 'R1'", {}, row), 100);

    ASSERT_EQ(t.exec("INSERT INTO card (card_no, name) VALUES ('C1', 'y')"), 0);
    // A second connection sees nothing until the commit.
    rt::Transaction other(QStringLiteral("other"));
    other.DBMS = QStringLiteral("sqlite");
    other.Database = path(QStringLiteral("clubmain.db"));
    ASSERT_EQ(other.connect(), 0);
    EXPECT_EQ(other.selectInto("SELECT name FROM card WHERE card_no = 'C1'", {}, row), 100);
    // In WAL mode an open read transaction keeps the snapshot of its first read. The other
    // connection therefore ends its unit before looking again, or it could go on missing C1 after
    // the commit.
    other.rollback();
    ASSERT_EQ(t.commit(), 0);
    EXPECT_EQ(other.selectInto("SELECT name FROM card WHERE card_no = 'C1'", {}, row), 0);
    other.disconnect();

    // The delivered database keeps its journal in WAL mode.
    EXPECT_EQ(t.selectInto("PRAGMA journal_mode", {}, row), 0);
    EXPECT_EQ(row.str(0), "wal");
}

TEST_F(TransactionTest, AFailureThatEndsTheTransactionLeavesTheNextStatementsInOne)
{
    rt::Transaction& t = rt::sqlca();
    ASSERT_EQ(t.exec("INSERT INTO card (card_no, name) VALUES ('D1', 'x')"), 0);
    ASSERT_EQ(t.commit(), 0);
    ASSERT_EQ(t.exec("INSERT INTO card (card_no, name) VALUES ('D2', 'y')"), 0);
    // The engine rolls the whole transaction back on this conflict.
    EXPECT_EQ(t.exec("INSERT OR ROLLBACK INTO card (card_no, name) VALUES ('D1', 'z')"), -1);
    EXPECT_EQ(t.SQLDBCode, rt::dberr::DuplicateKey);
    // At this point the engine has already left its transaction. If D3 ran in autocommit mode it
    // would be stored at once and the rollback below could not remove it.
    ASSERT_EQ(t.exec("INSERT INTO card (card_no, name) VALUES ('D3', 'w')"), 0);
    ASSERT_EQ(t.rollback(), 0);
    rt::Row row;
    ASSERT_EQ(t.selectInto("SELECT count(*) FROM card", {}, row), 0);
    EXPECT_EQ(row.i64(0), 1); // D3 went with the rollback, not committed on its own
}

TEST_F(TransactionTest, AUnitTheEngineRolledBackCommitsNothingOfWhatFollows)
{
    rt::Transaction& t = rt::sqlca();
    ASSERT_EQ(t.exec("INSERT INTO card (card_no, name) VALUES ('D1', 'x')"), 0);
    ASSERT_EQ(t.commit(), 0);
    ASSERT_EQ(t.exec("INSERT INTO card (card_no, name) VALUES ('D2', 'y')"), 0);
    EXPECT_EQ(t.exec("INSERT OR ROLLBACK INTO card (card_no, name) VALUES ('D1', 'z')"), -1);
    // The window carries on and commits: D2 is gone, so D3 alone must not be stored.
    ASSERT_EQ(t.exec("INSERT INTO card (card_no, name) VALUES ('D3', 'w')"), 0);
    // The commit is refused because part of the unit is already lost, and it reports the error
    // that caused the loss, not a code of its own. A caller that ignored the failed insert still
    // learns of it here.
    EXPECT_EQ(t.commit(), -1);
    EXPECT_EQ(t.SQLDBCode, rt::dberr::DuplicateKey);
    // The refused commit also closes the transaction holding D3, so nothing of this unit leaks
    // into the next one.
    EXPECT_FALSE(t.engineInTransaction());
    EXPECT_EQ(countOf(t, "SELECT count(*) FROM card"), 1);
    // The next unit is an ordinary one again.
    ASSERT_EQ(t.exec("INSERT INTO card (card_no, name) VALUES ('D4', 'v')"), 0);
    EXPECT_EQ(t.commit(), 0);
    // D1 from the first unit and D4 from the last; D2 and D3 never reached the file.
    EXPECT_EQ(countOf(t, "SELECT count(*) FROM card"), 2);
}

TEST_F(TransactionTest, AFailedCommitLeavesTheNextUnitAllOrNothing)
{
    rt::Transaction& t = rt::sqlca();
    sqlite3* h = handleOf(t);
    // COMMIT fails and the engine rolls back, as on a full disk.
    ASSERT_EQ(t.exec("INSERT INTO card (card_no, name) VALUES ('A', 'lost')"), 0);
    // A commit hook that returns nonzero makes SQLite turn the COMMIT into a rollback. It has to
    // be taken out again straight after, or every later commit on this connection would fail too.
    sqlite3_commit_hook(
        h, [](void*) { return 1; }, nullptr);
    EXPECT_EQ(t.commit(), -1);
    sqlite3_commit_hook(h, nullptr, nullptr);
    EXPECT_FALSE(t.engineInTransaction());

    // A save of several rows whose last row fails: the rollback takes all of them.
    ASSERT_EQ(t.exec("INSERT INTO card (card_no, name) VALUES ('B', 'b')"), 0);
    ASSERT_EQ(t.exec("INSERT INTO card (card_no, name) VALUES ('C', 'c')"), 0);
    // The insert of B must have opened a new transaction after the failed commit; in autocommit
    // mode B and C would each be permanent already.
    EXPECT_TRUE(t.engineInTransaction());
    // A plain duplicate key undoes only its own statement and leaves the transaction open, so B
    // and C are still pending until the rollback.
    EXPECT_EQ(t.exec("INSERT INTO card (card_no, name) VALUES ('B', 'again')"), -1);
    ASSERT_EQ(t.rollback(), 0);
    EXPECT_EQ(countOf(t, "SELECT count(*) FROM card"), 0);

    // COMMIT fails and the transaction stays open (a deferred key check): a
    // rollback still removes the rows.
    ASSERT_EQ(t.exec("CREATE TABLE ticket (no TEXT, card_no TEXT REFERENCES card(card_no) DEFERRABLE INITIALLY DEFERRED)"),
              0);
    ASSERT_EQ(t.commit(), 0);
    ASSERT_EQ(t.exec("INSERT INTO card (card_no, name) VALUES ('E', 'e')"), 0);
    // No card is called 'nobody', but the deferred key is checked only at COMMIT, so the insert
    // itself succeeds.
    ASSERT_EQ(t.exec("INSERT INTO ticket VALUES ('1', 'nobody')"), 0);
    EXPECT_EQ(t.commit(), -1);
    // Unlike the hook case, SQLite keeps the transaction open when a deferred key stops the
    // COMMIT. The ticket and card E stay pending until someone rolls back.
    EXPECT_TRUE(t.engineInTransaction());
    ASSERT_EQ(t.rollback(), 0);
    EXPECT_EQ(countOf(t, "SELECT count(*) FROM card"), 0);
    EXPECT_EQ(countOf(t, "SELECT count(*) FROM ticket"), 0);
}

TEST_F(TransactionTest, AFullDiskIsReportedAsSuch)
{
    rt::Transaction& t = rt::sqlca();
    const long long pages = countOf(t, "PRAGMA page_count");
    ASSERT_GT(pages, 0);
    // Stands in for a full disk by letting the file grow by two pages at most. The 200000
    // characters below need more than that even with SQLite's largest page of 65536 bytes, as
    // three of those hold 196608. The limit belongs to this connection and is not stored in the
    // file.
    ASSERT_EQ(t.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 2)), 0);
    EXPECT_EQ(t.exec("INSERT INTO card (card_no, name) VALUES ('F', ?)", {QString(200000, QLatin1Char('x'))}), -1);
    EXPECT_EQ(t.SQLDBCode, rt::dberr::DiskFull) << t.SQLErrText.toStdString();
    t.rollback();
}

// Two instances of the program on one database: every unit waits its turn,
// none fails with "database is locked", and nothing reported saved is missing.
TEST_F(TransactionTest, TwoProcessesWriteTheSameDatabase)
{
    rt::Transaction& t = rt::sqlca();
    ASSERT_EQ(t.exec("CREATE TABLE counter (n INTEGER NOT NULL)"), 0);
    ASSERT_EQ(t.exec("INSERT INTO counter VALUES (0)"), 0);
    ASSERT_EQ(t.commit(), 0);
    ASSERT_EQ(t.disconnect(), 0); // no connection of the parent crosses the fork
    constexpr int kUnits = 60;
    const QString file = path(QStringLiteral("clubmain.db"));
    // Builds the body of one child process. The inner lambda copies the tag and the file path, so
    // it does not depend on this call's variables. Its result becomes the exit status: 2 when
    // connecting fails, 1 when a unit fails, 0 when all units were saved.
    auto instance = [&](const char* tag) {
        return [=] {
            rt::Transaction w(QStringLiteral("w"));
            w.DBMS = QStringLiteral("sqlite");
            w.Database = file;
            if (w.connect() != 0) return 2;
            rt::Row row;
            for (int i = 0; i < kUnits; ++i) {
                // The tag keeps the keys of the two processes apart, for example a-0 and b-0, so a
                // failed insert cannot be a mere key collision.
                const QString key = QStringLiteral("%1-%2").arg(QLatin1String(tag)).arg(i);
                // A unit that reads, then writes.
                bool ok = w.selectInto("SELECT count(*) FROM card WHERE name = ?", {tag}, row) == 0
                    && w.exec("INSERT INTO card (card_no, name) VALUES (?, ?)", {key, tag}) == 0 && w.commit() == 0;
                // A unit that writes what it read: it takes the lock first.
                ok = ok && w.beginWrite() == 0 && w.selectInto("SELECT n FROM counter", {}, row) == 0
                    && w.exec("UPDATE counter SET n = ?", {row.i64(0) + 1}) == 0 && w.commit() == 0;
                if (!ok) {
                    std::fprintf(stderr, "%s unit %d: %s\n", tag, i, qPrintable(w.SQLErrText));
                    return 1;
                }
            }
            return 0;
        };
    };
    const pid_t a = testing_support::startChild(instance("a"));
    const pid_t b = testing_support::startChild(instance("b"));
    EXPECT_EQ(testing_support::waitChild(a), 0);
    EXPECT_EQ(testing_support::waitChild(b), 0);
    // The parent connects again only after both children have ended, so the counts below see
    // everything they committed.
    connectDatabase();
    EXPECT_EQ(countOf(t, "SELECT count(*) FROM card WHERE name = 'a'"), kUnits);
    EXPECT_EQ(countOf(t, "SELECT count(*) FROM card WHERE name = 'b'"), kUnits);
    // Each process adds 1 per unit, so 60 units from each of the two give 120. Had both read the
    // same n before writing, one increment would be lost and the sum would fall short.
    EXPECT_EQ(countOf(t, "SELECT n FROM counter"), 2 * kUnits);
}

TEST_F(TransactionTest, CursorFetchesEveryRowThenNotFound)
{
    rt::Transaction& t = rt::sqlca();
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(t.exec("INSERT INTO card (card_no, name, balance) VALUES (?, ?, ?)",
                         {QStringLiteral("K%1").arg(i), QStringLiteral("n%1").arg(i), i * 100}),
                  0);
    // The rows hold balances 0, 100, 200, 300 and 400, so the bound of 200 leaves K2, K3 and K4.
    rt::Cursor c = t.declare("SELECT card_no, balance FROM card WHERE balance >= ? ORDER BY card_no", {200});
    ASSERT_EQ(c.open(), 0);
    rt::Row row;
    QStringList seen;
    while (c.fetch(row) == 0) seen << row.str(0);
    // The fetch loop stops on any nonzero result, so the code is what tells the end of the rows
    // (100) from an error (-1).
    EXPECT_EQ(t.SQLCode, 100);
    EXPECT_EQ(seen, (QStringList{"K2", "K3", "K4"}));
    EXPECT_EQ(c.close(), 0);

    // Rows written while the cursor reads belong to the same unit.
    ASSERT_EQ(t.commit(), 0);
    rt::Cursor all = t.declare("SELECT card_no FROM card ORDER BY card_no");
    ASSERT_EQ(all.open(), 0);
    int updated = 0;
    // The update changes balance while the cursor walks by card_no, so no row moves within the
    // order being read. Each of the five rows must be fetched once, though the table is written
    // between fetches.
    while (all.fetch(row) == 0) {
        ASSERT_EQ(t.exec("UPDATE card SET balance = -1 WHERE card_no = ?", {row.str(0)}), 0) << t.SQLErrText.toStdString();
        ++updated;
    }
    all.close();
    EXPECT_EQ(updated, 5);
    // The cursor is closed before the unit ends; the rollback then takes back all five updates
    // together.
    ASSERT_EQ(t.rollback(), 0);
    EXPECT_EQ(countOf(t, "SELECT count(*) FROM card WHERE balance = -1"), 0);
}

TEST_F(TransactionTest, ConnectionFailures)
{
    rt::Transaction t(QStringLiteral("t"));
    t.DBMS = QStringLiteral("odbc");
    t.DBParm = QStringLiteral("connectstring='dsn=clubmain;databasefile=") + path(QStringLiteral("missing.db"))
        + QStringLiteral(";uid=u;pwd=secret'");
    EXPECT_EQ(t.connect(), -1);
    EXPECT_EQ(t.SQLDBCode, rt::dberr::ConnectFailed);
    // The error text may be shown or logged, so the password from the connect string must not
    // appear in it.
    EXPECT_FALSE(t.SQLErrText.contains(QLatin1String("secret")));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("missing.db")))); // never created

    QFile junk(path(QStringLiteral("junk.db")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The file exists but has no SQLite header. SQLite does not read a file when merely opening
    // it, so connect has to touch the content to notice this instead of leaving it to the first
    // statement.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    t.DBParm = QStringLiteral("connectstring='databasefile=") + path(QStringLiteral("junk.db")) + QStringLiteral("'");
    EXPECT_EQ(t.connect(), -1);
    EXPECT_EQ(t.SQLDBCode, rt::dberr::ConnectFailed);
    EXPECT_FALSE(t.isConnected());

    // A statement on a transaction that never connected fails with the ordinary -1 and does not
    // connect by itself.
    EXPECT_EQ(t.exec("SELECT 1"), -1);
    EXPECT_EQ(t.SQLCode, -1);
}

TEST_F(TransactionTest, ManyDistinctStatementsInOneTransaction)
{
    // The statement cache is emptied now and then; never under a running statement.
    rt::Transaction& t = rt::sqlca();
    rt::Row row;
    // Each number makes a different SQL text, so no statement can be reused. Commits fall at i =
    // 0, 97, 194 and so on up to 582, which leaves long stretches where the cache has to cope
    // inside an open unit.
    for (int i = 0; i < 600; ++i) {
        ASSERT_EQ(t.selectInto(QStringLiteral("SELECT %1").arg(i), {}, row), 0);
        if (i % 97 == 0) {
            ASSERT_EQ(t.commit(), 0);
        }
    }
    EXPECT_EQ(t.exec("INSERT INTO card (card_no, name) VALUES (?, ?)", {"Z1", "z"}), 0);
    EXPECT_EQ(t.commit(), 0);
}

// The clock every entry and exit is stamped with: the engine's local time,
// from a statement kept with the connection, which neither opens a
// transaction nor touches the unit in progress, and is made anew on the
// next connection.
TEST_F(TransactionTest, TheDatabaseClockIsTheLocalTimeAndLeavesTheUnitAlone)
{
    rt::Transaction& t = rt::sqlca();
    // Accepts two seconds of difference either way, since the engine and this check read the time
    // at different moments; an invalid time fails outright.
    const auto current = [](const QDateTime& at) {
        return at.isValid() && std::abs(at.secsTo(QDateTime::currentDateTime())) <= 2;
    };
    EXPECT_TRUE(current(rt::serverNow(t)));
    EXPECT_FALSE(t.engineInTransaction());

    ASSERT_EQ(t.exec("INSERT INTO card (card_no, name) VALUES (?, ?)", {"C1", "c"}), 0);
    EXPECT_TRUE(current(rt::serverNow(t)));
    // Still the count of the insert: reading the clock must not overwrite the status fields a
    // caller has yet to check.
    EXPECT_EQ(t.SQLNRows, 1);
    // If the clock had ended the unit, C1 would be permanent and the count below would be 1.
    EXPECT_EQ(t.rollback(), 0);
    EXPECT_EQ(countOf(t, "SELECT count(*) FROM card"), 0);
    EXPECT_EQ(t.rollback(), 0);

    ASSERT_EQ(t.disconnect(), 0);
    EXPECT_TRUE(current(rt::serverNow(t))); // the local clock
    connectDatabase();
    EXPECT_TRUE(current(rt::serverNow(t)));
}

TEST(ConnectString, ValuesAreFoundByKey)
{
    const QString p =
        QStringLiteral("connectstring='dsn=clubmain;databasename=clubmain;databasefile=/a b/clubmain.db;uid=U;pwd=P'");
    // Keys match regardless of case, and a blank inside the value is kept.
    EXPECT_EQ(rt::connectStringValue(p, QStringLiteral("DatabaseFile")), "/a b/clubmain.db");
    EXPECT_EQ(rt::connectStringValue(p, QStringLiteral("pwd")), "P");
    // Qt treats a null and an empty QString as equal, so this does not tell a missing key from an
    // empty value.
    EXPECT_EQ(rt::connectStringValue(p, QStringLiteral("none")), QString());
}

TEST(ConnectString, QuotedValuesComeBackWhole)
{
    // The samples contain the characters that delimit a connect string, such as the semicolon,
    // braces and single quote, along with blanks at the ends and an empty value. Each is placed
    // twice with pwd after it, so a value that ended too early or too late would also spoil the
    // keys that follow.
    const QString values[] = {"/run;x/clubmain.db", "/a{b}/c.db", "{lead", "a}b", "}}", "a\"b", "a\tb", "it's",
                              " spaced ",           "plain",      ""};
    for (const QString& v : values) {
        const QString p = QStringLiteral("connectstring='dsn=clubmain;databasefile=") + rt::connectStringQuote(v)
            + QStringLiteral(";uid=") + rt::connectStringQuote(v) + QStringLiteral(";pwd=Z'");
        EXPECT_EQ(rt::connectStringValue(p, QStringLiteral("databasefile")), v) << v.toStdString();
        EXPECT_EQ(rt::connectStringValue(p, QStringLiteral("uid")), v) << v.toStdString();
        EXPECT_EQ(rt::connectStringValue(p, QStringLiteral("pwd")), "Z") << v.toStdString();
    }
    EXPECT_EQ(rt::connectStringQuote("plain"), "plain");
    // Quoting wraps the value in braces and doubles a closing brace inside it, so a}b becomes
    // {a}}b}. A value without special characters stays bare.
    EXPECT_EQ(rt::connectStringQuote("a}b"), "{a}}b}");
}

// A start on a disk with no room left for the database's log files (a log
// of the last run beside it, or none): it says what could not be done and
// what to do, and the database stays as it was.
TEST_F(TransactionTest, AStartOnAFullDiskSaysWhatCouldNotBeDone)
{
    for (const bool withLog : {false, true}) {
        SCOPED_TRACE(withLog);
        const QString small = path(withLog ? QStringLiteral("with-log") : QStringLiteral("without-log"));
        QDir().mkpath(small);
        const QString there = small + QStringLiteral("/clubmain.db");
        // The work runs in a child because it moves into a mount namespace of its own, which the
        // test process must not enter. The exit code names the step that failed, and 77 means the
        // system does not permit the setup.
        const int rc = testing_support::runInChild([&] {
            if (::unshare(CLONE_NEWNS) != 0) return 77;
            // Room for the copied database plus 1 MiB, enough to write a log before the filler
            // takes the rest.
            const QByteArray options =
                "size=" + QByteArray::number(QFileInfo(QStringLiteral(CLUBMAIN_DELIVERED_DB)).size() + (1 << 20));
            // The mounts are made private first, so the tmpfs mounted next does not spread to the
            // rest of the system.
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                || ::mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, options.constData()) != 0)
                return 77;
            if (!QFile::copy(QStringLiteral(CLUBMAIN_DELIVERED_DB), there)) return 2;
            // QFile::copy carries the source's permissions over, so a read-only original would
            // give a copy that fails for that reason and not for lack of space.
            QFile::setPermissions(there, QFile::ReadOwner | QFile::WriteOwner);
            if (withLog) {
                sqlite3* db = nullptr;
                sqlite3_open(QFile::encodeName(there).constData(), &db);
                // SQLite normally moves the log into the database and deletes it when the last
                // connection closes. This setting keeps the log with its row, as after a run that
                // broke off.
                sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
                const int written = sqlite3_exec(db,
                                                 "PRAGMA journal_mode=WAL; INSERT INTO operation_log (operator_name, "
                                                 "operation) VALUES ('sys', 'in the log')",
                                                 nullptr, nullptr, nullptr);
                sqlite3_close(db);
                // the index of the log goes (a restart): it must be made anew
                if (written != SQLITE_OK || QFileInfo(there + QStringLiteral("-wal")).size() == 0
                    || !QFile::remove(there + QStringLiteral("-shm")))
                    return 3;
            }
            QFile fill(small + QStringLiteral("/fill"));
            if (!fill.open(QIODevice::WriteOnly)) return 4;
            const QByteArray block(4096, 'x');
            // QFile buffers its writes, so the flush is what brings a full disk to light; the loop
            // ends at the first block that no longer fits.
            while (fill.write(block) == block.size() && fill.flush()) { }
            fill.close();
            QFile before(there);
            before.open(QIODevice::ReadOnly);
            const QByteArray bytes = before.readAll();
            rt::Transaction t(QStringLiteral("desk"));
            t.DBMS = QStringLiteral("sqlite");
            t.Database = there;
            if (t.connect() != -1) return 5;
            // The parent receives only an exit code, so the message goes to stderr, where a
            // mismatch can be read.
            std::fprintf(stderr, "%s\n", qPrintable(t.SQLErrText));
            if (t.SQLErrText
                != QStringLiteral("磁盘空间不足，不能打开数据库 %1：它的日志文件不能建立或写入。请先在这个磁盘上腾出空间，"
                                  "再启动本程序。")
                       .arg(there))
                return 6;
            // Said as the disk, not as a connection setting.
            if (t.SQLDBCode != rt::dberr::DiskFull) return 8;
            QFile after(there);
            after.open(QIODevice::ReadOnly);
            return after.readAll() == bytes ? 0 : 7;
        });
        // Skipping leaves the whole test, so the second pass is not tried either where such mounts
        // are unavailable.
        if (rc == 77) GTEST_SKIP() << "no private tmpfs mount here";
        EXPECT_EQ(rc, 0);
    }
}
