// The card type and card state tables.
#include "cards_fixture.h"

#include "runtime/dw/datawindow.h"
#include "runtime/window.h"
#include "support/grid.h"

#include <QApplication>
#include <QKeyEvent>

using testing_support::press;

namespace {

class CodeTables : public cards_testing::CardsTest {
protected:
    rt::DataWindow* grid(rt::Window* w) { return testing_support::control<rt::DataWindow>(w, QStringLiteral("dw_1")); }
    // Sets the answer to the question cb_5 asks, so it has to be called before the press. The
    // answer 1 goes ahead with the deletion and 2 leaves the rows alone.
    void confirmDelete(int answer = 1)
    {
        dialogs().expectBox(QStringLiteral("警告"), QStringLiteral("数据将要删除，请确定..."), answer);
    }
};

} // namespace

TEST_F(CodeTables, TheLastRowCannotBeDeleted)
{
    // The table already holds states on a fresh database, so it is emptied first to leave exactly
    // one row.
    exec(QStringLiteral("DELETE FROM card_state"));
    exec(QStringLiteral("INSERT INTO card_state VALUES ('冻结')"));
    rt::Window* w = rt::openWindow(QStringLiteral("w_card_state_weihu"));
    ASSERT_TRUE(w);
    ASSERT_EQ(grid(w)->RowCount(), 1);
    confirmDelete();
    // The refusal comes only after the question has been answered with OK, so two boxes are
    // expected, in this order.
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("最后一个数据不能删除！"));
    press(w, QStringLiteral("cb_5"));
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM card_state")), "1");

    // The same two boxes are expected when the table has no rows at all. The window is opened
    // again so that it reads the emptied table.
    exec(QStringLiteral("DELETE FROM card_state"));
    w->closeWindow();
    w = rt::openWindow(QStringLiteral("w_card_state_weihu"));
    ASSERT_TRUE(w);
    confirmDelete();
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("最后一个数据不能删除！"));
    press(w, QStringLiteral("cb_5"));
}

TEST_F(CodeTables, DeleteSavesItWithThePendingRows)
{
    rt::Window* w = rt::openWindow(QStringLiteral("w_card_type_weihu"));
    ASSERT_TRUE(w);
    rt::DataWindow* dw = grid(w);
    // Both rows are added before any save, so the one press of cb_4 below has to store them
    // together.
    for (const char* name : {"年卡", "月卡"}) {
        press(w, QStringLiteral("cb_1"));
        dw->SetItem(dw->GetRow(), QStringLiteral("type_name"), QString::fromUtf8(name));
        // 100050 fen is 1000.50; the table keeps the amount in fen, which is why the query below
        // reads back 100050.
        dw->SetItem(dw->GetRow(), QStringLiteral("face_value"), rt::Money::fromFen(100050));
        dw->SetItem(dw->GetRow(), QStringLiteral("valid_days"), 30);
        // Two types may share one discount factor.
        dw->SetItem(dw->GetRow(), QStringLiteral("discount_factor"), QStringLiteral("0.85"));
    }
    // The entry kind and the check-out kind of a type are edited here too.
    dw->SetItem(dw->GetRow(), QStringLiteral("card_kind"), QStringLiteral("记时"));
    // The current row is still the one added last, so only 月卡 gets these two kinds. 年卡 is stored
    // with no card_kind and with 储值卡 as its pay_kind, which this test never sets.
    dw->SetItem(dw->GetRow(), QStringLiteral("pay_kind"), QStringLiteral("折扣卡"));
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_4"));
    // Joining a null with || gives null, and group_concat skips nulls, so without ifnull the row
    // of 年卡 would vanish from the text instead of showing a dash.
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(type_name || face_value || ifnull(card_kind, '-') || pay_kind "
                                 "|| discount_factor, ',') FROM card_type")),
              "年卡100050-储值卡0.85,月卡100050记时折扣卡0.85");

    // Cancel changes nothing; OK deletes the current row and writes the new one with it.
    press(w, QStringLiteral("cb_1"));
    dw->SetItem(dw->GetRow(), QStringLiteral("type_name"), QStringLiteral("次卡"));
    // Moves off the new row, so that the deletion takes 年卡 while 次卡 is still unsaved.
    dw->SetRow(1);
    confirmDelete(2);
    press(w, QStringLiteral("cb_5"));
    // Two stored rows and the pending one: declining removed nothing and did not drop the new row.
    EXPECT_EQ(dw->RowCount(), 3);
    confirmDelete();
    // The deletion is saved at once, so the save message follows the question without a press of
    // cb_4.
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_5"));
    // The first row (by name: 年卡) went; the new row came with the deletion.
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(type_name, ',') FROM (SELECT type_name FROM card_type ORDER BY 1)")),
              one(QStringLiteral("SELECT group_concat(n, ',') FROM (SELECT '月卡' AS n UNION SELECT '次卡' ORDER BY 1)")));
    // 年卡 went and 次卡 came, so the count is two again.
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM card_type")), "2");
}

