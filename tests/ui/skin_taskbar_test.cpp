/*
 * Sends mouse events to a skinned popup window and checks which caption part they hit and what the
 * window does, then watches a task bar while MDI sheets open, activate and close. The fixture puts
 * a skin picture in the test's folder and sets the application's skin name before a window is
 * opened; one test switches that shared name to reach the unskinned path. The last test needs no
 * window and splits sheet texts at slashes.
 */
#include "runtime/core/globals.h"
#include "runtime/profile.h"
#include "runtime/units.h"
#include "support/testenv.h"
#include "ui/w_anc_xe.h"
#include "ui/w_taskbar.h"

#include <QApplication>
#include <QPointer>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

using testing_support::AppTest;
using ui::w_anc_xe;

class SkinTest : public AppTest {
protected:
    void SetUp() override
    {
        // QFile::copy creates no folders, so the folder is made before the copy; the skin name
        // comes last, ahead of the first window.
        AppTest::SetUp();
        QDir().mkpath(path("pics/skins"));
        QFile::copy(QStringLiteral(CLUBMAIN_SOURCE_DIR "/resources/pics/skins/defaultskin_caption.bmp"),
                    path("pics/skins/defaultskin_caption.bmp"));
        rt::app().skin_name = QStringLiteral("defaultskin");
    }
    w_anc_xe* openSkinned(rt::WindowType type = rt::WindowType::Popup)
    {
        auto* w = new w_anc_xe(QStringLiteral("w_skinned_test"), type);
        w->setWindowTitle(QString::fromUtf8("测试"));
        w->resize(400, 300);
        rt::show(w);
        return w;
    }
    static void click(w_anc_xe* w, QPoint p)
    {
        for (auto t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::LeftButton,
                          t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(w, &e);
        }
    }
    static void move(w_anc_xe* w, QPoint p)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
};

TEST_F(SkinTest, SkinnedCaptionButtonsHitAndAct)
{
    auto* w = openSkinned();
    ASSERT_TRUE(w->skinned());
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    // A QRect made from two points includes both, so columns 372 to 393 make a button 22 wide. The
    // minimise button ends at 347 and the maximise button is hit at 350; column 348 between them
    // falls to the band.
    EXPECT_EQ(w->part(w_anc_xe::CloseButton), QRect(QPoint(372, 5), QPoint(393, 26)));
    EXPECT_EQ(w->part(w_anc_xe::MinButton), QRect(QPoint(326, 5), QPoint(347, 26)));
    EXPECT_EQ(w->hitTest({393, 26}), w_anc_xe::CloseButton) << "edges count as inside";
    EXPECT_EQ(w->hitTest({350, 15}), w_anc_xe::MaxButton);
    EXPECT_EQ(w->hitTest({348, 15}), w_anc_xe::Band);
    EXPECT_EQ(w->workspace()->geometry(), QRect(4, w_anc_xe::kBand, 392, 300 - w_anc_xe::kBand - 4));
    EXPECT_EQ(rt::ProfileString("content.ini", "General", "skin", ""), "defaultskin");

    move(w, {380, 10});
    EXPECT_EQ(w->hotPart(), w_anc_xe::CloseButton);
    move(w, {100, 10});
    EXPECT_EQ(w->hotPart(), 0);

    click(w, {360, 10});
    EXPECT_TRUE(w->isMaximized());
    // The maximised width depends on the screen, so the point is measured from the right edge. At
    // width 400 the same 40 gives column 360, which hit the maximise button above.
    click(w, {w->width() - 40, 10}); // the restore button of the maximised window
    EXPECT_FALSE(w->isMaximized());

    w->minBox = false;
    click(w, {330, 10});
    EXPECT_FALSE(w->isMinimized()) << "no minimise box: the click does nothing";

    click(w, {380, 10});
    EXPECT_TRUE(w->isClosed());
}

