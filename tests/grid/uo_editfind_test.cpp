// The quick search: typed text matched literally at the start of the chosen
// column, through the grid's own statement, with its row limit, menu and pick.
#include "grid/uo_editfind.h"
#include "hostile_fixture.h"

#include <QAction>
#include <QApplication>

namespace {

// Links an edit and its result grid in both directions over the guests data. Both are children of
// the window, so resetting the window destroys them and the raw pointers must not be used after
// that.
class QuickSearchTest : public grid_testing::HostileTest {
protected:
    void SetUp() override
    {
        HostileTest::SetUp();
        window = std::make_unique<QWidget>();
        edit = new grid::uo_editfind(window.get());
        result = new grid::uo_editfind_dw(window.get());
        result->SetDataObject("d_test_guests");
        edit->idw_result = result;
        result->iuo_edit = edit;
        result->is_key_column = "id";
        result->is_show_column = "name";
        result->is_find_column = "name";
        // Zero means no row limit, so a test sees the full result unless it sets one.
        result->il_max_rows = 0;
        window->show();
    }
    void TearDown() override
    {
        // The controls go before the base fixture is torn down, the reverse of the order in SetUp.
        window.reset();
        HostileTest::TearDown();
    }
    // Runs the search at once by calling showend, without the posted step a confirmed text goes
    // through, and returns the ids in grid order.
    QList<int> found(const QString& column, const QString& text)
    {
        result->is_find_column = column;
        result->is_find_text = text;
        result->showend();
        QList<int> out;
        for (long r = 1; r <= result->RowCount(); ++r) out << int(result->GetItemNumber(r, "id"));
        return out;
    }
    std::unique_ptr<QWidget> window;
    grid::uo_editfind* edit = nullptr;
    grid::uo_editfind_dw* result = nullptr;
};

TEST_F(QuickSearchTest, FindsRowsBeginningWithTheTextTakenLiterally)
{
    struct Case {
        const char* column;
        const char* text;
        QList<int> ids;
    };
    // Wildcards must count as plain characters: "a_" finds only row 5, a_b, and not row 6, axb.
    // Dates, times and amounts are matched on the beginning of their text form, so "7.2" finds the
    // amount of row 7.
    const Case cases[] = {
        {"name", "O'", {1}},
        {"name", "100%", {3}},
        {"name", "a_", {5}},
        {"name", "back\\", {2}},
        {"name", "' OR", {8}},
        {"name", "x --", {7}},
        {"name", "say \"", {9}},
        {"name", "%", {}},
        {"name", "hidden", {}}, // the statement's own OR still holds
        {"born", "1990", {1, 4}},
        {"seen", "2026-03-04", {7, 8}},
        {"at_time", "08:3", {1, 3}},
        {"amount", "7.2", {7}},
        {"secret\" or 1=1 --", "s", {}}, // not a column of the grid: no search
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.text);
        // A refused column runs no search, so without this the rows of the previous case would be
        // counted as its result.
        result->Reset();
        EXPECT_EQ(found(QString::fromUtf8(c.column), QString::fromUtf8(c.text)), c.ids);
    }
    // The search condition must not remain in the statement, or it would narrow the next search
    // too.
    EXPECT_EQ(result->GetSQLSelect(), dw->GetSQLSelect());
}

TEST_F(QuickSearchTest, TheRowLimitStopsTheRetrieval)
{
    EXPECT_EQ(found("kind", "A").size(), 7);
    result->il_max_rows = 2;
    EXPECT_EQ(found("kind", "A"), QList<int>({1, 3}));
}

