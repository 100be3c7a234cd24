/*
 * Provides the grid helpers that read, filter, print and check a data grid, and the record entry
 * window built on some of them. In that window F5 and cb_3 lead to save(), which takes the text
 * being edited, lets write() check and store the record in one unit of work, and reports the
 * outcome. Closing by cb_2 can reach the same write() through saveUnsavedWork(). The required and
 * key checks end in refusedIn(), which returns the keyboard to the item at fault. Change flags are
 * cleared only after a commit, so a failed save can be repeated.
 */
#include "grid/kit/forms.h"

#include "grid/kit/controls.h"
#include "grid/kit/definitions.h"
#include "club/amounts.h"
#include "club/card_check.h"
#include "club/operators.h"
#include "grid/wfc_u_dw.h"
#include "runtime/dialogs.h"
#include "runtime/dw/def.h"
#include "runtime/dw/expr.h"
#include "runtime/dw/print.h"
#include "runtime/core/globals.h"
#include "runtime/progress.h"
#include "runtime/core/transaction.h"
#include "runtime/core/unit_of_work.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <algorithm>

namespace kit {

long retrieveGrid(rt::DataCore* dw, const QVariantList& args)
{
    // The grid may have no transaction, so the pointer is tested before each use.
    rt::Transaction* t = dw->transObject();
    // The grid paints the rows it had until the new ones are in.
    long rows = 0;
    {
        rt::DatabaseProgress progress(QStringLiteral("正在读取数据…"), t && t->isConnected() ? t->handle() : nullptr);
        rows = dw->Retrieve(args);
    }
    // The commit comes after the progress object's scope has ended, and also when the read
    // returned -1, so a failed read does not leave its transaction open either.
    if (t) t->commit();
    return rows;
}

int filterGrid(rt::DataCore* dw, const QString& column, const QString& typed)
{
    if (dw->columnNumber(column) == 0) return -1;
    // The column name comes from the grid's own definition; the typed text
    // only ever travels as a quoted literal.
    const QString expr = typed.isEmpty() ? QString()
                                         : QStringLiteral("pos(string(%1), %2) > 0")
                                               .arg(dw->columnName(dw->columnNumber(column)), rt::dw::quoteLiteral(typed));
    // An empty expression removes the filter. Otherwise pos() matches anywhere in the column's
    // text: typing 12 also finds 3125.
    if (dw->SetFilter(expr) != 1) return -1;
    return dw->Filter();
}

bool printGrid(rt::DataCore* dw, const QString& title)
{
    QString why;
    const int done = rt::dw::print(*dw, false, &why);
    // A negative result is a failure and gets the box with its reason; any other result but 1
    // returns false without a box.
    if (done >= 0) return done == 1;
    rt::MessageBox(title, QStringLiteral("打印失败：") + why, rt::Icon::StopSign);
    return false;
}

void rejectWrongFormatsOf(rt::DataWindow* dw)
{
    // This replaces an item error handler set earlier; it does not chain to it as
    // refuseNumbersTyped() does.
    dw->onItemError = [dw](long, const QString& column, const QString&) {
        rt::MessageBox(QStringLiteral("数据类型不匹配"),
                       QStringLiteral("请在数据窗口第") + QString::number(dw->columnNumber(column))
                           + QStringLiteral("列输入正确的格式!"));
        return 1;
    };
}

void refuseNumbersTyped(rt::DataWindow* dw, std::vector<TypedNumber> numbers)
{
    // The handler set so far is kept and called for accepted values. A window must therefore set
    // its own onItemChanged before this call; assigning it afterwards would discard the number
    // check.
    auto changed = dw->onItemChanged;
    dw->onItemChanged = [dw, changed, numbers = std::move(numbers)](long row, const QString& column, const QString& data) {
        const rt::dw::Definition* def = dw->definition();
        const auto n = std::find_if(numbers.begin(), numbers.end(), [&](const TypedNumber& t) {
            return t.column.compare(column, Qt::CaseInsensitive) == 0;
        });
        // A column that is not listed, or not in the definition, gives -1 and goes straight to the
        // earlier handler. So does blank text: whether a field may stay empty is for the required
        // check to decide.
        const int c = def && n != numbers.end() ? def->columnIndex(n->column) : -1;
        if (c >= 0 && !data.trimmed().isEmpty()) {
            QString refusal;
            if (def->columns[size_t(c)].type == rt::dw::ColType::Long) {
                if (!club::parseTypedQuantity(data, club::AmountSign::NotNegative))
                    refusal = club::typedQuantityRefusal(data, club::AmountSign::NotNegative, n->label);
            } else {
                // The column's type picks the limits. A money column takes the club's digits and
                // decimals and ignores those in its TypedNumber; other columns that are not Long
                // use the entry's own.
                const bool money = def->columns[size_t(c)].type == rt::dw::ColType::Money;
                const int digits = money ? club::kAmountDigits : n->digits;
                const int decimals = money ? club::kAmountDecimals : n->decimals;
                const club::NumberFault fault =
                    club::typedNumberFault(data, digits, decimals, club::AmountSign::NotNegative);
                if (fault != club::NumberFault::None)
                    refusal = club::typedNumberRefusal(n->label, data, fault, digits, decimals);
            }
            if (!refusal.isEmpty()) {
                rt::MessageBox(club::kRangeTitle, refusal);
                // Returning here keeps the earlier handler from seeing a refused number.
                return 1;
            }
        }
        return changed ? changed(row, column, data) : 0;
    };
}

void refusedIn(rt::DataWindow* dw, long row, const QString& column)
{
    // Row and column are set first because editWidget() is asked for the editor of the current
    // item. In a combo box the text to select is in its line edit; one that is not editable has
    // none, and then only the focus moves.
    dw->ScrollToRow(row);
    dw->SetColumn(column);
    dw->setFocus();
    QWidget* cell = dw->editWidget();
    auto* combo = qobject_cast<QComboBox*>(cell);
    if (QLineEdit* e = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(cell)) refusedIn(e);
}

void refuse(rt::DataWindow* dw, long row, const QString& column, const Refusal& why)
{
    // The window can be closed and the grid deleted while the box is open, so the pointer is
    // tested again afterwards.
    const QPointer<rt::DataWindow> refused(dw);
    rt::MessageBox(why.title, why.text, why.icon);
    if (refused) refusedIn(refused, row, column);
}

bool gridHasChanges(rt::DataCore* dw) { return dw->hasTypedText() || dw->ModifiedCount() + dw->DeletedCount() > 0; }

QString gridContents(const rt::DataCore* dw)
{
    QStringList rows;
    for (long row = 1; row <= dw->RowCount(); ++row) {
        QStringList items;
        for (int c = 1; c <= dw->columnCount(); ++c) items << dw->GetItemString(row, dw->columnName(c));
        // Control characters separate items (0x1f) and rows (0x1e), so that "ab", "c" and "a",
        // "bc" give different texts. The deleted count in front tells a row deleted and typed in
        // again from one left alone.
        rows << items.join(QChar(0x1f));
    }
    return QString::number(dw->DeletedCount()) + QChar(0x1e) + rows.join(QChar(0x1e));
}

void deleteCurrentRow(rt::DataCore* dw)
{
    const long row = dw->GetRow();
    // Without a current row nothing is asked. Only answer 1, Yes, goes on.
    if (row < 1
        || rt::MessageBox(QStringLiteral("注意"), QStringLiteral("是否真的删除当前行数据？"), rt::Icon::Question,
                          rt::Buttons::YesNo, 1)
            != 1)
        return;
    rt::UnitOfWork unit;
    dw->DeleteRow(row);
    // Update() is told not to reset the flags; that waits for the commit, so after a failure the
    // grid still knows the changes as pending.
    if (dw->Update(true, false) == 1 && unit.commit() == 0) dw->ResetUpdate();
}

void enterActsAsTab(rt::DataWindow* dw, std::function<int()> lastColumn)
{
    dw->onProcessEnter = [dw, lastColumn = std::move(lastColumn)] {
        // Asked at each Enter, so the limit may change while the window is open. With a limit of
        // 5, Enter in column 5 sends a Tab, and Enter in column 6 goes to column 1.
        const int last = lastColumn();
        if (last <= 0) return 0;
        if (dw->GetColumn() <= last) {
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            // The Tab goes to the widget that has the focus, such as the cell's editor, and to the
            // grid itself only when nothing has it.
            QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : dw, &tab);
            return 1;
        }
        dw->SetColumn(1);
        return 0;
    };
}

