// The hand-tag register.
#include "frontdesk_fixture.h"

#include "runtime/dw/datawindow.h"
#include "runtime/window.h"
#include "support/grid.h"

using testing_support::press;

namespace {

// Has no SetUp of its own, because the test opens two windows in turn; grid() therefore takes the
// window to look in rather than reading a shared member.
class HandTags : public frontdesk_testing::FrontdeskTest {
protected:
    rt::DataWindow* grid(rt::Window* w) { return testing_support::control<rt::DataWindow>(w, QStringLiteral("dw_1")); }
};

TEST_F(HandTags, NewTagsAreFreeAndTheStatusStaysTheDesks)
{
    // Both windows must pass the same steps. The last three characters of the class name become
    // the new tag's id, "log" in the first pass and "ihu" in the second, so a failure shows which
    // window wrote the row.
    for (const char* cls : {"w_member_login_out_log", "w_hand_shezhi_weihu"}) {
        SCOPED_TRACE(cls);
        rt::Window* w = rt::openWindow(QString::fromLatin1(cls));
        ASSERT_TRUE(w);
        rt::DataWindow* dw = grid(w);
        ASSERT_EQ(dw->RowCount(), 3);
        EXPECT_EQ(dw->GetRow(), 3); // the last tag is current
        press(w, QStringLiteral("cb_1"));
        ASSERT_EQ(dw->RowCount(), 4);
        // The status is read before anything is typed into the new row, so it must have been
        // filled in when the row was added.
        EXPECT_EQ(dw->GetItemString(4, QStringLiteral("status")), "空闲");
        dw->SetItem(4, QStringLiteral("id"), QString::fromLatin1(cls).right(3));
        dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
        press(w, QStringLiteral("cb_4"));
        EXPECT_EQ(tag(QString::fromLatin1(cls).right(3)), "空闲");
        w->closeWindow();
        // Takes the new tag out again, since the next pass counts on finding three rows.
        exec(QStringLiteral("DELETE FROM hand_tag WHERE id = ?"), {QString::fromLatin1(cls).right(3)});
    }
    EXPECT_EQ(testing_support::openTransaction(), QString());
}

} // namespace

