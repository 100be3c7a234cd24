// The report windows over one small fixture: the rows and totals each
// report shows for a period, the period refusal, the item pickers and the
// print reaching the layout tool; and the plan of every report's query.
#include "reports_fixture.h"
#include "runtime/core/transaction.h"

#include "club/card_operations.h"
#include "club/consumption.h"
#include "club/counter_sale.h"
#include "grid/unplaced_dates.h"
#include "grid/uo_date_sec.h"
#include "goods/goods.h"
#include "printing/printing.h"
#include "printing/w_printtool.h"
#include "runtime/core/period_sql.h"
#include "runtime/core/secrets.h"
#include "runtime/core/schema_dates.h"
#include "runtime/dw/print.h"
#include "runtime/focus.h"
#include "grid/kit/str_printtool.h"
#include "reports/report_base.h"
#include "runtime/dw/datawindow.h"
#include "runtime/dw/def.h"
#include "runtime/dw/datastore.h"
#include "runtime/core/globals.h"
#include "runtime/window.h"
#include "support/date_spellings.h"
#include "support/grid.h"
#include "support/keys.h"
#include "grid/kit/definitions.h"
#include "ui/uo_comctl_datetime.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

using testing_support::control;
using testing_support::press;
using testing_support::pressEnter;
using testing_support::type;

namespace {

class ReportWindows : public reports_testing::ReportsTest {
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        rt::serverClock() = [] { return QDateTime(QDate(2024, 2, 29), QTime(18, 0)); };
        rt::app().report_second_line = QStringLiteral("健身俱乐部");
        layoutTool_ = reports::reportLayoutTool();
        reports::reportLayoutTool() = [this](const kit::str_printtool& b) { printed.push_back(b); };
        const QString fixture = QStringLiteral(
            "INSERT INTO card_level (卡编号, 卡名称) VALUES ('L1', '金卡'), ('L2', '银卡');"
            "INSERT INTO member_card (会员卡号, 会员姓名, 会员生日, 发卡日期, car_jb, 卡余额) VALUES "
            "('M1', '张三', '1990-02-10', '2024-02-05', 'L1', 1000), ('M2', '李四', '1985-03-01', '2024-01-20', 'L1', 0), "
            "('M3', '王五', '2000-02-29', '2024-02-29', 'L2', 250), ('M4', '赵六', '1970-12-31', '2024-02-01', 'L1', 1);"
            "INSERT INTO card_money (会员卡号, kind, amount, booked_at, operator_name) VALUES "
            "('M1', '存款', 10001, '2024-02-01 00:00:00', 'sys'), ('M3', '存款', 2, '2024-02-29 18:00:00', 'sys'), "
            "('M1', '存款', 5, '2024-02-29 18:00:01', 'sys'), ('M2', '取款', 333, '2024-02-10 10:00:00', 'sys'), "
            "('M2', '存款', 7, '2024-01-31 23:59:59', 'sys');"
            "INSERT INTO card_operation_log (会员卡号, amount_text, amount, new_state, booked_at, operator_name) VALUES "
            "('M1', '1.5', 150, NULL, '2024-02-03 09:00:00', 'sys'), ('M2', NULL, NULL, '挂失', '2024-02-04 09:00:00', "
            "'sys'), "
            "('M3', '0.25', 25, NULL, '2024-02-28 09:00:00', 'sys'), ('M3', '2', 200, NULL, '2024-01-28 09:00:00', 'sys');"
            "INSERT INTO goods (id, 商品编号, 商品名称, 商品类别, 商品数量, 预售价) VALUES "
            "('g1', 'G1', 'apple', 'C1', 12, 300), ('g2', 'G2', 'avocado', 'C1', 3, 550), ('g3', 'G3', '毛巾', 'C2', 40, "
            "1000);"
            "INSERT INTO goods_type (编号, 分类名称) VALUES ('C1', '水果'), ('C2', '用品');"
            "INSERT INTO redeemable_goods (id, bianhao, name, points_needed, stock) VALUES ('r1', 'G3', '毛巾', 500, 7), "
            "('r2', 'R9', '水杯', 90, 0);"
            "INSERT INTO points_redemption (id, bianhao, name, riqi, shu, jf) VALUES "
            "('p1', 'M1', '毛巾', '2024-02-29', 2, 1000), ('p2', 'M3', '水杯', '2024-02-01', 1, 90), ('p3', 'M1', '水杯', "
            "'2024-01-31', 1, 90);"
            // Consumption: a header per visit, its lines dated and charged
            // as booked (no card-level discount).
            "INSERT INTO sale_header (id, bianhao, name, riqi, jine, zk, zk_jine) VALUES "
            "('H1', 'M1', '张三', '2024-02-10', 1999, 100, 0), ('H2', 'M2', '李四', '2024-01-31', 500, 100, 0), "
            "('H3', 'M3', '王五', '2024-02-29', 1, 100, 0);"
            "INSERT INTO sale_line (id, id_2, b_3, bianhao, name, jia, shu, jine, charged) VALUES "
            "('c1', 'H1', '2024-02-10', 'G1', 'apple', 300, 2, 600, 600), "
            "('c2', 'H2', '2024-01-31', 'G1', 'apple', 300, 1, 300, 300), "
            "('c3', 'H3', '2024-02-29', 'G3', '毛巾', 1000, 1, 1, 1);"
            // Counter sales: member and walk-in lines with their sale date.
            "INSERT INTO sale_line (id, id_2, b_1, b_2, b_3, bianhao, name, jia, shu, jine, charged, cashier) VALUES "
            "('s1', 'X1', 'M1', '张三', '2024-02-20', 'G1', 'apple', 300, 3, 810, 810, 'sys'), "
            "('s2', 'X2', '240220101010', '散客', '2024-02-20', 'G2', 'avocado', 550, 1, 550, 550, 'clerk'), "
            "('s3', 'X3', '240301101010', '散客', '2024-03-01', 'G2', 'avocado', 550, 9, 4950, 4950, 'sys'), "
            "('s4', 'X4', 'M3', '王五', '2024-02-29', 'G3', '毛巾', 1000, 2, 1800, 1800, 'sys');"
            "INSERT INTO entry_log (id, 会员卡号, 手牌号, 入场时间, operator_name, 出场时间) VALUES "
            "('e1', 'M1', 'T1', '2024-02-29 08:00:00', 'sys', '2024-02-29 09:00:00'), "
            "('e2', 'M2', 'T2', '2024-01-29 08:00:00', 'sys', NULL), ('e3', 'M3', 'T3', '2024-02-29 17:59:59', 'sys', NULL);"
            "INSERT INTO stock_movement (id, riqi, bianhao, name, io, shu) VALUES "
            "('m1', '2024-02-02', 'G1', 'apple', '进货', 20), ('m2', '2024-02-03', 'G1', 'apple', '退货', 2), "
            "('m3', '2024-02-04', 'G3', '毛巾', '进货', 5), ('m4', '2024-01-04', 'G3', '毛巾', '进货', 5)");
        for (const QString& statement : fixture.split(QLatin1Char(';'))) exec(statement);
    }
    void TearDown() override
    {
        rt::serverClock() = nullptr;
        // The real tool again, for the suites that print through it.
        reports::reportLayoutTool() = layoutTool_;
        rt::app().report_second_line.clear();
        ReportsTest::TearDown();
    }
    rt::Window* open(const QString& cls)
    {
        rt::Window* w = rt::openWindow(cls);
        QApplication::processEvents();
        return w;
    }
    static rt::DataWindow* grid(rt::Window* w, const char* name = "dw_1")
    {
        return control<rt::DataWindow>(w, QString::fromLatin1(name));
    }
    static QString column(rt::Window* w, const QString& col)
    {
        auto* dw = grid(w);
        QStringList out;
        for (long r = 1; r <= dw->RowCount(); ++r) out << dw->GetItemString(r, col);
        return out.join(QLatin1Char(','));
    }
    static void section(rt::Window* w, const QString& name)
    {
        control<QComboBox>(w, QStringLiteral("ddlb_section"))->setCurrentText(name);
    }
    // A custom period: from..to as "yyyy-MM-dd HH:mm:ss".
    static void period(rt::Window* w, const QString& from, const QString& to)
    {
        section(w, grid::kCustomSection);
        auto* p = w->findChild<grid::uo_date_sec*>(QStringLiteral("uo_1"));
        const auto at = [](const QString& t) { return QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss")); };
        p->uo_start->of_set_date(at(from).date());
        p->uo_end->of_set_date(at(to).date());
        p->em_1->setText(from.mid(11));
        p->em_2->setText(to.mid(11));
    }

    // A report with its rows: the item typed into its picker edit (every
    // item where none is given) and the period of this month queried.
    struct Queried {
        const char* window;
        const char* edit = nullptr;
        const char* item = nullptr;
    };
    rt::Window* queried(const Queried& r)
    {
        rt::Window* w = open(QString::fromLatin1(r.window));
        if (!w) return nullptr;
        section(w, QStringLiteral("本月"));
        if (r.edit) control<QLineEdit>(w, QString::fromUtf8(r.edit))->setText(QString::fromUtf8(r.item));
        press(w, w->findChild<QWidget*>(QStringLiteral("uo_cb_1")) ? QStringLiteral("uo_cb_1") : QStringLiteral("cb_1"));
        return w;
    }
    static const std::vector<Queried>& everyReport()
    {
        static const std::vector<Queried> reports = {
            {"w_member_card_search_birthday"},
            {"w_member_card_loginmoney_search"},
            {"w_member_card_outmoney_search"},
            {"w_member_card_salesthing_search"},
            {"w_goods_basic_member_duihuan_search"},
            {"w_member_goods_xiaofei_search"},
            {"w_customer_goods_xiaofei_search"},
            {"w_goods_xiaofei_total_search"},
            {"w_goods_sales_lirui_search"},
            {"w_member_login_lout_log_search"},
            {"w_member_card_states_search", "sle_1", "返点"},
            {"w_goods_simple_search_totile", "sle_1", "apple"},
            {"w_member_card_search_start", "sle_1", "金卡"},
            {"w_goods_basic_kucun_search", "sle_1", "avocado"},
            {"w_goods_basic_kucun_duihuan_search", "sle_1", "全部"},
            {"w_xshz_sp"},
            {"w_goods_basic_login_out_search"},
        };
        return reports;
    }
    // Every item the grid shows and every value it holds.
    static QStringList contents(rt::DataWindow& dw)
    {
        QStringList out;
        for (long r = 1; r <= dw.RowCount(); ++r) {
            for (const QString& name : testing_support::shownColumns(dw)) out << testing_support::cell(dw, r, name);
            for (int c = 1; c <= dw.columnCount(); ++c) out << dw.GetItemString(r, dw.columnName(c));
        }
        return out;
    }
    void expectEachPeriodReport();
    // 孙七's stored-value card of level L1, 100.00 on it, password "123";
    // the clock at 2024-04-10 10:00.
    void addPayingCard()
    {
        exec(QStringLiteral("INSERT INTO card_type (type_name, pay_kind) VALUES ('储值卡', '储值卡')"));
        exec(QStringLiteral("INSERT INTO member_card (会员卡号, 会员姓名, 卡类型, 卡状态, car_jb, 卡余额, card_password) "
                            "VALUES ('80000001', '孙七', '储值卡', '启用', 'L1', 10000, ?)"),
             {rt::hashPassword(QStringLiteral("123"))});
        rt::serverClock() = [] { return QDateTime(QDate(2024, 4, 10), QTime(10, 0)); };
    }
    // The report layout tool itself, as the print button reaches it.
    void useTheLayoutTool() { reports::reportLayoutTool() = layoutTool_; }

    std::vector<kit::str_printtool> printed;

private:
    std::function<void(const kit::str_printtool&)> layoutTool_;
};

// Each report of a period, for February, the query's day whole.
void ReportWindows::expectEachPeriodReport()
{
    struct Case {
        const char* window;
        const char* key;
        const char* rows;
        const char* total; // summary field
        const char* totalText;
    };
    const Case cases[] = {
        // birthdays in February (of any year), in order of the day
        {"w_member_card_search_birthday", "会员卡号", "M1,M3", nullptr, nullptr},
        // the query's day whole: a deposit booked a second after its clock
        // reads (at a desk whose clock runs ahead) is in
        {"w_member_card_loginmoney_search", "会员卡号", "M1,M3,M1", "total_amount", "100.08"},
        {"w_member_card_outmoney_search", "会员卡号", "M2", "total_amount", "3.33"},
        {"w_member_card_salesthing_search", "id", "H1,H3", "total_jine", "20.00"},
        // a member's lines at either desk: H1 6.00, s1 8.10, H3 0.01, s4 18.00
        {"w_member_goods_xiaofei_search", "会员卡号", "M1,M1,M3,M3", "total_jine", "32.11"},
        {"w_customer_goods_xiaofei_search", "单号", "240220101010", "total_jine", "5.50"},
        // consumption and counter lines together, per goods
        {"w_goods_xiaofei_total_search", "商品编号", "G1,G2,G3", "total_金额", "37.61"},
        {"w_goods_sales_lirui_search", "商品编号", "G3,G1,G2", "total_让利金额", "12.89"},
        {"w_member_login_lout_log_search", "会员卡号", "M1,M3", nullptr, nullptr},
        {"w_goods_basic_member_duihuan_search", "会员卡号", "M3,M1", "total_积分", "10.90"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        rt::Window* w = open(QString::fromLatin1(c.window));
        ASSERT_TRUE(w);
        section(w, QStringLiteral("本月"));
        press(w, QStringLiteral("uo_cb_1"));
        EXPECT_EQ(column(w, QString::fromUtf8(c.key)), QString::fromUtf8(c.rows));
        if (c.total) {
            EXPECT_EQ(grid(w)->GetItemString(1, QString::fromUtf8(c.total)), QString::fromUtf8(c.totalText));
        }
        w->closeWindow();
    }
}

TEST_F(ReportWindows, EachPeriodReportShowsTheRowsAndTotalsOfItsPeriod) { expectEachPeriodReport(); }

// The same rows with their days and times as other programs, hand edits and
// earlier versions spelled them: once upgraded, every report counts each.
TEST_F(ReportWindows, EachPeriodReportCountsEverySpellingOfItsDays)
{
    // The spelling by the row: 2024/02/10, 20240210, " 2024-02-10",
    // 2024年2月10日, 2024-02-10T08:00:00, 2024-2-10, full-width digits.
    const QString spelled = QStringLiteral(
        "CASE rowid % 7 WHEN 0 THEN replace(x, '-', '/') "
        "WHEN 1 THEN replace(substr(x, 1, 10), '-', '') || substr(x, 11) WHEN 2 THEN ' ' || x || ' ' "
        "WHEN 3 THEN substr(x, 1, 4) || '年' || (0 + substr(x, 6, 2)) || '月' || (0 + substr(x, 9, 2)) || '日' || "
        "substr(x, 11) "
        "WHEN 4 THEN replace(x, ' ', 'T') "
        "WHEN 5 THEN substr(x, 1, 4) || '-' || (0 + substr(x, 6, 2)) || '-' || (0 + substr(x, 9, 2)) || substr(x, 11) "
        "ELSE replace(replace(replace(replace(x, '0', '０'), '1', '１'), '2', '２'), '-', '－') END");
    QStringList updates;
    for (const rt::DateColumn& c : rt::dateColumns()) {
        const QString column = QString::fromUtf8(c.column);
        updates << QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %2 IS NOT NULL")
                       .arg(QString::fromUtf8(c.table), column, QString(spelled).replace(QLatin1String("x"), column));
    }
    for (const QString& u : updates) storedBefore(u);
    expectEachPeriodReport();
}

// Lines brought up from older versions without a readable day of their own
// (no date, an empty or blank one, one that is no date) are on their
// consumption's day in every goods report; a line whose consumption's day
// cannot be read either is in none. A line whose text sorts among
// February's days without being one (u7) is on its consumption's day in
// March. By hand: 2024-02-29 c3 0.01 + s4 18.00 = 18.01; February 37.61 + u1 3.00 + u2 5.50 + u3 10.00 + u4 3.00
// + u6 5.50 = 64.61; March 49.50 + u7 1.00 = 50.50; January 3.00.
TEST_F(ReportWindows, EveryGoodsReportCountsALineWithoutADayOnItsConsumptionsDay)
{
    storedBefore(
        QStringLiteral("INSERT INTO sale_header (id, bianhao, name, riqi, jine, zk, zk_jine) VALUES "
                       "('H5', 'M1', '张三', '2024-02-15', 2150, 100, 0), ('H6', 'M3', '王五', '2024-02-30', 1250, 100, 0), "
                       "('H7', 'M3', '王五', '2024-03-02 09:00:00', 100, 100, 0)"));
    storedBefore(QStringLiteral(
        "INSERT INTO sale_line (id, id_2, b_3, bianhao, name, jia, shu, jine, charged) VALUES "
        "('u1', 'H5', '2024-13-01', 'G1', 'apple', 300, 1, 300, 300), ('u2', 'H5', '', 'G2', 'avocado', 550, 1, 550, 550), "
        "('u3', 'H5', '  ', 'G3', '毛巾', 1000, 1, 1000, 1000), ('u4', 'H5', NULL, 'G1', 'apple', 300, 1, 300, 300), "
        "('u5', 'H6', '2024-02-30', 'G1', 'apple', 700, 1, 700, 700), "
        "('u6', 'H6', '2024-02-16', 'G2', 'avocado', 550, 1, 550, 550), "
        "('u7', 'H7', '2024-02-20 25:00:00', 'G3', '毛巾', 100, 1, 100, 100)"));
    struct Report {
        const char* window;
        const char* total;
    };
    const Report reports[] = {{"w_goods_xiaofei_total_search", "total_金额"},
                              {"w_goods_sales_lirui_search", "total_销售金额"},
                              {"w_member_goods_xiaofei_search", "total_jine"}};
    struct Period {
        const char* from;
        const char* to;
        const char* goodsTotal;
        const char* memberTotal; // the walk-ins' lines left out
    };
    const Period periods[] = {
        {"2024-02-01 00:00:00", "2024-02-29 00:00:00", "64.61", "59.11"},
        {"2024-02-29 00:00:00", "2024-02-29 00:00:00", "18.01", "18.01"},
        // lines that keep only their day, in an hour of it
        {"2024-02-29 10:00:00", "2024-02-29 11:00:00", "18.01", "18.01"},
        {"2024-03-01 00:00:00", "2024-03-31 00:00:00", "50.50", "1.00"},
        {"2024-01-01 00:00:00", "2024-01-31 00:00:00", "3.00", "3.00"},
        {"2024-01-01 00:00:00", "2024-03-31 00:00:00", "118.11", "63.11"},
    };
    for (const Report& r : reports) {
        for (const Period& p : periods) {
            SCOPED_TRACE(std::string(r.window) + " " + p.from + " " + p.to);
            rt::Window* w = open(QString::fromLatin1(r.window));
            ASSERT_TRUE(w);
            period(w, QString::fromLatin1(p.from), QString::fromLatin1(p.to));
            press(w, QStringLiteral("uo_cb_1"));
            const bool member = QLatin1String(r.window) == QLatin1String("w_member_goods_xiaofei_search");
            EXPECT_EQ(grid(w)->GetItemString(1, QString::fromUtf8(r.total)),
                      QString::fromLatin1(member ? p.memberTotal : p.goodsTotal));
            // A line is shown on the day it is counted on; one that is no
            // date shows its text.
            if (member && p.from == std::string("2024-02-01 00:00:00")) {
                EXPECT_EQ(column(w, QStringLiteral("日期")),
                          "2024-02-10,2024-02-15,2024-02-15,2024-02-15,2024-02-16,2024-02-20,2024-02-29,2024-02-29,"
                          "2024-13-01");
            }
            w->closeWindow();
        }
    }
    // What no period counts is found as unreadable, an empty required
    // day with it.
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(id) FROM (SELECT id FROM sale_line WHERE %1 ORDER BY id)")
                      .arg(rt::unreadableDateSql(QStringLiteral("b_3"), true))),
              "u1,u2,u3,u4,u5,u7");
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(id) FROM sale_header WHERE %1")
                      .arg(rt::unreadableDateSql(QStringLiteral("riqi"), true))),
              "H6");
}