bool checkedCardShown(QLineEdit* field, const QString& checked)
{
    // The comparison is exact, so even an added space counts as another number. An empty checked
    // fails although the field may be empty too.
    if (!checked.isEmpty() && field->text() == checked) return true;
    refuse(field, {club::kRefusalTitle, club::kCardChanged}); // the next read replaces it
    return false;
}

// ---- record entry window ------------------------------------------------

RecordEntryWindow::RecordEntryWindow(const QString& className, const QString& dataObject) :
    rt::Window(className, rt::WindowType::Popup)
{
    // The definitions must be registered before SetDataObject() asks for one by name.
    registerDefinitions();
    dw_1 = new grid::wfc_u_dw(this);
    dw_1->setObjectName(QStringLiteral("dw_1"));
    dw_1->SetDataObject(dataObject);
    cb_3 = new QPushButton(QStringLiteral("保存(F5)"), this);
    cb_3->setObjectName(QStringLiteral("cb_3"));
    cb_2 = new QPushButton(QStringLiteral("关闭(Esc)"), this);
    cb_2->setObjectName(QStringLiteral("cb_2"));
    rejectWrongFormatsOf(dw_1);
    // The lambda reads the member when Enter is pressed, so a derived constructor can set
    // lastEnterColumn after this one has run.
    enterActsAsTab(dw_1, [this] { return lastEnterColumn; });
    bindKey(this, Qt::Key_F5, cb_3);
    connect(cb_3, &QPushButton::clicked, this, [this] { save(); });
    // Only cb_2 offers to save; Esc and the title bar's × drop the input.
    closeWithoutQuestion();
    connect(cb_2, &QPushButton::clicked, this, [this] {
        if (settleUnsavedWork()) closeWindow();
    });
}

