// Row colours through the column backgrounds.
#include "grid/gf_dw_row_color.h"
#include "hostile_fixture.h"

namespace {

using RowColorTest = grid_testing::HostileTest;

TEST_F(RowColorTest, ColumnsTakeTheDefaultColoursByRow)
{
    // The current row has its own colour, so it is set before the colours are evaluated: row 4
    // expects 16764057, where the even rows 2 and 6 expect 16245110.
    dw->SetRow(4);
    EXPECT_EQ(grid::gf_dw_row_color(dw.get()), 0);
    const QString set = dw->Describe("name.background.color");
    ASSERT_EQ(set, grid::defaultRowColorExpression());
    EXPECT_EQ(dw->Describe("remark.background.color"), set); // the last column too
    EXPECT_NE(dw->Describe("name_t.background.color"), set); // header texts keep theirs
    // The property holds a default value, a tab and then the expression; only the part after the
    // tab can be evaluated per row.
    const QString perRow = set.section(QLatin1Char('\t'), 1);
    const QStringList expected{"16777215", "16245110", "16777215", "16764057", "16777215", "16245110"};
    for (int row = 1; row <= 6; ++row) EXPECT_EQ(dw->Evaluate(perRow, row), expected[row - 1]) << row;

    // A colour passed in replaces the expression set by the first call.
    grid::gf_dw_row_color(dw.get(), "255");
    EXPECT_EQ(dw->Describe("amount.background.color"), QStringLiteral("255"));
}

TEST_F(RowColorTest, FreeFormGridsAreLeftAlone)
{
    dw->Modify("datawindow.processing=form");
    ASSERT_EQ(dw->Describe("DataWindow.Processing"), QStringLiteral("0"));
    const QString before = dw->Describe("name.background.color");
    grid::gf_dw_row_color(dw.get());
    EXPECT_EQ(dw->Describe("name.background.color"), before);
}

} // namespace
