// What a card reader's and a scanner's reads do in every window, each
// opened as the operator opens it inside the frame: a read is the whole
// text of a card field, a stored card read elsewhere in a card window is
// that window's card (a password or an amount never takes it), an amount
// is the one typed for the card read, and anywhere nothing was declared to
// take reads a read is refused and leaves nothing behind; every field that
// checks a card or books an amount is declared where its window is built
// (grid/kit/typed_fields.h). Read back from what was stored and printed.
#include "desks_fixture.h"

#include "club/card_password.h"
#include "grid/kit/scan_reader.h"
#include "grid/kit/typed_fields.h"
#include "runtime/core/transaction.h"
#include "runtime/profile.h"

#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextEdit>
#include <map>
#include <memory>
#include <set>
#include <sqlite3.h>

namespace {

using testing_support::clickPastText;
using testing_support::keysAtPace;
using testing_support::runFor;

class CardFields : public MemberScans {
protected:
    void SetUp() override
    {
        MemberScans::SetUp();
        exec(QStringLiteral("UPDATE member_card SET 卡余额 = 100000"));
    }
    // The window a command opens, active.
    rt::Window* opened(const char* text, const char* className)
    {
        rt::Window* w = command(QString::fromUtf8(text), QString::fromLatin1(className));
        return w && testing_support::activate(w) ? w : nullptr;
    }
    // A window opened from another's button.
    rt::Window* openedFrom(const char* text, const char* opener, const char* button, const char* className)
    {
        rt::Window* o = command(QString::fromUtf8(text), QString::fromLatin1(opener));
        if (!o) return nullptr;
        press(o, QString::fromUtf8(button));
        shell_testing::pump();
        rt::Window* w = rt::findWindow(QString::fromLatin1(className));
        return w && testing_support::activate(w) ? w : nullptr;
    }
    // A card money window in its edit mode: opened for a card from the
    // card search that names it.
    static rt::Window* editMode(const char* search, const char* className)
    {
        rt::Window* s = rt::openWindow(QString::fromLatin1(search));
        if (!s) return nullptr;
        type(s, QStringLiteral("sle_1"), kLi);
        press(s, QStringLiteral("cb_1"));
        shell_testing::pump();
        rt::Window* w = rt::findWindow(QString::fromLatin1(className));
        return w && testing_support::activate(w) ? w : nullptr;
    }
    void closeAll()
    {
        for (rt::Window* open : rt::openWindows())
            if (open != frame) {
                open->closeWithoutQuestion();
                open->closeWindow();
            }
        shell_testing::pump();
    }
    static QString moneyRows(const QString& card)
    {
        return one(QStringLiteral("SELECT ifnull(group_concat(amount), '') FROM (SELECT amount FROM card_money "
                                  "WHERE 会员卡号 = ? ORDER BY rowid)"),
                   {card});
    }

    // The card money windows: each booking's box, the sign of its change
    // to the balance, whether it writes a money row.
    struct MoneyWindow {
        const char* name;
        std::function<rt::Window*()> open;
        int sign;
        bool moneyRow;
        std::function<void()> booked;
    };
    std::vector<MoneyWindow> moneyWindows()
    {
        const auto topUp = [this] { dialogs().expectReceiptQuestion(QStringLiteral("存款成功"), false); };
        const auto withdrawn = [this] { dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("取款成功")); };
        return {
            {"会员卡存钱", [this] { return opened("会员卡存钱（Ｑ）", "w_member_card_paymoney"); }, 1, true, topUp},
            {"会员卡存钱 修改", [] { return editMode("w_member_card_count_search", "w_member_card_paymoney"); }, 1, true,
             topUp},
            {"会员卡取钱", [this] { return opened("会员卡取钱（Ｒ）", "w_member_card_money_out"); }, -1, true, withdrawn},
            {"会员卡取钱 修改", [] { return editMode("w_member_card_count_search_out", "w_member_card_money_out"); }, -1,
             true, withdrawn},
            {"会员卡返点", [this] { return opened("会员卡返点（S）", "w_member_card_money_sales"); }, 1, false,
             [this] { dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("赠送成功")); }},
        };
    }
};

} // namespace

// Card A read, an amount typed, then card B read with the cursor still in
// 金额: B is checked in the card field, the amount is selected, and what is
// typed next is B's amount alone, nothing booked on A. After a refused
// amount, the next card's amount is its own too.
TEST_F(CardFields, EveryCardMoneyWindowBooksTheAmountTypedForTheCardRead)
{
    for (const MoneyWindow& m : moneyWindows()) {
        SCOPED_TRACE(m.name);
        exec(QStringLiteral("UPDATE member_card SET 卡余额 = 100000"));
        exec(QStringLiteral("DELETE FROM card_money"));
        QPointer<rt::Window> w = m.open();
        ASSERT_TRUE(w);
        QLineEdit* card = edit(w, "sle_1");
        QLineEdit* amount = edit(w, "sle_2");
        ASSERT_TRUE(shell_testing::waitFor([card] { return QApplication::focusWidget() == card; }, 2000));
        read(kLi);
        ASSERT_EQ(QApplication::focusWidget(), amount);
        person(QStringLiteral("100"));
        read(kZhang);
        EXPECT_EQ(card->text(), kZhang);
        EXPECT_EQ(QApplication::focusWidget(), amount);
        EXPECT_EQ(amount->selectedText(), "100");
        m.booked();
        person(QStringLiteral("200\r"));
        dialogs().verify();

        read(kLi);
        dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("金额必须大于零，请重新输入（输入的是“-5”）"));
        person(QStringLiteral("-5\r"));
        dialogs().verify();
        read(kZhang);
        m.booked();
        person(QStringLiteral("50\r"));
        dialogs().verify();

        EXPECT_EQ(balance(kLi), 100000);
        EXPECT_EQ(balance(kZhang), 100000 + m.sign * 25000);
        EXPECT_EQ(moneyRows(kLi), "");
        EXPECT_EQ(moneyRows(kZhang), m.moneyRow ? "20000,5000" : "");
        closeAll();
    }
}

// Every window that refuses a typed amount leaves it selected: the next
// amount replaces it, and what is booked and printed is that amount alone.
// (实收 at 商品外卖 and 入场购物: DevicePace.ARefusedAmountReceivedIsReplacedByTheNextAmount.)
TEST_F(CardFields, ARefusedAmountIsReplacedByTheNextAmount)
{
    exec(QStringLiteral("UPDATE receipt_print_setting SET receipt_switch = 't'"));
    ASSERT_EQ(rt::SetProfileString("setup.ini", "printer", "receipt_file", "receipt.prn"), 1);
    exec(QStringLiteral("INSERT INTO card_type (type_name, pay_kind) VALUES ('折扣卡', '折扣卡')"));
    exec(QStringLiteral("INSERT INTO member_card (会员卡号, 会员姓名, 卡类型, 卡状态, 卡余额) "
                        "VALUES ('10000005', '王五', '折扣卡', '启用', 0)"));
    const auto topUp = [this] { dialogs().expectReceiptQuestion(QStringLiteral("存款成功"), false); };
    const auto box = [this](const char* title, const char* text) {
        return [=, this] { dialogs().expectBox(QString::fromUtf8(title), QString::fromUtf8(text)); };
    };
    const struct {
        const char* command;
        const char* window;
        const char* refused;
        QString boxTitle, box;
        std::function<void()> booked;
        qint64 balance; // once 30 is booked
    } cardMoney[] = {
        {"会员卡存钱（Ｑ）", "w_member_card_paymoney", "3O", QStringLiteral("注意"),
         club::typedAmountRefusal(QStringLiteral("3O")), topUp, 103000},
        {"会员卡取钱（Ｒ）", "w_member_card_money_out", "2000", QStringLiteral("提醒"), club::kShortBalance,
         box("注意", "取款成功"), 97000},
        {"会员卡返点（S）", "w_member_card_money_sales", "85.555", QStringLiteral("注意"),
         club::typedAmountRefusal(QStringLiteral("85.555")), box("注意", "赠送成功"), 103000},
    };
    std::vector<std::pair<const char*, std::function<void()>>> windows;
    for (const auto& m : cardMoney)
        windows.emplace_back(m.command, [this, &m] {
            rt::Window* w = opened(m.command, m.window);
            ASSERT_TRUE(w);
            read(kZhang);
            const QString refused = QString::fromUtf8(m.refused);
            dialogs().expectBox(m.boxTitle, m.box);
            person(refused + QLatin1Char('\r'));
            dialogs().verify();
            EXPECT_EQ(edit(w, "sle_2")->selectedText(), refused);
            m.booked();
            person(QStringLiteral("30\r"));
            EXPECT_EQ(balance(kZhang), m.balance);
        });
    windows.emplace_back(
        // 会员消费结帐: a discount card pays 15.00 in cash, 10 is short, 20 is paid.
        "会员消费结帐", [this] {
            rt::Window* out = openConsumption(QStringLiteral("10000005"));
            ASSERT_TRUE(out);
            consume(out, QStringLiteral("G2"), QStringLiteral("1"));
            QString selected;
            onResponse([this, &selected](rt::Window* pay) {
                ASSERT_TRUE(testing_support::activate(pay));
                ASSERT_TRUE(
                    shell_testing::waitFor([pay] { return QApplication::focusWidget() == edit(pay, "em_s_jine"); }, 2000));
                dialogs().expectBox(pay->windowTitle(), club::refusalText(club::Settle::ShortPayment));
                person(QStringLiteral("10\r"));
                dialogs().verify();
                selected = edit(pay, "em_s_jine")->selectedText();
                person(QStringLiteral("20"));
                press(pay, QStringLiteral("cb_2"));
            });
            press(out, QStringLiteral("cb_2"));
            testing_support::clearResponses();
            EXPECT_EQ(selected, "10");
            QFile f(path(QStringLiteral("receipt.prn")));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QString receipt = QStringDecoder("GB18030").decode(f.readAll());
            EXPECT_TRUE(receipt.contains(QStringLiteral("收现金额：20.00  元"))) << receipt.toStdString();
            EXPECT_TRUE(receipt.contains(QRegularExpression(QStringLiteral("找零： *5.00  元")))) << receipt.toStdString();
            EXPECT_EQ(one(QStringLiteral("SELECT group_concat(jine) FROM sale_line")), "1500");
        });
    for (const auto& [name, run] : windows) {
        SCOPED_TRACE(name);
        exec(QStringLiteral("UPDATE member_card SET 卡余额 = 100000 WHERE 会员卡号 = ?"), {kZhang});
        run();
        dialogs().verify();
        closeAll();
    }
}

