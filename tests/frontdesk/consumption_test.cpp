// The consumption check-out's windows and its receipt, over the club's
// settlement (tests/club/consumption_test.cpp).
#include "frontdesk_fixture.h"

#include "club/consumption_fixture.h"

#include "frontdesk/w_find_cp.h"

#include "cards/cards.h"

#include "club/amounts.h"
#include "club/consumption.h"
#include "club/consumption_refusals.h"
#include "club/desk_refusals.h"
#include "club/discount.h"
#include "frontdesk/consumption_receipt.h"
#include "frontdesk/unpaid_lines.h"
#include "runtime/dw/printjob.h"
#include "runtime/dw/printpreview.h"
#include "runtime/core/globals.h"
#include "frontdesk/w_out_ls.h"
#include "runtime/dw/datawindow.h"
#include "runtime/object.h"
#include "runtime/profile.h"
#include "runtime/core/record_id.h"
#include "runtime/units.h"
#include "runtime/window.h"
#include "support/grid.h"
#include "support/ui.h"
#include "support/write_stop.h"

#include <QCoreApplication>
#include <QLabel>
#include <QApplication>
#include <QKeyEvent>
#include <QTabWidget>

#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QStringEncoder>
#include <gtest/gtest.h>
#include <sqlite3.h>

using rt::Money;

namespace {

// Sixty characters, Chinese and Latin mixed, no run of them repeated.
QString sixty(int from)
{
    QString s;
    for (int i = 0; i < 60; ++i) s += i % 4 == 3 ? QChar(u'a' + (from + i) % 26) : QChar(0x4E00 + from + i);
    return s;
}

using ConsumptionDesk = frontdesk_testing::FrontdeskOn<club_testing::ConsumptionTest>;

// The card form offers the levels of the level table; the level chosen
// there gives its discount at the check-out.
TEST_F(ConsumptionDesk, ALevelSetInTheCardFormDiscountsTheCheckOut)
{
    cards::registerCards(rt::classes());
    addPayCard(QStringLiteral("00000001"), QStringLiteral("储值次卡"), 10000, QString());
    exec(QStringLiteral("UPDATE member_card SET car_jb = NULL"));
    rt::Window* w = rt::openWindow(QStringLiteral("w_member_make_card_start"), QStringLiteral("00000001"));
    ASSERT_TRUE(w);
    auto* form = testing_support::control<rt::DataWindow>(w, QStringLiteral("dw_1"));
    rt::DataCore* levels = form->GetChild(QStringLiteral("car_jb"));
    ASSERT_TRUE(levels);
    EXPECT_EQ(levels->RowCount(), 2);
    ASSERT_EQ(form->SetItem(1, QStringLiteral("car_jb"), QStringLiteral("L85")), 1);
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    testing_support::press(w, QStringLiteral("cb_3"));
    w->closeWindow();

    const club::CardLookupResult found = club::lookUpCheckoutCard(QStringLiteral("00000001"), QDate(2026, 12, 17));
    ASSERT_EQ(found.outcome, club::CardLookup::Found);
    EXPECT_EQ(found.card.levelDiscount, club::Discount{8500});
    const club::SettleResult r =
        club::settleConsumption(request(QStringLiteral("00000001"), club::PayMode::Card, QStringLiteral("123")));
    ASSERT_EQ(r.outcome, club::Settle::Settled) << r.error.toStdString();
    EXPECT_EQ(r.figures.due.fen(), 2957); // 34.79 at 85%
    EXPECT_EQ(col("卡余额", QStringLiteral("00000001")), 10000 - 2957);
}

TEST_F(ConsumptionDesk, TheReceiptPrintsTheHeadingsLinesAndAmounts)
{
    exec(QStringLiteral("UPDATE receipt_print_setting SET title_1 = '健身俱乐部', title_2 = '''欢迎''光临'"));
    addPayCard(QStringLiteral("70000001"), QStringLiteral("储值卡"), 10000);
    const club::SettleResult paid =
        club::settleConsumption(request(QStringLiteral("70000001"), club::PayMode::Card, QStringLiteral("123")));
    ASSERT_EQ(paid.outcome, club::Settle::Settled);
    ASSERT_EQ(rt::SetProfileString("setup.ini", "printer", "receipt_file", "receipt.prn"), 1);

    // The reprint's texts: the stored plain amounts and the stored date.
    const std::optional<frontdesk::ReceiptTexts> stored = frontdesk::storedReceiptTexts(paid.consumptionId);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->cardNo, "70000001");
    EXPECT_EQ(stored->discount, "5.22");
    EXPECT_EQ(stored->due, "29.57");
    EXPECT_EQ(stored->date, "2026/12/17");
    EXPECT_FALSE(frontdesk::storedReceiptTexts(QStringLiteral("nothing")));

