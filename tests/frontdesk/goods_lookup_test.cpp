// The goods lookup by code: a found row's values, the starting values
// without one, and the read ended when it was the only thing open. The
// goods lookup window of the desks: what the operator types goes into its
// search, and the row he chose goes onto the bill.
#include "frontdesk_fixture.h"

#include "frontdesk/goods_lookup.h"
#include "runtime/dw/datawindow.h"
#include "runtime/window.h"
#include "support/grid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

class GoodsLookup : public frontdesk_testing::FrontdeskTest { };

TEST_F(GoodsLookup, AFoundCodeGivesTheRowAndAnUnknownOneTheStartingValues)
{
    // Price and rate are stored as whole numbers: 250 fen is 2.50, and 8550 ten-thousandths means
    // 85.5 percent of the price is charged.
    exec(QStringLiteral("INSERT INTO goods (id, 商品编号, 商品名称, 商品类别, 单位, 商品数量, 预售价, 折扣) VALUES "
                        "('g1', 'A01', '矿泉水', '饮料', '瓶', 5, 250, 8550)"));
    const frontdesk::GoodsLookup g = frontdesk::f_find_cp(QStringLiteral("A01"));
    EXPECT_TRUE(g.found());
    EXPECT_EQ(g.code, "A01");
    EXPECT_EQ(g.name, "矿泉水");
    EXPECT_EQ(g.category, "饮料");
    EXPECT_EQ(g.unit, "瓶");
    EXPECT_EQ(g.price, rt::Money::fromFen(250));
    EXPECT_EQ(g.discount.tenThousandths, 8550);
    // Nothing was open before the call, so the lookup must have ended its own read by the time it
    // returns.
    EXPECT_FALSE(rt::sqlca().engineInTransaction());

    // Near misses of A01: other case, a prefix, a trailing blank, and a text with quotes that
    // would match every row if it were pasted into the SQL. The code has to match exactly and be
    // taken as plain text.
    for (const char* code : {"a01", "A0", "A01 ", "' OR '1'='1"}) {
        SCOPED_TRACE(code);
        const frontdesk::GoodsLookup none = frontdesk::f_find_cp(QString::fromUtf8(code));
        EXPECT_FALSE(none.found());
        // Without a row the result still carries the code that was asked for; only the other
        // values fall back to their starting ones.
        EXPECT_EQ(none.code, QString::fromUtf8(code));
        EXPECT_TRUE(none.name.isEmpty() && none.category.isEmpty() && none.unit.isEmpty());
        EXPECT_EQ(none.price, rt::Money());
        EXPECT_TRUE(none.discount.isFull());
    }

    bool found = false;
    // The same function called by name hands its result back as a map, with price and rate as the
    // stored whole numbers instead of Money and the discount type.
    const QVariantMap m = rt::classes().call(QStringLiteral("f_find_cp"), {QStringLiteral("A01")}, &found).toMap();
    ASSERT_TRUE(found);
    EXPECT_EQ(m.value(QStringLiteral("lookup_goods_name")).toString(), "矿泉水");
    EXPECT_EQ(m.value(QStringLiteral("lookup_goods_price")).toLongLong(), 250);
    EXPECT_EQ(m.value(QStringLiteral("lookup_goods_discount")).toLongLong(), 8550);
}

// A rate no sale may apply (none, nothing or more than the price) comes
// out of the lookup as the full price, to the window and to a dynamic call.
TEST_F(GoodsLookup, AStoredRateNoSaleMayApplyIsTheFullPrice)
{
    // 10000 is the full price, so 10001 is the first rate above it and 0 the first below the
    // usable range; -500 and 20000 lie further out.
    for (const char* stored : {"0", "-500", "10001", "20000"}) {
        SCOPED_TRACE(stored);
        // The row is inserted again with the same id and code in each round, so the previous one
        // has to go first.
        exec(QStringLiteral("DELETE FROM goods"));
        exec(QStringLiteral(
                 "INSERT INTO goods (id, 商品编号, 商品名称, 预售价, 折扣) VALUES ('g1', 'A01', '矿泉水', 250, %1)")
                 .arg(QString::fromLatin1(stored)));
        EXPECT_TRUE(frontdesk::f_find_cp(QStringLiteral("A01")).discount.isFull());
        bool found = false;
        const QVariantMap m = rt::classes().call(QStringLiteral("f_find_cp"), {QStringLiteral("A01")}, &found).toMap();
        EXPECT_EQ(m.value(QStringLiteral("lookup_goods_discount")).toLongLong(), 10000);
    }
}

} // namespace

namespace {

using testing_support::control;
using testing_support::press;
using testing_support::pressEnter;
using testing_support::type;

class GoodsLookupWindow : public frontdesk_testing::FrontdeskTest {
protected:
    void SetUp() override
    {
        FrontdeskTest::SetUp();
        addCard(QStringLiteral("60000001"), QStringLiteral("次卡"));
        // Three goods, with the wanted G002 in the middle: a list that was never narrowed, or a
        // choice that simply took the first row, would show up.
        exec(QStringLiteral("INSERT INTO goods (id, 商品编号, 商品名称, 商品数量, 预售价, 折扣) VALUES "
                            "('g1', 'G001', '矿泉水', 10, 200, 10000), ('g2', 'G002', '毛巾', 10, 1500, 10000), "
                            "('g3', 'G003', '护腕', 10, 3000, 10000)"));
    }