// Every spelling the engine reads, stored before the program read them all,
// is counted by the period reports over the years the program keeps: as
// many rows as the engine read.
TEST_F(ReportWindows, EveryPeriodReportCountsEveryDateTheEngineReads)
{
    struct Report {
        const char* window;
        const char* insert; // %1: the row's number, %2: its spelling
    };
    const Report reports[] = {
        {"w_member_card_loginmoney_search",
         "INSERT INTO card_money (会员卡号, kind, amount, booked_at, operator_name) "
         "VALUES ('M1', '存款', %1, '%2', 'sys')"},
        {"w_member_card_salesthing_search",
         "INSERT INTO sale_header (id, bianhao, name, riqi, jine) "
         "VALUES ('E%1', 'M1', '张三', '%2', 100)"},
        {"w_goods_basic_member_duihuan_search",
         "INSERT INTO points_redemption (id, bianhao, name, riqi, shu, jf) "
         "VALUES ('E%1', 'M1', '毛巾', '%2', 1, 100)"},
        {"w_member_login_lout_log_search",
         "INSERT INTO entry_log (id, 会员卡号, 手牌号, 入场时间, operator_name) "
         "VALUES ('E%1', 'M1', 'T', '%2', 'sys')"},
    };
    const auto rowsShown = [this](const char* window) {
        rt::Window* w = open(QString::fromLatin1(window));
        period(w, QStringLiteral("2000-01-01 00:00:00"), QStringLiteral("2099-12-31 00:00:00"));
        press(w, QStringLiteral("uo_cb_1"));
        const long rows = grid(w)->RowCount();
        w->closeWindow();
        return rows;
    };
    for (const Report& r : reports) {
        SCOPED_TRACE(r.window);
        const long before = rowsShown(r.window);
        int n = 0;
        for (const testing_support::DateSpelling& d : testing_support::kEngineSpellings)
            storedBefore(QString::fromUtf8(r.insert).arg(++n).arg(QLatin1String(d.stored)));
        EXPECT_EQ(rowsShown(r.window), before + n);
    }
}

