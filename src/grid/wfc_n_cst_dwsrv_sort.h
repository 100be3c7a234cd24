#pragma once
// Sorts the served grid by a click on a column's header text: ascending
// first, then alternating; looked-up columns by their shown text.
#include "grid/wfc_n_cst_dwsrv.h"

namespace grid {

// A clicked object as the grid's events name it: nullopt is no object, ""
// the grid itself outside all of its objects, otherwise the object's name.
using ClickedObject = std::optional<QString>;

class wfc_n_cst_dwsrv_sort : public wfc_n_cst_dwsrv {
    Q_OBJECT
public:
    using wfc_n_cst_dwsrv::wfc_n_cst_dwsrv;

    virtual int of_header_click(int x, int y, long row, const ClickedObject& dwo);
    virtual bool of_get_click_sort() const { return ib_click_sort; }
    virtual bool of_get_display_sort() const { return ib_display_sort; }
    virtual int of_set_click_sort(std::optional<bool> on);
    virtual int of_set_sort_spec(const std::optional<QString>& spec);
    virtual int of_set_display_sort(std::optional<bool> on);
    virtual int of_run_sort();
    virtual bool of_has_display_values(const QString& column) const;

    QString lastColumn() const { return is_last_column; }
    QString direction() const { return is_direction; }

protected:
    bool ib_click_sort = false;
    bool ib_display_sort = false;
    QString is_last_column;
    QString is_direction;
};

} // namespace grid
