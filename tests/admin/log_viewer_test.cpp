/*
 * Tests the clearing of the operation log from its viewer window. The fixture commits three log
 * rows before opening the window, so the grid starts with them. Pressing the button asks first. A
 * confirmed clear replaces all rows by a single one naming the operator, and a failed one changes
 * nothing in table or grid.
 */
#include "admin_fixture.h"

#include "runtime/dw/datawindow.h"

using testing_support::press;

namespace {

const QString kTitle = QStringLiteral("清除日志");
const QString kQuestion = QStringLiteral("确定要清除全部系统日志吗？");

class LogViewer : public admin_testing::AdminTest {
protected:
    void SetUp() override
    {
        AdminTest::SetUp();
        loginOperator(QStringLiteral("clerk"));
        // Set apart from the login id, so the final check can tell that the log row carries the
        // operator's name and not "clerk".
        rt::app().current_operator_name = QStringLiteral("店员甲");
        rt::Transaction& t = rt::sqlca();
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(t.exec(QStringLiteral("INSERT INTO operation_log (operator_name, operation) VALUES ('x', 'y')")), 0);
        ASSERT_EQ(t.commit(), 0);
        w = rt::openWindow(QStringLiteral("w_see_howdo"));
        ASSERT_NE(w, nullptr);
        grid = testing_support::control<rt::DataWindow>(w, QStringLiteral("dw_1"));
        ASSERT_NE(grid, nullptr);
    }
    rt::Window* w = nullptr;
    rt::DataWindow* grid = nullptr;
};

} // namespace

TEST_F(LogViewer, ClearingAsksThenCommitsOneRowNamingTheOperator)
{
    EXPECT_EQ(grid->RowCount(), 3);
    // Answer 2 declines the question, so all three rows must remain; answer 1 below confirms it.
    dialogs().expectBox(kTitle, kQuestion, 2);
    press(w, QStringLiteral("cb_1"));
    EXPECT_EQ(logRows(), 3);

    dialogs().expectBox(kTitle, kQuestion, 1).expectBox(kTitle, QStringLiteral("清除日志完毕"));
    press(w, QStringLiteral("cb_1"));
    EXPECT_EQ(grid->RowCount(), 1);
    rt::sqlca().rollback(); // it was committed, not left pending
    rt::Row r;
    ASSERT_EQ(rt::sqlca().selectInto(QStringLiteral("SELECT count(*), max(operator_name) FROM operation_log"), {}, r), 0);
    rt::sqlca().commit();
    EXPECT_EQ(r.i64(0), 1);
    EXPECT_EQ(r.str(1), QStringLiteral("店员甲"));
}

TEST_F(LogViewer, AFailedClearKeepsTheLogAndSaysSo)
{
    // The refusal hits the row that records the clearing. Three rows left therefore means that the
    // old ones are not removed unless that record can be written too.
    refuse("INSERT", "operation_log");
    dialogs().expectBox(kTitle, kQuestion, 1).expectBoxPrefix(kTitle, QStringLiteral("清除日志未成功，日志没有改变。"));
    press(w, QStringLiteral("cb_1"));
    EXPECT_EQ(logRows(), 3);
    EXPECT_EQ(grid->RowCount(), 3);
}
