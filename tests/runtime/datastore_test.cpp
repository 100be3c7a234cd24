/*
 * These tests drive rt::DataStore, an in-memory grid of typed rows, against a SQLite database, and
 * check the SQL, the dialogs and the row flags that result. Data flows from a JSON definition
 * registered by name, through Retrieve into the row buffers, through edits that mark items as
 * changed, and back to the tables by Update. Update does not commit: the caller then commits or
 * rolls back the transaction, and the grid's flags follow that outcome. Expected dialogs are
 * queued before the call that raises them. A few tests cover the parts beneath the grid:
 * placeholder SQL, the row item store, definition loading and the clock.
 */
#include "runtime/dw/datastore.h"
#include "runtime/dw/def.h"
#include "runtime/dw/expr.h"
#include "runtime/dw/items.h"
#include "runtime/core/period_sql.h"
#include "runtime/core/transaction.h"
#include "support/testenv.h"

#include <QDir>
#include <QScopeGuard>
#include <QFile>
#include <algorithm>
#include <gtest/gtest-spi.h>
#include <sqlite3.h>

#include <QFile>

using testing_support::AppTest;

namespace {

// The shared definition, on which many expected values below depend. Money is stored as whole fen,
// so 10000 in the table reads as 100.00. The columns name and points have no drawn object, and
// points carries no update flag. The values of type_id are a code table of display text, a tab and
// the stored value, with entries divided by slashes.
const char* kCards = R"json({
  "name": "d_cards",
  "datawindow": {"processing": "grid", "detail.height": "76"},
  "table": {
    "select": "SELECT card_no, name, type_id, balance, opened, points FROM card WHERE balance >= :min ORDER BY card_no",
    "update": "card",
    "arguments": [{"name": "min", "type": "money"}],
    "columns": [
      {"name": "card_no", "dbname": "card.card_no", "type": "char(10)", "key": true, "update": true},
      {"name": "name", "dbname": "card.name", "type": "char(20)", "update": true},
      {"name": "type_id", "dbname": "card.type_id", "type": "long", "update": true, "initial": "1"},
      {"name": "balance", "dbname": "card.balance", "type": "money", "update": true, "initial": "0",
       "validation": "balance >= 0", "validationmsg": "余额不能为负"},
      {"name": "opened", "dbname": "card.opened", "type": "date", "update": true},
      {"name": "points", "dbname": "card.points", "type": "long"}
    ]
  },
  "objects": [
    {"type": "text", "name": "card_no_t", "band": "header", "x": "9", "y": "8", "width": "300", "height": "60", "text": "卡号"},
    {"type": "column", "name": "card_no", "band": "detail", "x": "9", "y": "4", "width": "300", "height": "64"},
    {"type": "column", "name": "type_id", "band": "detail", "x": "320", "width": "200", "edit.style": "ddlb",
     "values": "储值卡\t1/计次卡\t2/打折卡\t3/"},
    {"type": "column", "name": "balance", "band": "detail", "x": "520", "width": "200", "format": "#,##0.00"},
    {"type": "compute", "name": "total", "band": "summary", "expression": "sum(balance for all)"}
  ]
})json";

// Fixture that gives a test four committed cards and a grid already bound to d_cards and to the
// shared transaction. GoogleTest builds a new fixture object for each test, so edits and handlers
// left on ds do not reach the next one.
class DataStoreTest : public AppTest {
protected:
    // The order matters: the base set-up and the connection come before the table, and the
    // definition is registered before SetDataObject looks it up by name.
    void SetUp() override
    {
        AppTest::SetUp();
        connectDatabase();
        rt::Transaction& t = rt::sqlca();
        ASSERT_EQ(t.exec("CREATE TABLE card (card_no TEXT PRIMARY KEY, name TEXT NOT NULL, type_id INTEGER, "
                         "balance INTEGER, opened TEXT, points INTEGER)"),
                  0);
        // Columns are card number, name, type and balance in fen. The last two are converted to
        // integers on insertion, so SQL compares them as numbers. A04 has a zero balance, the edge
        // case for the filters and for the :min argument.
        const char* rows[][4] = {{"A01", "张三", "1", "10000"},
                                 {"A02", "李四", "2", "500"},
                                 {"A03", "王五", "3", "25050"},
                                 {"A04", "赵六", "1", "0"}};
        for (auto& r : rows)
            ASSERT_EQ(t.exec("INSERT INTO card VALUES (?, ?, ?, ?, '2026-01-05', 7)",
                             {r[0], r[1], QString(r[2]).toInt(), QString(r[3]).toLongLong()}),
                      0);
        // Committed here so that a rollback inside a test undoes that test's own work and leaves
        // these four rows in place.
        ASSERT_EQ(t.commit(), 0);
        rt::dw::registerDefinition("d_cards", kCards);
        ds.SetDataObject("d_cards");
        ds.SetTransObject(t);
    }
    // Counts cards by a condition pasted into the SQL as it stands, so callers pass fixed text. It
    // reads on the same connection as the grid and therefore also sees changes not yet committed.
    // Row fields count from 0, while DataStore rows count from 1.
    long count(const QString& where)
    {
        rt::Row row;
        rt::sqlca().selectInto("SELECT count(*) FROM card WHERE " + where, {}, row);
        return long(row.i64(0));
    }
    rt::DataStore ds;
};

} // namespace

TEST_F(DataStoreTest, RetrievesTypedRowsWithArguments)
{
    // 500 fen is 5.00, and the query asks for balance >= :min. A02 with exactly 500 is therefore
    // in and A04 with 0 is out, which leaves three rows in card number order.
    ASSERT_EQ(ds.Retrieve({QVariant::fromValue(rt::Money::fromFen(500))}), 3);
    EXPECT_EQ(ds.GetRow(), 1);
    EXPECT_EQ(ds.GetItemString(1, "name"), "张三");
    EXPECT_EQ(ds.GetItemDecimal(3, "balance"), rt::Money::fromFen(25050));
    // As a plain number a money item is given in yuan, not in stored fen: 500 becomes 5.0.
    EXPECT_EQ(ds.GetItemNumber(2, "balance"), 5.0);
    EXPECT_EQ(ds.GetItemDate(1, "opened"), QDate(2026, 1, 5));
    EXPECT_EQ(ds.displayText(3, ds.columnNumber("balance")), "250.50");
    EXPECT_EQ(ds.LookUpDisplay("type_id", 2), "计次卡");
    // 100.00 + 5.00 + 250.50 = 355.50. The field sits in the summary band but can be read through
    // a data row, both as text and as an amount.
    EXPECT_EQ(ds.GetItemString(1, "total"), "355.50");
    EXPECT_EQ(ds.GetItemDecimal(1, "total"), rt::Money::fromFen(35550));
}

TEST_F(DataStoreTest, UpdateWritesOnlyWhatChanged)
{
    // An argument of 0 lets in every fixture row, including A04 whose balance is 0, so row numbers
    // 1 to 4 match A01 to A04.
    ASSERT_EQ(ds.Retrieve({0}), 4);
    ASSERT_EQ(ds.SetItem(1, "balance", rt::Money::fromFen(12345)), 1);
    ASSERT_EQ(ds.SetItem(2, "card_no", "B02"), 1); // key change: keyed by the original
    ASSERT_EQ(ds.DeleteRow(4), 1);
    // InsertRow(0) appends and returns the new row's number. With A04 just deleted, three rows
    // remain and this one becomes row 4.
    const long fresh = ds.InsertRow(0);
    ds.SetItem(fresh, "card_no", "N01");
    ds.SetItem(fresh, "name", "新会员");
    ds.InsertRow(0); // untouched: never written
    // The edited A01, the renumbered A02 and the filled new row make three. The deleted row is
    // counted apart, and the untouched new row is not counted at all.
    EXPECT_EQ(ds.ModifiedCount(), 3);
    EXPECT_EQ(ds.DeletedCount(), 1);
    // An empty column name asks for the status of the row as a whole, a column name for that of
    // one item.
    EXPECT_EQ(ds.GetItemStatus(fresh, ""), rt::ItemStatus::NewModified);
    EXPECT_EQ(ds.GetItemStatus(1, "balance"), rt::ItemStatus::DataModified);
    EXPECT_EQ(ds.GetItemStatus(1, "name"), rt::ItemStatus::NotModified);

    // Update sends the statements but leaves the transaction open; the commit on the next line is
    // what makes them last.
    ASSERT_EQ(ds.Update(), 1);
    ASSERT_EQ(rt::sqlca().commit(), 0);
    EXPECT_EQ(count("card_no = 'A01' AND balance = 12345"), 1);
    EXPECT_EQ(count("card_no = 'B02' AND name = '李四'"), 1);
    EXPECT_EQ(count("card_no = 'A02'"), 0);
    EXPECT_EQ(count("card_no = 'A04'"), 0);
    // Neither type_id nor balance was set on the new row: 1 and 0 are the initial values from the
    // definition, and they are written with the insert.
    EXPECT_EQ(count("card_no = 'N01' AND type_id = 1 AND balance = 0"), 1);
    // Four rows, less the deleted one, plus the one filled in, is four again. A fifth would mean
    // that the untouched row had been written.
    EXPECT_EQ(count("1 = 1"), 4);
    EXPECT_EQ(ds.ModifiedCount(), 0);
    EXPECT_EQ(ds.DeletedCount(), 0);
}

TEST_F(DataStoreTest, FailedUpdateRaisesDbErrorWithTheRowAndKeepsFlags)
{
    ASSERT_EQ(ds.Retrieve({0}), 4);
    const long r = ds.InsertRow(0);
    ds.SetItem(r, "card_no", "A01"); // duplicate key
    ds.SetItem(r, "name", "重复");
    long code = 0, row = 0;
    // The handler receives the error code first and the row number last. It returns 1 and no box
    // is expected here; further down, with no handler set, the same error does bring up a box.
    ds.onDbError = [&](long c, const QString&, const QString&, rt::Buffer, long rr) {
        code = c;
        row = rr;
        return 1;
    };
    EXPECT_EQ(ds.Update(), -1);
    EXPECT_EQ(code, rt::dberr::DuplicateKey);
    EXPECT_EQ(row, r);
    // A refused save must leave the row marked as changed, or the next Update would skip it and
    // the operator's entry would be lost without notice.
    EXPECT_EQ(ds.ModifiedCount(), 1);
    rt::sqlca().rollback();

    // Without a handler the grid shows its own message.
    ds.onDbError = nullptr;
    dialogs().expectBoxPrefix("数据库错误", "有重复的关键字");
    // The rollback cleared the transaction but not the row, so this second Update meets the same
    // duplicate key.
    EXPECT_EQ(ds.Update(), -1);
    rt::sqlca().rollback();

    // A row changed by someone else since the retrieve is not overwritten.
    rt::DataStore other;
    other.SetDataObject("d_cards");
    other.SetTransObject(rt::sqlca());
    ASSERT_EQ(other.Retrieve({0}), 4);
    // The delete runs on the same connection and stays uncommitted. The grid still holds A03 in
    // row 3, but its update no longer finds a row to change.
    ASSERT_EQ(rt::sqlca().exec("DELETE FROM card WHERE card_no = 'A03'"), 0);
    other.SetItem(3, "name", "改名");
    other.onDbError = [&](long c, const QString&, const QString&, rt::Buffer, long) {
        code = c;
        return 1;
    };
    EXPECT_EQ(other.Update(), -1);
    // The statement itself succeeds here; what is reported as -3 is that it matched no row. The
    // rollback below then brings A03 back.
    EXPECT_EQ(code, -3);
    rt::sqlca().rollback();
}

