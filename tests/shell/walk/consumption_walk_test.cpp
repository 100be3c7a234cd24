// 会员消费 inside the real frame, opened by the entry desk's 消费, with real
// keys: a goods code left with Tab is looked up as Enter looks it up, a
// line typed but never looked up is billed or refuses the check-out naming
// its line, never dropped; a card that lost its last use or its end date
// since its look-up is not charged; Enter walks the lines' input cells, a
// line without a quantity refuses the check-out, a retyped code is billed
// as shown, and the next card read after a check-out stands alone. The
// lines, the stock, the card and the receipt say what happened.
#include "walk_fixture.h"

#include "club/consumption_refusals.h"
#include "runtime/dw/datawindow.h"
#include "runtime/profile.h"
#include "support/grid.h"
#include "support/keys.h"

#include <QApplication>
#include <QLineEdit>

#include <QFile>
#include <QStringDecoder>

using testing_support::keyOnFocus;
using testing_support::press;
using testing_support::pressKey;
using testing_support::textByHand;
using testing_support::textOnFocus;
using testing_support::type;
using testing_support::typeKeys;

namespace {

const QString kCard = QStringLiteral("80000001");

class ConsumptionWalk : public shell_testing::FrameWalkTest {
protected:
    void SetUp() override
    {
        FrameWalkTest::SetUp();
        exec(QStringLiteral("INSERT INTO goods (id, 商品编号, 商品名称, 商品数量, 预售价, 折扣) VALUES "
                            "('g1', 'G1', '毛巾', 10, 1550, 8000), ('g2', 'G2', '矿泉水', 10, 300, 10000)"));
        exec(QStringLiteral("INSERT INTO card_type (type_name, card_kind, pay_kind) VALUES "
                            "('折扣次卡', '记次', '折扣卡'), ('折扣月卡', '记时', '折扣卡')"));
        exec(QStringLiteral("INSERT INTO member_card (会员卡号, 会员姓名, 卡类型, 卡状态, 卡余额, 卡有效次数) "
                            "VALUES (?, '张三', '折扣次卡', '启用', 0, 5)"),
             {kCard});
        exec(QStringLiteral("UPDATE receipt_print_setting SET receipt_switch = 't'"));
        rt::SetProfileString(QStringLiteral("setup.ini"), QStringLiteral("printer"), QStringLiteral("receipt_file"),
                             QStringLiteral("receipt.prn"));
    }

    // 会员消费 as the entry desk's 消费 opens it, the card looked up as the
    // card reader enters it.
    rt::Window* openDesk(const QString& card)
    {
        rt::Window* entry = command(QStringLiteral("会员进场（Z）"), QStringLiteral("w_member_login_out"));
        EXPECT_TRUE(entry);
        if (!entry) return nullptr;
        press(entry, QStringLiteral("cb_5"));
        shell_testing::pump();
        rt::Window* w = rt::findWindow(QStringLiteral("w_out"));
        EXPECT_TRUE(w && testing_support::activate(w));
        if (!w) return nullptr;
        type(w, QStringLiteral("sle_1"), card);
        testing_support::keyOnFocus(Qt::Key_Return);
        shell_testing::pump();
        return w;
    }
    static rt::DataWindow* lines(rt::Window* w)
    {
        return testing_support::control<rt::DataWindow>(w, QStringLiteral("dw_1"));
    }
    // 结帐, and in the payment window the cash typed and 结帐 there; what
    // the payment window showed as due. shown: the lines' names and amounts
    // the desk showed meanwhile.
    static QString checkOut(rt::Window* w, const char* cash, QString* shown = nullptr)
    {
        QString due;
        testing_support::onResponse([&due, cash, shown, w](rt::Window* pay) {
            due = testing_support::textOf(pay, QStringLiteral("em_y_jine"));
            rt::DataWindow* dw = lines(w);
            for (long r = 1; shown && r <= dw->RowCount(); ++r)
                *shown += dw->GetItemString(r, QStringLiteral("name")) + QLatin1Char(' ')
                    + dw->GetItemDecimal(r, QStringLiteral("jine")).toString() + QLatin1Char(';');
            type(pay, QStringLiteral("em_s_jine"), QString::fromUtf8(cash));
            press(pay, QStringLiteral("cb_2"));
            if (pay->isVisible()) press(pay, QStringLiteral("cb_1")); // refused: cancelled
        });
        press(w, QStringLiteral("cb_2"));
        shell_testing::pump();
        testing_support::clearResponses();
        return due;
    }
    static QString soldLines()
    {
        return one(QStringLiteral("SELECT group_concat(x, ';') FROM (SELECT bianhao || ',' || name || ',' || jia || ',' || "
                                  "shu || ',' || zk || ',' || jine AS x FROM sale_line ORDER BY bianhao)"));
    }
    static QString stock()
    {
        return one(QStringLiteral("SELECT group_concat(商品数量, ',') FROM (SELECT 商品数量 FROM goods ORDER BY 商品编号)"));
    }
    static QString card(const char* columns)
    {
        return one(QStringLiteral("SELECT %1 FROM member_card WHERE 会员卡号 = ?").arg(QString::fromUtf8(columns)), {kCard});
    }
};

} // namespace

