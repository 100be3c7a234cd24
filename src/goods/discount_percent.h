#pragma once
// The discounts the goods windows take: a percentage of the price, above 0
// and at most 100 (the full price), as every sale takes one
// (club::discountInRange, club::parseTypedDiscount). The windows hold it in
// a money column, read through club::Discount::fromPercentAmount.
#include <QString>

namespace grid {
class wfc_u_dw;
}

namespace goods {

// The column's discount refused where it is typed, before it reaches the
// row, as a discount: what is no number with at most two decimals as well
// as one outside the range.
void refuseDiscountsTyped(grid::wfc_u_dw* dw, const QString& column, const QString& label);
// The first row changed since the read whose discount is outside the range,
// refused with its box and scrolled to; 0 when every changed row holds an
// admissible one or none.
long refuseChangedDiscounts(grid::wfc_u_dw* dw, const QString& column, const QString& label);

} // namespace goods
