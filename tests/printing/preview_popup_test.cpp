/*
 * Tests the print preview windows from opening to the printed output. A source grid is filled
 * first, then handed to a function called by name, which opens a window whose grid dw_print is a
 * copy; paging, zooming and printing act on that copy, and several tests check that the source
 * stays as it was. Page texts are refreshed through posted events, so settle() must run before
 * they are read. Boxes, dialogs and print files are announced before the press that causes them.
 */
#include "support/testenv.h"
#include "support/ui.h"

#include "report_fixture.h"

#include "grid/m_dw_popmenu.h"
#include "printing/printing.h"
#include "printing/w_dw_print_preview_popup.h"
#include "runtime/dw/datawindow.h"
#include "runtime/dw/def.h"
#include "runtime/dw/printpreview.h"
#include "runtime/object.h"
#include "runtime/profile.h"
#include "runtime/units.h"
#include "runtime/window.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <memory>

using testing_support::onResponse;
using testing_support::press;
using testing_support::textOf;
using testing_support::type;

namespace {

// Owns the source grid and supplies the steps the tests share: filling it, opening a preview of
// it, and reaching the preview's own grid.
class PreviewPopup : public testing_support::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Registers the functions and windows that openPreview() calls and finds by name.
        printing::registerPrinting(rt::classes());
        // The definition has to be registered before SetDataObject can look it up by its name.
        rt::dw::registerDefinition(QStringLiteral("d_preview_report"),
                                   printing_tests::pagedReport("d_preview_report").toUtf8());
        source = std::make_unique<rt::DataWindow>();
        ASSERT_TRUE(source->SetDataObject("d_preview_report"));
    }
    void TearDown() override
    {
        // The previews are closed while the grid they were opened from still exists, and only then
        // is that grid released.
        for (rt::Window* w : rt::openWindows()) w->closeWindow();
        source.reset();
        AppTest::TearDown();
    }
    void fill(int rows)
    {
        // InsertRow(0) adds a row at the end and returns its number, which SetItem uses at once.
        // The names run from row1 upwards.
        for (int i = 1; i <= rows; ++i) source->SetItem(source->InsertRow(0), "name", QStringLiteral("row%1").arg(i));
    }
    // Calls the named function on the given grid, or on source when none is given, and returns the
    // window it opened. The result is null when no window came up, as with an empty report.
    printing::w_dw_print_preview_popup* openPreview(const char* name = "gf_dw_printpreview_popup", QObject* grid = nullptr)
    {
        rt::classes().call(QString::fromLatin1(name), {QVariant::fromValue<QObject*>(grid ? grid : source.get())});
        // The function's name decides which window to look for: one ending in danju opens the
        // receipt preview, registered under its own window name.
        const bool receipt = QByteArray(name).endsWith("danju");
        return qobject_cast<printing::w_dw_print_preview_popup*>(rt::findWindow(
            receipt ? QStringLiteral("w_dw_print_preview_popup_danju") : QStringLiteral("w_dw_print_preview_popup")));
    }
    static rt::DataWindow* printGrid(QWidget* w) { return testing_support::control<rt::DataWindow>(w, "dw_print"); }
    // Runs posted events (the page text is refreshed that way).
    static void settle() { QCoreApplication::processEvents(); }

    // The caller's grid. Tests fill it before they open a preview, since the preview shows a copy.
    std::unique_ptr<rt::DataWindow> source;
};

} // namespace

