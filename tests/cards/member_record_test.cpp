// The member record form keeps its mode whatever other windows are opened
// and closed meanwhile, and goes on editing a member it has just stored.
#include "cards_fixture.h"

#include "club/card_password.h"
#include "runtime/dw/datawindow.h"
#include "runtime/units.h"
#include "runtime/window.h"
#include "support/grid.h"
#include "support/keys.h"

#include <QPointer>

using testing_support::press;
using testing_support::textOf;

namespace {

class MemberRecord : public cards_testing::CardsTest {
protected:
    rt::DataWindow* form(rt::Window* w) { return testing_support::control<rt::DataWindow>(w, QStringLiteral("dw_1")); }
    // The member record form the list opened.
    static rt::Window* recordForm()
    {
        rt::Window* w = nullptr;
        for (rt::Window* open : rt::openWindows())
            if (open->className() == QStringLiteral("w_member_make_card")) w = open;
        return w;
    }
    // Another window opened with a text and closed again.
    void openAndCloseAnother(const QString& parm)
    {
        rt::Window* other = rt::openWindow(QStringLiteral("w_member_card_money_sales"), parm);
        ASSERT_TRUE(other);
        other->closeWindow();
    }
};

TEST_F(MemberRecord, ANewRecordTurnsIntoAnEditOfThatMember)
{
    addCard(QStringLiteral("00000002"), 0);
    rt::Window* w = rt::openWindow(QStringLiteral("w_member_make_card"));
    ASSERT_TRUE(w);
    EXPECT_EQ(textOf(w, QStringLiteral("st_3")), "会员信息录入");
    rt::DataWindow* dw = form(w);
    dw->SetItem(1, QStringLiteral("会员卡号"), QStringLiteral("00000002"));
    dw->SetItem(1, QStringLiteral("会员姓名"), QStringLiteral("李四"));
    // Still a new record after a window opened with a card number came and went.
    openAndCloseAnother(QStringLiteral("00000002"));
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("<会员卡号 >数据重复，请重新输入!....."));
    press(w, QStringLiteral("cb_3"));

    dw->SetItem(1, QStringLiteral("会员卡号"), QStringLiteral("00000001"));
    // A new member's card takes its password as a new card does.
    testing_support::type(w, QStringLiteral("sle_password"), QStringLiteral("8888"));
    testing_support::type(w, QStringLiteral("sle_password_again"), QStringLiteral("8888"));
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(one(QStringLiteral("SELECT 会员姓名 || '/' || 卡余额 FROM member_card WHERE 会员卡号 = '00000001'")),
              "李四/0");
    EXPECT_EQ(club::checkCardPassword(QStringLiteral("00000001"), QStringLiteral("8888")), club::PasswordCheck::Opens);
    EXPECT_EQ(textOf(w, QStringLiteral("st_3")), "会员信息修改");
    ASSERT_EQ(dw->RowCount(), 1);

    // Saved again as an edit of the stored member, not refused as a duplicate.
    dw->SetItem(1, QStringLiteral("会员姓名"), QStringLiteral("李四四"));
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(one(QStringLiteral("SELECT 会员姓名 FROM member_card WHERE 会员卡号 = '00000001'")), "李四四");
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM member_card")), "2");
}

TEST_F(MemberRecord, AnEditStaysAnEditAndTheListOpensIt)
{
    addCard(QStringLiteral("00000001"), 500);
    rt::Window* list = rt::openWindow(QStringLiteral("w_member_make_card_view"));
    ASSERT_TRUE(list);
    press(list, QStringLiteral("cb_资料"));
    rt::Window* w = recordForm();
    ASSERT_TRUE(w);
    EXPECT_EQ(textOf(w, QStringLiteral("st_3")), "会员信息修改");
    openAndCloseAnother(QString());
    form(w)->SetItem(1, QStringLiteral("会员姓名"), QStringLiteral("王五"));
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_3"));
    w->closeWindow();
    auto* listGrid = testing_support::control<rt::DataWindow>(list, QStringLiteral("dw_1"));
    EXPECT_EQ(listGrid->GetItemString(1, QStringLiteral("会员姓名")), "王五");
    EXPECT_EQ(balance(QStringLiteral("00000001")), 500);
}