// A save the database refuses is told in the program's words: another
// program holding the write lock past the wait.
TEST_F(DataStoreTest, ASaveThatMeetsABusyDatabaseSaysSo)
{
    ASSERT_EQ(ds.Retrieve({0}), 4);
    // Ends the transaction left by the retrieve, so that the lock taken below is what stands in
    // the way of the save.
    ASSERT_EQ(rt::sqlca().commit(), 0);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(rt::sqlca().Database).constData(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once. A plain BEGIN would take no lock until its
    // first statement, and the save would go through.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The timeout is set on the grid's own connection, the one that has to wait. At 50
    // milliseconds the test need not sit out a longer wait.
    sqlite3_busy_timeout(rt::sqlca().handle(), 50);
    ds.SetItem(1, "name", "改名");
    dialogs().expectBox("数据库错误", "数据库正被这台电脑上的其他程序使用，请稍后再试");
    EXPECT_EQ(ds.Update(), -1);
    rt::sqlca().rollback();
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The edit is still pending after the refusal, so the operator can save again once the other
    // program is done.
    EXPECT_EQ(ds.ModifiedCount(), 1);
}

TEST_F(DataStoreTest, FilterSortAndFind)
{
    ASSERT_EQ(ds.Retrieve({0}), 4);
    // quoteLiteral turns the text into one literal, so the quotes and the "or" inside it stay
    // data. No card has that name, which leaves balance > 1, in yuan, to decide: 100.00, 5.00 and
    // 250.50 stay and 0.00 goes.
    ASSERT_EQ(ds.SetFilter("balance > 1 and name <> " + rt::dw::quoteLiteral(QStringLiteral("x' or '1'='1"))), 1);
    // SetFilter checks and keeps the expression without moving rows; Filter applies it. Rows that
    // fail it move to a separate buffer, counted by FilteredCount, and are not lost.
    ds.Filter();
    EXPECT_EQ(ds.RowCount(), 3);
    EXPECT_EQ(ds.FilteredCount(), 1);
    EXPECT_EQ(ds.SetFilter("balance >"), -1); // invalid: the old filter stays
    // An empty expression removes the filter, and the next Filter brings the held rows back.
    ASSERT_EQ(ds.SetFilter(""), 1);
    ds.Filter();
    EXPECT_EQ(ds.RowCount(), 4);

    // Display text order: 储值卡 < 打折卡 < 计次卡 in code points.
    ASSERT_EQ(ds.SetSort("LookUpDisplay(type_id) A, balance D"), 1);
    ds.Sort();
    QStringList order;
    for (long r = 1; r <= ds.RowCount(); ++r) order << ds.GetItemString(r, "card_no");
    // A01 and A04 share type 1, whose text sorts first, and the higher balance, 100.00 against
    // 0.00, puts A01 ahead. Then comes A03 with type 3 and last A02 with type 2.
    EXPECT_EQ(order, (QStringList{"A01", "A04", "A03", "A02"}));
    EXPECT_EQ(ds.SetSort("nosuch("), -1);

    // After the sort A03 stands in row 3. A start beyond the end of the range makes Find search
    // backwards, and here both directions meet the same row.
    EXPECT_EQ(ds.Find("name = '王五'", 1, ds.RowCount()), 3);
    EXPECT_EQ(ds.Find("name = '王五'", ds.RowCount(), 1), 3);
    // Find tells "no such row", 0, from "expression cannot be read", -1. Callers that test for a
    // row must therefore check for a result above 0.
    EXPECT_EQ(ds.Find("name = 'nobody'", 1, ds.RowCount()), 0);
    EXPECT_EQ(ds.Find("name = ", 1, 4), -1);
}

// Filter and Find test simple comparisons (and the quick search's
// substring test) on the stored items themselves: each filter keeps exactly
// the rows on which the language finds it true, and Find stops at the first
// of them from either end.
TEST_F(DataStoreTest, FilterAndFindTakeTheRowsTheExpressionFindsTrue)
{
    ASSERT_EQ(ds.Retrieve({0}), 4);
    // By code point the order is a, b, the full-width letter, then the emoji. The emoji lies
    // beyond U+FFFF and takes two UTF-16 units, so comparing by unit or cutting by unit would give
    // other answers.
    const char* names[] = {"😀", "a", "Ａ", "b"};
    for (long r = 1; r <= 4; ++r) ds.SetItem(r, "name", QString::fromUtf8(names[r - 1]));
    // One null balance, one null date and one date a day later make sure that the comparisons meet
    // nulls and unequal days as well.
    ds.SetItemNull(3, "balance");
    ds.SetItemNull(2, "opened");
    ds.SetItem(4, "opened", QDate(2026, 1, 6));
    // Balances are now 100.00, 5.00, null and 0.00. "balance > 100" thus sits just above A01 and
    // "balance >= 5" exactly on A02. The later entries mix types, join tests with and, or and not,
    // and give left() lengths such as 0, -1 and 2.7.
    const char* filters[] = {
        "balance > 100",
        "balance >= 5",
        "100.005 < balance",
        "balance <= 100.5",
        "balance = 0",
        "balance <> 0",
        "name = 'a'",
        "name <> 'a'",
        "name > 'a'",
        "'Ａ' <= name",
        "name = 5",
        "opened = '2026-01-05'",
        "opened < '2026-01-05 12:00'",
        "opened > '2026-01-05 00:00:00'",
        "opened >= 'no date'",
        "points = 7",
        "type_id <> 2",
        "type_id > 1.5",
        "balance > 100 or name = 'a'",
        "(balance > 100 or isnull(opened)) and type_id = 1",
        "not (balance > 100) and type_id < 3",
        "balance < avg(balance for all) and card_no <> 'A04'",
        "pos(string(name), 'a') > 0",
        "pos(string(name), '😀') > 0 or pos(string(card_no), '4') > 0",
        "pos(string(card_no), 'A0') > 0 and balance > 5",
        "pos(string(name), '') > 0",
        "pos(string(balance), '1') > 0",
        "pos(string(opened), '01-05') > 0",
        "pos(string(name), 'a') > 1",
        "left(card_no, 2) = 'A0'",
        "left(name, 1) = '😀'",
        "'a' = left(name, 1)",
        "left(name, 0) = ''",
        "left(name, -1) <> ''",
        "left(card_no, 2.7) = 'A0'",
        "left(card_no, 3) > 'A02'",
        "'A02' >= left(card_no, 3)",
        "left(name, 5) = 'a'",
        "left(balance, 1) = '1'",
        "left(card_no, 2) = 'A0' and left(name, 1) <> 'b'",
    };
    for (const char* f : filters) {
        SCOPED_TRACE(f);
        // Each pass goes back to all four rows in card number order. Without this the previous
        // filter would hide rows, and the first and last match would depend on what ran before.
        ASSERT_EQ(ds.SetFilter(""), 1);
        ds.Filter();
        ASSERT_EQ(ds.SetSort("card_no A"), 1);
        ds.Sort();
        QStringList expected;
        // The expected rows come from evaluating the expression on one row at a time. Filter and
        // Find must agree with that, whatever shorter way they take. Only the answer "true"
        // counts, so a null result leaves the row out just as false does.
        for (long r = 1; r <= ds.RowCount(); ++r)
            if (ds.Evaluate(QString::fromUtf8(f), r) == "true") expected << ds.GetItemString(r, "card_no");
        // Turns a row number from Find into its card and a result of 0 or less into an empty
        // string. This matches expected.value(0), which is also empty for an empty list.
        const auto cardAt = [&](long r) { return r > 0 ? ds.GetItemString(r, "card_no") : QString(); };
        EXPECT_EQ(cardAt(ds.Find(QString::fromUtf8(f), 1, 4)), expected.value(0));
        // last() may not be called on an empty list, hence the separate branch.
        EXPECT_EQ(cardAt(ds.Find(QString::fromUtf8(f), 4, 1)), expected.isEmpty() ? QString() : expected.last());
        ASSERT_EQ(ds.SetFilter(QString::fromUtf8(f)), 1);
        ds.Filter();
        QStringList kept;
        for (long r = 1; r <= ds.RowCount(); ++r) kept << ds.GetItemString(r, "card_no");
        EXPECT_EQ(kept, expected);
        // Rows kept and rows held back must still add up to four, so no row is dropped or doubled
        // by filtering.
        EXPECT_EQ(ds.RowCount() + ds.FilteredCount(), 4);
    }
    ds.SetFilter("");
    ds.Filter();
}

// Items are typed from what the file stores, whatever its own type; a date
// the column cannot read, or a day alone where a time is due, reads as the
// text stored.
TEST_F(DataStoreTest, RetrieveTypesStoredValuesByTheColumn)
{
    rt::Transaction& t = rt::sqlca();
    // Apart from k the columns have no declared type, so SQLite keeps each value as it was given:
    // 12 stays a number and '42' stays text. That puts mixed storage in front of the typed grid
    // columns.
    ASSERT_EQ(t.exec("CREATE TABLE odd (k INTEGER, s, n, m, d, dt, tm)"), 0);
    ASSERT_EQ(
        t.exec("INSERT INTO odd VALUES (1, 12, '42', '1250', '2026-01-05 08:30:00', '2026-01-05 08:30:00.250', '08:30'),"
               " (2, 1.5, 7, 30, '2026-1-5', '2026-01-05T08:30', '08:30:00.5'),"
               " (3, 'x', NULL, NULL, NULL, '2026-01-05', NULL), (4, '', 2.5, 99, 'bad', 'bad', 'bad')"),
        0);
    ASSERT_EQ(t.commit(), 0);
    rt::dw::registerDefinition("d_odd", R"json({"name": "d_odd", "table": {
        "select": "SELECT k, s, n, m, d, dt, tm FROM odd ORDER BY k",
        "columns": [{"name": "k", "type": "long"}, {"name": "s", "type": "char(10)"}, {"name": "n", "type": "long"},
                    {"name": "m", "type": "money"}, {"name": "d", "type": "date"}, {"name": "dt", "type": "datetime"},
                    {"name": "tm", "type": "time"}]}})json");
    rt::DataStore odd("d_odd");
    odd.SetTransObject(t);
    ASSERT_EQ(odd.Retrieve(), 4);
    t.commit();
    // Money counts fen whether stored as text or number, so '1250' gives 12.50 and 30 gives 0.30.
    // The long column rounds 2.5 to 3. The date column drops the time, and the shorter times gain
    // their seconds. Text that is no date comes back unchanged.
    const char* expected[] = {
        "1|12|42|12.50|2026-01-05|2026-01-05 08:30:00|08:30:00",
        "2|1.5|7|0.30|2026-01-05|2026-01-05 08:30:00|08:30:00",
        "3|x|<null>|<null>|<null>|2026-01-05|<null>",
        "4||3|0.99|bad|bad|bad",
    };
    for (long r = 1; r <= 4; ++r) {
        QStringList got;
        for (const char* c : {"k", "s", "n", "m", "d", "dt", "tm"}) {
            const QString text = odd.GetItemString(r, c);
            // An empty text is shown as null except in column s, where row 4 really stores an
            // empty string. The checks after the loop tell the two apart with IsNull.
            got << (text.isEmpty() && QByteArray(c) != "s" ? QStringLiteral("<null>") : text);
        }
        EXPECT_EQ(got.join('|'), expected[r - 1]);
    }
    // The text of this item ends at whole seconds, but the value itself keeps the 250
    // milliseconds.
    EXPECT_EQ(odd.GetItemDateTime(1, "dt").time().msec(), 250);
    EXPECT_FALSE(odd.GetItemDateTime(4, "dt").isValid());
    EXPECT_FALSE(odd.IsNull(4, "s"));
    EXPECT_TRUE(odd.IsNull(3, "n"));
}