TEST_F(PreviewPopup, OpensOnACopyWithTitlePageTextAndZoom)
{
    fill(25);
    // A row away from the start, so that the last check can tell whether paging the copy also
    // moved the source.
    source->SetRow(12);
    auto* w = openPreview();
    ASSERT_TRUE(w);
    settle();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("会员名单  预览"));
    EXPECT_EQ(textOf(w, "em_page"), QStringLiteral("1/3"));
    EXPECT_EQ(testing_support::control<QComboBox>(w, "ddlb_pre")->currentText(), QStringLiteral("100%"));
    EXPECT_EQ(textOf(w, "em_font"), QStringLiteral("100"));
    rt::DataWindow* dw = printGrid(w);
    EXPECT_EQ(dw->RowCount(), 25);
    EXPECT_EQ(dw->Describe("DataWindow.Print.Preview.Rulers").toLower(), QStringLiteral("yes"));

    // Changing the copy leaves the caller's grid as it was.
    testing_support::control<QComboBox>(w, "ddlb_pre")->setCurrentText(QStringLiteral("150%"));
    // Setting the text from code does not emit textActivated, which Qt keeps for a choice made by
    // the user, so the test emits it.
    emit testing_support::control<QComboBox>(w, "ddlb_pre")->textActivated(QStringLiteral("150%"));
    EXPECT_EQ(dw->printPreview()->zoom(), 150);
    // Typed into the box; a text that is no zoom puts the zoom shown back.
    auto* zoomEdit = testing_support::control<QComboBox>(w, "ddlb_pre")->lineEdit();
    // The order matters: 80% is accepted first, then abc is no zoom and the box must return to
    // 80%.
    for (const char* typed : {"80%", "abc"}) {
        zoomEdit->setText(QString::fromLatin1(typed));
        // setText emits neither textEdited nor editingFinished, so both are sent by hand as typing
        // would send them.
        emit zoomEdit->textEdited(zoomEdit->text());
        emit zoomEdit->editingFinished();
    }
    EXPECT_EQ(dw->printPreview()->zoom(), 80);
    EXPECT_EQ(zoomEdit->text(), QStringLiteral("80%"));
    // Moves the copy to its last page and then switches its rulers off. The checks after that read
    // the source, whose preview, zoom and row 12 must be unchanged.
    press(w, "cb_last");
    press(w, "cbx_rule");
    EXPECT_EQ(dw->Describe("DataWindow.Print.Preview.Rulers").toLower(), QStringLiteral("no"));
    EXPECT_EQ(source->Describe("DataWindow.Print.Preview").toLower(), QStringLiteral("no"));
    EXPECT_EQ(source->Describe("DataWindow.Print.Preview.Zoom"), QStringLiteral("100"));
    EXPECT_EQ(source->GetRow(), 12);
}

TEST_F(PreviewPopup, ASecondReportReplacesTheOpenPreview)
{
    fill(25);
    auto* first = openPreview();
    ASSERT_TRUE(first);
    rt::DataWindow other;
    ASSERT_TRUE(other.SetDataObject("d_preview_report"));
    other.SetItem(other.InsertRow(0), "name", QStringLiteral("only"));
    auto* second = openPreview("gf_dw_printpreview_popup", &other);
    ASSERT_TRUE(second);
    // One row instead of 25 shows that the window now holds the second report.
    EXPECT_EQ(printGrid(second)->RowCount(), 1);
    EXPECT_EQ(rt::openWindows().count(second), 1);
    // The first pointer is only compared with the open windows, not followed, because its window
    // has been closed.
    EXPECT_FALSE(rt::openWindows().contains(first));
}

TEST_F(PreviewPopup, AnEmptyReportWarnsAndLeavesNoWindow)
{
    // The grid has no rows here, as fill() was not called. The warning appears during the opening
    // call itself, so it is announced first.
    dialogs().expectBox(QStringLiteral("警告"), QStringLiteral("没有数据,不能打印！"));
    EXPECT_FALSE(openPreview());
    EXPECT_FALSE(rt::findWindow(QStringLiteral("w_dw_print_preview_popup")));
}

TEST_F(PreviewPopup, PagingKeepsThePageTextCurrent)
{
    fill(25);
    auto* w = openPreview();
    ASSERT_TRUE(w);
    struct Step {
        const char* button;
        const char* text;
    };
    // Each step starts from the page the last one left. Next on page 3 and prior on page 1 stay
    // where they are.
    const Step steps[] = {{"cb_next", "2/3"},  {"cb_next", "3/3"}, {"cb_next", "3/3"}, {"cb_first", "1/3"},
                          {"cb_prior", "1/3"}, {"cb_last", "3/3"}, {"cb_prior", "2/3"}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.button);
        press(w, s.button);
        settle();
        EXPECT_EQ(textOf(w, "em_page"), QString::fromLatin1(s.text));
    }
    // The current row's page follows the grid too.
    printGrid(w)->ScrollToRow(15);
    settle();
    EXPECT_EQ(textOf(w, "em_page"), QStringLiteral("2/3"));
}

