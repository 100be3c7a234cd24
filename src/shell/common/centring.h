#pragma once
// Placing windows on the screen or inside another window, in layout units.
#include <optional>

class QWidget;

namespace shell {

// The screen's size in layout units; false when no screen can be read.
bool screenSizeUnits(const QWidget* window, int& width, int& height);

// A window's outer geometry in layout units: its frame for a top-level
// window, its sub-window for a sheet, its geometry for a child.
struct UnitsRect {
    int x = 0, y = 0, width = 0, height = 0;
};
UnitsRect outerGeometryUnits(const QWidget* window);
void moveOuterUnits(QWidget* window, int x, int y);

// Half of a difference, its fraction dropped toward zero (101 -> 50, -101 -> -50).
int halfOf(int difference);

// Position of a window placed inside a parent window: ten units left of the
// centre of the parent's work area, and above its centre by half the height
// of the parent's frame, menu and bars; never left of or above the origin.
struct PlaceInParent {
    int x = 0, y = 0;
};
PlaceInParent placeInParent(int workWidth, int workHeight, int parentHeight, int width, int height);

// Centres window on the screen (mode 0) or places it inside parent (any other
// mode, a missing mode included), with its redrawing switched off meanwhile.
void f_autocenter(QWidget* window, QWidget* parent, std::optional<int> mode);

} // namespace shell
