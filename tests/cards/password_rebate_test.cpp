// Card rebates and card passwords, each one committed unit.
#include "cards_fixture.h"

#include "club/card_operations.h"
#include "club/card_password.h"
#include "runtime/window.h"

#include <QLineEdit>

using testing_support::press;
using testing_support::pressEnter;
using testing_support::type;

namespace {

class PasswordAndRebate : public cards_testing::CardsTest {
protected:
    static int rebateRows() { return one(QStringLiteral("SELECT count(*) FROM card_operation_log")).toInt(); }
    static int logRows() { return one(QStringLiteral("SELECT count(*) FROM operation_log")).toInt(); }
    static QString stored(const QString& no)
    {
        return one(QStringLiteral("SELECT ifnull(card_password, '<null>') FROM member_card WHERE 会员卡号 = ?"), {no});
    }
};

TEST_F(PasswordAndRebate, ARebateBooksTheAmountWithItsLogRow)
{
    addCard(QStringLiteral("00000001"), 1000);
    addCard(QStringLiteral("00000002"), 1000, QStringLiteral("挂失"));
    const club::BookingResult r = club::bookRebate(QStringLiteral("00000001"), rt::Money::fromFen(1250),
                                                   QStringLiteral("12.50"), QStringLiteral("sys"));
    EXPECT_EQ(r.outcome, club::Booking::Booked);
    EXPECT_EQ(balance(QStringLiteral("00000001")), 2250);
    EXPECT_EQ(one(QStringLiteral("SELECT amount_text || '/' || amount || '/' || operator_name FROM card_operation_log")),
              "12.50/1250/sys");

    // Refused: not positive, a card not in use, a card that is gone.
    EXPECT_NE(club::bookRebate(QStringLiteral("00000001"), rt::Money(), QStringLiteral("0"), QStringLiteral("sys")).outcome,
              club::Booking::Booked);
    EXPECT_EQ(
        club::bookRebate(QStringLiteral("00000002"), rt::Money::fromYuan(1), QStringLiteral("1"), QStringLiteral("sys"))
            .outcome,
        club::Booking::NotInUse);
    EXPECT_EQ(
        club::bookRebate(QStringLiteral("00000009"), rt::Money::fromYuan(1), QStringLiteral("1"), QStringLiteral("sys"))
            .outcome,
        club::Booking::NoCard);

    // A balance change that fails takes its log row with it.
    exec(QStringLiteral("CREATE TRIGGER no_balance BEFORE UPDATE OF 卡余额 ON member_card "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_EQ(
        club::bookRebate(QStringLiteral("00000001"), rt::Money::fromYuan(1), QStringLiteral("1"), QStringLiteral("sys"))
            .outcome,
        club::Booking::Failed);
    EXPECT_EQ(rebateRows(), 1);
    EXPECT_EQ(balance(QStringLiteral("00000001")), 2250);
    EXPECT_EQ(testing_support::openTransaction(), QString());
}

TEST_F(PasswordAndRebate, TheRebateWindowBooksOnTheCheckedCard)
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
    EXPECT_EQ(balance(QStringLiteral("00000001")), 2250);
    EXPECT_FALSE(testing_support::control<QLineEdit>(w, QStringLiteral("sle_2"))->isEnabled());
}

TEST_F(PasswordAndRebate, APasswordChangeIsCommittedWithItsLogRowAndStoredAsAHash)
{
    addCard(QStringLiteral("00000001"), 0, QStringLiteral("挂失"));
    const QString card = QStringLiteral("00000001");
    // A card without a stored password has no old password to give.
    for (const char* typed : {"", "x"})
        EXPECT_EQ(club::changeCardPassword(card, QString::fromUtf8(typed), QStringLiteral("Pw 1"), QStringLiteral("sys")),
                  club::PasswordChange::WrongOld)
            << typed;
    EXPECT_EQ(stored(card), "<null>");
    setPassword(card, QStringLiteral("old"));
    const int logsBefore = logRows();
    ASSERT_EQ(club::changeCardPassword(card, QStringLiteral("old"), QStringLiteral("Pw 1"), QStringLiteral("sys")),
              club::PasswordChange::Changed);
    EXPECT_EQ(logRows(), logsBefore + 1);
    EXPECT_TRUE(stored(card).startsWith(QStringLiteral("$argon2id$")));
    EXPECT_FALSE(stored(card).contains(QStringLiteral("Pw 1")));
    rt::sqlca().rollback(); // committed: nothing left for a rollback to take
    EXPECT_EQ(club::checkCardPassword(card, QStringLiteral("Pw 1")), club::PasswordCheck::Opens);

    for (const char* wrong : {"pw 1", "Pw 1 ", "", "Pw", "old"}) {
        EXPECT_EQ(club::checkCardPassword(card, QString::fromUtf8(wrong)), club::PasswordCheck::Wrong) << wrong;
        EXPECT_EQ(club::changeCardPassword(card, QString::fromUtf8(wrong), QStringLiteral("x"), QStringLiteral("sys")),
                  club::PasswordChange::WrongOld)
            << wrong;
    }
    EXPECT_EQ(logRows(), logsBefore + 1);
    EXPECT_EQ(club::changeCardPassword(QStringLiteral("00000009"), QString(), QStringLiteral("x"), QStringLiteral("sys")),
              club::PasswordChange::NoCard);
    // An empty new password would open the card with any text: refused.
    const QString hash = stored(card);
    EXPECT_EQ(club::changeCardPassword(card, QStringLiteral("Pw 1"), QString(), QStringLiteral("sys")),
              club::PasswordChange::EmptyNew);
    EXPECT_EQ(stored(card), hash);
    EXPECT_EQ(logRows(), logsBefore + 1);
    EXPECT_EQ(testing_support::openTransaction(), QString());
}

TEST_F(PasswordAndRebate, AFailedStepOfAPasswordChangeLeavesTheOldPasswordAndNoLogRow)
{
    const QString card = QStringLiteral("00000001");
    addCard(card, 0);
    setPassword(card, QStringLiteral("old"));
    const QString hash = stored(card);
    const int logsBefore = logRows();
    const char* steps[][2] = {{"UPDATE", "member_card"}, {"INSERT", "operation_log"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step[0]) + " " + step[1]);
        refuse(step[0], step[1]);
        EXPECT_EQ(club::changeCardPassword(card, QStringLiteral("old"), QStringLiteral("new"), QStringLiteral("sys")),
                  club::PasswordChange::Failed);
        EXPECT_EQ(testing_support::openTransaction(), QString());
        EXPECT_EQ(stored(card), hash);
        EXPECT_EQ(logRows(), logsBefore);
        EXPECT_EQ(club::checkCardPassword(card, QStringLiteral("old")), club::PasswordCheck::Opens);
        allowAll();
    }
}

TEST_F(PasswordAndRebate, ThePasswordWindowsLeadThroughTheSteps)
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
    type(w, QStringLiteral("sle_4"), QStringLiteral("0000001"));
    pressEnter(w, QStringLiteral("sle_4"));
    type(w, QStringLiteral("sle_4"), QStringLiteral("00000001"));
    pressEnter(w, QStringLiteral("sle_4"));
    dialogs().expectBox(QStringLiteral("警告"), QStringLiteral("密码错误!"));
    type(w, QStringLiteral("sle_1"), QStringLiteral("old "));
    pressEnter(w, QStringLiteral("sle_1"));
    EXPECT_FALSE(edit("sle_2")->isEnabled());
    type(w, QStringLiteral("sle_1"), QStringLiteral("old"));
    pressEnter(w, QStringLiteral("sle_1"));
    ASSERT_TRUE(edit("sle_2")->isEnabled());
    type(w, QStringLiteral("sle_2"), QStringLiteral("new"));
    pressEnter(w, QStringLiteral("sle_2"));
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("两次输入的密码不一致，请重输！"));
    type(w, QStringLiteral("sle_3"), QStringLiteral("NEW"));
    pressEnter(w, QStringLiteral("sle_3"));
    // Another card named after the check: nothing is saved for either.
    type(w, QStringLiteral("sle_4"), QStringLiteral("00000002"));
    type(w, QStringLiteral("sle_3"), QStringLiteral("new"));
    pressEnter(w, QStringLiteral("sle_3"));
    EXPECT_EQ(club::checkCardPassword(QStringLiteral("00000001"), QStringLiteral("old")), club::PasswordCheck::Opens);
    type(w, QStringLiteral("sle_4"), QStringLiteral("00000001"));
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("密码已更改！"));
    pressEnter(w, QStringLiteral("sle_3"));
    EXPECT_EQ(club::checkCardPassword(QStringLiteral("00000001"), QStringLiteral("new")), club::PasswordCheck::Opens);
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
    type(d, QStringLiteral("sle_4"), QStringLiteral("123"));
    pressEnter(d, QStringLiteral("sle_4"));
    EXPECT_EQ(testing_support::control<QLineEdit>(d, QStringLiteral("sle_4"))->text(), QString());
    dialogs().expectBox(QStringLiteral("警告"), QStringLiteral("密码错误!"));
    type(d, QStringLiteral("sle_1"), QStringLiteral("new"));
    pressEnter(d, QStringLiteral("sle_1"));
    // Its save is cb_1, and does nothing before a card's password was verified.
    press(d, QStringLiteral("cb_1"));
    EXPECT_EQ(club::checkCardPassword(QStringLiteral("00000001"), QStringLiteral("new")), club::PasswordCheck::Opens);
    EXPECT_EQ(testing_support::openTransaction(), QString());
}

} // namespace

