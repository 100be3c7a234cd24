/*
 * Drives the zoom dialog w_set_zoom through its controls and reads the results back as property
 * texts. The fixture makes a two-row grid and opens the dialog on it; choices act on dw_1, a
 * sample sharing the grid's rows, and reach the grid's own settings only on OK. Whether the
 * preview is on decides which of two zoom properties is shown and written. The tests cover
 * opening, choosing, typing, cancelling, the order of writing and asking for a printer, and a grid
 * deleted meanwhile.
 */
#include "runtime/dw/datawindow.h"
#include "runtime/dw/def.h"
#include "runtime/dw/print.h"
#include "runtime/object.h"
#include "runtime/window.h"
#include "shell/common/register_common.h"
#include "shell/common/w_set_zoom.h"
#include "support/testenv.h"
#include "support/ui.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QRadioButton>

using testing_support::AppTest;
using testing_support::press;
using testing_support::textOf;

namespace {

// Sets neither preview nor zoom, so a fresh grid starts with the preview off and at 100 percent.
const char* kGrid = R"json({
  "name": "d_zoom_sample",
  "datawindow": {"processing": "grid"},
  "table": {"columns": [{"name": "card_no", "type": "char(10)"}]},
  "objects": [
    {"type": "text", "name": "card_no_t", "band": "header", "x": "9", "text": "卡号"},
    {"type": "column", "name": "card_no", "band": "detail", "x": "9", "width": "300"}
  ]
})json";

// The printer set-up, remembering whether the zoom dialog was still open.
class PrinterDialogs : public testing_support::ScriptedDialogs {
public:
    QString choosePrinter(const QString&, const QStringList&, const QString&) override
    {
        ++asked;
        zoomOpenWhenAsked = rt::findWindow(QStringLiteral("w_set_zoom")) != nullptr;
        return QString();
    }
    int asked = 0;
    bool zoomOpenWhenAsked = false;
};

// The grid properties the dialog reads and writes.
struct Settings {
    // Tests fill this by position, so the order must stay: Settings{"no", "65", "120", "yes"}
    // means preview off, preview zoom 65, zoom 120, rulers on.
    QString preview, previewZoom, zoom, rulers;
    bool operator==(const Settings&) const = default;
};

Settings settingsOf(const rt::DataCore& g)
{
    return {g.Describe("DataWindow.Print.Preview"), g.Describe("DataWindow.Print.Preview.Zoom"),
            g.Describe("DataWindow.Zoom"), g.Describe("DataWindow.Print.Preview.Rulers")};
}

class Zoom : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        shell::registerCommonServices(rt::classes());
        rt::dw::registerDefinition("d_zoom_sample", kGrid);
        grid = new rt::DataWindow;
        grid->SetDataObject("d_zoom_sample");
        for (const char* card : {"A01", "A02"}) grid->SetItem(grid->InsertRow(0), "card_no", card);
    }
    void TearDown() override
    {
        // A test that deletes the grid itself must set the pointer to null, which makes this
        // delete do nothing.
        delete grid;
        AppTest::TearDown();
    }
    shell::w_set_zoom* openFor(rt::DataWindow* g)
    {
        return qobject_cast<shell::w_set_zoom*>(rt::openWindow("w_set_zoom", QVariant::fromValue(g)));
    }
    static bool checked(QWidget* w, const char* name)
    {
        return testing_support::control<QAbstractButton>(w, name)->isChecked();
    }
    // The operator types a percentage and leaves the edit.
    static void typePercent(shell::w_set_zoom* w, const QString& text)
    {
        testing_support::type(w, "em_1", text);
        // Qt sends this signal on Enter or loss of focus; sending it directly keeps the test
        // independent of which window has the focus.
        emit w->em_1->editingFinished();
    }
    rt::DataWindow* grid = nullptr;
};

TEST_F(Zoom, OpensWithTheGridsSettingsOnItsOwnRows)
{
    auto* w = openFor(grid);
    ASSERT_TRUE(w);
    EXPECT_FALSE(checked(w, "cbx_1"));
    EXPECT_TRUE(checked(w, "rb_2"));
    EXPECT_EQ(textOf(w, "em_1"), "100");
    EXPECT_EQ(w->dw_1->Describe("DataWindow.Zoom"), "100");
    // The sample shows the very rows of the grid, not a copy.
    grid->SetItem(2, "card_no", "B02");
    EXPECT_EQ(w->dw_1->GetItemString(2, "card_no"), "B02");
    w->closeWindow();

    // With the preview on, the dialog takes the preview zoom, so 65 is shown in place of the plain
    // zoom of 100. No preset fits 65, which leaves rb_5.
    grid->Modify("DataWindow.Print.Preview=Yes DataWindow.Print.Preview.Zoom='65' DataWindow.Print.Preview.Rulers=Yes");
    w = openFor(grid);
    ASSERT_TRUE(w);
    EXPECT_TRUE(checked(w, "cbx_1"));
    EXPECT_TRUE(checked(w, "rb_5"));
    EXPECT_TRUE(checked(w, "cbx_2"));
    EXPECT_EQ(textOf(w, "em_1"), "65");
    EXPECT_EQ(w->dw_1->Describe("DataWindow.Print.Preview.Zoom"), "65");
}

