#include "support/grid.h"
#include "runtime/core/transaction.h"
#include "support/keys.h"
#include "support/pdf_words.h"
#include "support/testenv.h"
#include "support/ui.h"

#include "grid/kit/str_printtool.h"
#include "printing/printing.h"
#include "printing/w_printtool.h"
#include "runtime/dw/datawindow.h"
#include "runtime/dw/def.h"
#include "runtime/dw/print.h"
#include "runtime/dw/printpreview.h"
#include "runtime/dw/printsystem.h"
#include "runtime/files.h"
#include "runtime/dw/render.h"
#include "runtime/centring.h"
#include "runtime/object.h"
#include "runtime/units.h"
#include "shell/shell.h"

#include <QScopeGuard>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPageSize>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

using testing_support::press;

namespace {

// A grid as the reminder lists define it: the headings take their places
// from the grid. Paper 4000 units high with 100-unit margins: 3800 units to
// print, 43 rows of 80 under the raised header (72 + 240).
const char* kGrid = R"json({
  "name": "d_tool_grid",
  "datawindow": {"processing": "1", "units": "0", "header.height": "72", "detail.height": "80",
                 "print.paper.size": "256", "print.paper.width": "3000", "print.paper.height": "4000",
                 "print.margin.top": "100", "print.margin.bottom": "100"},
  "table": {"columns": [{"name": "a", "type": "char(20)"}, {"name": "b", "type": "char(20)"},
                        {"name": "c", "type": "long"}]},
  "objects": [
    {"type": "text", "name": "a_t", "band": "header", "text": "卡号"},
    {"type": "text", "name": "b_t", "band": "header", "text": "姓名"},
    {"type": "text", "name": "c_t", "band": "header", "text": "积分"},
    {"type": "column", "name": "a", "band": "detail", "x": "9", "width": "280"},
    {"type": "column", "name": "b", "band": "detail", "x": "300", "width": "290"},
    {"type": "column", "name": "c", "band": "detail", "x": "600", "width": "200"},
    {"type": "compute", "name": "asd", "band": "detail", "x": "900", "width": "100", "expression": "1"},
    {"type": "compute", "name": "total", "band": "summary", "x": "600", "width": "200", "expression": "sum(c for all)"}
  ]
})json";

// A free-form card: headings and values placed freely, one hidden.
const char* kForm = R"json({
  "name": "d_tool_form",
  "datawindow": {"processing": "0", "units": "0", "header.height": "0", "detail.height": "300"},
  "table": {"columns": [{"name": "a", "type": "char(20)"}, {"name": "b", "type": "char(20)"}]},
  "objects": [
    {"type": "text", "name": "b_t", "band": "detail", "text": "姓名", "x": "20", "y": "150", "width": "200", "height": "60"},
    {"type": "text", "name": "a_t", "band": "detail", "text": "卡号", "x": "20", "y": "20", "width": "200", "height": "60"},
    {"type": "column", "name": "b", "band": "detail", "x": "240", "y": "150", "width": "400", "height": "60"},
    {"type": "column", "name": "a", "band": "detail", "x": "240", "y": "20", "width": "400", "height": "60",
     "visible": "0"}
  ]
})json";

// No printer installed, none to choose.
class NoPrinters : public rt::dw::PrintSystem {
public:
    QStringList printers() override { return {}; }
    QString defaultPrinter() override { return {}; }
    QString driver(const QString&) override { return {}; }
    QString port(const QString&) override { return {}; }
    bool setDefaultPrinter(const QString&, QString*) override { return false; }
    QPageSize defaultPaper(const QString&) override { return {}; }
    bool setDefaultPaper(const QString&, const QPageSize&, QString*) override { return false; }
};

bool havePdfToText()
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-v")});
    return p.waitForFinished(10000) && p.exitCode() == 0;
}

class PrintTool : public testing_support::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        printing::registerPrinting(rt::classes());
        shell::registerShell(rt::classes());
    }
    void TearDown() override
    {
        if (tool) tool->closeWindow();
        rt::dw::setPrintSystem(nullptr);
        AppTest::TearDown();
    }

    // What a report window passes, with its own second line.
    kit::str_printtool record(const QString& title, const QString& subtitle)
    {
        kit::str_printtool p = kit::reportPrintTool(&report, title);
        p.subtitle = subtitle;
        return p;
    }

    void makeReport(const char* syntax, int rows)
    {
        ASSERT_EQ(report.Create(QString::fromUtf8(syntax)), 1);
        for (int i = 1; i <= rows; ++i) {
            const long r = report.InsertRow(0);
            report.SetItem(r, QStringLiteral("a"), QStringLiteral("M%1").arg(i, 4, 10, QLatin1Char('0')));
            report.SetItem(r, QStringLiteral("b"), QStringLiteral("会员%1").arg(i));
            if (report.columnNumber(QStringLiteral("c"))) report.SetItem(r, QStringLiteral("c"), i);
        }
    }

    printing::w_printtool* open(kit::str_printtool p)
    {
        p.dw_report = &report;
        EXPECT_TRUE(kit::openPrintTool(p));
        tool = qobject_cast<printing::w_printtool*>(rt::findWindow(QStringLiteral("w_printtool")));
        return tool;
    }
    printing::w_printtool* openGrid(const QString& title = QStringLiteral("会员生日查询"),
                                    const QString& footer = QStringLiteral("todaypage"), int rows = 5)
    {
        makeReport(kGrid, rows);
        kit::str_printtool p = record(title, QStringLiteral("二〇二六年度"));
        p.footer = footer;
        return open(p);
    }

    // The list as rows of "name mark flag".
    QStringList list() const
    {
        QStringList out;
        for (long i = 1; i <= tool->dw_1->RowCount(); ++i)
            out << tool->dw_1->GetItemString(i, QStringLiteral("cdataname")) + QLatin1Char(' ')
                    + tool->dw_1->GetItemString(i, QStringLiteral("bz")) + QLatin1Char(' ')
                    + QString::number(tool->dw_1->GetItemNumber(i, QStringLiteral("iselected")));
        return out;
    }
    long rowOf(const QString& name) const
    {
        return tool->dw_1->Find(QStringLiteral("cdataname = '%1'").arg(name), 1, tool->dw_1->RowCount());
    }
    QString copy(const QString& what) const { return tool->dw_2->Describe(what); }

    // The pages of the layout as pdftotext reads them.
    QStringList printedPages()
    {
        QString error;
        EXPECT_EQ(rt::dw::printToPdf(*tool->dw_3, path(QStringLiteral("layout.pdf")), true, &error), 1)
            << error.toStdString();
        QProcess p;
        p.start(QStringLiteral("pdftotext"),
                {QStringLiteral("-layout"), path(QStringLiteral("layout.pdf")), QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(30000) && p.exitCode() == 0);
        QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
        return pages;
    }

    rt::DataWindow report;
    QPointer<printing::w_printtool> tool;
};

const QString kChosen = QStringLiteral("√");

} // namespace

TEST_F(PrintTool, OpensWithTheReportColumnsLeftToRightAndNormalisedOptions)
{
    makeReport(kGrid, 3);
    const QString before = report.Describe(QStringLiteral("DataWindow.Syntax"));
    kit::str_printtool p = record(QStringLiteral("会员生日查询"), QStringLiteral("x"));
    p.title_underline = 5;
    p.subtitle_underline = -1;
    p.footer_underline = 1;
    p.footer_align = 4;
    ASSERT_TRUE(open(p));

    // Detail columns only, "asd" and summary fields left out, in the grid's order.
    EXPECT_EQ(list(), (QStringList{"a √ 1", "b √ 1", "c √ 1"}));
    EXPECT_EQ(tool->dw_1->GetItemString(rowOf("b"), QStringLiteral("cdisplayname")), "姓名");
    EXPECT_EQ(tool->dw_1->GetItemString(rowOf("b"), QStringLiteral("width_x")), "290");
    EXPECT_EQ(tool->dw_1->GetItemNumber(rowOf("b"), QStringLiteral("t_x")), 300);
    EXPECT_EQ(tool->ii_title_underline, 0);
    EXPECT_EQ(tool->ii_subtitle_underline, 0);
    EXPECT_EQ(tool->ii_footer_underline, 1);
    EXPECT_EQ(tool->ii_footer_align, 1);
    EXPECT_TRUE(tool->dw_3->isHidden());
    EXPECT_EQ(tool->ii_layout_built, 0);
    EXPECT_EQ(tool->cb_9->text(), "增加序号");
    EXPECT_EQ(copy(QStringLiteral("rusk_getrow.type")), "!");
    // The copy shows the caller's rows; the caller's layout stays its own.
    EXPECT_EQ(tool->dw_2->RowCount(), 3);
    press(tool, QStringLiteral("cb_4"));
    tool->dw_1_clicked(rowOf("a"), QStringLiteral("bz"));
    EXPECT_EQ(report.Describe(QStringLiteral("DataWindow.Syntax")), before);
    // A typed mark is refused: the list takes no input.
    EXPECT_EQ(tool->dw_1->Describe(QStringLiteral("bz.protect")), "1");
}

