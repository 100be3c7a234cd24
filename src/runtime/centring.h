#pragma once
// Centring a window on the screen, in layout units. Every window and every
// centring function of the modules comes here.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>
#include <optional>

class QWidget;

namespace rt {

// What a window larger than the screen gets: half the (negative)
// difference, off the screen's edge, or the position 1.
enum class Oversize { OffTheEdge, AtOne };

// The top-left corner that centres a window of this size on a screen of
// that size: half the difference, its fraction dropped toward zero.
QPoint centredPosition(QSize screen, QSize window, Oversize oversize = Oversize::OffTheEdge);

// The screen of near (else the primary screen) in layout units; nothing
// when no screen can be read.
std::optional<QSize> screenUnits(const QWidget* near = nullptr);
// Where the screen size in pixels comes from (tests); empty restores the screen.
void setScreenSource(std::function<std::optional<QSize>()> pixels);

// A window's outer geometry in layout units: its frame for a top-level
// window, its sub-window for a sheet, its geometry for a child.
QRect outerUnitsGeometry(const QWidget* w);
void moveOuterUnits(QWidget* w, int x, int y);

// Centres w on its screen; false, leaving it where it is, when the screen
// cannot be read.
bool centreOnScreen(QWidget* w, Oversize oversize = Oversize::OffTheEdge);

} // namespace rt
