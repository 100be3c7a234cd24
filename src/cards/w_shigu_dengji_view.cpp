/*
 * Runs one grid window for two registers, chosen by the EntryGridSettings handed to the
 * constructor, which also replaces the list window's button handlers. Typed rows gather in the
 * grid until saveRows() writes them in one unit of work, or until the delete button writes them
 * along with its own deletion. Where storedRowsFixed_ is set, both routes ask paid() about stored
 * rows and stop with a message box before anything is written.
 */
#include "cards/w_shigu_dengji_view.h"

#include "grid/kit/forms.h"
#include "grid/wfc_u_dw.h"
#include "runtime/dialogs.h"
#include "runtime/object.h"
#include "runtime/core/unit_of_work.h"

#include <QPushButton>

namespace cards {

namespace {
const QString kFixedTitle = QStringLiteral("注意");
const QString kFixedText = QStringLiteral("已结帐的消费记录不能修改或删除");
} // namespace

const EntryGridSettings& accidentRegister()
{
    static const EntryGridSettings s{QStringLiteral("w_shigu_dengji_view"), QStringLiteral("事故登记"),
                                     QStringLiteral("d_accident_register_list"), QStringLiteral("reg_id"),
                                     QStringLiteral("w_shigu_dengji")};
    return s;
}

const EntryGridSettings& consumptionRegister()
{
    // The closing true sets storedRowsFixed, which turns on the paid() checks of the delete button
    // and of saveRows().
    static const EntryGridSettings s{QStringLiteral("w_consumer_dengji_list"),
                                     QStringLiteral("进店登记"),
                                     QStringLiteral("d_consumer_register_list"),
                                     QStringLiteral("id"),
                                     QStringLiteral("w_out"),
                                     true};
    return s;
}

w_shigu_dengji_view::w_shigu_dengji_view(const EntryGridSettings& settings) :
    RecordListWindow(settings.className, settings.title, settings.dataObject), storedRowsFixed_(settings.storedRowsFixed)
{
    // Closing drops unsaved rows unasked.
    closeWithoutQuestion();
    // Typed rows take their keys when they are written.
    dw_1->setRecordIdColumn(settings.key);
    exportHeadings = false;
    // No edit by key and no find: both buttons open the entry form, and the
    // grid keeps its pending rows (it is not read again).
    cb_修改->hide();
    for (QPushButton* b : {cb_1, cb_查询}) {
        // Drops every slot already tied to clicked; otherwise the earlier handler would run beside
        // the new one. The lambda copies the entry window's name, so it does not need settings
        // once the constructor has returned.
        disconnect(b, &QPushButton::clicked, nullptr, nullptr);
        connect(b, &QPushButton::clicked, this, [entry = settings.entryWindow] { rt::openWindow(entry); });
    }
    // The delete writes every pending row with it.
    disconnect(cb_删除, &QPushButton::clicked, nullptr, nullptr);
    connect(cb_删除, &QPushButton::clicked, this, [this] {
        dw_1->AcceptText();
        if (storedRowsFixed_ && dw_1->GetRow() > 0 && paid(dw_1->GetRow(), rt::Buffer::Primary)) {
            rt::MessageBox(kFixedTitle, kFixedText);
            return;
        }
        kit::deleteCurrentRow(dw_1);
        reload();
    });
    cb_查询->setText(QStringLiteral("登记"));
    KIT_CREATE_CONTROLS(W_SHIGU_DENGJI_VIEW_CONTROLS);
    connect(cb_插入, &QPushButton::clicked, this, [this] { insertRow(); });
    connect(cb_保存, &QPushButton::clicked, this, [this] { saveRows(); });
}

void w_shigu_dengji_view::open()
{
    dw_1->Reset();
    dw_1->InsertRow(0);
}

void w_shigu_dengji_view::insertRow()
{
    const long row = dw_1->InsertRow(0);
    dw_1->ScrollToRow(row);
    dw_1->SetColumn(1);
}

bool w_shigu_dengji_view::paid(long row, rt::Buffer buffer) const
{
    // New and NewModified rows are not stored yet, so an amount typed into them does not count: a
    // typed row with jine 50 is not paid, a stored one is. Only null is tested, so a stored jine
    // of 0 counts as paid too.
    const rt::ItemStatus status = dw_1->GetItemStatus(row, {}, buffer);
    return status != rt::ItemStatus::New && status != rt::ItemStatus::NewModified
        && !dw_1->IsNull(row, QStringLiteral("jine"), buffer);
}

bool w_shigu_dengji_view::refusesStoredChange()
{
    if (!storedRowsFixed_) return false;
    bool changed = false;
    // Deleted rows sit in a buffer of their own and need a separate pass. Both loops stop at the
    // first hit, and the box appears once however many rows are affected.
    for (long row = 1; row <= dw_1->DeletedCount() && !changed; ++row) changed = paid(row, rt::Buffer::Delete);
    for (long row = 1; row <= dw_1->RowCount() && !changed; ++row)
        changed = dw_1->GetItemStatus(row, {}) == rt::ItemStatus::DataModified && paid(row, rt::Buffer::Primary);
    if (changed) rt::MessageBox(kFixedTitle, kFixedText);
    return changed;
}

bool w_shigu_dengji_view::hasUnsavedWork() { return kit::gridHasChanges(dw_1); }

bool w_shigu_dengji_view::saveRows()
{
    // AcceptText() comes first so that the check sees the last edit; if it fails, || skips the
    // check and its box.
    if (dw_1->AcceptText() != 1 || refusesStoredChange()) return false;
    rt::UnitOfWork unit;
    // A failed write is rolled back; the rows stay for another try.
    if (dw_1->Update() != 1 || unit.commit() != 0) return false;
    rt::MessageBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    return true;
}

} // namespace cards