// A second read replaces the first in every card field: the window's check
// runs on the card read.
TEST_F(CardFields, AReadIsTheWholeNumberInEveryCardField)
{
    exec(QStringLiteral("UPDATE member_card SET 卡积分 = 3300 WHERE 会员卡号 = ?"), {kZhang});
    const auto name = [](const char* grid) {
        return
            [grid](rt::Window* w) { EXPECT_EQ(Desks::grid(w, grid)->GetItemString(1, QStringLiteral("会员姓名")), "张三"); };
    };
    const auto points = [](rt::Window* w) { EXPECT_EQ(edit(w, "em_1")->text(), "33.00"); };
    const struct {
        const char* name;
        std::function<rt::Window*()> open;
        const char* card;
        std::function<void(rt::Window*)> shows;
        const char* state = "启用"; // the cards' state the window takes
    } windows[] = {
        {"积分兑现", [this] { return opened("积分兑现（Ｅ）", "w_dj_oup"); }, "sle_1", points},
        {"会员兑现", [this] { return openedFrom("积分兑现（Ｅ）", "w_dj_oup", "cb_9", "w_dj_oup1"); }, "sle_1", points},
        {"逐项兑现", [this] { return openedFrom("积分兑现（Ｅ）", "w_dj_oup", "cb_10", "w_member_card_goods_duixian"); },
         "sle_1", points},
        {"会员卡存钱", [this] { return opened("会员卡存钱（Ｑ）", "w_member_card_paymoney"); }, "sle_1", name("dw_1")},
        {"会员卡取钱", [this] { return opened("会员卡取钱（Ｒ）", "w_member_card_money_out"); }, "sle_1", name("dw_1")},
        {"会员卡返点", [this] { return opened("会员卡返点（S）", "w_member_card_money_sales"); }, "sle_1", name("dw_1")},
        {"会员卡禁用", [this] { return opened("会员卡禁用（Ｓ）", "w_member_card_states_stop"); }, "sle_1", name("dw_1")},
        {"会员卡启用", [this] { return opened("会员卡启用（T）", "w_member_card_states_start"); }, "sle_1", name("dw_1"),
         "禁用"},
        {"会员卡退卡", [this] { return opened("会员卡退卡（A）", "w_member_card_states_logoff"); }, "sle_1", name("dw_1")},
        {"会员卡挂失", [this] { return opened("会员卡挂失（B）", "w_member_card_states_lost"); }, "sle_1", name("dw_1")},
        {"会员卡改密码", [this] { return opened("会员卡改密码（R）", "w_member_card_password_stop_change"); }, "sle_4",
         [](rt::Window* w) { EXPECT_EQ(QApplication::focusWidget(), edit(w, "sle_1")); }},
    };
    for (const auto& r : windows) {
        SCOPED_TRACE(r.name);
        exec(QStringLiteral("UPDATE member_card SET 卡状态 = ?"), {QString::fromUtf8(r.state)});
        QPointer<rt::Window> w = r.open();
        ASSERT_TRUE(w);
        QLineEdit* card = edit(w, r.card);
        card->setFocus();
        read(kLi);
        clickPastText(card);
        read(kZhang);
        EXPECT_EQ(card->text(), kZhang);
        r.shows(w);
        dialogs().verify();
        // Goods scanned into the card field are refused as a read, never
        // checked as a card: the field keeps the card.
        card->setFocus();
        dialogs().expectBox(
            kit::kReadRefusedTitle,
            kit::readRefusal(QStringLiteral("0101"), kit::route::Read::StoredGoods, kit::ReadsGo::CardField));
        read(QStringLiteral("0101"));
        dialogs().verify();
        EXPECT_EQ(card->text(), kZhang);
        closeAll();
    }
}

// A password refused, then the next member's card read with the cursor
// still in the password: that card is checked in the card field, and the
// password typed for it is the one that counts; the card read is never a
// password. At 会员卡退卡 also while the question about the balance is up.
TEST_F(CardFields, ACardReadIntoAPasswordIsTheNextMembersCard)
{
    exec(QStringLiteral("INSERT INTO hand_tag (id, status) VALUES ('A02', '空闲')"));
    const auto state = [](const QString& card) {
        return one(QStringLiteral("SELECT 卡状态 FROM member_card WHERE 会员卡号 = ?"), {card});
    };
    const auto inside = [](const QString& card) {
        return one(QStringLiteral("SELECT count(*) FROM entry_log WHERE 会员卡号 = ? AND 出场时间 IS NULL"), {card});
    };
    const QString balanceQuestion = QStringLiteral("此卡还有余额");
    const struct {
        const char* name;
        const char *command, *window, *shows;
        const char* done;            // the box of the change done, or none
        std::function<void()> after; // the person's keys after the right password
        std::function<void()> changed;
        int question = 0; // 退卡's balance question: 1 answered Yes, 2 the read while it is up, answered No
    } windows[] = {
        {"会员入场出场", "会员进场（Z）", "w_member_login_out", "dw_2", nullptr,
         [] { keysAtPace(QStringLiteral("A02\r"), testing_support::kPersonsGapMs); },
         [&] {
             EXPECT_EQ(inside(kLi), "1");
             EXPECT_EQ(inside(kZhang), "0");
         }},
        {"会员卡挂失", "会员卡挂失（B）", "w_member_card_states_lost", "dw_1", "卡挂失成功！", [] {},
         [&] {
             EXPECT_EQ(state(kLi), "挂失");
             EXPECT_EQ(state(kZhang), "启用");
         }},
        {"会员卡禁用", "会员卡禁用（Ｓ）", "w_member_card_states_stop", "dw_1", "卡禁用成功！", [] {},
         [&] {
             EXPECT_EQ(state(kLi), "禁用");
             EXPECT_EQ(state(kZhang), "启用");
         }},
        {"会员卡退卡", "会员卡退卡（A）", "w_member_card_states_logoff", "dw_1", "退卡成功！", [] {},
         [&] {
             EXPECT_EQ(state(kLi), "退卡");
             EXPECT_EQ(state(kZhang), "启用");
         },
         1},
        {"会员卡退卡 问余额时", "会员卡退卡（A）", "w_member_card_states_logoff", "dw_1", "退卡成功！", [] {},
         [&] {
             EXPECT_EQ(state(kLi), "退卡");
             EXPECT_EQ(state(kZhang), "启用");
         },
         2},
    };
    for (const auto& r : windows) {
        SCOPED_TRACE(r.name);
        exec(QStringLiteral("UPDATE member_card SET 卡状态 = '启用'"));
        exec(QStringLiteral("DELETE FROM entry_log"));
        exec(QStringLiteral("UPDATE hand_tag SET status = '空闲'"));
        QPointer<rt::Window> w = opened(r.command, r.window);
        ASSERT_TRUE(w);
        QLineEdit* card = edit(w, "sle_1");
        QLineEdit* password = edit(w, "sle_2");
        card->setFocus();
        read(kZhang);
        ASSERT_EQ(QApplication::focusWidget(), password);
        const QString title = w->windowTitle();
        if (r.question == 2) {
            dialogs().expectBoxPrefix(title, balanceQuestion, 2).whileShown([] { read(kLi); });
        } else {
            if (r.question == 1) dialogs().expectBoxPrefix(title, balanceQuestion, 1);
            dialogs().expectBox(QStringLiteral("警告"), club::kWrongCardPassword);
        }
        person(QStringLiteral("999\r"));
        dialogs().verify();
        if (r.question != 2) {
            ASSERT_EQ(QApplication::focusWidget(), password);
            read(kLi);
        }
        runFor(kit::kScanHoldMs);
        EXPECT_EQ(card->text(), kLi);
        EXPECT_EQ(Desks::grid(w, r.shows)->GetItemString(1, QStringLiteral("会员姓名")), "李四");
        EXPECT_FALSE(password->text().contains(kLi));
        ASSERT_TRUE(testing_support::activate(w));
        ASSERT_EQ(QApplication::focusWidget(), password);
        if (r.question) dialogs().expectBoxPrefix(title, balanceQuestion, 1);
        if (r.done) dialogs().expectBox(QStringLiteral("提示"), QString::fromUtf8(r.done));
        password->selectAll();
        person(QStringLiteral("123\r"));
        r.after();
        dialogs().verify();
        r.changed();
        closeAll();
    }
}

