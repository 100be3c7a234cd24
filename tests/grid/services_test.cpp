/*
 * Exercises three helper services attached to a grid: row selection, type-ahead in drop-down
 * columns, and the list of column texts built on a double click. A test switches a service on
 * through the grid, reaches it through the matching inv_ pointer, and then either simulates clicks
 * or calls the service's event methods directly. The services carry state from one call to the
 * next, such as the anchor row or the text last typed, so the order of the calls within a test is
 * part of what is checked.
 */
#include "grid_fixture.h"
#include "support/grid.h"

using namespace testing_support;
using grid_testing::GridTest;

namespace {
// Each call asks for the next selected row after r, and 0 ends the loop. The list is therefore in
// ascending row order, whatever order the rows were clicked in.
QList<long> selected(rt::DataWindow& dw)
{
    QList<long> out;
    for (long r = dw.GetSelectedRow(0); r > 0; r = dw.GetSelectedRow(r)) out << r;
    return out;
}
} // namespace

TEST_F(GridTest, RowSelectionStylesWithControlAndShift)
{
    // The clicks below reach row 11, so the grid needs more rows than the other tests use.
    for (int i = 4; i <= 12; ++i) dw->SetItem(dw->InsertRow(0), "id", i);
    ASSERT_EQ(dw->of_set_rowselection(true), 1);
    // Switching on a service that is already on returns 0 instead of 1.
    EXPECT_EQ(dw->of_set_rowselection(true), 0);
    auto& s = *dw->inv_rowselection;
    Qt::KeyboardModifiers keys;
    // The lambda reads keys by reference, so assigning keys later changes the modifiers seen by
    // the following clicks.
    s.keyState = [&] { return keys; };

    clickRow(*dw, 3);
    EXPECT_EQ(selected(*dw), (QList<long>{3}));
    EXPECT_EQ(dw->GetRow(), 3);
    EXPECT_EQ(s.of_clicked(0, 0, 0, QString()), -1); // below the rows
    EXPECT_EQ(s.of_select_single(0), -1);            // no row: nothing, not every row
    EXPECT_EQ(selected(*dw), (QList<long>{3}));

    s.of_set_style(1);
    // In style 1 a click toggles its row. Starting from {3}, the click on 5 adds it and the click
    // on 3 removes 3, leaving {5}, while the current row still moves to 3.
    clickRow(*dw, 5);
    clickRow(*dw, 3);
    EXPECT_EQ(selected(*dw), (QList<long>{5}));
    EXPECT_EQ(dw->GetRow(), 3);

    ASSERT_EQ(s.of_set_style(2), 1);
    // A refused style leaves the one in force untouched.
    EXPECT_EQ(s.of_set_style(3), -1);
    EXPECT_EQ(s.of_get_style(), 2);
    clickRow(*dw, 4);
    keys = Qt::ShiftModifier;
    clickRow(*dw, 7);
    EXPECT_EQ(selected(*dw), (QList<long>{4, 5, 6, 7}));
    EXPECT_EQ(s.anchorRow(), 4);
    // A shift click rebuilds the range from the anchor. The anchor is still 4, so clicking 2 gives
    // 2 to 4 and drops 5 to 7.
    clickRow(*dw, 2);
    EXPECT_EQ(selected(*dw), (QList<long>{2, 3, 4}));
    keys = Qt::ControlModifier;
    clickRow(*dw, 9);
    // The control click on 9 moved the anchor there. With both keys held, the range 9 to 11 is
    // added and the earlier 2 to 4 stay.
    keys = Qt::ControlModifier | Qt::ShiftModifier;
    clickRow(*dw, 11);
    EXPECT_EQ(selected(*dw), (QList<long>{2, 3, 4, 9, 10, 11}));
    // Six rows are selected but the list has seven entries. The seventh keeps its 77, so a caller
    // must go by the returned count and not by the list's length.
    QList<long> rows{99, 99, 99, 99, 99, 99, 77};
    EXPECT_EQ(s.of_get_selected_rows(rows), 6);
    EXPECT_EQ(rows.last(), 77);
}

TEST_F(GridTest, RowSelectionDefersPressedClicksUntilRelease)
{
    dw->of_set_rowselection(true);
    auto& s = *dw->inv_rowselection;
    s.of_set_style(2);
    s.of_extended_select(1, false, false);
    s.of_extended_select(2, true, false);
    s.of_mouse_down();
    // The second argument adds the row to the selection, as a control click does. Between mouse
    // down and mouse up the call returns 1 yet changes nothing until the release.
    EXPECT_EQ(s.of_extended_select(3, true, false), 1);
    EXPECT_EQ(selected(*dw), (QList<long>{1, 2}));
    s.of_mouse_up();
    EXPECT_EQ(selected(*dw), (QList<long>{1, 2, 3}));
    EXPECT_EQ(s.anchorRow(), 3);
    s.of_mouse_clicked(0, 0, 2, QString("id")); // clicked phase, already selected: ignored
    EXPECT_EQ(selected(*dw), (QList<long>{1, 2, 3}));
    s.of_mouse_down();
    s.of_extended_select(2, false, false); // pressed on a selected row: collapses on release
    EXPECT_EQ(selected(*dw).size(), 3);
    s.of_mouse_up();
    EXPECT_EQ(selected(*dw), (QList<long>{2}));
}

