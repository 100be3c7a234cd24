/*
 * Runs two sales summaries over a chosen period, one general and one for a single goods item. A
 * query retrieves into dw_1, and printing copies the rows shown there into a hidden print grid, so
 * paper and screen match without a second retrieve. The period and goods name are remembered at
 * query time, because the input fields may have changed before printing. The goods window derives
 * from the general one, adds an edit with a drop-down goods list, and joins in through the extra
 * retrieve argument and the setPrintHeading hook.
 */
#include "frontdesk/sale_summaries.h"
#include "grid/kit/controls.h"
#include "grid/kit/typed_fields.h"
#include "runtime/focus.h"

#include "runtime/object.h"

#include "club/desk_refusals.h"
#include "grid/kit/definitions.h"
#include "grid/kit/forms.h"
#include "grid/report_notes.h"
#include "grid/uo_date_sec.h"
#include "grid/wfc_u_dw.h"
#include "runtime/dialogs.h"
#include "runtime/dw/expr.h"
#include "runtime/queued_calls.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace frontdesk {

namespace {
const QString kGoodsColumn = QStringLiteral("商品条码_名称");

QString periodText(const QDateTime& dt) { return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

// The text is quoted before it joins the Modify string, since a goods name holding a quote mark
// could otherwise break the expression.
void setHeading(grid::wfc_u_dw* dw, const QString& object, const QString& text)
{
    dw->Modify(object + QStringLiteral(".text=") + rt::dw::quoteLiteral(text));
}

// Every print of the summaries goes through here.
// Prints at once through the print entry of the printing module.
void printSummary(grid::wfc_u_dw* dw)
{
    // Called by name through the class registry, so this code needs no header of the printing
    // module.
    rt::classes().call(QStringLiteral("sys_print_report"), {QVariant::fromValue<QObject*>(dw)});
}
} // namespace

w_xshz_yyr::w_xshz_yyr() :
    w_xshz_yyr(QStringLiteral("w_xshz_yyr"), QStringLiteral("销售汇总统计"), QStringLiteral("d_sale_period"),
               QStringLiteral("d_sale_period_print"))
{ }

w_xshz_yyr::w_xshz_yyr(const QString& className, const QString& title, const QString& resultObject,
                       const QString& printObject) :
    grid::w_diglog(className)
{
    kit::registerDefinitions();
    setWindowTitle(title);
    st_3->setText(title);
    dw_1->SetDataObject(resultObject);
    // Parented to the window, which therefore deletes it.
    dw_print = new grid::wfc_u_dw(this);
    dw_print->setObjectName(QStringLiteral("dw_print"));
    dw_print->SetDataObject(printObject);
    // A PDF of the summary is named by its title, not by the grid.
    dw_print->Modify(QStringLiteral("DataWindow.Print.DocumentName=") + rt::dw::quoteLiteral(title));
    dw_print->hide();
}

bool w_xshz_yyr::retrieveSummary(const QDateTime& start, const QDateTime& end, const QVariantList& more)
{
    // Remembered for the headings of print(). The extra arguments follow the two dates, so the
    // goods code arrives third.
    idt_start = start;
    idt_end = end;
    return retrieveReport(QVariantList{start, end} + more);
}

void w_xshz_yyr::query()
{
    QDateTime start, end;
    // Without a valid period, the rows shown and the remembered period both stay as they were.
    if (!of_get_period(start, end)) return;
    retrieveSummary(start, end);
}

void w_xshz_yyr::print()
{
    if (dw_1->RowCount() < 1) {
        rt::MessageBox(QStringLiteral("提示"), club::kNothingToPrint);
        return;
    }
    // Drops the rows of an earlier print, which would otherwise come out again ahead of the new
    // ones.
    dw_print->Reset();
    setHeading(dw_print, QStringLiteral("t_终止时间"), periodText(idt_end));
    setHeading(dw_print, QStringLiteral("t_开始时间"), periodText(idt_start));
    setPrintHeading();
    // Cells are matched by column name, so the print object needs a column of the same name for
    // each one in the result object.
    QStringList columns;
    std::vector<bool> money;
    for (int c = 1; c <= dw_1->columnCount(); ++c) {
        columns << dw_1->columnName(c);
        money.push_back(dw_1->Describe(columns.last() + QStringLiteral(".coltype")).startsWith(QLatin1String("money")));
    }
    for (long row = 1; row <= dw_1->RowCount(); ++row) {
        const long to = dw_print->InsertRow(0);
        for (int c = 0; c < columns.size(); ++c) {
            // A null is not copied; the cell keeps what the inserted row gave it.
            if (dw_1->IsNull(row, columns[c])) continue;
            if (money[size_t(c)])
                dw_print->SetItem(to, columns[c], dw_1->GetItemDecimal(row, columns[c]));
            else
                dw_print->SetItem(to, columns[c], dw_1->GetItem(row, columns[c]));
        }
    }
    grid::setPrintNotes(*dw_print, notes());
    printSummary(dw_print);
}

// ---- one goods item ---------------------------------------------------------

w_xshz_sp_date::w_xshz_sp_date() :
    w_xshz_yyr(QStringLiteral("w_xshz_sp_date"), QStringLiteral("单品销售汇总统计"), QStringLiteral("d_sale_goods_period"),
               QStringLiteral("d_sale_goods_period_print"))
{
    KIT_CREATE_CONTROLS(W_XSHZ_SP_DATE_CONTROLS);
    dw_2->SetDataObject(QStringLiteral("d_sale_goods_names"));
    // The goods are typed or scanned by their code.
    kit::declareFields(this, {{sle_1, kit::FieldKind::Code, nullptr, QStringLiteral("商品编号")}});
    dw_2->hide();
    rt::setTabOrder({uo_1, sle_1});
    // Sends the edit's focus and key events through eventFilter below, which opens and closes the
    // list and moves in it.
    sle_1->installEventFilter(this);
    connect(uo_1->ddlb_section, &QComboBox::currentTextChanged, dw_2, &QWidget::hide);

    connect(pb_1, &QPushButton::clicked, this, [this] { dw_2->setVisible(!dw_2->isVisible()); });
    // textEdited fires for the user's typing but not for setText, so putting a chosen goods into
    // the edit does not start another search.
    connect(sle_1, &QLineEdit::textEdited, this, [this](const QString& t) { typeAhead(t); });
    connect(sle_1, &QLineEdit::returnPressed, this, [this] { takeCurrent(); });
    dw_2->onClicked = [this](int, int, long row, const QString&) {
        if (row < 1) return 0;
        // Row 0 stands for all rows: the old highlight is cleared first, so one row stays marked.
        dw_2->SelectRow(0, false);
        dw_2->SelectRow(row, true);
        dw_2->SetRow(row);
        sle_1->setText(dw_2->GetItemString(row, kGoodsColumn));
        dw_2->hide();
        return 0;
    };
}

// Starts on the first goods, so that the arrow keys and Enter have a current row to work from.
void w_xshz_sp_date::open()
{
    w_xshz_yyr::open();
    kit::retrieveGrid(dw_2);
    dw_2->SelectRow(0, false);
    if (dw_2->RowCount() >= 1) {
        dw_2->SelectRow(1, true);
        dw_2->SetRow(1);
    }
}

bool w_xshz_sp_date::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == sle_1 && event->type() == QEvent::FocusIn) {
        // With everything selected, the next code typed or scanned replaces the old text.
        sle_1->selectAll();
        dw_2->show();
        dw_2->raise();
    } else if (watched == sle_1 && event->type() == QEvent::FocusOut) {
        // Leaving the edit closes the list, unless the focus went into it
        // (a click on a goods takes it there).
        rt::callLater(dw_2, [this] {
            // Asked only in the deferred call, when the focus has reached its new widget.
            QWidget* f = QApplication::focusWidget();
            if (f != dw_2 && !dw_2->isAncestorOf(f)) dw_2->hide();
        });
    } else if (watched == sle_1 && event->type() == QEvent::KeyPress) {
        // Returning true keeps these keys from the edit; the focus stays there while the list
        // moves. Other keys fall through to normal handling.
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_PageDown: dw_2->ScrollNextPage(); return true;
        case Qt::Key_PageUp: dw_2->ScrollPriorPage(); return true;
        case Qt::Key_Down: moveIn(dw_2->GetRow() + 1); return true;
        case Qt::Key_Up: moveIn(dw_2->GetRow() - 1); return true;
        default: break;
        }
    }
    return w_xshz_yyr::eventFilter(watched, event);
}

