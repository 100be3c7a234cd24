#pragma once
class QWidget;

namespace admin {

// Centres w on the whole screen; a window as large as the screen, or
// larger, goes to 1 in that direction. 1 when moved, -1 otherwise.
int f_window_center(QWidget* w);

} // namespace admin
