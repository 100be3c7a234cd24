// The entry and exit window driven as the desk does.
#include "frontdesk_fixture.h"

#include "runtime/dw/datawindow.h"
#include "runtime/window.h"

#include <QLineEdit>

using testing_support::press;
using testing_support::pressEnter;
using testing_support::textOf;
using testing_support::type;

namespace {

// Drives one open window through its two paths. To enter, the card number goes into sle_1 and
// Enter checks it, which opens the password edit sle_2; the tag goes into sle_3 and cb_1 records
// the entry. To leave, the number goes into sle_4 and cb_2 closes the visit. A box is announced
// with expectBox before the action that raises it.
class MemberLoginOut : public frontdesk_testing::FrontdeskTest {
protected:
    void SetUp() override
    {
        FrontdeskTest::SetUp();
        addCard(QStringLiteral("60000001"), QStringLiteral("次卡"), 0);
        // This card exists but is reported lost, so it serves as the number the check must refuse.
        // It also makes two cards in all, which the picker tests count on.
        addCard(QStringLiteral("60000002"), QStringLiteral("次卡"), 0, {}, QStringLiteral("挂失"));
        w = rt::openWindow(QStringLiteral("w_member_login_out"));
        ASSERT_TRUE(w);
    }
    rt::DataWindow* grid(const char* name) { return testing_support::control<rt::DataWindow>(w, QString::fromLatin1(name)); }
    // The password edit is enabled once a card has passed the check, so its state tells whether
    // the check accepted the number.
    bool passwordOpen() { return testing_support::control<QLineEdit>(w, QStringLiteral("sle_2"))->isEnabled(); }
    rt::Window* w = nullptr;
};

TEST_F(MemberLoginOut, TheCardNumberCheckRefusesBeforeThePasswordOpens)
{
    EXPECT_FALSE(passwordOpen());
    // Seven digits where the cards here have eight. After this refusal the text stays in the edit,
    // while the two refusals below empty it.
    type(w, QStringLiteral("sle_1"), QStringLiteral("6000000"));
    dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("卡号位数不正确"));
    pressEnter(w, QStringLiteral("sle_1"));
    EXPECT_EQ(textOf(w, QStringLiteral("sle_1")), "6000000");

    // The first number belongs to no card; the second belongs to the lost card from SetUp. The two
    // get different texts but must leave the window in the same state.
    const struct {
        const char* card;
        const char* text;
    } refusals[] = {{"69999999", "卡号不存在，请发行后再用"}, {"60000002", "卡号未发行，请检查状态后再试"}};
    for (const auto& r : refusals) {
        type(w, QStringLiteral("sle_1"), QString::fromUtf8(r.card));
        dialogs().expectBox(QStringLiteral("注意"), QString::fromUtf8(r.text));
        pressEnter(w, QStringLiteral("sle_1"));
        EXPECT_EQ(textOf(w, QStringLiteral("sle_1")), "");
        EXPECT_FALSE(passwordOpen());
        EXPECT_EQ(grid("dw_2")->RowCount(), 0);
    }

    type(w, QStringLiteral("sle_1"), QStringLiteral("60000001"));
    pressEnter(w, QStringLiteral("sle_1"));
    EXPECT_TRUE(passwordOpen());
    ASSERT_EQ(grid("dw_2")->RowCount(), 1);
    EXPECT_EQ(grid("dw_2")->GetItemString(1, QStringLiteral("会员卡号")), "60000001");
}

