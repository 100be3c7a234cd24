// The counter sale windows, the goods lookup and the card password dialog,
// driven as the desk does.
#include "frontdesk_fixture.h"

#include "club/amounts.h"
#include "club/desk_refusals.h"
#include "frontdesk/sale_receipt.h"
#include "frontdesk/w_find_cp.h"
#include "runtime/dw/datawindow.h"
#include "runtime/dw/printjob.h"
#include "runtime/profile.h"
#include "runtime/window.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QFocusEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>

using testing_support::control;
using testing_support::onResponse;
using testing_support::press;
using testing_support::pressEnter;
using testing_support::textOf;
using testing_support::type;

namespace {

// Sixty characters, Chinese and Latin mixed, no run of them repeated.
QString sixty(int from)
{
    QString s;
    for (int i = 0; i < 60; ++i) s += i % 4 == 3 ? QChar(u'a' + (from + i) % 26) : QChar(0x4E00 + from + i);
    return s;
}

const QString kMember = QStringLiteral("60000001");

class SaleWindowTest : public frontdesk_testing::FrontdeskTest {
protected:
    void SetUp() override
    {
        FrontdeskTest::SetUp();
        addCard(kMember, QStringLiteral("储值卡"));
        addCard(QStringLiteral("60000002"), QStringLiteral("储值卡"), 0, {}, QStringLiteral("挂失"));
        exec(QStringLiteral("UPDATE member_card SET 会员姓名 = '张三', 卡余额 = 10000 WHERE 会员卡号 = ?"), {kMember});
        exec(QStringLiteral("INSERT INTO goods (id, 商品编号, 商品名称, 商品数量, 预售价, 折扣) VALUES "
                            "('g1', '01', '矿泉水', 10, 200, 10000), ('g2', '02', '毛巾''s', 3, 1500, 9000), "
                            "('g3', '103', '护腕', 0, 3000, 10000)"));
        exec(QStringLiteral("UPDATE card_type SET discount_factor = 0.85 WHERE type_name = '储值卡'"));
        w = open("w_sales_pos");
    }
    rt::Window* open(const char* cls, const QString& parm = {})
    {
        rt::Window* win = rt::openWindow(QString::fromLatin1(cls), parm);
        EXPECT_TRUE(win);
        return win;
    }
    static rt::DataWindow* grid(rt::Window* win, const char* name)
    {
        return control<rt::DataWindow>(win, QString::fromLatin1(name));
    }
    static QRadioButton* radio(rt::Window* win, const char* name)
    {
        return control<QRadioButton>(win, QString::fromLatin1(name));
    }
    void checkCard(rt::Window* win, const QString& no)
    {
        type(win, QStringLiteral("sle_1"), no);
        pressEnter(win, QStringLiteral("sle_1"));
    }
    // A new line whose goods are the lookup's row, with the quantity typed.
    void sell(rt::Window* win, long goodsRow, const QString& quantity)
    {
        press(win, QStringLiteral("cb_6"));
        rt::DataWindow* lines = grid(win, "dw_1");
        onResponse([goodsRow](rt::Window* lookup) {
            EXPECT_TRUE(qobject_cast<frontdesk::w_find_cp*>(lookup)->choose(goodsRow, QStringLiteral("商品名称")));
        });
        testing_support::operatorAction("double-click", [&] {
            rt::triggerEvent(win, "pickGoods", {qlonglong(lines->GetRow()), QStringLiteral("bianhao")});
        });
        testing_support::operatorAction("quantity", [&] {
            lines->SetColumn(QStringLiteral("shu"));
            lines->SetText(quantity);
            lines->AcceptText();
        });
    }
    // The check-out button, then the "消费成功" question answered: print the
    // receipt or not.
    void checkOut(rt::Window* win, bool print = false)
    {
        dialogs().expectReceiptQuestion(QStringLiteral("消费成功"), print);
        press(win, QStringLiteral("cb_1"));
    }
    // The card pays: its password "123" in the card password dialog (which
    // shows payingCard, when given), then the check-out's question.
    void payByCard(rt::Window* win, bool print = false, const QString& payingCard = {})
    {
        onResponse([payingCard](rt::Window* dialog) {
            if (!payingCard.isEmpty()) {
                EXPECT_EQ(textOf(dialog, QStringLiteral("sle_1")), payingCard);
            }
            type(dialog, QStringLiteral("sle_2"), QStringLiteral("123"));
            press(dialog, QStringLiteral("cb_1"));
        });
        checkOut(win, print);
    }
    static QString stock()
    {
        return one(QStringLiteral("SELECT group_concat(商品数量, ',') FROM (SELECT 商品数量 FROM goods ORDER BY 商品编号)"));
    }
    static QString card()
    {
        return one(QStringLiteral("SELECT 卡余额 || ',' || 累计消费金额 FROM member_card WHERE 会员卡号 = '60000001'"));
    }
    rt::Window* w = nullptr;
};

TEST_F(SaleWindowTest, OpeningAndTheBuyerKinds)
{
    EXPECT_EQ(grid(w, "dw_2")->RowCount(), 1);
    EXPECT_EQ(grid(w, "dw_1")->RowCount(), 0);
    EXPECT_EQ(grid(w, "dw_3")->RowCount(), 0);
    EXPECT_TRUE(radio(w, "rb_4")->isChecked());
    EXPECT_TRUE(radio(w, "rb_2")->isChecked());
    EXPECT_FALSE(radio(w, "rb_1")->isEnabled()); // a member never pays cash silently

    press(w, QStringLiteral("rb_3"));
    EXPECT_TRUE(radio(w, "rb_1")->isChecked());
    EXPECT_FALSE(radio(w, "rb_2")->isEnabled());
    EXPECT_FALSE(control<QLineEdit>(w, QStringLiteral("sle_1"))->isEnabled());
    dialogs().expectBox(QStringLiteral("提醒"), QStringLiteral("请你选择的顾客类型为散客，请选择顾客类型为会员再回车"));
    pressEnter(w, QStringLiteral("sle_2"));
    press(w, QStringLiteral("rb_4"));
    EXPECT_TRUE(radio(w, "rb_2")->isChecked());
    EXPECT_FALSE(radio(w, "rb_1")->isEnabled());
}

TEST_F(SaleWindowTest, TheCardCheck)
{
    const struct {
        const char* card;
        const char* text;
        const char* left; // the card edit afterwards
    } refusals[] = {{"6000000", "卡号位数不正确", "6000000"},
                    {"69999999", "卡号不存在，请发行后再用", ""},
                    {"60000002", "卡号未正常启用，请检查状态后再试", "60000002"}};
    for (const auto& r : refusals) {
        dialogs().expectBox(QStringLiteral("注意"), QString::fromUtf8(r.text));
        checkCard(w, QString::fromUtf8(r.card));
        EXPECT_EQ(textOf(w, QStringLiteral("sle_1")), QString::fromUtf8(r.left));
        EXPECT_EQ(grid(w, "dw_2")->GetItemString(1, QStringLiteral("会员卡号")), "");
        EXPECT_TRUE(radio(w, "rb_3")->isEnabled());
    }
    checkCard(w, kMember);
    EXPECT_EQ(grid(w, "dw_2")->GetItemString(1, QStringLiteral("会员姓名")), "张三");
    EXPECT_FALSE(radio(w, "rb_3")->isEnabled());
    // A refused card afterwards, an empty number too, leaves the checked one
    // in place.
    for (const auto& [card, text] : {std::pair{"60000002", "卡号未正常启用，请检查状态后再试"}, {"", "卡号位数不正确"}}) {
        dialogs().expectBox(QStringLiteral("注意"), QString::fromUtf8(text));
        control<QLineEdit>(w, QStringLiteral("sle_1"))->setText(QString::fromLatin1(card));
        pressEnter(w, QStringLiteral("sle_1"));
        EXPECT_EQ(grid(w, "dw_2")->GetItemString(1, QStringLiteral("会员卡号")), kMember) << card;
        EXPECT_EQ(grid(w, "dw_2")->GetItemString(1, QStringLiteral("会员姓名")), "张三") << card;
    }
}

// A new line is the chosen buyer kind's: a walk-in buyer's says 散客, a
// member's never does, before the card is read too, and names the member
// once it is.
TEST_F(SaleWindowTest, NewLinesTakeTheirBuyerFromTheBuyerKindAndTheMemberGrid)
{
    rt::DataWindow* lines = grid(w, "dw_1");
    rt::DataWindow* header = grid(w, "dw_3");
    press(w, QStringLiteral("rb_3"));
    press(w, QStringLiteral("cb_6"));
    EXPECT_EQ(lines->GetItemString(1, QStringLiteral("b_2")), "散客");
    EXPECT_EQ(lines->GetItemString(1, QStringLiteral("b_1")), "");        // its id comes at the check-out
    EXPECT_FALSE(lines->GetItemDate(1, QStringLiteral("b_3")).isValid()); // its day is the payment's

    press(w, QStringLiteral("rb_4"));
    press(w, QStringLiteral("cb_6"));
    EXPECT_EQ(lines->GetItemString(2, QStringLiteral("b_2")), "");
    EXPECT_EQ(lines->GetItemString(2, QStringLiteral("b_1")), "");

    checkCard(w, kMember);
    press(w, QStringLiteral("cb_6"));
    EXPECT_EQ(header->RowCount(), 1);
    EXPECT_EQ(header->GetItemString(1, QStringLiteral("bianhao")), kMember);
    EXPECT_EQ(lines->GetItemString(3, QStringLiteral("b_1")), kMember);
    EXPECT_EQ(lines->GetItemString(3, QStringLiteral("b_2")), "张三");
}

// A walk-in line shows and stores the unit price its discount gives, so
// that its amount is its quantity times that price.
TEST_F(SaleWindowTest, AWalkInLineShowsItsDiscountedUnitPrice)
{
    press(w, QStringLiteral("rb_3"));
    sell(w, 2, QStringLiteral("2")); // 15.00 at the goods' own 90 %
    rt::DataWindow* lines = grid(w, "dw_1");
    EXPECT_DOUBLE_EQ(lines->GetItemNumber(1, QStringLiteral("zk")), 90);
    EXPECT_EQ(lines->GetItemDecimal(1, QStringLiteral("zk_jine")).fen(), 1350);
    EXPECT_EQ(lines->GetItemDecimal(1, QStringLiteral("jine")).fen(), 2700);
    type(w, QStringLiteral("sle_3"), QStringLiteral("30"));
    checkOut(w);
    EXPECT_EQ(one(QStringLiteral("SELECT b_2 || ',' || zk_jine || ',' || jine FROM sale_line")), "散客,1350,2700");
}

TEST_F(SaleWindowTest, TheLookupWritesTheDiscountOfTheBuyerAndTheLineFollows)
{
    checkCard(w, kMember);
    sell(w, 1, QStringLiteral("3")); // full price goods: the card type's 0.85
    sell(w, 2, QStringLiteral("2")); // the goods' own 0.9
    rt::DataWindow* lines = grid(w, "dw_1");
    EXPECT_EQ(lines->GetItemString(1, QStringLiteral("bianhao")), "01");
    EXPECT_DOUBLE_EQ(lines->GetItemNumber(1, QStringLiteral("zk")), 85); // a percentage, as every desk shows it
    EXPECT_EQ(lines->GetItemDecimal(1, QStringLiteral("jine")).fen(), 510);
    EXPECT_EQ(lines->GetItemDecimal(1, QStringLiteral("zk_jine")).fen(), 170);
    EXPECT_DOUBLE_EQ(lines->GetItemNumber(2, QStringLiteral("zk")), 90);
    EXPECT_EQ(lines->GetItemDecimal(2, QStringLiteral("jine")).fen(), 2700);
    EXPECT_EQ(textOf(w, QStringLiteral("sle_2")), "32.10");

    // The price changed in the line: its amounts follow.
    testing_support::operatorAction("price", [&] {
        lines->SetRow(1);
        lines->SetColumn(QStringLiteral("jia"));
        lines->SetText(QStringLiteral("4"));
        lines->AcceptText();
    });
    EXPECT_EQ(lines->GetItemDecimal(1, QStringLiteral("jine")).fen(), 1020);
    EXPECT_EQ(textOf(w, QStringLiteral("sle_2")), "37.20");

    // Goods without stock are refused in the buyer's words, and the lookup stays.
    press(w, QStringLiteral("cb_6"));
    onResponse([this](rt::Window* lookup) {
        auto* find = qobject_cast<frontdesk::w_find_cp*>(lookup);
        dialogs().expectBox(QStringLiteral("商品查找"), QStringLiteral("该产品库存数量不足，不能销售"));
        EXPECT_FALSE(find->choose(3, QStringLiteral("商品名称")));
        EXPECT_FALSE(find->choose(1, QStringLiteral(""))); // not on a column
        EXPECT_FALSE(lookup->isClosed());
        lookup->closeWindow();
    });
    rt::triggerEvent(w, "pickGoods", {qlonglong(3), QStringLiteral("bianhao")});
    EXPECT_TRUE(lines->GetItemString(3, QStringLiteral("bianhao")).isEmpty());
}

// The card type's own factor: two types sharing 0.85 both have it on a
// full-price goods line; a type without one pays the full price.
TEST_F(SaleWindowTest, CardTypesSharingAFactorBothGetItOnAFullPriceLine)
{
    exec(QStringLiteral("UPDATE card_type SET discount_factor = 0.85 WHERE type_name = '次月卡'"));
    addCard(QStringLiteral("60000003"), QStringLiteral("次月卡"));
    addCard(QStringLiteral("60000004"), QStringLiteral("次卡"));
    const struct {
        const char* card;
        double zk;   // percent
        qint64 jine; // of 1 × 2.00
    } cases[] = {{"60000001", 85, 170}, {"60000003", 85, 170}, {"60000004", 100, 200}};
    rt::DataWindow* lines = grid(w, "dw_1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.card);
        // The lines held for the card before move to this one, asked.
        if (lines->RowCount() > 0) dialogs().expectBoxPrefix(QStringLiteral("商品销售"), QString(), 1);
        checkCard(w, QString::fromLatin1(c.card));
        ASSERT_EQ(grid(w, "dw_2")->GetItemString(1, QStringLiteral("会员卡号")), QString::fromLatin1(c.card));
        sell(w, 1, QStringLiteral("1"));
        const long row = lines->RowCount();
        EXPECT_DOUBLE_EQ(lines->GetItemNumber(row, QStringLiteral("zk")), c.zk);
        EXPECT_EQ(lines->GetItemDecimal(row, QStringLiteral("jine")).fen(), c.jine);
    }
}

// A card sale earns the club's whole points: 27.00 at 10.00 a point is 3.
TEST_F(SaleWindowTest, ACardSaleEarnsWholePoints)
{
    exec(QStringLiteral("UPDATE points_setting SET switch = 't', amount = 0 WHERE part = 'pair_1'"));
    exec(QStringLiteral("UPDATE points_setting SET amount = 1000 WHERE part = 'pair_2'"));
    exec(QStringLiteral("UPDATE points_setting SET basis = '消费' WHERE part = 'basis'"));
    checkCard(w, kMember);
    sell(w, 2, QStringLiteral("2")); // 2 × 15.00 at the goods' own 0.9
    payByCard(w);
    EXPECT_EQ(card(), "7300,2700");
    EXPECT_EQ(one(QStringLiteral("SELECT 卡积分 FROM member_card WHERE 会员卡号 = ?"), {kMember}), "300");
}

// Amounts finer than the fen are refused as typed: a line's price keeps
// its previous value, the amount received shows no change.
TEST_F(SaleWindowTest, AmountsFinerThanTheFenAreRefusedAsTyped)
{
    press(w, QStringLiteral("rb_3"));
    sell(w, 1, QStringLiteral("3"));
    rt::DataWindow* lines = grid(w, "dw_1");
    dialogs().expectBox(club::kRangeTitle, club::typedAmountRefusal(QStringLiteral("1.005"), club::AmountSign::NotNegative));
    testing_support::operatorAction("price", [&] {
        lines->SetRow(1);
        lines->SetColumn(QStringLiteral("jia"));
        lines->SetText(QStringLiteral("1.005"));
        lines->AcceptText();
    });
    EXPECT_EQ(lines->GetItemDecimal(1, QStringLiteral("jia")).fen(), 200);
    EXPECT_EQ(lines->GetItemDecimal(1, QStringLiteral("jine")).fen(), 600);
    EXPECT_EQ(textOf(w, QStringLiteral("sle_2")), "6.00");

    type(w, QStringLiteral("sle_3"), QStringLiteral("1.005"));
    dialogs().expectBox(QStringLiteral("商品销售"), club::typedAmountRefusal(QStringLiteral("1.005")));
    pressEnter(w, QStringLiteral("sle_3"));
    EXPECT_EQ(textOf(w, QStringLiteral("sle_4")), "");
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM sale_line")), "0");
}

// A price below zero is refused as typed, in the words of every typed
// amount that may not be negative: the line keeps its price.
TEST_F(SaleWindowTest, ANegativePriceIsRefusedAsTyped)
{
    press(w, QStringLiteral("rb_3"));
    sell(w, 1, QStringLiteral("3"));
    rt::DataWindow* lines = grid(w, "dw_1");
    dialogs().expectBox(club::kRangeTitle, club::typedAmountRefusal(QStringLiteral("-1"), club::AmountSign::NotNegative));
    testing_support::operatorAction("price", [&] {
        lines->SetRow(1);
        lines->SetColumn(QStringLiteral("jia"));
        lines->SetText(QStringLiteral("-1"));
        lines->AcceptText();
    });
    EXPECT_EQ(lines->GetItemDecimal(1, QStringLiteral("jia")).fen(), 200);
    EXPECT_EQ(lines->GetItemDecimal(1, QStringLiteral("jine")).fen(), 600);
}

TEST_F(SaleWindowTest, TheLookupSearchesTheTextAsTyped)
{
    press(w, QStringLiteral("rb_3"));
    press(w, QStringLiteral("cb_6"));
    onResponse([this](rt::Window* lookup) {
        rt::DataWindow* goods = grid(lookup, "dw_1");
        EXPECT_EQ(goods->RowCount(), 3);
        dialogs().expectBox(QStringLiteral("商品查找"), QStringLiteral("找不到相关的产品 !!!"));
        press(lookup, QStringLiteral("cb_1"));
        for (const auto& [typed, rows] : {std::pair{"0", 3}, {"01", 1}, {"'", 0}}) {
            type(lookup, QStringLiteral("sle_1"), QString::fromUtf8(typed));
            pressEnter(lookup, QStringLiteral("sle_1"));
            EXPECT_EQ(goods->RowCount(), rows) << typed;
        }
        press(lookup, QStringLiteral("rb_2"));
        type(lookup, QStringLiteral("sle_1"), QStringLiteral("'s"));
        press(lookup, QStringLiteral("cb_1"));
        ASSERT_EQ(goods->RowCount(), 1);
        EXPECT_TRUE(goods->IsSelected(1));
        dialogs().expectBox(QStringLiteral("商品查找"), QStringLiteral("改产品库存数量不足，不能销售"));
        type(lookup, QStringLiteral("sle_1"), QStringLiteral("护腕"));
        press(lookup, QStringLiteral("cb_1"));
        qobject_cast<frontdesk::w_find_cp*>(lookup)->choose(1, QStringLiteral("商品编号"));
        lookup->closeWindow();
    });
    rt::triggerEvent(w, "pickGoods", {qlonglong(1), QStringLiteral("bianhao")});
}

TEST_F(SaleWindowTest, AWalkInSaleChecksOutOnceAndEmptiesTheWindow)
{
    press(w, QStringLiteral("rb_3"));
    sell(w, 1, QStringLiteral("2"));
    sell(w, 1, QStringLiteral("3"));
    type(w, QStringLiteral("sle_3"), QStringLiteral("50"));
    pressEnter(w, QStringLiteral("sle_3"));
    EXPECT_EQ(textOf(w, QStringLiteral("sle_4")), "40.00");
    checkOut(w);
    EXPECT_EQ(stock(), "5,3,0");
    EXPECT_EQ(card(), "10000,0");
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) || ',' || sum(jine) || ',' || min(b_2) FROM sale_line")), "2,1000,散客");
    EXPECT_EQ(grid(w, "dw_1")->RowCount(), 0);
    EXPECT_EQ(textOf(w, QStringLiteral("sle_2")), "");
    dialogs().expectBox(QStringLiteral("提醒"), QStringLiteral("你没有选择商品"));
    press(w, QStringLiteral("cb_1"));
    EXPECT_EQ(stock(), "5,3,0");
}