TEST_F(PreviewPopup, ZoomTextsKeepPreviewFactorAndBoxTogether)
{
    fill(25);
    auto* w = openPreview();
    ASSERT_TRUE(w);
    auto* box = testing_support::control<QComboBox>(w, "ddlb_pre");
    rt::dw::PrintPreview* pv = printGrid(w)->printPreview();
    struct Case {
        QString text;
        int zoom;
    };
    // A line break before a number means that percentage, and a:b means a divided by b: 3:4 gives
    // 75, 1:10 gives 10. The words smooth and user set 100, even after 150 or 40.
    const Case cases[] = {
        {QStringLiteral("\n150"), 150},
        {QStringLiteral("smooth"), 100},
        {QStringLiteral("\n40"), 40},
        {QStringLiteral("user"), 100},
        {QStringLiteral("3:4"), 75},
        {QStringLiteral("1:10"), 10},
        {QStringLiteral("1:1"), 100},
        {QStringLiteral("\n80"), 80},
        // No divisor, no number, nothing above 0: the zoom stays as it is.
        {QStringLiteral("1:0"), 100},
        {QStringLiteral("\nabc"), 100},
        {QStringLiteral("\n0"), 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The case before this one leaves the zoom at 80. Setting 100 first gives the three
        // unusable texts a known zoom to keep.
        if (c.text == QLatin1String("1:0")) rt::triggerEvent(w, "ue_zoom", {QStringLiteral("\n100")});
        ASSERT_TRUE(rt::triggerEvent(w, "ue_zoom", {c.text}));
        EXPECT_EQ(pv->zoom(), c.zoom);
        // The window keeps the zoom as a fraction: 75 % is 0.75.
        EXPECT_DOUBLE_EQ(w->zoomFactor(), c.zoom / 100.0);
        EXPECT_EQ(box->currentText(), QString::number(c.zoom) + QLatin1Char('%'));
    }
}

TEST_F(PreviewPopup, ContentZoomStepsAndItsFloor)
{
    fill(25);
    auto* w = openPreview();
    ASSERT_TRUE(w);
    rt::DataWindow* dw = printGrid(w);
    auto* em = testing_support::control<QLineEdit>(w, "em_font");
    struct Case {
        const char* start;
        const char* button;
        const char* text;
        int zoom;
    };
    // Each press changes the zoom by 5, and the floor is 50: 52 would become 47 and is raised to
    // 50, and 0 likewise ends at 50. An empty box counts as 100, so it gives 105 or 95.
    const Case cases[] = {
        {"52", "cb_font_1", "50", 50}, {"50", "cb_font_1", "50", 50}, {"", "cb_font_2", "105", 105},
        {"", "cb_font_1", "95", 95},   {"0", "cb_font_1", "50", 50},  {"495", "cb_font_2", "500", 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        em->setText(QString::fromLatin1(c.start));
        press(w, c.button);
        EXPECT_EQ(em->text(), QString::fromLatin1(c.text));
        // This is the grid's own content zoom, a different setting from the preview zoom in
        // ddlb_pre.
        EXPECT_EQ(dw->Describe("DataWindow.Zoom"), QString::number(c.zoom));
    }
    // Typed: letters count as below the floor, an empty box as 100 %.
    type(w, "em_font", QStringLiteral("ab"));
    emit em->editingFinished();
    EXPECT_EQ(em->text(), QStringLiteral("50"));
    EXPECT_EQ(dw->Describe("DataWindow.Zoom"), QStringLiteral("50"));
    type(w, "em_font", QString());
    emit em->editingFinished();
    // The box stays empty although the grid goes back to 100.
    EXPECT_EQ(em->text(), QString());
    EXPECT_EQ(dw->Describe("DataWindow.Zoom"), QStringLiteral("100"));
}

TEST_F(PreviewPopup, ClickZoomStepsInAndOut)
{
    fill(25);
    auto* w = openPreview();
    ASSERT_TRUE(w);
    auto* box = testing_support::control<QComboBox>(w, "ddlb_pre");
    // Clicks the page n times and returns the box text after each click, so that one comparison
    // covers the whole series.
    auto clicks = [&](int n) {
        QStringList shown;
        for (int i = 0; i < n; ++i) {
            w->pageClicked();
            shown << box->currentText();
        }
        return shown.join(QLatin1Char(' '));
    };
    // The second flag makes a click zoom in, the third makes it zoom out.
    w->setMouseModes(false, true, false);
    // Zooming in adds 25 a click: 100 becomes 125, then 150.
    EXPECT_EQ(clicks(4), QStringLiteral("125% 150% 175% 200%"));
    rt::triggerEvent(w, "ue_zoom", {QStringLiteral("\n100")});
    w->setMouseModes(false, false, true);
    // Zooming out takes off 10 a click. At 10 the next step would reach 0, so the tenth click
    // changes nothing.
    EXPECT_EQ(clicks(10), QStringLiteral("90% 80% 70% 60% 50% 40% 30% 20% 10% 10%"));
    rt::triggerEvent(w, "ue_zoom", {QStringLiteral("\n125")});
    // Starting from 125 the steps end in 5: twelve clicks reach 125 - 120 = 5, and the thirteenth
    // would go below 0 and is not taken.
    EXPECT_EQ(clicks(13), QStringLiteral("115% 105% 95% 85% 75% 65% 55% 45% 35% 25% 15% 5% 5%"));
    EXPECT_EQ(printGrid(w)->printPreview()->zoom(), 5);
    // A right press switches every mode off.
    w->rightPress();
    EXPECT_EQ(clicks(1), QStringLiteral("5%"));
}

TEST_F(PreviewPopup, DraggingScrollsThePageBothWays)
{
    fill(25);
    auto* w = openPreview();
    ASSERT_TRUE(w);
    w->resize(300, 300); // a page larger than the view, at 200 %
    rt::triggerEvent(w, "ue_zoom", {QStringLiteral("\n200")});
    rt::dw::PrintPreview* pv = printGrid(w)->printPreview();
    pv->setHorizontalScrollPosition(300);
    pv->setVerticalScrollPosition(200);
    // Confirms that the view really took these positions. The numbers below hold only if the page
    // can scroll this far.
    ASSERT_EQ(pv->horizontalScrollPosition(), 300);
    ASSERT_EQ(pv->verticalScrollPosition(), 200);

    w->mouseMove(160, 100); // no press yet: nothing moves
    EXPECT_EQ(pv->horizontalScrollPosition(), 300);
    w->leftPress(100, 100);
    struct Move {
        int x, y, h, v;
    };
    // The page scrolls by half the distance from the press point, against the drag. From 100 to
    // 160 is 60, so 300 becomes 270; to 40 it becomes 330. Odd distances are cut towards zero: 3
    // gives 1 and so 299, -3 gives 301. Each move is measured from the press at (100, 100), not
    // from the move before.
    const Move moves[] = {{160, 100, 270, 200}, {40, 100, 330, 200},  {103, 100, 299, 200},
                          {97, 100, 301, 200},  {100, 160, 300, 170}, {100, 40, 300, 230}};
    for (const Move& m : moves) {
        // Both coordinates in one number: 160 and 100 show as 160100.
        SCOPED_TRACE(m.x * 1000 + m.y);
        w->mouseMove(m.x, m.y);
        EXPECT_EQ(pv->horizontalScrollPosition(), m.h);
        EXPECT_EQ(pv->verticalScrollPosition(), m.v);
    }
    // A right press ends the drag, so the next move leaves the page at the last position, 300 and
    // 230.
    w->rightPress();
    w->mouseMove(160, 160);
    EXPECT_EQ(pv->horizontalScrollPosition(), 300);
    EXPECT_EQ(pv->verticalScrollPosition(), 230);
}

TEST_F(PreviewPopup, ResizeKeepsTheColumnAtTheRightEdge)
{
    fill(25);
    auto* w = openPreview();
    ASSERT_TRUE(w);
    QWidget* first = testing_support::control(w, "cb_first");
    // Only the width changes, to 300. With a fixed width the expected positions below can be
    // worked out.
    rt::place(first, rt::unitX(first), rt::unitY(first), 300, rt::unitHeight(first));
    rt::DataWindow* dw = printGrid(w);
    rt::place(dw, rt::unitX(dw), 20, rt::unitWidth(dw), rt::unitHeight(dw));
    w->onResize(2000, 1500);
    // 2000 - 300 = 1700, less 27 units at the right edge, gives 1673. The exit button shares that
    // left edge.
    EXPECT_EQ(rt::unitX(first), 1673);
    EXPECT_EQ(rt::unitX(testing_support::control(w, "cb_exit")), 1673);
    // The grid's width is 36 units less than the column's left edge: 1673 - 36 = 1637.
    EXPECT_EQ(rt::unitWidth(dw), 1637);
    // The grid starts at 20, and 12 units stay free below it: 1500 - 20 - 12 = 1468.
    EXPECT_EQ(rt::unitHeight(dw), 1468);
    QWidget* em = testing_support::control(w, "em_font");
    EXPECT_EQ(rt::unitX(testing_support::control(w, "cb_font_1")), rt::unitX(em) + 9);
}

TEST_F(PreviewPopup, EscapeClosesThePreviewButNotTheReceiptPreview)
{
    fill(3);
    // With no document name, the title is only the fixed ending with its two leading spaces.
    source->Modify("DataWindow.Print.DocumentName=''");
    auto* w = openPreview("gf_dw_printpreview_popup_danju");
    ASSERT_TRUE(w);
    settle();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("  单据预览"));
    // The receipt preview writes its page text with spaces around the slash, unlike the 1/3 of the
    // other preview.
    EXPECT_EQ(textOf(w, "em_page"), QStringLiteral("1 / 1"));
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so the window's state can be checked on the
    // next line.
    QApplication::sendEvent(w, &esc);
    EXPECT_FALSE(w->isClosed());
    press(w, "cb_exit");
    EXPECT_TRUE(w->isClosed());

    auto* p = openPreview();
    ASSERT_TRUE(p);
    QApplication::sendEvent(p, &esc);
    EXPECT_TRUE(p->isClosed());
}

namespace {
// The pages of a PDF as text, one entry a page; empty without pdftotext.
QStringList pdfPages(const QString& file)
{
    QProcess p;
    // The file name "-" makes pdftotext write the text to standard output, where it is read below.
    p.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    // A program that cannot be started also ends here, because waitForFinished then returns false.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    QStringList out = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    // pdftotext ends each page with a form feed, so three pages split into four pieces and the
    // blank last one is dropped.
    if (!out.isEmpty() && out.last().trimmed().isEmpty()) out.removeLast();
    return out;
}
} // namespace

TEST_F(PreviewPopup, PrintsTheChosenRangeAndCopiesOfItsCopy)
{
    QProcess probe;
    probe.start(QStringLiteral("pdftotext"), {QStringLiteral("-v")});
    // Without the tool pdfPages() would return nothing and each page count would fail, so the test
    // is skipped instead.
    if (!probe.waitForFinished(10000) || probe.exitCode() != 0) GTEST_SKIP() << "no pdftotext";
    fill(25);
    // Set on the source before opening. The copy is expected to print with 0, while the source
    // still has 1 at the end.
    source->Modify("DataWindow.Print.Orientation=1");
    auto* w = openPreview();
    ASSERT_TRUE(w);
    rt::DataWindow* dw = printGrid(w);
    dw->Modify(QStringLiteral("DataWindow.Print.FileName='%1'").arg(path("out.pdf")));
    // Answers the page-range dialog: a radio button, the range, the copies.
    auto option = [&](const char* choice, const char* range = "", const char* copies = "1") {
        // The answer is set up before the press on cb_option, which opens the dialog. An empty
        // choice presses cb_2, the cancel button.
        onResponse([=](rt::Window* d) {
            if (!*choice) return press(d, "cb_2");
            press(d, choice);
            type(d, "sle_page_range", QString::fromLatin1(range));
            type(d, "em_copy", QString::fromLatin1(copies));
            press(d, "cb_1");
        });
        press(w, "cb_option");
    };
    auto printed = [&] {
        // The old file is removed first, so the pages counted come from this print and not from an
        // earlier one.
        QFile::remove(path("out.pdf"));
        dialogs().expectPrintedTo(path("out.pdf"));
        press(w, "cb_print");
        return pdfPages(path("out.pdf"));
    };
    EXPECT_EQ(printed().size(), 3); // the report's own settings
    EXPECT_EQ(dw->Describe("DataWindow.Print.Orientation"), QStringLiteral("0"));

    option("rb_range", "1-2", "2");
    QStringList pages = printed();
    ASSERT_EQ(pages.size(), 4);
    // The copies come out one whole set after the other, 1 2 1 2. The second sheet is therefore
    // page 2, not a second page 1.
    EXPECT_TRUE(pages[1].contains(QLatin1String("page 2")));
    // A cancel keeps the last answer.
    option("");
    // Still pages 1-2 twice, so four sheets.
    EXPECT_EQ(printed().size(), 4);
    // The page shown.
    press(w, "cb_last");
    // The copies are back to one through the default argument, so page 3 comes out once.
    option("rb_curr");
    pages = printed();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QLatin1String("page 3")));
    option("rb_all");
    EXPECT_EQ(printed().size(), 3);
    // The caller's grid keeps its own settings.
    EXPECT_EQ(source->Describe("DataWindow.Print.Orientation"), QStringLiteral("1"));
    EXPECT_EQ(source->Describe("DataWindow.Print.FileName"), QString());
}

