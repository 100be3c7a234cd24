#pragma once
// Which window is in front. The window system keeps the windows of their
// own that the frame owns above the frame (they are never lost behind it),
// so a sheet, inside the frame, is always under them. A sheet the operator
// brings in front (opened or brought forward from the menu, the toolbar
// or the window list, or clicked where it shows) makes room: the windows of their own that cover it
// step aside (hidden, still open) and come back when the sheet closes, or
// when they are themselves brought forward.
class QWidget;

namespace rt {

class Window;

// w in front with the keyboard: a sheet active in its frame, the frame
// active, the windows of their own over the sheet stepped aside; a window
// of its own shown again if it had stepped aside, raised and active.
void bringForward(Window* w);

// The sheet (or the frame) holding w when a window of its own that the frame
// owns lies over it on the screen, else null: what the operator sees there
// is the window over it.
Window* coveredWindow(const QWidget* w);

} // namespace rt
