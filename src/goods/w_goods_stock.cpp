/*
 * Books goods receipts and returns through a list window and an entry dialog that know each other
 * only by window name. The list opens the dialog, and open() copies the code and name of the
 * list's current row into one new movement. save() checks that movement, hands it to
 * club::bookStock, closes the dialog and reads the list again. Receipt and return windows share
 * this code and differ in their constructor arguments. Those names must match on both sides, or
 * the dialog finds no list to prefill from or refresh.
 */
#include "goods/w_goods_stock.h"
#include "runtime/core/transaction.h"

#include "club/amounts.h"
#include "club/stock.h"
#include "grid/kit/definitions.h"
#include "grid/kit/forms.h"
#include "grid/wfc_u_dw.h"
#include "runtime/dialogs.h"
#include "runtime/units.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace goods {

// ---- lists -------------------------------------------------------------------

StockList::StockList(const QString& className, const QString& title, const QString& dialog, bool headings) :
    RecordListWindow(className, title, QStringLiteral("d_goods_stock_list"))
{
    entryWindow = dialog;
    exportHeadings = headings;
    // Goods are not edited or deleted from here; the remaining action is booking, through cb_1.
    cb_修改->hide();
    cb_删除->hide();
    cb_1->setText(QStringLiteral("登记"));
    // The dialog reads the list again after a booking; a dialog closed
    // without one leaves the list, its current row and its filter as they are.
    disconnect(cb_1, nullptr, this, nullptr);
    connect(cb_1, &QPushButton::clicked, this, [this] { openDialog(); });
    // Rows count from 1, so a double-click that hits no row opens nothing.
    dw_1->onDoubleClicked = [this](int, int, long row, const QString&) {
        if (row > 0) openDialog();
        return 0;
    };
}

void StockList::openDialog() { rt::openWindow(entryWindow); }

w_goods_basic_login::w_goods_basic_login() :
    StockList(QStringLiteral("w_goods_basic_login"), QStringLiteral("商品进货单"), QStringLiteral("w_goods_basic_login_add"),
              true)
{ }

w_goods_basic_out::w_goods_basic_out() :
    StockList(QStringLiteral("w_goods_basic_out"), QStringLiteral("商品退货单"), QStringLiteral("w_goods_basic_out_add"),
              false)
{ }

// ---- entry dialog --------------------------------------------------------------

StockEntryDialog::StockEntryDialog(const QString& className, const QString& title, const QString& list, bool receipt) :
    DialogFrame(className, title, receipt ? QStringLiteral("产品进货状态...") : QStringLiteral("产品退货状态"), 2000, 1300),
    list_(list), receipt_(receipt)
{
    // Closing books nothing and asks nothing.
    closeWithoutQuestion();
    kit::registerDefinitions();
    // The list behind this macro names dw_1, cb_1, cb_插入, rb_1 and rb_2, so it has to run before
    // the lines that use them.
    KIT_CREATE_CONTROLS(STOCK_ENTRY_DIALOG_CONTROLS);
    dw_1->SetDataObject(QStringLiteral("d_stock_movement"));
    kit::rejectWrongFormatsOf(dw_1);
    cb_3->hide();
    cb_2->hide();
    // The return dialog books returns only: it offers no receipt.
    rb_1->setVisible(receipt);
    (receipt ? rb_1 : rb_2)->setChecked(true);
    // Frames the grid: 40 to 1500 across and 250 to 1030 down encloses dw_1 (60 to 1460, 280 to
    // 980) and ends above the radio buttons at 1060.
    rt::place(gb_1, 40, 250, 1460, 780);
    finishFrame();

    connect(cb_1, &QPushButton::clicked, this, [this] { save(); });
    // Despite its name, cb_插入 carries the caption 关闭 in this dialog.
    connect(cb_插入, &QPushButton::clicked, this, [this] { closeWindow(); });
    // Qt emits clicked for the operator's click but not for setChecked(), so the setChecked()
    // calls inside both handlers do not call them again.
    connect(rb_1, &QRadioButton::clicked, this, [this] { chooseReceipt(); });
    connect(rb_2, &QRadioButton::clicked, this, [this] { chooseReturn(); });
}

// Looked up at each use instead of kept, because the list window can be closed while the dialog is
// open; null then.
grid::wfc_u_dw* StockEntryDialog::listGrid() const
{
    rt::Window* w = rt::findWindow(list_);
    return w ? w->findChild<grid::wfc_u_dw*>(QStringLiteral("dw_1")) : nullptr;
}

