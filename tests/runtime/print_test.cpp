#include "runtime/dw/datastore.h"
#include "runtime/dw/datawindow.h"
#include "runtime/dw/def.h"
#include "runtime/dw/print.h"
#include "runtime/dw/printjob.h"
#include "runtime/dw/printpreview.h"
#include "runtime/dw/render.h"
#include "runtime/profile.h"
#include "runtime/progress.h"
#include "support/pdf_words.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

using testing_support::AppTest;

namespace {

// Pixels as units and an 800 x 1000 paper with 50 above and below: the
// body between header and footer holds 700, ten detail rows of 70.
const char* kReport = R"json({
  "name": "d_print_report",
  "datawindow": {"processing": "0", "units": "1",
                 "print.paper.size": "256", "print.paper.width": "800", "print.paper.height": "1000",
                 "print.margin.left": "40", "print.margin.right": "40",
                 "print.margin.top": "50", "print.margin.bottom": "50",
                 "header.height": "100", "detail.height": "70", "summary.height": "100", "footer.height": "100"},
  "table": {"columns": [
    {"name": "card_no", "type": "char(10)"},
    {"name": "name", "type": "char(20)"},
    {"name": "kind", "type": "char(4)"},
    {"name": "balance", "type": "money"}]},
  "objects": [
    {"type": "text", "name": "title_t", "band": "header", "x": "0", "y": "10", "width": "700", "height": "40",
     "text": "会员余额报表", "font.face": "黑体", "font.height": "-14", "font.weight": "700", "alignment": "2"},
    {"type": "line", "name": "rule", "band": "header", "x1": "0", "y1": "96", "x2": "700", "y2": "96", "pen.width": "2"},
    {"type": "column", "name": "card_no", "band": "detail", "x": "0", "y": "15", "width": "150", "height": "40"},
    {"type": "column", "name": "name", "band": "detail", "x": "160", "y": "15", "width": "200", "height": "40"},
    {"type": "column", "name": "balance", "band": "detail", "x": "400", "y": "15", "width": "200", "height": "40",
     "format": "#,##0.00", "alignment": "1"},
    {"type": "text", "name": "sum_t", "band": "summary", "x": "0", "y": "10", "width": "150", "height": "40", "text": "合计"},
    {"type": "compute", "name": "total", "band": "summary", "x": "400", "y": "10", "width": "200", "height": "40",
     "expression": "sum(balance for all)", "format": "#,##0.00", "alignment": "1"},
    {"type": "compute", "name": "page_c", "band": "footer", "x": "0", "y": "30", "width": "700", "height": "40",
     "expression": "'第' + string(page()) + '/' + string(pagecount())", "alignment": "2"}
  ]
})json";

class PrintTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        rt::dw::registerDefinition("d_print_report", kReport);
        ASSERT_TRUE(ds.SetDataObject("d_print_report"));
    }

    // Rows M0001… named 会员1…, kinds from the list in turn (A when none).
    void fill(int rows, const QStringList& kinds = {})
    {
        for (int i = 1; i <= rows; ++i) {
            const long r = ds.InsertRow(0);
            ds.SetItem(r, "card_no", QStringLiteral("M%1").arg(i, 4, 10, QLatin1Char('0')));
            ds.SetItem(r, "name", QStringLiteral("会员%1").arg(i));
            ds.SetItem(r, "kind", kinds.isEmpty() ? QStringLiteral("A") : kinds[(i - 1) % kinds.size()]);
            ds.SetItem(r, "balance", rt::Money::fromFen(100 * i));
        }
    }

    void modify(const QString& text) { ASSERT_EQ(ds.Modify(text), "") << text.toStdString(); }

    int page(long row) { return ds.Describe(QStringLiteral("Evaluate('page()', %1)").arg(row)).toInt(); }

    // The text of each page of a PDF, as pdftotext reads it.
    QStringList pdfPages(const QString& file)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
        if (!p.waitForFinished(30000) || p.exitCode() != 0) {
            ADD_FAILURE() << "pdftotext failed on " << file.toStdString();
            return {};
        }
        QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
        return pages;
    }

    QStringList printedPages(const QString& name)
    {
        QString error;
        EXPECT_EQ(rt::dw::printToPdf(ds, path(name), true, &error), 1) << error.toStdString();
        return pdfPages(path(name));
    }

    rt::DataStore ds;
};

bool havePdfToText()
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-v")});
    return p.waitForFinished(10000) && p.exitCode() == 0;
}

} // namespace

TEST_F(PrintTest, PageBreaksAndPageOfRow)
{
    struct Case {
        const char* what;
        const char* modify;
        int rows;
        QStringList kinds;
        int pages;
        std::vector<std::pair<long, int>> rowPages;
    };
    const Case cases[] = {
        {"ten rows a page, summary after the last", "", 25, {}, 3, {{1, 1}, {10, 1}, {11, 2}, {25, 3}}},
        {"summary too tall for the last page goes on one of its own", "DataWindow.Summary.Height=400", 25, {}, 4, {{25, 3}}},
        {"exactly full pages", "DataWindow.Summary.Height=0", 20, {}, 2, {{20, 2}}},
        {"no rows still prints one page", "", 0, {}, 1, {}},
        {"landscape: seven rows a page", "DataWindow.Print.Orientation=1", 25, {}, 4, {{7, 1}, {8, 2}, {22, 4}}},
        {"zoom halves every band", "DataWindow.Zoom=50", 25, {}, 2, {{22, 1}, {23, 2}}},
        {"print scale as well", "DataWindow.Print.Scale='50%'", 25, {}, 2, {{22, 1}, {23, 2}}},
        {"preview zoom is screen only", "DataWindow.Print.Preview.Zoom=50", 25, {}, 3, {{11, 2}}},
        {"A4 in layout units",
         "DataWindow.Units=0 DataWindow.Print.Paper.Size=9 DataWindow.Print.Margin.Top=200 "
         "DataWindow.Print.Margin.Bottom=200 DataWindow.Header.Height=400 "
         "DataWindow.Detail.Height=280 DataWindow.Summary.Height=400 DataWindow.Footer.Height=400",
         25,
         {},
         3,
         {{11, 1}, {12, 2}, {23, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(ds.SetDataObject("d_print_report"));
        fill(c.rows, c.kinds);
        if (*c.modify) modify(c.modify);
        EXPECT_EQ(ds.Describe("Evaluate('pagecount()', 1)").toInt(), c.pages);
        for (const auto& [row, expected] : c.rowPages) EXPECT_EQ(page(row), expected) << "row " << row;
    }
}

TEST_F(PrintTest, GroupBandsAndNewPage)
{
    auto def = rt::dw::Definition::fromSyntax(kReport);
    ASSERT_TRUE(def);
    def->groups.push_back(rt::dw::Group{{"kind"}, false, false});
    def->dw.set("header.1.height", "30");
    def->dw.set("trailer.1.height", "30");
    rt::dw::Object head;
    head.name = "kind_h";
    head.type = "column";
    head.band = "header.1";
    head.props.set("x", "0");
    head.props.set("width", "100");
    head.props.set("height", "30");
    def->objects.push_back(head);
    ASSERT_EQ(ds.Create(QString::fromUtf8(def->toSyntax())), 1);
    fill(8, {"A", "A", "A", "B", "B", "B", "C", "C"});

    // Group A 30 + 210 + 30, B the same, C's header and first row reach 640; the second row does not fit.
    auto pages = ds.pagination();
    ASSERT_EQ(pages->pageCount(), 2);
    EXPECT_EQ(pages->lastRowOnPage(1), 7);
    std::vector<rt::dw::BandSlice::Kind> kinds;
    for (const auto& b : pages->slices(1)) kinds.push_back(b.kind);
    using K = rt::dw::BandSlice;
    EXPECT_EQ(kinds,
              (std::vector<rt::dw::BandSlice::Kind>{K::Header, K::GroupHeader, K::Detail, K::Detail, K::Detail,
                                                    K::GroupTrailer, K::GroupHeader, K::Detail, K::Detail, K::Detail,
                                                    K::GroupTrailer, K::GroupHeader, K::Detail, K::Footer}));
    // Page 2: the last row, C's trailer, the summary, each once.
    kinds.clear();
    for (const auto& b : pages->slices(2)) kinds.push_back(b.kind);
    EXPECT_EQ(kinds, (std::vector<rt::dw::BandSlice::Kind>{K::Header, K::Detail, K::GroupTrailer, K::Summary, K::Footer}));

    // A new page for every group; with a reset page count, page() counts each group from 1.
    def->groups[0].newPage = true;
    def->groups[0].resetPageCount = true;
    def->dw.set("detail.height", "300");
    ASSERT_EQ(ds.Create(QString::fromUtf8(def->toSyntax())), 1);
    fill(8, {"A", "A", "A", "B", "B", "B", "C", "C"});
    pages = ds.pagination();
    // Two rows of 300 a page: A 2+1, B 2+1, C 2 (+ trailer and summary 1).
    ASSERT_EQ(pages->pageCount(), 6);
    EXPECT_EQ(page(4), 3);
    EXPECT_EQ(page(7), 5);
    const std::vector<int> numbers{pages->printedNumber(1), pages->printedNumber(2), pages->printedNumber(3),
                                   pages->printedNumber(4), pages->printedNumber(5), pages->printedNumber(6)};
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 1, 2, 1, 2}));
    EXPECT_EQ(pages->printedCount(3), 2);
}