// A stored date however a hand-edited or imported file spells it: the
// rows, the grid's date and date-time columns and the database's
// stored_datetime() read the same date, or all read none.
TEST_F(DataStoreTest, EveryReaderOfAStoredDateReadsTheSameDate)
{
    // A day alone reads as midnight. The entries without a date include a day the calendar lacks,
    // an hour of 25 and a run of nine digits, so a reader that accepted just the start of the text
    // would fail.
    const struct {
        const char* stored;
        QDateTime read; // invalid: no date
    } cases[] = {
        {"2026-03-01", {{2026, 3, 1}, {0, 0}}},
        {"2026-3-1", {{2026, 3, 1}, {0, 0}}},
        {"20260301", {{2026, 3, 1}, {0, 0}}},
        {" 2026-03-01 23:59:00", {{2026, 3, 1}, {23, 59}}},
        {"2026年3月1日", {{2026, 3, 1}, {0, 0}}},
        {"2026/03/01 08:30", {{2026, 3, 1}, {8, 30}}},
        {"２０２６－０３－０１", {{2026, 3, 1}, {0, 0}}},
        {"2026-02-30", {}},
        {"下月底", {}},
        {"2026-03-01 25:00", {}},
        {"202603011", {}},
    };
    rt::Transaction& t = rt::sqlca();
    ASSERT_EQ(t.exec("CREATE TABLE ends (k INTEGER, d TEXT)"), 0);
    int k = 0;
    // k numbers the cases from 1, and both queries below order by it. Row r of the grid, the r-th
    // fetch and the r-th case therefore belong together.
    for (const auto& c : cases) ASSERT_EQ(t.exec("INSERT INTO ends VALUES (?, ?)", {++k, QString::fromUtf8(c.stored)}), 0);
    ASSERT_EQ(t.commit(), 0);
    // The same stored text is selected twice, once into a date column and once into a datetime
    // column.
    rt::dw::registerDefinition("d_ends", R"json({"name": "d_ends", "table": {
        "select": "SELECT k, d, d AS dt FROM ends ORDER BY k",
        "columns": [{"name": "k", "type": "long"}, {"name": "d", "type": "date"}, {"name": "dt", "type": "datetime"}]}})json");
    rt::DataStore grid("d_ends");
    grid.SetTransObject(t);
    ASSERT_EQ(grid.Retrieve(), long(std::size(cases)));
    // d is selected twice so that the row can be read both as a date-time and as a date; the third
    // field lets the database do the reading.
    rt::Cursor rows = t.declare("SELECT d, d, stored_datetime(d) FROM ends ORDER BY k");
    ASSERT_EQ(rows.open(), 0) << t.SQLErrText.toStdString();
    long r = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        ++r;
        rt::Row row;
        ASSERT_EQ(rows.fetch(row), 0);
        EXPECT_EQ(row.dateTime(0), c.read);
        EXPECT_EQ(row.date(1), c.read.date());
        // For an undated case an empty answer is expected. Qt compares a null and an empty string
        // as equal, so either one passes.
        EXPECT_EQ(row.str(2), c.read.isValid() ? c.read.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString());
        EXPECT_EQ(grid.GetItemDate(r, "d"), c.read.date());
        EXPECT_EQ(grid.GetItemDateTime(r, "dt"), c.read);
        // The last reader is the expression language's own conversion from text, which filters and
        // computed fields depend on.
        EXPECT_EQ(rt::dw::Value::string(QString::fromUtf8(c.stored)).toDateTime(), c.read);
    }
    // The cursor is closed before the commit, so no open read outlives the transaction.
    rows.close();
    t.commit();
}

TEST_F(DataStoreTest, SortOrdersNullsFirstAndTextByCodePoint)
{
    ASSERT_EQ(ds.Retrieve({0}), 4);
    // A01..A04 get these names and balances.
    const char* names[] = {"😀", "a", "Ａ", "b"};
    for (long r = 1; r <= 4; ++r) ds.SetItem(r, "name", QString::fromUtf8(names[r - 1]));
    ds.SetItemNull(3, "balance");
    ds.SetItemNull(2, "opened");
    struct Case {
        const char* sort;
        const char* order;
    };
    // The balances are 100.00, 5.00, null and 0.00, so ascending gives A03, A04, A02, A01, and
    // descending puts the null last. In the final case A01 and A04 tie on type 1 and on 7 points,
    // so the name decides: b comes before the emoji, hence A04 first.
    const Case cases[] = {
        {"name A", "A02 A04 A03 A01"}, // after U+FF21 comes U+1F600, though its UTF-16 units are smaller
        {"name D", "A01 A03 A04 A02"},
        {"balance A", "A03 A04 A02 A01"}, // null first
        {"balance D, card_no A", "A01 A02 A04 A03"},
        {"opened A, card_no D", "A02 A04 A03 A01"},
        {"type_id A, points D, name A", "A04 A01 A02 A03"},
    };
    for (const Case& c : cases) {
        // The cases run one after another on rows the previous case has already reordered, so an
        // expected order must follow from its own sort keys.
        ASSERT_EQ(ds.SetSort(c.sort), 1);
        ds.Sort();
        QStringList order;
        for (long r = 1; r <= ds.RowCount(); ++r) order << ds.GetItemString(r, "card_no");
        EXPECT_EQ(order.join(' '), c.order) << c.sort;
    }
}

// applyText plays the part of the operator leaving a cell. The text must first convert to the
// column's type, then pass the validation rule, then be accepted by onItemChanged; a refusal at
// one of these steps returns -1.
TEST_F(DataStoreTest, TypedTextGoesThroughTypeRuleAndItemChanged)
{
    ASSERT_EQ(ds.Retrieve({0}), 4);
    const int balance = ds.columnNumber("balance");
    // Not an amount: the default box, value kept.
    dialogs().expectBoxPrefix("数据类型不匹配", "第1行");
    // "12x" fails at the conversion, before the rule is looked at, and the item still holds
    // 100.00.
    EXPECT_EQ(ds.applyText(1, balance, "12x"), -1);
    EXPECT_EQ(ds.GetItemDecimal(1, "balance"), rt::Money::fromFen(10000));
    // The validation rule with its message.
    dialogs().expectBox("数据窗口错误", "余额不能为负");
    // "-5" is a proper amount, so it is the rule balance >= 0 that refuses it, with the message
    // written in the definition.
    EXPECT_EQ(ds.applyText(1, balance, "-5"), -1);
    // itemchanged may refuse.
    ds.onItemChanged = [](long, const QString&, const QString& data) { return data == "99" ? 1 : 0; };
    EXPECT_EQ(ds.applyText(1, balance, "99"), -1);
    EXPECT_EQ(ds.applyText(1, balance, "12.5"), 1);
    EXPECT_EQ(ds.GetItemDecimal(1, "balance"), rt::Money::fromFen(1250));
    // A handled item error shows nothing.
    ds.onItemError = [](long, const QString&, const QString&) { return 1; };
    EXPECT_EQ(ds.applyText(1, balance, "abc"), -1);
}

TEST_F(DataStoreTest, DescribeAndModify)
{
    struct Case {
        const char* what;
        const char* answer;
    };
    // An unknown object answers "!" and an unknown property of a known object "?". Several
    // questions in one call are answered on separate lines. "grid" in the definition answers as 1,
    // and the zoom, which the definition leaves out, answers 100.
    const Case cases[] = {
        {"DataWindow.Column.Count", "6"},
        {"DataWindow.Processing", "1"},
        {"DataWindow.Zoom", "100"},
        {"DataWindow.Table.UpdateTable", "card"},
        {"card_no.x", "9"},
        {"card_no_t.text", "卡号"},
        {"balance.coltype", "money"},
        {"type_id.edit.style", "ddlb"},
        {"name.x", "0"}, // a column without a drawn object
        {"nosuch.x", "!"},
        {"card_no.nosuchprop", "?"},
        {"DataWindow.NoSuch", "?"},
        {"card_no.x card_no_t.text", "9\n卡号"},
        {"Evaluate('1 + 2', 0)", "3"},
    };
    for (const Case& c : cases) EXPECT_EQ(ds.Describe(c.what), QString::fromUtf8(c.answer)) << c.what;
    EXPECT_EQ(ds.Describe("DataWindow.Objects"), "card_no_t\tcard_no\ttype_id\tbalance\ttotal");

    // An empty answer from Modify means success and other text is the error message. A value with
    // a space in it needs quotes, since a space also divides one assignment from the next.
    EXPECT_EQ(ds.Modify("card_no.x=100 card_no_t.text='会员 卡号' DataWindow.Zoom=150"), "");
    EXPECT_EQ(ds.Describe("card_no.x card_no_t.text DataWindow.Zoom"), "100\n会员 卡号\n150");
    // Names match regardless of case, and spaces around the equals sign are allowed.
    EXPECT_EQ(ds.Modify(" datawindow.print.page.range = '1-3' card_no.y= 7 card_no.height =70"), "");
    EXPECT_EQ(ds.Describe("DataWindow.Print.Page.Range card_no.y card_no.height"), "1-3\n7\n70");
    // "~t" in the syntax stands for a tab. It divides the fixed value from the expression worked
    // out per row, and Describe returns the real tab character.
    EXPECT_EQ(ds.Modify("DataWindow.Detail.Color='16777215~tif(mod(getrow(),2)=0, 255, 0)'"), "");
    EXPECT_EQ(ds.Describe("DataWindow.Detail.Color"), "16777215\tif(mod(getrow(),2)=0, 255, 0)");
    EXPECT_EQ(ds.Modify("create text(band=header x=\"10\" y=\"4\" text=\"合计\" name=t_sum)"), "");
    EXPECT_EQ(ds.Describe("t_sum.text t_sum.band t_sum.type"), "合计\nheader\ntext");
    EXPECT_EQ(ds.Modify("destroy t_sum"), "");
    EXPECT_EQ(ds.Describe("t_sum.text"), "!");
    EXPECT_NE(ds.Modify("nosuch.x=1"), "");
    // "#1" addresses a column by its number, here card_no, so both spellings give 33 afterwards.
    EXPECT_EQ(ds.Modify("#1.x=33"), "");
    EXPECT_EQ(ds.Describe("card_no.x #1.x"), "33\n33");
    // The answer has the form of a code table entry, display text, tab and value. A position past
    // the third entry gives an empty string, not an error.
    EXPECT_EQ(ds.GetValue("type_id", 2), "计次卡\t2");
    EXPECT_EQ(ds.GetValue("type_id", 4), "");
    EXPECT_NE(ds.Modify("destroy nosuch"), "");

    // The syntax rebuilds the same grid.
    rt::DataStore copy;
    // The syntax is taken after the changes above, so the copy must also carry x = 33 and not the
    // 9 of the registered definition.
    ASSERT_EQ(copy.Create(ds.Describe("DataWindow.Syntax")), 1);
    EXPECT_EQ(copy.Describe("card_no.x balance.coltype DataWindow.Objects"),
              ds.Describe("card_no.x balance.coltype DataWindow.Objects"));
}