    QString why;
    ASSERT_TRUE(frontdesk::printReceipt(paid.consumptionId, *stored, &why)) << why.toStdString();
    QFile f(path(QStringLiteral("receipt.prn")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QStringDecoder("GB18030").decode(f.readAll());
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    // The time the payment's id was claimed at, when that was on the stored
    // day, and the cashier stored with the lines.
    const QDateTime booked = rt::recordIdTime(paid.consumptionId);
    ASSERT_TRUE(booked.isValid());
    const QString day = QStringLiteral("日期：2026/12/17")
        + (booked.date() == QDate(2026, 12, 17) ? booked.time().toString(QStringLiteral(" HH:mm:ss")) : QString());
    // Blank headings print no line.
    const QStringList expected{"健身俱乐部", "'欢迎'光临", "卡号：70000001", day, "收银员：clerk",
                               // 32 cells: a Chinese character takes two.
                               "商品" + QString(13, ' ') + "数量" + QString(7, ' ') + "金额",
                               "毛巾" + QString(16, ' ') + "2" + QString(6, ' ') + "24.80",
                               "矿泉水" + QString(14, ' ') + "3" + QString(7, ' ') + "9.99", "优惠金额：5.22  元",
                               "实收金额：29.57  元", ""};
    EXPECT_EQ(lines, expected) << text.toStdString();
}

TEST_F(ConsumptionDesk, TheReceiptSwitchIsTheHeadingsColumn)
{
    EXPECT_FALSE(frontdesk::receiptSwitchOn());
    exec(QStringLiteral("UPDATE receipt_print_setting SET receipt_switch = 't'"));
    EXPECT_TRUE(frontdesk::receiptSwitchOn());
    // No heading record: no receipt.
    exec(QStringLiteral("DELETE FROM receipt_print_setting"));
    EXPECT_FALSE(frontdesk::receiptSwitchOn());
}

} // namespace

namespace {

using testing_support::press;
using testing_support::pressEnter;
using testing_support::textOf;
using testing_support::type;

class ConsumptionWindows : public ConsumptionDesk {
protected:
    rt::DataWindow* grid(QWidget* w, const char* name)
    {
        return testing_support::control<rt::DataWindow>(w, QString::fromLatin1(name));
    }
    // A goods code typed into the current line and Enter.
    void enterCode(rt::Window* w, const QString& code)
    {
        rt::DataWindow* lines = grid(w, "dw_1");
        lines->SetItem(lines->GetRow(), QStringLiteral("bianhao"), code);
        testing_support::operatorAction(QStringLiteral("goods code"), [w] { rt::triggerEvent(w, "enterGoodsCode"); });
    }
    // An edit of a line as the operator types it, the amounts following.
    void edit(rt::Window* w, long row, const char* column, const char* text)
    {
        rt::DataWindow* lines = grid(w, "dw_1");
        lines->applyText(row, lines->columnNumber(QString::fromLatin1(column)), QString::fromUtf8(text));
        QCoreApplication::processEvents();
    }
    // The lines of the receipt file, taken away for the next one.
    QStringList printedReceipt()
    {
        QFile f(path(QStringLiteral("receipt.prn")));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QStringDecoder("GB18030").decode(f.readAll());
        f.close();
        QFile::remove(path(QStringLiteral("receipt.prn")));
        QStringList receipt = text.split(QStringLiteral("\r\n"));
        if (!receipt.isEmpty() && receipt.last().isEmpty()) receipt.removeLast();
        return receipt;
    }
    // A discount card of 5.00 buys three of goods B (9.99, 8.49 at 85 %) and
    // hands over 20.00 in cash; the check-out window, left open.
    rt::Window* threeBPaidInCash(const QString& cardNo)
    {
        addPayCard(cardNo, QStringLiteral("折扣次卡"), 500);
        rt::Window* w = rt::openWindow(QStringLiteral("w_out"));
        if (!w) return nullptr;
        type(w, QStringLiteral("sle_1"), cardNo);
        pressEnter(w, QStringLiteral("sle_1"));
        enterCode(w, QStringLiteral("B"));
        edit(w, 1, "shu", "3");
        testing_support::onResponse([](rt::Window* pay) {
            type(pay, QStringLiteral("em_s_jine"), QStringLiteral("20"));
            press(pay, QStringLiteral("cb_2"));
        });
        press(w, QStringLiteral("cb_2"));
        return w;
    }
};

TEST_F(ConsumptionWindows, AConsumptionIsEnteredPaidAndPrintedAgain)
{
    addPayCard(QStringLiteral("80000001"), QStringLiteral("储值卡"), 10000);
    rt::Window* w = rt::openWindow(QStringLiteral("w_out"));
    ASSERT_TRUE(w);
    rt::DataWindow* lines = grid(w, "dw_1");

    type(w, QStringLiteral("sle_1"), QStringLiteral("89999999"));
    dialogs().expectBox(QStringLiteral("会员消费"), QStringLiteral("无该卡信息 ..."));
    pressEnter(w, QStringLiteral("sle_1"));
    EXPECT_EQ(lines->RowCount(), 0);

    type(w, QStringLiteral("sle_1"), QStringLiteral("80000001"));
    pressEnter(w, QStringLiteral("sle_1"));
    ASSERT_EQ(grid(w, "dw_2")->RowCount(), 1);
    ASSERT_EQ(lines->RowCount(), 1);

    dialogs().expectBox(QStringLiteral("会员消费"), QStringLiteral("找不到该产品信息 ..."));
    enterCode(w, QStringLiteral("ZZ"));
    EXPECT_EQ(lines->RowCount(), 1);
    enterCode(w, QStringLiteral("A"));
    ASSERT_EQ(lines->RowCount(), 2);
    EXPECT_EQ(lines->GetItemString(1, QStringLiteral("name")), "毛巾");
    EXPECT_EQ(lines->GetItemDecimal(1, QStringLiteral("zk")), Money::fromFen(8000)); // 80 percent
    edit(w, 1, "shu", "2");
    EXPECT_EQ(lines->GetItemDecimal(1, QStringLiteral("jine")), Money::fromFen(2480));
    EXPECT_EQ(lines->GetItemDecimal(1, QStringLiteral("zk_jine")), Money::fromFen(1240));
    edit(w, 1, "zk", "120"); // not a discount: the full price
    EXPECT_EQ(lines->GetItemDecimal(1, QStringLiteral("zk")), Money::fromFen(10000));
    EXPECT_EQ(lines->GetItemDecimal(1, QStringLiteral("jine")), Money::fromFen(3100));
    // Enter on the clear button starts a line after the current one; it clears nothing.
    lines->SetRow(1);
    pressEnter(w, QStringLiteral("cb_del"));
    ASSERT_EQ(lines->RowCount(), 3);
    EXPECT_EQ(lines->GetRow(), 3);
    lines->SetRow(2);
    enterCode(w, QStringLiteral("B"));
    edit(w, 2, "shu", "3");
    ASSERT_EQ(lines->RowCount(), 4); // empty lines count nothing

    // 31.00 + 9.99 at the gold level's 85%: 34.84 due, 6.15 off.
    testing_support::onResponse([this](rt::Window* pay) {
        EXPECT_EQ(textOf(pay, QStringLiteral("em_y_jine")), "34.84");
        EXPECT_EQ(textOf(pay, QStringLiteral("st_yf")), "6.15");
        type(pay, QStringLiteral("sle_car_pass"), QStringLiteral("12"));
        dialogs().expectBox(QStringLiteral("会员消费结帐"), QStringLiteral("卡类型为：储值卡，请录入卡密码 ..."));
        press(pay, QStringLiteral("cb_2"));
        type(pay, QStringLiteral("sle_car_pass"), QStringLiteral("123"));
        press(pay, QStringLiteral("cb_2"));
        // Pressed again before the window is gone: paid once only.
        dialogs().expectBox(QStringLiteral("会员消费结帐"), QStringLiteral("该消费已经结帐，不能重复收款 ..."));
        press(pay, QStringLiteral("cb_2"));
    });
    press(w, QStringLiteral("cb_2"));
    EXPECT_EQ(lines->RowCount(), 0);
    EXPECT_EQ(grid(w, "dw_2")->RowCount(), 0);
    EXPECT_EQ(col("卡余额", QStringLiteral("80000001")), 10000 - 3484);
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) || '|' || jine || '|' || zk_jine || '|' || length(id) FROM sale_header")),
              "1|3484|615|14");
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM sale_line WHERE id_2 = (SELECT id FROM sale_header)")), "2");

