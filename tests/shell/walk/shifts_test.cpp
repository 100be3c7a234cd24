// A club's day in two shifts: every kind of row a report lists by a period
// booked through its window under a set clock, in the morning and in the
// afternoon, then every report with a period read for each shift and for
// the whole day.
#include "desks_fixture.h"

#include "grid/kit/definitions.h"
#include "runtime/core/period_sql.h"
#include "runtime/core/transaction.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/def.h"
#include "support/ui.h"

#include <map>

namespace {

const QDate kDay(2026, 12, 25);

class Shifts : public Desks {
protected:
    void SetUp() override
    {
        Desks::SetUp();
        rt::serverClock() = [this] { return now; };
        exec(QStringLiteral("INSERT INTO redeemable_goods (id, bianhao, name, points_needed, stock) "
                            "VALUES ('r1', 'R1', '水杯', 500, 50)"));
        exec(QStringLiteral("UPDATE member_card SET 卡积分 = 1000000, 卡余额 = 1000000"));
    }
    void TearDown() override
    {
        rt::serverClock() = nullptr;
        Desks::TearDown();
    }
    static QDateTime at(int h, int m, int s = 0) { return QDateTime(kDay, QTime(h, m, s)); }
    rt::Window* opened(const char* text, const char* className)
    {
        rt::Window* w = command(QString::fromUtf8(text), QString::fromLatin1(className));
        return w && testing_support::activate(w) ? w : nullptr;
    }
    void closeIt(rt::Window* w)
    {
        if (w) w->closeWindow();
        shell_testing::pump();
    }

    void sellToAWalkIn(int quantity)
    {
        rt::Window* sale = openSale();
        ASSERT_TRUE(sale);
        press(sale, QStringLiteral("rb_3"));
        sell(sale, QStringLiteral("G1"), QString::number(quantity));
        dialogs().expectReceiptQuestion(QStringLiteral("消费成功"), false);
        press(sale, QStringLiteral("cb_1"));
        dialogs().verify();
        closeIt(sale);
    }
    // The card enters at the entry desk and leaves; it buys at its
    // consumption.
    void enterAndConsume(int quantity)
    {
        rt::Window* entry = command(QStringLiteral("会员进场（Z）"), QStringLiteral("w_member_login_out"));
        ASSERT_TRUE(entry);
        keysInto(entry, "sle_1", kZhang);
        byHand(QStringLiteral("123"), Qt::Key_Return);
        byHand(QStringLiteral("A01"), Qt::Key_Return);
        keysInto(entry, "sle_4", kZhang);
        closeIt(entry);
        QPointer<rt::Window> out = openConsumption(kZhang);
        ASSERT_TRUE(out);
        consume(out, QStringLiteral("G2"), QString::number(quantity));
        onResponse([](rt::Window* pay) {
            type(pay, QStringLiteral("sle_car_pass"), QStringLiteral("123"));
            press(pay, QStringLiteral("cb_2"));
        });
        press(out, QStringLiteral("cb_2"));
        testing_support::clearResponses();
        ASSERT_EQ(grid(out)->RowCount(), 0);
        closeIt(out);
        closeIt(rt::findWindow(QStringLiteral("w_member_login_out")));
    }
    // 存钱, 取钱 and 返点 on the card.
    void cardMoney(int yuan)
    {
        const struct {
            const char *command, *window, *title, *box;
        } windows[] = {
            {"会员卡存钱（Ｑ）", "w_member_card_paymoney", nullptr, nullptr},
            {"会员卡取钱（Ｒ）", "w_member_card_money_out", "注意", "取款成功"},
            {"会员卡返点（S）", "w_member_card_money_sales", "注意", "赠送成功"},
        };
        for (const auto& m : windows) {
            SCOPED_TRACE(m.command);
            rt::Window* w = opened(m.command, m.window);
            ASSERT_TRUE(w);
            type(w, QStringLiteral("sle_1"), kZhang);
            testing_support::pressEnter(w, QStringLiteral("sle_1"));
            if (m.title)
                dialogs().expectBox(QString::fromUtf8(m.title), QString::fromUtf8(m.box));
            else
                dialogs().expectReceiptQuestion(QStringLiteral("存款成功"), false);
            type(w, QStringLiteral("sle_2"), QString::number(yuan));
            press(w, QStringLiteral("cb_3"));
            dialogs().verify();
            closeIt(w);
        }
    }
    void redeem(int quantity)
    {
        rt::Window* w = opened("积分兑现（Ｅ）", "w_dj_oup");
        ASSERT_TRUE(w);
        type(w, QStringLiteral("sle_1"), kZhang);
        testing_support::pressEnter(w, QStringLiteral("sle_1"));
        rt::DataWindow* dw = grid(w);
        press(w, QStringLiteral("cb_6"));
        typeInto(*dw, 1, QStringLiteral("name"), QStringLiteral("水杯"));
        typeInto(*dw, 1, QStringLiteral("shu"), QString::number(quantity));
        dialogs().expectBoxPrefix(QStringLiteral("积分兑现"), QStringLiteral("兑换成功"));
        press(w, QStringLiteral("cb_7"));
        dialogs().verify();
        closeIt(w);
    }
    // A receipt of quantity, then a return of one, of 矿泉水.
    void stock(int quantity)
    {
        rt::Window* list = opened("商品进货单（Ｄ）", "w_goods_basic_login");
        ASSERT_TRUE(list);
        rt::DataWindow* goods = grid(list);
        goods->SetRow(goods->Find(QStringLiteral("商品编号 = 'G1'"), 1, goods->RowCount()));
        for (const bool back : {false, true}) {
            press(list, QStringLiteral("cb_1"));
            rt::Window* w = rt::findWindow(QStringLiteral("w_goods_basic_login_add"));
            ASSERT_TRUE(w);
            if (back) press(w, QStringLiteral("rb_2"));
            grid(w)->SetItem(1, QStringLiteral("shu"), qlonglong(back ? 1 : quantity));
            press(w, QStringLiteral("cb_1"));
            ASSERT_FALSE(rt::findWindow(QStringLiteral("w_goods_basic_login_add")));
        }
        closeIt(list);
    }
    // Visitors typed one after another into one form, a minute apart.
    void visitors(const QStringList& numbers)
    {
        rt::Window* list = opened("访客登记（X）", "w_fangke_dengji_view");
        ASSERT_TRUE(list);
        press(list, QStringLiteral("cb_1"));
        rt::Window* w = rt::findWindow(QStringLiteral("w_fangke_dengji_view_add"));
        ASSERT_TRUE(w);
        for (const QString& no : numbers) {
            now = now.addSecs(60);
            grid(w)->SetItem(1, QStringLiteral("客户编号"), no);
            grid(w)->SetItem(1, QStringLiteral("会籍顾问"), QStringLiteral("王五"));
            dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
            press(w, QStringLiteral("cb_3"));
            dialogs().verify();
        }
        closeIt(w);
        closeIt(list);
    }
    // Body tests of the card typed one after another into one form.
    void bodyTests(const QList<int>& weights)
    {
        rt::Window* list = opened("健身指数登记对比录入（Ｙ）", "w_member_check_body");
        ASSERT_TRUE(list);
        press(list, QStringLiteral("cb_1"));
        rt::Window* w = rt::findWindow(QStringLiteral("w_member_check_body_add"));
        ASSERT_TRUE(w);
        for (const int weight : weights) {
            now = now.addSecs(60);
            ASSERT_EQ(typeInto(*grid(w), 1, QStringLiteral("会员号"), kZhang), 1);
            grid(w)->SetItem(1, QStringLiteral("体重"), weight);
            dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
            press(w, QStringLiteral("cb_3"));
            dialogs().verify();
        }
        closeIt(w);
        closeIt(list);
    }

