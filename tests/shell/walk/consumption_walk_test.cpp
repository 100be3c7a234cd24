// 会员消费 inside the real frame, opened by the entry desk's 消费, with real
// keys: a goods code left with Tab is looked up as Enter looks it up, a
// line typed but never looked up is billed or refuses the check-out naming
// its line, never dropped; and a card that lost its last use or its end
// date since its look-up is not charged. The lines, the stock, the card and
// the receipt say what happened.
#include "walk_fixture.h"

#include "club/consumption_refusals.h"
#include "runtime/dw/datawindow.h"
#include "runtime/profile.h"
#include "support/grid.h"
#include "support/keys.h"

#include <QFile>
#include <QStringDecoder>

using testing_support::press;
using testing_support::pressKey;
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
    typeKeys(*dw, QStringLiteral("ZZ"));
    dialogs().expectBox(QStringLiteral("会员消费"), QStringLiteral("找不到该产品信息 ..."));
    pressKey(*dw, Qt::Key_Tab);
    EXPECT_EQ(dw->GetColumnName(), QStringLiteral("bianhao"));
    EXPECT_EQ(dw->RowCount(), 1);

    // G1 and Tab: looked up as Enter looks it up, the empty line added
    // last, and on along the line to its quantity.
    ASSERT_EQ(testing_support::typeInto(*dw, 1, QStringLiteral("bianhao"), QString()), 1);
    dw->SetColumn(QStringLiteral("bianhao"));
    typeKeys(*dw, QStringLiteral("G1"));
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

    // G2 typed on the next line, then its quantity clicked and typed: never
    // looked up, yet billed at its goods' price.
    ASSERT_EQ(dw->GetRow(), 2);
    ASSERT_EQ(dw->GetColumnName(), QStringLiteral("bianhao"));
    typeKeys(*dw, QStringLiteral("G2"));
    testing_support::clickItem(*dw, 2, QStringLiteral("shu"));
    typeKeys(*dw, QStringLiteral("3"));
    EXPECT_TRUE(dw->GetItemString(2, QStringLiteral("name")).isEmpty());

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
    typeKeys(*dw, QStringLiteral("G2"));
    pressKey(*dw, Qt::Key_Return);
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
        typeKeys(*dw, QStringLiteral("G2"));
        pressKey(*dw, Qt::Key_Return);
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
