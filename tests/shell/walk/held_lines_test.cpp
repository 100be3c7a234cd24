// What the desks hold for the operator: the lines entered for the member on
// screen are dropped or moved by the next card's look-up only when the
// operator says so; an amount that is a stored card's number is refused;
// a short amount received is refused by 结帐 as by Enter.
#include "desks_fixture.h"

#include "frontdesk/desk_lines.h"
#include "grid/kit/amount_refusals.h"
#include "grid/kit/scan_reader.h"

#include <QPushButton>

namespace {

using testing_support::runFor;

// Answers every question 否 and every other box OK, noting their texts.
class Answering : public rt::DialogService {
public:
    QStringList texts;
    int messageBox(const QString&, const QString& text, rt::Icon, rt::Buttons buttons, int) override
    {
        texts << text;
        return buttons == rt::Buttons::YesNo ? No : 1;
    }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&, QString*) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    QString choosePrinter(const QString&, const QStringList&, const QString&) override { return {}; }
};

class HeldLines : public MemberScans {
protected:
    void SetUp() override
    {
        MemberScans::SetUp();
        exec(QStringLiteral("UPDATE member_card SET 卡余额 = 100000"));
    }
    static bool consumption(const rt::Window* w) { return w->className() == QLatin1String("w_out"); }
    // The member the desk shows.
    static QString member(rt::Window* w)
    {
        return grid(w, "dw_2")->GetItemString(1, consumption(w) ? QStringLiteral("name") : QStringLiteral("会员姓名"));
    }
    // The lines with goods, "code:buyer" (the consumption's lines have no buyer of their own).
    static QStringList held(rt::Window* w)
    {
        QStringList out;
        rt::DataWindow* lines = grid(w);
        for (long row = 1; row <= lines->RowCount(); ++row)
            if (!lines->GetItemString(row, QStringLiteral("name")).isEmpty())
                out << lines->GetItemString(row, QStringLiteral("bianhao"))
                        + (consumption(w) ? QString() : QLatin1Char(':') + lines->GetItemString(row, QStringLiteral("b_1")));
        return out;
    }
    // The desk of d with a second line, 101 after 0101, the desk active.
    rt::Window* twoLines(const Desk& d)
    {
        rt::Window* w = d.open();
        if (!w) return nullptr;
        if (consumption(w))
            consume(w, QStringLiteral("101"), QStringLiteral("1"));
        else
            scan(QStringLiteral("101"));
        return testing_support::activate(w) ? w : nullptr;
    }
    void fresh()
    {
        closeAll();
        exec(QStringLiteral("DELETE FROM sale_line"));
        exec(QStringLiteral("DELETE FROM sale_header"));
        exec(QStringLiteral("UPDATE member_card SET 卡余额 = 100000"));
    }
    // Every window but the frame and the entry desk, which keeps the member
    // who entered for 入场购物.
    void closeAll()
    {
        for (rt::Window* open : rt::openWindows())
            if (open != frame && open->className() != QLatin1String("w_member_login_out")) {
                open->closeWithoutQuestion();
                open->closeWindow();
            }
        shell_testing::pump();
    }
    static QString lineCount() { return one(QStringLiteral("SELECT count(*) FROM sale_line")); }
};

} // namespace