// Rows whose date no reader takes (brought in from an older file) are in no
// period: each report lists exactly the rows it lists without them, and says
// under its grid how many of the rows it would take its period leaves out
// (its own conditions applied: the deposits' line counts no withdrawal, a
// kind's line no other kind) and what becomes of them; a report that leaves
// none out says nothing. The start's and the restore's notice counts every
// such row.
TEST_F(ReportWindows, AReportSaysWhichRowsNoPeriodCanPlace)
{
    const QString money = QStringLiteral("会员存取款记录 %1 条，没有窗口能改正它们的日期：这些记录保留原文，不计入任何期间，"
                                         "按卡列在［会员管理］的“会员卡存钱（Ｑ）”和“会员卡取钱（Ｒ）”中。");
    const auto line = [](int n, const QString& kind) {
        return QStringLiteral("有 %1 条记录的日期无法识别（例如 2026-02-30、25:00:00、now），本报表不包含它们：\n%2")
            .arg(n)
            .arg(kind);
    };
    struct Report {
        const char* window;
        const char* item;  // typed into its picker, when it has one
        const char* total; // a total that must not move
        QString notice;    // empty: none
        bool none = false; // no row in any period
    };
    const Report reports[] = {
        {"w_member_card_loginmoney_search", nullptr, "total_amount", line(7, money.arg(7))},
        {"w_member_card_outmoney_search", nullptr, "total_amount", line(2, money.arg(2)), true},
        {"w_member_login_lout_log_search", nullptr, nullptr,
         line(2,
              QStringLiteral("进出场记录 2 条，没有窗口能改正它们的日期：这些记录保留原文，不计入任何期间，"
                             "按卡列在［健身消费］的“会员进场（Z）”中。"))},
        {"w_member_card_states_search", "返点", nullptr,
         line(1, QStringLiteral("卡日常操作记录 1 条，没有窗口能改正它们的日期：这些记录保留原文，不计入任何期间。")), true},
        {"w_goods_basic_member_duihuan_search", nullptr, nullptr, QString()},
        // A visit, a body test and a plan saved without a time.
        {"w_fangke_dengji_view_search", nullptr, nullptr,
         line(2, QStringLiteral("来访记录 2 条，请在［访客管理］的“访客登记（X）”中改正。")), true},
        {"w_member_check_body_search", "M1", nullptr,
         line(1, QStringLiteral("健身指数记录 1 条，请在［健身测试］的“健身指数登记对比录入（Ｙ）”中改正。")), true},
        {"w_member_gym_plan_search", "M1", nullptr,
         line(1, QStringLiteral("训练计划 1 条，请在［健身计划］的“训练计划制定（X）”中改正。")), true},
    };
    const auto shown = [this](const Report& r, QString* notice) {
        rt::Window* w = open(QString::fromLatin1(r.window));
        period(w, QStringLiteral("0001-01-01 00:00:00"), QStringLiteral("9999-12-31 23:59:59"));
        if (r.item) control<QLineEdit>(w, QStringLiteral("sle_1"))->setText(QString::fromUtf8(r.item));
        if (r.none) dialogs().expectBox(QStringLiteral("提示信息"), QStringLiteral("无此范围统计数据！"));
        press(w, QStringLiteral("uo_cb_1"));
        const QString out = QString::number(grid(w)->RowCount()) + QLatin1Char('/')
            + (r.total ? grid(w)->GetItemString(1, QString::fromLatin1(r.total)) : QString());
        auto* label = control<QLabel>(w, QStringLiteral("st_unplaced"));
        *notice = label && label->isVisibleTo(w) ? label->text() : QString();
        w->closeWindow();
        return out;
    };
    QStringList before;
    QString notice;
    for (const Report& r : reports) {
        before << shown(r, &notice);
        EXPECT_EQ(notice, QString()) << r.window;
    }
    EXPECT_EQ(grid::unplacedDatesNotice(), QString());
    storedBefore(QStringLiteral(
        "INSERT INTO card_money (会员卡号, kind, amount, booked_at, operator_name) VALUES "
        "('M1', '存款', 1000, '2024-02-30', 'sys'), ('M1', '存款', 2000, '2024-02-10 25:00:00', 'sys'), "
        "('M1', '存款', 3000, '05/03/2024', 'sys'), ('M1', '存款', 4000, '2024-02-10 10:00:00+0800', 'sys'), "
        "('M1', '存款', 5000, '0000-02-10', 'sys'), ('M1', '存款', 1200, ' ', 'sys'), ('M1', '存款', 2000, 'now', 'sys'), "
        "('M2', '取款', 100, '2024-13-01', 'sys'), ('M2', '取款', 200, '', 'sys')"));
    storedBefore(QStringLiteral("INSERT INTO entry_log (id, 会员卡号, 手牌号, 入场时间, operator_name) VALUES "
                                "('x1', 'M1', 'T9', 'NOW', 'sys'), ('x2', 'M1', 'T9', '2024-13-01 08:00', 'sys')"));
    storedBefore(QStringLiteral(
        "INSERT INTO card_operation_log (会员卡号, amount_text, amount, new_state, booked_at, operator_name) VALUES "
        "('M1', '5', 500, NULL, '2024-02-31', 'sys'), ('M1', NULL, NULL, '挂失', 'yesterday', 'sys')"));
    storedBefore(QStringLiteral("INSERT INTO visitor (客户编号, 访问时间) VALUES ('V8', NULL), ('V9', ' ')"));
    storedBefore(QStringLiteral("INSERT INTO body_test (id, 会员号, 测试时间) VALUES ('b9', 'M1', NULL)"));
    storedBefore(QStringLiteral("INSERT INTO training_plan (会员卡号, 做计划时间) VALUES ('M1', '')"));
    for (qsizetype i = 0; i < qsizetype(std::size(reports)); ++i) {
        const Report& r = reports[i];
        SCOPED_TRACE(std::string(r.window) + (r.item ? r.item : ""));
        EXPECT_EQ(shown(r, &notice), before[i]);
        EXPECT_EQ(notice, r.notice);
    }
    const QString all = grid::unplacedDatesNotice();
    // The empty ones (a blank deposit's day, a visit without its time …)
    // said apart from the misspelled.
    EXPECT_TRUE(all.startsWith(QStringLiteral("有 11 条记录的日期无法识别"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("\n有 6 条记录没有填写日期，任何查询期间都不包含它们：\n")))
        << all.toStdString();
}

// Sale rows written in any order are each in exactly one of every sales
// report over all the days there are and that report's red line: a line
// written before its consumption, a consumption's day changed after, a day
// in another spelling then the restore's rewrite stand where their
// consumption does; a line or a consumption without a readable day of its
// own or its consumption's is in the red line; a place on another day than
// the row's is refused and is in neither.
TEST_F(ReportWindows, EverySaleIsInItsReportOrItsRedLineInWhicheverOrderItIsWritten)
{
    exec(QStringLiteral("INSERT INTO goods (id, 商品编号, 商品名称, 商品类别) VALUES ('g9', 'G9', '写序', 'C1')"));
    struct Report {
        QString name, table;
    };
    std::vector<Report> reports;
    for (const QString& name : kit::registerDefinitions()) {
        const auto def = rt::dw::findDefinition(name);
        // The sales' reports: lines and headers, written in either order.
        for (const QString& c : def->periodColumns)
            if (c.startsWith(QLatin1String("sale_"))
                && rt::momentOf(c.section(QLatin1Char('.'), 0, 0), c.section(QLatin1Char('.'), 1)))
                reports.push_back({name, c.section(QLatin1Char('.'), 0, 0)});
    }
    ASSERT_FALSE(reports.empty());
    // What the report lists over all days, and its red line's count.
    const auto read = [](const QString& name) {
        const auto def = rt::dw::findDefinition(name);
        QVariantList args;
        for (const rt::dw::Argument& a : def->arguments) {
            if (a.name == QLatin1String("period_start"))
                args << QDateTime(QDate(1, 1, 1), QTime(0, 0));
            else if (a.name == QLatin1String("period_end"))
                args << rt::dayEnd(QDate(9999, 12, 31));
            else if (a.name == QLatin1String("code"))
                args << QStringLiteral("G9");
            else if (a.name == QLatin1String("item"))
                args << QStringLiteral("写序");
            else
                args << QVariant(); // every cashier, every category
        }
        rt::DataStore ds(name);
        ds.SetTransObject(rt::sqlca());
        EXPECT_GE(ds.Retrieve(args), 0) << name.toStdString();
        QStringList rows;
        for (long r = 1; r <= ds.RowCount(); ++r)
            for (const rt::dw::Column& c : def->columns) rows << ds.GetItemString(r, c.name);
        const long unplaced = ds.CountUnplaced(args);
        rt::sqlca().commit();
        return std::pair{rows.join(QLatin1Char('|')), unplaced};
    };
    struct Case {
        const char* order;
        QString writes;
        bool pastTriggers;  // then rewritten, as a restore rewrites
        bool header, lines; // what it writes
        bool placed;
        const char* notTaken = ""; // the report whose own conditions leave it out
    };
    const QString line = QStringLiteral("INSERT INTO sale_line (id, id_2, b_2, b_3, bianhao, name, jia, shu, jine, charged) "
                                        "VALUES ('%1', '%2', '散客', %3, 'G9', '写序', 100, 1, 100, 100)");
    const QString header =
        QStringLiteral("INSERT INTO sale_header (id, bianhao, name, riqi, jine) VALUES ('%1', 'M1', '张三', '%2', 100)");
    const Case cases[] = {
        {"a line before its consumption", line.arg("w1", "P1", "NULL") + u';' + header.arg("P1", "2024-02-10"), false, true,
         true, true},
        {"its consumption's day changed after",
         header.arg("P2", "2024-02-11") + u';' + line.arg("w2", "P2", "''")
             + QStringLiteral(";UPDATE sale_header SET riqi = '2024-02-12' WHERE id = 'P2'"),
         false, true, true, true},
        {"another spelling, then the restore's rewrite", line.arg("w3", "P3", "NULL") + u';' + header.arg("P3", "2024-2-13"),
         true, true, true, true},
        {"no readable day of its own or its consumption's",
         header.arg("P4", "2024-02-30") + u';' + line.arg("w4", "P4", "''"), true, true, true, false},
        // A walk-in's: no member's goods.
        {"a line without its consumption", line.arg("w5", "P5", "''"), false, false, true, false, "d_member_goods_search"},
        {"a place on another day than its own",
         QStringLiteral("INSERT INTO sale_line (id, id_2, b_3, bianhao, booked_at) VALUES ('w6', 'P6', '2024-02-14', 'G9', "
                        "'2024-02-15 10:00:00')"),
         false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        std::vector<std::pair<QString, long>> before;
        for (const Report& r : reports) before.push_back(read(r.name));
        if (c.pastTriggers) {
            for (const QString& statement : c.writes.split(u';')) storedBefore(statement);
        } else if (c.header || c.lines) {
            for (const QString& statement : c.writes.split(u';')) exec(statement);
        } else {
            EXPECT_NE(rt::sqlca().exec(c.writes), 0);
            rt::sqlca().rollback();
        }
        for (size_t i = 0; i < reports.size(); ++i) {
            SCOPED_TRACE(reports[i].name.toStdString());
            const auto [rows, unplaced] = read(reports[i].name);
            const bool written = (reports[i].table == QLatin1String("sale_header") ? c.header : c.lines)
                && reports[i].name != QLatin1String(c.notTaken);
            EXPECT_EQ(rows != before[i].first, written && c.placed);
            EXPECT_EQ(unplaced - before[i].second, written && !c.placed ? 1 : 0);
        }
    }
}

// A period is its two moments: a time stored is compared with them, a day
// stored alone is counted by its day. A shift that ends at 10:00 holds a
// consumption stored at 10:00; the last day the picker takes is a day like
// any other.
TEST_F(ReportWindows, APeriodIsItsTwoMomentsAndADayAloneIsCountedByItsDay)
{
    exec(QStringLiteral(
        "INSERT INTO sale_header (id, bianhao, name, riqi, jine) VALUES "
        "('D1', 'M1', '张三', '2026-03-05', 100), ('D2', 'M1', '张三', '2026-03-05 10:00:00', 100), "
        "('D3', 'M1', '张三', '2026-03-05 23:59:59', 100), ('D4', 'M1', '张三', '2026-03-06 00:00:00', 100), "
        "('D5', 'M1', '张三', '2026-03-04 23:59:59', 100), ('D6', 'M1', '张三', '9999-12-31 12:00:00', 100)"));
    const QStringList definitions = kit::registerDefinitions();
    const struct {
        const char* from;
        const char* to;
        const char* ids;
    } cases[] = {
        {"2026-03-05 00:00:00", "2026-03-05 23:59:59", "D1,D2,D3"},
        {"2026-03-05 00:00:00", "2026-03-05 10:00:00", "D1,D2"}, // a shift ending at 10:00
        {"2026-03-05 10:00:01", "2026-03-06 00:00:00", "D1,D3,D4"},
        {"2026-03-05 08:00:00", "2026-03-05 09:00:00", "D1"},
        {"2026-03-04 23:59:59", "2026-03-04 23:59:59", "D5"},
        {"2026-03-06 00:00:01", "9999-12-31 23:59:59", "D6"},
        {"2026-03-05 00:00:00", "9999-12-31 00:00:00", "D1,D2,D3,D4"},
    };
    rt::DataStore ds{QStringLiteral("d_member_consumption_search")};
    ds.SetTransObject(rt::sqlca());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + c.to);
        const auto at = [](const char* t) { return QDateTime::fromString(QString::fromLatin1(t), "yyyy-MM-dd HH:mm:ss"); };
        ds.Retrieve({at(c.from), at(c.to)});
        QStringList ids;
        for (long r = 1; r <= ds.RowCount(); ++r) ids << ds.GetItemString(r, QStringLiteral("id"));
        EXPECT_EQ(ids.join(QLatin1Char(',')), c.ids) << rt::sqlca().SQLErrText.toStdString();
    }
    int periods = 0;
    for (const QString& name : definitions) {
        const auto def = rt::dw::findDefinition(name);
        ASSERT_NE(def, nullptr) << name.toStdString();
        for (const rt::dw::Argument& a : def->arguments) {
            if (!a.name.startsWith(QLatin1String("period_"))) continue;
            ++periods;
            EXPECT_EQ(a.type, "datetime") << name.toStdString() << " " << a.name.toStdString();
        }
    }
    EXPECT_GT(periods, 0);
}

