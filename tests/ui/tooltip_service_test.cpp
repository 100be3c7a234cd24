/*
 * Checks the tooltip service in two parts: the text cutter is run on strings with byte or
 * character limits, and the service itself is driven on real widgets by Qt help, mouse and leave
 * events. The fixture supplies a host with two children, and each test that uses it makes its own
 * service. A window has to be created before a tool can be added; after that the tests hover and
 * read whether a tip shows and with what text. Events are sent, not posted, so the service has
 * reacted when the call returns and no event loop is run.
 */
#include "ui/tooltip_service.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

using ui::cutTipText;
using ui::TipCount;
using ui::TooltipService;

TEST(TipText, CutsOnCharacterBoundaries)
{
    // Its QString holds two code units, so a cut by size alone could split it. In the byte case
    // with limit 3, "x" leaves two bytes, the face does not fit in them and is dropped whole.
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80"); // a character outside the BMP
    struct Case {
        QString text;
        int limit;
        TipCount count;
        QString expected;
    } cases[] = {
        {"abcdef", 4, TipCount::Bytes, "abcd"},
        {"abc", 10, TipCount::Bytes, "abc"},
        {"", 10, TipCount::Bytes, ""},
        {"abc", 0, TipCount::Bytes, ""},
        // Chinese characters count two bytes: a limit that falls inside one stops before it.
        {QString::fromUtf8("会员卡"), 5, TipCount::Bytes, QString::fromUtf8("会员")},
        {QString::fromUtf8("a会员"), 4, TipCount::Bytes, QString::fromUtf8("a会")},
        {QString::fromUtf8("a会员"), 5, TipCount::Bytes, QString::fromUtf8("a会员")},
        {"x" + face, 3, TipCount::Bytes, "x"},
        {QString::fromUtf8("会员卡"), 2, TipCount::Characters, QString::fromUtf8("会员")},
        {"x" + face + "y", 2, TipCount::Characters, "x" + face},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cutTipText(c.text, c.limit, c.count), c.expected) << c.text.toStdString() << " / " << c.limit;
}

TEST(TipText, LongChineseTextStaysWhole)
{
    QString text;
    for (int i = 0; i < 100; ++i) text += QString::fromUtf8("卡");
    const QString cut = cutTipText("a" + text, 120, TipCount::Bytes);
    EXPECT_EQ(cut.size(), 60); // "a" and 59 characters: a 60th would need bytes 120 and 121
    // The size alone would also pass with a damaged last character; comparing the contents rules
    // that out.
    EXPECT_EQ(cut.toUtf8(), ("a" + text.left(59)).toUtf8());
}

// On the host, a covers rows 0 to 39 and b rows 50 to 89, so they never overlap, and both have the
// local rectangle 0, 0, 100, 40. The host owns them, hence the plain pointers. A service is a
// local of the test body and is gone before the host is destroyed.
class TooltipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_unique<QWidget>();
        host->resize(200, 100);
        a = new QWidget(host.get());
        a->setGeometry(0, 0, 100, 40);
        b = new QWidget(host.get());
        b->setGeometry(0, 50, 100, 40);
        host->show();
    }
    // Sends the event Qt sends when the pointer has rested, so no test waits for the delay. The
    // position is in the coordinates of w.
    void hover(QWidget* w, QPoint pos)
    {
        QHelpEvent e(QEvent::ToolTip, pos, w->mapToGlobal(pos));
        QApplication::sendEvent(w, &e);
    }
    std::unique_ptr<QWidget> host;
    QWidget* a = nullptr;
    QWidget* b = nullptr;
};

TEST_F(TooltipTest, IdsCountFromOneAndFailedAddsUseTheirId)
{
    TooltipService tips;
    // This add fails but still takes id 1, which is why the next one gets 2.
    EXPECT_EQ(tips.addTool(a, "no window yet"), -1);
    tips.createWindow(TooltipService::Look::Balloon);
    EXPECT_EQ(tips.addTool(a, "first"), 2);
    EXPECT_EQ(tips.addTool(nullptr, "none"), -1);
    // The null control used up id 3. The count below covers just the two tools that were added.
    EXPECT_EQ(tips.addTool(b, "second"), 4);
    EXPECT_EQ(tips.toolCount(), 2);
    EXPECT_EQ(tips.firstTool(b), 4);
    EXPECT_EQ(tips.firstTool(host.get()), -1);
}

TEST_F(TooltipTest, WindowKeepsTheLookOfItsCreation)
{
    TooltipService tips;
    EXPECT_EQ(tips.createWindow(TooltipService::Look::Balloon), TooltipService::Look::Balloon);
    // The answer is the look in force, not the one asked for.
    EXPECT_EQ(tips.createWindow(TooltipService::Look::Plain), TooltipService::Look::Balloon);
}