TEST_F(PrintTool, FooterAlignmentAndTheWindowOnTheScreen)
{
    for (int align : {0, 2, 4}) {
        SCOPED_TRACE(align);
        makeReport(kGrid, 1);
        kit::str_printtool p = record(QStringLiteral("t"), QStringLiteral("s"));
        p.footer_align = align;
        ASSERT_TRUE(open(p));
        EXPECT_EQ(tool->ii_footer_align, align == 2 ? 2 : 1);
        // Centred, never off the screen's top-left edge.
        const QRect outer = rt::outerUnitsGeometry(tool);
        EXPECT_GE(outer.x(), 0);
        EXPECT_GE(outer.y(), 0);
        tool->closeWindow();
    }
}

TEST_F(PrintTool, ColumnChoiceAppliedAndUndone)
{
    ASSERT_TRUE(openGrid());
    // Each column's place, width and visibility in the copy, its heading's
    // and the total's.
    auto places = [this] {
        QStringList out;
        for (const char* n : {"a", "b", "c"})
            out << copy(QStringLiteral("%1.x %1.width %1.visible %1_t.x %1_t.width %1_t.visible").arg(QLatin1String(n)))
                       .replace(QLatin1Char('\n'), QLatin1Char('/'));
        out << copy(QStringLiteral("total.x total.visible")).replace(QLatin1Char('\n'), QLatin1Char('/'));
        return out.join(QLatin1Char(' '));
    };
    const QString before = places();
    EXPECT_EQ(before, "9/280/1/9/280/1 300/290/1/300/290/1 600/200/1/600/200/1 600/1");

    // The operator clicks the mark in the list: b is taken off the copy, and
    // c and its total close up into its room, to where b stood.
    testing_support::clickItem(*tool->dw_1, rowOf("b"), QStringLiteral("bz"));
    EXPECT_EQ(list(), (QStringList{"a √ 1", "b    0", "c √ 1"}));
    EXPECT_EQ(testing_support::cell(*tool->dw_1, rowOf("a"), QStringLiteral("bz")), kChosen);
    EXPECT_EQ(places(), "9/280/1/9/280/1 300/290/0/300/290/0 300/200/1/300/200/1 300/1");
    EXPECT_EQ(testing_support::shownColumns(*tool->dw_2), (QStringList{"a", "c", "asd"}));
    // The unchosen column is not in the layout.
    press(tool, QStringLiteral("cb_4"));
    EXPECT_EQ(tool->dw_3->Describe(QStringLiteral("b.visible")), "0");
    EXPECT_EQ(tool->dw_3->Describe(QStringLiteral("c.x")), "300");

    tool->dw_1_clicked(rowOf("b"), QStringLiteral("bz"));
    EXPECT_EQ(places(), before);

    // The first column off: the others and the total move left by its room;
    // the last off: nothing moves, and its total goes with it.
    tool->dw_1_clicked(rowOf("a"), QStringLiteral("bz"));
    EXPECT_EQ(places(), "9/280/0/9/280/0 9/290/1/9/290/1 309/200/1/309/200/1 309/1");
    tool->dw_1_clicked(rowOf("a"), QStringLiteral("bz"));
    tool->dw_1_clicked(rowOf("c"), QStringLiteral("bz"));
    EXPECT_EQ(places(), "9/280/1/9/280/1 300/290/1/300/290/1 600/200/0/600/200/0 600/0");
    tool->dw_1_clicked(rowOf("c"), QStringLiteral("bz"));
    EXPECT_EQ(places(), before);

    // A click on the name, none, all, invert twice, and columns taken off
    // and given back in other orders: each applied to the copy, and all
    // chosen again, every column is back in its place.
    testing_support::clickItem(*tool->dw_1, rowOf("a"), QStringLiteral("cdisplayname"));
    EXPECT_EQ(list(), (QStringList{"a √ 1", "b √ 1", "c √ 1"}));
    press(tool, QStringLiteral("cb_2"));
    EXPECT_EQ(list(), (QStringList{"a    0", "b    0", "c    0"}));
    EXPECT_EQ(copy(QStringLiteral("a.visible")), "0");
    EXPECT_EQ(testing_support::shownColumns(*tool->dw_2), QStringList{QStringLiteral("asd")});
    tool->dw_1_clicked(rowOf("c"), QStringLiteral("bz"));
    EXPECT_EQ(copy(QStringLiteral("c.x")), "9");
    press(tool, QStringLiteral("cb_3"));
    EXPECT_EQ(list(), (QStringList{"a √ 1", "b √ 1", "c    0"}));
    press(tool, QStringLiteral("cb_3"));
    EXPECT_EQ(list(), (QStringList{"a    0", "b    0", "c √ 1"}));
    tool->dw_1_clicked(rowOf("b"), QStringLiteral("bz"));
    EXPECT_EQ(copy(QStringLiteral("b.x c.x")).replace(QLatin1Char('\n'), QLatin1Char('/')), "9/309");
    press(tool, QStringLiteral("cb_1"));
    EXPECT_EQ(list(), (QStringList{"a √ 1", "b √ 1", "c √ 1"}));
    EXPECT_EQ(places(), before);
    // A click below the rows changes nothing.
    testing_support::clickBelowRows(*tool->dw_1);
    EXPECT_EQ(list(), (QStringList{"a √ 1", "b √ 1", "c √ 1"}));
}

// A column the report itself hides is listed unticked and takes no room:
// the columns after it stand closed up until it is ticked.
TEST_F(PrintTool, AColumnTheReportHidesTakesNoRoomUntilTicked)
{
    const QString hidden = QString::fromUtf8(kGrid).replace(
        QStringLiteral(R"("name": "b", "band": "detail", "x": "300", "width": "290")"),
        QStringLiteral(R"("name": "b", "band": "detail", "x": "300", "width": "290", "visible": "0")"));
    ASSERT_NE(hidden, QString::fromUtf8(kGrid));
    makeReport(hidden.toUtf8().constData(), 3);
    ASSERT_TRUE(open(record(QStringLiteral("t"), QStringLiteral("s"))));
    EXPECT_EQ(list(), (QStringList{"a √ 1", "b    0", "c √ 1"}));
    EXPECT_EQ(copy(QStringLiteral("c.x total.x")).replace(QLatin1Char('\n'), QLatin1Char('/')), "300/300");
    tool->dw_1_clicked(rowOf("b"), QStringLiteral("bz"));
    EXPECT_EQ(copy(QStringLiteral("b.visible b_t.visible c.x total.x")).replace(QLatin1Char('\n'), QLatin1Char('/')),
              "1/1/600/600");
    EXPECT_EQ(testing_support::shownColumns(*tool->dw_2), (QStringList{"a", "b", "c", "asd"}));
}

// A form keeps its fields where they stand: one unticked is left out in
// its place, with its heading, and comes back there.
TEST_F(PrintTool, AFormsUntickedFieldIsLeftOutInItsPlace)
{
    makeReport(kForm, 1);
    ASSERT_TRUE(open(record(QStringLiteral("t"), QStringLiteral("s"))));
    // The hidden field's heading follows it, as every heading follows its field.
    EXPECT_EQ(list(), (QStringList{"a    0", "b √ 1"}));
    const auto fields = [this] {
        return copy(QStringLiteral("a.x a.y a.visible a_t.visible b.x b.y b.visible b_t.visible"))
            .replace(QLatin1Char('\n'), QLatin1Char('/'));
    };
    EXPECT_EQ(fields(), "240/20/0/0/240/150/1/1");
    tool->dw_1_clicked(rowOf("b"), QStringLiteral("bz"));
    EXPECT_EQ(fields(), "240/20/0/0/240/150/0/0");
    tool->dw_1_clicked(rowOf("a"), QStringLiteral("bz"));
    tool->dw_1_clicked(rowOf("b"), QStringLiteral("bz"));
    EXPECT_EQ(fields(), "240/20/1/1/240/150/1/1");
}

TEST_F(PrintTool, RowNumbersAddedAndRemovedTwiceLeaveTheSameLayout)
{
    ASSERT_TRUE(openGrid());
    const QString before = copy(QStringLiteral("DataWindow.Syntax"));
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        press(tool, QStringLiteral("cb_9"));
        EXPECT_EQ(tool->cb_9->text(), "撤消序号");
        EXPECT_EQ(copy(QStringLiteral("rusk_getrow.expression")), "getrow()");
        EXPECT_EQ(copy(QStringLiteral("rusk_getrow.width")), "343");
        EXPECT_EQ(copy(QStringLiteral("rusk_getrow_t.text")), "序号");
        EXPECT_EQ(copy(QStringLiteral("a.x")), "361");
        EXPECT_EQ(copy(QStringLiteral("b_t.x")), "652");
        EXPECT_EQ(copy(QStringLiteral("total.x")), "952"); // with its column
        EXPECT_EQ(copy(QStringLiteral("asd.x")), "900");
        press(tool, QStringLiteral("cb_9"));
        EXPECT_EQ(tool->cb_9->text(), "增加序号");
        EXPECT_EQ(copy(QStringLiteral("DataWindow.Syntax")), before);
    }
}