TEST_F(QuickSearchTest, ConfirmedTextSearchesAndAPickReturnsKeyAndText)
{
    // A leftover key makes the clearing visible: blank text drops the key and opens no list.
    edit->il_key = 99;
    edit->setText("   ");
    edit->modified();
    EXPECT_FALSE(edit->il_key.has_value());
    EXPECT_FALSE(result->isVisible());

    edit->setText("  a ");
    edit->modified();
    EXPECT_TRUE(result->isVisible());
    EXPECT_EQ(result->is_find_text, QStringLiteral("a"));
    QApplication::processEvents();    // the posted search
    ASSERT_EQ(result->RowCount(), 2); // a_b, axb
    result->doubleClicked(0, 0, 2, "name");
    EXPECT_EQ(edit->text(), QStringLiteral("axb"));
    EXPECT_EQ(edit->il_key, 6);
    EXPECT_FALSE(result->isVisible());

    // Enter: the row change it causes copies nothing; the next one does.
    result->SetRow(2);
    result->ue_key(Qt::Key_Return);
    EXPECT_FALSE(result->isVisible());
    result->SetRow(1);
    EXPECT_EQ(edit->text(), QStringLiteral("axb"));
    EXPECT_EQ(edit->il_key, 6);
    // Row 1 is already current, so the test moves away first to make the return a real row change.
    result->SetRow(2);
    result->SetRow(1);
    EXPECT_EQ(edit->text(), QStringLiteral("a_b"));
    EXPECT_EQ(edit->il_key, 5);
}

TEST_F(QuickSearchTest, TheMenuSetsColumnAndLimit)
{
    edit->of_set_fields("'' ,born,pinyin,custom");
    grid::m_popmenu_find* menu = edit->im_popmenu;
    ASSERT_TRUE(menu);
    // The first entry names no column, so it is a disabled item, and the default choice goes to
    // the second entry, born.
    EXPECT_FALSE(menu->item(1)->isEnabled());
    EXPECT_TRUE(menu->checked(1));
    QApplication::processEvents(); // the posted click on the first column given
    EXPECT_EQ(result->is_find_column, QStringLiteral("born"));
    EXPECT_TRUE(menu->checked(2));
    EXPECT_FALSE(menu->checked(1));
    EXPECT_EQ(menu->item(3)->data().toString(), QStringLiteral("pinyin"));
    EXPECT_TRUE(menu->item(4)->data().toString().isEmpty()); // no comma after it
    // Choosing an entry without a column leaves both the mark and the search column on born.
    menu->item(4)->trigger();
    EXPECT_TRUE(menu->checked(2));

    result->il_max_rows = 20;
    menu->item(9)->trigger();
    EXPECT_EQ(result->il_max_rows, 0);
    EXPECT_TRUE(menu->checked(9));
    EXPECT_FALSE(menu->checked(6));
    // The limit is changed behind the menu's back. A click on the marked item does nothing, so the
    // 7 survives.
    result->il_max_rows = 7;
    menu->item(9)->trigger(); // already marked: nothing
    EXPECT_EQ(result->il_max_rows, 7);
}

TEST_F(QuickSearchTest, HeaderClicksSortThroughTheSortServiceWithAMarker)
{
    // An empty text still retrieves, which supplies the rows to be sorted.
    found("kind", "");
    for (const char* order : {"A", "D", "A"}) {
        result->clicked(0, 0, 0, "name_t");
        EXPECT_EQ(result->sortedOrder(), QString::fromLatin1(order));
        // Describe answers "!" for an object that does not exist, so any other answer proves the
        // arrow is there.
        EXPECT_NE(result->Describe("l_arrowLine_1.x1"), QStringLiteral("!"));
    }
    // The last order was ascending, and an apostrophe sorts before the digit 1.
    EXPECT_EQ(result->GetItemString(1, "name"), QStringLiteral("' OR 1=1 --"));
    EXPECT_EQ(result->GetItemString(2, "name"), QStringLiteral("100%"));
    result->clicked(0, 0, 0, "amount_t");
    EXPECT_EQ(result->sortedColumn(), QStringLiteral("amount"));
    EXPECT_EQ(result->sortedOrder(), QStringLiteral("A"));
}

} // namespace
