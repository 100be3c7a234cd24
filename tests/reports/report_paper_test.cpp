// Reports as a club reads them: printed through the layout tool, the
// totals stand below the last row and a cut card number is marked; on
// screen a large total shows as its digits.
#include "reports_fixture.h"
#include "runtime/core/transaction.h"

#include "grid/uo_date_sec.h"
#include "printing/printing.h"
#include "runtime/core/globals.h"
#include "printing/w_printtool.h"
#include "runtime/dw/datawindow.h"
#include "runtime/dw/def.h"
#include "runtime/dw/print.h"
#include "runtime/dw/render.h"
#include "runtime/window.h"
#include "support/pdf_words.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTableView>

using testing_support::control;
using testing_support::press;

namespace {

using Word = testing_support::PdfWord;

class ReportPaper : public reports_testing::ReportsTest {
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        printing::registerPrinting(rt::classes());
        rt::serverClock() = [] { return QDateTime(QDate(2024, 2, 29), QTime(18, 0)); };
        // 600 deposits, 121,348,264.80 in all; the last one, 10,000.00, on
        // a card number too long for its column.
        exec(QStringLiteral("INSERT INTO card_money (会员卡号, kind, amount, booked_at, operator_name) "
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 599) "
                            "SELECT printf('C%04d', i), '存款', CASE WHEN i <= 285 THEN 20256806 ELSE 20256805 END, "
                            "datetime('2024-02-01', '+' || i || ' minutes'), 'sys' FROM n"));
        exec(QStringLiteral("INSERT INTO card_money (会员卡号, kind, amount, booked_at, operator_name) VALUES "
                            "('12345678901234567', '存款', 1000000, '2024-02-28 12:00:00', 'sys')"));
        exec(QStringLiteral("INSERT INTO sale_line (id, id_2, b_1, b_2, b_3, bianhao, name, jia, shu, jine, charged, "
                            "cashier) VALUES "
                            "('s1', 'X1', 'M1', '张三', '2024-02-20', 'G1', 'apple', 300, 3, 810, 810, 'sys'), "
                            "('s2', 'X2', 'M2', '李四', '2024-02-21', 'G2', 'avocado', 550, 1, 550, 550, 'sys'), "
                            "('s3', 'X3', 'M3', '王五', '2024-02-22', 'G3', '毛巾', 1000, 2, 1800, 1800, 'sys')"));
    }
    void TearDown() override
    {
        if (tool) tool->closeWindow();
        if (report) report->closeWindow();
        rt::serverClock() = nullptr;
        ReportsTest::TearDown();
    }

    // The report of this month, as the operator asks for it.
    rt::DataWindow* openReport(const char* window)
    {
        report = rt::openWindow(QString::fromLatin1(window));
        EXPECT_TRUE(report);
        if (!report) return nullptr;
        QApplication::processEvents();
        control<QComboBox>(report, QStringLiteral("ddlb_section"))->setCurrentText(QStringLiteral("本月"));
        press(report, QStringLiteral("uo_cb_1"));
        QApplication::processEvents();
        return control<rt::DataWindow>(report, QStringLiteral("dw_1"));
    }
    // Its print in the layout tool, laid out for the paper.
    rt::DataWindow* printLayout()
    {
        press(report, QStringLiteral("uo_cb_3"));
        tool = qobject_cast<printing::w_printtool*>(rt::findWindow(QStringLiteral("w_printtool")));
        EXPECT_TRUE(tool);
        if (!tool) return nullptr;
        press(tool, QStringLiteral("cb_4"));
        return tool->dw_3;
    }
    // The words of a page of the layout's PDF; empty without pdftotext.
    std::vector<Word> printedWords(rt::DataWindow& layout, int page)
    {
        const QString file = path(QStringLiteral("report.pdf"));
        QString error;
        EXPECT_EQ(rt::dw::printToPdf(layout, file, true, &error), 1) << error.toStdString();
        return testing_support::pdfWords(file, page);
    }

    QPointer<rt::Window> report;
    QPointer<printing::w_printtool> tool;
};

bool havePdfToText()
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-v")});
    return p.waitForFinished(10000) && p.exitCode() == 0;
}

} // namespace

