/*
 * Checks how printer settings travel from the dialogs to the report's DataWindow.Print properties,
 * to the print system and on into a PDF. PrinterDialogs builds a 25-row report and installs a
 * scripted print system, so tests can read back which printer and paper were set. Tests of the
 * shared step, paper and unit rules come first, then those that work w_printer on the report, then
 * one that works the preview's own dialog on its grid. Expected boxes, files and dialog handlers
 * are registered before the press that raises them. Tests that read pages or sizes from a PDF need
 * the poppler tools and skip without them.
 */
#include "support/testenv.h"
#include "support/ui.h"

#include "report_fixture.h"

#include "printing/print_model.h"
#include "printing/printing.h"
#include "printing/w_dw_prnpreview.h"
#include "printing/w_dw_prnpreview_printer.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/datawindow.h"
#include "runtime/dw/def.h"
#include "runtime/dw/print.h"
#include "runtime/dw/printsystem.h"
#include "runtime/object.h"
#include "runtime/units.h"
#include "runtime/window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPageSize>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include <memory>

using testing_support::control;
using testing_support::onResponse;
using testing_support::press;
using testing_support::type;

namespace {

// The print system as a script: two printers, the second the default; the
// default and the custom paper set are recorded, and setting the paper can
// be made to fail.
class StandInPrinters : public rt::dw::PrintSystem {
public:
    QStringList names{QStringLiteral("LaserJet"), QStringLiteral("Office")};
    QString current = QStringLiteral("Office");
    // Filled by setDefaultPaper, keyed by printer name; a printer with no entry reports A4.
    QHash<QString, QPageSize> papers;
    bool refusePaper = false;

    QStringList printers() override { return names; }
    QString defaultPrinter() override { return current; }
    QString driver(const QString& p) override
    {
        return p == QLatin1String("Office") ? QStringLiteral("HP LaserJet 4250") : QStringLiteral("Generic PCL");
    }
    QString port(const QString& p) override
    {
        return p == QLatin1String("Office") ? QStringLiteral("ipp://office/ipp/print") : QStringLiteral("前台");
    }
    // Takes whatever name it is given without looking at the list, so when a test sees an unlisted
    // printer refused, the refusal comes from the code above the print system.
    bool setDefaultPrinter(const QString& p, QString*) override
    {
        current = p;
        return true;
    }
    QPageSize defaultPaper(const QString& p) override { return papers.value(p, QPageSize(QPageSize::A4)); }
    bool setDefaultPaper(const QString& p, const QPageSize& paper, QString* error) override
    {
        // A refusal fills in the error and returns before papers is touched, so the printer keeps
        // the paper it had.
        if (refusePaper) {
            *error = QStringLiteral("拒绝");
            return false;
        }
        papers[p] = paper;
        return true;
    }
};

bool haveTool(const char* tool)
{
    QProcess p;
    p.start(QString::fromLatin1(tool), {QStringLiteral("-v")});
    // waitForFinished is false when the program cannot be started at all, so a tool that is not
    // installed and one that exits with an error both count as missing.
    return p.waitForFinished(10000) && p.exitCode() == 0;
}

// Returns standard output alone and ignores the exit code. A tool that fails without output gives
// an empty string, which the readers below turn into zero pages, a zero size or -1, and the test
// then fails on its own check.
QString run(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The PDF's page count and first page size in points, as pdfinfo reads them.
struct PdfInfo {
    int pages = 0;
    QSizeF size;
};
PdfInfo pdfInfo(const QString& file)
{
    const QString out = run(QStringLiteral("pdfinfo"), {file});
    PdfInfo info;
    // Without a match the capture is a null string and converts to 0, so a PDF that could not be
    // read shows as 0 pages of 0 by 0 points.
    info.pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out).captured(1).toInt();
    const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(out);
    info.size = QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
    return info;
}

// The text of each page.
QStringList pdfPages(const QString& file)
{
    // Each page ends with a form feed, so the split leaves an empty piece after the last page;
    // dropping it makes the list size equal the page count.
    QStringList out = run(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}).split(QLatin1Char('\f'));
    if (!out.isEmpty() && out.last().trimmed().isEmpty()) out.removeLast();
    return out;
}

// The top (points) of the first word of page 1 that starts with prefix.
double wordTop(const QString& file, const QString& prefix)
{
    // The -bbox option makes pdftotext write each word with its box, and -f 1 -l 1 holds it to the
    // first page. yMin is measured down from the top of the page, so a larger top margin gives a
    // larger number.
    const QString out = run(QStringLiteral("pdftotext"),
                            {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                             QStringLiteral("1"), file, QStringLiteral("-")});
    static const QRegularExpression word(QStringLiteral("<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    for (auto it = word.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        // Words come in the order the tool writes them and the first match wins, so the prefix row
        // finds the first row printed on the page.
        if (m.captured(2).startsWith(prefix)) return m.captured(1).toDouble();
    }
    return -1;
}

// An inch is 72 points and 25.4 mm, so 210 mm comes to about 595.3 points.
constexpr double kPtPerMm = 72 / 25.4;

class PrinterDialogs : public testing_support::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        printing::registerPrinting(rt::classes());
        rt::dw::registerDefinition(QStringLiteral("d_paged"), printing_tests::pagedReport("d_paged").toUtf8());
        auto standIn = std::make_unique<StandInPrinters>();
        // The raw pointer is taken before the move, because the print system owns the object
        // afterwards. Tests use it to script the printers and to read what was recorded.
        printers = standIn.get();
        rt::dw::setPrintSystem(std::move(standIn));
        // The chosen printer is session state outside the fixture, so it is cleared here and again
        // in TearDown to keep one test's choice from reaching the next.
        rt::dw::setCurrentPrinter(QString());
        report = std::make_unique<rt::DataStore>(QStringLiteral("d_paged"));
        for (int i = 1; i <= 25; ++i) report->SetItem(report->InsertRow(0), "name", QStringLiteral("row%1").arg(i));
    }
    void TearDown() override
    {
        for (rt::Window* w : rt::openWindows()) w->closeWindow();
        report.reset();
        rt::dw::setPrintSystem(nullptr);
        rt::dw::setCurrentPrinter(QString());
        AppTest::TearDown();
    }
    // Opens the dialog on the report and works it with act.
    void withDialog(const char* dialog, const std::function<void(rt::Window*)>& act)
    {
        // The handler is registered first because openResponse runs it on the dialog it opens. The
        // report stays owned by the fixture. Each act has to end with the dialog closed, by an
        // accepted OK or by cb_2, so that the checks after the call see the final settings.
        onResponse(act);
        rt::openResponse(QString::fromLatin1(dialog), QVariant::fromValue<QObject*>(report.get()));
    }
    QString prop(const char* name) const { return report->Describe(QStringLiteral("DataWindow.") + QLatin1String(name)); }
    static void arrow(QWidget* w, const char* bar, bool up)
    {
        // A scroll bar's upper arrow lowers its value, so the step that subtracts is the one meant
        // to raise the number in the field: 10.00cm becomes 10.01cm.
        control<QScrollBar>(w, QString::fromLatin1(bar))
            ->triggerAction(up ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
    }

    // Borrowed from the print system, and valid from SetUp until TearDown puts the installed one
    // back.
    StandInPrinters* printers = nullptr;
    std::unique_ptr<rt::DataStore> report;
};

