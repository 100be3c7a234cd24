// The card issue and edit form, and the card list that opens it.
#include "cards_fixture.h"

#include "support/grid.h"
#include "support/zip.h"

#include "club/card_password.h"
#include "runtime/dw/datawindow.h"
#include "runtime/window.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

using testing_support::press;
using testing_support::textOf;
using testing_support::type;
using testing_support::typeInto;

namespace {

// Drives the window that issues and edits member cards, with real typing and button presses, then
// checks both the form's row and the stored member_card row. SetUp stores two card types; openForm
// opens the window and leaves its data window in form; fill and typePassword type into it. The
// boxes a press or a typed value will raise are registered with dialogs() before the step that
// raises them, so that order has to be kept in new tests. CardList further down builds on this
// fixture and opens the same form from the card list.
class CardIssue : public cards_testing::CardsTest {
protected:
    void SetUp() override
    {
        CardsTest::SetUp();
        // Face values are in fen, so 年卡 is worth 1000.50 yuan. 月卡 has 0 valid days on purpose: it
        // is the edge case of a card that ends on the day it is issued.
        exec(QStringLiteral("INSERT INTO card_type (type_name, face_value, valid_days, uses) "
                            "VALUES ('年卡', 100050, 365, 100), ('月卡', 10000, 0, 10)"));
    }
    void TearDown() override
    {
        // Some tests install a clock that captures a local variable by reference. It has to go
        // before the base class tears down, since the variable is already out of scope by now and
        // a later read of the clock would reach it.
        rt::serverClock() = nullptr;
        CardsTest::TearDown();
    }
    // An empty parm opens the form for a new card, a card number opens it to edit that card. A
    // missing window is reported with EXPECT because a gtest ASSERT cannot return from a function
    // with a result; callers therefore assert on the returned pointer before they touch form.
    rt::Window* openForm(const QString& parm = {})
    {
        rt::Window* w = rt::openWindow(QStringLiteral("w_member_make_card_start"), parm);
        EXPECT_NE(w, nullptr);
        if (w) form = testing_support::control<rt::DataWindow>(w, QStringLiteral("dw_1"));
        return w;
    }
    // Types the four required fields in the order the form tests them. Choosing 卡类型 also makes the
    // form take over the type's face value, uses and end date, so a test that wants its own end
    // date types it after this call.
    void fill(const QString& no, const QString& name, const QString& type, const QString& state)
    {
        const std::pair<const char*, QString> items[] = {
            {"会员卡号", no}, {"会员姓名", name}, {"卡类型", type}, {"卡状态", state}};
        // An empty value leaves the field as it is rather than clearing it, which lets the
        // table-driven tests add one field per step.
        for (const auto& [column, value] : items)
            if (!value.isEmpty()) typeInto(*form, 1, QString::fromUtf8(column), value);
    }
    int cards() { return one(QStringLiteral("SELECT count(*) FROM member_card")).toInt(); }
    // The new card's password and its repetition, as typed into the masked edits.
    static void typePassword(rt::Window* w, const QString& password, const QString& again)
    {
        type(w, QStringLiteral("sle_password"), password);
        type(w, QStringLiteral("sle_password_again"), again);
    }
    // Null until openForm, or a test that finds the window itself, sets it. It points into the
    // open window, so it has to be set again when another form is opened.
    rt::DataWindow* form = nullptr;
};

} // namespace

TEST_F(CardIssue, ANewCardStartsAtZeroIssuedAtTheServersTime)
{
    rt::Window* w = openForm();
    ASSERT_TRUE(w);
    EXPECT_EQ(textOf(w, QStringLiteral("st_3")), "会员信息录入");
    EXPECT_EQ(form->RowCount(), 1);
    EXPECT_EQ(form->GetItemDecimal(1, QStringLiteral("卡余额")).fen(), 0);
    // The form read its time a little before this line does, so the two are compared with a
    // tolerance of 60 seconds in either direction.
    EXPECT_LE(std::abs(form->GetItemDateTime(1, QStringLiteral("发卡日期")).secsTo(QDateTime::currentDateTime())), 60);
}

