/*
 * Turns clicks, mouse button events and row changes into highlighted rows: style 0 keeps one row,
 * 1 toggles rows and 2 obeys Control and Shift. In style 2 a press may have to wait:
 * of_extended_select() stores the row and keys, and of_mouse_up() replays them through
 * of_process_pending(). il_anchor_row is the fixed end of Shift ranges. Row 0 stands for the whole
 * grid in SelectRow(), so the selecting methods turn it away as an argument.
 */
#include "grid/wfc_n_cst_dwsrv_rowselection.h"

#include "runtime/dw/datawindow.h"

#include <QGuiApplication>

namespace grid {

wfc_n_cst_dwsrv_rowselection::wfc_n_cst_dwsrv_rowselection(QObject* parent) :
    wfc_n_cst_dwsrv(parent), keyState([] { return QGuiApplication::keyboardModifiers(); })
{ }

// of_row_focus_changed() can lead back here through of_focus_select(); a row that is already
// current is not set again.
void wfc_n_cst_dwsrv_rowselection::currentRowRule(long row)
{
    if (idw_grid && idw_grid->GetRow() != row) idw_grid->SetRow(row);
}

// Includes both ends and runs either way: 5 to 3 selects 5, 4, 3. Callers check the grid and pass
// an anchor other than 0.
void wfc_n_cst_dwsrv_rowselection::selectRange(long from, long to)
{
    idw_grid->SetRedraw(false);
    const long step = from > to ? -1 : 1;
    for (long r = from;; r += step) {
        idw_grid->SelectRow(r, true);
        if (r == to) break;
    }
    idw_grid->SetRedraw(true);
}

int wfc_n_cst_dwsrv_rowselection::of_clicked(int, int, std::optional<long> row, const ClickedObject& dwo)
{
    if (!idw_grid || !dwo || !row || *row <= 0) return -1;
    // Stored before selecting, so that a row change to this same row is recognised as coming from
    // the click.
    il_click_row = *row;
    return of_select_row_by_style(row);
}

void wfc_n_cst_dwsrv_rowselection::of_mouse_down()
{
    ib_mouse_down = true;
    ib_clicked = false;
}

void wfc_n_cst_dwsrv_rowselection::of_mouse_up()
{
    // Both flags must be down before the replay, or of_extended_select() would put a Control click
    // off again.
    ib_mouse_down = false;
    ib_clicked = false;
    of_process_pending();
}

void wfc_n_cst_dwsrv_rowselection::of_mouse_clicked(int, int, std::optional<long> row, const ClickedObject&)
{
    ib_clicked = true;
    ib_mouse_down = false;
    if (!idw_grid || !row || *row <= 0) return;
    il_click_row = *row;
    of_select_row_by_style(row);
}

void wfc_n_cst_dwsrv_rowselection::of_mouse_up_on_row(int, int, std::optional<long>, const ClickedObject&) { of_mouse_up(); }

int wfc_n_cst_dwsrv_rowselection::of_row_focus_changed(long row)
{
    if (!idw_grid) return -1;
    int result = 1;
    if (ib_follow_focus) {
        // One row fewer, with the current row moved up by one or now row 1, is taken as a
        // deletion: from row 5 of 10 to row 4 of 9 highlights nothing.
        const bool deletion = (row == il_last_row - 1 || row == 1) && idw_grid->RowCount() == il_last_row_count - 1;
        const bool ownClick = il_click_row == row;
        if (!deletion && !ownClick) result = of_focus_select(row);
    }
    // The click mark serves one row change only. Row and count are recorded even when following is
    // off, ready for when it is turned on.
    il_click_row = 0;
    il_last_row = row;
    il_last_row_count = idw_grid->RowCount();
    return result;
}

int wfc_n_cst_dwsrv_rowselection::of_process_pending()
{
    if (!idw_grid) return -1;
    int result = 1;
    // Only style 2 replays; under another style a waiting row is just dropped.
    if (ii_style == 2 && il_pending_row > 0) result = of_extended_select(il_pending_row, ib_pending_ctrl, ib_pending_shift);
    il_pending_row = 0;
    ib_pending_ctrl = false;
    ib_pending_shift = false;
    return result;
}

int wfc_n_cst_dwsrv_rowselection::of_invert_selection()
{
    if (!idw_grid) return -1;
    const long n = idw_grid->RowCount();
    idw_grid->SetRedraw(false);
    for (long i = 1; i <= n; ++i) idw_grid->SelectRow(i, !idw_grid->IsSelected(i));
    idw_grid->SetRedraw(true);
    return 1;
}

int wfc_n_cst_dwsrv_rowselection::of_focus_select(std::optional<long> row)
{
    return ii_style == 0 ? of_select_single(row) : -1;
}

// Never waits, and drops a row that does. Control alone moves the current row and leaves
// highlights and anchor as they were; a null shift counts as not held.
int wfc_n_cst_dwsrv_rowselection::of_extended_move(std::optional<long> row, bool ctrl, std::optional<bool> shift)
{
    if (!idw_grid || !row || *row <= 0) return -1;
    il_pending_row = 0;
    ib_pending_ctrl = ib_pending_shift = false;
    if (shift.value_or(false)) {
        idw_grid->SelectRow(0, false);
        if (il_anchor_row == 0)
            idw_grid->SelectRow(*row, true);
        else
            selectRange(il_anchor_row, *row);
    } else if (!ctrl) {
        of_select_single(row);
        il_anchor_row = *row;
    }
    currentRowRule(*row);
    return 1;
}

int wfc_n_cst_dwsrv_rowselection::of_select_row_by_style(std::optional<long> row)
{
    switch (ii_style) {
    case 0: return of_select_single(row);
    case 1: return of_toggle_row(row);
    case 2: {
        const Qt::KeyboardModifiers keys = keyState ? keyState() : Qt::NoModifier;
        return of_extended_select(row, keys.testFlag(Qt::ControlModifier), keys.testFlag(Qt::ShiftModifier));
    }
    default: return -1;
    }
}

int wfc_n_cst_dwsrv_rowselection::of_extended_select(std::optional<long> row, bool ctrl, bool shift)
{
    // Row 0 would address every row of the grid: it is no row here.
    if (!idw_grid || !row || *row <= 0) return -1;
    const long r = *row;
    const bool selected = idw_grid->IsSelected(r);
    // Waits for the release in two cases: Control alone during a press or click, and a plain press
    // on a selected row. With rows 2 and 3 selected, pressing 3 keeps both; a release with no
    // click between then leaves only 3.
    const bool defer = ((ib_mouse_down || ib_clicked) && ctrl && !shift) || (selected && ib_mouse_down && !ctrl && !shift);
    if (defer) {
        il_pending_row = r;
        ib_pending_ctrl = ctrl;
        ib_pending_shift = shift;
        return 1;
    }
    il_pending_row = 0;
    ib_pending_ctrl = ib_pending_shift = false;
    // A plain click on a selected row keeps the highlights, and the waiting row was just cleared,
    // so the release has nothing to replay.
    if (selected && ib_clicked && !ctrl && !shift) return 1;
    if (ctrl && !shift) {
        idw_grid->SelectRow(r, !selected);
        il_anchor_row = r;
    } else if (shift) {
        // Shift alone replaces the selection, while Control with Shift adds the range to it. The
        // anchor stays put, so further Shift clicks measure from the same row.
        if (!ctrl) idw_grid->SelectRow(0, false);
        if (il_anchor_row == 0)
            idw_grid->SelectRow(r, true);
        else
            selectRange(il_anchor_row, r);
    } else {
        of_select_single(r);
        il_anchor_row = r;
    }
    currentRowRule(r);
    return 1;
}

int wfc_n_cst_dwsrv_rowselection::of_toggle_row(std::optional<long> row)
{
    if (!idw_grid || !row || *row <= 0) return -1;
    idw_grid->SelectRow(*row, !idw_grid->IsSelected(*row));
    currentRowRule(*row);
    return 1;
}

int wfc_n_cst_dwsrv_rowselection::of_select_single(std::optional<long> row)
{
    // Row 0 would address every row of the grid: selecting "no row" selects nothing.
    if (!idw_grid || !row || *row <= 0) return -1;
    idw_grid->SelectRow(0, false);
    idw_grid->SelectRow(*row, true);
    currentRowRule(*row);
    return 1;
}

long wfc_n_cst_dwsrv_rowselection::of_get_selected_rows(QList<long>& rows)
{
    if (!idw_grid) return -1;
    long r = 0, n = 0;
    // Each call continues after the row found before, and 0 ends the loop. With rows 2 and 5
    // selected, a passed list of 9, 9, 9 becomes 2, 5, 9 and the answer is 2, so callers must go
    // by the count.
    while ((r = idw_grid->GetSelectedRow(r)) > 0) {
        if (n < rows.size())
            rows[n] = r;
        else
            rows.append(r);
        ++n;
    }
    return n;
}

int wfc_n_cst_dwsrv_rowselection::of_set_follow_focus(std::optional<bool> on)
{
    if (!on) return -1;
    ib_follow_focus = *on;
    return 1;
}

int wfc_n_cst_dwsrv_rowselection::of_set_style(std::optional<int> style)
{
    if (!style || *style < 0 || *style > 2) return -1;
    ii_style = *style;
    return 1;
}

} // namespace grid
