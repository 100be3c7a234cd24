// The card state windows: report lost, disable, enable again, take back.
#include "cards_fixture.h"

#include "club/card_operations.h"
#include "runtime/dw/datawindow.h"
#include "runtime/window.h"

#include <QLineEdit>

using testing_support::press;
using testing_support::pressEnter;
using testing_support::textOf;
using testing_support::type;

namespace {

const QString kCard = QStringLiteral("00000001");

// Runs the windows that change a card's state. A test swipes a card, which checks it, then
// confirms with cb_3 or Enter in the password edit, and compares the stored state with the log
// through state and logRows.
class CardStates : public cards_testing::CardsTest {
protected:
    rt::Window* open(const QString& cls, const QString& parm = {})
    {
        rt::Window* w = rt::openWindow(cls, parm);
        EXPECT_NE(w, nullptr);
        return w;
    }
    QLineEdit* edit(rt::Window* w, const char* name)
    {
        return testing_support::control<QLineEdit>(w, QString::fromLatin1(name));
    }
    // Typing the number alone checks nothing; Enter in the edit starts the check that a
    // confirmation relies on.
    void swipe(rt::Window* w, const QString& no)
    {
        type(w, QStringLiteral("sle_1"), no);
        pressEnter(w, QStringLiteral("sle_1"));
    }
    static QString state(const QString& no = kCard)
    {
        // A NULL state is returned as a visible mark, so it cannot be mistaken for an empty text.
        return one(QStringLiteral("SELECT coalesce(卡状态, '<null>') FROM member_card WHERE 会员卡号 = ?"), {no});
    }
    static QString logRows()
    {
        // Joins the whole log into one text, so an extra row shows as well as a missing one. With
        // no rows group_concat gives NULL, which is turned into the mark for none.
        return one(QStringLiteral("SELECT coalesce(group_concat(会员卡号 || '/' || new_state || '/' || operator_name, ';'), "
                                  "'<none>') FROM card_operation_log"));
    }
};

// One state window: the state it sets, its refusal and success texts, and the states it starts
// from.
struct Window {
    const char* cls;
    const char* newState;
    const char* refused;
    const char* success;
    // Slots not filled are null pointers, so a loop over them has to test for that before
    // comparing.
    const char* accepts[3]; // states that pass besides null
};
const Window kWindows[] = {
    {"w_member_card_states_lost", "挂失", "卡号未发行，请检查状态后再试", "卡挂失成功！", {"启用"}},
    {"w_member_card_states_stop", "禁用", "卡目前没有正常使用，请检查状态后再试", "卡禁用成功！", {"启用"}},
    {"w_member_card_states_start", "启用", "卡号目前正常使用，无须启用", "卡启用成功！", {"禁用", "挂失"}},
    {"w_member_card_states_logoff", "退卡", "卡目前没有正常使用，请检查状态后再试", "退卡成功！", {"启用"}},
};

TEST_F(CardStates, EachWindowAgainstEachStartingStateCommitsTheStateWithItsLogRow)
{
    for (const Window& win : kWindows) {
        // The empty text stands for a card whose state is NULL.
        for (const char* start : {"启用", "禁用", "挂失", "退卡", ""}) {
            SCOPED_TRACE(std::string(win.cls) + " from " + start);
            // Log and card are cleared so that each combination starts from one fresh card and an
            // empty log.
            exec(QStringLiteral("DELETE FROM card_operation_log"));
            exec(QStringLiteral("DELETE FROM member_card"));
            addCard(kCard, 0, QString::fromUtf8(start));
            // A card without a state passes in all four windows, so it is accepted before the list
            // is looked at.
            bool accepted = *start == 0;
            for (const char* a : win.accepts) accepted = accepted || (a && qstrcmp(a, start) == 0);
            rt::Window* w = open(QString::fromLatin1(win.cls));
            ASSERT_TRUE(w);
            if (!accepted) {
                // Enabling a returned card has a message of its own; the window's usual text says
                // that the card is in normal use, which would be untrue here.
                const bool returned = qstrcmp(win.cls, "w_member_card_states_start") == 0 && qstrcmp(start, "退卡") == 0;
                dialogs().expectBox(QStringLiteral("注意"),
                                    returned ? QStringLiteral("卡已退卡，不能再启用") : QString::fromUtf8(win.refused));
                swipe(w, kCard);
                // A refused card empties the number and leaves the password edit disabled, so
                // there is no checked card and the press that follows is refused too.
                EXPECT_EQ(edit(w, "sle_1")->text(), "");
                EXPECT_FALSE(edit(w, "sle_2")->isEnabled());
                dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("卡号已改变，请按回车键检查卡号后再试"));
                press(w, QStringLiteral("cb_3"));
                EXPECT_EQ(state(), start[0] ? QString::fromUtf8(start) : QStringLiteral("<null>"));
                EXPECT_EQ(logRows(), "<none>");
            } else {
                swipe(w, kCard);
                EXPECT_TRUE(edit(w, "sle_2")->isEnabled());
                dialogs().expectBox(QStringLiteral("提示"), QString::fromUtf8(win.success));
                press(w, QStringLiteral("cb_3"));
                EXPECT_EQ(state(), QString::fromUtf8(win.newState));
                // State and log row belong together: one row, with the new state and the operator
                // sys.
                EXPECT_EQ(logRows(), kCard + "/" + QString::fromUtf8(win.newState) + "/sys");
            }
            w->close();
        }
    }
}

