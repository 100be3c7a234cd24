// A worked example of the window kit: a record-entry window with a list, a
// filter, a save and a print. It stands for the business windows to come;
// the lines between the markers are what such a window costs.
#include "support/testenv.h"
#include "support/ui.h"

// ---- the window: begin -------------------------------------------------------
#include "grid/kit/controls.h"
#include "grid/kit/forms.h"
#include "grid/wfc_u_dw.h"
#include "runtime/units.h"

#include <QLineEdit>
#include <QPushButton>

// Only the controls this window adds are listed. The entry grid dw_1 and the buttons cb_2 and cb_3
// come from the base class and are merely placed in the constructor.
#define W_KIT_OPERATOR_CONTROLS(X)                           \
    X(grid::wfc_u_dw, dw_list, 40, 40, 1500, 900, "", 0)     \
    X(QLineEdit, sle_filter, 40, 980, 900, 92, "", 1)        \
    X(QPushButton, cb_filter, 980, 970, 260, 104, "筛选", 2) \
    X(QPushButton, cb_print, 1280, 970, 260, 104, "打印", 3)

// Enters operators one at a time beside a list of those already stored. The base class does the
// checking, saving, logging and closing, guided by the fields the constructor fills in; this class
// adds the list, the filter and the print button.
class w_kit_operator : public kit::RecordEntryWindow {
public:
    w_kit_operator() : RecordEntryWindow(QStringLiteral("w_kit_operator"), QStringLiteral("d_kit_operators"))
    {
        setUnitsSize(2900, 1200);
        KIT_CREATE_CONTROLS(W_KIT_OPERATOR_CONTROLS);
        // The entry grid starts at 1600, right of the list, which ends at 40 + 1500 = 1540. It
        // ends at 2860, inside the window's 2900.
        rt::place(dw_1, 1600, 40, 1260, 300);
        rt::place(cb_3, 1600, 400, 360, 104);
        rt::place(cb_2, 2000, 400, 360, 104);
        // The list uses the same definition as the entry grid but is a separate grid, so filtering
        // or retrieving it leaves the record being entered alone.
        dw_list->SetDataObject(QStringLiteral("d_kit_operators"));
        // Each required column carries the message shown when it is left empty. A value of blanks
        // alone counts as empty too.
        requiredColumns = {{QStringLiteral("u_id"), QStringLiteral("请输入操作员代码！")},
                           {QStringLiteral("u_name"), QStringLiteral("请输入操作员姓名！")}};
        // A new record whose u_id is already stored is refused with the message on the next line.
        keyColumn = QStringLiteral("u_id");
        duplicateMessage = QStringLiteral("这个操作员代码已经有了！");
        // Written to the operation column of operation_log with each saved record.
        logOperation = QStringLiteral("操作员录入");
        connect(cb_filter, &QPushButton::clicked, this,
                [this] { kit::filterGrid(dw_list, QStringLiteral("u_name"), sle_filter->text()); });
        connect(cb_print, &QPushButton::clicked, this, [this] { kit::printGrid(dw_list, QStringLiteral("打印")); });
    }
    // Reads the list afresh and leaves exactly one empty row in the entry grid. Without the Reset,
    // InsertRow would add a second row below the one already there.
    void open() override
    {
        kit::retrieveGrid(dw_list);
        dw_1->Reset();
        dw_1->InsertRow(0);
    }

protected:
    // Running open() again after a save brings the new record into the list and clears the entry
    // row.
    void saved() override { open(); } // the next record

    KIT_CONTROL_MEMBERS(W_KIT_OPERATOR_CONTROLS)
};
// ---- the window: end ---------------------------------------------------------

#include "runtime/dw/datawindow.h"
#include "runtime/object.h"
#include "runtime/core/transaction.h"
#include "shell/menu.h"

#include <QAction>
#include <QFileInfo>
#include <QMenuBar>
#include <memory>

using testing_support::press;
using testing_support::type;

