/*
 * Lays out and paints a docked row of text panels and turns mouse positions back into panel
 * numbers. New panels first get their defaults, then a build turns the list into one set of
 * rectangles and one picture slot per panel, and painting and hit testing work from those results.
 * A resize docks the bar first and builds again only when docking reports a change. Positions are
 * held in layout units and become pixels only at the moment of drawing.
 */
#include "ui/statusbar.h"

#include "ui/colors.h"

#include "runtime/files.h"
#include "runtime/units.h"

#include <QLayout>
#include <QMouseEvent>
#include <QPainter>

namespace ui {

namespace {

// The case tells the direction: PX and PY turn pixels into layout units, px and py turn units back
// into pixels. All are plain ints, so the compiler won't notice a mix-up.
int PX(int pixels) { return rt::pixelsToUnitsX(pixels); }
int PY(int pixels) { return rt::pixelsToUnitsY(pixels); }
int px(int units) { return rt::unitsToPixelsX(units); }
int py(int units) { return rt::unitsToPixelsY(units); }
QPoint pxy(int x, int y) { return {px(x), py(y)}; }

constexpr quint32 kWindowText = 0x02000000;
constexpr quint32 kLightPen = 0x40FFFFFF; // window background
constexpr quint32 kDarkPen = 0x10808080;  // application workspace

Qt::CursorShape cursorFor(const QString& pointer)
{
    // Names compare without regard to case; an empty or unlisted one ends at the arrow.
    const QString p = pointer.toLower();
    if (p == QLatin1String("hyperlink!") || p == QLatin1String("hand!")) return Qt::PointingHandCursor;
    if (p == QLatin1String("cross!")) return Qt::CrossCursor;
    if (p == QLatin1String("ibeam!")) return Qt::IBeamCursor;
    if (p == QLatin1String("help!")) return Qt::WhatsThisCursor;
    if (p == QLatin1String("hourglass!")) return Qt::WaitCursor;
    if (p == QLatin1String("sizens!")) return Qt::SizeVerCursor;
    if (p == QLatin1String("sizewe!")) return Qt::SizeHorCursor;
    return Qt::ArrowCursor;
}

} // namespace

uo_pfc_statusbar::uo_pfc_statusbar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("uo_pfc_statusbar"));
    // Without tracking, move events arrive only while a button is held, and the cursor would not
    // follow the panels.
    setMouseTracking(true);
    setFixedHeight(24); // pixels: one line of 9-point text in its frame
    of_dock(dock_mode);
}

int uo_pfc_statusbar::of_set_panels(const QList<us_statusbar_panel>& panels)
{
    const int n = int(panels.size());
    if (n < 1) return 0;
    // The count is taken before appending: with 2 panels present and 3 given, panels 3 to 5 are
    // normalised and the older ones stay as they are.
    const int start = panelCount();
    panels_ << panels;
    of_normalize_panels(start + 1, start + n);
    of_build_panels();
    return n;
}

int uo_pfc_statusbar::of_add_panel(const us_statusbar_panel& panel)
{
    panels_ << panel;
    of_normalize_panels(panelCount(), panelCount());
    return of_build_panels();
}

// Zero and empty count as "not set", so a panel cannot ask for no extra width or for colour code
// 0. Both bounds are 1-based and inclusive.
void uo_pfc_statusbar::of_normalize_panels(int first, int last)
{
    for (int i = first; i <= last; ++i) {
        us_statusbar_panel& p = panels_[i - 1];
        p.has_picture = !p.picture.trimmed().isEmpty();
        if (p.extra_width == 0) p.extra_width = 19;
        if (p.font.face.isEmpty()) p.font.face = QStringLiteral("宋体");
        if (p.font.size == 0) p.font.size = 9;
        if (p.font.color == 0) p.font.color = kWindowText;
    }
}

