#include "runtime/dw/datawindow.h"
#include "runtime/dw/datawindow_p.h"
#include "runtime/dw/def.h"
#include "runtime/core/transaction.h"
#include "runtime/units.h"
#include "runtime/window.h"
#include "support/grid.h"
#include "support/heap.h"
#include "support/keys.h"
#include "support/testenv.h"
#include "support/ui.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QImage>
#include <QEventLoop>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <limits>

using namespace testing_support;

namespace {

const char* kMembers = R"json({
  "name": "d_grid_members",
  "datawindow": {"processing": "grid", "detail.height": "76", "header.height": "72", "summary.height": "72"},
  "table": {
    "select": "SELECT card_no, name, type_id, balance, opened, vip, note, level_id FROM t_member ORDER BY card_no",
    "update": "t_member",
    "columns": [
      {"name": "card_no", "type": "char(10)", "key": true, "update": true},
      {"name": "name", "type": "char(20)", "update": true},
      {"name": "type_id", "type": "long", "update": true},
      {"name": "balance", "type": "money", "update": true, "validation": "balance >= 0", "validationmsg": "余额不能为负"},
      {"name": "opened", "type": "date", "update": true},
      {"name": "vip", "type": "char(1)", "update": true},
      {"name": "note", "type": "char(40)", "update": true},
      {"name": "level_id", "type": "long", "update": true}
    ]
  },
  "objects": [
    {"type": "text", "name": "card_no_t", "band": "header", "x": "9", "y": "4", "width": "300", "height": "60", "text": "卡号"},
    {"type": "text", "name": "name_t", "band": "header", "text": "姓名"},
    {"type": "text", "name": "balance_t", "band": "header", "text": "余额"},
    {"type": "column", "name": "name", "band": "detail", "x": "320", "width": "300", "edit.limit": "4", "tabsequence": "20"},
    {"type": "column", "name": "card_no", "band": "detail", "x": "9", "width": "300", "protect": "1", "tabsequence": "10"},
    {"type": "column", "name": "type_id", "band": "detail", "x": "630", "width": "250", "edit.style": "ddlb",
     "values": "储值卡\t1/计次卡\t2/", "tabsequence": "30"},
    {"type": "column", "name": "balance", "band": "detail", "x": "890", "width": "300", "format": "#,##0.00", "tabsequence": "40"},
    {"type": "column", "name": "opened", "band": "detail", "x": "1200", "width": "300", "tabsequence": "50"},
    {"type": "column", "name": "vip", "band": "detail", "x": "1510", "width": "200", "edit.style": "checkbox",
     "checkbox.on": "Y", "checkbox.off": "N", "checkbox.text": "VIP", "tabsequence": "60"},
    {"type": "column", "name": "note", "band": "detail", "x": "1720", "width": "300", "visible": "0", "tabsequence": "70"},
    {"type": "compute", "name": "double_balance", "band": "detail", "x": "2030", "width": "300",
     "expression": "balance * 2", "format": "0.00"},
    {"type": "column", "name": "level_id", "band": "detail", "x": "2340", "width": "300", "edit.style": "dddw",
     "dddw.name": "d_grid_levels", "dddw.displaycolumn": "level_name", "dddw.datacolumn": "level_id", "tabsequence": "80"},
    {"type": "compute", "name": "total", "band": "summary", "x": "890", "width": "300",
     "expression": "sum(balance for all)", "format": "#,##0.00"}
  ]
})json";

const char* kLevels = R"json({
  "name": "d_grid_levels",
  "table": {
    "select": "SELECT level_id, level_name FROM t_level ORDER BY level_id",
    "columns": [{"name": "level_id", "type": "long"}, {"name": "level_name", "type": "char(10)"}]
  }
})json";

class DataWindowTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        connectDatabase();
        rt::Transaction& t = rt::sqlca();
        ASSERT_EQ(t.exec("CREATE TABLE t_member (card_no TEXT PRIMARY KEY, name TEXT, type_id INTEGER, balance INTEGER, "
                         "opened TEXT, vip TEXT, note TEXT, level_id INTEGER)"),
                  0);
        ASSERT_EQ(t.exec("CREATE TABLE t_level (level_id INTEGER, level_name TEXT)"), 0);
        ASSERT_EQ(t.exec("INSERT INTO t_level VALUES (1, '金卡'), (2, '银卡')"), 0);
        const char* rows[][5] = {{"A01", "张三", "1", "10000", "Y"},
                                 {"A02", "李四", "2", "1234567", "N"},
                                 {"A03", "王五", "1", "500", "N"},
                                 {"A04", "赵六", "2", "0", "Y"}};
        for (auto& r : rows)
            ASSERT_EQ(t.exec("INSERT INTO t_member VALUES (?, ?, ?, ?, '2026-01-05', ?, '', 1)",
                             {r[0], r[1], QString(r[2]).toInt(), QString(r[3]).toLongLong(), r[4]}),
                      0);
        ASSERT_EQ(t.commit(), 0);
        rt::dw::registerDefinition("d_grid_members", kMembers);
        rt::dw::registerDefinition("d_grid_levels", kLevels);
        dw = std::make_unique<rt::DataWindow>();
        dw->resize(900, 300);
        dw->SetDataObject("d_grid_members");
        dw->SetTransObject(t);
        ASSERT_EQ(dw->Retrieve(), 4);
        dw->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        dw.reset();
        AppTest::TearDown();
    }
    QTableView* table() { return dw->findChild<QTableView*>(); }

    std::unique_ptr<rt::DataWindow> dw;
};

} // namespace

TEST_F(DataWindowTest, ShowsDrawnColumnsWithHeadingsAndDisplayTexts)
{
    // Left to right by x; hidden and undrawn columns stay out; headings from <column>_t.
    EXPECT_EQ(shownColumns(*dw),
              (QStringList{"card_no", "name", "type_id", "balance", "opened", "vip", "double_balance", "level_id"}));
    EXPECT_EQ(headings(*dw),
              (QStringList{"卡号", "姓名", "type_id", "余额", "opened", "vip", "double_balance", "level_id"}));
    struct Case {
        long row;
        const char* column;
        const char* shown;
    };
    const Case cases[] = {
        {1, "card_no", "A01"},       {1, "type_id", "储值卡"},        {2, "type_id", "计次卡"},
        {2, "balance", "12,345.67"}, {1, "opened", "2026-01-05"},     {1, "vip", "[x] VIP"},
        {2, "vip", "[ ] VIP"},       {1, "double_balance", "200.00"}, {1, "level_id", "金卡"},
    };
    for (const Case& c : cases) EXPECT_EQ(cell(*dw, c.row, c.column), QString::fromUtf8(c.shown)) << c.row << c.column;
    // Sizes come from the definition in layout units, not from the contents.
    EXPECT_EQ(table()->columnWidth(1), rt::unitsToPixelsX(300));
    EXPECT_EQ(table()->rowHeight(0), rt::unitsToPixelsY(76));
}

TEST_F(DataWindowTest, TypedTextTakesTheTypeRuleAndItemChangedRoad)
{
    QStringList edits;
    dw->onEditChanged = [&](long row, const QString& col, const QString& text) {
        edits << QStringLiteral("%1 %2 %3").arg(row).arg(col, text);
        return 0;
    };
    // Not an amount: the default box; the edit keeps the text.
    dialogs().expectBoxPrefix("数据类型不匹配", "第1行");
    EXPECT_EQ(typeInto(*dw, 1, "balance", "12x"), -1);
    EXPECT_EQ(dw->GetItemDecimal(1, "balance"), rt::Money::fromFen(10000));
    EXPECT_EQ(dw->GetText(), "12x");
    EXPECT_EQ(edits, (QStringList{"1 balance 1", "1 balance 12", "1 balance 12x"}));
    // The validation rule with its message.
    dialogs().expectBox("数据窗口错误", "余额不能为负");
    EXPECT_EQ(typeInto(*dw, 1, "balance", "-5"), -1);
    // itemchanged refuses: no box, value and edit text kept.
    dw->onItemChanged = [](long, const QString&, const QString& data) { return data == "99" ? 1 : 0; };
    EXPECT_EQ(typeInto(*dw, 1, "balance", "99"), -1);
    EXPECT_EQ(dw->GetText(), "99");
    EXPECT_EQ(dw->GetItemDecimal(1, "balance"), rt::Money::fromFen(10000));

    EXPECT_EQ(typeInto(*dw, 1, "balance", "20"), 1);
    EXPECT_EQ(dw->GetItemDecimal(1, "balance"), rt::Money::fromFen(2000));
    EXPECT_EQ(cell(*dw, 1, "balance"), "20.00");
    EXPECT_EQ(cell(*dw, 1, "double_balance"), "40.00");
    EXPECT_EQ(dw->AcceptText(), 1); // nothing pending any more

    // SetText puts text into the edit; AcceptText commits it.
    ASSERT_EQ(dw->SetText("33.5"), 1);
    EXPECT_EQ(dw->GetText(), "33.5");
    EXPECT_EQ(dw->SelectText(2, 99), 3);
    EXPECT_EQ(dw->SelectedText(), "3.5");
    EXPECT_EQ(dw->AcceptText(), 1);
    EXPECT_EQ(dw->GetItemDecimal(1, "balance"), rt::Money::fromFen(3350));
}