TEST_F(DataStoreTest, SharedRowsAndFullState)
{
    ASSERT_EQ(ds.Retrieve({0}), 4);
    rt::DataStore view;
    view.SetDataObject("d_cards");
    // Sharing gives the second grid the same rows, not a copy: view retrieves nothing itself, yet
    // shows four rows, and an edit or delete on one side appears on the other.
    ASSERT_EQ(ds.ShareData(view), 1);
    EXPECT_EQ(view.RowCount(), 4);
    view.SetItem(2, "name", "共享");
    EXPECT_EQ(ds.GetItemString(2, "name"), "共享");
    ds.DeleteRow(1);
    EXPECT_EQ(view.RowCount(), 3);
    // Ending the share leaves the borrowing grid empty, while the owner keeps its three rows.
    ASSERT_EQ(view.ShareDataOff(), 1);
    EXPECT_EQ(view.RowCount(), 0);
    EXPECT_EQ(ds.RowCount(), 3);

    rt::DataStore copy;
    // This grid was given no definition, so the state has to bring the columns as well as the
    // rows, the delete buffer and the item flags.
    ASSERT_EQ(copy.SetFullState(ds.GetFullState()), 1);
    EXPECT_EQ(copy.RowCount(), 3);
    EXPECT_EQ(copy.DeletedCount(), 1);
    EXPECT_EQ(copy.GetItemString(1, "name"), "共享");
    EXPECT_EQ(copy.GetItemStatus(1, "name"), rt::ItemStatus::DataModified);
    // The last argument asks for the value as retrieved, before the edit. Update needs it to find
    // its row, so it must survive the transfer.
    EXPECT_EQ(copy.GetItemString(1, "name", rt::Buffer::Primary, true), "李四");

    // Deleting above the current row keeps the current row on its data.
    ds.SetRow(3);
    const QString current = ds.GetItemString(3, "card_no");
    ds.DeleteRow(1);
    EXPECT_EQ(ds.GetItemString(ds.GetRow(), "card_no"), current);

    // Grids of another shape cannot share; a new definition lets go.
    rt::DataStore other;
    ASSERT_EQ(other.Create(R"json({"table": {"columns": [{"name": "x", "type": "long"}]}})json"), 1);
    // The column lists differ, so the rows of one grid could not be read through the other, and
    // the share is refused.
    EXPECT_EQ(ds.ShareData(other), -1);
    ASSERT_EQ(ds.ShareData(view), 1);
    // Giving the owner a new definition ends the share at once. The row inserted afterwards
    // belongs to ds alone, and view stays at 0 rows.
    ASSERT_EQ(ds.Create(R"json({"table": {"columns": [{"name": "x", "type": "long"}]}})json"), 1);
    ds.InsertRow(0);
    EXPECT_EQ(view.RowCount(), 0);
}

TEST_F(DataStoreTest, DropDownGridIsReadWithItsParentAndShared)
{
    rt::Transaction& t = rt::sqlca();
    ASSERT_EQ(t.exec("CREATE TABLE test_card_type (type_id INTEGER PRIMARY KEY, type_name TEXT)"), 0);
    ASSERT_EQ(t.exec("INSERT INTO test_card_type VALUES (1, '储值卡'), (2, '计次卡'), (3, '打折卡')"), 0);
    ASSERT_EQ(t.commit(), 0);
    rt::dw::registerDefinition("d_type_list", R"json({"table": {"select": "SELECT type_id, type_name FROM test_card_type",
        "columns": [{"name": "type_id", "type": "long"}, {"name": "type_name", "type": "char(10)"}]}})json");
    // Turns type_id into a drop-down fed by another grid: type_id is matched and type_name shown.
    // The fixed code table is emptied too, so the display texts below can come from the child grid
    // alone.
    ASSERT_EQ(ds.Modify("type_id.edit.style=dddw type_id.dddw.name=d_type_list "
                        "type_id.dddw.displaycolumn=type_name type_id.dddw.datacolumn=type_id type_id.values=''"),
              "");
    // No retrieve is made for the child: reading the parent fills it as well.
    ASSERT_EQ(ds.Retrieve({0}), 4);
    rt::DataCore* child = ds.GetChild("type_id");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->RowCount(), 3);
    EXPECT_EQ(ds.LookUpDisplay("type_id", 3), "打折卡");
    EXPECT_EQ(ds.GetChild("name"), nullptr);

    // A copy of the whole state shows the same display values.
    rt::DataStore copy;
    ASSERT_EQ(copy.Create(ds.Describe("DataWindow.Syntax")), 1);
    // The copy has no transaction set, so the child's three rows must arrive inside the state for
    // the lookups to work.
    ASSERT_EQ(copy.SetFullState(ds.GetFullState()), 1);
    EXPECT_EQ(copy.LookUpDisplay("type_id", 3), "打折卡");
    EXPECT_EQ(copy.Describe("Evaluate('lookupdisplay(type_id)', 1)"), "储值卡");

    rt::DataStore view;
    ASSERT_EQ(view.Create(ds.Describe("DataWindow.Syntax")), 1);
    // view has no transaction either, so the rows of its drop-down come over with the share.
    ASSERT_EQ(ds.ShareData(view), 1);
    EXPECT_EQ(view.GetChild("type_id")->RowCount(), 3);
    EXPECT_EQ(view.LookUpDisplay("type_id", 2), "计次卡");
}

TEST_F(DataStoreTest, UpdateFindsItsRowByTheValuesItRead)
{
    // Another desk changes the row after our retrieve; we then change one
    // item and save. Only a change to what we change (or the row's removal)
    // is a conflict; anything else is kept beside our change.
    struct Case {
        const char* other;  // the other desk's statement, committed
        const char* column; // the item we change
        QVariant value;
        bool conflict;
        const char* after; // what the database then holds
    };
    // Case 1 fails because the balance read, 100.00, is no longer there. Case 2 succeeds because
    // the name, though changed, is not among the items we save. The fourth case needs a null
    // original to be matched as null, since A01 is stored without an opening date here.
    const Case cases[] = {
        {"UPDATE card SET balance = 99999900 WHERE card_no = 'A01'", "balance", QVariant::fromValue(rt::Money::fromFen(100)),
         true, "balance = 99999900"},
        {"UPDATE card SET name = '别人' WHERE card_no = 'A01'", "balance", QVariant::fromValue(rt::Money::fromFen(100)),
         false, "balance = 100 AND name = '别人'"},
        {"DELETE FROM card WHERE card_no = 'A01'", "name", "新名", true, nullptr},
        // A01 was read without an opening date.
        {"UPDATE card SET opened = '2026-03-03' WHERE card_no = 'A01'", "opened", QDate(2026, 2, 1), true,
         "opened = '2026-03-03'"},
        {"UPDATE card SET points = 1 WHERE card_no = 'A01'", "opened", QDate(2026, 2, 1), false,
         "opened = '2026-02-01' AND points = 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.other);
        rt::Transaction& t = rt::sqlca();
        ASSERT_EQ(t.exec("DELETE FROM card WHERE card_no = 'A01'"), 0);
        ASSERT_EQ(t.exec("INSERT INTO card VALUES ('A01', '张三', 1, 10000, NULL, 7)"), 0);
        ASSERT_EQ(t.commit(), 0);
        // Retrieving again also drops the edit left pending by a preceding conflict, so a case
        // starts with no changed rows.
        ASSERT_EQ(ds.Retrieve({0}), 4);
        ASSERT_EQ(t.commit(), 0); // the read ends with the operator's action

        // A second connection to the same database file plays the other desk. It commits and
        // disconnects before our save, so the save can fail on the changed values but not on a
        // lock.
        rt::Transaction other(QStringLiteral("other"));
        other.DBMS = QStringLiteral("sqlite");
        other.Database = path(QStringLiteral("clubmain.db"));
        ASSERT_EQ(other.connect(), 0);
        ASSERT_EQ(other.exec(c.other), 0);
        ASSERT_EQ(other.commit(), 0);
        other.disconnect();

        long code = 0;
        ds.onDbError = [&](long cd, const QString&, const QString&, rt::Buffer, long) {
            code = cd;
            return 1;
        };
        ASSERT_EQ(ds.SetItem(1, c.column, c.value), 1);
        EXPECT_EQ(ds.Update(), c.conflict ? -1 : 1);
        EXPECT_EQ(code, c.conflict ? -3 : 0);
        if (c.conflict) {
            EXPECT_EQ(ds.ModifiedCount(), 1); // still the operator's to save or drop
            // Ends the transaction of the refused save. The check below then reads what the other
            // desk committed.
            ASSERT_EQ(t.rollback(), 0);
        } else {
            ASSERT_EQ(t.commit(), 0);
        }
        // A null here stands for the case in which the other desk removed the row, and then no A01
        // may be left.
        if (c.after) {
            EXPECT_EQ(count("card_no = 'A01' AND " + QString::fromUtf8(c.after)), 1) << c.after;
        } else
            EXPECT_EQ(count("card_no = 'A01'"), 0);
    }
}

TEST_F(DataStoreTest, ChangesStayPendingWhenTheCommitFails)
{
    // A foreign key checked at COMMIT makes the commit itself fail.
    rt::Transaction& t = rt::sqlca();
    // The reference is deferred, so SQLite accepts owner 99 at the insert and checks it at COMMIT.
    // Update therefore succeeds and the commit is what fails. This rests on foreign key
    // enforcement being on for the connection.
    ASSERT_EQ(t.exec("CREATE TABLE t_owner (id INTEGER PRIMARY KEY)"), 0);
    ASSERT_EQ(t.exec("CREATE TABLE t_item (code TEXT PRIMARY KEY, owner INTEGER "
                     "REFERENCES t_owner (id) DEFERRABLE INITIALLY DEFERRED, qty INTEGER)"),
              0);
    ASSERT_EQ(t.exec("INSERT INTO t_owner VALUES (1)"), 0);
    ASSERT_EQ(t.exec("INSERT INTO t_item VALUES ('I1', 1, 10), ('I2', 1, 20), ('I3', 1, 30)"), 0);
    ASSERT_EQ(t.commit(), 0);
    rt::dw::registerDefinition("d_items", R"json({
      "name": "d_items",
      "table": {
        "select": "SELECT code, owner, qty FROM t_item ORDER BY code",
        "update": "t_item",
        "columns": [
          {"name": "code", "type": "char(10)", "key": true, "update": true},
          {"name": "owner", "type": "long", "update": true},
          {"name": "qty", "type": "long", "update": true}
        ]
      }
    })json");
    // Writes the table as one line, such as "I1:10 I2:20 I3:30", so one comparison covers which
    // rows exist and their quantities.
    auto items = [&] {
        rt::Row row;
        t.selectInto("SELECT group_concat(code || ':' || qty, ' ') FROM (SELECT * FROM t_item ORDER BY code)", {}, row);
        return row.str(0);
    };

    // Both ways a save clears the flags: inside Update, or by ResetUpdate
    // after an Update that keeps them.
    for (const bool resetInUpdate : {true, false}) {
        SCOPED_TRACE(resetInUpdate ? "Update()" : "Update(true, false) + ResetUpdate()");
        rt::DataStore g("d_items");
        g.SetTransObject(t);
        ASSERT_EQ(g.Retrieve(), 3);
        ASSERT_EQ(g.SetItem(1, "qty", 11), 1);
        ASSERT_EQ(g.DeleteRow(2), 1);
        // Two rows are left after the delete, so the new one is row 3. The three kinds of change,
        // update, delete and insert, are thus pending together.
        const long fresh = g.InsertRow(0);
        g.SetItem(fresh, "code", "I9");
        g.SetItem(fresh, "owner", 99); // no such owner
        g.SetItem(fresh, "qty", 90);

        if (resetInUpdate) {
            ASSERT_EQ(g.Update(), 1);
        } else {
            ASSERT_EQ(g.Update(true, false), 1);
            // The edited I1 and the new I9 are still flagged, because the second argument told
            // Update to leave the flags alone.
            EXPECT_EQ(g.ModifiedCount(), 2);
            g.ResetUpdate();
        }
        EXPECT_EQ(g.ModifiedCount(), 0);
        // The failed commit leaves the transaction open, so the rollback is still needed. After it
        // the table is as before, and the flags, already cleared by the save, have to be set
        // again.
        EXPECT_EQ(t.commit(), -1);
        t.rollback();
        EXPECT_EQ(items(), "I1:10 I2:20 I3:30");
        EXPECT_EQ(g.ModifiedCount(), 2);
        EXPECT_EQ(g.DeletedCount(), 1);
        EXPECT_EQ(g.GetItemStatus(1, "qty"), rt::ItemStatus::DataModified);
        EXPECT_EQ(g.GetItemStatus(fresh, ""), rt::ItemStatus::NewModified);
        // The deleted row is back in the delete buffer with its old quantity, so the next save can
        // send its delete once more.
        EXPECT_EQ(g.GetItemString(1, "qty", rt::Buffer::Delete), "20");

        // The operator mends the row and saves again: everything goes in.
        g.SetItem(fresh, "owner", 1);
        ASSERT_EQ(g.Update(), 1);
        ASSERT_EQ(t.commit(), 0);
        EXPECT_EQ(items(), "I1:11 I3:30 I9:90");
        EXPECT_EQ(g.ModifiedCount() + g.DeletedCount(), 0);

        // A later commit of other work does not bring old flags back.
        ASSERT_EQ(t.rollback(), 0);
        EXPECT_EQ(g.ModifiedCount() + g.DeletedCount(), 0);

        // Puts back the three starting rows so that the second pass sees the same table as the
        // first.
        ASSERT_EQ(t.exec("DELETE FROM t_item"), 0);
        ASSERT_EQ(t.exec("INSERT INTO t_item VALUES ('I1', 1, 10), ('I2', 1, 20), ('I3', 1, 30)"), 0);
        ASSERT_EQ(t.commit(), 0);
    }
}