int uo_pfc_statusbar::of_set_panel_text(int n, const QString& text)
{
    if (n < 1 || n > panelCount()) return -1;
    panels_[n - 1].text = text;
    // Only that panel's text area repaints.
    if (n <= geometry_.size()) {
        // QRect::right() is the last unit inside the rectangle, so one is added to reach the edge
        // before converting. No rebuild is needed, because panel widths do not depend on the text.
        const QRect t = geometry_[n - 1].text;
        update(QRect(pxy(t.x(), t.y()), pxy(t.right() + 1, t.bottom() + 1)));
    }
    return 1;
}

void uo_pfc_statusbar::of_resize()
{
    if (of_dock(dock_mode) == 1) of_build_panels();
}

int uo_pfc_statusbar::of_dock(int mode)
{
    if (mode != 1) return 1;
    QWidget* parent = parentWidget();
    if (!parent) return 0;
    parent_maximized = window()->isMaximized();
    if (parent->layout() && parent->layout()->indexOf(this) >= 0) {
        // The window's layout keeps the bar at its foot; what changes is
        // the width the panels were laid out for.
        if (builtWidth_ == width() && builtY_ == y()) return 0;
    } else {
        const QRect work = parent->contentsRect();
        const int y = work.bottom() + 1 - height();
        if (this->y() == y && width() == work.width()) return 0;
        // This can deliver a resize event at once, which comes back here through of_resize. The
        // nested call finds y and width already right and returns 0, which ends the recursion.
        setGeometry(work.left(), y, work.width(), height());
    }
    builtWidth_ = width();
    builtY_ = y();
    return 1;
}

// A share panel gets its fraction of avail plus the extra pixels. In pixel mode panel 1 ignores
// its own width and takes what the others leave: with room for about 600 pixels and two more
// panels of 100 plus 19 each, it gets about 362, and never less than 0.
int uo_pfc_statusbar::panelWidth(int i, int avail) const
{
    const us_statusbar_panel& p = panels_[i - 1];
    if (p.width_mode != 0) return int(avail * p.width) + PX(p.extra_width);
    if (i > 1) return PX(int(p.width) + p.extra_width);
    int rest = avail;
    for (int j = 2; j <= panelCount(); ++j) rest -= PX(int(panels_[j - 1].width) + panels_[j - 1].extra_width);
    return qMax(rest, 0);
}

int uo_pfc_statusbar::of_build_panels()
{
    const int count = panelCount();
    if (count < 1) return 0;
    const int W = rt::pixelsToUnitsX(width()), H = rt::pixelsToUnitsY(height());
    const int top = 0, bottom = H - PY(3);
    const int avail = W + PX(3) - 20;
    geometry_.clear();
    pictures_.clear();
    int nextLeft = 0;
    for (int i = 1; i <= count; ++i) {
        const us_statusbar_panel& p = panels_[i - 1];
        Geometry g;
        g.left = nextLeft;
        const int w = panelWidth(i, avail);
        // The last panel always ends at avail, whatever width was worked out for it, so rounding
        // and gaps cannot leave the row short.
        g.right = i == count ? avail : g.left + w;
        nextLeft = g.right + PX(3);
        g.gripRoom = i == count && !parent_maximized;
        int pictureHeight = 0;
        if (p.has_picture) {
            g.indent = PX(16) + PX(2);
            pictureHeight = PY(16);
            g.picture = QRect(g.left + PX(1), int((bottom - top) * 0.5 - pictureHeight * 0.5), PX(16), pictureHeight);
        }
        // The text starts 3 pixels in, or 21 when the 16-pixel picture and its 2-pixel gap come
        // first.
        g.indent += PX(3);
        // The text box is 56 units high and starts 24 above the middle: with bottom at 80 it runs
        // from 16 to 72.
        g.text = QRect(g.left + g.indent, int((bottom - top) * 0.5 - 24),
                       g.right - g.left - g.indent - (g.gripRoom ? PX(12) : PX(3)), 56);
        geometry_ << g;
        pictures_ << (p.has_picture ? rt::loadPicture(rt::localPath(p.picture)) : QPixmap());
    }
    grip_ = !parent_maximized;
    ++rebuilds_;
    update();
    return count;
}

