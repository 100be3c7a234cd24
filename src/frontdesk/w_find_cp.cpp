#include "frontdesk/w_find_cp.h"
#include "grid/kit/controls.h"

#include "grid/kit/typed_fields.h"
#include "grid/kit/scan_reader.h"

#include "club/counter_sale.h"
#include "club/desk_refusals.h"
#include "frontdesk/sale_window.h"
#include "grid/kit/definitions.h"
#include "grid/kit/forms.h"
#include "grid/wfc_u_dw.h"
#include "runtime/dialogs.h"
#include "runtime/object.h"
#include "ui/uo_commandbutton.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace frontdesk {

w_find_cp::w_find_cp(SaleWindow* opener) :
    grid::w_autosize_other(QStringLiteral("w_find_cp"), rt::WindowType::Response), opener_(opener),
    servesSale_(opener != nullptr)
{
    setWindowTitle(QStringLiteral("商品查找"));
    setUnitsSize(2080, 1400);
    kit::registerDefinitions();
    KIT_CREATE_CONTROLS(W_FIND_CP_CONTROLS);
    gb_1->lower();
    rb_1->setChecked(true);
    dw_1->SetDataObject(QStringLiteral("d_sale_goods_pick"));
    kit::declareFields(this, {{sle_1, kit::FieldKind::Code, nullptr, QStringLiteral("查找")}});
    connect(cb_1, &QPushButton::clicked, this, [this] { search(); });
    connect(sle_1, &QLineEdit::returnPressed, this, [this] { search(); });
    dw_1->onDoubleClicked = [this](int, int, long row, const QString& object) {
        choose(row, object);
        return 0;
    };
    // Enter in the list takes the highlighted goods; Esc (in keyPressEvent)
    // leaves without a choice.
    dw_1->onProcessEnter = [this] {
        const long row = dw_1->GetRow();
        if (row >= 1 && dw_1->IsSelected(row)) choose(row, QStringLiteral("商品编号"));
        return 1;
    };
    dw_1->onRowFocusChanged = [this](long row) {
        dw_1->SelectRow(0, false);
        if (row >= 1) dw_1->SelectRow(row, true);
    };
    if (QWidget* view = dw_1->focusProxy()) view->installEventFilter(this);
}

bool w_find_cp::eventFilter(QObject* watched, QEvent* event)
{
    // The list takes no text: a code read while it has the keyboard is a new
    // search, never lost, and its Enter never picks the highlighted row.
    if (event->type() == QEvent::KeyPress && watched == dw_1->focusProxy()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (kit::isCodeKey(key)) {
            sle_1->clear();
            sle_1->setFocus();
            sle_1->insert(key->text());
            return true;
        }
    }
    return grid::w_autosize_other::eventFilter(watched, event);
}

w_find_cp::~w_find_cp() = default;

void w_find_cp::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & ~Qt::KeypadModifier)) {
        closeWindow();
        return;
    }
    grid::w_autosize_other::keyPressEvent(event);
}

void w_find_cp::open()
{
    const QString typed = rt::open_parameter().stringParm;
    grid::w_autosize_other::open();
    kit::retrieveGrid(dw_1);
    dw_1->Modify(QStringLiteral("DataWindow.ReadOnly=Yes"));
    // The operator types the code or name first; a code typed on the sale's
    // line that no goods has exactly is searched for at once.
    sle_1->setText(typed);
    sle_1->setFocus();
    if (!typed.isEmpty()) search();
}

void w_find_cp::search()
{
    QString column;
    // A scanned code is a code whatever the operator chose to search by.
    if (rb_1->isChecked() || kit::holdsRead(sle_1))
        column = QStringLiteral("商品编号");
    else if (rb_2->isChecked())
        column = QStringLiteral("商品名称");
    else
        return;
    const QString typed = sle_1->text();
    if (typed.isEmpty()) {
        kit::refuse(sle_1, {windowTitle(), club::kNoGoodsMatch});
        return;
    }
    kit::filterGrid(dw_1, column, typed);
    // The list has no other order than the code's.
    dw_1->SetSort(QStringLiteral("商品编号 A"));
    dw_1->Sort();
    dw_1->setFocus();
    dw_1->SelectRow(0, false);
    dw_1->SelectRow(1, true);
}

bool w_find_cp::choose(long row, const QString& objectName)
{
    if (servesSale_ && !opener_) {
        closeWindow();
        return false;
    }
    const bool member = !opener_ || opener_->memberBuyer();
    if (dw_1->columnNumber(objectName) == 0 || dw_1->RowCount() < 1 || row < 1) return false;
    if (!dw_1->IsNull(row, QStringLiteral("商品数量")) && dw_1->GetItemNumber(row, QStringLiteral("商品数量")) < 1) {
        rt::MessageBox(windowTitle(), member ? club::kMemberOutOfStock : club::kWalkInOutOfStock);
        return false;
    }
    // The goods keep their discount in 1/10000 of the price.
    // Opened by name (the consumption window): the chosen code is the answer.
    if (!servesSale_) {
        closeWithReturn(dw_1->GetItemString(row, QStringLiteral("商品编号")));
        return true;
    }
    const club::Discount goods = club::goodsDiscount(dw_1->GetItemDecimal(row, QStringLiteral("折扣")).fen());
    const club::Discount discount = club::lineDiscount(
        goods, member && goods.isFull() ? club::cardTypeDiscount(opener_->cardType()) : std::nullopt, member);
    const QString code = dw_1->GetItemString(row, QStringLiteral("商品编号"));
    const QString name = dw_1->GetItemString(row, QStringLiteral("商品名称"));
    const rt::Money price = dw_1->GetItemDecimal(row, QStringLiteral("预售价"));
    QPointer<SaleWindow> opener = opener_;
    closeWindow();
    if (opener) opener->takeGoods(code, name, price, discount);
    return true;
}

} // namespace frontdesk