// The summary band of each report stands below its last row, on the page
// and in the layout's own rectangles.
TEST_F(ReportPaper, TotalsPrintBelowTheLastRow)
{
    struct Case {
        const char* window;
        long rows;
        QStringList totals; // as printed, 合计 first
        const char* lastAmount;
    };
    const Case cases[] = {
        {"w_member_card_loginmoney_search", 600, {"合计", "121,348,264.80"}, "10,000.00"},
        {"w_goods_sales_lirui_search", 3, {"合计", "6", "34.50", "31.60", "2.90"}, "5.50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        rt::DataWindow* dw = openReport(c.window);
        ASSERT_TRUE(dw);
        ASSERT_EQ(dw->RowCount(), c.rows);
        rt::DataWindow* layout = printLayout();
        ASSERT_TRUE(layout);

        rt::dw::PageRenderer renderer(*layout);
        const int last = renderer.pages().pageCount();
        const double scale = renderer.pages().setup().scale;
        rt::dw::BandSlice row, summary;
        for (const rt::dw::BandSlice& b : renderer.pages().slices(last)) {
            if (b.kind == rt::dw::BandSlice::Detail) row = b;
            if (b.kind == rt::dw::BandSlice::Summary) summary = b;
        }
        ASSERT_EQ(row.row, c.rows);
        ASSERT_GT(summary.height, 0);
        QStringList printed;
        for (const auto& t : renderer.texts(summary, last)) {
            if (!c.totals.contains(t.text)) continue;
            printed << t.text;
            // Inside the band, below the row, and tall enough for its line.
            EXPECT_GE(summary.y + t.rect.top() * scale, row.y + row.height - 0.01) << t.text.toStdString();
            EXPECT_LE(t.rect.bottom() * scale, summary.height + 0.01) << t.text.toStdString();
            EXPECT_GE(t.rect.height(), 12.0) << t.text.toStdString();
        }
        EXPECT_EQ(printed.size(), c.totals.size()) << printed.join(QLatin1Char(' ')).toStdString();

        if (havePdfToText()) {
            const std::vector<Word> words = printedWords(*layout, last);
            double rowBottom = -1;
            for (const Word& w : words)
                if (w.text == QLatin1String(c.lastAmount)) rowBottom = std::max(rowBottom, w.box.bottom());
            ASSERT_GT(rowBottom, 0) << c.lastAmount;
            int seen = 0;
            for (const Word& total : words) {
                if (!c.totals.contains(total.text)) continue;
                ++seen;
                EXPECT_GE(total.box.top(), rowBottom - 0.5) << total.text.toStdString();
                for (const Word& other : words) {
                    if (&other == &total) continue;
                    EXPECT_FALSE(total.box.adjusted(0.5, 0.5, -0.5, -0.5).intersects(other.box))
                        << total.text.toStdString() << " over " << other.text.toStdString();
                }
            }
            EXPECT_EQ(seen, c.totals.size());
        }
        tool->closeWindow();
        report->closeWindow();
        QApplication::processEvents();
    }
}

// A card number wider than its column on the screen's layout widens it on
// paper, where the page has room: it prints whole, not cut.
TEST_F(ReportPaper, ACardNumberPrintsWhole)
{
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    ASSERT_TRUE(openReport("w_member_card_loginmoney_search"));
    rt::DataWindow* layout = printLayout();
    ASSERT_TRUE(layout);
    const std::vector<Word> words = printedWords(*layout, rt::dw::PageRenderer(*layout).pages().pageCount());
    QStringList cards;
    for (const Word& w : words)
        if (w.text.startsWith(QLatin1String("123456789"))) cards << w.text;
    EXPECT_EQ(cards, QStringList{QStringLiteral("12345678901234567")});
}

// On screen the deposit column is as wide as its total, which shows as its
// digits rather than as #s.
TEST_F(ReportPaper, TheWindowShowsTheWholeTotal)
{
    rt::DataWindow* dw = openReport("w_member_card_loginmoney_search");
    ASSERT_TRUE(dw);
    ASSERT_EQ(dw->GetItemString(1, QStringLiteral("total_amount")), "121,348,264.80");
    auto* view = dw->findChild<QTableView*>();
    ASSERT_TRUE(view);
    int column = -1;
    for (int i = 0; i < view->model()->columnCount(); ++i)
        if (view->model()->headerData(i, Qt::Horizontal).toString() == QStringLiteral("存款金额")) column = i;
    ASSERT_GE(column, 0);
    const QFont font = view->model()->index(0, column).data(Qt::FontRole).value<QFont>();
    EXPECT_GE(view->columnWidth(column), QFontMetrics(font).horizontalAdvance(QStringLiteral("121,348,264.80")));
}

// 会员存款查询 as the club prints it, its card numbers short: the title and
// the second line, the month it ran, stand over the table's centre, and the
// date of the footer prints whole, clear of the page counter beside it.
TEST_F(ReportPaper, TheTitleStandsOverTheTableAndTheFooterDatePrintsWhole)
{
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    exec(QStringLiteral("DELETE FROM card_money WHERE 会员卡号 = '12345678901234567'"));
    ASSERT_TRUE(openReport("w_member_card_loginmoney_search"));
    rt::DataWindow* layout = printLayout();
    ASSERT_TRUE(layout);
    const std::vector<double> rules = testing_support::printedRules(*layout);
    ASSERT_GE(rules.size(), 2u);
    const double tableCentre = (rules.front() + rules.back()) / 2;
    const std::vector<Word> first = printedWords(*layout, 1);
    QStringList seen;
    for (const Word& w : first)
        if (w.text == QStringLiteral("会员存款查询")) {
            seen << w.text;
            EXPECT_NEAR(w.box.center().x(), tableCentre, 1.0) << w.text.toStdString();
        }
    EXPECT_EQ(seen, QStringList{QStringLiteral("会员存款查询")});
    const QRectF second = testing_support::spelledBy(first, QStringLiteral("2024-02-01 00:00:00 至 2024-02-29 23:59:59"));
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NEAR(second.center().x(), tableCentre, 1.0);

    // The counter's field starts after the date: its white ground covers none of it.
    double counter = -1;
    for (const rt::dw::Object& o : layout->pagination()->definition().objects)
        if (o.props.get(QStringLiteral("expression")).contains(QLatin1String("pageCount()")))
            counter = testing_support::printedX(*layout, o.props.getInt(QStringLiteral("x")));
    ASSERT_GT(counter, 0);
    const int last = layout->pagination()->pageCount();
    bool dated = false;
    for (const Word& w : printedWords(*layout, last))
        if (w.text.startsWith(QStringLiteral("制表日期："))) {
            dated = true;
            EXPECT_EQ(w.text, QStringLiteral("制表日期：2024年02月29日"));
            EXPECT_LE(w.box.right(), counter);
        }
    EXPECT_TRUE(dated);
}