TEST_F(CardIssue, RequiredFieldsAreTestedInTheirOrder)
{
    rt::Window* w = openForm();
    ASSERT_TRUE(w);
    // One try at saving: the four fields as typed, and the refusal expected for the first of them
    // that is still empty.
    struct Case {
        const char *no, *name, *type, *state, *text;
    };
    const Case cases[] = {
        {"", "", "", "", "会员卡号不能为空，请填写<会员卡号>再登记!....."},
        {"00000001", "", "", "", "会员姓名不能为空，请填写<会员姓名>再登记!....."},
        {"00000001", "张三", "", "", "卡类型不能为空，请填写<卡类型>再登记!....."},
        {"00000001", "张三", "年卡", "", "卡状态不能为空，请填写<卡状态>再登记!....."},
    };
    for (const Case& c : cases) {
        // The form stays open between the rows and fill skips empty strings, so row two really
        // adds the number, row three the name and row four the type.
        fill(QString::fromUtf8(c.no), QString::fromUtf8(c.name), QString::fromUtf8(c.type), QString::fromUtf8(c.state));
        dialogs().expectBox(QStringLiteral("提示"), QString::fromUtf8(c.text));
        press(w, QStringLiteral("cb_3"));
    }
    // Then the password, typed twice alike.
    fill(QStringLiteral("00000001"), QStringLiteral("张三"), QStringLiteral("年卡"), QStringLiteral("启用"));
    // With all four fields filled the password is next. An empty first edit is reported before a
    // difference, so empty and 123 gives the empty text, while 123 and empty gives the mismatch.
    // The comparison is exact: a trailing space or another letter case counts as different.
    const struct {
        const char *password, *again, *text;
    } passwords[] = {
        {"", "", "卡密码不能为空，请填写<卡密码>再登记!....."}, {"", "123", "卡密码不能为空，请填写<卡密码>再登记!....."},
        {"123", "", "两次输入的密码不一致，请重输！"},          {"123", "123 ", "两次输入的密码不一致，请重输！"},
        {"abc", "ABC", "两次输入的密码不一致，请重输！"},
    };
    for (const auto& p : passwords) {
        // Unlike fill, this types empty strings too. Without that the third row would still find
        // 123 in the second edit from the row before, and the two would match.
        typePassword(w, QString::fromUtf8(p.password), QString::fromUtf8(p.again));
        dialogs().expectBox(QStringLiteral("提示"), QString::fromUtf8(p.text));
        press(w, QStringLiteral("cb_3"));
    }
    // One count at the end covers all nine refusals, since a card stored by any of them would
    // still be there.
    EXPECT_EQ(cards(), 0);
}

TEST_F(CardIssue, ASavedCardTakesItsTypesValuesAndTheFormStartsAnother)
{
    rt::Window* w = openForm();
    ASSERT_TRUE(w);
    fill(QStringLiteral("00000001"), QStringLiteral("张三"), QStringLiteral("年卡"), QStringLiteral("启用"));
    // These values are in the row as soon as the type is chosen, before anything is saved: 100050
    // fen, 100 uses, and an end 365 days from today at 23:59.
    EXPECT_EQ(form->GetItemDecimal(1, QStringLiteral("卡面值")).fen(), 100050);
    EXPECT_EQ(form->GetItemNumber(1, QStringLiteral("卡有效次数")), 100);
    EXPECT_EQ(form->GetItemDateTime(1, QStringLiteral("截止日期")),
              QDateTime(QDate::currentDate().addDays(365), QTime(23, 59, 0)));
    for (const char* edit : {"sle_password", "sle_password_again"})
        EXPECT_EQ(testing_support::control<QLineEdit>(w, QString::fromLatin1(edit))->echoMode(), QLineEdit::Password);
    // The capital letter and the inner space matter: the checks below show that the password is
    // kept exactly, as pw 1 does not open the card.
    typePassword(w, QStringLiteral("Pw 1"), QStringLiteral("Pw 1"));
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_3"));
    // The password is kept as a hash that opens the card, also for a payment.
    const QString stored = one(QStringLiteral("SELECT card_password FROM member_card WHERE 会员卡号 = '00000001'"));
    EXPECT_TRUE(stored.startsWith(QStringLiteral("$argon2id$")));
    EXPECT_FALSE(stored.contains(QStringLiteral("Pw 1")));
    EXPECT_TRUE(club::opens(QStringLiteral("00000001"), QStringLiteral("Pw 1"), club::PasswordUse::Payment));
    EXPECT_FALSE(club::opens(QStringLiteral("00000001"), QStringLiteral("pw 1"), club::PasswordUse::Payment));
    // The form stays open for the next card, so the password of the last one must not remain in
    // its edits.
    EXPECT_EQ(textOf(w, QStringLiteral("sle_password")), "");
    EXPECT_EQ(textOf(w, QStringLiteral("sle_password_again")), "");
    // The columns are joined into one string to compare the row at once. In SQL a NULL makes the
    // whole result NULL, so a column that was not stored fails the test as well.
    EXPECT_EQ(one(QStringLiteral("SELECT 会员姓名 || '|' || 卡面值 || '|' || 卡有效次数 || '|' || 截止日期 || '|' || 卡余额 "
                                 "FROM member_card WHERE 会员卡号 = '00000001'")),
              QStringLiteral("张三|100050|100|%1 23:59:00|0").arg(QDate::currentDate().addDays(365).toString(Qt::ISODate)));
    // The next card; a validity of 0 days ends today.
    EXPECT_EQ(form->GetItemString(1, QStringLiteral("会员卡号")), QString());
    typeInto(*form, 1, QStringLiteral("卡类型"), QStringLiteral("月卡"));
    EXPECT_EQ(form->GetItemDecimal(1, QStringLiteral("卡面值")).fen(), 10000);
    EXPECT_EQ(form->GetItemDateTime(1, QStringLiteral("截止日期")), QDateTime(QDate::currentDate(), QTime(23, 59, 0)));
}

