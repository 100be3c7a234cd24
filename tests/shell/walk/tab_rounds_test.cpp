// The keyboard inside the real frame: each editing window, opened by its
// command, starts where the work starts, and Tab runs from the last item a
// grid takes input in on to the window's next control and round every
// button back to where it started; Shift+Tab the same round backwards.
#include "walk_fixture.h"

#include "runtime/dw/datawindow.h"
#include "support/goods_rows.h"
#include "support/grid.h"
#include "support/keys.h"

#include <QApplication>
#include <algorithm>
#include <functional>

namespace {

using testing_support::press;

class TabRounds : public testing_support::WithGoods<shell_testing::FrameWalkTest> {
protected:
    // Where the focus is: the window's control holding it, and for a grid
    // its edit's row and column ("dw_1:2.name"); "-" outside the window.
    static QString stop(QWidget* window)
    {
        QWidget* focus = QApplication::focusWidget();
        QWidget* control = focus;
        while (control && control->parentWidget() != window) control = control->parentWidget();
        if (!control) return QStringLiteral("-");
        auto* dw = qobject_cast<rt::DataWindow*>(control);
        QWidget* edit = dw ? dw->editWidget() : nullptr;
        if (!edit || (focus != edit && !edit->isAncestorOf(focus))) return control->objectName();
        return QStringLiteral("%1:%2.%3").arg(control->objectName()).arg(dw->GetRow()).arg(dw->GetColumnName());
    }

    // Tab (Shift+Tab) on the focused widget until the focus is back where it
    // started: every stop, the first and the last the same when it got round.
    static QString round(QWidget* window, bool backward)
    {
        QStringList stops{stop(window)};
        for (int i = 0; i < 60; ++i) {
            testing_support::keyOnFocus(backward ? Qt::Key_Backtab : Qt::Key_Tab,
                                        backward ? Qt::ShiftModifier : Qt::NoModifier);
            stops << stop(window);
            if (stops.back() == stops.front()) break;
        }
        return stops.join(QLatin1Char(' '));
    }

    // Closed without a question about the rows the case added.
    static void closeDroppingEdits(rt::Window* w)
    {
        if (!w) return;
        for (rt::DataWindow* dw : w->findChildren<rt::DataWindow*>()) dw->Reset();
        w->closeWindow();
    }

    static QString reversed(const QString& round)
    {
        QStringList stops = round.split(QLatin1Char(' '));
        std::reverse(stops.begin(), stops.end());
        return stops.join(QLatin1Char(' '));
    }

    // The window active as a click on it makes it; the rounds from where its
    // focus is.
    static void expectRounds(QWidget* window, const char* opensAt, const char* forward)
    {
        ASSERT_TRUE(testing_support::activate(window));
        EXPECT_EQ(stop(window).toStdString(), opensAt);
        EXPECT_EQ(round(window, false).toStdString(), forward);
        EXPECT_EQ(round(window, true).toStdString(), reversed(QString::fromUtf8(forward)).toStdString());
    }
};

} // namespace