TEST(HeldLinesRule, AskedOnlyWhenTheLookUpWouldDropOrMoveLinesOfAnotherCard)
{
    using frontdesk::CardLookUp;
    const struct {
        const char* card;
        int lines;
        const char* number;
        CardLookUp expected;
    } cases[] = {
        {"10000001", 2, "10000003", CardLookUp::Ask},
        {"10000001", 1, "1", CardLookUp::Ask},           // a typed number, whatever it is
        {"10000001", 0, "10000003", CardLookUp::AtOnce}, // only the empty line
        {"", 2, "10000003", CardLookUp::AtOnce},         // a walk-in's lines: the buyer shows a card
        {"10000001", 2, "10000001", CardLookUp::AtOnce}, // their own card again: they stay
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.card) + " " + std::to_string(c.lines) + " " + c.number);
        const frontdesk::HeldLines held{QString::fromLatin1(c.card), QStringLiteral("张三"), c.lines,
                                        rt::Money::fromFen(450)};
        EXPECT_EQ(frontdesk::cardLookUp(held, QString::fromLatin1(c.number)), c.expected);
    }
    const frontdesk::HeldLines held{QStringLiteral("10000001"), QStringLiteral("王五"), 2, rt::Money::fromFen(1700)};
    EXPECT_EQ(frontdesk::heldLinesQuestion(held, QStringLiteral("10000003"), frontdesk::HeldLinesGo::Dropped),
              "会员 王五（卡号 10000001）有 2 行商品尚未结帐，共 17.00 元。\n"
              "是：放弃这些商品，查询卡号 10000003；\n否：保留这些商品和卡号 10000001。");
    EXPECT_EQ(frontdesk::heldLinesQuestion(held, QStringLiteral("10000003"), frontdesk::HeldLinesGo::Moved),
              "会员 王五（卡号 10000001）有 2 行商品尚未结帐，共 17.00 元。\n"
              "是：把这些商品转到卡号 10000003，按该卡重新计价；\n否：保留这些商品和卡号 10000001。");
    // The amount as the lines' grid shows it, grouped.
    const frontdesk::HeldLines big{QStringLiteral("10000001"), QStringLiteral("王五"), 3, rt::Money::fromFen(246913578)};
    EXPECT_TRUE(frontdesk::heldLinesQuestion(big, QStringLiteral("10000003"), frontdesk::HeldLinesGo::Dropped)
                    .contains(QStringLiteral("共 2,469,135.78 元")));
}

// Card A and two lines at each desk, the keyboard on the lines or on 删除,
// or the next number typed: card B's look-up asks first. 否 keeps the
// lines, A on screen and in the card field, and the settlement books them
// on A; 是 drops them (会员消费) or moves them to B, re-priced, and B pays.
TEST_F(HeldLines, TheNextCardsLookUpAsksBeforeTheLinesGo)
{
    enum class Way { ReadOnLines, ReadOnDelete, Typed };
    for (const Desk& d : desks())
        for (const Way way : {Way::ReadOnLines, Way::ReadOnDelete, Way::Typed})
            for (const bool yes : {false, true}) {
                SCOPED_TRACE(std::string(d.name) + " way " + std::to_string(int(way)) + (yes ? " 是" : " 否"));
                fresh();
                rt::Window* w = twoLines(d);
                ASSERT_TRUE(w);
                const bool out = consumption(w);
                const QStringList before = held(w);
                ASSERT_EQ(before.size(), 2);
                dialogs().expectBoxPrefix(
                    w->windowTitle(), QStringLiteral("会员 张三（卡号 10000001）有 2 行商品尚未结帐，共 "), yes ? Yes : No);
                if (way == Way::Typed) {
                    keysInto(w, "sle_1", kLi);
                    shell_testing::pump();
                } else {
                    if (way == Way::ReadOnLines)
                        grid(w)->setFocus();
                    else
                        control<QPushButton>(w, out ? QStringLiteral("cb_delete") : QStringLiteral("cb_5"))->setFocus();
                    read(kLi);
                }
                dialogs().verify();
                if (!yes) {
                    EXPECT_EQ(held(w), before);
                    EXPECT_EQ(edit(w, "sle_1")->text(), kZhang);
                    EXPECT_EQ(member(w), "张三");
                    d.pay(w);
                    shell_testing::pump();
                    EXPECT_EQ(lineCount(), "2");
                    EXPECT_LT(balance(kZhang), 100000);
                    EXPECT_EQ(balance(kLi), 100000);
                    continue;
                }
                EXPECT_EQ(edit(w, "sle_1")->text(), kLi);
                EXPECT_EQ(member(w), "李四");
                if (out) {
                    EXPECT_TRUE(held(w).isEmpty());
                    continue;
                }
                EXPECT_EQ(held(w), (QStringList{QStringLiteral("0101:10000003"), QStringLiteral("101:10000003")}));
                payByCard(w, kLi);
                shell_testing::pump();
                EXPECT_EQ(lineCount(), "2");
                EXPECT_EQ(balance(kZhang), 100000);
                EXPECT_LT(balance(kLi), 100000);
            }
    closeAll();
}