// The text-to-number conversion reads "inf", "nan" and an overflow as
// numbers; no item of a grid or a form takes one: refused as any text that
// is no number, the item kept.
TEST_F(DataWindowTest, NoNumberItemTakesAnInfiniteOrUndefinedValue)
{
    for (const char* kind : {"grid", "freeform"}) {
        const QString name = QStringLiteral("d_measure_") + QLatin1String(kind);
        rt::dw::registerDefinition(name,
                                   QString::fromUtf8(R"json({"name": "%1",
          "datawindow": {"processing": "%2", "detail.height": "200"},
          "table": {"columns": [{"name": "weight", "type": "decimal(2)"}, {"name": "fee", "type": "money"},
                                {"name": "visits", "type": "long"}]},
          "objects": [
            {"type": "column", "name": "weight", "band": "detail", "x": "10", "y": "10", "width": "300", "height": "60", "tabsequence": "10"},
            {"type": "column", "name": "fee", "band": "detail", "x": "320", "y": "10", "width": "300", "height": "60", "tabsequence": "20"},
            {"type": "column", "name": "visits", "band": "detail", "x": "630", "y": "10", "width": "300", "height": "60", "tabsequence": "30"}
          ]})json")
                                       .arg(name, QLatin1String(kind))
                                       .toUtf8());
        rt::DataWindow w;
        w.resize(700, 200);
        w.SetDataObject(name);
        ASSERT_EQ(w.InsertRow(0), 1);
        w.show();
        QApplication::processEvents();
        for (const char* column : {"weight", "fee", "visits"}) {
            ASSERT_EQ(typeInto(w, 1, column, "12"), 1);
            const QString kept = w.GetItemString(1, column);
            for (const char* typed : {"inf", "-inf", "+INF", "nan", "-nan", "infinity", "1e999"}) {
                SCOPED_TRACE(std::string(kind) + " " + column + " " + typed);
                dialogs().expectBoxPrefix("数据类型不匹配", "第1行");
                EXPECT_EQ(typeInto(w, 1, column, typed), -1);
                dialogs().verify();
                EXPECT_EQ(w.GetItemString(1, column), kept);
            }
            // Set from code, such a value is refused too.
            EXPECT_EQ(w.SetItem(1, column, QVariant(std::numeric_limits<double>::infinity())), -1);
            EXPECT_EQ(w.SetItem(1, column, QVariant(std::numeric_limits<double>::quiet_NaN())), -1);
            // A finite number beyond a whole item's range would wrap to the
            // most negative value (a fee of 10^17 yuan is 10^19 fen).
            if (QLatin1String(column) != QLatin1String("weight")) {
                for (const double huge : {1e300, -1e300, 1e19, QLatin1String(column) == QLatin1String("fee") ? 1e17 : -1e19})
                    EXPECT_EQ(w.SetItem(1, column, QVariant(huge)), -1) << huge;
            }
            EXPECT_EQ(w.GetItemString(1, column), kept);
            // The refused text leaves the edit before the next column.
            w.SetText(QStringLiteral("12"));
            ASSERT_EQ(w.AcceptText(), 1);
        }
    }
}

TEST_F(DataWindowTest, EditStylesPutDataValuesIntoItems)
{
    QStringList changed;
    dw->onItemChanged = [&](long row, const QString& col, const QString& data) {
        changed << QStringLiteral("%1 %2 %3").arg(row).arg(col, data);
        return 0;
    };
    EXPECT_EQ(typeInto(*dw, 2, "type_id", "储值卡"), 1);
    EXPECT_EQ(dw->GetItemNumber(2, "type_id"), 1.0);
    EXPECT_EQ(cell(*dw, 2, "type_id"), "储值卡");
    EXPECT_EQ(typeInto(*dw, 2, "vip", "Y"), 1);
    EXPECT_EQ(dw->GetItemString(2, "vip"), "Y");
    EXPECT_EQ(cell(*dw, 2, "vip"), "[x] VIP");
    EXPECT_EQ(typeInto(*dw, 1, "level_id", "银卡"), 1);
    EXPECT_EQ(dw->GetItemNumber(1, "level_id"), 2.0);
    EXPECT_EQ(cell(*dw, 1, "level_id"), "银卡");
    ASSERT_EQ(dw->Modify("vip.edit.style=radiobuttons vip.values='是~tY/否~tN/'"), "");
    EXPECT_EQ(cell(*dw, 3, "vip"), "否");
    EXPECT_EQ(typeInto(*dw, 3, "vip", "是"), 1);
    EXPECT_EQ(dw->GetItemString(3, "vip"), "Y");
    EXPECT_EQ(cell(*dw, 3, "vip"), "是");
    // itemchanged hears the data value, not the shown text.
    EXPECT_EQ(changed, (QStringList{"2 type_id 1", "2 vip Y", "1 level_id 2", "3 vip Y"}));
    // The edit's limit holds typing to four characters.
    EXPECT_EQ(typeInto(*dw, 1, "name", "王小二三四"), 1);
    EXPECT_EQ(dw->GetItemString(1, "name"), "王小二三");
}

TEST_F(DataWindowTest, ProtectedAndReadOnlyItemsTakeNoInput)
{
    clickItem(*dw, 2, "card_no");
    EXPECT_EQ(dw->GetRow(), 2);
    EXPECT_EQ(dw->editWidget(), nullptr);
    EXPECT_EQ(dw->SetText("X"), -1);
    EXPECT_EQ(dw->GetText(), "A02");

    // A protect expression decides per row: type 2 rows are protected.
    ASSERT_EQ(dw->Modify("name.protect='0~tif(type_id = 2, 1, 0)'"), "");
    clickItem(*dw, 2, "name");
    EXPECT_EQ(dw->editWidget(), nullptr);
    clickItem(*dw, 1, "name");
    ASSERT_NE(dw->editWidget(), nullptr);

    ASSERT_EQ(dw->Modify("DataWindow.ReadOnly=yes"), "");
    clickItem(*dw, 3, "balance");
    EXPECT_EQ(dw->editWidget(), nullptr);
    EXPECT_EQ(dw->GetColumnName(), "balance");
}

// A column drawn without a tab number shows its value and takes no input,
// in a grid of rows as in a free form.
TEST_F(DataWindowTest, AColumnWithoutATabNumberTakesNoInput)
{
    for (const char* processing : {"grid", "form"}) {
        SCOPED_TRACE(processing);
        rt::DataWindow grid;
        grid.resize(600, 300);
        QString error;
        ASSERT_EQ(grid.Create(QStringLiteral(R"json({"name": "d_untabbed",
          "datawindow": {"processing": "%1", "detail.height": "200"},
          "table": {"columns": [{"name": "card_no", "type": "char(10)"}, {"name": "amount", "type": "money"}]},
          "objects": [
            {"type": "column", "name": "card_no", "band": "detail", "x": "10", "y": "10", "width": "300", "height": "60",
             "tabsequence": "10"},
            {"type": "column", "name": "amount", "band": "detail", "x": "10", "y": "100", "width": "300", "height": "60"}]})json")
                                  .arg(QLatin1String(processing)),
                              &error),
                  1)
            << error.toStdString();
        grid.InsertRow(0);
        grid.SetItem(1, "amount", rt::Money::fromFen(8880));
        grid.show();
        QApplication::processEvents();
        clickItem(grid, 1, "amount");
        EXPECT_EQ(grid.editWidget(), nullptr);
        EXPECT_EQ(grid.SetText("99999"), -1);
        typeKeys(grid, "99999");
        EXPECT_EQ(grid.GetItemDecimal(1, "amount"), rt::Money::fromFen(8880));
        clickItem(grid, 1, "card_no");
        EXPECT_NE(grid.editWidget(), nullptr);
    }
}

TEST_F(DataWindowTest, ClicksRaiseEventsAndMoveTheFocus)
{
    QStringList events;
    dw->onClicked = [&](int x, int y, long row, const QString& name) {
        EXPECT_GE(x, 0);
        EXPECT_GE(y, 0);
        events << QStringLiteral("clicked %1 %2").arg(row).arg(name);
        return 0;
    };
    dw->onDoubleClicked = [&](int, int, long row, const QString& name) {
        events << QStringLiteral("doubleclicked %1 %2").arg(row).arg(name);
        return 0;
    };
    dw->onRowFocusChanged = [&](long row) { events << QStringLiteral("row %1").arg(row); };
    dw->onItemFocusChanged = [&](long row, const QString& col) { events << QStringLiteral("item %1 %2").arg(row).arg(col); };

    clickHeader(*dw, "card_no");
    clickHeader(*dw, "type_id"); // no heading text object
    clickItem(*dw, 3, "balance");
    clickBelowRows(*dw);
    doubleClickRow(*dw, 2);
    EXPECT_EQ(events.join(" | "),
              "clicked 0 card_no_t | clicked 0  | clicked 3 balance | row 3 | item 3 balance | "
              "clicked 0  | clicked 2 card_no | row 2 | item 2 card_no | doubleclicked 2 card_no");
    EXPECT_EQ(dw->GetRow(), 2);

    // clicked answering 1 keeps the focus where it is.
    dw->onClicked = [](int, int, long, const QString&) { return 1; };
    clickItem(*dw, 4, "name");
    EXPECT_EQ(dw->GetRow(), 2);
    EXPECT_EQ(dw->GetColumnName(), "card_no");

    // A refused edit keeps its row: the click elsewhere does not move.
    dw->onClicked = nullptr;
    dw->onItemError = [](long, const QString&, const QString&) { return 1; };
    EXPECT_EQ(typeInto(*dw, 1, "balance", "abc"), -1);
    clickRow(*dw, 3);
    EXPECT_EQ(dw->GetRow(), 1);
    EXPECT_EQ(dw->GetText(), "abc");
}