// Aggregates in a group's header and trailer cover that group, with or
// without "for group"; the summary still covers every row.
TEST_F(PrintTest, GroupAggregatesPrintEachGroupsValue)
{
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    auto def = rt::dw::Definition::fromSyntax(kReport);
    ASSERT_TRUE(def);
    def->groups.push_back(rt::dw::Group{{"kind"}, false, false});
    def->dw.set("header.1.height", "50");
    def->dw.set("trailer.1.height", "50");
    auto compute = [&](const char* name, const char* band, int x, const char* expr) {
        rt::dw::Object o;
        o.name = name;
        o.type = "compute";
        o.band = band;
        o.props.set("x", QString::number(x));
        o.props.set("y", "5");
        o.props.set("width", "220");
        o.props.set("height", "40");
        o.props.set("expression", QString::fromUtf8(expr));
        def->objects.push_back(o);
    };
    compute("n_h", "header.1", 0, "'笔数' + string(count(card_no for group 1))");
    compute("max_h", "header.1", 300, "'最大' + string(max(balance for group 1), '0.00')");
    compute("group_sum", "trailer.1", 0, "'小计' + string(sum(balance for group 1), '0.00')");
    compute("plain_t", "trailer.1", 250, "'合' + string(sum(balance), '0.00')");
    compute("avg_t", "trailer.1", 500, "'均' + string(avg(balance for group 1), '0.00')");
    ASSERT_EQ(ds.Create(QString::fromUtf8(def->toSyntax())), 1);
    fill(8, {"A", "A", "A", "B", "B", "C", "C", "C"});
    ds.SetSort("kind A, card_no A");
    ds.Sort();

    // NFKC: the PDF's CJK glyphs may come back as Kangxi radicals.
    const QString text = printedPages("groups.pdf").join(QLatin1Char('\n')).normalized(QString::NormalizationForm_KC);
    QStringList got;
    static const QRegularExpression item(QStringLiteral("(笔数|最大|小计|合|均)\\s*([0-9.,]+)"));
    for (auto it = item.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        got << m.captured(1) + m.captured(2);
    }
    EXPECT_EQ(got,
              (QStringList{"笔数3", "最大3.00", "小计6.00", "合6.00", "均2.00", "笔数2", "最大5.00", "小计9.00", "合9.00",
                           "均4.50", "笔数3", "最大8.00", "小计21.00", "合21.00", "均7.00"}))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("36.00"))) << text.toStdString();
    // Outside a group band the same expressions answer for the row's group.
    EXPECT_EQ(ds.Describe("Evaluate('sum(balance for group 1)', 4)"), "9.00");
    EXPECT_EQ(ds.Describe("Evaluate('sum(balance)', 4)"), "36.00");
    EXPECT_EQ(ds.Describe("Evaluate('balance / sum(balance for group 1)', 5)"), "0.555555555555556");
    EXPECT_EQ(ds.Describe("Evaluate('count(card_no for group 1)', 8)"), "3");
}

// No receipt line is wider than the printer's 32 cells: text longer than
// its room goes on in the lines below, at its column, never cutting a run of
// Latin letters that fits a line; a heading as wide as the roll wraps at the
// roll's edge; a blank the layout leaves before the next column stays.
TEST_F(PrintTest, ReceiptTextsWrapUnderTheirColumnWithinTheRoll)
{
    const char* receipt = R"json({
      "datawindow": {"units": "1", "header.height": "16", "detail.height": "16", "summary.height": "0",
                     "footer.height": "0"},
      "table": {"columns": [{"name": "name", "type": "char(60)"}, {"name": "qty", "type": "long"}]},
      "objects": [
        {"type": "text", "name": "title", "band": "header", "x": "0", "width": "192", "height": "16"},
        {"type": "text", "name": "name_t", "band": "detail", "x": "0", "width": "36", "height": "16", "text": "姓名："},
        {"type": "column", "name": "name", "band": "detail", "x": "36", "width": "96", "height": "16"},
        {"type": "column", "name": "qty", "band": "detail", "x": "138", "width": "54", "height": "16", "alignment": "1"}
      ]
    })json";
    rt::DataStore grid;
    ASSERT_EQ(grid.Create(receipt), 1);
    grid.Modify(QStringLiteral("title.text='%1'").arg(QStringLiteral("健身俱乐部Club欢迎您").repeated(3)));
    const struct {
        const char* name;
        int qty;
    } rows[] = {{"一二三四五六七八九十一二三", 12}, {"ABCDEFGHIJKLMNOPQ一二", 3}};
    for (const auto& r : rows) {
        const long row = grid.InsertRow(0);
        grid.SetItem(row, "name", QString::fromUtf8(r.name));
        grid.SetItem(row, "qty", r.qty);
    }
    const QStringList expected{
        "健身俱乐部Club欢迎您健身俱乐部", // "Club" would not fit whole
        "Club欢迎您健身俱乐部Club欢迎您",
        "姓名：一二三四五六七八        12", // the name's 16 cells, a blank, the quantity
        "      九十一二三",
        "姓名：ABCDEFGHIJKLMNOP         3", // a run wider than the room is cut at its edge
        "      Q一二",
    };
    const QStringList lines = rt::dw::receiptLines(grid);
    EXPECT_EQ(lines, expected) << lines.join(QLatin1Char('\n')).toStdString();
    for (const QString& line : lines) EXPECT_LE(rt::dw::textCells(line), rt::dw::kReceiptCells);
}