TEST_F(TooltipTest, HoverShowsTheToolUnderThePointerAndLeavingHidesIt)
{
    TooltipService tips;
    tips.createWindow(TooltipService::Look::Plain);
    tips.addTool(a, "left half", QRect(0, 0, 50, 40));
    // The first rectangle covers x 0 to 49 and this one 50 to 99, so x 10 and x 70 each hit
    // exactly one tool.
    tips.addTool(a, "right half", QRect(50, 0, 50, 40));
    tips.addTool(b, "whole b");
    // Ids run on across controls, so the tool of b is the third. Added without a rectangle, it
    // took the size of its control, in the control's own coordinates.
    EXPECT_EQ(tips.toolRect(b, 3), QRect(0, 0, 100, 40));

    hover(a, {10, 10});
    EXPECT_TRUE(tips.isShowing());
    EXPECT_EQ(tips.shownText(), "left half");
    hover(a, {70, 10});
    EXPECT_EQ(tips.shownText(), "right half");

    // x 20 lies in the left half while the tip on show belongs to the right half. The move takes
    // that tip down and does not bring up the left one.
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 10), a->mapToGlobal(QPointF(20, 10)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(a, &move);
    EXPECT_FALSE(tips.isShowing()) << "the pointer left the shown tool's rectangle";

    hover(b, {5, 5});
    EXPECT_EQ(tips.shownText(), "whole b");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(b, &leave);
    EXPECT_FALSE(tips.isShowing());
}

TEST_F(TooltipTest, TheToolRectIsTheSizeAtTheAdd)
{
    TooltipService tips;
    tips.createWindow(TooltipService::Look::Plain);
    const int id = tips.addTool(a, "tip");
    a->resize(200, 40);
    // The tool still has the width of 100 from the add, so x 150 is inside the widget but outside
    // the tool until its rectangle is set anew.
    hover(a, {150, 10});
    EXPECT_FALSE(tips.isShowing());
    tips.setToolRect(a, id, QRect(0, 0, 200, 40));
    hover(a, {150, 10});
    EXPECT_EQ(tips.shownText(), "tip");
}

TEST_F(TooltipTest, TextChangesRemovalAndDestroyedControls)
{
    TooltipService tips;
    tips.createWindow(TooltipService::Look::Plain);
    const int ia = tips.addTool(a, "old");
    const int ib = tips.addTool(b, "b");
    tips.setToolText(a, ia, "new");
    hover(a, {1, 1});
    EXPECT_EQ(tips.shownText(), "new");

    EXPECT_TRUE(tips.removeTool(a, ia));
    EXPECT_FALSE(tips.isShowing());
    // A second removal with the same id finds nothing and reports false.
    EXPECT_FALSE(tips.removeTool(a, ia));
    hover(a, {1, 1});
    EXPECT_FALSE(tips.isShowing());

    hover(b, {1, 1});
    EXPECT_TRUE(tips.isShowing());
    // The tip of b is up at this moment, so the service has to drop the tool and hide the tip by
    // itself. A deleted child also leaves its parent, so the host will not delete it again.
    delete b;
    b = nullptr;
    EXPECT_FALSE(tips.hasTool(nullptr, ib));
    EXPECT_EQ(tips.toolCount(), 0);
    EXPECT_FALSE(tips.isShowing());
}

TEST_F(TooltipTest, EmptyTextShowsNothingAndTrackingToolsIgnoreHover)
{
    TooltipService tips;
    tips.createWindow(TooltipService::Look::Balloon);
    tips.addTool(a, "");
    hover(a, {1, 1});
    EXPECT_FALSE(tips.isShowing());

    const int track = tips.addTool(b, "tracked", {}, TooltipService::Track);
    hover(b, {1, 1});
    EXPECT_FALSE(tips.isShowing());
    // The position is set before the activation, which is what shows a tracking tool in place of a
    // hover.
    tips.setTrackPosition({300, 300});
    tips.trackActivate(b, track, true);
    EXPECT_EQ(tips.shownText(), "tracked");
    tips.trackActivate(b, track, false);
    EXPECT_FALSE(tips.isShowing());
}

TEST_F(TooltipTest, TitleAndWidthShapeTheTip)
{
    TooltipService tips;
    tips.createWindow(TooltipService::Look::Plain);
    const QString longText = QString("word ").repeated(40);
    tips.addTool(a, longText);
    hover(a, {1, 1});
    const QSize wide = tips.tipWindow()->size();
    // Hidden between the steps, so that the next hover shows the tip afresh under the new setting.
    tips.hideTip();

    tips.setMaxWidth(120);
    hover(a, {1, 1});
    const QSize wrapped = tips.tipWindow()->size();
    EXPECT_LE(wrapped.width(), 120);
    EXPECT_GT(wrapped.height(), wide.height());
    tips.hideTip();

    tips.setTitle(TooltipService::TitleIcon::Info, QString::fromUtf8("提示"));
    hover(a, {1, 1});
    // The width limit of 120 still holds, so the title has to add height.
    EXPECT_GT(tips.tipWindow()->height(), wrapped.height());
}

} // namespace