// A grid's record id column takes ids claimed by the update that inserts
// the rows (filtered ones too), whatever it held; after a rollback the rows
// claim afresh, as their ids may have gone to another desk meanwhile.
TEST_F(DataStoreTest, RecordIdsAreClaimedByTheUpdateThatInsertsTheRows)
{
    rt::Transaction& t = rt::sqlca();
    ASSERT_EQ(t.exec("CREATE TABLE visit (id TEXT NOT NULL PRIMARY KEY, name TEXT NOT NULL)"), 0);
    ASSERT_EQ(t.commit(), 0);
    rt::dw::registerDefinition("d_visits", R"json({
      "name": "d_visits",
      "table": {
        "select": "SELECT id, name FROM visit ORDER BY id",
        "update": "visit",
        "columns": [
          {"name": "id", "type": "char(14)", "key": true, "update": true},
          {"name": "name", "type": "char(20)", "update": true}
        ]
      }
    })json");
    rt::DataStore g("d_visits");
    g.SetTransObject(t);
    g.setRecordIdColumn("id");
    for (const char* name : {"a", "b", "c"}) g.SetItem(g.InsertRow(0), "name", name);
    // The update replaces this text with a claimed id; the length check further down would fail if
    // "typed" were kept.
    g.SetItem(1, "id", "typed");
    g.InsertRow(0); // never typed: not written
    // Sends c to the filter buffer together with the row nobody typed in. c must still be saved
    // and given an id, the other must not.
    ASSERT_EQ(g.SetFilter("name <> 'c'"), 1);
    g.Filter();
    ASSERT_GE(g.FilteredCount(), 1);
    ASSERT_EQ(g.GetItemString(1, "name", rt::Buffer::Filter), "c");
    auto stored = [&] {
        rt::Row row;
        t.selectInto("SELECT group_concat(name || '=' || id, ' ') FROM (SELECT * FROM visit ORDER BY name)", {}, row);
        return row.str(0);
    };

    // The flags are kept so that the rows can be saved again after the rollback.
    ASSERT_EQ(g.Update(true, false), 1);
    const QString a = g.GetItemString(1, "id"), b = g.GetItemString(2, "id");
    EXPECT_EQ(a.size(), 14);
    // Ids grow as they are handed out, and as all have the same length, comparing them as text
    // gives that order.
    EXPECT_LT(a, b);
    ASSERT_EQ(t.rollback(), 0);
    // group_concat over no rows yields null, which reads here as an empty string: none of the
    // inserts survived.
    EXPECT_EQ(stored(), "");
    // The rollback leaves the row nobody typed in out of the next save.
    EXPECT_EQ(g.GetItemStatus(2, "", rt::Buffer::Filter), rt::ItemStatus::New);

    ASSERT_EQ(g.Update(), 1);
    ASSERT_EQ(t.commit(), 0);
    // The first row's new id lies above the second row's old one, so the ids used before the
    // rollback were not taken up again.
    EXPECT_GT(g.GetItemString(1, "id"), b);
    const QString c = g.GetItemString(1, "id", rt::Buffer::Filter);
    EXPECT_EQ(stored(), QStringLiteral("a=%1 b=%2 c=%3").arg(g.GetItemString(1, "id"), g.GetItemString(2, "id"), c));
    rt::Row last;
    ASSERT_EQ(t.selectInto("SELECT last_id FROM record_id_last", {}, last), 0);
    t.commit();
    // The table record_id_last keeps the highest id handed out. The maximum of the three is taken
    // because the test does not settle whether the filtered row claims its id before or after the
    // visible ones.
    EXPECT_EQ(last.str(0), std::max({g.GetItemString(1, "id"), g.GetItemString(2, "id"), c}));

    // A stored row keeps its id when it is saved again.
    g.SetItem(1, "name", "a2");
    ASSERT_EQ(g.Update(), 1);
    ASSERT_EQ(t.commit(), 0);
    // An update of a stored row changes the name alone. A new id here would break whatever refers
    // to the row.
    EXPECT_EQ(stored().split(' ').first(), QStringLiteral("a2=") + g.GetItemString(1, "id"));
}

TEST_F(DataStoreTest, RetrievalArgumentsTakeTheirDeclaredType)
{
    // balance >= :min (money): 100 yuan in every spelling finds A01 (100.00) and A03 (250.50).
    const QVariant spellings[] = {QVariant(QStringLiteral("100")), QVariant(100.0), QVariant(100),
                                  QVariant(QStringLiteral(" 100.00 ")), QVariant::fromValue(rt::Money::fromFen(10000))};
    for (const QVariant& v : spellings) {
        SCOPED_TRACE(v.toString().toStdString());
        EXPECT_EQ(ds.Retrieve({v}), 2);
    }
    long code = 0;
    ds.onDbError = [&](long c, const QString&, const QString&, rt::Buffer, long) {
        code = c;
        return 1;
    };
    // Text that is no amount stops the retrieve through the same error handler that database
    // errors use, with code -1.
    EXPECT_EQ(ds.Retrieve({QStringLiteral("一百")}), -1);
    EXPECT_EQ(code, -1);
}

TEST_F(DataStoreTest, RetrieveRowCanStopTheRetrieval)
{
    QList<long> seen;
    // The handler is told the row just read. Returning 1 at row 2 ends the retrieve, but that row
    // is kept, so the result is 2 and not 1.
    ds.onRetrieveRow = [&](long row) {
        seen << row;
        return row == 2 ? 1 : 0;
    };
    EXPECT_EQ(ds.Retrieve({0}), 2);
    EXPECT_EQ(seen, (QList<long>{1, 2}));
    EXPECT_EQ(ds.GetItemString(2, "card_no"), "A02");
    ds.onRetrieveRow = nullptr;
    EXPECT_EQ(ds.Retrieve({0}), 4);
}