// At the selling desks, 20 typed in 实收 and the next card read: after 否
// the keyboard is back in 实收 with the 20 selected, so the next keys
// replace it and never add to it.
TEST_F(HeldLines, AnAmountTheQuestionInterruptedIsReplacedByTheNextKeys)
{
    for (const Desk& d : desks()) {
        SCOPED_TRACE(d.name);
        fresh();
        rt::Window* w = twoLines(d);
        ASSERT_TRUE(w);
        if (consumption(w)) continue;
        QLineEdit* received = edit(w, "sle_3");
        received->setFocus();
        person(QStringLiteral("20"));
        dialogs().expectBoxPrefix(w->windowTitle(), QStringLiteral("会员 张三（卡号 10000001）有 2 行商品尚未结帐"), No);
        read(kLi);
        dialogs().verify();
        ASSERT_TRUE(testing_support::activate(w));
        EXPECT_EQ(w->focusWidget(), received);
        EXPECT_EQ(received->selectedText(), QStringLiteral("20"));
        person(QStringLiteral("30"));
        EXPECT_EQ(received->text(), QStringLiteral("30"));
    }
    closeAll();
}

// Card A and two lines at each desk, card B read and refused after 是
// (lost, disabled, unknown; expired where the desk refuses it at its
// look-up): the desk is as it was before the question, and reading A again
// keeps its lines, which A then pays.
TEST_F(HeldLines, ACardRefusedAfterYesLeavesTheDeskAsItWas)
{
    const struct {
        const char* name;
        const char* make; // what makes card B one the desks refuse
        const char* card;
        bool consumptionOnly;
    } refusals[] = {
        {"挂失", "UPDATE member_card SET 卡状态 = '挂失' WHERE 会员卡号 = '10000003'", "10000003", false},
        {"禁用", "UPDATE member_card SET 卡状态 = '禁用' WHERE 会员卡号 = '10000003'", "10000003", false},
        // No card has it: typed, since a reader's read of it is goods.
        {"不存在", "SELECT 1", "10000099", false},
        {"过期",
         "UPDATE member_card SET 卡类型 = '储值月卡', 截止日期 = datetime('now', 'localtime', '-1 day') "
         "WHERE 会员卡号 = '10000003'",
         "10000003", true},
    };
    exec(QStringLiteral("INSERT INTO card_type (type_name, card_kind, pay_kind) VALUES ('储值月卡', '记时', '储值卡')"));
    for (const Desk& d : desks())
        for (const auto& r : refusals) {
            SCOPED_TRACE(std::string(d.name) + " " + r.name);
            fresh();
            exec(QStringLiteral("UPDATE member_card SET 卡状态 = '启用', 卡类型 = '储值卡', 截止日期 = NULL"));
            rt::Window* w = twoLines(d);
            ASSERT_TRUE(w);
            if (r.consumptionOnly && !consumption(w)) continue;
            exec(QString::fromUtf8(r.make));
            const QStringList before = held(w);
            ASSERT_EQ(before.size(), 2);
            grid(w)->setFocus();
            dialogs().expectBoxPrefix(w->windowTitle(), QStringLiteral("会员 张三（卡号 10000001）有 2 行商品尚未结帐"),
                                      Yes);
            dialogs().expectBoxPrefix(consumption(w) ? w->windowTitle() : QStringLiteral("注意"), QString());
            if (QString::fromLatin1(r.card) == kLi)
                read(kLi);
            else
                keysInto(w, "sle_1", QString::fromLatin1(r.card));
            shell_testing::pump();
            dialogs().verify();
            EXPECT_EQ(held(w), before);
            EXPECT_EQ(edit(w, "sle_1")->text(), kZhang);
            EXPECT_EQ(member(w), "张三");
            // A's own card again: no question, the lines stay.
            read(kZhang);
            dialogs().verify();
            EXPECT_EQ(held(w), before);
            d.pay(w);
            shell_testing::pump();
            EXPECT_EQ(lineCount(), "2");
            EXPECT_LT(balance(kZhang), 100000);
        }
    closeAll();
}

