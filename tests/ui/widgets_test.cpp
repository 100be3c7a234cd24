/*
 * Checks the centring of a window, a split bar that can refuse its work, a picture button and a
 * skinned button. Input is made as Qt mouse and key events sent straight to a widget, and the
 * results are read from its state, its geometry or the pixels of its face. Posted clicks arrive
 * only when the event loop is pumped, so the tests pump before they count them. The screen source,
 * the split bar's support check and the skin folder are shared by all objects, and a test that
 * replaces one sets it again afterwards.
 */
#include "runtime/centring.h"
#include "runtime/units.h"
#include "ui/pfc_picture_command_button.h"
#include "ui/tooltip_service.h"
#include "ui/uf_center.h"
#include "ui/uo_coolbutton.h"
#include "ui/uo_pfc_splitbar.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Runs several rounds, so that an event posted while another is handled is delivered too.
void pump()
{
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// button is the one that caused the event, held are those down after it. A press has the left
// button in both, a release only in button, and a drag only in held.
void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Sent directly, the key reaches w whether or not it has the focus.
void key(QWidget* w, QEvent::Type type, int k)
{
    QKeyEvent e(type, k, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Counts the emissions of a signal.
struct Count {
    int n = 0;
    int count() const { return n; }
    template <class Obj, class Sig> Count(Obj* o, Sig s)
    {
        // The connection keeps this pointer and has no context object, so it lasts as long as the
        // sender. A Count must therefore stay at its address, and the signal must not be emitted
        // after the Count is gone.
        QObject::connect(o, s, [this] { ++n; });
    }
};

} // namespace

TEST(UfCenter, CentresOrPutsTheWindowAtTheFixedPlaceOnASmallScreen)
{
    QWidget w;
    w.setGeometry(0, 0, 200, 100);
    struct Case {
        QSize screen;
        std::optional<int> mode;
        QPoint units;
    };
    const int wu = rt::pixelsToUnitsX(200), hu = rt::pixelsToUnitsY(100);
    // Takes half the difference between screen and window in units, and int cuts the fraction
    // toward zero. For the 150 by 80 screen the difference is negative, and so is the place.
    auto centred = [&](QSize px) {
        return QPoint(int((rt::pixelsToUnitsX(px.width()) - wu) * 0.5), int((rt::pixelsToUnitsY(px.height()) - hu) * 0.5));
    };
    // Mode 0 uses the fixed place at 800 by 600 but centres at 1024 by 768. Mode 1 and an absent
    // mode centre on the small screen too.
    const Case cases[] = {
        {{800, 600}, 0, {0, 280}},
        {{800, 600}, 1, centred({800, 600})},
        {{800, 600}, std::nullopt, centred({800, 600})},
        {{1024, 768}, 0, centred({1024, 768})},
        {{150, 80}, 1, centred({150, 80})}, // larger than the screen: off both edges alike
    };
    for (const Case& c : cases) {
        rt::setScreenSource([&] { return std::optional<QSize>(c.screen); });
        EXPECT_EQ(ui::uf_center(c.mode, &w), 0);
        // A window sits on whole pixels, so the expected units are turned into pixels and back
        // before the comparison. Compared directly, they could differ by the rounding.
        EXPECT_EQ(
            QPoint(rt::pixelsToUnitsX(w.x()), rt::pixelsToUnitsY(w.y())),
            QPoint(rt::pixelsToUnitsX(rt::unitsToPixelsX(c.units.x())), rt::pixelsToUnitsY(rt::unitsToPixelsY(c.units.y()))))
            << c.screen.width() << " mode " << c.mode.value_or(-1);
    }
    // The last case left a window 200 pixels wide on a screen of 150, so about 25 pixels lie
    // beyond the left edge.
    EXPECT_LT(w.x(), 0);
    // No screen: the window stays.
    const QPoint before = w.pos();
    rt::setScreenSource([] { return std::optional<QSize>(); });
    EXPECT_EQ(ui::uf_center(1, &w), 0);
    EXPECT_EQ(w.pos(), before);
    // The result is 0 with no screen and with no window as well, so only the position tells
    // whether a window was moved.
    EXPECT_EQ(ui::uf_center(1, nullptr), 0);
    rt::setScreenSource({});
}

// The fuller split bar is the split bar; only what it adds is tried here.
TEST(PfcSplitbar, UnsupportedClearedAndEmptiedSidesRefuse)
{
    QWidget parent;
    parent.resize(800, 400);
    auto* left = new QWidget(&parent);
    left->setGeometry(0, 0, 300, 400);
    auto* right = new QWidget(&parent);
    right->setGeometry(310, 0, 400, 400);

    ui::uo_pfc_splitbar::setSupportCheck([] { return false; });
    auto* off = new ui::uo_pfc_splitbar(&parent);
    off->setGeometry(300, 0, 10, 400);
    off->constructor();
    // The check is put back before the bar is tried, and the bar still refuses: it keeps the
    // answer it got while it was set up.
    ui::uo_pfc_splitbar::setSupportCheck({});
    EXPECT_FALSE(off->environmentOk());
    EXPECT_FALSE(off->isVisibleTo(&parent));
    EXPECT_FALSE(off->isEnabled());
    // A refused bar stays as an object but is hidden, disabled and without size, and its calls
    // return -1.
    EXPECT_EQ(off->size(), QSize(0, 0));
    EXPECT_EQ(off->of_register_control(left, 1), -1);
    EXPECT_EQ(off->of_end_drag(), -1);

    auto* bar = new ui::uo_pfc_splitbar(&parent);
    bar->setGeometry(300, 0, 10, 400);
    bar->constructor();
    EXPECT_TRUE(bar->environmentOk());
    EXPECT_EQ(bar->of_register_control(left, 0), -1); // no side 0 here
    EXPECT_EQ(bar->of_register_control(left, 1), 1);
    EXPECT_EQ(bar->of_register_control(right, 2), 1);
    // right already belongs to side 2, so it cannot join the other side as well.
    EXPECT_EQ(bar->of_register_control(right, 1), -1);
    // 710 is the far edge of right, 310 + 400, and 10 is the width of the bar. The bar has to stop
    // where the pane behind it still has its smallest size.
    EXPECT_EQ(bar->of_get_limit(2), 710 - 10 - bar->of_get_min_pane_size());

    EXPECT_EQ(bar->of_clear_registrations(), 1);
    EXPECT_EQ(bar->sideCount(1), 0);
    EXPECT_EQ(bar->of_follow_pointer(), -1);
    // Clearing frees the controls, so the pair refused a moment ago as duplicates would be can be
    // registered again.
    EXPECT_EQ(bar->of_register_control(left, 1), 1);
    EXPECT_EQ(bar->of_register_control(right, 2), 1);

    // A side whose panes are all gone ignores the drag.
    delete right;
    parent.show();
    // The moves carry the held left button and span 55 pixels, from 5 to 60. With side 2 emptied
    // neither the bar nor the left pane may shift, and the release must not leave a drag behind.
    mouse(bar, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::LeftButton);
    mouse(bar, QEvent::MouseMove, QPoint(60, 5), Qt::NoButton, Qt::LeftButton);
    mouse(bar, QEvent::MouseButtonRelease, QPoint(60, 5), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(bar->x(), 300);
    EXPECT_EQ(left->width(), 300);
    EXPECT_FALSE(bar->dragging());
}

TEST(PictureButton, AcceptsLowerCasePictureEndingsAndStockNames)
{
    struct Case {
        const char* name;
        bool accepted;
    };
    // The ending has to match in case and be the very end of the name, so "d.BMP" and "g.bmp "
    // with its blank are refused. "Save!" passes without a file ending, as a stock name.
    const Case cases[] = {{"a.gif", true},   {"pics\\b.bmp", true}, {"c.jpg", true}, {"Save!", true},   {"d.BMP", false},
                          {"e.jpeg", false}, {"f.ico", false},      {"   ", false},  {"g.bmp ", false}, {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(ui::pfc_picture_command_button::acceptedPicture(QString::fromLatin1(c.name)), c.accepted) << c.name;
    EXPECT_FALSE(ui::pfc_picture_command_button::acceptedPicture(QString()));
}

TEST(PictureButton, FacePlacementPressedLookAndClicks)
{
    QWidget window;
    window.resize(400, 200);
    auto* b = new ui::pfc_picture_command_button(&window);
    auto* next = new QLineEdit(&window);
    // Placed below the button so that the Down key has a control to move the focus to, which is
    // checked further on.
    next->move(0, 100);
    b->setGeometry(0, 0, rt::unitsToPixelsX(608), rt::unitsToPixelsY(100));
    b->is_text = QStringLiteral("保存");
    b->is_picture = QStringLiteral("Save!");
    b->ii_height = 50; // with a zero width both come from the object's size
    b->constructor();
    EXPECT_EQ(b->ii_width, b->width());
    EXPECT_EQ(b->ii_height, b->height());
    // Three blanks go in front of the caption while a picture is shown.
    EXPECT_EQ(b->command_button->text(), "   保存");
    EXPECT_EQ(b->homePosition(), QPoint(55, 21));
    window.show();

    Count clicks(b, &ui::pfc_picture_command_button::clicked);
    QPushButton* cb = b->command_button;
    const QPoint in(10, 5);
    mouse(cb, QEvent::MouseButtonPress, in, Qt::LeftButton, Qt::LeftButton);
    // The picture shifts by 3, 3 with the pressed look. It goes back when the pointer leaves with
    // the button held and shifts again on its return, so the position stands in for the look in
    // the checks that follow.
    EXPECT_EQ(b->picturePosition(), b->homePosition() + QPoint(3, 3));
    mouse(cb, QEvent::MouseMove, QPoint(-5, 5), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(b->picturePosition(), b->homePosition());
    mouse(cb, QEvent::MouseMove, in, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(b->picturePosition(), b->homePosition() + QPoint(3, 3));
    mouse(cb, QEvent::MouseButtonRelease, in, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(b->picturePosition(), b->homePosition());
    EXPECT_EQ(clicks.count(), 0); // queued
    pump();
    EXPECT_EQ(clicks.count(), 1);

    cb->setFocus();
    // Enter clicks without a release being sent, while Space below holds the pressed look until
    // its release.
    key(cb, QEvent::KeyPress, Qt::Key_Return);
    pump();
    EXPECT_EQ(clicks.count(), 2);

    key(cb, QEvent::KeyPress, Qt::Key_Space);
    EXPECT_TRUE(b->keyPressed());
    EXPECT_EQ(b->picturePosition(), b->homePosition() + QPoint(3, 3));
    mouse(cb, QEvent::MouseMove, QPoint(-5, 5), Qt::NoButton, Qt::NoButton); // held by the key: stays
    EXPECT_EQ(b->picturePosition(), b->homePosition() + QPoint(3, 3));
    key(cb, QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_EQ(b->picturePosition(), b->homePosition());
    pump();
    EXPECT_EQ(clicks.count(), 3);

    key(cb, QEvent::KeyPress, Qt::Key_Down);
    EXPECT_TRUE(next->hasFocus() || QApplication::focusWidget() == next);

    // Without an accepted picture the caption stands alone; a picture given
    // back shows again.
    b->is_picture = QStringLiteral("x.ico");
    b->of_set_face();
    // The three blanks go together with the picture.
    EXPECT_EQ(cb->text(), "保存");
    EXPECT_FALSE(b->uo_bitmap->isVisible());
    b->is_picture = QStringLiteral("Exit!");
    b->of_set_face();
    EXPECT_TRUE(b->uo_bitmap->isVisible());

    b->setEnabled(false);
    b->of_set_face();
    EXPECT_FALSE(cb->isEnabled());
    b->setEnabled(true);
    // In Qt a child that was disabled itself stays so when its parent is enabled again. This call
    // has to bring the inner button back in that case too.
    b->of_set_enabled(true);
    EXPECT_TRUE(cb->isEnabled());
}

namespace {

// ib_active turns the skinned behaviour on. The setup does not call constructor(), so that a test
// can choose the skin, the tag or the tip mode first and then call it.
class CoolButton : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(300, 200);
        b = new ui::uo_coolbutton(&window);
        b->setGeometry(10, 10, 120, 40);
        b->setText(QStringLiteral("确定"));
        b->ib_active = true;
    }
    QWidget window;
    ui::uo_coolbutton* b = nullptr;
};

} // namespace

TEST_F(CoolButton, SkinsSetTheirColoursAndFallBackWithoutTheirStrip)
{
    struct Case {
        long skin;
        long from, to;
        int style;
        bool bitmap;
        long after;
    };
    // Colours are packed with red lowest: red + green * 256 + blue * 65536. White is 255 + 65280 +
    // 16711680 = 16777215.
    const long white = 16777215, blue = 179 + 213 * 256 + 243 * 65536;
    // Skin 7 falls back without its strip and has its number rewritten to 5. Skin 42 gets the same
    // colours but keeps its number.
    const Case cases[] = {
        {0, white, blue, 1, false, 0},        {1, white, blue, 3, false, 1},     {2, white, 8882055, 1, false, 2},
        {4, 13554646, 13554646, 1, false, 4}, {7, white, 12500640, 1, false, 5}, {42, white, 12500640, 1, false, 42},
    };
    QTemporaryDir empty;
    // No strip can be found in an empty folder, so every skin of the table has to do without a
    // bitmap.
    ui::uo_coolbutton::setSkinFolder(empty.path());
    for (const Case& c : cases) {
        b->il_skin = c.skin;
        b->of_set_skin();
        EXPECT_EQ(b->colorFrom(), c.from) << c.skin;
        EXPECT_EQ(b->colorTo(), c.to) << c.skin;
        EXPECT_EQ(b->gradientStyle(), c.style) << c.skin;
        EXPECT_EQ(b->skinBitmap(), c.bitmap) << c.skin;
        EXPECT_EQ(b->il_skin, c.after) << c.skin;
    }

    // A strip of five frames in the folder is a skin.
    QImage strip(5 * 59, 23, QImage::Format_RGB32);
    // Each frame has its own red, k * 50, so one pixel of the face tells which frame was drawn: 0
    // is the first and 100 the third.
    for (int k = 0; k < 5; ++k) {
        QPainter p(&strip);
        p.fillRect(QRect(k * 59, 0, 59, 23), QColor(k * 50, 0, 0));
    }
    ASSERT_TRUE(strip.save(QDir(empty.path()).filePath(QStringLiteral("RESOURCE_XP_blue.bmp"))));
    b->il_skin = 9;
    b->constructor();
    EXPECT_TRUE(b->skinBitmap());
    // With a strip to load the number stays, unlike that of skin 7 above.
    EXPECT_EQ(b->il_skin, 9);
    EXPECT_EQ(b->face().pixelColor(60, 20), QColor(0, 0, 0)); // normal frame
    b->setEnabled(false);
    EXPECT_EQ(b->face().pixelColor(60, 20), QColor(100, 0, 0)); // disabled frame
    ui::uo_coolbutton::setSkinFolder(QStringLiteral("ButtonSkin"));
}

TEST_F(CoolButton, GradientStepsAndColourParts)
{
    int r = 0, g = 0, bl = 0;
    ui::uo_coolbutton::of_split_color(179 + 213 * 256 + 243 * 65536, r, g, bl);
    EXPECT_EQ(QList<int>({r, g, bl}), QList<int>({179, 213, 243}));

    QImage img(10, 10, QImage::Format_RGB32);
    // Neither gradient contains magenta, so a row left unpainted would show.
    img.fill(Qt::magenta);
    {
        // The painter has a block of its own, so that it has ended before the pixels are read.
        QPainter p(&img);
        // From black to red over 10 rows: steps of 25, the first row already one step on.
        b->of_paint_gradient(p, QRect(0, 0, 10, 10), 0, 250, 1);
    }
    EXPECT_EQ(img.pixelColor(0, 0), QColor(25, 0, 0));
    // The tenth step reaches the second colour exactly, 10 * 25 = 250.
    EXPECT_EQ(img.pixelColor(0, 9), QColor(250, 0, 0));
    {
        QPainter p(&img);
        // From the second colour at both edges to the first in the middle,
        // in steps of 250 / 5.
        b->of_paint_gradient(p, QRect(0, 0, 10, 10), 0, 250, 3);
    }
    // The edge row is one step on already, 250 - 50 = 200. Row 4 is the fifth step, 250 - 5 * 50 =
    // 0, which is the first colour.
    EXPECT_EQ(img.pixelColor(5, 0), QColor(200, 0, 0));
    EXPECT_EQ(img.pixelColor(5, 9), QColor(200, 0, 0));
    EXPECT_EQ(img.pixelColor(5, 4), QColor(0, 0, 0));
}

TEST_F(CoolButton, LayoutLeavesOnePixelBetweenPictureAndCaption)
{
    QRect pic, cap;
    const QRect face(0, 0, 120, 40);
    ui::uo_coolbutton::of_calc_layout(0, face, pic, cap, 32);
    EXPECT_EQ(pic, QRect(0, 0, 32, 40));
    // The picture takes x 0 to 31 and column 32 stays free.
    EXPECT_EQ(cap.left(), 33);
    ui::uo_coolbutton::of_calc_layout(2, face, pic, cap, 32);
    EXPECT_EQ(pic.left(), 88);
    // The mirrored case: the picture starts at 120 - 32 = 88, column 87 stays free, and right()
    // names the last column inside, 86.
    EXPECT_EQ(cap.right(), 86);
    ui::uo_coolbutton::of_calc_layout(4, face, pic, cap, 32);
    // Layout 4 sets no room aside for the picture, so the caption gets the whole face.
    EXPECT_EQ(cap, face);
    EXPECT_EQ(b->of_update_size(), 32); // 40 * 0.9 = 36, down to a multiple of 8
}

TEST_F(CoolButton, ClicksFromMouseAndKeys)
{
    b->constructor();
    window.show();
    Count clicks(b, &QPushButton::clicked);
    auto press = [&](QPoint at) { mouse(b, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); };
    auto release = [&](QPoint at) { mouse(b, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); };

    // Press, out, back in, release: one click, posted.
    press({10, 10});
    EXPECT_TRUE(b->pressedFace());
    EXPECT_EQ(b->colorFrom(), 179 + 213 * 256 + 243 * 65536); // colours swapped while pressed
    mouse(b, QEvent::MouseMove, {10, 10}, Qt::NoButton, Qt::LeftButton);
    mouse(b, QEvent::MouseMove, {200, 10}, Qt::NoButton, Qt::LeftButton);
    mouse(b, QEvent::MouseMove, {10, 10}, Qt::NoButton, Qt::LeftButton);
    release({10, 10});
    EXPECT_FALSE(b->pressedFace());
    EXPECT_EQ(clicks.count(), 0);
    pump();
    EXPECT_EQ(clicks.count(), 1);

    // Released at x = Width is outside; at y = Height inside.
    press({10, 10});
    // The button is 120 wide and 40 high. A release at x 120 gives no click, while one at y 40, a
    // row below the last, does, so the two presses add one click to the first.
    release({b->width(), 10});
    press({10, 10});
    release({10, b->height()});
    pump();
    EXPECT_EQ(clicks.count(), 2);

    // Space clicks on release, whether or not the button is the default one;
    // a mouse press while Space is held is ignored.
    key(b, QEvent::KeyPress, Qt::Key_Space);
    EXPECT_TRUE(b->keyDown());
    press({10, 10});
    EXPECT_FALSE(b->mouseDown());
    key(b, QEvent::KeyRelease, Qt::Key_Space);
    pump();
    EXPECT_EQ(clicks.count(), 3);

    // Enter clicks at once.
    key(b, QEvent::KeyPress, Qt::Key_Return);
    // Read without pumping, so a click that was merely posted would not be counted yet.
    EXPECT_EQ(clicks.count(), 4);

    // Disabled: no click from a release.
    b->setEnabled(false);
    // A sent event reaches a disabled widget too, so it is the button that has to drop these.
    press({10, 10});
    release({10, 10});
    pump();
    EXPECT_EQ(clicks.count(), 4);
}

TEST_F(CoolButton, TipFollowsTheTagCutOnCharacters)
{
    // The tip mode and the tag are set before constructor(), and the tool is looked for only after
    // a mouse move.
    b->ii_tip_mode = 1;
    QString text;
    for (int i = 0; i < 79; ++i) text += QChar(u'字');
    text += QString::fromUtf8("😀😀"); // the 80th character is a pair of code units
    b->tag = text;
    b->constructor();
    window.show();
    mouse(b, QEvent::MouseMove, {5, 5}, Qt::NoButton, Qt::NoButton);
    ASSERT_NE(b->tips(), nullptr);
    const int id = b->toolId();
    const QString tip = b->tips()->toolText(b, id);
    // Eighty characters are 79 single code units and one pair, 81 units in all. The second face
    // would be the 81st character and is cut.
    EXPECT_EQ(tip.size(), 81);
    EXPECT_TRUE(tip.endsWith(QString::fromUtf8("😀")));
    b->tag = QStringLiteral("later");
    // The new tag is picked up by the moves that follow. Two are sent, and they have to update the
    // one tool in place: the count stays at one and the id is the same.
    mouse(b, QEvent::MouseMove, {6, 5}, Qt::NoButton, Qt::NoButton);
    mouse(b, QEvent::MouseMove, {7, 5}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(b->tips()->toolCount(), 1);
    EXPECT_EQ(b->toolId(), id);
    EXPECT_EQ(b->tips()->toolText(b, id), "later");

    // Inactive: a plain push button.
    ui::uo_coolbutton plain;
    Count clicks(&plain, &QPushButton::clicked);
    // This click is emitted inside the call, so it is counted without pumping, and no tip service
    // is made for the button.
    plain.click();
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(plain.tips(), nullptr);
}