TEST_F(DataStoreTest, SaveAsWithoutArgumentsAsksForTheFileAndItsKind)
{
    ASSERT_EQ(ds.Retrieve({0}), 4);
    // The queued answer stands for the file picked in the save dialog. No kind is given to SaveAs,
    // so the ending of the name decides it: first CSV, then a workbook.
    dialogs().expectSaveFile(path("cards.csv"));
    EXPECT_EQ(ds.SaveAs(), 1);
    QFile csv(path("cards.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(csv.readAll());
    EXPECT_TRUE(text.contains("A01,")) << text.toStdString();

    dialogs().expectSaveFile(path("cards.xlsx"));
    EXPECT_EQ(ds.SaveAs(), 1);
    QFile xlsx(path("cards.xlsx"));
    ASSERT_TRUE(xlsx.open(QIODevice::ReadOnly));
    // An xlsx file is a ZIP archive, and those begin with the letters PK.
    EXPECT_EQ(xlsx.read(2), "PK");

    dialogs().expectSaveFile(QString()); // cancelled: nothing written
    EXPECT_EQ(ds.SaveAs(), 0);

    // A name without an ending takes the chosen file type and its ending.
    dialogs().expectSaveFile(path("月报"), QStringLiteral("Excel 工作簿 (*.xlsx)"));
    EXPECT_EQ(ds.SaveAs(), 1);
    QFile book(path("月报.xlsx"));
    ASSERT_TRUE(book.open(QIODevice::ReadOnly));
    EXPECT_EQ(book.read(2), "PK");
    EXPECT_FALSE(QFile::exists(path("月报")));

    // An existing file is replaced only when the operator says so.
    const QString question = QStringLiteral("文件") + path("cards.csv") + QStringLiteral("已经存在，是否要覆盖?");
    // Removing A01 makes the new content differ from the old, so the checks below can tell whether
    // the file was replaced.
    ASSERT_EQ(ds.DeleteRow(1), 1);
    // Answer 2 declines. SaveAs then returns 0, as it does for a cancelled file dialog, and the
    // file keeps its first content.
    dialogs()
        .expectSaveFile(path("cards.csv"), QStringLiteral("文本文件 (*.txt)"))
        .expectBox(QStringLiteral("另存为"), question, 2);
    EXPECT_EQ(ds.SaveAs(), 0);
    auto saved = [this] {
        QFile f(path("cards.csv"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    EXPECT_EQ(saved(), text);
    // Answer 1 agrees, and the file is written again, now without A01.
    dialogs().expectSaveFile(path("cards.csv")).expectBox(QStringLiteral("另存为"), question, 1);
    EXPECT_EQ(ds.SaveAs(), 1);
    EXPECT_FALSE(saved().contains("A01,")) << saved().toStdString();
}

// The name the operator typed is the file's, as he sees it: spaces and a
// dot at its end are dropped, a dotted part of the name is kept and the
// chosen type's ending added.
TEST_F(DataStoreTest, SaveAsNamesTheFileAsTyped)
{
    ASSERT_EQ(ds.Retrieve({0}), 4);
    const struct {
        const char* typed;
        const char* filter;
        const char* written;
    } cases[] = {
        {"t1.", "CSV 文件 (*.csv)", "t1.csv"},          {"名单.xlsx ", "CSV 文件 (*.csv)", "名单.xlsx"},
        {"报表.v2", "CSV 文件 (*.csv)", "报表.v2.csv"}, {"报表.2026年12月", "Excel 工作簿 (*.xlsx)", "报表.2026年12月.xlsx"},
        {"名单 . ", "文本文件 (*.txt)", "名单.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // A folder per case means that the listing afterwards shows exactly what was written,
        // including a file under a wrong name.
        const QString folder = path(QString::fromUtf8(c.written) + QStringLiteral(".d"));
        ASSERT_TRUE(QDir().mkpath(folder));
        dialogs().expectSaveFile(folder + QLatin1Char('/') + QString::fromUtf8(c.typed), QString::fromUtf8(c.filter));
        EXPECT_EQ(ds.SaveAs(), 1);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QString::fromUtf8(c.written)});
    }
}

// positionalSql turns named arguments into question marks and records, for each mark, the index of
// its argument in the list, so that values can be bound in the right order.
TEST(PositionalSql, ArgumentsBecomePlaceholdersOutsideTextAndComments)
{
    const std::vector<rt::dw::Argument> args{{"card", "string"}, {"min", "money"}};
    struct Case {
        const char* sql;
        const char* out;
        std::vector<int> order;
    };
    // An argument used twice gives two marks and the order {1, 1}. In the second case the
    // apostrophe in "member's" stands inside a comment and must not open a string, or the real
    // :card after it would be passed over.
    const Case cases[] = {
        {"SELECT a FROM t WHERE c = :card AND b >= :min", "SELECT a FROM t WHERE c = ? AND b >= ?", {0, 1}},
        {"SELECT ':card' FROM t /* member's :card */ WHERE c = :card -- :min\n",
         "SELECT ':card' FROM t /* member's :card */ WHERE c = ? -- :min\n",
         {0}},
        {"SELECT a FROM t WHERE x = :min OR y = :min", "SELECT a FROM t WHERE x = ? OR y = ?", {1, 1}},
    };
    for (const Case& c : cases) {
        std::vector<int> order;
        EXPECT_EQ(rt::dw::positionalSql(QString::fromUtf8(c.sql), args, &order), QString::fromUtf8(c.out)) << c.sql;
        EXPECT_EQ(order, c.order) << c.sql;
    }
    std::vector<int> order;
    QString error;
    // A name that is not among the arguments gives an empty result and an error text, so the
    // statement is not run with a gap in it.
    EXPECT_TRUE(rt::dw::positionalSql("SELECT a FROM t WHERE c = :nosuch", args, &order, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

// A row's items live in one block: a text set anew, a null, a value kept
// as given, a growth and a shrink each leave every other item as it was,
// and a copy is a copy.
TEST(RowItems, EveryItemKeepsItsValueThroughChangesGrowthAndCopies)
{
    rt::dw::Items row(4);
    const QVariant utc(QDateTime(QDate(2026, 12, 18), QTime(8, 30), Qt::UTC)); // kept as given
    row.set(0, QStringLiteral("00000123"));
    row.set(1, QStringLiteral("张三"));
    row.set(2, qlonglong(500));
    row.set(3, utc);
    // Compares the size first, as reading on past the last item would be out of range. The
    // assertion leaves just this helper, and the test itself goes on.
    const auto expect = [](const rt::dw::Items& r, const QVariantList& values) {
        ASSERT_EQ(r.size(), size_t(values.size()));
        for (qsizetype c = 0; c < values.size(); ++c) EXPECT_EQ(r.get(size_t(c)), values[c]) << c;
    };
    expect(row, {"00000123", "张三", qlonglong(500), utc});

    // The new text is longer than the old one and the next call turns an item into null, so the
    // block has to change its layout while the number and the date-time stay put.
    row.set(1, QStringLiteral("欧阳娜娜"));
    row.set(0, QVariant());
    expect(row, {QVariant(), "欧阳娜娜", qlonglong(500), utc});

    rt::dw::Items copy = row;
    copy.set(1, QStringLiteral("李四"));
    copy.set(3, QVariant());
    // Both sides are checked: changes to the copy must not show in the source, which would happen
    // if the two shared one block.
    expect(row, {QVariant(), "欧阳娜娜", qlonglong(500), utc});
    expect(copy, {QVariant(), "李四", qlonglong(500), QVariant()});

    // Items added by growing start as null. Shrinking below cuts from the end and leaves the first
    // two untouched.
    row.resize(6);
    row.set(5, QStringLiteral("备注"));
    expect(row, {QVariant(), "欧阳娜娜", qlonglong(500), utc, QVariant(), "备注"});
    row.resize(2);
    expect(row, {QVariant(), "欧阳娜娜"});

    rt::dw::Items moved = std::move(row);
    // Standard C++ leaves a moved-from object in an unspecified state, but Items goes further and
    // is empty afterwards.
    EXPECT_EQ(row.size(), 0u);
    expect(moved, {QVariant(), "欧阳娜娜"});
}

// Decimal and money columns add up exactly however many rows, whether the
// value came from the database, a number or typed text; a computed field's
// text carries no binary digits.
TEST_F(DataStoreTest, DecimalArithmeticIsExact)
{
    rt::Transaction& t = rt::sqlca();
    ASSERT_EQ(t.exec("CREATE TABLE sale (d NUMERIC, m INTEGER)"), 0);
    // 0.01 has no exact binary form, so adding it ten thousand times as a double would drift away
    // from 100. The m column holds 1 fen, the same amount, as an integer.
    for (int i = 0; i < 10000; ++i) ASSERT_EQ(t.exec("INSERT INTO sale VALUES (0.01, 1)"), 0);
    ASSERT_EQ(t.commit(), 0);
    rt::DataStore sale;
    ASSERT_EQ(sale.Create(R"json({"table": {"select": "SELECT d, m FROM sale",
        "columns": [{"name": "d", "type": "decimal(2)"}, {"name": "m", "type": "money"}]},
        "objects": [{"type": "compute", "name": "line", "band": "detail", "expression": "d * 1.1 + m"},
                    {"type": "compute", "name": "total", "band": "summary", "expression": "sum(d for all)"},
                    {"type": "compute", "name": "thrice", "band": "summary", "expression": "sum(m * 3 for all)"}]})json"),
              1);
    sale.SetTransObject(t);
    ASSERT_EQ(sale.Retrieve(), 10000);
    // Items set by number and by text are as exact as retrieved ones.
    const long a = sale.InsertRow(0), b = sale.InsertRow(0);
    sale.SetItem(a, "d", 0.1);
    sale.SetItem(a, "m", "0.10");
    sale.SetItem(b, "d", "0.2");
    sale.SetItem(b, "m", rt::Money::fromFen(20));

    struct Case {
        const char* expr;
        long row;
        const char* text;
    };
    // d sums to 100 + 0.1 + 0.2 = 100.3 and m to 100.30; money keeps two places in its text,
    // decimals drop trailing zeros. 100.3 * 1.005 is 100.8015, shown as 100.802. Row 10001 gives
    // 0.1 + 0.2 = 0.3, the sum that binary arithmetic gets wrong.
    const Case cases[] = {
        {"sum(d for all)", 1, "100.3"},
        {"sum(m * 3 for all)", 1, "300.90"},
        {"sum(d * 3 for all)", 1, "300.9"},
        {"sum(d for all) = 100.3", 1, "true"},
        {"sum(d + m for all)", 1, "200.6"},
        {"avg(d for all)", 1, "0.0100279944011198"}, // 100.3 / 10002 does not end: a plain number
        {"sum(m for all) - 100", 1, "0.30"},
        {"d + 0.2", 10001, "0.3"},
        {"d * m", 10002, "0.04"},
        {"string(sum(d * 1.005 for all), '#,##0.000')", 1, "100.802"},
        {"max(d for all) - min(d for all)", 1, "0.19"},
        {"d / 3", 1, "0.00333333333333333"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sale.Describe(QStringLiteral("Evaluate('%1', %2)").arg(QString::fromUtf8(c.expr)).arg(c.row)),
                  QString::fromUtf8(c.text))
            << c.expr;
    // The text a computed field answers, and a plain 10,000-row sum of 0.01.
    EXPECT_EQ(sale.GetItemString(10001, "line"), "0.21");
    EXPECT_EQ(sale.GetItemDecimal(10001, "line"), rt::Money::fromFen(21));
    // Takes the two added rows out again. The totals must follow: 10,000 times 0.01 is 100, and
    // 10,000 times 3 fen is 300.00.
    sale.RowsDiscard(10001, 10002, rt::Buffer::Primary);
    EXPECT_EQ(sale.GetItemString(1, "total"), "100");
    EXPECT_EQ(sale.GetItemString(1, "thrice"), "300.00");
    EXPECT_EQ(sale.GetItemNumber(1, "total"), 100.0);
}

// Property values as windows write them read back in the engine's own
// spelling, and the views follow them.
TEST_F(DataStoreTest, PropertySpellings)
{
    struct Case {
        const char* modify;
        const char* describe;
        const char* answer;
    };
    // Percent signs are dropped, and yes/no and true/false are brought to one spelling per
    // property: 0 or 1 for visible, yes or no for the switches. The entry with an empty first
    // field changes nothing and just reads the code table back.
    const Case cases[] = {
        {"DataWindow.Zoom=120%", "DataWindow.Zoom", "120"},
        {"DataWindow.Print.Preview.Zoom='75%'", "DataWindow.Print.Preview.Zoom", "75"},
        {"card_no.visible=false", "card_no.visible", "0"},
        {"card_no.visible=TRUE", "card_no.visible", "1"},
        {"card_no.visible=0", "card_no.visible", "0"},
        {"DataWindow.Print.Preview=YES", "DataWindow.Print.Preview", "yes"},
        {"DataWindow.ReadOnly=No", "DataWindow.ReadOnly", "no"},
        {"DataWindow.Print.Collate=false", "DataWindow.Print.Collate", "no"},
        {"balance.edit.displayonly=Yes", "balance.edit.displayonly", "yes"},
        {"card_no.edit.style=DDLB", "card_no.edit.style", "ddlb"},
        {"balance.color='255~tif(balance > 0, 255, 0)'", "balance.color", "255\tif(balance > 0, 255, 0)"},
        {"balance.visible='0~tif(balance > 0, 1, 0)'", "balance.visible", "0\tif(balance > 0, 1, 0)"},
        {"", "type_id.values", "储值卡\t1/计次卡\t2/打折卡\t3/"},
        // A quoted value followed at once by the next property.
        {"create text(band=header text=\"会员卡列表\"border=\"2\" name=t_title)", "t_title.text t_title.border",
         "会员卡列表\n2"},
        {"card_no_t.text=\"卡\"card_no.x=\"5\"", "card_no_t.text card_no.x", "卡\n5"},
    };
    for (const Case& c : cases) {
        // Loads the definition afresh, so a property changed by one case cannot make the next one
        // pass.
        ASSERT_TRUE(ds.SetDataObject("d_cards"));
        EXPECT_EQ(ds.Modify(QString::fromUtf8(c.modify)), "") << c.modify;
        EXPECT_EQ(ds.Describe(QString::fromUtf8(c.describe)), QString::fromUtf8(c.answer)) << c.modify;
    }

    // Statements that cannot be applied say so.
    ASSERT_TRUE(ds.SetDataObject("d_cards"));
    // The list covers a filter and a sort on an unknown column, an expression with an unclosed
    // bracket, an unknown object, a property without a value and an unknown kind of object.
    for (const char* bad :
         {"DataWindow.Table.Filter='nosuch > 1'", "DataWindow.Table.Sort='nosuch A'", "total.expression='sum((balance)'",
          "nosuch.x=1", "card_no.x", "create nosuch(band=header name=t_x)"})
        EXPECT_NE(ds.Modify(QString::fromUtf8(bad)), "") << bad;
    // The refused expression left the old one in place, so a failed Modify does not break the
    // computed field.
    EXPECT_EQ(ds.Describe("total.expression"), "sum(balance for all)");

    // A hidden column leaves the export.
    ASSERT_EQ(ds.Retrieve({0}), 4);
    ASSERT_EQ(ds.Modify("card_no.visible=false"), "");
    ASSERT_EQ(ds.SaveAs(path("cards.csv"), rt::SaveAsType::CSV, false), 1);
    QFile f(path("cards.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString csv = QString::fromUtf8(f.readAll());
    EXPECT_FALSE(csv.contains("A01")) << csv.toStdString();
    EXPECT_TRUE(csv.contains("250.50")) << csv.toStdString();
}

// Sorting, filtering and finding on a column the grid does not have is
// refused, not taken as a column of nulls.
TEST_F(DataStoreTest, UnknownColumnsAreRefused)
{
    ASSERT_EQ(ds.Retrieve({0}), 4);
    struct Case {
        const char* what;
        long result;
    };
    // The first word selects the call and the rest is its expression. The sorts and filters
    // accepted here are set but not applied, so the rows keep their order and A02 and A03 are
    // still found at 2 and 3.
    const Case cases[] = {
        {"sort nosuch A", -1},
        {"sort lookupdisplay(nosuch) A", -1},
        {"sort upper(nosuch) D", -1},
        {"sort card_no D, #2 A", 1},
        {"sort total D", 1},
        {"filter nosuch > 1", -1},
        {"filter balance > 0 and nosuch = 1", -1},
        {"filter balance > total / 10", 1},
        {"find nosuch = 1", -1},
        {"find #1 = 'A02'", 2},
        {"find card_no = 'A03'", 3},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.what);
        const QString expr = text.section(' ', 1);
        long got = 0;
        if (text.startsWith("sort"))
            got = ds.SetSort(expr);
        else if (text.startsWith("filter"))
            got = ds.SetFilter(expr);
        else
            got = ds.Find(expr, 1, 4);
        EXPECT_EQ(got, c.result) << c.what;
    }
    // Drops the last filter that was accepted, so that the searches below run over all four rows.
    ds.SetFilter("");
    ds.Filter();
    // A start beyond the last row finds nothing, in either direction.
    EXPECT_EQ(ds.Find("card_no = 'A04'", 5, 10), 0);
    // The backward search does not slip down to the last row when it starts beyond it. Started on
    // row 4, it finds A04.
    EXPECT_EQ(ds.Find("card_no = 'A04'", 5, 1), 0);
    EXPECT_EQ(ds.Find("card_no = 'A04'", 4, 1), 4);
}

// A computed field that reads itself, directly or through others, is
// refused when it is defined; nothing crashes.
TEST_F(DataStoreTest, SelfReferringComputedFieldsAreRefused)
{
    // Builds a grid with one real column and two computed fields. The expressions go into the JSON
    // as they are, so they must not contain double quotes.
    auto syntax = [](const char* a, const char* b) {
        return QStringLiteral(R"json({"table": {"columns": [{"name": "x", "type": "long"}]}, "objects": [
            {"type": "compute", "name": "a", "band": "detail", "expression": "%1"},
            {"type": "compute", "name": "b", "band": "detail", "expression": "%2"}]})json")
            .arg(QString::fromUtf8(a), QString::fromUtf8(b));
    };
    struct Case {
        const char* a;
        const char* b;
        bool refused;
    };
    // The circles run directly, through the other field, through an aggregate and through function
    // arguments; names match regardless of case, as "A" shows. In the last case a reads b and b
    // reads x, which is a chain with an end, and it is accepted.
    const Case cases[] = {
        {"a + 1", "x", true},          {"b * 2", "a - x", true},
        {"sum(a for all)", "x", true}, {"if(x > 0, b, 0)", "cumulativesum(A)", true},
        {"b + x", "x * 2", false},
    };
    for (const Case& c : cases) {
        rt::DataStore grid;
        QString error;
        EXPECT_EQ(grid.Create(syntax(c.a, c.b), &error), c.refused ? -1 : 1) << c.a << " / " << c.b;
        EXPECT_EQ(error.isEmpty(), !c.refused) << c.a;
    }

    rt::DataStore grid;
    ASSERT_EQ(grid.Create(syntax("b + x", "x * 2")), 1);
    grid.InsertRow(0);
    grid.SetItem(1, "x", 3);
    // With x = 3, b is 6 and a is 6 + 3 = 9.
    EXPECT_EQ(grid.GetItemString(1, "a"), "9");
    // a already reads b, so letting b read a would close a circle. The change is refused and b
    // keeps x * 2, which the checks below confirm by the value 9.
    EXPECT_NE(grid.Modify("b.expression='a + 1'"), "");
    EXPECT_NE(grid.Modify("create compute(band=detail name=c expression=\"c * 2\")"), "");
    EXPECT_EQ(grid.Describe("b.expression c.type"), "x * 2\n!");
    EXPECT_EQ(grid.GetItemString(1, "a"), "9");
}

// Aggregates are kept while the rows stay the same and follow them when
// they change: a filter run by a new retrieve sees the new rows' total.
TEST_F(DataStoreTest, AggregatesFollowTheRows)
{
    ASSERT_EQ(ds.Retrieve({0}), 4);
    // The limit depends on the rows themselves: 355.50 / 5 is 71.10, which 100.00 and 250.50 pass.
    // It is worked out over the rows before filtering; the total afterwards covers the kept ones,
    // 350.50.
    ASSERT_EQ(ds.SetFilter("balance > total / 5"), 1);
    ds.Filter();
    EXPECT_EQ(ds.RowCount(), 2); // above 355.50 / 5
    EXPECT_EQ(ds.GetItemString(1, "total"), "350.50");
    ASSERT_EQ(rt::sqlca().exec("INSERT INTO card VALUES ('A05', '钱七', 1, 100000, '2026-01-05', 0)"), 0);
    ASSERT_EQ(rt::sqlca().commit(), 0);
    // Retrieve applies the stored filter by itself. The total is then 1,355.50 and the limit
    // 271.10. Had the old total been kept, 250.50 would have passed as well.
    ds.Retrieve({0});
    EXPECT_EQ(ds.RowCount(), 1); // only A05 is above 1,355.50 / 5
    EXPECT_EQ(ds.GetItemString(1, "total"), "1000.00");
    // Setting an item also renews the total. The filter is not run again, so the row stays in
    // view.
    ds.SetItem(1, "balance", rt::Money::fromYuan(10));
    EXPECT_EQ(ds.GetItemString(1, "total"), "10.00");
}

// A print definition reads its screen definition's query: the same rows for
// the same arguments. Definitions that name each other in a circle, or one
// that names none, are not found.
TEST_F(DataStoreTest, ADefinitionTakesTheQueryOfTheOneItNames)
{
    rt::dw::registerDefinition("d_cards_print", R"json({"table": {"select_of": "d_cards",
        "columns": [{"name": "card_no", "type": "char(10)"}, {"name": "name", "type": "char(20)"}]}})json");
    rt::DataStore print;
    print.SetDataObject("d_cards_print");
    print.SetTransObject(rt::sqlca());
    // The print definition has neither a query nor arguments of its own; both the :min condition
    // and the order come from d_cards, so row 3 is A03.
    ASSERT_EQ(print.Retrieve({QVariant::fromValue(rt::Money::fromFen(500))}), 3);
    EXPECT_EQ(print.GetItemString(3, "name"), "王五");

    rt::dw::registerDefinition("d_loop_a", R"json({"table": {"select_of": "d_loop_b"}})json");
    rt::dw::registerDefinition("d_loop_b", R"json({"table": {"select_of": "d_loop_a"}})json");
    rt::dw::registerDefinition("d_nowhere", R"json({"table": {"select_of": "d_missing"}})json");
    // Looking up a circle has to end with "not found" instead of following the names for ever.
    for (const char* name : {"d_loop_a", "d_loop_b", "d_nowhere"}) EXPECT_EQ(rt::dw::findDefinition(name), nullptr) << name;
}

// A definition names its date rules by placeholders the loader expands; a
// period is of two moments, and a placeholder it cannot read is a
// definition it refuses.
TEST(DatePlaceholders, ThoseTheLoaderCannotReadRefuseTheDefinition)
{
    // With a count of its own, where it gives one.
    const auto load = [](const char* select, const char* type, QString* error, const char* unplaced = nullptr) {
        return rt::dw::Definition::fromSyntax(
            QStringLiteral(
                R"({"name": "d_x", "table": {"select": "%1", %3"arguments": [{"name": "period_start", "type": "%2"},
                {"name": "period_end", "type": "%2"}], "columns": [{"name": "a"}]}})")
                .arg(QString::fromUtf8(select), QString::fromLatin1(type),
                     unplaced ? QStringLiteral("\"unplaced\": \"%1\", ").arg(QString::fromUtf8(unplaced)) : QString())
                .toUtf8(),
            error);
    };
    QString error;
    EXPECT_NE(load("SELECT a FROM card_money m WHERE {period card_money.booked_at AS m} AND ({stored m.x} OR "
                   "{unreadable visitor.访问时间})",
                   "datetime", &error),
              nullptr)
        << error.toStdString();
    const struct {
        const char* select;
        const char* type;
    } refused[] = {
        {"SELECT a FROM t WHERE {period card_money.booked_at}", "date"},
        {"SELECT a FROM t WHERE {period t.not_a_date}", "datetime"},
        {"SELECT a FROM t WHERE {period card_money.booked_at", "datetime"},
        {"SELECT a FROM t WHERE {perid card_money.booked_at}", "datetime"},
        // SCAN names a table the query reads once, as {table …}, and one period the test chooses by.
        {"SELECT a FROM t WHERE {period sale_line.b_3 SCAN}", "datetime"},
        {"SELECT a FROM sale_line l WHERE {period sale_line.b_3 SCAN}", "datetime"},
        {"SELECT a FROM sale_line WHERE b IN (SELECT b FROM sale_line) AND {period sale_line.b_3 SCAN}", "datetime"},
        {"SELECT a FROM {table sale_line} l WHERE {period sale_line.b_3 AS l SCAN}", "datetime"},
        {"SELECT a FROM {table sale_line} WHERE b IN (SELECT b FROM {table sale_line}) AND {period sale_line.b_3 SCAN}",
         "datetime"},
        {"SELECT a FROM {table sale_line}, {table sale_line AS m} WHERE {period sale_line.b_3 SCAN} AND "
         "{period sale_line.b_3 AS m SCAN}",
         "datetime"},
    };
    for (const auto& r : refused) {
        error.clear();
        EXPECT_EQ(load(r.select, r.type, &error), nullptr) << r.select;
        EXPECT_FALSE(error.isEmpty()) << r.select;
    }
    // A period's count of what it leaves out is made from its query, which
    // therefore keeps its rows to its WHERE; a count written beside it is a
    // second copy.
    const char* const period = "SELECT a FROM card_money WHERE {period card_money.booked_at}";
    // In these queries the rows left out by the period cannot be told by looking at the WHERE
    // alone: an OR lets rows in another way, HAVING, LIMIT and UNION act later, an outer query
    // filters or joins again, two periods leave it open which one is counted, and the last has its
    // period outside the WHERE.
    const char* const uncountable[] = {
        "SELECT a FROM card_money WHERE {period card_money.booked_at} OR a = 1",
        "SELECT a FROM card_money WHERE a = 1 OR b = 2 AND {period card_money.booked_at}",
        "SELECT a FROM card_money WHERE ({period card_money.booked_at} OR a = 1)",
        "SELECT a FROM card_money m WHERE {period card_money.booked_at AS m} AND {period visitor.访问时间}",
        "SELECT a, count(*) FROM card_money WHERE {period card_money.booked_at} GROUP BY a HAVING count(*) > 1",
        "SELECT a FROM card_money WHERE {period card_money.booked_at} LIMIT 10",
        "SELECT a FROM card_money WHERE {period card_money.booked_at} UNION SELECT a FROM visitor",
        "WITH p AS (SELECT a FROM card_money WHERE {period card_money.booked_at}) SELECT a FROM p WHERE a > 0",
        "WITH p AS (SELECT a FROM card_money WHERE {period card_money.booked_at}) SELECT p.a FROM p JOIN t ON t.a = p.a",
        "SELECT a FROM {period card_money.booked_at}",
    };
    for (const char* select : uncountable) {
        error.clear();
        EXPECT_EQ(load(select, "datetime", &error), nullptr) << select;
        EXPECT_FALSE(error.isEmpty()) << select;
    }
    error.clear();
    EXPECT_EQ(load(period, "datetime", &error, "SELECT count(*) FROM card_money WHERE {unplaced card_money.booked_at}"),
              nullptr);
    EXPECT_FALSE(error.isEmpty());
    // The {unreadable} part beside the period is accepted, though an OR is refused above: the
    // listing itself shows the rows the period cannot place, so no count is made.
    const auto listing = load("SELECT a FROM card_money WHERE {period card_money.booked_at} OR "
                              "{unreadable card_money.booked_at}",
                              "datetime", &error, nullptr);
    ASSERT_NE(listing, nullptr) << error.toStdString();
    EXPECT_TRUE(listing->unplacedSql.isEmpty());
    // The count is written out with its definition and read back.
    const auto counted = load(period, "datetime", &error);
    ASSERT_NE(counted, nullptr) << error.toStdString();
    // Just the beginning of the generated count is compared. The inner query selects row ids where
    // the period's condition stood.
    EXPECT_TRUE(counted->unplacedSql.startsWith(
        QStringLiteral("SELECT count(*) FROM (SELECT rowid AS unplaced_rowid FROM card_money WHERE (ifnull(trim(")))
        << counted->unplacedSql.toStdString();
    // Saving the definition writes the generated count beside the period, and the loader must
    // accept that and not treat it as a second, competing count.
    const auto again = rt::dw::Definition::fromSyntax(counted->toSyntax(), &error);
    ASSERT_NE(again, nullptr) << error.toStdString();
    EXPECT_EQ(again->unplacedSql, counted->unplacedSql);
}

