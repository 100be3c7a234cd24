#pragma once
// The consumption window: the member's card (sle_1, looked up by cb_1 or
// Enter), the member row dw_2 and the goods lines dw_1, entered by goods
// code and Enter (or Tab out of the code). cb_2 opens the payment, which
// settles and empties the window; cb_3 lists the card's consumption of the
// month, cb_print opens the receipt reprint, cb_delete drops the current
// line and cb_del clears. A scan, wherever the cursor is but in the card
// number, sells one of its goods on a line of its own.
#include "club/consumption.h"
#include "frontdesk/desk_lines.h"
#include "grid/kit/controls.h"
#include "runtime/window.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class uo_commandbutton;
}
namespace grid {
class wfc_u_dw;
}

namespace frontdesk {

class w_out : public rt::Window {
    Q_OBJECT
public:
    w_out();
    ~w_out() override;

    void open() override;
    void onResize(int newWidth, int newHeight) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    Q_INVOKABLE bool lookUpCard();                                 // cb_1, Enter in sle_1
    Q_INVOKABLE bool enterGoodsCode();                             // Enter in the bianhao of the current line
    Q_INVOKABLE void lineChanged(long row, const QString& column); // after an item change
    Q_INVOKABLE bool newLine();                                    // wf_new_line
    Q_INVOKABLE bool settle();                                     // cb_2
    Q_INVOKABLE void clear();                                      // cb_del
    Q_INVOKABLE void deleteLine();                                 // cb_delete
    Q_INVOKABLE bool monthList();                                  // cb_3
    Q_INVOKABLE bool pickGoods();                                  // the double-click on a line

    // Lines with goods typed but not checked out: a close asks whether to
    // check them out (the payment) first.
    bool hasUnsavedWork() override;
    bool saveUnsavedWork() override { return settle(); }
    QString unsavedWorkTitle() const override;
    QString unsavedWorkText() const override;
    QString unsavedWorkNaming() const override;

    // The consumption in progress, as the payment reads it.
    const club::CheckoutCard& card() const { return card_; }
    std::vector<club::ConsumptionLine> lines() const;
    rt::Money total() const;

private:
#define W_OUT_CONTROLS(X)                                                  \
    X(QLabel, st_title, 60, 20, 1500, 100, "会员消费", 0)                  \
    X(QLabel, st_1, 100, 190, 260, 80, "会员卡号：", 0)                    \
    X(QLineEdit, sle_1, 380, 180, 700, 92, "", 1)                          \
    X(ui::uo_commandbutton, cb_1, 1110, 175, 300, 104, "查询", 2)          \
    X(ui::uo_commandbutton, cb_3, 1440, 175, 360, 104, "当月消费", 3)      \
    X(grid::wfc_u_dw, dw_2, 60, 330, 2600, 220, "", 0)                     \
    X(grid::wfc_u_dw, dw_1, 60, 640, 2600, 1000, "", 4)                    \
    X(ui::uo_commandbutton, cb_2, 2720, 640, 330, 110, "结帐", 5)          \
    X(ui::uo_commandbutton, cb_delete, 2720, 790, 330, 110, "删除", 6)     \
    X(ui::uo_commandbutton, cb_del, 2720, 940, 330, 110, "清除", 7)        \
    X(ui::uo_commandbutton, cb_print, 2720, 1090, 330, 110, "补打小票", 8) \
    X(QGroupBox, gb_1, 40, 120, 3040, 460, "会员卡", 0)
    KIT_CONTROL_MEMBERS(W_OUT_CONTROLS)

    void message(const QString& text);
    void refuse(const QString& text, bool empty);
    void focusCardNumber();
    HeldLines heldLines() const;
    void computeLine(long row);
    bool lookUpLine(long row); // the goods of the line's code into the line
    bool sellScanned(const QString& code);
    club::CheckoutCard card_;
};

} // namespace frontdesk
