/*
 * Builds small windows from control tables and checks what the table macros and the kit helpers
 * make of them: names, places, texts, tab order, the buttons that Return and Esc press, a fixed
 * window size, and a picture or the text shown in its stead. Keys are sent straight to a widget,
 * and the button clicks they cause are collected in the window's list, which the tests compare as
 * a whole. The last test walks the tab order through a window holding a grid, once for a list and
 * once for a form.
 */
#include "support/testenv.h"
#include "support/ui.h"

#include "grid/kit/controls.h"
#include "grid/kit/picture.h"
#include "grid/wfc_u_dw.h"
#include "runtime/dw/def.h"
#include "runtime/units.h"
#include "runtime/window.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Each line gives type, name, x, y, width, height in window units, text and tab number. The lines
// stand out of tab order, cb_2 (4) coming before sle_1 (1) and cb_1 (3), so an order taken from
// creation alone would fail the first test.
#define W_TABLE_CONTROLS(X)                             \
    X(QLabel, st_1, 100, 100, 320, 80, "名称：", 0)     \
    X(QPushButton, cb_2, 900, 300, 330, 104, "取消", 4) \
    X(QLineEdit, sle_1, 440, 90, 800, 92, "初值", 1)    \
    X(QCheckBox, cbx_1, 440, 200, 800, 80, "常用", 0)   \
    X(QPushButton, cb_1, 440, 300, 330, 104, "确定", 3)

// The window under test. Its clicks are recorded by name in the order they happen, so one
// comparison shows both which button was pressed and how often.
class w_table : public rt::Window {
public:
    w_table() : rt::Window(QStringLiteral("w_table"))
    {
        setUnitsSize(1400, 500);
        // Must come before the lines below, which use cb_1 and cb_2 as finished buttons.
        KIT_CREATE_CONTROLS(W_TABLE_CONTROLS);
        kit::setDefaultButton(this, cb_1);
        kit::bindKey(this, Qt::Key_Escape, cb_2);
        connect(cb_1, &QPushButton::clicked, this, [this] { pressed << QStringLiteral("cb_1"); });
        connect(cb_2, &QPushButton::clicked, this, [this] { pressed << QStringLiteral("cb_2"); });
    }
    // The same table declares the members, so a control added to it needs no second entry here.
    KIT_CONTROL_MEMBERS(W_TABLE_CONTROLS)
    QStringList pressed;
};

// A grid takes no focus itself, its view does; the view it gets with its
// data object comes after the table is built.
#define W_GRID_TABLE_CONTROLS(X)                        \
    X(QPushButton, cb_1, 440, 900, 330, 104, "确定", 3) \
    X(grid::wfc_u_dw, dw_1, 100, 200, 1200, 600, "", 2) \
    X(QLineEdit, sle_1, 440, 90, 800, 92, "", 1)

class w_grid_table : public rt::Window {
public:
    explicit w_grid_table(const QString& dataObject) : rt::Window(QStringLiteral("w_grid_table"))
    {
        setUnitsSize(1400, 1100);
        KIT_CREATE_CONTROLS(W_GRID_TABLE_CONTROLS);
        // Only now does the grid get its view, after the tab order of the table has been set; the
        // tab order test depends on this sequence.
        dw_1->SetDataObject(dataObject);
    }
    KIT_CONTROL_MEMBERS(W_GRID_TABLE_CONTROLS)
};

// Sends a press without a release, and returns once it is handled. A key the widget ignores goes
// on to its parent, which is how a key sent to an edit can reach the window.
void key(QWidget* to, int k)
{
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(to, &e);
}

} // namespace

class ControlTable : public testing_support::AppTest { };

TEST_F(ControlTable, MembersAreNamedPlacedAndOrderedFromTheTable)
{
    w_table w;
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("sle_1")), w.sle_1);
    EXPECT_EQ(w.sle_1->text(), "初值");
    EXPECT_EQ(w.st_1->text(), "名称：");
    EXPECT_EQ(w.cbx_1->text(), "常用");
    EXPECT_EQ(w.cb_1->geometry(), rt::unitsToPixels(440, 300, 330, 104));
    // Tab order by number, whatever the order of the lines; 0 is click only.
    EXPECT_EQ(testing_support::nextTabStop(w.sle_1), w.cb_1);
    EXPECT_EQ(testing_support::nextTabStop(w.cb_1), w.cb_2);
    EXPECT_EQ(testing_support::nextTabStop(w.cb_2), w.sle_1);
    // Tab number 0 must take the check box out of the tab order altogether, not put it first.
    EXPECT_FALSE(w.cbx_1->focusPolicy() & Qt::TabFocus);
}