// A card number taken as text (a report's card condition, the card form's
// 会员卡号 and 会员资料's): a read there after a person's keys is the
// field's whole text, and its Enter takes nothing else for it.
TEST_F(CardFields, AReadIntoACardNumberTakenAsTextIsItsWholeText)
{
    const auto condition = [this](const char* command, const char* cls) {
        return [this, command, cls]() -> QWidget* {
            rt::Window* w = opened(command, cls);
            if (!w) return nullptr;
            edit(w, "sle_1")->setFocus();
            return edit(w, "sle_1");
        };
    };
    const auto cardForm = [this](const char* button, const char* cls) {
        return [this, button, cls]() -> QWidget* {
            rt::Window* w = openedFrom("会员卡发卡（Ｐ）", "w_member_make_card_view", button, cls);
            if (!w) return nullptr;
            testing_support::clickItem(*Desks::grid(w), 1, QStringLiteral("会员卡号"));
            return QApplication::focusWidget();
        };
    };
    // The edit's text, a cell's value.
    const auto text = [](QWidget* field) {
        for (QWidget* p = field; p; p = p->parentWidget())
            if (auto* grid = qobject_cast<rt::DataWindow*>(p)) return grid->GetItemString(1, QStringLiteral("会员卡号"));
        return qobject_cast<QLineEdit*>(field)->text();
    };
    const struct {
        const char* name;
        std::function<QWidget*()> open;
    } fields[] = {
        {"健身指数登记对比查询", condition("健身指数登记对比查询（Z）", "w_member_check_body_search")},
        {"训练计划查询", condition("训练计划查询（Y）", "w_member_gym_plan_search")},
        {"会员卡发卡", cardForm("cb_1", "w_member_make_card_start")},
        {"会员资料 新会员", cardForm("cb_保存", "w_member_make_card")},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.name);
        QWidget* field = f.open();
        ASSERT_TRUE(field);
        ASSERT_TRUE(kit::declaredKind(field) == kit::FieldKind::CardText);
        // The grid the cell is in outlives its edit.
        QPointer<QWidget> at = field;
        for (QWidget* p = field; p; p = p->parentWidget())
            if (qobject_cast<rt::DataWindow*>(p)) at = p;
        person(QStringLiteral("99"));
        read(kLi);
        ASSERT_TRUE(at);
        EXPECT_EQ(text(at), kLi);
        dialogs().verify();
        closeAll();
    }
}

// 会员卡改密码: a card or a code read into the new password or its
// confirmation is refused there, the field keeps what the person typed,
// and only the password typed is saved.
TEST_F(CardFields, AReadIntoANewPasswordIsRefusedAndNothingOfItSaved)
{
    rt::Window* w = opened("会员卡改密码（R）", "w_member_card_password_stop_change");
    ASSERT_TRUE(w);
    edit(w, "sle_4")->setFocus();
    read(kZhang);
    ASSERT_EQ(QApplication::focusWidget(), edit(w, "sle_1"));
    person(QStringLiteral("123\r"));
    ASSERT_EQ(QApplication::focusWidget(), edit(w, "sle_2"));
    const auto refused = [this](const QString& code) {
        const kit::route::Read what = code == kLi ? kit::route::Read::StoredCard : kit::route::Read::StoredGoods;
        dialogs().expectBox(kit::kReadRefusedTitle, kit::readRefusal(code, what, kit::ReadsGo::CardField));
        read(code);
        dialogs().verify();
    };
    person(QStringLiteral("45"));
    refused(kLi);
    refused(QStringLiteral("0101"));
    EXPECT_EQ(edit(w, "sle_2")->text(), "45");
    person(QStringLiteral("6\r"));
    ASSERT_EQ(QApplication::focusWidget(), edit(w, "sle_3"));
    refused(kLi);
    EXPECT_EQ(edit(w, "sle_3")->text(), "");
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("密码已更改！"));
    person(QStringLiteral("456\r"));
    dialogs().verify();
    EXPECT_EQ(club::checkCardPassword(kZhang, QStringLiteral("456")), club::PasswordCheck::Opens);
    EXPECT_EQ(club::checkCardPassword(kLi, QStringLiteral("123")), club::PasswordCheck::Opens);
}

// Goods scanned while 会员卡密码验证 is up, the password half typed: the
// password keeps what the person typed and pays, and the goods are sold on
// the next sale once the window is closed.
TEST_F(CardFields, AScanWhileThePasswordIsAskedIsSoldOnceItIsClosed)
{
    for (size_t desk : {0, 1}) {
        const Desk d = desks()[desk];
        SCOPED_TRACE(d.name);
        exec(QStringLiteral("DELETE FROM sale_line"));
        QPointer<rt::Window> sale = d.open();
        ASSERT_TRUE(sale);
        QString held;
        onResponse([&held](rt::Window* dialog) {
            ASSERT_TRUE(testing_support::activate(dialog));
            edit(dialog, "sle_2")->setFocus();
            person(QStringLiteral("12"));
            read(QStringLiteral("0101"));
            held = edit(dialog, "sle_2")->text();
            person(QStringLiteral("3\r"));
        });
        dialogs().expectReceiptQuestion(QStringLiteral("消费成功"), false);
        press(sale, QStringLiteral("cb_1"));
        dialogs().verify();
        testing_support::clearResponses();
        EXPECT_EQ(held, "12");
        EXPECT_EQ(booked(), "张三:0101×1");
        ASSERT_TRUE(shell_testing::waitFor(
            [&] { return sale && Desks::grid(sale)->GetItemString(1, QStringLiteral("bianhao")) == "0101"; }, 2000));
        EXPECT_EQ(Desks::grid(sale)->RowCount(), 1);
        closeAll();
    }
}

// 商品外卖 refusing a payment (卡余额不足): a card read while the box is up
// is the card field's once it is closed, never a goods line.
TEST_F(CardFields, ACardReadBehindTheShortBalanceBoxIsTheCardFields)
{
    exec(QStringLiteral("UPDATE member_card SET 卡余额 = 50 WHERE 会员卡号 = ?"), {kZhang});
    rt::Window* sale = desks()[0].open();
    ASSERT_TRUE(sale);
    onResponse([](rt::Window* dialog) {
        type(dialog, QStringLiteral("sle_2"), QStringLiteral("123"));
        press(dialog, QStringLiteral("cb_1"));
    });
    dialogs().expectBox(club::refusalTitle(club::Checkout::ShortBalance), club::kShortBalance).whileShown([] {
        underARealBox([] {
            read(kLi);
            person(QStringLiteral("\r"));
        });
    });
    press(sale, QStringLiteral("cb_1"));
    dialogs().verify();
    testing_support::clearResponses();
    // The lines held for 张三 go to 李四 only as the operator says.
    dialogs().expectBoxPrefix(sale->windowTitle(), QStringLiteral("会员 张三"), 1);
    runFor(kit::kScanHoldMs);
    EXPECT_EQ(edit(sale, "sle_1")->text(), kLi);
    EXPECT_EQ(Desks::grid(sale, "dw_2")->GetItemString(1, QStringLiteral("会员姓名")), "李四");
    rt::DataWindow* lines = Desks::grid(sale);
    for (long row = 1; row <= lines->RowCount(); ++row) EXPECT_NE(lines->GetItemString(row, QStringLiteral("bianhao")), kLi);
    EXPECT_EQ(balance(kZhang), 50);
    EXPECT_EQ(balance(kLi), 100000);
}

namespace {

// The statements the program runs, with the values bound into them.
class Statements {
public:
    Statements() : db_(rt::sqlca().handle()) { sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &Statements::keep, this); }
    ~Statements() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    void clear() { run_.clear(); }
    // A statement looked the card up in the cards (its number bound, never a
    // pattern).
    bool lookedUp(const QString& number) const
    {
        const QString literal = QLatin1Char('\'') + number + QLatin1Char('\'');
        for (const QString& sql : run_)
            if (sql.contains(literal) && sql.contains(QStringLiteral("member_card"))) return true;
        return false;
    }
    // A statement looked goods up by their code holding the text.
    bool lookedUpGoods(const QString& code) const
    {
        for (const QString& sql : run_)
            if (sql.contains(code) && sql.contains(QStringLiteral("商品编号")) && sql.contains(QStringLiteral("goods")))
                return true;
        return false;
    }
    // A write holding the amount in fen.
    bool wrote(qint64 fen) const
    {
        const QRegularExpression amount(QStringLiteral("\\b%1\\b").arg(fen));
        for (const QString& sql : run_) {
            const QString verb = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
            if ((verb == QLatin1String("INSERT") || verb == QLatin1String("UPDATE")) && sql.contains(amount)) return true;
        }
        return false;
    }

    // The statements that changed rows.
    QStringList writes() const
    {
        QStringList w;
        for (const QString& sql : run_) {
            const QString verb = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
            if (verb == QLatin1String("INSERT") || verb == QLatin1String("UPDATE") || verb == QLatin1String("DELETE")
                || verb == QLatin1String("REPLACE"))
                w << sql.left(120);
        }
        return w;
    }

private:
    static int keep(unsigned, void* self, void* statement, void*)
    {
        if (char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement))) {
            static_cast<Statements*>(self)->run_ << QString::fromUtf8(sql);
            sqlite3_free(sql);
        }
        return 0;
    }
    sqlite3* db_;
    QStringList run_;
};

