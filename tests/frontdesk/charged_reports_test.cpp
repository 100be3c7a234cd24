// A check-out with a card-level discount through the real window, then every
// report of goods sales for its day: each goods item shows what its lines
// were charged, as the check-out stored it, and the day adds up to what the
// till took.
#include "frontdesk_fixture.h"

#include "club/consumption_fixture.h"

#include "cards/cards.h"
#include "reports/reports.h"
#include "runtime/dw/datawindow.h"
#include "runtime/object.h"
#include "runtime/window.h"
#include "support/ui.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

using testing_support::control;
using testing_support::press;
using testing_support::pressEnter;
using testing_support::textOf;
using testing_support::type;

class ChargedReports : public frontdesk_testing::FrontdeskOn<club_testing::ConsumptionTest> {
protected:
    void SetUp() override
    {
        FrontdeskOn::SetUp();
        cards::registerCards(rt::classes());
        reports::registerReports(rt::classes());
        exec(QStringLiteral("INSERT INTO card_level (卡编号, 卡名称, discount) VALUES ('L88', '银卡', 88)"));
        exec(QStringLiteral("INSERT INTO goods (id, 商品编号, 商品名称, 商品数量, 预售价, 折扣) VALUES "
                            "('g11', 'G1', '护腕', 10, 1235, 8500), ('g12', 'G2', '饮料', 10, 300, 10000)"));
        addPayCard(QStringLiteral("88000001"), QStringLiteral("储值卡"), 100000, QStringLiteral("L88"));
    }
    static rt::DataWindow* grid(QWidget* w, const char* name = "dw_1")
    {
        return control<rt::DataWindow>(w, QString::fromLatin1(name));
    }
    void enterLine(rt::Window* w, long row, const QString& code, const char* quantity)
    {
        rt::DataWindow* lines = grid(w);
        lines->SetRow(row);
        lines->SetItem(row, QStringLiteral("bianhao"), code);
        testing_support::operatorAction(QStringLiteral("goods code"), [w] { rt::triggerEvent(w, "enterGoodsCode"); });
        lines->applyText(row, lines->columnNumber(QStringLiteral("shu")), QString::fromLatin1(quantity));
        QCoreApplication::processEvents();
    }
    // Each goods item's amount as the grid shows it ("G1 27.71"), in its order.
    static QStringList amounts(rt::Window* w, const char* code, const char* amount)
    {
        rt::DataWindow* dw = grid(w);
        QStringList out;
        for (long r = 1; r <= dw->RowCount(); ++r)
            out << dw->GetItemString(r, QString::fromUtf8(code)) + QLatin1Char(' ')
                    + dw->GetItemDecimal(r, QString::fromUtf8(amount)).toString();
        return out;
    }
    // A report of today: its item typed where it has one, then queried.
    rt::Window* today(const char* window, const QString& item = {})
    {
        rt::Window* w = rt::openWindow(QString::fromLatin1(window));
        if (!w) return nullptr;
        QCoreApplication::processEvents();
        control<QComboBox>(w, QStringLiteral("ddlb_section"))->setCurrentText(QStringLiteral("本日"));
        if (!item.isEmpty()) control<QLineEdit>(w, QStringLiteral("sle_1"))->setText(item);
        press(w, w->findChild<QWidget*>(QStringLiteral("uo_cb_1")) ? QStringLiteral("uo_cb_1") : QStringLiteral("cb_1"));
        return w;
    }
};

// G1 3 × 12.35 at 85 % (31.49) and G2 2 × 3.00 (6.00), 37.49, paid from a
// card at level 88 %: 32.99 taken. Each line's share is its own amount at
// 88 %: G1 27.7112 → 27.71, G2 5.28.
TEST_F(ChargedReports, EachReportShowsWhatEachGoodsItemWasCharged)
{
    rt::Window* w = rt::openWindow(QStringLiteral("w_out"));
    ASSERT_TRUE(w);
    type(w, QStringLiteral("sle_1"), QStringLiteral("88000001"));
    pressEnter(w, QStringLiteral("sle_1"));
    enterLine(w, 1, QStringLiteral("G1"), "3");
    enterLine(w, 2, QStringLiteral("G2"), "2");
    ASSERT_EQ(grid(w)->GetItemDecimal(1, QStringLiteral("jine")).toString(), "31.49");
    testing_support::onResponse([](rt::Window* pay) {
        EXPECT_EQ(textOf(pay, QStringLiteral("em_y_jine")), "32.99");
        type(pay, QStringLiteral("sle_car_pass"), QStringLiteral("123"));
        press(pay, QStringLiteral("cb_2"));
    });
    press(w, QStringLiteral("cb_2"));
    w->closeWindow();
    ASSERT_EQ(one(QStringLiteral("SELECT jine FROM sale_header")), "3299");
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(bianhao || ':' || charged) FROM "
                                 "(SELECT bianhao, charged FROM sale_line ORDER BY id)")),
              "G1:2771,G2:528");

    const QStringList both{"G1 27.71", "G2 5.28"};
    struct Case {
        const char* window;
        const char *code, *amount;
        QStringList shown;
        const char* item = nullptr; // typed into the report's picker
    } cases[] = {
        {"w_goods_sales_lirui_search", "商品编号", "销售金额", both},
        {"w_goods_xiaofei_total_search", "商品编号", "金额", both},
        {"w_goods_simple_search_totile", "商品编号", "金额", {"G1 27.71"}, "护腕"},
        {"w_goods_simple_search_totile", "商品编号", "金额", {"G2 5.28"}, "饮料"},
        {"w_xshz_sp", "商品编号", "金额", both},
        {"w_xshz_yyr", "bianhao", "jine", both},
        {"w_xshz_sp_date", "bianhao", "jine", {"G1 27.71"}, "G1|护腕"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        rt::Window* r = today(c.window, c.item ? QString::fromUtf8(c.item) : QString());
        ASSERT_TRUE(r);
        EXPECT_EQ(amounts(r, c.code, c.amount), c.shown);
        r->closeWindow();
    }
    // The rankings read all the lines; what brought in most comes first.
    for (const char* ranking : {"w_goods_xiaofei_lirun_log_search", "w_goods_xiaofei_count_log_search"}) {
        SCOPED_TRACE(ranking);
        rt::Window* r = rt::openWindow(QString::fromLatin1(ranking));
        ASSERT_TRUE(r);
        EXPECT_EQ(amounts(r, "bianhao", "jine"), both);
        r->closeWindow();
    }
    // The day's sums, where a report shows one.
    rt::Window* profit = today("w_goods_sales_lirui_search");
    ASSERT_TRUE(profit);
    EXPECT_EQ(grid(profit)->GetItemString(1, QStringLiteral("total_销售金额")), "32.99");
    profit->closeWindow();
    rt::Window* total = today("w_goods_xiaofei_total_search");
    ASSERT_TRUE(total);
    EXPECT_EQ(grid(total)->GetItemString(1, QStringLiteral("total_金额")), "32.99");
    total->closeWindow();
}

} // namespace
