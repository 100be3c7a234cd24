// The rebate and card password windows (the units they book:
// tests/club/card_operations_test.cpp).
#include "cards_fixture.h"

#include "club/card_password.h"
#include "runtime/window.h"

#include <QLineEdit>

using testing_support::press;
using testing_support::pressEnter;
using testing_support::type;

namespace {

// Drives the rebate window and the two card password windows through their fields and buttons,
// then checks the result in the card's balance, its stored password or club::checkCardPassword. In
// each window a card number is entered first, and its check decides whether the later fields can
// do anything. A box is announced to dialogs() before the key or button that raises it. The class
// adds nothing to CardsTest, which supplies the cards, passwords and scripted dialogs.
class PasswordAndRebateWindows : public cards_testing::CardsTest { };

TEST_F(PasswordAndRebateWindows, TheRebateWindowBooksOnTheCheckedCard)
{
    addCard(QStringLiteral("00000001"), 1000);
    rt::Window* w = rt::openWindow(QStringLiteral("w_member_card_money_sales"), QString());
    ASSERT_TRUE(w);
    EXPECT_EQ(testing_support::textOf(w, QStringLiteral("st_3")), "会员卡返点");
    type(w, QStringLiteral("sle_1"), QStringLiteral("00000001"));
    pressEnter(w, QStringLiteral("sle_1"));
    type(w, QStringLiteral("sle_2"), QStringLiteral("12.50"));
    dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("赠送成功"));
    pressEnter(w, QStringLiteral("sle_2"));
    // Balances are counted in fen: 1000 plus the typed 12.50, which is 1250 fen, gives 2250.
    EXPECT_EQ(balance(QStringLiteral("00000001")), 2250);
    // After a booking the amount field is locked again, so another rebate needs a fresh card
    // check.
    EXPECT_FALSE(testing_support::control<QLineEdit>(w, QStringLiteral("sle_2"))->isEnabled());
}