TEST_F(DataWindowTest, KeysMoveBetweenColumnsAndRows)
{
    clickItem(*dw, 1, "name");
    struct Step {
        int key;
        Qt::KeyboardModifiers mods;
        long row;
        const char* column;
    };
    const Step steps[] = {
        {Qt::Key_Return, Qt::NoModifier, 2, "name"}, // Enter goes down a row
        {Qt::Key_Tab, Qt::NoModifier, 2, "type_id"},
        {Qt::Key_Tab, Qt::NoModifier, 2, "balance"},
        {Qt::Key_Down, Qt::NoModifier, 3, "balance"},
        {Qt::Key_Tab, Qt::NoModifier, 3, "opened"},
        {Qt::Key_Tab, Qt::NoModifier, 3, "vip"},
        {Qt::Key_Tab, Qt::NoModifier, 3, "level_id"},
        {Qt::Key_Tab, Qt::NoModifier, 4, "name"},   // protected card_no is passed over
        {Qt::Key_Enter, Qt::NoModifier, 4, "name"}, // the last row stays
        {Qt::Key_Backtab, Qt::ShiftModifier, 3, "level_id"},
        {Qt::Key_Up, Qt::NoModifier, 2, "level_id"},
        {Qt::Key_Up, Qt::NoModifier, 1, "level_id"},
        {Qt::Key_Up, Qt::NoModifier, 1, "level_id"},
    };
    for (const Step& s : steps) {
        pressKey(*dw, s.key, s.mods);
        EXPECT_EQ(dw->GetRow(), s.row) << s.column;
        EXPECT_EQ(dw->GetColumnName(), s.column);
    }
    // The window may take Enter for itself.
    int keys = 0;
    dw->onKeyDown = [&](int, Qt::KeyboardModifiers) {
        ++keys;
        return 0;
    };
    dw->onProcessEnter = [] { return 1; };
    pressKey(*dw, Qt::Key_Enter);
    EXPECT_EQ(dw->GetRow(), 1);
    EXPECT_EQ(keys, 1);
}

// Tab runs through the rows' items and on past the last row's last one to
// the next control; Shift+Tab comes back into the current row at its last
// item and leaves past the first row's first. Tab from the control before
// enters the current row at its first item, never at an edit left open.
TEST_F(DataWindowTest, TabLeavesTheGridPastItsLastItemAndEntersTheCurrentRow)
{
    QWidget window;
    auto* before = new QLineEdit(&window);
    before->setObjectName("before");
    before->setGeometry(0, 0, 100, 20);
    dw->setParent(&window);
    dw->setGeometry(0, 30, 900, 200);
    auto* after = new QLineEdit(&window);
    after->setObjectName("after");
    after->setGeometry(0, 240, 100, 20);
    window.show();
    ASSERT_TRUE(testing_support::activate(&window));
    const auto where = [&] {
        QWidget* f = QApplication::focusWidget();
        if (f == before || f == after) return f->objectName();
        if (!f || !dw->isAncestorOf(f)) return QStringLiteral("-");
        const bool editing = dw->editWidget() && (f == dw->editWidget() || dw->editWidget()->isAncestorOf(f));
        return editing ? QStringLiteral("%1.%2").arg(dw->GetRow()).arg(dw->GetColumnName()) : QStringLiteral("grid");
    };
    struct Step {
        int key; // 0: a click on the item named click, in row
        const char* click;
        long row;
        const char* at;
    };
    const Step steps[] = {
        {0, "vip", 4, "4.vip"},
        {Qt::Key_Tab, "", 0, "4.level_id"},
        {Qt::Key_Tab, "", 0, "after"},
        {Qt::Key_Backtab, "", 0, "4.level_id"},
        {Qt::Key_Tab, "", 0, "after"},
        {Qt::Key_Tab, "", 0, "before"},
        {Qt::Key_Tab, "", 0, "4.name"},
        {0, "type_id", 1, "1.type_id"},
        {Qt::Key_Backtab, "", 0, "1.name"},
        {Qt::Key_Backtab, "", 0, "before"},
        {Qt::Key_Backtab, "", 0, "after"},
        {Qt::Key_Backtab, "", 0, "1.level_id"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at);
        if (s.key == 0)
            clickItem(*dw, s.row, s.click);
        else
            testing_support::keyOnFocus(s.key, s.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(where().toStdString(), s.at);
    }
    dw->setParent(nullptr);
}

TEST_F(DataWindowTest, LeavingTheGridPutsThePendingEditIntoTheItem)
{
    QWidget window;
    auto* other = new QLineEdit(&window);
    other->setGeometry(0, 0, 100, 20);
    dw->setParent(&window);
    dw->setGeometry(0, 30, 600, 200);
    window.show();
    window.activateWindow();
    QApplication::processEvents();

    clickItem(*dw, 2, "name");
    ASSERT_TRUE(dw->editWidget() && dw->editWidget()->hasFocus());
    pressKey(*dw, Qt::Key_A, Qt::ControlModifier);
    typeKeys(*dw, "Bob");
    EXPECT_EQ(dw->GetText(), "Bob");
    EXPECT_EQ(dw->GetItemString(2, "name"), "李四");
    other->setFocus();
    EXPECT_EQ(dw->GetItemString(2, "name"), "Bob");
    dw->setParent(nullptr);
}

TEST_F(DataWindowTest, FollowsTheEngineAndRespectsRedraw)
{
    clickItem(*dw, 1, "balance");
    EXPECT_EQ(dw->GetText(), "100.00");
    dw->SetItem(1, "balance", rt::Money::fromFen(500)); // an untouched edit follows the item
    EXPECT_EQ(dw->GetText(), "5.00");
    dw->SetItem(2, "name", "新名");
    EXPECT_EQ(cell(*dw, 2, "name"), "新名");

    const long r = dw->InsertRow(2);
    dw->SetItem(r, "card_no", "N01");
    EXPECT_EQ(table()->model()->rowCount(), 5);
    EXPECT_EQ(cell(*dw, 2, "card_no"), "N01");
    EXPECT_EQ(cell(*dw, 3, "card_no"), "A02");
    dw->DeleteRow(1);
    EXPECT_EQ(cell(*dw, 1, "card_no"), "N01");

    ASSERT_EQ(dw->SetSort("card_no D"), 1);
    dw->Sort();
    EXPECT_EQ(cell(*dw, 1, "card_no"), "N01");
    EXPECT_EQ(cell(*dw, 2, "card_no"), "A04");
    ASSERT_EQ(dw->SetFilter("type_id = 2"), 1);
    dw->Filter();
    EXPECT_EQ(table()->model()->rowCount(), 2);

    // With redraw off the view keeps what it showed until redraw comes back.
    dw->SetRedraw(false);
    dw->InsertRow(0);
    dw->InsertRow(0);
    EXPECT_EQ(table()->model()->rowCount(), 2);
    dw->SetRedraw(true);
    EXPECT_EQ(table()->model()->rowCount(), 4);

    // A change that leaves the columns alone keeps the widths the operator dragged.
    table()->horizontalHeader()->resizeSection(3, 123);
    ASSERT_EQ(dw->Modify("DataWindow.Detail.Color='255' create text(band=header text='x' name=t_x)"), "");
    EXPECT_EQ(table()->columnWidth(3), 123);
    // Definition changes rebuild the columns.
    ASSERT_EQ(dw->Modify("balance_t.text='金额' opened.visible=0 name.width=600"), "");
    EXPECT_EQ(headings(*dw).mid(0, 4), (QStringList{"卡号", "姓名", "type_id", "金额"}));
    EXPECT_FALSE(shownColumns(*dw).contains("opened"));
    EXPECT_EQ(table()->columnWidth(1), rt::unitsToPixelsX(600));

    // A second view over the same rows sees the first one's changes.
    rt::DataWindow other;
    other.SetDataObject("d_grid_members");
    ASSERT_EQ(dw->ShareData(other), 1);
    dw->SetItem(1, "name", "共享");
    EXPECT_EQ(cell(other, 1, "name"), "共享");
    EXPECT_EQ(other.findChild<QTableView*>()->model()->rowCount(), 4);
}

TEST_F(DataWindowTest, SelectedRowsAndRowColours)
{
    ASSERT_EQ(dw->SelectRow(2, true), 1);
    const QColor highlight = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
    EXPECT_EQ(cellBackground(*dw, 2, "name"), highlight);
    EXPECT_NE(cellBackground(*dw, 1, "name"), highlight);
    dw->SelectRow(0, false);
    EXPECT_NE(cellBackground(*dw, 2, "name"), highlight);

    // Colours are blue*65536 + green*256 + red, per row through an expression.
    ASSERT_EQ(dw->Modify("DataWindow.Detail.Color='16777215~tif(mod(getrow(), 2) = 0, 255, 65280)'"), "");
    EXPECT_EQ(cellBackground(*dw, 1, "name"), QColor(0, 255, 0));
    EXPECT_EQ(cellBackground(*dw, 2, "name"), QColor(255, 0, 0));
    ASSERT_EQ(dw->Modify("balance.background.color='536870912~tif(balance > 10000, 16711680, 536870912)' "
                         "balance.color='0~tif(balance > 10000, 255, 0)'"),
              "");
    EXPECT_EQ(cellBackground(*dw, 2, "balance"), QColor(0, 0, 255));
    EXPECT_EQ(cellBackground(*dw, 1, "balance"), QColor(0, 255, 0)); // transparent: the band's colour
    EXPECT_EQ(cellForeground(*dw, 2, "balance"), QColor(255, 0, 0));
    EXPECT_EQ(cellForeground(*dw, 1, "balance"), QColor(0, 0, 0));
}

TEST_F(DataWindowTest, DescribeAnswersWhatTheViewShowsAndZoomScales)
{
    const QString sql = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60) "
                        "SELECT printf('C%03d', i), 'x', 1, i * 100, '2026-01-01', 'N', '', 1 FROM n";
    ASSERT_EQ(dw->SetSQLSelect(sql), 1);
    ASSERT_EQ(dw->Retrieve(), 60);
    QApplication::processEvents();
    const long shown = table()->viewport()->height() / rt::unitsToPixelsY(76);
    ASSERT_GT(shown, 3);
    EXPECT_EQ(dw->Describe("DataWindow.FirstRowOnPage"), "1");
    EXPECT_EQ(dw->Describe("DataWindow.VerticalScrollPosition"), "0");
    EXPECT_EQ(dw->Describe("DataWindow.VerticalScrollMaximum"),
              QString::number(rt::pixelsToUnitsY(table()->verticalScrollBar()->maximum())));

    // A page on: the row at the top becomes current.
    EXPECT_EQ(dw->ScrollNextPage(), shown + 1);
    EXPECT_EQ(dw->GetRow(), shown + 1);
    EXPECT_EQ(dw->Describe("DataWindow.FirstRowOnPage"), QString::number(shown + 1));
    EXPECT_EQ(dw->ScrollPriorPage(), 1);

    dw->ScrollToRow(40);
    EXPECT_EQ(dw->Describe("DataWindow.LastRowOnPage"), "40");
    const long first = dw->Describe("DataWindow.FirstRowOnPage").toLong();
    EXPECT_GE(first, 40 - shown);
    EXPECT_LE(first, 40 - shown + 1);
    EXPECT_GT(dw->Describe("DataWindow.VerticalScrollPosition").toInt(), 0);

    // A scroll position set through Modify moves the view, each time it is set.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(dw->Modify("DataWindow.VerticalScrollPosition='0'"), "");
        EXPECT_EQ(dw->Describe("DataWindow.FirstRowOnPage"), "1");
        dw->ScrollToRow(60);
    }
    ASSERT_EQ(
        dw->Modify(
            QStringLiteral("DataWindow.VerticalScrollPosition='%1'").arg(rt::pixelsToUnitsY(10 * rt::unitsToPixelsY(76)))),
        "");
    EXPECT_EQ(dw->Describe("DataWindow.FirstRowOnPage"), "11");

    const int width = table()->columnWidth(1);
    const qreal points = table()->model()->index(0, 1).data(Qt::FontRole).value<QFont>().pointSizeF();
    ASSERT_EQ(dw->Modify("DataWindow.Zoom=200"), "");
    EXPECT_EQ(table()->columnWidth(1), 2 * width);
    EXPECT_EQ(table()->rowHeight(0), 2 * rt::unitsToPixelsY(76));
    EXPECT_DOUBLE_EQ(table()->model()->index(0, 1).data(Qt::FontRole).value<QFont>().pointSizeF(), 2 * points);
}

