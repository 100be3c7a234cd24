#pragma once
// Stock receipts and returns: the goods lists the operator books from, and
// the entry dialog that books one movement for the list's current goods.
#include "grid/kit/controls.h"
#include "grid/kit/dialog_frame.h"
#include "grid/kit/record_list_window.h"

class QRadioButton;

namespace goods {

// The goods to book for; cb_1 or a double-click on a row opens the entry
// dialog, which reads the list again after its booking.
class StockList : public kit::RecordListWindow {
    Q_OBJECT
public:
    StockList(const QString& className, const QString& title, const QString& dialog, bool headings);
    Q_INVOKABLE void openDialog();
};

class w_goods_basic_login : public StockList {
    Q_OBJECT
public:
    w_goods_basic_login();
};

class w_goods_basic_out : public StockList {
    Q_OBJECT
public:
    w_goods_basic_out();
};

#define STOCK_ENTRY_DIALOG_CONTROLS(X)                      \
    X(QPushButton, cb_插入, 1580, 580, 340, 110, "关闭", 1) \
    X(QPushButton, cb_1, 1580, 400, 340, 110, "保存", 2)    \
    X(QRadioButton, rb_2, 420, 1060, 300, 90, "退货", 3)    \
    X(QRadioButton, rb_1, 80, 1060, 300, 90, "进货", 4)     \
    X(grid::wfc_u_dw, dw_1, 60, 280, 1400, 700, "", 5)

// One movement of the list's current goods: the quantity typed, the kind
// chosen with rb_1 (receipt, only in the receipt dialog) and rb_2 (return).
class StockEntryDialog : public kit::DialogFrame {
    Q_OBJECT
public:
    StockEntryDialog(const QString& className, const QString& title, const QString& list, bool receipt);
    void open() override;
    Q_INVOKABLE bool save();
    Q_INVOKABLE void chooseReceipt();
    Q_INVOKABLE void chooseReturn();
    // The movement changed from the one offered; Yes to the close question
    // books it as cb_1 does.
    bool hasUnsavedWork() override;
    bool saveUnsavedWork() override { return save(); }

private:
    grid::wfc_u_dw* listGrid() const;

    QString list_;
    QString offered_;
    bool receipt_;
    KIT_CONTROL_MEMBERS(STOCK_ENTRY_DIALOG_CONTROLS)
};

class w_goods_basic_login_add : public StockEntryDialog {
    Q_OBJECT
public:
    w_goods_basic_login_add();
};

class w_goods_basic_out_add : public StockEntryDialog {
    Q_OBJECT
public:
    w_goods_basic_out_add();
};

} // namespace goods
