#pragma once
// The hand tags with their state; a double-click on a tag left in use
// frees it for the desk to hand out again.
#include "grid/kit/controls.h"
#include "runtime/window.h"

class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
namespace grid {
class wfc_u_dw;
}

namespace frontdesk {

#define W_HAND_LIST_CONTROLS(X)                                          \
    X(QLabel, st_1, 60, 40, 1400, 80, "双击在用的手牌可将其设为空闲", 0) \
    X(grid::wfc_u_dw, dw_2, 80, 180, 1200, 1160, "", 1)                  \
    X(QPushButton, cb_3, 1000, 1430, 300, 104, "关闭", 2)                \
    X(QGroupBox, gb_2, 40, 140, 1280, 1230, "", 0)                       \
    X(QFrame, ln_1, 40, 1390, 1280, 8, "", 0)

class w_hand_list : public rt::Window {
    Q_OBJECT
public:
    w_hand_list();
    void open() override;
    // The double-click on row r (0: no row).
    Q_INVOKABLE void freeRow(long row);

private:
    QString is_id;
    QString is_status;
    KIT_CONTROL_MEMBERS(W_HAND_LIST_CONTROLS)
};

} // namespace frontdesk
