#include "reports/report_base.h"
#include "grid/kit/controls.h"
#include "grid/kit/typed_fields.h"
#include "runtime/focus.h"

#include "grid/kit/definitions.h"
#include "grid/kit/forms.h"
#include "grid/kit/str_printtool.h"
#include "grid/report_notes.h"
#include "grid/uo_date_sec.h"
#include "grid/wfc_u_dw.h"
#include "runtime/core/globals.h"
#include "runtime/core/transaction.h"
#include "runtime/core/unit_of_work.h"
#include "runtime/dialogs.h"
#include "runtime/dw/expr.h"
#include "runtime/queued_calls.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace reports {

std::function<void(const kit::str_printtool&)>& reportLayoutTool()
{
    static std::function<void(const kit::str_printtool&)> tool = [](const kit::str_printtool& p) { kit::openPrintTool(p); };
    return tool;
}

void printReport(grid::wfc_u_dw* dw, const QString& title, const QString& notes, const QString& period)
{
    if (dw->RowCount() < 1) {
        rt::MessageBox(QStringLiteral("提示"), QStringLiteral("无打印数据"));
        return;
    }
    QString& second = rt::app().report_second_line;
    const QString kept = second;
    if (!period.isEmpty()) second = period;
    kit::str_printtool p = kit::reportPrintTool(dw, title);
    second = kept;
    p.notes = notes;
    reportLayoutTool()(p);
}

// ---- one period ------------------------------------------------------------

PeriodReport::PeriodReport(const PeriodReportSettings& settings) : w_diglog(settings.className), s_(settings)
{
    kit::registerDefinitions();
    setWindowTitle(s_.title);
    st_3->setText(s_.title);
    dw_1->SetDataObject(s_.resultObject);
    KIT_CREATE_CONTROLS(REPORTS_PERIOD_REPORT_CONTROLS);
    dw_print->hide();
}

void PeriodReport::query()
{
    QDateTime start, end;
    if (!of_get_period(start, end)) return;
    retrieveReport({start, end});
}

void PeriodReport::print() { printReport(dw_1, s_.title, notes(), periodLine()); }

// ---- the picker ------------------------------------------------------------

ItemPicker::ItemPicker(QLineEdit* edit, grid::wfc_u_dw* list, QPushButton* button, const QString& column, Rules rules) :
    QObject(edit), edit_(edit), list_(list), column_(column), rules_(rules)
{
    list_->hide();
    edit_->installEventFilter(this);
    // The button takes the focus when clicked, as the edit's own leaving
    // expects: leaving the edit hides its list, so a click always ends with
    // the list the other way round from how it stood with the edit left.
    button->setFocusPolicy(Qt::ClickFocus);
    connect(button, &QPushButton::clicked, this, [this] {
        if (list_->isVisible())
            hideList();
        else
            showList();
    });
    // A read's keys move nothing in the list: a code no name begins with
    // never makes the first row the one taken.
    kit::whenTyped(edit_, [this] { typeAhead(); });
    connect(edit_, &QLineEdit::returnPressed, this, [this] {
        // A card number read whole stands as read: no row of the list is
        // taken for it.
        if (kit::holdsRead(edit_)) {
            if (goodsByCode_) takeGoodsOfCode();
            hideList();
            return;
        }
        // Enter is a list key of the report on one item; in the two-list
        // reports it only confirms a change.
        if (rules_.keys || modified_) takeCurrent();
    });
    list_->onClicked = [this](int, int, long row, const QString&) {
        if (row < 1 || row > list_->RowCount()) return 0;
        mark(row);
        edit_->setText(list_->GetItemString(row, column_));
        modified_ = false;
        hideList();
        return 0;
    };
}

void ItemPicker::takeGoodsOfCode()
{
    rt::UnitOfWork unit;
    rt::Row goods;
    if (unit.transaction().selectInto(QStringLiteral("SELECT 商品名称 FROM goods WHERE 商品编号 = ?"), {edit_->text()},
                                      goods)
        != 0)
        return;
    const QString name = goods.str(0);
    for (long row = 1; row <= list_->RowCount(); ++row)
        if (list_->GetItemString(row, column_) == name) {
            mark(row);
            edit_->setText(name);
            modified_ = false;
            return;
        }
}

void ItemPicker::fill(bool selectFirst)
{
    if (kit::retrieveGrid(list_) > 0 && selectFirst) mark(1);
}

