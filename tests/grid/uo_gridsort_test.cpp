// The header-click sort grid: press and release on one header sort by it
// through the sort service, with one marker.
#include "grid/uo_gridsort.h"
#include "hostile_fixture.h"

namespace {

class GridSortTest : public grid_testing::HostileTest {
protected:
    void SetUp() override
    {
        HostileTest::SetUp();
        grid = std::make_unique<grid::uo_gridsort>();
        grid->SetDataObject("d_test_guests");
        grid->SetTransObject(rt::sqlca());
        grid->Retrieve();
        rt::sqlca().commit();
        // Installed after Retrieve, so focus changes caused by loading are not counted. The
        // callback uses this fixture, and TearDown destroys the grid first.
        grid->onRowFocusChanged = [this](long) { ++focusChanges; };
    }
    void TearDown() override
    {
        grid.reset();
        HostileTest::TearDown();
    }
    // A sort needs both halves: the press names the band and object, and the release names the
    // object under the pointer.
    void click(const QString& pressed, const QString& released)
    {
        grid->ue_lbuttondown("header\t1", pressed);
        grid->ue_lbuttonup(released);
    }
    std::unique_ptr<grid::uo_gridsort> grid;
    int focusChanges = 0;
};

TEST_F(GridSortTest, ClicksAlternateTheOrderAndMoveTheOneMarker)
{
    for (const char* order : {"A", "D", "A"}) {
        click("amount_t", "amount_t");
        EXPECT_EQ(grid->sortOrder(), QString::fromLatin1(order));
        EXPECT_EQ(grid->Describe("amount_t.border"), QStringLiteral("6"));
    }
    EXPECT_EQ(grid->GetItemNumber(2, "id"), 5); // -5 first after the null amount
    // Three sorts, with one focus notification for each.
    EXPECT_EQ(focusChanges, 3);
    EXPECT_EQ(grid->Describe("amount_t_lag.text"), QStringLiteral("▲"));

    click("name_t", "name_t_lag"); // the marker counts as its header
    EXPECT_EQ(grid->sortColumn(), QStringLiteral("name"));
    // "!" means the object is gone, so the old marker was removed when the new one appeared.
    EXPECT_EQ(grid->Describe("amount_t_lag.text"), QStringLiteral("!"));
    EXPECT_EQ(grid->Describe("name_t_lag.text"), QStringLiteral("▲"));
    // Amount was last sorted ascending, but a sort by another column came between, so it starts at
    // "A" again instead of turning to "D".
    click("amount_t", "amount_t"); // the remembered column is name: ascending
    EXPECT_EQ(grid->sortOrder(), QStringLiteral("A"));
    EXPECT_EQ(grid->Describe("amount_t_lag.text"), QStringLiteral("▲"));
}

TEST_F(GridSortTest, AReleaseElsewhereOrAPressOffAHeaderDoesNotSort)
{
    click("amount_t", "name_t");
    click("amount_t", "");
    // Press and release match here, but the press was in the detail band.
    grid->ue_lbuttondown("detail\t2", "amount");
    grid->ue_lbuttonup("amount");
    click("title_t", "title_t"); // names no column
    EXPECT_TRUE(grid->sortColumn().isEmpty());
    // The border has to read 6 again after the abandoned presses, the same value as after a sort.
    EXPECT_EQ(grid->Describe("amount_t.border"), QStringLiteral("6"));
    EXPECT_EQ(focusChanges, 0);
}

} // namespace
