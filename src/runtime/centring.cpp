/*
 * Places windows on the screen: centres them in layout units, or shrinks and shifts them in pixels
 * until they fit an area. Both ways take the screen's size from a replaceable source when one is
 * set, otherwise from the widget's screen or the primary one. Centring measures and moves the
 * outer widget, which for a sheet is its sub-window, so the two steps must agree on it.
 */
#include "runtime/centring.h"

#include "runtime/units.h"
#include "runtime/window.h"

#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace rt {

namespace {
// An empty function means that the real screen is asked.
std::function<std::optional<QSize>()>& sourceSlot()
{
    static std::function<std::optional<QSize>()> s;
    return s;
}

// What moves: a sheet moves in its sub-window, anything else by itself.
QWidget* outer(const QWidget* w)
{
    if (auto* win = qobject_cast<const Window*>(w))
        if (QMdiSubWindow* sw = win->subWindow()) return sw;
    return const_cast<QWidget*>(w);
}

int centred(int screen, int size, Oversize oversize)
{
    // With a screen of 1024, a size of 800 gives 112. A size of 1200 gives 1 under AtOne and
    // otherwise -88, which cuts off both edges alike.
    if (oversize == Oversize::AtOne && size >= screen) return 1;
    return int((screen - size) * 0.5);
}
} // namespace

QPoint centredPosition(QSize screen, QSize window, Oversize oversize)
{
    return QPoint(centred(screen.width(), window.width(), oversize), centred(screen.height(), window.height(), oversize));
}

QRect availableScreenRect(const QWidget* near)
{
    // A screen size set by the tests is all of it available.
    if (sourceSlot()) {
        const std::optional<QSize> px = sourceSlot()();
        // An empty rectangle tells keepInside to leave the window alone.
        if (!px || px->width() < 1 || px->height() < 1) return {};
        return QRect(QPoint(0, 0), *px);
    }
    QScreen* s = near ? near->screen() : nullptr;
    if (!s) s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect();
}

QMargins windowFrameMargins(const QWidget* w)
{
    const auto margins = [](const QWidget* x) {
        const QRect f = x->frameGeometry(), g = x->geometry();
        // QRect's right() and bottom() lie one pixel inside the true edge, but on both rectangles,
        // so the differences are exact.
        return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    };
    const QMargins own = margins(w);
    // A frameless window keeps its zero margins; for others zero may only mean that the frame is
    // not there yet.
    if (!own.isNull() || (w->windowFlags() & Qt::FramelessWindowHint)) return own;
    // Not decorated yet: it will be, like the window that owns it.
    if (const QWidget* owner = w->parentWidget()) return margins(owner->window());
    return own;
}

void keepInside(QWidget* w, const QRect& area)
{
    if (!w || area.isEmpty()) return;
    const QMargins m = w->isWindow() ? windowFrameMargins(w) : QMargins();
    const QSize frame(m.left() + m.right(), m.top() + m.bottom());
    const QSize size = w->size();
    // The minimum size is applied last and wins, so the result can still be larger than the area.
    const QSize fitted = size.boundedTo(area.size() - frame).expandedTo(w->minimumSize());
    if (fitted != size) w->resize(fitted);
    // move() places a top-level window's frame; pos() answers where it is.
    const QSize outer = fitted + frame;
    const QPoint at = w->pos();
    // The left edge wins over the right. In an area from 0 to 1000, a window 300 wide at 900 moves
    // to 700, while one 1200 wide goes to 0 rather than -200.
    const int x = std::max(area.left(), std::min(at.x(), area.left() + area.width() - outer.width()));
    const int y = std::max(area.top(), std::min(at.y(), area.top() + area.height() - outer.height()));
    if (QPoint(x, y) != at) w->move(x, y);
}

std::optional<QSize> screenUnits(const QWidget* near)
{
    std::optional<QSize> px;
    if (sourceSlot()) {
        px = sourceSlot()();
    } else {
        QScreen* s = near ? near->screen() : nullptr;
        if (!s) s = QGuiApplication::primaryScreen();
        // The whole screen counts here, including the strips that availableGeometry() leaves out.
        if (s) px = s->geometry().size();
    }
    if (!px || px->width() < 1 || px->height() < 1) return std::nullopt;
    return QSize(pixelsToUnitsX(px->width()), pixelsToUnitsY(px->height()));
}

// Passing an empty function brings the real screen back.
void setScreenSource(std::function<std::optional<QSize>()> pixels) { sourceSlot() = std::move(pixels); }

QRect outerUnitsGeometry(const QWidget* w)
{
    const QWidget* o = outer(w);
    // A sub-window inside its area is no top-level window, so its position is relative to its
    // parent.
    const QRect g = o->isWindow() ? o->frameGeometry() : o->geometry();
    return QRect(pixelsToUnitsX(g.x()), pixelsToUnitsY(g.y()), pixelsToUnitsX(g.width()), pixelsToUnitsY(g.height()));
}

void moveOuterUnits(QWidget* w, int x, int y)
{
    // For a top-level window move() places its frame, as the units expect.
    outer(w)->move(unitsToPixelsX(x), unitsToPixelsY(y));
}

bool centreOnScreen(QWidget* w, Oversize oversize)
{
    if (!w) return false;
    const std::optional<QSize> screen = screenUnits(w);
    if (!screen) return false;
    const QPoint p = centredPosition(*screen, outerUnitsGeometry(w).size(), oversize);
    moveOuterUnits(w, p.x(), p.y());
    return true;
}

} // namespace rt