TEST_F(CodeTables, AFailedSaveKeepsThePendingChanges)
{
    rt::Window* w = rt::openWindow(QStringLiteral("w_card_state_weihu"));
    ASSERT_TRUE(w);
    rt::DataWindow* dw = grid(w);
    press(w, QStringLiteral("cb_1"));
    dw->SetItem(dw->GetRow(), QStringLiteral("state_name"), QStringLiteral("启用")); // a duplicate key
    dialogs().expectBoxPrefix(QStringLiteral("数据储存错误"), QString());
    press(w, QStringLiteral("cb_4"));
    // The four states the table came with; the second 启用 was not added.
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM card_state")), "4");
    // The row still counts as changed, so the operator can correct it and save again.
    EXPECT_EQ(dw->ModifiedCount(), 1);
}

// A refused write of a card type's discount factor keeps the stored factor
// the desks read, and the edit stays in the window for another save.
TEST_F(CodeTables, ARefusedDiscountFactorKeepsTheStoredOneAndTheEdit)
{
    exec(QStringLiteral("INSERT INTO card_type (type_name, discount_factor) VALUES ('年卡', 0.85)"));
    rt::Window* w = rt::openWindow(QStringLiteral("w_card_type_weihu"));
    ASSERT_TRUE(w);
    rt::DataWindow* dw = grid(w);
    ASSERT_EQ(dw->RowCount(), 1);
    // The factor is typed into the cell as an operator would do it, not set with SetItem.
    ASSERT_EQ(testing_support::typeInto(*dw, 1, QStringLiteral("discount_factor"), QStringLiteral("0.9")), 1);
    // From here updates of card_type fail, until allowAll lifts the refusal.
    refuse("UPDATE", "card_type");
    dialogs().expectBoxPrefix(QStringLiteral("数据储存错误"), QString());
    press(w, QStringLiteral("cb_4"));
    EXPECT_EQ(one(QStringLiteral("SELECT discount_factor FROM card_type")), "0.85");
    EXPECT_EQ(testing_support::openTransaction(), QString());
    // The grid and the table now differ on purpose: 0.9 is still in the window while 0.85 is
    // stored.
    EXPECT_DOUBLE_EQ(dw->GetItemNumber(1, QStringLiteral("discount_factor")), 0.9);
    EXPECT_EQ(dw->ModifiedCount(), 1);

    // Nothing is typed again before this save, so 0.9 can reach the table only if the failed save
    // left the row marked as changed.
    allowAll();
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_4"));
    EXPECT_EQ(one(QStringLiteral("SELECT discount_factor FROM card_type")), "0.9");
}

TEST_F(CodeTables, VehicleCategoriesPageOneRecordAtATime)
{
    rt::Window* w = rt::openWindow(QStringLiteral("w_cheliangfeilei_weihu"));
    ASSERT_TRUE(w);
    // With no records both ends are reached at once: cb_2, which pages back, and cb_3, which pages
    // forward, each give their own message.
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("已是第一条，无法向上翻页！"));
    press(w, QStringLiteral("cb_2"));
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("已是最后一条，无法再翻页"));
    press(w, QStringLiteral("cb_3"));
    w->closeWindow();

    exec(QStringLiteral("INSERT INTO vehicle_category VALUES ('01', '轿车'), ('02', '货车'), ('03', '客车')"));
    w = rt::openWindow(QStringLiteral("w_cheliangfeilei_weihu"));
    ASSERT_TRUE(w);
    rt::DataWindow* dw = grid(w);
    EXPECT_EQ(dw->GetRow(), 3); // opens on the last record
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("已是最后一条，无法再翻页"));
    press(w, QStringLiteral("cb_3"));
    // Two steps back, from record 3 to 2 to 1, with no message expected on the way.
    press(w, QStringLiteral("cb_2"));
    press(w, QStringLiteral("cb_2"));
    EXPECT_EQ(dw->GetRow(), 1);
    EXPECT_FALSE(w->isClosed());
    // F5 pages forward; a pending change stops only the way back.
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    testing_support::operatorAction(QStringLiteral("F5"), [&] { QApplication::sendEvent(w, &f5); });
    EXPECT_EQ(dw->GetRow(), 2);
    // The change is made on record 2, yet paging forward to 3 passes without a message.
    dw->SetItem(2, QStringLiteral("category_name"), QStringLiteral("大货车"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(dw->GetRow(), 3);
    // The way back is refused even though the unsaved change is on record 2 and not on the current
    // record 3.
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("插入页未保存，请先保存！"));
    press(w, QStringLiteral("cb_2"));
    // Esc closes at once and drops the pending change.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w, &esc);
    EXPECT_TRUE(w->isClosed());
    // The old name is still stored, so closing did not save the change to 大货车.
    EXPECT_EQ(one(QStringLiteral("SELECT category_name FROM vehicle_category WHERE category_code = '02'")), "货车");
}