TEST_F(SaleWindowTest, TheDueTheChangeAndDeletedLines)
{
    press(w, QStringLiteral("rb_3"));
    sell(w, 1, QStringLiteral("3"));
    sell(w, 2, QStringLiteral("2"));
    EXPECT_EQ(textOf(w, QStringLiteral("sle_2")), "33.00");
    type(w, QStringLiteral("sle_3"), QStringLiteral("20"));
    dialogs().expectBox(QStringLiteral("商品销售"), QStringLiteral("实收小于应收,结算错误 ..."));
    pressEnter(w, QStringLiteral("sle_3"));
    EXPECT_EQ(textOf(w, QStringLiteral("sle_4")), "");
    type(w, QStringLiteral("sle_3"), QStringLiteral("50"));
    pressEnter(w, QStringLiteral("sle_3"));
    EXPECT_EQ(textOf(w, QStringLiteral("sle_4")), "17.00");

    press(w, QStringLiteral("cb_5")); // the current, second line
    EXPECT_EQ(textOf(w, QStringLiteral("sle_2")), "6.00");
    dialogs().expectBox(QStringLiteral("提醒"), QStringLiteral("你没有选择商品"));
    press(w, QStringLiteral("cb_5"));
    EXPECT_EQ(grid(w, "dw_1")->RowCount(), 0);
    EXPECT_EQ(textOf(w, QStringLiteral("sle_2")), "6.00"); // the last due stays
}

