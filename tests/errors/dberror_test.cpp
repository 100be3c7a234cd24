/*
 * Runs f_dw_dberror and f_pipeline_error on fixed codes and checks what the operator sees and what
 * becomes of the grid. A box is announced with expectBox before the call that opens it, and
 * shown() then gives its icon and the number of boxes so far. The return value carries the split
 * between the first two tests: 1 means the message was given, 0 means the caller still has to deal
 * with the error.
 */
#include "errors/dberror_messages.h"
#include "runtime/core/transaction.h"
#include "runtime/dw/datawindow.h"
#include "support/testenv.h"

#include <QLineEdit>

using testing_support::AppTest;

namespace {

const char* kCodes = R"json({"name": "d_codes",
  "table": {"columns": [{"name": "code", "type": "char(10)"}, {"name": "name", "type": "char(20)"}]},
  "objects": [{"type": "column", "name": "code", "band": "detail", "x": "0", "width": "300", "height": "60"},
              {"type": "column", "name": "name", "band": "detail", "x": "300", "width": "300", "height": "60"}]
})json";

// Adds nothing to AppTest; it names the group and gives the tests dialogs().
class DbErrorMessages : public AppTest { };

// The grid starts with row 2 current and row 9 selected, so three outcomes can be told apart. 2627
// at row 5 makes 5 current and the one selected row; 515 at row 7 moves there and takes the focus
// but leaves 9 selected; the other codes leave the grid on 2.
TEST_F(DbErrorMessages, KnownCodesShowTheirMessageAndPointTheGrid)
{
    struct Case {
        long code;
        long row;
        const char* title;
        const char* text;
        rt::Icon icon;
        long currentRow;      // the grid's current row afterwards
        bool onlyRowSelected; // the row alone is selected
        bool focus;           // the grid has the focus
    };
    const Case cases[] = {
        {2627, 5, "警告!", "对不起，编码重复，请重新录入!", rt::Icon::StopSign, 5, true, false},
        {10005, 5, "提示!", "数据库连接失败!", rt::Icon::Information, 2, false, false},
        {515, 7, "提示:Primary!", "第 7 行缺少编码!", rt::Icon::Information, 7, false, true},
        {10025, 5, "提示!", "网络故障，请与数据库管理员联系!", rt::Icon::Information, 2, false, false},
        {547, 5, "提示!", "此表中的数据已被用，不能被删除!", rt::Icon::Information, 2, false, false},
        // The file's own faults are told as what they are, not as a network's.
        {rt::dberr::DiskFull, 5, "提示!", "磁盘空间不足，数据没有保存!", rt::Icon::StopSign, 2, false, false},
        {rt::dberr::IoError, 5, "提示!", "读写数据库文件时出错（磁盘故障，或文件被其他程序改动），数据没有保存!",
         rt::Icon::StopSign, 2, false, false},
        {rt::dberr::ReadOnly, 5, "提示!", "数据库文件只读，不能写入，数据没有保存!", rt::Icon::StopSign, 2, false, false},
        {rt::dberr::Corrupt, 5, "提示!", "数据库文件已损坏，数据没有保存!", rt::Icon::StopSign, 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        QWidget window;
        QLineEdit other(&window);
        rt::DataWindow grid(&window);
        grid.setGeometry(0, 30, 400, 300);
        ASSERT_EQ(grid.Create(kCodes), 1);
        for (int i = 1; i <= 10; ++i) grid.SetItem(grid.InsertRow(0), "code", QStringLiteral("C%1").arg(i));
        grid.SetRow(2);
        grid.SelectRow(9, true);
        other.setFocus();

        dialogs().expectBox(QString::fromUtf8(c.title), QString::fromUtf8(c.text));
        EXPECT_EQ(errors::f_dw_dberror(c.code, &grid, c.row), 1);
        EXPECT_EQ(dialogs().shown().back().icon, c.icon);
        EXPECT_EQ(grid.GetRow(), c.currentRow);
        EXPECT_EQ(grid.IsSelected(c.row), c.onlyRowSelected);
        // Row 9 loses its selection exactly when the failing row is selected alone.
        EXPECT_EQ(grid.IsSelected(9), !c.onlyRowSelected);
        // The window's focus goes to the grid (what has it once the window is active).
        QWidget* focus = window.focusWidget();
        // The window is not shown here, so the test asks the window for its focus widget, not the
        // application. The focus may also sit on a child of the grid.
        EXPECT_EQ(focus == &grid || grid.isAncestorOf(focus), c.focus);
    }
}

// An unknown or null code must have no side effect: no box, no row change, no selection. 2601 is
// left to the caller although 2627 is handled.
TEST_F(DbErrorMessages, OtherCodesAreLeftToTheCaller)
{
    rt::DataWindow grid;
    ASSERT_EQ(grid.Create(kCodes), 1);
    for (int i = 1; i <= 4; ++i) grid.InsertRow(0);
    grid.SetRow(1);
    for (long code : {0L, -1L, 1L, 2601L, 99999L}) EXPECT_EQ(errors::f_dw_dberror(code, &grid, 3), 0) << code;
    EXPECT_EQ(errors::f_dw_dberror(std::nullopt, &grid, 3), 0);
    EXPECT_EQ(grid.GetRow(), 1);
    EXPECT_FALSE(grid.IsSelected(3));
    EXPECT_TRUE(dialogs().shown().empty());

    dialogs().expectBox(QStringLiteral("提示:Primary!"), QStringLiteral("第 2 行缺少编码!"));
    EXPECT_EQ(errors::f_dw_dberror(515, nullptr, 2), 1); // no grid at hand: the message alone
}

// The text is the explanation, two spaces and the number. A code without an explanation, such as
// -11, keeps the two leading spaces.
TEST_F(DbErrorMessages, PipelineResults)
{
    struct Case {
        int code;
        const char* text;
    };
    const Case cases[] = {
        {-1, "数据管道打开失败!  错误号: -1 ."},
        {-2, "列太多!  错误号: -2 ."},
        {-9, "目数据库标中有致命的SQL错误!  错误号: -9 ."},
        {-13, "没有提供必需的键标!  错误号: -13 ."},
        {-18, "目标数据库是只读的!  错误号: -18 ."},
        {0, "  错误号: 0 ."},
        {-11, "  错误号: -11 ."},
        {-14, "  错误号: -14 ."},
        {2, "  错误号: 2 ."},
        {-19, "  错误号: -19 ."},
    };
    for (const Case& c : cases) {
        dialogs().expectBox(QStringLiteral("数据管道错误"), QString::fromUtf8(c.text));
        errors::f_pipeline_error(c.code);
    }
    errors::f_pipeline_error(1);
    errors::f_pipeline_error(std::nullopt);
    // 1 and null add no box, so the total equals the number of cases.
    EXPECT_EQ(dialogs().shown().size(), std::size(cases));
}

} // namespace
