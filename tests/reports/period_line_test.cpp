// A report printed over a period says on paper which one: the line under
// its title is the period the report ran, for a shift, a day and a month,
// from every report window with a period; a report without one prints the
// application's own line, never the period of a report printed before it.
#include "reports_fixture.h"

#include "grid/uo_date_sec.h"
#include "printing/printing.h"
#include "printing/w_printtool.h"
#include "runtime/core/globals.h"
#include "runtime/core/transaction.h"
#include "runtime/dw/datawindow.h"
#include "runtime/dw/print.h"
#include "runtime/window.h"
#include "support/pdf_words.h"
#include "ui/uo_comctl_datetime.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>

using testing_support::control;
using testing_support::PdfWord;
using testing_support::press;

namespace {

// The one day the whole fixture hangs on: the server clock stands on it, the rows are dated to it
// and the expected period lines are written out from it. Moving it means changing the SQL literals
// and those lines as well.
const QDate kDay(2026, 12, 25);

// SetUp fixes the clock and stores the rows, printed() takes one report from its window to the
// words of its PDF, and TearDown puts the global clock and second line back so that no later test
// inherits them.
class PeriodLine : public reports_testing::ReportsTest {
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        // printed() later looks for w_printtool by name, so the printing classes are registered
        // before a report window opens.
        printing::registerPrinting(rt::classes());
        // 本日 and 本月 are worked out from the server's time, so it must be fixed before a window
        // opens. At 15:00 the custom range of 08:00 to 12:00 is already over, which keeps its line
        // distinct from the whole day's.
        rt::serverClock() = [] { return QDateTime(kDay, QTime(15, 0)); };
        // One row of each kind in the morning shift of the day.
        const QString fixture = QStringLiteral(
            "INSERT INTO card_level (卡编号, 卡名称) VALUES ('L1', '金卡');"
            "INSERT INTO member_card (会员卡号, 会员姓名, 会员生日, 发卡日期, car_jb, 卡余额) VALUES "
            "('M1', '张三', '1990-12-25', '2026-12-25 09:00:00', 'L1', 1000);"
            "INSERT INTO card_money (会员卡号, kind, amount, booked_at, operator_name) VALUES "
            "('M1', '存款', 10000, '2026-12-25 09:00:00', 'sys'), ('M1', '取款', 100, '2026-12-25 09:30:00', 'sys');"
            "INSERT INTO card_operation_log (会员卡号, amount_text, amount, new_state, booked_at, operator_name) VALUES "
            "('M1', '1.5', 150, NULL, '2026-12-25 09:00:00', 'sys');"
            "INSERT INTO goods (id, 商品编号, 商品名称, 商品类别, 商品数量, 预售价) VALUES "
            "('g1', 'G1', 'apple', 'C1', 12, 300);"
            "INSERT INTO goods_type (编号, 分类名称) VALUES ('C1', '水果');"
            "INSERT INTO points_redemption (id, bianhao, name, riqi, shu, jf) VALUES "
            "('p1', 'M1', '毛巾', '2026-12-25', 1, 100);"
            "INSERT INTO sale_header (id, bianhao, name, riqi, jine, zk, zk_jine) VALUES "
            "('H1', 'M1', '张三', '2026-12-25', 600, 100, 0);"
            "INSERT INTO sale_line (id, id_2, b_1, b_2, b_3, bianhao, name, jia, shu, jine, charged, cashier) VALUES "
            "('c1', 'H1', NULL, NULL, '2026-12-25', 'G1', 'apple', 300, 2, 600, 600, 'sys'), "
            "('s1', 'X1', '261225090000', '散客', '2026-12-25', 'G1', 'apple', 300, 1, 300, 300, 'sys');"
            "INSERT INTO entry_log (id, 会员卡号, 手牌号, 入场时间, operator_name, 出场时间) VALUES "
            "('e1', 'M1', 'T1', '2026-12-25 09:00:00', 'sys', NULL);"
            "INSERT INTO stock_movement (id, riqi, bianhao, name, io, shu) VALUES "
            "('m1', '2026-12-25', 'G1', 'apple', '进货', 20);"
            "INSERT INTO operator (u_id, u_name) VALUES ('9', '王五');"
            "INSERT INTO visitor (客户编号, 访问时间, 会籍顾问) VALUES ('K1', '2026-12-25 09:00:00', '王五');"
            "INSERT INTO body_test (id, 会员号, 测试时间, 体重) VALUES ('t1', 'M1', '2026-12-25 09:00:00', 70);"
            "INSERT INTO training_plan (会员卡号, 做计划时间, 训练目标) VALUES ('M1', '2026-12-25 09:00:00', '减脂')");
        // Each piece between semicolons runs as a statement of its own, so no literal above may
        // contain a semicolon, and the last statement ends without one to avoid an empty piece.
        for (const QString& statement : fixture.split(QLatin1Char(';'))) exec(statement);
    }
    void TearDown() override
    {
        if (tool) tool->closeWindow();
        rt::serverClock() = nullptr;
        // The second test stores a text here, and the first expects an empty line after each
        // print.
        rt::app().report_second_line.clear();
        ReportsTest::TearDown();
    }

