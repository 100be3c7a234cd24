/*
 * Drives a splitter bar with synthetic mouse events and checks where the bar and its registered
 * panes end up. A bar takes its orientation from its shape when constructor() runs, so geometry
 * comes first and registration last. Sides 1 and 2 are left and right of a vertical bar, 3 and 4
 * above and below a horizontal one. Moves with the left button held shift the bar within limits
 * set by the panes and the minimum size, and after the release the panes fit the bar's new place.
 * Setters and registration return 1 when they accept and -1 when they refuse.
 */
#include "ui/uo_splitbar.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using ui::uo_splitbar;

namespace {

// A bar that records the controls it asks to repaint.
class RecordingBar : public uo_splitbar {
public:
    using uo_splitbar::uo_splitbar;
    // Pointers in the order the repaints were asked for; it does not own them and grows until a
    // test clears it.
    std::vector<QWidget*> redrawn;

protected:
    // The base version is not called, so a request is only recorded.
    void redrawControl(QWidget* c) override { redrawn.push_back(c); }
};

// The parent widget owns every bar and pane, so a test need not free them. It may still delete one
// early, since Qt then takes it off the parent's list.
class SplitBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent = std::make_unique<QWidget>();
        parent->resize(1400, 900);
        parent->show();
    }
    RecordingBar* bar(int x, int y, int w, int h)
    {
        auto* b = new RecordingBar(parent.get());
        b->setGeometry(x, y, w, h);
        // Must follow setGeometry, as the orientation and thickness are read from the size the bar
        // has now.
        b->constructor();
        return b;
    }
    QWidget* pane(int x, int y, int w, int h)
    {
        auto* c = new QWidget(parent.get());
        c->setGeometry(x, y, w, h);
        return c;
    }
    // A bar with one pane on each side, registered.
    struct Split {
        RecordingBar* bar;
        QWidget* first;
        QWidget* second;
    };
    Split split(QRect barAt, QRect firstAt, QRect secondAt, int minSize)
    {
        Split s{bar(barAt.x(), barAt.y(), barAt.width(), barAt.height()), pane(firstAt), pane(secondAt)};
        s.bar->of_set_min_size(minSize);
        // Style 1 is a vertical bar, which accepts sides 1 and 2; a horizontal one accepts 3 and
        // 4.
        const bool vertical = s.bar->style() == 1;
        s.bar->of_register(s.first, vertical ? 1 : 3);
        s.bar->of_register(s.second, vertical ? 2 : 4);
        return s;
    }
    QWidget* pane(QRect at) { return pane(at.x(), at.y(), at.width(), at.height()); }
    // The operator's mouse over the bar, at a point of the parent.
    void mouse(uo_splitbar* b, QEvent::Type type, QPoint at, Qt::MouseButtons held)
    {
        // Points are given in the parent's coordinates because the bar moves during a drag: the
        // same bar-local point would mean a different place after each step.
        const QPoint global = parent->mapToGlobal(at);
        QMouseEvent e(type, QPointF(b->mapFromGlobal(global)), QPointF(global),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(b, &e);
    }
    void drag(uo_splitbar* b, std::initializer_list<QPoint> moves)
    {
        // No press is sent; the first move with the left button held starts the drag.
        for (QPoint p : moves) mouse(b, QEvent::MouseMove, p, Qt::LeftButton);
        // The release comes at the last point moved to, or at the bar's own position when the list
        // is empty.
        mouse(b, QEvent::MouseButtonRelease, moves.size() ? *(moves.end() - 1) : b->pos(), Qt::NoButton);
    }
    std::unique_ptr<QWidget> parent;
};

} // namespace

TEST_F(SplitBar, OrientationAndThicknessComeFromTheShapePlaced)
{
    struct Case {
        int w, h, style, size;
        Qt::CursorShape cursor;
    };
    // The shorter side gives the thickness, and a square counts as vertical.
    for (const Case& c : {Case{8, 400, 1, 8, Qt::SizeHorCursor}, Case{400, 8, 2, 8, Qt::SizeVerCursor},
                          Case{50, 50, 1, 50, Qt::SizeHorCursor}}) {
        auto* b = bar(10, 10, c.w, c.h);
        EXPECT_EQ(b->style(), c.style) << c.w;
        EXPECT_EQ(b->barSize(), c.size) << c.w;
        EXPECT_EQ(b->cursor().shape(), c.cursor) << c.w;
    }
    // Not constructed yet: nothing can be registered.
    auto* raw = new uo_splitbar(parent.get());
    EXPECT_EQ(raw->of_register(pane(0, 0, 10, 10), 1), -1);
}