TEST_F(PreviewPopup, TheReceiptGoesOutWithItsPrinterSettingsFirst)
{
    // Sends the receipt job to a file, so that its bytes can be compared. SetProfileString returns
    // 1 when the entry was written.
    ASSERT_EQ(rt::SetProfileString("setup.ini", "printer", "receipt_file", "receipt.prn"), 1);
    fill(3);
    auto readJob = [&] {
        QFile f(path("receipt.prn"));
        // A missing file gives an empty array, which cannot equal the first job, so a print that
        // wrote nothing fails the comparison.
        if (!f.open(QIODevice::ReadOnly)) return QByteArray();
        return f.readAll();
    };
    ASSERT_EQ(rt::classes().call(QStringLiteral("sys_print_danju"), {QVariant::fromValue<QObject*>(source.get())}), 1);
    const QByteArray direct = readJob();
    // The length is given so that exactly these five bytes are compared at the start of the job.
    EXPECT_TRUE(direct.startsWith(QByteArray("\x1b\x32\x1b\x43\x16", 5)));
    EXPECT_TRUE(direct.contains("row3"));
    // Both of these bytes lie within the five at the start, so none follows among the rows.
    EXPECT_EQ(direct.count("\x1b"), 2);

    auto* w = openPreview("gf_dw_printpreview_popup_danju");
    ASSERT_TRUE(w);
    QFile::remove(path("receipt.prn"));
    press(w, "cb_print");
    // Printing from the preview must give the same bytes as the direct call. The first file was
    // removed, so this job is a new one.
    EXPECT_EQ(readJob(), direct);
    EXPECT_FALSE(w->isClosed());
    EXPECT_EQ(printGrid(w)->Describe("DataWindow.Print.Orientation"), source->Describe("DataWindow.Print.Orientation"));
}

