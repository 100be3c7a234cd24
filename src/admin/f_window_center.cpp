#include "admin/f_window_center.h"

#include "runtime/units.h"
#include "runtime/window.h"

#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>

namespace admin {

int f_window_center(QWidget* w)
{
    if (!w) return -1;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return -1;
    const int sw = rt::pixelsToUnitsX(screen->geometry().width());
    const int sh = rt::pixelsToUnitsY(screen->geometry().height());
    if (sw < 1 || sh < 1) return -1;
    QWidget* target = w;
    if (auto* win = qobject_cast<rt::Window*>(w))
        if (QMdiSubWindow* sub = win->subWindow()) target = sub;
    const QRect r = target->isWindow() ? target->frameGeometry() : target->geometry();
    const int width = rt::pixelsToUnitsX(r.width()), height = rt::pixelsToUnitsY(r.height());
    const int x = width < sw ? int(sw * 0.5 - width * 0.5) : 1;
    const int y = height < sh ? int(sh * 0.5 - height * 0.5) : 1;
    target->move(rt::unitsToPixelsX(x), rt::unitsToPixelsY(y));
    return 1;
}

} // namespace admin