TEST_F(DataWindowTest, HundredThousandRowsShowAtOnce)
{
    const QString sql = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                        "SELECT printf('M%06d', i), 'member ' || i, 1 + i % 2, i * 100, '2026-01-01', 'N', '', 1 FROM n";
    ASSERT_EQ(dw->SetSQLSelect(sql), 1);
    ASSERT_EQ(dw->Retrieve(), 100000);
    // How long this takes is the benchmarks' (BM_ScrollLongList).
    dw->grab();
    dw->ScrollToRow(100000);
    dw->grab();
    dw->ScrollToRow(50000);
    dw->grab();
    EXPECT_EQ(cell(*dw, 100000, "name"), "member 100000");
    EXPECT_GE(dw->Describe("DataWindow.LastRowOnPage").toLong(), 50000);
}

namespace {

const char* kCard = R"json({
  "name": "d_grid_card",
  "datawindow": {"processing": "freeform", "detail.height": "400", "header.height": "40"},
  "table": {
    "select": "SELECT card_no, name, balance, vip FROM t_member ORDER BY card_no",
    "columns": [
      {"name": "card_no", "type": "char(10)"},
      {"name": "name", "type": "char(20)"},
      {"name": "balance", "type": "money"},
      {"name": "vip", "type": "char(1)"}
    ]
  },
  "objects": [
    {"type": "text", "name": "title_t", "band": "header", "x": "10", "y": "4", "width": "400", "height": "32", "text": "会员卡"},
    {"type": "text", "name": "name_t", "band": "detail", "x": "10", "y": "10", "width": "250", "height": "64", "text": "姓名"},
    {"type": "column", "name": "name", "band": "detail", "x": "300", "y": "10", "width": "500", "height": "64", "tabsequence": "10"},
    {"type": "text", "name": "balance_t", "band": "detail", "x": "10", "y": "90", "width": "250", "height": "64", "text": "余额"},
    {"type": "column", "name": "balance", "band": "detail", "x": "300", "y": "90", "width": "500", "height": "64", "tabsequence": "20"},
    {"type": "column", "name": "card_no", "band": "detail", "x": "300", "y": "170", "width": "500", "height": "64",
     "protect": "1", "tabsequence": "30"},
    {"type": "compute", "name": "points", "band": "detail", "x": "300", "y": "250", "width": "500", "height": "64",
     "expression": "balance * 2", "format": "0.00"},
    {"type": "rectangle", "name": "r_1", "band": "detail", "x": "5", "y": "5", "width": "820", "height": "320"}
  ]
})json";

} // namespace

TEST_F(DataWindowTest, FreeFormPlacesTheCurrentRowsItems)
{
    rt::dw::registerDefinition("d_grid_card", kCard);
    rt::DataWindow form;
    form.resize(500, 300);
    form.SetDataObject("d_grid_card");
    form.SetTransObject(rt::sqlca());
    ASSERT_EQ(form.Retrieve(), 4);
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.findChild<QTableView*>(), nullptr);

    // Placed by layout units; the detail band starts below the header band.
    EXPECT_EQ(form.itemRect(1, "name"), rt::unitsToPixels(300, 40 + 10, 500, 64));
    EXPECT_EQ(form.itemRect(0, "title_t"), rt::unitsToPixels(10, 4, 400, 32));
    struct Case {
        const char* name;
        const char* shown;
    };
    for (const Case& c : {Case{"name_t", "姓名"}, Case{"name", "张三"}, Case{"balance", "100.00"}, Case{"card_no", "A01"},
                          Case{"points", "200.00"}, Case{"title_t", "会员卡"}})
        EXPECT_EQ(cell(form, 1, c.name), QString::fromUtf8(c.shown)) << c.name;

    form.SetRow(2);
    EXPECT_EQ(cell(form, 2, "name"), "李四");
    QStringList events;
    form.onClicked = [&](int, int, long row, const QString& name) {
        events << QStringLiteral("%1 %2").arg(row).arg(name);
        return 0;
    };
    clickItem(form, 2, "name_t");
    clickItem(form, 0, "title_t");
    EXPECT_EQ(events, (QStringList{"2 name_t", "0 title_t"}));

    EXPECT_EQ(typeInto(form, 2, "balance", "7"), 1);
    EXPECT_EQ(form.GetItemDecimal(2, "balance"), rt::Money::fromFen(700));
    EXPECT_EQ(cell(form, 2, "points"), "14.00");
    clickItem(form, 2, "name");
    pressKey(form, Qt::Key_Tab);
    EXPECT_EQ(form.GetColumnName(), "balance");
    clickItem(form, 2, "card_no");
    EXPECT_EQ(form.editWidget(), nullptr);
}

