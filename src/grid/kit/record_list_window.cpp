/*
 * Shows a table's rows in a grid with a row of buttons that search, add, edit, delete and export.
 * Most paths end in reload(), which reads the grid again: at opening, after a search, after a
 * deletion and when an entry window closes. Adding and editing share openEntry(), which gets an
 * empty key for a new record. A derived window sets entryWindow and keyColumn before these actions
 * are used.
 */
#include "grid/kit/record_list_window.h"

#include "grid/kit/definitions.h"
#include "grid/kit/forms.h"
#include "grid/wfc_u_dw.h"
#include "runtime/dialogs.h"
#include "runtime/dw/def.h"
#include "runtime/dw/saveas.h"
#include "runtime/files.h"
#include "runtime/units.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace kit {

namespace {
// The form's size and its grid's place in it.
constexpr int kWidth = 3700, kHeight = 2100;
constexpr QRect kGrid(40, 300, 3600, 1700);
} // namespace

RecordListWindow::RecordListWindow(const QString& className, const QString& title, const QString& dataObject) :
    rt::Window(className, rt::WindowType::Popup)
{
    setWindowTitle(title);
    setUnitsSize(kWidth, kHeight);
    registerDefinitions();
    st_3 = new QLabel(title, this);
    st_3->setObjectName(QStringLiteral("st_3"));
    rt::place(st_3, 60, 30, 1600, 110);
    dw_1 = new grid::wfc_u_dw(this);
    dw_1->setObjectName(QStringLiteral("dw_1"));
    dw_1->SetDataObject(dataObject);
    rt::place(dw_1, kGrid.x(), kGrid.y(), kGrid.width(), kGrid.height());
    int x = 40;
    // Each call moves x on by 340, a button of 320 and a gap of 20, so the order of the calls is
    // the order on screen: the first button stands at 40, the second at 380, the sixth at 1740.
    const auto button = [this, &x](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromUtf8(name));
        rt::place(b, x, 170, 320, 100);
        x += 340;
        return b;
    };
    cb_查询 = button("cb_查询", QStringLiteral("查询"));
    cb_1 = button("cb_1", QStringLiteral("新增"));
    cb_修改 = button("cb_修改", QStringLiteral("修改"));
    cb_删除 = button("cb_删除", QStringLiteral("删除"));
    cb_导入excel = button("cb_导入excel", QStringLiteral("导出Excel"));
    cb_退出 = button("cb_退出", QStringLiteral("退出"));

    rejectWrongFormatsOf(dw_1);
    dw_1->onClicked = [this](int, int, long row, const QString&) {
        // A click outside the rows comes with no row number above 0 and leaves the current row
        // alone.
        if (row > 0) dw_1->SetRow(row);
        return 0;
    };
    dw_1->onDoubleClicked = [this](int, int, long row, const QString&) {
        // Tied to the button, so a window that hides cb_修改 has no editing by double-click either.
        if (row > 0 && cb_修改->isVisible()) edit();
        return 0;
    };
    connect(cb_查询, &QPushButton::clicked, this, [this] { find(); });
    connect(cb_1, &QPushButton::clicked, this, [this] { openEntry({}); });
    connect(cb_修改, &QPushButton::clicked, this, [this] { edit(); });
    connect(cb_删除, &QPushButton::clicked, this, [this] { deleteRow(); });
    connect(cb_导入excel, &QPushButton::clicked, this, [this] { exportList(); });
    connect(cb_退出, &QPushButton::clicked, this, [this] { closeWindow(); });
}

void RecordListWindow::open() { reload(); }

void RecordListWindow::onResize(int newWidth, int newHeight)
{
    // The margins come from the form's own measures: 3700 - 40 - 3600 = 60 on the right and 2100 -
    // 300 - 1700 = 100 at the bottom. A new width of 2000 gives a grid of 1900; below 100 the
    // width stays at 0 instead of going negative.
    const int right = kWidth - kGrid.x() - kGrid.width(), bottom = kHeight - kGrid.y() - kGrid.height();
    rt::place(dw_1, kGrid.x(), kGrid.y(), std::max(0, newWidth - kGrid.x() - right),
              std::max(0, newHeight - kGrid.y() - bottom));
}

void RecordListWindow::reload() { retrieveGrid(dw_1); }