    // One shift's bookings, the amounts of its own.
    void shift(int n)
    {
        ASSERT_NO_FATAL_FAILURE(sellToAWalkIn(n));
        ASSERT_NO_FATAL_FAILURE(enterAndConsume(n));
        ASSERT_NO_FATAL_FAILURE(cardMoney(10 * n));
        ASSERT_NO_FATAL_FAILURE(redeem(n));
        ASSERT_NO_FATAL_FAILURE(stock(10 * n));
        ASSERT_NO_FATAL_FAILURE(visitors({QStringLiteral("V%1a").arg(n), QStringLiteral("V%1b").arg(n)}));
        ASSERT_NO_FATAL_FAILURE(bodyTests({60 + n, 70 + n}));
    }

    // What a report lists for a period: its rows, the sum of each number
    // column, and its counts of rows left out and counted whole.
    struct Read {
        long rows = 0;
        std::map<QString, double> sums;
        long unplaced = 0, whole = 0;
    };
    static Read read(const QString& name, const QDateTime& from, const QDateTime& to)
    {
        const auto def = rt::dw::findDefinition(name);
        QVariantList args;
        for (const rt::dw::Argument& a : def->arguments) {
            const QString& n = a.name;
            if (n == QLatin1String("period_start"))
                args << from;
            else if (n == QLatin1String("period_end"))
                args << to;
            else if (n == QLatin1String("code"))
                args << QStringLiteral("G1");
            else if (n == QLatin1String("card_no"))
                args << kZhang;
            else if (n == QLatin1String("consultant"))
                args << QStringLiteral("王五");
            else if (name == QLatin1String("d_card_operation_search"))
                args << QStringLiteral("返点");
            else if (name == QLatin1String("d_goods_single_sales"))
                args << QStringLiteral("矿泉水");
            else if (name == QLatin1String("d_goods_login_out_search"))
                args << QStringLiteral("%%");
            else
                args << QVariant(); // every cashier, every category
        }
        rt::DataStore ds(name);
        ds.SetTransObject(rt::sqlca());
        Read r;
        EXPECT_GE(ds.Retrieve(args), 0) << name.toStdString();
        r.rows = ds.RowCount();
        for (long row = 1; row <= ds.RowCount(); ++row)
            for (const rt::dw::Column& c : def->columns)
                if (c.type == rt::dw::ColType::Long || c.type == rt::dw::ColType::Money
                    || c.type == rt::dw::ColType::Decimal)
                    r.sums[c.name] += ds.GetItemString(row, c.name).toDouble();
        r.unplaced = ds.CountUnplaced(args);
        r.whole = ds.CountCountedWhole(args);
        rt::sqlca().commit();
        return r;
    }