namespace {

// The window's command, written as its row in the main menu
// (shell::mainMenuDefinition) would be; the item's name is its right.
const shell::MenuDef kKitMenu{
    "m_kit",
    "",
    {{"m_［基本资料］",
      "［基本资料］",
      {{"m_操作员录入（k）", "操作员录入（K）", shell::Act::OpenWindow, "w_kit_operator", shell::LogRow::Before}}}}};

// Opens the window as operator sys on a database whose only operator is sys, and keeps pointers to
// its two grids.
class WorkedExample : public testing_support::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        connectDatabase();
        loginAs(QStringLiteral("sys"));
        rt::classes().addWindow(QStringLiteral("w_kit_operator"), [] { return new w_kit_operator; });
        w = rt::openWindow(QStringLiteral("w_kit_operator"));
        ASSERT_NE(w, nullptr);
        entry = testing_support::control<rt::DataWindow>(w, QStringLiteral("dw_1"));
        list = testing_support::control<rt::DataWindow>(w, QStringLiteral("dw_list"));
        // The tests use both grids unchecked, so a missing one has to stop the test here.
        ASSERT_TRUE(entry && list);
    }
    void TearDown() override
    {
        rt::classes().removeWindow(QStringLiteral("w_kit_operator"));
        AppTest::TearDown();
    }
    // Writes straight into row 1, the single row open() leaves in the entry grid. Nothing is saved
    // until cb_3 is pressed.
    void enter(const QString& id, const QString& name)
    {
        entry->SetItem(1, QStringLiteral("u_id"), id);
        entry->SetItem(1, QStringLiteral("u_name"), name);
    }
    // Returns the single number a COUNT query gives. The commit follows the read, so that the
    // query leaves no transaction open behind it.
    qint64 count(const QString& sql)
    {
        rt::Row r;
        rt::sqlca().selectInto(sql, {}, r);
        rt::sqlca().commit();
        return r.i64(0);
    }
    rt::Window* w = nullptr;
    // Both grids belong to the window w and are of no use once it is closed. The menu test
    // therefore looks up its list again in the window it opened.
    rt::DataWindow* entry = nullptr;
    rt::DataWindow* list = nullptr;
};

} // namespace

// One press of cb_3 must write the operator and one log row, refresh the list from one row to two,
// and leave an empty row for the next record.
TEST_F(WorkedExample, SaveWritesTheRecordWithItsLogRowAndListsIt)
{
    EXPECT_EQ(list->RowCount(), 1); // the delivered sys
    enter(QStringLiteral("clerk"), QStringLiteral("王小明"));
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM operator WHERE u_id = 'clerk' AND u_name = '王小明'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM operation_log WHERE operation = '操作员录入'")), 1);
    EXPECT_EQ(list->RowCount(), 2);
    EXPECT_EQ(entry->RowCount(), 1); // a fresh record to enter
    EXPECT_EQ(entry->GetItemString(1, QStringLiteral("u_id")), QString());
}

TEST_F(WorkedExample, ItsMenuCommandOpensItByItsRegisteredNameAndLogsTheCommand)
{
    // The window from SetUp is closed first, so that the one found later must have been opened by
    // the menu command.
    ASSERT_TRUE(w->closeWindow());
    QMenuBar bar;
    const std::unique_ptr<shell::MenuItem> menu(shell::createMenu(kKitMenu));
    shell::installMenu(menu.get(), &bar);
    QAction* command = menu->findItem(QStringLiteral("m_操作员录入（k）"))->action();
    ASSERT_TRUE(command && command->isEnabled());
    testing_support::operatorAction(QStringLiteral("操作员录入"), [command] { command->trigger(); });
    rt::Window* opened = rt::findWindow(QStringLiteral("w_kit_operator"));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(testing_support::control<rt::DataWindow>(opened, QStringLiteral("dw_list"))->RowCount(), 1);
    // The log holds the item's full text with （K）, which tells this row from the one a save writes
    // under 操作员录入.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM operation_log WHERE operation = '操作员录入（K）'")), 1);
}