    struct Report {
        const char* window;
        const char* title; // as the print heads it
        // Null for a report that needs no item; item is read only when edit is set. Both are
        // UTF-8, since names such as sle_商品类别 are not Latin-1.
        const char* edit = nullptr;
        const char* item = nullptr;
    };
    // The report queried over section (自定义: 08:00–12:00 of the day) and
    // printed through the layout tool: the words of its PDF's first page.
    // With then, the period is set to that section after the query.
    std::vector<PdfWord> printed(const Report& r, const QString& section, const QString& then = {})
    {
        QPointer<rt::Window> w = rt::openWindow(QString::fromLatin1(r.window));
        EXPECT_TRUE(w);
        if (!w) return {};
        // Runs on every return below, the early one without a tool included, and closes the tool
        // before the report that opened it. The words are already read from the PDF by then. The
        // null checks cover a window that is gone already.
        const auto close = qScopeGuard([&] {
            if (tool) tool->closeWindow();
            if (w) w->closeWindow();
        });
        QApplication::processEvents();
        control<QComboBox>(w, QStringLiteral("ddlb_section"))->setCurrentText(section);
        if (section == grid::kCustomSection) {
            auto* p = w->findChild<grid::uo_date_sec*>(QStringLiteral("uo_1"));
            p->uo_start->of_set_date(kDay);
            p->uo_end->of_set_date(kDay);
            p->em_1->setText(QStringLiteral("08:00:00"));
            p->em_2->setText(QStringLiteral("12:00:00"));
        }
        if (r.edit) control<QLineEdit>(w, QString::fromUtf8(r.edit))->setText(QString::fromUtf8(r.item));
        // Only some windows have this field, so it is looked up with findChild and passed over
        // where it is null.
        if (auto* kind = w->findChild<QLineEdit*>(QStringLiteral("sle_收银员"))) kind->setText(QStringLiteral("全部"));
        // The windows name their buttons in two ways: where cb_1 exists, cb_1 queries and cb_3
        // prints; elsewhere uo_cb_1 and uo_cb_3 do.
        const bool twoPickers = w->findChild<QWidget*>(QStringLiteral("cb_1")) != nullptr;
        press(w, twoPickers ? QStringLiteral("cb_1") : QStringLiteral("uo_cb_1"));
        // An empty report would prove nothing about its period. The check is EXPECT because the
        // fatal ASSERT macros cannot be used in a function that returns a value.
        EXPECT_GE(control<rt::DataWindow>(w, QStringLiteral("dw_1"))->RowCount(), 1);
        // The query button is not pressed again, so the rows stay those of section while the
        // window shows then.
        if (!then.isEmpty()) control<QComboBox>(w, QStringLiteral("ddlb_section"))->setCurrentText(then);
        press(w, twoPickers ? QStringLiteral("cb_3") : QStringLiteral("uo_cb_3"));
        tool = qobject_cast<printing::w_printtool*>(rt::findWindow(QStringLiteral("w_printtool")));
        EXPECT_TRUE(tool);
        if (!tool) return {};
        press(tool, QStringLiteral("cb_4"));
        // Each call writes the same file name, which is harmless as the words are read before the
        // next print.
        const QString file = path(QStringLiteral("period.pdf"));
        QString error;
        EXPECT_EQ(rt::dw::printToPdf(*tool->dw_3, file, true, &error), 1) << error.toStdString();
        return testing_support::pdfWords(file);
    }

    // Set by printed() and shared with TearDown; a QPointer turns null when the window is
    // destroyed, so neither closes a dead one.
    QPointer<printing::w_printtool> tool;
};

// The words of the line right under the title, joined.
QString lineUnderTitle(const std::vector<PdfWord>& page, const QString& title)
{
    // A null box means the title is not found yet, so the first exact match wins. The title has to
    // come out of the PDF as a single word.
    QRectF head;
    for (const PdfWord& w : page)
        if (w.text == title && head.isNull()) head = w.box;
    if (head.isNull()) return QStringLiteral("(no title)");
    // Finds the highest word that starts under the title, with half a unit of tolerance: for a
    // title ending at 50, a word at 49.6 counts and one at 49.4 does not. With nothing below, top
    // stays at 1e9 and the result is empty.
    double top = 1e9;
    for (const PdfWord& w : page)
        if (w.box.top() >= head.bottom() - 0.5) top = std::min(top, w.box.top());
    // Words starting less than 2 units below top share its line: with top at 60, 61.9 joins and 62
    // does not. They are joined in the order the page lists them.
    QString line;
    for (const PdfWord& w : page)
        if (w.box.top() >= head.bottom() - 0.5 && w.box.top() < top + 2) line += (line.isEmpty() ? "" : " ") + w.text;
    return line;
}

} // namespace