    QDateTime now = at(8, 0);
};

} // namespace

// Every report with a period: the morning shift holds the morning's rows,
// the afternoon's the afternoon's, and the two add up to 本日, with nothing
// counted whole and nothing left out. Each kind's second row typed in one
// sitting stands at the moment it was saved, as the first does.
TEST_F(Shifts, EveryReportsTwoShiftsHoldTheirOwnRowsAndAddUpToTheDay)
{
    now = at(9, 10);
    ASSERT_NO_FATAL_FAILURE(shift(1));
    now = at(14, 1, 34);
    ASSERT_NO_FATAL_FAILURE(shift(2));

    // Each row stands at the moment it was booked.
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(客户编号 || '@' || 访问时间, ',') FROM "
                                 "(SELECT * FROM visitor ORDER BY 访问时间)")),
              "V1a@2026-12-25 09:11:00,V1b@2026-12-25 09:12:00,V2a@2026-12-25 14:02:34,V2b@2026-12-25 14:03:34");
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(测试时间, ',') FROM (SELECT * FROM body_test ORDER BY 测试时间)")),
              "2026-12-25 09:13:00,2026-12-25 09:14:00,2026-12-25 14:04:34,2026-12-25 14:05:34");
    EXPECT_EQ(
        one(QStringLiteral("SELECT group_concat(booked_at, ',') FROM (SELECT * FROM points_redemption ORDER BY rowid)")),
        "2026-12-25 09:10:00,2026-12-25 14:01:34");
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(io || booked_at, ',') FROM (SELECT * FROM stock_movement ORDER BY "
                                 "rowid)")),
              "进货2026-12-25 09:10:00,退货2026-12-25 09:10:00,进货2026-12-25 14:01:34,退货2026-12-25 14:01:34");
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM entry_log")), "2");

    // The tables booked in both shifts; a report over another (a card's
    // end date, a new card, a training plan) has nothing in either.
    const QStringList booked = {
        QStringLiteral("sale_line"),          QStringLiteral("sale_header"), QStringLiteral("card_money"),
        QStringLiteral("card_operation_log"), QStringLiteral("entry_log"),   QStringLiteral("points_redemption"),
        QStringLiteral("stock_movement"),     QStringLiteral("visitor"),     QStringLiteral("body_test")};
    int reports = 0;
    for (const QString& name : kit::registerDefinitions()) {
        const auto def = rt::dw::findDefinition(name);
        if (!def || def->periodColumns.isEmpty()) continue;
        SCOPED_TRACE(name.toStdString());
        ++reports;
        const QString table = def->periodColumns.first().section(QLatin1Char('.'), 0, 0);
        const Read morning = read(name, at(8, 0), at(12, 0));
        const Read afternoon = read(name, at(12, 0), rt::dayEnd(kDay));
        const Read day = read(name, rt::dayStart(kDay), rt::dayEnd(kDay));
        for (const Read* r : {&morning, &afternoon, &day}) {
            EXPECT_EQ(r->whole, 0);
            EXPECT_EQ(r->unplaced, 0);
        }
        const bool ours = booked.contains(table);
        EXPECT_EQ(morning.rows > 0, ours);
        EXPECT_EQ(afternoon.rows > 0, ours);
        // Sums by goods or by card (GROUP BY, or grouped() in one pass) make
        // fewer rows of the day than of its shifts.
        if (!def->sql.contains(QLatin1String("GROUP BY"), Qt::CaseInsensitive)
            && !def->sql.contains(QLatin1String("grouped("), Qt::CaseInsensitive)) {
            EXPECT_EQ(morning.rows + afternoon.rows, day.rows);
        }
        const auto sumOf = [](const Read& r, const QString& column) {
            const auto s = r.sums.find(column);
            return s == r.sums.end() ? 0.0 : s->second;
        };
        for (const auto& [column, sum] : day.sums) {
            SCOPED_TRACE(column.toStdString());
            EXPECT_NEAR(sumOf(morning, column) + sumOf(afternoon, column), sum, 1e-6);
            if (ours && sum != 0) {
                EXPECT_NE(sumOf(morning, column), sum);
            }
        }
    }
    EXPECT_GE(reports, 20);
}
