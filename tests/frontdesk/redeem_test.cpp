// The points redemption's windows as the desk drives them, over the club's
// redemption (tests/club/redemption_test.cpp).
#include "frontdesk_fixture.h"

#include "club/redemption_fixture.h"
#include "club/redemption.h"
#include "grid/kit/picker_window.h"
#include "grid/kit/scan_reader.h"
#include "runtime/dw/datawindow.h"
#include "runtime/window.h"
#include "support/grid.h"
#include "support/keys.h"

#include <QLineEdit>

using club::Redeem;
using club::RedeemLine;
using testing_support::control;
using testing_support::press;
using testing_support::pressEnter;
using testing_support::textOf;
using testing_support::type;
using testing_support::typeInto;

namespace {

// Drives the redemption windows over stored points counted in hundredths. The tests lean on the
// base's data: card 60000001 starts with 100.00 points, 60000002 can't be used, 毛巾 costs 30 points
// and 水杯 10. Each expected message is registered before the key or button that raises it.
class RedemptionWindows : public frontdesk_testing::FrontdeskOn<club_testing::RedemptionTest> {
protected:
    rt::DataWindow* grid(rt::Window* w, const char* name)
    {
        return testing_support::control<rt::DataWindow>(w, QString::fromLatin1(name));
    }
};

// Fractional points are shown with two decimals and taken to the hundredth.
TEST_F(RedemptionWindows, TheDeskShowsFractionalPointsWithTwoDecimals)
{
    // The returned text is what the desk types as the goods name below. One of these costs 2.50
    // points.
    const QString badge = addBadge(6);
    setPoints(QStringLiteral("60000001"), 275); // 2.75 points
    rt::Window* w = rt::openWindow(QStringLiteral("w_dj_oup"));
    ASSERT_TRUE(w);
    type(w, QStringLiteral("sle_1"), QStringLiteral("60000001"));
    pressEnter(w, QStringLiteral("sle_1"));
    EXPECT_EQ(textOf(w, QStringLiteral("em_1")), "2.75");
    rt::DataWindow* dw = grid(w, "dw_1");
    press(w, QStringLiteral("cb_6"));
    typeInto(*dw, 1, QStringLiteral("name"), badge);
    typeInto(*dw, 1, QStringLiteral("shu"), QStringLiteral("1"));
    EXPECT_EQ(dw->GetItemDecimal(1, QStringLiteral("jf")), rt::Money::fromFen(250));
    dialogs().expectBox(QStringLiteral("积分兑现"), QStringLiteral("兑换成功，现在卡内积分为： 0.25 分"));
    press(w, QStringLiteral("cb_7"));
    // 275 less 250 leaves 25 hundredths, the 0.25 of the message. Rounding to whole points
    // anywhere on the way would show here.
    EXPECT_EQ(points(QStringLiteral("60000001")), 25);
}

TEST_F(RedemptionWindows, TheGoodsEntryChecksAsTypedAndRedeemsOnce)
{
    rt::Window* w = rt::openWindow(QStringLiteral("w_member_card_goods_duixian"));
    ASSERT_TRUE(w);
    EXPECT_EQ(textOf(w, QStringLiteral("st_3")), "积分兑现添加");
    rt::DataWindow* dw = grid(w, "dw_2");

    // A refused card comes first, so the good card read after it also shows that the refusal
    // leaves the window usable.
    type(w, QStringLiteral("sle_1"), QStringLiteral("60000002"));
    dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("卡号未发行，请检查状态后再试"));
    pressEnter(w, QStringLiteral("sle_1"));
    type(w, QStringLiteral("sle_1"), QStringLiteral("60000001"));
    pressEnter(w, QStringLiteral("sle_1"));
    EXPECT_EQ(textOf(w, QStringLiteral("em_1")), "100.00");
    EXPECT_EQ(grid(w, "dw_1")->GetItemString(1, QStringLiteral("会员卡号")), "60000001");

