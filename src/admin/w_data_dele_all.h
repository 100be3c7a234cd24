#pragma once
// The data-clearing windows: one box per kind of stored data. While the
// goods box is ticked, the stock box is unticked and locked. What each box
// would clear is not settled, so OK clears nothing and says so.
#include "admin/maintenance_dialog.h"

#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;

namespace admin {

// The sixteen boxes in their order, made on window with the rule between
// cbx_hp and cbx_kcs.
std::vector<QCheckBox*> addClearingChoices(QWidget* window, int x, int y);
// What OK answers.
void clearingNotAvailable();

// The plain window, with its own OK and cancel buttons.
class w_data_dele_all : public rt::Window {
    Q_OBJECT
public:
    w_data_dele_all();

private:
    QPushButton* cb_cancel;
    QPushButton* cb_ok;
};

// The dialog form: cb_3 (F5) is OK, cb_2 (Esc) cancels.
class w_data_dele_all_asa : public MaintenanceDialog {
    Q_OBJECT
public:
    w_data_dele_all_asa();

protected:
    void action() override;
};

} // namespace admin