// Receipt text breaks at a space or a punctuation mark where that fills
// half the line, else between Chinese characters; a run of digits or Latin
// letters (a phone, a room, a size) is cut only when it alone is wider than
// the line.
TEST(ReceiptWrap, RunsOfDigitsAndLettersStayWhole)
{
    const struct {
        const char* text;
        int cells;
        QStringList lines;
    } cases[] = {
        {"服务热线：400-812-3456 手机13800138000", 32, {"服务热线：400-812-3456", "手机13800138000"}},
        {"地址：北京市朝阳区建国路88号3号楼1201室", 32, {"地址：北京市朝阳区建国路88号3号", "楼1201室"}},
        {"Nike运动毛巾L号XL", 16, {"Nike运动毛巾L号", "XL"}},
        {"瑜伽垫Yoga瑜伽垫Y", 16, {"瑜伽垫Yoga瑜伽垫", "Y"}},
        {"Welcome to the club", 10, {"Welcome to", "the club"}},
        {"欢迎光临，祝您健身愉快！", 16, {"欢迎光临，", "祝您健身愉快！"}},
        {"12345678901234567890", 8, {"12345678", "90123456", "7890"}},
        {"中文", 1, {"中", "文"}}, // a character wider than the line stands alone
        {"", 32, {""}},
    };
    for (const auto& c : cases) EXPECT_EQ(rt::dw::wrapCells(QString::fromUtf8(c.text), c.cells), c.lines) << c.text;
}

// A number wider than its field is never cut into another number: on a
// printed page the field widens to the whole number, a receipt prints the
// whole number and moves the next field on.
TEST_F(PrintTest, NumbersWiderThanTheirFieldAreNeverCut)
{
    const char* receipt = R"json({
      "datawindow": {"units": "1", "header.height": "0", "detail.height": "16", "summary.height": "0",
                     "footer.height": "0"},
      "table": {"columns": [{"name": "amount", "type": "money"}, {"name": "qty", "type": "long"},
                            {"name": "name", "type": "char(20)"}]},
      "objects": [
        {"type": "column", "name": "amount", "band": "detail", "x": "0", "width": "36", "height": "16",
         "format": "#,##0.00", "alignment": "1"},
        {"type": "column", "name": "qty", "band": "detail", "x": "42", "width": "24", "height": "16", "alignment": "1"},
        {"type": "column", "name": "name", "band": "detail", "x": "72", "width": "60", "height": "16"}
      ]
    })json";
    rt::DataStore grid;
    ASSERT_EQ(grid.Create(receipt), 1);
    struct Case {
        qint64 fen;
        int qty;
        const char* line;
    };
    const Case cases[] = {
        {123456789, 12345, "1,234,567.89 12345 张三"},
        {150, 2, "  1.50    2 张三"},
        {-99999, 7, "-999.99   7 张三"},
    };
    for (const Case& c : cases) {
        const long r = grid.InsertRow(0);
        grid.SetItem(r, "amount", rt::Money::fromFen(c.fen));
        grid.SetItem(r, "qty", c.qty);
        grid.SetItem(r, "name", QStringLiteral("张三"));
    }
    QStringList expected;
    for (const Case& c : cases) expected << QString::fromUtf8(c.line);
    EXPECT_EQ(rt::dw::receiptLines(grid), expected);

    if (!havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    fill(2);
    ds.SetItem(1, "balance", rt::Money::fromFen(123456789));
    modify("balance.width=60");
    const QString page = printedPages("narrow.pdf").value(0);
    EXPECT_FALSE(page.contains(QLatin1Char('#'))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("1,234,567.89"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("1,234,569.89"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("2.00"))) << page.toStdString(); // one that fits is shown
}

// A text of digits (a card number, a record id) prints as text, never as
// '#', and whole: its field widens as a number's does; money without an
// alignment of its own sits on the right, as the grid shows it.
TEST_F(PrintTest, DigitsOnlyTextPrintsAsTextAndMoneyOnTheRight)
{
    auto def = rt::dw::Definition::fromSyntax(kReport);
    ASSERT_TRUE(def);
    def->objects[size_t(def->objectIndex("balance"))].props.remove("alignment");
    ASSERT_EQ(ds.Create(QString::fromUtf8(def->toSyntax())), 1);
    fill(2);
    ds.SetItem(1, "card_no", QStringLiteral("20240501123456"));
    ds.SetItem(2, "card_no", QStringLiteral("8800123"));
    modify("card_no.width=70");
    {
        rt::dw::PageRenderer renderer(ds);
        rt::dw::BandSlice detail;
        detail.row = 1;
        bool seen = false;
        for (const auto& t : renderer.texts(detail, 1))
            if (t.text == QLatin1String("1.00")) {
                seen = true;
                EXPECT_TRUE(t.align & Qt::AlignRight);
            }
        EXPECT_TRUE(seen);
    }
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString page = printedPages("digits.pdf").value(0);
    EXPECT_FALSE(page.contains(QLatin1Char('#'))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("8800123"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("20240501123456"))) << page.toStdString();
    EXPECT_FALSE(page.contains(QChar(0x2026))) << page.toStdString();
}

// On paper nothing is cut: a code, an amount, a total and a label widen
// their field and move on what stands right of them (a column with its
// heading and total, a label its own line only), a long name wraps in a
// taller row, a heading text stops above the column headings, and a layout
// pushed past the paper prints smaller.
TEST_F(PrintTest, ThePrintedLayoutMakesRoomForEveryValue)
{
    const char* grid = R"json({
      "datawindow": {"processing": "grid", "units": "1", "header.height": "60", "detail.height": "20",
                     "summary.height": "20", "print.paper.size": "256", "print.paper.width": "%1",
                     "print.paper.height": "1000"},
      "table": {"columns": [{"name": "code", "type": "char(20)"}, {"name": "name", "type": "char(40)"},
                            {"name": "amount", "type": "money"}]},
      "objects": [
        {"type": "text", "name": "start_l", "band": "header", "x": "0", "y": "0", "width": "20", "height": "16",
         "text": "开始时间："},
        {"type": "text", "name": "start", "band": "header", "x": "20", "y": "0", "width": "130", "height": "16",
         "text": "2024-02-01 00:00:00"},
        {"type": "text", "name": "cashier", "band": "header", "x": "160", "y": "0", "width": "40",
         "text": "前台收银员欧阳娜娜"},
        {"type": "text", "name": "code_t", "band": "header", "x": "0", "y": "36", "width": "40", "text": "编号"},
        {"type": "text", "name": "name_t", "band": "header", "x": "50", "y": "36", "width": "60", "text": "名称"},
        {"type": "text", "name": "amount_t", "band": "header", "x": "120", "y": "36", "width": "60", "text": "金额"},
        {"type": "column", "name": "code", "band": "detail", "x": "0", "width": "40"},
        {"type": "column", "name": "name", "band": "detail", "x": "50", "width": "60"},
        {"type": "column", "name": "amount", "band": "detail", "x": "120", "width": "60", "format": "#,##0.00"},
        {"type": "compute", "name": "total", "band": "summary", "x": "120", "width": "60",
         "expression": "sum(amount for all)", "format": "#,##0.00"}
      ]})json";
    struct Case {
        int paper;
        bool smaller; // printed below 100 %
    };
    for (const Case c : {Case{800, false}, Case{300, true}}) {
        SCOPED_TRACE(c.paper);
        rt::DataStore g;
        ASSERT_EQ(g.Create(QString::fromUtf8(grid).arg(c.paper)), 1);
        for (qint64 fen : {12345678901LL, 100LL}) {
            const long r = g.InsertRow(0);
            g.SetItem(r, "code", QStringLiteral("6901234567892"));
            g.SetItem(r, "name", QStringLiteral("欧阳牌天然矿泉水特大桶装"));
            g.SetItem(r, "amount", rt::Money::fromFen(fen));
        }
        rt::dw::PageRenderer renderer(g);
        const rt::dw::Pagination& pages = renderer.pages();
        const rt::dw::Definition& def = pages.definition();
        const std::map<QString, QString> names{{"开始时间：", "start_l"},
                                               {"2024-02-01 00:00:00", "start"},
                                               {"前台收银员欧阳娜娜", "cashier"},
                                               {"编号", "code_t"},
                                               {"名称", "name_t"},
                                               {"金额", "amount_t"},
                                               {"6901234567892", "code"},
                                               {"欧阳牌天然矿泉水特大桶装", "name"},
                                               {"123,456,789.01", "amount"},
                                               {"123,456,790.01", "total"}};
        std::map<QString, QRectF> at;
        for (const rt::dw::BandSlice& band : pages.slices(1))
            for (const auto& t : renderer.texts(band, 1)) {
                const auto known = names.find(t.text);
                if (known == names.end()) continue;
                const rt::dw::Object* o = def.object(known->second);
                ASSERT_TRUE(o);
                at[o->name] = t.rect;
                const double width = rt::dw::printedTextWidth(o->props, t.text, pages.setup().units);
                const double line = rt::dw::printedLineHeight(o->props, pages.setup().units);
                // On its line, or (the name) on as many lines as it takes.
                const double lines = o->name == QLatin1String("name") ? std::floor(t.rect.height() / line) : 1;
                EXPECT_GE(t.rect.width() * lines, width) << t.text.toStdString();
            }
        ASSERT_EQ(at.size(), names.size());
        EXPECT_GE(at["start"].left(), at["start_l"].right());
        EXPECT_EQ(at["code"].left(), 0); // a label moves its own line only
        EXPECT_GE(at["name"].left(), at["code"].right());
        EXPECT_EQ(at["name_t"].left(), at["name"].left());
        EXPECT_EQ(at["amount_t"].left(), at["amount"].left());
        EXPECT_EQ(at["total"].left(), at["amount"].left());
        EXPECT_EQ(at["total"].width(), at["amount"].width());
        EXPECT_LE(at["cashier"].bottom(), at["code_t"].top());
        EXPECT_GT(at["name"].height(), 20); // the row grew for the name's lines
        const double right =
            pages.setup().units.toPxX(def.objects[size_t(def.objectIndex("total"))].props.getInt("x")
                                      + def.objects[size_t(def.objectIndex("total"))].props.getInt("width"));
        EXPECT_EQ(pages.setup().scale < 1, c.smaller);
        EXPECT_LE(right * pages.setup().scale, c.paper + 0.5);
        // The grid itself keeps its layout.
        EXPECT_EQ(g.Describe("code.width"), "40");
    }
}