    // Nothing left to pay once it is paid.
    dialogs().expectBox(QStringLiteral("会员消费"), QStringLiteral("暂无会员信息，请刷会员卡 ..."));
    press(w, QStringLiteral("cb_2"));

    // The card's month, and today's receipts printed again.
    press(w, QStringLiteral("cb_3"));
    rt::Window* month = rt::findWindow(QStringLiteral("w_out_ls"));
    ASSERT_TRUE(month);
    EXPECT_EQ(textOf(month, QStringLiteral("st_title")), "80000001当月的消费记录");
    EXPECT_EQ(grid(month, "dw_1")->RowCount(), 1);

    ASSERT_EQ(rt::SetProfileString("setup.ini", "printer", "receipt_file", "receipt.prn"), 1);
    press(w, QStringLiteral("cb_print"));
    rt::Window* reprint = rt::findWindow(QStringLiteral("w_print_brow"));
    ASSERT_TRUE(reprint);
    ASSERT_EQ(grid(reprint, "dw_1")->RowCount(), 1);
    rt::triggerEvent(reprint, "fill", {1});
    EXPECT_EQ(grid(reprint, "dw_2")->Describe(QStringLiteral("t_10.text")), "34.84  元");
    EXPECT_EQ(grid(reprint, "dw_2")->Describe(QStringLiteral("t_7.text")), "80000001");
    // The pane shows the receipt as it prints, from its left edge on.
    rt::dw::PrintPreview* shown = grid(reprint, "dw_2")->printPreview();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->horizontalScrollPosition(),
              grid(reprint, "dw_2")->Describe(QStringLiteral("DataWindow.Print.Margin.Left")).toInt());
    press(reprint, QStringLiteral("cb_save"));
    QFile f(path(QStringLiteral("receipt.prn")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString printed = QStringDecoder("GB18030").decode(f.readAll());
    EXPECT_TRUE(printed.contains(QStringLiteral("实收金额：34.84  元"))) << printed.toStdString();
}

TEST_F(ConsumptionWindows, APasswordlessStoredValueCardIsAskedForItsPassword)
{
    addPayCard(QStringLiteral("80000003"), QStringLiteral("储值卡"), 10000);
    exec(QStringLiteral("UPDATE member_card SET card_password = NULL WHERE 会员卡号 = '80000003'"));
    rt::Window* w = rt::openWindow(QStringLiteral("w_out"));
    ASSERT_TRUE(w);
    type(w, QStringLiteral("sle_1"), QStringLiteral("80000003"));
    pressEnter(w, QStringLiteral("sle_1"));
    enterCode(w, QStringLiteral("B"));
    edit(w, 1, "shu", "3");
    testing_support::onResponse([this](rt::Window* pay) {
        for (const char* typed : {"", "123"}) {
            type(pay, QStringLiteral("sle_car_pass"), QString::fromUtf8(typed));
            dialogs().expectBox(QStringLiteral("会员消费结帐"), QStringLiteral("卡类型为：储值卡，请录入卡密码 ..."));
            press(pay, QStringLiteral("cb_2"));
        }
        press(pay, QStringLiteral("cb_1"));
    });
    press(w, QStringLiteral("cb_2"));
    EXPECT_EQ(col("卡余额", QStringLiteral("80000003")), 10000);
    EXPECT_EQ(rows("sale_header"), 0);
}

// What the desk pays earns the club's whole points: 34.00 at 10.00 a point
// is 3 points, 35.00 is 4 (a half goes up), kept in hundredths.
TEST_F(ConsumptionWindows, APaymentAtTheDeskEarnsWholePoints)
{
    pointsOn();
    exec(QStringLiteral(
        "INSERT INTO goods (id, 商品编号, 商品名称, 商品数量, 预售价, 折扣) VALUES ('g3', 'C', '饮料', 100, 100, 10000)"));
    rt::Window* w = rt::openWindow(QStringLiteral("w_out"));
    ASSERT_TRUE(w);
    const struct {
        const char* card;
        const char* quantity; // of a 1.00 goods, at the full price
        qint64 points;
    } cases[] = {{"80000011", "34", 300}, {"80000012", "35", 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quantity);
        const QString card = QString::fromLatin1(c.card);
        addPayCard(card, QStringLiteral("储值卡"), 10000, QStringLiteral("L0"));
        type(w, QStringLiteral("sle_1"), card);
        pressEnter(w, QStringLiteral("sle_1"));
        enterCode(w, QStringLiteral("C"));
        edit(w, 1, "shu", c.quantity);
        testing_support::onResponse([](rt::Window* pay) {
            type(pay, QStringLiteral("sle_car_pass"), QStringLiteral("123"));
            press(pay, QStringLiteral("cb_2"));
        });
        press(w, QStringLiteral("cb_2"));
        EXPECT_EQ(col("卡余额", card), 10000 - 100 * QByteArray(c.quantity).toLongLong());
        EXPECT_EQ(col("卡积分", card), c.points);
    }
}

// The points a unit of a goods earns are set in the points window and
// counted at the check-out as they are: 2 × 100.00 at the level's 85% is
// 170.00 due, 17 whole points at 10.00 a point, and 2 units of 1.25 points
// each add 2.50, not a rounded 3.
TEST_F(ConsumptionWindows, PerItemPointsSetInThePointsWindowCountAtTheCheckOut)
{
    cards::registerCards(rt::classes());
    pointsOn();
    exec(QStringLiteral("INSERT INTO goods (id, 商品编号, 商品名称, 商品数量, 预售价, 折扣) VALUES "
                        "('g5', 'G1', '蛋白粉', 10, 10000, 10000)"));
    rt::Window* rules = rt::openWindow(QStringLiteral("w_card_jifen_setup"));
    ASSERT_TRUE(rules);
    press(rules, QStringLiteral("cb_more"));
    rt::Window* settings = rt::findWindow(QStringLiteral("w_b_jf_setup"));
    ASSERT_TRUE(settings);
    auto* tabs = testing_support::control<QTabWidget>(settings, QStringLiteral("tab_1"));
    testing_support::operatorAction(QStringLiteral("Ctrl+Tab to the goods page"), [tabs] {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
        QApplication::sendEvent(tabs, &e);
    });
    ASSERT_EQ(tabs->currentIndex(), 1);
    rt::DataWindow* without = grid(settings, "dw_2");
    ASSERT_EQ(without->RowCount(), 3); // A, B and G1
    const long g1 = without->Find(QStringLiteral("商品编号 = 'G1'"), 1, without->RowCount());
    ASSERT_GT(g1, 0);
    testing_support::clickRow(*without, g1);
    type(settings, QStringLiteral("em_4"), QStringLiteral("1.25"));
    press(settings, QStringLiteral("cb_1"));
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(商品编号 || ':' || 单品积分) FROM goods WHERE 单品积分 IS NOT NULL")),
              "G1:125");
    settings->closeWindow();
    rules->closeWindow();

    const QString card = QStringLiteral("80000031");
    addPayCard(card, QStringLiteral("储值卡"), 100000);
    rt::Window* w = rt::openWindow(QStringLiteral("w_out"));
    ASSERT_TRUE(w);
    type(w, QStringLiteral("sle_1"), card);
    pressEnter(w, QStringLiteral("sle_1"));
    enterCode(w, QStringLiteral("G1"));
    edit(w, 1, "shu", "2");
    testing_support::onResponse([](rt::Window* pay) {
        EXPECT_EQ(textOf(pay, QStringLiteral("em_y_jine")), "170.00");
        type(pay, QStringLiteral("sle_car_pass"), QStringLiteral("123"));
        press(pay, QStringLiteral("cb_2"));
    });
    press(w, QStringLiteral("cb_2"));
    EXPECT_EQ(col("卡余额", card), 100000 - 17000);
    EXPECT_EQ(col("卡积分", card), 1950);
}

