/*
 * Paints the headers, page frame and scroll buttons of a QTabWidget in place of Qt and handles the
 * mouse over its tab bar. of_register_tab installs the event filter and of_setup copies the pages
 * into the records in tabs_; layoutTabs then gives the records their rectangles, which painting
 * and hit tests share. Header indexes count from 1, with 0 for none, while Qt's count from 0. The
 * records are a snapshot: a text, icon or colour property changed on the widget shows only after
 * another of_setup, whereas the selection is matched again at each paint.
 */
#include "ui/nvo_tab.h"

#include "ui/colors.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>

namespace ui {

namespace {

// The first two stand in for a missing colour property and go through colorValue as a property's
// own value does. The last two are indexes for systemColor.
constexpr quint32 kButtonFace = 0x04000000;
constexpr quint32 kWindowText = 0x02000000;
constexpr int kButtonHighlight = 20;
constexpr int kButtonShadow = 16;

quint32 colorProperty(const QObject* o, const char* name, quint32 dflt)
{
    const QVariant v = o->property(name);
    // A property that was never set reads as invalid and gives the default. Going through long
    // long keeps values above the int range whole.
    return v.isValid() ? quint32(v.toLongLong()) : dflt;
}

bool flagProperty(const QObject* o, const char* name) { return o->property(name).toBool(); }

// Right and bottom are exclusive: 5, 4, 30, 20 gives a rectangle of 25 by 16.
QRect spanOf(int left, int top, int right, int bottom) { return QRect(left, top, right - left, bottom - top); }

// A one-pixel outline on columns left..right-1 and rows top..bottom-1, the
// inside filled.
void outlinedRect(QPainter& p, const QRect& r, quint32 line, quint32 fill)
{
    p.fillRect(r, toQColor(fill));
    p.setPen(toQColor(line));
    p.setBrush(Qt::NoBrush);
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so it is shrunk
    // by one to keep the right and bottom lines inside r.
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

void fillTriangle(QPainter& p, const std::array<QPoint, 3>& points, quint32 color)
{
    // Without a pen only the inside is painted. The painter is left with no pen, so a caller has
    // to set one before it draws its next line or text.
    p.setPen(Qt::NoPen);
    p.setBrush(toQColor(color));
    p.drawPolygon(points.data(), 3);
    p.setBrush(Qt::NoBrush);
}

// From the colour at the top edge to the one at the bottom edge.
void gradientFill(QPainter& p, const QRect& r, quint32 top, quint32 bottom)
{
    // Ends at top plus height because QRect's bottom() is one pixel less.
    QLinearGradient g(r.topLeft(), QPointF(r.left(), r.top() + r.height()));
    g.setColorAt(0, toQColor(top));
    g.setColorAt(1, toQColor(bottom));
    p.fillRect(r, g);
}

// One text pass of a header. Horizontal text is centred on one line and ends
// in an ellipsis when it does not fit; turned text starts at the rectangle's
// corner (upward: from its bottom, clipped to it; downward: from its top).
enum class Turn { None, Up, Down };
void headerText(QPainter& p, const QString& text, const TabRect& r, Turn turn)
{
    const QFontMetrics fm(p.font());
    p.save();
    if (turn == Turn::None) {
        const QRect box = spanOf(r.left, r.top, r.right, r.bottom);
        // The width can be negative when a header is narrower than its margins, hence the floor of
        // 0.
        p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, fm.elidedText(text, Qt::ElideRight, std::max(0, box.width())));
    } else if (turn == Turn::Up) {
        // Text that is longer than the header is high would otherwise run on past the rectangle's
        // top.
        p.setClipRect(spanOf(r.left, r.top, r.right, r.bottom), Qt::IntersectClip);
        p.translate(r.left, r.bottom - fm.height());
        // After this turn the text runs up the window and its descent side points right, so the
        // line takes up the fm.height() columns from r.left on. It begins one line height above
        // r.bottom.
        p.rotate(-90);
        p.drawText(QPoint(0, fm.ascent()), text);
    } else {
        p.translate(r.left, r.top);
        // After this turn the text runs down and its descent side points left, so the line lies to
        // the left of r.left, not to the right. Only the rectangle's left and top matter in this
        // branch.
        p.rotate(90);
        p.drawText(QPoint(0, fm.ascent()), text);
    }
    p.restore();
}

// The text in its colour, or embossed for a disabled page: a highlight pass,
// then a shadow pass over it. Rectangles: enabled, highlight, shadow.
void headerTexts(QPainter& p, const str_tab_item& tab, Turn turn, const std::array<TabRect, 3>& rects)
{
    if (tab.enabled) {
        p.setPen(toQColor(tab.textcolor));
        headerText(p, tab.text, rects[0], turn);
        return;
    }
    // The shadow pass must come second: its rectangle lies up and to the left of the highlight's,
    // so it covers the highlight except for a thin light edge.
    p.setPen(toQColor(systemColor(kButtonHighlight)));
    headerText(p, tab.text, rects[1], turn);
    p.setPen(toQColor(systemColor(kButtonShadow)));
    headerText(p, tab.text, rects[2], turn);
}

// An enabled icon always at 16 x 16; a disabled one greyed at its own size.
void headerIcon(QPainter& p, const str_tab_item& tab, int x, int y)
{
    if (!tab.hasIcon()) return;
    if (tab.enabled) {
        p.drawPixmap(QRect(x, y, 16, 16), tab.icon.pixmap(16, 16));
    } else {
        const QSize size(tab.icon_width, tab.icon_height);
        p.drawPixmap(QRect(QPoint(x, y), size), tab.icon.pixmap(size, QIcon::Disabled));
    }
}

int half(int v) { return int(v * 0.5); } // toward zero

} // namespace

QRect TabRect::toQRect() const { return spanOf(left, top, right, bottom); }

// Places the headers from firstTab on in one row and answers which scroll directions are open.
// With firstX 5, a strip 30 high on top and a 40-pixel text without icon, the header gets left 5,
// right 57, top 4 and bottom 24, and the next one starts at 58; a 16-pixel icon moves right to 78.
// Headers before firstTab and hidden ones keep their old rectangle, so in_view has to be checked
// before a rectangle is used.
TabScroll layoutTabs(std::vector<str_tab_item>& tabs, const TabStrip& s, const std::function<QSize(const QString&)>& measure)
{
    TabScroll out;
    const int count = int(tabs.size());
    if (count < 1) return out;
    // Cleared before the early returns, so that a hidden or unsupported strip leaves no header to
    // draw or to hit.
    for (str_tab_item& t : tabs) t.in_view = false;
    if (s.position != TabsOnTop && s.position != TabsOnBottom) return out;
    if (s.headersHidden) return out;
    const bool top = s.position == TabsOnTop;
    const int R = s.width, B = s.height, H = s.stripHeight;
    if (s.firstTab > 1) out.prevEnabled = true;
    int x = s.firstX;
    for (int i = std::max(1, s.firstTab); i <= count; ++i) {
        str_tab_item& r = tabs[size_t(i - 1)];
        if (!r.visible) continue;
        r.side = top ? 1 : 2;
        const QSize measured = measure(r.text);
        int t = s.perpendicular ? measured.height() : measured.width();
        // A text that would pass the right edge is shortened.
        if (x + t > R) t = R - x < 100 ? R - x : R - x - 85;
        r.rect.left = x;
        r.rect.top = top ? 4 : B - H + 5;
        if (s.perpendicular)
            r.rect.right = x + t + 6;
        else if (!r.hasIcon())
            r.rect.right = x + t + 12;
        else
            r.rect.right = x + r.icon_width + 5 + t + 12;
        r.rect.bottom = top ? H - 6 : B - 4;
        x = r.rect.right + 1;
        // The last 40 pixels are kept for the scroll buttons.
        r.in_view = r.rect.right <= R - 40;
        if (!r.in_view) out.nextEnabled = true;
    }
    return out;
}

// Both buttons are 16 by 16, pinned to the right edge, and share one border column: at width 300
// prev covers columns 264 to 279 and next 279 to 294. They start 36 pixels from the edge, inside
// the 40 that layoutTabs keeps free. Each arrow is two base points and then the tip.
ScrollButtons scrollButtons(int position, int width, int height)
{
    const int R = width;
    ScrollButtons b;
    if (position == TabsOnBottom) {
        const int B = height;
        b.prev = {R - 36, B - 21, R - 20, B - 5};
        b.next = {R - 21, B - 21, R - 5, B - 5};
        b.prevArrow = {QPoint(R - 26, B - 19), QPoint(R - 26, B - 10), QPoint(R - 30, B - 14)};
        b.nextArrow = {QPoint(R - 15, B - 18), QPoint(R - 15, B - 10), QPoint(R - 11, B - 14)};
    } else {
        b.prev = {R - 36, 5, R - 20, 21};
        b.next = {R - 21, 5, R - 5, 21};
        b.prevArrow = {QPoint(R - 26, 8), QPoint(R - 26, 17), QPoint(R - 30, 12)};
        b.nextArrow = {QPoint(R - 15, 8), QPoint(R - 15, 16), QPoint(R - 11, 12)};
    }
    return b;
}

nvo_tab::nvo_tab(QObject* parent) : QObject(parent) { }

nvo_tab::~nvo_tab()
{
    if (host()) {
        host()->removeEventFilter(this);
        host()->tabBar()->removeEventFilter(this);
    }
}

int nvo_tab::of_register_tab(QTabWidget* tab)
{
    hostGuard_ = tab;
    // A null tab just clears the host, after which the other methods return early; the answer is 1
    // all the same.
    if (!tab) return 1;
    // Only a strip above or below the pages can be laid out, so a side position is moved to the
    // top.
    if (tab->tabPosition() != QTabWidget::North && tab->tabPosition() != QTabWidget::South)
        tab->setTabPosition(QTabWidget::North);
    // The bar keeps its place and its keyboard handling; it draws nothing and
    // its mouse is ours. The page area below it is painted here too.
    tab->setDocumentMode(true);
    QTabBar* bar = tab->tabBar();
    // Qt's own scroll buttons would compete with the ones painted here.
    bar->setUsesScrollButtons(false);
    bar->setElideMode(Qt::ElideRight);
    // Without tracking, moves arrive only while a button is held and no header would light up
    // under the mouse.
    bar->setMouseTracking(true);
    tab->installEventFilter(this);
    bar->installEventFilter(this);
    // The signal carries only the new index, so shownTab_ remembers the old one. It is updated
    // first, before the repaint work. An index of -1, when no page is left, becomes 0.
    connect(tab, &QTabWidget::currentChanged, this, [this](int index) {
        const int old = shownTab_;
        shownTab_ = index + 1;
        of_selection_changed(old, index + 1);
    });
    of_setup();
    return 1;
}

// Rebuilds the records from the widget's present pages, and has to run again after pages are
// added, removed, renamed or recoloured. Colours come from dynamic properties: BackColor on the
// widget and on each page, TabBackColor and TabTextColor on the page. Answers -1 without a host or
// pages.
int nvo_tab::of_setup()
{
    if (!host()) return -1;
    backcolor_ = colorValue(colorProperty(host(), "BackColor", kButtonFace));
    const int n = host()->count();
    if (n < 1) return -1;
    tabs_.clear();
    const int selected = host()->currentIndex() + 1;
    shownTab_ = selected;
    const QSize iconSize = host()->iconSize();
    for (int i = 1; i <= n; ++i) {
        const QWidget* page = host()->widget(i - 1);
        str_tab_item rec;
        rec.visible = host()->isTabVisible(i - 1);
        rec.text = host()->tabText(i - 1);
        rec.enabled = host()->isTabEnabled(i - 1);
        rec.selected = i == selected;
        rec.hot = false;
        rec.tabbackcolor = colorValue(colorProperty(page, "TabBackColor", kButtonFace));
        rec.backcolor = colorValue(colorProperty(page, "BackColor", kButtonFace));
        rec.textcolor = colorValue(colorProperty(page, "TabTextColor", kWindowText));
        rec.icon = host()->tabIcon(i - 1);
        // A record's icon size is the widget's icon size, not the size of the icon's own picture.
        if (rec.hasIcon()) {
            rec.icon_width = iconSize.width();
            rec.icon_height = iconSize.height();
        }
        tabs_.push_back(rec);
    }
    return 1;
}

int nvo_tab::position() const { return host() && host()->tabPosition() == QTabWidget::South ? TabsOnBottom : TabsOnTop; }

int nvo_tab::stripHeight() const
{
    // The widget's height less the page area's.
    if (!host() || host()->count() < 1) return 0;
    // A page's parent is the stack inside the QTabWidget. A widget 400 high with a stack of 370
    // gives a strip of 30.
    const QWidget* stack = host()->widget(0)->parentWidget();
    return host()->height() - (stack ? stack->height() : host()->widget(0)->height());
}

void nvo_tab::layout()
{
    if (!host() || tabs_.empty()) return;
    TabStrip s;
    s.position = position();
    s.width = host()->width();
    s.height = host()->height();
    s.stripHeight = stripHeight();
    s.firstX = firstX_;
    s.firstTab = firstTab_;
    s.perpendicular = flagProperty(host(), "PerpendicularText");
    s.headersHidden = host()->tabBar()->isHidden();
    // Widths are measured in bold for every header, since BoldSelectedText may draw the selected
    // one bold. Headers so keep their places when the selection moves.
    QFont bold = host()->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    scroll_ = layoutTabs(tabs_, s, [&fm](const QString& text) { return QSize(fm.horizontalAdvance(text), fm.height()); });
    scrollShown_ = scroll_.prevEnabled || scroll_.nextEnabled;
    // buttons_ is refreshed only while the buttons show, so scrollShown_ must be checked before it
    // is used.
    if (scrollShown_) buttons_ = scrollButtons(s.position, s.width, s.height);
}

void nvo_tab::of_redraw()
{
    if (!host()) return;
    // Laid out at once instead of waiting for the paint, so that a click arriving before it is
    // tested against the new places.
    layout();
    host()->update();
}

void nvo_tab::paint(QPainter& p)
{
    const QRect client = host()->rect();
    // The records follow the widget's selection before anything is drawn.
    const int current = host()->currentIndex() + 1;
    if (validIndex(current) && !tabs_[size_t(current - 1)].selected)
        for (int i = 1; i <= int(tabs_.size()); ++i) tabs_[size_t(i - 1)].selected = i == current;
    // The frame has to be painted before the headers. A header's inner edge falls on the page
    // outline: with a strip of 30 on top the outline is row 23 and the headers cover rows 4 to 23.
    // The selected header, which draws no line there, thereby opens the outline towards its page.
    drawFrame(p, client);
    layout();
    for (int i = 1; i <= int(tabs_.size()); ++i)
        if (tabs_[size_t(i - 1)].in_view) drawTab(p, i);
    if (scrollShown_) drawScrollButtons(p);
}

// One pixel inside the page outline of drawFrame on each side, so filling it leaves the line
// standing. Both take the same offsets from the strip height and have to change together.
TabRect nvo_tab::pageArea() const
{
    const int R = host()->width(), B = host()->height(), S = stripHeight();
    if (position() == TabsOnBottom) return {1, 1, R - 1, B - S + 5};
    return {1, S - 6, R - 1, B - 1};
}

void nvo_tab::drawFrame(QPainter& p, const QRect& client)
{
    const int R = client.width(), B = client.height(), S = stripHeight();
    // Clears the whole widget first, since Qt's own painting is suppressed and nothing else wipes
    // the old headers.
    p.fillRect(client, toQColor(backcolor_));
    if (drawBorder_) outlinedRect(p, client, linecolor_, backcolor_);
    const QRect page = position() == TabsOnBottom ? spanOf(0, 0, R, B - S + 6) : spanOf(0, S - 7, R, B);
    outlinedRect(p, page, linecolor_, backcolor_);
    // The page area shows the selected page's back colour.
    const int current = host()->currentIndex() + 1;
    if (validIndex(current)) p.fillRect(pageArea().toQRect(), toQColor(tabs_[size_t(current - 1)].backcolor));
}

void nvo_tab::drawTab(QPainter& p, int index)
{
    if (!validIndex(index)) return;
    const str_tab_item& tab = tabs_[size_t(index - 1)];
    // A side other than 1 or 2 means the record has no layout yet.
    if (tab.side != 1 && tab.side != 2) return;
    p.save();
    // From here on the header's own corner is (0, 0); drawTopTab and drawBottomTab count from it,
    // and the clip keeps their texts and icons off the neighbours.
    p.translate(tab.rect.left, tab.rect.top);
    p.setClipRect(QRect(0, 0, tab.rect.right - tab.rect.left, tab.rect.bottom - tab.rect.top), Qt::IntersectClip);
    QFont font = host()->font();
    font.setBold(tab.selected && flagProperty(host(), "BoldSelectedText"));
    p.setFont(font);
    if (tab.side == 1)
        drawTopTab(p, tab);
    else
        drawBottomTab(p, tab);
    p.restore();
}

void nvo_tab::drawTopTab(QPainter& p, const str_tab_item& tab)
{
    const int w = tab.rect.right - tab.rect.left, h = tab.rect.bottom - tab.rect.top;
    const bool turned = flagProperty(host(), "PerpendicularText");
    // From the header colour at the outer edge to the page colour.
    gradientFill(p, QRect(0, 0, w, h), tab.tabbackcolor, tab.backcolor);
    // The hot colour wins over the selection colour, but a disabled header never turns hot.
    if (tab.hot && tab.enabled)
        p.fillRect(QRect(0, 0, w, 4), toQColor(hotcolor_));
    else if (tab.selected)
        p.fillRect(QRect(0, 0, w, 4), toQColor(selectcolor_));
    // Outline with the upper-right corner cut; the selected header stays
    // open towards its page.
    p.setPen(toQColor(linecolor_));
    p.drawLine(0, 0, w - 6, 0);
    p.drawLine(w - 6, 0, w - 1, 5);
    p.drawLine(w - 1, 5, w - 1, h - 1);
    if (!tab.selected) p.drawLine(w - 1, h - 1, 0, h - 1);
    p.drawLine(0, h - 1, 0, 0);
    // Paints the cut corner in the back colour after the outline, as the gradient has filled the
    // full rectangle up to it.
    fillTriangle(p, {QPoint(w - 5, 0), QPoint(w, 0), QPoint(w, 5)}, backcolor_);

    const int L = tab.hasIcon() ? tab.icon_width : 0;
    const bool icon = tab.hasIcon();
    const Turn turn = turned ? Turn::Up : Turn::None;
    // The text starts right after the icon: with a 16-pixel icon, drawn from column 5, the left
    // edge is 21. For turned text the bottom sets the start, since headerText begins one line
    // height above it: h - 5 keeps it above an icon, and h + 10 brings it near the lower edge when
    // there is none.
    auto rectOf = [&](int pass) -> TabRect { // 0 enabled, 1 highlight, 2 shadow
        if (!turned) {
            if (pass == 1) return {L + 6, 5, w - 2, h - 1};
            if (pass == 2) return {L + 5, 4, w - 3, h - 2};
            return {L + 5, 5, w - 2, h - 1};
        }
        if (pass == 1) return {6, 6, w - 1, icon ? h - 6 : h + 5};
        return {5, 5, w - 2, icon ? h - 5 : h + 10};
    };
    headerTexts(p, tab, turn, {rectOf(0), rectOf(1), rectOf(2)});
    // Centred and then one pixel down: a 16-pixel icon in a header 20 high starts at row 3.
    if (!turned)
        headerIcon(p, tab, 5, int((h - tab.icon_height) * 0.5 + 1));
    else
        headerIcon(p, tab, half(w - tab.icon_width), h - tab.icon_height - 3);
}

void nvo_tab::drawBottomTab(QPainter& p, const str_tab_item& tab)
{
    const int w = tab.rect.right - tab.rect.left, h = tab.rect.bottom - tab.rect.top;
    const bool turned = flagProperty(host(), "PerpendicularText");
    // From the page colour where it meets the page to the header colour.
    gradientFill(p, QRect(0, 0, w, h), tab.backcolor, tab.tabbackcolor);
    if (tab.selected) p.fillRect(QRect(0, h - 3, w, 3), toQColor(selectcolor_));
    // Drawn after the selection colour so that it covers it. The strip lies on the outer edge,
    // which is the lower one here.
    if (tab.hot && tab.enabled) p.fillRect(QRect(0, h - 3, w, 3), toQColor(hotcolor_));
    // Outline with the lower-left corner cut; the selected header stays open
    // towards its page.
    p.setPen(toQColor(linecolor_));
    if (!tab.selected) p.drawLine(0, 0, w - 1, 0);
    p.drawLine(w - 1, 0, w - 1, h - 1);
    p.drawLine(w - 1, h - 1, 5, h - 1);
    p.drawLine(5, h - 1, 0, h - 6);
    p.drawLine(0, h - 6, 0, 0);
    fillTriangle(p, {QPoint(0, h - 6), QPoint(5, h), QPoint(0, h)}, backcolor_);

    const int L = tab.hasIcon() ? tab.icon_width : 0;
    const int T = tab.hasIcon() ? tab.icon_height : 0;
    const Turn turn = turned ? Turn::Down : Turn::None;
    // Downward text lies left of the rectangle's left edge, so 22 is where its right side ends and
    // the line fills the columns before it. The top clears the icon: one 16 high covers rows 3 to
    // 18 and the text starts at 23.
    auto rectOf = [&](int pass) -> TabRect { // 0 enabled, 1 highlight, 2 shadow
        if (!turned) {
            if (pass == 1) return {L + 5, 4, w - 2, h - 2};
            if (pass == 2) return {L + 4, 3, w - 3, h - 2};
            return {L + 5, 0, w - 2, h - 2};
        }
        if (pass == 2) return {21, T + 6, w + 19, h - 11};
        return {22, T + 7, w + 20, h - 10};
    };
    headerTexts(p, tab, turn, {rectOf(0), rectOf(1), rectOf(2)});
    if (!turned)
        headerIcon(p, tab, 5, 3);
    else
        headerIcon(p, tab, half(w - tab.icon_width), 3);
}

void nvo_tab::drawScrollButtons(QPainter& p)
{
    outlinedRect(p, buttons_.prev.toQRect(), linecolor_, backcolor_);
    outlinedRect(p, buttons_.next.toQRect(), linecolor_, backcolor_);
    // An arrow is black while it can scroll.
    fillTriangle(p, buttons_.prevArrow, scroll_.prevEnabled ? 0 : linecolor_);
    fillTriangle(p, buttons_.nextArrow, scroll_.nextEnabled ? 0 : linecolor_);
}

void nvo_tab::repaintTab(int index)
{
    if (!host() || !validIndex(index)) return;
    const str_tab_item& tab = tabs_[size_t(index - 1)];
    // Only asks for a repaint of the rectangle from the last layout; the drawing follows with the
    // widget's next paint event.
    if (tab.side == 1 || tab.side == 2) host()->update(tab.rect.toQRect());
}

long nvo_tab::of_selection_changed(int oldIndex, int newIndex) { return of_select_tab(oldIndex, newIndex); }

// Moves the selection mark and repaints only what changed: the old header, the new one and the
// page area. An oldIndex of 0 means there is no old header to repaint. Answers 0 in all cases.
int nvo_tab::of_select_tab(int oldIndex, int newIndex)
{
    if (oldIndex == newIndex || !validIndex(newIndex) || !host()) return 0;
    // After a click of_lbuttondown has already marked and repainted the new header, so it is not
    // asked for a second time.
    const bool was = tabs_[size_t(newIndex - 1)].selected;
    for (int i = 1; i <= int(tabs_.size()); ++i) tabs_[size_t(i - 1)].selected = i == newIndex;
    if (validIndex(oldIndex) && tabs_[size_t(oldIndex - 1)].in_view) repaintTab(oldIndex);
    if (!was && tabs_[size_t(newIndex - 1)].in_view) repaintTab(newIndex);
    host()->update(pageArea().toQRect());
    return 0;
}

// Answers the header under a point in the widget's coordinates, or 0. Disabled headers and those
// out of view are passed over, so they can be neither clicked nor hot.
int nvo_tab::hitTest(QPoint pos) const
{
    for (int i = std::max(1, firstTab_); i <= int(tabs_.size()); ++i) {
        const str_tab_item& t = tabs_[size_t(i - 1)];
        if (t.in_view && t.enabled && t.rect.strictlyContains(pos)) return i;
    }
    return 0;
}

long nvo_tab::of_lbuttondown(QPoint pos)
{
    const int h = hitTest(pos);
    if (h > 0 && host()) {
        // Marked before setCurrentIndex, which emits currentChanged and so runs of_select_tab
        // while this method is still at work.
        for (int i = 1; i <= int(tabs_.size()); ++i) tabs_[size_t(i - 1)].selected = i == h;
        // The widget still holds the old page here, so s is the header that loses the selection.
        const int s = host()->currentIndex() + 1;
        if (validIndex(s) && tabs_[size_t(s - 1)].in_view) repaintTab(s);
        if (tabs_[size_t(h - 1)].in_view) repaintTab(h);
        host()->setCurrentIndex(h - 1);
    }
    // Headers in view end 40 pixels before the right edge and the buttons start after that, so one
    // click cannot both select and scroll.
    if (scrollShown_) {
        if (scroll_.prevEnabled && buttons_.prev.strictlyContains(pos)) {
            if (firstTab_ > 1) --firstTab_;
            of_redraw();
        }
        if (scroll_.nextEnabled && buttons_.next.strictlyContains(pos)) {
            // Forward stops at the last header: the row never scrolls empty.
            bool later = false;
            for (int i = firstTab_ + 1; i <= int(tabs_.size()); ++i) later = later || tabs_[size_t(i - 1)].visible;
            // With five tabs of which 4 and 5 are hidden, a first tab of 3 stays where it is.
            if (later) ++firstTab_;
            of_redraw();
        }
    }
    // The press never reaches the bar, so its signal is sent from here. A click beside the headers
    // gives -1, Qt's index for no tab. The host is asked for again because handlers of the page
    // change have run in between.
    if (host()) emit host()->tabBar()->tabBarClicked(h - 1);
    return 1;
}

long nvo_tab::of_lbuttondblclk(QPoint pos)
{
    const int h = hitTest(pos);
    // Only reports the double click; the press before it has already selected the page.
    if (host()) emit host()->tabBar()->tabBarDoubleClicked(h - 1);
    return 1;
}

long nvo_tab::of_mousemove(QPoint pos)
{
    for (str_tab_item& t : tabs_) t.hot = false;
    const int h = hitTest(pos);
    if (h > 0) tabs_[size_t(h - 1)].hot = true;
    // Repaints only when the mouse passes to another header, not on every move: the one left
    // behind loses its hot strip and the new one gains it.
    if (h != hotIndex_) {
        if (hotIndex_ > 0) repaintTab(hotIndex_);
        if (h > 0) repaintTab(h);
        hotIndex_ = h;
    }
    return 0;
}

// An index without a record answers 0, which is also the value of black.
quint32 nvo_tab::of_get_tab_backcolor(int index) const { return validIndex(index) ? tabs_[size_t(index - 1)].backcolor : 0; }

quint32 nvo_tab::of_get_tab_tabbackcolor(int index) const
{
    return validIndex(index) ? tabs_[size_t(index - 1)].tabbackcolor : 0;
}

quint32 nvo_tab::of_get_tab_textcolor(int index) const { return validIndex(index) ? tabs_[size_t(index - 1)].textcolor : 0; }

// These setters store the value as it is, without colorValue, and ask for no repaint; of_redraw
// makes the change visible. A later of_setup replaces this back colour with the widget's BackColor
// property.
void nvo_tab::of_set_backcolor(quint32 value) { backcolor_ = value; }
void nvo_tab::of_set_linecolor(quint32 value) { linecolor_ = value; }
void nvo_tab::of_set_first_x(quint32 value) { firstX_ = int(value); }
void nvo_tab::of_set_hotcolor(quint32 value) { hotcolor_ = value; }
void nvo_tab::of_set_selectcolor(quint32 value) { selectcolor_ = value; }

void nvo_tab::of_set_tab_backcolor(quint32 color, int index)
{
    if (!validIndex(index)) return;
    str_tab_item& tab = tabs_[size_t(index - 1)];
    tab.backcolor = colorValue(color);
    repaintTab(index);
    // The page area shows this colour as well, and of_select_tab with no old header is the way to
    // repaint it.
    if (tab.selected) of_select_tab(0, index);
}

void nvo_tab::of_set_tab_tabbackcolor(quint32 color, int index)
{
    if (!validIndex(index)) return;
    tabs_[size_t(index - 1)].tabbackcolor = colorValue(color);
    // Unlike the back colour, this one appears only in the header, so the page area needs no
    // repaint.
    repaintTab(index);
}

bool nvo_tab::eventFilter(QObject* watched, QEvent* event)
{
    // Until of_setup has made records, events go on to Qt and the widget looks and acts as usual.
    if (!host() || tabs_.empty()) return false;
    QTabBar* bar = host()->tabBar();
    if (watched == host() && event->type() == QEvent::Paint) {
        QPainter p(host());
        paint(p);
        // Answering true keeps the widget's own paint handler from running and drawing over this.
        return true;
    }
    if (watched != bar) return false;
    switch (event->type()) {
    case QEvent::Paint: return true; // the bar shows what the widget beneath it painted
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton) return false;
        // The records are in the widget's coordinates, while the event's position is in the bar's.
        const QPoint pos = bar->mapTo(host(), e->position().toPoint());
        if (event->type() == QEvent::MouseButtonPress)
            of_lbuttondown(pos);
        else
            of_lbuttondblclk(pos);
        return true;
    }
    // The bar never saw the left press, so its release is held back too; other buttons keep Qt's
    // handling for both.
    case QEvent::MouseButtonRelease: return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    case QEvent::MouseMove:
        of_mousemove(bar->mapTo(host(), static_cast<QMouseEvent*>(event)->position().toPoint()));
        return true;
    default: return false;
    }
}

} // namespace ui