TEST_F(SkinTest, WithoutAWindowManagerTheCaptionMovesAndTheBorderSizesTheWindow)
{
    auto* w = openSkinned();
    w->move(100, 100);
    const QRect start = w->geometry();
    // Press, move and release form one drag. The global start point is read once, before the
    // window can move, so the later events are offset from a fixed spot on the screen.
    auto drag = [&](QPoint from, QPoint by) {
        const QPoint g = w->mapToGlobal(from);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(from), QPointF(g), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QMouseEvent moveEv(QEvent::MouseMove, QPointF(from + by), QPointF(g + by), Qt::NoButton, Qt::LeftButton,
                           Qt::NoModifier);
        QApplication::sendEvent(w, &moveEv);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(from + by), QPointF(g + by), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(w, &release);
    };
    drag({100, 10}, {50, 30});
    EXPECT_EQ(w->geometry(), start.translated(50, 30));
    // Column width - 1 lies in the right border, so the drag widens the window from 400 to 440 and
    // the workspace grows with it.
    drag({w->width() - 1, 150}, {40, 0});
    EXPECT_EQ(w->width(), start.width() + 40);
    EXPECT_EQ(w->workspace()->width(), start.width() + 40 - 2 * w_anc_xe::kBorder);
    w->closeWindow();
}