// Tab from an empty amount received into the change checks once; the focus
// coming back as the box closes does not raise it again, and the window
// still closes.
TEST_F(SaleWindowTest, TabIntoTheChangeWithNothingReceivedWarnsOnce)
{
    press(w, QStringLiteral("rb_3"));
    sell(w, 1, QStringLiteral("3"));
    press(w, QStringLiteral("cb_7"));
    ASSERT_EQ(textOf(w, QStringLiteral("sle_2")), "6.00");
    QLineEdit* change = control<QLineEdit>(w, QStringLiteral("sle_4"));
    const auto focusIn = [change](Qt::FocusReason reason) {
        QFocusEvent e(QEvent::FocusIn, reason);
        QCoreApplication::sendEvent(change, &e);
    };
    dialogs().expectBox(QStringLiteral("商品销售"), QStringLiteral("实收小于应收,结算错误 ..."));
    focusIn(Qt::TabFocusReason);
    // The box closed: the window gets its focus back, with no second box
    // (an unexpected one fails the test).
    focusIn(Qt::ActiveWindowFocusReason);
    focusIn(Qt::PopupFocusReason);
    EXPECT_EQ(textOf(w, QStringLiteral("sle_4")), "");
    // Entering it again is checked again, as the window asks.
    dialogs().expectBox(QStringLiteral("商品销售"), QStringLiteral("实收小于应收,结算错误 ..."));
    focusIn(Qt::MouseFocusReason);
}