// Each row is as tall as its own text: a name that wraps makes its own row
// taller, every other row keeps the layout's 70, the pages break between
// rows by their real heights, and page(), pagecount() and the printed pages
// all follow them, in a plain list and in one grouped by kind.
TEST_F(PrintTest, OnlyTheRowWithWrappedTextGrows)
{
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // Three lines or so in the name's 200 px.
    const QString wide = QStringLiteral("欧阳").repeated(20);
    struct Case {
        const char* what;
        int rows;
        long wideRow; // 0: none
        bool grouped;
        const char* modify;
        int pages; // 0: as the heights need
    };
    const Case cases[] = {
        {"no wide value", 25, 0, false, "", 3},
        {"one wide name", 25, 5, false, "", 0},
        {"20 rows on one page at half size, one wide name", 20, 5, false, "DataWindow.Zoom=50", 1},
        {"grouped, the wide name in the first group", 25, 5, true, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto def = rt::dw::Definition::fromSyntax(kReport);
        ASSERT_TRUE(def);
        if (c.grouped) {
            def->groups.push_back(rt::dw::Group{{"kind"}, false, false});
            def->dw.set("header.1.height", "30");
            def->dw.set("trailer.1.height", "30");
        }
        ASSERT_EQ(ds.Create(QString::fromUtf8(def->toSyntax())), 1);
        QStringList kinds;
        for (int i = 0; i < c.rows; ++i) kinds << (i < 12 ? QStringLiteral("A") : QStringLiteral("B"));
        fill(c.rows, kinds);
        if (c.wideRow) ds.SetItem(c.wideRow, "name", wide);
        if (*c.modify) modify(c.modify);

        const auto pages = ds.pagination();
        const double s = pages->setup().scale, row = 70 * s;
        const double bottom = 1000 - 50 - 100 * s; // paper less the bottom margin and the footer
        for (int p = 1; p <= pages->pageCount(); ++p) {
            const std::vector<rt::dw::BandSlice> slices = pages->slices(p);
            for (const rt::dw::BandSlice& b : slices) {
                if (b.kind == rt::dw::BandSlice::Detail) {
                    EXPECT_EQ(page(b.row), p) << b.row;
                    if (b.row == c.wideRow) {
                        EXPECT_GT(b.height, row);
                    } else {
                        EXPECT_DOUBLE_EQ(b.height, row) << b.row;
                    }
                }
                if (b.kind != rt::dw::BandSlice::Header && b.kind != rt::dw::BandSlice::Footer) {
                    EXPECT_LE(b.y + b.height, bottom + 1e-6);
                }
            }
            // A page ends only where the next band would not fit on it.
            if (p < pages->pageCount()) {
                const rt::dw::BandSlice& last = slices[slices.size() - 2];
                const rt::dw::BandSlice next = pages->slices(p + 1)[1];
                EXPECT_GT(last.y + last.height + next.height, bottom) << "page " << p;
            }
        }
        if (c.pages) {
            EXPECT_EQ(pages->pageCount(), c.pages);
        }
        EXPECT_EQ(ds.Describe("Evaluate('pagecount()', 1)").toInt(), pages->pageCount());

        // On paper: whole, in its field, over nothing; the rows around it a row's height apart.
        const QString file = path(QStringLiteral("rows.pdf"));
        QString error;
        ASSERT_EQ(rt::dw::printToPdf(ds, file, true, &error), 1) << error.toStdString();
        int printed = 0;
        while (!testing_support::pdfWords(file, printed + 1).empty()) ++printed;
        EXPECT_EQ(printed, pages->pageCount());
        const std::vector<testing_support::PdfWord> first = testing_support::pdfWords(file, 1);
        EXPECT_EQ(testing_support::overlaps(first), std::vector<QString>{});
        if (c.wideRow) {
            EXPECT_EQ(testing_support::textIn(first, testing_support::printedField(ds, c.wideRow, wide)), wide);
        }
        std::map<long, double> top; // each row's card number on page 1
        for (const auto& w : first)
            if (w.text.startsWith(QLatin1Char('M'))) top[w.text.mid(1).toLong()] = w.box.top();
        for (auto it = top.begin(); std::next(it) != top.end(); ++it) {
            const auto next = std::next(it);
            if (next->first != it->first + 1 || it->first == c.wideRow) continue;
            // Group bands stand between the groups.
            if (c.grouped && kinds[int(it->first) - 1] != kinds[int(next->first) - 1]) continue;
            EXPECT_NEAR(next->second - it->second, row * 0.75, 0.5) << "rows " << it->first << " and " << next->first;
        }
    }
}

// The pages follow every change: the paper's settings and a title made
// wider keep the values' fitting (the title prints at its new width), a
// change of the rows or of a column fits them again, in every grid sharing
// the rows for the rows, in its own for its column.
TEST_F(PrintTest, PagesFollowChangesOfThePageTheTitleAndTheRows)
{
    fill(3);
    const QString wide = QStringLiteral("欧阳").repeated(20);
    const auto titleWidth = [&] {
        return ds.pagination()->definition().object(QStringLiteral("title_t"))->props.getInt(QStringLiteral("width"));
    };
    EXPECT_EQ(ds.pagination()->layoutOfRow(2), 0);
    modify("DataWindow.Print.Orientation=1");
    EXPECT_TRUE(ds.pagination()->setup().landscape);
    modify("title_t.width='760'");
    EXPECT_EQ(titleWidth(), 760);
    modify("title_t.width='300'");
    EXPECT_EQ(titleWidth(), 300);
    ds.SetItem(2, "name", wide);
    EXPECT_GT(ds.pagination()->layoutOfRow(2), 0);
    modify("DataWindow.Print.Orientation=0");
    EXPECT_FALSE(ds.pagination()->setup().landscape);
    EXPECT_GT(ds.pagination()->layoutOfRow(2), 0);
    // A grid sharing the rows: their change fits both again, its own layout only its own.
    rt::DataStore other;
    ASSERT_TRUE(other.SetDataObject("d_print_report"));
    ASSERT_EQ(ds.ShareData(other), 1);
    other.SetItem(3, "name", wide);
    EXPECT_GT(ds.pagination()->layoutOfRow(3), 0);
    EXPECT_GT(other.pagination()->layoutOfRow(3), 0);
    modify("name.width='700'");
    EXPECT_EQ(ds.pagination()->layoutOfRow(2), 0);
    EXPECT_EQ(ds.pagination()->layoutOfRow(3), 0);
    EXPECT_GT(other.pagination()->layoutOfRow(3), 0);
}

// A grid leaves its objects' places to its bands: on paper each sits in its
// band's row, 4 units in, as on screen (a total below the last row, never
// over it); a place of its own is kept.
TEST_F(PrintTest, AGridsObjectsWithoutAPlaceSitInTheirBands)
{
    const char* grid = R"json({
      "datawindow": {"processing": "grid", "units": "1", "header.height": "30", "detail.height": "40",
                     "summary.height": "40"},
      "table": {"columns": [{"name": "amount", "type": "money"}]},
      "objects": [
        {"type": "text", "name": "amount_t", "band": "header", "x": "0", "width": "100", "text": "金额"},
        {"type": "column", "name": "amount", "band": "detail", "x": "0", "width": "100", "format": "#,##0.00"},
        {"type": "compute", "name": "total", "band": "summary", "x": "0", "width": "100",
         "expression": "sum(amount for all)", "format": "#,##0.00"},
        {"type": "text", "name": "total_t", "band": "summary", "x": "0", "y": "2", "width": "100", "height": "20",
         "text": "合计"}
      ]})json";
    rt::DataStore g;
    ASSERT_EQ(g.Create(grid), 1);
    for (int i = 1; i <= 2; ++i) g.SetItem(g.InsertRow(0), "amount", rt::Money::fromFen(100 * i));
    rt::dw::PageRenderer renderer(g);
    QStringList placed;
    for (const rt::dw::BandSlice& band : renderer.pages().slices(1))
        for (const auto& t : renderer.texts(band, 1))
            placed << QStringLiteral("%1 %2 %3,%4 %5x%6")
                          .arg(rt::dw::bandName(band), t.text)
                          .arg(t.rect.x())
                          .arg(t.rect.y())
                          .arg(t.rect.width())
                          .arg(t.rect.height());
    EXPECT_EQ(placed,
              (QStringList{"header 金额 0,4 100x22", "detail 1.00 0,4 100x32", "detail 2.00 0,4 100x32",
                           "summary 3.00 0,4 100x32", "summary 合计 0,2 100x20"}));
}