TEST_F(ConsumptionWalk, ACodeLeftWithTabIsLookedUpAndOneNeverLookedUpIsBilled)
{
    QPointer<rt::Window> w = openDesk(kCard);
    ASSERT_TRUE(w);
    rt::DataWindow* dw = lines(w);
    ASSERT_EQ(dw->RowCount(), 1);

    // A code no goods has, left with Tab: refused where it stands.
    // Typed by hand: the Tab a while after the code (a device's is a scan).
    typeKeys(*dw, QStringLiteral("ZZ"));
    dialogs().expectBox(QStringLiteral("会员消费"), QStringLiteral("找不到该产品信息 ..."));
    shell_testing::pump(testing_support::kPersonsGapMs);
    pressKey(*dw, Qt::Key_Tab);
    EXPECT_EQ(dw->GetColumnName(), QStringLiteral("bianhao"));
    EXPECT_EQ(dw->RowCount(), 1);

    // G1 and Tab: looked up as Enter looks it up, the empty line added
    // last, and on along the line to its quantity.
    ASSERT_EQ(testing_support::typeInto(*dw, 1, QStringLiteral("bianhao"), QString()), 1);
    dw->SetColumn(QStringLiteral("bianhao"));
    typeKeys(*dw, QStringLiteral("G1"));
    shell_testing::pump(testing_support::kPersonsGapMs);
    pressKey(*dw, Qt::Key_Tab);
    EXPECT_EQ(dw->GetItemString(1, QStringLiteral("name")), QStringLiteral("毛巾"));
    EXPECT_EQ(dw->GetItemDecimal(1, QStringLiteral("jia")), rt::Money::fromFen(1550));
    EXPECT_EQ(dw->GetRow(), 1);
    EXPECT_EQ(dw->GetColumnName(), QStringLiteral("jia"));
    ASSERT_EQ(dw->RowCount(), 2);
    pressKey(*dw, Qt::Key_Tab);
    pressKey(*dw, Qt::Key_Tab);
    ASSERT_EQ(dw->GetColumnName(), QStringLiteral("shu"));
    typeKeys(*dw, QStringLiteral("2"));
    pressKey(*dw, Qt::Key_Tab);

    // G2 typed on the next line, then its quantity clicked and typed: no
    // Enter, yet the line shows its goods at once and is billed at their
    // price.
    ASSERT_EQ(dw->GetRow(), 2);
    ASSERT_EQ(dw->GetColumnName(), QStringLiteral("bianhao"));
    typeKeys(*dw, QStringLiteral("G2"));
    testing_support::clickItem(*dw, 2, QStringLiteral("shu"));
    typeKeys(*dw, QStringLiteral("3"));
    EXPECT_EQ(dw->GetItemString(2, QStringLiteral("name")), QStringLiteral("矿泉水"));

    // 2 × 15.50 at 80 % and 3 × 3.00.
    QString shown;
    EXPECT_EQ(checkOut(w, "50", &shown), QStringLiteral("33.80"));
    EXPECT_EQ(shown, QStringLiteral("毛巾 24.80;矿泉水 9.00;"));
    EXPECT_EQ(soldLines(), QStringLiteral("G1,毛巾,1550,2,80,2480;G2,矿泉水,300,3,100,900"));
    EXPECT_EQ(one(QStringLiteral("SELECT jine FROM sale_header")), "3380");
    EXPECT_EQ(stock(), QStringLiteral("8,7"));
    EXPECT_EQ(card("卡有效次数 || ',' || 累计消费金额"), QStringLiteral("4,3380"));
    QFile receipt(path(QStringLiteral("receipt.prn")));
    ASSERT_TRUE(receipt.open(QIODevice::ReadOnly));
    const QString printed = QStringDecoder("GB18030").decode(receipt.readAll());
    EXPECT_TRUE(printed.contains(QStringLiteral("矿泉水"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("33.80"))) << printed.toStdString();
    EXPECT_EQ(dw->RowCount(), 0); // the desk is empty for the next member

    // A code typed that no goods has, the check-out clicked at once: the
    // whole check-out is refused naming the line, nothing is written.
    ASSERT_TRUE(testing_support::activate(w));
    type(w, QStringLiteral("sle_1"), kCard);
    testing_support::keyOnFocus(Qt::Key_Return);
    shell_testing::pump();
    testing_support::textByHand(QStringLiteral("G2"), Qt::Key_Return);
    testing_support::clickItem(*dw, 2, QStringLiteral("bianhao"));
    typeKeys(*dw, QStringLiteral("NOPE"));
    dialogs().expectBox(QStringLiteral("会员消费"), club::unknownGoodsText(2, QStringLiteral("NOPE")));
    press(w, QStringLiteral("cb_2"));
    shell_testing::pump();
    EXPECT_EQ(dw->GetRow(), 2);
    EXPECT_EQ(dw->GetColumnName(), QStringLiteral("bianhao"));
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM sale_header")), "1");
    EXPECT_EQ(stock(), QStringLiteral("8,7"));
    for (rt::DataWindow* g : w->findChildren<rt::DataWindow*>()) g->Reset();
    w->closeWindow();
}

// The card looked up with its last use, or its end date today, loses it
// before the payment (another desk, midnight): the payment is refused and
// the card not charged.
TEST_F(ConsumptionWalk, ACardThatLostItsLastUseOrEndDateSinceItsLookUpIsNotCharged)
{
    struct Case {
        const char* type;
        const char* since; // what changed after the look-up
        club::CardLookup refusal;
    } cases[] = {
        {"折扣次卡", "UPDATE member_card SET 卡有效次数 = 0", club::CardLookup::UsedUp},
        {"折扣月卡", "UPDATE member_card SET 截止日期 = datetime('now', 'localtime', '-1 day')", club::CardLookup::Expired},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.since);
        exec(QStringLiteral("UPDATE member_card SET 卡类型 = ?, 卡有效次数 = 1, "
                            "截止日期 = datetime(date('now', 'localtime'), '23:59:00')"),
             {QString::fromUtf8(c.type)});
        QPointer<rt::Window> w = openDesk(kCard);
        ASSERT_TRUE(w);
        rt::DataWindow* dw = lines(w);
        ASSERT_EQ(dw->RowCount(), 1);
        testing_support::textByHand(QStringLiteral("G2"), Qt::Key_Return);
        testing_support::clickItem(*dw, 1, QStringLiteral("shu"));
        typeKeys(*dw, QStringLiteral("1"));

        exec(QString::fromUtf8(c.since));
        dialogs().expectBox(QStringLiteral("会员消费结帐"), club::refusalText(c.refusal));
        EXPECT_EQ(checkOut(w, "5"), QStringLiteral("3.00"));
        EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM sale_header")), "0");
        EXPECT_EQ(stock(), QStringLiteral("10,10"));
        EXPECT_EQ(card("ifnull(累计消费金额, 0)"), "0");
        EXPECT_EQ(dw->RowCount(), 2); // the lines stay for the operator
        for (rt::DataWindow* g : w->findChildren<rt::DataWindow*>()) g->Reset();
        w->closeWindow();
        shell_testing::pump();
    }
}