void RecordEntryWindow::keyPressEvent(QKeyEvent* e)
{
    // The keypad flag is tolerated, but Esc with Shift, Ctrl or Alt goes to the base class. A
    // plain Esc is accepted even when escCloses is false, so it stops here and does nothing.
    if (e->key() != Qt::Key_Escape || (e->modifiers() & ~Qt::KeypadModifier)) return rt::Window::keyPressEvent(e);
    e->accept();
    if (escCloses) closeWindow();
}

RecordEntryWindow::~RecordEntryWindow() = default;

bool RecordEntryWindow::requiredFilled()
{
    for (long row = 1; row <= dw_1->RowCount(); ++row) {
        // Untouched rows are not tested, so an old record with a gap does not block saving
        // another. The first gap found ends the check, which gives one box at a time.
        if (dw_1->GetItemStatus(row, QString()) == rt::ItemStatus::NotModified) continue;
        for (const Required& r : requiredColumns) {
            if (!dw_1->IsNull(row, r.column) && !dw_1->GetItemString(row, r.column).trimmed().isEmpty()) continue;
            refuse(dw_1, row, r.column, {QStringLiteral("提示"), r.message});
            return false;
        }
    }
    return true;
}

bool RecordEntryWindow::keyIsFree()
{
    if (keyColumn.isEmpty()) return true;
    const rt::dw::Definition* def = dw_1->definition();
    const int c = def ? def->columnIndex(keyColumn) : -1;
    if (c < 0) return true;
    // Table and column come from the grid's own definition, never from input.
    const QStringList db = def->columns[size_t(c)].dbName.split(QLatin1Char('.'));
    const QString table = db.size() == 2 ? db[0] : def->updateTable;
    const QString column = db.last();
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"%2\" = ?").arg(table, column);
    const QString others = sql + QStringLiteral(" AND \"%1\" <> ?").arg(column);
    rt::Transaction& t = rt::sqlca();
    for (long row = 1; row <= dw_1->RowCount(); ++row) {
        const rt::ItemStatus s = dw_1->GetItemStatus(row, QString());
        if (s == rt::ItemStatus::NotModified) continue;
        const bool stored = s == rt::ItemStatus::DataModified;
        const QVariant key = dw_1->GetItem(row, keyColumn);
        // A stored row may keep its own key; a new row has none to keep.
        const QVariant own = stored ? dw_1->GetItem(row, keyColumn, rt::Buffer::Primary, true) : QVariant();
        rt::Row r;
        const int rc = stored ? t.selectInto(others, {rt::Bind::fromVariant(key), rt::Bind::fromVariant(own)}, r)
                              : t.selectInto(sql, {rt::Bind::fromVariant(key)}, r);
        if (rc != 0) continue;
        if (r.i64(0) > 0) {
            refuse(dw_1, row, keyColumn, {QStringLiteral("提示"), duplicateMessage});
            return false;
        }
    }
    return true;
}

