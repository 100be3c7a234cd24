// The sales summaries on paper: an EAN-13 code, a long goods name, a
// nine-character cashier, the period labels and amounts of nine digits
// print whole, and nothing prints over anything else.
#include "frontdesk_fixture.h"
#include "runtime/core/transaction.h"

#include "grid/report_notes.h"
#include "grid/uo_date_sec.h"
#include "printing/printing.h"
#include "reports/reports.h"
#include "runtime/dw/datawindow.h"
#include "runtime/dw/render.h"
#include "runtime/window.h"
#include "support/pdf_words.h"
#include "ui/uo_comctl_datetime.h"

#include <QComboBox>
#include <QLabel>
#include <QCoreApplication>
#include <QLineEdit>

#include <algorithm>
#include <functional>

using testing_support::control;
using testing_support::press;
using testing_support::pressEnter;
using testing_support::type;

namespace {

// Thirteen digits without a space, so the code can come back from the PDF as one word and be
// compared as a whole.
const QString kCode = QStringLiteral("6901234567892");
const QString kName = QStringLiteral("欧阳牌天然矿泉水（特大桶装）");
const QString kCashier = QStringLiteral("前台收银员欧阳娜娜");
// The sale stores 12345678901 in hundredths; on paper that has to read 123,456,789.01, grouped and
// with two decimals.
const QString kAmount = QStringLiteral("123,456,789.01");

using testing_support::havePdfToText;
using testing_support::PdfWord;

// Gives each test one sale built to strain the layout: long name, long code, long cashier and a
// nine-digit amount, all on a fixed clock. The tests open a summary through queried, print it to a
// PDF and judge the words read back with their boxes, so they check the paper and not the screen.
class SummaryPaper : public frontdesk_testing::FrontdeskTest {
protected:
    void SetUp() override
    {
        FrontdeskTest::SetUp();
        printing::registerPrinting(rt::classes());
        reports::registerReports(rt::classes());
        // Fixes today at 2024-02-29, a leap day, at 18:00. 本月 then runs from the 1st to the 29th
        // and takes in the sale of the 20th, while 本日 is the 29th alone.
        rt::serverClock() = [] { return QDateTime(QDate(2024, 2, 29), QTime(18, 0)); };
        // The sale line holds just the number 001. The cashier's name is stored in this row alone,
        // so finding it on paper shows that the number was resolved to the name.
        exec(QStringLiteral("INSERT INTO operator (u_id, u_name) VALUES ('001', '%1')").arg(kCashier));
        exec(QStringLiteral("INSERT INTO goods (id, 商品编号, 商品名称, 商品类别) VALUES ('g1', '%1', '%2', '饮料')")
                 .arg(kCode, kName));
        // With a quantity of 1, price, amount and charged sum are all 12345678901, so the figures
        // agree with each other.
        exec(QStringLiteral("INSERT INTO sale_line (id, id_2, b_1, b_2, b_3, bianhao, name, jia, shu, jine, charged, "
                            "cashier) VALUES ('L1', 'S1', 'M1', '张三', '2024-02-20', '%1', '%2', 12345678901, 1, "
                            "12345678901, 12345678901, '001')")
                 .arg(kCode, kName));
    }
    void TearDown() override
    {
        // The clock is shared state that outlives the test, so it is cleared here; otherwise later
        // tests in the same process would still run on 2024-02-29.
        rt::serverClock() = nullptr;
        FrontdeskTest::TearDown();
    }