TEST_F(MemberLoginOut, AMemberEntersAndLeavesWithATag)
{
    type(w, QStringLiteral("sle_1"), QStringLiteral("60000001"));
    pressEnter(w, QStringLiteral("sle_1"));
    // The next three presses fix the order of the checks: a missing password is reported first,
    // then a missing tag number, then a tag in use. Each step supplies just what the box before
    // asked for, so swapping two checks would raise another box than the one announced.
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("请输入会员卡密码"));
    press(w, QStringLiteral("cb_1"));
    type(w, QStringLiteral("sle_2"), QStringLiteral("123"));
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("请输入手牌号"));
    press(w, QStringLiteral("cb_1"));
    type(w, QStringLiteral("sle_3"), QStringLiteral("A03"));
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("此手牌正在使用"));
    press(w, QStringLiteral("cb_1"));

    ASSERT_EQ(grid("dw_2")->RowCount(), 1);
    // The three refused presses must not have counted as visits; the count goes from 0 to 1 with
    // the accepted entry below.
    EXPECT_EQ(grid("dw_2")->GetItemNumber(1, QStringLiteral("visit_count")), 0);
    type(w, QStringLiteral("sle_3"), QStringLiteral("A02"));
    press(w, QStringLiteral("cb_1"));
    EXPECT_EQ(openVisits(QStringLiteral("60000001")), 1);
    // The card shown counts the entry just made.
    ASSERT_EQ(grid("dw_2")->RowCount(), 1);
    EXPECT_EQ(grid("dw_2")->GetItemNumber(1, QStringLiteral("visit_count")), 1);
    EXPECT_EQ(tag(QStringLiteral("A02")), "在用");
    EXPECT_EQ(visits(QStringLiteral("60000001")), 1);
    for (const char* edit : {"sle_1", "sle_2", "sle_3"}) EXPECT_EQ(textOf(w, QString::fromLatin1(edit)), "");
    ASSERT_EQ(grid("dw_1")->RowCount(), 1);
    EXPECT_EQ(grid("dw_1")->GetItemString(1, QStringLiteral("手牌号")), "A02");

    // The card comes in again before it left.
    type(w, QStringLiteral("sle_1"), QStringLiteral("60000001"));
    pressEnter(w, QStringLiteral("sle_1"));
    type(w, QStringLiteral("sle_2"), QStringLiteral("123"));
    // A01 is free and the password is right, so the visit still open is the one reason left to
    // refuse.
    type(w, QStringLiteral("sle_3"), QStringLiteral("A01"));
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("此卡没有退场"));
    press(w, QStringLiteral("cb_1"));

    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("请输入出场会员卡号"));
    press(w, QStringLiteral("cb_2"));
    type(w, QStringLiteral("sle_4"), QStringLiteral("60000001"));
    press(w, QStringLiteral("cb_2"));
    EXPECT_EQ(openVisits(QStringLiteral("60000001")), 0);
    EXPECT_EQ(tag(QStringLiteral("A02")), "空闲");
    // The number stays in sle_4 after leaving, which is why the second press of cb_2 below needs
    // no typing and meets a card without an open visit.
    EXPECT_EQ(textOf(w, QStringLiteral("sle_4")), "60000001");
    EXPECT_FALSE(grid("dw_1")->GetItemString(1, QStringLiteral("出场时间")).isEmpty());
    press(w, QStringLiteral("cb_2")); // no open visit: nothing, silently
    EXPECT_EQ(testing_support::openTransaction(), QString());
}

TEST_F(MemberLoginOut, TheEntryIsForTheCardTheFieldShows)
{
    addCard(QStringLiteral("60000003"), QStringLiteral("次卡"), 0);
    type(w, QStringLiteral("sle_1"), QStringLiteral("60000001"));
    pressEnter(w, QStringLiteral("sle_1"));
    type(w, QStringLiteral("sle_2"), QStringLiteral("123"));
    // The password is confirmed for 60000001 before the number changes, so the test also shows
    // that an earlier confirmation does not carry over to another number.
    pressEnter(w, QStringLiteral("sle_2"));
    type(w, QStringLiteral("sle_3"), QStringLiteral("A01"));
    // Another number typed without Enter, then one of the wrong length
    // checked: neither enters, nor does the card checked before.
    const QString changed = QStringLiteral("卡号已改变，请按回车键检查卡号后再试");
    type(w, QStringLiteral("sle_1"), QStringLiteral("60000003"));
    dialogs().expectBox(QStringLiteral("注意"), changed);
    press(w, QStringLiteral("cb_1"));
    // Seven digits again, so the check itself fails. The failed check must not bring back 60000001
    // as the card to enter: cb_1 still asks for a check.
    type(w, QStringLiteral("sle_1"), QStringLiteral("6000003"));
    dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("卡号位数不正确"));
    pressEnter(w, QStringLiteral("sle_1"));
    dialogs().expectBox(QStringLiteral("注意"), changed);
    press(w, QStringLiteral("cb_1"));
    for (const char* card : {"60000001", "60000003"}) EXPECT_EQ(visitRows(QString::fromLatin1(card)), 0) << card;
    EXPECT_EQ(tag(QStringLiteral("A01")), "空闲");

    // Checked, the number shown enters, with its own password: the check
    // empties what was typed for the card before.
    type(w, QStringLiteral("sle_1"), QStringLiteral("60000003"));
    pressEnter(w, QStringLiteral("sle_1"));
    EXPECT_EQ(testing_support::textOf(w, QStringLiteral("sle_2")), "");
    EXPECT_EQ(testing_support::textOf(w, QStringLiteral("sle_3")), "");
    type(w, QStringLiteral("sle_2"), QStringLiteral("123"));
    type(w, QStringLiteral("sle_3"), QStringLiteral("A01"));
    press(w, QStringLiteral("cb_1"));
    EXPECT_EQ(openVisits(QStringLiteral("60000003")), 1);
    EXPECT_EQ(visitRows(QStringLiteral("60000001")), 0);
}

