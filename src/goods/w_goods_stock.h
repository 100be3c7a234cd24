#pragma once
// Stock receipts and returns: the goods lists the operator books from, and
// the entry dialog that books one movement for the list's current goods.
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

private:
    grid::wfc_u_dw* listGrid() const;

    QString list_;
    bool receipt_;
    grid::wfc_u_dw* dw_1;
    QPushButton* cb_插入;
    QPushButton* cb_1;
    QRadioButton* rb_1;
    QRadioButton* rb_2;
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
