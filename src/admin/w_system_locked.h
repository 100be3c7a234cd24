#pragma once
// The lock screen: the program stays locked until the logged-in operator
// types his password again. It cannot be closed any other way.
#include "admin/password_dialog.h"

class QPushButton;

namespace admin {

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

    QLineEdit* sle_1;
    QLabel* st_1;
    QPushButton* cb_3;
    bool unlocked_ = false;
};

} // namespace admin