// Every box answered as an operator who wants nothing done: No where it
// asks, OK where it tells; no file or printer chosen. What was shown and
// asked is noted.
class AnswerNothing : public rt::DialogService {
public:
    int messageBox(const QString& title, const QString& text, rt::Icon, rt::Buttons buttons, int) override
    {
        boxes << title + QStringLiteral("：") + text;
        return buttons == rt::Buttons::YesNo || buttons == rt::Buttons::YesNoCancel ? 2 : 1;
    }
    QString openFile(const QString& title, const QString&, const QString&) override { return ask(title); }
    QString saveFile(const QString& title, const QString&, const QString&, QString*) override { return ask(title); }
    QString chooseFolder(const QString& title, const QString&) override { return ask(title); }
    QString choosePrinter(const QString& title, const QStringList&, const QString&) override { return ask(title); }
    QStringList boxes, asked;

private:
    QString ask(const QString& title)
    {
        asked << title;
        return {};
    }
};

// The edits of a window the operator may type into, outside its grids
// (some open only once a card passed).
QStringList typedEdits(rt::Window* w)
{
    QStringList names;
    for (QLineEdit* e : w->findChildren<QLineEdit*>()) {
        if (e->objectName().isEmpty() || !e->isVisibleTo(w) || e->isReadOnly()) continue;
        bool inGrid = false;
        for (QWidget* p = e->parentWidget(); p && p != w; p = p->parentWidget())
            if (qobject_cast<rt::DataWindow*>(p) || qobject_cast<QAbstractSpinBox*>(p)) inGrid = true;
        if (!inGrid && !names.contains(e->objectName())) names << e->objectName();
    }
    return names;
}

// Typed by a person into the edit, then Enter: each key stamped a second
// after the one before, so that no reader takes them for a device's.
void enterIn(QLineEdit* e, const QString& text)
{
    static ulong stamp = 1000000;
    e->setFocus();
    e->selectAll();
    const auto send = [e](int key, const QString& keyText) {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent k(type, key, Qt::NoModifier, keyText);
            k.setTimestamp(stamp += 1000);
            QApplication::sendEvent(e, &k);
        }
    };
    for (const QChar ch : text) send(ch.toUpper().unicode(), QString(ch));
    send(Qt::Key_Return, QStringLiteral("\r"));
    shell_testing::pump();
}

} // namespace

namespace {

// The window active, as a click on it makes it (a response window over
// its opener included, which the window system may leave behind it).
bool activeWindow(QWidget* window)
{
    if (QApplication::activeWindow() == window) return true;
    if (!testing_support::activate(window)) return false;
    if (!shell_testing::waitFor([window] { return QApplication::activeWindow() == window; }, 500))
        QApplication::setActiveWindow(window);
    return QApplication::activeWindow() == window;
}

// A field of a window that an operator can put keys into: an edit, a list
// box, a spin box, a text, a button; or a grid's column on its first row.
struct Field {
    QString name;
    QPointer<QWidget> widget;
    QPointer<rt::DataWindow> grid;
    QString column;
    bool addsRow = true; // an empty list is given a row (not a desk's lines: the cashier's own)

    // The keyboard put there as the operator puts it (a click opens a
    // cell's edit); false when the field takes no keys now.
    bool focus() const
    {
        QWidget* field = grid ? grid.data() : widget.data();
        if (!field || !activeWindow(field->window())) return false;
        if (grid) {
            if (!grid->isVisible() || !grid->isEnabled()) return false;
            // An empty list: a row as its add button gives one.
            if (grid->RowCount() < 1) {
                if (!addsRow) return false;
                grid->InsertRow(0);
            }
            testing_support::clickItem(*grid, 1, column);
            runFor(10);
            QWidget* at = QApplication::focusWidget();
            return at && grid->isAncestorOf(at) && grid->GetColumnName().compare(column, Qt::CaseInsensitive) == 0;
        }
        if (!widget || !widget->isVisible() || !widget->isEnabled()) return false;
        widget->setFocus();
        QWidget* at = QApplication::focusWidget();
        return at && (at == widget || widget->isAncestorOf(at));
    }
    // What it holds, as the operator sees it (a cell: with its edit, while
    // that is open in the column).
    QString value(bool withEdit = true) const
    {
        if (grid) {
            const bool here = withEdit && grid->editWidget() && grid->GetRow() == 1
                && grid->GetColumnName().compare(column, Qt::CaseInsensitive) == 0;
            return grid->GetItemString(1, column) + QLatin1Char('|') + (here ? grid->GetText() : QString())
                + QStringLiteral("| rows ") + QString::number(grid->RowCount());
        }
        if (auto* list = qobject_cast<rt::DataWindow*>(widget))
            return QString::number(list->GetRow()) + QLatin1Char('/') + QString::number(list->RowCount());
        if (auto* e = qobject_cast<QLineEdit*>(widget)) return e->text();
        if (auto* c = qobject_cast<QComboBox*>(widget))
            return c->currentText() + QLatin1Char('#') + QString::number(c->currentIndex());
        if (auto* b = qobject_cast<QAbstractSpinBox*>(widget)) return b->text();
        if (auto* t = qobject_cast<QPlainTextEdit*>(widget)) return t->toPlainText();
        if (auto* t = qobject_cast<QTextEdit*>(widget)) return t->toPlainText();
        return {};
    }
};

// The windows that sell: any read there is their scan (Desks, DevicePace).
bool sells(const rt::Window* w)
{
    static const QStringList desks{QStringLiteral("w_sales_pos"), QStringLiteral("w_member_jinchangDxiaofei"),
                                   QStringLiteral("w_out")};
    return desks.contains(w->className());
}

// The fields of w, outside any window inside it.
std::vector<Field> fieldsOf(rt::Window* w)
{
    const auto own = [w](const QWidget* c) {
        for (const QWidget* p = c->parentWidget(); p && p != w; p = p->parentWidget())
            if (qobject_cast<const rt::Window*>(p) || qobject_cast<const rt::DataWindow*>(p)
                || qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p))
                return false;
        return c->isVisibleTo(w);
    };
    std::vector<Field> fields;
    for (QWidget* c : w->findChildren<QWidget*>()) {
        if (!own(c)) continue;
        const QString name = c->objectName().isEmpty() ? QString::fromLatin1(c->metaObject()->className()) : c->objectName();
        if (auto* grid = qobject_cast<rt::DataWindow*>(c)) {
            // A list that takes no input: its Enter must pick nothing.
            if (grid->Describe(QStringLiteral("DataWindow.ReadOnly")).compare(QStringLiteral("yes"), Qt::CaseInsensitive)
                == 0) {
                fields.push_back({name, c, {}, {}});
                continue;
            }
            const size_t before = fields.size();
            for (int i = 1; i <= grid->columnCount(); ++i) {
                const QString column = grid->columnName(i);
                if (grid->Describe(column + QStringLiteral(".tabsequence")).toInt() <= 0) continue;
                if (grid->Describe(column + QStringLiteral(".visible")) == QLatin1String("0")) continue;
                fields.push_back({name + QLatin1Char('.') + column, {}, grid, column, !sells(w)});
            }
            if (fields.size() == before) fields.push_back({name, c, {}, {}});
            continue;
        }
        const auto* e = qobject_cast<QLineEdit*>(c);
        const auto* plain = qobject_cast<QPlainTextEdit*>(c);
        const auto* text = qobject_cast<QTextEdit*>(c);
        // A button with the keyboard (after a click on it): a device's
        // Enter presses none.
        const auto* button = qobject_cast<QPushButton*>(c);
        if ((e && !e->isReadOnly()) || qobject_cast<QComboBox*>(c) || qobject_cast<QAbstractSpinBox*>(c)
            || (plain && !plain->isReadOnly()) || (text && !text->isReadOnly())
            || (button && (button->focusPolicy() & Qt::ClickFocus)))
            fields.push_back({name, c, {}, {}});
    }
    return fields;
}

