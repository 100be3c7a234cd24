#include "runtime/transaction.h"
#include "support/testenv.h"

#include <QFile>

using testing_support::AppTest;

class TransactionTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        connectDatabase();
        rt::Transaction& t = rt::sqlca();
        ASSERT_EQ(t.exec("CREATE TABLE card (card_no TEXT PRIMARY KEY, name TEXT NOT NULL, balance INTEGER, "
                         "opened TEXT, type_id INTEGER REFERENCES card_type(type_id))"),
                  0)
            << t.SQLErrText.toStdString();
        ASSERT_EQ(t.exec("CREATE TABLE card_type (type_id INTEGER PRIMARY KEY, name TEXT)"), 0);
        ASSERT_EQ(t.exec("INSERT INTO card_type VALUES (1, '储值卡')"), 0);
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

    EXPECT_EQ(t.selectInto("SELECT name FROM card WHERE card_no = ?", {"nope"}, row), 100);
    EXPECT_EQ(t.SQLCode, 100);
    EXPECT_EQ(t.SQLNRows, 0);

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
    struct Case { const char* sql; long code; };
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
    EXPECT_EQ(t.exec("DELETE FROM card_type WHERE type_id = 1"), -1);
    EXPECT_EQ(t.SQLDBCode, rt::dberr::RowInUse);
    // A failed statement does not end the transaction.
    rt::Row row;
    EXPECT_EQ(t.selectInto("SELECT count(*) FROM card", {}, row), 0);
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
    ASSERT_EQ(t.exec("INSERT INTO card (card_no, name) VALUES ('D3', 'w')"), 0);
    ASSERT_EQ(t.rollback(), 0);
    rt::Row row;
    ASSERT_EQ(t.selectInto("SELECT count(*) FROM card", {}, row), 0);
    EXPECT_EQ(row.i64(0), 1);   // D3 went with the rollback, not committed on its own
}

TEST_F(TransactionTest, CursorFetchesEveryRowThenNotFound)
{
    rt::Transaction& t = rt::sqlca();
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(t.exec("INSERT INTO card (card_no, name, balance) VALUES (?, ?, ?)",
                         {QStringLiteral("K%1").arg(i), QStringLiteral("n%1").arg(i), i * 100}),
                  0);
    rt::Cursor c = t.declare("SELECT card_no, balance FROM card WHERE balance >= ? ORDER BY card_no", {200});
    ASSERT_EQ(c.open(), 0);
    rt::Row row;
    QStringList seen;
    while (c.fetch(row) == 0) seen << row.str(0);
    EXPECT_EQ(t.SQLCode, 100);
    EXPECT_EQ(seen, (QStringList{"K2", "K3", "K4"}));
    EXPECT_EQ(c.close(), 0);
}

TEST_F(TransactionTest, ConnectionFailures)
{
    rt::Transaction t(QStringLiteral("t"));
    t.DBMS = QStringLiteral("odbc");
    t.DBParm = QStringLiteral("connectstring='dsn=clubmain;databasefile=") + path(QStringLiteral("missing.db"))
        + QStringLiteral(";uid=u;pwd=secret'");
    EXPECT_EQ(t.connect(), -1);
    EXPECT_EQ(t.SQLDBCode, rt::dberr::ConnectFailed);
    EXPECT_FALSE(t.SQLErrText.contains(QLatin1String("secret")));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("missing.db"))));   // never created

    QFile junk(path(QStringLiteral("junk.db")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    t.DBParm = QStringLiteral("connectstring='databasefile=") + path(QStringLiteral("junk.db")) + QStringLiteral("'");
    EXPECT_EQ(t.connect(), -1);
    EXPECT_EQ(t.SQLDBCode, rt::dberr::ConnectFailed);
    EXPECT_FALSE(t.isConnected());

    EXPECT_EQ(t.exec("SELECT 1"), -1);
    EXPECT_EQ(t.SQLCode, -1);
}

TEST_F(TransactionTest, ManyDistinctStatementsInOneTransaction)
{
    // The statement cache is emptied now and then; never under a running statement.
    rt::Transaction& t = rt::sqlca();
    rt::Row row;
    for (int i = 0; i < 600; ++i) {
        ASSERT_EQ(t.selectInto(QStringLiteral("SELECT %1").arg(i), {}, row), 0);
        if (i % 97 == 0) {
            ASSERT_EQ(t.commit(), 0);
        }
    }
    EXPECT_EQ(t.exec("INSERT INTO card (card_no, name) VALUES (?, ?)", {"Z1", "z"}), 0);
    EXPECT_EQ(t.commit(), 0);
}

TEST(ConnectString, ValuesAreFoundByKey)
{
    const QString p = QStringLiteral("connectstring='dsn=clubmain;databasename=clubmain;databasefile=/a b/clubmain.db;uid=U;pwd=P'");
    EXPECT_EQ(rt::connectStringValue(p, QStringLiteral("DatabaseFile")), "/a b/clubmain.db");
    EXPECT_EQ(rt::connectStringValue(p, QStringLiteral("pwd")), "P");
    EXPECT_EQ(rt::connectStringValue(p, QStringLiteral("none")), QString());
}
