// The sales summaries on paper: an EAN-13 code, a long goods name, a
// nine-character cashier, the period labels and amounts of nine digits
// print whole, and nothing prints over anything else.
#include "frontdesk_fixture.h"
#include "runtime/core/transaction.h"

#include "printing/printing.h"
#include "reports/reports.h"
#include "runtime/dw/datawindow.h"
#include "runtime/window.h"
#include "support/pdf_words.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>

#include <functional>

using testing_support::control;
using testing_support::press;
using testing_support::pressEnter;
using testing_support::type;

namespace {

const QString kCode = QStringLiteral("6901234567892");
const QString kName = QStringLiteral("欧阳牌天然矿泉水（特大桶装）");
const QString kCashier = QStringLiteral("前台收银员欧阳娜娜");
const QString kAmount = QStringLiteral("123,456,789.01");

using testing_support::havePdfToText;
using testing_support::PdfWord;

class SummaryPaper : public frontdesk_testing::FrontdeskTest {
protected:
    void SetUp() override
    {
        FrontdeskTest::SetUp();
        printing::registerPrinting(rt::classes());
        reports::registerReports(rt::classes());
        rt::serverClock() = [] { return QDateTime(QDate(2024, 2, 29), QTime(18, 0)); };
        exec(QStringLiteral("INSERT INTO operator (u_id, u_name) VALUES ('001', '%1')").arg(kCashier));
        exec(QStringLiteral("INSERT INTO goods (id, 商品编号, 商品名称, 商品类别) VALUES ('g1', '%1', '%2', '饮料')")
                 .arg(kCode, kName));
        exec(QStringLiteral("INSERT INTO sale_line (id, id_2, b_1, b_2, b_3, bianhao, name, jia, shu, jine, charged, "
                            "cashier) VALUES ('L1', 'S1', 'M1', '张三', '2024-02-20', '%1', '%2', 12345678901, 1, "
                            "12345678901, 12345678901, '001')")
                 .arg(kCode, kName));
    }
    void TearDown() override
    {
        rt::serverClock() = nullptr;
        FrontdeskTest::TearDown();
    }
};

} // namespace

TEST_F(SummaryPaper, EverySummaryPrintsItsValuesWhole)
{
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    struct Case {
        const char* window;
        const char* query;
        const char* print;
        std::function<void(rt::Window*)> choose; // what the operator picks before the query
        QStringList whole;                       // words printed as they are
        int amounts;                             // how often the amount prints
        const char* under;                       // a word that stands above the column headings
    };
    const auto goods = [](rt::Window* w) {
        type(w, QStringLiteral("sle_1"), kCode);
        pressEnter(w, QStringLiteral("sle_1"));
    };
    const auto cashier = [](rt::Window* w) {
        type(w, QStringLiteral("sle_收银员"), QStringLiteral("001"));
        pressEnter(w, QStringLiteral("sle_收银员"));
    };
    const QStringList labels{QStringLiteral("开始时间："), QStringLiteral("终止时间：")};
    const Case cases[] = {
        {"w_xshz_yyr", "uo_cb_1", "uo_cb_3", nullptr, labels + QStringList{kCode, QStringLiteral("销售汇总统计")}, 1, ""},
        {"w_xshz_sp_date", "uo_cb_1", "uo_cb_3", goods, labels + QStringList{kCode, QStringLiteral("2024-02-20")}, 1, ""},
        {"w_xshz_sp", "cb_1", "cb_3", cashier, labels + QStringList{kCode, kCashier, QStringLiteral("合计")}, 2,
         "前台收银员欧阳娜娜"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        rt::Window* w = rt::openWindow(QString::fromLatin1(c.window));
        ASSERT_TRUE(w);
        QCoreApplication::processEvents();
        control<QComboBox>(w, QStringLiteral("ddlb_section"))->setCurrentText(QStringLiteral("本月"));
        if (c.choose) c.choose(w);
        press(w, QString::fromLatin1(c.query));
        const QString file = path(QString::fromLatin1(c.window) + QStringLiteral(".pdf"));
        control<rt::DataWindow>(w, QStringLiteral("dw_print"))
            ->Modify(QStringLiteral("DataWindow.Print.FileName='%1'").arg(file));
        dialogs().expectPrintedTo(file);
        press(w, QString::fromLatin1(c.print));
        const QRectF nameField =
            testing_support::printedField(*control<rt::DataWindow>(w, QStringLiteral("dw_print")), 1, kName);
        w->closeWindow();

        const std::vector<PdfWord> page = testing_support::pdfWords(file);
        QStringList texts;
        for (const PdfWord& word : page) texts << word.text;
        const QString all = texts.join(QLatin1Char(' '));
        for (const QString& t : c.whole) EXPECT_TRUE(texts.contains(t)) << t.toStdString() << " in " << all.toStdString();
        EXPECT_EQ(texts.count(kAmount), c.amounts) << all.toStdString();
        // The name, wrapped in its column, is all there in its lines.
        EXPECT_EQ(testing_support::textIn(page, nameField), kName) << all.toStdString();
        EXPECT_FALSE(all.contains(QChar(0x2026))) << all.toStdString();
        EXPECT_FALSE(all.contains(QLatin1Char('#'))) << all.toStdString();
        // Nothing prints over anything else, and the heading row is its own.
        EXPECT_EQ(testing_support::overlaps(page), std::vector<QString>{});
        if (*c.under) {
            double above = -1, headings = 1e9;
            for (const PdfWord& word : page) {
                if (word.text == QString::fromUtf8(c.under)) above = std::max(above, word.box.bottom());
                if (word.text == QStringLiteral("商品编号")) headings = std::min(headings, word.box.top());
            }
            EXPECT_GT(above, 0);
            EXPECT_LE(above, headings);
        }
        // Every value stands on the paper.
        for (const PdfWord& word : page) EXPECT_LE(word.box.right(), 595.5) << word.text.toStdString();
    }
}