void w_xshz_sp_date::moveIn(long row)
{
    // Up on the first row asks for row 0 and Down on the last for one past the end; both are
    // ignored and the current row stays.
    if (row < 1 || row > dw_2->RowCount()) return;
    dw_2->ScrollToRow(row);
    dw_2->SetRow(row);
    dw_2->SelectRow(0, false);
    dw_2->SelectRow(row, true);
}

void w_xshz_sp_date::typeAhead(const QString& typed)
{
    dw_2->SelectRow(0, false);
    // The first character brings the list back if it was closed while the edit kept the focus.
    if (typed.size() == 1) {
        dw_2->show();
        dw_2->raise();
    }
    // Compared here: the typed text never becomes part of an expression.
    for (long row = 1; row <= dw_2->RowCount(); ++row) {
        // The first row that begins with the text wins, and case counts. An emptied edit matches
        // the first row, as every text starts with the empty one.
        if (!dw_2->GetItemString(row, kGoodsColumn).startsWith(typed)) continue;
        moveIn(row);
        return;
    }
    if (dw_2->RowCount() >= 1) {
        dw_2->ScrollToRow(1);
        dw_2->SetRow(1);
    }
}

void w_xshz_sp_date::takeCurrent()
{
    const long row = dw_2->GetRow();
    // With no current row, what was typed stays in the edit.
    if (row >= 1) sle_1->setText(dw_2->GetItemString(row, kGoodsColumn));
    dw_2->hide();
}

void w_xshz_sp_date::query()
{
    dw_2->hide();
    const QString text = sle_1->text();
    if (text.trimmed().isEmpty()) {
        kit::refuse(sle_1, {QStringLiteral("提示"), club::kChooseGoodsCode});
        return;
    }
    QDateTime start, end;
    if (!of_get_period(start, end)) return;
    // Code before the first "|", the name after it; typed by hand without
    // one, the whole text is the code.
    const qsizetype bar = text.indexOf(QLatin1Char('|'));
    // "A01|Tea" gives code A01 and name Tea. Only the first bar splits, so a name may contain
    // further ones.
    const QString code = (bar < 0 ? text : text.left(bar)).trimmed();
    is_goods_name = bar < 0 ? text : text.mid(bar + 1);
    retrieveSummary(start, end, {code});
}

void w_xshz_sp_date::print()
{
    dw_2->hide();
    w_xshz_yyr::print();
}

// Called by the base print() after the reset and before the rows are copied.
void w_xshz_sp_date::setPrintHeading() { setHeading(dw_print, QStringLiteral("t_商品类别"), is_goods_name); }

} // namespace frontdesk
