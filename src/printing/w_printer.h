#pragma once
// The printer and paper settings of one report: the printer with its
// driver and port, page range, collation and orientation; the margins in
// centimetres; the paper, standard, the printer's own or custom; odd or
// even pages, copies, scale and printing to a file. Applies them to the
// report, and prints it.
#include "grid/kit/controls.h"
#include "printing/print_pages.h"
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

namespace rt {
class DataCore;
}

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

#define W_PRINTER_CONTROLS(X)                                  \
    X(QPushButton, cb_3, 780, 1380, 360, 110, "打印", 2)       \
    X(QPushButton, cb_advance, 30, 1380, 360, 110, "高级…", 5) \
    X(QTabWidget, tab_print, 30, 30, 1940, 1310, "", 1)        \
    X(QPushButton, cb_2, 1580, 1380, 360, 110, "取消", 4)      \
    X(QPushButton, cb_1, 1180, 1380, 360, 110, "确定", 3)

#define W_PRINTER_PRINTER_PAGE(X)                                               \
    PRINTING_RANGE_AND_ORIENTATION(X)                                           \
    X(QCheckBox, cbx_collate, 1030, 800, 700, 80, "逐份打印", 9)                \
    X(QComboBox, ddlb_printername, 350, 100, 1200, 92, "", 1)                   \
    X(QCheckBox, cbx_normal, 90, 900, 840, 80, "使用页码范围、奇偶页和份数", 8) \
    X(QLabel, st_device, 350, 210, 1500, 70, "", 0)                             \
    X(QLabel, st_port, 350, 290, 1500, 70, "", 0)                               \
    X(QLabel, st_1, 90, 110, 250, 70, "名称：", 0)                              \
    X(QGroupBox, gb_1, 40, 30, 1840, 380, "打印机", 0)                          \
    X(QLabel, st_4, 90, 210, 250, 70, "信息：", 0)

#define W_PRINTER_PAPER_PAGE(X)                                                                \
    X(QLabel, st_papersize, 1200, 300, 300, 70, "", 0)                                         \
    X(QLabel, st_24, 950, 680, 880, 140, "自定义纸张：宽1.27-41.91厘米，高1.27-231.19厘米", 0) \
    X(QLabel, st_23, 950, 540, 250, 70, "高度：", 0)                                           \
    X(QLabel, st_6, 950, 840, 880, 70, "", 0)                                                  \
    X(QLineEdit, sle_paperinfo, 1200, 170, 630, 92, "", 0)                                     \
    X(QLabel, st_22, 950, 420, 250, 70, "宽度：", 0)                                           \
    X(QLabel, st_21, 950, 300, 250, 70, "代码：", 0)                                           \
    X(QLabel, st_20, 950, 180, 250, 70, "名称：", 0)                                           \
    X(QListWidget, lb_papersize, 90, 180, 800, 880, "", 1)                                     \
    X(QLabel, st_19, 90, 100, 400, 70, "纸张大小：", 0)                                        \
    X(QScrollBar, vsb_paperwidth, 1600, 400, 60, 112, "", 0)                                   \
    X(QScrollBar, vsb_paperheight, 1600, 520, 60, 112, "", 0)                                  \
    X(QLineEdit, sle_paperheight, 1200, 530, 400, 92, "", 3)                                   \
    X(QLineEdit, sle_paperwidth, 1200, 410, 400, 92, "", 2)                                    \
    X(QGroupBox, gb_6, 40, 30, 1840, 1100, "纸张", 0)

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
    KIT_CONTROL_MEMBERS(PRINTING_MARGINS_PAGE)
    KIT_CONTROL_MEMBERS(W_PRINTER_PAPER_PAGE)
    KIT_CONTROL_MEMBERS(PRINTING_OTHER_PAGE)
};

} // namespace printing