    press(w, QStringLiteral("cb_1"));
    dialogs().expectBox(QStringLiteral("提示信息"), QStringLiteral("没有找到为雨伞的商品"));
    // An unknown name is refused, and the same line then takes a known one; no new line is added
    // for it.
    typeInto(*dw, 1, QStringLiteral("name"), QStringLiteral("雨伞"));
    typeInto(*dw, 1, QStringLiteral("name"), QStringLiteral("毛巾"));
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("数量必须大于零!"));
    typeInto(*dw, 1, QStringLiteral("shu"), QStringLiteral("0"));
    dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("该卡积分不够，请检查卡积分后再试"));
    // Four at 30 points are 120, more than the 100 on the card, so the line refuses them. Two make
    // 60 and are accepted.
    typeInto(*dw, 1, QStringLiteral("shu"), QStringLiteral("4"));
    typeInto(*dw, 1, QStringLiteral("shu"), QStringLiteral("2"));
    EXPECT_EQ(dw->GetItemDecimal(1, QStringLiteral("jf")), rt::Money::fromYuan(60));
    // The field was emptied by the refusal: nothing is redeemed until it
    // shows the checked card again.
    EXPECT_EQ(textOf(w, QStringLiteral("sle_1")), "");
    dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("卡号已改变，请按回车键检查卡号后再试"));
    // The line is complete and the card has enough points, yet the press takes nothing, because
    // the number field no longer shows the card that was checked.
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(points(QStringLiteral("60000001")), 10000);
    type(w, QStringLiteral("sle_1"), QStringLiteral("60000001"));
    // The person's Enter comes a while after the quantity's keys: together
    // they would be a reader's.
    testing_support::runFor(kit::kScanHoldMs);
    pressEnter(w, QStringLiteral("sle_1"));

    // Two messages come from one press, first that the data is saved and then the new balance:
    // 100.00 less 60.00 is 40.00.
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    dialogs().expectBox(QStringLiteral("逐项兑现"), QStringLiteral("兑换成功，现在卡内积分为： 40.00 分"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(points(QStringLiteral("60000001")), 4000);
    // The redemption goes through even though it brings the stock below zero.
    EXPECT_EQ(stock(QStringLiteral("毛巾")), -1);
    EXPECT_EQ(lines(), 1);
    // After a success the lines are gone and the balance shown is the new one, so the next press
    // finds nothing to redeem.
    EXPECT_EQ(dw->RowCount(), 0);
    EXPECT_EQ(textOf(w, QStringLiteral("em_1")), "40.00");

    // The second press asks for goods and leaves points and booked lines as they were, which shows
    // that one redemption is taken once.
    dialogs().expectBox(QStringLiteral("逐项兑现"), QStringLiteral("请录入兑换产品 ..."));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(points(QStringLiteral("60000001")), 4000);
    EXPECT_EQ(lines(), 1);
}

TEST_F(RedemptionWindows, TheShortFormRedeemsOnTheCardItReadAndDeletesUnsavedLines)
{
    rt::Window* w = rt::openWindow(QStringLiteral("w_dj_oup"));
    ASSERT_TRUE(w);
    rt::DataWindow* dw = grid(w, "dw_1");
    press(w, QStringLiteral("cb_6"));
    typeInto(*dw, 1, QStringLiteral("name"), QStringLiteral("水杯"));
    typeInto(*dw, 1, QStringLiteral("shu"), QStringLiteral("2"));
    // A line gets its points from goods and quantity alone, two at 10 each, before a card has been
    // read.
    EXPECT_EQ(dw->GetItemDecimal(1, QStringLiteral("jf")), rt::Money::fromYuan(20));
    // Before any card is read there is no card to take points from: the
    // desk asks for one to be checked, as it does for a changed number.
    dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("卡号已改变，请按回车键检查卡号后再试"));
    press(w, QStringLiteral("cb_7"));

    type(w, QStringLiteral("sle_1"), QStringLiteral("60000001"));
    pressEnter(w, QStringLiteral("sle_1"));
    EXPECT_EQ(textOf(w, QStringLiteral("em_1")), "100.00");
    // A number typed but not read changes nothing.
    type(w, QStringLiteral("sle_1"), QStringLiteral("60000002"));
    press(w, QStringLiteral("cb_6"));
    typeInto(*dw, 2, QStringLiteral("name"), QStringLiteral("毛巾"));
    // cb_5 deletes the current line, so the second line is made current first; otherwise the
    // first, which is redeemed later, could be the one to go.
    dw->SetRow(2);
    press(w, QStringLiteral("cb_5"));
    EXPECT_EQ(dw->RowCount(), 1);
    // lines() counts what is booked, not what the grid holds: the line still on screen is not
    // stored yet.
    EXPECT_EQ(lines(), 0);

    // While the field shows another number nothing is redeemed.
    dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("卡号已改变，请按回车键检查卡号后再试"));
    // The field shows 60000002 while 60000001 is the card last read. Neither card may be charged
    // in that state.
    press(w, QStringLiteral("cb_7"));
    EXPECT_EQ(points(QStringLiteral("60000001")), 10000);
    EXPECT_EQ(lines(), 0);
    // Here the number only has to match the checked card again. No Enter follows, and the
    // redemption goes through.
    type(w, QStringLiteral("sle_1"), QStringLiteral("60000001"));
    dialogs().expectBox(QStringLiteral("积分兑现"), QStringLiteral("兑换成功，现在卡内积分为： 80.00 分"));
    press(w, QStringLiteral("cb_7"));
    EXPECT_EQ(points(QStringLiteral("60000001")), 8000);
    // The number that was typed but not read has lost and gained nothing.
    EXPECT_EQ(points(QStringLiteral("60000002")), 0);
    EXPECT_EQ(stock(QStringLiteral("水杯")), 3);
    // The next member's card read replaces the number.
    EXPECT_EQ(w->focusWidget(), control(w, QStringLiteral("sle_1")));
    // The whole number is selected, so what the next card types overwrites it instead of being
    // added to its end.
    EXPECT_EQ(control<QLineEdit>(w, QStringLiteral("sle_1"))->selectedText(), "60000001");
    // Redeemed lines are gone: pressing again takes nothing more.
    press(w, QStringLiteral("cb_7"));
    EXPECT_EQ(points(QStringLiteral("60000001")), 8000);
}

