#include "shell_fixture.h"

#include "grid/wfc_u_dw.h"
#include "shell/w_toolbar.h"
#include "ui/menu_service.h"
#include "ui/statusbar.h"
#include "ui/toolbar.h"
#include "ui/uo_pfc_splitbar.h"

#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

namespace {

class ToolbarDemo : public shell_testing::ShellTest {
protected:
    shell::w_toolbar* openDemo()
    {
        loginAs(QStringLiteral("sys"));
        auto* w = qobject_cast<shell::w_toolbar*>(rt::openWindow(QStringLiteral("w_toolbar")));
        EXPECT_NE(w, nullptr);
        shell_testing::pump();
        return w;
    }
};

// The mouse over the bar w, at a point of its parent.
void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held)
{
    const QPoint global = w->parentWidget()->mapToGlobal(at);
    QMouseEvent e(type, QPointF(w->mapFromGlobal(global)), QPointF(global),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST_F(ToolbarDemo, ShowsMenuToolbarStatusBarAndSplitBarTogether)
{
    shell::w_toolbar* w = openDemo();
    ASSERT_NE(w, nullptr);

    // The pattern menu on the menu bar, its tagged commands on the toolbar.
    QStringList bar;
    for (QAction* a : w->menuBar()->actions()) bar << a->text();
    EXPECT_EQ(bar.size(), 10);
    EXPECT_EQ(bar.first(), "［进店管理］");
    EXPECT_EQ(bar.last(), "［系统帮助］");
    QStringList buttons;
    for (ui::uo_toolbar_button* b : w->uo_toolbar_driver->buttons()) buttons << b->text();
    EXPECT_EQ(buttons,
              (QStringList{"进店登记（Ｐ）", "咨询登记（Ｑ）", "保险登记（Ｒ）", "年审登记（Ｓ）", "顾客结帐（Ｗ）",
                           "补交金额（Ｙ）", "欠费查询（Z）", "系统锁定（Y）"}));
    EXPECT_EQ(w->uo_toolbar_driver->captionPosition(), "Bottom");
    // Drawn by the menu service, with the icon looked up by item name.
    EXPECT_GT(w->menuService()->of_find_item_by_name(QStringLiteral("m_add")), 0);

    // Three panels, the first one ready.
    ASSERT_EQ(w->uo_statusbar_driver->panelCount(), 3);
    EXPECT_EQ(w->uo_statusbar_driver->panel(1).text, "Ready..");
    EXPECT_EQ(w->uo_statusbar_driver->panel(3).text, "登录用户：dfgfg");
    EXPECT_TRUE(w->uo_statusbar_driver->panel(3).font.bold);
    w->wf_set_status_text(QStringLiteral("正在演示"));
    EXPECT_EQ(w->uo_statusbar_driver->panel(1).text, "正在演示");

    // The grids run from the toolbar down to the status bar.
    w->resize(900, 600);
    shell_testing::pump();
    const int top = w->uo_toolbar_driver->height();
    EXPECT_NEAR(w->dw_1->y(), top, 1);
    EXPECT_NEAR(w->dw_1->y() + w->dw_1->height(), w->uo_statusbar_driver->y(), 1);
    EXPECT_EQ(w->dw_2->height(), w->dw_1->height());
    EXPECT_EQ(w->st_spliter_m->height(), w->dw_1->height());

    // Dragging the split bar moves the boundary between the two grids.
    ui::uo_pfc_splitbar* bar_ = w->st_spliter_m;
    EXPECT_EQ(bar_->sideCount(1), 1);
    EXPECT_EQ(bar_->sideCount(2), 1);
    const int leftWidth = w->dw_1->width(), rightX = w->dw_2->x(), barX = bar_->x();
    const int y = bar_->y() + 10;
    mouse(bar_, QEvent::MouseMove, {barX + 2, y}, Qt::LeftButton);
    mouse(bar_, QEvent::MouseMove, {barX + 40, y}, Qt::LeftButton);
    mouse(bar_, QEvent::MouseButtonRelease, {barX + 40, y}, Qt::NoButton);
    EXPECT_EQ(bar_->x(), barX + 40);
    EXPECT_EQ(w->dw_1->width(), leftWidth + 40);
    EXPECT_EQ(w->dw_2->x(), rightX + 40);

    // A toolbar button runs its menu command: 咨询登记 raises ue_upd on the
    // window, which has none, so nothing happens.
    w->uo_toolbar_driver->buttons().at(1)->click();
    EXPECT_NE(rt::findWindow(QStringLiteral("w_toolbar")), nullptr);

    dialogs().expectBox(QString(), QStringLiteral("呵呵"));
    EXPECT_TRUE(rt::triggerEvent(w, "ue_test_message"));
    EXPECT_TRUE(rt::triggerEvent(w, "ue_close"));
    shell_testing::pump();
    EXPECT_EQ(rt::findWindow(QStringLiteral("w_toolbar")), nullptr);
}

TEST_F(ToolbarDemo, ANewOperatorGetsHisOwnRightsOnTheDemonstrationMenu)
{
    addOperator(QStringLiteral("clerk"));
    addRights(
        QStringLiteral("clerk"),
        {{QStringLiteral("［系统管理］"), QStringLiteral("1")}, {QStringLiteral("更换用户（W）"), QStringLiteral("1")}});
    shell::w_main* frame = openFrameAs(QStringLiteral("sys"));
    ASSERT_NE(frame, nullptr);
    auto* w = qobject_cast<shell::w_toolbar*>(rt::openWindow(QStringLiteral("w_toolbar")));
    ASSERT_NE(w, nullptr);
    shell::MenuItem* lock = w->menu()->findItem(QStringLiteral("m_系统挂起（y）"));
    EXPECT_TRUE(lock->isEnabled());

    // What the login does once the new operator is checked.
    rt::app().current_operator_name = QStringLiteral("clerk");
    EXPECT_TRUE(rt::triggerEvent(w, "ue_operator_changed"));
    EXPECT_FALSE(lock->isEnabled());
    EXPECT_FALSE(lock->action()->isEnabled());
    EXPECT_TRUE(w->menu()->findItem(QStringLiteral("m_更换用户（w）"))->isEnabled());
    const auto buttons = w->uo_toolbar_driver->buttons();
    EXPECT_FALSE(buttons.last()->isEnabled()); // 系统锁定（Y）
}