namespace {

// The steps the engine took through tables read whole (its own count) by
// the statements that ended meanwhile on db.
class WholeTableSteps {
public:
    explicit WholeTableSteps(sqlite3* db) : db_(db) { sqlite3_trace_v2(db_, SQLITE_TRACE_PROFILE, &ended, this); }
    ~WholeTableSteps() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    long steps = 0;

private:
    // SQLite calls this when a statement finishes and passes the object and the statement as plain
    // pointers. It is static because the C interface cannot call a member function.
    static int ended(unsigned, void* self, void* statement, void*)
    {
        static_cast<WholeTableSteps*>(self)->steps +=
            sqlite3_stmt_status(static_cast<sqlite3_stmt*>(statement), SQLITE_STMTSTATUS_FULLSCAN_STEP, 1);
        return 0;
    }
    sqlite3* db_;
};

} // namespace

// A period that holds most of its table reads the table whole, and finds
// the rows its seek through the date's index finds: a moment of the start's
// day before the start left out, a day stored alone in, a line without a
// day of its own on its sale's day, text that is no date but sorts inside
// the period out. A short period is still sought.
TEST_F(DataStoreTest, ALongPeriodReadWholeFindsTheRowsItsSeekFinds)
{
    // H1 lies inside March and H2 outside it. A line without a day of its own takes the day of its
    // sale, so the same empty b_3 is in for H1 and out for H2.
    exec(QStringLiteral("INSERT INTO sale_header (id, riqi) VALUES ('H1', '2026-03-10 09:00:00'), "
                        "('H2', '2026-05-01 09:00:00')"));
    // 28 days with three lines each, at 10, 11 and 12 o'clock, make 84 lines inside the period,
    // enough for it to hold most of the table.
    for (int day = 1; day <= 28; ++day)
        for (int n = 0; n < 3; ++n)
            exec(QStringLiteral("INSERT INTO sale_line (id, id_2, b_3) VALUES (?, 'H1', ?)"),
                 {QStringLiteral("in-%1-%2").arg(day, 2, 10, QLatin1Char('0')).arg(n),
                  QStringLiteral("2026-03-%1 1%2:00:00").arg(day, 2, 10, QLatin1Char('0')).arg(n)});
    // The start of an id states the expected outcome, and the expected list below is built from
    // it. A new line has to be named "in-" or "out-" to match.
    exec(QStringLiteral(
        "INSERT INTO sale_line (id, id_2, b_3) VALUES ('in-day-alone', 'H2', '2026-03-01'), "
        "('out-before-the-start', 'H1', '2026-03-01 07:59:59'), ('in-the-start', 'H2', '2026-03-01 08:00:00'), "
        "('in-the-end', 'H2', '2026-03-31 23:59:59'), ('out-after-the-end', 'H1', '2026-04-01 00:00:00'), "
        "('in-the-sales-day', 'H1', ''), ('out-the-sales-day', 'H2', '')"));
    storedBefore(QStringLiteral("INSERT INTO sale_line (id, id_2, b_3) VALUES ('out-no-date', 'H2', '2026-03-15 午后'), "
                                "('out-no-day-anywhere', 'H9', '午后')"));
    QStringList expected;
    for (const QString& id : one(QStringLiteral("SELECT group_concat(id, '|') FROM (SELECT id FROM sale_line ORDER BY id)"))
                                 .split(QLatin1Char('|')))
        if (id.startsWith(QLatin1String("in-"))) expected << id;

    const char* const syntax =
        R"json({"name": "%1", "table": {"select": "SELECT id FROM {table sale_line%2} WHERE {period sale_line.b_3%2%3} ORDER BY id",
        "arguments": [{"name": "period_start", "type": "datetime"}, {"name": "period_end", "type": "datetime"}],
        "columns": [{"name": "id", "type": "char(40)"}]}})json";
    const struct {
        const char* name;
        const char* alias;
        const char* scan;
    } definitions[] = {{"d_lines_sought", "", ""}, {"d_lines_whole", "", " SCAN"}, {"d_lines_whole_as", " AS l", " SCAN"}};
    // One definition has no SCAN and serves as the reference. The two with SCAN, one of them under
    // an alias, may choose to read the table whole.
    for (const auto& d : definitions)
        rt::dw::registerDefinition(
            d.name,
            QString::fromUtf8(syntax).arg(QLatin1String(d.name), QLatin1String(d.alias), QLatin1String(d.scan)).toUtf8());
    const auto ids = [](const char* definition, const QDateTime& start, const QDateTime& end, long* wholeSteps) {
        rt::DataStore lines(QString::fromLatin1(definition));
        lines.SetTransObject(rt::sqlca());
        // Counting begins after the grid is set up and ends after the retrieve, so the steps
        // belong to that retrieve. Each call builds a new grid and counter.
        const WholeTableSteps counted(rt::sqlca().handle());
        EXPECT_GE(lines.Retrieve({start, end}), 0) << definition;
        *wholeSteps = counted.steps;
        QStringList out;
        for (long r = 1; r <= lines.RowCount(); ++r) out << lines.GetItemString(r, "id");
        return out;
    };
    // The period starts at 08:00, which puts 07:59:59 out and 08:00:00 in, while a line stored
    // with the day alone is still in. It ends with the last moment of March 31.
    const QDateTime start(QDate(2026, 3, 1), QTime(8, 0)), end = rt::dayEnd(QDate(2026, 3, 31));
    long sought = 0, whole = 0, wholeAs = 0;
    EXPECT_EQ(ids("d_lines_sought", start, end, &sought), expected);
    EXPECT_EQ(ids("d_lines_whole", start, end, &whole), expected);
    EXPECT_EQ(ids("d_lines_whole_as", start, end, &wholeAs), expected);
    // Whole: a step on to every line after the first; sought: none through
    // the lines.
    const long lines = one(QStringLiteral("SELECT count(*) FROM sale_line")).toLong();
    EXPECT_LT(sought, lines - 1);
    EXPECT_GE(whole, lines - 1);
    EXPECT_GE(wholeAs, lines - 1);
    // The three lines of March 10 and the one that takes its day from sale H1.
    const QStringList oneDay = {QStringLiteral("in-10-0"), QStringLiteral("in-10-1"), QStringLiteral("in-10-2"),
                                QStringLiteral("in-the-sales-day")};
    EXPECT_EQ(ids("d_lines_whole", rt::dayStart(QDate(2026, 3, 10)), rt::dayEnd(QDate(2026, 3, 10)), &whole), oneDay);
    // The same SCAN definition now takes fewer steps than there are lines: the choice depends on
    // the length of the period, not on the definition alone.
    EXPECT_LT(whole, lines);
    // Left out of every period: the one line without a day of its own or
    // its sale's.
    rt::DataStore left(QStringLiteral("d_lines_sought"));
    left.SetTransObject(rt::sqlca());
    // The undated line of H2 is not counted, since its sale gives it a day, even though that day
    // lies outside the period. The one counted belongs to H9, for which no sale was inserted.
    EXPECT_EQ(left.CountUnplaced({start, end}), 1);
    rt::sqlca().commit();
}

