#pragma once
// The print settings of the preview's report on three pages: printer,
// orientation, paper and page range; the margins; odd or even pages,
// printing to a file, scale and copies. OK writes them into the report and
// has the preview count its pages again.
#include "grid/kit/controls.h"
#include "printing/print_pages.h"
#include "runtime/window.h"

#include <QComboBox>
#include <QPointer>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTabWidget;

namespace rt {
class DataCore;
}

namespace printing {

// The printers, with the user's default printer chosen (else the first).
class uo_spooler : public QComboBox {
    Q_OBJECT
public:
    explicit uo_spooler(QWidget* parent = nullptr);
    bool of_fill_printers();
};

#define W_DW_PRNPREVIEW_PRINTER_CONTROLS(X)               \
    X(QTabWidget, tab_print, 30, 30, 1940, 1280, "", 1)   \
    X(QPushButton, cb_2, 1580, 1360, 360, 110, "取消", 3) \
    X(QPushButton, cb_1, 1180, 1360, 360, 110, "确定", 2)

#define W_DW_PRNPREVIEW_PRINTER_PRINTER_PAGE(X)                          \
    PRINTING_RANGE_AND_ORIENTATION(X)                                    \
    X(QLabel, st_driver, 350, 210, 1450, 70, "", 0)                      \
    X(QLabel, st_13, 90, 210, 250, 70, "驱动：", 0)                      \
    X(printing::uo_spooler, ddlb_printername, 350, 100, 1200, 92, "", 1) \
    X(QComboBox, ddlb_papersize, 1180, 790, 700, 92, "", 8)              \
    X(QLabel, st_6, 980, 800, 200, 70, "纸张：", 0)                      \
    X(QLabel, st_port, 350, 290, 1450, 70, "", 0)                        \
    X(QLabel, st_1, 90, 110, 250, 70, "名称：", 0)                       \
    X(QLabel, st_2, 980, 900, 900, 70, "", 0)                            \
    X(QGroupBox, gb_1, 40, 30, 1840, 380, "打印机", 0)                   \
    X(QLabel, st_4, 90, 290, 250, 70, "端口：", 0)

class w_dw_prnpreview_printer : public rt::Window {
    Q_OBJECT
public:
    w_dw_prnpreview_printer();

    void open() override;
    Q_INVOKABLE void ue_getprinterinfo();
    Q_INVOKABLE void ue_initialize();
    int paperSize() const { return ii_papersize; }

private:
    void apply();
    rt::DataCore* print() const { return printObject_ ? idw_print : nullptr; }

    QPointer<QObject> printObject_;
    rt::DataCore* idw_print = nullptr;
    int ii_papersize = 42;

    KIT_CONTROL_MEMBERS(W_DW_PRNPREVIEW_PRINTER_CONTROLS)
    QWidget* tabpage_printer = nullptr;
    QWidget* tabpage_page = nullptr;
    QWidget* tabpage_other = nullptr;
    KIT_CONTROL_MEMBERS(W_DW_PRNPREVIEW_PRINTER_PRINTER_PAGE)
    KIT_CONTROL_MEMBERS(PRINTING_MARGINS_PAGE)
    KIT_CONTROL_MEMBERS(PRINTING_OTHER_PAGE)
};

} // namespace printing