TEST_F(PreviewPopup, GridMenuPreviewOpensThePopupPreviewOfItsGrid)
{
    fill(25);
    grid::m_dw_popmenu menu;
    // No target: nothing opens.
    menu.choose(QStringLiteral("m_preview"));
    // The menu takes its grid from ipo_target. While that is not set, the command does nothing.
    EXPECT_EQ(rt::findWindow(QStringLiteral("w_dw_print_preview_popup")), nullptr);

    menu.ipo_target = source.get();
    menu.choose(QStringLiteral("m_preview"));
    auto* w = qobject_cast<printing::w_dw_print_preview_popup*>(rt::findWindow(QStringLiteral("w_dw_print_preview_popup")));
    ASSERT_TRUE(w);
    settle();
    EXPECT_EQ(textOf(w, "em_page"), QStringLiteral("1/3"));
    EXPECT_EQ(printGrid(w)->RowCount(), 25);

    // Another grid: the open preview gives way to one of the grid asked for.
    rt::DataWindow other;
    ASSERT_TRUE(other.SetDataObject("d_preview_report"));
    other.SetItem(other.InsertRow(0), "name", QStringLiteral("only"));
    menu.ipo_target = &other;
    menu.choose(QStringLiteral("m_preview"));
    // The window is looked up again because the earlier preview has been replaced and its pointer
    // may no longer be used.
    w = qobject_cast<printing::w_dw_print_preview_popup*>(rt::findWindow(QStringLiteral("w_dw_print_preview_popup")));
    ASSERT_TRUE(w);
    EXPECT_EQ(printGrid(w)->RowCount(), 1);
    // Closed here because other is a local grid that goes away at the end of the test, before
    // TearDown closes the windows.
    w->closeWindow();
}
