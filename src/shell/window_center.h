#pragma once
// Centring a window on the screen, with the message when there is none.
class QWidget;

namespace shell {

// Centres w on the screen (a window larger than the screen goes off its
// edge). 1 when placed; 0, after a message, when the screen size cannot be
// read.
int window_center(QWidget* w);

} // namespace shell
