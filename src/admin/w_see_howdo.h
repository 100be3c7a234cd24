#pragma once
// The operation log: read, and cleared on request.
#include "grid/kit/controls.h"
#include "runtime/window.h"

class QLabel;
class QPushButton;
namespace grid {
class wfc_u_dw;
}

namespace admin {

#define W_SEE_HOWDO_CONTROLS(X)                               \
    X(QPushButton, cb_1, 1700, 1520, 360, 110, "清除日志", 2) \
    X(QPushButton, cb_close, 2100, 1520, 360, 110, "关闭", 3) \
    X(QLabel, st_1, 60, 40, 1200, 80, "系统日志", 0)          \
    X(grid::wfc_u_dw, dw_1, 60, 140, 2400, 1340, "", 1)

class w_see_howdo : public rt::Window {
    Q_OBJECT
public:
    w_see_howdo();
    void open() override;

private:
    void clearLog();

    KIT_CONTROL_MEMBERS(W_SEE_HOWDO_CONTROLS)
};

// Empties the operation log and starts it again with one row naming who
// cleared it, as one committed unit. False, with why, when nothing changed.
bool clearOperationLog(const QString& operatorName, QString* why);

} // namespace admin
