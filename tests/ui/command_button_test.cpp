/*
 * Drives the command button, and the tip settings it shares with the edit, through real Qt events
 * and off-screen painting. Most tests fill the settings in s or tip first, then let the widget be
 * polished or shown, and read the outcome back through its accessors. Pointer and key events are
 * sent synchronously, so the look and the click count can be checked right after each one. The tip
 * tests reach through the widget to its tooltip service to see which tools were registered, and
 * the last one uses the tip object without a button.
 */
#include "support/testenv.h"
#include "ui/tooltip_service.h"
#include "ui/uo_commandbutton.h"
#include "ui/uo_sle.h"

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {

using testing_support::AppTest;

// Takes right and bottom as exclusive, while QRect's two-point constructor counts them in, hence
// the -1. ltrb(1, 1, 24, 23) covers columns 1 to 23 and rows 1 to 22.
QRect ltrb(int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r - 1, b - 1)); }

void mouse(QWidget* w, QEvent::Type type, QPoint pos)
{
    // Qt reports the buttons still held after the event, so a release carries none although the
    // left button caused it.
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

class CommandButtonTest : public AppTest { };

TEST_F(CommandButtonTest, PictureAndCaptionRectsByPosition)
{
    struct Case {
        int pos;
        // Positions 0 and 2 put the picture left and right, 1 and 3 above and below, and 4 lets
        // both fill the button. In the first four the two rectangles meet without overlapping: for
        // 0 the picture ends before column 24, where the caption starts.
        QRect picture, caption;
    } cases[] = {
        {0, ltrb(1, 1, 24, 23), ltrb(24, 1, 39, 23)}, {2, ltrb(15, 1, 39, 23), ltrb(1, 1, 15, 23)},
        {1, ltrb(1, 1, 39, 12), ltrb(1, 12, 39, 23)}, {3, ltrb(1, 12, 39, 23), ltrb(1, 1, 39, 12)},
        {4, ltrb(0, 0, 40, 24), ltrb(0, 0, 40, 24)},
    };
    for (const Case& c : cases) {
        ui::uo_commandbutton b;
        b.resize(40, 24);
        b.s.ii_show_picture = 1;
        b.s.ii_picture_pos = c.pos;
        // ensurePolished() triggers the polishing Qt otherwise does before a first show, so the
        // settings have to be in place by now.
        b.ensurePolished();
        EXPECT_EQ(b.pictureRect(), c.picture) << c.pos;
        EXPECT_EQ(b.textRect(), c.caption) << c.pos;
    }
    ui::uo_commandbutton plain;
    plain.resize(40, 24);
    plain.ensurePolished();
    EXPECT_EQ(plain.textRect(), plain.rect()) << "no picture: the caption takes the whole button";
}

TEST_F(CommandButtonTest, MultiLineCaptionAndAlignment)
{
    ui::uo_commandbutton b;
    b.setText("a~nb");
    b.s.ib_multiline = true;
    b.s.ii_text_align = 7;
    // The format is asked for before the text is read. setText ran while ib_multiline was not yet
    // set, so turning ~n into a line break has to happen later than setText.
    const int f = b.of_get_text_format();
    EXPECT_EQ(b.text(), "a\nb");
    EXPECT_TRUE(f & Qt::AlignLeft);
    EXPECT_FALSE(f & Qt::TextSingleLine);

    // Without the multi-line setting the same ~n stays two ordinary characters.
    ui::uo_commandbutton single;
    single.setText("a~nb");
    single.s.ii_text_align = 1;
    const int g = single.of_get_text_format();
    EXPECT_EQ(single.text(), "a~nb");
    EXPECT_TRUE(g & Qt::AlignRight);
    EXPECT_TRUE(g & Qt::TextSingleLine);
}

TEST_F(CommandButtonTest, LooksFollowThePointerAndAClickIsAReleaseOverIt)
{
    QWidget host;
    host.resize(200, 100);
    auto* b = new ui::uo_commandbutton(&host);
    b->setGeometry(10, 10, 80, 30);
    b->setText("OK");
    host.show();
    int clicks = 0;
    QObject::connect(b, &QPushButton::clicked, [&] { ++clicks; });

    // The looks seen here are 0 for normal, 1 for hover and 2 for pressed.
    QEnterEvent enter(QPointF(5, 5), QPointF(15, 15), b->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(b, &enter);
    EXPECT_EQ(b->look(), 1);
    mouse(b, QEvent::MouseButtonPress, {5, 5});
    EXPECT_EQ(b->look(), 2);
    mouse(b, QEvent::MouseButtonRelease, {5, 5});
    // The look falls back to 0, not to hover, although no leave event was sent.
    EXPECT_EQ(b->look(), 0);
    EXPECT_EQ(clicks, 1);

    mouse(b, QEvent::MouseButtonPress, {5, 5});
    // x = 150 lies beyond the 80 pixel wide button but is still delivered to it, as happens when
    // the mouse is dragged off during a press.
    mouse(b, QEvent::MouseButtonRelease, {150, 5});
    EXPECT_EQ(clicks, 1) << "a release outside raises no click";

    // Enter shows the hover look while held and clicks nothing, even where
    // Qt would press an auto-default button; Space clicks.
    b->setAutoDefault(true);
    b->setFocus();
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(b, &down);
        EXPECT_EQ(b->look(), 1);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(b, &up);
        EXPECT_EQ(b->look(), 0);
    }
    EXPECT_EQ(clicks, 1);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(b, &space);
    QKeyEvent spaceUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(b, &spaceUp);
    EXPECT_EQ(clicks, 2);

    b->setEnabled(false);
    // On a disabled button Enter does not even bring up the hover look.
    QKeyEvent enterKey(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(b, &enterKey);
    EXPECT_EQ(b->look(), 0);
}

TEST_F(CommandButtonTest, DisabledButtonPaintsTheNormalLookWithAGreyCaption)
{
    ui::uo_commandbutton b;
    b.resize(60, 24);
    b.setText("XXXXXXXX");
    b.s.il_back_color = 0xFFFFFF;
    b.s.il_back_color_hot = 0x0000FF; // red
    b.s.il_text_color_hot = 0xFF0000; // blue
    b.ensurePolished();
    b.setEnabled(false);
    QImage img(b.size(), QImage::Format_RGB32);
    // Black is neither the expected background nor the grey, so an area left unpainted cannot pass
    // for a painted one.
    img.fill(Qt::black);
    QPainter p(&img);
    // The hover look is asked for on purpose; being disabled has to win over it.
    b.paintLook(p, 1);
    p.end();
    EXPECT_EQ(QColor(img.pixel(3, 12)), QColor(255, 255, 255)) << "normal background, not the hover red";
    // Smoothed glyph edges mix colours, so one pixel of exact grey is enough, while the blue test
    // is loose enough to catch blended pixels too.
    bool grey = false, blue = false;
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y) {
            const QColor c(img.pixel(x, y));
            grey = grey || c == QColor(128, 128, 128);
            blue = blue || (c.blue() > 200 && c.red() < 60);
        }
    EXPECT_TRUE(grey);
    EXPECT_FALSE(blue);
}

TEST_F(CommandButtonTest, MissingOrMisnamedPicturesLoadNothing)
{
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    ASSERT_TRUE(icon.save(path("good.ICO"), "ICO"));
    // This picture really exists, so the missing hot icon below comes from its extension and not
    // from a failed read.
    ASSERT_TRUE(icon.save(path("good.png"), "PNG"));
    ui::uo_commandbutton b;
    b.resize(60, 24);
    b.s.ii_show_picture = 1;
    b.s.is_picture = "good.ICO";
    b.s.is_picture_hot = "good.png";
    b.s.is_back_picture = "missing.bmp";
    b.ensurePolished();
    EXPECT_TRUE(b.hasIcon()) << "the extension test ignores letter case";
    EXPECT_FALSE(b.hasHotIcon());
    EXPECT_FALSE(b.hasBackPicture());
}

// Tip settings of the button and the edit: registered once at set-up with the Tag text.
TEST_F(CommandButtonTest, TipsByTheirSettings)
{
    struct Case {
        int style, showTitle, type;
        bool tip;
        ui::TooltipService::Look look;
    } cases[] = {
        {0, 1, 1, false, {}},
        {2, 1, 1, true, ui::TooltipService::Look::Balloon},
        {1, 1, 3, true, ui::TooltipService::Look::Plain},
        {3, 0, 0, true, ui::TooltipService::Look::Plain},
    };
    for (const Case& c : cases) {
        QWidget host;
        auto* e = new ui::uo_sle(&host);
        e->resize(100, 20);
        e->tag = QString::fromUtf8("卡号");
        e->tip.style = c.style;
        e->tip.showTitle = c.showTitle;
        e->tip.type = c.type;
        // Showing the host is what triggers the registration, so the tag and tip settings must be
        // given before it.
        host.show();
        auto& core = e->tooltip().service();
        EXPECT_EQ(core.hasWindow(), c.tip);
        if (!c.tip) continue;
        // The service already has a window, so this call answers with the look in use: in the
        // balloon case it returns Balloon although Plain is asked for.
        EXPECT_EQ(core.createWindow(ui::TooltipService::Look::Plain), c.look);
        EXPECT_EQ(core.toolCount(), 1);
        QHelpEvent help(QEvent::ToolTip, {5, 5}, e->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(e, &help);
        EXPECT_EQ(core.shownText(), QString::fromUtf8("卡号"));
        // Hiding and showing again must not add a second tool.
        e->hide();
        e->show();
        EXPECT_EQ(core.toolCount(), 1) << "registered once";
    }

    QWidget host;
    auto* b = new ui::uo_commandbutton(&host);
    b->tag = QString(200, QChar('x'));
    b->s.tip.style = 2;
    host.show();
    // The tag of 200 characters is cut to 120 when it is registered.
    EXPECT_EQ(b->tooltip().service().toolText(b, 1).size(), 120);
    b->of_refresh();
    EXPECT_EQ(b->tooltip().service().toolCount(), 2) << "a refresh registers the button again";
}

TEST_F(CommandButtonTest, AToolBeforeTheTipWindowIsRefusedWithTheBox)
{
    QWidget control;
    ui::n_tooltip tips;
    dialogs().expectBox("Error", "Cannot register object in the toolwindow control!");
    EXPECT_EQ(tips.of_add_tool(&control, "x"), -1);
    // The balloon call succeeds where the plain one was refused, and from then on of_add_tool
    // works as well. Ids run on regardless: 1 was spent on the refusal, so 2 and 3 follow.
    EXPECT_EQ(tips.of_add_balloon_tool(&control, 0, "y", 1, "t", 0, 0xFFFFFF, 0), 2) << "the refused id stays used";
    EXPECT_EQ(tips.of_add_tool(&control, "z"), 3);
    // Removing an id that was never handed out still answers 1.
    EXPECT_EQ(tips.of_remove_tool(&control, 99), 1);
}

} // namespace
