/*
 * Tests the grid control with its sort service, row colours, row counter and database error
 * reporting. A header click goes through the sort service, which turns the header object's name
 * into a column, picks the direction from the last column it remembers and gives the grid a sort
 * text to run. A failed update goes to the error handler, which appends an entry to error.log and
 * shows one box; later tests call that handler directly without a grid.
 */
#include "grid/f_listdberror.h"
#include "grid_fixture.h"
#include "support/grid.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>

using namespace testing_support;
using grid_testing::GridTest;

TEST_F(GridTest, NewGridBindsTheTransactionAndSwitchesSortOn)
{
    EXPECT_EQ(dw->transObject(), &rt::sqlca());
    ASSERT_TRUE(dw->inv_sort);
    EXPECT_TRUE(dw->inv_sort->of_get_click_sort());
    EXPECT_TRUE(dw->inv_sort->of_get_display_sort());
    EXPECT_EQ(dw->inv_sort->mode(), 2);
    EXPECT_FALSE(dw->inv_rowselection);
    EXPECT_FALSE(dw->inv_dropdownsearch);
    EXPECT_FALSE(dw->inv_doubleclickedlist);

    // A QPointer turns null when its object is deleted, so it shows both that a second switch-on
    // keeps the same service and that switching off destroys it.
    QPointer<grid::wfc_n_cst_dwsrv_sort> kept = dw->inv_sort;
    // The results are 1 for a change, 0 when the service is already in the wanted state and -1 for
    // null.
    EXPECT_EQ(dw->of_set_sort(true), 0);
    EXPECT_EQ(dw->inv_sort, kept);
    EXPECT_EQ(dw->of_set_sort(std::nullopt), -1);
    EXPECT_EQ(dw->of_set_sort(false), 1);
    EXPECT_FALSE(kept);
    EXPECT_EQ(dw->of_set_sort(false), 0);
    // Without the service a header click sorts nothing.
    clickHeader(*dw, "name");
    // This is the order the rows were loaded in, so the click had no effect.
    EXPECT_EQ(column("name"), (QStringList{"c", "a", "b"}));
}