// Each window the program opens, as the operator reaches it: every command
// of the menu (the toolbar's are the same), every other registered window
// opened by its class, and the windows that only the desks' and the card
// windows' own steps reach (the passwords and the payment, the edit modes).
class EveryWindow : public CardFields {
protected:
    // How one window is reached: visit opens it, hands it to the walk
    // active, and leaves it (a response window is answered by closing).
    struct Reach {
        QString name;
        std::function<void(const std::function<void(rt::Window*)>&)> visit;
        QString part; // walked as one test: a menu group, the windows over a desk, …
    };
    // The menu group an item stands in.
    static QString groupOf(const shell::MenuItem* item)
    {
        while (item->parentItem() && item->parentItem()->parentItem()) item = item->parentItem();
        return item->text();
    }
    // The registered windows not on the menu, in two parts by name.
    static QString otherPart(const QString& cls)
    {
        return cls.mid(2, 1).toLower() < QStringLiteral("m") ? QStringLiteral("其他窗口 a-l")
                                                             : QStringLiteral("其他窗口 m-z");
    }
    // The windows not opened by their class alone, and why.
    static const std::map<QString, const char*>& notOpenedBare()
    {
        static const std::map<QString, const char*> classes = {
            {QStringLiteral("w_splash"), "starts the program: the login and the frame"},
            {QStringLiteral("w_login"), "changes the operator (its password field: tests/shell/login_test.cpp)"},
            {QStringLiteral("w_main"), "the frame, open throughout"},
        };
        return classes;
    }
    std::vector<Reach> everyWindow()
    {
        std::vector<Reach> reaches;
        std::set<QString> reached;
        const auto active = [](rt::Window* w, const std::function<void(rt::Window*)>& walk) {
            if (w && !w->isClosed() && testing_support::activate(w)) walk(w);
        };
        frame->menu()->forEach([&](shell::MenuItem* item) {
            if (item->act() != shell::Act::OpenWindow && item->act() != shell::Act::OpenSheet) return;
            const QString text = item->text(), cls = item->windowName();
            if (!reached.insert(cls).second) return;
            reaches.push_back({text,
                               [this, text, cls, active](const auto& walk) {
                                   choose(frame, text);
                                   shell_testing::pump();
                                   active(rt::findWindow(cls), walk);
                               },
                               groupOf(item)});
        });
        QStringList names = rt::classes().windowNames();
        names.sort();
        for (const QString& cls : names) {
            if (reached.count(cls) || notOpenedBare().count(cls)) continue;
            reaches.push_back({cls, [this, cls, active](const auto& walk) { active(rt::openWindow(cls, {}, frame), walk); },
                               otherPart(cls)});
        }
        const auto editModeOf = [active](const char* search, const char* cls) {
            return [=](const auto& walk) { active(editMode(search, cls), walk); };
        };
        const QString modes = QStringLiteral("修改");
        reaches.push_back(
            {QStringLiteral("会员卡存钱 修改"), editModeOf("w_member_card_count_search", "w_member_card_paymoney"), modes});
        reaches.push_back({QStringLiteral("会员卡取钱 修改"),
                           editModeOf("w_member_card_count_search_out", "w_member_card_money_out"), modes});
        // The windows a window opens over itself (a desk's payment, its
        // goods lookup, a picker), walked while it waits on them.
        const auto whileOpenOver = [this](std::function<rt::Window*()> under, std::function<void(rt::Window*)> opens,
                                          const char* cls) {
            return [this, under, opens, cls](const auto& walk) {
                rt::Window* w = under();
                if (!w || !testing_support::activate(w)) return;
                rt::setResponseHook([&walk, cls](rt::Window* r) {
                    if (r->className() == QLatin1String(cls) && testing_support::activate(r)) walk(r);
                    if (r && !r->isClosed()) r->closeWindow();
                });
                opens(w);
                shell_testing::pump();
                rt::setResponseHook([](rt::Window* r) { r->closeWindow(); });
            };
        };
        const auto desk = [this](int d) { return [this, d] { return desks()[size_t(d)].open(); }; };
        const auto button = [](const char* name) { return [name](rt::Window* w) { press(w, QString::fromLatin1(name)); }; };
        // The goods lookup: a double-click on a line's code (the entry
        // desk's lines may be scrolled past the first).
        const auto lookupFromLine = [](rt::Window* w) {
            rt::DataWindow* lines = Desks::grid(w);
            if (lines->RowCount() < 1) press(w, QStringLiteral("cb_6"));
            if (lines->RowCount() >= 1 && lines->onDoubleClicked)
                lines->onDoubleClicked(0, 0, lines->RowCount(), QStringLiteral("bianhao"));
        };
        const QString over = QStringLiteral("窗口之上");
        const auto opened = [](const char* cls) { return [cls] { return rt::openWindow(QString::fromLatin1(cls)); }; };
        const std::pair<const char*, std::function<void(const std::function<void(rt::Window*)>&)>> overs[] = {
            {"商品外卖 › 会员卡密码验证", whileOpenOver(desk(0), button("cb_1"), "w_member_password_check")},
            {"入场购物 › 会员卡密码验证", whileOpenOver(desk(1), button("cb_1"), "w_member_password_check")},
            {"会员消费 › 会员消费结帐", whileOpenOver(desk(2), button("cb_2"), "w_out_sk")},
            {"商品外卖 › 商品查找", whileOpenOver(desk(0), lookupFromLine, "w_find_cp")},
            {"入场购物 › 商品查找", whileOpenOver(desk(1), lookupFromLine, "w_find_cp")},
            {"会员消费 › 商品查找", whileOpenOver(desk(2), lookupFromLine, "w_find_cp")},
            {"会员入场出场 › 会员选择",
             whileOpenOver(opened("w_member_login_out"), button("cb_3"), "w_member_list_out_login")},
            {"会员入场出场 › 手牌选择",
             whileOpenOver(opened("w_member_login_out"), button("pb_1"), "w_hand_list_out_login")},
            {"健身指数登记 › 选择会员",
             whileOpenOver(opened("w_member_check_body_add"), button("pb_1"), "w_member_list_check")},
            {"训练计划 › 选择会员", whileOpenOver(opened("w_member_gym_plan_add"), button("pb_1"), "w_member_list_plan")},
            {"会员卡号 › 顾客选择",
             whileOpenOver(opened("w_member_card_count_search"), button("cb_3"), "w_member_card_ziliao_list_search")},
        };
        for (const auto& [name, visit] : overs) reaches.push_back({QString::fromUtf8(name), visit, over});
        return reaches;
    }
    // Every window but the frame closed; one that closes in its own time
    // (the growing picture) is waited for.
    void closeEveryWindow()
    {
        // The lock screen opens again by the operator's password alone.
        if (rt::Window* lock = rt::findWindow(QStringLiteral("w_system_locked"))) {
            type(lock, QStringLiteral("sle_1"), QStringLiteral("sys"));
            press(lock, QStringLiteral("cb_3"));
        }
        for (rt::Window* open : rt::openWindows())
            if (open != frame) {
                open->closeWithoutQuestion();
                open->closeWindow();
            }
        if (shell_testing::waitFor([this] { return rt::openWindows() == QList<rt::Window*>{frame}; }, 3000)) return;
        for (rt::Window* open : rt::openWindows())
            if (open != frame) ADD_FAILURE() << open->className().toStdString() << " stays open";
    }
};

} // namespace

namespace {

// The parts of the walk, each its own test: the menu's groups, the windows
// opened over another, the edit modes, the other registered windows.
struct WalkPart {
    const char* name; // the test's
    const char* part; // Reach::part
};
const WalkPart kWalkParts[] = {
    {"Visitors", "［访客管理］"},   {"Members", "［会员管理］"}, {"BodyTests", "［健身测试］"},
    {"Plans", "［健身计划］"},      {"Entries", "［健身消费］"}, {"Sales", "［外卖管理］"},
    {"Reminders", "［信息提醒］"},  {"Reports", "［统计报表］"}, {"Basics", "［基本资料］"},
    {"System", "［系统管理］"},     {"Tools", "［常用工具］"},   {"Help", "［系统帮助］"},
    {"OverAnother", "窗口之上"},    {"EditModes", "修改"},       {"OthersAtoL", "其他窗口 a-l"},
    {"OthersMtoZ", "其他窗口 m-z"},
};

// The list or calendar a field pops up, shown as its arrow shows it; null
// when it has none.
QWidget* showPopupOf(QWidget* field)
{
    for (QWidget* w = field; w && !w->isWindow(); w = w->parentWidget()) {
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            if (combo->count() == 0) return nullptr;
            combo->showPopup();
            return QApplication::activePopupWidget();
        }
        if (auto* date = qobject_cast<QDateTimeEdit*>(w)) {
            if (!date->calendarPopup() || !date->calendarWidget()) return nullptr;
            date->calendarWidget()->window()->show();
            return QApplication::activePopupWidget();
        }
    }
    return nullptr;
}

void PrintTo(const WalkPart& p, std::ostream* os) { *os << p.name; }

// The window's search for codes, if it shows one.
QLineEdit* searchOf(rt::Window* w)
{
    for (QLineEdit* e : w->findChildren<QLineEdit*>())
        if (e->isVisible() && kit::declaredKind(e) == kit::FieldKind::Code) return e;
    return nullptr;
}

// The lists a window shows of goods or cards, with their rows now.
std::vector<std::pair<QPointer<rt::DataWindow>, long>> listsOfCodes(rt::Window* w)
{
    std::vector<std::pair<QPointer<rt::DataWindow>, long>> lists;
    for (rt::DataWindow* grid : w->findChildren<rt::DataWindow*>()) {
        if (!grid->isVisible()) continue;
        for (const char* column : {"商品编号", "bianhao", "会员卡号"})
            if (grid->columnNumber(QString::fromUtf8(column)) > 0) {
                lists.emplace_back(grid, grid->RowCount());
                break;
            }
    }
    return lists;
}

class EveryWindowPart : public EveryWindow, public ::testing::WithParamInterface<WalkPart> { };

} // namespace

// Every part of the walk is walked: each window reached is in one.
TEST_F(EveryWindow, EveryWindowIsInAPartOfTheWalk)
{
    std::set<QString> parts;
    for (const WalkPart& p : kWalkParts) parts.insert(QString::fromUtf8(p.part));
    for (const Reach& r : everyWindow())
        EXPECT_TRUE(parts.count(r.part)) << r.name.toStdString() << " in " << r.part.toStdString();
}