TEST_F(PrintTest, HeaderAndFooterOnEveryPageSummaryOnce)
{
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    fill(25);
    const QStringList pages = printedPages("report.pdf");
    ASSERT_EQ(pages.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_TRUE(pages[i].contains("会员余额报表"));
        EXPECT_TRUE(pages[i].contains(QStringLiteral("第%1/3").arg(i + 1)));
        EXPECT_EQ(pages[i].contains("合计"), i == 2);
    }
    EXPECT_TRUE(pages[0].contains("会员10 ") && !pages[0].contains("会员11"));
    EXPECT_TRUE(pages[1].contains("会员11 ") && pages[1].contains("会员20 "));
    EXPECT_TRUE(pages[2].contains("325.00")); // 1 + 2 + … + 25 yuan
}

TEST_F(PrintTest, ZoomChangesThePrintoutPreviewZoomDoesNot)
{
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    fill(25);
    const QStringList plain = printedPages("plain.pdf");
    ASSERT_EQ(plain.size(), 3);

    modify("DataWindow.Print.Preview.Zoom=200 DataWindow.Print.Preview=yes");
    EXPECT_EQ(printedPages("preview.pdf"), plain);

    modify("DataWindow.Zoom=50");
    const QStringList zoomed = printedPages("zoomed.pdf");
    ASSERT_EQ(zoomed.size(), 2);
    EXPECT_TRUE(zoomed[0].contains("会员22 ") && zoomed[0].contains("第1/2"));
    EXPECT_NE(zoomed[0], plain[0]);
}