// ---- the shared rules ---------------------------------------------------------

TEST(PrintModel, ArrowSteps)
{
    // Margins step by 0.1 and the rest by 1. The limit is tested on the old value, not on the
    // result: a scale of 10 stays at 10 going down, but 10.5 goes to 9.5. A value already outside
    // may still move back towards the range, as 150 to 149.9 or -2 to -1.9, but no further away.
    // Margins are written with one decimal, so 2.54 going up is 2.64 and shows as 2.6, and text
    // that is no number counts as 0.
    struct Case {
        QString (*step)(const QString&, bool);
        const char* from;
        bool up;
        const char* to;
    } cases[] = {
        {printing::stepMargin, "0.1", false, "0"},   {printing::stepMargin, "0", false, "0"},
        {printing::stepMargin, "99.9", true, "100"}, {printing::stepMargin, "100", true, "100"},
        {printing::stepMargin, "0.2", true, "0.3"},  {printing::stepMargin, "-2", true, "-1.9"},
        {printing::stepMargin, "-2", false, "-2"},   {printing::stepMargin, "150", false, "149.9"},
        {printing::stepMargin, "2.54", true, "2.6"}, {printing::stepMargin, "abc", true, "0.1"},
        {printing::stepScale, "100", true, "101"},   {printing::stepScale, "10", false, "10"},
        {printing::stepScale, "400", true, "400"},   {printing::stepScale, "10.5", false, "9.5"},
        {printing::stepScale, "450", false, "449"},  {printing::stepCopies, "1", false, "1"},
        {printing::stepCopies, "999", true, "1000"}, {printing::stepCopies, "0", true, "0"},
        {printing::stepCopies, "0.5", true, "1.5"},  {printing::stepCopies, "2", false, "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.step(QString::fromLatin1(c.from), c.up), QString::fromLatin1(c.to))
            << c.from << (c.up ? " up" : " down");

    // Paper steps by 0.01 between 1.27 and 41.91 wide or 231.19 high. A step that heads further
    // out lands on the limit, so 50.00 up gives 41.91 and 1.00 down gives 1.27, while a step back
    // towards the range just moves: 50.00 down gives 49.99. The entry 25.5 has no unit, and its
    // result is what comes of dropping the last two characters as if they were cm and adding 0.01
    // to 25.
    struct Paper {
        const char* from;
        bool up, height;
        const char* to;
    } papers[] = {
        {"41.90cm", true, false, "41.91cm"}, {"41.91cm", true, false, "41.91cm"},  {"1.28cm", false, true, "1.27cm"},
        {"50.00cm", true, false, "41.91cm"}, {"50.00cm", false, false, "49.99cm"}, {"1.00cm", false, false, "1.27cm"},
        {"1.00cm", true, false, "1.01cm"},   {"25.5", true, false, "25.01cm"},     {"231.19cm", true, true, "231.19cm"},
    };
    for (const Paper& p : papers)
        EXPECT_EQ(printing::stepPaper(QString::fromLatin1(p.from), p.up, p.height), QString::fromLatin1(p.to)) << p.from;
}

TEST(PrintSystem, CustomPaperGoesToCupsAndComesBack)
{
    // ExactMatch keeps Qt from replacing the size with a standard one that lies close to it.
    const QPageSize paper(QSizeF(100.1, 150), QPageSize::Millimeter, QStringLiteral("LAG_FORM"), QPageSize::ExactMatch);
    const QString option = rt::dw::customMediaOption(paper);
    EXPECT_EQ(option, QStringLiteral("media=Custom.100.1x150.0mm"));
    // The first six characters are media=, and the rest is the form in which the size is read
    // back.
    const QSizeF back = rt::dw::customMediaPaper(option.mid(6)).size(QPageSize::Millimeter);
    EXPECT_NEAR(back.width(), 100.1, 0.01);
    EXPECT_NEAR(back.height(), 150, 0.01);
    // Inches and centimetres are converted too: 4 inches are 101.6 mm and 29.7 cm are 297 mm.
    EXPECT_NEAR(rt::dw::customMediaPaper(QStringLiteral("Custom.4x6in")).size(QPageSize::Millimeter).width(), 101.6, 0.01);
    EXPECT_NEAR(rt::dw::customMediaPaper(QStringLiteral("Custom.21x29.7cm")).size(QPageSize::Millimeter).height(), 297,
                0.01);
    // Standard media names, a custom size with a zero side and an empty string give an invalid
    // page size, so a caller can tell that no custom paper is set.
    for (const char* other : {"A4", "iso_a4_210x297mm", "Custom.0x10mm", ""})
        EXPECT_FALSE(rt::dw::customMediaPaper(QString::fromLatin1(other)).isValid()) << other;
}

// The installed print system against a stand-in `lpoptions` first on PATH:
// the commands it runs, the media it reads back, and a refusal.
TEST(PrintSystem, CupsCommandsKeepTheCustomPaperAndTheDefault)
{
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString log = bin.filePath(QStringLiteral("calls.log"));
    QFile script(bin.filePath(QStringLiteral("lpoptions")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script logs each call as one line with a bar after every argument. The printer name is
    // the second argument, and Gone fails with a message on standard error. A call with exactly
    // two arguments, such as -p Office, is answered with the saved options. The closing exit 0 is
    // needed because the count test is false for a four-argument call and would otherwise become
    // the exit status.
    script.write(QStringLiteral("#!/bin/sh\n"
                                "printf '%s|' \"$@\" >> '%1'; echo >> '%1'\n"
                                "case \"$2\" in Gone) echo 'lpoptions: Unknown printer' >&2; exit 1;; esac\n"
                                "[ $# -eq 2 ] && echo 'copies=1 media=Custom.100.1x150.0mm sides=one-sided'\n"
                                "exit 0\n")
                     .arg(log)
                     .toUtf8());
    // Closing flushes the script to disk before it is run, and a new file has no execute
    // permission until the next line adds it.
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    // The directory goes in front of the old PATH, so this lpoptions is found before an installed
    // one while sh and the other tools are still found.
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + oldPath);
    // Passing null selects the installed print system and hands back the one that was set, which
    // is kept so that it can be restored below.
    std::unique_ptr<rt::dw::PrintSystem> old = rt::dw::setPrintSystem(nullptr);

    rt::dw::PrintSystem& cups = rt::dw::printSystem();
    const QPageSize paper(QSizeF(100.1, 150), QPageSize::Millimeter, QStringLiteral("LAG_FORM"), QPageSize::ExactMatch);
    QString why;
    EXPECT_TRUE(cups.setDefaultPaper(QStringLiteral("Office"), paper, &why)) << why.toStdString();
    // Reading the paper runs lpoptions -p Office, and the size is taken from the media entry among
    // the other options in its reply.
    const QSizeF mm = cups.defaultPaper(QStringLiteral("Office")).size(QPageSize::Millimeter);
    EXPECT_NEAR(mm.width(), 100.1, 0.01);
    EXPECT_NEAR(mm.height(), 150, 0.01);
    EXPECT_TRUE(cups.setDefaultPrinter(QStringLiteral("Office"), &why));
    EXPECT_FALSE(cups.setDefaultPaper(QStringLiteral("Gone"), paper, &why));
    // The reason is the command's standard error without the newline that echo adds.
    EXPECT_EQ(why, QStringLiteral("lpoptions: Unknown printer"));

    // Print system and PATH are put back before the next ASSERT, and the checks since the change
    // are all EXPECT, so a failed check cannot leave the test early with them still altered.
    rt::dw::setPrintSystem(std::move(old));
    qputenv("PATH", oldPath);
    QFile calls(log);
    ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
    // The whole log is compared, so an extra lpoptions call or another order fails as well. Four
    // calls are expected: setting the paper, reading it back, setting the default printer, and the
    // paper refused for Gone.
    EXPECT_EQ(QString::fromUtf8(calls.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{"-p|Office|-o|media=Custom.100.1x150.0mm|", "-p|Office|", "-d|Office|",
                           "-p|Gone|-o|media=Custom.100.1x150.0mm|"}));
}

TEST_F(PrinterDialogs, MarginsConvertByTheReportsUnits)
{
    // A centimetre is 38 in units 1, 395 in units 2 and 1000 in units 3. So 100 in units 1 shows
    // as 100 / 38 = 2.63, cut to 2.6, and 1.28 typed back is 48.64, rounded to 49. In units 2 a
    // typed 2.54 gives 1003.3 and is written as 1003. An empty field is written as 0.
    struct Case {
        const char* units;
        const char* margin;
        printing::Side side;
        const char* cm;    // shown
        const char* typed; // typed back
        const char* written;
    } cases[] = {
        {"1", "100", printing::Side::Left, "2.6", "2.5", "95"},     {"1", "19", printing::Side::Top, "0.5", "1.28", "49"},
        {"2", "1000", printing::Side::Top, "2.5", "2.54", "1003"},  {"2", "0", printing::Side::Right, "0", "1", "395"},
        {"3", "1270", printing::Side::Right, "1.3", "1.5", "1500"}, {"3", "0", printing::Side::Bottom, "0", "", "0"},
    };
    for (const Case& c : cases) {
        // One argument fills every place of the same number, so the four margins get the same
        // value and the side under test can vary freely.
        report->Modify(QStringLiteral("DataWindow.Units=%1 DataWindow.Print.Margin.Left=%2 DataWindow.Print.Margin.Top=%2 "
                                      "DataWindow.Print.Margin.Right=%2 DataWindow.Print.Margin.Bottom=%2")
                           .arg(QLatin1String(c.units), QLatin1String(c.margin)));
        EXPECT_EQ(printing::marginCm(*report, c.side), QString::fromLatin1(c.cm)) << c.units << " " << c.margin;
        EXPECT_EQ(printing::marginValue(*report, c.side, QString::fromLatin1(c.typed)), QString::fromLatin1(c.written))
            << c.units << " " << c.typed;
    }
    // Layout units go through screen pixels: 38 a centimetre back, truncated.
    report->Modify(QStringLiteral("DataWindow.Units=0"));
    // 1.28 cm is 48.64 pixels and is cut to 48 here, where units 1 rounds to 49. Left goes through
    // the horizontal conversion and top through the vertical one, so the two sides are checked
    // apart.
    EXPECT_EQ(printing::marginValue(*report, printing::Side::Left, QStringLiteral("1.28")),
              QString::number(rt::pixelsToUnitsX(48)));
    EXPECT_EQ(printing::marginValue(*report, printing::Side::Top, QStringLiteral("0.99")),
              QString::number(rt::pixelsToUnitsY(37)));
    report->Modify(QStringLiteral("DataWindow.Print.Margin.Left=%1").arg(rt::pixelsToUnitsX(100)));
    EXPECT_EQ(printing::marginCm(*report, printing::Side::Left), QStringLiteral("2.6"));
}

TEST_F(PrinterDialogs, OnlyListedPrintersAreTaken)
{
    // The report starts on a listed printer that is not the default, so a refusal that changed
    // either the report's printer or the default would show.
    report->Modify(QStringLiteral("DataWindow.Print.PrinterName='LaserJet'"));
    const struct {
        const char* name;
        const char* box;
    } refused[] = {{"", "没有选择打印机，打印机未改变。"},
                   {"Nope", "没有打印机“Nope”，打印机未改变。"},
                   {"-d", "没有打印机“-d”，打印机未改变。"}};
    for (const auto& r : refused) {
        dialogs().expectBox(QStringLiteral("提示"), QString::fromUtf8(r.box));
        EXPECT_FALSE(printing::applyPrinter(*report, QString::fromUtf8(r.name))) << r.name;
        EXPECT_EQ(printers->current, QStringLiteral("Office"));
        EXPECT_EQ(prop("Print.PrinterName"), QStringLiteral("LaserJet"));
    }
    EXPECT_EQ(rt::dw::setDefaultPrinter(QStringLiteral("Nope")), -1);
    EXPECT_EQ(printers->current, QStringLiteral("Office"));

    // Blanks around a listed name are removed before it is looked up, and the trimmed name is what
    // reaches both the print system and the report.
    EXPECT_TRUE(printing::applyPrinter(*report, QStringLiteral(" LaserJet ")));
    EXPECT_EQ(printers->current, QStringLiteral("LaserJet"));
    EXPECT_EQ(prop("Print.PrinterName"), QStringLiteral("LaserJet"));
}

TEST_F(PrinterDialogs, CurrentPageIsThePageOfTheCurrentRow)
{
    report->SetRow(12);
    // The 25 rows fill three pages, and row 12 falls on the second.
    EXPECT_EQ(printing::currentPageRange(*report), QStringLiteral("2"));
    // Without a current row: all pages, not a page 0.
    rt::DataStore empty(QStringLiteral("d_paged"));
    EXPECT_EQ(printing::currentPageRange(empty), QString());
}

// ---- the layout tool's printer settings ------------------------------------------

TEST_F(PrinterDialogs, PrinterSettingsOpenOnTheReport)
{
    report->Modify(
        QStringLiteral("DataWindow.Print.Paper.Size=0 DataWindow.Print.Orientation=1 DataWindow.Print.Margin.Left=100 "
                       "DataWindow.Print.Margin.Top=19 DataWindow.Print.Scale=80 DataWindow.Print.FileName='x.pdf'"));
    withDialog("w_printer", [&](rt::Window* w) {
        auto* printer = control<QComboBox>(w, "ddlb_printername");
        EXPECT_EQ(printer->count(), 2);
        EXPECT_EQ(printer->currentText(), QStringLiteral("Office"));
        EXPECT_EQ(testing_support::textOf(w, "st_device"), QStringLiteral("设备：     HP LaserJet 4250"));
        EXPECT_EQ(testing_support::textOf(w, "st_port"), QStringLiteral("位置：     ipp://office/ipp/print"));
        // Paper size 0 is shown by row 41 of the list. For the rows used in these tests that stand
        // for a fixed paper, the size is the row plus one: row 8 is size 9 and row 10 is size 11.
        EXPECT_EQ(control<QListWidget>(w, "lb_papersize")->currentRow(), 41);
        EXPECT_EQ(testing_support::textOf(w, "st_papersize"), QStringLiteral("0"));
        EXPECT_TRUE(control<QRadioButton>(w, "rb_l")->isChecked());
        // The picture follows the orientation: p_l shows for landscape and p_t is hidden.
        EXPECT_FALSE(control(w, "p_l")->isHidden());
        EXPECT_TRUE(control(w, "p_t")->isHidden());
        EXPECT_EQ(testing_support::textOf(w, "sle_left"), QStringLiteral("2.6"));
        EXPECT_EQ(testing_support::textOf(w, "sle_top"), QStringLiteral("0.5"));
        EXPECT_EQ(testing_support::textOf(w, "sle_bili"), QStringLiteral("80"));
        // The report prints to its file, and the dialog says so.
        EXPECT_TRUE(control<QCheckBox>(w, "cbx_printtofile")->isChecked());
        EXPECT_TRUE(control(w, "sle_printtofile")->isEnabled());
        EXPECT_EQ(testing_support::textOf(w, "sle_printtofile"), QStringLiteral("x.pdf"));

        // Another printer shows its own driver and port; A4 its size.
        type(w, "ddlb_printername", QStringLiteral("LaserJet"));
        EXPECT_EQ(testing_support::textOf(w, "st_port"), QStringLiteral("位置：     前台"));
        control<QListWidget>(w, "lb_papersize")->setCurrentRow(8);
        EXPECT_EQ(testing_support::textOf(w, "sle_paperwidth"), QStringLiteral("21.00cm"));
        EXPECT_EQ(testing_support::textOf(w, "st_papersize"), QStringLiteral("9"));
        // The width arrows are there for the custom entry alone and hide again for a paper whose
        // size is fixed.
        EXPECT_TRUE(control(w, "vsb_paperwidth")->isHidden());
        // The set-up chooses the session's printer, not the user's default.
        dialogs().expectPrinter(QStringLiteral("LaserJet"));
        press(w, "cb_advance");
        EXPECT_EQ(rt::dw::currentPrinter(), QStringLiteral("LaserJet"));
        press(w, "cb_2");
    });
    // Cancelled: nothing reached the report or the print system.
    EXPECT_EQ(printers->current, QStringLiteral("Office"));
    EXPECT_EQ(prop("Print.Paper.Size"), QStringLiteral("0"));
    EXPECT_EQ(prop("Print.FileName"), QStringLiteral("x.pdf"));
}

TEST_F(PrinterDialogs, PrinterSettingsComeOutInThePdf)
{
    if (!haveTool("pdftotext") || !haveTool("pdfinfo")) GTEST_SKIP() << "poppler-utils are not installed";
    // The report as it is: top margin 50 pixels.
    ASSERT_EQ(rt::dw::printToPdf(*report, path("before.pdf")), 1);
    // The position before the change is the baseline. Comparing the two prints cancels out
    // whatever distance the layout itself puts above the first row.
    const double topBefore = wordTop(path("before.pdf"), QStringLiteral("row"));

    const QString file = path("out.pdf");
    withDialog("w_printer", [&](rt::Window* w) {
        type(w, "ddlb_printername", QStringLiteral("LaserJet"));
        // A paper, an orientation, a margin, copies, a range and a file are set together, so that
        // one PDF shows whether each of them got through.
        control<QListWidget>(w, "lb_papersize")->setCurrentRow(10); // A5
        press(w, "rb_l");
        type(w, "sle_top", QStringLiteral("3")); // 114 pixels
        type(w, "sle_copies", QStringLiteral("2"));
        control<QCheckBox>(w, "cbx_collate")->setChecked(false);
        press(w, "rb_range");
        type(w, "sle_range", QStringLiteral(" 2-3 "));
        press(w, "cbx_printtofile");
        type(w, "sle_printtofile", file);
        // cb_3 applies the settings and prints at once, so the announcement of the finished file
        // has to be expected before the press.
        dialogs().expectPrintedTo(file);
        press(w, "cb_3");
        EXPECT_TRUE(w->isClosed());
    });
    EXPECT_EQ(printers->current, QStringLiteral("LaserJet"));
    EXPECT_EQ(prop("Print.PrinterName"), QStringLiteral("LaserJet"));
    EXPECT_EQ(prop("Print.Page.Range"), QStringLiteral("2-3"));

    const PdfInfo info = pdfInfo(file);
    // Two pages in two copies make four.
    EXPECT_EQ(info.pages, 4);
    EXPECT_NEAR(info.size.width(), 210 * kPtPerMm, 1); // A5 on its side
    EXPECT_NEAR(info.size.height(), 148 * kPtPerMm, 1);
    const QStringList pages = pdfPages(file);
    ASSERT_EQ(pages.size(), 4);
    const char* expected[] = {"page 2", "page 2", "page 3", "page 3"}; // not collated
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(pages[i].contains(QLatin1String(expected[i]))) << i;
    // A pixel is 0.75 points at 96 pixels an inch, so a margin grown from 50 to 114 pixels moves
    // the row down by 48 points.
    EXPECT_NEAR(wordTop(file, QStringLiteral("row")) - topBefore, (114 - 50) * 0.75, 1);
}

TEST_F(PrinterDialogs, CustomPaperBecomesThePrintersPaper)
{
    if (!haveTool("pdfinfo")) GTEST_SKIP() << "poppler-utils are not installed";
    auto custom = [&](rt::Window* w, const char* width, const char* height) {
        // Row 42 is the custom entry; it has to be selected before the sizes are typed, as
        // choosing a fixed paper fills these fields with its own size.
        control<QListWidget>(w, "lb_papersize")->setCurrentRow(42);
        EXPECT_FALSE(control(w, "vsb_paperwidth")->isHidden());
        type(w, "sle_paperwidth", QString::fromLatin1(width));
        type(w, "sle_paperheight", QString::fromLatin1(height));
    };
    // Refused by the print system, or too wide: the dialog stays open and
    // the report keeps its settings.
    printers->refusePaper = true;
    withDialog("w_printer", [&](rt::Window* w) {
        // Another printer and landscape are chosen as well, so the checks after the dialog can
        // show that a refused paper holds back the other settings too.
        type(w, "ddlb_printername", QStringLiteral("LaserJet"));
        custom(w, "10.00cm", "15.00cm");
        press(w, "rb_l");
        dialogs().expectBoxPrefix(QStringLiteral("提示"), QStringLiteral("增加用户自定义纸张时出错！ "));
        press(w, "cb_1");
        EXPECT_FALSE(w->isClosed());
        // One step of 0.01 above the widest paper allowed. The print system is still set to
        // refuse, yet the width message is the one expected, so the limits are checked before the
        // paper is offered to the printer.
        type(w, "sle_paperwidth", QStringLiteral("41.92cm"));
        dialogs().expectBox(QStringLiteral("提示"),
                            QStringLiteral("自定义纸张的宽度尺寸不对，应在『1.27cm-41.91cm』之间！ "));
        press(w, "cb_3");
        EXPECT_FALSE(w->isClosed());
        press(w, "cb_2");
    });
    EXPECT_EQ(prop("Print.Paper.Size"), QStringLiteral("256"));
    EXPECT_EQ(prop("Print.Orientation"), QStringLiteral("0"));
    // The refused paper left the printer as it was.
    EXPECT_EQ(printers->current, QStringLiteral("Office"));
    EXPECT_TRUE(prop("Print.PrinterName").isEmpty());

    printers->refusePaper = false;
    withDialog("w_printer", [&](rt::Window* w) {
        custom(w, "10.00cm", "15.00cm");
        arrow(w, "vsb_paperwidth", true);
        EXPECT_EQ(testing_support::textOf(w, "sle_paperwidth"), QStringLiteral("10.01cm"));
        press(w, "cb_1");
        EXPECT_TRUE(w->isClosed());
    });
    // The arrow made the width 10.01cm, which is 100.1 mm. No other printer was chosen, so the
    // paper is recorded under the default, Office.
    const QSizeF mm = printers->papers.value(QStringLiteral("Office")).size(QPageSize::Millimeter);
    EXPECT_NEAR(mm.width(), 100.1, 0.01);
    EXPECT_NEAR(mm.height(), 150, 0.01);
    // The report does not hold the custom size itself. Size 0 makes it print on the printer's own
    // paper, which is how the PDF below gets its 100.1 by 150 mm.
    EXPECT_EQ(prop("Print.Paper.Size"), QStringLiteral("0"));
    ASSERT_EQ(rt::dw::printToPdf(*report, path("custom.pdf")), 1);
    const PdfInfo info = pdfInfo(path("custom.pdf"));
    EXPECT_NEAR(info.size.width(), 100.1 * kPtPerMm, 1);
    EXPECT_NEAR(info.size.height(), 150 * kPtPerMm, 1);
}

TEST_F(PrinterDialogs, ADefaultTheListLacksIsNotReplacedByTheFirstPrinter)
{
    // The default is made a name that is not in the list, so the box has nothing to select and
    // stays at -1. OK still closes the dialog after its message, and both the default and the
    // report's printer stay as they were.
    printers->current = QStringLiteral("Elsewhere");
    withDialog("w_printer", [&](rt::Window* w) {
        EXPECT_EQ(control<QComboBox>(w, "ddlb_printername")->currentIndex(), -1);
        dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("没有选择打印机，打印机未改变。"));
        press(w, "cb_1");
        EXPECT_TRUE(w->isClosed());
    });
    EXPECT_EQ(printers->current, QStringLiteral("Elsewhere"));
    EXPECT_TRUE(prop("Print.PrinterName").isEmpty());
}

TEST_F(PrinterDialogs, BlankRangeKeepsTheDialogOpenAndChangesNothing)
{
    withDialog("w_printer", [&](rt::Window* w) {
        type(w, "ddlb_printername", QStringLiteral("LaserJet"));
        press(w, "rb_l");
        // Leaving the dialog on tab 3 makes the later check mean something: the refusal has to
        // bring tab 0 to the front again.
        control<QTabWidget>(w, "tab_print")->setCurrentIndex(3);
        press(w, "rb_range");
        type(w, "sle_range", QStringLiteral("  "));
        dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("页码范围选择出错！ "));
        press(w, "cb_3");
        EXPECT_FALSE(w->isClosed());
        EXPECT_EQ(control<QTabWidget>(w, "tab_print")->currentIndex(), 0);
        // Back to all pages: the typed range is gone.
        press(w, "rb_all");
        EXPECT_TRUE(testing_support::textOf(w, "sle_range").isEmpty());
        EXPECT_FALSE(control(w, "sle_range")->isEnabled());
        press(w, "cb_2");
    });
    // The printer and the orientation had been changed in the dialog before the refusal, and
    // neither was applied.
    EXPECT_EQ(printers->current, QStringLiteral("Office"));
    EXPECT_EQ(prop("Print.Orientation"), QStringLiteral("0"));
}

// A typed print file is named as every save names its file, and none of the
// program's own files (its database, its ini files, the registry) is ever
// a print's: refused, the dialog stays open on the file and the report keeps
// the file it had.
TEST_F(PrinterDialogs, ATypedPrintFileIsNamedAsEverySaveNamesItsFile)
{
    const QString own = QStringLiteral("不能写入本程序自己的文件：");
    const QString title = QStringLiteral("打印到文件");
    struct Case {
        const char* typed;
        QString box; // empty: none
        int answer;
        const char* printsTo; // nullptr: refused
    };
    // A missing ending is added and a trailing blank removed, but an ending already there keeps
    // its case, as in 月报.PDF. For .xlsx the box asks: answer 1 goes on with the PDF name, and
    // answer 2 counts as a refusal. Setup.INI shows that the program's own files are recognised
    // whatever the case of the letters.
    const Case cases[] = {
        {"月报", {}, 1, "月报.pdf"},
        {"月报.PDF ", {}, 1, "月报.PDF"},
        {"月报.xlsx", QStringLiteral("不能保存为 .xlsx 文件，将保存为 PDF 文件：月报.pdf"), 1, "月报.pdf"},
        {"月报.xlsx", QStringLiteral("不能保存为 .xlsx 文件，将保存为 PDF 文件：月报.pdf"), 2, nullptr},
        {"...", QStringLiteral("文件名“...”不能使用：文件名不能只有空格和点，请重新输入。"), 1, nullptr},
        {"database.ini", own + QDir::toNativeSeparators(path("database.ini")), 1, nullptr},
        {"setup.ini", own + QDir::toNativeSeparators(path("setup.ini")), 1, nullptr},
        {"Setup.INI", own + QDir::toNativeSeparators(path("Setup.INI")), 1, nullptr},
        {"registry.ini", own + QDir::toNativeSeparators(registryFile()), 1, nullptr},
        {"clubmain.db", own + QDir::toNativeSeparators(path("clubmain.db")), 1, nullptr},
    };
    // A file that cannot be opened reads as empty, so the check for %PDF at the end also fails
    // when no file was written.
    const auto bytesOf = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray setup = bytesOf(path("setup.ini"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts again from the same file, so a refused name is recognised by old.pdf
        // still being there afterwards.
        report->Modify(QStringLiteral("DataWindow.Print.FileName='%1'").arg(path("old.pdf")));
        withDialog("w_printer", [&](rt::Window* w) {
            ASSERT_TRUE(control<QCheckBox>(w, "cbx_printtofile")->isChecked());
            type(w, "sle_printtofile", QString::fromUtf8(c.typed));
            if (!c.box.isEmpty()) dialogs().expectBox(title, c.box, c.answer);
            press(w, "cb_1");
            EXPECT_EQ(w->isClosed(), c.printsTo != nullptr);
            // An accepted name has closed the dialog, so the checks on the tab and the focus and
            // the press on cb_2 are for refusals alone.
            if (c.printsTo) return;
            EXPECT_EQ(control<QTabWidget>(w, "tab_print")->currentIndex(), 3);
            EXPECT_EQ(w->focusWidget(), control(w, "sle_printtofile"));
            press(w, "cb_2");
        });
        EXPECT_EQ(prop("Print.FileName"), c.printsTo ? QString::fromUtf8(c.printsTo) : path("old.pdf"));
    }
    // Named by another road, the file is refused before any question.
    report->Modify(QStringLiteral("DataWindow.Print.FileName='setup.ini'"));
    QString why;
    // Setting the property directly goes past the dialog's check, so print has to make its own. It
    // returns -1 with the reason, and setup.ini still holds the bytes read at the start.
    EXPECT_EQ(rt::dw::print(*report, false, &why), -1);
    EXPECT_EQ(why, own + QDir::toNativeSeparators(path("setup.ini")));
    EXPECT_EQ(bytesOf(path("setup.ini")), setup);
    report->Modify(QStringLiteral("DataWindow.Print.FileName='月报.pdf'"));
    dialogs().expectPrintedTo(QStringLiteral("月报.pdf"));
    EXPECT_EQ(rt::dw::print(*report), 1);
    // The relative name is written to the test's own directory, where path looks for it.
    EXPECT_TRUE(bytesOf(path("月报.pdf")).startsWith("%PDF"));
}

TEST_F(PrinterDialogs, PrintToFileOffPrintsToThePrinterAgain)
{
    report->Modify(QStringLiteral("DataWindow.Print.FileName='%1' DataWindow.Print.Scale=90").arg(path("old.pdf")));
    withDialog("w_printer", [&](rt::Window* w) {
        EXPECT_EQ(testing_support::textOf(w, "sle_printtofile"), path("old.pdf"));
        // The report came with a file, so the box is already ticked and this press clears it. On
        // OK that empties the file name, which sends the next print to the printer.
        press(w, "cbx_printtofile");
        EXPECT_FALSE(control(w, "sle_printtofile")->isEnabled());
        // A scale that is not a number keeps the report's.
        type(w, "sle_bili", QStringLiteral("abc"));
        press(w, "cb_1");
    });
    EXPECT_TRUE(prop("Print.FileName").isEmpty());
    EXPECT_EQ(prop("Print.Scale"), QStringLiteral("90"));

    // Switched on with a path chosen in the file dialog, which offers the
    // PDF that is written: the path, with the PDF's ending.
    withDialog("w_printer", [&](rt::Window* w) {
        // The file name was cleared by the first dialog, so the box starts unticked here and the
        // press switches it on.
        press(w, "cbx_printtofile");
        EXPECT_TRUE(control(w, "cb_selectfile")->isEnabled());
        dialogs().expectSaveFile(path("chosen"));
        press(w, "cb_selectfile");
        EXPECT_TRUE(dialogs().offeredFilter().startsWith(QStringLiteral("PDF 文件 (*.pdf)")))
            << dialogs().offeredFilter().toStdString();
        EXPECT_EQ(testing_support::textOf(w, "sle_printtofile"), path("chosen.pdf"));
        // A name's own dotted part and the blank after it are no ending.
        dialogs().expectSaveFile(path("报表.v2 "));
        press(w, "cb_selectfile");
        EXPECT_EQ(testing_support::textOf(w, "sle_printtofile"), path("报表.v2.pdf"));
        // Another kind's ending is said as every save says it; a name of
        // blanks and dots is refused. Neither changes the file.
        dialogs().expectSaveFile(path("报表.doc"));
        // Answer 2 declines the PDF name, so the field keeps the path it had from the selection
        // before.
        dialogs().expectBox(QStringLiteral("打印到文件"),
                            QStringLiteral("不能保存为 .doc 文件，将保存为 PDF 文件：") + path("报表.pdf"), 2);
        press(w, "cb_selectfile");
        dialogs().expectSaveFile(path("."));
        dialogs().expectBox(QStringLiteral("打印到文件"),
                            QStringLiteral("文件名“.”不能使用：文件名不能只有空格和点，请重新输入。"));
        press(w, "cb_selectfile");
        EXPECT_EQ(testing_support::textOf(w, "sle_printtofile"), path("报表.v2.pdf"));
        // A last selection replaces the path once more, so the value checked after OK is one that
        // was chosen after the two refusals.
        dialogs().expectSaveFile(path("chosen"));
        press(w, "cb_selectfile");
        press(w, "cb_1");
    });
    EXPECT_EQ(prop("Print.FileName"), path("chosen.pdf"));
}

// ---- the preview's print settings -----------------------------------------------

class PreviewPrinterDialog : public PrinterDialogs {
protected:
    void SetUp() override
    {
        PrinterDialogs::SetUp();
        // The connection is needed before the preview opens, because its definition fetches its
        // rows with a select.
        connectDatabase();
        // The select is put into the definition's table section and counts from 1 to 25, which
        // gives the same names, row1 to row25, that the base fixture writes by hand.
        rt::dw::registerDefinition(
            QStringLiteral("d_paged_db"),
            printing_tests::pagedReport("d_paged_db")
                .replace(QStringLiteral("\"table\": {"),
                         QStringLiteral("\"table\": {\"select\": \"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                                        "SELECT i + 1 FROM n WHERE i < 25) SELECT 'row' || i AS name FROM n\", "))
                .toUtf8());
        preview = qobject_cast<printing::w_dw_prnpreview*>(
            rt::openWindow(QStringLiteral("w_dw_prnpreview"), QStringLiteral("d_paged_db")));
        ASSERT_TRUE(preview);
        // Lets work queued by the opening run before the grid is fetched and used.
        QApplication::processEvents();
        grid = control<rt::DataWindow>(preview, "dw_print");
    }
    // Not owned here; the base TearDown closes it along with the other open windows.
    printing::w_dw_prnpreview* preview = nullptr;
    rt::DataWindow* grid = nullptr;
};

TEST_F(PreviewPrinterDialog, OkAppliesAndThePdfShowsIt)
{
    if (!haveTool("pdftotext") || !haveTool("pdfinfo")) GTEST_SKIP() << "poppler-utils are not installed";
    ASSERT_EQ(grid->RowCount(), 25);
    // Three copies are set on the grid so that the dialog's start from one copy is seen to be its
    // own and not read from the grid. The print file, by contrast, is taken over.
    grid->Modify(QStringLiteral("DataWindow.Print.Copies=3 DataWindow.Print.FileName='%1'").arg(path("old.pdf")));
    const QString file = path("preview.pdf");
    onResponse([&](rt::Window* d) {
        // Each opening starts from one copy, all pages, and shows where the grid prints.
        EXPECT_EQ(testing_support::textOf(d, "sle_copies"), QStringLiteral("1"));
        EXPECT_TRUE(control<QRadioButton>(d, "rb_all")->isChecked());
        EXPECT_TRUE(control<QRadioButton>(d, "rb_printall")->isChecked());
        EXPECT_TRUE(control<QCheckBox>(d, "cbx_printtofile")->isChecked());
        EXPECT_EQ(testing_support::textOf(d, "sle_printtofile"), path("old.pdf"));
        EXPECT_EQ(testing_support::textOf(d, "st_driver"), QStringLiteral("HP LaserJet 4250"));
        EXPECT_EQ(testing_support::textOf(d, "sle_bili"), QStringLiteral("100"));
        EXPECT_EQ(qobject_cast<printing::w_dw_prnpreview_printer*>(d)->paperSize(), 256);
        type(d, "ddlb_papersize", printing::paperName(11)); // A5
        press(d, "rb_t");
        type(d, "sle_bili", QStringLiteral("50"));
        // One step up from the starting 1 makes two copies.
        arrow(d, "vsb_copies", true);
        press(d, "rb_printsingle");
        type(d, "sle_printtofile", file);
        press(d, "cb_1");
    });
    // The press opens the dialog, and the handler above works it through to OK before the grid is
    // checked.
    press(preview, "cb_option");
    QApplication::processEvents();
    EXPECT_EQ(printers->current, QStringLiteral("Office"));
    EXPECT_EQ(grid->Describe("DataWindow.Print.Paper.Size"), QStringLiteral("11"));
    // Choosing odd pages does not go into the page range, which stays empty for all pages.
    EXPECT_EQ(grid->Describe("DataWindow.Print.Page.Range"), QString());
    EXPECT_EQ(grid->Describe("DataWindow.Print.Scale"), QStringLiteral("50"));

    dialogs().expectPrintedTo(file);
    ASSERT_EQ(rt::dw::print(*grid), 1);
    const PdfInfo info = pdfInfo(file);
    EXPECT_NEAR(info.size.width(), 148 * kPtPerMm, 1);
    EXPECT_NEAR(info.size.height(), 210 * kPtPerMm, 1);
    // At half size the rows take half the room: fewer pages; odd ones, twice.
    const int count = grid->Describe("Evaluate('pagecount()', 1)").toInt();
    // The label in the preview has to carry the new page count, so the preview has followed the
    // change of scale and paper.
    EXPECT_TRUE(testing_support::textOf(preview, "st_page").endsWith(QStringLiteral("共%1页）").arg(count)));
    const QStringList pages = pdfPages(file);
    // Half the count rounded up is the number of odd pages: 3 pages have 2 of them and 2 pages
    // have 1, each doubled for the two copies.
    ASSERT_EQ(pages.size(), 2 * ((count + 1) / 2));
    EXPECT_TRUE(pages[0].contains(QLatin1String("page 1")));
    // The last page printed is the highest odd one, which is the last page itself for an odd count
    // and the one before it for an even count.
    EXPECT_TRUE(pages.last().contains(QStringLiteral("page %1").arg(count % 2 ? count : count - 1)));

    // Cancel leaves everything; the print file switched off is cleared on OK.
    onResponse([&](rt::Window* d) { press(d, "cb_2"); });
    press(preview, "cb_option");
    EXPECT_EQ(grid->Describe("DataWindow.Print.FileName"), file);
    onResponse([&](rt::Window* d) {
        // Unlike copies and range, the scale is read from the grid again, so the 50 applied
        // earlier is shown.
        EXPECT_EQ(testing_support::textOf(d, "sle_bili"), QStringLiteral("50"));
        type(d, "ddlb_printername", QStringLiteral("LaserJet"));
        EXPECT_EQ(testing_support::textOf(d, "st_port"), QStringLiteral("前台"));
        EXPECT_TRUE(control<QCheckBox>(d, "cbx_printtofile")->isChecked());
        press(d, "cbx_printtofile");
        press(d, "cb_1");
    });
    press(preview, "cb_option");
    // Clearing the box empties the file name, while the printer chosen in the same dialog becomes
    // both the default and the grid's own.
    EXPECT_TRUE(grid->Describe("DataWindow.Print.FileName").isEmpty());
    EXPECT_EQ(printers->current, QStringLiteral("LaserJet"));
    EXPECT_EQ(grid->Describe("DataWindow.Print.PrinterName"), QStringLiteral("LaserJet"));
}

} // namespace