// A received amount finer than the fen is refused where it is typed, by
// Enter and by the pay button alike, for a discount card's payment and for
// cash: nothing is rounded into a payment or stored.
TEST_F(ConsumptionWindows, AReceivedAmountFinerThanTheFenIsRefusedAsTyped)
{
    rt::Window* w = rt::openWindow(QStringLiteral("w_out"));
    ASSERT_TRUE(w);
    const struct {
        const char* card;
        const char* type;
        bool cash;
    } roads[] = {{"80000021", "折扣次卡", false}, {"80000022", "储值卡", true}};
    for (const auto& road : roads) {
        const QString card = QString::fromLatin1(road.card);
        addPayCard(card, QString::fromUtf8(road.type), 10000);
        for (bool enter : {true, false}) {
            SCOPED_TRACE(std::string(road.type) + (enter ? " Enter" : " cb_2"));
            type(w, QStringLiteral("sle_1"), card);
            pressEnter(w, QStringLiteral("sle_1"));
            enterCode(w, QStringLiteral("B"));
            edit(w, 1, "shu", "3");
            testing_support::onResponse([this, cash = road.cash, enter](rt::Window* pay) {
                if (cash) press(pay, QStringLiteral("rb_2"));
                type(pay, QStringLiteral("em_s_jine"), QStringLiteral("12.345"));
                dialogs().expectBox(QStringLiteral("会员消费结帐"), club::typedAmountRefusal(QStringLiteral("12.345")));
                if (enter)
                    pressEnter(pay, QStringLiteral("em_s_jine"));
                else
                    press(pay, QStringLiteral("cb_2"));
                EXPECT_FALSE(pay->isClosed());
                EXPECT_EQ(textOf(pay, QStringLiteral("em_s_jine")), "12.345");
                EXPECT_EQ(textOf(pay, QStringLiteral("em_z_jine")), "");
                press(pay, QStringLiteral("cb_1"));
            });
            press(w, QStringLiteral("cb_2"));
            EXPECT_EQ(rows("sale_header"), 0);
            EXPECT_EQ(rows("sale_line"), 0);
            EXPECT_EQ(col("卡余额", card), 10000);
            EXPECT_EQ(col("卡有效次数", card), 5);
            EXPECT_EQ(stock(), "10,5");
            press(w, QStringLiteral("cb_del"));
        }
    }
}

// 实收 refused, by its Enter or by 结帐, has no change beside it: not the
// change of an amount typed before it, in either mode. Nothing is booked.
TEST_F(ConsumptionWindows, ARefusedAmountReceivedLeavesNoChangeBesideIt)
{
    addPayCard(QStringLiteral("80000023"), QStringLiteral("折扣次卡"), 10000);
    rt::Window* w = rt::openWindow(QStringLiteral("w_out"));
    ASSERT_TRUE(w);
    type(w, QStringLiteral("sle_1"), QStringLiteral("80000023"));
    pressEnter(w, QStringLiteral("sle_1"));
    enterCode(w, QStringLiteral("B"));
    edit(w, 1, "shu", "3");
    const struct {
        const char* typed;
        QString refusal;
    } refused[] = {{"12.345", club::typedAmountRefusal(QStringLiteral("12.345"))},
                   {"1", club::kShortPayment},
                   {"abc", club::typedAmountRefusal(QStringLiteral("abc"))}};
    testing_support::onResponse([&](rt::Window* pay) {
        for (bool cash : {false, true})
            for (bool enter : {true, false})
                for (const auto& r : refused) {
                    SCOPED_TRACE(std::string(cash ? "cash " : "card ") + (enter ? "Enter " : "cb_2 ") + r.typed);
                    press(pay, cash ? QStringLiteral("rb_2") : QStringLiteral("rb_1"));
                    type(pay, QStringLiteral("em_s_jine"), QStringLiteral("100"));
                    pressEnter(pay, QStringLiteral("em_s_jine"));
                    ASSERT_NE(textOf(pay, QStringLiteral("em_z_jine")), "");
                    type(pay, QStringLiteral("em_s_jine"), QString::fromLatin1(r.typed));
                    QString change = QStringLiteral("unread");
                    dialogs().expectBox(QStringLiteral("会员消费结帐"), r.refusal).whileShown([&] {
                        change = textOf(pay, QStringLiteral("em_z_jine"));
                    });
                    if (enter)
                        pressEnter(pay, QStringLiteral("em_s_jine"));
                    else
                        press(pay, QStringLiteral("cb_2"));
                    dialogs().verify();
                    EXPECT_FALSE(pay->isClosed());
                    EXPECT_EQ(change, "");
                    EXPECT_EQ(textOf(pay, QStringLiteral("em_z_jine")), "");
                    EXPECT_EQ(textOf(pay, QStringLiteral("em_s_jine")), QString::fromLatin1(r.typed));
                }
        press(pay, QStringLiteral("cb_1"));
    });
    press(w, QStringLiteral("cb_2"));
    EXPECT_EQ(rows("sale_header"), 0);
    EXPECT_EQ(col("卡有效次数", QStringLiteral("80000023")), 5);
}

