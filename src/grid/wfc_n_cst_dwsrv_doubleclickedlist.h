#pragma once
// Collects, on a double click on a detail row, every column's name and the
// text the grid shows for it in the current row. The list holds the grid's
// columns as they are at the double click, and the grid's current column
// stays where it was.
#include "grid/wfc_n_cst_dwsrv_sort.h"

#include <QList>

namespace grid {

struct gstr_dbccolumns {
    QString column_name;
    QString column_text;
};

class wfc_n_cst_dwsrv_doubleclickedlist : public wfc_n_cst_dwsrv {
    Q_OBJECT
public:
    using wfc_n_cst_dwsrv::wfc_n_cst_dwsrv;

    virtual int of_doubleclicked(int x, int y, long row, const ClickedObject& dwo);
    virtual int of_build_column_list();

    const QList<gstr_dbccolumns>& columnList() const { return istr_column_list; }

protected:
    QList<gstr_dbccolumns> istr_column_list;
};

} // namespace grid