// A quantity below zero typed on a line, then the next member's card read
// and 否: the line shows its last good quantity, the keyboard is back in
// the cell, and 结帐 pays the line as it was.
TEST_F(HeldLines, ARefusedQuantityIsNotTheLinesAfterAQuestion)
{
    for (const Desk& d : desks()) {
        SCOPED_TRACE(d.name);
        fresh();
        rt::Window* w = twoLines(d);
        ASSERT_TRUE(w);
        rt::DataWindow* lines = grid(w);
        const long row = 1;
        const QString good = lines->GetItemString(row, QStringLiteral("shu"));
        const QString amount = lines->GetItemString(row, QStringLiteral("jine"));
        lines->SetRow(row);
        lines->SetColumn(QStringLiteral("shu"));
        lines->setFocus();
        person(QStringLiteral("-1"));
        {
            // The keyboard leaving the cell for the read's card field refuses
            // the quantity on the way; where the read leaves it in the cell,
            // the question alone comes.
            auto answering = std::make_unique<Answering>();
            const Answering* boxes = answering.get();
            auto scripted = rt::setDialogs(std::move(answering));
            read(kLi);
            const QStringList texts = boxes->texts;
            rt::setDialogs(std::move(scripted));
            const QString refusal = club::typedQuantityRefusal(QStringLiteral("-1"), club::AmountSign::NotNegative);
            EXPECT_EQ(texts.filter(QStringLiteral("有 2 行商品尚未结帐")).size(), 1) << texts.join('|').toStdString();
            EXPECT_EQ(texts.size() - texts.count(refusal), 1) << texts.join('|').toStdString();
        }
        EXPECT_EQ(edit(w, "sle_1")->text(), kZhang);
        EXPECT_EQ(lines->GetText(), good);
        EXPECT_EQ(lines->GetItemString(row, QStringLiteral("jine")), amount);
        auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(cell && lines->isAncestorOf(cell));
        EXPECT_EQ(lines->GetRow(), row);
        EXPECT_EQ(lines->GetColumnName(), QStringLiteral("shu"));
        EXPECT_EQ(cell->text(), good);
        EXPECT_EQ(cell->selectedText(), good);
        d.pay(w);
        shell_testing::pump();
        EXPECT_EQ(lineCount(), "2");
    }
    closeAll();
}

// A member's sale paid by the card: an amount typed in 实收 below the due
// is no cash and refuses nothing, by Enter or by 结帐; the card pays the due.
TEST_F(HeldLines, AnAmountReceivedIsCheckedOnlyWhenCashPays)
{
    for (const Desk& d : desks()) {
        rt::Window* w = d.open();
        ASSERT_TRUE(w);
        if (consumption(w)) continue; // its payment asks for cash or card itself
        SCOPED_TRACE(d.name);
        fresh();
        w = twoLines(d);
        ASSERT_TRUE(w);
        ASSERT_TRUE(radio(w, "rb_2")->isChecked());
        const QString due = edit(w, "sle_2")->text();
        ASSERT_GT(due.toDouble(), 1.0);
        QLineEdit* received = edit(w, "sle_3");
        received->setFocus();
        person(QStringLiteral("1\r"));
        dialogs().verify();
        d.pay(w);
        dialogs().verify();
        EXPECT_EQ(lineCount(), "2");
        EXPECT_EQ(balance(kZhang), 100000 - qRound(due.toDouble() * 100));
    }
    closeAll();
}

