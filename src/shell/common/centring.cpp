#include "shell/common/centring.h"

#include "runtime/units.h"
#include "runtime/window.h"

#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>

namespace shell {

namespace {

QWidget* outer(const QWidget* window)
{
    if (auto* w = qobject_cast<const rt::Window*>(window))
        if (QMdiSubWindow* sw = w->subWindow()) return sw;
    return const_cast<QWidget*>(window);
}

} // namespace

bool screenSizeUnits(const QWidget* window, int& width, int& height)
{
    QScreen* screen = window ? window->screen() : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return false;
    const QRect g = screen->geometry();
    width = rt::pixelsToUnitsX(g.width());
    height = rt::pixelsToUnitsY(g.height());
    return true;
}

UnitsRect outerGeometryUnits(const QWidget* window)
{
    const QWidget* w = outer(window);
    const QRect g = w->isWindow() ? w->frameGeometry() : w->geometry();
    return {rt::pixelsToUnitsX(g.x()), rt::pixelsToUnitsY(g.y()), rt::pixelsToUnitsX(g.width()),
            rt::pixelsToUnitsY(g.height())};
}

void moveOuterUnits(QWidget* window, int x, int y)
{
    // For a top-level window move() places its frame, as the units expect.
    outer(window)->move(rt::unitsToPixelsX(x), rt::unitsToPixelsY(y));
}

int halfOf(int difference) { return int(double(difference) * 0.5); }

PlaceInParent placeInParent(int workWidth, int workHeight, int parentHeight, int width, int height)
{
    const int x = int(double(workWidth - width) * 0.5 - 10);
    const int y = int(double(2 * workHeight - height - parentHeight) * 0.5);
    return {x > 0 ? x : 0, y > 0 ? y : 0};
}

void f_autocenter(QWidget* window, QWidget* parent, std::optional<int> mode)
{
    if (!window || (!window->isWindow() && !qobject_cast<rt::Window*>(window))) return;
    window->setUpdatesEnabled(false);
    const UnitsRect g = outerGeometryUnits(window);
    if (mode && *mode == 0) {
        int w = 0, h = 0;
        if (screenSizeUnits(window, w, h)) moveOuterUnits(window, halfOf(w - g.width), halfOf(h - g.height));
    } else if (auto* p = qobject_cast<rt::Window*>(parent)) {
        const PlaceInParent at = placeInParent(p->workSpaceWidth(), p->workSpaceHeight(),
                                               outerGeometryUnits(p).height, g.width, g.height);
        moveOuterUnits(window, at.x, at.y);
    }
    window->setUpdatesEnabled(true);
}

} // namespace shell