TEST_F(SplitBar, RegistrationChecksPositionOrientationAndDuplicates)
{
    auto* v = bar(400, 0, 8, 400);
    QWidget* left = pane(0, 0, 390, 400);
    QWidget* right = pane(420, 0, 500, 400);
    EXPECT_EQ(v->of_register(left, 1), 1);
    EXPECT_EQ(v->of_register(right, 2), 1);
    EXPECT_EQ(v->sideCount(1), 1);
    EXPECT_EQ(v->sideCount(2), 1);
    EXPECT_EQ(v->storedGeometry(2, 1), QRectF(420, 0, 500, 400));
    // A control can be registered once per bar, so left is refused on its own side, on the other
    // side and with 0.
    for (int again : {1, 2, 0}) EXPECT_EQ(v->of_register(left, again), -1) << again;
    EXPECT_EQ(v->of_register(nullptr, 1), -1);
    QWidget* other = pane(0, 500, 10, 10);
    for (int bad : {3, 4, -1, 5}) EXPECT_EQ(v->of_register(other, bad), -1) << bad;
    // Position 0 names no side and the pane goes to side 2, even though its x of 0 lies left of
    // the bar at 400.
    EXPECT_EQ(v->of_register(other, 0), 1);
    EXPECT_EQ(v->sideCount(2), 2);

    auto* h = bar(0, 500, 400, 8);
    for (int bad : {1, 2, -1, 5}) EXPECT_EQ(h->of_register(pane(0, 0, 5, 5), bad), -1) << bad;
    EXPECT_EQ(h->of_register(pane(0, 0, 5, 5), 3), 1);
    EXPECT_EQ(h->of_register(pane(0, 0, 5, 5), 4), 1);

    // A destroyed control is skipped; a new one is appended after it.
    delete right;
    QWidget* next = pane(430, 0, 100, 100);
    // The count of 3 is the deleted pane's slot, other and next. The new pane may be given the
    // freed address, which must not be taken for a duplicate.
    EXPECT_EQ(v->of_register(next, 2), 1);
    EXPECT_EQ(v->sideCount(2), 3);
}

TEST_F(SplitBar, DragStaysWithinTheLimitsThePanesLeave)
{
    auto* b = bar(400, 0, 20, 600);
    ASSERT_EQ(b->of_set_min_size(200), 1);
    b->of_register(pane(0, 0, 350, 600), 1);
    b->of_register(pane(100, 0, 250, 300), 1);
    b->of_register(pane(600, 0, 400, 600), 2);   // right edge 1000
    b->of_register(pane(700, 300, 200, 300), 2); // right edge 900
    // The innermost pane decides: 100 + 200 = 300 beats 0 + 200 on the left. On the right the
    // bar's own 20 comes off too, so 900 - 200 - 20 = 680 beats 780.
    EXPECT_EQ(b->of_get_limit(1), 300);
    EXPECT_EQ(b->of_get_limit(2), 680);
    for (int bad : {0, 5}) EXPECT_EQ(b->of_get_limit(bad), -1);
    struct Case {
        int pointer, x;
    };
    // The bar's left edge goes to the pointer itself, then is held between 300 and 680.
    for (const Case& c : {Case{250, 300}, Case{700, 680}, Case{450, 450}}) {
        mouse(b, QEvent::MouseMove, QPoint(c.pointer, 50), Qt::LeftButton);
        EXPECT_EQ(b->x(), c.x) << c.pointer;
        EXPECT_EQ(b->width(), 20);
        EXPECT_TRUE(b->dragging());
    }
    // Without the button held a move does nothing.
    mouse(b, QEvent::MouseMove, QPoint(320, 50), Qt::NoButton);
    EXPECT_EQ(b->x(), 450);
}

TEST_F(SplitBar, ReleasingResizesOneSideAndMovesTheOther)
{
    auto [v, left, right] = split({400, 0, 20, 600}, {0, 0, 400, 600}, {420, 0, 580, 600}, 0);
    drag(v, {QPoint(430, 10), QPoint(460, 10)});
    EXPECT_EQ(v->x(), 460);
    EXPECT_EQ(left->geometry(), QRect(0, 0, 460, 600));
    // The far edge stays at 1000: the bar ends at 460 + 20 = 480, which leaves 520.
    EXPECT_EQ(right->geometry(), QRect(480, 0, 520, 600));
    EXPECT_FALSE(v->dragging());

    auto [h, top, bottom] = split({0, 700, 1000, 10}, {0, 640, 1000, 60}, {0, 710, 1000, 150}, 0);
    drag(h, {QPoint(5, 690), QPoint(5, 670)});
    EXPECT_EQ(h->y(), 670);
    EXPECT_EQ(top->geometry(), QRect(0, 640, 1000, 30));
    // The bottom edge stays at 710 + 150 = 860, so starting at 680 gives a height of 180.
    EXPECT_EQ(bottom->geometry(), QRect(0, 680, 1000, 180));

    // A click without a move changes nothing.
    mouse(h, QEvent::MouseButtonRelease, QPoint(5, 600), Qt::NoButton);
    EXPECT_EQ(h->y(), 670);
    // With no drag under way, ending one returns 0 instead of 1 or -1.
    EXPECT_EQ(h->of_drag_end(), 0);
}

