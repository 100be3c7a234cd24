#include "frontdesk/desk_lines.h"

#include "club/amounts.h"
#include "grid/kit/forms.h"
#include "runtime/dialogs.h"
#include "runtime/dw/datawindow.h"

namespace frontdesk {

namespace {
const QString kQuantity = QStringLiteral("shu");
const QString kPrice = QStringLiteral("jia");
const QString kDiscount = QStringLiteral("zk");

void refuseQuantity(const QString& typed)
{
    rt::MessageBox(club::kRangeTitle, club::typedQuantityRefusal(typed, club::AmountSign::NotNegative));
}
} // namespace

void refuseQuantitiesAsTyped(rt::DataWindow* lines)
{
    kit::rejectWrongFormatsOf(lines);
    auto format = lines->onItemError;
    lines->onItemError = [format](long row, const QString& column, const QString& data) {
        if (column.compare(kQuantity, Qt::CaseInsensitive) != 0) return format(row, column, data);
        refuseQuantity(data);
        return 1;
    };
}

bool refusedAsTyped(const QString& column, const QString& data)
{
    if (data.trimmed().isEmpty()) return false;
    if (column == kPrice && !club::parseTypedAmount(data, club::AmountSign::NotNegative)) {
        rt::MessageBox(club::kRangeTitle, club::typedAmountRefusal(data, club::AmountSign::NotNegative));
        return true;
    }
    if (column == kQuantity && !club::parseTypedQuantity(data, club::AmountSign::NotNegative)) {
        refuseQuantity(data);
        return true;
    }
    // Only the shape is refused: a number outside the range is the full
    // price (club::checkedDiscount).
    if (column == kDiscount && !club::parseTypedDiscount(data, club::DiscountRange::Any)) {
        rt::MessageBox(club::kRangeTitle, club::typedSettingRefusal(QStringLiteral("折扣"), data, club::kPercent));
        return true;
    }
    return false;
}

std::optional<club::Discount> shownDiscount(const rt::DataCore* lines, long row)
{
    if (lines->IsNull(row, kDiscount)) return std::nullopt;
    return club::Discount::fromPercentAmount(lines->GetItemDecimal(row, kDiscount));
}

void showDiscount(rt::DataCore* lines, long row, club::Discount discount)
{
    lines->SetItem(row, kDiscount, QVariant(discount.toPercentText()));
}

void takeTypedCell(rt::DataWindow* lines)
{
    if (!lines->hasTypedText()) return;
    const bool replaced = !lines->GetText().isEmpty() && lines->SelectedText() == lines->GetText();
    if (!replaced && lines->AcceptText() == 1) return;
    lines->SetText(lines->GetItemString(lines->GetRow(), lines->GetColumnName()));
    lines->AcceptText();
}

} // namespace frontdesk
