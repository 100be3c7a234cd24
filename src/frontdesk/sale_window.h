#pragma once
// The counter sale: a member paying from the checked card, or a walk-in
// buyer paying cash. New line (cb_6) starts a header in dw_3 and appends a
// line to dw_1; a code typed or scanned on a line without goods, then
// Enter, takes the goods of that code; a double-click on a line, or Enter
// with no code, picks them in the lookup (w_find_cp); the totals go to sle_2,
// the change to sle_4; cb_1 checks out. A scan, wherever the cursor is
// but in the card number, sells its goods on a line of its own. The same window
// serves the entry-time counter sale under its own class name: each
// instance keeps its own sale.
#include "club/counter_sale.h"
#include "frontdesk/desk_lines.h"
#include "grid/kit/controls.h"
#include "grid/w_autosize_other.h"

#include <QPointer>

class QButtonGroup;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace grid {
class wfc_u_dw;
}
namespace ui {
class uo_sle;
}

namespace frontdesk {

class w_find_cp;

class SaleWindow : public grid::w_autosize_other {
    Q_OBJECT
public:
    SaleWindow(const QString& className, const QString& title);
    ~SaleWindow() override;

    void open() override;

    // Buyer kind and payment.
    Q_INVOKABLE void chooseMember(); // rb_4
    Q_INVOKABLE void chooseWalkIn(); // rb_3
    // cb_2 and Enter in sle_1, sle_2, sle_4: the number in sle_1 checked;
    // a card that passes prices the lines for itself at once.
    Q_INVOKABLE bool checkCard();
    Q_INVOKABLE void wf_new_sale();
    Q_INVOKABLE void wf_add_line();
    // Recomputes the current line's amounts from its quantity, price and discount.
    Q_INVOKABLE void wf_line_amount();
    Q_INVOKABLE void silentTotal(); // cb_3
    Q_INVOKABLE bool total();       // cb_7
    Q_INVOKABLE void deleteLine();  // cb_5
    // Enter in sle_3 (typedEnter), or sle_4 taking the focus.
    Q_INVOKABLE void showChange(bool typedEnter = true);
    // Double-click on dw_1 over an object ("column" kind when a column);
    // waits until the lookup closes.
    Q_INVOKABLE void pickGoods(long row, const QString& objectName);
    Q_INVOKABLE bool checkOut(); // cb_1

    // What the goods lookup reads of its opener and writes into it.
    bool memberBuyer() const;
    QString cardType() const;
    void takeGoods(const QString& code, const QString& name, rt::Money price, club::Discount discount);

    QString checkedCard() const { return is_card_no; }

