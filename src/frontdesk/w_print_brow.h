#pragma once
// The receipt reprint: today's consumptions in dw_1; a click or a row change
// fills the receipt dw_2 from the stored record, cb_save prints it again,
// cb_setup opens the receipt heading settings, cb_close closes.
#include "grid/kit/controls.h"
#include "runtime/window.h"

class QGroupBox;
class QPushButton;

namespace ui {
class uo_commandbutton;
}
namespace grid {
class NotesLabel;
class wfc_u_dw;
} // namespace grid

namespace frontdesk {

class w_print_brow : public rt::Window {
    Q_OBJECT
public:
    w_print_brow();
    ~w_print_brow() override;

    void open() override;
    Q_INVOKABLE bool fill(long row); // the receipt of the list's row
    Q_INVOKABLE bool print();        // cb_save
    Q_INVOKABLE void setup();        // cb_setup

private:
#define W_PRINT_BROW_CONTROLS(X)                                               \
    X(grid::wfc_u_dw, dw_1, 60, 80, 2000, 1300, "", 1)                         \
    X(grid::wfc_u_dw, dw_2, 2120, 80, 1300, 1300, "", 0)                       \
    X(ui::uo_commandbutton, cb_save, 1800, 1460, 360, 110, "打印", 2)          \
    X(ui::uo_commandbutton, cb_setup, 2220, 1460, 500, 110, "小票标题设置", 3) \
    X(ui::uo_commandbutton, cb_close, 2780, 1460, 360, 110, "关闭", 4)         \
    X(QGroupBox, gb_op, 40, 1420, 3400, 180, "", 0)                            \
    X(QGroupBox, gb_1, 40, 20, 3400, 1390, "", 0)
    KIT_CONTROL_MEMBERS(W_PRINT_BROW_CONTROLS)

    grid::NotesLabel* st_unplaced = nullptr; // under the list
    QString shownId_;
};

} // namespace frontdesk