namespace {

// Where the lines grid stands: "row:column", with "+edit" while the cell's
// edit has the focus, so typed keys go into that cell.
QString cursor(rt::DataWindow* dw)
{
    QWidget* f = QApplication::focusWidget();
    const bool editing = qobject_cast<QLineEdit*>(f) && dw->isAncestorOf(f);
    return QStringLiteral("%1:%2%3").arg(dw->GetRow()).arg(dw->GetColumnName(), editing ? "+edit" : "");
}

} // namespace

// Enter in the lines moves as Tab does, over the cells that take input
// only, and the code typed after it lands in a line's code cell: never in
// a quantity, never nowhere.
TEST_F(ConsumptionWalk, EnterWalksTheLinesOverTheirInputCells)
{
    QPointer<rt::Window> w = openDesk(kCard);
    ASSERT_TRUE(w);
    rt::DataWindow* dw = lines(w);
    ASSERT_TRUE(testing_support::activate(w));
    textByHand(QStringLiteral("G1"), Qt::Key_Return);
    ASSERT_EQ(cursor(dw), "2:bianhao+edit");

    // Back to the first line's quantity, 2 and Enter: on to the next code.
    keyOnFocus(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(cursor(dw), "1:shu+edit");
    textByHand(QStringLiteral("2"), Qt::Key_Return);
    EXPECT_EQ(cursor(dw), "2:bianhao+edit");
    keyOnFocus(Qt::Key_Tab);
    keyOnFocus(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(cursor(dw), "2:bianhao+edit");
    textByHand(QStringLiteral("G2"), Qt::Key_Return);
    EXPECT_EQ(dw->GetItemString(2, QStringLiteral("name")), "矿泉水");
    EXPECT_EQ(dw->GetItemNumber(1, QStringLiteral("shu")), 2);

    // From a price: the rate, the quantity, then the next line's code,
    // past 折后单价 and 金额.
    testing_support::clickItem(*dw, 2, QStringLiteral("jia"));
    QStringList walked;
    for (int i = 0; i < 3; ++i) {
        keyOnFocus(Qt::Key_Return);
        walked << cursor(dw);
    }
    EXPECT_EQ(walked, (QStringList{"2:zk+edit", "2:shu+edit", "3:bianhao+edit"}));

    // Past the last line's quantity Enter starts a line for the next code.
    press(w, QStringLiteral("cb_delete"));
    ASSERT_EQ(dw->RowCount(), 2);
    testing_support::clickItem(*dw, 2, QStringLiteral("shu"));
    textByHand(QStringLiteral("3"), Qt::Key_Return);
    EXPECT_EQ(dw->RowCount(), 3);
    EXPECT_EQ(cursor(dw), "3:bianhao+edit");

    EXPECT_EQ(checkOut(w, "50"), QStringLiteral("33.80"));
    EXPECT_EQ(soldLines(), QStringLiteral("G1,毛巾,1550,2,80,2480;G2,矿泉水,300,3,100,900"));
}

// Goods entered and never given a quantity are not given away: 结帐 names
// the line and books nothing until each has one.
TEST_F(ConsumptionWalk, ALineLeftWithoutAQuantityRefusesTheCheckOut)
{
    QPointer<rt::Window> w = openDesk(kCard);
    ASSERT_TRUE(w);
    rt::DataWindow* dw = lines(w);
    ASSERT_TRUE(testing_support::activate(w));
    for (const char* code : {"G1", "G2"}) {
        textByHand(QString::fromLatin1(code), Qt::Key_Return);
    }
    ASSERT_EQ(dw->RowCount(), 3);
    dialogs().expectBox(QStringLiteral("会员消费"), club::noQuantityText(1, QStringLiteral("毛巾")));
    press(w, QStringLiteral("cb_2"));
    EXPECT_EQ(dw->GetRow(), 1);
    EXPECT_EQ(dw->GetColumnName(), "shu");
    ASSERT_EQ(testing_support::typeInto(*dw, 1, QStringLiteral("shu"), QStringLiteral("1")), 1);
    dialogs().expectBox(QStringLiteral("会员消费"), club::noQuantityText(2, QStringLiteral("矿泉水")));
    press(w, QStringLiteral("cb_2"));
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM sale_header")), "0");
    EXPECT_EQ(stock(), QStringLiteral("10,10"));
    EXPECT_EQ(card("卡有效次数"), "5");
    for (rt::DataWindow* g : w->findChildren<rt::DataWindow*>()) g->Reset();
    w->closeWindow();
}

// A code typed over another brings its goods' name, price and rate at
// once: the total on screen is what the payment asks and what is booked.
// Then the desk is empty for the next member: the next card read is the
// number alone, after a check-out and after a refused number alike.
TEST_F(ConsumptionWalk, ARetypedCodeIsBilledAsShownAndTheNextCardReadStandsAlone)
{
    exec(QStringLiteral("INSERT INTO member_card (会员卡号, 会员姓名, 卡类型, 卡状态, 卡余额, 卡有效次数) "
                        "VALUES ('80000002', '李四', '折扣次卡', '启用', 0, 5)"));
    QPointer<rt::Window> w = openDesk(kCard);
    ASSERT_TRUE(w);
    rt::DataWindow* dw = lines(w);
    ASSERT_TRUE(testing_support::activate(w));
    textByHand(QStringLiteral("G1"), Qt::Key_Return);
    keyOnFocus(Qt::Key_Backtab, Qt::ShiftModifier);
    textByHand(QStringLiteral("2"), Qt::Key_Return);
    shell_testing::pump();
    ASSERT_EQ(dw->GetItemDecimal(1, QStringLiteral("jine")), rt::Money::fromFen(2480));

    testing_support::clickItem(*dw, 1, QStringLiteral("bianhao"));
    keyOnFocus(Qt::Key_A, Qt::ControlModifier);
    textOnFocus(QStringLiteral("G2"));
    testing_support::clickItem(*dw, 1, QStringLiteral("shu"));
    shell_testing::pump();
    EXPECT_EQ(dw->GetItemString(1, QStringLiteral("name")), "矿泉水");
    EXPECT_EQ(dw->GetItemDecimal(1, QStringLiteral("jia")), rt::Money::fromFen(300));
    EXPECT_EQ(dw->GetItemDecimal(1, QStringLiteral("jine")), rt::Money::fromFen(600));
    rt::Money total;
    for (long r = 1; r <= dw->RowCount(); ++r) total = total + dw->GetItemDecimal(r, QStringLiteral("jine"));
    const QString shown = total.toString();
    EXPECT_EQ(shown, "6.00");
    EXPECT_EQ(checkOut(w, "10"), shown);
    EXPECT_EQ(soldLines(), QStringLiteral("G2,矿泉水,300,2,100,600"));
    EXPECT_EQ(stock(), QStringLiteral("10,8"));

    const auto cardRead = [&w](const char* number) {
        EXPECT_TRUE(testing_support::activate(w));
        textOnFocus(QString::fromLatin1(number));
        keyOnFocus(Qt::Key_Return);
        shell_testing::pump();
        return testing_support::textOf(w, QStringLiteral("sle_1"));
    };
    EXPECT_EQ(cardRead("80000002"), "80000002");
    rt::DataWindow* member = testing_support::control<rt::DataWindow>(w, QStringLiteral("dw_2"));
    ASSERT_EQ(member->RowCount(), 1);
    press(w, QStringLiteral("cb_del"));
    dialogs().expectBox(QStringLiteral("会员消费"), QStringLiteral("无该卡信息 ..."));
    EXPECT_EQ(cardRead("89999999"), "89999999");
    EXPECT_EQ(cardRead("80000001"), "80000001");
    EXPECT_EQ(member->RowCount(), 1);
    for (rt::DataWindow* g : w->findChildren<rt::DataWindow*>()) g->Reset();
    w->closeWindow();
}