TEST_F(PrintTest, PdfTextReadsAsPrinted)
{
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // Characters whose glyphs the CJK font shares with radicals, digits
    // after letters, Latin words with blanks, a letter with a combining
    // accent, a character beyond the BMP, a bold face and wrapped text.
    const QStringList names{"日期金额", "页用车", "Zhang San 张三", "李 Li 4", QStringLiteral("Jose\u0301 𠮷")};
    for (int i = 0; i < names.size(); ++i) {
        const long r = ds.InsertRow(0);
        ds.SetItem(r, "card_no", QStringLiteral("M%1").arg(100000 + i));
        ds.SetItem(r, "name", names[i]);
        ds.SetItem(r, "balance", rt::Money::fromFen(123456 * (i + 1)));
    }
    modify("title_t.Height=80 title_t.Width=170 title_t.Text='会员日期余额报表 Monthly 2024'");
    const QString text = printedPages("text.pdf").join(QString()).normalized(QString::NormalizationForm_C);
    for (const QString& expected :
         names + QStringList{"M100000", "M100003", "1,234.56", "4,938.24", "18,518.40", "第1/1", "合计"})
        EXPECT_TRUE(text.contains(expected.normalized(QString::NormalizationForm_C)))
            << expected.toStdString() << " not in:\n"
            << text.toStdString();
    // The wrapped title comes out whole, over its lines.
    QString flat = text;
    flat.remove(QRegularExpression(QStringLiteral("\\s")));
    EXPECT_TRUE(flat.contains(QStringLiteral("会员日期余额报表Monthly2024"))) << text.toStdString();
    for (QChar c : text)
        EXPECT_FALSE(c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF) << "radical U+" << std::hex << int(c.unicode());
}

TEST(PrintPaper, WindowsPaperNumbersHaveTheirSizes)
{
    struct Case {
        int code;
        double width, height; // mm
    };
    const Case cases[] = {
        {1, 215.9, 279.4}, {5, 215.9, 355.6},  {9, 210, 297},      {12, 257, 364},      {13, 182, 257}, {14, 215.9, 330.2},
        {15, 215, 275},    {24, 431.8, 558.8}, {25, 558.8, 863.6}, {26, 863.6, 1117.6}, {27, 110, 220}, {34, 176, 250},
        {35, 176, 125},    {36, 110, 230},     {66, 420, 594},     {70, 105, 148},      {93, 146, 215}, {105, 324, 458},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const QPageSize paper = rt::dw::windowsPaper(c.code);
        ASSERT_TRUE(paper.isValid());
        const QSizeF mm = paper.size(QPageSize::Millimeter);
        EXPECT_NEAR(std::min(mm.width(), mm.height()), std::min(c.width, c.height), 0.5);
        EXPECT_NEAR(std::max(mm.width(), mm.height()), std::max(c.width, c.height), 0.5);
    }
    for (int code : {-1, 0, 48, 49, 119, 256}) EXPECT_FALSE(rt::dw::windowsPaper(code).isValid()) << code;
}

TEST_F(PrintTest, PaperOfTheNumberOrOfThePrinter)
{
    modify("DataWindow.Print.Paper.Size=14");
    EXPECT_NEAR(rt::dw::PageSetup::of(ds).paper.width(), 8.5 * 96, 0.5);
    EXPECT_NEAR(rt::dw::PageSetup::of(ds).paper.height(), 13 * 96, 0.5);
    // 0: the paper of the printer the grid prints on (A4 when it has none).
    modify("DataWindow.Print.Paper.Size=0 DataWindow.Print.PrinterName='no such printer'");
    const rt::dw::PageSetup s = rt::dw::PageSetup::of(ds);
    EXPECT_EQ(s.printer, "no such printer");
    EXPECT_TRUE(s.pageSize().isEquivalentTo(QPageSize(QPageSize::A4)));
}

TEST_F(PrintTest, PrintScaleAndZoomGiveOnePrintedSize)
{
    struct Case {
        const char* zoom;
        const char* scale;
        double printed;
    };
    const Case cases[] = {
        {"100", "100", 1.0}, {"50", "100", 0.5}, // the zoom alone
        {"100", "50", 0.5},                      // the print scale alone
        {"80", "80", 0.8},                       // the printer dialogs set both to the number chosen
        {"200", "50", 0.5},                      // a print scale of its own wins over the zoom
        {"0", "0", 1.0},                         // no number: full size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zoom) + " / " + c.scale);
        modify(QStringLiteral("DataWindow.Zoom=%1 DataWindow.Print.Scale=%2").arg(c.zoom, c.scale));
        EXPECT_DOUBLE_EQ(rt::dw::PageSetup::of(ds).scale, c.printed);
    }
}

TEST_F(PrintTest, GridRulesStopBelowTheHeaderTitle)
{
    rt::DataStore grid;
    ASSERT_EQ(grid.Create(R"json({"name": "d_ruled",
      "datawindow": {"processing": "grid", "units": "1", "print.paper.size": "256", "print.paper.width": "300",
                     "print.paper.height": "300", "print.margin.left": "0", "print.margin.top": "0",
                     "header.height": "80", "detail.height": "30"},
      "table": {"columns": [{"name": "a", "type": "char(5)"}, {"name": "b", "type": "char(5)"}]},
      "objects": [
        {"type": "text", "name": "title_t", "band": "header", "x": "0", "y": "0", "width": "30", "height": "30", "text": "T"},
        {"type": "text", "name": "a_t", "band": "header", "x": "0", "y": "40", "width": "100", "height": "30", "text": "A"},
        {"type": "text", "name": "b_t", "band": "header", "x": "100", "y": "40", "width": "100", "height": "30", "text": "B"},
        {"type": "column", "name": "a", "band": "detail", "x": "0", "width": "100", "height": "30"},
        {"type": "column", "name": "b", "band": "detail", "x": "100", "width": "100", "height": "30"}
      ]})json"),
              1);
    grid.InsertRow(0);
    QImage page(300, 300, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter p(&page);
        rt::dw::PageRenderer(grid).paint(p, 1, true);
    }
    // Any mark near the rule between the columns at a height.
    auto ruled = [&](int y) {
        for (int x = 97; x <= 103; ++x)
            if (page.pixelColor(x, y) != QColor(Qt::white)) return true;
        return false;
    };
    EXPECT_FALSE(ruled(15)); // beside the title
    EXPECT_TRUE(ruled(55));  // between the headings
    EXPECT_TRUE(ruled(95));  // between the cells of the row
}

