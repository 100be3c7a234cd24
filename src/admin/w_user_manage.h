#pragma once
// The new-operator dialog: the operator's id, name and department in the
// entry grid, and his password typed twice (stored as a hash, never shown).
#include "grid/kit/dialog_frame.h"

class QLabel;
class QLineEdit;

namespace admin {

class w_user_manage : public kit::DialogFrame {
    Q_OBJECT
public:
    w_user_manage();
    void open() override;
    Q_INVOKABLE void save();

    grid::wfc_u_dw* dw_1;
    QPushButton* cb_1;
    QPushButton* cb_4;
    QLabel* st_pw;
    QLineEdit* sle_pw;
    QLabel* st_pw2;
    QLineEdit* sle_pw2;

private:
    void newRow();
};

} // namespace admin
