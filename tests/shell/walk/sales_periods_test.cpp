// Sales booked at the desks while their clocks disagree, read back through
// the report windows the operator opens from the menu and the desks' own
// summary: a named period takes its days whole, a period typed with hours
// keeps its hours.
#include "desks_fixture.h"

#include "grid/uo_date_sec.h"
#include "runtime/core/transaction.h"
#include "ui/uo_comctl_datetime.h"

#include <QComboBox>
#include <QLabel>

namespace {

const QDate kToday(2026, 12, 24);

class SalesPeriods : public Desks {
protected:
    void SetUp() override
    {
        Desks::SetUp();
        rt::serverClock() = [this] { return now; };
    }
    void TearDown() override
    {
        rt::serverClock() = nullptr;
        Desks::TearDown();
    }
    static QDateTime at(int h, int m, int s = 0) { return QDateTime(kToday, QTime(h, m, s)); }

    // A walk-in's goods at 商品外卖, paid.
    void sellToAWalkIn(const QString& code, const QString& quantity)
    {
        rt::Window* sale = openSale();
        ASSERT_TRUE(sale);
        press(sale, QStringLiteral("rb_3"));
        sell(sale, code, quantity);
        dialogs().expectReceiptQuestion(QStringLiteral("消费成功"), false);
        press(sale, QStringLiteral("cb_1"));
        dialogs().verify();
        sale->closeWindow();
        shell_testing::pump();
    }
    // A member's goods at 会员消费, paid by the card's password.
    void consumeOnCard(const QString& code, const QString& quantity)
    {
        QPointer<rt::Window> out = openConsumption(kZhang);
        ASSERT_TRUE(out);
        consume(out, code, quantity);
        onResponse([](rt::Window* pay) {
            type(pay, QStringLiteral("sle_car_pass"), QStringLiteral("123"));
            press(pay, QStringLiteral("cb_2"));
        });
        press(out, QStringLiteral("cb_2"));
        testing_support::clearResponses();
        ASSERT_EQ(grid(out)->RowCount(), 0);
        out->closeWindow();
        if (rt::Window* entry = rt::findWindow(QStringLiteral("w_member_login_out"))) entry->closeWindow();
        shell_testing::pump();
    }

    struct Period {
        const char* named; // else custom, from .. to on the day
        QTime from, to;
    };
    static void choosePeriod(rt::Window* w, const Period& p)
    {
        auto* picker = w->findChild<grid::uo_date_sec*>(QStringLiteral("uo_1"));
        ASSERT_TRUE(picker);
        picker->ddlb_section->setCurrentText(p.named ? QString::fromUtf8(p.named) : grid::kCustomSection);
        if (p.named) return;
        picker->uo_start->of_set_date(kToday);
        picker->uo_end->of_set_date(kToday);
        picker->em_1->setText(p.from.toString(QStringLiteral("HH:mm:ss")));
        picker->em_2->setText(p.to.toString(QStringLiteral("HH:mm:ss")));
    }
    // What each report shows for the period, queried as the clock stands:
    // 商品销售合计查询's, 会员购买商品情况查询's and 散客购买商品查询's totals,
    // then 销售汇总统计's rows; and whether any said it counted a row whole.
    // A report expected to find nothing ("none") says so in a box.
    QString reported(const Period& p, const char* expected, bool* countedWhole)
    {
        const QStringList expectedParts = QString::fromUtf8(expected).split(QStringLiteral(" | "));
        struct Report {
            const char* command;
            const char* window;
            const char* total;
        };
        const Report reports[] = {
            {"商品销售合计查询（P）", "w_goods_xiaofei_total_search", "total_金额"},
            {"会员购买商品情况查询（Ｋ）", "w_member_goods_xiaofei_search", "total_jine"},
            {"散客购买商品查询（Ｏ）", "w_customer_goods_xiaofei_search", "total_jine"},
            {nullptr, "w_xshz_yyr", nullptr},
        };
        QStringList out;
        *countedWhole = false;
        for (const Report& r : reports) {
            // The summary has no command: the desks open it.
            rt::Window* w = r.command ? command(QString::fromUtf8(r.command), QString::fromLatin1(r.window))
                                      : rt::openWindow(QString::fromLatin1(r.window));
            if (!w) return QStringLiteral("no %1").arg(QString::fromLatin1(r.window));
            shell_testing::pump();
            choosePeriod(w, p);
            if (out.size() < expectedParts.size() && expectedParts[out.size()] == QLatin1String("none"))
                dialogs().expectBox(QStringLiteral("提示信息"), QStringLiteral("无此范围统计数据！"));
            press(w, QStringLiteral("uo_cb_1"));
            dialogs().verify();
            rt::DataWindow* dw = grid(w);
            if (r.total) {
                out << (dw->RowCount() ? dw->GetItemString(1, QString::fromUtf8(r.total)) : QStringLiteral("none"));
            } else {
                QStringList rows;
                for (long row = 1; row <= dw->RowCount(); ++row)
                    rows << dw->GetItemString(row, QStringLiteral("bianhao")) + QLatin1Char('x')
                            + dw->GetItemString(row, QStringLiteral("shu")) + QLatin1Char(' ')
                            + dw->GetItemString(row, QStringLiteral("jine"));
                out << rows.join(QLatin1Char(' '));
            }
            auto* note = w->findChild<QLabel*>(QStringLiteral("st_unplaced"));
            if (note && note->isVisibleTo(w) && note->text().contains(QStringLiteral("已按整天计入"))) *countedWhole = true;
            w->closeWindow();
            shell_testing::pump();
        }
        return out.join(QStringLiteral(" | "));
    }