// A total prints under its column, with and without the row numbers in
// front of the columns.
TEST_F(PrintTool, TotalsStayUnderTheirColumnsWithAndWithoutRowNumbers)
{
    ASSERT_TRUE(openGrid());
    for (const char* caption : {"增加序号", "撤消序号", "增加序号"}) {
        SCOPED_TRACE(caption);
        EXPECT_EQ(tool->cb_9->text(), QString::fromUtf8(caption));
        press(tool, QStringLiteral("cb_4"));
        rt::dw::PageRenderer renderer(*tool->dw_3);
        auto placeOf = [&](rt::dw::BandSlice::Kind kind, long row, const QString& text) {
            rt::dw::BandSlice band;
            band.kind = kind;
            band.row = row;
            for (const auto& t : renderer.texts(band, 1))
                if (t.text == text) return t;
            ADD_FAILURE() << text.toStdString();
            return rt::dw::PageRenderer::Text{};
        };
        const auto value = placeOf(rt::dw::BandSlice::Detail, 5, QStringLiteral("5"));
        const auto total = placeOf(rt::dw::BandSlice::Summary, 5, QStringLiteral("15"));
        EXPECT_GE(total.rect.left(), value.rect.left() - 0.01);
        EXPECT_LE(total.rect.right(), value.rect.right() + 0.01);
        // The total has no alignment of its own: it takes its column's (numbers on the right).
        EXPECT_EQ(value.align, Qt::AlignRight);
        EXPECT_EQ(total.align, value.align);
        press(tool, QStringLiteral("cb_9"));
    }
}

TEST_F(PrintTool, RowNumbersAskedForAtOpenAreListed)
{
    makeReport(kGrid, 2);
    kit::str_printtool p = record(QStringLiteral("t"), QStringLiteral("s"));
    p.row_number = true;
    p.row_number_width = 50;
    ASSERT_TRUE(open(p));
    EXPECT_EQ(list(), (QStringList{"rusk_getrow √ 1", "a √ 1", "b √ 1", "c √ 1"}));
    EXPECT_EQ(tool->dw_1->GetItemString(rowOf("rusk_getrow"), QStringLiteral("cdisplayname")), "序号");
    EXPECT_EQ(copy(QStringLiteral("a.x")), "68");
    // The first click takes them away and gives the columns their places back.
    press(tool, QStringLiteral("cb_9"));
    EXPECT_EQ(copy(QStringLiteral("rusk_getrow.type")), "!");
    EXPECT_EQ(copy(QStringLiteral("a.x")), "9");
}

TEST_F(PrintTool, TitleWithQuotesAndChinesePrintsAsTyped)
{
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString title = QStringLiteral("\"生日\"查询'x'");
    ASSERT_TRUE(openGrid(title, QStringLiteral("共\"3\"人 (备注)")));
    press(tool, QStringLiteral("cb_4"));
    const QStringList pages = printedPages();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(title)) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("二〇二六年度"))) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("共\"3\"人 (备注)"))) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("会员5")));
}

TEST_F(PrintTool, FooterForms)
{
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // The day of the one clock, the database's.
    rt::serverClock() = [] { return QDateTime(QDate(2031, 7, 9), QTime(23, 58)); };
    const auto resetClock = qScopeGuard([] { rt::serverClock() = nullptr; });
    const QString date = QStringLiteral("制表日期：2031年07月09日");
    const QString pageText = QStringLiteral("第 2 页 共 2页");
    struct Case {
        const char* footer;
        bool date, pages;
    };
    for (const Case& c :
         {Case{"today", true, false}, Case{"Page", false, true}, Case{"TODAYPAGE", true, true}, Case{"", false, false}}) {
        SCOPED_TRACE(c.footer);
        ASSERT_TRUE(openGrid(QStringLiteral("报表"), QString::fromUtf8(c.footer), 60));
        press(tool, QStringLiteral("cb_4"));
        const QStringList pages = printedPages();
        ASSERT_EQ(pages.size(), 2);
        // Printed once, below the last row.
        EXPECT_FALSE(pages[0].contains(QStringLiteral("制表日期")));
        EXPECT_EQ(pages[1].contains(date), c.date) << pages[1].toStdString();
        EXPECT_EQ(pages[1].contains(pageText), c.pages) << pages[1].toStdString();
        if (QString::fromUtf8(c.footer) == QLatin1String("TODAYPAGE")) {
            EXPECT_EQ(tool->ii_footer_align, 1);
        }
        tool->closeWindow();
        report.Reset();
    }
}

TEST_F(PrintTool, SubtitleTodayIsALiveDate)
{
    makeReport(kGrid, 1);
    ASSERT_TRUE(open(record(QString(), QStringLiteral("Today"))));
    press(tool, QStringLiteral("cb_4"));
    EXPECT_EQ(tool->dw_3->Describe(QStringLiteral("gs_date.expression")), "today()");
    EXPECT_EQ(tool->dw_3->Describe(QStringLiteral("gs_date.y")), "150");
    // Only the second line: the header rises by 128.
    EXPECT_EQ(tool->dw_3->Describe(QStringLiteral("DataWindow.Header.Height")), "200");
    EXPECT_EQ(tool->dw_3->Describe(QStringLiteral("a_t.y")), "132");
}

TEST_F(PrintTool, KnownGridGivesTheExpectedPages)
{
    // 43 rows a page; the summary (0 + 200 for the footer) follows the last row
    // and takes a page of its own when it does not fit under it.
    struct Case {
        int rows, pages;
    };
    for (const Case& c : {Case{1, 1}, Case{41, 1}, Case{42, 2}, Case{84, 2}, Case{85, 3}, Case{100, 3}}) {
        SCOPED_TRACE(c.rows);
        ASSERT_TRUE(openGrid(QStringLiteral("报表"), QStringLiteral("page"), c.rows));
        press(tool, QStringLiteral("cb_4"));
        EXPECT_EQ(tool->dw_3->Describe(QStringLiteral("Evaluate('pagecount()', 1)")), QString::number(c.pages));
        tool->closeWindow();
        report.Reset();
    }
}

TEST_F(PrintTool, LineOptionsAndRebuilds)
{
    ASSERT_TRUE(openGrid(QString(), QString()));
    auto lines = [this](const QString& band, const QString& pen) {
        int n = 0;
        for (const QString& name : tool->dw_3->Describe(QStringLiteral("DataWindow.Objects")).split(QLatin1Char('\t')))
            if (tool->dw_3->Describe(name + QStringLiteral(".type")) == QLatin1String("line")
                && tool->dw_3->Describe(name + QStringLiteral(".band")) == band
                && tool->dw_3->Describe(name + QStringLiteral(".pen.width")) == pen)
                ++n;
        return n;
    };
    press(tool, QStringLiteral("cb_4"));
    EXPECT_EQ(tool->ii_layout_built, 1);
    EXPECT_FALSE(tool->dw_3->isHidden());
    // Four column lines ("asd" prints too) plus the two row lines; the frame;
    // the header raised by 128 for the second line alone.
    EXPECT_EQ(lines("detail", "5"), 6);
    EXPECT_EQ(lines("detail", "9"), 2);
    EXPECT_EQ(lines("summary", "9"), 1);
    EXPECT_EQ(tool->dw_3->Describe(QStringLiteral("DataWindow.Header.Height")), "200");
    EXPECT_EQ(tool->dw_3->Describe(QStringLiteral("DataWindow.Summary.Height")), "200");
    const QString once = tool->dw_3->Describe(QStringLiteral("DataWindow.Syntax"));
    press(tool, QStringLiteral("cb_4"));
    EXPECT_EQ(tool->dw_3->Describe(QStringLiteral("DataWindow.Syntax")), once);

    tool->cbx_2->click();
    EXPECT_EQ(lines("detail", "5"), 4);
    tool->cbx_3->click();
    EXPECT_EQ(lines("detail", "5"), 0);
    EXPECT_EQ(lines("detail", "9"), 2);
    tool->cbx_4->click();
    EXPECT_EQ(lines("detail", "9"), 0);
    EXPECT_EQ(lines("summary", "9"), 0);
    for (QCheckBox* box : {tool->cbx_2, tool->cbx_3, tool->cbx_4}) box->click();
    EXPECT_EQ(tool->dw_3->Describe(QStringLiteral("DataWindow.Syntax")), once);

    // The footer-band style: rules above each band's bottom, the closing line in the footer.
    press(tool, QStringLiteral("cb_8"));
    EXPECT_EQ(tool->dw_3->Describe(QStringLiteral("DataWindow.Footer.Height")), "200");
    EXPECT_EQ(tool->dw_3->Describe(QStringLiteral("DataWindow.Summary.Height")), "0");
    EXPECT_EQ(lines("footer", "9"), 1);
    EXPECT_EQ(lines("detail", "5"), 5);
}