TEST_F(DataWindowTest, VisibleExpressionsHideGridCellsPerRow)
{
    // Type 2 rows hide the name: empty cell, no edit; the other rows are untouched.
    ASSERT_EQ(dw->Modify("name.visible='1~tif(type_id = 2, 0, 1)'"), "");
    EXPECT_EQ(shownColumns(*dw).value(1), "name");
    struct Case {
        long row;
        const char* shown;
        bool edits;
    };
    for (const Case& c : {Case{1, "张三", true}, Case{2, "", false}, Case{3, "王五", true}, Case{4, "", false}}) {
        EXPECT_EQ(cell(*dw, c.row, "name"), QString::fromUtf8(c.shown)) << c.row;
        clickItem(*dw, c.row, "name");
        EXPECT_EQ(dw->editWidget() != nullptr, c.edits) << c.row;
    }
    // The expression follows the row's values.
    dw->SetItem(2, "type_id", QVariant(1));
    EXPECT_EQ(cell(*dw, 2, "name"), "李四");

    // visible=false and visible=1, as windows write them, hide and show the whole column.
    ASSERT_EQ(dw->Modify("name.visible=false"), "");
    EXPECT_FALSE(shownColumns(*dw).contains("name"));
    ASSERT_EQ(dw->Modify("name.visible=1"), "");
    EXPECT_TRUE(shownColumns(*dw).contains("name"));
}

const char* kBadge = R"json({
  "name": "d_grid_badge",
  "datawindow": {"processing": "freeform", "detail.height": "300", "header.height": "40"},
  "table": {
    "select": "SELECT card_no, name, type_id FROM t_member ORDER BY card_no",
    "columns": [{"name": "card_no", "type": "char(10)"}, {"name": "name", "type": "char(20)"}, {"name": "type_id", "type": "long"}]
  },
  "objects": [
    {"type": "text", "name": "name_t", "band": "detail", "x": "10", "y": "10", "width": "250", "height": "64", "text": "姓名",
     "visible": "1\tif(type_id = 2, 0, 1)"},
    {"type": "column", "name": "name", "band": "detail", "x": "300", "y": "10", "width": "500", "height": "64",
     "visible": "1\tif(type_id = 2, 0, 1)", "tabsequence": "10"},
    {"type": "picture", "name": "p_badge", "band": "detail", "x": "10", "y": "100", "width": "120", "height": "120",
     "filename": "pics\\badge.png", "visible": "1\tif(type_id = 2, 0, 1)"},
    {"type": "picture", "name": "p_missing", "band": "detail", "x": "300", "y": "100", "width": "120", "height": "120",
     "filename": "pics\\missing.png"}
  ]
})json";

TEST_F(DataWindowTest, FreeFormDrawsPicturesAndHidesItemsPerRow)
{
    const QColor badge(0, 128, 255);
    ASSERT_TRUE(QDir(dir()).mkpath("pics"));
    QImage solid(8, 8, QImage::Format_RGB32);
    solid.fill(badge);
    ASSERT_TRUE(solid.save(path("pics/badge.png")));

    rt::dw::registerDefinition("d_grid_badge", kBadge);
    rt::DataWindow form;
    form.resize(500, 300);
    form.SetDataObject("d_grid_badge");
    form.SetTransObject(rt::sqlca());
    ASSERT_EQ(form.Retrieve(), 4);
    form.show();
    QApplication::processEvents();

    // Pixels at the middle of each picture: the file's colour, or the background when hidden or missing.
    const QPoint badgeAt = rt::unitsToPixels(10, 40 + 100, 120, 120).center();
    const QPoint missingAt = rt::unitsToPixels(300, 40 + 100, 120, 120).center();
    struct Case {
        long row;
        bool shown;
    };
    for (const Case& c : {Case{1, true}, Case{2, false}, Case{3, true}}) {
        form.SetRow(c.row);
        QApplication::processEvents();
        const QImage shot = form.grab().toImage();
        EXPECT_EQ(shot.pixelColor(badgeAt) == badge, c.shown) << c.row;
        EXPECT_EQ(shot.pixelColor(missingAt), QColor(Qt::white)) << c.row;
        EXPECT_EQ(form.itemRect(c.row, "name").isEmpty(), !c.shown) << c.row;
        EXPECT_EQ(form.itemRect(c.row, "name_t").isEmpty(), !c.shown) << c.row;
    }
}

TEST(DataWindowLooks, FontsAndColoursFromTheDefinition)
{
    if (!QFontDatabase::families().contains("宋体")) {
        EXPECT_EQ(rt::dw::mapFont("宋体"), "Noto Sans CJK SC");
    }
    const QString installed = QFontDatabase::families().value(0);
    EXPECT_EQ(rt::dw::mapFont(installed), installed);

    rt::dw::Props p;
    p.set("font.face", "宋体");
    p.set("font.height", "-12");
    p.set("font.weight", "700");
    p.set("font.italic", "1");
    const QFont f = rt::dw::objectFont(p, 150);
    EXPECT_DOUBLE_EQ(f.pointSizeF(), 18.0);
    EXPECT_TRUE(f.bold());
    EXPECT_TRUE(f.italic());

    struct Case {
        qint64 number;
        QColor color;
    };
    for (const Case& c : {Case{255, QColor(255, 0, 0)}, Case{65280, QColor(0, 255, 0)}, Case{16711680, QColor(0, 0, 255)},
                          Case{8421504, QColor(128, 128, 128)}, Case{536870912, QColor()}, Case{1073741824, QColor()}})
        EXPECT_EQ(rt::dw::colorFromNumber(c.number), c.color) << c.number;
}

TEST_F(DataWindowTest, TypedTextLandsOnItsOwnRowWhateverMovesTheRows)
{
    // An itemchanged handler that sorts: the value stays with the row it was typed on.
    dw->SetSort("card_no D");
    dw->onItemChanged = [&](long, const QString&, const QString&) {
        dw->Sort();
        return 0;
    };
    EXPECT_EQ(testing_support::typeInto(*dw, 1, "name", "甲"), 1); // A01 before the sort
    EXPECT_EQ(dw->GetItemString(dw->Find("card_no = 'A01'", 1, 4), "name"), "甲");
    EXPECT_EQ(dw->GetItemString(dw->Find("card_no = 'A04'", 1, 4), "name"), "赵六");

    // One that deletes the row: nothing is written anywhere, nothing breaks.
    dw->onItemChanged = [&](long row, const QString&, const QString&) {
        dw->DeleteRow(row);
        return 0;
    };
    const long last = dw->RowCount();
    EXPECT_EQ(testing_support::typeInto(*dw, last, "name", "乙"), 1);
    EXPECT_EQ(dw->RowCount(), last - 1);
    for (long r = 1; r <= dw->RowCount(); ++r) EXPECT_NE(dw->GetItemString(r, "name"), "乙");
    dw->onItemChanged = nullptr;

    // Text still in the edit goes into its item before code inserts a row.
    testing_support::clickItem(*dw, 2, "name");
    testing_support::typeKeys(*dw, "丙");
    const QString card = dw->GetItemString(2, "card_no");
    const QString name = dw->GetItemString(2, "name");
    dw->InsertRow(1);
    EXPECT_EQ(dw->GetItemString(dw->Find("card_no = '" + card + "'", 1, dw->RowCount()), "name"), name + "丙");
}

TEST_F(DataWindowTest, HandlersMayOpenWindowsAndRetrieveOrResetTheGrid)
{
    // A handler of a grid event opens a response window and retrieves or
    // resets the grid before, while or after it is open. The event that
    // called the handler is still being delivered to the item's edit.
    enum When { Before, Inside, After };
    struct Case {
        const char* event;
        When when;
        bool reset;
    };
    const Case cases[] = {
        {"doubleclicked", Before, false}, {"doubleclicked", Inside, false}, {"doubleclicked", After, false},
        {"clicked", Before, true},        {"clicked", Inside, false},       {"clicked", After, true},
        {"keydown", Before, false},       {"keydown", Inside, true},        {"itemchanged", Before, false},
        {"itemchanged", Inside, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.event) + " " + std::to_string(c.when) + (c.reset ? " reset" : " retrieve"));
        ASSERT_EQ(dw->Retrieve(), 4);
        int handled = 0;
        auto act = [&] {
            if (c.reset)
                dw->Reset();
            else
                dw->Retrieve();
        };
        auto handler = [&] {
            ++handled;
            // The edit the event is being delivered to must outlive the handler.
            const QPointer<QWidget> edit = dw->editWidget();
            ASSERT_TRUE(edit);
            if (c.when == Before) act();
            onResponse([&](rt::Window* w) {
                if (c.when == Inside) act();
                // A window that waits for something lets Qt delete what is due.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                w->closeWithReturn(1);
            });
            rt::runResponse(new rt::Window(QStringLiteral("w_pick"), rt::WindowType::Response), {}, dw.get());
            if (c.when == After) act();
            EXPECT_TRUE(edit);
        };
        clickItem(*dw, 2, "name"); // the edit is open over the item
        ASSERT_TRUE(dw->editWidget());
        const QString event = QString::fromLatin1(c.event);
        dw->onDoubleClicked = [&](int, int, long, const QString&) {
            if (event == "doubleclicked") handler();
            return 0;
        };
        dw->onClicked = [&](int, int, long row, const QString&) {
            if (event == "clicked" && row == 2) handler();
            return 0;
        };
        dw->onKeyDown = [&](int key, Qt::KeyboardModifiers) {
            if (event == "keydown" && key == Qt::Key_F5) handler();
            return 0;
        };
        dw->onItemChanged = [&](long, const QString&, const QString&) {
            if (event == "itemchanged") handler();
            return 0;
        };

        // From inside the event loop, as the window system delivers input.
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            if (event == "doubleclicked")
                doubleClickItem(*dw, 2, "name");
            else if (event == "clicked")
                clickItem(*dw, 2, "name");
            else if (event == "keydown")
                pressKey(*dw, Qt::Key_F5);
            else {
                typeKeys(*dw, "x");
                pressKey(*dw, Qt::Key_Tab);
            }
            loop.quit();
        });
        loop.exec();
        EXPECT_EQ(handled, 1);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // The grid goes on working.
        dw->onDoubleClicked = nullptr;
        dw->onClicked = nullptr;
        dw->onKeyDown = nullptr;
        dw->onItemChanged = nullptr;
        ASSERT_EQ(dw->Retrieve(), 4);
        EXPECT_EQ(typeInto(*dw, 3, "name", "周七"), 1);
        EXPECT_EQ(dw->GetItemString(3, "name"), "周七");
    }
}