// No line held for another card: the look-up goes on at once, no box.
TEST_F(HeldLines, WithNoLinesOfAnotherCardTheLookUpGoesOnAtOnce)
{
    // 会员消费 with only its empty line.
    rt::Window* out = openConsumption(kZhang);
    ASSERT_TRUE(out && testing_support::activate(out));
    grid(out)->setFocus();
    read(kLi);
    EXPECT_EQ(member(out), "李四");
    // Its own card read again over its lines: they stay.
    read(kZhang);
    consume(out, QStringLiteral("0101"), QStringLiteral("1"));
    ASSERT_TRUE(testing_support::activate(out));
    grid(out)->setFocus();
    read(kZhang);
    EXPECT_EQ(held(out), QStringList{QStringLiteral("0101")});
    closeAll();

    // 商品外卖, a card checked and nothing sold.
    rt::Window* sale = openSale();
    ASSERT_TRUE(sale);
    keysInto(sale, "sle_1", kZhang);
    read(kLi);
    EXPECT_EQ(member(sale), "李四");
    closeAll();

    // A walk-in's lines, the buyer showing a card to pay: priced for it.
    sale = walkInSale();
    ASSERT_TRUE(sale);
    scan(QStringLiteral("0101"));
    press(sale, QStringLiteral("rb_4"));
    ASSERT_TRUE(testing_support::activate(sale));
    grid(sale)->setFocus();
    read(kLi);
    EXPECT_EQ(edit(sale, "sle_1")->text(), kLi);
    EXPECT_EQ(held(sale), QStringList{QStringLiteral("0101:10000003")});
    closeAll();
}

// The next member's card read while 会员消费's payment is up, then 取消:
// the question comes before any line goes.
TEST_F(HeldLines, ACardReadDuringThePaymentAsksOnceThePaymentIsCancelled)
{
    rt::Window* out = twoLines(desks()[2]);
    ASSERT_TRUE(out);
    const QStringList before = held(out);
    bool paid = false;
    onResponse([&paid](rt::Window* pay) {
        paid = true;
        ASSERT_TRUE(testing_support::activate(pay));
        read(kLi);
        press(pay, QStringLiteral("cb_1"));
    });
    dialogs().expectBoxPrefix(out->windowTitle(), QStringLiteral("会员 张三（卡号 10000001）有 2 行商品尚未结帐"), No);
    press(out, QStringLiteral("cb_2"));
    runFor(kit::kScanHoldMs + 20);
    shell_testing::pump();
    dialogs().verify();
    EXPECT_TRUE(paid);
    EXPECT_EQ(held(out), before);
    EXPECT_EQ(edit(out, "sle_1")->text(), kZhang);
    EXPECT_EQ(member(out), "张三");
    closeAll();
}

// A stored card's number typed into an amount at a person's pace and Enter
// is refused, nothing booked; 30 typed then books 30.00.
TEST_F(HeldLines, AStoredCardsNumberIsNoAmount)
{
    // Worded for what the money is: taken in, or paid out by the club.
    const struct {
        const char* command;
        const char* className;
        int sign;
        kit::AmountUse use;
        std::function<void()> booked;
    } windows[] = {
        {"会员卡存钱（Ｑ）", "w_member_card_paymoney", 1, kit::AmountUse::Received,
         [this] { dialogs().expectReceiptQuestion(QStringLiteral("存款成功"), false); }},
        {"会员卡取钱（Ｒ）", "w_member_card_money_out", -1, kit::AmountUse::Withdrawn,
         [this] { dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("取款成功")); }},
        {"会员卡返点（S）", "w_member_card_money_sales", 1, kit::AmountUse::Rebated,
         [this] { dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("赠送成功")); }},
    };
    EXPECT_FALSE(kit::cardNumberAsAmountRefusal(kLi, kit::AmountUse::Rebated).contains(QStringLiteral("收")));
    EXPECT_FALSE(kit::cardNumberAsAmountRefusal(kLi, kit::AmountUse::Withdrawn).contains(QStringLiteral("收")));
    for (const auto& m : windows) {
        SCOPED_TRACE(m.className);
        fresh();
        rt::Window* w = command(QString::fromUtf8(m.command), QString::fromLatin1(m.className));
        ASSERT_TRUE(w && testing_support::activate(w));
        read(kZhang);
        QLineEdit* amount = edit(w, "sle_2");
        ASSERT_EQ(QApplication::focusWidget(), amount);
        dialogs().expectBox(QStringLiteral("注意"), kit::cardNumberAsAmountRefusal(kLi, m.use));
        person(kLi + QLatin1Char('\r'));
        dialogs().verify();
        EXPECT_EQ(balance(kZhang), 100000);
        EXPECT_EQ(balance(kLi), 100000);
        EXPECT_EQ(QApplication::focusWidget(), amount);
        EXPECT_EQ(amount->selectedText(), kLi);
        m.booked();
        person(QStringLiteral("30\r"));
        dialogs().verify();
        EXPECT_EQ(balance(kZhang), 100000 + m.sign * 3000);
        EXPECT_EQ(balance(kLi), 100000);
    }
    closeAll();
}