TEST_F(SaleWindowTest, EveryLineNeedsGoodsAndAQuantity)
{
    press(w, QStringLiteral("rb_3"));
    sell(w, 1, QStringLiteral("2"));
    press(w, QStringLiteral("cb_6")); // no goods yet
    grid(w, "dw_1")->SetRow(1);
    dialogs().expectBox(QStringLiteral("提醒"), QStringLiteral("你没有选择商品"));
    press(w, QStringLiteral("cb_1"));
    EXPECT_EQ(grid(w, "dw_1")->GetRow(), 2);
    press(w, QStringLiteral("cb_5")); // the empty line goes
    sell(w, 2, QStringLiteral("0"));
    dialogs().expectBox(QStringLiteral("提醒"), QStringLiteral("你没有选择商品数量不能为空"));
    press(w, QStringLiteral("cb_1"));
    EXPECT_EQ(stock(), "10,3,0");
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM sale_line")), "0");
}

TEST_F(SaleWindowTest, TheCardRoadAsksThePasswordBeforeCharging)
{
    checkCard(w, kMember);
    sell(w, 2, QStringLiteral("2")); // 27.00
    // Closed without the password: nothing is sold.
    onResponse([](rt::Window* dialog) {
        EXPECT_EQ(textOf(dialog, QStringLiteral("sle_1")), "60000001");
        press(dialog, QStringLiteral("cb_2"));
    });
    press(w, QStringLiteral("cb_1"));
    EXPECT_EQ(card(), "10000,0");
    EXPECT_EQ(grid(w, "dw_1")->RowCount(), 1);

    onResponse([this](rt::Window* dialog) {
        type(dialog, QStringLiteral("sle_2"), QStringLiteral("12"));
        dialogs().expectBox(QStringLiteral("警告"), QStringLiteral("密码错误!"));
        press(dialog, QStringLiteral("cb_1"));
        EXPECT_FALSE(dialog->isClosed());
        type(dialog, QStringLiteral("sle_1"), QStringLiteral("60000002")); // the card given stays the one checked
        type(dialog, QStringLiteral("sle_2"), QStringLiteral("123"));
        dialogs().expectReceiptQuestion(QStringLiteral("消费成功"), false);
        pressEnter(dialog, QStringLiteral("sle_2"));
    });
    press(w, QStringLiteral("cb_1"));
    EXPECT_EQ(card(), "7300,2700");
    EXPECT_EQ(stock(), "10,1,0");
    EXPECT_EQ(grid(w, "dw_2")->GetItemDecimal(1, QStringLiteral("卡余额")).fen(), 7300);
}