TEST_F(DataWindowTest, ObjectAndBandUnderThePointer)
{
    struct Case {
        long row;
        const char* item; // where the pointer is
        const char* object;
        const char* band;
    };
    const Case cases[] = {
        {3, "balance", "balance\t3", "detail\t3"},
        {1, "double_balance", "double_balance\t1", "detail\t1"},
        {0, "card_no_t", "card_no_t\t1", "header\t1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        const QRect r = dw->itemRect(c.row, c.item);
        ASSERT_FALSE(r.isEmpty());
        QCursor::setPos(dw->mapToGlobal(r.center()));
        EXPECT_EQ(dw->GetObjectAtPointer(), c.object);
        EXPECT_EQ(dw->GetBandAtPointer(), c.band);
    }
    // The heading of a column without a heading text, and outside the grid.
    const QRect typeCell = dw->itemRect(1, "type_id");
    QCursor::setPos(dw->mapToGlobal(QPoint(typeCell.center().x(), dw->itemRect(0, "card_no_t").center().y())));
    EXPECT_EQ(dw->GetObjectAtPointer(), "");
    EXPECT_EQ(dw->GetBandAtPointer(), "header\t1");
    QCursor::setPos(dw->mapToGlobal(QPoint(-5, -5)));
    EXPECT_EQ(dw->GetObjectAtPointer(), "");
    EXPECT_EQ(dw->GetBandAtPointer(), "");

    // A free-form grid: its text objects by band.
    rt::DataWindow form;
    form.resize(400, 300);
    QString error;
    ASSERT_EQ(form.Create(R"json({
      "name": "d_cells",
      "datawindow": {"processing": "form", "header.height": "40", "detail.height": "200"},
      "table": {"columns": [{"name": "c", "type": "char(1)"}]},
      "objects": [
        {"type": "text", "name": "t_date", "band": "header", "x": "10", "y": "5", "width": "200", "height": "30", "text": "月"},
        {"type": "text", "name": "t_1", "band": "detail", "x": "10", "y": "10", "width": "100", "height": "60", "text": "1"},
        {"type": "text", "name": "t_2", "band": "detail", "x": "120", "y": "10", "width": "100", "height": "60", "text": "2"},
        {"type": "column", "name": "c", "band": "detail", "x": "10", "y": "150", "width": "50", "height": "30", "tabsequence": "10"}
      ]
    })json",
                          &error),
              1)
        << error.toStdString();
    form.InsertRow(0);
    form.show();
    QApplication::processEvents();
    for (const char* name : {"t_date", "t_1", "t_2"}) {
        const QRect r = form.itemRect(name == QLatin1String("t_date") ? 0 : 1, name);
        ASSERT_FALSE(r.isEmpty()) << name;
        QCursor::setPos(form.mapToGlobal(r.center()));
        EXPECT_EQ(form.GetObjectAtPointer(), QString(name) + "\t1");
        EXPECT_EQ(form.GetBandAtPointer(), name == QLatin1String("t_date") ? "header\t1" : "detail\t1");
    }
}

namespace {

// Columns drawn far too narrow for what they show: a date-time, an amount
// with its total underneath, a long heading; one wide enough as it is.
const char* kNarrow = R"json({
  "name": "d_grid_narrow",
  "datawindow": {"processing": "grid", "detail.height": "76", "header.height": "72", "summary.height": "72"},
  "table": {
    "select": "SELECT no, at, amount, spent, kind FROM t_narrow ORDER BY no",
    "columns": [
      {"name": "no", "type": "char(10)"},
      {"name": "at", "type": "datetime"},
      {"name": "amount", "type": "money"},
      {"name": "spent", "type": "money"},
      {"name": "kind", "type": "char(20)"}
    ]
  },
  "objects": [
    {"type": "text", "name": "no_t", "band": "header", "text": "编号"},
    {"type": "text", "name": "at_t", "band": "header", "text": "时间"},
    {"type": "text", "name": "amount_t", "band": "header", "text": "金额"},
    {"type": "text", "name": "spent_t", "band": "header", "text": "累计消费金额"},
    {"type": "text", "name": "kind_t", "band": "header", "text": "卡"},
    {"type": "column", "name": "no", "band": "detail", "x": "9", "width": "400", "tabsequence": "10"},
    {"type": "column", "name": "at", "band": "detail", "x": "420", "width": "120", "format": "yyyy-mm-dd hh:mm:ss", "tabsequence": "20"},
    {"type": "column", "name": "amount", "band": "detail", "x": "550", "width": "120", "format": "#,##0.00", "tabsequence": "30"},
    {"type": "column", "name": "spent", "band": "detail", "x": "680", "width": "100", "tabsequence": "40"},
    {"type": "column", "name": "kind", "band": "detail", "x": "790", "width": "60", "tabsequence": "50"},
    {"type": "compute", "name": "total", "band": "summary", "x": "550", "width": "120",
     "expression": "sum(amount for all)", "format": "#,##0.00", "alignment": "1"}
  ]
})json";

// The narrow grid's table, rows "0001".. with the kind given as an SQL
// expression of i, and its definition.
void narrowRows(int rows, const char* kind = "'银卡'")
{
    rt::Transaction& t = rt::sqlca();
    ASSERT_EQ(t.exec("CREATE TABLE t_narrow (no TEXT, at TEXT, amount INTEGER, spent INTEGER, kind TEXT)"), 0);
    ASSERT_EQ(t.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                    "INSERT INTO t_narrow SELECT printf('%04d', i), '2026-12-30 08:00:00', i, 0, %2 FROM n")
                         .arg(rows)
                         .arg(QString::fromUtf8(kind))),
              0);
    ASSERT_EQ(t.commit(), 0);
    rt::dw::registerDefinition("d_grid_narrow", kNarrow);
}

} // namespace

TEST_F(DataWindowTest, ColumnsFitTheirValuesFormatsAndHeadings)
{
    rt::Transaction& t = rt::sqlca();
    ASSERT_EQ(t.exec("CREATE TABLE t_narrow (no TEXT, at TEXT, amount INTEGER, spent INTEGER, kind TEXT)"), 0);
    // A stored text wider than its column is shown whole, not cut to "金卡折…".
    ASSERT_EQ(t.exec("INSERT INTO t_narrow VALUES ('1', '2027-01-04 00:00:00', 888888, 5, '银卡'), "
                     "('2', '2026-12-30 23:59:59', 1, 0, '金卡折扣卡（季度）')"),
              0);
    ASSERT_EQ(t.commit(), 0);
    rt::dw::registerDefinition("d_grid_narrow", kNarrow);
    rt::DataWindow grid;
    grid.resize(900, 300);
    grid.SetDataObject("d_grid_narrow");
    grid.SetTransObject(t);
    ASSERT_EQ(grid.Retrieve(), 2);
    grid.show();
    QApplication::processEvents();
    auto* view = grid.findChild<QTableView*>();
    ASSERT_TRUE(view);
    const QStringList names = shownColumns(grid);
    const QStringList heads = headings(grid);

    // Every shown value and every heading is whole, in the font it is drawn with.
    for (int c = 0; c < names.size(); ++c) {
        const QFont headFont = view->model()->headerData(c, Qt::Horizontal, Qt::FontRole).value<QFont>();
        EXPECT_GT(view->columnWidth(c), QFontMetrics(headFont).horizontalAdvance(heads[c]) + 4) << heads[c].toStdString();
        for (long row = 1; row <= grid.RowCount(); ++row) {
            const QString text = cell(grid, row, names[c]);
            const QFont font = view->model()->index(int(row - 1), c).data(Qt::FontRole).value<QFont>();
            EXPECT_GT(view->columnWidth(c), QFontMetrics(font).horizontalAdvance(text) + 4) << text.toStdString();
        }
    }
    EXPECT_EQ(cell(grid, 1, "at"), "2027-01-04 00:00:00");
    EXPECT_EQ(cell(grid, 1, "amount"), "8,888.88");
    // A column wide enough keeps the width it was drawn with.
    EXPECT_EQ(view->columnWidth(0), rt::unitsToPixelsX(400));

    // The total ends where its column ends, though the columns before it grew.
    QWidget* bar = nullptr;
    for (QWidget* w : grid.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != view && w->isVisible() && w->height() == rt::unitsToPixelsY(72)) bar = w;
    ASSERT_TRUE(bar);
    const QImage image = bar->grab().toImage();
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 110) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    const int amount = int(names.indexOf("amount"));
    const int columnLeft =
        view->mapTo(&grid, QPoint(view->viewport()->x() + view->columnViewportPosition(amount), 0)).x() - bar->x();
    const int columnRight = columnLeft + view->columnWidth(amount);
    EXPECT_GE(left, columnLeft);
    EXPECT_LE(right, columnRight);
    EXPECT_GE(right, columnRight - 10);
}