// A card is issued at the moment it is saved, not when its form opened;
// the next typed in the same sitting at its own.
TEST_F(CardIssue, ACardIsIssuedAtTheMomentItIsSaved)
{
    QDateTime now(QDate(2026, 12, 25), QTime(9, 10));
    // The lambda reads now at each call, so assigning to the variable moves the server's time
    // while the form is open.
    rt::serverClock() = [&] { return now; };
    rt::Window* w = openForm();
    ASSERT_TRUE(w);
    for (const char* no : {"00000001", "00000002"}) {
        // The clock moves on after the form has opened and again before the second card: 09:10:00
        // plus 95 seconds is 09:11:35, and another 95 make 09:13:10. A time taken at opening would
        // show as 09:10:00.
        now = now.addSecs(95);
        fill(QString::fromLatin1(no), QStringLiteral("张三"), QStringLiteral("年卡"), QStringLiteral("启用"));
        typePassword(w, QStringLiteral("123"), QStringLiteral("123"));
        dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
        press(w, QStringLiteral("cb_3"));
        dialogs().verify();
    }
    // The inner query sorts by card number so that the joined text has a predictable order.
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(会员卡号 || '@' || 发卡日期, ',') FROM "
                                 "(SELECT * FROM member_card ORDER BY 会员卡号)")),
              "00000001@2026-12-25 09:11:35,00000002@2026-12-25 09:13:10");
}

// A card whose type was chosen before midnight and saved after is valid
// from the day it is issued, the save's; an end date typed over after the
// type was chosen is kept as typed.
TEST_F(CardIssue, ACardTypedBeforeMidnightAndSavedAfterCountsItsDaysFromTheSave)
{
    QDateTime now(QDate(2026, 12, 24), QTime(23, 59));
    rt::serverClock() = [&] { return now; };
    rt::Window* w = openForm();
    ASSERT_TRUE(w);
    for (const char* no : {"00000001", "00000002"}) {
        // Saving the first card left the clock on the 25th, so it is set back for the second; the
        // type has to be chosen on the 24th in both passes.
        now = QDateTime(QDate(2026, 12, 24), QTime(23, 59));
        fill(QString::fromLatin1(no), QStringLiteral("张三"), QStringLiteral("年卡"), QStringLiteral("启用"));
        // Typed after fill, because choosing the type sets the end date and would replace one
        // typed earlier.
        if (QLatin1String(no) == QLatin1String("00000002"))
            typeInto(*form, 1, QStringLiteral("截止日期"), QStringLiteral("2027-06-30 23:59:00"));
        typePassword(w, QStringLiteral("123"), QStringLiteral("123"));
        // Two minutes later it is the next day. Nothing in the form is touched between this change
        // and the save.
        now = QDateTime(QDate(2026, 12, 25), QTime(0, 1));
        dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
        press(w, QStringLiteral("cb_3"));
        dialogs().verify();
    }
    // Counted from the day the type was chosen, the first card would end on 2027-12-24; counted
    // from the save, 365 days after 2026-12-25 is 2027-12-25. The second keeps its typed
    // 2027-06-30 although its issue time moved in the same way.
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(会员卡号 || '@' || 发卡日期 || '..' || 截止日期, ',') FROM "
                                 "(SELECT * FROM member_card ORDER BY 会员卡号)")),
              "00000001@2026-12-25 00:01:00..2027-12-25 23:59:00,00000002@2026-12-25 00:01:00..2027-06-30 23:59:00");
}

// The type table opens beside the field; the types added there are
// offered once it closes.
TEST_F(CardIssue, TypesAddedBesideTheFieldAreOffered)
{
    rt::Window* w = openForm();
    ASSERT_TRUE(w);
    press(w, QStringLiteral("cb_卡类型"));
    // The type window is looked up by name while the form is still open; both are worked on side
    // by side.
    rt::Window* types = rt::findWindow(QStringLiteral("w_card_type_weihu"));
    ASSERT_TRUE(types);
    press(types, QStringLiteral("cb_1"));
    auto* grid = testing_support::control<rt::DataWindow>(types, QStringLiteral("dw_1"));
    grid->SetItem(grid->GetRow(), QStringLiteral("type_name"), QStringLiteral("季卡"));
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(types, QStringLiteral("cb_4"));
    press(types, QStringLiteral("cb_6"));
    // This is the form opened at the start, not a new one. A result of 1 means that the field
    // accepted the text, which it can do once the new type is among its choices.
    EXPECT_EQ(typeInto(*form, 1, QStringLiteral("卡类型"), QStringLiteral("季卡")), 1);
    EXPECT_EQ(form->GetItemString(1, QStringLiteral("卡类型")), "季卡");
}