TEST_F(SkinTest, ResponseWindowsHaveOnlyTheCloseButtonAndAMissingPictureKeepsTheFrame)
{
    // Only the kind matters for the caption parts.
    auto* resp = new w_anc_xe(QStringLiteral("w_resp_test2"), rt::WindowType::Response);
    resp->resize(300, 200);
    resp->of_init_skin();
    EXPECT_TRUE(resp->part(w_anc_xe::MinButton).isEmpty());
    EXPECT_FALSE(resp->part(w_anc_xe::CloseButton).isEmpty());
    delete resp;

    // The section is named after the skin. Its values exercise the fallbacks: without the picture
    // there is no skin, an alignment of 3 reads back as 2, and a border that is no number becomes
    // 0.
    rt::SetProfileString("content.ini", "plain", "captionbar", "missing.bmp");
    rt::SetProfileString("content.ini", "plain", "Title_Align", "3");
    rt::SetProfileString("content.ini", "plain", "border1", "abc");
    rt::app().skin_name = QStringLiteral("plain");
    auto* r = new w_anc_xe(QStringLiteral("w_plain_test"), rt::WindowType::Popup);
    r->resize(300, 200);
    rt::show(r);
    EXPECT_FALSE(r->skinned());
    EXPECT_FALSE(r->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(r->titleAlign(), 2);
    EXPECT_EQ(r->borders()[0], 0u);
    // Measured from the right edge as in the skinned window, the close button would span 272 to
    // 293 here, so the miss shows that no caption part is active.
    EXPECT_EQ(r->hitTest({290, 10}), w_anc_xe::None);
    // The skin's name is recorded even though the window stays unskinned.
    EXPECT_EQ(rt::ProfileString("content.ini", "General", "skin", ""), "plain");
    r->closeWindow();
}

// A sheet that registers with the bar.
class TestSheet : public ui::w_taskbar_sheet {
public:
    explicit TestSheet(const QString& title) : ui::w_taskbar_sheet(QStringLiteral("w_sheet_") + title)
    {
        setWindowTitle(title);
    }
};

TEST_F(SkinTest, TaskBarFollowsSheetsOpenedAndClosed)
{
    rt::FrameWindow frame(QStringLiteral("w_frame_test"));
    frame.resize(800, 600);
    frame.show();
    auto* bar = new ui::w_taskbar;
    rt::show(bar);
    bar->setUnitsSize(1000, 200);

    auto open = [&](const QString& title) {
        auto* s = new TestSheet(title);
        QMdiSubWindow* sub = frame.mdiArea()->addSubWindow(s);
        sub->show();
        s->open();
        return s;
    };
    TestSheet* a = open("A");
    TestSheet* b = open("B");
    TestSheet* c = open("C");
    ASSERT_EQ(bar->count(), 3);
    EXPECT_EQ(bar->button(2)->text(), "B");
    bar->of_layout();
    // Positions go through pixels: compare in units within a pixel.
    const int w3 = std::min((rt::unitWidth(bar) - 12) / 3 - 12, 731);
    // 12 units go to the left margin and 12 to the gap after each button. For a bar of 1000 units,
    // 988 / 3 - 12 = 317, so the second button starts at 12 + 317 + 12 = 341. The width is capped
    // at 731.
    EXPECT_NEAR(rt::unitX(bar->button(1)), 12, 5);
    EXPECT_NEAR(rt::unitX(bar->button(2)), 12 + w3 + 12, 5);
    EXPECT_NEAR(rt::unitWidth(bar->button(1)), w3, 5);
    EXPECT_NEAR(rt::unitY(bar->button(1)), 14, 5);

    bar->of_activate(2);
    EXPECT_EQ(bar->current(), b);
    EXPECT_TRUE(bar->button(2)->active());
    frame.mdiArea()->setActiveSubWindow(a->subWindow());
    EXPECT_TRUE(bar->button(1)->active());

    b->closeWindow();
    QApplication::processEvents();
    // The number given to button() is the sheet's lasting index and not its place: 2 now finds
    // nothing, while 3 still finds C, moved up to second place.
    EXPECT_EQ(bar->button(2), nullptr);
    const int w2 = std::min((rt::unitWidth(bar) - 12) / 2 - 12, 731);
    EXPECT_NEAR(rt::unitX(bar->button(3)), 12 + w2 + 12, 5) << "closed up";
    TestSheet* d = open("D");
    EXPECT_EQ(d->il_index, 4) << "indexes are never reused";

    c->setWindowTitle(QString::fromUtf8("系统导航"));
    // With this title the sheet stays open when it is closed by number, yet of_close_others below
    // does close it.
    bar->of_close_sheet(3);
    EXPECT_FALSE(c->isClosed());
    const QPointer<TestSheet> closing = c; // a closed sheet may be deleted
    bar->of_close_others();
    QApplication::processEvents();
    EXPECT_FALSE(a->isClosed()) << "the first sheet stays";
    EXPECT_TRUE(!closing || closing->isClosed());
    bar->closeWindow();
}

TEST(TaskBarSheet, SplitsOnSlashes)
{
    // The fourth piece stands before the third, in the order in which of_split takes its outputs,
    // so "a/b/c/d" fills them with a, b, d, c. A fifth piece is dropped.
    struct Case {
        QString text, p1, p2, p4, p3;
    } cases[] = {
        {"a/b/c/d", "a", "b", "d", "c"},
        {"a/b/c/d/e", "a", "b", "d", "c"},
        {"12/34", "12", "34", QString(), QString()},
        {"x/", "x", QString(), QString(), QString()},
        {"/y", "", "y", QString(), QString()},
        {"   ", QString(), QString(), QString(), QString()},
    };
    for (const Case& c : cases) {
        QString a = "?", b = "?", d = "?", e = "?";
        ui::w_taskbar_sheet::of_split(c.text, a, b, d, e);
        EXPECT_EQ(a, c.p1) << c.text.toStdString();
        EXPECT_EQ(b, c.p2) << c.text.toStdString();
        EXPECT_EQ(d, c.p4) << c.text.toStdString();
        EXPECT_EQ(e, c.p3) << c.text.toStdString();
        // QString's == treats null and empty as equal, so null needs a check of its own.
        EXPECT_EQ(d.isNull(), c.p4.isNull()) << c.text.toStdString();
    }
    QString a = "keep", b, d, e;
    ui::w_taskbar_sheet::of_split("", a, b, d, e);
    EXPECT_EQ(a, "keep");
}

} // namespace