// In every window the program opens, a stored card's number and a goods
// code read as the reader and the scanner send them into each field not
// declared to take them (each edit and each grid column that takes input,
// each button, then those a card checked opens), and again with each list
// and calendar a field pops up open: the field keeps what it held, no
// popup stays open, no button is pressed by the read's Enter, nothing is
// written, printed or asked, and no box but the refusal of the read is
// shown. At a desk that sells, where a read is its scan (Desks,
// DevicePace), the code is one no goods has, and the field keeps what it
// held. The windows opened over another are walked while it waits.
TEST_P(EveryWindowPart, EveryWindowTakesAReadOnlyWhereItDeclaredOne)
{
    const QString part = QString::fromUtf8(GetParam().part);
    auto answers = std::make_unique<AnswerNothing>();
    AnswerNothing* said = answers.get();
    std::unique_ptr<rt::DialogService> script = rt::setDialogs(std::move(answers));
    rt::setResponseHook([](rt::Window* w) { w->closeWindow(); });
    const QString refusal = kit::kReadRefusedTitle + QStringLiteral("：读卡器或扫描枪读到");
    QStringList faults;
    std::set<QString> walked;
    const auto walkFields = [&](rt::Window* window, const QString& where, std::set<QString>& done) {
        // A read that closed the window leaves it gone: that is its fault.
        const QPointer<rt::Window> w = window;
        const bool selling = sells(window);
        for (const Field& f : fieldsOf(window)) {
            if (!w || w->isClosed()) return;
            if (done.count(f.name) || !f.focus()) continue;
            if (kit::takesReads(kit::declaredKind(QApplication::focusWidget()))) continue;
            done.insert(f.name);
            walked.insert(where + QLatin1Char(' ') + f.name);
            // At a desk a card read is checked again, and its lines' edit
            // moves on.
            const QString before = f.value(!selling);
            const auto openNow = [] {
                QStringList open;
                for (rt::Window* o : rt::openWindows()) open << o->className();
                return open;
            };
            const QStringList windows = openNow();
            said->boxes.clear();
            said->asked.clear();
            Statements run;
            // On a button only what no card field takes: a card's number
            // goes to the card field wherever the keyboard is.
            const QString code = selling ? QStringLiteral("99999999") : QStringLiteral("0101");
            // So on a list: the card's number would be checked in the
            // window's card field.
            const bool button = qobject_cast<QPushButton*>(f.widget.data());
            const bool list = qobject_cast<rt::DataWindow*>(f.widget.data());
            const QStringList reads = button || list ? QStringList{code} : QStringList{kZhang, code};
            for (const QString& read : reads) {
                if (!f.focus()) break;
                this->read(read);
            }
            const QString at = where + QStringLiteral(" ") + f.name + QStringLiteral(": ");
            // With its list or calendar open: closed, nothing chosen.
            for (const QString& read : reads) {
                if (!w || w->isClosed() || !f.focus() || !showPopupOf(QApplication::focusWidget())) break;
                walked.insert(where + QLatin1Char(' ') + f.name + QStringLiteral(" popup"));
                this->read(read);
                if (QWidget* open = QApplication::activePopupWidget()) {
                    faults << at + QStringLiteral("its popup stays open after ") + read;
                    open->close();
                }
            }
            // A code read on a list beside a search is that search (the
            // goods lookup's): the list follows it.
            const bool searched = list && searchOf(window);
            if (f.value(!selling) != before && !searched) faults << at + before + QStringLiteral(" → ") + f.value(!selling);
            for (const QString& asked : said->asked) faults << at + QStringLiteral("asked ") + asked;
            if (openNow() != windows)
                faults << at + QStringLiteral("the windows open were ") + windows.join(QLatin1Char(','))
                        + QStringLiteral(", are ") + openNow().join(QLatin1Char(','));
            if (selling) continue;
            for (const QString& write : run.writes()) faults << at + QStringLiteral("wrote ") + write;
            for (const QString& box : said->boxes)
                if (!box.startsWith(refusal)) faults << at + QStringLiteral("said ") + box;
        }
    };
    std::set<QString> reached;
    for (const Reach& r : everyWindow()) {
        if (r.part != part) continue;
        SCOPED_TRACE(r.name.toStdString());
        reached.insert(r.name);
        closeEveryWindow();
        r.visit([&](rt::Window* w) {
            std::set<QString> done;
            const QPointer<rt::Window> open = w;
            walkFields(w, r.name, done);
            if (!open) return;
            // A card checked opens the fields that wait for one (an amount,
            // a password): they are walked too.
            std::vector<QPointer<QLineEdit>> cards;
            for (QLineEdit* card : w->findChildren<QLineEdit*>())
                if (kit::declaredKind(card) == kit::FieldKind::CardNumber) cards.emplace_back(card);
            for (const QPointer<QLineEdit>& card : cards)
                if (open && !open->isClosed() && card && card->isVisible() && card->isEnabled()) {
                    enterIn(card, kZhang);
                    walkFields(open, r.name, done);
                }
        });
    }
    closeEveryWindow();
    testing_support::clearResponses();
    rt::setDialogs(std::move(script));
    EXPECT_FALSE(reached.empty());
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    // Each window opened over another was reached, and its fields walked.
    for (const QString& name : part == QStringLiteral("窗口之上") ? reached : std::set<QString>{}) {
        const auto in = walked.lower_bound(name + QLatin1Char(' '));
        EXPECT_TRUE(in != walked.end() && in->startsWith(name + QLatin1Char(' ')))
            << name.toStdString() << " walked nothing";
    }
    // The walk reached the fields that open only once a card is checked,
    // those of the windows opened over another, and the lists popped up.
    for (const auto& [reach, field] : {std::pair{"会员卡存钱（Ｑ）", "sle_2"},
                                       {"会员卡挂失（B）", "sle_2"},
                                       {"会员卡存钱 修改", "sle_2"},
                                       {"商品外卖 › 会员卡密码验证", "sle_2"},
                                       {"会员消费 › 会员消费结帐", "sle_car_pass"},
                                       {"商品资料（Ａ）", "dw_1.商品名称"},
                                       {"w_card_type_weihu", "dw_1.card_kind popup"}})
        if (reached.count(QString::fromUtf8(reach))) {
            EXPECT_TRUE(walked.count(QString::fromUtf8(reach) + QLatin1Char(' ') + QString::fromUtf8(field)))
                << reach << " " << field;
        }
}

INSTANTIATE_TEST_SUITE_P(Walk, EveryWindowPart, ::testing::ValuesIn(kWalkParts),
                         [](const ::testing::TestParamInfo<WalkPart>& p) { return std::string(p.param.name); });

// Each window, reached afresh for each of its edits: a card number and
// Enter typed into it (not the card a desk is selling to, which its own
// windows look up); a field whose Enter looks that card up is a card
// field, one whose Enter looks goods up by a code typed there, or narrows
// a list of goods or cards to it, a field that takes reads. Then, a card checked there, an amount and Enter into each other
// edit: a field whose Enter writes the amount books it. Each is declared so
// where its window is built.
TEST_F(EveryWindow, EveryFieldThatChecksACardOrBooksAnAmountIsDeclared)
{
    std::unique_ptr<rt::DialogService> script = rt::setDialogs(std::make_unique<AnswerNothing>());
    rt::setResponseHook([](rt::Window* w) { w->closeWindow(); });
    const auto declared = [](rt::Window* w, const QString& field, bool card) {
        const kit::FieldKind kind = kit::declaredKind(w->findChild<QLineEdit*>(field));
        return card ? kind == kit::FieldKind::CardNumber || kind == kit::FieldKind::CardText
                    : kind == kit::FieldKind::Amount;
    };
    QStringList faults;
    std::set<QString> cardWindows;
    for (const Reach& r : everyWindow()) {
        SCOPED_TRACE(r.name.toStdString());
        QStringList edits;
        closeEveryWindow();
        r.visit([&](rt::Window* w) { edits = typedEdits(w); });
        // One visit for each edit: a card typed there, then Enter.
        QStringList cards;
        for (const QString& name : edits) {
            closeEveryWindow();
            r.visit([&](rt::Window* w) {
                QLineEdit* e = w->findChild<QLineEdit*>(name);
                if (!e || !e->isEnabled() || e->isReadOnly()) return;
                Statements run;
                enterIn(e, kLi);
                if (!run.lookedUp(kLi)) {
                    // A field whose Enter looks goods up by the code typed
                    // takes codes (a search, a report's goods).
                    if (!e || !e->isVisible() || !e->isEnabled()) return;
                    // One whose Enter narrows a list of goods or cards to
                    // what was typed searches them: it takes reads.
                    Statements goods;
                    const std::vector<std::pair<QPointer<rt::DataWindow>, long>> lists = listsOfCodes(w);
                    enterIn(e, QStringLiteral("1010"));
                    const kit::FieldKind kind = kit::declaredKind(e);
                    bool narrowed = false;
                    for (const auto& [list, rows] : lists) narrowed = narrowed || (list && list->RowCount() != rows);
                    if ((goods.lookedUpGoods(QStringLiteral("1010")) || narrowed) && !kit::takesReads(kind))
                        faults << r.name + QStringLiteral(": ") + name + QStringLiteral(" searches codes or cards");
                    return;
                }
                // An amount looks a number up to refuse a card's.
                if (kit::declaredKind(e) == kit::FieldKind::Amount) return;
                cards << name;
                cardWindows.insert(w->className());
                if (!declared(w, name, true))
                    faults << r.name + QStringLiteral(": ") + name + QStringLiteral(" checks a card");
            });
        }
        for (const QString& card : cards)
            for (const QString& name : edits) {
                if (cards.contains(name)) continue;
                closeEveryWindow();
                r.visit([&](rt::Window* w) {
                    QLineEdit* c = w->findChild<QLineEdit*>(card);
                    if (!c) return;
                    enterIn(c, kLi);
                    QLineEdit* e = w->findChild<QLineEdit*>(name);
                    if (!e || !e->isVisibleTo(w) || !e->isEnabled() || e->isReadOnly()) return;
                    Statements run;
                    enterIn(e, QStringLiteral("7.31"));
                    if (run.wrote(731) && !declared(w, name, false))
                        faults << r.name + QStringLiteral(": ") + name + QStringLiteral(" books an amount");
                });
            }
    }
    closeEveryWindow();
    testing_support::clearResponses();
    rt::setDialogs(std::move(script));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    // The walk reached the windows that check cards.
    for (const char* cls : {"w_member_card_paymoney", "w_dj_oup", "w_member_login_out", "w_sales_pos", "w_out",
                            "w_member_card_states_lost", "w_member_card_password_stop_change"})
        EXPECT_TRUE(cardWindows.count(QString::fromLatin1(cls))) << cls;
}