TEST_F(CardIssue, ATakenNumberIsRefusedAndTheStoredCardKept)
{
    // The stored card differs from what is typed below in its name, so a save that replaced it
    // would show.
    addCard(QStringLiteral("00000001"), 5000);
    rt::Window* w = openForm();
    ASSERT_TRUE(w);
    // No password is typed here, yet the box expected is the one for the duplicate: a taken number
    // is refused before the password is looked at.
    fill(QStringLiteral("00000001"), QStringLiteral("李四"), QStringLiteral("月卡"), QStringLiteral("启用"));
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("<会员卡号 >数据重复，请重新输入!....."));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(cards(), 1);
    EXPECT_EQ(one(QStringLiteral("SELECT 会员姓名 || 卡余额 FROM member_card")), "张三5000");
}

// A new card's number has the club's set length, the one every desk's card
// check reads (8 as delivered): another is refused in the desks' words and
// no card is stored. A card stored with another length keeps its number,
// and its other fields still save.
TEST_F(CardIssue, ANewCardNumberHasTheClubsSetLength)
{
    // Numbers one digit short and one digit over the set length are refused, along with a shorter
    // one. The second club refuses 10000001, which the first accepts, so a length fixed at 8 in
    // the form would fail here.
    const struct {
        const char* length;
        const char* refused[3];
        const char* taken;
    } clubs[] = {{"8", {"8001", "1000000", "100000001"}, "10000001"},
                 {"10", {"10000001", "100000001", "12345678901"}, "1000000001"}};
    for (const auto& club : clubs) {
        SCOPED_TRACE(club.length);
        // The setting is changed before the form opens, and each club gets a form of its own.
        exec(QStringLiteral("UPDATE club_setting SET value = ? WHERE name = 'card_number_length'"),
             {QString::fromLatin1(club.length)});
        rt::Window* w = openForm();
        ASSERT_TRUE(w);
        for (const char* no : club.refused) {
            SCOPED_TRACE(no);
            fill(QString::fromLatin1(no), QStringLiteral("张三"), QStringLiteral("年卡"), QStringLiteral("启用"));
            typePassword(w, QStringLiteral("123"), QStringLiteral("123"));
            dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("卡号位数不正确"));
            press(w, QStringLiteral("cb_3"));
            dialogs().verify();
            EXPECT_EQ(cards(), 0);
            // The refusal moves the form back to the number, although 卡状态 was the last column fill
            // typed into, so the operator can correct it at once.
            EXPECT_EQ(form->GetColumnName(), QStringLiteral("会员卡号"));
        }
        // The password is not typed again: a refusal leaves both edits filled, and this save uses
        // what the last refused try left there.
        fill(QString::fromLatin1(club.taken), QStringLiteral("张三"), QStringLiteral("年卡"), QStringLiteral("启用"));
        dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
        press(w, QStringLiteral("cb_3"));
        EXPECT_EQ(one(QStringLiteral("SELECT group_concat(会员卡号) FROM member_card")), club.taken);
        // The next club's checks expect an empty table after each refusal.
        exec(QStringLiteral("DELETE FROM member_card"));
        // After the save the form has prepared a row for another card, and closing would ask
        // whether to store it. The question is switched off because this test is not about it.
        w->closeWithoutQuestion();
        ASSERT_TRUE(w->closeWindow());
    }
    // The setting is still 10 from the second club, so the four digits of 8001 do not fit it. The
    // length rule must not stop an edit, as the number of a stored card is not typed anew.
    addCard(QStringLiteral("8001"), 5000);
    rt::Window* w = openForm(QStringLiteral("8001"));
    ASSERT_TRUE(w);
    typeInto(*form, 1, QStringLiteral("会员姓名"), QStringLiteral("张三丰"));
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(one(QStringLiteral("SELECT 会员卡号 || 会员姓名 || 卡余额 FROM member_card")), "8001张三丰5000");
}

// Edit mode: the key and the card's money stay as stored; the rest is saved
// again under the same number.
TEST_F(CardIssue, EditModeKeepsTheKeyTheMoneyAndTheStateColumns)
{
    addCard(QStringLiteral("00000001"), 5000);
    setPassword(QStringLiteral("00000001"), QStringLiteral("123"));
    // Neither card type gives 7 uses or this end date, so a save that took the type's values again
    // would change what is compared below.
    exec(QStringLiteral("UPDATE member_card SET 卡有效次数 = 7, 截止日期 = '2027-01-01 23:59:00'"));
    rt::Window* w = openForm(QStringLiteral("00000001"));
    ASSERT_TRUE(w);
    EXPECT_EQ(textOf(w, QStringLiteral("st_3")), "会员信息修改");
    // State, uses and end date follow the state windows and the desks only.
    for (const char* column :
         {"会员卡号", "卡类型", "卡余额", "卡积分", "累计消费金额", "卡状态", "卡有效次数", "截止日期"}) {
        // A click on a column that can be typed into opens an edit over it. For the columns in
        // this list none may appear.
        testing_support::clickItem(*form, 1, QString::fromUtf8(column));
        EXPECT_EQ(form->editWidget(), nullptr) << column;
    }
    // A card with a password changes it only in the password window: not asked here.
    EXPECT_FALSE(testing_support::control<QLineEdit>(w, QStringLiteral("sle_password"))->isVisibleTo(w));
    typeInto(*form, 1, QStringLiteral("会员姓名"), QStringLiteral("张三丰"));
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_3"));
    // The changed name shows that the save took place; the state, balance, uses and end date
    // beside it must be the ones stored before.
    EXPECT_EQ(one(QStringLiteral("SELECT 会员卡号 || 会员姓名 || 卡状态 || 卡余额 || '/' || 卡有效次数 || '/' || 截止日期 "
                                 "FROM member_card")),
              "00000001张三丰启用5000/7/2027-01-01 23:59:00");
    // The save ran with the password edits hidden, and must not have emptied or replaced the
    // stored password.
    EXPECT_EQ(club::checkCardPassword(QStringLiteral("00000001"), QStringLiteral("123")), club::PasswordCheck::Opens);
}

