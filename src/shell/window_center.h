#pragma once
// Centring a window on the screen.
#include <QPoint>
#include <QSize>
#include <functional>
#include <optional>

class QWidget;

namespace shell {

// The screen in layout units (horizontal and vertical conversion); nothing
// when no screen can be read.
std::optional<QSize> screenUnits();
// Where the screen size comes from (tests); an empty source restores the
// primary screen.
void setScreenSource(std::function<std::optional<QSize>()> pixels);

// The top-left corner that centres a window of this size on the screen:
// half the difference, fraction dropped toward zero, negative when the
// window is larger than the screen.
QPoint centredPosition(QSize screen, QSize window);

// Centres w on the screen. 1 when placed; 0, after a message, when the
// screen size cannot be read.
int window_center(QWidget* w);

// A window's outer geometry in layout units (a sheet's is its sub-window's).
QSize unitsSize(const QWidget* w);
void moveToUnits(QWidget* w, int x, int y);

} // namespace shell