TEST_F(PrintTool, PrintingWaitsForALayoutAndZoomFollowsIt)
{
    ASSERT_TRUE(openGrid());
    for (const char* button : {"cb_6", "cb_7"}) {
        dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("请先打印预览"));
        press(tool, QString::fromLatin1(button));
    }
    tool->cbx_1->click();
    EXPECT_TRUE(tool->em_1->isEnabled());
    testing_support::type(tool, QStringLiteral("em_1"), QStringLiteral("5"));
    tool->zoomTyped();
    EXPECT_EQ(tool->em_1->text(), "10");
    EXPECT_EQ(tool->dw_2->Describe(QStringLiteral("DataWindow.Zoom")), "10");
    tool->zoomStep(-1);
    EXPECT_EQ(tool->em_1->text(), "10");
    tool->zoomStep(1);
    EXPECT_EQ(tool->em_1->text(), "11");
    EXPECT_EQ(tool->dw_2->Describe(QStringLiteral("DataWindow.Zoom")), "11");

    // From the first layout on the zoom goes to it; the copy keeps its own.
    press(tool, QStringLiteral("cb_4"));
    tool->zoomStep(1);
    EXPECT_EQ(tool->dw_3->Describe(QStringLiteral("DataWindow.Zoom")), "12");
    EXPECT_EQ(tool->dw_2->Describe(QStringLiteral("DataWindow.Zoom")), "11");
    tool->cbx_1->click();
    EXPECT_EQ(tool->dw_3->Describe(QStringLiteral("DataWindow.Zoom")), "100");
    EXPECT_EQ(tool->em_1->text(), "12");
    EXPECT_FALSE(tool->em_1->isEnabled());

    tool->cbx_5->click();
    EXPECT_EQ(tool->dw_2->Describe(QStringLiteral("DataWindow.Print.Preview")), "yes");
    EXPECT_EQ(tool->dw_3->Describe(QStringLiteral("DataWindow.Print.Preview.Rulers")), "yes");

    // Printing goes to the file the layout names.
    tool->dw_3->Modify(QStringLiteral("DataWindow.Print.FileName='") + path(QStringLiteral("out.pdf"))
                       + QStringLiteral("'"));
    dialogs().expectPrintedTo(path(QStringLiteral("out.pdf")));
    press(tool, QStringLiteral("cb_6"));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("out.pdf"))));
}

// A machine without a printer: printing to paper says so in one box, and
// the print settings make a PDF file without a word about printers.
TEST_F(PrintTool, WithoutAPrinterPrintingSaysSoOnceAndAFileStillPrints)
{
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    rt::dw::setPrintSystem(std::make_unique<NoPrinters>());
    rt::dw::setCurrentPrinter(QString());
    ASSERT_TRUE(openGrid(QStringLiteral("会员生日查询"), QStringLiteral("todaypage"), 3));
    press(tool, QStringLiteral("cb_4"));

    dialogs().expectBox(QStringLiteral("提示"),
                        QStringLiteral("打印失败：没有安装打印机。要生成 PDF 文件，请在打印设置中选“打印到文件”。"));
    press(tool, QStringLiteral("cb_6"));
    dialogs().verify();

    const QString file = path(QStringLiteral("report.pdf"));
    bool asked = false;
    testing_support::onResponse([&](rt::Window* w) {
        asked = true;
        press(w, QStringLiteral("cbx_printtofile"));
        testing_support::type(w, QStringLiteral("sle_printtofile"), file);
        dialogs().expectPrintedTo(file);
        press(w, QStringLiteral("cb_3"));
    });
    press(tool, QStringLiteral("cb_7"));
    EXPECT_TRUE(asked);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000) && p.exitCode() == 0);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* shown : {"会员生日查询", "二〇二六年度", "M0001", "会员3"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown;

    // That file was for that print: the next goes to the printer, and says
    // there is none; the file is left as it was.
    const auto bytesOf = [](const QString& name) {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray printed = bytesOf(file);
    dialogs().expectBox(QStringLiteral("提示"),
                        QStringLiteral("打印失败：没有安装打印机。要生成 PDF 文件，请在打印设置中选“打印到文件”。"));
    press(tool, QStringLiteral("cb_6"));
    dialogs().verify();
    EXPECT_EQ(bytesOf(file), printed);

    // A file kept with 确定 is shown in the settings, and prints go there.
    const QString kept = path(QStringLiteral("kept.pdf"));
    const auto printToFile = [](rt::Window* w) {
        return qobject_cast<QCheckBox*>(testing_support::control(w, QStringLiteral("cbx_printtofile")));
    };
    testing_support::onResponse([&](rt::Window* w) {
        EXPECT_FALSE(printToFile(w)->isChecked());
        press(w, QStringLiteral("cbx_printtofile"));
        testing_support::type(w, QStringLiteral("sle_printtofile"), kept);
        press(w, QStringLiteral("cb_1"));
    });
    press(tool, QStringLiteral("cb_7"));
    testing_support::onResponse([&](rt::Window* w) {
        EXPECT_TRUE(printToFile(w)->isChecked());
        EXPECT_EQ(qobject_cast<QLineEdit*>(testing_support::control(w, QStringLiteral("sle_printtofile")))->text(), kept);
        press(w, QStringLiteral("cb_2"));
    });
    press(tool, QStringLiteral("cb_7"));
    const QString shown = QDir::toNativeSeparators(kept);
    dialogs().expectPrintedTo(kept);
    press(tool, QStringLiteral("cb_6"));
    dialogs().verify();
    EXPECT_TRUE(bytesOf(kept).startsWith("%PDF"));
    EXPECT_EQ(bytesOf(file), printed);

    // The file stays set: a print that would replace it asks first, and 否
    // keeps it byte for byte.
    ASSERT_TRUE(rt::writeFileAtomic(kept, "last month"));
    const QString question = QStringLiteral("文件") + shown + QStringLiteral("已经存在，是否要覆盖?");
    dialogs().expectBox(QStringLiteral("打印到文件"), question, 2);
    press(tool, QStringLiteral("cb_6"));
    dialogs().verify();
    EXPECT_EQ(dialogs().shown().back().defaultButton, 2);
    EXPECT_EQ(bytesOf(kept), "last month");
    dialogs().expectBox(QStringLiteral("打印到文件"), question, 1);
    dialogs().expectPrintedTo(kept);
    press(tool, QStringLiteral("cb_6"));
    dialogs().verify();
    EXPECT_TRUE(bytesOf(kept).startsWith("%PDF"));
}

TEST_F(PrintTool, DirectPrintBuildsTheLayoutAtOnce)
{
    makeReport(kGrid, 2);
    kit::str_printtool p = record(QStringLiteral("t"), QStringLiteral("s"));
    p.direct_print = 1;
    ASSERT_TRUE(open(p));
    EXPECT_EQ(tool->ii_layout_built, 1);
    EXPECT_FALSE(tool->dw_3->isHidden());
    EXPECT_TRUE(tool->dw_1->isHidden());
    EXPECT_TRUE(tool->dw_2->isHidden());
    EXPECT_EQ(tool->dw_3->x(), tool->dw_1->x());
    for (QWidget* c :
         std::initializer_list<QWidget*>{tool->cb_1, tool->cb_2, tool->cb_3, tool->cb_4, tool->rb_1, tool->rb_2})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_TRUE(tool->cb_8->isEnabled());
}

TEST_F(PrintTool, FreeFormReportWithSeparateHeadingMarks)
{
    makeReport(kForm, 1);
    kit::str_printtool p = record(QStringLiteral("t"), QStringLiteral("s"));
    p.layout = QStringLiteral("subentry");
    p.row_number = true;
    ASSERT_TRUE(open(p));
    EXPECT_EQ(tool->dw_1->columnCount(), 11);
    // Reading order of the headings; no row numbers for a form.
    EXPECT_EQ(list(), (QStringList{"a    0", "b √ 1"}));
    EXPECT_EQ(tool->dw_1->GetItemString(1, QStringLiteral("bz1")), "  ");
    for (QCheckBox* box : {tool->cbx_2, tool->cbx_3, tool->cbx_4}) {
        EXPECT_TRUE(box->isChecked());
        EXPECT_FALSE(box->isEnabled());
    }
    EXPECT_TRUE(tool->cb_9->isHidden());
    EXPECT_FALSE(tool->gb_1->isHidden());

    // With the heading marks chosen, the buttons act on them alone.
    tool->rb_1->setChecked(true);
    press(tool, QStringLiteral("cb_1"));
    EXPECT_EQ(list(), (QStringList{"a    0", "b √ 1"}));
    EXPECT_EQ(copy(QStringLiteral("a_t.visible")), "1");
    EXPECT_EQ(copy(QStringLiteral("a.visible")), "0");
    // A value shown with its heading hidden.
    tool->dw_1_clicked(2, QStringLiteral("bz1"));
    EXPECT_EQ(copy(QStringLiteral("b_t.visible")), "0");
    EXPECT_EQ(copy(QStringLiteral("b.visible")), "1");
    EXPECT_EQ(copy(QStringLiteral("b.width")), "400");
}

TEST_F(PrintTool, ResizeAndTheResizeService)
{
    ASSERT_TRUE(openGrid());
    EXPECT_EQ(tool->wf_set_resize(true), 0);
    EXPECT_EQ(tool->wf_set_resize(std::nullopt), -1);
    const QRect listRect = tool->dw_1->geometry(), copyRect = tool->dw_2->geometry(), ok = tool->cb_8->geometry();
    const int cb1Y = rt::unitY(tool->cb_1);
    tool->setUnitsSize(rt::pixelsToUnitsX(tool->width()) + 400, rt::pixelsToUnitsY(tool->height()) + 400);
    QCoreApplication::processEvents();
    EXPECT_GT(tool->dw_1->height(), listRect.height());
    EXPECT_EQ(tool->dw_1->width(), listRect.width());
    EXPECT_GT(tool->dw_2->width(), copyRect.width());
    EXPECT_GT(rt::unitY(tool->cb_1), cb1Y);
    EXPECT_EQ(tool->cb_8->geometry(), ok);
    // The split bar touches the list and is as tall as it.
    QWidget* bar = testing_support::control(tool, QStringLiteral("st_spliter"));
    EXPECT_EQ(rt::unitX(bar), rt::unitX(tool->dw_1) + rt::unitWidth(tool->dw_1));
    EXPECT_EQ(rt::unitWidth(bar), 9);
    EXPECT_EQ(tool->wf_set_resize(false), 1);
    EXPECT_EQ(tool->wf_set_resize(false), 0);
    EXPECT_EQ(tool->resizeService(), nullptr);
}

TEST_F(PrintTool, SaveAsWritesTheRowsBeforeAnyLayout)
{
    ASSERT_TRUE(openGrid());
    dialogs().expectSaveFile(path(QStringLiteral("rows.csv")));
    press(tool, QStringLiteral("cb_5"));
    QFile f(path(QStringLiteral("rows.csv")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("会员3"))) << text.toStdString();
    EXPECT_TRUE(tool->dw_3->isHidden());
}

// A typed ending picks its format whatever file type the dialog showed; an
// ending of a format not offered is said, and nothing is written.
TEST_F(PrintTool, SaveAsTakesTheTypedEndingOrSaysItIsNotOffered)
{
    ASSERT_TRUE(openGrid());
    const QString text = QStringLiteral("文本文件 (*.txt)");
    dialogs().expectSaveFile(path(QStringLiteral("nm.xlsx")), text);
    press(tool, QStringLiteral("cb_5"));
    QFile book(path(QStringLiteral("nm.xlsx")));
    ASSERT_TRUE(book.open(QIODevice::ReadOnly));
    EXPECT_EQ(book.read(2), "PK");
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("nm.xlsx.txt"))));

    // The ending of a format not written is said, as every save says it:
    // 取消 writes nothing, 确定 the chosen type under its ending.
    for (const char* name : {"年报.pdf", "月报.DOC"}) {
        SCOPED_TRACE(name);
        const QString file = path(QString::fromUtf8(name));
        const QString base = QFileInfo(file).completeBaseName();
        const QString notice = QStringLiteral("不能保存为 .%1 文件，将保存为 文本文件：").arg(QFileInfo(file).suffix())
            + path(base + QStringLiteral(".txt"));
        dialogs().expectSaveFile(file, text);
        dialogs().expectBox(QStringLiteral("另存为"), notice, 2);
        press(tool, QStringLiteral("cb_5"));
        dialogs().verify();
        EXPECT_TRUE(QDir(QFileInfo(file).absolutePath()).entryList({base + QLatin1Char('*')}).isEmpty());
        dialogs().expectSaveFile(file, text);
        dialogs().expectBox(QStringLiteral("另存为"), notice, 1);
        press(tool, QStringLiteral("cb_5"));
        dialogs().verify();
        EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList({base + QLatin1Char('*')}),
                  QStringList{base + QStringLiteral(".txt")});
    }
    // A name of blanks and dots names no file.
    for (const char* name : {".", " ", ".txt"}) {
        SCOPED_TRACE(name);
        dialogs().expectSaveFile(path(QString::fromUtf8(name)), text);
        dialogs().expectBox(QStringLiteral("另存为"),
                            QStringLiteral("文件名“%1”不能使用：文件名不能只有空格和点，请重新输入。").arg(name));
        press(tool, QStringLiteral("cb_5"));
        dialogs().verify();
    }
    EXPECT_TRUE(QDir(path(QString()))
                    .entryList({QStringLiteral(".*txt"), QStringLiteral(" *")}, QDir::Files | QDir::Hidden)
                    .isEmpty());
}