void RecordListWindow::ue_brought_forward()
{
    // AcceptText() comes first so that a cell still being typed in counts among the changes; text
    // it does not accept also leaves the list unread.
    if (dw_1->AcceptText() != 1 || dw_1->ModifiedCount() + dw_1->DeletedCount() > 0) return;
    // The record is known by its key: the stated one, else the grid's own.
    QStringList key;
    if (!keyColumn.isEmpty())
        key << keyColumn;
    else if (const rt::dw::Definition* def = dw_1->definition())
        for (const rt::dw::Column& c : def->columns)
            if (c.key) key << c.name;
    // Reads the grid as it is at the time of the call, so the same function serves before and
    // after the list is read again.
    const auto keyOf = [&](long row) {
        QStringList values;
        for (const QString& column : key) values << dw_1->GetItemString(row, column);
        return values;
    };
    const long row = dw_1->GetRow();
    // Taken before open() replaces the rows. It stays empty without a current row or a key, and
    // then the search below is skipped.
    const QStringList stoodOn = row > 0 && !key.isEmpty() ? keyOf(row) : QStringList();
    // open() is virtual: what a derived window does at its opening is done again here, which
    // reload() alone would not do.
    open();
    long again = 0;
    for (long r = 1; r <= dw_1->RowCount() && !stoodOn.isEmpty() && again == 0; ++r)
        if (keyOf(r) == stoodOn) again = r;
    // A record gone meanwhile: the row in its place.
    if (again == 0) again = std::min(row, dw_1->RowCount());
    // If the record from row 5 is gone and 3 rows are left, row 3 becomes current; an empty list
    // gives 0 and nothing is moved.
    if (again > 0) {
        dw_1->SetRow(again);
        dw_1->ScrollToRow(again);
    }
}

void RecordListWindow::openEntry(const QVariant& key)
{
    rt::Window* w = rt::openWindow(entryWindow, key);
    // The list shows the record saved once the entry window closes; a list
    // closed meanwhile takes its connection with it.
    if (w) connect(w, &rt::Window::closed, this, [this] { reload(); });
}

void RecordListWindow::find()
{
    dw_1->SetSort(QString());
    // The condition window gets the grid itself, passed as a QObject pointer.
    rt::openResponse(QStringLiteral("w_dw_filter"), QVariant::fromValue<QObject*>(dw_1), this);
    reload();
    dw_1->Filter();
    if (dw_1->RowCount() < 1) {
        rt::MessageBox(QStringLiteral("提示"), QStringLiteral("没有找到指定条件的客户资料！\r\n现在重新显示所有客户资料！"),
                       rt::Icon::Exclamation);
        // Filter() works on the rows already read, so there is no second reload(); the return
        // skips the move to row 1.
        dw_1->SetFilter(QString());
        dw_1->Filter();
        return;
    }
    dw_1->SetRow(1);
    dw_1->ScrollToRow(1);
}

void RecordListWindow::edit()
{
    dw_1->AcceptText();
    const long row = dw_1->GetRow();
    if (row < 1) return; // an empty list has no record to edit
    // Needs keyColumn to be set: the fallback to the grid's own key columns exists only in
    // ue_brought_forward().
    openEntry(dw_1->GetItemString(row, keyColumn));
}

void RecordListWindow::deleteRow()
{
    deleteCurrentRow(dw_1);
    // Runs whatever came of the deletion, so the list is read afresh after a declined one too.
    reload();
}

// False covers a cancelled file choice, a declined overwrite and a failed write; only the last is
// reported in a box here.
bool RecordListWindow::exportList()
{
    // The file is what its ending says: a typed .csv or .txt is written so;
    // the ending of a kind no export writes becomes .xlsx if the operator
    // agrees; a name's own dotted part stays and gets the ending.
    const QString path = rt::chosenSaveFile(
        rt::dialogs().saveFile(QStringLiteral("请输入保存的文件名"), QString(), QStringLiteral("Excel 工作簿 (*.xlsx)")),
        QStringLiteral("保存"), rt::saveAsEndings(), QStringLiteral("xlsx"), QStringLiteral("Excel 工作簿"));
    if (path.isEmpty()) return false;
    // Set beforehand so that type has a value even where the ending does not change it.
    rt::SaveAsType type = rt::SaveAsType::XLSX;
    rt::saveAsTypeOfEnding(QFileInfo(path).suffix(), &type);
    // The question comes up only for an existing file. The second button, No, is the default, and
    // any answer but 1 (Yes) leaves the file untouched.
    if (QFileInfo::exists(path)
        && rt::MessageBox(QStringLiteral("保存"), QStringLiteral("文件") + path + QStringLiteral("已经存在，是否要覆盖?"),
                          rt::Icon::Question, rt::Buttons::YesNo, 2)
            != 1)
        return false;
    if (dw_1->SaveAs(path, type, exportHeadings) != 1) {
        rt::MessageBox(QStringLiteral("保存"), rt::saveFailure(path, rt::lastSaveAsFailure().why), rt::Icon::StopSign);
        return false;
    }
    rt::MessageBox(QStringLiteral("成功"), QStringLiteral("存储文件成功!"));
    return true;
}

} // namespace kit
