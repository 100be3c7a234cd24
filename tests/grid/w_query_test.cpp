// The query builder: conditions over the grid's columns bound as
// parameters around the grid's own statement.
#include "grid/query_conditions.h"
#include "grid/w_query.h"
#include "hostile_fixture.h"
#include "runtime/object.h"
#include "runtime/window.h"
#include "support/ui.h"

#include <QPlainTextEdit>
#include <QTabWidget>

using grid::QueryRow;
using testing_support::onResponse;
using testing_support::press;

namespace {

// Each entry is a column and its type joined by a slash. A condition's column has to match an
// entry, and the type decides how its value is checked and bound.
const QStringList kColumns{"id/long",       "name/char",    "amount/decimal", "born/date",
                           "seen/datetime", "at_time/time", "kind/char",      "level_id/long"};

// Adds the query window and two helpers to the hostile-data fixture: row builds a condition and
// narrow runs a set of them against the database through the grid.
class QueryTest : public grid_testing::HostileTest {
protected:
    void SetUp() override
    {
        HostileTest::SetUp();
        rt::classes().addWindow(QStringLiteral("w_query"), [] { return new grid::w_query; });
    }
    void TearDown() override
    {
        rt::classes().removeWindow(QStringLiteral("w_query"));
        HostileTest::TearDown();
    }
    long narrow(const std::vector<QueryRow>& rows)
    {
        // Composing gives a condition with placeholders and a separate list of values, so a
        // hostile value never becomes part of the statement's text.
        const grid::ComposedQuery q = grid::composeQuery(rows, kColumns);
        const long n = dw->RetrieveWhere(q.condition, q.values);
        // Ends the transaction the retrieve ran in, so the next case starts a new one.
        rt::sqlca().commit();
        return n;
    }
    // A row's connector links it to the row after it, so in a pair the first row's connector
    // decides between and and or.
    static QueryRow row(const char* column, const char* relation, const char* value, const char* connector = "and")
    {
        QueryRow r;
        r.column = QString::fromUtf8(column);
        r.relation = QString::fromUtf8(relation);
        // Null leaves the value unset, which is how a row says that its value sits in the datetime
        // member instead.
        if (value) r.value = QString::fromUtf8(value);
        r.connector = QString::fromUtf8(connector);
        return r;
    }
};

TEST_F(QueryTest, HostileValuesAreBoundAndTheStatementKeepsItsOrAndOrder)
{
    struct Case {
        std::vector<QueryRow> rows;
        QList<int> ids;
    };
    QueryRow since = row("seen/datetime", "like", nullptr);
    since.datetime = QDateTime(QDate(2026, 3, 4), QTime(0, 0));
    // The grid's own WHERE is id < 100 OR name = 'never'. A condition appended without grouping
    // would bind to the second half only and let every id below 100 through, so these short lists
    // also prove the grouping.
    const Case cases[] = {
        {{row("name/char", "=", "O'Brien")}, {1}},
        {{row("name/char", "=", "back\\slash")}, {2}},
        {{row("name/char", "=", "' OR 1=1 --")}, {8}},
        {{row("name/char", "=", "x'); DROP TABLE t_guest; --")}, {}},
        {{row("name/char", "like", "100%")}, {3}},
        {{row("name/char", "like", "a_")}, {5}},
        {{row("name/char", "like", "x -- ")}, {7}},
        {{row("name/char", "=", "say \"hi\"")}, {9}},
        {{row("amount/decimal", ">=", "10"), row("name/char", "like", "1")}, {3, 4}},
        {{row("amount/decimal", "<", "0", "or"), row("name/char", "=", "axb")}, {5, 6}},
        {{row("amount/decimal", "=", "7.25")}, {7}},
        {{row("born/date", "like", "2001-01-01")}, {3, 8, 9, 100}},
        {{since}, {7, 8, 9, 100}},
        {{row("at_time/time", "=", "08:30:00")}, {1, 3}},
        {{row("at_time/time", ">", "19:00")}, {2, 6}},
        // The statement's own OR: a condition on it never widens it.
        {{row("name/char", "=", "hidden")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(grid::composeQuery(c.rows, kColumns).shown.toStdString());
        ASSERT_EQ(narrow(c.rows), c.ids.size());
        // Compared without sorting, so the statement's ORDER BY is tested as well.
        EXPECT_EQ(ids(), c.ids);
    }
    rt::Row r;
    EXPECT_EQ(rt::sqlca().selectInto("SELECT COUNT(*) FROM t_guest", {}, r), 0);
    rt::sqlca().commit();
    // All 12 rows survive the DROP TABLE value: the 11 the grid shows and id 101, which its WHERE
    // leaves out.
    EXPECT_EQ(r.i64(0), 12);

    // This statement has no WHERE and ends in a line comment. The condition must neither be
    // swallowed by the comment nor push the ORDER BY out; id 101 now appears and the ids run
    // downwards.
    dw->SetSQLSelect("SELECT id, name, amount, born, seen, at_time, kind, level_id, secret, remark FROM t_guest "
                     "ORDER BY id DESC -- newest first");
    ASSERT_EQ(narrow({row("amount/decimal", "<", "10")}), 7);
    EXPECT_EQ(ids(), QList<int>({101, 100, 9, 8, 7, 6, 5}));
}

TEST_F(QueryTest, AnythingOutsideTheListsOrAMissingPartGivesNoCondition)
{
    QueryRow noConnector = row("amount/decimal", ">", "1");
    noConnector.connector.reset();
    // One bad row empties the whole condition, even beside a valid id = 1. This differs from the
    // filter window, where bad rows are skipped and the rest still count.
    const std::vector<std::vector<QueryRow>> cases = {
        {row("secret/char", "=", "s")}, // not in the column list
        {row("name\" or 1=1 or \"x/char", "=", "s")},
        {row("name/char", "= 1 or 1 =", "x")},
        {row("name/char", "=", "a", "; drop"), row("id/long", "=", "1")},
        {noConnector, row("id/long", "=", "1")},
        {row("amount/decimal", "=", "ten")},
        {row("born/date", "=", "never")},
    };
    for (const auto& rows : cases) {
        const grid::ComposedQuery q = grid::composeQuery(rows, kColumns);
        EXPECT_TRUE(q.condition.isEmpty()) << q.condition.toStdString();
    }
    // The last row's connector is never used.
    QueryRow last = row("id/long", "=", "3");
    last.connector.reset();
    // shown is the readable form with the value written in place, whereas condition holds
    // placeholders.
    EXPECT_EQ(grid::composeQuery({last}, kColumns).shown, QStringLiteral("\"id\" = 3"));
}

TEST_F(QueryTest, TheWindowChecksValuesAndRequeriesThroughTheGridsOwnStatement)
{
    // Kept to prove at the end that requerying wraps the statement for one run and does not store
    // the wrapped text.
    const QString statement = dw->GetSQLSelect();
    onResponse([&](rt::Window* w) {
        auto* c = testing_support::control<rt::DataWindow>(w, "dw_1");
        ASSERT_EQ(c->RowCount(), 1);
        rt::DataCore* list = c->GetChild("col_name");
        ASSERT_EQ(list->RowCount(), 9); // remark has no header text; the hidden secret has one
        EXPECT_EQ(list->GetItemString(3, "column_en"), QStringLiteral("amount/decimal"));
        EXPECT_EQ(list->GetItemString(3, "column_ch"), QStringLiteral("金额"));

        c->SetRow(1);
        // Choosing a date column swaps the plain value field for the date field; choosing amount
        // below swaps them back.
        ASSERT_EQ(c->applyText(1, c->columnNumber("col_name"), "born/date"), 1);
        EXPECT_EQ(c->Describe("col_datetime.visible"), QStringLiteral("1"));
        EXPECT_EQ(c->Describe("col_value.visible"), QStringLiteral("0"));
        dialogs().expectBox(QStringLiteral("错误"), QStringLiteral("数据类型错误，请输入日期型数据!"));
        // The text is checked against the chosen column's type as it is applied; a wrong one
        // raises the box and is refused with -1.
        EXPECT_EQ(c->applyText(1, c->columnNumber("col_value"), "later"), -1);

        ASSERT_EQ(c->applyText(1, c->columnNumber("col_name"), "amount/decimal"), 1);
        EXPECT_EQ(c->Describe("col_value.visible"), QStringLiteral("1"));
        EXPECT_EQ(c->GetItemNumber(1, "bz"), 1);
        dialogs().expectBox(QStringLiteral("错误"), QStringLiteral("数据类型错误，请输入数字!"));
        EXPECT_EQ(c->applyText(1, c->columnNumber("col_value"), "12a"), -1);
        EXPECT_EQ(c->applyText(1, c->columnNumber("col_value"), "8.5"), 1);
        c->applyText(1, c->columnNumber("col_relation"), "<");
        // Setting a connector appends an empty row for the next condition, which is row 2 here.
        c->applyText(1, c->columnNumber("col_compare"), "and");
        ASSERT_EQ(c->RowCount(), 2);
        c->applyText(2, c->columnNumber("col_name"), "name/char");
        c->applyText(2, c->columnNumber("col_relation"), "like");
        c->applyText(2, c->columnNumber("col_value"), "O'");
        c->applyText(1, c->columnNumber("col_compare"), "or"); // every change adds a row
        ASSERT_EQ(c->RowCount(), 3);
        // Deletes the surplus row 3; left in place it would be an unfinished condition, and one of
        // those empties the query.
        c->clicked(0, 0, 3, "b_delete");
        EXPECT_EQ(c->RowCount(), 2);

        // Turning to the second page makes the window write out the statement. The quote in O' is
        // doubled and like adds the trailing %, though the real query binds the value.
        testing_support::control<QTabWidget>(w, "tab_1")->setCurrentIndex(1);
        const QString shown = testing_support::control<QPlainTextEdit>(w, "mle_1")->toPlainText();
        EXPECT_TRUE(shown.endsWith(QStringLiteral("WHERE \"amount\" < 8.5 or \"name\" LIKE 'O''%' ESCAPE '\\'")))
            << shown.toStdString();
        press(w, "cb_1");
    });
    rt::openWindow(QStringLiteral("w_query"), QVariant::fromValue<QObject*>(dw.get()));
    EXPECT_EQ(rt::findWindow(QStringLiteral("w_query")), nullptr);
    // Id 1 is here by its name, O'Brien, and not by its amount, which is at least 10; the other
    // rows have an amount below 8.5.
    EXPECT_EQ(ids(), QList<int>({1, 5, 6, 7, 8, 100}));
    EXPECT_EQ(dw->GetSQLSelect(), statement);

    onResponse([&](rt::Window* w) { press(w, "cb_2"); });
    rt::openWindow(QStringLiteral("w_query"), QVariant::fromValue<QObject*>(dw.get()));
    // cb_2 brings back the full list, from 6 rows to 11.
    EXPECT_EQ(dw->RowCount(), 11);
}

} // namespace

namespace {

TEST_F(QueryTest, RetrieveWhereBindsAfterTheStatementsOwnArguments)
{
    // Built by patching the shared definition's text under a new name, so the original stays
    // registered as it was. replace does nothing when its text is not found, so these strings must
    // match kGuests exactly.
    QByteArray syntax(grid_testing::kGuests);
    syntax.replace("\"name\": \"d_test_guests\"", "\"name\": \"d_test_guests_from\"");
    syntax.replace("FROM t_guest WHERE id < 100 OR name = 'never' ORDER BY id", "FROM t_guest WHERE id >= :lo ORDER BY id");
    syntax.replace("\"table\": {", "\"table\": {\"arguments\": [{\"name\": \"lo\", \"type\": \"number\"}],");
    rt::dw::registerDefinition("d_test_guests_from", syntax);
    rt::DataWindow from;
    ASSERT_TRUE(from.SetDataObject("d_test_guests_from"));
    from.SetTransObject(rt::sqlca());
    // id >= 5 gives 5 to 10, 100 and 101, which is 8 rows.
    ASSERT_EQ(from.Retrieve({5}), 8);
    // A ? inside a quoted literal is no parameter.
    EXPECT_EQ(from.RetrieveWhere("\"name\" <> '?' AND \"id\" < ?", {7}, {5}), 2);
    // The first list fills the condition and the second the statement's own argument: id >= 5 and
    // id < 7 leaves 5 and 6. Swapped, the bounds would be id >= 7 and id < 5 and match nothing.
    EXPECT_EQ(from.GetItemString(2, "name"), QStringLiteral("axb"));
    // With the underscore escaped only the name starting with a_ matches; unescaped, axb would
    // match too and give 2.
    EXPECT_EQ(from.RetrieveWhere("\"name\" LIKE ? ESCAPE '\\'", {grid::likeEscaped("a_") + "%"}, {1}), 1);
    // The condition's OR is grouped apart from id >= 1, and date and time values are bound in
    // their own types.
    EXPECT_EQ(from.RetrieveWhere("\"born\" = ? OR \"at_time\" = ?", {QDate(1990, 1, 1), QTime(23, 59, 59)}, {1}), 3);
    EXPECT_EQ(from.Retrieve({9}), 4); // the statement and its arguments are as they were
    rt::sqlca().commit();
}

} // namespace
