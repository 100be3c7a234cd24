/*
 * Lets the user drag a bar between two groups of widgets and resizes them when the drag ends.
 * constructor() takes the orientation from the placed size, and of_register then files each pane
 * under side 1 (left or above) or side 2. While the left button is held, moves shift only the bar,
 * within limits read from the live panes. The release applies the distance travelled to the stored
 * geometry and the widgets. A start position of -1 means that no drag is under way.
 */
#include "ui/uo_splitbar.h"

#include "ui/colors.h"

#include <QCursor>
#include <QMouseEvent>

#include <cmath>

namespace ui {

namespace {
// Starting values for the searches in of_get_limit. A result still equal to one of them means that
// no live pane was found.
constexpr int kLowSentinel = -16959;
constexpr int kHighSentinel = 16959;

Qt::CursorShape cursorOf(const QString& name)
{
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("sizewe!")) return Qt::SizeHorCursor;
    if (n == QLatin1String("sizens!")) return Qt::SizeVerCursor;
    if (n == QLatin1String("sizenesw!")) return Qt::SizeBDiagCursor;
    if (n == QLatin1String("sizenwse!")) return Qt::SizeFDiagCursor;
    if (n == QLatin1String("cross!")) return Qt::CrossCursor;
    if (n == QLatin1String("ibeam!")) return Qt::IBeamCursor;
    if (n == QLatin1String("hourglass!")) return Qt::WaitCursor;
    if (n == QLatin1String("hyperlink!")) return Qt::PointingHandCursor;
    return Qt::ArrowCursor;
}

// A stored value handed to Move or Resize: truncated toward zero.
int whole(float v) { return int(std::trunc(v)); }
} // namespace

// Without the automatic fill, the Window colour set by showColor would not be painted.
uo_splitbar::uo_splitbar(QWidget* parent) : QLabel(parent) { setAutoFillBackground(true); }

void uo_splitbar::constructor()
{
    raise();
    showColor(il_bar_color);
    parent_ = parentWidget();
    // The longer side gives the orientation, and a square counts as vertical. A bar 5 wide and 200
    // high gets style 1 and thickness 5.
    if (height() >= width()) {
        ii_style = 1;
        showPointer(is_vertical_pointer);
        ii_bar_size = width();
    } else {
        ii_style = 2;
        showPointer(is_horizontal_pointer);
        ii_bar_size = height();
    }
}

int uo_splitbar::of_register(QWidget* control, int position)
{
    if (ii_style < 0 || ii_bar_size < 0) return -1;
    if (!control) return -1;
    if (position < 0 || position > 4) return -1;
    if (ii_style == 2 && (position == Left || position == Right)) return -1;
    if (ii_style == 1 && (position == Above || position == Below)) return -1;
    // A control may be registered once over both sides; a second entry would apply the drag
    // distance to it twice.
    for (const auto* side : {&side1_, &side2_})
        for (const Pane& p : *side)
            if (p.control && p.control == control) return -1;
    auto& side = (position == Left || position == Above) ? side1_ : side2_;
    side.push_back(
        Pane{control, float(control->x()), float(control->y()), float(control->width()), float(control->height())});
    return 1;
}

// Takes over positions and sizes changed from outside since they were stored, but only beyond the
// tolerance. With a tolerance of 3, a stored width of 200 stays for an actual 202 and becomes 204
// for an actual 204.
int uo_splitbar::of_refresh_geometry()
{
    auto take = [this](float& stored, int present) {
        if (std::fabs(stored - float(present)) > float(ii_tolerance)) stored = float(present);
    };
    for (auto* side : {&side1_, &side2_})
        for (Pane& p : *side) {
            if (!p.control) continue;
            take(p.x, p.control->x());
            take(p.y, p.control->y());
            take(p.width, p.control->width());
            take(p.height, p.control->height());
        }
    return 1;
}

int uo_splitbar::of_set_bar_color(qint64 color)
{
    if (color < 0) return -1;
    il_bar_color = color;
    showColor(il_bar_color);
    return 1;
}

int uo_splitbar::of_set_move_color(qint64 color)
{
    if (color < 0) return -1;
    il_move_color = color;
    return 1;
}