// A price or a quantity below zero is refused as typed, as at the counter
// sale: the line keeps what it had rather than a price or quantity of 0.
TEST_F(ConsumptionWindows, ANegativePriceOrQuantityIsRefusedAsTyped)
{
    addPayCard(QStringLiteral("80000031"), QStringLiteral("折扣次卡"), 10000);
    rt::Window* w = rt::openWindow(QStringLiteral("w_out"));
    ASSERT_TRUE(w);
    type(w, QStringLiteral("sle_1"), QStringLiteral("80000031"));
    pressEnter(w, QStringLiteral("sle_1"));
    enterCode(w, QStringLiteral("B"));
    edit(w, 1, "shu", "3");
    rt::DataWindow* lines = grid(w, "dw_1");
    const rt::Money price = lines->GetItemDecimal(1, QStringLiteral("jia"));
    const rt::Money amount = lines->GetItemDecimal(1, QStringLiteral("jine"));
    ASSERT_FALSE(amount.isZero());
    dialogs().expectBox(club::kRangeTitle, club::typedAmountRefusal(QStringLiteral("-1"), club::AmountSign::NotNegative));
    edit(w, 1, "jia", "-1");
    dialogs().expectBox(club::kRangeTitle, club::typedQuantityRefusal(QStringLiteral("-2"), club::AmountSign::NotNegative));
    edit(w, 1, "shu", "-2");
    dialogs().verify();
    EXPECT_EQ(lines->GetItemDecimal(1, QStringLiteral("jia")), price);
    EXPECT_EQ(lines->GetItem(1, QStringLiteral("shu")).toLongLong(), 3);
    EXPECT_EQ(lines->GetItemDecimal(1, QStringLiteral("jine")), amount);

    // A discount is read as every typed percentage is: finer than the
    // hundredth or no number, refused with the line's discount kept; a
    // number outside the range is the full price.
    const struct {
        const char* typed;
        const char* refusal; // the box's title, or none
        const char* zk;      // the line's discount afterwards
    } discounts[] = {
        {"85", nullptr, "85"}, {"85.555", "注意", "85"}, {"nan", "数据类型不匹配", "85"}, {"inf", "数据类型不匹配", "85"},
        {"0", nullptr, "100"}, {"-5", nullptr, "100"},   {"120", nullptr, "100"},         {"0.5", nullptr, "0.5"},
    };
    for (const auto& d : discounts) {
        SCOPED_TRACE(d.typed);
        // Refused for its third decimal, and said so.
        if (d.refusal && QString::fromUtf8(d.refusal) == club::kRangeTitle)
            dialogs().expectBox(club::kRangeTitle,
                                QStringLiteral("折扣“%1”不正确：最多两位小数，请重新输入").arg(QString::fromUtf8(d.typed)));
        else if (d.refusal)
            dialogs().expectBoxPrefix(QString::fromUtf8(d.refusal), QStringLiteral("请在数据窗口第"));
        edit(w, 1, "zk", d.typed);
        dialogs().verify();
        EXPECT_EQ(lines->GetItemString(1, QStringLiteral("zk")), QString::fromUtf8(d.zk));
    }
}

TEST_F(ConsumptionWindows, ADiscountCardPaysInCashAndAFailedSaveKeepsTheConsumption)
{
    addPayCard(QStringLiteral("80000002"), QStringLiteral("折扣次卡"), 500);
    rt::Window* w = rt::openWindow(QStringLiteral("w_out"));
    ASSERT_TRUE(w);
    rt::DataWindow* lines = grid(w, "dw_1");
    // The lines grow with the window, the buttons stay on their right.
    w->setUnitsSize(4140, 2720);
    EXPECT_NEAR(rt::unitWidth(lines), 3600, 10);
    EXPECT_NEAR(rt::unitX(testing_support::control(w, QStringLiteral("cb_2"))), 3720, 10);
    type(w, QStringLiteral("sle_1"), QStringLiteral("80000002"));
    pressEnter(w, QStringLiteral("sle_1"));
    enterCode(w, QStringLiteral("B"));
    edit(w, 1, "shu", "3"); // 9.99; 8.49 at 85%

    // Goods at quantity 0 would go unbilled: the line is named.
    dialogs().expectBox(QStringLiteral("会员消费"), club::noQuantityText(1, QStringLiteral("矿泉水")));
    edit(w, 1, "shu", "0");
    press(w, QStringLiteral("cb_2"));
    edit(w, 1, "shu", "3");

    refuse("INSERT", "sale_line");
    testing_support::onResponse([this](rt::Window* pay) {
        EXPECT_FALSE(testing_support::control(pay, QStringLiteral("sle_car_pass"))->isEnabled());
        EXPECT_TRUE(testing_support::control(pay, QStringLiteral("em_s_jine"))->isEnabled());
        EXPECT_EQ(textOf(pay, QStringLiteral("em_y_jine")), "8.49");
        type(pay, QStringLiteral("em_s_jine"), QStringLiteral("8"));
        dialogs().expectBox(QStringLiteral("会员消费结帐"), QStringLiteral("实收小于应收,结算错误 ..."));
        pressEnter(pay, QStringLiteral("em_s_jine"));
        // Cash: the plain total and its change.
        press(pay, QStringLiteral("rb_2"));
        EXPECT_EQ(textOf(pay, QStringLiteral("em_y_jine")), "9.99");
        type(pay, QStringLiteral("em_s_jine"), QStringLiteral("1000"));
        pressEnter(pay, QStringLiteral("em_s_jine"));
        EXPECT_EQ(textOf(pay, QStringLiteral("em_z_jine")), "990.01");
        // A refused amount has no change beside it.
        QString change = QStringLiteral("unread");
        type(pay, QStringLiteral("em_s_jine"), QStringLiteral("5"));
        dialogs().expectBox(QStringLiteral("会员消费结帐"), QStringLiteral("实收小于应收,结算错误 ...")).whileShown([&] {
            change = textOf(pay, QStringLiteral("em_z_jine"));
        });
        pressEnter(pay, QStringLiteral("em_s_jine"));
        EXPECT_EQ(change, "");
        type(pay, QStringLiteral("em_s_jine"), QStringLiteral("1000"));
        pressEnter(pay, QStringLiteral("em_s_jine"));
        dialogs().expectBoxPrefix(QStringLiteral("会员消费结帐"), QStringLiteral("收款数据保存错误 ..."));
        press(pay, QStringLiteral("cb_2"));
        EXPECT_TRUE(pay->isVisible());
        press(pay, QStringLiteral("cb_1"));
    });
    press(w, QStringLiteral("cb_2"));
    EXPECT_EQ(rows("sale_header"), 0);
    EXPECT_EQ(col("卡有效次数", QStringLiteral("80000002")), 5);
    EXPECT_EQ(lines->RowCount(), 2); // kept for another try

    allowAll();
    testing_support::onResponse([](rt::Window* pay) {
        press(pay, QStringLiteral("rb_2"));
        type(pay, QStringLiteral("em_s_jine"), QStringLiteral("10"));
        press(pay, QStringLiteral("cb_2"));
    });
    press(w, QStringLiteral("cb_2"));
    EXPECT_EQ(one(QStringLiteral("SELECT jine || '|' || zk || '|' || zk_jine FROM sale_header")), "999|100|0");
    EXPECT_EQ(col("卡余额", QStringLiteral("80000002")), 500);
    EXPECT_EQ(col("卡有效次数", QStringLiteral("80000002")), 4);

    // The records of the period and the lines of the one chosen.
    rt::Window* list = rt::openWindow(QStringLiteral("w_out_ls"));
    ASSERT_TRUE(list);
    press(list, QStringLiteral("cb_save"));
    ASSERT_EQ(grid(list, "dw_1")->RowCount(), 1);
    grid(list, "dw_1")->setCurrentItem(1, 1);
    testing_support::control<QTabWidget>(list, QStringLiteral("tab_1"))->setCurrentIndex(1);
    ASSERT_EQ(grid(list, "dw_2")->RowCount(), 1);
    EXPECT_EQ(grid(list, "dw_2")->GetItemString(1, QStringLiteral("name")), "矿泉水");
}

