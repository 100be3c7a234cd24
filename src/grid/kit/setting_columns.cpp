/*
 * Binds a grid's setting columns to their number rules at two moments: while a value is typed or
 * changed, through wrappers around the grid's hooks, and over the changed rows on demand. Each
 * wrapper keeps the hook it found and passes on columns that are not in the list. Both moments
 * judge a text with club::parseTypedSetting, so they agree on what is acceptable.
 */
#include "grid/kit/setting_columns.h"

#include "grid/kit/forms.h"
#include "runtime/dialogs.h"
#include "runtime/dw/datawindow.h"
#include "runtime/dw/def.h"

#include <algorithm>

namespace kit {

namespace {
// The result points into columns, so it is valid only while that vector lives unchanged.
const SettingColumn* settingOf(const std::vector<SettingColumn>& columns, const QString& column)
{
    const auto c = std::find_if(columns.begin(), columns.end(),
                                [&](const SettingColumn& s) { return s.column.compare(column, Qt::CaseInsensitive) == 0; });
    return c == columns.end() ? nullptr : &*c;
}
bool textColumn(const rt::DataWindow* dw, const QString& column)
{
    const rt::dw::Definition* def = dw->definition();
    const int c = def ? def->columnIndex(column) : -1;
    return c >= 0 && def->columns[size_t(c)].type == rt::dw::ColType::Text;
}
} // namespace

void refuseSettingsTyped(rt::DataWindow* dw, std::vector<SettingColumn> columns)
{
    auto typed = dw->onAmountTyped;
    dw->onAmountTyped = [typed, columns](const QString& column, const QString& text) -> std::optional<rt::TypedRefusal> {
        const SettingColumn* s = settingOf(columns, column);
        if (!s) return typed ? typed(column, text) : std::nullopt;
        // An accepted text ends here: the earlier hook is asked only about columns outside the
        // list.
        if (club::parseTypedSetting(text, s->rule)) return std::nullopt;
        return rt::TypedRefusal{club::kRangeTitle, club::typedSettingRefusal(s->label, text, s->rule)};
    };
    auto changed = dw->onItemChanged;
    dw->onItemChanged = [dw, changed, columns](long row, const QString& column, const QString& data) {
        const SettingColumn* s = settingOf(columns, column);
        // A number kept as text is kept as the number it is read as.
        if (s && textColumn(dw, column)) {
            const std::optional<qint64> n = club::parseTypedSetting(data, s->rule);
            const QString kept = n ? club::settingNumberText(*n, s->rule.decimals) : QString();
            if (n && kept != data) {
                // The earlier handler judges the text that will be stored: for "１" it sees "1". On
                // 0 the item is set here and 2 is returned instead, since data itself is not what
                // the item should hold; 1 passes through.
                const int answer = changed ? changed(row, column, kept) : 0;
                if (answer == 0) dw->SetItem(row, column, kept);
                return answer == 1 ? 1 : 2;
            }
        }
        return changed ? changed(row, column, data) : 0;
    };
}

long refuseChangedSettings(rt::DataWindow* dw, const std::vector<SettingColumn>& columns)
{
    for (long row = 1; row <= dw->RowCount(); ++row) {
        if (dw->GetItemStatus(row, QString()) == rt::ItemStatus::NotModified) continue;
        for (const SettingColumn& s : columns) {
            const QString item = dw->GetItemString(row, s.column);
            // Blank text is never parsed: it passes unless the column is required.
            if (item.trimmed().isEmpty() ? !s.required : club::parseTypedSetting(item, s.rule).has_value()) continue;
            refuse(dw, row, s.column, {club::kRangeTitle, club::typedSettingRefusal(s.label, item, s.rule)});
            return row;
        }
    }
    return 0;
}

} // namespace kit
