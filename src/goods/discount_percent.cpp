/*
 * Keeps discounts outside the admissible range out of a grid at two moments: while one is typed,
 * and again over the changed rows. Both use the same refusal title and text, so the operator reads
 * the same words either way.
 */
#include "goods/discount_percent.h"

#include "club/discount.h"
#include "grid/kit/forms.h"
#include "grid/wfc_u_dw.h"
#include "runtime/dialogs.h"

namespace goods {

void refuseDiscountsTyped(grid::wfc_u_dw* dw, const QString& column, const QString& label)
{
    // The handler outlives this call, so it holds copies of both texts. No value returned lets the
    // typed text through.
    dw->onAmountTyped = [column, label](const QString& typedInto, const QString& typed) -> std::optional<rt::TypedRefusal> {
        if (typedInto != column || club::parseTypedDiscount(typed)) return std::nullopt;
        return rt::TypedRefusal{club::kDiscountRefusalTitle, club::typedDiscountRefusal(label, typed)};
    };
}

long refuseChangedDiscounts(grid::wfc_u_dw* dw, const QString& column, const QString& label)
{
    for (long row = 1; row <= dw->RowCount(); ++row) {
        // A null is no discount at all and passes. Of the others, 85 and 100 pass, while 0 and 120
        // are refused.
        if (dw->GetItemStatus(row, QString()) == rt::ItemStatus::NotModified || dw->IsNull(row, column)) continue;
        if (club::discountInRange(club::Discount::fromPercentAmount(dw->GetItemDecimal(row, column)))) continue;
        rt::MessageBox(club::kDiscountRefusalTitle, club::typedDiscountRefusal(label, dw->GetItemString(row, column)));
        kit::refusedIn(dw, row, column);
        return row;
    }
    return 0;
}

} // namespace goods