TEST_F(ControlTable, ReturnPressesTheFocusedOrTheDefaultButton)
{
    w_table w;
    w.show();
    w.sle_1->setFocus();
    key(w.sle_1, Qt::Key_Return); // an edit leaves Return to its window
    w.cb_2->setFocus();
    key(w.cb_2, Qt::Key_Return);
    key(w.sle_1, Qt::Key_Escape);
    w.cb_1->setEnabled(false);
    w.sle_1->setFocus();
    key(w.sle_1, Qt::Key_Enter); // a disabled default is not pressed
    // Return in the edit gives cb_1, Return on the focused cb_2 gives cb_2, Esc gives cb_2 again,
    // and the last Enter adds nothing because cb_1 is disabled.
    EXPECT_EQ(w.pressed, (QStringList{"cb_1", "cb_2", "cb_2"}));

    // A window without a default button: Enter presses no focused button,
    // while the keys bound still press theirs.
    w_table plain;
    // Takes back the default button the constructor has set; the Esc binding must outlive this.
    kit::setDefaultButton(&plain, nullptr);
    plain.show();
    plain.cb_1->setFocus();
    key(plain.cb_1, Qt::Key_Return);
    key(plain.cb_1, Qt::Key_Escape);
    EXPECT_EQ(plain.pressed, QStringList{"cb_2"});
}

TEST_F(ControlTable, FixedDialogsCannotBeMaximised)
{
    w_table w;
    kit::fixSize(&w);
    // Read after fixSize, so that only a change made by showMaximized can fail the comparison.
    const QSize before = w.size();
    w.showMaximized();
    // Lets a pending change of window state arrive before the size is compared.
    QApplication::processEvents();
    EXPECT_EQ(w.size(), before);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST_F(ControlTable, PictureOrItsColouredFallback)
{
    QLabel shown, missing;
    QImage img(8, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(path(QStringLiteral("pics/face.png"))));
    // Saved with a slash but asked for with a backslash: both must lead to the same file.
    EXPECT_TRUE(kit::showPicture(&shown, QStringLiteral("pics\\face.png"), {QStringLiteral("替代")}));
    EXPECT_FALSE(shown.pixmap().isNull());
    EXPECT_TRUE(shown.text().isEmpty());
    EXPECT_FALSE(kit::showPicture(&missing, QStringLiteral("pics\\none.png"), {QStringLiteral("替代"), 18}));
    EXPECT_EQ(missing.text(), "替代");
    // The size comes from the second field of the fallback, here 18.
    EXPECT_EQ(missing.font().pointSize(), 18);
    EXPECT_TRUE(missing.styleSheet().contains(kit::systemBlue()));

    // Given a size, a larger picture shrinks in proportion; a smaller one
    // keeps its own size (the About logo is a 32-pixel icon).
    QLabel big, small;
    EXPECT_TRUE(kit::showPicture(&big, QStringLiteral("pics\\face.png"), {}, QSize(4, 4)));
    // The 8 by 4 picture must halve to fit a width of 4, which makes its height 2 although 4 was
    // allowed.
    EXPECT_EQ(big.pixmap().size(), QSize(4, 2));
    EXPECT_TRUE(kit::showPicture(&small, QStringLiteral("pics\\face.png"), {}, QSize(64, 64)));
    EXPECT_EQ(small.pixmap().size(), QSize(8, 4));
}

// The form: two editors; the list: d_kit_operators.
const char* const kOperatorForm = R"json({"name": "d_kit_operator_form",
 "datawindow": {"processing": "form", "detail.height": "300"},
 "table": {"select": "SELECT u_id, u_name FROM operator", "columns": [
  {"name": "u_id", "dbname": "operator.u_id", "type": "char(20)"},
  {"name": "u_name", "dbname": "operator.u_name", "type": "char(20)"}]},
 "objects": [
  {"type": "column", "name": "u_id", "band": "detail", "x": "9", "y": "10", "width": "300", "height": "80", "tabsequence": "10"},
  {"type": "column", "name": "u_name", "band": "detail", "x": "9", "y": "100", "width": "300", "height": "80", "tabsequence": "20"}]})json";

TEST_F(ControlTable, AGridTakesItsPlaceInTheTabOrderWithEveryPartOfIt)
{
    // Registered before the loop, since w_grid_table names its data object while it is being
    // constructed.
    rt::dw::registerDefinition(QStringLiteral("d_kit_operator_form"), kOperatorForm);
    const QString tabular = QStringLiteral("d_kit_operators");
    for (const QString& object : {tabular, QStringLiteral("d_kit_operator_form")}) {
        SCOPED_TRACE(object.toStdString());
        w_grid_table w(object);
        // sle_1, the grid's view (a form's editors are reached by the grid's
        // own Tab, never by the window's), cb_1, round again.
        QStringList stops;
        int editors = 0;
        QWidget* at = w.sle_1;
        do {
            at = testing_support::nextTabStop(at);
            const bool inGrid = w.dw_1->isAncestorOf(at);
            // Counted apart from the stops, because an editor inside the grid would otherwise
            // vanish into the dw_1 entry.
            if (inGrid && qobject_cast<QLineEdit*>(at)) ++editors;
            // Neighbouring stops inside the grid merge into one dw_1, so the list shows the grid's
            // place in the round and not how many parts it has.
            if (stops.isEmpty() || stops.back() != (inGrid ? QStringLiteral("dw_1") : at->objectName()))
                stops << (inGrid ? QStringLiteral("dw_1") : at->objectName());
        } while (at != w.sle_1 && stops.size() < 10);
        EXPECT_EQ(stops.join(QLatin1Char(' ')).toStdString(), "dw_1 cb_1 sle_1");
        EXPECT_EQ(editors, 0);
    }
}
