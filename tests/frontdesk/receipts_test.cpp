// Every receipt the desks print, from the window that prints it, in one
// form: its amounts as plain numbers with two decimals, and the moment it
// was booked on one date line.
#include "frontdesk_fixture.h"

#include "club/consumption_fixture.h"

#include "cards/cards.h"
#include "frontdesk/w_find_cp.h"
#include "runtime/core/transaction.h"
#include "runtime/dw/datawindow.h"
#include "runtime/profile.h"
#include "runtime/window.h"
#include "support/grid.h"
#include "support/ui.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringDecoder>
#include <functional>
#include <gtest/gtest.h>

using testing_support::control;
using testing_support::onResponse;
using testing_support::press;
using testing_support::pressEnter;
using testing_support::type;

namespace {

// The whole date line each receipt must carry. It has to agree with the clock set in SetUp, 29
// February 2024 at 18:00, so change the two together.
const QString kBooked = QStringLiteral("日期：2024/02/29 18:00:00");

// Gives each test a fixed clock, one expensive goods item and a card that can pay for it, with
// receipts sent to a file instead of a printer. The amounts run into the millions so that a
// thousands separator or an exponent would show in the print.
class Receipts : public frontdesk_testing::FrontdeskOn<club_testing::ConsumptionTest> {
protected:
    void SetUp() override
    {
        FrontdeskOn::SetUp();
        cards::registerCards(rt::classes());
        // The clock is global to the process, so the moment printed is known beforehand. TearDown
        // has to take it away again.
        rt::serverClock() = [] { return QDateTime(QDate(2024, 2, 29), QTime(18, 0)); };
        // printed() opens this same file name under path(), so the two must stay alike.
        ASSERT_EQ(rt::SetProfileString("setup.ini", "printer", "receipt_file", "receipt.prn"), 1);
        exec(QStringLiteral("UPDATE receipt_print_setting SET receipt_switch = 't', title_1 = '健身俱乐部'"));
        // Goods of 1,234,567.89 at the full price; a card with enough on it.
        exec(QStringLiteral("UPDATE goods SET 预售价 = 123456789, 折扣 = 10000, 商品数量 = 100 WHERE 商品编号 = 'A'"));
        // 999999999 fen is 9999999.99. The top-up of 1234567.89 brings it to 11234567.88, the
        // balance the first receipt must show.
        addPayCard(QStringLiteral("80000001"), QStringLiteral("储值卡"), 999999999, QStringLiteral("L0"));
        exec(QStringLiteral("UPDATE card_level SET discount = 100 WHERE 卡编号 = 'L0'"));
    }
    void TearDown() override
    {
        rt::serverClock() = nullptr;
        FrontdeskOn::TearDown();
    }
    static rt::DataWindow* grid(QWidget* w, const char* name)
    {
        return control<rt::DataWindow>(w, QString::fromLatin1(name));
    }
    // The lines of the receipt file, taken away for the next receipt.
    QStringList printed()
    {
        // Reading also deletes the file, so a case that prints nothing gets an empty list and not
        // the receipt of the case before. A file that can't be opened gives the same empty list,
        // which the test refuses.
        QFile f(path(QStringLiteral("receipt.prn")));
        if (!f.open(QIODevice::ReadOnly)) return {};
        const QString text = QStringDecoder("GB18030").decode(f.readAll());
        f.close();
        QFile::remove(f.fileName());
        QStringList lines = text.split(QStringLiteral("\r\n"));
        // A text that ends in a line break splits into one empty last piece, which is no printed
        // line. An empty file also splits into one empty piece and so ends as an empty list.
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines;
    }

    // The consumption check-out of one A on the card, its receipt printed;
    // the check-out window stays open.
    rt::Window* consumption()
    {
        // A window that fails to open comes back as null, and the caller has to check for it.
        rt::Window* w = rt::openWindow(QStringLiteral("w_out"));
        if (!w) return nullptr;
        type(w, QStringLiteral("sle_1"), QStringLiteral("80000001"));
        pressEnter(w, QStringLiteral("sle_1"));
        rt::DataWindow* lines = grid(w, "dw_1");
        lines->SetItem(lines->GetRow(), QStringLiteral("bianhao"), QStringLiteral("A"));
        // SetItem only puts the code in the line. The window's own event, raised here by hand,
        // stands for the operator entering it.
        testing_support::operatorAction(QStringLiteral("goods code"), [w] { rt::triggerEvent(w, "enterGoodsCode"); });
        lines->applyText(1, lines->columnNumber(QStringLiteral("shu")), QStringLiteral("1"));
        QCoreApplication::processEvents();
        // The answer to the payment window is set up before cb_2 is pressed, since the press
        // brings that window up.
        onResponse([](rt::Window* pay) {
            type(pay, QStringLiteral("sle_car_pass"), QStringLiteral("123"));
            press(pay, QStringLiteral("cb_2"));
        });
        press(w, QStringLiteral("cb_2"));
        return w;
    }
};

} // namespace

