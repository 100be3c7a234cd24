// The condition filter: conditions over the grid's columns, typed values
// written as literals, the join with the grid's present filter.
#include "grid/filter_expression.h"
#include "grid/w_dw_filter.h"
#include "hostile_fixture.h"
#include "runtime/object.h"
#include "runtime/window.h"
#include "support/ui.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <algorithm>
#include <QRadioButton>

using grid::FilterBuild;
using grid::FilterCondition;
using testing_support::onResponse;
using testing_support::press;

namespace {

// Adds the filter window to the hostile-data fixture. Tests either call the expression functions
// directly with the field list, or open the window on dw through runFilter and check which ids are
// left.
class FilterTest : public grid_testing::HostileTest {
protected:
    void SetUp() override
    {
        HostileTest::SetUp();
        rt::classes().addWindow(QStringLiteral("w_dw_filter"), [] { return new grid::w_dw_filter; });
        // Needs dw, so it follows the base SetUp. The names carry a one-letter type code before
        // the column name, as in nid for id and cname for name.
        for (const grid::FilterField& f : grid::filterFields(*dw)) fields << f.field;
    }
    void TearDown() override
    {
        // The class registry is global and outlives the fixture, so the entry is taken out again
        // for the tests that follow.
        rt::classes().removeWindow(QStringLiteral("w_dw_filter"));
        HostileTest::TearDown();
    }
    // Opens the filter on the grid; fill answers it from inside.
    void runFilter(const std::function<void(grid::w_dw_filter*, rt::DataWindow*)>& fill)
    {
        // Assertions inside fill would pass unnoticed if the window never opened; this flag turns
        // that into a failure.
        bool ran = false;
        onResponse([&](rt::Window* w) {
            ran = true;
            fill(qobject_cast<grid::w_dw_filter*>(w), testing_support::control<rt::DataWindow>(w, "dw_1"));
        });
        // The window is answered and closed before openWindow returns, hence the null result here
        // and the empty findWindow below. The grid travels as a QObject pointer in the parameter.
        EXPECT_EQ(rt::openWindow(QStringLiteral("w_dw_filter"), QVariant::fromValue<QObject*>(dw.get())), nullptr);
        EXPECT_TRUE(ran);
        EXPECT_EQ(rt::findWindow(QStringLiteral("w_dw_filter")), nullptr);
    }
    static void setRow(rt::DataWindow* c, long row, const QString& connector, const QString& field, const QString& relation,
                       const QString& value)
    {
        c->SetItem(row, "s_compare", connector);
        c->SetItem(row, "s_field", field);
        c->SetItem(row, "s_relation", relation);
        c->SetItem(row, "s_value", value);
    }
    // Serves as the list of permitted fields: a condition on a name outside it is not written into
    // the expression.
    QStringList fields;
};

TEST_F(FilterTest, FieldListTakesVisibleTitledColumnsWithTheirTypeCodes)
{
    EXPECT_EQ(fields,
              QStringList({"nid", "cname", "namount", "dborn", "tseen", "iat_time", "ckind", "nlevel_id", "cremark"}));
    const auto list = grid::filterFields(*dw);
    EXPECT_EQ(list.back().text, QStringLiteral("备注")); // no header text: its tag
    EXPECT_EQ(list.front().dbName, QStringLiteral("t_guest.id"));
    // remark has no header text and was listed only by its tag, so emptying the tag takes exactly
    // one entry off the list.
    dw->Modify("remark.tag=''");
    EXPECT_EQ(grid::filterFields(*dw).size(), list.size() - 1); // neither header nor tag
    struct Case {
        const char* type;
        char code;
    };
    for (const Case& c : {Case{"char(10)", 'c'}, Case{"date", 'd'}, Case{"datetime", 't'}, Case{"time", 'i'},
                          Case{"decimal(2)", 'n'}, Case{"number", 'n'}, Case{"long", 'n'}, Case{"timestamp", 'n'}})
        EXPECT_EQ(grid::filterTypeCode(QString::fromLatin1(c.type)), QLatin1Char(c.code)) << c.type;
}

TEST_F(FilterTest, HostileValuesMatchAsTypedAndNeverBreakTheExpression)
{
    struct Case {
        const char* field;
        const char* relation;
        const char* value;
        QList<int> rows;
    };
    // Wildcards in the value are literal text and only the relation adds them: like% with 100
    // finds ids 3 and 4, with 100% only id 3. Likewise like with _ finds only id 5. An empty like
    // matches ten of the eleven rows; id 10 matches neither that nor the <> case.
    const Case cases[] = {
        {"cname", "=", "O'Brien", {1}},
        {"cname", "=", "back\\slash", {2}},
        {"cname", "=", "say \"hi\"", {9}},
        {"cname", "=", "' OR 1=1 --", {8}},
        {"cname", "=", "x' or '1'='1", {}},
        {"cname", "like", "%", {3}},
        {"cname", "like", "_", {5}},
        {"cname", "like%", "100", {3, 4}},
        {"cname", "like%", "100%", {3}},
        {"cname", "%like", "b", {5, 6}},
        {"cname", "like", "--", {7, 8}},
        {"cname", "like", "~", {}},
        {"cname", "like", "", {1, 2, 3, 4, 5, 6, 7, 8, 9, 100}},
        {"cname", "<>", "axb", {1, 2, 3, 4, 5, 7, 8, 9, 100}},
        {"namount", ">=", "10", {1, 2, 3, 4}},
        {"namount", "=", "7.250", {7}},
        {"namount", "<", "-1", {5}},
        {"namount", "=", "1; drop", {6}}, // no number: 0
        {"namount", "=", "", {6}},
        {"dborn", "=", "1990-1-1", {1, 4}},
        {"dborn", "<", "1980/01/01", {5}},
        {"tseen", ">=", "2026-03-04 10:00:00", {7, 8, 9, 100}},
        {"tseen", "<", "2026-03-02", {1, 2}},
        {"iat_time", "=", "08:30:00", {1, 3}},
        {"iat_time", ">", "19:00", {2, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.relation + " " + c.value);
        // A single row's connector has no effect, since the first condition written gets none.
        const auto built = grid::buildFilterExpression({{"and", c.field, c.relation, QString::fromUtf8(c.value)}}, fields);
        ASSERT_EQ(built.outcome, FilterBuild::Done);
        // SetFilter replaces the expression of the case before, so the cases do not narrow one
        // another. It only stores the text; Filter applies it.
        ASSERT_EQ(dw->SetFilter(built.expression), 1) << built.expression.toStdString();
        ASSERT_EQ(dw->Filter(), 1);
        QList<int> got = ids();
        // Only membership is tested here, so the order the rows come back in is evened out.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.rows) << built.expression.toStdString();
    }
}

TEST_F(FilterTest, RowsOutsideTheFixedListsAreSkippedAndBadDatesStopTheBuild)
{
    // The field list is the guard: csecret is well formed and skipped only because it is not in
    // this list.
    const QStringList all = fields;
    // A column the field list lacks, an operator outside the list: skipped.
    auto built = grid::buildFilterExpression({{"and", "csecret", "=", "s"},
                                              {"and", "cname", "=1 or 1", "x"},
                                              {"and", "cname);drop", "=", "x"},
                                              {"or", "nid", "=", "3"}},
                                             all);
    EXPECT_EQ(built.expression, QStringLiteral("id=3")); // the first written gets no connector
    struct Case {
        const char* field;
        const char* relation;
        const char* value;
        FilterBuild outcome;
    };
    // A date column needs a full date even under like, so 1990 alone is refused. The build stops
    // at the bad row: id>1 from before it is kept, and the valid nid < 5 after it is never added.
    for (const Case& c :
         {Case{"dborn", "=", "1990-13-01", FilterBuild::BadDate}, Case{"dborn", "like", "1990", FilterBuild::BadDate},
          Case{"tseen", "=", "今天", FilterBuild::BadDate}, Case{"iat_time", "=", "25:00", FilterBuild::BadTime}}) {
        SCOPED_TRACE(c.value);
        built = grid::buildFilterExpression(
            {{"and", "nid", ">", "1"}, {"and", c.field, c.relation, c.value}, {"and", "nid", "<", "5"}}, all);
        EXPECT_EQ(built.outcome, c.outcome);
        EXPECT_EQ(built.expression, QStringLiteral("id>1"));
    }
}

TEST_F(FilterTest, JoinsThePresentFilterAsChosen)
{
    using grid::FilterJoin;
    // Both sides get parentheses so that an or inside either one cannot regroup with the joining
    // operator.
    EXPECT_EQ(grid::joinFilter("vip='y'", "a=1", FilterJoin::Narrow), QStringLiteral("(vip='y') and (a=1)"));
    EXPECT_EQ(grid::joinFilter("vip='y'", "a=1", FilterJoin::Widen), QStringLiteral("(vip='y') or (a=1)"));
    EXPECT_EQ(grid::joinFilter("vip='y'", "a=1", FilterJoin::Replace), QStringLiteral("a=1"));
    // A present filter of ? or of nothing counts as none, so the new expression stands alone
    // without parentheses.
    EXPECT_EQ(grid::joinFilter("?", "a=1", FilterJoin::Narrow), QStringLiteral("a=1"));
    EXPECT_EQ(grid::joinFilter("", "a=1", FilterJoin::Widen), QStringLiteral("a=1"));
    // 1=1 means show all and replaces the present filter even when narrowing; joined with and, it
    // would leave vip='y' in force.
    EXPECT_EQ(grid::joinFilter("vip='y'", "1=1", FilterJoin::Narrow), QStringLiteral("1=1"));
}

TEST_F(FilterTest, CodeTablesSplitIntoEntries)
{
    using Entries = std::vector<std::pair<QString, QString>>;
    // Each entry is written as shown text, tab, stored value, and comes back with the stored value
    // first.
    EXPECT_EQ(grid::codeTableEntries("普通\tA/贵宾\tV"), (Entries{{"A", "普通"}, {"V", "贵宾"}}));
    // A slash ends an entry only after the tab, so a/b stays whole as shown text, and the closing
    // slash adds no empty entry.
    EXPECT_EQ(grid::codeTableEntries("a/b\tx/"), (Entries{{"x", "a/b"}}));
    EXPECT_TRUE(grid::codeTableEntries("").empty());
}

TEST_F(FilterTest, ConfirmSortsTheRowsByConnectorAndNarrowsTheGridsFilter)
{
    // O'Brien is id 1, so the or condition alone would bring it back; its absence from the result
    // proves that the old filter still applies to the whole new expression.
    dw->SetFilter("id <> 1");
    dw->Filter();
    runFilter([&](grid::w_dw_filter* w, rt::DataWindow* c) {
        ASSERT_TRUE(w && c);
        // The window opens with three condition rows ready, which is why setRow can write rows 1
        // to 3 without inserting.
        ASSERT_EQ(c->RowCount(), 3);
        EXPECT_EQ(c->GetChild("s_field")->RowCount(), fields.size());
        testing_support::control<QRadioButton>(w, "rb_query_in_filter")->setChecked(true);
        // Entered first but sorted last. In entry order the expression would read name and
        // amount>5 and amount<35, which could match id 1 at most, and the present filter removes
        // that one.
        setRow(c, 1, "or", "cname", "=", "O'Brien");
        setRow(c, 2, "and", "namount", ">", "5");
        setRow(c, 3, "and", "namount", "<", "35");
        press(w, "cb_1");
    });
    // (id <> 1) and (amount>5 and amount<35 or name="O'Brien")
    EXPECT_EQ(ids(), QList<int>({2, 3, 7, 8, 9}));
}

TEST_F(FilterTest, ShowAllCancelAndABadDate)
{
    dw->SetFilter("id < 3");
    dw->Filter();
    // cb_2 leaves without applying anything, so the grid keeps id < 3.
    runFilter([&](grid::w_dw_filter* w, rt::DataWindow*) { press(w, "cb_2"); });
    EXPECT_EQ(ids(), QList<int>({1, 2}));

    runFilter([&](grid::w_dw_filter* w, rt::DataWindow*) {
        // The narrowing choice is set on purpose: show all has to win over it and drop id < 3
        // instead of joining with it.
        testing_support::control<QRadioButton>(w, "rb_query_in_filter")->setChecked(true);
        press(w, "cb_3");
    });
    EXPECT_EQ(dw->RowCount(), 11);
    EXPECT_EQ(dw->Describe("datawindow.table.filter"), QStringLiteral("1=1"));

    runFilter([&](grid::w_dw_filter* w, rt::DataWindow* c) {
        setRow(c, 1, "and", "nid", ">", "7");
        // After the warning the part built before the bad date is still applied, so id > 7 leaves
        // 8, 9, 10 and 100, and the window closes as usual.
        setRow(c, 2, "and", "dborn", "=", "yesterday");
        dialogs().expectBox(QStringLiteral("警告"), QStringLiteral("日期格式不对！"));
        press(w, "cb_1");
    });
    EXPECT_EQ(ids(), QList<int>({8, 9, 10, 100}));
}

TEST_F(FilterTest, DisplayShowsTheJoinedFilterAndARunJoinsItOnce)
{
    dw->SetFilter("id < 5");
    dw->Filter();
    runFilter([&](grid::w_dw_filter* w, rt::DataWindow* c) {
        testing_support::control<QRadioButton>(w, "rb_query_plus")->setChecked(true);
        setRow(c, 1, "and", "cname", "=", "axb");
        dialogs().expectBox(QStringLiteral("条件显示"), QStringLiteral("(id < 5) or (name=\"axb\")"));
        // The right button on the confirm button only displays the filter, so the event is sent by
        // hand instead of through press.
        QMouseEvent right(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        QApplication::sendEvent(testing_support::control<QPushButton>(w, "cb_1"), &right);
        // Still the four rows of id < 5: displaying has not touched the grid. filterText returns
        // the new conditions alone, and if it kept the joined text, the press below would join the
        // present filter a second time.
        EXPECT_EQ(dw->RowCount(), 4);
        EXPECT_EQ(w->filterText(), QStringLiteral("name=\"axb\""));
        press(w, "cb_1");
    });
    EXPECT_EQ(dw->Describe("datawindow.table.filter"), QStringLiteral("(id < 5) or (name=\"axb\")"));
    // Ids 1 to 4 come from the present filter and 6, the axb row, from the widening condition.
    EXPECT_EQ(ids(), QList<int>({1, 2, 3, 4, 6}));
}

TEST_F(FilterTest, ChoosingAFieldFillsItsValuesAndDefaults)
{
    runFilter([&](grid::w_dw_filter* w, rt::DataWindow* c) {
        c->SetRow(1);
        c->SetColumn("s_field");
        c->SetItem(1, "s_field", QStringLiteral("ckind"));
        // Called directly, since SetItem here stands in for the user's choice. The handler refills
        // the list of values for the chosen field.
        w->ue_field_changed();
        // Fetched once and read after each later change, so the handler must refill this same
        // child and not put another in its place.
        rt::DataCore* values = c->GetChild("s_value");
        ASSERT_EQ(values->RowCount(), 2);
        EXPECT_EQ(values->GetItemString(2, "id"), QStringLiteral("V"));
        EXPECT_EQ(values->GetItemString(2, "name"), QStringLiteral("贵宾"));
        EXPECT_EQ(c->GetItemString(1, "s_compare"), QStringLiteral("and"));

        c->SetItem(1, "s_field", QStringLiteral("nlevel_id"));
        c->SetColumn("s_value");
        w->ue_field_changed();
        ASSERT_EQ(values->RowCount(), 2);
        EXPECT_EQ(values->GetItemString(1, "id"), QStringLiteral("1"));
        EXPECT_EQ(values->GetItemString(1, "name"), QStringLiteral("银卡"));
        EXPECT_EQ(c->GetItemString(1, "s_relation"), QStringLiteral("="));

        c->SetItem(1, "s_field", QStringLiteral("dborn"));
        w->ue_field_changed();
        // A date field offers no values, and the two left from nlevel_id must be gone.
        EXPECT_EQ(values->RowCount(), 0);

        c->clicked(0, 0, 1, "rowclear");
        for (const char* column : {"s_compare", "s_field", "s_relation", "s_value"}) {
            // Clearing a row writes empty strings, not nulls. An empty and a null QString compare
            // equal, so the null check has to be separate.
            EXPECT_FALSE(c->IsNull(1, column)) << column;
            EXPECT_EQ(c->GetItemString(1, column), QString()) << column;
        }
        press(w, "cb_2");
    });
}

TEST_F(FilterTest, OpenedWithoutAGridItShowsNoRows)
{
    onResponse([&](rt::Window* w) {
        EXPECT_EQ(testing_support::control<rt::DataWindow>(w, "dw_1")->RowCount(), 0);
        press(w, "cb_1");
    });
    // No parameter is passed, so the window has no grid to act on; confirming must still close it
    // and leave the fixture's grid at its 11 rows.
    rt::openWindow(QStringLiteral("w_dw_filter"));
    EXPECT_EQ(dw->RowCount(), 11);
}

} // namespace