namespace {

class HandList : public frontdesk_testing::FrontdeskTest {
protected:
    // The base SetUp runs first, then the list is opened. Tags or visits a test writes later are
    // not in what the list read here, so a test that needs them shown must have the list read
    // again or reopen it.
    void SetUp() override
    {
        FrontdeskTest::SetUp();
        w = rt::openWindow(QStringLiteral("w_hand_list"));
        ASSERT_TRUE(w);
        dw = testing_support::control<rt::DataWindow>(w, QStringLiteral("dw_2"));
    }
    // Looks the row up afresh at each call, because the list is read again after a double-click
    // and a kept row number might then point at another tag. The id is pasted between single
    // quotes, so it must not contain one.
    long rowOf(const QString& id)
    {
        return dw->Find(QStringLiteral("id = '") + id + QStringLiteral("'"), 1, dw->RowCount());
    }
    rt::Window* w = nullptr;
    rt::DataWindow* dw = nullptr;
};

TEST_F(HandList, ADoubleClickFreesATagInUseAtOnceAndNothingElse)
{
    addCard(QStringLiteral("10000001"), QStringLiteral("储值卡"));
    // Written straight to the table, with no exit time, so the visit is open while A03 is in use.
    // Freeing the tag must leave this row alone.
    exec(QStringLiteral("INSERT INTO entry_log (id, 会员卡号, 手牌号, 入场时间, operator_name) VALUES ('v1', '10000001', "
                        "'A03', '2026-01-01 10:00:00', 'sys')"));
    ASSERT_EQ(dw->RowCount(), 3);
    EXPECT_EQ(dw->Describe(QStringLiteral("id.TabSequence")), "0"); // nothing here is typed
    dw->doubleClicked(0, 0, rowOf(QStringLiteral("A03")), QString());
    EXPECT_EQ(testing_support::openTransaction(), QString());
    EXPECT_EQ(tag(QStringLiteral("A03")), "空闲");
    EXPECT_EQ(dw->GetItemString(rowOf(QStringLiteral("A03")), QStringLiteral("status")), "空闲");
    EXPECT_EQ(openVisits(QStringLiteral("10000001")), 1); // the visit stays open

    // A free tag, no row and a row past the last only read the list again.
    exec(QStringLiteral("UPDATE hand_tag SET status = '在用' WHERE id = 'A02'"));
    // The three cases are a tag already free, row 0 and row 9 of a list of three. None may change
    // a status.
    for (long row : {rowOf(QStringLiteral("A01")), 0L, 9L}) dw->doubleClicked(0, 0, row, QString());
    EXPECT_EQ(tag(QStringLiteral("A01")), "空闲");
    EXPECT_EQ(tag(QStringLiteral("A02")), "在用");
    // A02 was changed in the table behind the list's back, so the grid can show it in use only if
    // one of these double-clicks read the list again.
    EXPECT_EQ(dw->GetItemString(rowOf(QStringLiteral("A02")), QStringLiteral("status")), "在用");
}

TEST_F(HandList, ALeavingMemberDoesNotFreeTheTagAnotherTookAfterItWasFreedByHand)
{
    for (const char* card : {"60000001", "60000002", "60000003"})
        addCard(QString::fromLatin1(card), QStringLiteral("储值卡"));
    rt::Window* desk = rt::openWindow(QStringLiteral("w_member_login_out"));
    ASSERT_TRUE(desk);
    // Enter in sle_1 has to come before the password, as it checks the card and opens sle_2.
    // Nothing is asserted here, so a caller that expects a refusal names the box before calling.
    const auto enter = [desk](const char* card) {
        testing_support::type(desk, QStringLiteral("sle_1"), QString::fromLatin1(card));
        testing_support::pressEnter(desk, QStringLiteral("sle_1"));
        testing_support::type(desk, QStringLiteral("sle_2"), QStringLiteral("123"));
        testing_support::type(desk, QStringLiteral("sle_3"), QStringLiteral("A01"));
        press(desk, QStringLiteral("cb_1"));
    };
    // Only the card number is given on leaving. Which tag to free, and whether to free it, is left
    // to the window.
    const auto leave = [desk](const char* card) {
        testing_support::type(desk, QStringLiteral("sle_4"), QString::fromLatin1(card));
        press(desk, QStringLiteral("cb_2"));
    };

    enter("60000001");
    ASSERT_EQ(tag(QStringLiteral("A01")), "在用");
    // The list opened now shows the tag taken.
    w->closeWindow();
    w = rt::openWindow(QStringLiteral("w_hand_list"));
    ASSERT_TRUE(w);
    dw = testing_support::control<rt::DataWindow>(w, QStringLiteral("dw_2"));
    testing_support::operatorAction(QStringLiteral("double-click"),
                                    [this] { testing_support::doubleClickRow(*dw, rowOf(QStringLiteral("A01"))); });
    ASSERT_EQ(tag(QStringLiteral("A01")), "空闲");
    enter("60000002");
    ASSERT_EQ(openVisits(QStringLiteral("60000002")), 1);
    // Both open visits now name A01: the first member's, whose tag was freed by hand, and the
    // second's. Closing the first must not set the tag free.
    leave("60000001");
    EXPECT_EQ(openVisits(QStringLiteral("60000001")), 0);
    EXPECT_EQ(tag(QStringLiteral("A01")), "在用"); // the second member has it
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("此手牌正在使用"));
    enter("60000003");
    EXPECT_EQ(visitRows(QStringLiteral("60000003")), 0);
    // The one open visit on A01 is the second member's; the first has left and the third was
    // refused.
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM entry_log WHERE 手牌号 = 'A01' AND 出场时间 IS NULL")), "1");
    leave("60000002");
    EXPECT_EQ(tag(QStringLiteral("A01")), "空闲");
}

TEST_F(HandList, AFailedFreeingLeavesTheTagInUseWithoutABox)
{
    refuse("UPDATE", "hand_tag");
    // No box is announced before this call: the failure is expected to pass silently, with table
    // and grid both still showing the tag in use.
    dw->doubleClicked(0, 0, rowOf(QStringLiteral("A03")), QString());
    EXPECT_EQ(testing_support::openTransaction(), QString());
    EXPECT_EQ(tag(QStringLiteral("A03")), "在用");
    EXPECT_EQ(dw->GetItemString(rowOf(QStringLiteral("A03")), QStringLiteral("status")), "在用");
}

} // namespace