void ItemPicker::showList()
{
    list_->raise();
    list_->show();
}

void ItemPicker::hideList() { list_->hide(); }

int ItemPicker::byteLength(const QString& text)
{
    int n = 0;
    for (const QChar c : text) n += c.unicode() < 0x80 ? 1 : (c.isLowSurrogate() ? 0 : 2);
    return n;
}

void ItemPicker::mark(long row)
{
    list_->SelectRow(0, false);
    list_->ScrollToRow(row);
    list_->SetRow(row);
    list_->SelectRow(row, true);
}

void ItemPicker::typeAhead()
{
    modified_ = true;
    list_->SelectRow(0, false);
    const QString typed = edit_->text();
    if (byteLength(typed) == 1) showList();
    // The typed text is compared here, as text: it never becomes part of an
    // expression, so quotes and operators in it are only characters. A null
    // value begins with nothing, not even the empty text.
    const long rows = list_->RowCount();
    for (long row = 1; row <= rows; ++row) {
        const QVariant v = list_->GetItem(row, column_);
        if (!v.isNull() && v.toString().startsWith(typed)) {
            mark(row);
            return;
        }
    }
    if (rules_.noMatchGoesToFirst && rows > 0) {
        list_->ScrollToRow(1);
        list_->SetRow(1);
    }
}

void ItemPicker::takeCurrent()
{
    modified_ = false;
    if (rules_.emptyTakesNothing && edit_->text().isEmpty()) return;
    const long row = list_->GetRow();
    // An empty list has no current value: the text stays as typed.
    if (row >= 1 && row <= list_->RowCount()) edit_->setText(list_->GetItemString(row, column_));
    hideList();
}

bool ItemPicker::focusInList() const
{
    QWidget* to = QApplication::focusWidget();
    return to && (to == list_ || list_->isAncestorOf(to));
}

bool ItemPicker::eventFilter(QObject* watched, QEvent* event)
{
    // Esc closes an open list, choosing nothing, and leaves the window open.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && list_->isVisible()) {
        if (watched == list_) edit_->setFocus();
        hideList();
        return true;
    }
    if (watched != edit_) return false;
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        // The window coming back or going away, or the edit's own menu, is
        // not the operator moving into or out of the edit: the list stays.
        const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
        if (why == Qt::ActiveWindowFocusReason || why == Qt::PopupFocusReason) break;
        if (event->type() == QEvent::FocusIn) {
            // Typing replaces the whole text; the press of a click into the
            // edit places the cursor after the focus came, so it is chosen
            // again once the press is done.
            edit_->selectAll();
            if (why == Qt::MouseFocusReason) rt::callLater(edit_, [e = edit_] { e->selectAll(); });
            showList();
            break;
        }
        // Leaving after a change takes the current row first. A click into
        // the list leaves it open, for the click to choose its own row.
        if (focusInList()) {
            if (modified_) {
                const bool shown = list_->isVisible();
                takeCurrent();
                list_->setVisible(shown);
            }
        } else {
            if (modified_) takeCurrent();
            hideList();
        }
        break;
    }
    case QEvent::KeyPress: {
        if (!rules_.keys) break;
        const long row = list_->GetRow(), rows = list_->RowCount();
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_PageDown: list_->ScrollNextPage(); return true;
        case Qt::Key_PageUp: list_->ScrollPriorPage(); return true;
        case Qt::Key_Down:
            if (rows > 0) mark(qMin(row + 1, rows));
            return true;
        case Qt::Key_Up:
            if (rows > 0) mark(qMax(row - 1, 1L));
            return true;
        default: break;
        }
        break;
    }
    default: break;
    }
    return false;
}

// ---- a period and one item ---------------------------------------------------

PickerReport::PickerReport(const PickerReportSettings& settings) : w_diglog(settings.className), s_(settings)
{
    kit::registerDefinitions();
    if (s_.heading.isEmpty()) s_.heading = s_.title;
    if (s_.printTitle.isEmpty()) s_.printTitle = s_.title;
    setWindowTitle(s_.title);
    st_3->setText(s_.heading);
    dw_1->SetDataObject(s_.resultObject);
    KIT_CREATE_CONTROLS(REPORTS_PICKER_REPORT_CONTROLS);
    dw_2->SetDataObject(s_.listObject);
    dw_print->hide();
    picker_ = new ItemPicker(sle_1, dw_2, pb_1, s_.column, ItemPicker::kOneItem);
    // A card's number may be read into the condition; a name may not, but
    // a goods code scanned for its goods' name may.
    if (s_.column == QStringLiteral("会员卡号")) kit::declareFields(this, {{sle_1, kit::FieldKind::CardText}});
    if (s_.scansGoods) {
        kit::declareFields(this, {{sle_1, kit::FieldKind::Code, nullptr, s_.column}});
        picker_->pickGoodsByCode();
    }
    // Moving into the period closes the list.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && uo_1->isAncestorOf(now)) picker_->hideList();
    });
    rt::setTabOrder({uo_1, sle_1, dw_1});
}