TEST_F(CardStates, ThePasswordIsVerifiedAndAWrongOneWritesNothing)
{
    addCard(kCard, 0);
    setPassword(kCard, QStringLiteral("1234"));
    // Enabling is left out, as that window hides its password edit.
    for (const char* cls : {"w_member_card_states_lost", "w_member_card_states_stop", "w_member_card_states_logoff"}) {
        SCOPED_TRACE(cls);
        rt::Window* w = open(QString::fromLatin1(cls));
        ASSERT_TRUE(w);
        EXPECT_EQ(edit(w, "sle_2")->echoMode(), QLineEdit::Password);
        swipe(w, kCard);
        // The wrong password begins with the right one, so a comparison of just the first
        // characters would be caught.
        type(w, QStringLiteral("sle_2"), QStringLiteral("12345"));
        dialogs().expectBox(QStringLiteral("警告"), QStringLiteral("密码错误!"));
        pressEnter(w, QStringLiteral("sle_2"));
        EXPECT_EQ(state(), "启用");
        EXPECT_EQ(logRows(), "<none>");
        w->close();
    }
    // The right password on the same card, after three wrong tries in other windows; Enter in the
    // password edit confirms like the button.
    rt::Window* w = open(QStringLiteral("w_member_card_states_logoff"));
    swipe(w, kCard);
    type(w, QStringLiteral("sle_2"), QStringLiteral("1234"));
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("退卡成功！"));
    pressEnter(w, QStringLiteral("sle_2"));
    EXPECT_EQ(state(), "退卡");
    // The password opens the card only; it is stored nowhere else.
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM card_operation_log WHERE amount_text IS NOT NULL")), "0");
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM member_card WHERE card_password = '1234'")), "0");
}