TEST_F(TabRounds, TabLeavesEveryEditingGridAndReachesEveryButton)
{
    addGoods(QStringLiteral("G1"), QStringLiteral("毛巾"), 5);
    addGoods(QStringLiteral("G2"), QStringLiteral("水"), 5);
    struct Case {
        const char* command;
        const char* window;
        std::function<void(rt::Window*)> prepare; // what the operator does first
        const char* opensAt;                      // where the focus is then
        const char* forward;                      // the Tab round from there
    };
    const Case cases[] = {
        // A walk-in sale: the new line's goods come by a double-click, Tab goes to its quantity.
        {"商品外卖（Ｙ）", "w_sales_pos",
         [](rt::Window* w) {
             press(w, QStringLiteral("rb_3"));
             press(w, QStringLiteral("cb_6"));
             testing_support::keyOnFocus(Qt::Key_Tab);
         },
         "dw_1:1.shu", "dw_1:1.shu dw_1:1.jia cb_5 cb_7 sle_2 sle_3 sle_4 cb_1 cb_8 dw_2 rb_4 cb_2 cb_6 dw_1:1.shu"},
        {"积分兑现（Ｅ）", "w_dj_oup", [](rt::Window* w) { press(w, QStringLiteral("cb_6")); }, "dw_1:1.name",
         "dw_1:1.name dw_1:1.shu sle_1 cb_2 cb_6 cb_5 cb_7 cb_8 cb_9 cb_10 dw_1:1.name"},
        // Two rows: Tab runs through both and leaves from the last one's 折扣.
        {"商品资料（Ａ）", "w_goods_basic", [](rt::Window* w) { testing_support::control(w, "cb_查询")->setFocus(); },
         "cb_查询",
         "cb_查询 cb_插入 cb_删除 cb_导入excel cb_退出 cb_保存 dw_1:1.商品编号 dw_1:1.商品名称 dw_1:1.商品类别 dw_1:1.单位 "
         "dw_1:1.预售价 dw_1:1.折扣 dw_1:2.商品编号 dw_1:2.商品名称 dw_1:2.商品类别 dw_1:2.单位 dw_1:2.预售价 "
         "dw_1:2.折扣 cb_查询"},
        {"打印设置（A）", "w_member_print_setup", nullptr, "dw_1:1.title_1",
         "dw_1:1.title_1 dw_1:1.title_2 dw_1:1.title_3 dw_1:1.title_4 cb_3 cb_2 dw_1:1.title_1"},
        {"用户设置（U）", "w_rybm", nullptr, "dw_1:1.u_name",
         "dw_1:1.u_name dw_1:1.u_yd dw_1:1.qx cb_1 cb_2 cb_3 cb_4 dw_1:1.u_name"},
        {"兑换商品设置（Ｂ）", "w_goods_basic_duihuan", [](rt::Window* w) { press(w, QStringLiteral("cb_插入")); },
         "dw_1:1.bianhao",
         "dw_1:1.bianhao dw_1:1.name dw_1:1.points_needed dw_1:1.stock cb_查询 cb_插入 cb_删除 cb_导入excel cb_退出 "
         "cb_保存 dw_1:1.bianhao"},
        {"权限设置（X）", "w_user_manage_qx", nullptr, "dw_1", "dw_1 cbx_1 cbx_2 cbx_3 cbx_4 tv_1 cb_1 cb_2 dw_1"},
        {"会员进场（Z）", "w_member_login_out", nullptr, "sle_1",
         "sle_1 cb_3 sle_3 pb_1 cb_1 sle_4 cb_2 cb_4 cb_5 cb_6 dw_2 dw_1 sle_1"},
        // 会员消费, opened by the entry desk's 消费.
        {"会员进场（Z）", "w_member_login_out", [](rt::Window* w) { press(w, QStringLiteral("cb_5")); }, "sle_1",
         "sle_1 cb_1 cb_3 dw_1 cb_2 cb_delete cb_del cb_print dw_2 sle_1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.forward);
        QPointer<rt::Window> w = command(QString::fromUtf8(c.command), QString::fromUtf8(c.window));
        ASSERT_TRUE(w);
        ASSERT_TRUE(testing_support::activate(w));
        if (c.prepare) c.prepare(w);
        shell_testing::pump();
        QPointer<rt::Window> opened = rt::findWindow(QStringLiteral("w_out"));
        expectRounds(opened ? opened : w, c.opensAt, c.forward);
        closeDroppingEdits(opened);
        closeDroppingEdits(w);
        shell_testing::pump();
    }
}

// The entry desk's pickers: 查找, 选择 and 关闭 are reached from the search text.
TEST_F(TabRounds, ThePickersButtonsTakeTheFocus)
{
    QPointer<rt::Window> desk = command(QStringLiteral("会员进场（Z）"), QStringLiteral("w_member_login_out"));
    ASSERT_TRUE(desk);
    for (const char* button : {"cb_3", "pb_1"}) {
        SCOPED_TRACE(button);
        testing_support::onResponse([](rt::Window* picker) {
            shell_testing::pump();
            expectRounds(picker, "dw_1", "dw_1 sle_1 cb_2 cb_save cb_1 dw_1");
            picker->closeWindow();
        });
        press(desk, QString::fromUtf8(button));
        shell_testing::pump();
    }
}

// 兑换商品设置: what a person types field after field with Tab between
// lands in the fields in their order, the points needed among them.
TEST_F(TabRounds, TabTakesTheRedeemableGoodsFieldsInTurn)
{
    QPointer<rt::Window> w = command(QStringLiteral("兑换商品设置（Ｂ）"), QStringLiteral("w_goods_basic_duihuan"));
    ASSERT_TRUE(w);
    ASSERT_TRUE(testing_support::activate(w));
    press(w, QStringLiteral("cb_插入"));
    auto* dw = testing_support::control<rt::DataWindow>(w, QStringLiteral("dw_1"));
    for (const char* typed : {"T1", "奖品", "3", "10"}) testing_support::textByHand(QString::fromUtf8(typed), Qt::Key_Tab);
    EXPECT_EQ(dw->GetItemString(1, QStringLiteral("bianhao")), "T1");
    EXPECT_EQ(dw->GetItemString(1, QStringLiteral("name")), "奖品");
    EXPECT_EQ(dw->GetItemDecimal(1, QStringLiteral("points_needed")), rt::Money::fromFen(300));
    EXPECT_EQ(dw->GetItemString(1, QStringLiteral("stock")), "10");
    closeDroppingEdits(w);
}