// A password is checked against the card the field shows: after another
// number is typed without Enter, neither that card's password nor the one
// of the card checked before is taken for it.
TEST_F(MemberLoginOut, APasswordAfterAChangedNumberAsksForTheNumberFirst)
{
    addCard(QStringLiteral("60000003"), QStringLiteral("次卡"), 0);
    // Gives this card a password of its own, so that 456 fits the number shown and 123 fits the
    // card checked before. With one password for both, the test could not tell which card it was
    // compared with.
    exec(QStringLiteral("UPDATE member_card SET card_password = ? WHERE 会员卡号 = '60000003'"),
         {rt::hashPassword(QStringLiteral("456"))});
    type(w, QStringLiteral("sle_1"), QStringLiteral("60000001"));
    pressEnter(w, QStringLiteral("sle_1"));
    type(w, QStringLiteral("sle_1"), QStringLiteral("60000003"));
    // Both passwords must get the same answer, although one of them is right for the number shown:
    // until that number is checked, no password is compared for it. The focus goes back to the
    // card number, where Enter is needed.
    for (const char* password : {"456", "123"}) {
        SCOPED_TRACE(password);
        type(w, QStringLiteral("sle_2"), QString::fromLatin1(password));
        dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("卡号已改变，请按回车键检查卡号后再试"));
        pressEnter(w, QStringLiteral("sle_2"));
        EXPECT_EQ(w->focusWidget(), testing_support::control(w, QStringLiteral("sle_1")));
    }

    // Checked, the card takes its own password and enters.
    pressEnter(w, QStringLiteral("sle_1"));
    type(w, QStringLiteral("sle_2"), QStringLiteral("456"));
    pressEnter(w, QStringLiteral("sle_2"));
    EXPECT_EQ(w->focusWidget(), testing_support::control(w, QStringLiteral("sle_3")));
    type(w, QStringLiteral("sle_3"), QStringLiteral("A01"));
    press(w, QStringLiteral("cb_1"));
    EXPECT_EQ(openVisits(QStringLiteral("60000003")), 1);
    EXPECT_EQ(visitRows(QStringLiteral("60000001")), 0);
}

TEST_F(MemberLoginOut, AWrongPasswordIsRefusedOnConfirmAndOnEntry)
{
    type(w, QStringLiteral("sle_1"), QStringLiteral("60000001"));
    pressEnter(w, QStringLiteral("sle_1"));
    // The beginning of the right password 123, so a comparison of the first characters alone would
    // wrongly accept it.
    type(w, QStringLiteral("sle_2"), QStringLiteral("12"));
    dialogs().expectBox(QStringLiteral("警告"), QStringLiteral("密码错误!"));
    pressEnter(w, QStringLiteral("sle_2"));
    // A refused confirmation does not stop the desk from filling in the tag and pressing cb_1, so
    // the entry has to check the password itself. The box is the one for a wrong password, not the
    // one asking for a password, so the refused text is still in the edit.
    type(w, QStringLiteral("sle_3"), QStringLiteral("A01"));
    dialogs().expectBox(QStringLiteral("警告"), QStringLiteral("密码错误!"));
    press(w, QStringLiteral("cb_1"));
    EXPECT_EQ(visitRows(QStringLiteral("60000001")), 0);
    EXPECT_EQ(tag(QStringLiteral("A01")), "空闲");
}

} // namespace

