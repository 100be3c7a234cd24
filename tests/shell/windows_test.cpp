/*
 * Checks how windows are put in the middle of the screen, from the bare arithmetic to windows
 * opened by name, and how the animated popup opens and closes. The fixture replaces the screen
 * source with a fixed size before a window opens, and the expected places follow from that size.
 * They are compared in pixels where they come out exact, and in units with a tolerance where
 * rounding comes in.
 */
#include "shell_fixture.h"

#include "runtime/units.h"
#include "shell/w_animate.h"
#include "shell/window_center.h"
#include "runtime/centring.h"

#include <QLabel>
#include <QPropertyAnimation>

using rt::centredPosition;

namespace {

class Centring : public shell_testing::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // 1400 × 600 pixels: 6400 × 2400 units, both exact.
        rt::setScreenSource([] { return std::optional<QSize>(QSize(1400, 600)); });
    }
    void TearDown() override
    {
        rt::setScreenSource({});
        ShellTest::TearDown();
    }
};

} // namespace

// An odd difference tells truncation from flooring: 1025 - 600 = 425 gives 212, and 1000 - 1101 =
// -101 gives -50, where a floor would give -51.
TEST(CentredPosition, HalvesTheDifferenceTowardZero)
{
    struct Case {
        QSize screen, window;
        QPoint expected;
    };
    const Case cases[] = {
        {{1025, 800}, {600, 400}, {212, 200}},
        {{1101, 701}, {1000, 600}, {50, 50}},
        {{1000, 600}, {1101, 701}, {-50, -50}}, // larger than the screen: off the edge
        {{1000, 600}, {1000, 600}, {0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(centredPosition(c.screen, c.window), c.expected);
}

TEST_F(Centring, WindowCenterMovesAndReportsAMissingScreen)
{
    shell_testing::FakeWindow w(QStringLiteral("w_x"));
    w.resize(rt::unitsToPixelsX(3200), rt::unitsToPixelsY(1200)); // 700 × 300 px
    EXPECT_EQ(shell::window_center(&w), 1);
    EXPECT_EQ(w.pos(), QPoint(350, 150));

    rt::setScreenSource([] { return std::optional<QSize>(); });
    // Away from 350, 150, so that a window left alone can be told from one centred again.
    w.move(7, 9);
    dialogs().expectBox(QStringLiteral("错误信息"), QStringLiteral("环境配置错误，请退出重来！"));
    EXPECT_EQ(shell::window_center(&w), 0);
    EXPECT_EQ(w.pos(), QPoint(7, 9));
}

TEST_F(Centring, ProgressWindowShowsItsTextCentred)
{
    rt::Window* w = rt::openWindow(QStringLiteral("w_message"), QStringLiteral("正在统计数据..."));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(testing_support::textOf(w, QStringLiteral("st_1")), "正在统计数据...");
    const QPoint expected = centredPosition(QSize(6400, 2400), rt::outerUnitsGeometry(w).size());
    // One pixel is 6400 / 1400 ≈ 4.57 units across and 2400 / 600 = 4 units down, so the
    // tolerances allow about one pixel of rounding.
    EXPECT_NEAR(rt::pixelsToUnitsX(w->frameGeometry().x()), expected.x(), 5);
    EXPECT_NEAR(rt::pixelsToUnitsY(w->frameGeometry().y()), expected.y(), 4);
    // One instance: a second open brings the same window forward.
    EXPECT_EQ(rt::openWindow(QStringLiteral("w_message"), QStringLiteral("x")), w);
    EXPECT_TRUE(w->closeWindow());
}

TEST_F(Centring, AnimatedPopupSizesByThePictureAndClosesItself)
{
    // A QPointer turns null when its window is deleted, which closing may bring about; a plain
    // pointer would dangle in the checks below.
    QPointer<rt::Window> w = rt::openWindow(QStringLiteral("w_animate"));
    ASSERT_NE(w, nullptr);
    auto* a = qobject_cast<shell::w_animate*>(w.data());
    EXPECT_EQ(rt::unitWidth(a->picture()), rt::pixelsToUnitsX(rt::unitsToPixelsX(1829)));
    // The animations are driven to their ends, not waited for.
    ASSERT_NE(a->animation(), nullptr);
    a->animation()->setCurrentTime(shell::w_animate::kOpenMs);
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->isClosed());
    EXPECT_NEAR(rt::pixelsToUnitsX(w->width()), 1600 + 25, 10);
    EXPECT_NEAR(rt::pixelsToUnitsY(w->height()), 1000 + 25, 8);
    a->timer(); // the time shown is over
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->isClosed()); // sliding out
    ASSERT_NE(a->animation(), nullptr);
    a->animation()->setCurrentTime(shell::w_animate::kCloseMs);
    EXPECT_TRUE(!w || w->isClosed());
}

TEST_F(Centring, AnimatedPopupSlidesOutWhenClosedByHand)
{
    QPointer<rt::Window> w = rt::openWindow(QStringLiteral("w_animate"));
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->closeWindow()); // the slide-out runs first
    EXPECT_FALSE(w->isClosed());
    // Here the slide-out runs in real time, for a second at most; w is tested first because the
    // window may be gone by then.
    EXPECT_TRUE(shell_testing::waitFor([&] { return !w || w->isClosed(); }, 1000));
}