// Sales and consumptions booked at the desks at known moments, on
// 2026-12-24 unless said: walk-in counter sales a 09:15 矿泉水 4 × 3.50,
// d 23:39:30 矿泉水 5 (17.50), e 23:40:10 运动饮料 3 × 6.12 (18.36); a member's
// consumptions b 11:00 矿泉水 2 (7.00), c 13:30 运动饮料 2 (12.24), f 23:45
// 运动饮料 1 (6.12), g 2026-12-25 00:05 矿泉水 1 (3.50). A period places each by
// the moment it was booked: a few minutes hold what was sold in them, the
// morning and the afternoon add up to the day, and a period across midnight
// takes the two days' ends. Rows stored without a moment are counted by
// their day, whole, and the report says how many.
TEST_F(ReportWindows, APeriodPlacesEachSaleByTheMomentItWasBooked)
{
    exec(QStringLiteral("INSERT INTO goods (id, 商品编号, 商品名称, 商品数量, 预售价) VALUES "
                        "('w1', 'W1', '矿泉水', 100, 350), ('w2', 'W2', '运动饮料', 100, 612)"));
    exec(QStringLiteral("INSERT INTO member_card (会员卡号, 会员姓名, 卡类型, 卡状态, 卡余额) VALUES "
                        "('60000001', '钱七', '储值卡', '启用', 100000)"));
    struct Reported {
        const char* window;
        const char* edit;
        const char* item;
        const char* total;
    };
    const Reported reported[] = {
        {"w_goods_xiaofei_total_search", nullptr, nullptr, "total_金额"},
        {"w_goods_sales_lirui_search", nullptr, nullptr, "total_销售金额"},
        {"w_xshz_sp", nullptr, nullptr, "total_金额"},
        {"w_goods_simple_search_totile", "sle_1", "矿泉水", "total_金额"},
        {"w_member_goods_xiaofei_search", nullptr, nullptr, "total_jine"},
        {"w_customer_goods_xiaofei_search", nullptr, nullptr, "total_jine"},
        {"w_member_card_salesthing_search", nullptr, nullptr, "total_jine"},
    };
    QDateTime now;
    rt::serverClock() = [&] { return now; };
    const auto at = [](const char* t) { return QDateTime::fromString(QString::fromLatin1(t), Qt::ISODate); };
    // Each report's total for the period (a custom one unless named) as the
    // clock stands; those expected empty ("" in expected) say so in a box.
    const auto totals = [&](const char* from, const char* to, const char* named, const char* expected) {
        const QStringList empty = QString::fromLatin1(expected).split(QLatin1Char(','));
        QStringList out;
        for (const Reported& r : reported) {
            rt::Window* w = open(QString::fromLatin1(r.window));
            if (!w) return QStringList{QStringLiteral("no window")};
            if (named)
                section(w, QString::fromUtf8(named));
            else
                period(w, QString::fromLatin1(from), QString::fromLatin1(to));
            if (r.edit) control<QLineEdit>(w, QString::fromLatin1(r.edit))->setText(QString::fromUtf8(r.item));
            if (out.size() < empty.size() && empty[out.size()].isEmpty())
                dialogs().expectBox(QStringLiteral("提示信息"), QStringLiteral("无此范围统计数据！"));
            press(w, w->findChild<QWidget*>(QStringLiteral("uo_cb_1")) ? QStringLiteral("uo_cb_1") : QStringLiteral("cb_1"));
            out << (grid(w)->RowCount() ? grid(w)->GetItemString(1, QString::fromUtf8(r.total)) : QString());
            w->closeWindow();
        }
        return out;
    };
    now = at("2026-12-25T00:10:00");
    // Before: nothing of 矿泉水 sold yet.
    const QStringList before = totals("2000-01-01 00:00:00", "9999-12-31 23:59:59", nullptr, "-,-,-,,-,-,-");

    const auto sell = [&](const char* moment, const char* code, qint64 quantity, qint64 price) {
        now = at(moment);
        club::SaleRequest q;
        q.road = club::SaleRoad::WalkIn;
        club::SaleLine l;
        l.goodsCode = QString::fromLatin1(code);
        l.goodsName = QStringLiteral("x");
        l.quantity = quantity;
        l.price = rt::Money::fromFen(price);
        l.discount = club::Discount{};
        q.lines = {l};
        q.operatorName = QStringLiteral("sys");
        const club::CheckoutResult r = club::checkOutSale(q);
        EXPECT_EQ(r.outcome, club::Checkout::Done) << moment << r.error.toStdString();
    };
    const auto consume = [&](const char* moment, const char* code, const char* name, qint64 quantity, qint64 price) {
        now = at(moment);
        club::SettleRequest q;
        q.cardNo = QStringLiteral("60000001");
        q.lines = {{QString::fromLatin1(code), QString::fromUtf8(name), rt::Money::fromFen(price), quantity}};
        q.mode = club::PayMode::Cash;
        q.received = rt::Money::fromFen(100000);
        q.operatorName = QStringLiteral("sys");
        const club::SettleResult r = club::settleConsumption(q);
        EXPECT_EQ(r.outcome, club::Settle::Settled) << moment << r.error.toStdString();
    };
    sell("2026-12-24T09:15:00", "W1", 4, 350);
    consume("2026-12-24T11:00:00", "W1", "矿泉水", 2, 350);
    consume("2026-12-24T13:30:00", "W2", "运动饮料", 2, 612);
    sell("2026-12-24T23:39:30", "W1", 5, 350);
    sell("2026-12-24T23:40:10", "W2", 3, 612);
    consume("2026-12-24T23:45:00", "W2", "运动饮料", 1, 612);
    consume("2026-12-25T00:05:00", "W1", "矿泉水", 1, 350);
    // b_3 and riqi keep the day alone.
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(DISTINCT length(b_3)) FROM sale_line WHERE booked_at IS NOT NULL")),
              "10");

    struct Case {
        const char* from;
        const char* to;
        const char* named; // a named period instead, at the clock below
        const char* clock;
        // 商品消费合计, the profit, 销售汇总, 矿泉水 alone, the members' lines, the
        // walk-in lines, the members' consumptions
        const char* totals;
    };
    const Case cases[] = {
        {"2026-12-24 23:39:00", "2026-12-24 23:41:00", nullptr, nullptr, "35.86,35.86,35.86,17.50,,35.86,"},
        // the morning and the afternoon shift add up to the day
        {"2026-12-24 00:00:00", "2026-12-24 12:59:59", nullptr, nullptr, "21.00,21.00,21.00,21.00,7.00,14.00,7.00"},
        {"2026-12-24 13:00:00", "2026-12-24 23:59:59", nullptr, nullptr, "54.22,54.22,54.22,17.50,18.36,35.86,18.36"},
        {nullptr, nullptr, "本日", "2026-12-24T23:59:30", "75.22,75.22,75.22,38.50,25.36,49.86,25.36"},
        {"2026-12-24 23:44:00", "2026-12-25 00:10:00", nullptr, nullptr, "9.62,9.62,9.62,3.50,9.62,,9.62"},
        {"2026-12-24 23:40:10", "2026-12-24 23:40:10", nullptr, nullptr, "18.36,18.36,18.36,,,18.36,"},
        {nullptr, nullptr, "本日", "2026-12-25T00:10:00", "3.50,3.50,3.50,3.50,3.50,,3.50"},
        {nullptr, nullptr, "本年", "2026-12-25T00:10:00", "78.72,78.72,78.72,42.00,28.86,49.86,28.86"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named ? std::string(c.named) + " " + c.clock : std::string(c.from) + " " + c.to);
        now = at(c.clock ? c.clock : "2026-12-25T00:10:00");
        EXPECT_EQ(totals(c.from, c.to, c.named, c.totals).join(QLatin1Char(',')), QString::fromLatin1(c.totals));
    }
    // All of the data: what it held before and all the day's sales.
    now = at("2026-12-25T00:10:00");
    const QStringList all = totals("2000-01-01 00:00:00", "9999-12-31 23:59:59", nullptr, "-,-,-,-,-,-,-");
    const qint64 added[] = {7872, 7872, 7872, 4200, 2886, 4986, 2886};
    ASSERT_EQ(all.size(), qsizetype(std::size(added)))
        << before.join(" ").toStdString() << " / " << all.join(" ").toStdString();
    for (qsizetype i = 0; i < all.size(); ++i) {
        const auto fen = [](const QString& text) { return rt::Money::parse(text).value_or(rt::Money()).fen(); };
        EXPECT_EQ(fen(all[i]) - fen(before[i]), added[i]) << reported[i].window;
    }

    // Rows stored without a moment of their booking: a line of the day at
    // the counter, a consumption and its line; each period that touches
    // their day counts them whole, and says so when it takes only part of it.
    storedBefore(QStringLiteral("INSERT INTO sale_header (id, bianhao, name, riqi, jine, zk, zk_jine) VALUES "
                                "('OLD1', '60000001', '钱七', '2026-12-24', 350, 100, 0)"));
    storedBefore(
        QStringLiteral("INSERT INTO sale_line (id, id_2, b_1, b_2, b_3, bianhao, name, jia, shu, jine, charged) VALUES "
                       "('old1', 'OLDX', 'w', '散客', '2026-12-24', 'W1', '矿泉水', 350, 2, 700, 700), "
                       "('old2', 'OLD1', NULL, NULL, '2026-12-24', 'W1', '矿泉水', 350, 1, 350, 350)"));
    const struct {
        const char* from;
        const char* to;
        const char* totals;
        bool notice;
    } old[] = {
        {"2026-12-24 23:39:00", "2026-12-24 23:41:00", "46.36,46.36,46.36,28.00,3.50,42.86,3.50", true},
        {"2026-12-24 00:00:00", "2026-12-24 23:59:59", "85.72,85.72,85.72,49.00,28.86,56.86,28.86", false},
    };
    for (const auto& c : old) {
        SCOPED_TRACE(std::string(c.from) + " " + c.to);
        EXPECT_EQ(totals(c.from, c.to, nullptr, c.totals).join(QLatin1Char(',')), QString::fromLatin1(c.totals));
        // Each report counts the rows it took itself, its filters applied:
        // the walk-in's line, the member's, both.
        for (const auto& [window, rows] :
             {std::pair{"w_goods_xiaofei_total_search", 2}, std::pair{"w_customer_goods_xiaofei_search", 1},
              std::pair{"w_member_goods_xiaofei_search", 1}}) {
            SCOPED_TRACE(window);
            rt::Window* w = open(QString::fromLatin1(window));
            period(w, QString::fromLatin1(c.from), QString::fromLatin1(c.to));
            press(w, QStringLiteral("uo_cb_1"));
            auto* label = control<QLabel>(w, QStringLiteral("st_unplaced"));
            const QString notice = label && label->isVisibleTo(w) ? label->text() : QString();
            EXPECT_EQ(notice.contains(QStringLiteral("有 %1 条消费和销售记录只记了日期").arg(rows)), c.notice)
                << notice.toStdString();
            w->closeWindow();
        }
    }
}