namespace {

TEST_F(MemberLoginOut, APickedNumberOnlyFillsTheEdit)
{
    // The handler is set before the press that opens the picker, and it works the picker while
    // that press is still waiting for the answer.
    testing_support::onResponse([this](rt::Window* p) {
        auto* dw = testing_support::control<rt::DataWindow>(p, QStringLiteral("dw_1"));
        EXPECT_EQ(dw->RowCount(), 2);
        dialogs().expectBox(QStringLiteral("会员选择"), QStringLiteral("找不到相关的会员卡 !!!"));
        press(p, QStringLiteral("cb_2"));
        // Typed text is matched literally, anywhere in the number.
        for (const auto& [typed, rows] : {std::pair{"0'", 0}, {"%", 0}, {"_", 0}, {"0000", 2}, {"0002", 1}}) {
            type(p, QStringLiteral("sle_1"), QString::fromUtf8(typed));
            pressEnter(p, QStringLiteral("sle_1"));
            EXPECT_EQ(dw->RowCount(), rows) << typed;
        }
        press(p, QStringLiteral("cb_save"));
    });
    type(w, QStringLiteral("sle_1"), QStringLiteral("1"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(textOf(w, QStringLiteral("sle_1")), "60000002");
    // The picked card is the lost one, and yet no refusal appears: picking does not run the check.
    // The password stays closed until Enter is pressed in sle_1.
    EXPECT_FALSE(passwordOpen());
    EXPECT_EQ(grid("dw_2")->RowCount(), 0);

    // The tag picker lists free tags first; closing it writes nothing.
    testing_support::onResponse([](rt::Window* p) {
        auto* dw = testing_support::control<rt::DataWindow>(p, QStringLiteral("dw_1"));
        // A03 is the tag in use, so it stands last, after A01 and A02.
        EXPECT_EQ(dw->GetItemString(3, QStringLiteral("id")), "A03");
        press(p, QStringLiteral("cb_1"));
    });
    // A number that is not on the list, so it can still be there afterwards only if closing the
    // picker left the edit alone.
    type(w, QStringLiteral("sle_3"), QStringLiteral("A09"));
    press(w, QStringLiteral("pb_1"));
    EXPECT_EQ(textOf(w, QStringLiteral("sle_3")), "A09");
    // Saved without moving the row, the picker hands back its first tag, A01, which replaces A09.
    testing_support::onResponse([](rt::Window* p) { press(p, QStringLiteral("cb_save")); });
    press(w, QStringLiteral("pb_1"));
    EXPECT_EQ(textOf(w, QStringLiteral("sle_3")), "A01");
}

TEST_F(MemberLoginOut, TheReferrerPickerHandsBackTheChosenCard)
{
    QString current;
    testing_support::onResponse([&current](rt::Window* p) {
        auto* dw = testing_support::control<rt::DataWindow>(p, QStringLiteral("dw_1"));
        ASSERT_EQ(dw->RowCount(), 2);
        // Moves off the first row, so a picker that handed back the first card regardless would
        // fail.
        dw->SetRow(2);
        current = dw->GetItemString(2, QStringLiteral("会员卡号"));
        press(p, QStringLiteral("cb_save"));
    });
    // The handler fills current while openResponse runs. EXPECT_EQ takes it by reference and
    // compares after the call has returned, so the value seen is the one from the handler.
    EXPECT_EQ(rt::openResponse(QStringLiteral("w_member_list"), {}, w).toString(), current);
    // Without this, two empty strings would pass as equal above.
    EXPECT_FALSE(current.isEmpty());
}

} // namespace

namespace {

TEST_F(MemberLoginOut, TheConsumptionOpensForTheCardShown)
{
    type(w, QStringLiteral("sle_1"), QStringLiteral("60000001"));
    pressEnter(w, QStringLiteral("sle_1"));
    press(w, QStringLiteral("cb_5"));
    // The consumption window is looked up by name after the press, as it stays open beside this
    // one and is not answered like a picker.
    rt::Window* out = rt::findWindow(QStringLiteral("w_out"));
    ASSERT_TRUE(out);
    EXPECT_EQ(textOf(out, QStringLiteral("sle_1")), "60000001");
    EXPECT_EQ(testing_support::control<rt::DataWindow>(out, QStringLiteral("dw_2"))->RowCount(), 1);
    EXPECT_EQ(testing_support::control<rt::DataWindow>(out, QStringLiteral("dw_1"))->RowCount(), 1);
}

} // namespace

// A new club has registered no tags yet: the refusal says where they are
// registered.
TEST_F(MemberLoginOut, WithoutAnyRegisteredTagTheRefusalSaysWhereTagsAreRegistered)
{
    // Without these deletions A02 would be a free tag and the entry would go through. Card and
    // password are right here, so the empty register alone causes the refusal.
    exec(QStringLiteral("DELETE FROM entry_log"));
    exec(QStringLiteral("DELETE FROM hand_tag"));
    type(w, QStringLiteral("sle_1"), QStringLiteral("60000001"));
    pressEnter(w, QStringLiteral("sle_1"));
    type(w, QStringLiteral("sle_2"), QStringLiteral("123"));
    type(w, QStringLiteral("sle_3"), QStringLiteral("A02"));
    dialogs().expectBox(QStringLiteral("提示"),
                        QStringLiteral("手牌号不存在：还没有登记任何手牌。\n"
                                       "请先在［健身消费］›“手牌设置”中登记手牌，再办理入场。"));
    press(w, QStringLiteral("cb_1"));
    EXPECT_EQ(openVisits(QStringLiteral("60000001")), 0);
}