TEST_F(Receipts, EveryReceiptPrintsPlainAmountsAndTheBookedMoment)
{
    // Filled by the third case and used by the fourth, which reprints from the check-out window
    // left open.
    rt::Window* checkOut = nullptr;
    // Runs on every way out, a failed ASSERT included, so no window outlives the test. A window
    // that was never opened is skipped.
    const auto closeAll = qScopeGuard([&] {
        for (const char* cls : {"w_print_brow", "w_out", "w_sales_pos", "w_member_card_paymoney"})
            if (rt::Window* w = rt::findWindow(QString::fromLatin1(cls))) w->closeWindow();
    });
    struct Case {
        const char* receipt;
        // A failed ASSERT inside one of these functions leaves only that function. The loop then
        // goes on to printed(), where a missing receipt stops the test.
        std::function<void()> print;
        QStringList amounts; // as each must print, whole
    };
    // The order counts: the top-up comes before the card pays, and the reprint needs the check-out
    // window of the case before it.
    const Case cases[] = {
        {"会员卡充值",
         [this] {
             rt::Window* w = rt::openWindow(QStringLiteral("w_member_card_paymoney"));
             ASSERT_TRUE(w);
             type(w, QStringLiteral("sle_1"), QStringLiteral("80000001"));
             pressEnter(w, QStringLiteral("sle_1"));
             dialogs().expectReceiptQuestion(QStringLiteral("存款成功"), true);
             type(w, QStringLiteral("sle_2"), QStringLiteral("1234567.89"));
             press(w, QStringLiteral("cb_3"));
         },
         // the amount paid in, and the balance after it
         {"1234567.89", "11234567.88"}},
        {"商品销售",
         [this] {
             rt::Window* w = rt::openWindow(QStringLiteral("w_sales_pos"));
             ASSERT_TRUE(w);
             press(w, QStringLiteral("rb_3"));
             press(w, QStringLiteral("cb_6"));
             rt::DataWindow* lines = grid(w, "dw_1");
             onResponse([](rt::Window* lookup) {
                 EXPECT_TRUE(qobject_cast<frontdesk::w_find_cp*>(lookup)->choose(1, QStringLiteral("商品名称")));
             });
             testing_support::operatorAction("double-click", [&] {
                 rt::triggerEvent(w, "pickGoods", {qlonglong(lines->GetRow()), QStringLiteral("bianhao")});
             });
             testing_support::operatorAction("quantity", [&] {
                 lines->SetColumn(QStringLiteral("shu"));
                 lines->SetText(QStringLiteral("1"));
                 lines->AcceptText();
             });
             // 2000000.00 received less 1234567.89 due leaves the 765432.11 of change expected
             // below.
             type(w, QStringLiteral("sle_3"), QStringLiteral("2000000"));
             dialogs().expectReceiptQuestion(QStringLiteral("消费成功"), true);
             press(w, QStringLiteral("cb_1"));
         },
         {"1234567.89", "2000000.00", "765432.11"}},
        {"会员消费",
         [&] {
             checkOut = consumption();
             ASSERT_TRUE(checkOut);
         },
         {"1234567.89", "0.00"}},
        {"补打小票",
         [&] {
             ASSERT_TRUE(checkOut);
             press(checkOut, QStringLiteral("cb_print"));
             rt::Window* reprint = rt::findWindow(QStringLiteral("w_print_brow"));
             ASSERT_TRUE(reprint);
             // One row is expected although three receipts were printed before.
             ASSERT_EQ(grid(reprint, "dw_1")->RowCount(), 1);
             rt::triggerEvent(reprint, "fill", {1});
             press(reprint, QStringLiteral("cb_save"));
         },
         {"1234567.89", "0.00"}},
    };
    // Finds a separator inside a number: 1,234,567.89 matches at 1,234.
    static const QRegularExpression grouped(QStringLiteral("\\d,\\d{3}"));
    static const QRegularExpression decimal(QStringLiteral("\\d+\\.\\d+"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.receipt);
        c.print();
        const QStringList lines = printed();
        const std::string text = lines.join(QLatin1Char('\n')).toStdString();
        ASSERT_FALSE(lines.isEmpty());
        // One date line, the moment it was booked, under the headings.
        EXPECT_EQ(lines.filter(QStringLiteral("日期")), QStringList{kBooked}) << text;
        EXPECT_EQ(lines.first(), QStringLiteral("健身俱乐部")) << text;
        QStringList words;
        for (const QString& line : lines) {
            EXPECT_FALSE(grouped.match(line).hasMatch()) << text;
            if (line.startsWith(QStringLiteral("日期："))) continue;
            // The pattern takes as many digits as it can, so 1234567.89 is caught as one word, and
            // the part after its point, 89, must be two characters long.
            for (const auto& m : decimal.globalMatch(line)) {
                words << m.captured();
                EXPECT_EQ(m.captured().section(QLatin1Char('.'), 1).size(), 2) << m.captured().toStdString() << "\n" << text;
            }
        }
        // The comparison is with whole words, not parts of the text: 10.00 on the receipt would
        // not pass for 0.00.
        for (const QString& amount : c.amounts) EXPECT_TRUE(words.contains(amount)) << amount.toStdString() << "\n" << text;
    }
}
