#pragma once
// The login: the operator picks his login name and types his password.
#include "grid/kit/controls.h"
#include "runtime/window.h"

#include <QStringList>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace shell {

#define W_LOGIN_CONTROLS(X)                                              \
    X(QLabel, p_1, 0, 0, 1650, 240, "", 0)                               \
    X(QGroupBox, gb_1, 60, 270, 1530, 420, "", 0)                        \
    X(QLabel, p_2, 110, 360, 146, 160, "", 0)                            \
    X(QLabel, st_1, 320, 350, 300, 80, "操作员：", 0)                    \
    X(QComboBox, ddlb_1, 640, 340, 820, 92, "", 1)                       \
    X(QLabel, st_2, 320, 500, 300, 80, "口  令：", 0)                    \
    X(QLineEdit, sle_1, 640, 490, 820, 92, "", 2)                        \
    X(QLabel, st_3, 60, 730, 780, 80, "请选择操作员，输入口令后登录", 0) \
    X(QPushButton, cb_1, 880, 780, 330, 104, "登录", 3)                  \
    X(QPushButton, cb_2, 1260, 780, 330, 104, "取消", 4)

class w_login : public rt::Window {
    Q_OBJECT
public:
    w_login();
    void open() override;

    // The login names read at open, in the order read.
    QStringList operators() const { return names_; }

private:
    void login();

    KIT_CONTROL_MEMBERS(W_LOGIN_CONTROLS)
    // Login names only: the passwords stay in the database.
    QStringList names_;
};

} // namespace shell