void PickerReport::open()
{
    w_diglog::open();
    picker_->fill(true);
}

void PickerReport::query()
{
    picker_->hideList();
    const QString text = sle_1->text();
    if (text.trimmed().isEmpty()) {
        // Back into the edit with its list, also when the focus never left.
        kit::refuse(sle_1, {QStringLiteral("提示"), s_.prompt});
        picker_->showList();
        return;
    }
    QDateTime start, end;
    if (!of_get_period(start, end)) return;
    const QString item = s_.allMeansEvery && text == QStringLiteral("全部") ? QStringLiteral("%%") : text;
    using A = PickerReportSettings::Args;
    switch (s_.args) {
    case A::PeriodThenItem: retrieveReport({start, end, item}); break;
    case A::ItemThenPeriod: retrieveReport({item, start, end}); break;
    case A::ItemOnly: retrieveReport({item}); break;
    }
}

void PickerReport::print()
{
    picker_->hideList();
    printReport(dw_1, s_.printTitle, notes(), periodLine());
}

// ---- two pickers -------------------------------------------------------------

TwoPickerReport::TwoPickerReport(const QString& className, const QString& title, const QString& resultObject,
                                 const QString& firstList, const QString& firstColumn, const QString& secondList,
                                 const QString& secondColumn) :
    w_diglog(className)
{
    kit::registerDefinitions();
    setWindowTitle(title);
    st_3->setText(title);
    // The buttons carry this form's names.
    uo_cb_1->setObjectName(QStringLiteral("cb_1"));
    uo_cb_2->setObjectName(QStringLiteral("cb_2"));
    uo_cb_3->setObjectName(QStringLiteral("cb_3"));
    dw_1->SetDataObject(resultObject);
    KIT_CREATE_CONTROLS(REPORTS_TWO_PICKER_REPORT_CONTROLS);
    dw_3->SetDataObject(firstList);
    dw_2->SetDataObject(secondList);
    dw_print->hide();
    first_ = new ItemPicker(sle_收银员, dw_3, pb_2, firstColumn, ItemPicker::kTwoLists);
    second_ = new ItemPicker(sle_商品类别, dw_2, pb_1, secondColumn, ItemPicker::kTwoLists);
    rt::setTabOrder({uo_1, sle_收银员, sle_商品类别, dw_1});
}

void TwoPickerReport::open()
{
    w_diglog::open();
    second_->fill(false);
    first_->fill(false);
}

void TwoPickerReport::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
        const long rows = dw_1->RowCount();
        if (rows < 1) return;
        const long row = qBound(1L, dw_1->GetRow() + (key == Qt::Key_Down ? 1 : -1), rows);
        dw_1->ScrollToRow(row);
        dw_1->SelectRow(0, false);
        dw_1->SelectRow(row, true);
        dw_1->SetRow(row);
        return;
    }
    // Enter on a command button acts as its click, then moves on; the list
    // buttons are not among them.
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        if (QWidget* b = QApplication::focusWidget(); b == uo_cb_1 || b == uo_cb_2 || b == uo_cb_3)
            static_cast<QPushButton*>(b)->click();
    w_diglog::keyPressEvent(e);
}

// ---- the sales summary ---------------------------------------------------------

w_xshz_sp::w_xshz_sp() :
    TwoPickerReport(QStringLiteral("w_xshz_sp"), QStringLiteral("销售汇总"), QStringLiteral("d_xshz_sp"),
                    QStringLiteral("d_xshz_cashiers"), QStringLiteral("员工代码_姓名"), QStringLiteral("d_xshz_categories"),
                    QStringLiteral("类别代码_名称"))
{
    sle_收银员->setPlaceholderText(QStringLiteral("收银员"));
    sle_商品类别->setPlaceholderText(QStringLiteral("商品类别"));
    dw_print->SetDataObject(QStringLiteral("d_xshz_sp_print"));
    dw_print->Modify(QStringLiteral("DataWindow.Print.DocumentName=") + rt::dw::quoteLiteral(QStringLiteral("销售汇总")));
}

