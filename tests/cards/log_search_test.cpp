// The consumption log list: one window under three names, each with its own
// list, find and close only.
#include "cards_fixture.h"

#include "club/card_operations.h"
#include "runtime/dw/datawindow.h"
#include "runtime/dw/def.h"
#include "runtime/window.h"

#include <QPushButton>
#include <algorithm>
#include <map>

using testing_support::press;

namespace {

class LogSearch : public cards_testing::CardsTest {
protected:
    void TearDown() override
    {
        testing_support::clearResponses();
        rt::classes().removeWindow(QStringLiteral("w_dw_filter"));
        CardsTest::TearDown();
    }
};

// The consumption records are the paid consumptions, not card money; the
// two goods lists rank the goods sold by what they brought in and by
// quantity.
TEST_F(LogSearch, EachNameListsItsOwnRowsAndFindsAmongThem)
{
    addCard(QStringLiteral("00000001"), 0);
    ASSERT_EQ(club::bookCardMoney(club::MoneyKind::TopUp, QStringLiteral("00000001"), rt::Money::fromFen(500),
                                  QStringLiteral("sys"))
                  .outcome,
              club::Booking::Booked);
    exec(QStringLiteral("INSERT INTO sale_header (id, bianhao, name, riqi, io, jine, zk, zk_jine) VALUES "
                        "('h1', '00000001', '张三', '2026-12-01', 't', 900, 90, 100), "
                        "('h2', '00000001', '张三', '2026-12-02', 't', 300, 100, 0)"));
    // Towels: 2 sold at 10.00 for 16.00 (4.00 given); water: 5 sold at 1.00, full price.
    exec(QStringLiteral("INSERT INTO sale_line (id, id_2, io, bianhao, name, jia, shu, jine, charged) VALUES "
                        "('l1', 'h1', 't', 'A', '毛巾', 1000, 2, 1600, 1600), "
                        "('l2', 'h2', 't', 'B', '矿泉水', 100, 5, 500, 500)"));
    rt::classes().addWindow(QStringLiteral("w_dw_filter"),
                            [] { return new rt::Window(QStringLiteral("w_dw_filter"), rt::WindowType::Response); });
    struct Case {
        const char* window;
        const char* firstColumn;
        const char* first; // of the first row, then of the one row found
        const char* filter;
        const char* found;
    } cases[] = {
        {"w_member_xiaofei_log_search", "id", "h2", "jine > 5", "h1"},
        {"w_goods_xiaofei_lirun_log_search", "name", "毛巾", "shu > 3", "矿泉水"},
        {"w_goods_xiaofei_count_log_search", "name", "矿泉水", "lirun > 0", "毛巾"},
    };
    for (const Case& c : cases) {
        rt::Window* w = rt::openWindow(QString::fromLatin1(c.window));
        ASSERT_TRUE(w) << c.window;
        auto* dw = testing_support::control<rt::DataWindow>(w, QStringLiteral("dw_1"));
        ASSERT_EQ(dw->RowCount(), 2) << c.window;
        EXPECT_EQ(dw->GetItemString(1, QString::fromLatin1(c.firstColumn)), QString::fromUtf8(c.first)) << c.window;
        for (const char* hidden : {"cb_1", "cb_修改", "cb_删除", "cb_导入excel"})
            EXPECT_FALSE(testing_support::control<QPushButton>(w, QString::fromUtf8(hidden))->isVisible()) << hidden;
        const QString filter = QString::fromLatin1(c.filter);
        testing_support::onResponse([filter](rt::Window* f) {
            if (auto* dw = qobject_cast<rt::DataWindow*>(rt::open_parameter().powerObjectParm.data())) dw->SetFilter(filter);
            f->closeWindow();
        });
        press(w, QStringLiteral("cb_查询"));
        ASSERT_EQ(dw->RowCount(), 1) << c.window;
        EXPECT_EQ(dw->GetItemString(1, QString::fromLatin1(c.firstColumn)), QString::fromUtf8(c.found)) << c.window;
        w->closeWindow();
    }
    EXPECT_EQ(testing_support::openTransaction(), QString());
}

// Both rankings sum each goods item's sale lines (returns left out), in
// their own order (by what was charged, by quantity), read once through the covering index: computed here by
// hand on lines in no order, with ties broken by the next key.
TEST_F(LogSearch, TheRankingsSumEveryLineOnceThroughTheirIndex)
{
    struct Sum {
        QString name;
        qint64 shu = 0, list = 0, jine = 0;
        qint64 lirun() const { return list - jine; }
    };
    std::map<QString, Sum> sums;
    QStringList values;
    for (int i = 0; i < 60; ++i) {
        const QString goods = QStringLiteral("G%1").arg((i * 7) % 9);
        const QString name = QStringLiteral("商品%1-%2").arg(goods).arg(i % 4);
        const qint64 jia = 100 * (1 + i % 5), shu = 1 + (i * 3) % 4, jine = jia * shu - (i % 3) * 50;
        const bool sold = i % 11 != 0;
        values << QStringLiteral("('L%1', 'H', '%2', '%3', '%4', %5, %6, %7, %7)")
                      .arg(i)
                      .arg(sold ? QLatin1Char('t') : QLatin1Char('f'))
                      .arg(goods, name)
                      .arg(jia)
                      .arg(shu)
                      .arg(jine);
        if (!sold) continue;
        Sum& s = sums[goods];
        s.name = std::max(s.name, name);
        s.shu += shu;
        s.list += jia * shu;
        s.jine += jine;
    }
    exec(QStringLiteral("INSERT INTO sale_line (id, id_2, io, bianhao, name, jia, shu, jine, charged) VALUES ")
         + values.join(','));
    struct Case {
        const char *window, *object;
        bool byCount;
    } cases[] = {{"w_goods_xiaofei_count_log_search", "d_goods_xiaofei_count_log", true},
                 {"w_goods_xiaofei_lirun_log_search", "d_goods_xiaofei_lirun_log", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        std::vector<std::pair<QString, Sum>> expected(sums.begin(), sums.end());
        std::stable_sort(expected.begin(), expected.end(), [&](const auto& a, const auto& b) {
            const auto key = [&](const Sum& s) {
                return c.byCount ? std::pair{s.shu, s.lirun()} : std::pair{s.jine, s.shu};
            };
            return key(a.second) > key(b.second);
        });
        rt::Window* w = rt::openWindow(QString::fromLatin1(c.window));
        ASSERT_TRUE(w);
        auto* dw = testing_support::control<rt::DataWindow>(w, QStringLiteral("dw_1"));
        ASSERT_EQ(dw->RowCount(), long(expected.size()));
        for (long r = 1; r <= dw->RowCount(); ++r) {
            const auto& [goods, s] = expected[size_t(r - 1)];
            EXPECT_EQ(dw->GetItemString(r, QStringLiteral("bianhao")), goods) << r;
            EXPECT_EQ(dw->GetItemString(r, QStringLiteral("name")), s.name) << r;
            EXPECT_EQ(dw->GetItemNumber(r, QStringLiteral("shu")), double(s.shu)) << r;
            EXPECT_EQ(dw->GetItemDecimal(r, QStringLiteral("list_jine")).fen(), s.list) << r;
            EXPECT_EQ(dw->GetItemDecimal(r, QStringLiteral("jine")).fen(), s.jine) << r;
            EXPECT_EQ(dw->GetItemDecimal(r, QStringLiteral("lirun")).fen(), s.lirun()) << r;
        }
        w->closeWindow();

        const auto def = rt::dw::findDefinition(QString::fromLatin1(c.object));
        ASSERT_TRUE(def);
        const QString text = queryPlan(def->sql);
        EXPECT_TRUE(text.contains(QLatin1String("USING COVERING INDEX sale_line_ranking"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String("FOR GROUP BY"))) << text.toStdString();
    }
}

// Both rankings count what was charged, as each line stored it when it was
// booked, and rank what brought in most first: a goods item sold ten times
// at full price for 1,000.00 before one sold once at a discount for 8.02.
// By hand:
//   h9 took 15.30 for 9.00 of G1 and 8.00 of G3: 8.10 and 7.20;
//   h10 took 2.99 for three lines of 1.00: 1.00, 1.00 and G3's 0.99;
//   walk-in lines of G2, G4 and G5 are charged their amounts.
TEST_F(LogSearch, TheRankingsCountWhatWasCharged)
{
    exec(QStringLiteral("INSERT INTO sale_header (id, bianhao, name, riqi, io, jine, zk, zk_jine) VALUES "
                        "('h9', '00000001', '张三', '2026-12-01', 't', 1530, 90, 170), "
                        "('h10', '00000001', '张三', '2026-12-02', 't', 299, 99, 1)"));
    exec(
        QStringLiteral("INSERT INTO sale_line (id, id_2, io, bianhao, name, jia, shu, jine, charged) VALUES "
                       "('c91', 'h9', 't', 'G1', 'apple', 300, 3, 900, 810), ('c92', 'h9', 't', 'G3', '毛巾', 1000, 1, 800, "
                       "720), ('d1', 'h10', 't', 'G1', 'apple', 100, 1, 100, 100), "
                       "('d2', 'h10', 't', 'G2', 'avocado', 100, 1, 100, 100), "
                       "('d3', 'h10', 't', 'G3', '毛巾', 100, 1, 100, 99), "
                       "('s9', 'x9', 't', 'G2', 'avocado', 550, 2, 990, 990), "
                       "('s10', 'x10', 't', 'G4', '哑铃', 10000, 10, 100000, 100000), "
                       "('s11', 'x11', 't', 'G5', '手套', 1000, 1, 802, 802)"));
    const struct {
        const char* window;
        const char* order;
    } cases[] = {{"w_goods_xiaofei_lirun_log_search", "G4,G2,G1,G3,G5"},
                 {"w_goods_xiaofei_count_log_search", "G4,G1,G2,G3,G5"}};
    const std::map<QString, QString> expected = {{QStringLiteral("G1"), QStringLiteral("4 10.00 9.10 0.90")},
                                                 {QStringLiteral("G2"), QStringLiteral("3 12.00 10.90 1.10")},
                                                 {QStringLiteral("G3"), QStringLiteral("2 11.00 8.19 2.81")},
                                                 {QStringLiteral("G4"), QStringLiteral("10 1000.00 1000.00 0.00")},
                                                 {QStringLiteral("G5"), QStringLiteral("1 10.00 8.02 1.98")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        rt::Window* w = rt::openWindow(QString::fromLatin1(c.window));
        ASSERT_TRUE(w);
        auto* dw = testing_support::control<rt::DataWindow>(w, QStringLiteral("dw_1"));
        QStringList order;
        rt::Money charged;
        for (long r = 1; r <= dw->RowCount(); ++r) {
            const QString goods = dw->GetItemString(r, QStringLiteral("bianhao"));
            order << goods;
            const QString row = QStringLiteral("%1 %2 %3 %4")
                                    .arg(dw->GetItemNumber(r, QStringLiteral("shu")))
                                    .arg(dw->GetItemDecimal(r, QStringLiteral("list_jine")).toString(),
                                         dw->GetItemDecimal(r, QStringLiteral("jine")).toString(),
                                         dw->GetItemDecimal(r, QStringLiteral("lirun")).toString());
            EXPECT_EQ(row, expected.at(goods)) << goods.toStdString();
            charged += dw->GetItemDecimal(r, QStringLiteral("jine"));
        }
        EXPECT_EQ(order.join(QLatin1Char(',')), QString::fromLatin1(c.order));
        // What the till took: the two consumptions paid and the walk-in lines.
        EXPECT_EQ(charged, rt::Money::fromFen(1530 + 299 + 990 + 100000 + 802));
        w->closeWindow();
    }
}

} // namespace