TEST_F(GridTest, RowSelectionFollowsFocusExceptOwnClicksAndDeletions)
{
    dw->of_set_rowselection(true);
    auto& s = *dw->inv_rowselection;
    s.of_set_follow_focus(true);
    s.of_clicked(0, 0, 2, QString("id"));
    // Clearing the selection by hand makes a wrong reselection visible: the focus change to row 2
    // comes from the service's own click and must not select it again.
    dw->SelectRow(0, false);
    s.of_row_focus_changed(2);
    EXPECT_TRUE(selected(*dw).isEmpty());
    s.of_row_focus_changed(3);
    EXPECT_EQ(selected(*dw), (QList<long>{3}));
    dw->DeleteRow(3);
    s.of_row_focus_changed(2); // one row fewer, focus on the row above
    EXPECT_EQ(selected(*dw), (QList<long>{}));
}

TEST_F(GridTest, DropDownSearchProposesTheFirstMatch)
{
    ASSERT_EQ(dw->of_set_dropdownsearch(true), 1);
    EXPECT_EQ(dw->of_set_dropdownsearch(true), 0);
    auto& s = *dw->inv_dropdownsearch;
    ASSERT_EQ(s.columns().size(), 2);
    EXPECT_EQ(s.columns()[0].column_name, "kind");
    EXPECT_EQ(s.columns()[1].column_name, "level_id");
    // Lookup gives a zero-based index, ignores case, and answers -1 for a blank name.
    EXPECT_EQ(s.of_find_column(QString("  ")), -1);
    EXPECT_EQ(s.of_find_column(QString("KIND")), 0);

    clickItem(*dw, 1, "level_id");
    QApplication::processEvents();
    ASSERT_TRUE(s.active());
    struct Step {
        const char* typed;
        int result;
        const char* shown;
        const char* selectedText;
    };
    // Each step depends on the one before it. The same "ban" is completed to "banana" the first
    // time and left as typed the second time. The selected part is the proposed remainder, which
    // the next keystroke would replace.
    const Step steps[] = {
        {"b", 0, "b", ""},           // shorter than the remembered item text: no search
        {"ba", 0, "banana", "nana"}, // first entry in list order, its own case
        {"ban", 0, "banana", "ana"},
        {"ban", 0, "ban", ""}, // Backspace over the proposal: taken for a deletion
        {"bx", 1, "bx", "x"},  // no entry: the breaking character selected
        {"banana", 0, "banana", ""},
        {"", 0, "", ""},         // emptying never searches
        {"it'", 0, "it's", "s"}, // a quote is plain text
        {"", 0, "", ""},
        {"香", 0, "香蕉", "蕉"},
    };
    for (const Step& st : steps) {
        // The text goes into the edit first and the service is told afterwards, since it rewrites
        // that same edit.
        dw->SetText(QString::fromUtf8(st.typed));
        EXPECT_EQ(s.of_edit_changed(1, "level_id", QString::fromUtf8(st.typed)), st.result) << st.typed;
        EXPECT_EQ(dw->GetText(), QString::fromUtf8(st.shown)) << st.typed;
        EXPECT_EQ(dw->SelectedText(), QString::fromUtf8(st.selectedText)) << st.typed;
    }
    // Code-table order for a drop-down list; an unregistered column stays off.
    clickItem(*dw, 1, "kind");
    QApplication::processEvents();
    dw->SetText("");
    s.of_edit_changed(1, "kind", "");
    dw->SetText("B");
    EXPECT_EQ(s.of_edit_changed(1, "kind", "B"), 0);
    EXPECT_EQ(dw->GetText(), "Banana");
    clickItem(*dw, 1, "name");
    EXPECT_FALSE(s.active());
    EXPECT_EQ(s.of_edit_changed(1, "name", "abc"), 0);
}

TEST_F(GridTest, DoubleClickListCollectsTheCurrentRow)
{
    ASSERT_EQ(dw->of_set_doubleclickedlist(true), 1);
    auto& s = *dw->inv_doubleclickedlist;
    // Row 1 without an object name is an error, -1. Row 0 gives 0 whatever the name, and no list
    // is built in either case.
    EXPECT_EQ(s.of_doubleclicked(0, 0, 1, std::nullopt), -1);
    EXPECT_EQ(s.of_doubleclicked(0, 0, 0, QString("")), 0);
    EXPECT_EQ(s.of_doubleclicked(0, 0, 0, QString("name_t")), 0);
    EXPECT_EQ(s.of_doubleclicked(0, 0, 0, QString("name")), 0);
    EXPECT_TRUE(s.columnList().isEmpty());
    doubleClickItem(*dw, 2, "name");
    QStringList names, texts;
    for (const auto& c : s.columnList()) {
        names << c.column_name;
        texts << c.column_text;
    }
    EXPECT_EQ(names, (QStringList{"id", "name", "kind", "level_id", "qty"}));
    EXPECT_EQ(texts[0], "2");
    EXPECT_EQ(texts[1], "a");
    EXPECT_EQ(texts[3], "banana"); // as the grid shows it
    EXPECT_EQ(texts[4], "一");
    // The operator's current column stays where the double click put it.
    EXPECT_EQ(dw->GetColumnName(), "name");

    // After a layout of fewer columns the list holds only those.
    ASSERT_EQ(dw->Create(R"json({"name": "d_two", "table": {"columns": [{"name": "p", "type": "char(5)"},
      {"name": "q", "type": "char(5)"}]}, "objects": [{"type": "column", "name": "p", "band": "detail"},
      {"type": "column", "name": "q", "band": "detail"}]})json"),
              1);
    // The list is read from the current row, so the new layout needs a row, made current, before
    // the rebuild.
    dw->SetItem(dw->InsertRow(0), "q", "v");
    dw->SetRow(1);
    EXPECT_EQ(s.of_build_column_list(), 2);
    ASSERT_EQ(s.columnList().size(), 2);
    EXPECT_EQ(s.columnList()[1].column_name, "q");
    EXPECT_EQ(s.columnList()[1].column_text, "v");
}
