/*
 * Declares the password dialog on top of PasswordDialog, with its own controls in one macro list
 * that serves both creation and member declaration.
 */
#pragma once
// The logged-in operator changes his own password.
#include "admin/password_dialog.h"
#include "grid/kit/controls.h"

class QPushButton;

namespace admin {

#define W_CHANGE_PASSWORD_CONTROLS(X)                        \
    X(QLabel, st_1, 150, 380, 330, 80, "原 口 令：", 0)      \
    X(QLineEdit, sle_1, 500, 370, 800, 92, "", 1)            \
    X(QLabel, st_2, 150, 540, 330, 80, "新 口 令：", 0)      \
    X(QLineEdit, sle_2, 500, 530, 800, 92, "", 2)            \
    X(QLabel, st_4, 150, 700, 330, 80, "确认新口令：", 0)    \
    X(QLineEdit, sle_3, 500, 690, 800, 92, "", 3)            \
    X(QPushButton, cb_3, 1500, 400, 360, 110, "确定(F5)", 4) \
    X(QPushButton, cb_2, 1500, 650, 360, 110, "关闭(Esc)", 5)

class w_change_password : public PasswordDialog {
    Q_OBJECT
public:
    w_change_password();
    void open() override;
    // Can also be called by name through Qt's meta-object system; such a call skips the check for
    // an empty old password in confirm.
    Q_INVOKABLE void wf_save_password();

private:
    void confirm();

    KIT_CONTROL_MEMBERS(W_CHANGE_PASSWORD_CONTROLS)
};

} // namespace admin