    QDateTime now = at(8, 0);
};

} // namespace

// Two desks on one file, the second's clock five minutes ahead of the
// first's; then the first's clock set back an hour between two sales.
// Prices: 矿泉水 G1 2.00, 毛巾 G2 15.00.
TEST_F(SalesPeriods, ANamedPeriodListsEverySaleOfItsDaysWhateverTheDesksClocksSay)
{
    now = at(10, 20); // the desk ahead
    sellToAWalkIn(QStringLiteral("G1"), QStringLiteral("1"));
    now = at(10, 15, 30); // the desk behind
    consumeOnCard(QStringLiteral("G2"), QStringLiteral("1"));
    EXPECT_EQ(
        one(QStringLiteral("SELECT group_concat(booked_at, ',') FROM (SELECT booked_at FROM sale_line ORDER BY rowid)")),
        "2026-12-24 10:20:00,2026-12-24 10:15:30");

    const Period named[] = {{"本日", {}, {}}, {"本月", {}, {}}, {"本年", {}, {}}};
    const char* const bothDesks = "17.00 | 15.00 | 2.00 | G1x1 2.00 G2x1 15.00";
    for (const QDateTime& desk : {at(10, 16), at(10, 21)}) {
        now = desk;
        for (const Period& p : named) {
            SCOPED_TRACE(std::string(p.named) + " at " + desk.toString().toStdString());
            bool whole = false;
            EXPECT_EQ(reported(p, bothDesks, &whole), QString::fromUtf8(bothDesks));
            EXPECT_FALSE(whole);
        }
    }

    // The first desk sells at 10:30, its clock goes back to 09:30, it sells again.
    now = at(10, 30);
    sellToAWalkIn(QStringLiteral("G1"), QStringLiteral("2"));
    now = at(9, 30);
    sellToAWalkIn(QStringLiteral("G1"), QStringLiteral("4"));
    now = at(9, 31);
    consumeOnCard(QStringLiteral("G2"), QStringLiteral("1"));

    struct Case {
        QDateTime desk;
        Period period;
        const char* shown;
    };
    const char* const all = "44.00 | 30.00 | 14.00 | G1x7 14.00 G2x2 30.00";
    const Case cases[] = {
        {at(9, 32), named[0], all},
        {at(9, 32), named[1], all},
        {at(9, 32), named[2], all},
        {at(10, 37), named[0], all},
        {at(10, 37), named[2], all},
        // The shifts keep their hours, whichever desk asks.
        {at(9, 32), {nullptr, QTime(9, 0), QTime(9, 59, 59)}, "23.00 | 15.00 | 8.00 | G1x4 8.00 G2x1 15.00"},
        {at(10, 37), {nullptr, QTime(10, 0), QTime(10, 59, 59)}, "21.00 | 15.00 | 6.00 | G1x3 6.00 G2x1 15.00"},
        {at(10, 37), {nullptr, QTime(10, 16), QTime(10, 25)}, "2.00 | none | 2.00 | G1x1 2.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.period.named ? std::string(c.period.named) : c.period.from.toString().toStdString()) + " at "
                     + c.desk.toString().toStdString());
        now = c.desk;
        bool whole = false;
        EXPECT_EQ(reported(c.period, c.shown, &whole), QString::fromUtf8(c.shown));
        EXPECT_FALSE(whole);
    }

    // A walk-in's line written by another tool with its day alone: a named
    // period counts it with its day and has nothing to say of it; a shift
    // counts it whole and says so.
    exec(QStringLiteral("INSERT INTO sale_line (id, id_2, b_1, b_2, b_3, bianhao, name, jia, shu, jine, charged) VALUES "
                        "('old1', 'OLDX', 'w', '散客', '2026-12-24', 'G1', '矿泉水', 200, 1, 200, 200)"));
    now = at(9, 32);
    bool whole = true;
    const char* const today = "46.00 | 30.00 | 16.00 | G1x8 16.00 G2x2 30.00";
    EXPECT_EQ(reported(named[0], today, &whole), QString::fromUtf8(today));
    EXPECT_FALSE(whole);
    const char* const morning = "25.00 | 15.00 | 10.00 | G1x5 10.00 G2x1 15.00";
    EXPECT_EQ(reported({nullptr, QTime(9, 0), QTime(9, 59, 59)}, morning, &whole), QString::fromUtf8(morning));
    EXPECT_TRUE(whole);
}
