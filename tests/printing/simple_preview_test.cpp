/*
 * Opens the w_dw_prnpreview window on a 25-row report and checks it through its controls, by name.
 * The fixture connects a database and registers the window class and report definition, and each
 * test hands the window a report name, a grid or a datastore. Loading finishes in posted events,
 * so a test must call settle() before it reads rows, page label or enabled buttons. The tests
 * cover loading and paging, where the rows come from, the limits of the scale, and the rulers and
 * layout.
 */
#include "support/testenv.h"
#include "support/ui.h"

#include "printing/printing.h"
#include "printing/w_dw_prnpreview.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/datawindow.h"
#include "runtime/dw/def.h"
#include "runtime/dw/printpreview.h"
#include "runtime/object.h"
#include "runtime/units.h"
#include "runtime/window.h"

#include <QApplication>
#include <QLineEdit>
#include <QPageRanges>
#include <QPrinter>
#include <QPushButton>
#include <memory>

using testing_support::press;
using testing_support::textOf;
using testing_support::type;

namespace {

// 25 rows from the database, ten a page: three pages.
const char* kReport = R"json({
  "name": "d_simple_report",
  "datawindow": {"processing": "0", "units": "1",
                 "print.paper.size": "256", "print.paper.width": "800", "print.paper.height": "1000",
                 "print.margin.top": "50", "print.margin.bottom": "50", "print.orientation": "0",
                 "header.height": "100", "detail.height": "70", "footer.height": "100"},
  "table": {"select": "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 25) SELECT 'row' || i AS name FROM n",
            "columns": [{"name": "name", "type": "char(20)"}]},
  "objects": [
    {"type": "column", "name": "name", "band": "detail", "x": "0", "y": "15", "width": "300", "height": "40"}
  ]
})json";

class SimplePreview : public testing_support::AppTest {
protected:
    void SetUp() override
    {
        // The base fixture comes up first, then the database the report's select runs against. The
        // window class and the definition must both be registered before open(), which finds them
        // by name.
        AppTest::SetUp();
        connectDatabase();
        printing::registerPrinting(rt::classes());
        rt::dw::registerDefinition("d_simple_report", kReport);
    }
    void TearDown() override
    {
        // Windows are closed while the base fixture is still up, including those a test leaves
        // open.
        for (rt::Window* w : rt::openWindows()) w->closeWindow();
        AppTest::TearDown();
    }
    printing::w_dw_prnpreview* open(const QVariant& parm)
    {
        // The cast gives null when no window opened or it is of another class, hence the
        // ASSERT_TRUE after each call. The parameter is either a report name or a QObject pointer
        // to a grid or datastore.
        return qobject_cast<printing::w_dw_prnpreview*>(rt::openWindow(QStringLiteral("w_dw_prnpreview"), parm));
    }
    static rt::DataWindow* grid(QWidget* w) { return testing_support::control<rt::DataWindow>(w, "dw_print"); }
    static void settle() { QCoreApplication::processEvents(); }
    static bool enabled(QWidget* w, const char* name) { return testing_support::control(w, name)->isEnabled(); }
};

} // namespace

TEST_F(SimplePreview, ByNameItRetrievesAndEndsTheLoadingPhase)
{
    auto* w = open(QStringLiteral("d_simple_report"));
    ASSERT_TRUE(w);
    // Loading: nothing to press until the posted events have run.
    EXPECT_FALSE(enabled(w, "cb_close"));
    EXPECT_FALSE(enabled(w, "sle_scale"));
    EXPECT_TRUE(testing_support::control(w, "st_page")->isHidden());
    settle();
    EXPECT_EQ(grid(w)->RowCount(), 25);
    EXPECT_EQ(textOf(w, "sle_scale"), QStringLiteral("100"));
    // The paper is 1000 high; margins of 50 twice, header 100 and footer 100 leave 700, or ten
    // rows of 70. So 25 rows need three pages.
    EXPECT_EQ(textOf(w, "st_page"), QStringLiteral("第1页（共3页）"));
    for (const char* c : {"cb_close", "cb_option", "cb_rule", "sle_scale", "cb_print", "cb_prior", "cb_next"})
        EXPECT_TRUE(enabled(w, c)) << c;
    // The definition says 0, so a 2 here shows that the orientation is changed while the preview
    // loads.
    EXPECT_EQ(grid(w)->Describe("DataWindow.Print.Orientation"), QStringLiteral("2"));
    EXPECT_EQ(testing_support::openTransaction(), QString());

    struct Step {
        const char* button;
        const char* label;
    };
    // The steps build on each other from page 1: next goes to 2, then 3, a further next stays on
    // 3, and prior returns to 2.
    for (const Step& s : {Step{"cb_next", "第2页（共3页）"}, Step{"cb_next", "第3页（共3页）"},
                          Step{"cb_next", "第3页（共3页）"}, Step{"cb_prior", "第2页（共3页）"}}) {
        press(w, s.button);
        settle();
        EXPECT_EQ(textOf(w, "st_page"), QString::fromUtf8(s.label)) << s.button;
    }
    // The grid's own scrolling keeps the label current too.
    grid(w)->printPreview()->showPage(1);
    settle();
    EXPECT_EQ(w->currentPage(), 1);
}