TEST_F(PrintTool, AFailedSaveAsSaysSo)
{
    ASSERT_TRUE(openGrid());
    const QString file = path(QStringLiteral("no-such-folder/rows.csv"));
    dialogs().expectSaveFile(file);
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("文件 %1 无法保存：文件夹不存在").arg(file));
    press(tool, QStringLiteral("cb_5"));
}

// Thirteen columns on A4 portrait, as the consumption reports are: the
// layout is fitted to the paper and says so; every column and the page
// counter print; record ids and card numbers print as their digits, the
// totals and datetimes whole, money on the right; the PDF is named by the
// title.
TEST_F(PrintTool, AWideReportFitsThePaperAndPrintsEveryColumn)
{
    QString columns, objects;
    for (int i = 1; i <= 13; ++i) {
        const char* type = i == 1 ? "char(20)" : i == 2 ? "char(20)" : i == 3 ? "datetime" : i >= 12 ? "money" : "char(10)";
        columns += QStringLiteral(R"({"name": "c%1", "type": "%2"},)").arg(i).arg(QLatin1String(type));
        const int x = 9 + (i - 1) * 330;
        objects +=
            QStringLiteral(R"({"type": "text", "name": "c%1_t", "band": "header", "x": "%2", "width": "320", "text": "列%1"},
            {"type": "column", "name": "c%1", "band": "detail", "x": "%2", "width": "320"%3},)")
                .arg(i)
                .arg(x)
                .arg(i >= 12 ? QStringLiteral(R"(, "format": "#,##0.00")") : QString());
    }
    objects += QStringLiteral(R"json({"type": "compute", "name": "total", "band": "summary", "x": "3639", "width": "320",
                                  "expression": "sum(c12 for all)", "format": "#,##0.00", "alignment": "1"})json");
    columns.chop(1);
    const QString syntax = QStringLiteral(R"({"name": "d_wide", "datawindow": {"processing": "1", "units": "0",
        "header.height": "72", "detail.height": "80", "summary.height": "80"},
        "table": {"columns": [%1]}, "objects": [%2]})")
                               .arg(columns, objects);
    ASSERT_EQ(report.Create(syntax), 1);
    for (int r = 1; r <= 3; ++r) {
        const long row = report.InsertRow(0);
        report.SetItem(row, QStringLiteral("c1"), QStringLiteral("2405011230450%1").arg(r));
        report.SetItem(row, QStringLiteral("c2"), QStringLiteral("8800000%1").arg(r));
        report.SetItem(row, QStringLiteral("c3"), QDateTime(QDate(2024, 5, r), QTime(12, 30, 45)));
        for (int c = 4; c <= 11; ++c) report.SetItem(row, QStringLiteral("c%1").arg(c), QStringLiteral("v%1").arg(c));
        report.SetItem(row, QStringLiteral("c12"), rt::Money::fromFen(45678912));
        report.SetItem(row, QStringLiteral("c13"), rt::Money::fromFen(150));
    }
    ASSERT_TRUE(open(record(QStringLiteral("会员消费查询"), QString())));
    press(tool, QStringLiteral("cb_4"));
    EXPECT_FALSE(tool->fitNote().isEmpty());
    // The note is seen at the window's opening size: inside it, nothing over it.
    QWidget* note = testing_support::control(tool, QStringLiteral("st_fit"));
    const QRect noteRect(note->mapTo(tool, QPoint(0, 0)), note->size());
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(tool->rect().contains(noteRect))
        << noteRect.x() << "," << noteRect.y() << " " << noteRect.width() << "x" << noteRect.height();
    EXPECT_EQ(tool->childAt(noteRect.center()), note);
    // The title spans the table as it prints (its columns widened), so it
    // stands over the table's centre.
    QString title;
    for (const QString& name : tool->dw_3->Describe(QStringLiteral("DataWindow.Objects")).split(QLatin1Char('\t')))
        if (tool->dw_3->Describe(name + QStringLiteral(".text")).contains(QStringLiteral("会员消费查询"))) title = name;
    ASSERT_FALSE(title.isEmpty());
    const rt::dw::Object* printedTitle = tool->dw_3->pagination()->definition().object(title);
    ASSERT_TRUE(printedTitle);
    const std::vector<double> rules = testing_support::printedRules(*tool->dw_3);
    ASSERT_FALSE(rules.empty());
    EXPECT_EQ(printedTitle->props.getInt(QStringLiteral("x")), 0);
    EXPECT_NEAR(testing_support::printedX(*tool->dw_3, printedTitle->props.getInt(QStringLiteral("width"))), rules.back(),
                0.5);
    // A money column sits on the right of its field.
    rt::dw::PageRenderer renderer(*tool->dw_3);
    rt::dw::BandSlice detail;
    detail.row = 1;
    for (const auto& t : renderer.texts(detail, 1))
        if (t.text == QLatin1String("1.50")) {
            EXPECT_TRUE(t.align & Qt::AlignRight);
        }

    if (!havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QStringList pages = printedPages();
    ASSERT_EQ(pages.size(), 1);
    const QString page = pages[0];
    for (int i = 1; i <= 13; ++i) EXPECT_TRUE(page.contains(QStringLiteral("列%1").arg(i))) << i << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("第 1 页 共 1页"))) << page.toStdString();
    // A record id wider than its column widens it as the turned page allows: whole, never '#'.
    EXPECT_TRUE(page.contains(QStringLiteral("24050112304501"))) << page.toStdString();
    EXPECT_FALSE(page.contains(QChar(0x2026))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("88000001"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("2024-05-01 12:30:45"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("1,370,367.36"))) << page.toStdString();
    EXPECT_FALSE(page.contains(QLatin1Char('#'))) << page.toStdString();
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path(QStringLiteral("layout.pdf"))});
    ASSERT_TRUE(info.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QStringLiteral("会员消费查询")));
}

