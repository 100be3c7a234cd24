#pragma once
// The print settings of the preview's report on three pages: printer,
// orientation, paper and page range; the margins; odd or even pages,
// printing to a file, scale and copies. OK writes them into the report and
// has the preview count its pages again.
#include "grid/kit/controls.h"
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

namespace rt { class DataCore; }

namespace printing {

// The printers, with the user's default printer chosen (else the first).
class uo_spooler : public QComboBox {
    Q_OBJECT
public:
    explicit uo_spooler(QWidget* parent = nullptr);
    bool of_fill_printers();
};

#define W_DW_PRNPREVIEW_PRINTER_CONTROLS(X)                              \
    X(QTabWidget, tab_print, 30, 30, 1940, 1280, "", 1)                  \
    X(QPushButton, cb_2, 1580, 1360, 360, 110, "取消", 3)                 \
    X(QPushButton, cb_1, 1180, 1360, 360, 110, "确定", 2)

#define W_DW_PRNPREVIEW_PRINTER_PRINTER_PAGE(X)                          \
    X(QLabel, st_5, 90, 800, 800, 70, "例如：1,3,5-12", 0)                \
    X(QLineEdit, sle_range, 450, 690, 450, 92, "", 5)                     \
    X(QRadioButton, rb_range, 90, 700, 350, 80, "页码范围：", 4)           \
    X(QRadioButton, rb_current, 90, 610, 400, 80, "当前页", 3)             \
    X(QRadioButton, rb_all, 90, 520, 400, 80, "全部", 2)                   \
    X(QLabel, p_l, 1500, 470, 240, 240, "", 0)                            \
    X(QLabel, p_t, 1500, 470, 240, 240, "", 0)                            \
    X(QLabel, st_driver, 350, 210, 1450, 70, "", 0)                       \
    X(QLabel, st_13, 90, 210, 250, 70, "驱动：", 0)                        \
    X(printing::uo_spooler, ddlb_printername, 350, 100, 1200, 92, "", 1)   \
    X(QRadioButton, rb_l, 1030, 620, 300, 80, "横向", 7)                   \
    X(QRadioButton, rb_t, 1030, 520, 300, 80, "纵向", 6)                   \
    X(QComboBox, ddlb_papersize, 1180, 790, 700, 92, "", 8)               \
    X(QLabel, st_6, 980, 800, 200, 70, "纸张：", 0)                        \
    X(QLabel, st_port, 350, 290, 1450, 70, "", 0)                         \
    X(QLabel, st_1, 90, 110, 250, 70, "名称：", 0)                         \
    X(QLabel, st_2, 980, 900, 900, 70, "", 0)                             \
    X(QGroupBox, gb_5, 980, 440, 900, 300, "方向", 0)                      \
    X(QGroupBox, gb_1, 40, 30, 1840, 380, "打印机", 0)                     \
    X(QGroupBox, gb_2, 40, 440, 900, 560, "页码范围", 0)                   \
    X(QLabel, st_4, 90, 290, 250, 70, "端口：", 0)

#define W_DW_PRNPREVIEW_PRINTER_MARGINS_PAGE(X)                          \
    X(QLabel, p_page, 1550, 120, 300, 400, "", 0)                         \
    X(QScrollBar, vsb_bottom, 1410, 330, 60, 112, "", 0)                  \
    X(QScrollBar, vsb_right, 630, 330, 60, 112, "", 0)                    \
    X(QScrollBar, vsb_top, 1410, 130, 60, 112, "", 0)                     \
    X(QLabel, st_3, 120, 550, 1400, 70, "单位：厘米；箭头每按一下改变0.1厘米", 0) \
    X(QLabel, st_12, 900, 350, 200, 70, "下：", 0)                         \
    X(QLabel, st_11, 120, 350, 200, 70, "右：", 0)                         \
    X(QLabel, st_10, 900, 150, 200, 70, "上：", 0)                         \
    X(QLabel, st_9, 120, 150, 200, 70, "左：", 0)                          \
    X(QScrollBar, vsb_left, 630, 130, 60, 112, "", 0)                     \
    X(QLineEdit, sle_left, 330, 140, 300, 92, "", 1)                      \
    X(QLineEdit, sle_top, 1110, 140, 300, 92, "", 2)                      \
    X(QLineEdit, sle_right, 330, 340, 300, 92, "", 3)                     \
    X(QLineEdit, sle_bottom, 1110, 340, 300, 92, "", 4)                   \
    X(QGroupBox, gb_4, 40, 30, 1840, 700, "页边距", 0)

#define W_DW_PRNPREVIEW_PRINTER_OTHER_PAGE(X)                            \
    X(QRadioButton, rb_printsingle, 820, 100, 400, 80, "奇数页", 2)        \
    X(QRadioButton, rb_printdouble, 1240, 100, 400, 80, "偶数页", 3)       \
    X(QRadioButton, rb_printall, 400, 100, 400, 80, "全部页", 1)           \
    X(QPushButton, cb_selectfile, 1500, 695, 300, 100, "浏览…", 8)         \
    X(QLineEdit, sle_printtofile, 400, 700, 1080, 92, "", 7)              \
    X(QCheckBox, cbx_printtofile, 90, 600, 500, 80, "打印到文件", 6)       \
    X(QScrollBar, vsb_bile, 700, 410, 60, 112, "", 0)                     \
    X(QLineEdit, sle_bili, 400, 420, 300, 92, "", 5)                      \
    X(QScrollBar, vsb_copies, 700, 240, 60, 112, "", 0)                   \
    X(QLineEdit, sle_copies, 400, 250, 300, 92, "1", 4)                   \
    X(QLabel, st_18, 90, 960, 1700, 70, "缩放比例同时是显示比例", 0)        \
    X(QLabel, st_17, 90, 880, 1700, 70, "打印到文件时生成 PDF 文件", 0)     \
    X(QLabel, st_16, 90, 710, 300, 70, "文件名：", 0)                      \
    X(QLabel, st_15, 780, 430, 80, 70, "%", 0)                            \
    X(QLabel, st_14, 90, 430, 300, 70, "缩放比例：", 0)                    \
    X(QLabel, st_8, 90, 260, 300, 70, "份数：", 0)                         \
    X(QLabel, st_7, 90, 110, 300, 70, "打印页：", 0)                       \
    X(QFrame, ln_1, 90, 210, 1740, 6, "", 0)                              \
    X(QFrame, ln_2, 90, 380, 1740, 6, "", 0)                              \
    X(QFrame, ln_3, 90, 550, 1740, 6, "", 0)                              \
    X(QFrame, ln_4, 90, 830, 1740, 6, "", 0)                              \
    X(QFrame, ln_5, 90, 1050, 1740, 6, "", 0)                             \
    X(QFrame, ln_6, 90, 1080, 1740, 6, "", 0)                             \
    X(QGroupBox, gb_3, 40, 30, 1840, 1100, "其他", 0)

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
    KIT_CONTROL_MEMBERS(W_DW_PRNPREVIEW_PRINTER_MARGINS_PAGE)
    KIT_CONTROL_MEMBERS(W_DW_PRNPREVIEW_PRINTER_OTHER_PAGE)
};

} // namespace printing
