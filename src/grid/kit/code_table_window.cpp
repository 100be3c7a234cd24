/*
 * Edits the rows of one code table in a grid with buttons to add, save, delete and close. The rows
 * are read on opening, and changes stay pending in the grid until saveRows() writes them in one
 * unit of work. deleteRow() ends in that same save. Derived windows may replace both, and may name
 * setting columns that are checked while typing and again before the write.
 */
#include "grid/kit/code_table_window.h"

#include "grid/kit/definitions.h"
#include "grid/kit/forms.h"
#include "grid/wfc_u_dw.h"
#include "runtime/dialogs.h"
#include "runtime/units.h"
#include "runtime/core/unit_of_work.h"

#include <QGroupBox>
#include <QPushButton>

namespace kit {

CodeTableWindow::CodeTableWindow(const QString& className, const QString& title, const QString& dataObject) :
    DialogFrame(className, title, title, 2400, 1700)
{
    // 关闭 drops unsaved rows unasked.
    closeWithoutQuestion();
    registerDefinitions();
    dw_1 = new grid::wfc_u_dw(this);
    dw_1->setObjectName(QStringLiteral("dw_1"));
    dw_1->SetDataObject(dataObject);
    rejectWrongFormatsOf(dw_1);
    // The object name is set along with the text, so each button can be found by name as dw_1 can.
    const auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    cb_1 = button("cb_1", QStringLiteral("增加"));
    cb_4 = button("cb_4", QStringLiteral("保存"));
    cb_5 = button("cb_5", QStringLiteral("删除"));
    cb_6 = button("cb_6", QStringLiteral("关闭"));
    gb_4 = new QGroupBox(this);
    gb_4->setObjectName(QStringLiteral("gb_4"));
    // The frame's own buttons have no part in this window.
    cb_3->hide();
    cb_2->hide();

    rt::place(dw_1, 60, 280, 1760, 1340);
    rt::place(gb_1, 40, 250, 1800, 1390);
    rt::place(gb_4, 1880, 250, 480, 1390);
    // The four buttons stand 180 units apart, at 340, 520, 700 and 880.
    int y = 340;
    for (QPushButton* b : {cb_1, cb_4, cb_5, cb_6}) {
        rt::place(b, 1940, y, 360, 110);
        y += 180;
    }
    // Created after the buttons it surrounds, the box would lie over them and take their clicks.
    gb_4->lower();
    finishFrame();

    connect(cb_1, &QPushButton::clicked, this, [this] { insertRow(); });
    // saveRows() and deleteRow() are virtual, so these buttons run a derived window's version.
    connect(cb_4, &QPushButton::clicked, this, [this] { saveRows(); });
    connect(cb_5, &QPushButton::clicked, this, [this] { deleteRow(); });
    connect(cb_6, &QPushButton::clicked, this, [this] { closeWindow(); });
}

CodeTableWindow::~CodeTableWindow() = default;

void CodeTableWindow::open()
{
    const long rows = retrieveGrid(dw_1);
    // Shows the end of the table; an empty table or a failed read has no row to go to.
    if (rows > 0) dw_1->ScrollToRow(rows);
}

void CodeTableWindow::insertRow()
{
    // Row 0 asks for a row at the end, and the returned number is where it landed. It stays
    // pending until a save.
    const long row = dw_1->InsertRow(0);
    dw_1->ScrollToRow(row);
    dw_1->SetColumn(1);
    dw_1->setFocus();
}

bool CodeTableWindow::hasUnsavedWork() { return gridHasChanges(dw_1); }

void CodeTableWindow::takeSettings(std::vector<SettingColumn> settings)
{
    // The member is passed on below because the parameter is empty after the move.
    // settingsAdmissible() reads the same list at the save.
    settings_ = std::move(settings);
    refuseSettingsTyped(dw_1, settings_);
}

bool CodeTableWindow::settingsAdmissible()
{
    if (settings_.empty()) return true;
    // The edit in progress is taken first, so that the check sees the value just typed and not the
    // one before it.
    return dw_1->AcceptText() == 1 && refuseChangedSettings(dw_1, settings_) == 0;
}

bool CodeTableWindow::saveRows()
{
    if (!settingsAdmissible()) return false;
    // Leaving without a commit ends the unit, so the success box below is reached only when both
    // the write and the commit worked.
    rt::UnitOfWork unit;
    // A failed write is rolled back and reported by the grid itself; the
    // operator's pending changes stay in the grid for the next save.
    if (dw_1->Update() != 1 || unit.commit() != 0) return false;
    rt::MessageBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    return true;
}

bool CodeTableWindow::deleteRow()
{
    const long rows = dw_1->RowCount();
    const long current = dw_1->GetRow();
    // Any answer but OK ends the delete. The question comes before the row count test, so the
    // operator confirms even when the row turns out to be the last.
    if (rt::MessageBox(QStringLiteral("警告"), QStringLiteral("数据将要删除，请确定..."), rt::Icon::Question,
                       rt::Buttons::OKCancel, 2)
        != 1)
        return false;
    // With two rows one may go; with one the delete is refused, so the table is not emptied from
    // here.
    if (rows < 2) {
        rt::MessageBox(QStringLiteral("提示"), QStringLiteral("最后一个数据不能删除！"));
        return false;
    }
    dw_1->DeleteRow(current);
    // Writes every pending change of the grid, not only this deletion. If the save fails, the
    // deletion stays pending.
    return saveRows();
}

} // namespace kit