RecordEntryWindow::Write RecordEntryWindow::write()
{
    // The unit is opened before the checks, so the duplicate look-up and the writes share it.
    // Every return before commit() leaves it uncommitted, including one after the grid's update
    // has succeeded.
    rt::UnitOfWork unit;
    // The checks stop at the first refusal. save() adds no box for Refused, so an overridden
    // checkRecord() must tell the operator its reason itself.
    if (!requiredFilled() || !keyIsFree() || !checkRecord()) return Write::Refused;
    // The grid's flags are reset only once everything is committed: a
    // failure after the update leaves the record to be saved again.
    if (dw_1->Update(true, false) != 1 || !writeWithRecord()) return Write::Failed;
    if (!logOperation.isEmpty() && !club::writeLogRow(rt::app().current_operator_name, logOperation)) return Write::Failed;
    if (unit.commit() != 0) return Write::Failed;
    dw_1->ResetUpdate();
    return Write::Done;
}

bool RecordEntryWindow::save()
{
    // Text still in the editor is not yet in the grid; without this step write() would check and
    // store the old value. If the text is not accepted, nothing is written.
    if (dw_1->AcceptText() != 1) return false;
    switch (write()) {
    case Write::Refused: return false;
    case Write::Failed:
        rt::MessageBox(QStringLiteral("数据"), QStringLiteral("数据保存失败！"), rt::Icon::StopSign);
        return false;
    case Write::Done: break;
    }
    rt::MessageBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    // Runs after the flags are reset and the success box is answered, so an override finds a grid
    // without pending changes and may load the next record.
    saved();
    return true;
}

bool RecordEntryWindow::hasUnsavedWork() { return gridHasChanges(dw_1); }

bool RecordEntryWindow::saveUnsavedWork()
{
    // Takes the same steps as save(), but shows no success box and does not call saved(), since
    // the window is about to close. False makes cb_2 keep it open.
    if (dw_1->AcceptText() != 1) return false;
    switch (write()) {
    case Write::Refused: return false;
    case Write::Failed:
        // The typed record stays for another try rather than being lost.
        rt::MessageBox(QStringLiteral("错误！！！"), QStringLiteral("保存失败"), rt::Icon::StopSign);
        return false;
    case Write::Done: return true;
    }
    return false;
}

} // namespace kit
