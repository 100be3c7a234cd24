#pragma once
// The logged-in operator changes his own password.
#include "admin/password_dialog.h"

class QPushButton;

namespace admin {

class w_change_password : public PasswordDialog {
    Q_OBJECT
public:
    w_change_password();
    void open() override;
    Q_INVOKABLE void wf_save_password();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void confirm();

    QLabel* st_4;
    QLabel* st_2;
    QLineEdit* sle_3;
    QLineEdit* sle_2;
    QLineEdit* sle_1;
    QLabel* st_1;
    QPushButton* cb_3;
    QPushButton* cb_2;
};

} // namespace admin