// A long name widens its column only into the room right of the amounts: the
// balance and its total stay on screen, the name takes what room there is.
TEST_F(DataWindowTest, AWidenedNameLeavesTheAmountsOnScreen)
{
    rt::Transaction& t = rt::sqlca();
    ASSERT_EQ(t.exec("CREATE TABLE t_members (name TEXT, balance INTEGER)"), 0);
    ASSERT_EQ(t.exec("INSERT INTO t_members VALUES ('张三', 100), (?, 1234567)",
                     {QStringLiteral("健身俱乐部会员姓名很长很长很长很长很长很长很长很长很长很长很长")}),
              0);
    ASSERT_EQ(t.commit(), 0);
    rt::dw::registerDefinition("d_grid_members", R"json({
      "name": "d_grid_members",
      "datawindow": {"processing": "grid", "detail.height": "76", "header.height": "72", "summary.height": "72"},
      "table": {
        "select": "SELECT name, balance FROM t_members ORDER BY balance",
        "columns": [{"name": "name", "type": "char(40)"}, {"name": "balance", "type": "money"}]
      },
      "objects": [
        {"type": "text", "name": "name_t", "band": "header", "text": "会员姓名"},
        {"type": "text", "name": "balance_t", "band": "header", "text": "卡余额"},
        {"type": "column", "name": "name", "band": "detail", "x": "9", "width": "400"},
        {"type": "column", "name": "balance", "band": "detail", "x": "420", "width": "400", "format": "#,##0.00"},
        {"type": "compute", "name": "total", "band": "summary", "x": "420", "width": "400",
         "expression": "sum(balance for all)", "format": "#,##0.00", "alignment": "1"}
      ]
    })json");
    rt::DataWindow grid;
    grid.SetDataObject("d_grid_members");
    grid.SetTransObject(t);
    auto* view = grid.findChild<QTableView*>();
    ASSERT_TRUE(view);
    grid.resize(rt::unitsToPixelsX(820) + 100, 300);
    grid.show();
    QApplication::processEvents();
    const int nameBefore = view->columnWidth(0);
    const int room = view->viewport()->width() - view->columnViewportPosition(1) - view->columnWidth(1);
    ASSERT_GT(room, 0);
    ASSERT_EQ(grid.Retrieve(), 2);
    QApplication::processEvents();

    EXPECT_EQ(view->columnWidth(0), nameBefore + room);
    EXPECT_LE(view->columnViewportPosition(1) + view->columnWidth(1), view->viewport()->width());
    EXPECT_EQ(cell(grid, 2, "balance"), "12,345.67");
}

// The widening measures the rows on screen, those a scroll brings in, each
// row inserted once and each value set: rows inserted one at a time with the
// event loop turning cost their own measuring however many rows the grid
// holds, and each still widens its column, also when rows were inserted
// before it.
TEST_F(DataWindowTest, ColumnsWidenToTheRowsShownAndInsertedMeasuringEachOnce)
{
    rt::Transaction& t = rt::sqlca();
    ASSERT_NO_FATAL_FAILURE(narrowRows(300, "CASE i WHEN 300 THEN '金卡折扣卡（季度）' ELSE '银卡' END"));
    rt::DataWindow grid;
    grid.resize(900, 300);
    grid.SetDataObject("d_grid_narrow");
    grid.SetTransObject(t);
    grid.show();
    QApplication::processEvents();
    auto* view = grid.findChild<QTableView*>();
    ASSERT_TRUE(view);
    const long retrieved = rt::ColumnFitting::measuredCells;
    ASSERT_EQ(grid.Retrieve(), 300);
    QApplication::processEvents();
    const int columns = int(shownColumns(grid).size());
    const int kind = int(shownColumns(grid).indexOf("kind"));
    const long onScreen = view->rowAt(view->viewport()->height() - 1) + 1;
    ASSERT_GT(onScreen, 1);
    ASSERT_LT(onScreen, 100);
    EXPECT_EQ(rt::ColumnFitting::measuredCells - retrieved, onScreen * columns);
    const auto fits = [&](long row) {
        const QFont font = view->model()->index(int(row - 1), kind).data(Qt::FontRole).value<QFont>();
        return view->columnWidth(kind) > QFontMetrics(font).horizontalAdvance(cell(grid, row, "kind")) + 4;
    };
    EXPECT_FALSE(fits(300));

    // Scrolled to the end: the rows brought in, the widest of them included.
    const long scrolled = rt::ColumnFitting::measuredCells;
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_TRUE(fits(300));
    EXPECT_LE(rt::ColumnFitting::measuredCells - scrolled, (onScreen + 1) * columns);
    view->verticalScrollBar()->setValue(0);
    QApplication::processEvents();

    QString text = QStringLiteral("卡");
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const long before = rt::ColumnFitting::measuredCells;
        text += QStringLiteral("金卡");
        const long row = grid.InsertRow(0);
        grid.SetItem(row, "kind", text);
        QApplication::processEvents();
        EXPECT_EQ(rt::ColumnFitting::measuredCells - before, columns + 1); // the row, then the value set
        EXPECT_TRUE(fits(row));
    }

    // A value changed in a row already there: that cell alone.
    {
        const long before = rt::ColumnFitting::measuredCells;
        text += QStringLiteral("（月）");
        grid.SetItem(2, "kind", text);
        QApplication::processEvents();
        EXPECT_EQ(rt::ColumnFitting::measuredCells - before, 1);
        EXPECT_TRUE(fits(2));
    }

    // Appended, then a row put before it and another removed: the two
    // inserted rows and the value set alone, the appended one where it went.
    const long before = rt::ColumnFitting::measuredCells;
    const long last = grid.InsertRow(0);
    grid.SetItem(last, "kind", text + QStringLiteral("（季度）"));
    ASSERT_EQ(grid.InsertRow(1), 1);
    ASSERT_EQ(grid.DeleteRow(3), 1);
    QApplication::processEvents();
    EXPECT_EQ(rt::ColumnFitting::measuredCells - before, 2 * columns + 1);
    EXPECT_EQ(cell(grid, last, "kind"), text + QStringLiteral("（季度）"));
    EXPECT_TRUE(fits(last));
}

// A row set or inserted redraws that row alone, however long the list,
// unless a colour, visibility or computed field of the rows reads other rows
// or the row's place: then every row is redrawn, as each may have changed.
TEST_F(DataWindowTest, AChangedOrInsertedRowRedrawsItselfUnlessTheRowsReadEachOther)
{
    rt::Transaction& t = rt::sqlca();
    ASSERT_NO_FATAL_FAILURE(narrowRows(40));
    struct Case {
        const char* modify; // "" keeps the definition
        bool wholeRange;
    };
    const Case cases[] = {
        {"", false},
        {"kind.color='0~tif(amount > 10, 255, 0)'", false},
        {"amount.background.color='536870912~tif(getrow() = 1, 255, 536870912)'", true},
        {"create compute(band=detail x=\"860\" y=\"0\" width=\"100\" height=\"60\" "
         "expression=\"cumulativesum(amount for all)\" name=running)",
         true},
        // A colour reading a computed field, off screen, that reads every row.
        {"create compute(band=summary x=\"860\" y=\"0\" width=\"100\" height=\"60\" "
         "expression=\"amount / sum(amount for all)\" name=share) kind.color='0~tif(share > 0.5, 255, 0)'",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modify);
        rt::DataWindow grid;
        grid.resize(900, 300);
        grid.SetDataObject("d_grid_narrow");
        grid.SetTransObject(t);
        ASSERT_EQ(grid.Modify(c.modify), "");
        grid.show();
        ASSERT_EQ(grid.Retrieve(), 40);
        QApplication::processEvents();
        auto* view = grid.findChild<QTableView*>();
        ASSERT_TRUE(view);
        using Ranges = std::vector<std::pair<int, int>>;
        Ranges changed; // first and last row of each signal
        int inserted = 0;
        QObject::connect(
            view->model(), &QAbstractItemModel::dataChanged, view,
            [&](const QModelIndex& from, const QModelIndex& to) { changed.emplace_back(from.row(), to.row()); });
        QObject::connect(view->model(), &QAbstractItemModel::rowsInserted, view,
                         [&](const QModelIndex&, int first, int last) { inserted += last - first + 1; });

        ASSERT_EQ(grid.SetItem(5, "spent", QVariant(7)), 1);
        const Ranges whole{{0, int(grid.RowCount()) - 1}};
        const Ranges row5{{4, 4}};
        EXPECT_EQ(changed, c.wholeRange ? whole : row5);
        changed.clear();
        ASSERT_EQ(grid.InsertRow(3), 3);
        EXPECT_EQ(inserted, 1);
        const Ranges wholeNow{{0, int(grid.RowCount()) - 1}};
        EXPECT_EQ(changed, c.wholeRange ? wholeNow : Ranges());
        QApplication::processEvents();
    }
}

namespace {
// The paints of the widgets it filters.
struct PaintCounter : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        count += e->type() == QEvent::Paint;
        return false;
    }
};
} // namespace