// A returned card's money can no longer be taken out: before the return the
// balance is shown and the operator asked to pay it out first. No keeps the
// card as it was; Yes returns it all the same. A card without money is
// returned without a question.
TEST_F(CardStates, AReturnWithMoneyLeftAsksToPayItOutFirst)
{
    // 1234567 fen is shown in the question as 12,345.67 yuan.
    addCard(kCard, 1234567);
    addCard(QStringLiteral("00000002"), 0);
    rt::Window* w = open(QStringLiteral("w_member_card_states_logoff"));
    ASSERT_TRUE(w);
    const QString question = QStringLiteral("此卡还有余额 12,345.67 元，退卡后不能再取出。\n"
                                            "请先在［会员管理］会员卡取钱中把余额退给会员。\n\n仍要现在退卡吗？");
    swipe(w, kCard);
    // This card was given no password, and the text typed here does not stop the return.
    type(w, QStringLiteral("sle_2"), QStringLiteral("123"));
    dialogs().expectBox(QStringLiteral("会员退卡"), question, 2);
    pressEnter(w, QStringLiteral("sle_2"));
    EXPECT_EQ(state(), "启用");
    EXPECT_EQ(logRows(), "<none>");
    // After a No the cursor is back in the number.
    EXPECT_EQ(w->focusWidget(), edit(w, "sle_1"));

    // Pressed without another swipe: the check made before still holds, so the question comes
    // again, and this time Yes is followed by the success box.
    dialogs().expectBox(QStringLiteral("会员退卡"), question, 1);
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("退卡成功！"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(state(), "退卡");

    swipe(w, QStringLiteral("00000002"));
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("退卡成功！"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(state(QStringLiteral("00000002")), "退卡");
}

TEST_F(CardStates, AFailedStepLeavesNeitherStateNorLogRow)
{
    addCard(kCard, 100);
    // The two writes of a state change, refused one at a time. Whichever fails, the other must not
    // remain.
    const char* steps[][2] = {{"UPDATE", "member_card"}, {"INSERT", "card_operation_log"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step[0]) + " " + step[1]);
        refuse(step[0], step[1]);
        rt::Window* w = open(QStringLiteral("w_member_card_states_stop"));
        ASSERT_TRUE(w);
        swipe(w, kCard);
        dialogs().expectBox(QStringLiteral("警告"), QStringLiteral("禁用出现错误，请重新登陆后重试！"));
        press(w, QStringLiteral("cb_3"));
        EXPECT_EQ(state(), "启用");
        EXPECT_EQ(logRows(), "<none>");
        EXPECT_EQ(testing_support::openTransaction(), QString());
        w->close();
        // Without this the first refusal would still be in force when the second step is tried.
        allowAll();
    }
}

TEST_F(CardStates, OnlyTheCheckedCardChangesAndOnlyFromAnAcceptedState)
{
    addCard(kCard, 100);
    addCard(QStringLiteral("00000002"), 100, QStringLiteral("挂失"));
    rt::Window* w = open(QStringLiteral("w_member_card_states_lost"));
    ASSERT_TRUE(w);
    // Another number typed after the check is not changed unchecked.
    swipe(w, kCard);
    // Typed without Enter, so the number shown is no longer the one that was checked.
    type(w, QStringLiteral("sle_1"), QStringLiteral("00000002"));
    dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("卡号已改变，请按回车键检查卡号后再试"));
    pressEnter(w, QStringLiteral("sle_2"));
    EXPECT_EQ(state(QStringLiteral("00000002")), "挂失");
    EXPECT_EQ(logRows(), "<none>");
    // A card changed by another desk since the check is refused.
    swipe(w, kCard);
    // Changes the state behind the window's back. The refusal shows that the state is tested again
    // at the confirmation, not just at the swipe.
    exec(QStringLiteral("UPDATE member_card SET 卡状态 = '禁用' WHERE 会员卡号 = ?"), {kCard});
    dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("卡号未发行，请检查状态后再试"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(state(), "禁用");
    EXPECT_EQ(logRows(), "<none>");
    // Length and existence refusals.
    dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("卡号位数不正确"));
    // Seven digits are refused but stay in the edit to be corrected, while a number of the right
    // length that no card has is cleared.
    swipe(w, QStringLiteral("0000001"));
    EXPECT_EQ(edit(w, "sle_1")->text(), "0000001");
    dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("卡号不存在，请发行后再用"));
    swipe(w, QStringLiteral("00000009"));
    EXPECT_EQ(edit(w, "sle_1")->text(), "");
}

TEST_F(CardStates, OpenedWithACardNumberShowsItUnderTheEditHeading)
{
    addCard(kCard, 100);
    rt::Window* w = open(QStringLiteral("w_member_card_states_start"), kCard);
    ASSERT_TRUE(w);
    EXPECT_EQ(textOf(w, QStringLiteral("st_3")), "会员卡启用修改");
    EXPECT_EQ(
        testing_support::control<rt::DataWindow>(w, QStringLiteral("dw_1"))->GetItemString(1, QStringLiteral("会员卡号")),
        kCard);
    EXPECT_TRUE(edit(w, "sle_2")->isHidden()); // enabling asks for no password
}

} // namespace