// Enter moves the work on field by field: sle_4 takes the card number, sle_1 the old password,
// sle_2 the new one and sle_3 its repeat, where Enter also saves. The refusals are tried on the
// way, so each later step relies on the state the earlier ones left behind.
TEST_F(PasswordAndRebateWindows, ThePasswordWindowsLeadThroughTheSteps)
{
    addCard(QStringLiteral("00000001"), 0);
    addCard(QStringLiteral("00000002"), 0);
    setPassword(QStringLiteral("00000001"), QStringLiteral("old"));
    rt::Window* w = rt::openWindow(QStringLiteral("w_member_card_password_stop_change"), QString());
    ASSERT_TRUE(w);
    auto edit = [&](const char* name) { return testing_support::control<QLineEdit>(w, QString::fromLatin1(name)); };
    EXPECT_EQ(edit("sle_1")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(edit("sle_3")->echoMode(), QLineEdit::Password);

    dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("卡号位数不正确"));
    // Seven digits, one short of the eight the cards here have.
    type(w, QStringLiteral("sle_4"), QStringLiteral("0000001"));
    pressEnter(w, QStringLiteral("sle_4"));
    type(w, QStringLiteral("sle_4"), QStringLiteral("00000001"));
    pressEnter(w, QStringLiteral("sle_4"));
    dialogs().expectBox(QStringLiteral("警告"), QStringLiteral("密码错误!"));
    // The trailing blank matters: "old " must not open a card whose password is "old", so the
    // typed text may not be trimmed before it is compared.
    type(w, QStringLiteral("sle_1"), QStringLiteral("old "));
    pressEnter(w, QStringLiteral("sle_1"));
    EXPECT_FALSE(edit("sle_2")->isEnabled());
    type(w, QStringLiteral("sle_1"), QStringLiteral("old"));
    pressEnter(w, QStringLiteral("sle_1"));
    ASSERT_TRUE(edit("sle_2")->isEnabled());
    type(w, QStringLiteral("sle_2"), QStringLiteral("new"));
    pressEnter(w, QStringLiteral("sle_2"));
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("两次输入的密码不一致，请重输！"));
    // Differs from "new" only in case, so the comparison of the two entries has to be
    // case-sensitive.
    type(w, QStringLiteral("sle_3"), QStringLiteral("NEW"));
    pressEnter(w, QStringLiteral("sle_3"));
    // Another card named after the check: nothing is saved for either.
    type(w, QStringLiteral("sle_4"), QStringLiteral("00000002"));
    type(w, QStringLiteral("sle_3"), QStringLiteral("new"));
    pressEnter(w, QStringLiteral("sle_3"));
    EXPECT_EQ(club::checkCardPassword(QStringLiteral("00000001"), QStringLiteral("old")), club::PasswordCheck::Opens);
    // Naming the verified card again is enough to save: neither its number nor its old password is
    // entered a second time.
    type(w, QStringLiteral("sle_4"), QStringLiteral("00000001"));
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("密码已更改！"));
    pressEnter(w, QStringLiteral("sle_3"));
    EXPECT_EQ(club::checkCardPassword(QStringLiteral("00000001"), QStringLiteral("new")), club::PasswordCheck::Opens);
    // NoPassword shows that the change made for card 00000001 did not reach the other card.
    EXPECT_EQ(club::checkCardPassword(QStringLiteral("00000002"), QStringLiteral("")), club::PasswordCheck::NoPassword);
    // A card without a password passes the card step but not the old
    // password step, whatever is typed.
    type(w, QStringLiteral("sle_4"), QStringLiteral("00000002"));
    pressEnter(w, QStringLiteral("sle_4"));
    dialogs().expectBox(QStringLiteral("警告"), QStringLiteral("密码错误!"));
    type(w, QStringLiteral("sle_1"), QStringLiteral("x"));
    pressEnter(w, QStringLiteral("sle_1"));

    // The dialog: a number no card has is cleared without a box.
    rt::Window* d = rt::openWindow(QStringLiteral("w_card_pass_mody"), QString());
    ASSERT_TRUE(d);
    // Unlike the window above, which answers a number of the wrong length with a box, the dialog
    // just empties the field.
    type(d, QStringLiteral("sle_4"), QStringLiteral("123"));
    pressEnter(d, QStringLiteral("sle_4"));
    EXPECT_EQ(testing_support::control<QLineEdit>(d, QStringLiteral("sle_4"))->text(), QString());
    dialogs().expectBox(QStringLiteral("警告"), QStringLiteral("密码错误!"));
    // "new" is the current password of card 00000001, yet it is refused because the dialog has
    // accepted no card.
    type(d, QStringLiteral("sle_1"), QStringLiteral("new"));
    pressEnter(d, QStringLiteral("sle_1"));
    // Its save is cb_1, and does nothing before a card's password was verified.
    press(d, QStringLiteral("cb_1"));
    EXPECT_EQ(club::checkCardPassword(QStringLiteral("00000001"), QStringLiteral("new")), club::PasswordCheck::Opens);
    EXPECT_EQ(testing_support::openTransaction(), QString());
}

} // namespace

TEST_F(PasswordAndRebateWindows, TheWindowNeverEmptiesACardsPassword)
{
    const QString card = QStringLiteral("00000001");
    addCard(card, 0);
    setPassword(card, QStringLiteral("old"));
    // Kept so the stored text itself can be compared later; a check with "old" alone would not
    // notice that the password had been written again.
    const QString hash = stored(card);
    rt::Window* w = rt::openWindow(QStringLiteral("w_member_card_password_stop_change"), QString());
    ASSERT_TRUE(w);
    type(w, QStringLiteral("sle_4"), card);
    pressEnter(w, QStringLiteral("sle_4"));
    type(w, QStringLiteral("sle_1"), QStringLiteral("old"));
    pressEnter(w, QStringLiteral("sle_1"));
    const QString refusal = QStringLiteral("卡密码不能为空，请填写<卡密码>再登记!.....");
    // Enter in the empty new password, then the save with both left empty.
    dialogs().expectBox(QStringLiteral("提示"), refusal);
    pressEnter(w, QStringLiteral("sle_2"));
    EXPECT_FALSE(testing_support::control<QLineEdit>(w, QStringLiteral("sle_3"))->isEnabled());
    dialogs().expectBox(QStringLiteral("提示"), refusal);
    // Both fields are empty and therefore equal, so the comparison of the two entries cannot stop
    // this save; the rule against an empty password has to.
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(stored(card), hash);
    EXPECT_EQ(club::checkCardPassword(card, QStringLiteral("old")), club::PasswordCheck::Opens);
    // Wrong, not NoPassword, is the answer for a card that still has a password.
    EXPECT_EQ(club::checkCardPassword(card, QStringLiteral("")), club::PasswordCheck::Wrong);
}