// A 17-digit card number in a narrow report: on paper its column widens to
// the whole number, as far as the page allows, and it prints whole.
TEST_F(PrintTool, ACardNumberColumnWidensToItsNumberOnPaper)
{
    makeReport(kGrid, 3);
    const QString card = QStringLiteral("12345678901234567");
    report.SetItem(2, QStringLiteral("a"), card);
    ASSERT_TRUE(open(record(QStringLiteral("会员查询"), QString())));
    press(tool, QStringLiteral("cb_4"));
    EXPECT_TRUE(tool->fitNote().isEmpty()); // room enough on the paper as it lies
    const auto def = rt::dw::Definition::fromSyntax(tool->dw_3->Describe(QStringLiteral("DataWindow.Syntax")).toUtf8());
    ASSERT_TRUE(def);
    const rt::dw::ReportUnits units{0};
    const double need = rt::dw::printedTextWidth(def->object(QStringLiteral("a"))->props, card, units);
    rt::dw::PageRenderer renderer(*tool->dw_3);
    rt::dw::BandSlice detail;
    detail.row = 2;
    QRectF number, name;
    for (const auto& t : renderer.texts(detail, 1)) {
        if (t.text == card) number = t.rect;
        if (t.text == QStringLiteral("会员2")) name = t.rect;
    }
    EXPECT_GE(number.width(), need);
    EXPECT_GE(name.left(), number.right()); // the columns after it moved on
    const rt::dw::PageSetup setup = rt::dw::PageSetup::of(*tool->dw_3);
    EXPECT_EQ(setup.landscape, false);

    if (!havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString page = printedPages().value(0);
    EXPECT_TRUE(page.contains(card)) << page.toStdString();
    EXPECT_FALSE(page.contains(QChar(0x2026))) << page.toStdString();
}

// A list as the member list prints it, its columns as narrow as there:
// a name, a cashier, a card number, the 截止日期 and an amount print whole
// in the layout, the texts wrapped in their columns, nothing over anything.
TEST_F(PrintTool, NamesCashiersAndDatesPrintWhole)
{
    ASSERT_EQ(report.Create(QStringLiteral(R"j({"name": "d_member_like", "datawindow": {"processing": "grid",
        "header.height": "72", "detail.height": "76"},
        "table": {"columns": [{"name": "会员卡号", "type": "char(20)"}, {"name": "会员姓名", "type": "char(40)"},
          {"name": "操作员", "type": "char(20)"}, {"name": "截止日期", "type": "char(40)"},
          {"name": "余额", "type": "money"}]},
        "objects": [
          {"type": "text", "name": "会员卡号_t", "band": "header", "text": "会员卡号"},
          {"type": "text", "name": "会员姓名_t", "band": "header", "text": "会员姓名"},
          {"type": "text", "name": "操作员_t", "band": "header", "text": "操作员"},
          {"type": "text", "name": "截止日期_t", "band": "header", "text": "截止日期"},
          {"type": "text", "name": "余额_t", "band": "header", "text": "余额"},
          {"type": "column", "name": "会员卡号", "band": "detail", "x": "9", "width": "300"},
          {"type": "column", "name": "会员姓名", "band": "detail", "x": "320", "width": "300"},
          {"type": "column", "name": "操作员", "band": "detail", "x": "630", "width": "240"},
          {"type": "column", "name": "截止日期", "band": "detail", "x": "880", "width": "250"},
          {"type": "column", "name": "余额", "band": "detail", "x": "1140", "width": "300", "format": "#,##0.00"}]})j")),
              1);
    const QString name = QStringLiteral("欧阳Alexander Hamilton"), cashier = QStringLiteral("前台收银员欧阳娜娜");
    const long row = report.InsertRow(0);
    report.SetItem(row, QStringLiteral("会员卡号"), QStringLiteral("6901234567892"));
    report.SetItem(row, QStringLiteral("会员姓名"), name);
    report.SetItem(row, QStringLiteral("操作员"), cashier);
    report.SetItem(row, QStringLiteral("截止日期"), QStringLiteral("2027-12-31"));
    report.SetItem(row, QStringLiteral("余额"), rt::Money::fromFen(12345678901));
    ASSERT_TRUE(open(record(QStringLiteral("会员资料"), QString())));
    press(tool, QStringLiteral("cb_4"));

    if (!havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QString error;
    ASSERT_EQ(rt::dw::printToPdf(*tool->dw_3, path(QStringLiteral("members.pdf")), true, &error), 1) << error.toStdString();
    const std::vector<testing_support::PdfWord> page = testing_support::pdfWords(path(QStringLiteral("members.pdf")));
    QStringList texts;
    for (const auto& w : page) texts << w.text;
    const QString all = texts.join(QLatin1Char(' '));
    for (const char* whole : {"6901234567892", "2027-12-31", "123,456,789.01"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(whole))) << whole << " in " << all.toStdString();
    // Wrapped in their columns, their lines read as the whole text.
    for (const QString& wrapped : {name, cashier})
        EXPECT_EQ(testing_support::textIn(page, testing_support::printedField(*tool->dw_3, 1, wrapped)),
                  QString(wrapped).remove(QLatin1Char(' ')))
            << all.toStdString();
    EXPECT_FALSE(all.contains(QChar(0x2026))) << all.toStdString();
    EXPECT_FALSE(all.contains(QLatin1Char('#'))) << all.toStdString();
    EXPECT_EQ(testing_support::overlaps(page), std::vector<QString>{});
}

// A report wider than the paper either way leaves a card number no room:
// it prints whole on a smaller page, never cut.
TEST_F(PrintTool, ACardNumberWithoutRoomPrintsWholeOnASmallerPage)
{
    QString columns, objects;
    for (int i = 1; i <= 30; ++i) {
        columns += QStringLiteral(R"j({"name": "c%1", "type": "char(20)"},)j").arg(i);
        objects += QStringLiteral(R"j({"type": "text", "name": "c%1_t", "band": "header", "x": "%2", "width": "320",
            "text": "列%1"}, {"type": "column", "name": "c%1", "band": "detail", "x": "%2", "width": "320"},)j")
                       .arg(i)
                       .arg(9 + (i - 1) * 330);
    }
    columns.chop(1);
    objects.chop(1);
    ASSERT_EQ(report.Create(QStringLiteral(R"j({"name": "d_wider", "datawindow": {"processing": "1", "units": "0",
        "header.height": "72", "detail.height": "80"}, "table": {"columns": [%1]}, "objects": [%2]})j")
                                .arg(columns, objects)),
              1);
    const QString card = QStringLiteral("12345678901234567890123456");
    const long row = report.InsertRow(0);
    report.SetItem(row, QStringLiteral("c1"), card);
    for (int c = 2; c <= 30; ++c) report.SetItem(row, QStringLiteral("c%1").arg(c), QStringLiteral("v"));
    ASSERT_TRUE(open(record(QStringLiteral("会员查询"), QString())));
    press(tool, QStringLiteral("cb_4"));
    EXPECT_FALSE(tool->fitNote().isEmpty());
    EXPECT_EQ(tool->dw_3->Describe(QStringLiteral("c1.width")), "320");
    // On paper the number's column takes the whole number, and the report
    // prints smaller; the rows keep the layout's height.
    const auto pages = tool->dw_3->pagination();
    const rt::dw::Object* c1 = pages->definition().object(QStringLiteral("c1"));
    ASSERT_TRUE(c1);
    const rt::dw::ReportUnits units{0};
    EXPECT_GE(units.toPxX(c1->props.getInt(QStringLiteral("width"))), rt::dw::printedTextWidth(c1->props, card, units));
    EXPECT_EQ(pages->layoutOfRow(row), 0);
    EXPECT_EQ(tool->dw_3->Describe(QStringLiteral("DataWindow.Detail.Height")), "80");

    if (!havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString page = printedPages().value(0);
    EXPECT_FALSE(page.contains(QChar(0x2026))) << page.toStdString();
    EXPECT_TRUE(page.contains(card)) << page.toStdString();
}