TEST_F(SimplePreview, AGridIsCopiedADataStoreIsReadAfreshAnEmptyOneCannotPrint)
{
    rt::DataWindow source;
    ASSERT_TRUE(source.SetDataObject("d_simple_report"));
    for (const char* name : {"b", "c", "a"}) source.SetItem(source.InsertRow(0), "name", QString::fromLatin1(name));
    // The rows went in as b, c, a and no Sort is called here, so finding "a" in row 1 below shows
    // the preview applies the source's sort order. Three rows instead of 25 show it took the
    // grid's rows and did not run the select.
    source.SetSort("name A");
    auto* w = open(QVariant::fromValue<QObject*>(&source));
    ASSERT_TRUE(w);
    settle();
    EXPECT_EQ(grid(w)->RowCount(), 3);
    EXPECT_EQ(grid(w)->GetItemString(1, "name"), QStringLiteral("a"));
    w->closeWindow();

    // The store is never retrieved here, so the 25 rows must come from the preview running the
    // select itself.
    rt::DataStore store(QStringLiteral("d_simple_report"));
    w = open(QVariant::fromValue<QObject*>(&store));
    ASSERT_TRUE(w);
    settle();
    EXPECT_EQ(grid(w)->RowCount(), 25);
    w->closeWindow();

    rt::DataWindow empty;
    ASSERT_TRUE(empty.SetDataObject("d_simple_report"));
    w = open(QVariant::fromValue<QObject*>(&empty));
    ASSERT_TRUE(w);
    settle();
    // With no rows, printing and paging stay disabled, but the window must still leave its loading
    // phase, so closing, options, rulers and scale work.
    for (const char* c : {"cb_print", "cb_prior", "cb_next"}) EXPECT_FALSE(enabled(w, c)) << c;
    for (const char* c : {"cb_close", "cb_option", "cb_rule", "sle_scale"}) EXPECT_TRUE(enabled(w, c)) << c;
}

TEST_F(SimplePreview, ScaleStaysBetweenTenAndFourHundred)
{
    auto* w = open(QStringLiteral("d_simple_report"));
    ASSERT_TRUE(w);
    settle();
    rt::dw::PrintPreview* pv = grid(w)->printPreview();
    auto* edit = testing_support::control<QLineEdit>(w, "sle_scale");
    struct Arrow {
        const char* start;
        bool up;
        const char* text;
    };
    // One step changes the scale by 1 and stops at 10 and 400: 399 goes up to 400, and 400 stays
    // there.
    for (const Arrow& a : {Arrow{"10", false, "10"}, Arrow{"11", false, "10"}, Arrow{"400", true, "400"},
                           Arrow{"399", true, "400"}, Arrow{"101", true, "102"}}) {
        // Setting the text from code does not emit editingFinished, so the step has to start from
        // a number that was never committed by the operator.
        edit->setText(QString::fromLatin1(a.start));
        a.up ? w->scaleUp() : w->scaleDown();
        EXPECT_EQ(edit->text(), QString::fromLatin1(a.text)) << a.start;
        EXPECT_EQ(pv->zoom(), edit->text().toInt()) << a.start;
    }

    struct Typed {
        const char* text;
        const char* shown;
        int zoom;
    };
    // Both limits are accepted themselves; 9, 401, letters and an empty text bring back the last
    // good scale.
    for (const Typed& t : {Typed{"9", "120", 120}, Typed{"401", "120", 120}, Typed{"abc", "120", 120}, Typed{"", "120", 120},
                           Typed{"10", "10", 10}, Typed{"400", "400", 400}}) {
        edit->setText(QStringLiteral("120"));
        // One step up to 121 and one back make 120 the applied scale, not just the text shown, so
        // a refused entry has a known value to return to.
        w->scaleUp();
        w->scaleDown();
        // Focus starts on another button, so finding it on cb_rule afterwards shows that
        // committing the entry moved it there.
        testing_support::control(w, "cb_close")->setFocus();
        type(w, "sle_scale", QString::fromLatin1(t.text)); // takes the focus first
        emit edit->editingFinished();
        EXPECT_EQ(edit->text(), QString::fromLatin1(t.shown)) << t.text;
        EXPECT_EQ(pv->zoom(), t.zoom) << t.text;
        EXPECT_EQ(QApplication::focusWidget(), testing_support::control(w, "cb_rule")) << t.text;
    }
}

TEST_F(SimplePreview, RulersSwitchAndTheLayoutFillsTheWorkspace)
{
    auto* w = open(QStringLiteral("d_simple_report"));
    ASSERT_TRUE(w);
    settle();
    EXPECT_EQ(grid(w)->Describe("DataWindow.Print.Preview.Rulers").toLower(), QStringLiteral("yes"));
    press(w, "cb_rule");
    EXPECT_EQ(grid(w)->Describe("DataWindow.Print.Preview.Rulers").toLower(), QStringLiteral("no"));
    press(w, "cb_rule");
    EXPECT_EQ(grid(w)->Describe("DataWindow.Print.Preview.Rulers").toLower(), QStringLiteral("yes"));

    w->resize(900, 700);
    // Calling the handler directly lays the window out at once. The zeros passed are not its size:
    // the checks below measure against the window's own workspace.
    w->onResize(0, 0);
    QWidget* next = testing_support::control(w, "cb_next");
    // The gap above the button is repeated below it: at y 10 and height 30 the area would start at
    // 50.
    const int top = 2 * rt::unitY(next) + rt::unitHeight(next);
    for (const char* c : {"dw_print", "st_edge"}) {
        QWidget* x = testing_support::control(w, c);
        EXPECT_EQ(rt::unitX(x), 0) << c;
        EXPECT_EQ(rt::unitY(x), top) << c;
        EXPECT_NEAR(rt::unitWidth(x), w->workSpaceWidth(), 5) << c;
        EXPECT_NEAR(rt::unitHeight(x), w->workSpaceHeight() - top, 5) << c;
    }
}