void w_xshz_sp::open()
{
    TwoPickerReport::open();
    sle_收银员->clear();
}

void w_xshz_sp::splitCodeName(const QString& text, QString& code, QString& name)
{
    const qsizetype bar = text.indexOf(QLatin1Char('|'));
    code = bar < 0 ? text : text.left(bar);
    name = bar < 0 ? text : text.mid(bar + 1);
}

void w_xshz_sp::query()
{
    // The period is kept only once it has passed, so a print shows the
    // period of the rows on screen.
    QDateTime start, end;
    if (!of_get_period(start, end)) return;
    QString cashierCode, categoryCode, cashierName, categoryName;
    splitCodeName(sle_收银员->text(), cashierCode, cashierName);
    splitCodeName(sle_商品类别->text(), categoryCode, categoryName);
    const QVariant none(QMetaType::fromType<QString>());
    const QVariant cashier = sle_收银员->text().isEmpty() ? none : QVariant(cashierCode);
    const QVariant category = sle_商品类别->text().isEmpty() ? none : QVariant(categoryCode);
    start_ = start;
    end_ = end;
    cashierName_ = cashierName;
    categoryName_ = categoryName;
    retrieveReport({start, end, category, cashier});
}

void w_xshz_sp::print()
{
    if (dw_1->RowCount() < 1) {
        rt::MessageBox(QStringLiteral("提示"), QStringLiteral("无打印数据"));
        return;
    }
    const auto text = [this](const char* object, const QString& value) {
        dw_print->Modify(QString::fromUtf8(object) + QStringLiteral(".Text=") + rt::dw::quoteLiteral(value));
    };
    const QString fmt = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    text("t_开始时间", start_.toString(fmt));
    text("t_终止时间", end_.toString(fmt));
    text("t_销售员", cashierName_);
    text("t_商品类别", categoryName_);
    dw_print->ShareDataOff();
    dw_1->ShareData(*dw_print);
    grid::setPrintNotes(*dw_print, notes());
    kit::printGrid(dw_print, QStringLiteral("销售汇总"));
}

// ---- stock receipts and returns -------------------------------------------------

w_goods_basic_login_out_search::w_goods_basic_login_out_search() :
    TwoPickerReport(QStringLiteral("w_goods_basic_login_out_search"), QStringLiteral("销售商品进退货查询"),
                    QStringLiteral("d_goods_login_out_search"), QStringLiteral("d_stock_movement_kinds"),
                    QStringLiteral("进退货"), QStringLiteral("d_stock_goods_names"), QStringLiteral("商品名称"))
{
    sle_收银员->setPlaceholderText(QStringLiteral("进退货"));
    sle_商品类别->setPlaceholderText(QStringLiteral("商品名称"));
}

void w_goods_basic_login_out_search::query()
{
    QDateTime start, end;
    if (!of_get_period(start, end)) return;
    // "全部", or a picker left empty, is every value.
    const auto arg = [](const QString& t) { return t.isEmpty() || t == QStringLiteral("全部") ? QStringLiteral("%%") : t; };
    const QString kind = arg(sle_收银员->text());
    showKindColumns(kind);
    retrieveReport({kind, start, end, arg(sle_商品类别->text())});
}

void w_goods_basic_login_out_search::showKindColumns(const QString& kind)
{
    // Receipts add to the stock and returns take from it: each kind listed
    // has its own column and total, and the stock's change stands only where
    // both kinds are listed.
    const bool every = kind == QStringLiteral("%%");
    const std::pair<QString, bool> columns[] = {{QStringLiteral("进货数量"), every || kind == QStringLiteral("进货")},
                                                {QStringLiteral("退货数量"), every || kind == QStringLiteral("退货")},
                                                {QStringLiteral("库存变化"), every}};
    for (const auto& [name, on] : columns)
        for (const QString& object : {name, name + QStringLiteral("_t"), QStringLiteral("total_") + name})
            dw_1->Modify(QStringLiteral("%1.visible=%2").arg(object).arg(on ? 1 : 0));
}

void w_goods_basic_login_out_search::print()
{
    printReport(dw_1, QStringLiteral("销售商品进退货查询"), notes(), periodLine());
}

} // namespace reports
