#pragma once
// Puts a window in the middle of the screen. Mode 0 on an 800 x 600 screen
// puts it at the fixed place (0, 280) instead; any other mode, or none,
// always centres. Always 0, also when the screen cannot be read (the window
// then stays where it is).
#include <optional>

class QWidget;

namespace ui {

int uf_center(std::optional<int> mode, QWidget* target);

} // namespace ui