// A row of any kind kept with its day alone (an old file's) is in every
// shift of its day, and every report with a period says under its grid
// that it counted it whole; a whole day says nothing of it.
TEST_F(ReportWindows, EveryReportSaysWhichRowsOfItsShiftItCountedWhole)
{
    const struct {
        const char *window, *row, *kind;
    } cases[] = {
        {"w_member_card_loginmoney_search",
         "INSERT INTO card_money (会员卡号, kind, amount, booked_at, operator_name) VALUES ('60000001', '存款', 500, "
         "'2026-12-24', 'sys')",
         "会员存取款记录"},
        {"w_member_card_outmoney_search",
         "INSERT INTO card_money (会员卡号, kind, amount, booked_at, operator_name) VALUES ('60000001', '取款', 500, "
         "'2026-12-24', 'sys')",
         "会员存取款记录"},
        {"w_goods_basic_login_out_search",
         "INSERT INTO stock_movement (id, riqi, bianhao, name, io, shu) VALUES ('m9', '2026-12-24', 'W1', '矿泉水', '退货', "
         "1)",
         "进退货记录"},
        {"w_goods_basic_member_duihuan_search",
         "INSERT INTO points_redemption (id, bianhao, name, riqi, shu, jf) VALUES ('p9', '60000001', '水杯', '2026-12-24', "
         "1, 500)",
         "积分兑换记录"},
        {"w_member_login_lout_log_search",
         "INSERT INTO entry_log (id, 会员卡号, 手牌号, 入场时间, operator_name) VALUES ('e1', '60000001', 'A1', "
         "'2026-12-24', 'sys')",
         "进出场记录"},
        {"w_fangke_dengji_view_search",
         "INSERT INTO visitor (客户编号, 客户姓名, 访问时间) VALUES ('V1', '赵六', '2026-12-24')", "来访记录"},
    };
    const struct {
        const char *from, *to;
        bool notice;
    } shifts[] = {
        {"2026-12-24 08:00:00", "2026-12-24 12:00:00", true},
        {"2026-12-24 12:00:01", "2026-12-24 23:59:59", true},
        {"2026-12-24 00:00:00", "2026-12-24 23:59:59", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        storedBefore(QString::fromUtf8(c.row));
        for (const auto& p : shifts) {
            SCOPED_TRACE(std::string(p.from) + " " + p.to);
            rt::Window* w = open(QString::fromLatin1(c.window));
            ASSERT_TRUE(w);
            period(w, QString::fromLatin1(p.from), QString::fromLatin1(p.to));
            press(w, w->findChild<QWidget*>(QStringLiteral("uo_cb_1")) ? QStringLiteral("uo_cb_1") : QStringLiteral("cb_1"));
            EXPECT_EQ(grid(w)->RowCount(), 1);
            auto* label = control<QLabel>(w, QStringLiteral("st_unplaced"));
            const QString notice = label && label->isVisibleTo(w) ? label->text() : QString();
            EXPECT_EQ(notice.contains(QStringLiteral("有 1 条%1只记了日期").arg(QString::fromUtf8(c.kind))), p.notice)
                << notice.toStdString();
            w->closeWindow();
        }
        for (const char* table : {"card_money", "stock_movement", "points_redemption", "entry_log", "visitor"})
            exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
    }
}

// The profit report counts what the till took: what each line was charged,
// as stored when it was booked, and the concession shows as a positive
// 让利金额. April, by hand:
//   H9, 90 % of 17.00 = 15.30: G1 3 × 3.00 = 9.00 charged 8.10, G3 1 ×
//   10.00 at 80 % = 8.00 charged 7.20;
//   H10, 3.00 less 0.01: G1 1.00, G2 1.00, G3 0.99;
//   a walk-in G2 2 × 5.50 at 90 % = 9.90, without a header.
//   G1 4 9.10 (list 10.00), G2 3 10.90 (12.00), G3 2 8.19 (11.00);
//   the till: 15.30 + 2.99 + 9.90 = 28.19.
TEST_F(ReportWindows, TheProfitReportCountsWhatTheTillTook)
{
    exec(QStringLiteral(
        "INSERT INTO sale_header (id, bianhao, name, riqi, jine, zk, zk_jine) VALUES "
        "('H9', 'M1', '张三', '2024-04-10', 1530, 90, 170), ('H10', 'M3', '王五', '2024-04-20', 299, 99, 1)"));
    exec(QStringLiteral("INSERT INTO sale_line (id, id_2, b_3, bianhao, name, jia, shu, zk, jine, charged) VALUES "
                        "('c91', 'H9', '2024-04-10', 'G1', 'apple', 300, 3, NULL, 900, 810), "
                        "('c92', 'H9', '2024-04-10', 'G3', '毛巾', 1000, 1, '80', 800, 720), "
                        "('d1', 'H10', '2024-04-20', 'G1', 'apple', 100, 1, '100', 100, 100), "
                        "('d2', 'H10', '2024-04-20', 'G2', 'avocado', 100, 1, '100', 100, 100), "
                        "('d3', 'H10', '2024-04-20', 'G3', '毛巾', 100, 1, '100', 100, 99)"));
    exec(QStringLiteral("INSERT INTO sale_line (id, id_2, b_1, b_2, b_3, bianhao, name, jia, shu, zk, jine, charged) VALUES "
                        "('s9', 'X9', '240412101010', '散客', '2024-04-12', 'G2', 'avocado', 550, 2, 0.9, 990, 990)"));
    rt::Window* w = open(QStringLiteral("w_goods_sales_lirui_search"));
    ASSERT_TRUE(w);
    period(w, QStringLiteral("2024-04-01 00:00:00"), QStringLiteral("2024-04-30 23:59:59"));
    press(w, QStringLiteral("uo_cb_1"));
    EXPECT_EQ(column(w, QStringLiteral("商品编号")), "G2,G1,G3");
    EXPECT_EQ(column(w, QStringLiteral("数量")), "3,4,2");
    EXPECT_EQ(column(w, QStringLiteral("原价金额")), "12.00,10.00,11.00");
    EXPECT_EQ(column(w, QStringLiteral("销售金额")), "10.90,9.10,8.19");
    EXPECT_EQ(column(w, QStringLiteral("让利金额")), "1.10,0.90,2.81");
    EXPECT_EQ(grid(w)->GetItemString(1, QStringLiteral("total_销售金额")), "28.19");
    EXPECT_EQ(one(QStringLiteral("SELECT (SELECT sum(jine) FROM sale_header WHERE riqi LIKE '2024-04%') + "
                                 "(SELECT sum(jine) FROM sale_line WHERE b_2 = '散客' AND b_3 LIKE '2024-04%')")),
              "2819");
    EXPECT_EQ(grid(w)->GetItemString(1, QStringLiteral("total_让利金额")), "4.81");
    w->closeWindow();
}

// A day of sales booked at the desks, a member's level taking 10 % off his
// bill at 会员消费. By hand, 2024-04-10:
//   会员消费 on 孙七's card: apple 3 × 3.00 and 毛巾 10.00, 19.00 at 90 %:
//   17.10 paid, the lines charged 8.10 and 9.00;
//   商品外卖 on his card: avocado 2 × 5.50 = 11.00;
//   a walk-in: avocado 5.50.
// The members paid 28.10, what the card lost; with the walk-in's 5.50, the
// 33.60 the goods took.
TEST_F(ReportWindows, TheMembersGoodsAreTotalledAsPaidAndAddUpWithTheWalkInsToTheGoodsTotal)
{
    exec(QStringLiteral("UPDATE card_level SET discount = 90 WHERE 卡编号 = 'L1'"));
    addPayingCard();

    club::SettleRequest consumed;
    consumed.cardNo = QStringLiteral("80000001");
    consumed.lines = {{QStringLiteral("G1"), QStringLiteral("apple"), rt::Money::fromFen(300), 3},
                      {QStringLiteral("G3"), QStringLiteral("毛巾"), rt::Money::fromFen(1000), 1}};
    consumed.mode = club::PayMode::Card;
    consumed.password = QStringLiteral("123");
    consumed.operatorName = QStringLiteral("sys");
    const club::SettleResult settled = club::settleConsumption(consumed);
    ASSERT_EQ(settled.outcome, club::Settle::Settled) << settled.error.toStdString();
    ASSERT_EQ(settled.figures.due.fen(), 1710);
    const auto sell = [](club::SaleRoad road, qint64 quantity) {
        club::SaleRequest q;
        q.road = road;
        q.cardNo = QStringLiteral("80000001");
        q.password = QStringLiteral("123");
        club::SaleLine l;
        l.goodsCode = QStringLiteral("G2");
        l.goodsName = QStringLiteral("avocado");
        l.quantity = quantity;
        l.price = rt::Money::fromFen(550);
        q.lines = {l};
        q.operatorName = QStringLiteral("sys");
        club::priceForPayer(q);
        const club::CheckoutResult r = club::checkOutSale(q);
        EXPECT_EQ(r.outcome, club::Checkout::Done) << r.error.toStdString();
    };
    sell(club::SaleRoad::Card, 2);
    sell(club::SaleRoad::WalkIn, 1);
    const qint64 paidByMembers =
        10000 - one(QStringLiteral("SELECT 卡余额 FROM member_card WHERE 会员卡号 = '80000001'")).toLongLong();
    EXPECT_EQ(paidByMembers, 2810);

    const auto total = [this](const char* window, const char* field) {
        rt::Window* w = open(QString::fromLatin1(window));
        period(w, QStringLiteral("2024-04-10 00:00:00"), QStringLiteral("2024-04-10 23:59:59"));
        press(w, QStringLiteral("uo_cb_1"));
        const QString out = grid(w)->GetItemString(1, QString::fromUtf8(field));
        if (QLatin1String(window) == QLatin1String("w_member_goods_xiaofei_search")) {
            // Each line's amount before the bill's discount stands beside
            // what it was charged, not in the total.
            EXPECT_EQ(column(w, QStringLiteral("商品名称")), "apple,毛巾,avocado");
            EXPECT_EQ(column(w, QStringLiteral("line_jine")), "9.00,10.00,11.00");
            EXPECT_EQ(column(w, QStringLiteral("jine")), "8.10,9.00,11.00");
            EXPECT_EQ(grid(w)->Describe(QStringLiteral("jine_t.text")), "实收");
        }
        w->closeWindow();
        return rt::Money::parse(out).value_or(rt::Money()).fen();
    };
    const qint64 members = total("w_member_goods_xiaofei_search", "total_jine");
    const qint64 walkIns = total("w_customer_goods_xiaofei_search", "total_jine");
    const qint64 goods = total("w_goods_xiaofei_total_search", "total_金额");
    EXPECT_EQ(members, paidByMembers);
    EXPECT_EQ(walkIns, 550);
    EXPECT_EQ(members + walkIns, goods);
    EXPECT_EQ(goods, 3360);
}

// A rebate booked at 会员卡返点 is listed by 会员卡日常操作查询 under 返点;
// 会员返点查询 lists the members' consumption and not the rebate.
TEST_F(ReportWindows, ARebateIsListedUnderTheCardsDailyOperations)
{
    addPayingCard();
    const club::BookingResult booked = club::bookRebate(QStringLiteral("80000001"), rt::Money::fromFen(1234),
                                                        QStringLiteral("12.34"), QStringLiteral("sys"));
    ASSERT_EQ(booked.outcome, club::Booking::Booked) << booked.error.toStdString();
    const auto listed = [this](const char* window, const char* item) {
        rt::Window* w = open(QString::fromLatin1(window));
        period(w, QStringLiteral("2024-04-10 00:00:00"), QStringLiteral("2024-04-10 23:59:59"));
        if (item) control<QLineEdit>(w, QStringLiteral("sle_1"))->setText(QString::fromUtf8(item));
        press(w, QStringLiteral("uo_cb_1"));
        const QString out = grid(w)->RowCount() == 1 ? grid(w)->GetItemString(1, QStringLiteral("会员卡号"))
                + QLatin1Char(' ') + grid(w)->GetItemString(1, QStringLiteral("状态类型")) + QLatin1Char(' ')
                + grid(w)->GetItemString(1, QStringLiteral("amount"))
                                                     : QString::number(grid(w)->RowCount());
        w->closeWindow();
        return out;
    };
    EXPECT_EQ(listed("w_member_card_states_search", "返点"), "80000001 返点 12.34");
    dialogs().expectBox(QStringLiteral("提示信息"), QStringLiteral("无此范围统计数据！"));
    EXPECT_EQ(listed("w_member_card_salesthing_search", nullptr), "0");
}

// 商品进退货查询 totals each kind apart: receipts add to the stock and
// returns take from it, so with both listed each kind has its column and
// total and the stock's change its own, never the two added; with one kind
// chosen, that kind's alone.
TEST_F(ReportWindows, TheStockMovementReportTotalsEachKindApart)
{
    exec(QStringLiteral("INSERT INTO stock_movement (id, riqi, bianhao, name, io, shu) VALUES "
                        "('m5', '2024-04-03', 'G1', 'apple', '进货', 20), ('m6', '2024-04-04', 'G1', 'apple', '退货', 60)"));
    rt::Window* w = open(QStringLiteral("w_goods_basic_login_out_search"));
    ASSERT_TRUE(w);
    period(w, QStringLiteral("2024-04-01 00:00:00"), QStringLiteral("2024-04-30 23:59:59"));
    const QString both = QStringLiteral("进货数量 20,;退货数量 ,60;库存变化 20,-60;合计 20 60 -40");
    struct Case {
        const char* kind;
        QString shown; // each quantity column shown: heading and rows; then the totals
    };
    const Case cases[] = {
        {"", both},
        {"全部", both},
        {"进货", QStringLiteral("进货数量 20;合计 20")},
        {"退货", QStringLiteral("退货数量 60;合计 60")},
        // both again, after a query that took two columns away
        {"", both},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        control<QLineEdit>(w, QStringLiteral("sle_收银员"))->setText(QString::fromUtf8(c.kind));
        control<QLineEdit>(w, QStringLiteral("sle_商品类别"))->setText(QStringLiteral("全部"));
        press(w, QStringLiteral("cb_1"));
        rt::DataWindow* dw = grid(w);
        const QStringList shown = testing_support::shownColumns(*dw);
        EXPECT_EQ(shown.mid(0, 4), (QStringList{"riqi", "进退货", "商品编号", "商品名称"}));
        QStringList out, totals{QStringLiteral("合计")};
        for (const QString& name : shown.mid(4)) {
            QStringList rows;
            for (long r = 1; r <= dw->RowCount(); ++r) rows << testing_support::cell(*dw, r, name);
            out << dw->Describe(name + QStringLiteral("_t.text")) + QLatin1Char(' ') + rows.join(QLatin1Char(','));
            EXPECT_EQ(dw->Describe(QStringLiteral("total_") + name + QStringLiteral(".visible")), "1");
            totals << dw->GetItemString(1, QStringLiteral("total_") + name);
        }
        out << totals.join(QLatin1Char(' '));
        EXPECT_EQ(out.join(QLatin1Char(';')), c.shown);
        // A total of a column taken away is not shown either.
        for (const char* name : {"进货数量", "退货数量", "库存变化"}) {
            if (shown.contains(QString::fromUtf8(name))) continue;
            EXPECT_EQ(dw->Describe(QStringLiteral("total_%1.visible").arg(QString::fromUtf8(name))), "0") << name;
        }
    }
    w->closeWindow();
}

TEST_F(ReportWindows, AWholeYearOfBirthdaysAndOneAcrossNewYear)
{
    // Read as every other list reads a date: X1 to X3 are no birthdays, X4
    // is on 02-10 and X5 on 01-06, as the engine reads them.
    storedBefore(QStringLiteral("INSERT INTO member_card (会员卡号, 会员生日) VALUES ('X1', '1990-02-30'), "
                                "('X2', '1990-02-10 25:00:00'), ('X3', '1990-01-05 10:00:00.'), "
                                "('X4', '1990-02-10T10:00:00Z'), ('X5', '1990-01-05 24:00:00')"));
    rt::Window* w = open(QStringLiteral("w_member_card_search_birthday"));
    period(w, QStringLiteral("2023-12-30 00:00:00"), QStringLiteral("2024-02-10 00:00:00"));
    press(w, QStringLiteral("uo_cb_1"));
    EXPECT_EQ(column(w, QStringLiteral("会员卡号")), "X5,M1,X4,M4");
    period(w, QStringLiteral("2023-03-01 00:00:00"), QStringLiteral("2024-02-29 00:00:00"));
    press(w, QStringLiteral("uo_cb_1"));
    EXPECT_EQ(column(w, QStringLiteral("会员卡号")), "X5,M1,X4,M3,M2,M4");
    w->closeWindow();
}

TEST_F(ReportWindows, APeriodEndingBeforeItStartsIsRefusedAndTheRowsStay)
{
    rt::Window* w = open(QStringLiteral("w_member_card_loginmoney_search"));
    period(w, QStringLiteral("2024-02-01 00:00:00"), QStringLiteral("2024-02-01 00:00:00"));
    press(w, QStringLiteral("uo_cb_1")); // equal ends pass
    EXPECT_EQ(column(w, QStringLiteral("会员卡号")), "M1");
    period(w, QStringLiteral("2024-02-01 00:00:01"), QStringLiteral("2024-02-01 00:00:00"));
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("开始时间大于结束时间!"));
    press(w, QStringLiteral("uo_cb_1"));
    EXPECT_EQ(column(w, QStringLiteral("会员卡号")), "M1");
    w->closeWindow();
}

// A read that fails, or that is refused before it runs, leaves the report
// empty: the message says there is nothing, and nothing of the query before
// shows or prints.
TEST_F(ReportWindows, AReadThatFailsOrIsRefusedLeavesNothingToShowOrPrint)
{
    struct Case {
        Queried report;
        const char* table; // what the report reads
        const char* query;
        const char* print;
    };
    const Case cases[] = {
        {{"w_member_card_loginmoney_search"}, "card_money", "uo_cb_1", "uo_cb_3"},
        {{"w_goods_simple_search_totile", "sle_1", "apple"}, "sale_line", "uo_cb_1", "uo_cb_3"},
        {{"w_goods_basic_login_out_search", "sle_商品类别", "全部"}, "stock_movement", "cb_1", "cb_3"},
    };
    for (const Case& c : cases) {
        for (const bool refused : {false, true}) {
            SCOPED_TRACE(std::string(c.report.window) + (refused ? " refused" : " failed"));
            printed.clear();
            rt::Window* w = queried(c.report);
            ASSERT_TRUE(w);
            ASSERT_GT(grid(w)->RowCount(), 0);
            const QString table = QString::fromLatin1(c.table);
            if (refused)
                closeDatabase();
            else
                exec(QStringLiteral("ALTER TABLE %1 RENAME TO gone").arg(table));
            dialogs().expectBoxPrefix(QStringLiteral("数据储存错误"), QStringLiteral("第 0 行错误 !"));
            dialogs().expectBox(QStringLiteral("提示信息"), QStringLiteral("无此范围统计数据！"));
            press(w, QString::fromLatin1(c.query));
            EXPECT_EQ(grid(w)->RowCount(), 0);
            EXPECT_EQ(contents(*grid(w)), QStringList());
            dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("无打印数据"));
            press(w, QString::fromLatin1(c.print));
            EXPECT_TRUE(printed.empty());
            w->closeWindow();
            if (refused)
                connectDatabase();
            else
                exec(QStringLiteral("ALTER TABLE gone RENAME TO %1").arg(table));
        }
    }
}

