/*
 * Completes what is typed in a drop-down column from that column's list. of_register_columns() has
 * to fill istr_columns first; of_item_focus_changed() then switches the search on for a registered
 * column, and of_edit_changed() looks for a match and writes it into the edit. ii_current_column
 * is a position counted from 1, with 0 for none, and is_last_text lets the search tell typing from
 * deleting.
 */
#include "grid/wfc_n_cst_dwsrv_dropdownsearch.h"

#include "runtime/dw/datawindow.h"

namespace grid {

namespace {
// The typed text is compared as plain text, never built into an expression.
bool beginsWith(const QString& shown, const QString& typed) { return shown.left(typed.size()).toLower() == typed.toLower(); }
} // namespace

int wfc_n_cst_dwsrv_dropdownsearch::of_register_columns()
{
    if (!idw_grid) return -1;
    const int count = idw_grid->Describe(QStringLiteral("DataWindow.Column.Count")).toInt();
    for (int n = 1; n <= count; ++n) {
        const QString id = QLatin1Char('#') + QString::number(n);
        const QString style = idw_grid->Describe(id + QStringLiteral(".Edit.Style"));
        const QString name = idw_grid->Describe(id + QStringLiteral(".Name"));
        if (name == QLatin1String("!") || style == QLatin1String("!")) return -1;
        if (style == QLatin1String("dddw")) {
            const QString display = idw_grid->Describe(name + QStringLiteral(".dddw.displaycolumn"));
            if (display == QLatin1String("!")) return -1;
            rt::DataCore* child = idw_grid->GetChild(name);
            if (!child) return -1;
            // Matching compares text, so a dddw column is registered only if its display column
            // has a character type.
            if (child->Describe(display + QStringLiteral(".coltype")).contains(QLatin1String("char")))
                istr_columns.append({name, style});
        } else if (style == QLatin1String("ddlb")) {
            istr_columns.append({name, style});
        }
    }
    return int(istr_columns.size());
}

// Positions count from 1, leaving 0 for a column that is not registered and -1 for a missing or
// blank name.
int wfc_n_cst_dwsrv_dropdownsearch::of_find_column(const std::optional<QString>& name) const
{
    if (!name || name->trimmed().isEmpty()) return -1;
    for (int i = 0; i < istr_columns.size(); ++i)
        if (istr_columns[i].column_name == *name) return i + 1;
    return 0;
}

void wfc_n_cst_dwsrv_dropdownsearch::of_item_focus_changed(long row, const QString& column)
{
    // Everything is reset before the checks, so each early return leaves the search switched off.
    ib_active = false;
    ii_current_column = 0;
    is_last_text.clear();
    if (!idw_grid || column.isEmpty() || row < 1) return;
    const QString style = idw_grid->Describe(column + QStringLiteral(".edit.style"));
    if (style != QLatin1String("dddw") && style != QLatin1String("ddlb")) return;
    const int position = of_find_column(column);
    if (position <= 0) return;
    ib_active = true;
    ii_current_column = position;
    is_last_text = idw_grid->GetText();
}

// Returns 1 when no entry matches, and 0 when one does or nothing was searched.
int wfc_n_cst_dwsrv_dropdownsearch::of_edit_changed(long, const QString& column, const QString& data)
{
    if (!idw_grid || column.isEmpty()) return 0;
    if (!ib_active || ii_current_column < 1) return 0;
    // A shorter text, or the one seen last (a deletion over the proposal), proposes nothing.
    if (data.size() < is_last_text.size() || data.toLower() == is_last_text.toLower()) {
        // Clearing lets the next keystroke search again: after "abc" is cut to "ab", typing "abd"
        // is longer than the empty text. Empty input also ends here, so it never matches the first
        // entry.
        is_last_text.clear();
        return 0;
    }
    is_last_text = data;
    const gstr_columns& entry = istr_columns[ii_current_column - 1];
    bool found = false;
    QString text;
    if (entry.edit_style == QLatin1String("dddw")) {
        // The child is asked for on every keystroke: it goes when the grid's definition changes.
        const QString display = idw_grid->Describe(entry.column_name + QStringLiteral(".dddw.displaycolumn"));
        if (rt::DataCore* child = idw_grid->GetChild(entry.column_name)) {
            const long rows = child->RowCount();
            for (long r = 1; r <= rows && !found; ++r) {
                const QString shown = child->GetItemString(r, display);
                if (beginsWith(shown, data)) {
                    found = true;
                    text = shown;
                }
            }
        }
    } else {
        for (int i = 1;; ++i) {
            // An entry is the shown text, optionally followed by a tab and more; only the part
            // before the tab is compared. The first empty entry ends the list.
            const QString value = idw_grid->GetValue(entry.column_name, i);
            if (value.isEmpty()) break;
            const QString shown = value.section(QLatin1Char('\t'), 0, 0);
            if (beginsWith(shown, data)) {
                found = true;
                text = shown;
                break;
            }
        }
    }
    const int typed = int(data.size());
    if (found) {
        ii_no_match = 0;
        idw_grid->SetText(text);
        // Positions count from 1. With "ap" typed and "Apple" found, the selection starts at 3, so
        // the next key replaces "ple". A complete match only puts the cursor after the text.
        if (typed == text.size())
            idw_grid->SelectText(int(text.size()) + 1, 0);
        else
            idw_grid->SelectText(typed + 1, int(text.size()));
    } else {
        ii_no_match = 1;
        // Selects the character that broke the match.
        idw_grid->SelectText(typed, 1);
    }
    return ii_no_match;
}

} // namespace grid