// 读卡 reads the number in the field, not the card read before it: the
// points shown and the card a redemption takes are the typed card's, and a
// typed card that may not be used is refused as Enter refuses it.
TEST_F(RedemptionWindows, TheReadButtonReadsTheCardTyped)
{
    addCard(QStringLiteral("60000003"), QStringLiteral("储值卡"));
    setPoints(QStringLiteral("60000003"), 1500);
    // Both forms must behave alike, so the same steps run on each.
    for (const char* window : {"w_dj_oup", "w_dj_oup1"}) {
        SCOPED_TRACE(window);
        // The points are set anew for each form, since the pass before took 10.00 from 60000003.
        setPoints(QStringLiteral("60000001"), 10000);
        setPoints(QStringLiteral("60000003"), 1500);
        rt::Window* w = rt::openWindow(QString::fromLatin1(window));
        ASSERT_TRUE(w);
        type(w, QStringLiteral("sle_1"), QStringLiteral("60000001"));
        press(w, QStringLiteral("cb_2"));
        EXPECT_EQ(textOf(w, QStringLiteral("em_1")), "100.00");
        // The first card is still the one read when the second is typed, and cb_2 must go by the
        // field: 15.00 is the second card's balance, 100.00 the first's.
        type(w, QStringLiteral("sle_1"), QStringLiteral("60000003"));
        press(w, QStringLiteral("cb_2"));
        EXPECT_EQ(textOf(w, QStringLiteral("em_1")), "15.00");
        // The member grid is looked up without demanding it, so a form that has none skips this
        // check.
        if (auto* member = w->findChild<rt::DataWindow*>(QStringLiteral("dw_2"))) {
            EXPECT_EQ(member->GetItemString(1, QStringLiteral("会员卡号")), "60000003");
        }

        rt::DataWindow* dw = grid(w, "dw_1");
        press(w, QStringLiteral("cb_6"));
        typeInto(*dw, 1, QStringLiteral("name"), QStringLiteral("水杯"));
        typeInto(*dw, 1, QStringLiteral("shu"), QStringLiteral("1"));
        // The message carries the window's own title, which is why it is read from the window and
        // not written out. One 水杯 takes 10.00 of the 15.00.
        dialogs().expectBox(w->windowTitle(), QStringLiteral("兑换成功，现在卡内积分为： 5.00 分"));
        press(w, QStringLiteral("cb_7"));
        EXPECT_EQ(points(QStringLiteral("60000003")), 500);
        EXPECT_EQ(points(QStringLiteral("60000001")), 10000);

        type(w, QStringLiteral("sle_1"), QStringLiteral("60000002"));
        dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("卡号未发行，请检查状态后再试"));
        press(w, QStringLiteral("cb_2"));
        // A refusal clears the points as well as the number, so the balance of the card read
        // before does not stay beside an empty field.
        EXPECT_EQ(textOf(w, QStringLiteral("em_1")), "");
        EXPECT_EQ(textOf(w, QStringLiteral("sle_1")), "");
        w->closeWindow();
    }
}

