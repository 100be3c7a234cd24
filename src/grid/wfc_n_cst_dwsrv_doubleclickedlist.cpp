#include "grid/wfc_n_cst_dwsrv_doubleclickedlist.h"

#include "runtime/dw/datawindow.h"

namespace grid {

int wfc_n_cst_dwsrv_doubleclickedlist::of_doubleclicked(int, int, long row, const ClickedObject& dwo)
{
    if (!dwo || !idw_grid) return -1;
    const QString name = dwo->isEmpty() ? QStringLiteral("datawindow") : idw_grid->Describe(*dwo + QStringLiteral(".name"));
    if (name == QLatin1String("!")) return -1;
    if (name == QLatin1String("datawindow")) return 0;
    if (idw_grid->Describe(name + QStringLiteral(".band")) != QLatin1String("detail")) return 0;
    if (row == 0) return 0;
    return of_build_column_list() == -1 ? 0 : 1;
}

int wfc_n_cst_dwsrv_doubleclickedlist::of_build_column_list()
{
    if (!idw_grid) return -1;
    // Read column by column without moving the operator's current column,
    // and only the columns the grid has now: no entries of an earlier layout.
    const long row = idw_grid->GetRow();
    const int current = idw_grid->GetColumn();
    const int count = idw_grid->columnCount();
    QList<gstr_dbccolumns> list;
    for (int i = 1; i <= count; ++i) {
        const QString name = idw_grid->columnName(i);
        if (name.isEmpty()) return -1;
        // The current column shows what is typed into it, the others their display text.
        const QString text = i == current ? idw_grid->GetText() : row > 0 ? idw_grid->displayText(row, i) : QString();
        list.append({name, text});
    }
    istr_column_list = std::move(list);
    return long(istr_column_list.size());
}

} // namespace grid
