/*
 * Checks the tab headers in two stages: first the layout as plain arithmetic on records, then a
 * painter attached to a real QTabWidget. The layout tests replace the font with a measuring
 * function, so the expected rectangles can be worked out by hand. The painter tests register a
 * widget, redraw it, take points from the resulting records and look at the records, the widget's
 * signals or the grabbed pixels. Headers are numbered from 1 in the painter, with 0 for none,
 * while Qt's page indexes start at 0.
 */
#include "ui/colors.h"
#include "ui/nvo_tab.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QTabBar>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

using ui::str_tab_item;
using ui::TabRect;

// Texts measured by a table instead of a font.
std::vector<str_tab_item> records(const std::vector<int>& widths)
{
    std::vector<str_tab_item> tabs;
    for (int w : widths) {
        str_tab_item t;
        t.text = QString::number(w);
        t.visible = true;
        tabs.push_back(t);
    }
    return tabs;
}

// The text is its own width: "50" measures 50 by 12, whatever fonts the machine has.
QSize measured(const QString& text) { return QSize(text.toInt(), 12); }

ui::TabStrip strip(int position, int width = 300, int height = 200)
{
    ui::TabStrip s;
    s.position = position;
    s.width = width;
    s.height = height;
    s.stripHeight = 24;
    return s;
}

TEST(TabLayout, RowOnTopAndOnBottomWithMoreHeadersThanFit)
{
    struct Case {
        int position;
        int top;
        int bottom;
        int side;
    };
    // With a strip of 24 and a height of 200, a top row spans 4 to 24 - 6 = 18, and a bottom row
    // 200 - 24 + 5 = 181 to 200 - 4 = 196.
    for (const Case& c : {Case{ui::TabsOnTop, 4, 18, 1}, Case{ui::TabsOnBottom, 181, 196, 2}}) {
        auto tabs = records({50, 60, 200, 30});
        const ui::TabScroll scroll = ui::layoutTabs(tabs, strip(c.position), measured);
        // A header ends at its left edge plus text plus 12, and the next starts one pixel later: 0
        // + 50 + 12 = 62, then 63 + 60 + 12 = 135. The third uses its shortened text: 136 + 79 +
        // 12 = 227.
        const TabRect want[] = {{0, c.top, 62, c.bottom},
                                {63, c.top, 135, c.bottom},
                                {136, c.top, 227, c.bottom}, // text shortened to 79
                                {228, c.top, 270, c.bottom}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(tabs[size_t(i)].rect, want[i]) << c.position << " header " << i + 1;
            EXPECT_EQ(tabs[size_t(i)].side, c.side);
            EXPECT_EQ(tabs[size_t(i)].in_view, i < 3); // 270 passes 300 - 40
        }
        EXPECT_TRUE(scroll.nextEnabled);
        EXPECT_FALSE(scroll.prevEnabled);
    }
}

TEST(TabLayout, WidthsEdgesAndSkippedPages)
{
    ui::TabStrip s = strip(ui::TabsOnTop);
    s.firstX = 10;
    // An icon adds its width and 5.
    auto tabs = records({40});
    tabs[0].icon = QIcon(QPixmap(16, 16));
    tabs[0].icon_width = 16;
    ui::layoutTabs(tabs, s, measured);
    // Start 10, text 40, padding 12, icon 16 and 5 more make 83.
    EXPECT_EQ(tabs[0].rect.right, 83);

    // Turned text: the text height and 6, icon or not.
    s.perpendicular = true;
    ui::layoutTabs(tabs, s, measured);
    // 10 + 12 + 6 = 28: the text's height now counts, not its width.
    EXPECT_EQ(tabs[0].rect.right, 28);
    s.perpendicular = false;

    // A page that is not visible takes no room.
    tabs = records({20, 30, 40});
    tabs[1].visible = false;
    ui::layoutTabs(tabs, s, measured);
    // The first header ends at 10 + 20 + 12 = 42, so the third starts at 43 as if the second did
    // not exist.
    EXPECT_EQ(tabs[2].rect.left, tabs[0].rect.right + 1);
    EXPECT_FALSE(tabs[1].in_view);
    EXPECT_EQ(tabs[1].side, 0);

    // Ending exactly 40 pixels before the right edge is in view; one more is not.
    s.firstX = 0;
    tabs = records({248});
    // 0 + 248 + 12 = 260 is exactly 300 - 40. With 249 the header ends at 261, falls out of view
    // and enables scrolling on.
    EXPECT_FALSE(ui::layoutTabs(tabs, s, measured).nextEnabled);
    EXPECT_TRUE(tabs[0].in_view);
    tabs = records({249});
    EXPECT_TRUE(ui::layoutTabs(tabs, s, measured).nextEnabled);
    EXPECT_FALSE(tabs[0].in_view);

    // 99 pixels left: the text takes them all and the header leaves the strip.
    s.firstX = 201;
    tabs = records({150});
    ui::layoutTabs(tabs, s, measured);
    EXPECT_EQ(tabs[0].rect.right, 312);
    EXPECT_FALSE(tabs[0].in_view);
}

