/*
 * Checks a window that keeps its layout in proportion when resized. On opening it centres itself
 * and stores on each control it handles a text of four fractions of the workspace, and each resize
 * computes positions from that text and not from the current ones. The arithmetic helpers are
 * tested first without a window, then a small dialog covers opening, resizing and controls with no
 * usable record. Sizes are in the window's own units, chosen to convert to whole pixels.
 */
#include "grid/w_autosize_other.h"
#include "runtime/centring.h"
#include "runtime/units.h"
#include "support/testenv.h"

#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

using grid::w_autosize_other;

TEST(AutosizeArithmetic, ScaledValuesTruncateInSinglePrecision)
{
    struct Case {
        float part;
        int dim;
        int expected;
    };
    // Results are cut toward zero, never rounded: 500.5 gives 500 and -12.5 gives -12. In single
    // precision 0.009 is slightly too small, so 0.009 times 3000 ends just under 27 and gives 26.
    const Case cases[] = {{0.5f, 1001, 500},   {0.25f, 803, 200},     {0.5f, 803, 401}, {0.009f, 3000, 26},
                          {0.333f, 1500, 499}, {-0.0125f, 1000, -12}, {0.7f, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(grid::scaledValue(c.part, c.dim), c.expected) << c.part << "x" << c.dim;
}

TEST(AutosizeArithmetic, RecordedTextsAndCentring)
{
    // Horizontal values are divided by the width and vertical ones by the height: 80/800, 100/500,
    // 400/800 and 50/500. Fractions are cut to three decimals, so 100/300 is written 0.333.
    EXPECT_EQ(grid::relativeGeometryText(80, 100, 400, 50, 800, 500), "0.1/0.2/0.5/0.1");
    EXPECT_EQ(grid::relativeGeometryText(100, -25, 0, 500, 300, 500), "0.333/-0.05/0/1");
    struct Case {
        int screen, size, expected;
    };
    // Half the remaining space, truncated: (901 - 300) / 2 gives 300. A window as large as the
    // screen or larger goes to 1, but one smaller by a single unit gets 0.
    const Case cases[] = {{901, 300, 300}, {701, 200, 250}, {901, 901, 1}, {901, 1200, 1}, {901, 900, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(rt::centredPosition(QSize(c.screen, c.screen), QSize(c.size, c.size), rt::Oversize::AtOne).x(), c.expected)
            << c.screen << " " << c.size;
}

TEST(AutosizeArithmetic, SplitHelper)
{
    using O = std::optional<QString>;
    struct Case {
        const char* text;
        O p[4];
    };
    // An empty part in the middle stays an empty string, a part that is not there has no value,
    // and a fifth is ignored. A blank is kept in the middle but counts as absent in fourth place.
    const Case cases[] = {
        {"a/b/c/d", {"a", "b", "c", "d"}}, {"a/b/c/d/", {"a", "b", "c", "d"}}, {"a//c/d", {"a", "", "c", "d"}},
        {"a/ /c/d", {"a", " ", "c", "d"}}, {"a/b", {"a", "b", {}, {}}},        {"abc", {"abc", {}, {}, {}}},
        {"a/b/c/ ", {"a", "b", "c", {}}},  {"a/ /c", {"a", " ", "c", {}}},     {"a/b/c/d/e", {"a", "b", "c", "d"}},
    };
    for (const Case& c : cases) {
        O p[4];
        grid::splitGeometry(c.text, p[0], p[1], p[2], p[3]);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(p[i], c.p[i]) << c.text << " part " << i + 1;
    }
    // Filled beforehand to show that an empty text leaves the fourth output as it was.
    O p[4] = {"1", "2", "3", "4"};
    grid::splitGeometry("", p[0], p[1], p[2], p[3]);
    EXPECT_EQ(p[3], O("4"));
}

namespace {

// Units that convert to whole pixels: X in steps of 32, Y in steps of 4.
class Dialog : public w_autosize_other {
public:
    Dialog() : w_autosize_other("w_test_autosize")
    {
        rt::place(cb_ok = new QPushButton("确定", this), 64, 40, 320, 80);
        rt::place(cbx_1 = new QCheckBox("选项", this), 128, 200, 256, 40);
        rt::place(st_1 = new QLabel("标签", this), 192, 120, 320, 36);
        oval = new QFrame(this);
        oval->setProperty("controlKind", "Oval");
        rt::place(oval, 32, 32, 64, 40);
        // The line is not a widget, so it has no geometry of its own and carries its end points as
        // properties.
        ln_1 = new QObject(this);
        ln_1->setProperty("controlKind", "Line");
        for (auto [k, v] : {std::pair{"beginX", 32}, {"beginY", 100}, {"endX", 288}, {"endY", 100}}) ln_1->setProperty(k, v);
        // The fractions recorded on opening refer to this size: the button at x 64 of 640 gives
        // 0.1.
        setUnitsSize(640, 400);
    }
    QPushButton* cb_ok;
    QCheckBox* cbx_1;
    QLabel* st_1;
    QFrame* oval;
    QObject* ln_1;
};

// Reads a control's place back in units, so it can be compared with the values given to place.
QRect units(const QWidget* w) { return {rt::unitX(w), rt::unitY(w), rt::unitWidth(w), rt::unitHeight(w)}; }

} // namespace

class AutosizeWindow : public testing_support::AppTest { };

TEST_F(AutosizeWindow, OpenCentresAndRecordsEachHandledControl)
{
    Dialog d;
    d.open();
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const QPoint at = rt::centredPosition(QSize(rt::pixelsToUnitsX(screen.width()), rt::pixelsToUnitsY(screen.height())),
                                          QSize(640, 400), rt::Oversize::AtOne);
    EXPECT_EQ(d.x(), rt::unitsToPixelsX(at.x()));
    EXPECT_EQ(d.y(), rt::unitsToPixelsY(at.y()));
    EXPECT_EQ(d.cb_ok->property(grid::kRelativeGeometry).toString(), "0.1/0.1/0.5/0.2");
    EXPECT_EQ(d.cbx_1->property(grid::kRelativeGeometry).toString(), "0.2/0.5/0.4/0.1");
    EXPECT_EQ(d.ln_1->property(grid::kRelativeGeometry).toString(), "0.05/0.25/0.45/0.25");
    // The oval is not a handled kind, so it gets no record and has to stay put on a resize.
    EXPECT_FALSE(d.oval->property(grid::kRelativeGeometry).isValid());
    // Nothing the operator sees carries the fractions.
    EXPECT_TRUE(d.cb_ok->toolTip().isEmpty());
    EXPECT_EQ(d.i_commandbutton, d.cb_ok);
    EXPECT_EQ(d.i_line, d.ln_1);
}

TEST_F(AutosizeWindow, ResizePlacesEachKindFromTheRecordAlone)
{
    Dialog d;
    d.open();
    // Qt holds back resize events for a hidden window, so it must be visible before its size is
    // changed.
    d.show();
    const QRect ovalBefore = units(d.oval), labelBefore = units(d.st_1), checkBefore = units(d.cbx_1);
    d.setUnitsSize(1280, 800);
    // Both sides doubled: 0.1 of 1280 is 128, 0.1 of 800 is 80, 0.5 of 1280 is 640 and 0.2 of 800
    // is 160.
    EXPECT_EQ(units(d.cb_ok), QRect(128, 80, 640, 160));
    EXPECT_EQ(units(d.cbx_1), QRect(256, 400, checkBefore.width(), checkBefore.height())); // moved only
    EXPECT_EQ(units(d.st_1), QRect(384, 240, 640, labelBefore.height()));                  // height kept
    EXPECT_EQ(grid::linePoints(d.ln_1).beginX, 64);
    EXPECT_EQ(grid::linePoints(d.ln_1).endX, 576);
    EXPECT_EQ(grid::linePoints(d.ln_1).endY, 200);
    EXPECT_EQ(units(d.oval), ovalBefore);
    // Through zero and back: the same layout as before, no losses pile up.
    const QRect at1280 = units(d.cb_ok);
    // At zero size the button's own geometry is lost, so only the stored fractions can bring it
    // back.
    d.onResize(0, 0);
    EXPECT_EQ(units(d.cb_ok), QRect(0, 0, 0, 0));
    d.setUnitsSize(960, 600);
    d.setUnitsSize(1280, 800);
    EXPECT_EQ(units(d.cb_ok), at1280);
    EXPECT_EQ(units(d.oval), ovalBefore);
}

TEST_F(AutosizeWindow, ControlsWithoutARecordKeepTheirPlace)
{
    Dialog d;
    d.open();
    d.show();
    auto* late = new QPushButton("后加", &d); // added after open: no record
    rt::place(late, 320, 320, 96, 40);
    auto* broken = new QPushButton("坏", &d);
    rt::place(broken, 32, 320, 96, 40);
    // One part that is not a number makes the whole record unusable, and the control is not moved
    // by the valid parts.
    broken->setProperty(grid::kRelativeGeometry, "0.1/x/0.2/0.3");
    const QRect lateBefore = units(late), brokenBefore = units(broken);
    d.setUnitsSize(1280, 800);
    EXPECT_EQ(units(late), lateBefore);
    EXPECT_EQ(units(broken), brokenBefore);
    // The unusable records must not stop the other controls from being placed.
    EXPECT_EQ(units(d.cb_ok), QRect(128, 80, 640, 160));
}

TEST_F(AutosizeWindow, ZeroWorkspaceRecordsNothing)
{
    Dialog d;
    // With a zero width and height there is nothing to divide by, so no fractions may be stored.
    d.setUnitsSize(0, 0);
    d.ue_position();
    EXPECT_FALSE(d.cb_ok->property(grid::kRelativeGeometry).isValid());
}
