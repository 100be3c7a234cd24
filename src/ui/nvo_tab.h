#pragma once
// Paints a tab widget itself: background and page outline, one header per
// page (gradient, marker band for the selected and the hot header, a cut
// corner, text embossed when the page is disabled, icon) in one row along the
// top or the bottom edge, and two scroll buttons when the headers do not all
// fit. It also takes over the mouse on the header strip: hot tracking, a press
// selects a header or scrolls the row, and the tab bar's tabBarClicked and
// tabBarDoubleClicked are raised with the header it found (-1: none).
//
// A window keeps one, created and destroyed with it, and registers its tab
// widget once its pages are added:
//     (new ui::nvo_tab(this))->of_register_tab(tab_1);
// The pages' texts, icons, visibility and enabled state are read at
// registration. Colours are colour values (ui/colors.h) read from dynamic
// properties: "BackColor" of the tab widget and "BackColor", "TabTextColor",
// "TabBackColor" of each page (button face, window text and button face when
// unset); "PerpendicularText" and "BoldSelectedText" of the tab widget are
// booleans (false when unset). Hiding the tab bar lays out no header.
//
// Indexes are 1-based page positions; positions follow QTabWidget: North is
// headers on top (0), South headers on the bottom (3).
#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <vector>

class QPainter;
class QRect;
class QSize;
class QTabWidget;

namespace ui {

// A rectangle as the layout keeps it: right and bottom are one past the last
// column and row.
struct TabRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const TabRect&) const = default;
    // The point lies inside, not on an edge.
    bool strictlyContains(QPoint p) const { return left < p.x() && p.x() < right && top < p.y() && p.y() < bottom; }
    QRect toQRect() const;
};

struct str_tab_item {
    QString text;
    QIcon icon; // none: the header has no icon
    int icon_width = 0;
    int icon_height = 0;
    bool enabled = false;
    bool selected = false;
    bool hot = false;
    TabRect rect; // in the tab widget's pixels
    bool visible = false;
    bool in_view = false;     // the last layout placed it inside the strip
    int side = 0;             // 1 headers on top, 2 on the bottom, 0 not laid out yet
    quint32 textcolor = 0;    // plain colours 0x00BBGGRR
    quint32 backcolor = 0;    // the page; one end of the header gradient
    quint32 tabbackcolor = 0; // the other end of the header gradient
    bool hasIcon() const { return !icon.isNull(); }
};

enum TabPosition { TabsOnTop = 0, TabsOnBottom = 3 };

// What one layout pass works from.
struct TabStrip {
    int position = TabsOnTop;
    int width = 0; // client width and height
    int height = 0;
    int stripHeight = 0;        // client height minus the page height
    int firstX = 0;             // left edge of the first header laid out
    int firstTab = 1;           // the scroll position
    bool perpendicular = false; // texts turned by 90 degrees
    bool headersHidden = false; // lay out no header at all
};

struct TabScroll {
    bool prevEnabled = false; // headers are hidden before the first shown
    bool nextEnabled = false; // a header did not fit
};

// Lays the headers out in one row from strip.firstTab on. measure gives a
// text's size in the bold header font. Every record loses in_view first.
TabScroll layoutTabs(std::vector<str_tab_item>& tabs, const TabStrip& strip,
                     const std::function<QSize(const QString&)>& measure);

struct ScrollButtons {
    TabRect prev, next;
    std::array<QPoint, 3> prevArrow, nextArrow;
};
ScrollButtons scrollButtons(int position, int width, int height);

class nvo_tab : public QObject {
public:
    explicit nvo_tab(QObject* parent = nullptr);
    ~nvo_tab() override;

    // Takes over the painting and the header mouse of tab. A position other
    // than North and South becomes North. Always 1.
    int of_register_tab(QTabWidget* tab);
    // Reads the pages into the records: 1, or -1 for a widget without pages.
    int of_setup();
    // Lays the strip out again and repaints the whole control.
    void of_redraw();

    // The selected page changed from oldIndex to newIndex.
    long of_selection_changed(int oldIndex, int newIndex);
    int of_select_tab(int oldIndex, int newIndex);

    // Pointer positions in the tab widget's pixels.
    long of_lbuttondown(QPoint pos);
    long of_lbuttondblclk(QPoint pos);
    long of_mousemove(QPoint pos);

    // 0 for an index outside the records.
    quint32 of_get_tab_backcolor(int index) const;
    quint32 of_get_tab_tabbackcolor(int index) const;
    quint32 of_get_tab_textcolor(int index) const;
    // Plain colours (not decoded) and a pixel offset; shown at the next paint.
    void of_set_backcolor(quint32 value);
    void of_set_linecolor(quint32 value);
    void of_set_first_x(quint32 value);
    void of_set_hotcolor(quint32 value);
    void of_set_selectcolor(quint32 value);
    // Colour values, decoded; the header is repainted at once (and the page
    // area for the selected page's back colour).
    void of_set_tab_backcolor(quint32 color, int index);
    void of_set_tab_tabbackcolor(quint32 color, int index);

    const std::vector<str_tab_item>& tabs() const { return tabs_; }
    int firstTab() const { return firstTab_; }
    int hotIndex() const { return hotIndex_; }
    bool scrollShown() const { return scrollShown_; }
    bool prevEnabled() const { return scroll_.prevEnabled; }
    bool nextEnabled() const { return scroll_.nextEnabled; }
    TabRect prevButton() const { return buttons_.prev; }
    TabRect nextButton() const { return buttons_.next; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int position() const;
    int stripHeight() const;
    void layout();
    void paint(QPainter& p);
    void drawFrame(QPainter& p, const QRect& client);
    void drawTab(QPainter& p, int index);
    void drawTopTab(QPainter& p, const str_tab_item& tab);
    void drawBottomTab(QPainter& p, const str_tab_item& tab);
    void drawScrollButtons(QPainter& p);
    TabRect pageArea() const;
    void repaintTab(int index);
    int hitTest(QPoint pos) const;
    bool validIndex(int index) const { return index >= 1 && index <= int(tabs_.size()); }

    // Held as a QObject: while the tab widget is being destroyed it is no
    // longer a QTabWidget, and the cast below then answers null.
    QPointer<QObject> hostGuard_;
    QTabWidget* host() const { return qobject_cast<QTabWidget*>(hostGuard_.data()); }
    std::vector<str_tab_item> tabs_;
    bool drawBorder_ = false;
    quint32 backcolor_ = 0;
    quint32 linecolor_ = 0x00A0A0A0;
    quint32 selectcolor_ = 0x003C8CFF; // orange
    quint32 hotcolor_ = 0x0000D7FF;    // gold
    int firstX_ = 0;
    int hotIndex_ = 0;
    int firstTab_ = 1;
    int shownTab_ = 0; // the selected page as last reported
    bool scrollShown_ = false;
    TabScroll scroll_;
    ScrollButtons buttons_;
};

} // namespace ui
