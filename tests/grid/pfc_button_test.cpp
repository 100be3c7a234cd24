/*
 * Drives a pfc_button with synthetic mouse and key events and counts the signals it sends. Clicks
 * are posted rather than sent at once, so a test has to call settle() before it looks at the
 * count. Between events the tests also check the look, the mouse capture and the tooltip text.
 */
#include "grid/pfc_button.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

class GridButton : public ::testing::Test {
protected:
    void SetUp() override
    {
        b.resize(120, 30);
        b.is_tip_text = QStringLiteral("提示");
        // The tip text is set before this call, which registers the tip; a button set up without a
        // text gets no tip id.
        b.of_setup();
        QObject::connect(&b, &grid::pfc_button::clicked, [this] { ++clicks; });
        QObject::connect(&b, &grid::pfc_button::ue_cancel, [this] { ++cancels; });
    }
    void mouse(QEvent::Type type, QPoint at)
    {
        // Qt reports the buttons still held after the event, so a release carries none, while a
        // press or move carries the left one.
        QMouseEvent e(type, at, b.mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&b, &e);
    }
    void key(QEvent::Type type, int k)
    {
        QKeyEvent e(type, k, Qt::NoModifier);
        QApplication::sendEvent(&b, &e);
    }
    // Runs the posted events and returns the total since SetUp, not the clicks since the last
    // call.
    int settle()
    {
        QApplication::processEvents();
        return clicks;
    }
    grid::pfc_button b{QStringLiteral("查询")};
    int clicks = 0, cancels = 0;
};

} // namespace

TEST_F(GridButton, ClickOnlyWhenReleasedOverTheButton)
{
    mouse(QEvent::MouseButtonPress, {10, 10});
    EXPECT_EQ(b.look(), grid::pfc_button::Look::Pressed);
    EXPECT_EQ(clicks, 0); // posted, not yet
    mouse(QEvent::MouseButtonRelease, {10, 10});
    EXPECT_EQ(settle(), 1);

    mouse(QEvent::MouseButtonPress, {10, 10});
    mouse(QEvent::MouseMove, {300, 10});
    EXPECT_EQ(b.look(), grid::pfc_button::Look::Normal); // pressed out
    mouse(QEvent::MouseButtonRelease, {300, 10});
    // The total stays at 1, so the release outside added no click.
    EXPECT_EQ(settle(), 1);
}

TEST_F(GridButton, DisabledWhileHeldReleasesTheMouse)
{
    mouse(QEvent::MouseButtonPress, {10, 10});
    ASSERT_TRUE(b.captured());
    b.of_set_enabled(false);
    EXPECT_FALSE(b.captured());
    EXPECT_EQ(b.look(), grid::pfc_button::Look::Normal);
    mouse(QEvent::MouseButtonRelease, {10, 10});
    // Neither release may click, as disabling has already ended the press.
    key(QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_EQ(settle(), 0);
    b.of_set_enabled(true);
    mouse(QEvent::MouseButtonPress, {10, 10});
    mouse(QEvent::MouseButtonRelease, {10, 10});
    // Exactly one click: the press broken off earlier is not made up for after enabling.
    EXPECT_EQ(settle(), 1);
}

TEST_F(GridButton, KeysAndTip)
{
    key(QEvent::KeyPress, Qt::Key_Space);
    EXPECT_EQ(b.look(), grid::pfc_button::Look::Pressed);
    key(QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_EQ(settle(), 1);
    // Return and Escape do nothing until ib_default and ib_cancel are set below.
    key(QEvent::KeyRelease, Qt::Key_Return);
    key(QEvent::KeyRelease, Qt::Key_Escape);
    EXPECT_EQ(settle(), 1);
    EXPECT_EQ(cancels, 0);
    b.ib_default = b.ib_cancel = true;
    key(QEvent::KeyRelease, Qt::Key_Return);
    key(QEvent::KeyRelease, Qt::Key_Escape);
    // Return adds the second click; Escape raises ue_cancel and leaves the click count alone.
    EXPECT_EQ(settle(), 2);
    EXPECT_EQ(cancels, 1);

    ASSERT_GT(b.tipId(), 0);
    EXPECT_EQ(b.inv_tooltip.tipText(&b, b.tipId()), QStringLiteral("提示"));
    b.of_set_tooltip(QStringLiteral("新提示"));
    EXPECT_EQ(b.inv_tooltip.tipText(&b, b.tipId()), QStringLiteral("新提示"));
    grid::pfc_button untipped;
    untipped.of_setup();
    untipped.of_set_tooltip(QStringLiteral("x")); // no tip registered: nothing
    EXPECT_EQ(untipped.tipId(), 0);
}
