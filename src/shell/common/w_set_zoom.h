#pragma once
// The zoom dialog of a grid: zoom percentage, print preview and its rulers
// are tried on a sample that shows the grid's own rows; only OK writes them
// into the grid. Opened with the grid as its parameter:
// QVariant::fromValue<rt::DataWindow*>(grid) (any QObject pointer to the
// grid will do; the runtime keeps it as open_parameter().powerObjectParm).
#include "grid/kit/controls.h"
#include "runtime/window.h"

#include <QPointer>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace rt {
class DataWindow;
}

namespace shell {

// In the order of the window's control list, which is also its tab order.
#define W_SET_ZOOM_CONTROLS(X)                            \
    X(QCheckBox, cbx_2, 78, 932, 480, 72, "显示标尺", 1)  \
    X(QCheckBox, cbx_1, 78, 840, 480, 72, "打印预览", 2)  \
    X(rt::DataWindow, dw_1, 690, 96, 1257, 900, "", 3)    \
    X(QLabel, st_1, 466, 608, 80, 64, "%", 0)             \
    X(QPushButton, cb_2, 1613, 1048, 366, 104, "取消", 4) \
    X(QPushButton, cb_1, 1207, 1048, 366, 104, "确定", 5) \
    X(QLineEdit, em_1, 128, 596, 320, 84, "", 6)          \
    X(QRadioButton, rb_5, 78, 496, 480, 72, "自定义", 7)  \
    X(QRadioButton, rb_4, 78, 396, 480, 72, "50%", 8)     \
    X(QRadioButton, rb_3, 78, 296, 480, 72, "75%", 9)     \
    X(QRadioButton, rb_2, 78, 196, 480, 72, "100%", 10)   \
    X(QRadioButton, rb_1, 78, 96, 480, 72, "200%", 11)    \
    X(QGroupBox, gb_3, 658, 16, 1321, 1012, "示例", 0)    \
    X(QGroupBox, gb_2, 32, 768, 585, 260, "预览", 0)      \
    X(QGroupBox, gb_1, 32, 16, 585, 736, "显示比例", 0)

class w_set_zoom : public rt::Window {
    Q_OBJECT
public:
    w_set_zoom();
    ~w_set_zoom() override;

    void open() override;

    Q_INVOKABLE void wf_set_zoom(int percent);
    Q_INVOKABLE void wf_select_zoom_option(const QString& percent);
    // The operator changed the custom percentage in em_1.
    Q_INVOKABLE void ue_modified();

    // Null once the grid's window has gone: OK then writes nothing.
    QPointer<rt::DataWindow> target_grid;

    KIT_CONTROL_MEMBERS(W_SET_ZOOM_CONTROLS)

private:
    void applyToGrid();
};

// Opens the zoom dialog for grid as a sheet of the main frame.
void gf_set_dw_zoom(rt::DataWindow* grid);

} // namespace shell