TEST_F(PeriodLine, EveryReportOverAPeriodPrintsThePeriodItRan)
{
    if (!testing_support::havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // Three windows share the title 会员卡日常操作查询, so a failure is told apart by the window name in
    // the trace.
    const Report reports[] = {
        {"w_member_card_search_birthday", "会员生日查询"},
        {"w_member_card_loginmoney_search", "会员存款查询"},
        {"w_member_card_outmoney_search", "会员取款查询"},
        {"w_member_card_salesthing_search", "会员消费查询"},
        {"w_goods_basic_member_duihuan_search", "会员兑换商品查询"},
        {"w_member_goods_xiaofei_search", "会员购买商品查询"},
        {"w_customer_goods_xiaofei_search", "散客购买商品查询"},
        {"w_goods_xiaofei_total_search", "商品消费合计查询"},
        {"w_goods_sales_lirui_search", "商品销售利润查询"},
        {"w_member_login_lout_log_search", "会员进出场记录查询"},
        {"w_member_card_states_search", "会员卡日常操作查询", "sle_1", "返点"},
        {"w_goods_simple_search_totile", "单个商品的销售汇总", "sle_1", "apple"},
        {"w_member_card_search_start", "新增会员查询", "sle_1", "金卡"},
        {"w_goods_basic_login_out_search", "销售商品进退货查询", "sle_商品类别", "全部"},
        {"w_fangke_dengji_view_search", "访客情况查询"},
        {"w_fangke_dengji_guwen_search", "访客登记会集顾问查询", "sle_1", "王五"},
        {"w_member_check_body_search", "会员卡日常操作查询", "sle_1", "M1"},
        {"w_member_gym_plan_search", "会员卡日常操作查询", "sle_1", "M1"},
    };
    // The month ends on the clock's day, 25 December, rather than on the 31st.
    const struct {
        QString section, line;
    } periods[] = {
        {grid::kCustomSection, QStringLiteral("2026-12-25 08:00:00 至 2026-12-25 12:00:00")},
        {QStringLiteral("本日"), QStringLiteral("2026-12-25 00:00:00 至 2026-12-25 23:59:59")},
        {QStringLiteral("本月"), QStringLiteral("2026-12-01 00:00:00 至 2026-12-25 23:59:59")},
    };
    for (const Report& r : reports) {
        for (const auto& p : periods) {
            SCOPED_TRACE(std::string(r.window) + " " + p.section.toStdString());
            const std::vector<PdfWord> page = printed(r, p.section);
            EXPECT_EQ(lineUnderTitle(page, QString::fromUtf8(r.title)), p.line);
            // The period is this print's alone.
            EXPECT_EQ(rt::app().report_second_line, QString());
        }
    }
    // A period chosen after the query is not the rows' period: it does not print.
    EXPECT_EQ(lineUnderTitle(printed(reports[1], QStringLiteral("本日"), QStringLiteral("本月")),
                             QString::fromUtf8(reports[1].title)),
              periods[1].line);
}

// A report without a period, printed after one with a period, prints the
// application's line as it stands, which the period took the place of for
// its own print alone.
TEST_F(PeriodLine, AReportWithoutAPeriodPrintsNoneOfAnEarlierOne)
{
    if (!testing_support::havePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // A text that is neither empty nor a period shows both kinds of failure: a period left behind
    // and a line wiped out.
    rt::app().report_second_line = QStringLiteral("健身俱乐部");
    const std::vector<PdfWord> before = printed({"w_member_card_loginmoney_search", "会员存款查询"}, QStringLiteral("本日"));
    EXPECT_EQ(lineUnderTitle(before, QStringLiteral("会员存款查询")),
              QStringLiteral("2026-12-25 00:00:00 至 2026-12-25 23:59:59"));
    // 本日 is passed here too, because printed() sets ddlb_section in whichever window it opens.
    const std::vector<PdfWord> stock =
        printed({"w_goods_basic_kucun_search", "商品库存查询", "sle_1", "apple"}, QStringLiteral("本日"));
    EXPECT_EQ(lineUnderTitle(stock, QStringLiteral("商品库存查询")), QStringLiteral("健身俱乐部"));
    // The first test starts from an empty line and cannot tell restoring from clearing; this one
    // can.
    EXPECT_EQ(rt::app().report_second_line, QStringLiteral("健身俱乐部"));
}