TEST_F(RedemptionWindows, TheFullFormPicksTheGoodsFromTheList)
{
    rt::Window* shortForm = rt::openWindow(QStringLiteral("w_dj_oup"));
    ASSERT_TRUE(shortForm);
    press(shortForm, QStringLiteral("cb_9"));
    rt::Window* w = rt::findWindow(QStringLiteral("w_dj_oup1"));
    ASSERT_TRUE(w);
    rt::DataWindow* dw = grid(w, "dw_1");

    dialogs().expectBox(QStringLiteral("会员兑现"), QStringLiteral("请先新增产品 !!!"));
    // The signal is sent directly with row 0, as there is no item to click on. It must be answered
    // with a message and must not open the picker.
    dw->doubleClicked(0, 0, 0, QString()); // below the rows: there are none
    // In this form the button provides the line that the double-click on row 1 needs; in the short
    // form cb_5 deletes one.
    press(w, QStringLiteral("cb_5"));
    // Set before the double-click, which opens the picker. The row is found by its name, so the
    // test doesn't depend on the order of the list.
    rt::setResponseHook([](rt::Window* picker) {
        auto* list = qobject_cast<kit::PickerWindow*>(picker);
        ASSERT_TRUE(list);
        auto* goods = testing_support::control<rt::DataWindow>(picker, QStringLiteral("dw_1"));
        list->pick(goods->Find(QStringLiteral("name = '毛巾'"), 1, goods->RowCount()));
    });
    testing_support::doubleClickItem(*dw, 1, QStringLiteral("name"));
    // Removed again, since it would otherwise be handed the next response window and take it for a
    // picker.
    rt::setResponseHook({});
    EXPECT_EQ(dw->GetItemString(1, QStringLiteral("name")), "毛巾");
    typeInto(*dw, 1, QStringLiteral("shu"), QStringLiteral("2"));
    EXPECT_EQ(dw->GetItemDecimal(1, QStringLiteral("jf")), rt::Money::fromYuan(60));

    // Enter in any of the member fields reads the card of sle_1.
    type(w, QStringLiteral("sle_1"), QStringLiteral("60000001"));
    pressEnter(w, QStringLiteral("sle_3"));
    EXPECT_EQ(grid(w, "dw_2")->GetItemString(1, QStringLiteral("会员卡号")), "60000001");
    dialogs().expectBox(QStringLiteral("会员兑现"), QStringLiteral("兑换成功，现在卡内积分为： 40.00 分"));
    press(w, QStringLiteral("cb_7"));
    EXPECT_EQ(points(QStringLiteral("60000001")), 4000);
    // The member grid shows the balance after the redemption, 100 less 60, without the card being
    // read again.
    EXPECT_EQ(grid(w, "dw_2")->GetItemDecimal(1, QStringLiteral("卡积分")), rt::Money::fromYuan(40));
}

} // namespace
