/*
 * Lists the consumptions of the server's current day and prints a chosen receipt again from its
 * stored record. Selecting a row leads to fill(), which loads the stored texts, notes the id in
 * shownId_ and fills the preview pane. print() works from shownId_ and reads the stored texts
 * again, so what is on paper comes from the record and not from the pane.
 */
#include "frontdesk/w_print_brow.h"

#include "club/consumption.h"
#include "club/desk_refusals.h"
#include "frontdesk/consumption_receipt.h"
#include "grid/kit/definitions.h"
#include "grid/kit/forms.h"
#include "grid/report_notes.h"
#include "grid/wfc_u_dw.h"
#include "runtime/dialogs.h"
#include "runtime/dw/printpreview.h"
#include "runtime/object.h"
#include "runtime/core/period_sql.h"
#include "runtime/core/transaction.h"
#include "runtime/core/unit_of_work.h"
#include "ui/uo_commandbutton.h"

#include <QGroupBox>
#include <QPushButton>

namespace frontdesk {

w_print_brow::w_print_brow() : rt::Window(QStringLiteral("w_print_brow"), rt::WindowType::Popup)
{
    setWindowTitle(QStringLiteral("补打小票"));
    setUnitsSize(3480, 1640);
    kit::registerDefinitions();
    KIT_CREATE_CONTROLS(W_PRINT_BROW_CONTROLS);
    for (QGroupBox* g : {gb_op, gb_1}) g->lower();
    st_unplaced = new grid::NotesLabel(this);
    dw_1->SetDataObject(QStringLiteral("d_out_list"));
    dw_2->SetDataObject(QStringLiteral("d_out_receipt"));
    dw_1->of_set_row_colors(4);
    // A click on the row that is already current changes no row focus, so the click fills the
    // receipt as well.
    dw_1->onClicked = [this](int, int, long, const QString&) {
        fill(dw_1->GetRow());
        return 0;
    };
    dw_1->onRowFocusChanged = [this](long row) {
        // Row 0 stands for all rows: the old highlight goes before the new row gets its own.
        dw_1->SelectRow(0, false);
        dw_1->SelectRow(row, true);
        fill(row);
    };
    connect(cb_save, &QPushButton::clicked, this, [this] { print(); });
    connect(cb_setup, &QPushButton::clicked, this, [this] { setup(); });
    connect(cb_close, &QPushButton::clicked, this, [this] { closeWindow(); });
}

w_print_brow::~w_print_brow() = default;

void w_print_brow::open()
{
    dw_1->Modify(QStringLiteral("DataWindow.ReadOnly=Yes"));
    dw_2->Modify(QStringLiteral("DataWindow.ReadOnly=Yes"));
    // The receipt shows as it prints: headings, lines and totals in their places.
    dw_2->Modify(QStringLiteral("DataWindow.Print.Preview=Yes"));
    QDate today;
    {
        // The unit lives in this block alone, so the read of the date is over before the list is
        // retrieved.
        rt::UnitOfWork read;
        today = rt::serverToday(read.transaction());
    }
    // One period serves both the list and its notes, so the notes speak of the same day. It is the
    // server's day, whatever the workstation's clock says.
    const QVariantList period{rt::dayStart(today), rt::dayEnd(today)};
    // Taken before the notes are placed, as they are laid out within the list's full rectangle.
    const QRect list = dw_1->geometry();
    kit::retrieveGrid(dw_1, period);
    // What today's list leaves out is said under it, in the list's own room.
    st_unplaced->setNotes(grid::reportNotes(*dw_1, period));
    st_unplaced->placeUnder(dw_1, list, list.width(), list.bottom());
}

bool w_print_brow::fill(long row)
{
    // Rows count from 1, so the 0 of an empty list ends here and the pane keeps what it shows.
    if (row < 1 || row > dw_1->RowCount()) return false;
    const QString id = dw_1->GetItemString(row, QStringLiteral("ID"));
    const std::optional<ReceiptTexts> texts = storedReceiptTexts(id);
    if (!texts) return false;
    // Set after the stored texts were found: a failed lookup leaves both the pane and the id at
    // the receipt before.
    shownId_ = id;
    const bool filled = fillReceipt(*dw_2, id, *texts);
    // The pane is narrower than the paper: it starts where the receipt does.
    if (rt::dw::PrintPreview* page = dw_2->printPreview()) {
        // Describe() answers in text. Where that is no number, toInt() gives 0 and the pane starts
        // at the edge of the paper.
        page->setHorizontalScrollPosition(dw_2->Describe(QStringLiteral("DataWindow.Print.Margin.Left")).toInt());
        page->setVerticalScrollPosition(dw_2->Describe(QStringLiteral("DataWindow.Print.Margin.Top")).toInt());
    }
    return filled;
}

bool w_print_brow::print()
{
    // Nothing has been filled yet, so there is nothing to print and no box is shown.
    if (shownId_.isEmpty()) return false;
    const std::optional<ReceiptTexts> texts = storedReceiptTexts(shownId_);
    QString why;
    // When the stored texts are missing, printReceipt() is not called and the message goes out
    // with no reason after it.
    if (!texts || !printReceipt(shownId_, *texts, &why)) {
        rt::MessageBox(windowTitle(), club::kReceiptNotPrinted + why, rt::Icon::Exclamation);
        return false;
    }
    return true;
}

void w_print_brow::setup()
{
    rt::openResponse(QStringLiteral("w_b_print_setup"), {}, this);
    if (!shownId_.isEmpty()) fill(dw_1->GetRow()); // the headings as now stored
}

} // namespace frontdesk
