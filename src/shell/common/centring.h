#pragma once
// Placing a window inside another window, in layout units.
#include <optional>

class QWidget;

namespace shell {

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
