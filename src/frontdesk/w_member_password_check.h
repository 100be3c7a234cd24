#pragma once
// The card password dialog: opened with a card number, it checks the typed
// password (sle_2, masked) against the card's by cb_1 or Enter and closes
// returning the password when it opens the card, for the payment to be
// verified again where it is charged; cb_2 closes it returning nothing.
#include "grid/kit/controls.h"
#include "runtime/window.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace frontdesk {

class w_member_password_check : public rt::Window {
    Q_OBJECT
public:
    w_member_password_check();
    ~w_member_password_check() override;

    void open() override;
    Q_INVOKABLE bool check(); // cb_1

private:
#define W_MEMBER_PASSWORD_CHECK_CONTROLS(X)                   \
    X(QLineEdit, sle_1, 500, 140, 700, 92, "", 0)             \
    X(QLabel, st_2, 100, 150, 380, 80, "会员卡号：", 0)       \
    X(QLabel, st_1, 100, 30, 1100, 80, "请输入会员卡密码", 0) \
    X(QLabel, st_3, 100, 290, 380, 80, "卡密码：", 0)         \
    X(QLineEdit, sle_2, 500, 280, 700, 92, "", 1)             \
    X(QPushButton, cb_1, 500, 440, 320, 104, "确定", 2)       \
    X(QPushButton, cb_2, 880, 440, 320, 104, "关闭", 3)       \
    X(QFrame, r_1, 40, 10, 1240, 400, "", 0)
    KIT_CONTROL_MEMBERS(W_MEMBER_PASSWORD_CHECK_CONTROLS)

    QString cardNo_; // the card given at opening, whatever sle_1 shows later
};

} // namespace frontdesk
