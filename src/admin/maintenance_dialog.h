#pragma once
// The dialogs that keep the database: the action button cb_3 (also F5) and
// the close button cb_2 (also Esc).
#include "runtime/window.h"

class QPushButton;

namespace admin {

class MaintenanceDialog : public rt::Window {
    Q_OBJECT
public:
    MaintenanceDialog(const QString& className, const QString& title, const QString& action, int width, int height);
    void open() override;

protected:
    // cb_3's action.
    virtual void action() = 0;

    QPushButton* cb_3;
    QPushButton* cb_2;
};

} // namespace admin