TEST(TabLayout, ScrollPositionAndHiddenStrip)
{
    ui::TabStrip s = strip(ui::TabsOnTop);
    s.firstTab = 3;
    auto tabs = records({20, 20, 20, 20, 20});
    tabs[0].in_view = tabs[1].in_view = true; // from an earlier layout
    ui::TabScroll scroll = ui::layoutTabs(tabs, s, measured);
    EXPECT_TRUE(scroll.prevEnabled);
    // Layout has to clear the flag on headers before the first shown one; a stale in_view would
    // present a header that has no place in the row.
    EXPECT_FALSE(tabs[0].in_view || tabs[1].in_view);
    EXPECT_EQ(tabs[2].rect.left, 0);

    s.firstTab = 6;
    scroll = ui::layoutTabs(tabs, s, measured);
    // A start past the fifth and last record shows no header but leaves the way back enabled.
    EXPECT_TRUE(scroll.prevEnabled);
    for (const str_tab_item& t : tabs) EXPECT_FALSE(t.in_view);

    s.firstTab = 3;
    // Hidden headers switch off both scroll flags, although the same start at header 3 enabled
    // scrolling back above.
    s.headersHidden = true;
    scroll = ui::layoutTabs(tabs, s, measured);
    EXPECT_FALSE(scroll.prevEnabled || scroll.nextEnabled);
    for (const str_tab_item& t : tabs) EXPECT_FALSE(t.in_view);
}

TEST(TabScrollButtons, PlacesForBothPositions)
{
    // Both buttons lie in the last 40 pixels, which the layout keeps clear of headers in view:
    // they run from 200 - 36 = 164 to 200 - 5 = 195 and overlap at 179 to 180. The tab position
    // changes the rows and leaves the columns alone.
    const ui::ScrollButtons bottom = ui::scrollButtons(ui::TabsOnBottom, 200, 100);
    EXPECT_EQ(bottom.prev, (TabRect{164, 79, 180, 95}));
    EXPECT_EQ(bottom.next, (TabRect{179, 79, 195, 95}));
    // The third point is the arrow's tip: 170 lies left of the base at 174, and for the next
    // button 189 lies right of 185.
    EXPECT_EQ(bottom.prevArrow, (std::array<QPoint, 3>{QPoint(174, 81), QPoint(174, 90), QPoint(170, 86)}));
    EXPECT_EQ(bottom.nextArrow, (std::array<QPoint, 3>{QPoint(185, 82), QPoint(185, 90), QPoint(189, 86)}));
    const ui::ScrollButtons top = ui::scrollButtons(ui::TabsOnTop, 200, 100);
    EXPECT_EQ(top.prev, (TabRect{164, 5, 180, 21}));
    EXPECT_EQ(top.next, (TabRect{179, 5, 195, 21}));
    EXPECT_EQ(top.nextArrow[2], QPoint(189, 12));
}

