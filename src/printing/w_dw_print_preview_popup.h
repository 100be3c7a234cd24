#pragma once
// The popup print preview of a grid, and its receipt twin: a copy of the
// caller's grid shown page by page, with zoom, rulers, paging, page range
// and copies, printer set-up and print. The caller's grid is never changed.
#include "grid/kit/controls.h"
#include "runtime/window.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace rt {
class DataCore;
class DataWindow;
} // namespace rt

namespace printing {

#define W_DW_PRINT_PREVIEW_POPUP_CONTROLS(X)                       \
    X(rt::DataWindow, dw_print, 9, 20, 3000, 2000, "", 0)          \
    X(QLabel, st_scale, 3045, 20, 400, 70, "显示比例：", 0)        \
    X(QCheckBox, cbx_rule, 3045, 470, 400, 80, "显示标尺", 4)      \
    X(QLabel, st_1, 3045, 580, 130, 80, "页：", 0)                 \
    X(QLineEdit, em_page, 3179, 570, 266, 92, "", 0)               \
    X(QLabel, st_font, 3045, 210, 400, 70, "打印比例：", 0)        \
    X(QComboBox, ddlb_pre, 3045, 95, 400, 92, "", 1)               \
    X(QPushButton, cb_font_1, 3054, 380, 150, 80, "－", 0)         \
    X(QPushButton, cb_font_2, 3286, 380, 150, 80, "＋", 0)         \
    X(QLineEdit, em_font, 3045, 285, 400, 92, "", 2)               \
    X(QPushButton, cb_first, 3045, 690, 400, 100, "首页", 5)       \
    X(QPushButton, cb_prior, 3045, 810, 400, 100, "上页", 6)       \
    X(QPushButton, cb_next, 3045, 930, 400, 100, "下页", 7)        \
    X(QPushButton, cb_last, 3045, 1050, 400, 100, "末页", 8)       \
    X(QPushButton, cb_option, 3045, 1210, 400, 100, "选项", 9)     \
    X(QPushButton, cb_printer, 3045, 1330, 400, 100, "打印机", 10) \
    X(QPushButton, cb_print, 3045, 1450, 400, 100, "打印", 11)     \
    X(QPushButton, cb_exit, 3045, 1570, 400, 100, "关闭", 12)

class w_dw_print_preview_popup : public rt::Window {
    Q_OBJECT
public:
    // receipt: the receipt preview (its own title and page text, prints on
    // the receipt printer, no Escape and no mouse zoom or drag).
    explicit w_dw_print_preview_popup(bool receipt = false);

    void open() override;
    void onResize(int newWidth, int newHeight) override;

    Q_INVOKABLE void ue_set_page();
    // A zoom as text: "smooth" or "user" (100), a line feed and a percentage,
    // or a ratio "n:d".
    Q_INVOKABLE void ue_zoom(const QString& text);

    // The zoom factor the mouse works with (1.0 = 100 %).
    double zoomFactor() const { return idb_zoom; }
    // The mouse modes, all three switched off by a right press.
    void setMouseModes(bool drag, bool zoomIn, bool zoomOut);
    bool dragMode() const { return ib_drag_mode; }

    // The mouse on the previewed page, in the page's layout units.
    void leftPress(int x, int y);
    void mouseMove(int x, int y);
    void pageClicked();
    void rightPress();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void applyPreviewZoom();
    void applyContentZoom();
    void stepContentZoom(int step);
    void chooseRangeAndCopies();
    void setUpPrinter();
    void printCopy();
    void connectPreview();

    const bool receipt_;
    QPointer<QObject> idw_source;
    int ii_page_count = 0;
    int ii_range_type = 1;
    QString is_page_range;
    int ii_copies = 1;
    double idb_zoom = 1.0;
    bool ib_zoom_in = false;
    bool ib_zoom_out = false;
    bool ib_drag_mode = true;
    bool ib_dragging = false;
    int il_drag_x = 0;
    int il_drag_y = 0;
    int il_last_y = 0;
    int il_hscroll_pos = 0;
    int il_vscroll_pos = 0;
    bool fontEdited_ = false;
    bool zoomEdited_ = false;

    KIT_CONTROL_MEMBERS(W_DW_PRINT_PREVIEW_POPUP_CONTROLS)
};

} // namespace printing