TEST_F(SplitBar, PanesKeepTheirMinimumAndHostResizesAreTakenUp)
{
    auto [v, left, right] = split({400, 0, 10, 600}, {0, 0, 400, 600}, {410, 0, 590, 600}, 50);
    // The pointer leaves the parent, but the bar stops at 0 + 50, so the right pane starts at 60.
    drag(v, {QPoint(200, 10), QPoint(-500, 10)});
    EXPECT_EQ(left->width(), 50);
    EXPECT_EQ(right->x(), 60);
    EXPECT_EQ(right->x() + right->width(), 1000);

    // The host widens the right pane; the next drag starts from that.
    right->resize(1040, 600);
    // The right pane now spans 60 to 1100, so the bar stops at 1100 - 50 - 10 = 1040. Limits kept
    // from the first drag would have stopped it at 940.
    drag(v, {QPoint(3000, 10)});
    EXPECT_EQ(right->width(), 50);
    EXPECT_EQ(right->x() + right->width(), 1100);
    EXPECT_EQ(v->x() + v->width() + 50, 1100);
    EXPECT_EQ(left->width(), v->x());
}

TEST_F(SplitBar, ADragWithNoPaneLeftOnASideMovesNothing)
{
    auto [v, left, right] = split({400, 0, 10, 600}, {0, 0, 400, 600}, {410, 0, 590, 600}, 20);
    delete left;
    // The left side still has its slot but no living pane, so there is no limit to drag against
    // and the bar stays put.
    drag(v, {QPoint(200, 10), QPoint(100, 10)});
    EXPECT_EQ(v->x(), 400);
    EXPECT_FALSE(v->dragging());
    EXPECT_EQ(v->of_drag_move(), -1);
}

TEST_F(SplitBar, SettersRefuseWhatCannotBeShown)
{
    auto* v = bar(400, 0, 8, 400);
    EXPECT_EQ(v->of_set_bar_color(-1), -1);
    EXPECT_EQ(v->of_set_bar_color(0), 1);
    EXPECT_EQ(v->of_get_bar_color(), 0);
    EXPECT_EQ(v->palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_EQ(v->of_set_move_color(-3), -1);
    EXPECT_EQ(v->of_set_min_size(0), 1);
    EXPECT_EQ(v->of_set_min_size(-5), -1);
    // The refused -5 leaves the earlier 0 in place.
    EXPECT_EQ(v->of_get_min_size(), 0);
    EXPECT_EQ(v->of_set_horizontal_pointer(QString()), -1);
    EXPECT_EQ(v->of_set_horizontal_pointer(QStringLiteral("   ")), -1);
    EXPECT_EQ(v->of_set_horizontal_pointer(QStringLiteral("Cross!")), 1);
    // This bar is vertical, so the horizontal pointer is stored but the cursor changes only with
    // the vertical one.
    EXPECT_EQ(v->cursor().shape(), Qt::SizeHorCursor);
    EXPECT_EQ(v->of_set_vertical_pointer(QStringLiteral("Cross!")), 1);
    EXPECT_EQ(v->cursor().shape(), Qt::CrossCursor);
    EXPECT_EQ(v->of_get_horizontal_pointer(), QStringLiteral("Cross!"));
}

TEST_F(SplitBar, ADragStepRepaintsThePanesTheBarCovered)
{
    auto* h = bar(0, 300, 1000, 10);
    h->of_set_min_size(0);
    QWidget* below = pane(0, 310, 1000, 100);
    QWidget* above = pane(0, 0, 1000, 300);
    QWidget* thin = pane(0, 305, 1000, 2);
    h->of_register(above, 3);
    h->of_register(below, 4);
    h->of_register(thin, 4);
    EXPECT_EQ(h->of_redraw_covered(0, 1000, 300, 10), 1);
    // The strip covered runs from 300 to 310. The pane above ends at 300 and is left out; below
    // starts right at 310 and counts, and thin lies inside.
    EXPECT_EQ(h->redrawn, (std::vector<QWidget*>{below, thin}));
    // A step that does not move the bar asks for no repaint.
    mouse(h, QEvent::MouseMove, QPoint(5, 250), Qt::LeftButton);
    EXPECT_EQ(h->y(), 250);
    // The first move did shift the bar, so its requests are dropped before the same move is
    // repeated.
    h->redrawn.clear();
    mouse(h, QEvent::MouseMove, QPoint(5, 250), Qt::LeftButton);
    EXPECT_TRUE(h->redrawn.empty());
}
