#pragma once
// A one-pixel 3-D edge inside a rectangle: raised is light above and left,
// dark below and right; sunken the other way round.
class QColor;
class QPainter;
class QRect;

namespace ui {

void drawEdge(QPainter& p, const QRect& r, const QColor& light, const QColor& dark, bool raised);

} // namespace ui