// A layout that fits keeps its paper and says nothing.
// Tab reaches the boxes of table lines and preview, in the order they stand,
// and the zoom field once 缩放 is ticked.
TEST_F(PrintTool, TabReachesTheLineAndPreviewBoxesAndTheZoom)
{
    ASSERT_TRUE(openGrid());
    const auto round = [this] {
        QStringList stops = testing_support::tabRound(tool);
        if (!stops.isEmpty()) stops.removeLast(); // where it started
        return (stops + stops).join(QLatin1Char(' '));
    };
    EXPECT_TRUE(round().contains(QStringLiteral("cbx_2 cbx_3 cbx_4 cbx_5 cbx_1 cb_cancel"))) << round().toStdString();
    testing_support::press(tool, QStringLiteral("cbx_1"));
    EXPECT_TRUE(round().contains(QStringLiteral("cbx_2 cbx_3 cbx_4 cbx_5 cbx_1 em_1 cb_cancel"))) << round().toStdString();
}

TEST_F(PrintTool, ANarrowReportKeepsItsPaper)
{
    ASSERT_TRUE(openGrid());
    press(tool, QStringLiteral("cb_4"));
    EXPECT_TRUE(tool->fitNote().isEmpty());
    EXPECT_EQ(tool->dw_3->Describe(QStringLiteral("DataWindow.Print.Orientation")), "0");
}

TEST_F(PrintTool, ASummaryBandKeepsItsHeightInTheFooterBandStyle)
{
    makeReport(kGrid, 3);
    report.Modify(QStringLiteral("DataWindow.Summary.Height=100"));
    ASSERT_TRUE(open(record(QStringLiteral("t"), QStringLiteral("s"))));
    auto summaryLines = [this] {
        QStringList out;
        for (const QString& name : tool->dw_3->Describe(QStringLiteral("DataWindow.Objects")).split(QLatin1Char('\t')))
            if (tool->dw_3->Describe(name + QStringLiteral(".type")) == QLatin1String("line")
                && tool->dw_3->Describe(name + QStringLiteral(".band")) == QLatin1String("summary"))
                out << tool->dw_3->Describe(QStringLiteral("%1.x1 %1.y1 %1.x2 %1.y2 %1.pen.width").arg(name))
                           .replace(QLatin1Char('\n'), QLatin1Char(' '));
        return out;
    };
    press(tool, QStringLiteral("cb_8"));
    EXPECT_EQ(tool->dw_3->Describe(QStringLiteral("DataWindow.Summary.Height")), "100");
    EXPECT_EQ(tool->ii_layout_built, 0);
    // Four column lines ("asd" too), the bottom at 95 and the sides down to the detail height.
    EXPECT_EQ(summaryLines(),
              (QStringList{"289 -2 289 100 5", "590 -2 590 100 5", "800 -2 800 100 5", "1000 -2 1000 100 5",
                           "-2 95 1000 95 9", "1000 -2 1000 80 9", "0 0 0 80 9"}));
    // The grid style adds the footer's room below it, and the counter ends at the right edge.
    press(tool, QStringLiteral("cb_4"));
    EXPECT_EQ(tool->dw_3->Describe(QStringLiteral("DataWindow.Summary.Height")), "300");
    EXPECT_EQ(summaryLines().size(), 8);
}

// The report's notes print under its rows and its totals, above the
// footer, in either layout: whole, on the paper, over nothing else.
TEST_F(PrintTool, TheReportsNotesPrintUnderItsRowsInEitherLayout)
{
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    makeReport(kGrid, 5);
    // A total in a summary band of its own height, as the reports have it.
    report.Modify(QStringLiteral("DataWindow.Summary.Height=76"));
    kit::str_printtool p = record(QStringLiteral("会员生日查询"), QStringLiteral("二〇二六年度"));
    p.notes = QStringLiteral("有 2 条记录的日期无法识别（例如 2026-02-30、25:00:00、now），本报表不包含它们：\n"
                             "会员卡 2 条，没有窗口能改正它们的日期：这些记录保留原文，不计入任何期间。");
    ASSERT_TRUE(open(p));
    for (const char* layout : {"cb_4", "cb_8"}) {
        SCOPED_TRACE(layout);
        press(tool, QString::fromLatin1(layout));
        const QString file = path(QStringLiteral("notes.pdf"));
        QString error;
        ASSERT_EQ(rt::dw::printToPdf(*tool->dw_3, file, true, &error), 1) << error.toStdString();
        const std::vector<testing_support::PdfWord> page = testing_support::pdfWords(file);
        const QRectF notes = testing_support::spelledBy(page, p.notes);
        ASSERT_FALSE(notes.isEmpty());
        for (const testing_support::PdfWord& word : page) {
            if (word.text == QStringLiteral("M0005") || word.text == QStringLiteral("15")) {
                EXPECT_GE(notes.top(), word.box.bottom()) << word.text.toStdString();
            }
            if (word.text.startsWith(QStringLiteral("制表日期"))) {
                EXPECT_GE(word.box.top(), notes.bottom());
            }
        }
        EXPECT_EQ(testing_support::overlaps(page), std::vector<QString>{});
        EXPECT_LE(notes.right(), 3000 * 7 / 32 * 0.75);
        EXPECT_EQ(tool->fitNote(), QString());
    }
}

TEST_F(PrintTool, ASecondReportWhileTheToolIsOpenIsTheOneShown)
{
    ASSERT_TRUE(openGrid(QStringLiteral("会员生日查询"), QStringLiteral("todaypage"), 5));
    QPointer<printing::w_printtool> first = tool;
    rt::DataWindow other;
    ASSERT_EQ(other.Create(QString::fromUtf8(kGrid)), 1);
    other.SetItem(other.InsertRow(0), QStringLiteral("a"), QStringLiteral("X0001"));
    kit::str_printtool p = kit::reportPrintTool(&other, QStringLiteral("会员到期查询"));
    ASSERT_TRUE(kit::openPrintTool(p));
    QCoreApplication::processEvents();
    tool = qobject_cast<printing::w_printtool*>(rt::findWindow(QStringLiteral("w_printtool")));
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->is_title, "会员到期查询");
    EXPECT_EQ(tool->dw_2->RowCount(), 1);
    EXPECT_EQ(tool->dw_2->GetItemString(1, QStringLiteral("a")), "X0001");
    EXPECT_TRUE(first.isNull() || first == tool || first->isClosed());
}

