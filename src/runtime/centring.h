#pragma once
// Centring a window on the screen, in layout units, and keeping it there.
// Every window and every centring function of the modules comes here.
#include <QMargins>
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

// The part of near's screen (else the primary screen) that windows may
// take, in pixels: without the desktop's panels. Empty when no screen can
// be read.
QRect availableScreenRect(const QWidget* near = nullptr);
// The frame a window manager puts around w, or, before it has, around w's
// owner: what w's outer size adds to its own.
QMargins windowFrameMargins(const QWidget* w);
// Puts a window, or a sheet's sub-window, wholly into area: one larger than
// area is made smaller (never below its minimum size), one that sticks out
// is moved in.
void keepInside(QWidget* w, const QRect& area);

} // namespace rt