// A card without a stored password can never pay from its balance: the
// dialog says so and where it gets one, not that the password is wrong.
TEST_F(SaleWindowTest, ACardWithoutAPasswordIsToldWhereItGetsOne)
{
    exec(QStringLiteral("UPDATE member_card SET card_password = NULL WHERE 会员卡号 = ?"), {kMember});
    checkCard(w, kMember);
    sell(w, 2, QStringLiteral("2"));
    onResponse([this](rt::Window* dialog) {
        for (const char* typed : {"", "123"}) {
            type(dialog, QStringLiteral("sle_2"), QString::fromLatin1(typed));
            dialogs().expectBox(QStringLiteral("警告"), club::kNoPasswordToPay);
            press(dialog, QStringLiteral("cb_1"));
            EXPECT_FALSE(dialog->isClosed());
        }
        press(dialog, QStringLiteral("cb_2"));
    });
    press(w, QStringLiteral("cb_1"));
    EXPECT_EQ(card(), "10000,0");
    EXPECT_EQ(stock(), "10,3,0");
}

TEST_F(SaleWindowTest, TheCardRoadRefusesAShortBalanceOrALostCardWithoutAsking)
{
    exec(QStringLiteral("UPDATE member_card SET 卡余额 = 2699 WHERE 会员卡号 = ?"), {kMember});
    checkCard(w, kMember);
    sell(w, 2, QStringLiteral("2"));
    dialogs().expectBox(QStringLiteral("提醒"), QStringLiteral("卡余额不足，不能消费！"));
    press(w, QStringLiteral("cb_1"));
    EXPECT_EQ(card(), "2699,0");
    EXPECT_EQ(stock(), "10,3,0");

    // Reported lost after its check: refused before any password is asked.
    exec(QStringLiteral("UPDATE member_card SET 卡余额 = 10000, 卡状态 = '挂失' WHERE 会员卡号 = ?"), {kMember});
    dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("卡号未正常启用，请检查状态后再试"));
    press(w, QStringLiteral("cb_1"));
    EXPECT_EQ(card(), "10000,0");
    EXPECT_EQ(stock(), "10,3,0");

    // Gone since its check: said as a missing card, not as a low balance.
    exec(QStringLiteral("DELETE FROM member_card WHERE 会员卡号 = ?"), {kMember});
    dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("卡号不存在，请发行后再用"));
    press(w, QStringLiteral("cb_1"));
    EXPECT_EQ(stock(), "10,3,0");
}

