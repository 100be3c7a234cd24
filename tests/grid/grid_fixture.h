/*
 * Gives grid tests a shown wfc_u_dw filled with three items from a real table. The base class and
 * the database connection come first, then tables and rows, then the two JSON definitions, and
 * only then the grid that reads through them. The tests work on dw, and column() reads back what
 * the grid holds after inserting, deleting or sorting.
 */
#pragma once
// A small member table shown in the grid user object.
#include "grid/wfc_u_dw.h"
#include "runtime/dw/def.h"
#include "runtime/core/transaction.h"
#include "support/testenv.h"

#include <QApplication>
#include <memory>

namespace grid_testing {

// The values lists pair a shown text with a stored code, so kind A shows as apple and qty 3 as 三.
// Sorting by one or the other differs: qty codes 1, 2, 3 give ids 2, 3, 1, while the shown texts
// 一, 三, 二 in code point order give 2, 1, 3. The header texts title, _t and ghost_t match no
// column, unlike the other header texts, which are a column name plus _t.
inline const char* kItems = R"json({
  "name": "d_test_items",
  "datawindow": {"processing": "grid", "detail.height": "76", "header.height": "72"},
  "table": {
    "select": "SELECT id, name, kind, level_id, qty FROM t_item ORDER BY id",
    "update": "t_item",
    "columns": [
      {"name": "id", "type": "long", "key": true, "update": true},
      {"name": "name", "type": "char(20)", "update": true},
      {"name": "kind", "type": "char(2)", "update": true},
      {"name": "level_id", "type": "long", "update": true},
      {"name": "qty", "type": "long", "update": true}
    ]
  },
  "objects": [
    {"type": "text", "name": "id_t", "band": "header", "text": "编号"},
    {"type": "text", "name": "name_t", "band": "header", "text": "名称"},
    {"type": "text", "name": "kind_t", "band": "header", "text": "类别"},
    {"type": "text", "name": "level_id_t", "band": "header", "text": "级别"},
    {"type": "text", "name": "qty_t", "band": "header", "text": "数量"},
    {"type": "text", "name": "title", "band": "header", "text": "标题"},
    {"type": "text", "name": "_t", "band": "header", "text": ""},
    {"type": "text", "name": "ghost_t", "band": "header", "text": "?"},
    {"type": "column", "name": "id", "band": "detail", "x": "9", "width": "200", "tabsequence": "10"},
    {"type": "column", "name": "name", "band": "detail", "x": "220", "width": "300", "tabsequence": "20"},
    {"type": "column", "name": "kind", "band": "detail", "x": "530", "width": "250", "edit.style": "ddlb",
     "ddlb.allowedit": "yes", "values": "香蕉\tZ/apple\tA/Banana\tB/", "tabsequence": "30"},
    {"type": "column", "name": "level_id", "band": "detail", "x": "790", "width": "250", "edit.style": "dddw",
     "dddw.name": "d_test_levels", "dddw.displaycolumn": "level_name", "dddw.datacolumn": "level_id",
     "dddw.allowedit": "yes", "tabsequence": "40"},
    {"type": "column", "name": "qty", "band": "detail", "x": "1050", "width": "200", "values": "三\t3/一\t1/二\t2/", "tabsequence": "50"}
  ]
})json";

// Code table behind level_id. Its name must stay equal to dddw.name in kItems, and its two columns
// to dddw.datacolumn and dddw.displaycolumn.
inline const char* kLevels = R"json({
  "name": "d_test_levels",
  "table": {
    "select": "SELECT level_id, level_name FROM t_level ORDER BY level_id",
    "columns": [{"name": "level_id", "type": "long"}, {"name": "level_name", "type": "char(10)"}]
  }
})json";

class GridTest : public testing_support::AppTest {
protected:
    // A failed ASSERT leaves this method at once and the test body is skipped, but TearDown still
    // runs, so dw may be null there.
    void SetUp() override
    {
        AppTest::SetUp();
        connectDatabase();
        rt::Transaction& t = rt::sqlca();
        ASSERT_EQ(
            t.exec("CREATE TABLE t_item (id INTEGER PRIMARY KEY, name TEXT, kind TEXT, level_id INTEGER, qty INTEGER)"), 0);
        ASSERT_EQ(t.exec("CREATE TABLE t_level (level_id INTEGER, level_name TEXT)"), 0);
        // Mixed case, a quote and Chinese text give sorting and searching something to stumble
        // over. Level 3 is used by no item.
        ASSERT_EQ(t.exec("INSERT INTO t_level VALUES (1, 'banana'), (2, 'Bandage'), (3, 'it''s'), (4, '香蕉')"), 0);
        // id, name, kind, level, qty: stored codes and shown texts sort differently.
        ASSERT_EQ(t.exec("INSERT INTO t_item VALUES (1, 'c', 'A', 2, 3), (2, 'a', 'Z', 1, 1), (3, 'b', 'B', 4, 2)"), 0);
        ASSERT_EQ(t.commit(), 0);
        rt::dw::registerDefinition("d_test_items", kItems);
        // Both definitions are registered before SetDataObject, because the items definition
        // refers to this one by name.
        rt::dw::registerDefinition("d_test_levels", kLevels);
        dw = std::make_unique<grid::wfc_u_dw>();
        dw->resize(900, 300);
        dw->SetDataObject("d_test_items");
        ASSERT_EQ(dw->Retrieve(), 3);
        dw->show();
        // Delivers the events that showing the grid has queued, so a test does not start in the
        // middle of them.
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The grid goes before the base class takes its environment down.
        dw.reset();
        AppTest::TearDown();
    }
    // Reads one column from top to bottom in the grid's current order, with rows counted from 1.
    // An empty grid gives an empty list.
    QStringList column(const QString& name) const
    {
        QStringList out;
        for (long r = 1; r <= dw->RowCount(); ++r) out << dw->GetItemString(r, name);
        return out;
    }

    std::unique_ptr<grid::wfc_u_dw> dw;
};

} // namespace grid_testing
