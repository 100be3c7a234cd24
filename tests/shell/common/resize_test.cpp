/*
 * Tests a service that moves and stretches registered controls when their window changes size. A
 * base size has to be set first; registering a control then stores its place in units, with
 * percentages or a scale flag. A resize pass takes the difference between the new size and the
 * base, or their ratio for scaled controls, applies it to the stored place, puts the result on the
 * control and makes the new size the base. The tests look at both sides: expectAt at the control's
 * pixels, expectStored at the service's own numbers.
 */
#include "runtime/object.h"
#include "runtime/units.h"
#include "runtime/window.h"
#include "shell/common/pfc_n_cst_resize.h"
#include "shell/common/register_common.h"

#include <QMdiArea>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

using shell::pfc_n_cst_resize;
using shell::str_resize_entry;

namespace {

struct Units {
    int x, y, width, height;
};

// What the operator sees: the control's pixels are those of the expected units.
void expectAt(QWidget* w, Units u, const char* what)
{
    EXPECT_EQ(w->geometry(), rt::unitsToPixels(u.x, u.y, u.width, u.height)) << what;
}

void expectStored(const str_resize_entry& e, float x, float y, float width, float height, const char* what)
{
    EXPECT_FLOAT_EQ(e.x, x) << what;
    EXPECT_FLOAT_EQ(e.y, y) << what;
    EXPECT_FLOAT_EQ(e.width, width) << what;
    EXPECT_FLOAT_EQ(e.height, height) << what;
}

class Resize : public ::testing::Test {
protected:
    QWidget* add(Units u)
    {
        auto* w = new QPushButton(&window);
        // The window owns the button. It gets its place here because registering stores the place
        // found at that moment.
        shell::placeUnits(w, u.x, u.y, u.width, u.height);
        return w;
    }
    QWidget window;
    // Declared after window and so destroyed before it, while the registered buttons still exist.
    pfc_n_cst_resize svc;
};

// ---- registration ---------------------------------------------------------------

TEST_F(Resize, RefusesWithoutBaseSizeAndForBadArguments)
{
    QWidget* c = add({32, 32, 64, 64});
    EXPECT_EQ(svc.of_register_percent(c, 0, 0, 100, 100), -1); // no base size yet
    EXPECT_EQ(svc.of_set_least_size(10, 10), -1);
    EXPECT_EQ(svc.of_resize_registered(500, 500), -1);
    ASSERT_EQ(svc.of_set_base_size(1000, 800), 1);

    EXPECT_EQ(svc.of_register_percent(nullptr, 0, 0, 0, 0), -1);
    EXPECT_EQ(svc.of_register_percent(c, -1, 0, 0, 0), -1);
    EXPECT_EQ(svc.of_register_percent(c, 0, 0, 0, 101), -1);
    EXPECT_EQ(svc.of_register_entry(c, true, 0, 0, 0, 101), -1); // range checked before scale clears them
    EXPECT_EQ(svc.of_remove_control(c), -1);                     // never registered
    EXPECT_TRUE(svc.istr_entries.isEmpty());

    // Being a widget is not enough: an MDI area and a child window are turned away, and no entry
    // is left behind.
    QMdiArea mdi(&window);
    EXPECT_EQ(svc.of_register_percent(&mdi, 0, 0, 100, 100), -1);
    rt::Window child(QStringLiteral("w_child"), rt::WindowType::Child, &window);
    EXPECT_EQ(svc.of_register_percent(&child, 0, 0, 100, 100), -1);
    EXPECT_TRUE(svc.istr_entries.isEmpty());

    // The percentages come in the order move x, move y, width, height; a share of 0 leaves the
    // matching flag off.
    ASSERT_EQ(svc.of_register_percent(c, 0, 100, 0, 100), 1);
    EXPECT_EQ(svc.of_register_percent(c, 100, 0, 0, 0), -1); // first registration stays in force
    ASSERT_EQ(svc.istr_entries.size(), 1);
    EXPECT_EQ(svc.istr_entries[0].move_y_percent, 100);
    EXPECT_FALSE(svc.istr_entries[0].move_x);

    // Back to "no base size": everything is refused again.
    svc.of_set_base_size(-1, -1);
    EXPECT_EQ(svc.of_remove_control(c), -1);
    EXPECT_EQ(svc.of_register_percent(add({0, 0, 32, 32}), 0, 0, 0, 0), -1);
    EXPECT_EQ(svc.of_apply_resize(0, 1200, 900), -1);
}

TEST_F(Resize, MethodNamesMatchIgnoringCaseOnly)
{
    svc.of_set_base_size(1000, 800);
    struct Case {
        const char* method;
        int result;
        bool scale;
        int mx, my, sw, sh;
    };
    // The combined names stand for percentages of 100, while Scale alone sets the flag and leaves
    // them at 0. Only case is ignored; a blank in or around the name makes it unknown.
    const Case cases[] = {
        {"scaletoright&bottom", 1, false, 0, 0, 100, 100},
        {"SCALE", 1, true, 0, 0, 0, 0},
        {"FixedToRight&ScaleToBottom", 1, false, 100, 0, 0, 100},
        {"fixedtobottom&scaletoright", 1, false, 0, 100, 100, 0},
        {"ScaleToRight &Bottom", -1, false, 0, 0, 0, 0},
        {" Scale", -1, false, 0, 0, 0, 0},
        {"Scale ", -1, false, 0, 0, 0, 0},
        {"", -1, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        QWidget* w = add({0, 0, 32, 32});
        ASSERT_EQ(svc.of_register_method(w, QString::fromUtf8(c.method)), c.result) << c.method;
        // A refused name adds no entry, so last() would be that of an earlier case.
        if (c.result != 1) continue;
        const str_resize_entry& e = svc.istr_entries.last();
        EXPECT_EQ(e.scale, c.scale) << c.method;
        EXPECT_EQ(e.move_x_percent, c.mx) << c.method;
        EXPECT_EQ(e.move_y_percent, c.my) << c.method;
        EXPECT_EQ(e.scale_width_percent, c.sw) << c.method;
        EXPECT_EQ(e.scale_height_percent, c.sh) << c.method;
        EXPECT_EQ(e.scale_width, c.sw > 0) << c.method;
    }
    // Scale drops any percentages it is given.
    QWidget* w = add({0, 0, 32, 32});
    ASSERT_EQ(svc.of_register_entry(w, true, 50, 50, 50, 50), 1);
    const str_resize_entry& e = svc.istr_entries.last();
    EXPECT_EQ(e.move_x_percent + e.move_y_percent + e.scale_width_percent + e.scale_height_percent, 0);
    EXPECT_FALSE(e.move_x || e.move_y || e.scale_width || e.scale_height);
}

TEST_F(Resize, FreeEntriesAreReusedAndPassedOver)
{
    svc.of_set_base_size(1000, 800);
    QWidget* a = add({32, 32, 64, 64});
    QWidget* b = add({128, 32, 64, 64});
    QWidget* c = add({224, 32, 64, 64});
    for (QWidget* w : {a, b, c}) ASSERT_EQ(svc.of_register_percent(w, 100, 0, 0, 0), 1);

    ASSERT_EQ(svc.of_remove_control(b), 1);
    QWidget* d = add({320, 32, 64, 64});
    // d takes over b's entry at index 1; the list does not grow, and a and c keep their places in
    // it.
    ASSERT_EQ(svc.of_register_percent(d, 0, 100, 0, 0), 1);
    ASSERT_EQ(svc.istr_entries.size(), 3);
    EXPECT_EQ(svc.istr_entries[1].control.data(), d);

    delete a; // a destroyed control frees its entry
    // The width grows by 64 and the height by 40: c moves right from 224 to 288, d down from 32 to
    // 72.
    ASSERT_EQ(svc.of_resize_registered(1064, 840), 1);
    expectAt(c, {288, 32, 64, 64}, "c after a's entry was passed over");
    expectAt(d, {320, 72, 64, 64}, "d");
    QWidget* e = add({0, 0, 32, 32});
    ASSERT_EQ(svc.of_register_percent(e, 0, 0, 0, 0), 1);
    EXPECT_EQ(svc.istr_entries[0].control.data(), e);
    EXPECT_EQ(svc.istr_entries.size(), 3);
}

TEST_F(Resize, BoundsOfControlsLinesAndTheClientArea)
{
    // Known values show that a failing call leaves its results alone: 5 + 6 + 7 + 8 is 26.
    int l = 5, t = 6, r = 7, b = 8;
    EXPECT_EQ(svc.of_get_bounds({}, l, t, r, b), -1);
    EXPECT_EQ(l + t + r + b, 26); // untouched

    // A line is an object with this kind and two end points as properties. This one runs from
    // right to left, so the bounds have to sort the ends: left 20, right 100.
    QObject line;
    line.setProperty("geometryKind", QStringLiteral("line!"));
    line.setProperty("beginX", 100);
    line.setProperty("beginY", 50);
    line.setProperty("endX", 20);
    line.setProperty("endY", 80);
    ASSERT_EQ(svc.of_get_bounds({&line}, l, t, r, b), 1);
    EXPECT_EQ(QList<int>({l, t, r, b}), QList<int>({20, 50, 100, 80}));

    QMdiArea mdi(&window);
    // The client area adds nothing to the bounds, so the call succeeds with the values the search
    // starts from: 32767 for left and top, 0 for right and bottom.
    ASSERT_EQ(svc.of_get_bounds({&mdi}, l, t, r, b), 1);
    EXPECT_EQ(QList<int>({l, t, r, b}), QList<int>({32767, 32767, 0, 0}));

    QWidget* w = add({64, 8, 320, 40});
    // Null is skipped. The button spans 64 to 384 across and 8 to 48 down, so left and bottom come
    // from the line, top and right from the button.
    ASSERT_EQ(svc.of_get_bounds({&line, nullptr, w}, l, t, r, b), 1);
    EXPECT_EQ(QList<int>({l, t, r, b}), QList<int>({20, 8, 384, 80}));

    QObject plain;
    // An object without a geometry kind makes the whole call fail, even after a usable control.
    EXPECT_EQ(svc.of_get_bounds({w, &plain}, l, t, r, b), -1);
    EXPECT_EQ(svc.of_geometry_kind(nullptr), "!");
}

// ---- the resize pass --------------------------------------------------------------

TEST_F(Resize, CallersLayoutGrowsAndReturnsExactly)
{
    struct Case {
        const char* what;
        int mx, my, sw, sh;
        Units start, grown;
    };
    // The window will grow by 200 and 100 units. With 100 percent of the width the grid goes from
    // 800 to 1000; with 100 percent of move x the button goes from 864 to 1064.
    const Case cases[] = {
        {"grid", 0, 0, 100, 100, {32, 32, 800, 600}, {32, 32, 1000, 700}},
        {"button", 100, 100, 0, 0, {864, 700, 96, 48}, {1064, 800, 96, 48}},
        {"splitter", 0, 0, 0, 100, {840, 32, 16, 600}, {840, 32, 16, 700}},
        {"down only", 0, 100, 0, 0, {32, 700, 96, 48}, {32, 800, 96, 48}},
    };
    svc.of_set_base_size(1000, 800);
    std::vector<QWidget*> controls;
    for (const Case& c : cases) {
        controls.push_back(add(c.start));
        ASSERT_EQ(svc.of_register_percent(controls.back(), c.mx, c.my, c.sw, c.sh), 1);
    }

    ASSERT_EQ(svc.of_apply_resize(0, 1200, 900), 1);
    EXPECT_EQ(svc.il_base_width, 1200);
    EXPECT_EQ(svc.il_base_height, 900);
    for (size_t i = 0; i < std::size(cases); ++i) {
        expectAt(controls[i], cases[i].grown, cases[i].what);
        const Units g = cases[i].grown;
        expectStored(svc.istr_entries[int(i)], g.x, g.y, g.width, g.height, cases[i].what);
    }

    // Going back makes the differences -200 and -100, which have to cancel the first pass without
    // a remainder.
    ASSERT_EQ(svc.of_apply_resize(2, 1000, 800), 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        expectAt(controls[i], cases[i].start, cases[i].what);
        const Units s = cases[i].start;
        expectStored(svc.istr_entries[int(i)], s.x, s.y, s.width, s.height, cases[i].what);
    }
}

TEST_F(Resize, FractionsCarryOverBetweenPasses)
{
    svc.of_set_base_size(100, 100);
    QWidget* c = add({64, 32, 96, 48});
    ASSERT_EQ(svc.of_register_percent(c, 50, 0, 50, 0), 1);

    ASSERT_EQ(svc.of_resize_registered(135, 100), 1);
    // Half of the 35 units gained is 17.5: x goes from 64 to 81.5, the width from 96 to 113.5.
    EXPECT_FLOAT_EQ(svc.istr_entries[0].x, 81.5f);
    EXPECT_FLOAT_EQ(svc.istr_entries[0].width, 113.5f);
    expectAt(c, {81, 32, 113, 48}, "half units are cut on the control");

    ASSERT_EQ(svc.of_resize_registered(170, 100), 1);
    // The second 17.5 is added to the stored 81.5 and gives 99. Starting from the 81 on the
    // control would give 98.5, and repeated resizing would make the control drift.
    expectAt(c, {99, 32, 131, 48}, "exactly 35 over the start");
    EXPECT_FLOAT_EQ(svc.istr_entries[0].x, 99.0f);

    // The same size again changes nothing.
    ASSERT_EQ(svc.of_resize_registered(170, 100), 1);
    EXPECT_FLOAT_EQ(svc.istr_entries[0].x, 99.0f);
}

TEST_F(Resize, LeastSizeStopsTheLayoutFromShrinking)
{
    svc.of_set_base_size(1000, 800);
    ASSERT_EQ(svc.of_set_least_size(900, 700), 1);
    QWidget* c = add({864, 700, 96, 48});
    svc.of_register_percent(c, 100, 100, 0, 0);

    // 800 by 600 is raised to 900 by 700, so the control moves by -100 each way: 864 to 764 and
    // 700 to 600.
    ASSERT_EQ(svc.of_apply_resize(1, 800, 600), 1); // a minimised window is just a size
    EXPECT_EQ(svc.il_base_width, 900);
    EXPECT_EQ(svc.il_base_height, 700);
    expectAt(c, {764, 600, 96, 48}, "moved by the raised size only");
    // The base already is the least size, so the difference is zero.
    ASSERT_EQ(svc.of_apply_resize(0, 500, 400), 1);
    expectAt(c, {764, 600, 96, 48}, "below the least size nothing moves");
}

TEST_F(Resize, ZeroBaseWidthBecomesOne)
{
    svc.of_set_base_size(0, 100);
    QWidget* c = add({32, 0, 64, 32});
    ASSERT_EQ(svc.of_register_entry(c, true, 0, 0, 0, 0), 1);
    ASSERT_EQ(svc.of_resize_registered(0, 100), 1); // no change: stops, base width 1
    EXPECT_EQ(svc.il_base_width, 1);
    EXPECT_FLOAT_EQ(svc.istr_entries[0].x, 32);

    // Puts the zero back directly. The pass then divides by 1, and 50 / 1 turns x from 32 into
    // 1600 and the width from 64 into 3200.
    svc.il_base_width = 0;
    ASSERT_EQ(svc.of_resize_registered(50, 100), 1); // ratio is the new width itself
    expectStored(svc.istr_entries[0], 1600, 0, 3200, 32, "scaled by 50");
}

TEST_F(Resize, ControlsMovedByOtherCodeStartFromTheirNewPlace)
{
    svc.of_set_base_size(1000, 800);
    QWidget* far = add({64, 32, 96, 48});
    QWidget* near = add({64, 128, 96, 48});
    svc.of_register_percent(far, 100, 0, 0, 0);
    svc.of_register_percent(near, 100, 0, 0, 0);
    // Up to this distance in units, a control found elsewhere still counts as being at its stored
    // place. That absorbs the rounding between units and pixels.
    svc.ii_tolerance = 10;

    rt::place(far, 320, 32, 96, 48);      // moved well beyond the tolerance
    near->move(near->x() + 1, near->y()); // one pixel: within it
    // Both move by 100: far from the 320 found on the control, near from the stored 64 and not
    // from where the extra pixel left it.
    ASSERT_EQ(svc.of_resize_registered(1100, 800), 1);
    expectAt(far, {420, 32, 96, 48}, "from its new place");
    expectAt(near, {164, 128, 96, 48}, "the stored place wins");
}

TEST_F(Resize, NoIncrementMeansNoMove)
{
    svc.of_set_base_size(1000, 800);
    QWidget* c = add({64, 32, 96, 48});
    svc.of_register_percent(c, 0, 0, 0, 100);
    svc.ii_tolerance = 1000; // the stored place would win if the control were moved
    c->move(c->x() + 10, c->y());
    const QRect before = c->geometry();
    ASSERT_EQ(svc.of_resize_registered(1300, 800), 1); // width only; registered for height only
    EXPECT_EQ(c->geometry(), before);
}

TEST_F(Resize, SizeTakenByTheControlIsNotTakenOver)
{
    svc.of_set_base_size(1000, 800);
    QWidget* c = add({32, 32, 320, 48});
    c->setMinimumWidth(c->width()); // it will not become narrower than 320 units
    svc.of_register_percent(c, 0, 0, 100, 0);

    ASSERT_EQ(svc.of_resize_registered(904, 800), 1);
    // The width falls by 96 to 224, but the control stays at 320. taken_width keeps that size, so
    // the next pass can tell it from a change made by other code.
    EXPECT_FLOAT_EQ(svc.istr_entries[0].width, 224);
    EXPECT_EQ(svc.istr_entries[0].taken_width, 320);
    ASSERT_EQ(svc.of_resize_registered(872, 800), 1);
    EXPECT_FLOAT_EQ(svc.istr_entries[0].width, 192); // still proportional, not 320
    ASSERT_EQ(svc.of_resize_registered(1000, 800), 1);
    // 192 + 128 is 320 again, which the control accepts, so taken_width goes back to 0.
    EXPECT_FLOAT_EQ(svc.istr_entries[0].width, 320);
    EXPECT_EQ(svc.istr_entries[0].taken_width, 0);
    expectAt(c, {32, 32, 320, 48}, "back to its proportional size");
}

TEST_F(Resize, NegativeSizesAreGivenAndComeBack)
{
    svc.of_set_base_size(1000, 800);
    QWidget* c = add({32, 32, 64, 48});
    svc.of_register_percent(c, 0, 0, 100, 0);
    ASSERT_EQ(svc.of_resize_registered(800, 800), 1);
    // 64 - 200 is -136, stored as it is although the control stops at 0. A stored 0 would come
    // back as 200 instead of 64.
    EXPECT_FLOAT_EQ(svc.istr_entries[0].width, -136);
    EXPECT_EQ(c->width(), 0);
    ASSERT_EQ(svc.of_resize_registered(1000, 800), 1);
    expectAt(c, {32, 32, 64, 48}, "restored");
}

TEST_F(Resize, ScaleModeForControlsAndLines)
{
    svc.of_set_base_size(1000, 800);
    QWidget* c = add({100, 40, 300, 80});
    QObject line;
    line.setProperty("geometryKind", QStringLiteral("line!"));
    line.setProperty("beginX", 100);
    line.setProperty("beginY", 50);
    line.setProperty("endX", 400);
    line.setProperty("endY", 80);
    ASSERT_EQ(svc.of_register_method(c, QStringLiteral("Scale")), 1);
    ASSERT_EQ(svc.of_register_method(&line, QStringLiteral("Scale")), 1);

    // The ratio 1500 / 1000 turns x from 100 into 150 and the width from 300 into 450. The height
    // is unchanged, so its ratio is 1.
    ASSERT_EQ(svc.of_resize_registered(1500, 800), 1);
    expectAt(c, {150, 40, 450, 80}, "scaled control");
    // Both ends of a scaled line scale with the window.
    EXPECT_EQ(line.property("beginX").toInt(), 150);
    EXPECT_EQ(line.property("endX").toInt(), 600);
    EXPECT_EQ(line.property("beginY").toInt(), 50);
    EXPECT_EQ(line.property("endY").toInt(), 80);

    ASSERT_EQ(svc.of_resize_registered(1000, 800), 1);
    EXPECT_EQ(line.property("beginX").toInt(), 100);
    EXPECT_EQ(line.property("endX").toInt(), 400);
}

TEST_F(Resize, LinesFollowPercentagesWithTheirEndPoint)
{
    svc.of_set_base_size(1000, 800);
    QObject line;
    line.setProperty("geometryKind", QStringLiteral("line!"));
    line.setProperty("beginX", 100);
    line.setProperty("beginY", 50);
    line.setProperty("endX", 400);
    line.setProperty("endY", 50);
    ASSERT_EQ(svc.of_register_percent(&line, 100, 100, 50, 0), 1);
    // The window gains 200 and 100. The begin goes to 100 + 200, the end to 400 + 200 plus half of
    // 200, and both y values to 50 + 100.
    ASSERT_EQ(svc.of_resize_registered(1200, 900), 1);
    EXPECT_EQ(line.property("beginX").toInt(), 300);
    EXPECT_EQ(line.property("endX").toInt(), 700); // moved with the begin, then stretched by half
    EXPECT_EQ(line.property("beginY").toInt(), 150);
    EXPECT_EQ(line.property("endY").toInt(), 150);
}

TEST(ResizeByName, OtherModulesRegisterWidgetsThroughTheRegistry)
{
    shell::registerCommonServices(rt::classes());
    // The caller needs only the class name and a QObject; triggerEvent finds the methods by name
    // and leaves their return value in result.
    std::unique_ptr<QObject> svc(rt::classes().createObject(QStringLiteral("pfc_n_cst_resize")));
    ASSERT_TRUE(svc);
    QWidget window;
    auto* dw = new QWidget(&window);
    shell::placeUnits(dw, 32, 32, 800, 600);
    QVariant result;
    ASSERT_TRUE(rt::triggerEvent(svc.get(), "of_set_base_size", {1000, 800}, &result));
    // The assertion covers the call itself; whether the control was accepted is told by result, as
    // 1 or -1.
    ASSERT_TRUE(rt::triggerEvent(svc.get(), "of_register_percent", {QVariant::fromValue(dw), 0, 0, 100, 100}, &result));
    EXPECT_EQ(result.toInt(), 1);
    ASSERT_TRUE(rt::triggerEvent(svc.get(), "of_apply_resize", {0u, 1200, 900}, &result));
    EXPECT_EQ(dw->geometry(), rt::unitsToPixels(32, 32, 1000, 700));
}

} // namespace