// 实收 at 会员消费结帐 and at the counter sales: a stored card's number is
// refused by Enter and by 结帐, nothing booked; 30 then settles.
TEST_F(HeldLines, AStoredCardsNumberIsNoAmountReceived)
{
    for (const Desk& d : desks())
        for (const bool button : {false, true}) {
            SCOPED_TRACE(std::string(d.name) + (button ? " 结帐" : " Enter"));
            fresh();
            rt::Window* w = d.open();
            ASSERT_TRUE(w);
            const QString refusal = kit::cardNumberAsAmountRefusal(kLi);
            if (consumption(w)) {
                onResponse([&, button](rt::Window* pay) {
                    ASSERT_TRUE(testing_support::activate(pay));
                    press(pay, QStringLiteral("rb_2")); // cash
                    QLineEdit* received = edit(pay, "em_s_jine");
                    received->setFocus();
                    dialogs().expectBox(pay->windowTitle(), refusal);
                    person(kLi + (button ? QString() : QStringLiteral("\r")));
                    if (button) press(pay, QStringLiteral("cb_2"));
                    dialogs().verify();
                    EXPECT_FALSE(pay->isClosed());
                    EXPECT_EQ(pay->focusWidget(), received);
                    EXPECT_EQ(received->selectedText(), kLi);
                    person(QStringLiteral("30\r"));
                    press(pay, QStringLiteral("cb_2"));
                });
                press(w, QStringLiteral("cb_2"));
                EXPECT_EQ(lineCount(), "1");
                continue;
            }
            ASSERT_TRUE(testing_support::activate(w));
            QLineEdit* received = edit(w, "sle_3");
            received->setFocus();
            dialogs().expectBox(w->windowTitle(), refusal);
            person(kLi + (button ? QString() : QStringLiteral("\r")));
            if (button) press(w, QStringLiteral("cb_1"));
            dialogs().verify();
            EXPECT_EQ(lineCount(), "0");
            EXPECT_EQ(w->focusWidget(), received);
            EXPECT_EQ(received->selectedText(), kLi);
            person(QStringLiteral("30\r"));
            EXPECT_TRUE(edit(w, "sle_4")->text().isEmpty()); // the card pays: no change
            d.pay(w);
            EXPECT_EQ(lineCount(), "1");
        }
    closeAll();
}

// 商品外卖, a walk-in: 27.00 due, 10 in 实收 and 结帐 is refused as Enter
// refuses it, nothing booked, the 10 selected; 30 books 27.00 with 3.00
// change. Nothing typed in 实收 settles.
TEST_F(HeldLines, AShortAmountReceivedIsRefusedByTheCheckOut)
{
    for (const bool typed : {true, false}) {
        SCOPED_TRACE(typed ? "typed" : "none");
        fresh();
        rt::Window* sale = walkInSale();
        ASSERT_TRUE(sale);
        // 2 × 8.50, 2 × 3.50 and 3 × 1.00, a line each.
        for (const char* code : {"1010", "1010", "101", "101", "0101", "0101", "0101"}) scan(QString::fromLatin1(code));
        ASSERT_EQ(edit(sale, "sle_2")->text(), "27.00");
        ASSERT_TRUE(testing_support::activate(sale));
        QLineEdit* received = edit(sale, "sle_3");
        if (typed) {
            received->setFocus();
            person(QStringLiteral("10"));
            dialogs().expectBox(sale->windowTitle(), club::kShortPayment);
            press(sale, QStringLiteral("cb_1"));
            dialogs().verify();
            EXPECT_EQ(lineCount(), "0");
            EXPECT_EQ(sale->focusWidget(), received);
            EXPECT_EQ(received->selectedText(), "10");
            person(QStringLiteral("30\r"));
            EXPECT_EQ(edit(sale, "sle_4")->text(), "3.00");
        }
        dialogs().expectReceiptQuestion(QStringLiteral("消费成功"), false);
        press(sale, QStringLiteral("cb_1"));
        EXPECT_EQ(one(QStringLiteral("SELECT count(*) || ',' || sum(jine) FROM sale_line")), "7,2700");
    }
    closeAll();
}