// A named period is worked out when the query runs: chosen before midnight
// (a month's end, a year's end) and queried after it, it is the day, month
// or year of the query, its days whole whatever the moment of the query (a
// deposit booked at 18:00:01 by a desk whose clock runs ahead is in at
// 00:10). A period typed by hand stays as typed.
TEST_F(ReportWindows, ANamedPeriodIsTheOneOfTheMomentOfTheQuery)
{
    QDateTime now;
    rt::serverClock() = [&] { return now; };
    const auto at = [](const char* t) { return QDateTime::fromString(QString::fromLatin1(t), Qt::ISODate); };
    struct Case {
        const char* section;
        const char* chosen;
        const char* queried;
        const char* start;
        const char* end;
        const char* rows;
    };
    const Case cases[] = {
        // left open overnight
        {"本日", "2024-02-28T23:50:00", "2024-02-29T18:30:00", "2024-02-29T00:00:00", "2024-02-29T23:59:59", "M3,M1"},
        // the whole day, whatever the moment of the query
        {"本日", "2024-02-28T23:50:00", "2024-02-29T00:10:00", "2024-02-29T00:00:00", "2024-02-29T23:59:59", "M3,M1"},
        {"本月", "2024-01-31T23:59:00", "2024-02-01T00:00:30", "2024-02-01T00:00:00", "2024-02-01T23:59:59", "M1"},
        {"本年", "2023-12-31T23:00:00", "2024-02-01T00:00:00", "2024-01-01T00:00:00", "2024-02-01T23:59:59", "M2,M1"},
        {"一周", "2024-02-22T10:00:00", "2024-02-29T18:00:00", "2024-02-22T00:00:00", "2024-02-29T23:59:59", "M3,M1"},
        {"本日", "2024-02-27T10:00:00", "2024-02-27T10:00:00", "2024-02-27T00:00:00", "2024-02-27T23:59:59", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " " + c.chosen);
        now = at(c.chosen);
        rt::Window* w = open(QStringLiteral("w_member_card_loginmoney_search"));
        ASSERT_TRUE(w);
        section(w, QString::fromUtf8(c.section));
        now = at(c.queried);
        if (!*c.rows) dialogs().expectBox(QStringLiteral("提示信息"), QStringLiteral("无此范围统计数据！"));
        press(w, QStringLiteral("uo_cb_1"));
        QDateTime start, end;
        w->findChild<grid::uo_date_sec*>(QStringLiteral("uo_1"))->of_get_range(start, end);
        EXPECT_EQ(start, at(c.start));
        EXPECT_EQ(end, at(c.end));
        EXPECT_EQ(column(w, QStringLiteral("会员卡号")), QString::fromUtf8(c.rows));
        w->closeWindow();
    }

    now = at("2024-02-01T12:00:00");
    rt::Window* w = open(QStringLiteral("w_member_card_loginmoney_search"));
    period(w, QStringLiteral("2024-01-31 00:00:00"), QStringLiteral("2024-02-01 00:00:00"));
    now = at("2024-02-02T09:00:00");
    press(w, QStringLiteral("uo_cb_1"));
    EXPECT_EQ(column(w, QStringLiteral("会员卡号")), "M2,M1");
    w->closeWindow();
}

TEST_F(ReportWindows, ThePrintHandsTheGridTitleAndSecondLineToTheLayoutTool)
{
    rt::Window* w = open(QStringLiteral("w_member_login_lout_log_search"));
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("无打印数据"));
    press(w, QStringLiteral("uo_cb_3"));
    EXPECT_TRUE(printed.empty());
    press(w, QStringLiteral("uo_cb_1"));
    press(w, QStringLiteral("uo_cb_3"));
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].dw_report, grid(w));
    EXPECT_EQ(printed[0].title, "会员进出场记录查询");
    // The second line names the period the report ran, for this print alone.
    EXPECT_EQ(printed[0].subtitle, "2024-02-29 00:00:00 至 2024-02-29 23:59:59");
    EXPECT_EQ(rt::app().report_second_line, "健身俱乐部");
    EXPECT_EQ(printed[0].footer, "todaypage");
    EXPECT_EQ(std::vector<int>({*printed[0].title_underline, *printed[0].subtitle_underline, *printed[0].footer_underline,
                                *printed[0].footer_align}),
              std::vector<int>({1, 0, 0, 3}));
    w->closeWindow();
}

TEST_F(ReportWindows, ThePickerReportsPrintUnderTheirOwnTitles)
{
    struct Case {
        const char* window;
        const char* edit;
        const char* item;
        const char* query;
        const char* print;
        const char* title;
        const char* second; // a stock report has no period: the application's line
    };
    const char* month = "2024-02-01 00:00:00 至 2024-02-29 23:59:59";
    const Case cases[] = {
        {"w_goods_simple_search_totile", "sle_1", "apple", "uo_cb_1", "uo_cb_3", "单个商品的销售汇总", month},
        {"w_goods_basic_kucun_duihuan_search", "sle_1", "全部", "uo_cb_1", "uo_cb_3", "兑换商品库存查询", "健身俱乐部"},
        {"w_goods_basic_login_out_search", "sle_商品类别", "全部", "cb_1", "cb_3", "销售商品进退货查询", month},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        printed.clear();
        rt::Window* w = open(QString::fromLatin1(c.window));
        section(w, QStringLiteral("本月"));
        control<QLineEdit>(w, QString::fromUtf8(c.edit))->setText(QString::fromUtf8(c.item));
        if (auto* kind = w->findChild<QLineEdit*>(QStringLiteral("sle_收银员"))) kind->setText(QStringLiteral("全部"));
        press(w, QString::fromLatin1(c.query));
        press(w, QString::fromLatin1(c.print));
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_EQ(printed[0].dw_report, grid(w));
        EXPECT_EQ(printed[0].title, QString::fromUtf8(c.title));
        EXPECT_EQ(printed[0].subtitle, QString::fromUtf8(c.second));
        w->closeWindow();
    }
}

// ---- one item -------------------------------------------------------------

TEST_F(ReportWindows, EachItemReportTakesItsItemAndItsArguments)
{
    struct Case {
        const char* window;
        const char* item;
        const char* key;
        const char* rows;
    };
    const Case cases[] = {
        {"w_member_card_states_search", "返点", "会员卡号", "M1,M3"},
        {"w_member_card_states_search", "挂失", "会员卡号", "M2"},
        // a name with a blank is another name
        {"w_member_card_states_search", "返点 ", "会员卡号", ""},
        {"w_goods_simple_search_totile", "apple", "数量", "5"},
        {"w_member_card_search_start", "金卡", "会员卡号", "M4,M1"},
        {"w_goods_basic_kucun_search", "avocado", "商品数量", "3"},
        // the category by its name
        {"w_goods_basic_kucun_search", "avocado", "商品类别", "水果"},
        {"w_goods_basic_kucun_search", "全部", "商品数量", ""},
        // "全部" is every redeemable item here, and only when exact
        {"w_goods_basic_kucun_duihuan_search", "全部", "bianhao", "G3,R9"},
        {"w_goods_basic_kucun_duihuan_search", " 全部", "bianhao", ""},
        {"w_goods_basic_kucun_duihuan_search", "毛巾", "商品数量", "7"},
        {"w_goods_basic_kucun_duihuan_search", "全部", "points_needed", "5.00,0.90"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " " + c.item);
        rt::Window* w = open(QString::fromLatin1(c.window));
        ASSERT_TRUE(w);
        section(w, QStringLiteral("本月"));
        control<QLineEdit>(w, QStringLiteral("sle_1"))->setText(QString::fromUtf8(c.item));
        if (!*c.rows) dialogs().expectBox(QStringLiteral("提示信息"), QStringLiteral("无此范围统计数据！"));
        press(w, QStringLiteral("uo_cb_1"));
        EXPECT_EQ(column(w, QString::fromUtf8(c.key)), QString::fromUtf8(c.rows));
        w->closeWindow();
    }
}

TEST_F(ReportWindows, AnItemReportNeedsAnItemBeforeItReadsThePeriod)
{
    rt::Window* w = open(QStringLiteral("w_goods_simple_search_totile"));
    period(w, QStringLiteral("2024-02-02 00:00:00"), QStringLiteral("2024-02-01 00:00:00"));
    control<QLineEdit>(w, QStringLiteral("sle_1"))->setText(QStringLiteral("   "));
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("请选择商品名称"));
    press(w, QStringLiteral("uo_cb_1"));
    EXPECT_TRUE(grid(w, "dw_2")->isVisible()); // back in the edit, its list open
    control<QLineEdit>(w, QStringLiteral("sle_1"))->setText(QStringLiteral("apple"));
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("开始时间大于结束时间!"));
    press(w, QStringLiteral("uo_cb_1"));
    // The stock query checks the period too, though it does not use it.
    w->closeWindow();
    w = open(QStringLiteral("w_goods_basic_kucun_search"));
    period(w, QStringLiteral("2024-02-02 00:00:00"), QStringLiteral("2024-02-01 00:00:00"));
    control<QLineEdit>(w, QStringLiteral("sle_1"))->setText(QStringLiteral("apple"));
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("开始时间大于结束时间!"));
    press(w, QStringLiteral("uo_cb_1"));
    EXPECT_EQ(grid(w)->RowCount(), 0);
    w->closeWindow();
}

TEST_F(ReportWindows, TheItemPickerFindsWhatWasTypedAndTakesTheCurrentRow)
{
    exec(QStringLiteral("INSERT INTO goods (id, 商品编号, 商品名称) VALUES ('g4', 'G4', 'x''y'), ('g5', 'G5', 'banana')"));
    rt::Window* w = open(QStringLiteral("w_goods_simple_search_totile"));
    auto* sle = control<QLineEdit>(w, QStringLiteral("sle_1"));
    auto* list = grid(w, "dw_2");
    // The list opens with its first row current and marked, and hidden.
    EXPECT_EQ(list->GetRow(), 1);
    EXPECT_TRUE(list->IsSelected(1));
    EXPECT_FALSE(list->isVisible());
    const auto typed = [&](const char* text) {
        sle->setText(QString::fromUtf8(text));
        emit sle->textEdited(sle->text());
    };
    struct Step {
        const char* text;
        long current;
        bool marked;
    };
    // apple, avocado, banana, x'y, 毛巾
    const Step steps[] = {{"a", 1, true}, {"av", 2, true}, {"x'", 4, true}, {"x')=1 or ('", 1, false}, {"毛", 5, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.text);
        typed(s.text);
        EXPECT_EQ(list->GetRow(), s.current);
        EXPECT_EQ(list->IsSelected(s.current), s.marked);
        EXPECT_EQ(list->GetSelectedRow(0), s.marked ? s.current : 0);
    }
    // One byte shows the list; a double-byte character alone does not.
    list->hide();
    typed("毛");
    EXPECT_FALSE(list->isVisible());
    typed("b");
    EXPECT_TRUE(list->isVisible());

    // No match and Enter: the first row's item replaces the typed text.
    typed("zz");
    pressEnter(w, QStringLiteral("sle_1"));
    EXPECT_EQ(sle->text(), "apple");
    EXPECT_FALSE(list->isVisible());

    // Down stops at the last row; Enter takes the current row.
    for (int i = 0; i < 7; ++i) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(sle, &down);
    }
    EXPECT_EQ(list->GetRow(), 5);
    EXPECT_TRUE(list->IsSelected(5));
    pressEnter(w, QStringLiteral("sle_1"));
    EXPECT_EQ(sle->text(), "毛巾");

    // A click on a row takes it; a click outside the rows changes nothing.
    list->show();
    list->onClicked(0, 0, 3, QString());
    EXPECT_EQ(sle->text(), "banana");
    EXPECT_FALSE(list->isVisible());
    list->onClicked(0, 0, 0, QString());
    EXPECT_EQ(sle->text(), "banana");
    EXPECT_EQ(list->GetRow(), 3);

    // The list button turns the list on and off; a query hides it.
    press(w, QStringLiteral("pb_1"));
    EXPECT_TRUE(list->isVisible());
    dialogs().expectBox(QStringLiteral("提示信息"), QStringLiteral("无此范围统计数据！"));
    press(w, QStringLiteral("uo_cb_1"));
    EXPECT_FALSE(list->isVisible());
    w->closeWindow();
}

// The pickers under the mouse, each press and release going the window
// system's way: to whatever is drawn at that point, moving the focus first.
class PickerClicks : public ReportWindows {
protected:
    static void click(QWidget* target, QPoint at = QPoint(-1, -1))
    {
        if (at.x() < 0) at = target->rect().center();
        QWidget* top = target->window();
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, target->mapTo(top, at));
        QApplication::processEvents();
    }
    static void clickRow(rt::DataWindow* list, long row, const QString& column)
    {
        click(list, list->itemRect(row, column).center());
    }
    static rt::Window* shown(const QString& cls)
    {
        rt::Window* w = rt::openWindow(cls);
        if (!w) return nullptr;
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        return w;
    }
};