TEST_F(GridTest, HeaderClicksSortAscendingThenToggle)
{
    clickHeader(*dw, "name");
    EXPECT_EQ(column("name"), (QStringList{"a", "b", "c"}));
    clickHeader(*dw, "name");
    EXPECT_EQ(column("name"), (QStringList{"c", "b", "a"}));
    clickHeader(*dw, "name");
    EXPECT_EQ(column("name"), (QStringList{"a", "b", "c"}));
    // Another column starts ascending; coming back starts ascending again.
    clickHeader(*dw, "id");
    EXPECT_EQ(column("id"), (QStringList{"1", "2", "3"}));
    clickHeader(*dw, "name");
    EXPECT_EQ(column("name"), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(dw->sortText(), "name A");
}

TEST_F(GridTest, LookedUpColumnsSortByTheirShownText)
{
    struct Case {
        const char* column;
        const char* spec;
        QStringList shown;
    };
    const Case cases[] = {
        // ddlb: apple(A) < Banana(B) < 香蕉(Z) by text; the codes agree here, so check the sort text too.
        {"kind", "LookUpDisplay(kind)  A", {"A", "B", "Z"}},
        // dddw: Bandage(2) < banana(1)? binary order puts "B" before "b".
        {"level_id", "LookUpDisplay(level_id)  A", {}},
        // an edit with a code table: 一(1) 三(3) 二(2) by text, not 1 2 3.
        {"qty", "LookUpDisplay(qty)  A", {}},
    };
    for (const Case& c : cases) {
        // Puts the rows back in id order first, so that an order left by the previous case cannot
        // pass for this one's result.
        dw->SetSort("id A");
        dw->Sort();
        clickHeader(*dw, c.column);
        EXPECT_EQ(dw->sortText(), QString::fromUtf8(c.spec)) << c.column;
        QStringList shown;
        for (long r = 1; r <= dw->RowCount(); ++r) shown << dw->LookUpDisplay(c.column, r);
        QStringList sorted = shown;
        // QString compares by code unit, so capitals come before small letters, the same binary
        // order the grid has to give.
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(shown, sorted) << c.column;
    }
    // Display sorting off: the stored value.
    dw->inv_sort->of_set_display_sort(false);
    // qty was the last column sorted, so clicking it again would give qty D. A click on another
    // column in between makes it start ascending.
    clickHeader(*dw, "name");
    clickHeader(*dw, "qty");
    EXPECT_EQ(dw->sortText(), "qty A");
    EXPECT_EQ(column("qty"), (QStringList{"1", "2", "3"}));
    // A plain column never takes the looked-up road.
    EXPECT_FALSE(dw->inv_sort->of_has_display_values("name"));
    EXPECT_FALSE(dw->inv_sort->of_has_display_values("  "));
}

TEST_F(GridTest, RejectedClicksKeepSortAndMemory)
{
    grid::wfc_n_cst_dwsrv_sort& s = *dw->inv_sort;
    // Gives the service a remembered column and direction, so the loop can show that no rejected
    // click disturbs them.
    ASSERT_EQ(s.of_header_click(0, 0, 0, QString("name_t")), 1);
    struct Case {
        grid::ClickedObject dwo;
        int result;
    };
    const Case cases[] = {
        {std::nullopt, -1},      // no object
        {QString("nosuch"), -1}, // not an object of the grid
        {QString(""), 0},        // the grid outside its objects
        {QString("name"), 0},    // a detail column
        {QString("title"), -1},  // header object without the suffix
        {QString("_t"), -1},     // the suffix alone
    };
    // -1 means the click names no usable sort object, and 0 means a valid place that simply does
    // not sort.
    for (const Case& c : cases) {
        EXPECT_EQ(s.of_header_click(0, 0, 1, c.dwo), c.result) << (c.dwo ? c.dwo->toStdString() : "null");
        EXPECT_EQ(s.lastColumn(), "name");
        EXPECT_EQ(s.direction(), " A");
    }
    s.of_set_click_sort(false);
    EXPECT_EQ(s.of_header_click(0, 0, 0, QString("id_t")), 0);
    // Null is refused and the switch stays as it was, which is off.
    EXPECT_EQ(s.of_set_click_sort(std::nullopt), -1);
    EXPECT_FALSE(s.of_get_click_sort());
    s.of_set_click_sort(true);
}

namespace {
// Refuses every sort text and counts the sorts run, which shows whether a click goes on after a
// refusal.
struct RefusingSort : grid::wfc_n_cst_dwsrv_sort {
    int of_set_sort_spec(const std::optional<QString>&) override { return -5; }
    int of_run_sort() override
    {
        ++sorts;
        return 1;
    }
    int sorts = 0;
};
} // namespace

TEST_F(GridTest, RefusedCriteriaAreReturnedAndTheDirectionStillMoves)
{
    // A separate service instead of the grid's own, so click sorting and the grid have to be set
    // by hand.
    RefusingSort s;
    s.of_set_click_sort(true);
    s.of_set_grid(QPointer<rt::DataWindow>(dw.get()));
    EXPECT_EQ(s.of_header_click(0, 0, 0, QString("qty_t")), -5);
    EXPECT_EQ(s.of_header_click(0, 0, 0, QString("qty_t")), -5);
    EXPECT_EQ(s.lastColumn(), "qty");
    // The first click chose ascending and the second turned it to descending, although both were
    // refused: the memory moves on whatever the result.
    EXPECT_EQ(s.direction(), " D");
    EXPECT_EQ(s.sorts, 0);
}

TEST_F(GridTest, RowColourSchemes)
{
    const QString before = dw->Describe("#1.background.color");
    // Schemes run from 1 to 6, and a number outside them leaves the colours untouched.
    for (int bad : {0, 7, -1}) dw->of_set_row_colors(bad);
    EXPECT_EQ(dw->Describe("#1.background.color"), before);

    dw->of_set_row_colors(1);
    for (int c = 1; c <= 5; ++c)
        EXPECT_EQ(dw->Describe(QString("#%1.background.color").arg(c)),
                  "12967612\tIf(Mod(GetRow(), 2) = 0, RGB(214,235,220), RGB(199,227,191))");
    // Lets the grid repaint, since the cell colours below are read from what it shows and not from
    // the property.
    QApplication::processEvents();
    // Row 1 gives Mod(1, 2) = 1, so the second colour applies; row 2 gives 0 and takes the first.
    EXPECT_EQ(cellBackground(*dw, 1, "name"), QColor(199, 227, 191));
    EXPECT_EQ(cellBackground(*dw, 2, "name"), QColor(214, 235, 220));
    dw->of_set_row_colors(5);
    const QString five = dw->Describe("#2.background.color");
    dw->of_set_row_colors(6);
    // Schemes 5 and 6 give the same colours.
    EXPECT_EQ(dw->Describe("#2.background.color"), five);
    EXPECT_EQ(five, "12789024\tIf(Mod(GetRow(), 2) = 0, RGB(255,255,255), RGB(255,217,179))");
}

TEST_F(GridTest, RowCounterText)
{
    QLabel label;
    dw->of_show_row_count(&label);
    EXPECT_EQ(label.text(), "当前行数 1 - 3    总行数 3");
    QString got;
    dw->Reset();
    // The counter can also go to a callback in place of a label. For an empty grid only the total
    // is checked.
    dw->of_show_row_count([&](const QString& t) { got = t; });
    EXPECT_TRUE(got.endsWith("    总行数 0")) << got.toStdString();
}

TEST_F(GridTest, FocusSelectsTheWholeItemText)
{
    clickItem(*dw, 1, "name");
    QApplication::processEvents();
    ASSERT_TRUE(dw->editWidget());
    // The click alone puts the item into edit with its text selected, so typing replaces it.
    EXPECT_EQ(dw->SelectedText(), "c");
}

TEST_F(GridTest, DatabaseErrorIsLoggedAndReportedOnce)
{
    // InsertRow(0) appends, so this is row 4, the number the box has to name.
    const long row = dw->InsertRow(0);
    dw->SetItem(row, "id", 2); // the key exists already
    dialogs().expectBoxPrefix("数据储存错误", "第 4 行错误 !\r\n错误码: ");
    EXPECT_EQ(dw->Update(), -1);
    dialogs().verify();
    EXPECT_EQ(dialogs().shown().size(), 1u); // no runtime box of its own
    QFile log("error.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // Anchored at both ends, so the whole file must be one entry: a second one for the same error
    // would fail the match.
    const QRegularExpression entry(R"(^\d{4}/\d\d/\d\d \d\d:\d\d:\d\d 错误码: -?\d+ 错误信息: [^\r]*\r\n\r\n$)");
    EXPECT_TRUE(entry.match(text).hasMatch()) << text.toStdString();
    // Ends the transaction the failed update left behind.
    rt::sqlca().rollback();
}

TEST(DbErrorLog, EntryFormatAndAppending)
{
    const QDateTime at(QDate(2008, 3, 5), QTime(14, 5, 9));
    // Month, day and hour fields are padded to two digits, as in 03/05 and 14:05:09, and an entry
    // ends with a blank line.
    EXPECT_EQ(grid::dbErrorLogEntry(-1, "ABC", at), "2008/03/05 14:05:09 错误码: -1 错误信息: ABC\r\n\r\n");
    EXPECT_EQ(grid::dbErrorLogEntry(7, "", at), "2008/03/05 14:05:09 错误码: 7 错误信息: \r\n\r\n");
}

// Needs no grid, since the handler takes the code, the message and the row as plain arguments.
class DbErrorLogFile : public testing_support::AppTest { };

TEST_F(DbErrorLogFile, AppendsEntriesAndShowsTheRow)
{
    dialogs().expectBox("数据储存错误", "第 3 行错误 !\r\n错误码: -1 ABC");
    dialogs().expectBox("数据储存错误", "第 0 行错误 !\r\n错误码: 5 ");
    EXPECT_EQ(grid::f_listdberror(-1, "ABC", 3), 1);
    EXPECT_EQ(grid::f_listdberror(5, "", 0), 1);
    QFile log(path("error.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList entries = QString::fromUtf8(log.readAll()).split("\r\n\r\n");
    // Each entry ends with the separator, so two entries split into three parts with the last one
    // empty. If the second call overwrote the file there would be only two.
    ASSERT_EQ(entries.size(), 3);
    EXPECT_TRUE(entries[0].endsWith(" 错误码: -1 错误信息: ABC"));
    EXPECT_TRUE(entries[1].endsWith(" 错误码: 5 错误信息: "));
    EXPECT_TRUE(entries[2].isEmpty());
}

TEST_F(DbErrorLogFile, UnwritableLogStillShowsTheBox)
{
    // A directory of that name makes opening the log for writing fail; the box still appears and
    // the result is still 1.
    QDir().mkdir(path("error.log")); // a folder where the file should be
    dialogs().expectBox("数据储存错误", "第 1 行错误 !\r\n错误码: -1 x");
    EXPECT_EQ(grid::f_listdberror(-1, "x", 1), 1);
}