TEST_F(SaleWindowTest, TheEntryTimeSaleKeepsItsOwnSaleAndLookup)
{
    rt::Window* entry = open("w_member_jinchangDxiaofei", kMember); // as the entry desk opens it
    ASSERT_NE(entry, w);
    EXPECT_EQ(grid(entry, "dw_2")->GetItemString(1, QStringLiteral("会员卡号")), kMember);
    press(w, QStringLiteral("rb_3"));
    sell(w, 1, QStringLiteral("1"));
    sell(entry, 1, QStringLiteral("1"));
    EXPECT_EQ(grid(w, "dw_1")->RowCount(), 1);
    EXPECT_EQ(grid(entry, "dw_1")->RowCount(), 1);
    EXPECT_DOUBLE_EQ(grid(w, "dw_1")->GetItemNumber(1, QStringLiteral("zk")), 100);
    EXPECT_DOUBLE_EQ(grid(entry, "dw_1")->GetItemNumber(1, QStringLiteral("zk")), 85);
    EXPECT_EQ(textOf(w, QStringLiteral("sle_2")), "2.00");
    EXPECT_EQ(textOf(entry, QStringLiteral("sle_2")), "1.70");

    payByCard(entry);
    EXPECT_EQ(card(), "9830,170");
    EXPECT_EQ(grid(w, "dw_1")->RowCount(), 1); // the counter's sale is untouched
    checkOut(w);
    EXPECT_EQ(stock(), "8,3,0");
    EXPECT_EQ(card(), "9830,170");
}

// A line added while one card was shown is paid at the price of the card
// that pays, under that card: the check-out shows the new due first.
// 查卡 prices the lines for the card it shows at once: its rate and its
// member on every line, the total on screen, and that total is what the card
// pays.
TEST_F(SaleWindowTest, TheCardCheckPricesTheLinesForTheCardItShows)
{
    exec(QStringLiteral("UPDATE card_type SET discount_factor = 0.5 WHERE type_name = '次卡'"));
    addCard(QStringLiteral("60000005"), QStringLiteral("次卡"));
    addCard(QStringLiteral("60000006"), QStringLiteral("月卡")); // no factor of its own
    exec(QStringLiteral("UPDATE member_card SET 卡余额 = 10000, 会员姓名 = '李四' WHERE 会员卡号 = '60000005'"));
    exec(QStringLiteral("UPDATE member_card SET 卡余额 = 10000, 会员姓名 = '赵六' WHERE 会员卡号 = '60000006'"));
    rt::DataWindow* lines = grid(w, "dw_1");
    checkCard(w, QStringLiteral("60000005"));
    sell(w, 1, QStringLiteral("5")); // 5 × 2.00 at 次卡's 50 %
    sell(w, 2, QStringLiteral("1")); // 15.00 at the goods' own 90 %
    ASSERT_EQ(textOf(w, QStringLiteral("sle_2")), "18.50");

    dialogs().expectBox(QStringLiteral("商品销售"),
                        QStringLiteral("会员 李四（卡号 60000005）有 2 行商品尚未结帐，共 18.50 元。\n"
                                       "是：把这些商品转到卡号 60000006，按该卡重新计价；\n"
                                       "否：保留这些商品和卡号 60000005。"),
                        1);
    checkCard(w, QStringLiteral("60000006"));
    const struct {
        const char* b1;
        const char* b2;
        double zk;
        qint64 jine;
    } shown[] = {{"60000006", "赵六", 100, 1000}, {"60000006", "赵六", 90, 1350}};
    for (long row = 1; row <= 2; ++row) {
        SCOPED_TRACE(row);
        const auto& e = shown[row - 1];
        EXPECT_EQ(lines->GetItemString(row, QStringLiteral("b_1")), e.b1);
        EXPECT_EQ(lines->GetItemString(row, QStringLiteral("b_2")), QString::fromUtf8(e.b2));
        EXPECT_DOUBLE_EQ(lines->GetItemNumber(row, QStringLiteral("zk")), e.zk);
        EXPECT_EQ(lines->GetItemDecimal(row, QStringLiteral("jine")).fen(), e.jine);
    }
    EXPECT_EQ(textOf(w, QStringLiteral("sle_2")), "23.50");

    // Checked out as shown: no re-pricing at the check-out, the card pays
    // the total the screen showed.
    payByCard(w, false, QStringLiteral("60000006"));
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(卡余额, ',') FROM (SELECT 卡余额 FROM member_card WHERE 会员卡号 IN "
                                 "('60000005', '60000006') ORDER BY 会员卡号)")),
              "10000,7650");
    EXPECT_EQ(one(QStringLiteral("SELECT sum(jine) || ',' || group_concat(DISTINCT b_1 || b_2) FROM sale_line")),
              "2350,60000006赵六");
}