TEST_F(PickerClicks, AListButtonAnswersTheFirstClick)
{
    rt::Window* w = shown(QStringLiteral("w_goods_simple_search_totile"));
    ASSERT_TRUE(w);
    auto* sle = control<QLineEdit>(w, QStringLiteral("sle_1"));
    auto* list = grid(w, "dw_2");
    auto* button = control(w, QStringLiteral("pb_1"));
    // Into the edit: its list opens. The button then leaves it open; with
    // the edit left, each click turns it over.
    click(sle);
    EXPECT_TRUE(list->isVisible());
    for (const bool open : {true, false, true}) {
        click(button);
        EXPECT_EQ(list->isVisible(), open);
    }
    // A row clicked is the edit's, typed text or not.
    click(sle);
    QTest::keyClicks(sle, QStringLiteral("av"));
    clickRow(list, 1, QStringLiteral("商品名称"));
    EXPECT_EQ(sle->text(), "apple");
    EXPECT_FALSE(list->isVisible());
    // Leaving the edit after typing takes the row the typing found.
    click(sle);
    QTest::keyClicks(sle, QStringLiteral("av"));
    click(grid(w));
    EXPECT_EQ(sle->text(), "avocado");
    EXPECT_FALSE(list->isVisible());

    // The window coming back is not a move into the edit: the first click
    // on the button opens the list.
    click(sle);
    press(w, QStringLiteral("pb_1"));
    ASSERT_FALSE(list->isVisible());
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    EXPECT_FALSE(list->isVisible());
    click(button);
    EXPECT_TRUE(list->isVisible());
    w->closeWindow();

    // Two pickers: the first list does not lie over the second picker, so
    // its button takes the click and the first edit keeps its text.
    w = shown(QStringLiteral("w_xshz_sp"));
    ASSERT_TRUE(w);
    auto* cashier = control<QLineEdit>(w, QStringLiteral("sle_收银员"));
    click(cashier);
    EXPECT_TRUE(grid(w, "dw_3")->isVisible());
    click(control(w, QStringLiteral("pb_1")));
    EXPECT_TRUE(grid(w, "dw_2")->isVisible());
    EXPECT_EQ(cashier->text(), "");
    click(control(w, QStringLiteral("sle_商品类别")));
    EXPECT_FALSE(grid(w, "dw_3")->isVisible());
    clickRow(grid(w, "dw_2"), 2, QStringLiteral("类别代码_名称"));
    EXPECT_EQ(control<QLineEdit>(w, QStringLiteral("sle_商品类别"))->text(), "C2|用品");
    EXPECT_EQ(cashier->text(), "");
    w->closeWindow();
}

// ---- two pickers -------------------------------------------------------------

TEST_F(ReportWindows, APickerValueSplitsAtItsFirstBar)
{
    struct Case {
        const char* text;
        const char* code;
        const char* name;
    };
    const Case cases[] = {
        {"sys|系统", "sys", "系统"}, {"老王", "老王", "老王"}, {"a|b|c", "a", "b|c"}, {"|b", "", "b"}, {"", "", ""}};
    for (const Case& c : cases) {
        QString code, name;
        reports::w_xshz_sp::splitCodeName(QString::fromUtf8(c.text), code, name);
        EXPECT_EQ(code, QString::fromUtf8(c.code)) << c.text;
        EXPECT_EQ(name, QString::fromUtf8(c.name)) << c.text;
    }
}

TEST_F(ReportWindows, TheSalesSummaryNarrowsByCashierAndCategoryAndPrintsItsPeriod)
{
    rt::Window* w = open(QStringLiteral("w_xshz_sp"));
    ASSERT_TRUE(w);
    section(w, QStringLiteral("本月"));
    struct Case {
        const char* cashier;
        const char* category;
        const char* rows;
        const char* total;
    };
    // Consumption lines carry no cashier: only an empty edit counts them.
    const Case cases[] = {
        {"", "", "G1,G2,G3", "37.61"},     {"sys|系统管理员", "", "G1,G3", "26.10"},
        {"", "C1|水果", "G1,G2", "19.60"}, {"clerk|收银", "C2|用品", "", nullptr},
        {"clerk", "", "G2", "5.50"},       {"老王", "", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cashier) + "/" + c.category);
        control<QLineEdit>(w, QStringLiteral("sle_收银员"))->setText(QString::fromUtf8(c.cashier));
        control<QLineEdit>(w, QStringLiteral("sle_商品类别"))->setText(QString::fromUtf8(c.category));
        if (!*c.rows) dialogs().expectBox(QStringLiteral("提示信息"), QStringLiteral("无此范围统计数据！"));
        press(w, QStringLiteral("cb_1"));
        EXPECT_EQ(column(w, QStringLiteral("商品编号")), QString::fromUtf8(c.rows));
        if (c.total) {
            EXPECT_EQ(grid(w)->GetItemString(1, QStringLiteral("total_金额")), QString::fromUtf8(c.total));
        }
    }

    control<QLineEdit>(w, QStringLiteral("sle_收银员"))->setText(QStringLiteral("sys|系统'管理员"));
    control<QLineEdit>(w, QStringLiteral("sle_商品类别"))->clear();
    press(w, QStringLiteral("cb_1"));
    // A refused period is not taken: the print shows the rows' own period.
    period(w, QStringLiteral("2024-02-02 00:00:00"), QStringLiteral("2024-02-01 00:00:00"));
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("开始时间大于结束时间!"));
    press(w, QStringLiteral("cb_1"));
    auto* print = grid(w, "dw_print");
    print->Modify(QStringLiteral("DataWindow.Print.FileName='%1'").arg(path(QStringLiteral("summary.pdf"))));
    dialogs().expectPrintedTo(path(QStringLiteral("summary.pdf")));
    press(w, QStringLiteral("cb_3"));
    EXPECT_GT(QFileInfo(path(QStringLiteral("summary.pdf"))).size(), 0);
    EXPECT_EQ(print->RowCount(), 2);
    EXPECT_EQ(print->Describe(QStringLiteral("t_开始时间.Text")), "2024-02-01 00:00:00");
    EXPECT_EQ(print->Describe(QStringLiteral("t_终止时间.Text")), "2024-02-29 23:59:59");
    EXPECT_EQ(print->Describe(QStringLiteral("t_销售员.Text")), "系统'管理员");
    EXPECT_EQ(print->Describe(QStringLiteral("t_商品类别.Text")), "");
    w->closeWindow();
}

// The summary sums each goods' lines before it looks up their category:
// the same rows as joining every line to its goods and category first, for
// goods whose category is a code, a name, no category row or no goods row.
TEST_F(ReportWindows, TheSalesSummaryFindsWhatTheLinesJoinedOneByOneFind)
{
    exec(QStringLiteral("INSERT INTO goods (id, 商品编号, 商品名称, 商品类别) VALUES ('g4', 'G4', '护腕', '用品'), "
                        "('g5', 'G5', '水壶', 'C9')"));
    exec(QStringLiteral("INSERT INTO sale_line (id, id_2, b_3, bianhao, name, jia, shu, jine, charged, cashier) VALUES "
                        "('t1', 'X9', '2024-02-11', 'G4', '护腕', 700, 2, 1400, 1399, 'sys'), "
                        "('t2', 'X9', '2024-02-12', 'G4', '护腕（旧）', 700, 1, 700, 700, 'clerk'), "
                        "('t3', 'X9', '2024-02-13', 'G5', '水壶', 900, 1, 900, 900, 'sys'), "
                        "('t4', 'X9', '2024-02-14', 'G6', '已删', 100, 4, 400, 400, NULL), "
                        "('t5', 'X9', '2024-02-15', NULL, NULL, 100, 1, 100, 100, 'sys'), "
                        "('t6', 'X9', '2024-02-16', 'G1', 'Apple', 300, 1, 300, 250, 'clerk')"));
    const QString joinedFirst = QStringLiteral(
        "WITH coded AS (SELECT l.bianhao, l.name, l.shu, l.charged, COALESCE(t.编号, n.编号, g.商品类别) AS category "
        "FROM sale_line l LEFT JOIN goods g ON g.商品编号 = l.bianhao LEFT JOIN goods_type t ON t.编号 = g.商品类别 "
        "LEFT JOIN goods_type n ON t.编号 IS NULL AND n.分类名称 = g.商品类别 WHERE l.b_3 >= date(:period_start) "
        "AND l.b_3 < date(:period_end, '+1 day') AND (:cashier IS NULL OR l.cashier = :cashier)) "
        "SELECT bianhao AS 商品编号, MAX(name) AS 商品名称, category AS 商品类别, SUM(shu) AS 数量, SUM(charged) AS 金额 "
        "FROM coded WHERE :category IS NULL OR category = :category GROUP BY bianhao, category ORDER BY category, bianhao");
    rt::DataStore summary(QStringLiteral("d_xshz_sp")), reference(QStringLiteral("d_xshz_sp"));
    ASSERT_EQ(reference.SetSQLSelect(joinedFirst), 1);
    const auto rows = [](rt::DataStore& ds, const QVariantList& args) {
        ds.SetTransObject(rt::sqlca());
        EXPECT_GE(ds.Retrieve(args), 0);
        QStringList out;
        for (long r = 1; r <= ds.RowCount(); ++r) {
            QStringList row;
            for (int c = 1; c <= ds.columnCount(); ++c) row << ds.GetItemString(r, ds.columnName(c));
            out << row.join(QLatin1Char('|'));
        }
        return out;
    };
    const QVariant none(QMetaType::fromType<QString>());
    // Category, cashier.
    const QVariantList narrowings[][2] = {
        {{none}, {none}},
        {{none}, {QStringLiteral("sys")}},
        {{QStringLiteral("C2")}, {none}},
        {{QStringLiteral("C1")}, {QStringLiteral("clerk")}},
        {{QStringLiteral("C9")}, {none}},
    };
    const QVariantList february{QDateTime(QDate(2024, 2, 1), QTime(0, 0)), QDateTime(QDate(2024, 2, 29), QTime(23, 59))};
    for (const auto& n : narrowings) {
        const QVariantList args = february + n[0] + n[1];
        SCOPED_TRACE(args.value(2).toString().toStdString() + "/" + args.value(3).toString().toStdString());
        const QStringList found = rows(summary, args);
        EXPECT_FALSE(found.isEmpty());
        EXPECT_EQ(found, rows(reference, args));
    }
}

// A cashier taken from the list is split at the first "|": the code before
// it narrows the summary, all after it is the name the print shows.
TEST_F(ReportWindows, ACashierTakenFromTheListPrintsAllAfterTheFirstBar)
{
    exec(QStringLiteral("INSERT INTO operator (u_id, u_name) VALUES ('001', '张三|前台')"));
    exec(QStringLiteral("INSERT INTO sale_line (id, id_2, b_1, b_2, b_3, bianhao, name, jia, shu, jine, cashier) VALUES "
                        "('s5', 'X5', 'M1', '张三', '2024-02-21', 'G3', '毛巾', 1000, 1, 1000, '001')"));
    rt::Window* w = open(QStringLiteral("w_xshz_sp"));
    ASSERT_TRUE(w);
    section(w, QStringLiteral("本月"));
    testing_support::type(w, QStringLiteral("sle_收银员"), QStringLiteral("00"));
    pressEnter(w, QStringLiteral("sle_收银员"));
    EXPECT_EQ(control<QLineEdit>(w, QStringLiteral("sle_收银员"))->text(), "001|张三|前台");
    press(w, QStringLiteral("cb_1"));
    EXPECT_EQ(column(w, QStringLiteral("商品编号")), "G3");
    auto* print = grid(w, "dw_print");
    print->Modify(QStringLiteral("DataWindow.Print.FileName='%1'").arg(path(QStringLiteral("cashier.pdf"))));
    dialogs().expectPrintedTo(path(QStringLiteral("cashier.pdf")));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(print->Describe(QStringLiteral("t_销售员.Text")), "张三|前台");
    w->closeWindow();
}

// The goods form takes its category from the category table, and the
// summary by category finds what the form entered; a category typed by
// name before the form offered the table counts as that category too.
TEST_F(ReportWindows, TheCategorySummaryFindsTheGoodsOfTheCategoryChosenInTheGoodsForm)
{
    goods::registerGoods(rt::classes());
    rt::Window* add = rt::openWindow(QStringLiteral("w_goods_basic_add"));
    ASSERT_TRUE(add);
    rt::DataWindow* form = grid(add);
    ASSERT_EQ(testing_support::typeInto(*form, 1, QStringLiteral("商品编号"), QStringLiteral("G7")), 1);
    ASSERT_EQ(testing_support::typeInto(*form, 1, QStringLiteral("商品名称"), QStringLiteral("椰子")), 1);
    ASSERT_EQ(testing_support::typeInto(*form, 1, QStringLiteral("商品类别"), QStringLiteral("水果")), 1);
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(add, QStringLiteral("cb_1"));
    add->closeWindow();
    EXPECT_EQ(one(QStringLiteral("SELECT 商品类别 FROM goods WHERE 商品编号 = 'G7'")), "C1");
    rt::Window* list = open(QStringLiteral("w_goods_basic"));
    ASSERT_TRUE(list);
    EXPECT_EQ(testing_support::cell(*grid(list), 4, QStringLiteral("商品类别")), "水果");
    list->closeWindow();

    exec(QStringLiteral("INSERT INTO goods (id, 商品编号, 商品名称, 商品类别) VALUES ('g8', 'G8', '手套', '用品')"));
    exec(QStringLiteral("INSERT INTO sale_line (id, id_2, b_1, b_2, b_3, bianhao, name, jia, shu, jine, cashier) VALUES "
                        "('s7', 'X7', 'M1', '张三', '2024-02-21', 'G7', '椰子', 800, 1, 800, 'sys'), "
                        "('s8', 'X8', 'M1', '张三', '2024-02-21', 'G8', '手套', 500, 2, 1000, 'sys')"));
    rt::Window* w = open(QStringLiteral("w_xshz_sp"));
    ASSERT_TRUE(w);
    section(w, QStringLiteral("本月"));
    struct Case {
        const char* typed;
        const char* taken;
        const char* rows;
    };
    for (const Case c : {Case{"C1", "C1|水果", "G1,G2,G7"}, Case{"C2", "C2|用品", "G3,G8"}}) {
        testing_support::type(w, QStringLiteral("sle_商品类别"), QString::fromUtf8(c.typed));
        pressEnter(w, QStringLiteral("sle_商品类别"));
        EXPECT_EQ(control<QLineEdit>(w, QStringLiteral("sle_商品类别"))->text(), QString::fromUtf8(c.taken));
        press(w, QStringLiteral("cb_1"));
        EXPECT_EQ(column(w, QStringLiteral("商品编号")), QString::fromUtf8(c.rows)) << c.typed;
    }
    w->closeWindow();
}

