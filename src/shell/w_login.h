#pragma once
// The login: the operator picks his login name and types his password.
#include "runtime/window.h"

#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace shell {

class w_login : public rt::Window {
    Q_OBJECT
public:
    w_login();
    void open() override;

    // The login names read at open, in the order read.
    QStringList operators() const { return names_; }

private:
    void login();

    QLabel* st_3;
    QLabel* p_2;
    QLineEdit* sle_1;
    QComboBox* ddlb_1;
    QLabel* st_2;
    QLabel* st_1;
    QPushButton* cb_2;
    QPushButton* cb_1;
    QWidget* gb_1;
    QLabel* p_1;
    // Login names only: the passwords stay in the database.
    QStringList names_;
};

} // namespace shell