    // The summary window queried over 本月, after choose picked what the
    // operator picks before the query.
    static rt::Window* queried(const char* window, const char* query, const std::function<void(rt::Window*)>& choose)
    {
        rt::Window* w = rt::openWindow(QString::fromLatin1(window));
        if (!w) return nullptr;
        QCoreApplication::processEvents();
        // Set before choose runs, so that choose can replace it. The period test relies on this to
        // put its own section in place of 本月.
        control<QComboBox>(w, QStringLiteral("ddlb_section"))->setCurrentText(QStringLiteral("本月"));
        // Calling an empty std::function throws, and the w_xshz_yyr cases pass nullptr because
        // nothing is picked there.
        if (choose) choose(w);
        press(w, QString::fromLatin1(query));
        return w;
    }
};

void goods(rt::Window* w)
{
    type(w, QStringLiteral("sle_1"), kCode);
    pressEnter(w, QStringLiteral("sle_1"));
}

// Enters the operator number, not the name; the printed page is then expected to show the full
// name.
void cashier(rt::Window* w)
{
    type(w, QStringLiteral("sle_收银员"), QStringLiteral("001"));
    pressEnter(w, QStringLiteral("sle_收银员"));
}

} // namespace

TEST_F(SummaryPaper, EverySummaryPrintsItsValuesWhole)
{
    // The checks read the PDF back through pdftotext, so a machine without it skips the test
    // instead of failing it.
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    struct Case {
        const char* window;
        const char* query;
        const char* print;
        std::function<void(rt::Window*)> choose; // what the operator picks before the query
        QStringList whole;                       // words printed as they are
        // Counted over whole words equal to kAmount, so an amount that is cut or split lowers the
        // count and fails the case.
        int amounts;                             // how often the amount prints
        const char* under;                       // a word that stands above the column headings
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
        rt::Window* w = queried(c.window, c.query, c.choose);
        ASSERT_TRUE(w);
        const QString file = path(QString::fromLatin1(c.window) + QStringLiteral(".pdf"));
        control<rt::DataWindow>(w, QStringLiteral("dw_print"))
            ->Modify(QStringLiteral("DataWindow.Print.FileName='%1'").arg(file));
        // The expectation has to stand before the press, because printing happens during the
        // press.
        dialogs().expectPrintedTo(file);
        press(w, QString::fromLatin1(c.print));
        // Read while the window is still open, since the DataWindow goes with it. The rectangle is
        // held by value and stays usable after closeWindow, when the PDF is examined.
        const QRectF nameField =
            testing_support::printedField(*control<rt::DataWindow>(w, QStringLiteral("dw_print")), 1, kName);
        w->closeWindow();

        const std::vector<PdfWord> page = testing_support::pdfWords(file);
        QStringList texts;
        for (const PdfWord& word : page) texts << word.text;
        const QString all = texts.join(QLatin1Char(' '));
        // QStringList::contains compares whole entries, so a code that lost its last digit does
        // not pass as a part of the right one. The joined text serves the failure message.
        for (const QString& t : c.whole) EXPECT_TRUE(texts.contains(t)) << t.toStdString() << " in " << all.toStdString();
        EXPECT_EQ(texts.count(kAmount), c.amounts) << all.toStdString();
        // The name, wrapped in its column, is all there in its lines.
        EXPECT_EQ(testing_support::textIn(page, nameField), kName) << all.toStdString();
        // An ellipsis or a # on the page would mean a value was shortened or replaced because its
        // field was too narrow.
        EXPECT_FALSE(all.contains(QChar(0x2026))) << all.toStdString();
        EXPECT_FALSE(all.contains(QLatin1Char('#'))) << all.toStdString();
        // Nothing prints over anything else, and the heading row is its own.
        EXPECT_EQ(testing_support::overlaps(page), std::vector<QString>{});
        if (*c.under) {
            // Coordinates grow downwards. The loop keeps the lowest bottom edge of the word and
            // the highest top edge of the headings, the strictest pair: bottoms of 80 and 95
            // against tops of 100 and 102 compare 95 with 100. If the word is not found, above
            // stays -1 and the first check fails.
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

// Each summary's PDF carries the summary's title, and the notes of its
// query (a line whose day no reader takes) print under its rows, once
// however often it prints.
TEST_F(SummaryPaper, EverySummaryIsTitledAndPrintsItsNotesUnderItsRows)
{
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // February 2024 ends on the 29th, so the 31st is no day. Goods and cashier match the first
    // sale, so the choices made before the query do not shut this line out on those grounds.
    storedBefore(QStringLiteral("INSERT INTO sale_line (id, id_2, b_1, b_2, b_3, bianhao, name, jia, shu, jine, charged, "
                                "cashier) VALUES ('L2', 'S2', 'M1', '张三', '2024-02-31', '%1', '%2', 100, 1, 100, 100, "
                                "'001')")
                     .arg(kCode, kName));
    const struct {
        const char* window;
        const char* query;
        const char* print;
        std::function<void(rt::Window*)> choose;
        const char* title;
    } cases[] = {
        {"w_xshz_yyr", "uo_cb_1", "uo_cb_3", nullptr, "销售汇总统计"},
        {"w_xshz_sp_date", "uo_cb_1", "uo_cb_3", goods, "单品销售汇总统计"},
        {"w_xshz_sp", "cb_1", "cb_3", cashier, "销售汇总"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        rt::Window* w = queried(c.window, c.query, c.choose);
        ASSERT_TRUE(w);
        // The label's text is taken after the query and then searched for on paper, which ties
        // screen and print to the same wording.
        const QString notes = control<QLabel>(w, QStringLiteral("st_unplaced"))->text();
        EXPECT_TRUE(notes.startsWith(QStringLiteral("有 1 条记录的日期无法识别"))) << notes.toStdString();
        // Red on screen, black on paper, in the same words: what they
        // count, not where they stand.
        EXPECT_TRUE(notes.endsWith(QStringLiteral("不计入任何期间。"))) << notes.toStdString();
        EXPECT_FALSE(notes.contains(QStringLiteral("报表下方"))) << notes.toStdString();
        const QString& onPaper = notes;
        std::vector<PdfWord> first;
        // Printing twice from the same window shows whether the notes pile up: a second copy would
        // raise the word count above that of the first page.
        for (int print = 1; print <= 2; ++print) {
            const QString file = path(QStringLiteral("%1-%2.pdf").arg(QString::fromLatin1(c.window)).arg(print));
            control<rt::DataWindow>(w, QStringLiteral("dw_print"))
                ->Modify(QStringLiteral("DataWindow.Print.FileName='%1'").arg(file));
            dialogs().expectPrintedTo(file);
            press(w, QString::fromLatin1(c.print));
            EXPECT_EQ(testing_support::pdfTitle(file), QString::fromUtf8(c.title));
            const std::vector<PdfWord> page = testing_support::pdfWords(file);
            const QRectF printed = testing_support::spelledBy(page, onPaper);
            // An empty rectangle means the notes were not found, and the position checks below
            // would then say nothing.
            ASSERT_FALSE(printed.isEmpty());
            EXPECT_TRUE(std::none_of(page.begin(), page.end(),
                                     [](const PdfWord& word) { return word.text.contains(QStringLiteral("报表下方")); }));
            for (const PdfWord& word : page) {
                if (word.text == kCode) {
                    // The code stands in the goods rows, so the notes must begin at or below the
                    // bottom edge of each one.
                    EXPECT_GE(printed.top(), word.box.bottom());
                }
            }
            EXPECT_EQ(testing_support::overlaps(page), std::vector<QString>{});
            EXPECT_LE(printed.right(), 595.5);
            if (print == 1) first = page;
            EXPECT_EQ(page.size(), first.size());
        }
        // Nor do they make the summary print smaller than it would without them.
        {
            auto* dw = control<rt::DataWindow>(w, QStringLiteral("dw_print"));
            // Taken while the notes are still set, then compared after clearing them. This comes
            // after both prints, which need the notes in place.
            const double scale = dw->pagination()->setup().scale;
            grid::setPrintNotes(*dw, QString());
            EXPECT_EQ(dw->pagination()->setup().scale, scale);
        }
        w->closeWindow();
    }
}

// Each summary prints the period it ran in its heading: a shift, the day
// and the month.
TEST_F(SummaryPaper, EverySummaryPrintsThePeriodItRan)
{
    if (!havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // The first sale is dated the 20th, so this one gives the shift and 本日, both on the 29th, a
    // sale of their own day.
    exec(QStringLiteral("INSERT INTO sale_line (id, id_2, b_1, b_2, b_3, bianhao, name, jia, shu, jine, charged, "
                        "cashier) VALUES ('L3', 'S3', 'M1', '张三', '2024-02-29', '%1', '%2', 100, 1, 100, 100, '001')")
             .arg(kCode, kName));
    const struct {
        const char* window;
        const char* query;
        const char* print;
        std::function<void(rt::Window*)> choose;
    } cases[] = {
        {"w_xshz_yyr", "uo_cb_1", "uo_cb_3", nullptr},
        {"w_xshz_sp_date", "uo_cb_1", "uo_cb_3", goods},
        {"w_xshz_sp", "cb_1", "cb_3", cashier},
    };
    // The expected ends are those on paper. 本日 and 本月 close at 23:59:59 although the clock stands
    // at 18:00, so a period is not cut off at the present moment.
    const struct {
        QString section, start, end;
    } periods[] = {
        {grid::kCustomSection, QStringLiteral("2024-02-29 08:00:00"), QStringLiteral("2024-02-29 12:00:00")},
        {QStringLiteral("本日"), QStringLiteral("2024-02-29 00:00:00"), QStringLiteral("2024-02-29 23:59:59")},
        {QStringLiteral("本月"), QStringLiteral("2024-02-01 00:00:00"), QStringLiteral("2024-02-29 23:59:59")},
    };
    for (const auto& c : cases) {
        for (const auto& p : periods) {
            SCOPED_TRACE(std::string(c.window) + " " + p.section.toStdString());
            // The lambda captures by reference, which holds because queried calls it before
            // returning and does not keep it.
            rt::Window* w = queried(c.window, c.query, [&](rt::Window* win) {
                control<QComboBox>(win, QStringLiteral("ddlb_section"))->setCurrentText(p.section);
                // Dates and times are entered for the custom section alone; the other two must get
                // their ends from the section and the clock.
                if (p.section == grid::kCustomSection) {
                    auto* range = win->findChild<grid::uo_date_sec*>(QStringLiteral("uo_1"));
                    range->uo_start->of_set_date(QDate(2024, 2, 29));
                    range->uo_end->of_set_date(QDate(2024, 2, 29));
                    range->em_1->setText(QStringLiteral("08:00:00"));
                    range->em_2->setText(QStringLiteral("12:00:00"));
                }
                // This lambda is never empty, so the check in queried does not cover an empty
                // c.choose; it has to be tested here again.
                if (c.choose) c.choose(win);
            });
            ASSERT_TRUE(w);
            const QString file =
                path(QStringLiteral("%1-%2.pdf").arg(QString::fromLatin1(c.window), p.start.left(10) + p.end.mid(11, 2)));
            control<rt::DataWindow>(w, QStringLiteral("dw_print"))
                ->Modify(QStringLiteral("DataWindow.Print.FileName='%1'").arg(file));
            dialogs().expectPrintedTo(file);
            press(w, QString::fromLatin1(c.print));
            w->closeWindow();
            const std::vector<PdfWord> page = testing_support::pdfWords(file);
            // Both ends on one line of the heading, above the column headings.
            const QRectF from = testing_support::spelledBy(page, QStringLiteral("开始时间：") + p.start);
            const QRectF to = testing_support::spelledBy(page, QStringLiteral("终止时间：") + p.end);
            QStringList texts;
            for (const PdfWord& word : page) texts << word.text;
            // Label and value are looked up together, so a right date behind the wrong label is
            // not accepted. On failure the page's words are shown.
            ASSERT_FALSE(from.isEmpty()) << texts.join(QLatin1Char(' ')).toStdString();
            ASSERT_FALSE(to.isEmpty()) << texts.join(QLatin1Char(' ')).toStdString();
            // Tops within one unit count as the same line; the next check then puts the start
            // wholly to the left of the end.
            EXPECT_NEAR(from.top(), to.top(), 1.0);
            EXPECT_LT(from.right(), to.left());
            for (const PdfWord& word : page) {
                if (word.text == QStringLiteral("商品编号")) {
                    EXPECT_LE(from.bottom(), word.box.top());
                }
            }
        }
    }
}