TEST_F(ReportWindows, TheTwoListPickersTakeAWholeValueAndIgnoreAnEmptyEdit)
{
    rt::Window* w = open(QStringLiteral("w_goods_basic_login_out_search"));
    ASSERT_TRUE(w);
    auto* kind = control<QLineEdit>(w, QStringLiteral("sle_收银员"));
    auto* kinds = grid(w, "dw_3");
    EXPECT_EQ(kinds->GetSelectedRow(0), 0);
    kind->setText(QStringLiteral("退"));
    emit kind->textEdited(kind->text());
    EXPECT_EQ(kinds->GetRow(), 3);
    // No match leaves the current row where it was, nothing marked.
    kind->setText(QStringLiteral("进x"));
    emit kind->textEdited(kind->text());
    EXPECT_EQ(kinds->GetRow(), 3);
    EXPECT_EQ(kinds->GetSelectedRow(0), 0);
    pressEnter(w, QStringLiteral("sle_收银员"));
    EXPECT_EQ(kind->text(), "退货");
    kind->clear();
    kinds->show();
    pressEnter(w, QStringLiteral("sle_收银员"));
    EXPECT_EQ(kind->text(), "");
    w->closeWindow();
}

// Tab goes from one picker edit to the next; the list buttons are reached
// by click only.
TEST_F(ReportWindows, TabTakesThePickerEditsInTurnAndLeavesTheListButtons)
{
    struct Case {
        const char* window;
        std::vector<const char*> edits, buttons;
    };
    const Case cases[] = {
        {"w_member_card_states_search", {"sle_1"}, {"pb_1"}},
        {"w_xshz_sp", {"sle_收银员", "sle_商品类别"}, {"pb_1", "pb_2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        rt::Window* w = open(QString::fromLatin1(c.window));
        ASSERT_TRUE(w);
        QWidget* before = nullptr;
        for (const char* edit : c.edits) {
            QWidget* e = control(w, QString::fromUtf8(edit));
            EXPECT_TRUE(e->focusPolicy() & Qt::TabFocus) << edit;
            if (before) {
                EXPECT_EQ(testing_support::nextTabStop(before), e) << edit;
            }
            before = e;
        }
        for (const char* button : c.buttons)
            EXPECT_FALSE(control(w, QString::fromUtf8(button))->focusPolicy() & Qt::TabFocus) << button;
        w->closeWindow();
    }
}

TEST_F(ReportWindows, TheStockMovementReportReadsAllAsEveryKindAndGoods)
{
    rt::Window* w = open(QStringLiteral("w_goods_basic_login_out_search"));
    section(w, QStringLiteral("本月"));
    struct Case {
        const char* kind;
        const char* goods;
        const char* rows;
    };
    const Case cases[] = {
        {"全部", "全部", "m1,m2,m3"},
        {"进货", "全部", "m1,m3"},
        {"全部", "apple", "m1,m2"},
        {"退货", "毛巾", ""},
        {"全部 ", "全部", ""},
        // a picker left empty is every value too
        {"", "", "m1,m2,m3"},
        {"", "apple", "m1,m2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + "/" + c.goods);
        control<QLineEdit>(w, QStringLiteral("sle_收银员"))->setText(QString::fromUtf8(c.kind));
        control<QLineEdit>(w, QStringLiteral("sle_商品类别"))->setText(QString::fromUtf8(c.goods));
        if (!*c.rows) dialogs().expectBox(QStringLiteral("提示信息"), QStringLiteral("无此范围统计数据！"));
        press(w, QStringLiteral("cb_1"));
        QStringList ids;
        for (long r = 1; r <= grid(w)->RowCount(); ++r)
            ids << one(QStringLiteral("SELECT id FROM stock_movement WHERE riqi = ? AND io = ? AND bianhao = ?"),
                       {grid(w)->GetItemString(r, QStringLiteral("riqi")),
                        grid(w)->GetItemString(r, QStringLiteral("进退货")),
                        grid(w)->GetItemString(r, QStringLiteral("商品编号"))});
        EXPECT_EQ(ids.join(QLatin1Char(',')), QString::fromUtf8(c.rows));
    }
    w->closeWindow();
}

// ---- what the grid shows and prints --------------------------------------------

// A report's grid takes no input: keys typed over each of its cells, clicked
// as the operator clicks them, change neither what it shows nor what it
// holds, and no edit opens over a cell.
TEST_F(ReportWindows, KeysTypedOverAReportCellChangeNothing)
{
    for (const Queried& r : everyReport()) {
        SCOPED_TRACE(r.window);
        rt::Window* w = queried(r);
        ASSERT_TRUE(w);
        rt::DataWindow& dw = *grid(w);
        ASSERT_GE(dw.RowCount(), 1);
        const QStringList before = contents(dw);
        for (const QString& name : testing_support::shownColumns(dw)) {
            testing_support::clickItem(dw, 1, name);
            EXPECT_EQ(dw.editWidget(), nullptr) << name.toStdString();
            testing_support::typeKeys(dw, QStringLiteral("99999"));
            testing_support::pressKey(dw, Qt::Key_Delete);
            testing_support::pressKey(dw, Qt::Key_Return);
        }
        EXPECT_EQ(contents(dw), before);
        EXPECT_EQ(dw.ModifiedCount(), 0);
        w->closeWindow();
    }
}

// What was typed over the deposits' amounts is not what prints: the layout
// tool prints the amounts and the total as they were read.
TEST_F(ReportWindows, TheDepositsPrintTheAmountsAsRead)
{
    QProcess probe;
    probe.start(QStringLiteral("pdftotext"), {QStringLiteral("-v")});
    if (!probe.waitForFinished(10000) || probe.exitCode() != 0) GTEST_SKIP() << "pdftotext is not installed";
    printing::registerPrinting(rt::classes());
    useTheLayoutTool();
    rt::Window* w = queried({"w_member_card_loginmoney_search"});
    ASSERT_TRUE(w);
    rt::DataWindow& dw = *grid(w);
    testing_support::clickItem(dw, 1, QStringLiteral("amount"));
    testing_support::typeKeys(dw, QStringLiteral("99999"));
    testing_support::pressKey(dw, Qt::Key_Tab);
    press(w, QStringLiteral("uo_cb_3"));
    auto* tool = qobject_cast<printing::w_printtool*>(rt::findWindow(QStringLiteral("w_printtool")));
    ASSERT_TRUE(tool);
    QString error;
    ASSERT_EQ(rt::dw::printToPdf(*tool->dw_3, path(QStringLiteral("deposits.pdf")), true, &error), 1) << error.toStdString();
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-layout"), path(QStringLiteral("deposits.pdf")), QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000) && p.exitCode() == 0);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // The layout tool's copy holds the amounts as read.
    QStringList amounts;
    for (long r = 1; r <= tool->dw_2->RowCount(); ++r) amounts << tool->dw_2->GetItemString(r, QStringLiteral("amount"));
    EXPECT_EQ(amounts.join(QLatin1Char(',')).toStdString(), "100.01,0.02,0.05");
    EXPECT_FALSE(text.contains(QLatin1String("99,999"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("99999"))) << text.toStdString();
    tool->closeWindow();
    w->closeWindow();
}

// ---- the plans -----------------------------------------------------------------

// Every report reads its period (and its key) through an index: no table of
// the database is read whole, only the rows a report collects itself and
// the goods catalogue a category is looked up in. Its count of the rows its
// period leaves out starts from those rows, through their own index, never
// from its other conditions' (a card's consumptions, a kind of card money).
TEST_F(ReportWindows, EveryReportQueryFindsItsRowsThroughAnIndex)
{
    kit::registerDefinitions();
    const char* const reportsToCheck[] = {
        "d_member_birthday_search",  "d_card_money_in_search",
        "d_card_money_out_search",   "d_member_consumption_search",
        "d_member_goods_search",     "d_customer_goods_search",
        "d_goods_consumption_total", "d_goods_sales_profit",
        "d_member_entry_search",     "d_card_operation_search",
        "d_goods_single_sales",      "d_new_member_search",
        "d_goods_stock_search",      "d_xshz_sp",
        "d_goods_login_out_search",  "d_member_redemption_search",
    };
    for (const char* name : reportsToCheck) {
        SCOPED_TRACE(name);
        const auto def = rt::dw::findDefinition(QString::fromLatin1(name));
        ASSERT_NE(def, nullptr);
        // Its count of the rows its period leaves out too.
        const QString texts[] = {def->sql, def->unplacedSql};
        for (const QString& text : texts) {
            if (text.isEmpty()) continue;
            std::vector<int> order;
            QString error;
            const QString sql = rt::dw::positionalSql(text, def->arguments, &order, &error);
            QSqlQuery q(rt::sqlca().database());
            ASSERT_TRUE(q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql));
            for (int a : order) {
                const QString type = def->arguments[size_t(a)].type;
                q.addBindValue(type == QLatin1String("date") ? QVariant(QStringLiteral("2024-02-01"))
                                                             : QVariant(QStringLiteral("x")));
            }
            ASSERT_TRUE(q.exec());
            QStringList plan;
            while (q.next()) plan << q.value(3).toString();
            if (&text == &texts[1]) {
                // Before those rows, at most a unique key's one row (a level by its name).
                static const QRegularExpression unplacedRows(
                    QStringLiteral("^(SCAN \\S+ USING COVERING INDEX \\S+_unread|SEARCH \\S+ USING COVERING INDEX "
                                   "\\S+_placed \\(booked_at=\\?\\))$")),
                    oneRow(QStringLiteral("^SEARCH \\S+ USING (COVERING )?INDEX sqlite_autoindex_\\S+ \\(\\S+=\\?\\)$"));
                const qsizetype first = plan.indexOf(unplacedRows);
                EXPECT_GE(first, 0) << plan.join(QLatin1String(" / ")).toStdString();
                for (qsizetype i = 0; i < first; ++i)
                    EXPECT_TRUE(plan[i].contains(oneRow)) << plan.join(QLatin1String(" / ")).toStdString();
            }
            for (const QString& step : plan) {
                // The rows a report gathers in its own WITH are scanned by it,
                // and the groups it summed read back as rows. And a period's
                // few unreadable rows, through their partial index.
                const bool own =
                    step.contains(QRegularExpression(QStringLiteral("^SCAN \\S+ USING (COVERING )?INDEX \\S+_unread$")))
                    || step.startsWith(QLatin1String("SCAN lines")) || step.startsWith(QLatin1String("SCAN shares"))
                    || step.startsWith(QLatin1String("SCAN (subquery-")) || step == QLatin1String("SCAN s")
                    || step.startsWith(QLatin1String("SCAN CONSTANT")) || step == QLatin1String("SCAN g")
                    || step.startsWith(QLatin1String("SCAN g VIRTUAL TABLE INDEX 1:"));
                EXPECT_TRUE(!step.startsWith(QLatin1String("SCAN")) || own) << plan.join(QLatin1String(" / ")).toStdString();
            }
        }
    }
}

} // namespace

// The window opens in its period; Tab runs from it through the pickers and
// the grid (one stop, however many rows it shows) to the query, print and
// close buttons and round again, Shift+Tab the other way round.
TEST_F(PickerClicks, TabRunsFromThePeriodThroughTheGridToTheButtons)
{
    const QString period = QStringLiteral("uo_1 dw_1 uo_cb_1 uo_cb_3 uo_cb_2 uo_1");
    const QString oneItem = QStringLiteral("uo_1 sle_1 dw_1 uo_cb_1 uo_cb_3 uo_cb_2 uo_1");
    const QString twoLists = QStringLiteral("uo_1 sle_收银员 sle_商品类别 dw_1 cb_1 cb_3 cb_2 uo_1");
    for (const Queried& r : everyReport()) {
        SCOPED_TRACE(r.window);
        rt::Window* w = queried(r);
        ASSERT_TRUE(w);
        ASSERT_TRUE(testing_support::activate(w));
        const bool lists = w->findChild<QWidget*>(QStringLiteral("sle_收银员")) != nullptr;
        const QString round = r.edit ? oneItem : lists ? twoLists : period;
        rt::tabStops(control(w, QStringLiteral("uo_1"))).first()->setFocus();
        rt::tabStops(control(w, QStringLiteral("uo_1"))).first()->setFocus();
        EXPECT_EQ(testing_support::tabRound(w).join(QLatin1Char(' ')).toStdString(), round.toStdString());
        QStringList back = round.split(QLatin1Char(' '));
        std::reverse(back.begin(), back.end());
        rt::tabStops(control(w, QStringLiteral("uo_1"))).first()->setFocus();
        EXPECT_EQ(testing_support::tabRound(w, true).join(QLatin1Char(' ')).toStdString(),
                  back.join(QLatin1Char(' ')).toStdString());
        w->closeWindow();
    }
}
