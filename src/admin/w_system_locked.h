#pragma once
// The lock screen: the program stays locked until the logged-in operator
// types his password again. It cannot be closed any other way.
#include "admin/password_dialog.h"
#include "grid/kit/controls.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace admin {

#define W_SYSTEM_LOCKED_CONTROLS(X)                       \
    X(QLineEdit, sle_1, 520, 440, 780, 92, "", 1)         \
    X(QLabel, st_1, 150, 450, 360, 80, "请输入口令：", 0) \
    X(QPushButton, cb_3, 1500, 440, 360, 110, "确定", 2)

class w_system_locked : public PasswordDialog {
    Q_OBJECT
public:
    w_system_locked();
    void open() override;
    int closequery() override;
    Q_INVOKABLE void wf_check_password();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void confirm();

    KIT_CONTROL_MEMBERS(W_SYSTEM_LOCKED_CONTROLS)
    bool unlocked_ = false;
};

} // namespace admin
