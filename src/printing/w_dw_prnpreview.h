#pragma once
// The simple print preview: a report given by its definition's name (read
// afresh from the database), as a DataWindow control (a copy of its rows) or
// as a DataStore (its definition read afresh), shown page by page with a
// zoom between 10 and 400 per cent, rulers, paging, print settings and print.
#include "grid/kit/controls.h"
#include "runtime/window.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace rt {
class DataWindow;
}

namespace printing {

#define W_DW_PRNPREVIEW_CONTROLS(X)                              \
    X(QLabel, st_page, 30, 40, 700, 70, "", 0)                   \
    X(QLabel, st_msg, 3200, 40, 300, 70, "", 0)                  \
    X(QLabel, st_3, 1440, 40, 260, 70, "显示比例：", 0)          \
    X(QScrollBar, vsb_scale, 1920, 20, 70, 100, "", 0)           \
    X(QPushButton, cb_print, 2590, 20, 280, 100, "打印", 6)      \
    X(QPushButton, cb_option, 2290, 20, 280, 100, "打印设置", 5) \
    X(QLabel, st_2, 1870, 40, 50, 70, "%", 0)                    \
    X(QPushButton, cb_rule, 2010, 20, 260, 100, "标尺", 4)       \
    X(QPushButton, cb_close, 2890, 20, 280, 100, "关闭", 7)      \
    X(QPushButton, cb_next, 1080, 20, 300, 100, "下一页", 2)     \
    X(QPushButton, cb_prior, 760, 20, 300, 100, "上一页", 1)     \
    X(QLineEdit, sle_scale, 1700, 24, 170, 92, "", 3)            \
    X(QLabel, st_edge, 0, 140, 3600, 2260, "", 0)                \
    X(rt::DataWindow, dw_print, 0, 140, 3600, 2260, "", 0)

class w_dw_prnpreview : public rt::Window {
    Q_OBJECT
public:
    w_dw_prnpreview();

    void open() override;
    void onResize(int newWidth, int newHeight) override;

    Q_INVOKABLE void ue_scale();
    Q_INVOKABLE void ue_setpage();

    // The arrows of the scale bar.
    void scaleUp();
    void scaleDown();
    int currentPage() const { return ii_current_page; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void stepScale(int step);
    void commitScale();
    void switchRulers();
    void printSettings();

    QString is_old_scale;
    int ii_current_page = 0;
    bool scaleEdited_ = false;
    QPointer<rt::Window> message_;

    KIT_CONTROL_MEMBERS(W_DW_PRNPREVIEW_CONTROLS)
};

} // namespace printing