int uo_splitbar::of_set_min_size(int size)
{
    if (size < 0) return -1;
    ii_min_size = size;
    return 1;
}

int uo_splitbar::of_set_horizontal_pointer(const QString& name)
{
    if (name.trimmed().isEmpty()) return -1;
    is_horizontal_pointer = name;
    if (ii_style == 2) showPointer(name);
    return 1;
}

int uo_splitbar::of_set_vertical_pointer(const QString& name)
{
    if (name.trimmed().isEmpty()) return -1;
    is_vertical_pointer = name;
    if (ii_style == 1) showPointer(name);
    return 1;
}

int uo_splitbar::sideCount(int side) const { return int((side == 1 ? side1_ : side2_).size()); }

// The index counts from 1; one out of range gives an empty rectangle.
QRectF uo_splitbar::storedGeometry(int side, int index) const
{
    const auto& s = side == 1 ? side1_ : side2_;
    if (index < 1 || index > int(s.size())) return {};
    const Pane& p = s[size_t(index - 1)];
    return QRectF(p.x, p.y, p.width, p.height);
}

bool uo_splitbar::sideLive(const std::vector<Pane>& side) const
{
    for (const Pane& p : side)
        if (p.control) return true;
    return false;
}

// Limits 1 and 2 are the lowest and highest x for the bar, 3 and 4 the same for y; the tightest
// live pane decides. With side 1 starting at 0, side 2 ending at 400, a bar of 5 and a minimum of
// 50, they are 50 and 400 - 55 = 345, which leaves each side at least 50.
int uo_splitbar::of_get_limit(int which) const
{
    if (which < 1 || which > 4) return -1;
    const bool low = which == 1 || which == 3;
    int value = low ? kLowSentinel : kHighSentinel;
    for (const Pane& p : low ? side1_ : side2_) {
        if (!p.control) continue;
        const QWidget* c = p.control;
        switch (which) {
        case 1: value = std::max(value, c->x()); break;
        case 2: value = std::min(value, c->x() + c->width()); break;
        case 3: value = std::max(value, c->y()); break;
        case 4: value = std::min(value, c->y() + c->height()); break;
        }
    }
    if (value == kLowSentinel || value == kHighSentinel) return -1;
    return low ? value + ii_min_size : value - (ii_bar_size + ii_min_size);
}

int uo_splitbar::clamp(int value, int low, int high) const
{
    if (value < low) return low;
    if (value > high) return high;
    return value;
}

int uo_splitbar::of_drag_move()
{
    if (ii_style < 0) return -1;
    // A side with no live pane left has nothing to give room to or take it
    // from: the bar stays where it is.
    if (!sideLive(side1_) || !sideLive(side2_)) return -1;
    raise();
    // The first move of a drag records where the bar stood, before it is shifted. of_drag_end
    // measures the distance from there.
    if (ii_start_x < 0 || ii_start_y < 0) {
        ii_start_x = x();
        ii_start_y = y();
    }
    const QRect before = geometry();
    const std::optional<QPoint> at = parentPointer();
    if (!at) return -1;
    showColor(il_move_color);
    if (ii_style == 2) {
        const int low = of_get_limit(3), high = of_get_limit(4);
        setGeometry(x(), clamp(at->y(), low, high), width(), ii_bar_size);
        if (ib_redraw && before.y() != y()) of_redraw_covered(before.x(), before.width(), before.y(), before.height());
    } else if (ii_style == 1) {
        const int low = of_get_limit(1), high = of_get_limit(2);
        setGeometry(clamp(at->x(), low, high), y(), ii_bar_size, height());
        if (ib_redraw && before.x() != x()) of_redraw_covered(before.x(), before.width(), before.y(), before.height());
    }
    return 1;
}

