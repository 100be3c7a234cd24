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
    const int count = idw_grid->Describe(QStringLiteral("DataWindow.Column.Count")).toInt();
    for (int i = 1; i <= count; ++i) {
        idw_grid->SetColumn(i);
        const QString name = idw_grid->GetColumnName();
        const QString text = idw_grid->GetText();
        if (name.isEmpty()) return -1;
        if (istr_column_list.size() < i) istr_column_list.append({name, text});
        else istr_column_list[i - 1] = {name, text};
    }
    return long(istr_column_list.size());
}

} // namespace grid