// A card issued before cards had passwords gets its first one in the edit
// form, typed twice and masked; an edit without one leaves it without.
TEST_F(CardIssue, EditModeGivesACardWithoutAPasswordItsFirst)
{
    addCard(QStringLiteral("00000001"), 5000);
    rt::Window* w = openForm(QStringLiteral("00000001"));
    ASSERT_TRUE(w);
    for (const char* edit : {"sle_password", "sle_password_again"}) {
        auto* e = testing_support::control<QLineEdit>(w, QString::fromLatin1(edit));
        EXPECT_TRUE(e->isVisibleTo(w)) << edit;
        EXPECT_EQ(e->echoMode(), QLineEdit::Password) << edit;
    }
    // Both password edits stay empty for this first save. For a new card that is refused, but here
    // the other fields are saved and the card goes on without a password.
    typeInto(*form, 1, QStringLiteral("会员姓名"), QStringLiteral("李四"));
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(club::checkCardPassword(QStringLiteral("00000001"), QString()), club::PasswordCheck::NoPassword);

    // The form still shows the same card after a save. Once something is typed in the password
    // edits, the two must agree, as for a new card, and a difference stores nothing.
    typePassword(w, QStringLiteral("Pw 1"), QStringLiteral("Pw 2"));
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("两次输入的密码不一致，请重输！"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(club::checkCardPassword(QStringLiteral("00000001"), QString()), club::PasswordCheck::NoPassword);
    typePassword(w, QStringLiteral("Pw 1"), QStringLiteral("Pw 1"));
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_3"));
    // The payment check is used on purpose: a first password given here has to serve at the desks
    // like one given when the card was issued.
    EXPECT_TRUE(club::opens(QStringLiteral("00000001"), QStringLiteral("Pw 1"), club::PasswordUse::Payment));
    // From now on the password window changes it, not this form.
    EXPECT_FALSE(testing_support::control<QLineEdit>(w, QStringLiteral("sle_password"))->isVisibleTo(w));
    EXPECT_EQ(textOf(w, QStringLiteral("sle_password")), "");
}

TEST_F(CardIssue, AFailedSaveOnCloseKeepsTheWindowAndWhatWasTyped)
{
    // Makes the database refuse the insert, so the save fails after the form's own checks have
    // passed.
    refuse("INSERT", "member_card");
    rt::Window* w = openForm();
    ASSERT_TRUE(w);
    fill(QStringLiteral("00000001"), QStringLiteral("张三"), QStringLiteral("月卡"), QStringLiteral("启用"));
    typePassword(w, QStringLiteral("123"), QStringLiteral("123"));
    // The last argument is the button the test answers with: 1 saves, 2 declines. After the yes
    // two more boxes follow in this order, the storage error and then the form's own message.
    dialogs().expectBox(QStringLiteral("保存数据"), QStringLiteral("你是否要保存你所填写的数据？"), 1);
    dialogs().expectBoxPrefix(QStringLiteral("数据储存错误"), QString());
    dialogs().expectBox(QStringLiteral("错误！！！"), QStringLiteral("保存失败"));
    press(w, QStringLiteral("cb_2"));
    // The window may close only after a successful save; closing here would lose what the operator
    // typed.
    EXPECT_FALSE(w->isClosed());
    EXPECT_EQ(form->GetItemString(1, QStringLiteral("会员姓名")), "张三");
    EXPECT_EQ(cards(), 0);
}

// The card, its password and its level are one save: a refused password
// write leaves no card behind, and the form keeps everything for the next
// try, which stores the card with the level chosen.
TEST_F(CardIssue, ARefusedPasswordWriteLeavesNoCardAndTheFormKeepsWhatWasTyped)
{
    // The level is chosen by its name and kept by its number: typing 金卡 puts L85 in the row.
    exec(
        QStringLiteral("INSERT INTO card_level (卡编号, 卡名称, discount) VALUES ('L85', '金卡', 85), ('L90', '银卡', 90)"));
    // The condition lets the card itself be stored and refuses just the write of its password,
    // which leaves the save half done. IS NOT also compares NULL, so it catches the step from no
    // password to the first one, where an ordinary inequality would not be true.
    refuse("UPDATE", "member_card", "NEW.card_password IS NOT OLD.card_password");
    rt::Window* w = openForm();
    ASSERT_TRUE(w);
    fill(QStringLiteral("00000001"), QStringLiteral("张三"), QStringLiteral("月卡"), QStringLiteral("启用"));
    ASSERT_EQ(typeInto(*form, 1, QStringLiteral("car_jb"), QStringLiteral("金卡")), 1);
    ASSERT_EQ(form->GetItemString(1, QStringLiteral("car_jb")), "L85");
    typePassword(w, QStringLiteral("Pw 1"), QStringLiteral("Pw 1"));
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存失败！"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(cards(), 0);
    // An empty result means that no transaction was left open. One left behind would take the next
    // save into the failed one.
    EXPECT_EQ(testing_support::openTransaction(), QString());
    // All parts of the input are checked, the level and both passwords included, because the retry
    // below types nothing again.
    EXPECT_EQ(form->GetItemString(1, QStringLiteral("会员卡号")), "00000001");
    EXPECT_EQ(form->GetItemString(1, QStringLiteral("会员姓名")), "张三");
    EXPECT_EQ(form->GetItemString(1, QStringLiteral("car_jb")), "L85");
    EXPECT_EQ(textOf(w, QStringLiteral("sle_password")), "Pw 1");
    EXPECT_EQ(textOf(w, QStringLiteral("sle_password_again")), "Pw 1");

    // Lifts the refusal; the same press now has to succeed with the row and the passwords as they
    // were left.
    allowAll();
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(one(QStringLiteral("SELECT 会员姓名 || '|' || 卡类型 || '|' || car_jb FROM member_card")), "张三|月卡|L85");
    EXPECT_TRUE(club::opens(QStringLiteral("00000001"), QStringLiteral("Pw 1"), club::PasswordUse::Payment));
}

TEST_F(CardIssue, AWrongValueNamesItsColumnAndAnUntouchedNewFormStillAsks)
{
    rt::Window* w = openForm();
    ASSERT_TRUE(w);
    // The box comes up while the value is typed, not at a save, so it is registered before
    // typeInto. It names the field by its column number, here 7 for 卡有效次数.
    dialogs().expectBox(QStringLiteral("数据类型不匹配"), QStringLiteral("请在数据窗口第7列输入正确的格式!"));
    typeInto(*form, 1, QStringLiteral("卡有效次数"), QStringLiteral("abc"));
    // The prepared row holds a balance and an issue time: closing asks, and
    // the value still in the field is not refused a second time.
    dialogs().expectBox(QStringLiteral("保存数据"), QStringLiteral("你是否要保存你所填写的数据？"), 2);
    // Answering 2 declines the save, so the window closes and nothing is stored.
    press(w, QStringLiteral("cb_2"));
    EXPECT_TRUE(w->isClosed());
    EXPECT_EQ(cards(), 0);
}

namespace {

// Adds the card list to the form's fixture. Two cards that differ in state, name and balance are
// stored before the list opens, because the list reads them as it opens. The card types and typing
// helpers of CardIssue stay available for tests that go on from the list to the form.
class CardList : public CardIssue {
protected:
    void SetUp() override
    {
        CardIssue::SetUp();
        addCard(QStringLiteral("00000001"), 5000, QStringLiteral("启用"), QStringLiteral("张三"));
        addCard(QStringLiteral("00000002"), 0, QStringLiteral("挂失"), QStringLiteral("李四"));
        // A fixed text takes the place of a real hash, so the export test can search the file for
        // it.
        exec(QStringLiteral("UPDATE member_card SET card_password = 'secret-hash'"));
        list = rt::openWindow(QStringLiteral("w_member_make_card_view"));
        ASSERT_TRUE(list);
        grid = testing_support::control<rt::DataWindow>(list, QStringLiteral("dw_1"));
    }
    void TearDown() override
    {
        // The window class is registered outside this fixture's own objects, so it is removed here
        // to keep it from the tests that follow.
        rt::classes().removeWindow(QStringLiteral("w_dw_filter"));
        CardIssue::TearDown();
    }
    // A condition window that sets the given filter on the grid it is given.
    void filterWindowSetting(const QString& expr)
    {
        rt::classes().addWindow(QStringLiteral("w_dw_filter"),
                                [] { return new rt::Window(QStringLiteral("w_dw_filter"), rt::WindowType::Response); });
        // The handler runs later, when the list opens the window, so it keeps its own copy of the
        // expression. The grid to filter arrives through the open parameter; closing the window at
        // the end returns control to the list.
        testing_support::onResponse([expr](rt::Window* w) {
            auto* dw = qobject_cast<rt::DataWindow*>(rt::open_parameter().powerObjectParm.data());
            if (dw) dw->SetFilter(expr);
            w->closeWindow();
        });
    }
    // SetUp opens the list; a test that changes cards behind its back opens it again and has to
    // replace both pointers.
    rt::Window* list = nullptr;
    rt::DataWindow* grid = nullptr;
};

} // namespace

TEST_F(CardList, FindNarrowsTheListOrShowsAllAgainWhenNothingMatches)
{
    filterWindowSetting(QStringLiteral("卡状态 = '挂失'"));
    press(list, QStringLiteral("cb_查询"));
    ASSERT_EQ(grid->RowCount(), 1);
    EXPECT_EQ(grid->GetItemString(1, QStringLiteral("会员卡号")), "00000002");

    // No card is returned, so this condition finds nothing. The list must then show both cards,
    // not the single one left by the search before, and keep no filter text.
    filterWindowSetting(QStringLiteral("卡状态 = '退卡'"));
    dialogs().expectBox(QStringLiteral("提示"),
                        QStringLiteral("没有找到指定条件的客户资料！\r\n现在重新显示所有客户资料！"));
    press(list, QStringLiteral("cb_查询"));
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->filterText(), QString());
}

