/*
 * Holds the rules for typing into a desk's lines grid and for changing the card while lines are
 * waiting. refusalOf decides what a price, quantity or discount cell refuses; refusedAsTyped shows
 * that reason, and dropRefusedText uses the same test silently to restore the cell and remember
 * its place for backToRefusedCell. For cards, cardLookUp decides whether a question is needed,
 * heldLinesQuestion words it and lookUpOverHeldLines asks it. Nothing is kept between calls: the
 * state lives in the grid and in the HeldLines passed in.
 */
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
    // Copied after rejectWrongFormatsOf and before the assignment below, so that other columns
    // still reach the handler in place until now. The lambda holds its own copy because this local
    // ends with the function.
    auto format = lines->onItemError;
    lines->onItemError = [format](long row, const QString& column, const QString& data) {
        if (column.compare(kQuantity, Qt::CaseInsensitive) != 0) return format(row, column, data);
        refuseQuantity(data);
        return 1;
    };
}

namespace {
// Why the line refuses data typed into column; empty when it takes it.
QString refusalOf(const QString& column, const QString& data)
{
    if (data.trimmed().isEmpty()) return {};
    if (column == kPrice && !club::parseTypedAmount(data, club::AmountSign::NotNegative))
        return club::typedAmountRefusal(data, club::AmountSign::NotNegative);
    if (column == kQuantity && !club::parseTypedQuantity(data, club::AmountSign::NotNegative))
        return club::typedQuantityRefusal(data, club::AmountSign::NotNegative);
    // Only the shape is refused: a number outside the range is the full
    // price (club::checkedDiscount).
    if (column == kDiscount && !club::parseTypedDiscount(data, club::DiscountRange::Any))
        return club::typedSettingRefusal(QStringLiteral("折扣"), data, club::kPercent);
    return {};
}
} // namespace

bool refusedAsTyped(const QString& column, const QString& data)
{
    const QString refusal = refusalOf(column, data);
    if (refusal.isEmpty()) return false;
    rt::MessageBox(club::kRangeTitle, refusal);
    return true;
}

RefusedCell dropRefusedText(rt::DataWindow* lines)
{
    const long row = lines->GetRow();
    const QString column = lines->GetColumnName();
    // The tests run in this order so that the cell is touched only when a row is current and its
    // edit holds refused text. An empty result has row 0, which backToRefusedCell ignores.
    if (row < 1 || !lines->hasTypedText() || refusalOf(column, lines->GetText()).isEmpty()) return {};
    lines->SetText(lines->GetItemString(row, column));
    return {row, column};
}

void backToRefusedCell(rt::DataWindow* lines, const RefusedCell& cell)
{
    // The row may have been deleted or the grid emptied since the cell was remembered, so its
    // number is checked against the present count.
    if (cell.row < 1 || cell.row > lines->RowCount()) return;
    kit::refusedIn(lines, cell.row, cell.column);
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
    // Fully selected text would have been overwritten by the next key, so it is not accepted as an
    // entry. An empty edit does not count as selected and goes to AcceptText.
    const bool replaced = !lines->GetText().isEmpty() && lines->SelectedText() == lines->GetText();
    if (!replaced && lines->AcceptText() == 1) return;
    // The stored value goes back into the edit before the second AcceptText, so the refused text
    // is not offered again.
    lines->SetText(lines->GetItemString(lines->GetRow(), lines->GetColumnName()));
    lines->AcceptText();
}

CardLookUp cardLookUp(const HeldLines& held, const QString& number)
{
    if (held.card.isEmpty() || held.lines <= 0 || number == held.card) return CardLookUp::AtOnce;
    return CardLookUp::Ask;
}

QString heldLinesQuestion(const HeldLines& held, const QString& number, HeldLinesGo onYes)
{
    // The name and number go in with one arg call, which substitutes in a single pass: a "%2"
    // inside a member's name stays as it is. The five values below are passed together for the
    // same reason.
    const QString who = held.member.isEmpty() ? QStringLiteral("卡号 %1 的会员").arg(held.card)
                                              : QStringLiteral("会员 %1（卡号 %2）").arg(held.member, held.card);
    const QString yes = onYes == HeldLinesGo::Dropped
        ? QStringLiteral("是：放弃这些商品，查询卡号 %1；").arg(number)
        : QStringLiteral("是：把这些商品转到卡号 %1，按该卡重新计价；").arg(number);
    return QStringLiteral("%1有 %2 行商品尚未结帐，共 %3 元。\n%4\n否：保留这些商品和卡号 %5。")
        .arg(who, QString::number(held.lines), held.amount.toGroupedString(), yes, held.card);
}

bool lookUpOverHeldLines(const QString& title, const HeldLines& held, const QString& number, HeldLinesGo onYes)
{
    if (cardLookUp(held, number) == CardLookUp::AtOnce) return true;
    // Button 1 is 是, so any other answer keeps the lines and the card.
    return rt::MessageBox(title, heldLinesQuestion(held, number, onYes), rt::Icon::Question, rt::Buttons::YesNo, 2) == 1;
}

} // namespace frontdesk