TEST_F(Zoom, ChoicesChangeTheSampleOnlyAndCancelKeepsTheGrid)
{
    grid->Modify("DataWindow.Print.Preview=Yes DataWindow.Print.Preview.Zoom='65' DataWindow.Zoom='90'");
    const Settings before = settingsOf(*grid);
    auto* w = openFor(grid);
    ASSERT_TRUE(w);

    press(w, "rb_3");
    EXPECT_EQ(w->dw_1->Describe("DataWindow.Print.Preview.Zoom"), "75");
    // The grid's plain zoom of 90 was not carried into the sample while the preview is on, hence
    // 100.
    EXPECT_EQ(w->dw_1->Describe("DataWindow.Zoom"), "100"); // the other mode's zoom is left alone
    EXPECT_EQ(textOf(w, "em_1"), "75");

    press(w, "cbx_1"); // out of the preview: the chosen percentage is not written again
    EXPECT_EQ(w->dw_1->Describe("DataWindow.Zoom"), "100");
    press(w, "cbx_2");
    EXPECT_EQ(settingsOf(*grid), before);

    press(w, "cb_2");
    EXPECT_TRUE(w->isClosed());
    EXPECT_EQ(settingsOf(*grid), before);
}

TEST_F(Zoom, TypedPercentageSelectsItsPreset)
{
    struct Case {
        const char* typed;
        const char* shown;
        const char* radio;
    };
    // 50 and 200 select their presets, 120 has none and falls to rb_5. "0200" is read as a number
    // and rewritten as 200, and an empty edit counts as 0. One window serves all cases, so each
    // starts from the state the last one left.
    const Case cases[] = {{"50", "50", "rb_4"}, {"120", "120", "rb_5"}, {"0200", "200", "rb_1"}, {"", "0", "rb_5"}};
    auto* w = openFor(grid);
    ASSERT_TRUE(w);
    for (const Case& c : cases) {
        typePercent(w, c.typed);
        EXPECT_EQ(textOf(w, "em_1"), c.shown) << c.typed;
        EXPECT_TRUE(checked(w, c.radio)) << c.typed;
        EXPECT_EQ(w->dw_1->Describe("DataWindow.Zoom"), c.shown) << c.typed;
    }
    // Rewriting the edit from a preset is not an operator's edit.
    press(w, "rb_2");
    emit w->em_1->editingFinished();
    EXPECT_TRUE(checked(w, "rb_2"));
}

TEST_F(Zoom, OkWritesTheGridThenAsksForThePrinter)
{
    // The replaced dialogs are kept and put back at the end; printers refers to the temporary
    // object and is valid only until then.
    auto previous = rt::setDialogs(std::make_unique<PrinterDialogs>());
    auto& printers = static_cast<PrinterDialogs&>(rt::dialogs());
    grid->Modify("DataWindow.Print.Preview.Zoom='65'");

    auto* w = openFor(grid);
    ASSERT_TRUE(w);
    typePercent(w, "120");
    press(w, "cbx_2"); // rulers on while the preview is off
    press(w, "cb_1");
    // The preview is off, so 120 goes to the plain zoom and the preview zoom keeps its 65.
    EXPECT_EQ(settingsOf(*grid), (Settings{"no", "65", "120", "yes"}));
    // The set-up is offered only where the print system has printers.
    EXPECT_EQ(printers.asked, rt::dw::printerNames().isEmpty() ? 0 : 1);
    EXPECT_FALSE(printers.zoomOpenWhenAsked);

    // A percentage chosen before the preview is ticked goes into the grid's preview zoom.
    w = openFor(grid);
    ASSERT_TRUE(w);
    press(w, "rb_4");
    press(w, "cbx_1");
    EXPECT_EQ(w->dw_1->Describe("DataWindow.Print.Preview.Zoom"), "100"); // the sample's own, not 50
    press(w, "cb_1");
    EXPECT_EQ(settingsOf(*grid), (Settings{"yes", "50", "120", "yes"}));
    rt::setDialogs(std::move(previous));
}

TEST_F(Zoom, AGoneGridIsNeverTouched)
{
    EXPECT_EQ(rt::openWindow("w_set_zoom"), nullptr); // opened without a grid

    auto* w = openFor(grid);
    ASSERT_TRUE(w);
    // The dialog stays open while its grid goes; a preset must still change the sample, and OK
    // must still close the window.
    delete grid;
    grid = nullptr;
    press(w, "rb_1");
    EXPECT_EQ(w->dw_1->Describe("DataWindow.Zoom"), "200");
    auto previous = rt::setDialogs(std::make_unique<PrinterDialogs>());
    press(w, "cb_1");
    EXPECT_TRUE(w->isClosed());
    rt::setDialogs(std::move(previous));
}

TEST_F(Zoom, OpensAsASheetOfTheFrame)
{
    rt::FrameWindow frame("w_main");
    frame.show();
    bool found = false;
    rt::classes().call("gf_set_dw_zoom", {QVariant::fromValue<QObject*>(grid)}, &found);
    EXPECT_TRUE(found);
    rt::Window* w = rt::findWindow("w_set_zoom");
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isSheet());
    EXPECT_EQ(textOf(w, "em_1"), "100");
    w->closeWindow();
    // Runs pending deleteLater calls by hand, as no event loop does it here, while the frame still
    // exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