TEST_F(WorkedExample, RefusalsLeaveNothingWritten)
{
    struct Case {
        QString id, name;
        const char* text;
    };
    // An empty code, a name made only of blanks, and the code sys, which is already stored. The
    // entry row survives a refusal, so each case simply overwrites it.
    const Case cases[] = {
        {QString(), QStringLiteral("王"), "请输入操作员代码！"},
        {QStringLiteral("x"), QStringLiteral("  "), "请输入操作员姓名！"},
        {QStringLiteral("sys"), QStringLiteral("王"), "这个操作员代码已经有了！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        enter(c.id, c.name);
        dialogs().expectBox(QStringLiteral("提示"), QString::fromUtf8(c.text));
        press(w, QStringLiteral("cb_3"));
    }
    // The one operator left is sys, and no refused attempt left a log row.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM operator")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM operation_log")), 0);
}

TEST_F(WorkedExample, AFailedWriteIsRolledBackWhole)
{
    // The operator row itself could be written; only its log row is refused. The save must then
    // take back the operator row too.
    refuse("INSERT", "operation_log");
    enter(QStringLiteral("clerk"), QStringLiteral("王小明"));
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存失败！"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM operator WHERE u_id = 'clerk'")), 0);
}

TEST_F(WorkedExample, FilterTakesTheTypedTextAsText)
{
    enter(QStringLiteral("clerk"), QStringLiteral("王小明"));
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_3"));
    // The match is on part of the name: 小 stands in the middle of 王小明, and the row for sys drops
    // out.
    type(w, QStringLiteral("sle_filter"), QStringLiteral("小"));
    press(w, QStringLiteral("cb_filter"));
    ASSERT_EQ(list->RowCount(), 1);
    EXPECT_EQ(list->GetItemString(1, QStringLiteral("u_id")), "clerk");
    // The quotes must be matched as plain characters. Read as part of a filter expression, 1=1
    // would keep both rows; no name contains this text, so the list is empty.
    type(w, QStringLiteral("sle_filter"), QStringLiteral("' or 1=1 or '"));
    press(w, QStringLiteral("cb_filter"));
    EXPECT_EQ(list->RowCount(), 0);
    // An empty filter text shows all rows again.
    type(w, QStringLiteral("sle_filter"), QString());
    press(w, QStringLiteral("cb_filter"));
    EXPECT_EQ(list->RowCount(), 2);
}

TEST_F(WorkedExample, PrintWritesTheListsPages)
{
    // Names an output file on the list itself, the grid the print button prints, so the pages go
    // to a file the test can measure.
    list->Modify(QStringLiteral("DataWindow.Print.FileName='%1'").arg(path(QStringLiteral("list.pdf"))));
    dialogs().expectPrintedTo(path(QStringLiteral("list.pdf")));
    press(w, QStringLiteral("cb_print"));
    EXPECT_GT(QFileInfo(path(QStringLiteral("list.pdf"))).size(), 0);
}

TEST_F(WorkedExample, ClosingWithChangesAsksAndSavesOnYes)
{
    enter(QStringLiteral("clerk"), QStringLiteral("王小明"));
    // The last argument is the button the test answers with. After Cancel the window stays open
    // with the record still unsaved, which is why the next close asks again.
    dialogs().expectBox(QStringLiteral("保存数据"), QStringLiteral("你是否要保存你所填写的数据？"), 3); // Cancel
    press(w, QStringLiteral("cb_2"));
    EXPECT_FALSE(w->isClosed());
    dialogs().expectBox(QStringLiteral("保存数据"), QStringLiteral("你是否要保存你所填写的数据？"), 1); // Yes
    press(w, QStringLiteral("cb_2"));
    EXPECT_TRUE(w->isClosed());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM operator WHERE u_id = 'clerk'")), 1);
}
