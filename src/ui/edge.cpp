/*
 * Draws the four sides in two pens, top and left first; bottom and right come second and so own
 * the two corners where the colours meet. QRect's right and bottom are inclusive, so the edge lies
 * within r. The painter keeps the second pen afterwards.
 */
#include "ui/edge.h"

#include <QColor>
#include <QPainter>
#include <QRect>

namespace ui {

void drawEdge(QPainter& p, const QRect& r, const QColor& light, const QColor& dark, bool raised)
{
    p.setPen(raised ? light : dark);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(raised ? dark : light);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

} // namespace ui