// The rule-below style (页脚线预览) with a name wrapped over lines: the
// name's lines stand above its own row's rule, the next member's card below
// it, and only that row is taller.
TEST_F(PrintTool, AWrappedNameStaysAboveItsRowsRule)
{
    makeReport(kGrid, 6);
    const QString wide = QStringLiteral("容皇甫").repeated(8);
    report.SetItem(3, QStringLiteral("b"), wide);
    ASSERT_TRUE(open(record(QStringLiteral("会员资料"), QString())));
    press(tool, QStringLiteral("cb_8"));
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString file = path(QStringLiteral("rules.pdf"));
    QString error;
    ASSERT_EQ(rt::dw::printToPdf(*tool->dw_3, file, true, &error), 1) << error.toStdString();
    const std::vector<testing_support::PdfWord> words = testing_support::pdfWords(file);
    const auto pages = tool->dw_3->pagination();
    const double s = pages->setup().scale;
    std::map<long, double> rule; // each row's lowest rule across the page, in pt
    std::map<long, double> height;
    for (const rt::dw::BandSlice& b : pages->slices(1)) {
        if (b.kind != rt::dw::BandSlice::Detail) continue;
        height[b.row] = b.height;
        const rt::dw::Definition& def = pages->definition(b.row);
        for (const rt::dw::Object& o : def.objects)
            if (o.type == QLatin1String("line") && o.band == QLatin1String("detail")
                && o.props.getInt(QStringLiteral("y1")) == o.props.getInt(QStringLiteral("y2")))
                rule[b.row] = std::max(rule[b.row],
                                       (b.y + pages->setup().units.toPxY(o.props.getInt(QStringLiteral("y1"))) * s) * 0.75);
    }
    ASSERT_EQ(rule.size(), 6u);
    EXPECT_GT(height[3], height[2]);
    for (long r : {1L, 2L, 4L, 5L, 6L}) EXPECT_EQ(height[r], height[1]) << r;
    const QRectF field = testing_support::printedField(*tool->dw_3, 3, wide);
    EXPECT_EQ(testing_support::textIn(words, field), wide);
    const QRectF pt(field.topLeft() * 0.75, field.size() * 0.75);
    for (const auto& w : words) {
        if (pt.contains(w.box.center())) {
            EXPECT_LT(w.box.bottom(), rule[3]) << w.text.toStdString();
            EXPECT_GT(w.box.top(), rule[2]) << w.text.toStdString();
        }
        if (w.text == QLatin1String("M0004")) {
            EXPECT_GT(w.box.top(), rule[3]);
        }
    }
    EXPECT_EQ(testing_support::overlaps(words), std::vector<QString>{});
}

// A name wrapped in its column, in either style: the row is as tall as the
// lines it prints, with no room for one more.
TEST_F(PrintTool, AWrappedRowIsAsTallAsItsLines)
{
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString names[] = {QStringLiteral("容皇甫").repeated(11) + QStringLiteral("欧"),
                             QStringLiteral("Alexander Hamilton 欧阳娜娜 Washington")};
    for (const char* style : {"cb_4", "cb_8"})
        for (const QString& name : names) {
            SCOPED_TRACE(std::string(style) + " " + name.toStdString());
            makeReport(kGrid, 3);
            report.SetItem(2, QStringLiteral("b"), name);
            ASSERT_TRUE(open(record(QStringLiteral("会员资料"), QString())));
            press(tool, QString::fromLatin1(style));
            const QString file = path(QStringLiteral("wrapped.pdf"));
            QString error;
            ASSERT_EQ(rt::dw::printToPdf(*tool->dw_3, file, true, &error), 1) << error.toStdString();
            const QRectF field = testing_support::printedField(*tool->dw_3, 2, name);
            const QRectF pt(field.topLeft() * 0.75, field.size() * 0.75);
            std::set<double> tops;
            for (const auto& w : testing_support::pdfWords(file))
                if (pt.contains(w.box.center())) tops.insert(std::round(w.box.top() * 4) / 4);
            ASSERT_GE(tops.size(), 3u);
            const double lines = double(tops.size());
            const double advance = (*tops.rbegin() - *tops.begin()) / (lines - 1);
            double row = 0;
            for (const rt::dw::BandSlice& b : tool->dw_3->pagination()->slices(1))
                if (b.kind == rt::dw::BandSlice::Detail && b.row == 2) row = b.height * 0.75;
            EXPECT_GE(row, lines * advance);
            EXPECT_LT(row, (lines + 1) * advance);
            tool->closeWindow();
            report.Reset();
        }
}

// An amount on the right of its column keeps as much room from the column's
// rule as a name on the left keeps from its own, at 100 % and printed smaller.
TEST_F(PrintTool, RightAlignedValuesKeepTheirGapFromTheRule)
{
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    makeReport(kGrid, 3);
    report.SetItem(2, QStringLiteral("c"), 4250);
    ASSERT_TRUE(open(record(QStringLiteral("会员资料"), QString())));
    press(tool, QStringLiteral("cb_4"));
    for (const int scale : {100, 60}) {
        SCOPED_TRACE(scale);
        tool->dw_3->Modify(QStringLiteral("DataWindow.Print.Scale=%1").arg(scale));
        const QString file = path(QStringLiteral("gaps.pdf"));
        QString error;
        ASSERT_EQ(rt::dw::printToPdf(*tool->dw_3, file, true, &error), 1) << error.toStdString();
        // Each value between the rules on either side of it.
        const std::vector<double> rules = testing_support::printedRules(*tool->dw_3);
        double left = -1, right = -1;
        for (const auto& w : testing_support::pdfWords(file)) {
            if (w.text == QStringLiteral("会员2")) {
                const auto rule = std::upper_bound(rules.begin(), rules.end(), w.box.center().x());
                ASSERT_NE(rule, rules.begin());
                left = w.box.left() - *std::prev(rule);
            }
            if (w.text == QLatin1String("4250")) {
                const auto rule = std::lower_bound(rules.begin(), rules.end(), w.box.center().x());
                ASSERT_NE(rule, rules.end());
                right = *rule - w.box.right();
            }
        }
        ASSERT_GT(left, 0);
        EXPECT_NEAR(right, left, 0.3 * scale / 100.0) << "left " << left;
    }
}

// The preview and the paper are one drawing: the title's underline lies
// under the title in both, at the preview's zoom and at the report's own
// print zoom, and nowhere else (a preview once drew it rows lower).
TEST_F(PrintTool, TheTitlesUnderlineLiesUnderItInThePreviewAsOnPaper)
{
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    makeReport(kGrid, 5);
    kit::str_printtool p = record(QStringLiteral("会员生日查询"), QStringLiteral("二〇二六年度"));
    p.title_underline = 1;
    ASSERT_TRUE(open(p));
    // No rules of the table: the underline is the only long line there is.
    for (QCheckBox* noLines : {tool->cbx_2, tool->cbx_3, tool->cbx_4}) noLines->setChecked(true);
    press(tool, QStringLiteral("cb_4"));
    // Where a long dark line runs across [left, right): the middle row of
    // each band of such rows.
    const auto lines = [](const QImage& img, double left, double right) {
        std::vector<double> out;
        int from = -1;
        for (int y = 0; y <= img.height(); ++y) {
            int run = 0, longest = 0;
            for (int x = std::max(0, int(left)); y < img.height() && x < std::min(img.width(), int(right)); ++x) {
                run = qGray(img.pixel(x, y)) < 160 ? run + 1 : 0;
                longest = std::max(longest, run);
            }
            const bool ruled = longest >= 0.8 * (right - left);
            if (ruled && from < 0) from = y;
            if (!ruled && from >= 0) {
                out.push_back((from + y - 1) / 2.0);
                from = -1;
            }
        }
        return out;
    };
    const struct {
        int printZoom;      // the layout's zoom, as the tool's 缩放 sets it
        double previewZoom; // the preview's
    } cases[] = {{100, 1.0}, {200, 1.0}, {100, 2.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.printZoom << "% printed, " << c.previewZoom * 100 << "% previewed");
        tool->dw_3->Modify(QStringLiteral("DataWindow.Zoom=%1").arg(c.printZoom));
        QCoreApplication::processEvents();
        rt::dw::PrintPreview* preview = tool->dw_3->printPreview();
        ASSERT_TRUE(preview);
        const QImage shown = preview->pageImage(1, c.previewZoom);
        const QString pdf = path(QStringLiteral("underline.pdf"));
        QString error;
        ASSERT_EQ(rt::dw::printToPdf(*tool->dw_3, pdf, true, &error), 1) << error.toStdString();
        QProcess raster;
        raster.start(QStringLiteral("pdftoppm"),
                     {QStringLiteral("-r"), QString::number(96 * c.previewZoom), QStringLiteral("-png"),
                      QStringLiteral("-singlefile"), pdf, path(QStringLiteral("paper"))});
        if (!raster.waitForFinished(30000) || raster.exitCode() != 0) GTEST_SKIP() << "pdftoppm cannot be run";
        const QImage paper(path(QStringLiteral("paper.png")));
        ASSERT_FALSE(paper.isNull());
        QRectF title;
        for (const testing_support::PdfWord& w : testing_support::pdfWords(pdf))
            if (w.text == QStringLiteral("会员生日查询")) title = w.box;
        ASSERT_FALSE(title.isEmpty());
        const double px = 96 * c.previewZoom / 72; // pixels a point
        const std::vector<double> onScreen = lines(shown, title.left() * px, title.right() * px);
        const std::vector<double> onPaper = lines(paper, title.left() * px, title.right() * px);
        ASSERT_EQ(onPaper.size(), 1u);
        EXPECT_GT(onPaper[0], title.center().y() * px);
        EXPECT_LT(onPaper[0], (title.bottom() + title.height() / 2) * px);
        ASSERT_EQ(onScreen.size(), 1u);
        EXPECT_NEAR(onScreen[0], onPaper[0], 1.5 * c.previewZoom);
    }
}