// Today is the database's clock for every reader: a new row's initial
// "today" and "now" and the expressions today() and now() read the one
// clock the tests set in one place.
TEST(OneClock, InitialValuesAndExpressionsReadTheDatabasesClock)
{
    rt::dw::registerDefinition(
        "d_clock",
        R"({"name": "d_clock", "table": {"select": "SELECT 1", "columns": [{"name": "d", "type": "date", "initial": "today"},
            {"name": "t", "type": "datetime", "initial": "now"}]}})");
    rt::DataStore ds("d_clock");
    // serverClock hands out a reference to a replaceable clock function. The time is fixed in
    // 2031, so a reader that used the machine's clock would show up at once.
    rt::serverClock() = [] { return QDateTime(QDate(2031, 7, 9), QTime(23, 58, 7)); };
    // The clock is shared by the whole process. The guard puts it back however the test ends, or
    // later tests would run in 2031.
    const auto reset = qScopeGuard([] { rt::serverClock() = nullptr; });
    const long r = ds.InsertRow(0);
    // The words "today" and "now" are worked out when the row is inserted, not when the definition
    // is registered, which happened before the clock was set.
    EXPECT_EQ(ds.GetItemDate(r, "d"), QDate(2031, 7, 9));
    EXPECT_EQ(ds.GetItemDateTime(r, "t"), QDateTime(QDate(2031, 7, 9), QTime(23, 58, 7)));
    // In the date pattern "mm" gives the month, 07, and after the hours in the next line it gives
    // the minutes, 58. The two values differ so that a mix-up would be seen.
    EXPECT_EQ(ds.Describe("Evaluate('string(today(), \"yyyy-mm-dd\")', 1)"), "2031-07-09");
    EXPECT_EQ(ds.Describe("Evaluate('string(now(), \"hh:mm:ss\")', 1)"), "23:58:07");
}
