#pragma once
// The zoom dialog of a grid: zoom percentage, print preview and its rulers
// are tried on a sample that shows the grid's own rows; only OK writes them
// into the grid. Opened with the grid as its parameter:
// QVariant::fromValue<rt::DataWindow*>(grid) (any QObject pointer to the
// grid will do; the runtime keeps it as open_parameter().powerObjectParm).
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

    QCheckBox* cbx_2 = nullptr;
    QCheckBox* cbx_1 = nullptr;
    rt::DataWindow* dw_1 = nullptr;
    QLabel* st_1 = nullptr;
    QPushButton* cb_2 = nullptr;
    QPushButton* cb_1 = nullptr;
    QLineEdit* em_1 = nullptr;
    QRadioButton* rb_5 = nullptr;
    QRadioButton* rb_4 = nullptr;
    QRadioButton* rb_3 = nullptr;
    QRadioButton* rb_2 = nullptr;
    QRadioButton* rb_1 = nullptr;
    QGroupBox* gb_3 = nullptr;
    QGroupBox* gb_2 = nullptr;
    QGroupBox* gb_1 = nullptr;

private:
    void applyToGrid();
};

// Opens the zoom dialog for grid as a sheet of the main frame.
void gf_set_dw_zoom(rt::DataWindow* grid);

} // namespace shell
