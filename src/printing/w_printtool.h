#pragma once
// The report layout tool: lays out any grid of the system as a printed
// report. dw_1 lists the report's columns with check marks, dw_2 is a copy
// of the report's presentation sharing its rows (the choice and the row
// numbers act on it), dw_3 the print layout built from dw_2 with grid lines,
// title, second line, frame and footer. The opener's grid is never changed.
#include "grid/kit/controls.h"
#include "grid/kit/str_printtool.h"
#include "runtime/window.h"

#include <QPointer>
#include <QStringList>
#include <map>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace rt {
class DataWindow;
}

namespace ui {
class uo_splitbar;
}

namespace printing {

using ui::uo_splitbar;

// Created in this order; the window's control list keeps it.
#define W_PRINTTOOL_CONTROLS(X)                                           \
    X(QPushButton, cb_9, 710, 1740, 280, 100, "增加序号", 4)              \
    X(QRadioButton, rb_2, 1530, 1880, 600, 72, "字段值", 0)               \
    X(QRadioButton, rb_1, 1530, 1790, 600, 72, "列标题", 0)               \
    X(QCheckBox, cbx_5, 2240, 1890, 400, 72, "预览标尺", 13)              \
    X(QPushButton, cb_8, 330, 1870, 340, 100, "页脚线预览", 7)            \
    X(QCheckBox, cbx_4, 3060, 1790, 400, 72, "不要边框", 12)              \
    X(QCheckBox, cbx_3, 2650, 1790, 400, 72, "不要列线", 11)              \
    X(QCheckBox, cbx_2, 2240, 1790, 400, 72, "不要行线", 10)              \
    X(QScrollBar, vsb_1, 3180, 1870, 60, 110, "", 0)                      \
    X(QLineEdit, em_1, 2910, 1880, 260, 88, "100", 15)                    \
    X(QCheckBox, cbx_1, 2650, 1890, 250, 72, "缩放", 14)                  \
    X(rt::DataWindow, dw_3, 935, 20, 2530, 1690, "", 0)                   \
    X(QPushButton, cb_7, 680, 1870, 300, 100, "打印设置", 8)              \
    X(QPushButton, cb_6, 990, 1870, 220, 100, "打印", 9)                  \
    X(QPushButton, cb_5, 1000, 1740, 260, 100, "另存为", 5)               \
    X(QPushButton, cb_4, 20, 1870, 300, 100, "打印预览", 6)               \
    X(QPushButton, cb_3, 480, 1740, 220, 100, "反选", 3)                  \
    X(QPushButton, cb_2, 250, 1740, 220, 100, "全不选", 2)                \
    X(QPushButton, cb_1, 20, 1740, 220, 100, "全选", 1)                   \
    X(QPushButton, cb_ok, 1000, 1740, 260, 100, "确定", 0)                \
    X(QPushButton, cb_cancel, 1220, 1870, 260, 100, "关闭", 16)           \
    X(QGroupBox, gb_1, 1490, 1725, 680, 270, "全选/全不选/反选作用于", 0) \
    X(QGroupBox, gb_2, 2200, 1725, 1280, 270, "表格线与预览", 0)          \
    X(uo_splitbar, st_spliter, 920, 20, 9, 1690, "", 0)                   \
    X(rt::DataWindow, dw_2, 935, 20, 2530, 1690, "", 0)                   \
    X(rt::DataWindow, dw_1, 20, 20, 900, 1690, "", 0)

class w_printtool : public rt::Window {
    Q_OBJECT
public:
    w_printtool();
    ~w_printtool() override;

    void open() override;
    void onClose() override;
    void onResize(int newWidth, int newHeight) override;

    // The window's functions.
    int wf_set_resize(std::optional<bool> on);
    void wf_center();
    void wf_load_columns();
    void wf_build_column_list();
    QString wf_type_name(rt::DataWindow* dw) const;
    void wf_row_number(int width);

    // The controls' clicked events; a command hands work on by calling one.
    Q_INVOKABLE void cb_ok_clicked();
    Q_INVOKABLE void cb_4_clicked();
    Q_INVOKABLE void cb_8_clicked();
    Q_INVOKABLE void cb_9_clicked();
    void dw_1_clicked(long row, const QString& objectName);
    void chooseAll(int how);     // cb_1 (1), cb_2 (0), cb_3 (-1: invert)
    void lineOptionClicked();    // cbx_2, cbx_3, cbx_4
    void previewClicked();       // cbx_5
    void zoomClicked();          // cbx_1
    void zoomStep(int delta);    // vsb_1 line-up (+1), line-down (-1)
    void zoomTyped();            // em_1 modified
    void printClicked();         // cb_6
    void printSettingsClicked(); // cb_7
    void saveAsClicked();        // cb_5

    // State the other commands read.
    int ii_layout_built = 0;
    std::optional<int> ii_title_underline, ii_subtitle_underline, ii_footer_underline, ii_footer_align;
    QString is_title, is_subtitle, is_footer, is_layout;
    QString is_notes; // printed under the rows
    QObject* resizeService() const { return inv_resize; }
    // What the last layout had to change to fit the paper ("" when it fits).
    QString fitNote() const;

    KIT_CONTROL_MEMBERS(W_PRINTTOOL_CONTROLS)

private:
    enum class Style { Grid, FooterBand };
    void buildLayout(Style style);
    rt::DataWindow* zoomTarget() const;
    void sendZoom(const QString& percentText);
    void setZoomText(const QString& text);
    void registerResize();
    // Fits a layout right units wide to the printable width (landscape, else
    // a print scale) and says so over the layout.
    void fitToPage(int right);
    void placeFitNote();
    // Takes a column (with its heading and totals) off the report and gives
    // it back; the columns right of a table's column close up over its room.
    void closeColumn(const QString& name);
    void openColumn(const QString& name);
    struct ClosedColumn {
        int shift = 0;
        QStringList moved, hidden;
    };
    std::map<QString, ClosedColumn> closed_;

    rt::DataWindow* idw_report = nullptr;
    QPointer<QObject> inv_resize;
    QLabel* st_fit = nullptr;
    bool zoomEdited_ = false;
};

} // namespace printing
