#pragma once
// The new-operator dialog: the operator's id, name and department in the
// entry grid, and his password typed twice (stored as a hash, never shown).
#include "grid/kit/controls.h"
#include "grid/kit/dialog_frame.h"

class QLabel;
class QLineEdit;

namespace admin {

#define W_USER_MANAGE_CONTROLS(X)                         \
    X(grid::wfc_u_dw, dw_1, 100, 300, 1300, 420, "", 1)   \
    X(QPushButton, cb_1, 1560, 400, 360, 110, "保存", 4)  \
    X(QPushButton, cb_4, 0, 0, 0, 0, "帮助", 5)           \
    X(QLabel, st_pw, 140, 760, 300, 70, "口　令：", 0)    \
    X(QLineEdit, sle_pw, 460, 750, 700, 80, "", 2)        \
    X(QLabel, st_pw2, 140, 880, 300, 70, "确认口令：", 0) \
    X(QLineEdit, sle_pw2, 460, 870, 700, 80, "", 3)

class w_user_manage : public kit::DialogFrame {
    Q_OBJECT
public:
    w_user_manage();
    void open() override;
    // cb_1; true when the operator is stored.
    Q_INVOKABLE bool save();
    // Typed into the record or the passwords and not stored: Esc and 关闭
    // ask, as every record form does; Yes saves as cb_1 does.
    bool hasUnsavedWork() override;
    bool saveUnsavedWork() override;

    KIT_CONTROL_MEMBERS(W_USER_MANAGE_CONTROLS)

private:
    void newRow();
    // continuing: a save from the dialog itself, which may go on to the next
    // operator; a save of the close question ends with the dialog.
    bool store(bool continuing);
};

} // namespace admin
