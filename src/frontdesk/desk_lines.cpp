#include "frontdesk/desk_lines.h"

#include "club/amounts.h"
#include "grid/kit/forms.h"
#include "runtime/dialogs.h"
#include "runtime/dw/datawindow.h"

namespace frontdesk {

void refuseQuantitiesAsTyped(rt::DataWindow* lines)
{
    kit::rejectWrongFormatsOf(lines);
    auto format = lines->onItemError;
    lines->onItemError = [format](long row, const QString& column, const QString& data) {
        if (column.compare(QLatin1String("shu"), Qt::CaseInsensitive) != 0) return format(row, column, data);
        rt::MessageBox(club::kRangeTitle, club::typedQuantityRefusal(data, club::AmountSign::NotNegative));
        return 1;
    };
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