// An end date the desks cannot read shows as it is stored, not as a card
// without an end date.
TEST_F(CardList, AnUnreadableEndDateShowsAsStored)
{
    addCard(QStringLiteral("00000003"), 0);
    // Three kinds of end date: one in another notation, one that is no day of the calendar, and,
    // as the CASE has no ELSE, NULL for the third card.
    storedBefore(QStringLiteral("UPDATE member_card SET 截止日期 = CASE 会员卡号 WHEN '00000001' THEN '2027/1/5 23:59' "
                                "WHEN '00000002' THEN '2027-02-30' END"));
    // The open list has already read the cards, so it is opened anew to see the changed rows.
    list->closeWindow();
    list = rt::openWindow(QStringLiteral("w_member_make_card_view"));
    ASSERT_TRUE(list);
    grid = testing_support::control<rt::DataWindow>(list, QStringLiteral("dw_1"));
    ASSERT_EQ(grid->RowCount(), 3);
    QStringList shown;
    for (long r = 1; r <= 3; ++r) shown << testing_support::cell(*grid, r, QStringLiteral("截止日期"));
    // The first is shown in the usual notation, the impossible day exactly as stored, and NULL as
    // an empty cell. An empty cell for the second would pass it off as a card without an end.
    EXPECT_EQ(shown, QStringList({"2027-01-05 23:59", "2027-02-30", ""}));
}

