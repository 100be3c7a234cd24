#pragma once
// The discounts the goods windows take: a percentage of the price, above 0
// and at most 100 (the full price), as every sale takes one
// (club::discountInRange, club::parseTypedDiscount).
#include "runtime/core/money.h"

#include <QString>

namespace grid {
class wfc_u_dw;
}

namespace goods {

bool discountAdmissible(rt::Money percent);
// Whether text, typed or stored, is a discount the goods windows take; an
// empty one is the required-value check's. A text that is no number is the
// column's own check where the column holds numbers.
bool discountTextAdmissible(const QString& text, bool textColumn);
// The box refusing typed as the discount named label.
void refuseDiscount(const QString& label, const QString& typed);
// The column's discount refused where it is typed, before it reaches the
// row. A text that is no number is left to the column's own check when the
// column holds numbers; in a text column it is refused here too.
void refuseDiscountsTyped(grid::wfc_u_dw* dw, const QString& column, const QString& label, bool textColumn);
// The first row changed since the read whose discount is outside the range
// (or, in a text column, no number), refused with its box and scrolled to;
// 0 when every changed row holds an admissible one or none.
long refuseChangedDiscounts(grid::wfc_u_dw* dw, const QString& column, const QString& label, bool textColumn);

} // namespace goods
