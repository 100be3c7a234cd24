#pragma once
// Type-ahead in drop-down columns: the first list entry whose shown text
// begins with what was typed is proposed in the edit, the rest selected.
#include "grid/wfc_n_cst_dwsrv.h"

#include <QList>

namespace rt {
class DataCore;
}

namespace grid {

struct gstr_columns {
    QString column_name;
    QString edit_style; // "dddw" or "ddlb"
};

class wfc_n_cst_dwsrv_dropdownsearch : public wfc_n_cst_dwsrv {
    Q_OBJECT
public:
    using wfc_n_cst_dwsrv::wfc_n_cst_dwsrv;

    virtual int of_register_columns();
    virtual int of_find_column(const std::optional<QString>& name) const;
    virtual void of_item_focus_changed(long row, const QString& column);
    virtual int of_edit_changed(long row, const QString& column, const QString& data);

    const QList<gstr_columns>& columns() const { return istr_columns; }
    bool active() const { return ib_active; }

protected:
    QList<gstr_columns> istr_columns;
    int ii_current_column = 0;
    int ii_no_match = 0;
    bool ib_active = false;
    QString is_last_text;
};

} // namespace grid