// Typing the amount received lets the walk-in kind be chosen after member
// lines: the sale is then a walk-in buyer's, at the goods' own price, and
// the card is not touched.
TEST_F(SaleWindowTest, AWalkInCheckOutAfterMemberLinesIsAWalkInSale)
{
    checkCard(w, kMember);
    sell(w, 1, QStringLiteral("2")); // 2 × 2.00 at the member's 85 %: 3.40
    ASSERT_EQ(textOf(w, QStringLiteral("sle_2")), "3.40");
    type(w, QStringLiteral("sle_3"), QStringLiteral("5"));
    ASSERT_TRUE(radio(w, "rb_3")->isEnabled());
    press(w, QStringLiteral("rb_3"));
    dialogs().expectBox(QStringLiteral("提醒"), QStringLiteral("商品价格已按付款方重新计算，应收 4.00 元，请核对后再结帐"));
    press(w, QStringLiteral("cb_1"));
    EXPECT_EQ(grid(w, "dw_1")->GetItemString(1, QStringLiteral("b_2")), "散客");
    pressEnter(w, QStringLiteral("sle_3"));
    EXPECT_EQ(textOf(w, QStringLiteral("sle_4")), "1.00");

    checkOut(w);
    EXPECT_EQ(card(), "10000,0");
    EXPECT_EQ(stock(), "8,3,0");
    EXPECT_EQ(one(QStringLiteral("SELECT b_2 || ',' || length(b_1) || ',' || zk || ',' || zk_jine || ',' || jine "
                                 "FROM sale_line")),
              "散客,14,1,200,400");
}

// A goods discount stored outside (0, 100 %] sells at the full price, as the
// consumption desk reads it: never above the price, never for nothing.
TEST_F(SaleWindowTest, AStoredDiscountOutsideAPercentageSellsAtTheFullPrice)
{
    press(w, QStringLiteral("rb_3"));
    for (const qint64 stored : {15000LL, 50000LL, 0LL, -100LL}) {
        SCOPED_TRACE(stored);
        exec(QStringLiteral("UPDATE goods SET 折扣 = ? WHERE 商品编号 = '01'"), {qlonglong(stored)});
        sell(w, 1, QStringLiteral("2"));
        EXPECT_EQ(textOf(w, QStringLiteral("sle_2")), "4.00");
        EXPECT_DOUBLE_EQ(grid(w, "dw_1")->GetItemNumber(1, QStringLiteral("zk")), 100);
        checkOut(w);
    }
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) || ',' || sum(jine) || ',' || max(zk) FROM sale_line")), "4,1600,1");
    EXPECT_EQ(stock(), "2,3,0");
}

// The receipt of either counter sale: the stored headings, the time, the
// cashier, the buyer, each line, the total, the cash received and the
// change (and the card's balance after a card payment), no line wider than
// the printer's 32 cells.
TEST_F(SaleWindowTest, TheReceiptFitsThePrinterAndSaysWhatWasPaid)
{
    exec(QStringLiteral("UPDATE receipt_print_setting SET title_1 = '健身俱乐部欢迎您光临本店购物祝您生活愉快身体健康', "
                        "title_2 = '电话 12345678'"));
    exec(QStringLiteral("UPDATE goods SET 商品名称 = '特级纯棉运动吸汗毛巾加长加厚款式白色' WHERE 商品编号 = '02'"));
    ASSERT_EQ(rt::SetProfileString("setup.ini", "printer", "receipt_file", "receipt.prn"), 1);
    rt::Window* entry = open("w_member_jinchangDxiaofei", kMember);
    // A label and its amount against the right edge.
    const auto row = [](const QString& left, const QString& right) {
        return left + QString(32 - rt::dw::textCells(left) - rt::dw::textCells(right), QLatin1Char(' ')) + right;
    };
    const QString rule(32, QLatin1Char('-'));
    const struct {
        rt::Window* win;
        bool walkIn;
        QStringList expected; // after the cashier's line
    } sales[] = {
        {w,
         true,
         {"顾客：散客", rule, "矿泉水", row("3 x 2.00", "6.00"), "特级纯棉运动吸汗毛巾加长加厚款式", "白色",
          row("1 x 15.00 90%", "13.50"), rule, row("合计：", "19.50"), row("收现金额：", "50.00"), row("找零：", "30.50"),
          ""}},
        {entry,
         false,
         {"卡号：60000001", "会员：张三", rule, "矿泉水", row("3 x 2.00 85%", "5.10"), rule, row("合计：", "5.10"),
          row("卡余额：", "94.90"), ""}},
    };
    for (const auto& sale : sales) {
        SCOPED_TRACE(sale.win->windowTitle().toStdString());
        QFile(path(QStringLiteral("receipt.prn"))).remove();
        if (sale.walkIn) press(sale.win, QStringLiteral("rb_3"));
        sell(sale.win, 1, QStringLiteral("3"));
        if (sale.walkIn) {
            sell(sale.win, 2, QStringLiteral("1"));
            type(sale.win, QStringLiteral("sle_3"), QStringLiteral("50"));
            checkOut(sale.win, true);
        } else {
            payByCard(sale.win, true);
        }

        QFile f(path(QStringLiteral("receipt.prn")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QStringDecoder("GB18030").decode(f.readAll());
        const QStringList printed = text.split(QStringLiteral("\r\n"));
        for (const QString& line : printed) EXPECT_LE(rt::dw::textCells(line), 32) << line.toStdString();
        // A heading wider than the paper goes on on the next line.
        ASSERT_GE(printed.size(), 5) << text.toStdString();
        EXPECT_EQ(printed.mid(0, 3), QStringList({"健身俱乐部欢迎您光临本店购物祝您", "生活愉快身体健康", "电话 12345678"}));
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^日期：\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}$"))
                        .match(printed[3])
                        .hasMatch())
            << printed[3].toStdString();
        EXPECT_EQ(printed[4], "收银员：sys");
        EXPECT_EQ(printed.mid(5), sale.expected) << text.toStdString();
    }
    // What was printed is what the lines booked.
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(jine || '/' || cashier, ',') FROM (SELECT jine, cashier FROM "
                                 "sale_line ORDER BY b_2 DESC, jine)")),
              "600/sys,1350/sys,510/sys");
}

