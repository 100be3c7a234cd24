// Reports as a club reads them: printed through the layout tool, the
// totals stand below the last row, a long card number prints whole and a
// column taken off the paper leaves no trace; on screen a large total
// shows as its digits.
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
#include "support/grid.h"
#include "support/pdf_words.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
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

// A column unticked in 报表打印 is off the paper and off the tool's copy of
// the grid: none of its values or its heading prints, nothing prints as a
// mark of a cut, and the columns shown close up, each between its rules
// with its values whole.
TEST_F(ReportPaper, AColumnTakenOffPrintsNowhereAndTheOthersCloseUp)
{
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    exec(QStringLiteral("INSERT INTO member_card (会员卡号, 会员姓名) VALUES ('M1', '张三'), ('M2', '李四')"));
    exec(QStringLiteral("INSERT INTO body_test (id, 会员号, 测试时间, 身高, 体重, 体脂率, 胸围, 腰围, 臀围, 血压, 心率, "
                        "测试人, 备注) VALUES "
                        "('b1', 'M1', '2024-02-10 08:30:00', 170.5, 65.2, 18.3, 95.1, 80.1, 98.2, '120/80', 72, '李教练', "
                        "'首次'), "
                        "('b2', 'M1', '2024-02-20 09:00:00', 170.6, 64.4, 17.9, 94.5, 79.3, 97.6, '118/78', 68, '李教练', "
                        "'复测')"));
    exec(QStringLiteral("INSERT INTO points_redemption (id, bianhao, name, riqi, shu, jf) VALUES "
                        "('p1', 'M1', '毛巾', '2024-02-20', 2, 1000), ('p2', 'M2', '水杯', '2024-02-21', 1, 90)"));
    struct Case {
        const char* window;
        const char* card; // the report's item, else none
        QStringList untick;
        QStringList gone;  // words printed nowhere: the columns' headings and values
        QStringList whole; // words printed as they are: the other columns'
        QStringList copy;  // the columns the tool's grid shows
    };
    const Case cases[] = {
        {"w_member_check_body_search",
         "M1",
         {"心率", "备注"},
         {"心率", "备注", "72", "68", "首次", "复测"},
         {"身高", "血压", "测试人", "M1", "2024-02-10", "08:30", "170.5", "64.4", "17.9", "95.1", "79.3", "98.2", "120/80",
          "118/78", "李教练"},
         {"会员号", "测试时间", "身高", "体重", "体脂率", "胸围", "腰围", "臀围", "血压", "测试人"}},
        {"w_goods_basic_member_duihuan_search",
         nullptr,
         {"会员姓名"},
         {"会员姓名", "张三", "李四"},
         {"会员卡号", "商品名称", "M1", "M2", "毛巾", "水杯", "2", "10.00", "0.90", "合计", "10.90", "2024-02-20"},
         {"会员卡号", "商品名称", "数量", "积分", "兑换时间"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        report = rt::openWindow(QString::fromLatin1(c.window));
        ASSERT_TRUE(report);
        QApplication::processEvents();
        control<QComboBox>(report, QStringLiteral("ddlb_section"))->setCurrentText(QStringLiteral("本月"));
        if (c.card) control<QLineEdit>(report, QStringLiteral("sle_1"))->setText(QString::fromLatin1(c.card));
        press(report, QStringLiteral("uo_cb_1"));
        ASSERT_EQ(control<rt::DataWindow>(report, QStringLiteral("dw_1"))->RowCount(), 2);
        press(report, QStringLiteral("uo_cb_3"));
        tool = qobject_cast<printing::w_printtool*>(rt::findWindow(QStringLiteral("w_printtool")));
        ASSERT_TRUE(tool);
        // The operator clicks each column's mark in the list.
        for (const QString& name : c.untick) {
            const long row = tool->dw_1->Find(QStringLiteral("cdataname = '%1'").arg(name), 1, tool->dw_1->RowCount());
            ASSERT_GT(row, 0) << name.toStdString();
            testing_support::clickItem(*tool->dw_1, row, QStringLiteral("bz"));
        }
        EXPECT_EQ(testing_support::shownColumns(*tool->dw_2), c.copy);
        press(tool, QStringLiteral("cb_4"));
        rt::DataWindow* layout = tool->dw_3;

        const std::vector<Word> words = printedWords(*layout, 1);
        ASSERT_FALSE(words.empty());
        for (const Word& w : words) {
            EXPECT_FALSE(c.gone.contains(w.text)) << w.text.toStdString();
            EXPECT_FALSE(w.text.contains(QLatin1Char('#')) || w.text.contains(QChar(0x2026))) << w.text.toStdString();
        }
        // The rules of the rows, one after each column shown and the frame's.
        std::vector<double> rules;
        for (double x : testing_support::printedRules(*layout))
            if (rules.empty() || x - rules.back() > 0.5) rules.push_back(x);
        ASSERT_EQ(rules.size(), size_t(c.copy.size() + 1));
        std::vector<int> filled(rules.size() - 1, 0);
        for (const QString& text : c.whole) {
            bool seen = false;
            for (const Word& w : words) {
                if (w.text != text) continue;
                seen = true;
                // Between two rules, crossing none.
                const auto after = std::upper_bound(rules.begin(), rules.end(), w.box.left());
                ASSERT_TRUE(after != rules.begin() && after != rules.end()) << text.toStdString();
                EXPECT_LE(w.box.right(), *after + 0.01) << text.toStdString();
                ++filled[size_t(after - rules.begin() - 1)];
            }
            EXPECT_TRUE(seen) << text.toStdString();
        }
        // No column stands empty where one was taken off.
        for (size_t i = 0; i < filled.size(); ++i) EXPECT_GT(filled[i], 0) << "column " << i;
        tool->closeWindow();
        report->closeWindow();
        QApplication::processEvents();
    }
}
