/*
 * Sorts the grid by the column whose header text was clicked. of_header_click() works out column
 * and direction, then stores the order with of_set_sort_spec() before of_run_sort() applies it. It
 * returns 1 after sorting, 0 when the click is not one to sort on, and a negative number on
 * failure.
 */
#include "grid/wfc_n_cst_dwsrv_sort.h"

#include "runtime/dw/datawindow.h"

namespace grid {

int wfc_n_cst_dwsrv_sort::of_header_click(int, int, long, const ClickedObject& dwo)
{
    if (!dwo || !idw_grid) return -1;
    // The grid outside its objects is named "datawindow"; any other name must be one of its objects.
    const QString name = dwo->isEmpty() ? QStringLiteral("datawindow") : idw_grid->Describe(*dwo + QStringLiteral(".name"));
    if (name == QLatin1String("!")) return -1;
    if (!of_get_click_sort()) return 0;
    if (name == QLatin1String("datawindow")) return 0;
    if (idw_grid->Describe(name + QStringLiteral(".band")) != QLatin1String("header")) return 0;
    if (!name.endsWith(is_header_suffix)) return -1;
    // "price_t" gives "price"; the suffix is the only link from header to column.
    const QString column = name.left(name.size() - is_header_suffix.size());
    if (column.trimmed().isEmpty()) return -1;

    // The same column again flips the direction; another column starts ascending.
    if (column == is_last_column) {
        is_direction = is_direction == QLatin1String(" A") ? QStringLiteral(" D") : QStringLiteral(" A");
    } else {
        is_last_column = column;
        is_direction = QStringLiteral(" A");
    }
    // LookUpDisplay orders by the text shown instead of the stored code. Otherwise a second click
    // on price gives "price D".
    const QString spec = of_get_display_sort() && of_has_display_values(column)
        ? QStringLiteral("LookUpDisplay(") + column + QStringLiteral(") ") + is_direction
        : is_last_column + is_direction;
    int r = of_set_sort_spec(spec);
    if (r < 0) return r;
    r = of_run_sort();
    if (r < 0) return r;
    return 1;
}

int wfc_n_cst_dwsrv_sort::of_set_click_sort(std::optional<bool> on)
{
    if (!on) return -1;
    ib_click_sort = *on;
    return 1;
}

int wfc_n_cst_dwsrv_sort::of_set_display_sort(std::optional<bool> on)
{
    if (!on) return -1;
    ib_display_sort = *on;
    return 1;
}

int wfc_n_cst_dwsrv_sort::of_set_sort_spec(const std::optional<QString>& spec)
{
    if (!idw_grid || !spec) return -1;
    return idw_grid->SetSort(*spec);
}

int wfc_n_cst_dwsrv_sort::of_run_sort() { return idw_grid ? idw_grid->Sort() : -1; }

bool wfc_n_cst_dwsrv_sort::of_has_display_values(const QString& column) const
{
    if (column.trimmed().isEmpty() || !idw_grid) return false;
    const QString style = idw_grid->Describe(column + QStringLiteral(".Edit.Style")).toLower();
    // The style is itself part of the property name, as in "price.edit.CodeTable". dddw and ddlb
    // columns count whatever this answers.
    const QString coded = idw_grid->Describe(column + QLatin1Char('.') + style + QStringLiteral(".CodeTable")).toLower();
    return style == QLatin1String("dddw") || style == QLatin1String("ddlb") || coded == QLatin1String("yes");
}

} // namespace grid
