#pragma once
// Layout units: the unit every position and size of a window or control is
// given in. At 96 dpi one pixel is 32/7 units across and 4 units down.
#include <QRect>

namespace rt {

int unitsToPixelsX(int units);
int unitsToPixelsY(int units);
int pixelsToUnitsX(int pixels);
int pixelsToUnitsY(int pixels);
QRect unitsToPixels(int x, int y, int width, int height);

} // namespace rt

class QWidget;
namespace rt {
// Places a control by a geometry in layout units.
void place(QWidget* w, int x, int y, int width, int height);
// A widget's geometry in layout units.
int unitX(const QWidget* w);
int unitY(const QWidget* w);
int unitWidth(const QWidget* w);
int unitHeight(const QWidget* w);
} // namespace rt
