#pragma once
// The printer and paper settings of one report: the printer with its
// driver and port, page range, collation and orientation; the margins in
// centimetres; the paper, standard, the printer's own or custom; odd or
// even pages, copies, scale and printing to a file. Applies them to the
// report, and prints it.
#include "grid/kit/controls.h"
#include "runtime/window.h"

#include <QPointer>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTabWidget;

namespace rt { class DataCore; }

namespace printing {

// The printers as the dialog asks for them, over the print system.
class uo_spooler_1 {
public:
    // The names of the printers (none when there are none).
    QStringList of_get_printer_list() const;
    // The user's default printer; "" after a message when there is none.
    QString of_get_default_printer() const;
    QString of_get_printer_driver(const QString& printer) const;
    QString of_get_printer_port(const QString& printer) const;
    // The printer set-up of the current printer; its outcome is not used.
    void of_print_dialog(int mode) const;
};

#define W_PRINTER_CONTROLS(X)                                             \
    X(QPushButton, cb_3, 1040, 1380, 360, 110, "打印", 2)                 \
    X(QPushButton, cb_advance, 30, 1380, 360, 110, "高级…", 5)            \
    X(QTabWidget, tab_print, 30, 30, 2180, 1310, "", 1)                  \
    X(QPushButton, cb_2, 1840, 1380, 360, 110, "取消", 4)                 \
    X(QPushButton, cb_1, 1440, 1380, 360, 110, "确定", 3)

#define W_PRINTER_PRINTER_PAGE(X)                                         \
    X(QCheckBox, cbx_collate, 1130, 860, 700, 80, "逐份打印", 9)           \
    X(QComboBox, ddlb_printername, 350, 100, 1200, 92, "", 1)             \
    X(QCheckBox, cbx_normal, 90, 900, 940, 80, "使用页码范围、奇偶页和份数", 6) \
    X(QLabel, st_5, 90, 800, 900, 70, "例如：1,3,5-12", 0)                \
    X(QLineEdit, sle_range, 450, 690, 550, 92, "", 5)                     \
    X(QRadioButton, rb_range, 90, 700, 350, 80, "页码范围：", 4)           \
    X(QRadioButton, rb_current, 90, 610, 400, 80, "当前页", 3)             \
    X(QRadioButton, rb_all, 90, 520, 400, 80, "全部", 2)                   \
    X(QLabel, p_l, 1600, 500, 240, 240, "", 0)                            \
    X(QLabel, st_device, 350, 210, 1700, 70, "", 0)                       \
    X(QRadioButton, rb_l, 1130, 640, 300, 80, "横向", 8)                   \
    X(QRadioButton, rb_t, 1130, 530, 300, 80, "纵向", 7)                   \
    X(QLabel, st_port, 350, 290, 1700, 70, "", 0)                         \
    X(QLabel, st_1, 90, 110, 250, 70, "名称：", 0)                         \
    X(QGroupBox, gb_1, 40, 30, 2080, 380, "打印机", 0)                     \
    X(QGroupBox, gb_2, 40, 440, 1000, 580, "页码范围", 0)                  \
    X(QLabel, st_4, 90, 210, 250, 70, "信息：", 0)                         \
    X(QLabel, p_t, 1600, 500, 240, 240, "", 0)                            \
    X(QGroupBox, gb_5, 1080, 440, 1040, 580, "方向", 0)

#define W_PRINTER_MARGINS_PAGE(X)                                         \
    X(QLineEdit, sle_left, 330, 140, 300, 92, "", 1)                      \
    X(QLineEdit, sle_top, 1110, 140, 300, 92, "", 2)                      \
    X(QLineEdit, sle_right, 330, 340, 300, 92, "", 3)                     \
    X(QLineEdit, sle_bottom, 1110, 340, 300, 92, "", 4)                   \
    X(QScrollBar, vsb_left, 630, 130, 60, 112, "", 0)                     \
    X(QScrollBar, vsb_top, 1410, 130, 60, 112, "", 0)                     \
    X(QScrollBar, vsb_right, 630, 330, 60, 112, "", 0)                    \
    X(QScrollBar, vsb_bottom, 1410, 330, 60, 112, "", 0)                  \
    X(QLabel, p_page, 1750, 120, 300, 400, "", 0)                         \
    X(QLabel, st_3, 120, 150, 200, 70, "左：", 0)                          \
    X(QLabel, st_9, 900, 150, 200, 70, "上：", 0)                          \
    X(QLabel, st_10, 120, 350, 200, 70, "右：", 0)                         \
    X(QLabel, st_11, 900, 350, 200, 70, "下：", 0)                         \
    X(QLabel, st_12, 120, 550, 1500, 70, "单位：厘米；箭头每按一下改变0.1厘米", 0) \
    X(QGroupBox, gb_4, 40, 30, 2080, 700, "页边距", 0)

#define W_PRINTER_PAPER_PAGE(X)                                           \
    X(QLabel, st_papersize, 1400, 300, 300, 70, "", 0)                    \
    X(QLabel, st_24, 1100, 680, 950, 140, "自定义纸张：宽1.27-41.91厘米，高1.27-231.19厘米", 0) \
    X(QLabel, st_23, 1100, 540, 300, 70, "高度：", 0)                      \
    X(QLabel, st_6, 1100, 840, 950, 70, "", 0)                            \
    X(QLineEdit, sle_paperinfo, 1400, 170, 650, 92, "", 0)                \
    X(QLabel, st_22, 1100, 420, 300, 70, "宽度：", 0)                      \
    X(QLabel, st_21, 1100, 300, 300, 70, "代码：", 0)                      \
    X(QLabel, st_20, 1100, 180, 300, 70, "名称：", 0)                      \
    X(QListWidget, lb_papersize, 90, 180, 900, 880, "", 1)                \
    X(QLabel, st_19, 90, 100, 400, 70, "纸张大小：", 0)                    \
    X(QScrollBar, vsb_paperwidth, 1800, 400, 60, 112, "", 0)              \
    X(QScrollBar, vsb_paperheight, 1800, 520, 60, 112, "", 0)             \
    X(QLineEdit, sle_paperheight, 1400, 530, 400, 92, "", 3)              \
    X(QLineEdit, sle_paperwidth, 1400, 410, 400, 92, "", 2)               \
    X(QGroupBox, gb_6, 40, 30, 2080, 1100, "纸张", 0)

#define W_PRINTER_OTHER_PAGE(X)                                           \
    X(QRadioButton, rb_printsingle, 820, 100, 400, 80, "奇数页", 2)        \
    X(QRadioButton, rb_printdouble, 1240, 100, 400, 80, "偶数页", 3)       \
    X(QRadioButton, rb_printall, 400, 100, 400, 80, "全部页", 1)           \
    X(QLabel, st_18, 90, 960, 1900, 70, "缩放比例同时是显示比例", 0)        \
    X(QLabel, st_17, 90, 880, 1900, 70, "打印到文件时生成 PDF 文件", 0)     \
    X(QLabel, st_16, 90, 710, 300, 70, "文件名：", 0)                      \
    X(QPushButton, cb_selectfile, 1720, 695, 300, 100, "浏览…", 8)         \
    X(QLineEdit, sle_printtofile, 400, 700, 1300, 92, "", 7)              \
    X(QCheckBox, cbx_printtofile, 90, 600, 500, 80, "打印到文件", 6)       \
    X(QLabel, st_15, 780, 430, 80, 70, "%", 0)                            \
    X(QLabel, st_14, 90, 430, 300, 70, "缩放比例：", 0)                    \
    X(QLabel, st_8, 90, 260, 300, 70, "份数：", 0)                         \
    X(QScrollBar, vsb_bile, 700, 410, 60, 112, "", 0)                     \
    X(QLineEdit, sle_bili, 400, 420, 300, 92, "", 5)                      \
    X(QLabel, st_7, 90, 110, 300, 70, "打印页：", 0)                       \
    X(QFrame, ln_1, 90, 210, 1980, 6, "", 0)                              \
    X(QFrame, ln_2, 90, 380, 1980, 6, "", 0)                              \
    X(QFrame, ln_3, 90, 550, 1980, 6, "", 0)                              \
    X(QFrame, ln_4, 90, 830, 1980, 6, "", 0)                              \
    X(QFrame, ln_5, 90, 1050, 1980, 6, "", 0)                             \
    X(QFrame, ln_6, 90, 1080, 1980, 6, "", 0)                             \
    X(QGroupBox, gb_3, 40, 30, 2080, 1100, "其他", 0)                      \
    X(QScrollBar, vsb_copies, 700, 240, 60, 112, "", 0)                   \
    X(QLineEdit, sle_copies, 400, 250, 300, 92, "1", 4)

class w_printer : public rt::Window {
    Q_OBJECT
public:
    w_printer();

    void open() override;
    Q_INVOKABLE void ue_postopen();
    // False only when the page range is empty while a range is chosen, or
    // the custom paper could not be set: the dialog then stays open.
    bool wf_apply_settings();
    // The paper list's selection: shows the paper of item index.
    void paperSelected(int index);

    uo_spooler_1 iuo_spooler;

private:
    QPointer<QObject> reportObject_;
    rt::DataCore* idw_report = nullptr;
    rt::DataCore* report() const { return reportObject_ ? idw_report : nullptr; }
    void showPrinter(const QString& name);

    KIT_CONTROL_MEMBERS(W_PRINTER_CONTROLS)
    QWidget* tabpage_printer = nullptr;
    QWidget* tabpage_page = nullptr;
    QWidget* tabpage_paper = nullptr;
    QWidget* tabpage_other = nullptr;
    KIT_CONTROL_MEMBERS(W_PRINTER_PRINTER_PAGE)
    KIT_CONTROL_MEMBERS(W_PRINTER_MARGINS_PAGE)
    KIT_CONTROL_MEMBERS(W_PRINTER_PAPER_PAGE)
    KIT_CONTROL_MEMBERS(W_PRINTER_OTHER_PAGE)
};

} // namespace printing