namespace {

// How often a text is stored anywhere in the database: in any column of
// any table.
qint64 storedTimes(const QString& text)
{
    qint64 times = 0;
    rt::Transaction& t = rt::sqlca();
    QStringList tables;
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(t.handle(), "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    for (const QString& table : tables) {
        QStringList columns;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(t.handle(), QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table).toUtf8(), -1,
                           &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            columns << QStringLiteral("instr(CAST(\"%1\" AS TEXT), ?1) > 0")
                           .arg(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
        sqlite3_finalize(st);
        if (columns.isEmpty()) continue;
        const QByteArray sql =
            QStringLiteral("SELECT count(*) FROM \"%1\" WHERE %2").arg(table, columns.join(QStringLiteral(" OR "))).toUtf8();
        const QByteArray bound = text.toUtf8();
        sqlite3_prepare_v2(t.handle(), sql.constData(), -1, &st, nullptr);
        sqlite3_bind_text(st, 1, bound.constData(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) times += sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    return times;
}

} // namespace

// Every form that saves numbers or names: a card and a code read into each
// of its fields not declared to take them, then the person's 保存: nothing
// of what was read is stored.
TEST_F(EveryWindow, NothingReadIntoAFormIsStoredByItsSave)
{
    const auto command = [this](const char* cls) {
        return [this, cls]() -> rt::Window* {
            QString text;
            frame->menu()->forEach([&](shell::MenuItem* item) {
                if (item->windowName() == QLatin1String(cls)) text = item->text();
            });
            choose(frame, text);
            shell_testing::pump();
            return rt::findWindow(QString::fromLatin1(cls));
        };
    };
    const auto from = [this](const char* text, const char* opener, const char* button, const char* cls) {
        return [=, this] { return openedFrom(text, opener, button, cls); };
    };
    const struct {
        const char* name;
        std::function<rt::Window*()> open;
    } forms[] = {
        {"商品资料", command("w_goods_basic")},
        {"商品进货", from("商品进货单（Ｄ）", "w_goods_basic_login", "cb_1", "w_goods_basic_login_add")},
        {"商品退货", from("商品退货单（C）", "w_goods_basic_out", "cb_1", "w_goods_basic_out_add")},
        {"积分设置", command("w_card_jifen_setup")},
        {"提醒设置", command("w_b_tx_setup")},
        {"卡等级设置", command("w_card_level_weihu")},
        {"商品折扣设置", command("w_goods_sales_zhekou")},
        {"兑换商品设置", command("w_goods_basic_duihuan")},
        {"手牌设置", command("w_hand_shezhi_weihu")},
        {"会员资料", from("会员卡发卡（Ｐ）", "w_member_make_card_view", "cb_资料", "w_member_make_card")},
    };
    std::unique_ptr<rt::DialogService> script = rt::setDialogs(std::make_unique<AnswerNothing>());
    const QStringList reads{kLi, QStringLiteral("0101")};
    for (const auto& f : forms) {
        SCOPED_TRACE(f.name);
        closeEveryWindow();
        std::map<QString, qint64> before;
        for (const QString& code : reads) before[code] = storedTimes(code);
        QPointer<rt::Window> w = f.open();
        ASSERT_TRUE(w);
        int fields = 0;
        for (const Field& field : fieldsOf(w)) {
            if (!field.focus() || kit::takesReads(kit::declaredKind(QApplication::focusWidget()))) continue;
            ++fields;
            for (const QString& code : reads)
                if (field.focus()) read(code);
        }
        EXPECT_GT(fields, 0);
        QAbstractButton* save = nullptr;
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
            if (b->text().startsWith(QStringLiteral("保存")) && b->isVisible() && b->isEnabled()) save = b;
        ASSERT_TRUE(save);
        ASSERT_TRUE(activeWindow(w->window()));
        save->setFocus();
        testing_support::operatorAction(QStringLiteral("保存"), [save] { save->click(); });
        shell_testing::pump();
        for (const QString& code : reads) EXPECT_EQ(storedTimes(code), before[code]) << code.toStdString();
    }
    closeEveryWindow();
    rt::setDialogs(std::move(script));
}

// 商品库存查询's goods are picked by name: a code scanned there is refused,
// and leaving the field takes no goods from the list, the first row that a
// text no name begins with would make current included.
TEST_F(CardFields, AScanInTheStockReportsGoodsPickerTakesNoGoods)
{
    rt::Window* w = opened("商品库存查询（Ｊ）", "w_goods_basic_kucun_search");
    ASSERT_TRUE(w);
    QLineEdit* goods = edit(w, "sle_1");
    goods->setFocus();
    dialogs().expectBox(kit::kReadRefusedTitle,
                        kit::readRefusal(QStringLiteral("0101"), kit::route::Read::StoredGoods, kit::ReadsGo::Nowhere));
    read(QStringLiteral("0101"));
    dialogs().verify();
    EXPECT_EQ(goods->text(), "");
    person(QStringLiteral("\t"));
    EXPECT_EQ(goods->text(), "");
    EXPECT_EQ(Desks::grid(w)->RowCount(), 0);
}

namespace {

// Every box answered as AnswerNothing does, each one taking the keyboard as
// a real box does: its own window active while it is up, the window under
// it given the keyboard back only later (boxesClosed), by the window system.
class BoxesTakeTheKeyboard : public AnswerNothing {
public:
    int messageBox(const QString& title, const QString& text, rt::Icon icon, rt::Buttons buttons, int answer) override
    {
        auto* box = new QWidget(QApplication::activeWindow(), Qt::Dialog);
        shown_.emplace_back(box);
        box->show();
        QApplication::setActiveWindow(box);
        box->setFocus();
        shell_testing::pump();
        return AnswerNothing::messageBox(title, text, icon, buttons, answer);
    }
    void boxesClosed(QWidget* under)
    {
        // A box over a window that closed went with it.
        for (const QPointer<QWidget>& box : shown_) delete box.data();
        shown_.clear();
        QApplication::setActiveWindow(under);
        shell_testing::pump();
    }

private:
    std::vector<QPointer<QWidget>> shown_;
};

} // namespace

// Every field declared an amount or a card password in every window the
// walk reaches, refused by Enter and by the window's button that checks it
// (where it has one), an empty value among the refused: a box says why,
// the keyboard is back in the field with its whole text selected, and the
// next keys replace it. A declared field the table has no refusal for is a
// fault, so a new window cannot be missed.
TEST_F(EveryWindow, EveryRefusedAmountOrPasswordIsReplacedByTheNextKeys)
{
    auto answers = std::make_unique<BoxesTakeTheKeyboard>();
    BoxesTakeTheKeyboard* boxes = answers.get();
    std::unique_ptr<rt::DialogService> script = rt::setDialogs(std::move(answers));
    rt::setResponseHook([](rt::Window* w) { w->closeWindow(); });
    exec(QStringLiteral("INSERT INTO card_state (state_name) SELECT '启用' WHERE NOT EXISTS "
                        "(SELECT 1 FROM card_state WHERE state_name = '启用')"));
    // Typed by a person into the edit, Enter after.
    const auto typed = [](rt::Window* w, const char* name, const char* text) {
        QLineEdit* e = w->findChild<QLineEdit*>(QString::fromLatin1(name));
        if (e && e->isEnabled() && !e->isReadOnly()) enterIn(e, QString::fromUtf8(text));
    };
    // What a refusal needs before it: the steps before the field.
    using Setup = std::function<void(rt::Window*)>;
    const auto steps = [typed](std::vector<std::pair<const char*, const char*>> before) {
        return [typed, before](rt::Window* w) {
            for (const auto& [field, text] : before) typed(w, field, text);
        };
    };
    const Setup cardRead = steps({{"sle_1", "10000001"}});
    const Setup cash = [](rt::Window* w) { press(w, QStringLiteral("rb_2")); };
    const Setup card = [](rt::Window* w) { press(w, QStringLiteral("rb_1")); };
    // 商品外卖 for a walk-in, a line of goods on it: cash pays.
    const Setup walkIn = [](rt::Window* w) {
        press(w, QStringLiteral("rb_3"));
        press(w, QStringLiteral("cb_6"));
        ASSERT_TRUE(testing_support::activate(w));
        scan(QStringLiteral("0101"));
    };
    const Setup oldPassword = steps({{"sle_4", "10000001"}, {"sle_1", "123"}});
    const Setup newPassword = steps({{"sle_4", "10000001"}, {"sle_1", "123"}, {"sle_2", "456"}});
    // A new card with all that is required but the passwords.
    const Setup newCard = [](rt::Window* w) {
        rt::DataWindow* form = grid(w);
        form->SetItem(1, QStringLiteral("会员卡号"), QStringLiteral("10000011"));
        form->SetItem(1, QStringLiteral("会员姓名"), QStringLiteral("王五"));
        form->SetItem(1, QStringLiteral("卡类型"), QStringLiteral("储值卡"));
        form->SetItem(1, QStringLiteral("卡状态"), QStringLiteral("启用"));
    };
    const Setup differs = [newCard](rt::Window* w) {
        newCard(w);
        w->findChild<QLineEdit*>(QStringLiteral("sle_password"))->setText(QStringLiteral("123"));
    };
    struct Refused {
        const char* window; // its class
        const char* field;
        Setup setup;
        const char* refused;
        const char* title;  // of the refusal's box
        const char* button; // none: only Enter refuses it
        bool byEnter;
    };
    std::vector<Refused> table = {
        {"w_member_card_paymoney", "sle_2", cardRead, "-5", "注意", "cb_3", true},
        {"w_member_card_paymoney", "sle_2", cardRead, "", "注意", "cb_3", false},
        {"w_member_card_money_out", "sle_2", cardRead, "1.234", "注意", "cb_3", true},
        {"w_member_card_money_out", "sle_2", cardRead, "", "注意", "cb_3", false},
        {"w_member_card_money_sales", "sle_2", cardRead, "3O", "注意", "cb_3", true},
        {"w_member_card_money_sales", "sle_2", cardRead, "0", "注意", "cb_3", true},
        {"w_member_card_money_sales", "sle_2", cardRead, "", "注意", "cb_3", false},
        {"w_out_sk", "em_s_jine", cash, "0.5", "会员消费结帐", "cb_2", true},
        {"w_out_sk", "em_s_jine", cash, "-5", "会员消费结帐", "cb_2", true},
        {"w_out_sk", "sle_car_pass", card, "9", "会员消费结帐", "cb_2", false},
        {"w_member_password_check", "sle_2", nullptr, "9", "警告", "cb_1", true},
        {"w_member_password_check", "sle_2", nullptr, "", "警告", "cb_1", true},
        {"w_sales_pos", "sle_3", walkIn, "0.5", "商品销售", "cb_1", true},
        {"w_sales_pos", "sle_3", walkIn, "1.234", "商品销售", "cb_1", true},
        {"w_member_jinchangDxiaofei", "sle_3", walkIn, "0.5", "会员入场消费", "cb_1", true},
        {"w_member_jinchangDxiaofei", "sle_3", walkIn, "-5", "会员入场消费", "cb_1", true},
        // Left for 入场, the wrong password is refused as the keyboard leaves it.
        {"w_member_login_out", "sle_2", cardRead, "9", "警告", nullptr, true},
        {"w_member_login_out", "sle_2", cardRead, "", "提示", "cb_1", false},
        {"w_member_make_card_start", "sle_password", newCard, "", "提示", "cb_3", false},
        {"w_member_make_card_start", "sle_password_again", differs, "12", "提示", "cb_3", false},
        {"w_member_make_card", "sle_password_again", differs, "12", "提示", "cb_3", false},
    };
    // The card's state changes: its password, then 确定.
    // (A card taken back with money on it is asked about first.)
    const Setup noBalance = [this, cardRead](rt::Window* w) {
        exec(QStringLiteral("UPDATE member_card SET 卡余额 = 0"));
        cardRead(w);
    };
    for (const auto& [cls, setup] : {std::pair{"w_member_card_states_lost", cardRead},
                                     {"w_member_card_states_stop", cardRead},
                                     {"w_member_card_states_logoff", noBalance}})
        for (const char* refused : {"9", ""}) table.push_back({cls, "sle_2", setup, refused, "警告", "cb_3", true});
    // Declared, and never refused by itself.
    const std::pair<const char*, const char*> notRefused[] = {
        {"w_member_card_states_start", "sle_2"}, // enabling asks no password: not shown
        {"w_member_make_card", "sle_password"},  // optional; typed, its repetition is refused
    };
    // The card's password changed: the old one, then the new one twice;
    // the quiet one saves by its own name.
    for (const auto& [cls, save] : {std::pair{"w_member_card_password_stop_change", "cb_3"}, {"w_card_pass_mody", "cb_1"}}) {
        table.push_back({cls, "sle_1", steps({{"sle_4", "10000001"}}), "9", "警告", nullptr, true});
        table.push_back({cls, "sle_2", oldPassword, "", "提示", save, true});
        for (const char* refused : {"4", ""}) table.push_back({cls, "sle_3", newPassword, refused, "提示", save, true});
    }
    const auto same = [](const QString& cls, const char* listed) {
        return cls.compare(QLatin1String(listed), Qt::CaseInsensitive) == 0;
    };
    const auto listed = [&table, &notRefused, same](const QString& cls, const QString& field) {
        for (const Refused& r : table)
            if (same(cls, r.window) && field == QLatin1String(r.field)) return true;
        for (const auto& [window, name] : notRefused)
            if (same(cls, window) && field == QLatin1String(name)) return true;
        return false;
    };
    // The walk: each window's declared amounts and passwords.
    struct Found {
        size_t reach;
        QString window, field;
    };
    const std::vector<Reach> reaches = everyWindow();
    std::vector<Found> found;
    QStringList faults;
    std::set<QString> refusedSomewhere;
    for (size_t i = 0; i < reaches.size(); ++i) {
        closeEveryWindow();
        reaches[i].visit([&](rt::Window* w) {
            for (QLineEdit* e : w->findChildren<QLineEdit*>()) {
                const kit::FieldKind kind = kit::declaredKind(e);
                if (kind != kit::FieldKind::Amount && kind != kit::FieldKind::CardPassword) continue;
                found.push_back({i, w->className(), e->objectName()});
                if (!listed(w->className(), e->objectName()))
                    faults << reaches[i].name + QStringLiteral(": ") + e->objectName()
                            + QStringLiteral(" has no refusal in the table");
            }
        });
    }
    for (const Found& f : found)
        for (const Refused& r : table) {
            if (!same(f.window, r.window) || f.field != QLatin1String(r.field)) continue;
            refusedSomewhere.insert(QString::fromLatin1(r.window) + QLatin1Char('.') + f.field);
            for (const bool button : {false, true}) {
                if (button ? !r.button : !r.byEnter) continue;
                const QString at = reaches[f.reach].name + QLatin1Char(' ') + f.field + QStringLiteral(" “")
                    + QString::fromUtf8(r.refused)
                    + (button ? QStringLiteral("” ") + QString::fromLatin1(r.button) : QStringLiteral("” Enter"));
                SCOPED_TRACE(at.toStdString());
                closeEveryWindow();
                exec(QStringLiteral("UPDATE member_card SET 卡余额 = 100000"));
                // Nothing sold or booked by a refusal.
                const auto booked = [] {
                    return one(QStringLiteral("SELECT (SELECT count(*) FROM sale_line) || '/' || "
                                              "(SELECT count(*) FROM card_money) || '/' || "
                                              "(SELECT group_concat(卡余额) FROM member_card)"));
                };
                QString before;
                bool reached = false;
                reaches[f.reach].visit([&](rt::Window* w) {
                    if (w->className() != f.window) return;
                    if (r.setup) r.setup(w);
                    boxes->boxesClosed(w->window());
                    before = booked();
                    QLineEdit* field = w->findChild<QLineEdit*>(f.field);
                    ASSERT_TRUE(field && field->isVisible() && field->isEnabled());
                    ASSERT_TRUE(testing_support::activate(w));
                    reached = true;
                    field->setFocus();
                    field->clear();
                    person(QString::fromUtf8(r.refused));
                    boxes->boxes.clear();
                    if (button) {
                        // Clicked, as the mouse does: the button takes the keyboard.
                        control(w, QString::fromLatin1(r.button))->setFocus();
                        press(w, QString::fromLatin1(r.button));
                    } else {
                        person(QStringLiteral("\r"));
                    }
                    const QStringList said = boxes->boxes;
                    boxes->boxesClosed(w->window());
                    if (said.size() != 1 || !said[0].startsWith(QString::fromUtf8(r.title) + QStringLiteral("：")))
                        faults << at + QStringLiteral(": said ") + said.join(QStringLiteral(" / "));
                    if (QApplication::focusWidget() != field)
                        faults << at + QStringLiteral(": the keyboard is not back in it");
                    else if (field->text() != QString::fromUtf8(r.refused) || field->selectedText() != field->text())
                        faults << at + QStringLiteral(": holds “") + field->text() + QStringLiteral("”, “")
                                + field->selectedText() + QStringLiteral("” selected");
                    else {
                        person(QStringLiteral("7"));
                        if (field->text() != QLatin1String("7"))
                            faults << at + QStringLiteral(": the next key made “") + field->text() + QStringLiteral("”");
                    }
                });
                if (!reached) faults << at + QStringLiteral(": not reached");
                if (reached && booked() != before)
                    faults << at + QStringLiteral(": booked ") + before + QStringLiteral(" → ") + booked();
            }
        }
    closeEveryWindow();
    testing_support::clearResponses();
    rt::setDialogs(std::move(script));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    // Each row of the table is a field the walk found.
    for (const Refused& r : table)
        EXPECT_TRUE(refusedSomewhere.count(QString::fromLatin1(r.window) + QLatin1Char('.') + QString::fromLatin1(r.field)))
            << r.window << " " << r.field << " not found by the walk";
}