QPoint centre(const TabRect& r) { return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// A tab widget with its painter, shown on the offscreen screen.
struct PaintedTabs {
    // Members are destroyed in reverse order, so with the widget declared first the painter goes
    // away while its widget still exists.
    std::unique_ptr<QTabWidget> tab = std::make_unique<QTabWidget>();
    ui::nvo_tab painter;
    std::vector<int> clicked, doubleClicked;

    explicit PaintedTabs(const QStringList& texts, QTabWidget::TabPosition position = QTabWidget::North, int width = 320)
    {
        tab->setTabPosition(position);
        for (const QString& t : texts) tab->addTab(new QWidget, t);
        QObject::connect(tab.get(), &QTabWidget::tabBarClicked, [this](int i) { clicked.push_back(i); });
        QObject::connect(tab.get(), &QTabWidget::tabBarDoubleClicked, [this](int i) { doubleClicked.push_back(i); });
        // The pages exist before registration reads them, and the redraw comes after resize and
        // show so that the records match the final size. The lambdas above hold this, so the
        // object has to stay where it was built.
        painter.of_register_tab(tab.get());
        tab->resize(width, 160);
        tab->show();
        painter.of_redraw();
    }
    const str_tab_item& rec(int index) const { return painter.tabs()[size_t(index - 1)]; }
    // Record rectangles use the tab widget's coordinates, but the event is delivered to the tab
    // bar, so the point is mapped first.
    void mouse(QEvent::Type type, QPoint inTab)
    {
        QTabBar* bar = tab->tabBar();
        const QPointF at = bar->mapFrom(tab.get(), inTab);
        QMouseEvent e(type, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &e);
    }
};

// Six titles that do not all fit in the default width of 320; the scrolling test asserts this
// before it relies on it.
const QStringList kMany = {QStringLiteral("积分规则"), QStringLiteral("兑换商品"),           QStringLiteral("消费记录"),
                           QStringLiteral("明细"),     QStringLiteral("会员卡消费记录查询"), QStringLiteral("汇总")};

TEST(TabPainter, RegistrationReadsPagesColoursAndPosition)
{
    QTabWidget tab;
    tab.setTabPosition(QTabWidget::West);
    tab.setProperty("BackColor", 0x00112233u);
    auto* first = new QWidget;
    first->setProperty("TabBackColor", 0x08000000u + 20); // a system colour, decoded
    first->setProperty("TabTextColor", 0x000000FFu);
    tab.addTab(first, QStringLiteral("积分规则"));
    tab.addTab(new QWidget, QIcon(QPixmap(16, 16)), QStringLiteral("兑换商品"));
    tab.setTabEnabled(1, false);
    tab.setCurrentIndex(1);
    ui::nvo_tab painter;
    EXPECT_EQ(painter.of_register_tab(&tab), 1);
    // Registration moves a tab bar from the side to the top.
    EXPECT_EQ(tab.tabPosition(), QTabWidget::North);
    ASSERT_EQ(painter.tabs().size(), 2u);
    const str_tab_item& a = painter.tabs()[0];
    const str_tab_item& b = painter.tabs()[1];
    EXPECT_EQ(a.text, QStringLiteral("积分规则"));
    EXPECT_FALSE(a.selected);
    EXPECT_TRUE(b.selected);
    EXPECT_FALSE(a.hot || b.hot);
    EXPECT_TRUE(a.enabled);
    EXPECT_FALSE(b.enabled);
    EXPECT_EQ(a.tabbackcolor, ui::systemColor(20));
    EXPECT_EQ(a.textcolor, 0x000000FFu);
    // An unset page colour falls back to the button face and not to the BackColor set on the tab
    // widget itself.
    EXPECT_EQ(a.backcolor, ui::colorValue(0x04000000)); // button face when unset
    EXPECT_FALSE(a.hasIcon());
    EXPECT_TRUE(b.hasIcon());
    // The width comes from the widget's icon size, not from the 16 pixel pixmap.
    EXPECT_EQ(b.icon_width, tab.iconSize().width());

    // The getters answer the records; the record setters decode, the others
    // store as given.
    EXPECT_EQ(painter.of_get_tab_textcolor(1), 0x000000FFu);
    EXPECT_EQ(painter.of_get_tab_textcolor(0), 0u);
    EXPECT_EQ(painter.of_get_tab_backcolor(3), 0u);
    painter.of_set_tab_tabbackcolor(0x08000000u + 16, 2);
    EXPECT_EQ(painter.of_get_tab_tabbackcolor(2), ui::systemColor(16));
    painter.of_set_tab_backcolor(0x00010203u, 9); // no such tab: nothing
    EXPECT_EQ(painter.of_get_tab_backcolor(2), ui::colorValue(0x04000000));

    QTabWidget empty;
    ui::nvo_tab none;
    EXPECT_EQ(none.of_register_tab(&empty), 1);
    // Registering an empty widget succeeds, but setting up without pages answers -1.
    EXPECT_EQ(none.of_setup(), -1);
    EXPECT_TRUE(none.tabs().empty());
}

TEST(TabPainter, HeadersThatDoNotFitScrollOneAtATimeAndStopAtTheLast)
{
    for (auto position : {QTabWidget::North, QTabWidget::South}) {
        PaintedTabs t(kMany, position);
        const int R = t.tab->width(), B = t.tab->height();
        // The strip height is what the page leaves of the widget, so the rows checked below follow
        // the same sums as in the layout tests, whatever the style makes of it.
        const int S = t.tab->height() - t.tab->currentWidget()->height();
        ASSERT_GT(S, 10);
        ASSERT_TRUE(t.painter.nextEnabled());
        EXPECT_TRUE(t.painter.scrollShown());
        EXPECT_FALSE(t.painter.prevEnabled());
        int shown = 0;
        for (const str_tab_item& r : t.painter.tabs()) {
            if (!r.in_view) continue;
            ++shown;
            EXPECT_LE(r.rect.right, R - 40);
            EXPECT_EQ(r.rect.top, position == QTabWidget::North ? 4 : B - S + 5);
            EXPECT_EQ(r.rect.bottom, position == QTabWidget::North ? S - 6 : B - 4);
        }
        EXPECT_GT(shown, 0);
        EXPECT_LT(shown, int(kMany.size()));

        // Back at the start does nothing; forward moves one header per press
        // and never past the last one.
        const QPoint back = centre(t.painter.prevButton()), forward = centre(t.painter.nextButton());
        t.painter.of_lbuttondown(back);
        EXPECT_EQ(t.painter.firstTab(), 1);
        // Ten presses are more than six headers need, and the loop ends at the first press that
        // moves nothing.
        for (int press = 1; press <= 10; ++press) {
            const int before = t.painter.firstTab();
            t.painter.of_lbuttondown(forward);
            if (t.painter.firstTab() == before) break;
            EXPECT_EQ(t.painter.firstTab(), before + 1);
        }
        EXPECT_LE(t.painter.firstTab(), int(kMany.size()));
        EXPECT_TRUE(t.rec(t.painter.firstTab()).in_view);
        EXPECT_TRUE(t.painter.prevEnabled());
        EXPECT_EQ(t.rec(t.painter.firstTab()).rect.left, 0);
        // Scroll presses hit no header.
        EXPECT_EQ(t.clicked, std::vector<int>(t.clicked.size(), -1));
        EXPECT_EQ(t.tab->currentIndex(), 0);

        while (t.painter.firstTab() > 1) t.painter.of_lbuttondown(back);
        t.painter.of_lbuttondown(back);
        EXPECT_EQ(t.painter.firstTab(), 1);
        EXPECT_FALSE(t.painter.prevEnabled());
    }
}

TEST(TabPainter, PressesAndDoubleClicksFindTheirHeader)
{
    PaintedTabs t(kMany);
    t.tab->setTabEnabled(3, false);
    t.painter.of_setup(); // enabled states are read at set-up
    t.painter.of_redraw();
    ASSERT_TRUE(t.rec(2).in_view && t.rec(3).in_view);

    // A press through the tab bar selects the header under it.
    t.mouse(QEvent::MouseButtonPress, centre(t.rec(2).rect));
    EXPECT_EQ(t.tab->currentIndex(), 1);
    EXPECT_TRUE(t.rec(2).selected);
    EXPECT_FALSE(t.rec(1).selected);
    EXPECT_EQ(t.clicked, (std::vector<int>{1}));

    // A double click reports the header and selects nothing.
    t.mouse(QEvent::MouseButtonDblClick, centre(t.rec(3).rect));
    EXPECT_EQ(t.doubleClicked, (std::vector<int>{2}));
    EXPECT_EQ(t.tab->currentIndex(), 1);

    // An edge, a gap and a disabled page hit nothing.
    const TabRect r = t.rec(3).rect;
    t.clicked.clear();
    // Header 3 is enabled, so a miss here can come only from the edge: the left column and the top
    // row do not belong to the header. The last point lies at the far end from the strip, in the
    // page.
    t.painter.of_lbuttondown(QPoint(r.left, (r.top + r.bottom) / 2));
    t.painter.of_lbuttondown(QPoint(r.right - 1, r.top));
    if (t.rec(4).in_view) t.painter.of_lbuttondown(centre(t.rec(4).rect));
    t.painter.of_lbuttondown(QPoint(5, t.tab->height() - 5));
    EXPECT_EQ(t.clicked, std::vector<int>(t.clicked.size(), -1));
    EXPECT_EQ(t.tab->currentIndex(), 1);

    // Pressing the selected header keeps it.
    t.painter.of_lbuttondown(centre(t.rec(2).rect));
    EXPECT_EQ(t.tab->currentIndex(), 1);
    EXPECT_TRUE(t.rec(2).selected);

    // After scrolling on, a header before the first shown is never hit, even
    // under its old rectangle.
    const TabRect first = t.rec(1).rect;
    t.painter.of_lbuttondown(centre(t.painter.nextButton()));
    ASSERT_EQ(t.painter.firstTab(), 2);
    t.clicked.clear();
    // Two pixels in is clear of the edge column and near enough to the start to lie in header 2
    // whatever its width.
    t.painter.of_lbuttondown(QPoint(first.left + 2, centre(first).y()));
    EXPECT_EQ(t.clicked, (std::vector<int>{1})); // header 2 starts where 1 did
}

TEST(TabPainter, HotTrackingFollowsThePointer)
{
    PaintedTabs t(kMany);
    t.tab->setTabEnabled(2, false);
    t.painter.of_setup();
    t.painter.of_redraw();
    t.mouse(QEvent::MouseMove, centre(t.rec(1).rect));
    EXPECT_EQ(t.painter.hotIndex(), 1);
    EXPECT_TRUE(t.rec(1).hot);
    t.painter.of_mousemove(centre(t.rec(2).rect));
    EXPECT_EQ(t.painter.hotIndex(), 2);
    // The hot mark moves with the pointer, so the header it came from loses it.
    EXPECT_FALSE(t.rec(1).hot);
    t.painter.of_mousemove(centre(t.rec(3).rect)); // disabled: never hot
    EXPECT_EQ(t.painter.hotIndex(), 0);
    EXPECT_FALSE(t.rec(3).hot);
    t.painter.of_mousemove(QPoint(t.rec(1).rect.right, 10)); // on an edge
    EXPECT_EQ(t.painter.hotIndex(), 0);
}

QRgb pixel(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }
QRgb rgbOf(quint32 plain) { return ui::toQColor(plain).rgb() & 0xFFFFFF; }

TEST(TabPainter, SelectedHeaderCarriesItsBandAndIsOpenTowardsThePage)
{
    for (auto position : {QTabWidget::North, QTabWidget::South}) {
        PaintedTabs t({QStringLiteral("积分规则"), QStringLiteral("兑换商品")}, position);
        // In these values the lowest byte is red, so 0x000000FF is red and 0x00FF0000 blue. A QRgb
        // has red at the other end, which is why expected pixels go through rgbOf.
        t.painter.of_set_linecolor(0x00000080);
        t.painter.of_set_selectcolor(0x0000FF00);
        t.painter.of_set_hotcolor(0x00FF0000);
        t.painter.of_set_tab_tabbackcolor(0x000000FF, 1); // red at the outer edge
        t.painter.of_set_tab_backcolor(0x00FF0000, 1);    // blue where it meets the page
        t.painter.of_mousemove(centre(t.rec(2).rect));
        const QImage img = t.tab->grab().toImage();
        const TabRect sel = t.rec(1).rect, hot = t.rec(2).rect;
        const int x = (sel.left + sel.right) / 2, hx = (hot.left + hot.right) / 2;
        const bool north = position == QTabWidget::North;
        // The band: top four rows on top, the last rows on the bottom.
        const int band = north ? sel.top + 2 : sel.bottom - 2;
        EXPECT_EQ(pixel(img, x, band), rgbOf(0x0000FF00)) << position;
        EXPECT_EQ(pixel(img, hx, band), rgbOf(0x00FF0000)) << position;
        // The edge towards the page: drawn on the other header, not on the selected one.
        const int edge = north ? sel.bottom - 1 : sel.top;
        EXPECT_EQ(pixel(img, hx, edge), rgbOf(0x00000080)) << position;
        EXPECT_NE(pixel(img, x, edge), rgbOf(0x00000080)) << position;
        // The header colour lies at the outer edge, the page colour at the page.
        const int outer = north ? sel.top + 5 : sel.bottom - 5, inner = north ? sel.bottom - 2 : sel.top + 1;
        const int left = sel.left + 3; // clear of the outline, the cut corner and the text
        // The two colours may blend between the edges, so the test asks which channel is stronger
        // and not for an exact colour.
        EXPECT_GT(qRed(pixel(img, left, outer)), qBlue(pixel(img, left, outer))) << position;
        EXPECT_GT(qBlue(pixel(img, left, inner)), qRed(pixel(img, left, inner))) << position;
        // The page outline beyond the headers.
        const int S = t.tab->height() - t.tab->currentWidget()->height();
        // The outline continues the row of the header edge checked above. With a strip of 24 on
        // top, a header ends at 18, its edge is at 17, and S - 7 is 17 too; at the bottom the row
        // is the header's top. Ten pixels from the right is beyond both headers.
        const int outline = north ? S - 7 : t.tab->height() - S + 5;
        EXPECT_EQ(pixel(img, t.tab->width() - 10, outline), rgbOf(0x00000080)) << position;
    }
}

} // namespace