TEST_F(PasswordAndRebate, TheWindowNeverEmptiesACardsPassword)
{
    const QString card = QStringLiteral("00000001");
    addCard(card, 0);
    setPassword(card, QStringLiteral("old"));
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
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(stored(card), hash);
    EXPECT_EQ(club::checkCardPassword(card, QStringLiteral("old")), club::PasswordCheck::Opens);
    EXPECT_EQ(club::checkCardPassword(card, QStringLiteral("")), club::PasswordCheck::Wrong);
}

TEST_F(PasswordAndRebate, AFailedStepOfARebateLeavesNothingOfIt)
{
    const char* steps[][2] = {{"UPDATE", "member_card"}, {"INSERT", "card_operation_log"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step[0]) + " " + step[1]);
        addCard(QStringLiteral("00000001"), 1000);
        refuse(step[0], step[1]);
        const club::BookingResult r = club::bookRebate(QStringLiteral("00000001"), rt::Money::fromFen(1250),
                                                       QStringLiteral("12.50"), QStringLiteral("sys"));
        EXPECT_EQ(r.outcome, club::Booking::Failed);
        EXPECT_EQ(balance(QStringLiteral("00000001")), 1000);
        EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM card_operation_log")), "0");
        EXPECT_EQ(testing_support::openTransaction(), QString());
        allowAll();
        exec(QStringLiteral("DELETE FROM member_card"));
    }
}
