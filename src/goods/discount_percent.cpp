#include "goods/discount_percent.h"

#include "club/discount.h"
#include "grid/kit/forms.h"
#include "grid/wfc_u_dw.h"
#include "runtime/dialogs.h"

namespace goods {

bool discountAdmissible(rt::Money percent) { return club::discountInRange(club::Discount{percent.fen()}); }

bool discountTextAdmissible(const QString& text, bool textColumn)
{
    if (text.trimmed().isEmpty()) return true;
    if (textColumn) return club::parseTypedDiscount(text).has_value();
    // What the column cannot read as an amount is the column's own check.
    const std::optional<club::Discount> percent = club::parseTypedDiscount(text, club::DiscountRange::Any);
    return !percent || club::discountInRange(*percent);
}

void refuseDiscount(const QString& label, const QString& typed)
{
    rt::MessageBox(club::kDiscountRefusalTitle, club::typedDiscountRefusal(label, typed));
}

void refuseDiscountsTyped(grid::wfc_u_dw* dw, const QString& column, const QString& label, bool textColumn)
{
    dw->onItemChanged = [column, label, textColumn](long, const QString& changed, const QString& data) {
        if (changed != column || discountTextAdmissible(data, textColumn)) return 0;
        refuseDiscount(label, data);
        return 1;
    };
}

long refuseChangedDiscounts(grid::wfc_u_dw* dw, const QString& column, const QString& label, bool textColumn)
{
    for (long row = 1; row <= dw->RowCount(); ++row) {
        if (dw->GetItemStatus(row, QString()) == rt::ItemStatus::NotModified || dw->IsNull(row, column)) continue;
        const QString shown = dw->GetItemString(row, column);
        if (textColumn ? discountTextAdmissible(shown, true) : discountAdmissible(dw->GetItemDecimal(row, column))) continue;
        refuseDiscount(label, shown);
        kit::refusedIn(dw, row, column);
        return row;
    }
    return 0;
}

} // namespace goods
