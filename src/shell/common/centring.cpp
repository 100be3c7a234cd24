/*
 * Computes where a window goes inside its parent and moves it there, or centres it on the screen.
 */
#include "shell/common/centring.h"

#include "runtime/centring.h"
#include "runtime/window.h"

#include <QWidget>

namespace shell {

PlaceInParent placeInParent(int workWidth, int workHeight, int parentHeight, int width, int height)
{
    // With a work area of 1000 by 800, a parent height of 900 and a window of 400 by 300, x is 300
    // - 10 = 290 and y is (1600 - 300 - 900) / 2 = 200.
    const int x = int(double(workWidth - width) * 0.5 - 10);
    const int y = int(double(2 * workHeight - height - parentHeight) * 0.5);
    return {x > 0 ? x : 0, y > 0 ? y : 0};
}

void f_autocenter(QWidget* window, QWidget* parent, std::optional<int> mode)
{
    if (!window || (!window->isWindow() && !qobject_cast<rt::Window*>(window))) return;
    window->setUpdatesEnabled(false);
    if (mode && *mode == 0) {
        rt::centreOnScreen(window);
    } else if (auto* p = qobject_cast<rt::Window*>(parent)) {
        // A parent that is not an rt::Window leaves the window where it is.
        const QRect g = rt::outerUnitsGeometry(window);
        const PlaceInParent at = placeInParent(p->workSpaceWidth(), p->workSpaceHeight(), rt::outerUnitsGeometry(p).height(),
                                               g.width(), g.height());
        rt::moveOuterUnits(window, at.x, at.y);
    }
    window->setUpdatesEnabled(true);
}

} // namespace shell
