// A report's notes as the operator sees them: opened from the menu, queried
// over its day or an hour of it, the lines under the grid are whole at the
// desks' screen sizes and after the window is made narrower, and they print
// under the report's rows.
#include "walk_fixture.h"

#include "grid/uo_date_sec.h"
#include "runtime/centring.h"
#include "runtime/core/globals.h"
#include "runtime/core/transaction.h"
#include "runtime/dw/datawindow.h"
#include "support/pdf_words.h"
#include "ui/uo_comctl_datetime.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

const QDate kDay(2026, 12, 24);

using testing_support::control;
using testing_support::press;

class ReportNotes : public shell_testing::FrameWalkTest {
protected:
    void SetUp() override
    {
        FrameWalkTest::SetUp();
        rt::serverClock() = [] { return QDateTime(kDay, QTime(10, 30)); };
        // Two walk-in lines of old files: one whose day no reader takes, one
        // with its day alone, which an hour of that day counts whole.
        storedBefore(
            QStringLiteral("INSERT INTO sale_line (id, id_2, b_1, b_2, b_3, bianhao, name, jia, shu, jine, charged) VALUES "
                           "('old1', 'OLDX', 'w', '散客', '2026-12-24', 'W1', '矿泉水', 350, 2, 700, 700), "
                           "('old2', 'OLDY', 'w', '散客', '2026-02-30', 'W1', '矿泉水', 350, 1, 350, 350)"));
    }
    void TearDown() override
    {
        rt::setScreenSource(nullptr);
        rt::serverClock() = nullptr;
        FrameWalkTest::TearDown();
    }

    // 散客购买商品查询 from the menu, queried over section: 自定义 is
    // 09:00–10:00 of the day.
    rt::Window* queried(const QString& section)
    {
        rt::Window* w = command(QStringLiteral("散客购买商品查询（Ｏ）"), QStringLiteral("w_customer_goods_xiaofei_search"));
        if (!w) return nullptr;
        control<QComboBox>(w, QStringLiteral("ddlb_section"))->setCurrentText(section);
        if (section == grid::kCustomSection) {
            auto* period = w->findChild<grid::uo_date_sec*>(QStringLiteral("uo_1"));
            period->uo_start->of_set_date(kDay);
            period->uo_end->of_set_date(kDay);
            period->em_1->setText(QStringLiteral("09:00:00"));
            period->em_2->setText(QStringLiteral("10:00:00"));
        }
        press(w, QStringLiteral("uo_cb_1"));
        shell_testing::pump();
        return w;
    }
};

const QString kUnplaced = QStringLiteral("有 1 条记录的日期无法识别");
const QString kWhole = QStringLiteral("已按整天计入。");
const QStringList kBeside{QStringLiteral("dw_1"), QStringLiteral("uo_cb_1"), QStringLiteral("uo_cb_2"),
                          QStringLiteral("uo_cb_3")};

} // namespace

TEST_F(ReportNotes, TheNotesUnderAReportAreWholeAtEverySize)
{
    // A named period takes its days whole: only hours count a day's row whole.
    const struct {
        QString section;
        bool countedWhole;
    } queries[] = {{QStringLiteral("本日"), false}, {grid::kCustomSection, true}};
    for (const QSize screen : {QSize(800, 600), QSize(1024, 768)}) {
        rt::setScreenSource([screen] { return std::optional<QSize>(screen); });
        frame->setWindowState(Qt::WindowNoState);
        frame->resize(screen);
        shell_testing::pump();
        for (const auto& q : queries) {
            SCOPED_TRACE(testing::Message() << screen.width() << "×" << screen.height() << " " << q.section.toStdString());
            QPointer<rt::Window> w = queried(q.section);
            ASSERT_TRUE(w);
            auto* notes = control<QLabel>(w, QStringLiteral("st_unplaced"));
            ASSERT_TRUE(notes);
            EXPECT_TRUE(notes->text().startsWith(kUnplaced)) << notes->text().toStdString();
            EXPECT_EQ(notes->text().endsWith(kWhole), q.countedWhole) << notes->text().toStdString();
            EXPECT_TRUE(testing_support::showsWholeText(notes, kBeside));
            // Narrower, the lines are more and the grid gives them the room.
            const int gridHeight = control(w, QStringLiteral("dw_1"))->height();
            const int lines = notes->height();
            w->resize(w->width() * 2 / 3, w->height());
            shell_testing::pump();
            EXPECT_TRUE(testing_support::showsWholeText(notes, kBeside));
            EXPECT_GT(notes->height(), lines);
            EXPECT_LT(control(w, QStringLiteral("dw_1"))->height(), gridHeight);
            w->closeWindow();
            shell_testing::pump();
        }
    }
}

TEST_F(ReportNotes, TheNotesPrintUnderTheReportsRows)
{
    if (!testing_support::havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    rt::Window* w = queried(grid::kCustomSection);
    ASSERT_TRUE(w);
    const QString notes = control<QLabel>(w, QStringLiteral("st_unplaced"))->text();
    ASSERT_TRUE(notes.endsWith(kWhole)) << notes.toStdString();
    press(w, QStringLiteral("uo_cb_3"));
    shell_testing::pump();
    rt::Window* tool = rt::findWindow(QStringLiteral("w_printtool"));
    ASSERT_TRUE(tool);
    press(tool, QStringLiteral("cb_4"));
    // The notes make the report no wider than its paper.
    const auto* fit = tool->findChild<QLabel*>(QStringLiteral("st_fit"));
    EXPECT_TRUE(!fit || fit->isHidden()) << fit->text().toStdString();
    const QString file = path(QStringLiteral("report.pdf"));
    control<rt::DataWindow>(tool, QStringLiteral("dw_3"))
        ->Modify(QStringLiteral("DataWindow.Print.FileName='%1'").arg(file));
    dialogs().expectPrintedTo(file);
    press(tool, QStringLiteral("cb_6"));

    const std::vector<testing_support::PdfWord> page = testing_support::pdfWords(file);
    QStringList texts;
    double rows = 0, footer = 0;
    for (const testing_support::PdfWord& word : page) {
        texts << word.text;
        if (word.text == QStringLiteral("矿泉水")) rows = std::max(rows, word.box.bottom());
        if (word.text.startsWith(QStringLiteral("制表日期"))) footer = word.box.top();
    }
    // The notes say what they count, not where they stand: the same words
    // red on screen and black on paper.
    ASSERT_TRUE(notes.contains(QStringLiteral("不计入任何期间"))) << notes.toStdString();
    EXPECT_FALSE(notes.contains(QStringLiteral("报表下方"))) << notes.toStdString();
    const QRectF printed = testing_support::spelledBy(page, notes);
    ASSERT_FALSE(printed.isEmpty()) << texts.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(texts.join(QString()).contains(QStringLiteral("报表下方"))) << texts.join(QLatin1Char(' ')).toStdString();
    EXPECT_GT(rows, 0);
    EXPECT_GE(printed.top(), rows);
    EXPECT_GE(footer, printed.bottom());
    EXPECT_EQ(testing_support::overlaps(page), std::vector<QString>{});
    // Every line on the paper.
    EXPECT_LE(printed.right(), 595.5);
}