// A sale is booked on the day it is paid: lines added before midnight and
// paid just after it are the new day's, as the receipt's date says.
TEST_F(SaleWindowTest, ASalePaidAfterMidnightIsBookedOnTheDayOfItsReceipt)
{
    ASSERT_EQ(rt::SetProfileString("setup.ini", "printer", "receipt_file", "receipt.prn"), 1);
    const QDate day(2026, 12, 31);
    rt::serverClock() = [day] { return QDateTime(day, QTime(23, 58)); };
    const auto resetClock = qScopeGuard([] { rt::serverClock() = nullptr; });
    press(w, QStringLiteral("rb_3"));
    sell(w, 1, QStringLiteral("2"));
    sell(w, 2, QStringLiteral("1"));
    type(w, QStringLiteral("sle_3"), QStringLiteral("50"));
    rt::serverClock() = [day] { return QDateTime(day.addDays(1), QTime(0, 2)); };
    checkOut(w, true);
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) || ',' || group_concat(DISTINCT b_3) FROM sale_line")), "2,2027-01-01");
    QFile f(path(QStringLiteral("receipt.prn")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QStringDecoder("GB18030").decode(f.readAll());
    const QStringList printed = text.split(QStringLiteral("\r\n"));
    EXPECT_TRUE(printed.contains(QStringLiteral("日期：2027/01/01 00:02:00"))) << printed.join('|').toStdString();
}

// The receipt is the sale as the check-out booked it: each line's amount as
// stored with the line (here one the line's price would not give again),
// the request's cashier, the result's total and balance.
TEST_F(SaleWindowTest, TheReceiptPrintsTheBookedAmounts)
{
    club::SaleRequest sold;
    sold.road = club::SaleRoad::Card;
    sold.cardNo = kMember;
    sold.operatorName = QStringLiteral("clerk");
    club::SoldLine line;
    line.line.buyerName = QStringLiteral("张三");
    line.line.goodsName = QStringLiteral("矿泉水");
    line.line.quantity = 3;
    line.line.price = rt::Money::fromFen(200);
    line.line.discount = club::Discount{8500};
    line.booked = {rt::Money::fromFen(509), rt::Money::fromFen(170)};
    club::CheckoutResult result;
    result.outcome = club::Checkout::Done;
    result.lines = {line};
    result.total = rt::Money::fromFen(509);
    result.balanceAfter = rt::Money::fromFen(9491);
    const frontdesk::SaleReceipt receipt = frontdesk::saleReceipt(sold, result, std::nullopt);
    EXPECT_EQ(receipt.cashier, "clerk");
    EXPECT_EQ(receipt.memberName, "张三");
    const QStringList printed = frontdesk::saleReceiptLines(receipt);
    const QString amount = QStringLiteral("3 x 2.00 85%") + QString(32 - 12 - 4, QLatin1Char(' ')) + QStringLiteral("5.09");
    EXPECT_TRUE(printed.contains(amount)) << printed.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("收银员：clerk")));
}

// Headings, a member's and a goods name of 60 characters: every line of
// the counter sale's receipt within the 32 cells, each text whole over its
// lines; the headings' phone and room numbers whole on a line.
TEST_F(SaleWindowTest, LongTextsOnTheReceiptWrapWithinTheRoll)
{
    const QString heading = sixty(100);
    const QString member = sixty(200);
    const QString goods = sixty(300);
    exec(QStringLiteral("UPDATE receipt_print_setting SET title_1 = ?, title_2 = ?, title_3 = ?, title_4 = ?"),
         {heading, QStringLiteral("服务热线：400-812-3456 手机13800138000"),
          QStringLiteral("地址：北京市朝阳区建国路88号3号楼1201室"), heading});
    exec(QStringLiteral("UPDATE member_card SET 会员姓名 = ? WHERE 会员卡号 = ?"), {member, kMember});
    exec(QStringLiteral("UPDATE goods SET 商品名称 = ?"), {goods});
    ASSERT_EQ(rt::SetProfileString("setup.ini", "printer", "receipt_file", "receipt.prn"), 1);
    rt::Window* entry = open("w_member_jinchangDxiaofei", kMember);
    sell(entry, 1, QStringLiteral("1"));
    payByCard(entry, true);
    QFile f(path(QStringLiteral("receipt.prn")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QStringDecoder("GB18030").decode(f.readAll());
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    for (const QString& line : lines) EXPECT_LE(rt::dw::textCells(line), 32) << line.toStdString();
    const QString all = lines.join(QString());
    EXPECT_EQ(all.count(heading), 2) << text.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("会员：") + member)) << text.toStdString();
    EXPECT_TRUE(all.contains(goods)) << text.toStdString();
    for (const char* whole : {"服务热线：400-812-3456", "手机13800138000", "楼1201室"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(whole))) << whole << "\n" << text.toStdString();
}

TEST_F(SaleWindowTest, TheEntryDeskOpensTheSaleForTheMemberWhoEntered)
{
    rt::Window* desk = open("w_member_login_out");
    checkCard(desk, kMember);
    type(desk, QStringLiteral("sle_2"), QStringLiteral("123"));
    type(desk, QStringLiteral("sle_3"), QStringLiteral("A01"));
    press(desk, QStringLiteral("cb_1"));
    press(desk, QStringLiteral("cb_6"));
    rt::Window* sale = rt::findWindow(QStringLiteral("w_member_jinchangDxiaofei"));
    ASSERT_TRUE(sale);
    EXPECT_EQ(grid(sale, "dw_2")->GetItemString(1, QStringLiteral("会员卡号")), kMember);
}

} // namespace