// Rows appended one at a time off screen to a shown list that scrolls draw
// nothing: not the rows on screen, the current one among them, nor either
// scroll bar while their sliders stay put; the range still reaches each. A
// list that comes to need its bar shows it, and removed rows take their
// length back.
TEST_F(DataWindowTest, RowsAppendedOffScreenLengthenTheListAndDrawNothing)
{
    rt::Transaction& t = rt::sqlca();
    ASSERT_NO_FATAL_FAILURE(narrowRows(2));
    rt::DataWindow grid;
    grid.resize(300, 200); // narrower than the columns: both bars
    grid.SetDataObject("d_grid_narrow");
    grid.SetTransObject(t);
    // A list, as the member list is: no cell to edit, whose closing at each
    // row inserted would redraw the grid whole.
    ASSERT_EQ(grid.Modify("no.tabsequence=0 at.tabsequence=0 amount.tabsequence=0 spent.tabsequence=0 "
                          "kind.tabsequence=0"),
              "");
    grid.show();
    ASSERT_EQ(grid.Retrieve(), 2);
    QApplication::processEvents();
    auto* view = grid.findChild<QTableView*>();
    ASSERT_TRUE(view);
    QScrollBar* bar = view->verticalScrollBar();
    ASSERT_TRUE(view->horizontalScrollBar()->isVisible());
    ASSERT_FALSE(bar->isVisible());
    const int height = view->verticalHeader()->defaultSectionSize();
    const auto append = [&] {
        const long row = grid.InsertRow(0);
        grid.SetItem(row, "no", QStringLiteral("%1").arg(row, 4, 10, QLatin1Char('0')));
        QApplication::processEvents();
    };
    while (!bar->isVisible() && grid.RowCount() < 100) append();
    ASSERT_TRUE(bar->isVisible());
    for (int i = 0; i < 200; ++i) append(); // the slider at its shortest, at the top

    PaintCounter paints;
    bar->installEventFilter(&paints);
    view->horizontalScrollBar()->installEventFilter(&paints);
    view->viewport()->installEventFilter(&paints);
    ASSERT_EQ(grid.GetRow(), 1); // on screen
    const int before = bar->maximum();
    for (int i = 0; i < 5; ++i) append();
    EXPECT_EQ(paints.count, 0);
    EXPECT_EQ(bar->maximum(), before + 5 * height);
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    EXPECT_EQ(view->rowAt(view->viewport()->height() - 1), int(grid.RowCount()) - 1);

    ASSERT_EQ(grid.RowsDiscard(3, grid.RowCount(), rt::Buffer::Primary), 1);
    QApplication::processEvents(); // the layout, at the paint
    QApplication::processEvents(); // the bars shown or hidden for it
    EXPECT_EQ(bar->maximum(), 0);
    EXPECT_FALSE(bar->isVisible());
}

// The same in a grid that takes input, its edit open with the focus: rows set
// one by one off screen draw nothing, and the edit stays open on its row,
// with the focus, also when a row is inserted above it.
TEST_F(DataWindowTest, RowsInsertedIntoAnEditableGridKeepItsEditAndDrawNothingOffScreen)
{
    rt::Transaction& t = rt::sqlca();
    ASSERT_NO_FATAL_FAILURE(narrowRows(400)); // the slider at its shortest
    QWidget window;
    auto* grid = new rt::DataWindow(&window);
    grid->setGeometry(0, 0, 300, 200);
    grid->SetDataObject("d_grid_narrow");
    grid->SetTransObject(t);
    window.resize(300, 200);
    window.show();
    window.activateWindow();
    ASSERT_EQ(grid->Retrieve(), 400);
    QApplication::processEvents();
    clickItem(*grid, 2, "kind");
    const QPointer<QWidget> edit = grid->editWidget();
    ASSERT_TRUE(edit && edit->hasFocus());
    QApplication::processEvents();

    auto* view = grid->findChild<QTableView*>();
    ASSERT_TRUE(view);
    PaintCounter paints;
    for (QWidget* w : {view->viewport(), static_cast<QWidget*>(view->verticalScrollBar()),
                       static_cast<QWidget*>(view->horizontalHeader()), static_cast<QWidget*>(view)})
        w->installEventFilter(&paints);
    const auto append = [&](int i) {
        const long row = grid->InsertRow(0);
        grid->SetItem(row, "no", QStringLiteral("new%1").arg(i));
        QApplication::processEvents();
    };
    append(0); // the bar drawn once as the rows now stand
    paints.count = 0;
    for (int i = 1; i <= 5; ++i) append(i);
    EXPECT_EQ(paints.count, 0);
    EXPECT_EQ(grid->editWidget(), edit.data());
    EXPECT_TRUE(edit && edit->hasFocus());

    ASSERT_EQ(grid->InsertRow(1), 1);
    QApplication::processEvents();
    EXPECT_EQ(grid->GetRow(), 3);
    ASSERT_EQ(grid->editWidget(), edit.data());
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(view->visualRect(view->model()->index(2, 4)), edit->geometry()); // kind, the fifth column
    pressKey(*grid, Qt::Key_A, Qt::ControlModifier);
    typeKeys(*grid, "x");
    grid->AcceptText();
    EXPECT_EQ(grid->GetItemString(3, "kind"), "x");
    EXPECT_EQ(grid->GetItemString(2, "kind"), "银卡");
}

// A window with a grid, opened, drawn and closed again and again, leaves
// the heap where it was: the style caches pictures under names that include
// the palette, and a palette of its own for each grid (or form item) shown
// would leave a name behind at each open. A grid of a colour, a form of a
// colour and the edit of a drop-down list in a grid of a colour.
TEST_F(DataWindowTest, GridWindowsOpenedAndClosedAgainAndAgainLeaveTheHeapFlat)
{
    SKIP_WHERE_THE_HEAP_IS_NOT_MEASURABLE();
    rt::dw::registerDefinition("d_grid_card", kCard);
    struct Case {
        const char* object;
        const char* column; // the item clicked into, if any
        const char* modify;
    };
    const Case cases[] = {
        {"d_grid_members", nullptr, "datawindow.color='12639424'"},
        // black text named, as most definitions do
        {"d_grid_card", "name", "datawindow.color='12639424' name.color='0' balance.color='0'"},
        {"d_grid_members", "type_id", "datawindow.color='12639424'"},
    };
    QWidget frame; // the windows are sheets in it
    frame.resize(600, 300);
    frame.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.object) + " " + (c.column ? c.column : ""));
        const auto openAndClose = [&] {
            {
                QWidget sheet(&frame);
                sheet.resize(600, 300);
                auto* grid = new rt::DataWindow(&sheet);
                grid->setGeometry(0, 0, 600, 300);
                grid->SetDataObject(QString::fromLatin1(c.object));
                ASSERT_EQ(grid->Modify(QString::fromLatin1(c.modify)), "");
                grid->SetTransObject(rt::sqlca());
                grid->Retrieve();
                sheet.show();
                if (c.column) clickItem(*grid, 1, c.column);
                frame.grab();
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        for (int i = 0; i < 200; ++i) ASSERT_NO_FATAL_FAILURE(openAndClose());
        EXPECT_LT(testing_support::leastGrowthPerRun(3, 150, openAndClose), 200.0) << "bytes per open";
    }
}

// A definition drawn in pixels (a receipt) shows its columns at their size.
TEST(DataWindowUnits, PixelDefinitionsShowAtTheirOwnSize)
{
    rt::dw::registerDefinition("d_grid_pixels", R"json({
      "name": "d_grid_pixels",
      "datawindow": {"units": "1", "processing": "grid", "header.height": "20", "detail.height": "16"},
      "table": {"columns": [{"name": "name", "type": "char(40)"}, {"name": "amount", "type": "money"}]},
      "objects": [
        {"type": "column", "name": "name", "band": "detail", "x": "0", "y": "0", "width": "96", "height": "16", "tabsequence": "10"},
        {"type": "column", "name": "amount", "band": "detail", "x": "132", "y": "0", "width": "60", "height": "16",
         "format": "0.00", "tabsequence": "20"}
      ]
    })json");
    rt::DataWindow dw;
    dw.SetDataObject("d_grid_pixels");
    auto* view = dw.findChild<QTableView*>();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->columnWidth(0), 96);
    EXPECT_EQ(view->columnWidth(1), 60);
    EXPECT_EQ(view->verticalHeader()->defaultSectionSize(), 16);
}

TEST(DropDownKeys, AltDownAndF4AloneOpenADropDown)
{
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool opens;
    } cases[] = {
        {Qt::Key_Down, Qt::AltModifier, true},    {Qt::Key_Down, Qt::AltModifier | Qt::KeypadModifier, true},
        {Qt::Key_F4, Qt::NoModifier, true},       {Qt::Key_Down, Qt::NoModifier, false},
        {Qt::Key_Up, Qt::AltModifier, false},     {Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier, false},
        {Qt::Key_F4, Qt::AltModifier, false}, // closes the window
        {Qt::Key_F4, Qt::ControlModifier, false}, {Qt::Key_F2, Qt::NoModifier, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rt::dw::opensDropDown(c.key, c.modifiers), c.opens) << c.key << " " << int(c.modifiers);
}