TEST_F(PrintTest, CancelledPdfLeavesNoFile)
{
    fill(25); // three pages
    std::vector<qint64> steps;
    const rt::ProgressHook previous = rt::setProgressHook([&](const QString&, qint64 done, qint64 total) {
        EXPECT_EQ(total, 3);
        steps.push_back(done);
        return done < 2; // the operator cancels before the third page
    });
    QString error;
    EXPECT_EQ(rt::dw::printToPdf(ds, path("cancelled.pdf"), true, &error), -1);
    EXPECT_FALSE(QFile::exists(path("cancelled.pdf")));
    EXPECT_EQ(steps, (std::vector<qint64>{0, 1, 2}));

    // An old file of that name stays as it was.
    QFile old(path("kept.pdf"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    old.close();
    EXPECT_EQ(rt::dw::printToPdf(ds, path("kept.pdf"), true, &error), -1);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old");
    rt::setProgressHook(previous);
    EXPECT_EQ(rt::dw::printToPdf(ds, path("kept.pdf"), true, &error), 1);
}

TEST(PrintPages, RangesIncludeAndCopies)
{
    struct Case {
        const char* range;
        int include;
        int copies;
        bool collate;
        std::optional<std::vector<int>> pages; // of a 6-page report
    };
    const Case cases[] = {
        {"", 0, 1, true, std::vector<int>{1, 2, 3, 4, 5, 6}},
        {"0", 0, 1, true, std::vector<int>{1, 2, 3, 4, 5, 6}},
        {"1-3,5", 0, 1, true, std::vector<int>{1, 2, 3, 5}},
        {" 5, 1 - 2 ,2", 0, 1, true, std::vector<int>{1, 2, 5}},
        {"4-9,12", 0, 1, true, std::vector<int>{4, 5, 6}},
        {"9", 0, 1, true, std::vector<int>{}},
        {"", 1, 1, true, std::vector<int>{2, 4, 6}},
        {"1-5", 2, 1, true, std::vector<int>{1, 3, 5}},
        {"1-2", 0, 2, true, std::vector<int>{1, 2, 1, 2}},
        {"1-2", 0, 3, false, std::vector<int>{1, 1, 1, 2, 2, 2}},
        {"5-1", 0, 1, true, std::nullopt},
        {"1--2", 0, 1, true, std::nullopt},
        {",,", 0, 1, true, std::nullopt},
        {"1-3;5", 0, 1, true, std::nullopt},
        {"0,2", 0, 1, true, std::nullopt},
        {"a", 0, 1, true, std::nullopt},
        {"", 0, 0, true, std::nullopt},
        {"", 3, 1, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("range '") + c.range + "' include " + std::to_string(c.include) + " copies "
                     + std::to_string(c.copies));
        EXPECT_EQ(rt::dw::pageSequence({c.range, c.include, c.copies, c.collate}, 6), c.pages);
    }
}

TEST_F(PrintTest, PrintToFileTakesRangeAndCopiesFromTheGrid)
{
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    fill(25);
    modify("DataWindow.Print.FileName='out\\report.prn' DataWindow.Print.Page.Range='2-3' DataWindow.Print.Copies=2 "
           "DataWindow.Print.Collate=no");
    QDir().mkpath(path("out"));
    QString error;
    // Where the print went is said.
    dialogs().expectPrintedTo(path("out/report.prn"));
    ASSERT_EQ(rt::dw::print(ds, false, &error), 1) << error.toStdString();
    dialogs().verify();
    const QStringList pages = pdfPages(path("out/report.prn"));
    ASSERT_EQ(pages.size(), 4);
    const char* footers[] = {"第2/3", "第2/3", "第3/3", "第3/3"};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(pages[i].contains(QString::fromUtf8(footers[i]))) << i;

    // A range the grid cannot print is refused and writes nothing.
    QFile::remove(path("out/report.prn"));
    modify("DataWindow.Print.Page.Range='3-1'");
    EXPECT_EQ(rt::dw::print(ds, false, &error), -1);
    EXPECT_FALSE(QFile::exists(path("out/report.prn")));
    modify("DataWindow.Print.Page.Range='' DataWindow.Print.Copies='x'");
    EXPECT_EQ(rt::dw::print(ds, false, &error), -1);
}

TEST_F(PrintTest, PreviewPagesFollowTheCurrentRow)
{
    fill(25);
    modify("DataWindow.Print.Preview.Zoom=150 DataWindow.Print.Preview.Rulers=yes");
    rt::dw::PrintPreview preview(ds);
    preview.resize(600, 500);
    int pageSignals = 0;
    QObject::connect(&preview, &rt::dw::PrintPreview::pageChanged, [&](int) { ++pageSignals; });
    EXPECT_EQ(preview.pageCount(), 3);
    EXPECT_EQ(preview.zoom(), 150);
    EXPECT_TRUE(preview.rulers());

    EXPECT_EQ(preview.ScrollNextPage(), 11);
    EXPECT_EQ(preview.currentPage(), 2);
    EXPECT_EQ(ds.GetRow(), 11);
    EXPECT_EQ(preview.firstRowOnPage(), 11);
    EXPECT_EQ(preview.lastRowOnPage(), 20);
    EXPECT_EQ(preview.ScrollToRow(9999999), 1);
    EXPECT_EQ(preview.currentPage(), 3);
    EXPECT_EQ(ds.GetRow(), 25);
    EXPECT_EQ(preview.ScrollNextPage(), 21); // already on the last page
    EXPECT_EQ(preview.currentPage(), 3);
    EXPECT_EQ(preview.ScrollToRow(0), 1);
    EXPECT_EQ(preview.currentPage(), 1);
    EXPECT_EQ(preview.ScrollPriorPage(), 1);
    EXPECT_EQ(pageSignals, 3);

    // A current row set elsewhere brings its page; so does new data.
    ds.SetRow(15);
    preview.dataChanged(rt::DataCore::Change::Current, 15);
    EXPECT_EQ(preview.currentPage(), 2);
    fill(10);
    preview.dataChanged(rt::DataCore::Change::Rows);
    EXPECT_EQ(preview.pageCount(), 4);

    // The preview zoom sizes the page on screen only.
    const QImage at100 = preview.pageImage(1, 1.0);
    const QImage at200 = preview.pageImage(1, 2.0);
    EXPECT_EQ(at100.size(), QSize(800, 1000));
    EXPECT_EQ(at200.size(), QSize(1600, 2000));
}

TEST_F(PrintTest, ReceiptJobIsRawBytesInTheCodePage)
{
    const char* receipt = R"json({
      "name": "d_receipt",
      "datawindow": {"units": "1", "header.height": "16", "detail.height": "16", "summary.height": "32"},
      "table": {"columns": [{"name": "name", "type": "char(20)"}, {"name": "amount", "type": "money"}]},
      "objects": [
        {"type": "text", "name": "t", "band": "header", "x": "0", "width": "120", "height": "16", "text": "收据"},
        {"type": "column", "name": "name", "band": "detail", "x": "0", "width": "96", "height": "16"},
        {"type": "column", "name": "amount", "band": "detail", "x": "120", "width": "60", "height": "16",
         "format": "0.00", "alignment": "1"},
        {"type": "text", "name": "s", "band": "summary", "x": "0", "y": "16", "width": "60", "height": "16", "text": "合计"},
        {"type": "compute", "name": "total", "band": "summary", "x": "120", "y": "16", "width": "60", "height": "16",
         "expression": "sum(amount for all)", "format": "0.00", "alignment": "1"}
      ]
    })json";
    rt::DataStore grid;
    ASSERT_EQ(grid.Create(receipt), 1);
    grid.InsertRow(0);
    grid.SetItem(1, "name", QStringLiteral("张\x1b@三\n\x7f")); // a name carrying a printer command
    grid.SetItem(1, "amount", rt::Money::fromFen(1250));
    grid.InsertRow(0);
    grid.SetItem(2, "name", QStringLiteral("李四"));
    grid.SetItem(2, "amount", rt::Money::fromFen(300));
    ASSERT_EQ(rt::SetProfileString("setup.ini", "printer", "receipt_file", "receipt.prn"), 1);

    const long job = rt::PrintOpen();
    ASSERT_GT(job, 0);
    EXPECT_EQ(rt::PrintSend(job, QString(QChar(27)) + QChar(50)), 1);
    EXPECT_EQ(rt::PrintSend(job, QString(QChar(27)) + QChar(67) + QChar(22)), 1);
    EXPECT_EQ(rt::PrintDataWindow(job, grid), 1);
    EXPECT_EQ(rt::PrintClose(job), 1);
    EXPECT_EQ(rt::PrintSend(job, "late"), -1); // the job is over

    QFile f(path("receipt.prn"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_TRUE(bytes.startsWith(QByteArray("\x1b\x32\x1b\x43\x16", 5))) << bytes.toHex().toStdString();
    const QByteArray body = bytes.mid(5);
    for (char c : body) EXPECT_TRUE(c == '\r' || c == '\n' || (uchar(c) >= 0x20 && uchar(c) != 0x7F)) << int(uchar(c));
    const QStringList lines{"收据", "张@三" + QString(20, ' ') + "12.50", "李四" + QString(22, ' ') + "3.00", "",
                            "合计" + QString(21, ' ') + "15.50"};
    EXPECT_EQ(body, QStringEncoder("GB18030").encode(lines.join("\r\n") + "\r\n"));

    // The next receipt is added after it: the file keeps every receipt.
    const long next = rt::PrintOpen();
    EXPECT_EQ(rt::PrintSend(next, QStringLiteral("下一张")), 1);
    EXPECT_EQ(rt::PrintClose(next), 1);
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes + QStringEncoder("GB18030").encode(QStringLiteral("下一张")));
}

TEST_F(PrintTest, ReceiptReplacesWhatItsCodePageLacksAndTakesCopiesAndRange)
{
    // Two rows a page: the header and two detail bands fill the paper.
    const char* receipt = R"json({
      "name": "d_receipt_pages",
      "datawindow": {"units": "1", "header.height": "16", "detail.height": "16",
                     "print.paper.size": "256", "print.paper.width": "300", "print.paper.height": "48",
                     "print.margin.top": "0", "print.margin.bottom": "0"},
      "table": {"columns": [{"name": "name", "type": "char(20)"}]},
      "objects": [
        {"type": "text", "name": "t", "band": "header", "x": "0", "width": "120", "height": "16", "text": "收据"},
        {"type": "column", "name": "name", "band": "detail", "x": "0", "width": "120", "height": "16"}
      ]
    })json";
    rt::DataStore grid;
    ASSERT_EQ(grid.Create(receipt), 1);
    for (const QString& name : {QStringLiteral("王😀五") + QChar(0x85) + QChar(0x9B) + QStringLiteral("1"),
                                QStringLiteral("李四"), QStringLiteral("赵六")})
        grid.SetItem(grid.InsertRow(0), "name", name);
    ASSERT_EQ(rt::SetProfileString("setup.ini", "printer", "receipt_file", "receipt.prn"), 1);
    ASSERT_EQ(rt::SetProfileString("setup.ini", "printer", "receipt_codepage", "GBK"), 1);
    auto printed = [&] {
        QFile::remove(path("receipt.prn")); // each receipt is appended to the file
        const long job = rt::PrintOpen();
        EXPECT_EQ(rt::PrintDataWindow(job, grid), 1);
        EXPECT_EQ(rt::PrintClose(job), 1);
        QFile f(path("receipt.prn"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    auto gbk = [](const QString& s) -> QByteArray { return QStringEncoder("GBK").encode(s); };

    // The emoji is not in GBK, the C1 controls are removed; the rest prints.
    EXPECT_EQ(printed(), gbk("收据\r\n王?五1\r\n李四\r\n赵六\r\n"));

    ASSERT_EQ(grid.Modify("DataWindow.Print.Copies=2 DataWindow.Print.Page.Range='2'"), "");
    EXPECT_EQ(printed(), gbk("收据\r\n赵六\r\n收据\r\n赵六\r\n"));

    // A range past the last page chooses nothing: nothing is added to the job.
    ASSERT_EQ(grid.Modify("DataWindow.Print.Copies=1 DataWindow.Print.Page.Range='5'"), "");
    const long job = rt::PrintOpen();
    EXPECT_EQ(rt::PrintDataWindow(job, grid), -1);
    rt::PrintCancel(job);
}

TEST_F(PrintTest, GridSwitchesIntoPreviewAndBack)
{
    rt::DataWindow dw;
    dw.resize(600, 500);
    ASSERT_TRUE(dw.SetDataObject("d_print_report"));
    for (int i = 1; i <= 25; ++i) {
        const long r = dw.InsertRow(0);
        dw.SetItem(r, "card_no", QStringLiteral("M%1").arg(i));
        dw.SetItem(r, "balance", rt::Money::fromFen(100 * i));
    }
    dw.show();
    EXPECT_EQ(dw.printPreview(), nullptr);
    EXPECT_EQ(dw.Describe("Evaluate('page()', 25)"), "3"); // page of a row when not previewing

    ASSERT_EQ(dw.Modify("DataWindow.Print.Preview=yes"), "");
    ASSERT_NE(dw.printPreview(), nullptr);
    EXPECT_TRUE(dw.printPreview()->isVisible());
    // While previewing, page() answers the page on screen, as "page x of y" reads it.
    EXPECT_EQ(dw.Describe("Evaluate('page()', 1)"), "1");
    EXPECT_EQ(dw.ScrollNextPage(), 11);
    EXPECT_EQ(dw.Describe("Evaluate('page()', 1) Evaluate('pagecount()', 1)"), "2\n3");
    EXPECT_EQ(dw.Describe("DataWindow.FirstRowOnPage DataWindow.LastRowOnPage"), "11\n20");
    dw.ScrollToRow(25);
    EXPECT_EQ(dw.Describe("Evaluate('page()', 1)"), "3");
    EXPECT_EQ(dw.ScrollPriorPage(), 11);

    ASSERT_EQ(dw.Modify("DataWindow.Print.Preview=no"), "");
    EXPECT_EQ(dw.printPreview(), nullptr);
    EXPECT_EQ(dw.Describe("Evaluate('page()', 25)"), "3");
}
