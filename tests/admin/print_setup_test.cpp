/*
 * Tests saving and leaving the receipt print settings window. The fixture commits a known title
 * before opening the window, so both the grid and the table start from it. One test saves with F5
 * and expects the window to close; the other has the database refuse the save, then leaves without
 * saving. The table is read back separately from the grid, because the two must differ after a
 * refusal.
 */
#include "admin_fixture.h"

#include "runtime/dw/datawindow.h"
#include "runtime/window.h"

#include <QKeyEvent>

using testing_support::control;
using testing_support::press;

namespace {

class PrintSetup : public admin_testing::AdminTest {
protected:
    void SetUp() override
    {
        AdminTest::SetUp();
        rt::Transaction& t = rt::sqlca();
        ASSERT_EQ(t.exec(QStringLiteral("UPDATE receipt_print_setting SET title_1 = '一'")), 0);
        ASSERT_EQ(t.commit(), 0);
        w = rt::openWindow(QStringLiteral("w_member_print_setup"));
        ASSERT_NE(w, nullptr);
        dw = control<rt::DataWindow>(w, QStringLiteral("dw_1"));
        ASSERT_NE(dw, nullptr);
        ASSERT_EQ(dw->RowCount(), 1);
    }
    // Reads on the application's own connection, so it would see uncommitted changes too, and its
    // commit would make them permanent. A caller that wants to prove a commit has to roll back
    // first.
    static QString stored()
    {
        rt::Row r;
        rt::sqlca().selectInto(QStringLiteral("SELECT title_1 FROM receipt_print_setting"), {}, r);
        rt::sqlca().commit();
        return r.str(0);
    }
    rt::Window* w = nullptr;
    rt::DataWindow* dw = nullptr;
};

} // namespace

TEST_F(PrintSetup, F5SavesCommitsAndCloses)
{
    dw->SetItem(1, QStringLiteral("title_1"), QStringLiteral("健身俱乐部"));
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(w, &f5);
    EXPECT_TRUE(w->isClosed());
    // Discards whatever the save left pending; the new title survives only if F5 really committed
    // it.
    rt::sqlca().rollback();
    EXPECT_EQ(stored(), QStringLiteral("健身俱乐部"));
}

TEST_F(PrintSetup, ARefusedSaveIsRolledBackAndTheWindowStaysWithTheEdit)
{
    refuse("UPDATE", "receipt_print_setting");
    dw->SetItem(1, QStringLiteral("title_1"), QStringLiteral("新"));
    dialogs().expectBoxPrefix(QStringLiteral("数据储存错误"), QStringLiteral("第 1 行错误"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_FALSE(w->isClosed());
    // The edit is still in the grid while the table keeps the old title, so the user can try
    // again.
    EXPECT_EQ(dw->GetItemString(1, QStringLiteral("title_1")), QStringLiteral("新"));
    EXPECT_EQ(stored(), QStringLiteral("一"));

    // 关闭 drops the edit unasked.
    press(w, QStringLiteral("cb_2"));
    EXPECT_TRUE(w->isClosed());
    EXPECT_EQ(stored(), QStringLiteral("一"));
}