    // Lines with goods not checked out: a close asks whether to check them
    // out first.
    bool hasUnsavedWork() override;
    bool saveUnsavedWork() override { return checkOut(); }
    QString unsavedWorkTitle() const override;
    QString unsavedWorkText() const override;
    QString unsavedWorkNaming() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
#define SALE_WINDOW_CONTROLS(X)                                   \
    X(grid::wfc_u_dw, dw_3, 60, 1780, 100, 60, "", 0)             \
    X(QPushButton, cb_3, 2400, 1780, 10, 10, "", 0)               \
    X(QRadioButton, rb_4, 100, 110, 260, 80, "会员", 1)           \
    X(QRadioButton, rb_3, 380, 110, 260, 80, "散客", 2)           \
    X(QPushButton, cb_1, 2700, 1420, 360, 110, "结帐", 13)        \
    X(QRadioButton, rb_2, 100, 300, 400, 80, "会员卡付款", 0)     \
    X(QRadioButton, rb_1, 520, 300, 230, 80, "现金", 0)           \
    X(QLabel, st_6, 1520, 1440, 200, 80, "找零：", 0)             \
    X(ui::uo_sle, sle_4, 1720, 1430, 480, 92, "", 12)             \
    X(ui::uo_sle, sle_3, 1010, 1430, 480, 92, "", 11)             \
    X(QLabel, st_5, 810, 1440, 200, 80, "实收：", 0)              \
    X(QLabel, st_4, 100, 1440, 200, 80, "应收：", 0)              \
    X(ui::uo_sle, sle_2, 300, 1430, 480, 92, "", 10)              \
    X(grid::wfc_u_dw, dw_2, 780, 240, 2300, 200, "", 0)           \
    X(QPushButton, cb_2, 2100, 100, 300, 100, "查卡", 4)          \
    X(QPushButton, cb_8, 2700, 1600, 360, 110, "关闭", 14)        \
    X(QPushButton, cb_7, 2280, 1420, 360, 110, "合计", 9)         \
    X(QPushButton, cb_6, 2700, 540, 360, 110, "新增", 5)          \
    X(QPushButton, cb_5, 2700, 680, 360, 110, "删除", 8)          \
    X(QLabel, p_1, 2700, 820, 360, 500, "", 0)                    \
    X(QLabel, st_3, 100, 1620, 1800, 80, "双击商品行选择商品", 0) \
    X(ui::uo_sle, sle_1, 1100, 100, 900, 92, "", 3)               \
    X(QLabel, st_1, 800, 110, 300, 80, "会员卡号：", 0)           \
    X(grid::wfc_u_dw, dw_1, 60, 540, 2600, 820, "", 6)            \
    X(QGroupBox, gb_2, 40, 20, 730, 220, "顾客类型", 0)           \
    X(QGroupBox, gb_1, 40, 230, 730, 200, "付款方式", 0)          \
    X(QGroupBox, gb_3, 40, 470, 3060, 900, "销售商品", 0)         \
    X(QGroupBox, gb_4, 40, 1370, 3060, 200, "结帐", 0)            \
    X(QFrame, r_1, 0, 0, 3140, 10, "", 0)
    KIT_CONTROL_MEMBERS(SALE_WINDOW_CONTROLS)

    club::SaleRequest request() const;
    // Shows the lines as q prices them: buyer, discount and amounts.
    void showPrices(const club::SaleRequest& q);
    bool linesReady();
    HeldLines heldLines() const;
    // An amount received the sale cannot take (no amount, a card's number,
    // below due; nothing typed when noneIsShort): refused with its box, true.
    bool receivedRefused(rt::Money due, bool typedEnter, bool noneIsShort);
    // Cash pays (a walk-in's sale), not the card: an amount received counts.
    bool cashPays() const;
    void emptySale();
    void retrieveMember(const QString& cardNo);
    // No card: the member grid's empty row, and a walk-in may buy.
    void forgetCard();
    bool lineHasGoods(long row) const;
    // The lookup for the current line, with typed as its search; waits
    // until it closes.
    bool openLookup(const QString& objectName, const QString& typed);
    // A member's sale needs the card number first.
    bool buyerKnown();
    // Enter on a line without goods: the goods whose code is the one typed
    // there, checked for stock; the lookup when none has it exactly (or
    // nothing was typed); a box when no goods code holds it.
    bool enterCode(long row);
    // Prices the lines for the buyer the window shows, on screen.
    void priceLines();
    // The cursor on the line's code, where the next scan sells the next goods.
    void toLineCode(long row);
    // A scan: one of its goods on a line of its own (the current line when
    // it holds none), or refused in words with no line left for it; false
    // while a sale paid is not yet emptied, when the scan must wait.
    bool sellScanned(const QString& code);

    QButtonGroup* buyer_ = nullptr;
    QButtonGroup* payment_ = nullptr;
    QString is_card_no;
    // The lines in the grid are paid and wait only for the receipt: the
    // check-out refuses them until the window empties.
    bool paid_ = false;
    // The code on the line was refused: the next key starts another.
    bool replaceCode_ = false;
    QPointer<w_find_cp> lookup_;
};

} // namespace frontdesk
