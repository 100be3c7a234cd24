/*
 * Builds status bars from lists of panel records and checks how panels are added, laid out, given
 * text and found under the mouse. The fixture puts one bar in a plain window 800 pixels wide.
 * Panels are numbered from 1, and 0 stands for no panel. Panel rectangles come in units while
 * mouse events need pixels, so the helpers convert between the two.
 */
#include "ui/statusbar.h"

#include "support/testenv.h"

#include "runtime/units.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

using ui::us_statusbar_panel;

namespace {

us_statusbar_panel panel(double width, const QString& picture = {})
{
    us_statusbar_panel p;
    p.width = width;
    p.picture = picture;
    return p;
}

void mouse(QWidget* w, QEvent::Type type, const QPoint& at)
{
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Expected positions add up lengths converted one by one, since rounding can make PX(16) + PX(2) +
// PX(3) differ from PX(21).
int PX(int pixels) { return rt::pixelsToUnitsX(pixels); }

class StatusBar : public testing_support::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        window.resize(800, 300);
        window.show();
        bar = new ui::uo_pfc_statusbar(&window);
        bar->show();
    }
    QPoint centre(int n) const
    {
        const QRect t = bar->panelGeometry(n).text;
        return {rt::unitsToPixelsX(t.center().x()), rt::unitsToPixelsY(t.center().y())};
    }
    QWidget window;
    ui::uo_pfc_statusbar* bar = nullptr;
};

} // namespace

TEST_F(StatusBar, PanelsAppendWithTheirDefaults)
{
    EXPECT_EQ(bar->of_set_panels({}), 0);
    EXPECT_EQ(bar->rebuilds(), 0);
    // A picture name of blanks counts as no picture, while an unusual extra width such as -3 is
    // kept as given.
    us_statusbar_panel odd = panel(50, QStringLiteral("  "));
    odd.extra_width = -3;
    odd.font.color = 0xFF;
    EXPECT_EQ(bar->of_set_panels({panel(100, QStringLiteral(" pics\\info.bmp ")), odd}), 2);
    // A second call appends and does not replace. It returns the number added by this call, 3,
    // while the bar now holds 5; of_add_panel below returns the new panel's number instead.
    EXPECT_EQ(bar->of_set_panels({panel(10), panel(20), panel(30)}), 3);
    ASSERT_EQ(bar->panelCount(), 5);
    EXPECT_TRUE(bar->panel(1).has_picture);
    EXPECT_EQ(bar->panel(1).picture, " pics\\info.bmp ");
    EXPECT_FALSE(bar->panel(2).has_picture);
    EXPECT_EQ(bar->panel(2).extra_width, -3);
    EXPECT_EQ(bar->panel(2).font.color, 0xFFu);
    EXPECT_EQ(bar->panel(5).width, 30);
    EXPECT_EQ(bar->panel(5).extra_width, 19);
    EXPECT_EQ(bar->panel(5).font.face, "宋体");
    EXPECT_EQ(bar->panel(5).font.size, 9);
    EXPECT_EQ(bar->panel(5).font.color, 0x02000000u);
    EXPECT_EQ(bar->of_add_panel(panel(5)), 6);
}

