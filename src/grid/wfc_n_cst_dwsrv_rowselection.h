#pragma once
// Highlights rows of the served grid on clicks: single, multiple (toggle)
// or extended (Control and Shift) selection, optionally following the
// current row.
#include "grid/wfc_n_cst_dwsrv_sort.h"

#include <QList>
#include <functional>

namespace grid {

class wfc_n_cst_dwsrv_rowselection : public wfc_n_cst_dwsrv {
    Q_OBJECT
public:
    explicit wfc_n_cst_dwsrv_rowselection(QObject* parent = nullptr);

    virtual int of_clicked(int x, int y, std::optional<long> row, const ClickedObject& dwo);
    virtual void of_mouse_down();
    virtual void of_mouse_up();
    virtual void of_mouse_clicked(int x, int y, std::optional<long> row, const ClickedObject& dwo);
    virtual void of_mouse_up_on_row(int x, int y, std::optional<long> row, const ClickedObject& dwo);
    virtual int of_row_focus_changed(long row);
    virtual int of_process_pending();
    virtual int of_get_style() const { return ii_style; }
    virtual int of_invert_selection();
    virtual int of_focus_select(std::optional<long> row);
    virtual int of_extended_move(std::optional<long> row, bool ctrl, std::optional<bool> shift);
    virtual int of_select_row_by_style(std::optional<long> row);
    virtual int of_extended_select(std::optional<long> row, bool ctrl, bool shift);
    virtual int of_toggle_row(std::optional<long> row);
    virtual int of_select_single(std::optional<long> row);
    // Fills rows from position 1 (index 0) on; entries after the count are left as passed.
    virtual long of_get_selected_rows(QList<long>& rows);
    virtual int of_set_follow_focus(std::optional<bool> on);
    virtual int of_set_style(std::optional<int> style);

    // Which of Control and Shift are held; the application's state by default.
    std::function<Qt::KeyboardModifiers()> keyState;

    long anchorRow() const { return il_anchor_row; }
    long pendingRow() const { return il_pending_row; }

protected:
    void currentRowRule(long row);
    void selectRange(long from, long to);

    int ii_style = 0;
    long il_pending_row = 0;
    long il_click_row = 0;
    long il_last_row = 0;
    long il_last_row_count = 0;
    bool ib_pending_ctrl = false;
    bool ib_pending_shift = false;
    bool ib_follow_focus = false;
    long il_anchor_row = 0;
    bool ib_mouse_down = false;
    bool ib_clicked = false;
};

} // namespace grid