void StockEntryDialog::open()
{
    const long row = dw_1->InsertRow(0);
    dw_1->ScrollToRow(row);
    dw_1->SetColumn(QStringLiteral("shu"));
    dw_1->setFocus();
    dw_1->SetItem(row, QStringLiteral("riqi"), rt::serverToday());
    // Without an open list, or with no current row in it (an empty list), code and name are not
    // filled in; save() refuses a null bianhao.
    if (grid::wfc_u_dw* list = listGrid()) {
        const long current = list->GetRow();
        if (current >= 1 && current <= list->RowCount()) {
            dw_1->SetItem(row, QStringLiteral("bianhao"), list->GetItemString(current, QStringLiteral("商品编号")));
            dw_1->SetItem(row, QStringLiteral("name"), list->GetItemString(current, QStringLiteral("商品名称")));
        }
    }
    dw_1->SetItem(row, QStringLiteral("io"), receipt_ ? club::kReceipt : club::kReturn);
    // Taken after the prefilling, so that the offered day, goods and kind do not count as the
    // operator's work.
    offered_ = kit::gridContents(dw_1);
}

bool StockEntryDialog::hasUnsavedWork() { return dw_1->hasTypedText() || kit::gridContents(dw_1) != offered_; }

// Invokable by name, so the hidden rb_1 alone would not keep a receipt out of the return dialog;
// the receipt_ test does.
void StockEntryDialog::chooseReceipt()
{
    if (!receipt_) return;
    rb_1->setChecked(true);
    st_3->setText(QStringLiteral("产品进货状态"));
    dw_1->SetItem(dw_1->GetRow(), QStringLiteral("io"), club::kReceipt);
}

// Has no such guard: the receipt dialog can book a return as well.
void StockEntryDialog::chooseReturn()
{
    rb_2->setChecked(true);
    st_3->setText(QStringLiteral("产品退货状态"));
    dw_1->SetItem(dw_1->GetRow(), QStringLiteral("io"), club::kReturn);
}

// Each refusal answers false before the dialog closes, so the operator can correct the entry and
// save again.
bool StockEntryDialog::save()
{
    // Typed text must reach the row before the row is read; text the grid refuses ends the save
    // here.
    if (dw_1->AcceptText() != 1) return false;
    const long row = dw_1->GetRow();
    club::StockEntry e;
    // Null becomes 0, and text that is no number converts to 0 too, so the test below 1 catches
    // both along with negative quantities.
    e.quantity = dw_1->IsNull(row, QStringLiteral("shu")) ? 0 : dw_1->GetItem(row, QStringLiteral("shu")).toLongLong();
    if (e.quantity < 1) {
        rt::MessageBox(windowTitle(), QStringLiteral("请填写进退货数量 ..."));
        return false;
    }
    if (!club::inStockRange(e.quantity)) {
        rt::MessageBox(windowTitle(), club::typedQuantityRefusal(dw_1->GetItemString(row, QStringLiteral("shu"))));
        return false;
    }
    if (dw_1->IsNull(row, QStringLiteral("bianhao"))) {
        rt::MessageBox(windowTitle(), QStringLiteral("该产品没编号，请修改 ..."));
        return false;
    }
    e.day = dw_1->GetItemDate(row, QStringLiteral("riqi"));
    e.code = dw_1->GetItemString(row, QStringLiteral("bianhao"));
    e.name = dw_1->GetItemString(row, QStringLiteral("name"));
    // The saved kind decides the direction of the stock change.
    e.io = dw_1->GetItemString(row, QStringLiteral("io"));
    const club::StockResult r = club::bookStock(e);
    if (r.outcome == club::StockBooking::UnknownGoods) {
        rt::MessageBox(windowTitle(),
                       QStringLiteral("商品资料中没有编号为") + e.code + QStringLiteral("的商品，请修改 ..."));
        return false;
    }
    if (r.outcome == club::StockBooking::OutOfRange) {
        rt::MessageBox(windowTitle(), club::kStockOutOfRange);
        return false;
    }
    // Catches the outcomes not named above, so the code below runs for a booked movement alone.
    if (r.outcome != club::StockBooking::Booked) {
        rt::MessageBox(windowTitle(), QStringLiteral("数据保存失败！\r\n") + r.error, rt::Icon::StopSign);
        return false;
    }
    // Found before closing: after closeWindow() the code works with the locals list and e and no
    // longer needs the dialog's members.
    grid::wfc_u_dw* list = listGrid();
    offered_ = kit::gridContents(dw_1); // booked: nothing left to ask about
    closeWindow();
    if (list) {
        kit::retrieveGrid(list);
        // Back on the goods just booked.
        for (long i = 1; i <= list->RowCount(); ++i)
            if (list->GetItemString(i, QStringLiteral("商品编号")) == e.code) {
                // Matched by code because a row number from before the retrieval may now hold
                // other goods. If the code is not in the list, the row stays where the retrieval
                // left it.
                list->SetRow(i);
                list->ScrollToRow(i);
                break;
            }
    }
    return true;
}

w_goods_basic_login_add::w_goods_basic_login_add() :
    StockEntryDialog(QStringLiteral("w_goods_basic_login_add"), QStringLiteral("商品进货"),
                     QStringLiteral("w_goods_basic_login"), true)
{ }

w_goods_basic_out_add::w_goods_basic_out_add() :
    StockEntryDialog(QStringLiteral("w_goods_basic_out_add"), QStringLiteral("商品退货"),
                     QStringLiteral("w_goods_basic_out"), false)
{ }

} // namespace goods