// A settlement the database cannot take says why in the program's words:
// another desk holding the write lock past the wait, a full disk.
TEST_F(ConsumptionWindows, ASaveTheDatabaseRefusesSaysWhyInTheProgramsWords)
{
    struct Case {
        const char* name;
        const char* says;
    } cases[] = {
        {"locked", "收款数据保存错误 ...\n数据库正被这台电脑上的其他程序使用，请稍后再试"},
        {"full", "收款数据保存错误 ...\n磁盘空间不足"},
    };
    const QString file = path(QStringLiteral("clubmain.db"));
    // The layer that plays the full disk takes connections opened after it.
    closeDatabase();
    testing_support::setDiskFull(file + QStringLiteral("-wal"), false);
    connectDatabase();
    loginAs(QStringLiteral("sys"));
    addPayCard(QStringLiteral("80000003"), QStringLiteral("折扣次卡"), 500);
    sqlite3_busy_timeout(rt::sqlca().handle(), 50);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &other), SQLITE_OK);
        const auto cleanup = qScopeGuard([&] {
            testing_support::setDiskFull(file + QStringLiteral("-wal"), false);
            sqlite3_close(other);
        });
        if (QByteArray(c.name) == "locked") {
            ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        rt::Window* w = rt::openWindow(QStringLiteral("w_out"));
        ASSERT_TRUE(w);
        type(w, QStringLiteral("sle_1"), QStringLiteral("80000003"));
        pressEnter(w, QStringLiteral("sle_1"));
        enterCode(w, QStringLiteral("B"));
        edit(w, 1, "shu", "3");
        testing_support::onResponse([&](rt::Window* pay) {
            press(pay, QStringLiteral("rb_2"));
            type(pay, QStringLiteral("em_s_jine"), QStringLiteral("10"));
            if (QByteArray(c.name) == "full") testing_support::setDiskFull(file + QStringLiteral("-wal"), true);
            dialogs().expectBox(QStringLiteral("会员消费结帐"), QString::fromUtf8(c.says));
            press(pay, QStringLiteral("cb_2"));
            testing_support::setDiskFull(file + QStringLiteral("-wal"), false);
            press(pay, QStringLiteral("cb_1"));
        });
        press(w, QStringLiteral("cb_2"));
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        EXPECT_EQ(rows("sale_header"), 0);
        EXPECT_EQ(col("卡有效次数", QStringLiteral("80000003")), 5);
        EXPECT_EQ(grid(w, "dw_1")->RowCount(), 2); // kept for another try
        w->closeWindow();
    }
}

TEST_F(ConsumptionWindows, TheRecordBrowserFiltersAndKeepsTheChosenRecordAcrossWindows)
{
    const QDate today = QDate::currentDate();
    for (const char* card : {"80000004", "80000005"}) {
        addPayCard(QString::fromLatin1(card), QStringLiteral("储值卡"), 10000);
        club::SettleRequest q = request(QString::fromLatin1(card), club::PayMode::Card, QStringLiteral("123"));
        q.day = today;
        ASSERT_EQ(club::settleConsumption(q).outcome, club::Settle::Settled);
    }
    rt::Window* list = rt::openWindow(QStringLiteral("w_out_ls"));
    ASSERT_TRUE(list);
    rt::DataWindow* records = grid(list, "dw_1");
    press(list, QStringLiteral("cb_save"));
    ASSERT_EQ(records->RowCount(), 2);

    // The filter is the one the opener left, taken at the click.
    rt::open_parameter().stringParm = QStringLiteral("bianhao = '80000005'");
    press(list, QStringLiteral("cb_1"));
    ASSERT_EQ(records->RowCount(), 1);
    rt::open_parameter().stringParm = QStringLiteral("bianhao = '99999999'");
    dialogs().expectBox(QStringLiteral("提示："), QStringLiteral("没有符合条件的记录存在！"));
    press(list, QStringLiteral("cb_1"));
    EXPECT_EQ(records->RowCount(), 0);
    rt::open_parameter().stringParm.clear();
    press(list, QStringLiteral("cb_1"));
    ASSERT_EQ(records->RowCount(), 2);

    // On the lines tab only the export stays on.
    testing_support::clickRow(*records, 2);
    const QString chosen = records->GetItemString(2, QStringLiteral("ID"));
    EXPECT_EQ(frontdesk::w_out_ls::chosenRecordId(), chosen);
    auto* tabs = testing_support::control<QTabWidget>(list, QStringLiteral("tab_1"));
    tabs->setCurrentIndex(1);
    EXPECT_EQ(grid(list, "dw_2")->RowCount(), 2);
    for (const char* b : {"cb_save", "cb_1", "cb_2"})
        EXPECT_FALSE(testing_support::control(list, QString::fromLatin1(b))->isEnabled()) << b;
    EXPECT_TRUE(testing_support::control(list, QStringLiteral("cb_export"))->isEnabled());
    tabs->setCurrentIndex(0);
    EXPECT_TRUE(testing_support::control(list, QStringLiteral("cb_1"))->isEnabled());
    list->close();

    // A new browser starts from the record chosen in the last one; with its
    // list still empty the lines tab asks for a record first.
    list = rt::openWindow(QStringLiteral("w_out_ls"));
    ASSERT_TRUE(list);
    EXPECT_EQ(frontdesk::w_out_ls::chosenRecordId(), chosen);
    dialogs().expectBox(QStringLiteral("提示："), QStringLiteral("请先选择对应的消费记录..."));
    testing_support::control<QTabWidget>(list, QStringLiteral("tab_1"))->setCurrentIndex(1);
    testing_support::control<QTabWidget>(list, QStringLiteral("tab_1"))->setCurrentIndex(0);
    // The list follows the window's size.
    list->setUnitsSize(3600, 2000);
    EXPECT_NEAR(rt::unitWidth(testing_support::control(list, QStringLiteral("tab_1"))), 3500, 10);
    list->close();

    // Opened for one card's month, the list stays that card's: the filter
    // button only narrows it, whatever filter text it finds.
    rt::Window* desk = rt::openWindow(QStringLiteral("w_out"));
    ASSERT_TRUE(desk);
    testing_support::type(desk, QStringLiteral("sle_1"), QStringLiteral("80000004"));
    press(desk, QStringLiteral("cb_3"));
    list = rt::findWindow(QStringLiteral("w_out_ls"));
    ASSERT_TRUE(list);
    records = grid(list, "dw_1");
    const auto cards = [records] {
        QStringList out;
        for (long r = 1; r <= records->RowCount(); ++r) out << records->GetItemString(r, QStringLiteral("bianhao"));
        return out.join(QLatin1Char(','));
    };
    EXPECT_EQ(cards(), "80000004");
    struct Case {
        const char* filter;
        const char* cards;
    };
    for (const Case c : {Case{"", "80000004"}, Case{"1 = 1", "80000004"}, Case{"x) or (1 = 1", "80000004"},
                         Case{"bianhao = '80000005'", ""}, Case{"bianhao <> ''", "80000004"}}) {
        rt::open_parameter().stringParm = QString::fromUtf8(c.filter);
        if (!*c.cards) dialogs().expectBox(QStringLiteral("提示："), QStringLiteral("没有符合条件的记录存在！"));
        press(list, QStringLiteral("cb_1"));
        EXPECT_EQ(cards(), QString::fromUtf8(c.cards)) << c.filter;
    }
    press(list, QStringLiteral("cb_save"));
    EXPECT_EQ(cards(), "80000004");
    rt::open_parameter().stringParm.clear();
}