// 会员卡发卡: a card saved with the keyboard in 确认卡密码, the next new
// card read: the fresh form holds it in 会员卡号, no box; saved, both exist.
TEST_F(HeldLines, TheNextNewCardIsReadIntoTheFormTheSaveLeft)
{
    exec(QStringLiteral("INSERT INTO card_state (state_name) SELECT '启用' WHERE NOT EXISTS "
                        "(SELECT 1 FROM card_state WHERE state_name = '启用')"));
    rt::Window* list = command(QStringLiteral("会员卡发卡（Ｐ）"), QStringLiteral("w_member_make_card_view"));
    ASSERT_TRUE(list);
    press(list, QStringLiteral("cb_1"));
    shell_testing::pump();
    rt::Window* form = rt::findWindow(QStringLiteral("w_member_make_card_start"));
    ASSERT_TRUE(form && testing_support::activate(form));
    rt::DataWindow* card = grid(form);
    for (const QString& no : {QStringLiteral("10000011"), QStringLiteral("10000012")}) {
        SCOPED_TRACE(no.toStdString());
        // Where the form (at open, after a save) left the keyboard.
        ASSERT_TRUE(focusIn(form, "dw_1"));
        ASSERT_EQ(card->GetColumnName(), QStringLiteral("会员卡号"));
        read(no);
        dialogs().verify();
        ASSERT_EQ(card->GetItemString(1, QStringLiteral("会员卡号")), no);
        card->SetItem(1, QStringLiteral("会员姓名"), QStringLiteral("王五"));
        card->SetItem(1, QStringLiteral("卡类型"), QStringLiteral("储值卡"));
        card->SetItem(1, QStringLiteral("卡状态"), QStringLiteral("启用"));
        edit(form, "sle_password")->setFocus();
        person(QStringLiteral("123\t123"));
        ASSERT_EQ(QApplication::focusWidget(), edit(form, "sle_password_again"));
        dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
        press(form, QStringLiteral("cb_3"));
        dialogs().verify();
    }
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(会员卡号) FROM (SELECT 会员卡号 FROM member_card WHERE 会员卡号 "
                                 "LIKE '1000001_' ORDER BY 1)")),
              "10000011,10000012");
    closeAll();
}

// A quantity below zero typed on a line, refused by its Enter and by the
// desk's 结帐: one box, no payment, the keyboard back in the quantity with
// the text selected; the next keys replace it.
TEST_F(HeldLines, ARefusedQuantityIsReplacedByTheNextKeysWhateverRefusedIt)
{
    for (const Desk& d : desks())
        for (const bool button : {false, true}) {
            SCOPED_TRACE(std::string(d.name) + (button ? " 结帐" : " Enter"));
            fresh();
            rt::Window* w = d.open();
            ASSERT_TRUE(w && testing_support::activate(w));
            rt::DataWindow* lines = grid(w);
            lines->SetRow(1);
            lines->SetColumn(QStringLiteral("shu"));
            lines->setFocus();
            person(QStringLiteral("-1"));
            bool paid = false;
            onResponse([&paid](rt::Window* r) {
                paid = true;
                r->closeWindow();
            });
            dialogs().expectBox(club::kRangeTitle,
                                club::typedQuantityRefusal(QStringLiteral("-1"), club::AmountSign::NotNegative));
            if (button) {
                press(w, consumption(w) ? QStringLiteral("cb_2") : QStringLiteral("cb_1"));
            } else {
                person(QStringLiteral("\r"));
            }
            shell_testing::pump();
            dialogs().verify();
            testing_support::clearResponses();
            EXPECT_FALSE(paid);
            auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_TRUE(cell && lines->isAncestorOf(cell));
            EXPECT_EQ(cell->selectedText(), "-1");
            person(QStringLiteral("2"));
            EXPECT_EQ(cell->text(), "2");
            EXPECT_EQ(lineCount(), "0");
        }
    closeAll();
}