int uo_splitbar::of_drag_end()
{
    if (ii_style < 0 || ii_bar_size < 0) return -1;
    if (!sideLive(side1_) || !sideLive(side2_)) {
        ii_start_x = ii_start_y = -1;
        showColor(il_bar_color);
        return -1;
    }
    raise();
    showColor(il_bar_color);
    // No start was recorded, so the button was released without a drag and the panes stay as they
    // are.
    if (ii_start_x < 0 || ii_start_y < 0) return 0;
    const std::optional<QPoint> at = parentPointer();
    if (!at) {
        ii_start_x = ii_start_y = -1;
        return -1;
    }
    int finalX = at->x(), finalY = at->y();
    if (ii_style == 2)
        finalY = clamp(finalY, of_get_limit(3), of_get_limit(4));
    else if (ii_style == 1)
        finalX = clamp(finalX, of_get_limit(1), of_get_limit(2));
    // From 200 to 230 the distance is 30. A side 1 pane 200 wide becomes 230, and a side 2 pane at
    // 205 with width 195 moves to 235 with width 165, so its far edge stays at 400.
    const int dx = finalX - ii_start_x, dy = finalY - ii_start_y;
    // Must come before the relayout, which adds the distance to the stored values and would
    // otherwise undo changes made to the panes since they were stored.
    of_refresh_geometry();
    // Side 1 keeps its start and grows by the distance; side 2 keeps its far
    // edge: it moves by the distance and shrinks by it.
    auto relayout = [this](float Pane::*start, float Pane::*extent, int distance) {
        for (Pane& p : side1_) {
            if (!p.control) continue;
            p.*extent += float(distance);
            p.control->resize(whole(p.width), whole(p.height));
        }
        for (Pane& p : side2_) {
            if (!p.control) continue;
            p.*start += float(distance);
            p.*extent -= float(distance);
            p.control->move(whole(p.x), whole(p.y));
            p.control->resize(whole(p.width), whole(p.height));
        }
    };
    if (ii_style == 2) {
        setGeometry(x(), finalY, width(), ii_bar_size);
        relayout(&Pane::y, &Pane::height, dy);
    } else if (ii_style == 1) {
        setGeometry(finalX, y(), ii_bar_size, height());
        relayout(&Pane::x, &Pane::width, dx);
    }
    ii_start_x = ii_start_y = -1;
    return 1;
}

// Repaints the panes that the given rectangle touches along the drag direction; the other
// direction is not compared. For a bar that stood at 200 with thickness 5, a pane starting at 205
// still counts, while one ending at 200 does not.
int uo_splitbar::of_redraw_covered(int x, int width, int y, int height)
{
    if (ii_style < 0 || ii_bar_size < 0) return -1;
    if (ii_style != 1 && ii_style != 2) return 1;
    const bool horizontal = ii_style == 2;
    const int start = horizontal ? y : x, extent = horizontal ? height : width;
    for (const auto* side : {&side1_, &side2_})
        for (const Pane& p : *side) {
            if (!p.control) continue;
            const int cStart = horizontal ? p.control->y() : p.control->x();
            const int cExtent = horizontal ? p.control->height() : p.control->width();
            if ((start >= cStart || start + extent >= cStart) && start < cStart + cExtent) redrawControl(p.control);
        }
    return 1;
}

void uo_splitbar::redrawControl(QWidget* control) { control->update(); }

void uo_splitbar::clearRegistrations()
{
    side1_.clear();
    side2_.clear();
}

// Gives the pointer in the parent's coordinates, the same ones the bar and pane positions use. The
// last mouse event is preferred, and the real cursor serves until there has been one.
std::optional<QPoint> uo_splitbar::parentPointer() const
{
    if (!parent_) return std::nullopt;
    return parent_->mapFromGlobal(lastGlobal_ ? *lastGlobal_ : QCursor::pos());
}

void uo_splitbar::mouseMoveEvent(QMouseEvent* e)
{
    // Stored first, because of_drag_move reads the position back through parentPointer.
    lastGlobal_ = e->globalPosition().toPoint();
    if (e->buttons() & Qt::LeftButton) of_drag_move();
}

void uo_splitbar::mouseReleaseEvent(QMouseEvent* e)
{
    lastGlobal_ = e->globalPosition().toPoint();
    // On a release, button() names the button let go, which buttons() no longer contains.
    if (e->button() == Qt::LeftButton) of_drag_end();
}

void uo_splitbar::showColor(qint64 color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, toQColor(quint32(color)));
    setPalette(pal);
}

void uo_splitbar::showPointer(const QString& name) { setCursor(cursorOf(name)); }

} // namespace ui