// A consumption of an old file whose day no reader takes is in no list:
// the card's month and the reprint's list of today say so under the list,
// whole, and still list what they hold.
TEST_F(ConsumptionWindows, TheRecordListsSayWhatNoDayHolds)
{
    rt::Window* w = threeBPaidInCash(QStringLiteral("80000005"));
    ASSERT_TRUE(w);
    storedBefore(QStringLiteral("INSERT INTO sale_header (id, bianhao, name, riqi, jine) VALUES "
                                "('OLD1', '80000005', '张三', '2026-02-30', 100)"));
    for (const auto& [button, window] : {std::pair{"cb_3", "w_out_ls"}, std::pair{"cb_print", "w_print_brow"}}) {
        SCOPED_TRACE(window);
        press(w, QString::fromLatin1(button));
        rt::Window* list = rt::findWindow(QString::fromLatin1(window));
        ASSERT_TRUE(list);
        EXPECT_EQ(grid(list, "dw_1")->RowCount(), 1);
        auto* notes = testing_support::control<QLabel>(list, QStringLiteral("st_unplaced"));
        ASSERT_TRUE(notes);
        EXPECT_TRUE(notes->text().startsWith(QStringLiteral("有 1 条记录的日期无法识别"))) << notes->text().toStdString();
        EXPECT_TRUE(testing_support::showsWholeText(notes, {QStringLiteral("tab_1"), QStringLiteral("dw_1")}));
        list->closeWindow();
    }
}

TEST_F(ConsumptionWindows, TheGoodsPickerFillsTheCurrentLineWhenThereIsOne)
{
    addPayCard(QStringLiteral("80000003"), QStringLiteral("储值卡"), 500);
    rt::Window* w = rt::openWindow(QStringLiteral("w_out"));
    ASSERT_TRUE(w);
    rt::DataWindow* lines = grid(w, "dw_1");
    QVariant picked;
    dialogs().expectBox(QStringLiteral("会员消费"), QStringLiteral("请先新增产品 !!!"));
    ASSERT_TRUE(rt::triggerEvent(w, "pickGoods", {}, &picked));
    EXPECT_FALSE(picked.toBool());
    type(w, QStringLiteral("sle_1"), QStringLiteral("80000003"));
    pressEnter(w, QStringLiteral("sle_1"));
    ASSERT_EQ(lines->RowCount(), 1);

    // The goods lookup answers the chosen code, which fills the line.
    testing_support::onResponse([](rt::Window* picker) {
        auto* find = qobject_cast<frontdesk::w_find_cp*>(picker);
        ASSERT_TRUE(find);
        auto* list = testing_support::control<rt::DataWindow>(picker, QStringLiteral("dw_1"));
        const long row = list->Find(QStringLiteral("商品编号 = 'B'"), 1, list->RowCount());
        ASSERT_GE(row, 1);
        EXPECT_TRUE(find->choose(row, QStringLiteral("商品名称")));
    });
    ASSERT_TRUE(rt::triggerEvent(w, "pickGoods", {}, &picked));
    EXPECT_TRUE(picked.toBool());
    EXPECT_EQ(lines->GetItemString(1, QStringLiteral("name")), "矿泉水");
    EXPECT_EQ(lines->RowCount(), 2);
}

