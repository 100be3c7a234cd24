/*
 * Converts between layout units and pixels at fixed ratios, and sets or reads widget geometry
 * through them.
 */
#include "runtime/units.h"

#include <QWidget>
#include <cmath>

namespace rt {

namespace {
int roundDiv(long long num, long long den)
{
    // Halves away from zero, so a value converted there and back is stable.
    const long long q = num / den, r = num % den;
    // 10 units down is 2 remainder 2, and 2 * 2 >= 4, so 3 pixels; -10 gives -3.
    if (2 * std::llabs(r) >= den) return int(q + (num < 0 ? -1 : 1));
    return int(q);
}
} // namespace

int unitsToPixelsX(int units) { return roundDiv(1LL * units * 7, 32); }
int unitsToPixelsY(int units) { return roundDiv(units, 4); }
// Pixels survive the round trip, units may not: 22 pixels give 101 units and 22 again, but 100
// units come back as 101.
int pixelsToUnitsX(int pixels) { return roundDiv(1LL * pixels * 32, 7); }
int pixelsToUnitsY(int pixels) { return pixels * 4; }

QRect unitsToPixels(int x, int y, int width, int height)
{
    return QRect(unitsToPixelsX(x), unitsToPixelsY(y), unitsToPixelsX(width), unitsToPixelsY(height));
}

void place(QWidget* w, int x, int y, int width, int height) { w->setGeometry(unitsToPixels(x, y, width, height)); }

int unitX(const QWidget* w) { return pixelsToUnitsX(w->x()); }
int unitY(const QWidget* w) { return pixelsToUnitsY(w->y()); }
int unitWidth(const QWidget* w) { return pixelsToUnitsX(w->width()); }
int unitHeight(const QWidget* w) { return pixelsToUnitsY(w->height()); }

} // namespace rt