TEST_F(CardList, DeleteAsksThenRemovesTheCard)
{
    testing_support::clickRow(*grid, 2);
    ASSERT_EQ(grid->GetRow(), 2);
    // The same question is answered twice in this test: 2 keeps the card, 1 deletes it.
    dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("是否真的删除当前行数据？"), 2);
    press(list, QStringLiteral("cb_删除"));
    EXPECT_EQ(cards(), 2);
    testing_support::clickRow(*grid, 2); // the list was read again
    dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("是否真的删除当前行数据？"), 1);
    press(list, QStringLiteral("cb_删除"));
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(会员卡号) FROM member_card")), "00000001");
    EXPECT_EQ(grid->RowCount(), 1);
}

TEST_F(CardList, ExportWritesHeadingsAndNoPasswords)
{
    const QString file = path(QStringLiteral("cards.xlsx"));
    dialogs().expectSaveFile(file);
    dialogs().expectBox(QStringLiteral("成功"), QStringLiteral("存储文件成功!"));
    press(list, QStringLiteral("cb_导入excel"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The export is a workbook: its cells' texts, one a line.
    QString text;
    // The texts are joined with a line break after each, so a search for a value between two
    // breaks matches a whole cell. Stored as a number, 00000001 would have lost its zeros and not
    // be found.
    for (const auto& [ref, cell] : testing_support::workbookCells(testing_support::unzip(f.readAll())))
        text += cell.text + QLatin1Char('\n');
    EXPECT_TRUE(text.contains(QStringLiteral("会员姓名")));
    EXPECT_TRUE(text.contains(QStringLiteral("李四")));
    EXPECT_FALSE(text.contains(QStringLiteral("secret-hash")));
    EXPECT_TRUE(text.contains(QStringLiteral("\n00000001\n"))); // a text cell: the zeros stay
    // An existing file is kept on No.
    dialogs().expectSaveFile(file);
    dialogs().expectBox(QStringLiteral("保存"), QStringLiteral("文件") + file + QStringLiteral("已经存在，是否要覆盖?"), 2);
    // No box for success is registered this time, since declining ends the export.
    press(list, QStringLiteral("cb_导入excel"));
}

TEST_F(CardList, TheFormOpensFromTheListAndTheListShowsTheSavedCard)
{
    testing_support::clickRow(*grid, 1);
    testing_support::doubleClickRow(*grid, 1);
    rt::Window* w = rt::findWindow(QStringLiteral("w_member_make_card_start"));
    ASSERT_TRUE(w);
    form = testing_support::control<rt::DataWindow>(w, QStringLiteral("dw_1"));
    EXPECT_EQ(form->GetItemString(1, QStringLiteral("会员卡号")), "00000001");
    // No question is expected: a stored card opened and left unchanged has nothing to save, unlike
    // the prepared row of a new card.
    w->closeWindow();

    press(list, QStringLiteral("cb_1"));
    w = rt::findWindow(QStringLiteral("w_member_make_card_start"));
    ASSERT_TRUE(w);
    form = testing_support::control<rt::DataWindow>(w, QStringLiteral("dw_1"));
    fill(QStringLiteral("00000003"), QStringLiteral("王五"), QStringLiteral("月卡"), QStringLiteral("启用"));
    typePassword(w, QStringLiteral("123"), QStringLiteral("123"));
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_3"));
    // The save has prepared the form for a further card, so closing asks once more; 2 leaves that
    // row unsaved.
    dialogs().expectBox(QStringLiteral("保存数据"), QStringLiteral("你是否要保存你所填写的数据？"), 2);
    press(w, QStringLiteral("cb_2"));
    // The list picks up the new card without being opened again.
    EXPECT_EQ(grid->RowCount(), 3);
}

// The form writes no money: a card issued from the list takes the club's
// opening values, and an edit stores none of the three amounts, whatever
// the form's row holds.
TEST_F(CardList, TheFormNeverWritesACardsMoney)
{
    // The three amounts are all different, so one stored in another's column would show as well.
    exec(QStringLiteral("UPDATE member_card SET 卡积分 = 700, 累计消费金额 = 800 WHERE 会员卡号 = '00000001'"));
    const QString money =
        QStringLiteral("SELECT 卡余额 || '/' || 卡积分 || '/' || 累计消费金额 FROM member_card WHERE 会员卡号 = ?");
    // Puts 99 yuan into the row directly, because these columns cannot be typed into in edit mode.
    // It stands for any way the row might come to hold other amounts than the table.
    const auto changeMoney = [this] {
        for (const char* column : {"卡余额", "卡积分", "累计消费金额"})
            form->SetItem(1, QString::fromUtf8(column), rt::Money::fromYuan(99));
    };

    press(list, QStringLiteral("cb_1"));
    rt::Window* w = rt::findWindow(QStringLiteral("w_member_make_card_start"));
    ASSERT_TRUE(w);
    form = testing_support::control<rt::DataWindow>(w, QStringLiteral("dw_1"));
    fill(QStringLiteral("00000003"), QStringLiteral("王五"), QStringLiteral("月卡"), QStringLiteral("启用"));
    // Changed just before the save; stored amounts of 0/0/0 show that the row's 99 yuan were
    // passed over for the club's opening values.
    changeMoney();
    typePassword(w, QStringLiteral("123"), QStringLiteral("123"));
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(one(money, {QStringLiteral("00000003")}), "0/0/0");
    dialogs().expectBox(QStringLiteral("保存数据"), QStringLiteral("你是否要保存你所填写的数据？"), 2);
    press(w, QStringLiteral("cb_2"));

    testing_support::clickRow(*grid, 1);
    testing_support::doubleClickRow(*grid, 1);
    w = rt::findWindow(QStringLiteral("w_member_make_card_start"));
    ASSERT_TRUE(w);
    form = testing_support::control<rt::DataWindow>(w, QStringLiteral("dw_1"));
    ASSERT_EQ(form->GetItemString(1, QStringLiteral("会员卡号")), "00000001");
    changeMoney();
    // Gives the save an ordinary change to write. The name is checked at the end, since unchanged
    // money would prove nothing if no save had taken place.
    typeInto(*form, 1, QStringLiteral("会员姓名"), QStringLiteral("张三丰"));
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(one(money, {QStringLiteral("00000001")}), "5000/700/800");
    EXPECT_EQ(one(QStringLiteral("SELECT 会员姓名 FROM member_card WHERE 会员卡号 = '00000001'")), "张三丰");
}

// A new club has no card types: the refusal says where they are added, and
// once one is added the form offers it.
TEST_F(CardIssue, WithoutAnyCardTypeTheRefusalSaysWhereTypesAreAdded)
{
    // Removes the types SetUp stored, before the form opens and reads them.
    exec(QStringLiteral("DELETE FROM card_type"));
    rt::Window* w = openForm();
    ASSERT_TRUE(w);
    fill(QStringLiteral("00000001"), QStringLiteral("张三"), QString(), QString());
    dialogs().expectBox(QStringLiteral("提示"),
                        QStringLiteral("卡类型不能为空：还没有设置任何卡类型。\n"
                                       "请先按右边的“卡类型…”按钮添加卡类型，再选择卡类型登记。"));
    press(w, QStringLiteral("cb_3"));

    // The type is stored directly while the form is open. Opening and closing the type window is
    // what makes the form look at the types again.
    exec(QStringLiteral("INSERT INTO card_type (type_name, face_value, valid_days, uses) VALUES ('月卡', 10000, 0, 10)"));
    press(w, QStringLiteral("cb_卡类型"));
    QPointer<rt::Window> types = rt::findWindow(QStringLiteral("w_card_type_weihu"));
    ASSERT_TRUE(types);
    types->closeWindow();
    // Lets events still queued after the close run, so the form has caught up before the next
    // press.
    QCoreApplication::processEvents();
    // The type is still not chosen, but now that one exists the ordinary refusal comes back in
    // place of the hint.
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("卡类型不能为空，请填写<卡类型>再登记!....."));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(cards(), 0);
}