// Gaps and frame edges belong to no panel, so 0 there means "nothing hit" and the click handlers
// stay silent.
int uo_pfc_statusbar::panelAt(const QPoint& pos) const
{
    const QPoint u(rt::pixelsToUnitsX(pos.x()), rt::pixelsToUnitsY(pos.y()));
    for (int i = 0; i < geometry_.size(); ++i) {
        const Geometry& g = geometry_[i];
        if (g.text.contains(u) || (!g.picture.isEmpty() && g.picture.contains(u))) return i + 1;
    }
    return 0;
}

void uo_pfc_statusbar::mousePressEvent(QMouseEvent* e)
{
    if (const int n = panelAt(e->position().toPoint())) emit ue_panel_clicked(n);
}

void uo_pfc_statusbar::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (const int n = panelAt(e->position().toPoint())) emit ue_panel_doubleclicked(n);
}

void uo_pfc_statusbar::mouseMoveEvent(QMouseEvent* e)
{
    const int n = panelAt(e->position().toPoint());
    setCursor(n ? cursorFor(panels_[n - 1].pointer) : Qt::ArrowCursor);
}

void uo_pfc_statusbar::resizeEvent(QResizeEvent*) { of_resize(); }

void uo_pfc_statusbar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), qcolor(bar_color));
    const QColor light = qcolor(kLightPen), dark = qcolor(kDarkPen);
    const int H = rt::pixelsToUnitsY(height()), W = rt::pixelsToUnitsX(width());
    const int top = 0, bottom = H - PY(3);
    auto line = [&](const QColor& c, int x1, int y1, int x2, int y2) {
        p.setPen(c);
        p.drawLine(pxy(x1, y1), pxy(x2, y2));
    };
    for (int i = 0; i < geometry_.size(); ++i) {
        const Geometry& g = geometry_[i];
        const us_statusbar_panel& panel = panels_[i];
        if (!g.picture.isEmpty() && !pictures_[i].isNull())
            p.drawPixmap(QRect(pxy(g.picture.x(), g.picture.y()), QSize(16, 16)), pictures_[i]);
        QFont f(panel.font.face);
        f.setPointSize(panel.font.size);
        f.setBold(panel.font.bold);
        f.setItalic(panel.font.italic);
        f.setStrikeOut(panel.font.strikethrough);
        f.setUnderline(panel.font.underline);
        p.setFont(f);
        p.setPen(qcolor(panel.font.color));
        const Qt::Alignment h = panel.font.alignment == 2 ? Qt::AlignHCenter
            : panel.font.alignment == 1                   ? Qt::AlignRight
                                                          : Qt::AlignLeft;
        const QRect t(pxy(g.text.x(), g.text.y()), pxy(g.text.right() + 1, g.text.bottom() + 1));
        p.drawText(t, int(h | Qt::AlignVCenter | Qt::TextSingleLine), panel.text);
        // Dark left and top lines with light right and bottom ones make the panel look sunken.
        // Where the grip needs room, the bottom and right lines stop 12 pixels short of the
        // corner.
        line(light, g.left, bottom, g.gripRoom ? g.right - PX(12) : g.right + PX(1), bottom);
        line(dark, g.left, top, g.left, bottom);
        line(light, g.right, top, g.right, g.gripRoom ? bottom - PY(12) : bottom);
        line(dark, g.left, top, g.right, top);
    }
    if (!grip_ || geometry_.isEmpty()) return;
    const int x0 = W - PX(13), yTop = PY(4), xEnd = W - PX(1), yBottom = H - PY(4);
    // Steps 4, 8 and 12 are skipped, leaving three ridges of one light and two dark diagonals.
    // Each step moves both ends by one pixel, which keeps the lines parallel.
    for (int k = 1; k <= 12; ++k) {
        if (k % 4 == 0) continue;
        line(k % 4 == 1 ? light : dark, x0 + PX(k - 1), yBottom, xEnd, yTop + PY(k - 1));
    }
}

} // namespace ui