    // Keys sent where the window's focus is, as the keyboard sends them.
    static void keys(rt::Window* w, const QString& text, int key)
    {
        // The receiver is picked once, so the text and the closing key reach the same widget even
        // if the focus moves in between. Without a focused child the window itself gets them.
        QWidget* to = w->focusWidget() ? w->focusWidget() : w;
        for (const QChar ch : text) {
            // The character's code doubles as the key code, which fits digits and capital letters
            // such as those in G002. Small letters have other codes than Qt's keys.
            QKeyEvent e(QEvent::KeyPress, ch.unicode(), Qt::NoModifier, QString(ch));
            QApplication::sendEvent(to, &e);
        }
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(to, &e);
        // Lets work that the keys only queued run before the caller looks at the window.
        QApplication::processEvents();
    }

    // The operator types G002 and Enter where the lookup opens: the list
    // narrows to it, highlighted; Enter there (or a double-click) takes it.
    static void typeThenChoose(rt::Window* lookup, bool byKeyboard)
    {
        // The pointer turns null if the window is deleted, so the checks below can ask whether the
        // lookup is still there without touching a dead object.
        QPointer<rt::Window> open = lookup;
        auto* goods = control<rt::DataWindow>(lookup, QStringLiteral("dw_1"));
        // keys() sends to whatever has the focus, so this also makes sure that the typed code goes
        // to the search field.
        EXPECT_EQ(lookup->focusWidget(), control<QLineEdit>(lookup, QStringLiteral("sle_1")));
        keys(lookup, QStringLiteral("G002"), Qt::Key_Return);
        // The first Enter only searches. Were the lookup gone by now, goods would be dangling, so
        // the helper stops here.
        ASSERT_TRUE(open) << "Enter in the search chose goods";
        ASSERT_EQ(goods->RowCount(), 1);
        EXPECT_EQ(goods->GetItemString(1, QStringLiteral("商品编号")), "G002");
        EXPECT_TRUE(goods->IsSelected(1));
        if (byKeyboard)
            testing_support::pressKey(*goods, Qt::Key_Return);
        else
            testing_support::doubleClickRow(*goods, 1);
        // Either end is fine: the window deleted already, or closed and still waiting for
        // deletion.
        EXPECT_FALSE(open && !open->isClosed()) << "the choice left the lookup open";
    }
};

TEST_F(GoodsLookupWindow, TheConsumptionTakesTheGoodsTheOperatorChose)
{
    rt::Window* desk = rt::openWindow(QStringLiteral("w_member_login_out"));
    ASSERT_TRUE(desk);
    // The consumption window is reached through the entry desk: the card is read there first, and
    // cb_5 then opens w_out with a line ready for goods.
    type(desk, QStringLiteral("sle_1"), QStringLiteral("60000001"));
    pressEnter(desk, QStringLiteral("sle_1"));
    press(desk, QStringLiteral("cb_5")); // 消费
    rt::Window* out = rt::findWindow(QStringLiteral("w_out"));
    ASSERT_TRUE(out);
    auto* lines = control<rt::DataWindow>(out, QStringLiteral("dw_1"));
    ASSERT_EQ(lines->RowCount(), 1);
    for (const bool byKeyboard : {false, true}) {
        SCOPED_TRACE(byKeyboard ? "Enter" : "double-click");
        // Read before the double-click and kept, so the checks look at the line that was clicked
        // even if the choice adds another. The second round starts from whatever line is last by
        // then.
        const long row = lines->RowCount();
        // The answer to the lookup is set up beforehand, because the window opens and is dealt
        // with during the double-click; the line is already filled when the checks below read it.
        testing_support::onResponse([byKeyboard](rt::Window* lookup) { typeThenChoose(lookup, byKeyboard); });
        testing_support::operatorAction(QStringLiteral("double-click"),
                                        [&] { testing_support::doubleClickItem(*lines, row, QStringLiteral("bianhao")); });
        EXPECT_EQ(lines->GetItemString(row, QStringLiteral("bianhao")), "G002");
        EXPECT_EQ(lines->GetItemString(row, QStringLiteral("name")), "毛巾");
    }
}

TEST_F(GoodsLookupWindow, TheCounterSaleTakesTheGoodsTheOperatorChose)
{
    rt::Window* sale = rt::openWindow(QStringLiteral("w_sales_pos"));
    ASSERT_TRUE(sale);
    type(sale, QStringLiteral("sle_1"), QStringLiteral("60000001"));
    pressEnter(sale, QStringLiteral("sle_1"));
    auto* lines = control<rt::DataWindow>(sale, QStringLiteral("dw_1"));
    for (const bool byKeyboard : {false, true}) {
        SCOPED_TRACE(byKeyboard ? "Enter" : "double-click");
        // Unlike the consumption window, the sale is given a line with cb_6, and each round fills
        // a new one, so G002 from the first round cannot pass for the second.
        press(sale, QStringLiteral("cb_6")); // a new line
        const long row = lines->RowCount();
        // Rows count from 1, so 0 would mean that the button added no line and there is nothing to
        // double-click.
        ASSERT_GE(row, 1);
        testing_support::onResponse([byKeyboard](rt::Window* lookup) { typeThenChoose(lookup, byKeyboard); });
        testing_support::operatorAction(QStringLiteral("double-click"),
                                        [&] { testing_support::doubleClickItem(*lines, row, QStringLiteral("bianhao")); });
        EXPECT_EQ(lines->GetItemString(row, QStringLiteral("bianhao")), "G002");
        EXPECT_EQ(lines->GetItemString(row, QStringLiteral("name")), "毛巾");
    }
}

} // namespace
