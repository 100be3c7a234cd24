// On a screen of 800×600 the list sheets are smaller than their forms: each
// grid follows its sheet, so its right edge and its scroll bars stay on the
// sheet and every column can be reached.
#include "walk_fixture.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>

namespace {

using SmallScreen = shell_testing::FrameWalkTest;

TEST_F(SmallScreen, TheListSheetsKeepTheirGridsInside)
{
    frame->setWindowState(Qt::WindowNoState);
    frame->resize(800, 600);
    shell_testing::pump();
    const struct {
        const char *command, *window;
    } sheets[] = {
        {"访客登记（X）", "w_fangke_dengji_view"},
        {"会员卡发卡（Ｐ）", "w_member_make_card_view"},
        {"健身指数登记对比录入（Ｙ）", "w_member_check_body"},
        {"训练计划制定（X）", "w_member_gym_plan"},
        {"商品资料（Ａ）", "w_goods_basic"},
    };
    for (const auto& s : sheets) {
        SCOPED_TRACE(s.window);
        QPointer<rt::Window> w = command(QString::fromUtf8(s.command), QString::fromUtf8(s.window));
        ASSERT_TRUE(w && w->isSheet());
        const QRect area = frame->mdiArea()->viewport()->rect();
        EXPECT_TRUE(area.contains(w->subWindow()->geometry()));
        auto* dw = testing_support::control<QWidget>(w, QStringLiteral("dw_1"));
        ASSERT_TRUE(dw);
        EXPECT_TRUE(w->rect().contains(dw->geometry()))
            << dw->geometry().width() << "×" << dw->geometry().height() << " in " << w->width() << "×" << w->height();
        for (QScrollBar* bar : dw->findChildren<QScrollBar*>()) {
            if (!bar->isVisible()) continue;
            const QRect at(bar->mapTo(w, QPoint(0, 0)), bar->size());
            EXPECT_TRUE(w->rect().contains(at)) << (bar->orientation() == Qt::Horizontal ? "horizontal" : "vertical");
        }
        w->closeWindow();
        shell_testing::pump();
    }
}

} // namespace
