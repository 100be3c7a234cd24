/*
 * Registers tools with the tooltip object and checks the ids it hands out, the text limits and
 * what tracking shows.
 */
#include "grid/wfc_n_tooltip.h"
#include "support/testenv.h"

#include <QPushButton>

class TooltipTest : public testing_support::AppTest { };

TEST_F(TooltipTest, ToolsGetConsecutiveIdsAndCutTexts)
{
    grid::wfc_n_tooltip tips;
    QPushButton a, b;
    a.resize(80, 24);
    const int first = tips.of_add_tool(&a, QString(100, 'x'), 0);
    // Registering cuts a text to 80 characters, while setting it later allows 255.
    EXPECT_EQ(tips.tipText(&a, first).size(), 80);
    EXPECT_EQ(tips.toolRect(&a, first), QRect(0, 0, 80, 24));
    dialogs().expectBox("Error", "Cannot register object in the toolwindow control!");
    EXPECT_EQ(tips.of_add_tool(nullptr, "t", 0), -1);
    EXPECT_EQ(tips.of_add_tool(&b, "", 0), first + 2); // the refused id stays used
    tips.of_set_tip_text(&a, first, QString(300, 'y'));
    EXPECT_EQ(tips.tipText(&a, first).size(), 255);
    // A null switch activates nothing, so the tracked text stays empty until true is passed.
    tips.of_track_activate(&a, first, std::nullopt);
    EXPECT_TRUE(tips.trackedText().isEmpty());
    tips.of_track_activate(&a, first, true);
    EXPECT_EQ(tips.trackedText().size(), 255);
}
