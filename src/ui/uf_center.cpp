/*
 * Moves a window to the middle of its screen, or to a fixed spot for mode 0 on a small screen,
 * working in units throughout.
 */
#include "ui/uf_center.h"

#include "runtime/centring.h"
#include "runtime/units.h"

#include <QWidget>

namespace ui {

int uf_center(std::optional<int> mode, QWidget* target)
{
    if (!target) return 0;
    const std::optional<QSize> screen = rt::screenUnits(target);
    if (!screen) return 0;
    // Converted to units, because the size from rt::screenUnits is compared with it.
    const QSize small(rt::pixelsToUnitsX(800), rt::pixelsToUnitsY(600));
    if (mode && *mode == 0 && *screen == small) {
        rt::moveOuterUnits(target, 0, 280);
        return 0;
    }
    const QPoint p = rt::centredPosition(*screen, rt::outerUnitsGeometry(target).size());
    rt::moveOuterUnits(target, p.x(), p.y());
    return 0;
}

} // namespace ui
