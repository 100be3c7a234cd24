/*
 * Holds the setters for what the grid services share, checking each argument before storing it.
 * The grid sits in a QPointer, so idw_grid becomes null when the grid is destroyed.
 */
#include "grid/wfc_n_cst_dwsrv.h"

#include "runtime/dw/datawindow.h"

namespace grid {

int wfc_n_base::of_messagebox(const QString&, const QString& title, const QString& text, rt::Icon icon, rt::Buttons buttons,
                              int defaultButton)
{
    return rt::MessageBox(title, text, icon, buttons, defaultButton);
}

int wfc_n_cst_dwsrv::of_store_mode(std::optional<int> mode)
{
    if (!mode || *mode < 0 || *mode > 2) return -1;
    ii_mode = *mode;
    return 1;
}

int wfc_n_cst_dwsrv::of_set_grid(const QPointer<rt::DataWindow>& grid)
{
    if (!grid) return -1;
    idw_grid = grid;
    return 1;
}

} // namespace grid
