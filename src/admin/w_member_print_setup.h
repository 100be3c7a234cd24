#pragma once
// The receipt headings, edited in one grid and saved with cb_3 (F5).
#include "admin/maintenance_dialog.h"
#include "grid/kit/controls.h"

namespace grid {
class wfc_u_dw;
}

namespace admin {

#define W_MEMBER_PRINT_SETUP_CONTROLS(X) X(grid::wfc_u_dw, dw_1, 60, 60, 2560, 560, "", 1)

class w_member_print_setup : public MaintenanceDialog {
    Q_OBJECT
public:
    w_member_print_setup();
    void open() override;
    // Settings edited and not saved; Yes to the close question saves them.
    bool hasUnsavedWork() override;
    bool saveUnsavedWork() override { return saveRows(); }

protected:
    // Saves and closes; a refused save is rolled back and the window stays
    // open with the edits, so nothing half-written is kept or lost.
    void action() override;

private:
    bool saveRows();
    KIT_CONTROL_MEMBERS(W_MEMBER_PRINT_SETUP_CONTROLS)
};

} // namespace admin