// An end date no desk can read is shown as stored and corrected in the
// member's own form, which finds the card by what it stores.
TEST_F(MemberRecord, AnUnreadableEndDateIsCorrectedInTheForm)
{
    addCard(QStringLiteral("00000001"), 500);
    storedBefore(QStringLiteral("UPDATE member_card SET 截止日期 = '2026-02-30' WHERE 会员卡号 = '00000001'"));
    rt::Window* list = rt::openWindow(QStringLiteral("w_member_make_card_view"));
    ASSERT_TRUE(list);
    press(list, QStringLiteral("cb_资料"));
    rt::Window* w = recordForm();
    ASSERT_TRUE(w);
    rt::DataWindow* dw = form(w);
    EXPECT_EQ(testing_support::cell(*dw, 1, QStringLiteral("截止日期")), "2026-02-30");
    EXPECT_EQ(testing_support::typeInto(*dw, 1, QStringLiteral("截止日期"), QStringLiteral("2027-02-28 23:59")), 1);
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(one(QStringLiteral("SELECT 截止日期 FROM member_card WHERE 会员卡号 = '00000001'")), "2027-02-28 23:59:00");
    w->closeWindow();
}

TEST_F(MemberRecord, TheListOpensANewMemberRecordAndTheCardFormsCarryTheFrame)
{
    rt::Window* list = rt::openWindow(QStringLiteral("w_member_make_card_view"));
    ASSERT_TRUE(list);
    press(list, QStringLiteral("cb_保存"));
    rt::Window* w = recordForm();
    ASSERT_TRUE(w);
    EXPECT_EQ(textOf(w, QStringLiteral("st_3")), "会员信息录入");
    // The picture keeps to the right edge, the band reaches under it.
    auto* picture = testing_support::control<QWidget>(w, QStringLiteral("p_1"));
    auto* band = testing_support::control<QWidget>(w, QStringLiteral("r_1"));
    ASSERT_TRUE(picture && band && testing_support::control<QWidget>(w, QStringLiteral("gb_1")));
    w->onResize(3200, 1600);
    EXPECT_EQ(rt::unitX(picture) + rt::unitWidth(picture), 3200);
    EXPECT_EQ(rt::unitWidth(band), 3200 - rt::unitWidth(picture) + 100);
    w->closeWindow();
}

// 会员资料 and 新会员: Esc, wherever the focus is, does nothing. Their close
// button 关闭 asks, in its own words alone, when something was typed
// (Cancel stays, No drops what was typed).
TEST_F(MemberRecord, EscLeavesBothMemberFormsOpenAndTheirCloseButtonAsks)
{
    addCard(QStringLiteral("00000001"), 500);
    rt::Window* list = rt::openWindow(QStringLiteral("w_member_make_card_view"));
    ASSERT_TRUE(list);
    const auto esc = [] { testing_support::keyOnFocus(Qt::Key_Escape); };
    for (const char* button : {"cb_资料", "cb_保存"}) {
        SCOPED_TRACE(button);
        for (const bool typed : {false, true}) {
            press(list, QString::fromUtf8(button));
            QPointer<rt::Window> w = recordForm();
            ASSERT_TRUE(w);
            EXPECT_EQ(textOf(w, QStringLiteral("cb_2")), "关闭");
            ASSERT_TRUE(testing_support::activate(w));
            rt::DataWindow& dw = *form(w);
            testing_support::clickItem(dw, 1, QStringLiteral("会员姓名"));
            if (typed) testing_support::typeKeys(dw, QStringLiteral("赵"));
            esc();
            dialogs().verify(); // nothing asked
            ASSERT_TRUE(w && w->isVisible());
            const QString question = QStringLiteral("你是否要保存你所填写的数据？");
            if (typed) {
                dialogs().expectBox(QStringLiteral("保存数据"), question, 3);
                press(w, QStringLiteral("cb_2"));
                ASSERT_TRUE(w && w->isVisible());
                dialogs().expectBox(QStringLiteral("保存数据"), question, 2);
            }
            press(w, QStringLiteral("cb_2"));
            EXPECT_TRUE(!w || w->isClosed());
        }
    }
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(会员卡号 || ':' || 会员姓名) FROM member_card")), "00000001:张三");
}

} // namespace
