// The one-table editor on the operators' table.
#include "support/testenv.h"
#include "support/grid.h"
#include "support/ui.h"

#include "grid/w_jbxx.h"
#include "runtime/dw/datawindow.h"
#include "runtime/object.h"
#include "runtime/core/transaction.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

class OneTableEditor : public testing_support::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        connectDatabase();
        rt::classes().addWindow(QStringLiteral("w_test_jbxx"), [] {
            return new grid::w_jbxx(QStringLiteral("w_test_jbxx"), QStringLiteral("d_kit_operators"));
        });
        w = rt::openWindow(QStringLiteral("w_test_jbxx"));
        ASSERT_NE(w, nullptr);
        dw = testing_support::control<rt::DataWindow>(w, QStringLiteral("dw_1"));
        ASSERT_NE(dw, nullptr);
        rows = dw->RowCount();
        ASSERT_GT(rows, 0);
    }
    void TearDown() override
    {
        rt::classes().removeWindow(QStringLiteral("w_test_jbxx"));
        AppTest::TearDown();
    }
    void key(QWidget* to, int k, Qt::KeyboardModifiers m = Qt::ControlModifier)
    {
        QKeyEvent e(QEvent::KeyPress, k, m);
        QApplication::sendEvent(to, &e);
    }
    static long stored()
    {
        rt::Row r;
        rt::sqlca().selectInto(QStringLiteral("SELECT count(*) FROM operator"), {}, r);
        rt::sqlca().commit();
        return long(r.i64(0));
    }
    rt::Window* w = nullptr;
    rt::DataWindow* dw = nullptr;
    long rows = 0;
};

} // namespace

TEST_F(OneTableEditor, ShortcutsInsertSaveAndOnlyCtrlAlone)
{
    key(w, Qt::Key_S); // nothing changed: no message, no work
    key(w, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    key(w, Qt::Key_I, Qt::NoModifier);
    EXPECT_EQ(dw->RowCount(), rows);
    testing_support::press(w, QStringLiteral("cb_1")); // the buttons are the descendants'
    EXPECT_EQ(dw->RowCount(), rows);

    key(w, Qt::Key_I);
    ASSERT_EQ(dw->RowCount(), rows + 1);
    dw->SetItem(rows + 1, QStringLiteral("u_id"), QStringLiteral("new1"));
    dw->SetItem(rows + 1, QStringLiteral("u_name"), QStringLiteral("新人"));
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("数据保存成功!"));
    key(w, Qt::Key_S);
    EXPECT_EQ(stored(), rows + 1);
    EXPECT_FALSE(rt::sqlca().engineInTransaction());

    // Enter in the grid goes to the next field, never to a new row.
    dw->SetRow(1);
    dw->SetColumn(1);
    testing_support::pressKey(*dw, Qt::Key_Return);
    EXPECT_EQ(dw->GetColumn(), 2);
    EXPECT_EQ(dw->GetRow(), 1);
    EXPECT_EQ(dw->RowCount(), rows + 1);

    // From the grid as well: Ctrl+D deletes the current row.
    dw->SetRow(rows + 1);
    key(dw, Qt::Key_D);
    EXPECT_EQ(dw->RowCount(), rows);
}

TEST_F(OneTableEditor, AFailedSaveWarnsRollsBackAndKeepsTheRows)
{
    const QString taken = dw->GetItemString(1, QStringLiteral("u_id"));
    key(w, Qt::Key_I);
    dw->SetItem(rows + 1, QStringLiteral("u_id"), taken);
    dialogs().expectBox(QStringLiteral("警告!"), QStringLiteral("数据保存失败！\r\n有可能是输入的记录重复，请检查！"));
    key(w, Qt::Key_S);
    EXPECT_EQ(dw->RowCount(), rows + 1);
    EXPECT_EQ(stored(), rows);

    // Its own close with the changes asks whether to leave them unsaved,
    // No preselected: No stays with them, Yes closes and saves nothing.
    const QString leave = QStringLiteral("数据已更改，是否退出？");
    dialogs().expectBox(QStringLiteral("提示!"), leave, 2);
    key(w, Qt::Key_X);
    ASSERT_FALSE(w->isClosed());
    const testing_support::ShownBox& asked = dialogs().shown().back();
    EXPECT_EQ(asked.icon, rt::Icon::Question);
    EXPECT_EQ(asked.buttons, rt::Buttons::YesNo);
    EXPECT_EQ(asked.defaultButton, 2);
    EXPECT_EQ(dw->RowCount(), rows + 1);
    // Closed with other windows (leaving the program) it offers to save,
    // naming itself; a save that fails again keeps it, and its own question
    // is not asked after that one.
    dialogs()
        .expectBox(QStringLiteral("保存数据"), rt::unsavedWorkQuestion(w, true), 1)
        .expectBox(QStringLiteral("警告!"), QStringLiteral("数据保存失败！\r\n有可能是输入的记录重复，请检查！"));
    EXPECT_FALSE(rt::closeWindows({w}));
    EXPECT_FALSE(w->isClosed());
    dialogs().expectBox(QStringLiteral("保存数据"), rt::unsavedWorkQuestion(w, true), 2);
    EXPECT_TRUE(rt::closeWindows({w}));
    EXPECT_TRUE(w->isClosed());
    EXPECT_EQ(stored(), rows);
}

// Without changes every close closes at once, asking nothing.
TEST_F(OneTableEditor, AnUnchangedEditorClosesUnasked)
{
    testing_support::press(w, QStringLiteral("cb_4"));
    EXPECT_TRUE(w->isClosed());
}
