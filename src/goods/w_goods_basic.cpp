/*
 * Runs three goods windows: the catalogue grid, the dialog that adds one item to it, and the grid
 * of goods redeemed for points. Each save goes the same way: take in the typed text, check the
 * values of the changed rows, check that codes and names are unique, then write. The first two
 * windows share the table description, the texts and goodsValuesAdmissible(). The dialog has the
 * catalogue read its list again on closing, and the redeemable goods have a table and rules of
 * their own.
 */
#include "goods/w_goods_basic.h"

#include "grid/kit/typed_fields.h"

#include "club/amounts.h"
#include "club/discount.h"
#include "club/redemption.h"
#include "grid/kit/code_name_save.h"
#include "grid/kit/definitions.h"
#include "grid/kit/forms.h"
#include "grid/kit/setting_columns.h"
#include "grid/wfc_u_dw.h"
#include "runtime/dialogs.h"
#include "runtime/core/transaction.h"
#include "runtime/units.h"
#include "runtime/core/unit_of_work.h"

#include <QPushButton>

namespace goods {

namespace {

// Table, key, code column and name column, in that order. The key tells a row's own stored copy
// from the others when duplicates are looked for.
const kit::CodeNameTable kGoods{QStringLiteral("goods"), QStringLiteral("id"), QStringLiteral("商品编号"),
                                QStringLiteral("商品名称")};

// The add dialog borrows the two texts about duplicates from here but words empty fields itself.
const kit::CodeNameTexts kGoodsTexts{QStringLiteral("商品编号不能为空，请填写<商品编号>再保存!....."),
                                     QStringLiteral("商品名称不能为空，请填写<Is_商品名称>再保存!....."),
                                     QStringLiteral("<商品编号 >数据重复，请重新输入!....."),
                                     QStringLiteral("请不要输入相同的商品名称!....."),
                                     QStringLiteral("提醒!"),
                                     QStringLiteral("数据保存失败！\r\n有可能是输入的记录重复，请检查")};

// The goods' discount, a percent as every discount the desks take.
const std::vector<kit::SettingColumn> kDiscountColumn{{QStringLiteral("折扣"), QStringLiteral("折扣(%)"), club::kPercent}};

// Values a club could never mean are refused before the save, with a box
// naming what the row holds: a negative price, a stock beyond its range, a
// discount outside (0, 100].
bool goodsValuesAdmissible(grid::wfc_u_dw* dw)
{
    // A result above 0 is the row that was refused, so no further box is shown here.
    if (kit::refuseChangedSettings(dw, kDiscountColumn) > 0) return false;
    for (long row = 1; row <= dw->RowCount(); ++row) {
        // Rows untouched since the read are passed over, so an old value out of range does not
        // block the saving of other rows.
        if (dw->GetItemStatus(row, QString()) == rt::ItemStatus::NotModified) continue;
        // No price and a price of 0 both pass; -0.01 is refused.
        if (!dw->IsNull(row, QStringLiteral("预售价")) && dw->GetItemDecimal(row, QStringLiteral("预售价")).isNegative()) {
            kit::refuse(
                dw, row, QStringLiteral("预售价"),
                {QStringLiteral("提示"),
                 QStringLiteral("预售价“%1”不能为负，请重新输入").arg(dw->GetItemString(row, QStringLiteral("预售价")))});
            return false;
        }
        // An empty stock passes unchecked, since there is no count to hold against the range.
        if (!dw->IsNull(row, QStringLiteral("商品数量"))
            && !club::inStockRange(dw->GetItem(row, QStringLiteral("商品数量")).toLongLong())) {
            kit::refuse(
                dw, row, QStringLiteral("商品数量"),
                {QStringLiteral("提示"), club::typedQuantityRefusal(dw->GetItemString(row, QStringLiteral("商品数量")))});
            return false;
        }
    }
    return true;
}

// The list's cb_1 turned into the in-window button cb_插入; the edit button
// gives its place to the window's cb_保存.
void takeOverButtons(QPushButton* cb_1, QPushButton* cb_修改, QPushButton* cb_删除)
{
    // The object name changes but the member does not: the code goes on using cb_1, while a lookup
    // by name finds cb_插入.
    cb_1->setObjectName(QStringLiteral("cb_插入"));
    cb_1->setText(QStringLiteral("添加"));
    // Hidden and not deleted, so the member pointer stays valid for code that still uses it.
    cb_修改->hide();
    // Called after the window's own controls are created, which would otherwise lie above this
    // older button wherever they overlap.
    cb_删除->raise();
}

} // namespace

// ---- catalogue -------------------------------------------------------------

w_goods_basic::w_goods_basic() :
    RecordListWindow(QStringLiteral("w_goods_basic"), QStringLiteral("商品资料"), QStringLiteral("d_goods_list"))
{
    entryWindow = QStringLiteral("w_goods_basic_add");
    // Closing drops unsaved edits unasked.
    closeWithoutQuestion();
    exportHeadings = false;
    KIT_CREATE_CONTROLS(W_GOODS_BASIC_CONTROLS);
    kit::declareFields(this, {{dw_1, kit::FieldKind::Code, "商品编号"}});
    takeOverButtons(cb_1, cb_修改, cb_删除);
    kit::enterActsAsTab(dw_1, [] { return 8; });
    // The same column rule serves here and in goodsValuesAdmissible(), so a discount accepted
    // while typed is not judged by another measure at the save.
    kit::refuseSettingsTyped(dw_1, kDiscountColumn);
    connect(cb_保存, &QPushButton::clicked, this, [this] { save(); });
}

bool w_goods_basic::hasUnsavedWork() { return kit::gridHasChanges(dw_1); }

bool w_goods_basic::save()
{
    // The order matters: typed text must be in the row before the values are checked, and the
    // values must hold before the database is asked. A step that fails ends the chain, so the
    // operator deals with one problem at a time.
    return dw_1->AcceptText() == 1 && goodsValuesAdmissible(dw_1) && kit::saveCodesAndNames(dw_1, kGoods, kGoodsTexts);
}

// ---- add dialog --------------------------------------------------------------

w_goods_basic_add::w_goods_basic_add() :
    DialogFrame(QStringLiteral("w_goods_basic_add"), QStringLiteral("商品资料添加"), QStringLiteral("商品基本资料添加"),
                2000, 1500)
{
    // Closing drops the row not saved unasked.
    closeWithoutQuestion();
    kit::registerDefinitions();
    KIT_CREATE_CONTROLS(W_GOODS_BASIC_ADD_CONTROLS);
    dw_1->SetDataObject(QStringLiteral("d_goods_entry"));
    kit::declareFields(this, {{dw_1, kit::FieldKind::Code, "商品编号"}});
    dw_1->setRecordIdColumn(QStringLiteral("id"));
    kit::rejectWrongFormatsOf(dw_1);
    kit::refuseSettingsTyped(dw_1, kDiscountColumn);
    cb_3->hide();
    cb_2->hide();
    // The frame's group box is moved to surround this dialog's own fields.
    rt::place(gb_1, 40, 250, 1460, 1180);
    finishFrame();
    connect(cb_1, &QPushButton::clicked, this, [this] { save(); });
    // In this dialog cb_插入 closes the window and cb_1 saves, unlike the two grids, where the
    // button of that name adds.
    connect(cb_插入, &QPushButton::clicked, this, [this] { closeWindow(); });
}

void w_goods_basic_add::prepareRow()
{
    // Row 0 appends at the end and the new row's number comes back, which the next calls need.
    const long row = dw_1->InsertRow(0);
    dw_1->ScrollToRow(row);
    dw_1->SetColumn(QStringLiteral("商品编号"));
    dw_1->SetItem(row, QStringLiteral("商品数量"), 0);
    // Taken last, with the quantity of 0 already in place, so that a row just offered does not
    // count as unsaved work.
    offered_ = kit::gridContents(dw_1);
}

// Text still being typed has not reached the grid's contents, so it is asked for separately.
bool w_goods_basic_add::hasUnsavedWork() { return dw_1->hasTypedText() || kit::gridContents(dw_1) != offered_; }

void w_goods_basic_add::open()
{
    // The category is one of the category table's, read afresh each time.
    if (rt::DataCore* categories = dw_1->GetChild(QStringLiteral("商品类别"))) {
        // The drop-down list is a store of its own and needs its own transaction and retrieval.
        // With editing off, the category is picked from the list and not typed.
        categories->SetTransObject(rt::sqlca());
        kit::retrieveGrid(categories);
        dw_1->Modify(QStringLiteral("商品类别.dddw.allowedit=no"));
    }
    prepareRow();
    dw_1->setFocus();
}

bool w_goods_basic_add::save()
{
    // Typed text that the grid does not accept ends the save here, before the older value in the
    // row could be taken for it.
    if (dw_1->AcceptText() != 1) return false;
    const long row = dw_1->GetRow();
    if (dw_1->GetItemString(row, QStringLiteral("商品编号")).isEmpty()) {
        kit::refuse(dw_1, row, QStringLiteral("商品编号"),
                    {QStringLiteral("提示"), QStringLiteral("商品编号不能为空，请填写<商品编号>再登记!.....")});
        return false;
    }
    if (dw_1->GetItemString(row, QStringLiteral("商品名称")).isEmpty()) {
        kit::refuse(dw_1, row, QStringLiteral("商品名称"),
                    {QStringLiteral("提示"), QStringLiteral("商品名称不能为空，请填写<商品名称>再登记!.....")});
        return false;
    }
    if (!goodsValuesAdmissible(dw_1)) return false;
    // Codes and names stay unique as the catalogue's save keeps them.
    const kit::CodeNameProblem p = kit::checkCodesAndNames(*dw_1, kGoods);
    // The two empty cases were refused above, under this dialog's own texts, which leaves the
    // duplicates to handle here.
    if (p.check == kit::CodeNameCheck::CodeTaken || p.check == kit::CodeNameCheck::NameTaken) {
        const bool code = p.check == kit::CodeNameCheck::CodeTaken;
        kit::refuse(dw_1, p.row, code ? QStringLiteral("商品编号") : QStringLiteral("商品名称"),
                    {QStringLiteral("提示"), code ? kGoodsTexts.codeTaken : kGoodsTexts.nameTaken});
        return false;
    }
    // A second unit, opened after the check has ended its own, holds just the write.
    rt::UnitOfWork unit;
    if (dw_1->Update() != 1 || unit.commit() != 0) {
        // The row stays in the dialog with what was typed, so the operator can correct it and save
        // again.
        unit.rollback();
        rt::MessageBox(QStringLiteral("数据"), QStringLiteral("数据保存失败！"));
        return false;
    }
    rt::MessageBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    // The dialog stays open for the next item: the saved row is dropped and a fresh one offered.
    // prepareRow() also renews offered_, without which the empty row would pass for unsaved work.
    dw_1->Reset();
    prepareRow();
    return true;
}

void w_goods_basic_add::onClose()
{
    // The catalogue may not be open, so both the window and its grid are looked up by name and
    // each is tested. The list is read again even when nothing was added.
    if (rt::Window* list = rt::findWindow(QStringLiteral("w_goods_basic")))
        if (auto* grid = list->findChild<grid::wfc_u_dw*>(QStringLiteral("dw_1"))) kit::retrieveGrid(grid);
}

// ---- redeemable goods ----------------------------------------------------------

w_goods_basic_duihuan::w_goods_basic_duihuan() :
    RecordListWindow(QStringLiteral("w_goods_basic_duihuan"), QStringLiteral("兑换商品设置"),
                     QStringLiteral("d_redeemable_goods"))
{
    // Closing drops unsaved rows unasked.
    closeWithoutQuestion();
    exportHeadings = false;
    KIT_CREATE_CONTROLS(W_GOODS_BASIC_DUIHUAN_CONTROLS);
    kit::declareFields(this, {{dw_1, kit::FieldKind::Code, "bianhao"}});
    takeOverButtons(cb_1, cb_修改, cb_删除);
    // cb_插入 adds a row in the grid here instead of opening an entry window.
    disconnect(cb_1, nullptr, this, nullptr);
    // Connected after the disconnect, which drops every connection from cb_1 to this window. The
    // other way round, this one would be lost as well.
    connect(cb_1, &QPushButton::clicked, this, [this] { insertRow(); });
    dw_1->setRecordIdColumn(QStringLiteral("id"));
    // Points are kept to the hundredth, as a card's; a stock is a count.
    kit::refuseSettingsTyped(
        dw_1,
        {{QStringLiteral("points_needed"), QStringLiteral("所需积分"), club::NumberRule{2, 1, club::kMaxFen}},
         {QStringLiteral("stock"), QStringLiteral("库存数量"), club::NumberRule{0, 0, club::kStockMax}}});
    // The save button belongs to this window's own controls, so the disconnect above does not
    // touch it.
    connect(cb_保存, &QPushButton::clicked, this, [this] { save(); });
}

void w_goods_basic_duihuan::insertRow()
{
    // The row goes to the end of the grid, and the cursor is set in its code column so that typing
    // can begin at once.
    const long row = dw_1->InsertRow(0);
    dw_1->ScrollToRow(row);
    dw_1->SetColumn(QStringLiteral("bianhao"));
    dw_1->setFocus();
    // Entered from the start, so an empty row is refused at the save rather
    // than left out; its id is claimed when it is written.
    dw_1->SetItemNull(row, QStringLiteral("id"));
}

bool w_goods_basic_duihuan::hasUnsavedWork() { return kit::gridHasChanges(dw_1); }

bool w_goods_basic_duihuan::save()
{
    // Built on the first save and kept for later ones. The columns here are bianhao and name, so
    // the catalogue's table description would not fit.
    static const kit::CodeNameTable table{QStringLiteral("redeemable_goods"), QStringLiteral("id"),
                                          QStringLiteral("bianhao"), QStringLiteral("name")};
    static const kit::CodeNameTexts texts{QStringLiteral("编号不能为空，请填写<编号>再保存!....."),
                                          QStringLiteral("名称不能为空，请填写<名称>再保存!....."),
                                          QStringLiteral("<编号 >数据重复，请重新输入!....."),
                                          QStringLiteral("请不要输入相同的名称!....."),
                                          QString(),
                                          QString()};
    if (dw_1->AcceptText() != 1) return false;
    for (long row = 1; row <= dw_1->RowCount(); ++row) {
        // Missing points are handed to the rule as no value and not as 0, so the two stay
        // distinct. As in the catalogue, rows not changed since the read are not judged again.
        if (dw_1->GetItemStatus(row, QString()) == rt::ItemStatus::NotModified) continue;
        // An item that needs no points would be given away.
        if (!club::pointsNeededAllowed(dw_1->IsNull(row, QStringLiteral("points_needed"))
                                           ? std::nullopt
                                           : std::optional(dw_1->GetItemDecimal(row, QStringLiteral("points_needed"))))) {
            kit::refuse(dw_1, row, QStringLiteral("points_needed"), {QStringLiteral("提示"), club::kPointsNeededRefusal});
            return false;
        }
        // The stock redemptions lower is filled here: a count, never negative.
        if (dw_1->IsNull(row, QStringLiteral("stock"))) continue;
        const qint64 stock = dw_1->GetItem(row, QStringLiteral("stock")).toLongLong();
        // The sign is tested apart from the range, because the catalogue leaves the matter to
        // inStockRange() alone and a goods return there may take the stock below zero. A
        // redeemable stock of -1 is refused here whatever the range says, while 0 passes the sign
        // test.
        if (stock < 0 || !club::inStockRange(stock)) {
            kit::refuse(
                dw_1, row, QStringLiteral("stock"),
                {QStringLiteral("提示"), club::typedQuantityRefusal(dw_1->GetItemString(row, QStringLiteral("stock")))});
            return false;
        }
    }
    // The duplicates come last because they need the database. A save with no changes passes the
    // loop above and is left to this call.
    return kit::saveCodesAndNames(dw_1, table, texts);
}

} // namespace goods
