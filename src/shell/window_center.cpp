#include "shell/window_center.h"

#include "runtime/dialogs.h"
#include "runtime/units.h"
#include "runtime/window.h"

#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>

namespace shell {

namespace {
std::function<std::optional<QSize>()>& sourceSlot()
{
    static std::function<std::optional<QSize>()> s;
    return s;
}

std::optional<QSize> screenPixels()
{
    if (sourceSlot()) return sourceSlot()();
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return std::nullopt;
    return s->geometry().size();
}

// What moves: a sheet moves in its sub-window, anything else by itself.
QWidget* outer(QWidget* w)
{
    if (auto* win = qobject_cast<rt::Window*>(w))
        if (QMdiSubWindow* sw = win->subWindow()) return sw;
    return w;
}

int half(int difference) { return int(difference * 0.5); }
} // namespace

std::optional<QSize> screenUnits()
{
    const std::optional<QSize> px = screenPixels();
    if (!px || !px->isValid()) return std::nullopt;
    return QSize(rt::pixelsToUnitsX(px->width()), rt::pixelsToUnitsY(px->height()));
}

void setScreenSource(std::function<std::optional<QSize>()> pixels) { sourceSlot() = std::move(pixels); }

QPoint centredPosition(QSize screen, QSize window)
{
    return QPoint(half(screen.width() - window.width()), half(screen.height() - window.height()));
}

QSize unitsSize(const QWidget* w)
{
    const QWidget* o = outer(const_cast<QWidget*>(w));
    const QRect r = o->isWindow() ? o->frameGeometry() : o->geometry();
    return QSize(rt::pixelsToUnitsX(r.width()), rt::pixelsToUnitsY(r.height()));
}

void moveToUnits(QWidget* w, int x, int y) { outer(w)->move(rt::unitsToPixelsX(x), rt::unitsToPixelsY(y)); }

int window_center(QWidget* w)
{
    if (!w) return 0;
    const std::optional<QSize> screen = screenUnits();
    if (!screen) {
        rt::MessageBox(QStringLiteral("错误信息"), QStringLiteral("环境配置错误，请退出重来！"), rt::Icon::StopSign);
        return 0;
    }
    const QPoint p = centredPosition(*screen, unitsSize(w));
    moveToUnits(w, p.x(), p.y());
    return 1;
}

} // namespace shell