TEST_F(StatusBar, LayoutDocksAtTheFootAndTheFirstPanelTakesTheRest)
{
    bar->of_set_panels({panel(0, QStringLiteral("pics\\info.bmp")), panel(200), panel(330)});
    EXPECT_EQ(bar->geometry(), QRect(0, 300 - bar->height(), 800, bar->height()));
    const int avail = rt::pixelsToUnitsX(800) + PX(3) - 20;
    const auto p1 = bar->panelGeometry(1), p2 = bar->panelGeometry(2), p3 = bar->panelGeometry(3);
    EXPECT_EQ(p1.left, 0);
    // The default extra of 19 turns the widths 200 and 330 into 219 and 349 pixels, and the first
    // panel gets what is left of avail. The 3 pixel gap after it comes out of the last panel,
    // which still ends at avail.
    EXPECT_EQ(p1.right, avail - PX(219) - PX(349));
    EXPECT_EQ(p1.indent, PX(16) + PX(2) + PX(3));
    EXPECT_FALSE(p1.picture.isEmpty());
    EXPECT_EQ(p2.left, p1.right + PX(3));
    EXPECT_EQ(p2.right, p2.left + PX(219));
    EXPECT_EQ(p2.indent, PX(3));
    EXPECT_TRUE(p2.picture.isEmpty());
    // The last panel ends at the bar's end and leaves room for the grip.
    EXPECT_EQ(p3.right, avail);
    EXPECT_TRUE(p3.gripRoom);
    EXPECT_EQ(p3.text.width(), p3.right - p3.left - p3.indent - PX(12));
    EXPECT_TRUE(bar->hasSizeGrip());

    // A resize to the same size rebuilds nothing; a new width does.
    const int builds = bar->rebuilds();
    bar->of_resize();
    EXPECT_EQ(bar->rebuilds(), builds);
    window.resize(600, 300);
    bar->of_resize();
    EXPECT_EQ(bar->rebuilds(), builds + 1);
    EXPECT_EQ(bar->width(), 600);

    // Later panels wider than the bar: the first gets nothing.
    ui::uo_pfc_statusbar wide(&window);
    wide.of_set_panels({panel(0), panel(2000), panel(10)});
    EXPECT_EQ(wide.panelGeometry(1).right, 0);
    // The window is 600 pixels wide by now, and the last panel ends at the bar's end even when the
    // panels before it need more room than there is.
    EXPECT_EQ(wide.panelGeometry(3).right, rt::pixelsToUnitsX(600) + PX(3) - 20);
    // A mode other than 1 moves nothing and answers 1.
    wide.move(5, 5);
    EXPECT_EQ(wide.of_dock(0), 1);
    EXPECT_EQ(wide.pos(), QPoint(5, 5));
}

TEST_F(StatusBar, TextsAndClicksByPanel)
{
    bar->of_set_panels({panel(0, QStringLiteral("pics\\info.bmp")), panel(200), panel(200)});
    EXPECT_EQ(bar->of_set_panel_text(7, QStringLiteral("x")), -1);
    EXPECT_EQ(bar->of_set_panel_text(0, QStringLiteral("x")), -1);
    EXPECT_EQ(bar->of_set_panel_text(1, QStringLiteral("就绪")), 1);
    // The new width rebuilds the panels, and the text set before must survive that.
    window.resize(700, 300);
    bar->of_resize();
    EXPECT_EQ(bar->panel(1).text, "就绪");

    QList<int> clicked, doubled;
    QObject::connect(bar, &ui::uo_pfc_statusbar::ue_panel_clicked, [&](int n) { clicked << n; });
    QObject::connect(bar, &ui::uo_pfc_statusbar::ue_panel_doubleclicked, [&](int n) { doubled << n; });
    mouse(bar, QEvent::MouseButtonPress, centre(2));
    // The double click is sent without the press that comes before a real one, so panel 3 is
    // missing from the clicked list.
    mouse(bar, QEvent::MouseButtonDblClick, centre(3));
    // A border line raises nothing.
    mouse(bar, QEvent::MouseButtonPress, QPoint(rt::unitsToPixelsX(bar->panelGeometry(2).left), 1));
    EXPECT_EQ(clicked, QList<int>{2});
    EXPECT_EQ(doubled, QList<int>{3});
    EXPECT_EQ(bar->panelAt(QPoint(rt::unitsToPixelsX(bar->panelGeometry(2).left), 1)), 0);

    // Panels past 99 are told apart.
    QList<us_statusbar_panel> many;
    for (int i = 0; i < 120; ++i) many << panel(1);
    ui::uo_pfc_statusbar big(&window);
    // Mode 0 keeps the bar at its own 4000 pixels instead of the window's 700. A panel here needs
    // 1 + 19 = 20 pixels, so 120 of them take 2400 and fit.
    big.dock_mode = 0;
    big.resize(4000, 24);
    big.of_set_panels(many);
    const QRect t = big.panelGeometry(112).text;
    EXPECT_EQ(big.panelAt(QPoint(rt::unitsToPixelsX(t.center().x()), rt::unitsToPixelsY(t.center().y()))), 112);
}