// Headings and a goods name of 60 characters: the check-out's receipt and
// its reprint wrap them between characters, no line wider than the 32
// cells of the printer, nothing left out.
TEST_F(ConsumptionWindows, LongHeadingsAndNamesWrapWithinTheRoll)
{
    const QString heading = sixty(100);
    const QString goods = sixty(300);
    exec(QStringLiteral("UPDATE receipt_print_setting SET receipt_switch = 't', title_1 = ?, title_3 = ?"),
         {heading, heading});
    exec(QStringLiteral("UPDATE goods SET 商品名称 = ? WHERE 商品编号 = 'B'"), {goods});
    ASSERT_EQ(rt::SetProfileString("setup.ini", "printer", "receipt_file", "receipt.prn"), 1);
    rt::Window* w = threeBPaidInCash(QStringLiteral("80000005"));
    ASSERT_TRUE(w);
    ASSERT_EQ(rows("sale_header"), 1);
    press(w, QStringLiteral("cb_print"));
    rt::Window* reprint = rt::findWindow(QStringLiteral("w_print_brow"));
    ASSERT_TRUE(reprint);
    rt::triggerEvent(reprint, "fill", {1});
    press(reprint, QStringLiteral("cb_save"));

    QFile f(path(QStringLiteral("receipt.prn")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const QString text = QStringDecoder("GB18030").decode(bytes);
    // Cut between characters: the bytes decode whole.
    EXPECT_EQ(QStringEncoder("GB18030").encode(text), bytes);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    for (const QString& line : lines) EXPECT_LE(rt::dw::textCells(line), 32) << line.toStdString();
    // Each receipt: the headings whole over their lines, the goods name
    // whole down its column beside the quantity and amount.
    const QString all = lines.join(QString());
    EXPECT_EQ(all.count(heading), 4) << text.toStdString();
    int names = 0;
    QString run;
    for (const QString& line : lines) {
        const QString left = line.section(QLatin1Char(' '), 0, 0);
        run = goods.startsWith(run + left) ? run + left : QString();
        if (run == goods) ++names, run.clear();
    }
    EXPECT_EQ(names, 2) << text.toStdString();
}

// A discount card pays in cash: 实收金额 is what the club took, the cash
// handed over and the change are lines of their own, and the reprint says
// the same of the payment.
TEST_F(ConsumptionWindows, ADiscountCardsReceiptAndItsReprintSayWhatWasCharged)
{
    // The database's day, not the workstation's: the receipt is dated as
    // the consumption it prints.
    rt::serverClock() = [] { return QDateTime(QDate(2025, 3, 1), QTime(10, 0)); };
    const auto resetClock = qScopeGuard([] { rt::serverClock() = nullptr; });
    exec(QStringLiteral("UPDATE receipt_print_setting SET receipt_switch = 't', title_1 = '健身俱乐部'"));
    ASSERT_EQ(rt::SetProfileString("setup.ini", "printer", "receipt_file", "receipt.prn"), 1);
    rt::Window* w = threeBPaidInCash(QStringLiteral("80000004"));
    ASSERT_TRUE(w);
    ASSERT_EQ(rows("sale_header"), 1);
    const QStringList paid = printedReceipt();
    EXPECT_TRUE(paid.join(QLatin1Char('\n')).contains(QStringLiteral("2025/03/01")))
        << paid.join(QLatin1Char('\n')).toStdString();
    const QString charged = QStringLiteral("实收金额：8.49  元");
    ASSERT_TRUE(paid.contains(charged)) << paid.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(paid.mid(paid.indexOf(charged)), (QStringList{charged, "收现金额：20.00  元", "找零：    11.51  元"}))
        << paid.join(QLatin1Char('\n')).toStdString();
    // When it was paid and who took it, as the counter sale's receipt says.
    const QRegularExpression when(QStringLiteral("^日期：2025/03/01 10:00:00$"));
    EXPECT_EQ(paid.filter(when).size(), 1) << paid.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(paid.contains(QStringLiteral("收银员：") + rt::app().current_operator_name))
        << paid.join(QLatin1Char('\n')).toStdString();

    press(w, QStringLiteral("cb_print"));
    rt::Window* reprint = rt::findWindow(QStringLiteral("w_print_brow"));
    ASSERT_TRUE(reprint);
    rt::triggerEvent(reprint, "fill", {1});
    press(reprint, QStringLiteral("cb_save"));
    // The same receipt but for the cash, which is not kept: the time too is
    // the one it was booked at.
    EXPECT_EQ(printedReceipt(), paid.mid(0, paid.indexOf(charged) + 1));

    // The card's month is the database's month too.
    press(w, QStringLiteral("cb_3"));
    rt::Window* month = rt::findWindow(QStringLiteral("w_out_ls"));
    ASSERT_TRUE(month);
    EXPECT_EQ(grid(month, "dw_1")->RowCount(), 1);
}

// The clock was set back after ids were claimed later in the day, or the
// last ids were claimed past midnight: the id runs ahead of the clock, and
// the receipt and its reprint (补打小票) print the time the payment was booked.
TEST_F(ConsumptionWindows, AReceiptAndItsReprintAfterTheClockWentBackPrintTheTimeItWasBooked)
{
    const QDate today = QDate::currentDate();
    const auto resetClock = qScopeGuard([] { rt::serverClock() = nullptr; });
    exec(QStringLiteral("UPDATE receipt_print_setting SET receipt_switch = 't'"));
    ASSERT_EQ(rt::SetProfileString("setup.ini", "printer", "receipt_file", "receipt.prn"), 1);
    const struct {
        QTime paid;
        QDateTime lastId; // the last id claimed before
    } cases[] = {
        {QTime(9, 0, 30), QDateTime(today, QTime(23, 59, 58))},          // the clock set back an hour and more
        {QTime(23, 50, 0), QDateTime(today.addDays(1), QTime(0, 0, 5))}, // ids claimed after midnight
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString card = QStringLiteral("8000%1").arg(++n + 10, 4, 10, QLatin1Char('0'));
        SCOPED_TRACE(card.toStdString());
        rt::serverClock() = [&] { return QDateTime(today, c.paid); };
        exec(QStringLiteral("DELETE FROM sale_line"));
        exec(QStringLiteral("DELETE FROM sale_header"));
        exec(QStringLiteral("UPDATE record_id_last SET last_id = ?"), {c.lastId.toString(QStringLiteral("yyMMddHHmmss00"))});
        rt::Window* w = threeBPaidInCash(card);
        ASSERT_TRUE(w);
        ASSERT_EQ(rows("sale_header"), 1);
        ASSERT_GT(rt::recordIdTime(one(QStringLiteral("SELECT id FROM sale_header"))), c.lastId);
        const QString when = QStringLiteral("日期：") + today.toString(QStringLiteral("yyyy/MM/dd")) + " "
            + c.paid.toString(QStringLiteral("HH:mm:ss"));
        const QStringList paid = printedReceipt();
        EXPECT_TRUE(paid.contains(when)) << paid.join(QLatin1Char('\n')).toStdString();

        // Reprinted a few minutes later, from its row of the day's consumptions.
        rt::serverClock() = [&] { return QDateTime(today, c.paid).addSecs(300); };
        press(w, QStringLiteral("cb_print"));
        rt::Window* reprint = rt::findWindow(QStringLiteral("w_print_brow"));
        ASSERT_TRUE(reprint);
        rt::triggerEvent(reprint, "fill", {1});
        press(reprint, QStringLiteral("cb_save"));
        const QStringList again = printedReceipt();
        EXPECT_TRUE(again.contains(when)) << again.join(QLatin1Char('\n')).toStdString();
        reprint->closeWindow();
        w->closeWindow();
    }
}

} // namespace
