/*
 * Checks where windows are placed, first as plain arithmetic and then by moving real windows.
 * Sizes are in units but positions are read in pixels, so expected points are converted before
 * comparing.
 */
#include "runtime/units.h"
#include "runtime/window.h"
#include "runtime/centring.h"
#include "shell/common/centring.h"
#include "shell/common/nvo_public_function.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

TEST(Centring, PlaceInParentWorkArea)
{
    struct Case {
        int workWidth, workHeight, parentHeight, width, height, x, y;
    };
    // First row: (1000 - 400) / 2 less the ten-unit shift gives 290. (700 - 300) / 2 less half of
    // the 60 by which the parent exceeds its work area gives 170.
    const Case cases[] = {
        {1000, 700, 760, 400, 300, 290, 170},
        {1000, 700, 760, 1200, 300, 0, 170}, // wider than the work area: never left of it
        {1000, 700, 760, 400, 900, 290, 0},  // taller: never above it
        {1000, 700, 760, 980, 300, 0, 170},  // the ten-unit shift alone would go negative
    };
    for (const Case& c : cases) {
        const shell::PlaceInParent at = shell::placeInParent(c.workWidth, c.workHeight, c.parentHeight, c.width, c.height);
        EXPECT_EQ(at.x, c.x) << c.width << "x" << c.height;
        EXPECT_EQ(at.y, c.y) << c.width << "x" << c.height;
    }
}

class CentringWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent.setUnitsSize(1024, 700);
        window.setUnitsSize(384, 300);
        // A fatal failure here keeps the test body from running without a screen size.
        ASSERT_TRUE(QGuiApplication::primaryScreen());
        const QRect s = QGuiApplication::primaryScreen()->geometry();
        screenWidth = rt::pixelsToUnitsX(s.width());
        screenHeight = rt::pixelsToUnitsY(s.height());
    }
    QPoint pixelsOf(int x, int y) { return {rt::unitsToPixelsX(x), rt::unitsToPixelsY(y)}; }
    rt::Window parent{QStringLiteral("w_parent")};
    rt::Window window{QStringLiteral("w_placed")};
    int screenWidth = 0, screenHeight = 0;
};

TEST_F(CentringWindows, OnTheScreenAndInsideAParent)
{
    const QPoint centred = pixelsOf((screenWidth - 384) / 2, (screenHeight - 300) / 2);
    shell::f_autocenter(&window, nullptr, 0);
    EXPECT_EQ(window.pos(), centred);
    // Left disabled, updates would keep the window from repainting.
    EXPECT_TRUE(window.updatesEnabled());

    // Moved away first, so the old position cannot pass for a new result.
    window.move(0, 0);
    shell::nvo_public_function().of_center_window(&window);
    EXPECT_EQ(window.pos(), centred);

    // Inside the parent; a missing mode means the same.
    shell::f_autocenter(&window, &parent, std::nullopt);
    // (1024 - 384) / 2 - 10 is 310 and (700 - 300) / 2 is 200.
    EXPECT_EQ(window.pos(), pixelsOf(310, 200));
    window.move(0, 0);
    shell::f_autocenter(&window, nullptr, 1); // no parent: left where it is
    EXPECT_EQ(window.pos(), QPoint(0, 0));
}

TEST_F(CentringWindows, AWindowLargerThanTheScreenGoesNegative)
{
    window.setUnitsSize(screenWidth + 200, screenHeight + 100);
    shell::f_autocenter(&window, nullptr, 0);
    // Unlike placement in a parent, nothing stops at zero: half of the extra 200 and 100 hangs
    // over.
    EXPECT_EQ(window.pos(), pixelsOf(-100, -50));
}

TEST_F(CentringWindows, AControlIsNotAWindow)
{
    QWidget control(&parent);
    control.move(5, 5);
    shell::f_autocenter(&control, &parent, 0);
    EXPECT_EQ(control.pos(), QPoint(5, 5));
}

} // namespace
