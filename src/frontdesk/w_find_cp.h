#pragma once
// The goods lookup of a counter sale: the goods list (dw_1), searched by
// code (rb_1) or name (rb_2) for the text in sle_1 (cb_1 or Enter; the
// lookup opens there, searching at once for a code typed on the sale's line); a
// double-click on goods in stock, or Enter on the highlighted row, writes
// them into the current line of the sale window that opened the lookup and
// closes it. A code read while the list has the keyboard goes into sle_1
// as a new search. Opened by name without a sale window, it closes
// with the chosen goods code as its answer.
#include "grid/kit/controls.h"
#include "grid/w_autosize_other.h"

#include <QPointer>

class QGroupBox;
class QLineEdit;
class QRadioButton;

namespace grid {
class wfc_u_dw;
}
namespace ui {
class uo_commandbutton;
}

namespace frontdesk {

class SaleWindow;

class w_find_cp : public grid::w_autosize_other {
    Q_OBJECT
public:
    explicit w_find_cp(SaleWindow* opener = nullptr);
    ~w_find_cp() override;

    void open() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    Q_INVOKABLE void search(); // cb_1
    // A double-click on row over the object (a column's name when on one);
    // true when the goods went into the opener's line.
    Q_INVOKABLE bool choose(long row, const QString& objectName);

private:
#define W_FIND_CP_CONTROLS(X)                                    \
    X(grid::wfc_u_dw, dw_1, 40, 260, 2000, 1100, "", 4)          \
    X(ui::uo_commandbutton, cb_1, 1700, 90, 300, 100, "查找", 3) \
    X(QLineEdit, sle_1, 1000, 95, 650, 92, "", 2)                \
    X(QRadioButton, rb_2, 500, 100, 400, 80, "按商品名称", 1)    \
    X(QRadioButton, rb_1, 80, 100, 400, 80, "按商品编号", 0)     \
    X(QGroupBox, gb_1, 40, 20, 2000, 220, "商品查找", 0)
    KIT_CONTROL_MEMBERS(W_FIND_CP_CONTROLS)

    // Held weakly: the sale window may be gone when a choice is made.
    QPointer<SaleWindow> opener_;
    const bool servesSale_;
};

} // namespace frontdesk
