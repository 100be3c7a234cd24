// Each report family over a year of a busy club (about 1,350,000 stored
// rows: sale lines and headers, card money and operations, entries, stock
// movements, points redemptions) answering one month (the goods rankings:
// all of it), read into the report's grid as its query does, against the
// same statement with the same arguments stepped raw on a connection of its
// own, every value typed as the grid types its column. The goods rankings
// and the profit report, whose consumptions mostly carry a card-level
// discount, are held against a plain GROUP BY of the sale lines by goods
// instead: what summing the lines costs at all.
//
// The period reports over the sales and the card money (the goods summary,
// the profit, 销售汇总统计, 商品消费合计, 会员消费查询, 会员存款查询 and
// 会员取款查询) over 1,000,000 and 10,000,000 sale lines of a year, for an
// hour, a day, a month, the year and all of the data, timed as the window
// runs them (the rows, then the count of what the period leaves out, then
// the count of rows taken by their day alone) against their floor: one pass
// over the period's rows, raw, taking and leaving out what the report must,
// the cheaper of seeking them through the index of the moments they were
// booked at and reading the table whole, and the same two counts by hand,
// each through its index.
#include "delivered_db.h"
#include "raw_db.h"
#include "support.h"
#include "grid/kit/definitions.h"
#include "grid/kit/forms.h"
#include "grid/wfc_u_dw.h"
#include "cards/cards.h"
#include "club/amounts.h"
#include "reports/reports.h"
#include "runtime/dw/def.h"
#include "runtime/object.h"
#include "runtime/core/period_sql.h"
#include "runtime/core/transaction.h"
#include "runtime/dw/datawindow.h"
#include "runtime/window.h"
#include "grid/uo_date_sec.h"
#include "ui/uo_comctl_datetime.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <QCoreApplication>
#include <chrono>
#include <QDateTime>
#include <QPointer>
#include <QRegularExpression>
#include <QVariant>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <functional>
#include <unordered_map>
#include <string_view>
#include <string>
#include <algorithm>
#include <iterator>
#include <map>
#include <memory>

namespace {

constexpr int kLinesPerHeader = 2, kGoods = 200;
const int kCounterLines = bench::scaled(700000), kHeaders = bench::scaled(100000), kCardMoney = bench::scaled(100000),
          kOperations = bench::scaled(50000), kEntries = bench::scaled(150000), kMovements = bench::scaled(50000),
          kRedemptions = bench::scaled(50000), kCards = bench::scaled(20000);

QString stamp(qint64 i, qint64 of)
{
    // Spread evenly over 2024.
    const qint64 seconds = 366LL * 24 * 3600 * i / of;
    return QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
QString goods(int i) { return QStringLiteral("G%1").arg(i % kGoods, 3, 10, QLatin1Char('0')); }
QString card(int i) { return QStringLiteral("M%1").arg(i % kCards, 6, 10, QLatin1Char('0')); }

// The year of rows in a copy of the delivered database, the shared
// transaction and the raw connection on it.
struct Year {
    QString file, error;
    std::unique_ptr<bench::RawDb> raw;
    Year();
};

Year::Year()
{
    file = bench::deliveredCopyFile(&error);
    if (file.isEmpty()) return;
    raw = std::make_unique<bench::RawDb>(file);
    bench::RawDb& db = *raw;
    const auto fill = [&](const char* sql, int n, const std::function<QVariantList(int)>& row) {
        return error.isEmpty()
            && db.fill(
                sql, n,
                [&](bench::RawStatement& q, int i) {
                    int c = 0;
                    for (const QVariant& v : row(i)) q.bindValue(++c, v);
                },
                &error);
    };
    if (!db.ok() || !db.exec("BEGIN", &error)) {
        if (error.isEmpty()) error = db.error();
        return;
    }
    fill("INSERT INTO goods (id, 商品编号, 商品名称, 商品类别, 商品数量, 预售价) VALUES (?, ?, ?, ?, 100, 500)", kGoods,
         [](int i) {
             return QVariantList{goods(i), goods(i), QStringLiteral("商品%1").arg(i), QStringLiteral("C%1").arg(i % 10)};
         });
    fill("INSERT INTO card_level (卡编号, 卡名称) VALUES (?, ?)", 5, [](int i) {
        return QVariantList{QStringLiteral("L%1").arg(i), QStringLiteral("等级%1").arg(i)};
    });
    fill("INSERT INTO member_card (会员卡号, 会员姓名, 会员生日, 发卡日期, car_jb) VALUES (?, ?, ?, ?, ?)", kCards,
         [](int i) {
             return QVariantList{card(i), QStringLiteral("会员%1").arg(i),
                                 QDate(1970, 1, 1).addDays(i % 15000).toString(Qt::ISODate), stamp(i, kCards).left(10),
                                 QStringLiteral("L%1").arg(i % 5)};
         });
    fill("INSERT INTO sale_line (id, id_2, b_1, b_2, b_3, bianhao, name, jia, shu, jine, charged, cashier, booked_at) "
         "VALUES (?, ?, ?, ?, ?, ?, ?, 500, 2, 1000, 1000, ?, ?)",
         kCounterLines, [](int i) {
             const bool walkIn = i % 3 == 0;
             return QVariantList{QStringLiteral("S%1").arg(i),
                                 QStringLiteral("X%1").arg(i),
                                 walkIn ? QStringLiteral("W%1").arg(i) : card(i),
                                 walkIn ? QStringLiteral("散客") : QStringLiteral("会员"),
                                 stamp(i, kCounterLines).left(10),
                                 goods(i),
                                 QStringLiteral("商品%1").arg(i % kGoods),
                                 QStringLiteral("op%1").arg(i % 8),
                                 stamp(i, kCounterLines)};
         });
    // A consumption: 5.00 × 2 and 3.33 × 3, 19.99; 17 in 20 at a card
    // level of 88 % (17.59 taken), its lines charged as the check-out
    // shares it.
    const std::vector<rt::Money> amounts{rt::Money::fromFen(1000), rt::Money::fromFen(999)};
    const auto discounted = [](int header) { return header % 20 < 17; };
    const rt::Money total = amounts[0] + amounts[1], taken = total.mulRatio(88, 100);
    const std::vector<rt::Money> shares = club::apportion(taken, amounts);
    fill("INSERT INTO sale_header (id, bianhao, name, riqi, jine, zk, zk_jine, booked_at) VALUES (?, ?, '会员', ?, ?, ?, ?, "
         "?)",
         kHeaders, [&](int i) {
             const bool off = discounted(i);
             return QVariantList{QStringLiteral("H%1").arg(i),
                                 card(i),
                                 stamp(i, kHeaders).left(10),
                                 qlonglong((off ? taken : total).fen()),
                                 off ? 88 : 100,
                                 qlonglong((off ? total - taken : rt::Money()).fen()),
                                 stamp(i, kHeaders)};
         });
    static_assert(kLinesPerHeader == 2);
    fill(
        "INSERT INTO sale_line (id, id_2, b_3, bianhao, name, jia, shu, jine, charged, booked_at) VALUES (?, ?, ?, ?, ?, ?, "
        "?, ?, ?, ?)",
        kHeaders * kLinesPerHeader, [&](int i) {
            const int header = i / kLinesPerHeader, at = i % kLinesPerHeader;
            return QVariantList{QStringLiteral("C%1").arg(i),
                                QStringLiteral("H%1").arg(header),
                                stamp(header, kHeaders).left(10),
                                goods(i * 7),
                                QStringLiteral("商品%1").arg(i * 7 % kGoods),
                                at ? 333 : 500,
                                at ? 3 : 2,
                                qlonglong(amounts[size_t(at)].fen()),
                                qlonglong((discounted(header) ? shares[size_t(at)] : amounts[size_t(at)]).fen()),
                                stamp(header, kHeaders)};
        });
    fill("INSERT INTO card_money (会员卡号, kind, amount, booked_at, operator_name) VALUES (?, ?, 10000, ?, 'sys')",
         kCardMoney, [](int i) {
             return QVariantList{card(i), i % 4 ? QStringLiteral("存款") : QStringLiteral("取款"), stamp(i, kCardMoney)};
         });
    fill("INSERT INTO card_operation_log (会员卡号, amount_text, amount, booked_at, operator_name) VALUES (?, '1', 100, ?, "
         "'sys')",
         kOperations, [](int i) {
             return QVariantList{card(i), stamp(i, kOperations)};
         });
    fill("INSERT INTO entry_log (id, 会员卡号, 手牌号, 入场时间, operator_name) VALUES (?, ?, 'T1', ?, 'sys')", kEntries,
         [](int i) {
             return QVariantList{QStringLiteral("E%1").arg(i), card(i), stamp(i, kEntries)};
         });
    fill("INSERT INTO stock_movement (id, riqi, bianhao, name, io, shu) VALUES (?, ?, ?, ?, ?, 5)", kMovements, [](int i) {
        return QVariantList{QStringLiteral("K%1").arg(i), stamp(i, kMovements).left(10), goods(i),
                            QStringLiteral("商品%1").arg(i % kGoods),
                            i % 5 ? QStringLiteral("进货") : QStringLiteral("退货")};
    });
    fill("INSERT INTO points_redemption (id, bianhao, name, riqi, shu, jf) VALUES (?, ?, ?, ?, 1, 30)", kRedemptions,
         [](int i) {
             return QVariantList{QStringLiteral("P%1").arg(i), card(i), QStringLiteral("礼品%1").arg(i % 20),
                                 stamp(i, kRedemptions).left(10)};
         });
    if (error.isEmpty() && !(db.exec("COMMIT", &error) && bench::connectShared(file, &error))) {
        if (error.isEmpty()) error = db.error();
    }
    reports::registerReports(rt::classes());
    cards::registerCards(rt::classes());
    kit::registerDefinitions();
}

Year* year(benchmark::State& state) { return bench::fixture<Year>(state); }

// One month of the year, and each report's further arguments; the raw
// side's own statement where it is not the report's.
struct Report {
    const char* name;
    QVariantList args;
    const char* raw = nullptr;
};
// The lines summed by goods, as plainly as SQL can: the columns of the
// profit report and the rankings, from the lines' own amounts.
#define PLAIN_SUM_BY_GOODS \
    "SELECT bianhao, max(name), sum(shu), sum(jia * shu), sum(jine), sum(jia * shu) - sum(jine) FROM sale_line "
const char* const kPlainSumInPeriod =
    PLAIN_SUM_BY_GOODS "WHERE booked_at >= :period_start AND booked_at <= :period_end GROUP BY bianhao";
const char* const kPlainSum = PLAIN_SUM_BY_GOODS "GROUP BY bianhao";
#undef PLAIN_SUM_BY_GOODS
QVariantList month(QVariantList before = {}, QVariantList after = {})
{
    return before + QVariantList{rt::dayStart(QDate(2024, 6, 1)), rt::dayEnd(QDate(2024, 6, 30))} + after;
}
const std::vector<Report>& reportsToTime()
{
    static const std::vector<Report> list = {
        {"d_member_birthday_search", month()},
        {"d_card_money_in_search", month()},
        {"d_card_money_out_search", month()},
        {"d_customer_goods_search", month()},
        {"d_member_redemption_search", month()},
        {"d_goods_stock_search", {QStringLiteral("商品7")}},
        {"d_member_consumption_search", month()},
        {"d_member_goods_search", month()},
        {"d_goods_consumption_total", month()},
        {"d_goods_sales_profit", month(), kPlainSumInPeriod},
        {"d_member_entry_search", month()},
        {"d_card_operation_search", month({}, {QStringLiteral("返点")})},
        {"d_goods_single_sales", month({}, {QStringLiteral("商品7")})},
        {"d_new_member_search", month({QStringLiteral("等级1")})},
        {"d_xshz_sp", month({}, {QStringLiteral("C3"), QStringLiteral("op3")})},
        {"d_xshz_sp", month({}, {QVariant(QMetaType::fromType<QString>()), QVariant(QMetaType::fromType<QString>())})},
        {"d_goods_login_out_search", month({QStringLiteral("%%")}, {QStringLiteral("%%")})},
        // The goods rankings sum every sale line of every year.
        {"d_goods_xiaofei_count_log", {}, kPlainSum},
        {"d_goods_xiaofei_lirun_log", {}, kPlainSum},
    };
    return list;
}

// A report's grid retrieving as its window does, in turn with a statement
// raw (the report's own where rawSql is null): prepared at each retrieve as
// the grid prepares it, in a read transaction ended by a commit as
// retrieveGrid ends it. Both must find the same rows. The grid reads on t,
// or on the shared transaction.
void retrieveAgainstRaw(benchmark::State& state, const QString& name, const char* rawSql, const QVariantList& args,
                        bench::RawDb& rawDb, rt::Transaction* t = nullptr)
{
    const auto def = rt::dw::findDefinition(name);
    if (!def) return state.SkipWithError("no definition");
    rt::dw::Definition raw = *def;
    if (rawSql) raw.sql = QString::fromUtf8(rawSql);
    grid::wfc_u_dw dw;
    dw.SetDataObject(name);
    if (t) dw.SetTransObject(*t);
    QString dbError;
    dw.onDbError = [&dbError](long code, const QString& text, const QString&, rt::Buffer, long) {
        dbError = QStringLiteral("database error %1: %2").arg(code).arg(text);
        return 1;
    };
    long shown = 0, rawRows = 0;
    bench::Interleaved pair(state);
    for (auto _ : state) {
        const auto layerSide = [&] {
            shown = kit::retrieveGrid(&dw, args);
            return !dbError.isEmpty() ? dbError : shown < 1 ? QStringLiteral("nothing found") : QString();
        };
        const auto rawSide = [&] {
            const QString error = bench::retrieveRawRead(rawDb, raw, args, &rawRows);
            if (!error.isEmpty()) return error;
            return rawRows == shown || shown == 0 ? QString()
                                                  : QStringLiteral("%1 rows, the grid finds %2").arg(rawRows).arg(shown);
        };
        if (!pair.run(layerSide, rawSide)) break;
    }
    pair.report();
    state.counters["rows"] = double(shown);
}

void BM_Report(benchmark::State& state, const Report& r)
{
    if (Year* y = year(state)) retrieveAgainstRaw(state, QString::fromLatin1(r.name), r.raw, r.args, *y->raw);
}

const bool registered = [] {
    int i = 0;
    for (const Report& r : reportsToTime()) {
        const std::string name = std::string(r.name) + "/" + std::to_string(i++);
        benchmark::RegisterBenchmark(("BM_Report/" + name).c_str(), BM_Report, r)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Apply(bench::againstRaw);
    }
    return true;
}();

// ---- the period summary ---------------------------------------------------

// n sale lines spread over 2024: 200 goods (their category by code for half
// of them, by name for the others), one line in 201 of goods no longer in
// the catalogue; three in four are counter lines of eight cashiers (one
// line in twelve a walk-in's), the rest consumption lines without one;
// beside them n / 9 consumptions, n / 9 card-money rows and n / 9 entries
// over the same year. Made once per size (ten million lines take minutes).
QString periodLinesFile(int lines, QString* error)
{
    return bench::cachedCopyFile(
        QStringLiteral("period_lines_%1_").arg(lines),
        [&](bench::RawDb& db, QString* why) {
            if (!db.fill(
                    "INSERT INTO goods_type (编号, 分类名称) VALUES (?, ?)", 10,
                    [](bench::RawStatement& q, int i) {
                        q.bind(1, QStringLiteral("C%1").arg(i)).bind(2, QStringLiteral("类别%1").arg(i));
                    },
                    why))
                return false;
            if (!db.fill(
                    "INSERT INTO goods (id, 商品编号, 商品名称, 商品类别, 商品数量, 预售价) VALUES (?, ?, ?, ?, 100, 500)",
                    kGoods,
                    [](bench::RawStatement& q, int i) {
                        const int category = i % 10;
                        q.bind(1, goods(i)).bind(2, goods(i)).bind(3, QStringLiteral("商品%1").arg(i));
                        q.bind(4,
                               category < 5 ? QStringLiteral("C%1").arg(category) : QStringLiteral("类别%1").arg(category));
                    },
                    why))
                return false;
            // The lines go in without their indexes, which are made again after:
            // the same file, in a fraction of the time.
            std::vector<std::pair<QByteArray, QByteArray>> indexes; // name, statement
            {
                bench::RawStatement q(db.handle(),
                                      "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = "
                                      "'sale_line' AND sql IS NOT NULL");
                while (q.step() == SQLITE_ROW) indexes.emplace_back(q.text(0).toUtf8(), q.text(1).toUtf8());
            }
            for (const auto& index : indexes)
                if (!db.exec(("DROP INDEX " + index.first).constData(), why)) return false;
            QStringList days;
            for (int d = 0; d < 366; ++d) days << QDate(2024, 1, 1).addDays(d).toString(Qt::ISODate);
            const QString counter = QStringLiteral("会员"), walkIn = QStringLiteral("散客");
            if (!db.fill(
                    "INSERT INTO sale_line (id, id_2, b_1, b_2, b_3, bianhao, name, jia, shu, jine, charged, cashier, "
                    "booked_at) VALUES (?, ?, ?, ?, ?, ?, ?, 500, ?, ?, ?, ?, ?)",
                    lines,
                    [&](bench::RawStatement& q, int i) {
                        const bool atCounter = i % 4 != 0;
                        const int g = i % 201, shu = 1 + i % 3;
                        const QString code = g == 200 ? QStringLiteral("G200") : goods(g);
                        q.bind(1, QStringLiteral("L%1").arg(i, 9, 10, QLatin1Char('0')));
                        q.bind(2, QStringLiteral("H%1").arg(i / 2, 9, 10, QLatin1Char('0')));
                        if (atCounter)
                            q.bind(3, card(i)).bind(4, i % 12 == 1 ? walkIn : counter);
                        else
                            q.bindNull(3).bindNull(4);
                        // Booked at an even pace through the year, on its day.
                        const qint64 second = qint64(i) * 366 * 86400 / lines;
                        const QString& day = days[int(second / 86400)];
                        q.bind(5, day).bind(6, code);
                        q.bind(7, QStringLiteral("商品%1").arg(g)).bind(8, shu).bind(9, 500 * shu);
                        q.bind(10, 500 * shu - i % 7);
                        if (atCounter)
                            q.bind(11, QStringLiteral("op%1").arg(i % 8));
                        else
                            q.bindNull(11);
                        const int s = int(second % 86400);
                        q.bind(12, day + QString::asprintf(" %02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60));
                    },
                    why))
                return false;
            for (const auto& index : indexes)
                if (!db.exec(index.second.constData(), why)) return false;
            // One consumption and one card-money row to nine lines, booked
            // at the same even pace; one consumption in ten a walk-in's.
            const auto moment = [&](int i, int of, QString* day) {
                const qint64 second = qint64(i) * 366 * 86400 / of;
                *day = days[int(second / 86400)];
                const int s = int(second % 86400);
                return *day + QString::asprintf(" %02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
            };
            const int others = lines / 9;
            if (!db.fill(
                    "INSERT INTO sale_header (id, bianhao, name, riqi, jine, zk, zk_jine, booked_at) "
                    "VALUES (?, ?, ?, ?, 1000, 100, 0, ?)",
                    others,
                    [&](bench::RawStatement& q, int i) {
                        QString day;
                        const QString at = moment(i, others, &day);
                        q.bind(1, QStringLiteral("C%1").arg(i, 9, 10, QLatin1Char('0')));
                        q.bind(2, i % 10 == 0 ? QString() : card(i)).bind(3, counter).bind(4, day).bind(5, at);
                    },
                    why))
                return false;
            if (!db.fill(
                    "INSERT INTO card_money (会员卡号, kind, amount, booked_at, operator_name) VALUES (?, ?, 100, ?, 'op')",
                    others,
                    [&](bench::RawStatement& q, int i) {
                        QString day;
                        q.bind(1, card(i)).bind(2, i % 2 ? QStringLiteral("取款") : QStringLiteral("存款"));
                        q.bind(3, moment(i, others, &day));
                    },
                    why))
                return false;
            // And as many entries, each left an hour later.
            if (!db.fill(
                    "INSERT INTO entry_log (id, 会员卡号, 手牌号, 入场时间, 出场时间, operator_name) VALUES (?, ?, ?, ?, "
                    "datetime(?4, '+1 hour'), 'op')",
                    others,
                    [&](bench::RawStatement& q, int i) {
                        QString day;
                        q.bind(1, QStringLiteral("E%1").arg(i, 9, 10, QLatin1Char('0'))).bind(2, card(i));
                        q.bind(3, QStringLiteral("T%1").arg(i % 300)).bind(4, moment(i, others, &day));
                    },
                    why))
                return false;
            return true;
        },
        error);
}

// A file of lines and the report's transaction on it.
struct PeriodLines {
    QString file, error;
    std::unique_ptr<rt::Transaction> t;
    std::unique_ptr<bench::RawDb> raw;
    explicit PeriodLines(int lines)
    {
        kit::registerDefinitions();
        file = periodLinesFile(lines, &error);
        if (file.isEmpty()) return;
        t = std::make_unique<rt::Transaction>(QStringLiteral("period_lines_%1").arg(lines));
        t->DBMS = QStringLiteral("sqlite");
        t->Database = file;
        if (t->connect() != 0) {
            error = QStringLiteral("connect refused %1: %2").arg(file, t->SQLErrText);
            return;
        }
        // Without a lock on every call, as the report's own connection.
        raw = std::make_unique<bench::RawDb>(file, SQLITE_OPEN_NOMUTEX);
        if (!raw->ok()) error = raw->error();
    }
};

// Kept until the application ends, and closed before it does: a connection
// closed after the SQL driver has gone brings the program down at its exit.
std::map<int, std::unique_ptr<PeriodLines>> periodFixtures;

PeriodLines* periodLines(benchmark::State& state, int lines)
{
    static const bool closedAtExit = (qAddPostRoutine([] { periodFixtures.clear(); }), true);
    Q_UNUSED(closedAtExit);
    auto& f = periodFixtures[lines];
    if (!f) f = std::make_unique<PeriodLines>(lines);
    if (!f->error.isEmpty()) {
        state.SkipWithError(f->error.toStdString().c_str());
        return nullptr;
    }
    return f.get();
}

// The reports of a period, and each one's floor. A list's floor is one
// pass over the period's rows, raw, with the report's columns, bounds and
// order, the rows the report must take and leave out written plainly (a
// day alone on the first day in, the unreadable out); {by} is where the
// floor that reads the table whole says NOT INDEXED. A goods report's
// floor reads the period's lines once the same way, sums them by goods in
// a hash table, then looks up the categories and sorts, in C++ (Sums).
// Then what the window counts after its rows, by hand: the rows its period
// leaves out that its conditions take, through their index, and those it
// counts by their day alone on a day it cuts.
enum class Sums { None, Summary, Profit, ByName, Total };
struct PeriodReport {
    const char* name;
    const char* floor;
    bool filters; // category and cashier after the period
    const char* unplacedFloor;
    const char* wholeFloor; // the rows its period counts by their day alone
    Sums sums = Sums::None;
};
// clang-format off
// A date without a place of its own: a day alone on the start's day is in
// the period, and text that sorts among the dates without being one is
// not, found through its partial index.
#define UNREAD(column) \
    "(ifnull(trim(" column "), '') = '' OR NOT (CASE WHEN " column " GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' " \
    "THEN date(" column ", '+0 days') IS " column " WHEN " column " GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] " \
    "[0-9][0-9]:[0-9][0-9]:[0-9][0-9]' THEN datetime(" column ", '+0 days') IS " column " ELSE 0 END AND " column \
    " >= '0001'))"
#define DAY_OR_MOMENT(column) \
    column " >= date(:period_start) AND " column " <= :period_end AND (length(" column ") = 10 OR " column \
    " >= :period_start)"
// A row with a place: a day alone on the start's day is in the period;
// written out by placedAs(), one of the ways the floor may seek them.
#define PLACED(column) "{placed " column "}"
#define WHOLE_DAYS(column) \
    column " IN (CASE WHEN time(:period_start) <> '00:00:00' THEN date(:period_start) END, CASE WHEN " \
    "time(:period_end) <> '23:59:59' THEN date(:period_end) END)"
#define IN_CATEGORY \
    "(:category IS NULL OR l.bianhao IN (SELECT g.商品编号 FROM goods g LEFT JOIN goods_type t ON t.编号 = g.商品类别 " \
    "LEFT JOIN goods_type n ON t.编号 IS NULL AND n.分类名称 = g.商品类别 WHERE COALESCE(t.编号, n.编号, g.商品类别) = " \
    ":category))"
#define CARD_MONEY(kind) \
    "SELECT m.会员卡号, c.会员姓名, m.amount, m.booked_at, m.operator_name FROM card_money m{by} LEFT JOIN member_card c " \
    "ON c.会员卡号 = m.会员卡号 WHERE m.kind = '" kind "' AND " DAY_OR_MOMENT("m.booked_at") " AND m.booked_at NOT IN " \
    "(SELECT u.booked_at FROM card_money u INDEXED BY card_money_date_unread WHERE " UNREAD("u.booked_at") ") " \
    "ORDER BY m.booked_at, m.money_id", \
    false, \
    "SELECT count(*) FROM card_money m INDEXED BY card_money_date_unread WHERE " UNREAD("m.booked_at") " AND m.kind = '" \
    kind "'", \
    "SELECT count(*) FROM card_money m WHERE " WHOLE_DAYS("m.booked_at") " AND m.kind = '" kind "'"
// The period's lines, read once for the goods reports' sums.
// {cashier}: the cashier's column where the report is asked for one.
#define LINES(more) "SELECT bianhao, name, shu, charged" more " FROM sale_line{by} WHERE " PLACED("booked_at")
#define A_MEMBERS "CASE WHEN h.id IS NULL THEN l.b_2 <> '散客' ELSE h.bianhao <> '' END"
const PeriodReport kPeriodReports[] = {
    {"d_xshz_sp", LINES("{cashier}"), true,
     "SELECT count(*) FROM sale_line l WHERE l.booked_at IS NULL AND (:cashier IS NULL OR l.cashier = :cashier) AND "
     IN_CATEGORY,
     "SELECT count(*) FROM sale_line l WHERE " WHOLE_DAYS("l.booked_at") " AND (:cashier IS NULL OR l.cashier = "
     ":cashier) AND " IN_CATEGORY, Sums::Summary},
    {"d_goods_sales_profit", LINES(", jia"), false, "SELECT count(*) FROM sale_line WHERE booked_at IS NULL",
     "SELECT count(*) FROM sale_line WHERE " WHOLE_DAYS("booked_at"), Sums::Profit},
    {"d_sale_period", LINES(""), false, "SELECT count(*) FROM sale_line WHERE booked_at IS NULL",
     "SELECT count(*) FROM sale_line WHERE " WHOLE_DAYS("booked_at"), Sums::ByName},
    {"d_goods_consumption_total", LINES(""), false, "SELECT count(*) FROM sale_line WHERE booked_at IS NULL",
     "SELECT count(*) FROM sale_line WHERE " WHOLE_DAYS("booked_at"), Sums::Total},
    {"d_member_consumption_search",
     "SELECT h.id, h.bianhao, h.name, h.riqi, h.jine, h.zk, h.zk_jine, h.bj FROM sale_header h{by} WHERE "
     PLACED("h.booked_at") " AND h.bianhao IS NOT NULL AND h.bianhao <> '' ORDER BY h.riqi, h.id",
     false,
     "SELECT count(*) FROM sale_header h INDEXED BY sale_header_placed WHERE h.booked_at IS NULL AND h.bianhao IS NOT "
     "NULL AND h.bianhao <> ''",
     "SELECT count(*) FROM sale_header h WHERE " WHOLE_DAYS("h.booked_at") " AND h.bianhao IS NOT NULL AND h.bianhao <> ''"},
    {"d_card_money_in_search", CARD_MONEY("存款")},
    {"d_card_money_out_search", CARD_MONEY("取款")},
    {"d_member_goods_search",
     "SELECT CASE WHEN h.id IS NULL THEN l.b_1 ELSE h.bianhao END, CASE WHEN h.id IS NULL THEN l.b_2 ELSE h.name END, "
     "l.bianhao, l.name, l.jia, l.shu, l.zk_jine, l.jine, l.charged, CASE WHEN ifnull(trim(l.b_3), '') = '' THEN "
     "h.riqi ELSE l.b_3 END AS 日期 FROM sale_line l{by} LEFT JOIN sale_header h ON h.id = l.id_2 WHERE " PLACED("l.booked_at") " AND "
     A_MEMBERS " ORDER BY 日期, l.id",
     false,
     "SELECT count(*) FROM sale_line l INDEXED BY sale_line_placed LEFT JOIN sale_header h ON h.id = l.id_2 WHERE "
     "l.booked_at IS NULL AND " A_MEMBERS,
     "SELECT count(*) FROM sale_line l LEFT JOIN sale_header h ON h.id = l.id_2 WHERE " WHOLE_DAYS("l.booked_at") " AND "
     A_MEMBERS},
    {"d_customer_goods_search",
     "SELECT l.b_1, l.bianhao, l.name, l.jia, l.shu, l.zk_jine, l.jine, l.b_3 FROM sale_line l{by} WHERE "
     PLACED("l.booked_at") " AND l.b_2 = '散客' ORDER BY l.b_3, l.id",
     false,
     "SELECT count(*) FROM sale_line l INDEXED BY sale_line_placed WHERE l.booked_at IS NULL AND l.b_2 = '散客'",
     "SELECT count(*) FROM sale_line l WHERE " WHOLE_DAYS("l.booked_at") " AND l.b_2 = '散客'"},
    {"d_member_entry_search",
     "SELECT e.会员卡号, c.会员姓名, e.手牌号, e.入场时间, e.出场时间, e.operator_name FROM entry_log e{by} LEFT JOIN "
     "member_card c ON c.会员卡号 = e.会员卡号 WHERE " DAY_OR_MOMENT("e.入场时间") " AND e.入场时间 NOT IN (SELECT "
     "u.入场时间 FROM entry_log u INDEXED BY entry_log_entry_unread WHERE " UNREAD("u.入场时间") ") ORDER BY e.入场时间, "
     "e.id",
     false,
     "SELECT count(*) FROM entry_log e INDEXED BY entry_log_entry_unread WHERE " UNREAD("e.入场时间"),
     "SELECT count(*) FROM entry_log e WHERE " WHOLE_DAYS("e.入场时间")},
};
#undef A_MEMBERS
#undef LINES
#undef CARD_MONEY
#undef IN_CATEGORY
#undef WHOLE_DAYS
#undef PLACED
#undef DAY_OR_MOMENT
#undef UNREAD
// clang-format on

// A goods report's floor: the period's lines (sql, the filters args name
// taken in passing) summed by goods in a hash table, the categories looked
// up for the summary, sorted as the report sorts, typed as its grid types
// its columns. Its statements are kept, as the layer keeps its own. The
// rows, or -1.
long sumsFloor(const PeriodReport& r, QByteArray sql, const QVariantList& args, bench::RawDb& db,
               std::vector<bench::RawRow>& out)
{
    struct Sum {
        std::string code, name;
        bool codeNull = true, named = false;
        qint64 shu = 0, list = 0, charged = 0;
        std::string category;
        bool categoryNull = true;
    };
    struct ViewHash {
        using is_transparent = void;
        size_t operator()(std::string_view v) const { return std::hash<std::string_view>()(v); }
    };
    const QByteArray cashier = args.value(3).isNull() ? QByteArray() : args.value(3).toString().toUtf8();
    const QByteArray category = args.value(2).isNull() ? QByteArray() : args.value(2).toString().toUtf8();
    sql.replace("{cashier}", cashier.isNull() ? "" : ", cashier");
    bench::RawStatement& st = db.prepared(sql.constData());
    if (!st.ok()) return -1;
    sqlite3_stmt* h = st.handle();
    for (const char* bound : {":period_start", ":period_end"})
        st.bindValue(sqlite3_bind_parameter_index(h, bound), args.value(bound[8] == 's' ? 0 : 1));
    const auto text = [&](int c) {
        return std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(h, c)),
                                size_t(sqlite3_column_bytes(h, c)));
    };
    std::unordered_map<std::string, Sum, ViewHash, std::equal_to<>> sums;
    std::string key;
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
        if (!cashier.isNull() && text(4) != std::string_view(cashier.constData(), size_t(cashier.size()))) continue;
        const bool codeNull = sqlite3_column_type(h, 0) == SQLITE_NULL, nameNull = sqlite3_column_type(h, 1) == SQLITE_NULL;
        const std::string_view code = text(0), name = text(1);
        key.assign(codeNull ? "\1" : "\2");
        key.append(code);
        if (r.sums == Sums::ByName) key.append(nameNull ? "\1" : "\2").append(name);
        auto at = sums.find(std::string_view(key));
        if (at == sums.end()) {
            at = sums.emplace(key, Sum()).first;
            at->second.codeNull = codeNull;
            at->second.code = code;
        }
        Sum& s = at->second;
        if (!nameNull && (!s.named || name > std::string_view(s.name))) {
            s.name = name;
            s.named = true;
        }
        const qint64 shu = sqlite3_column_int64(h, 2);
        s.shu += shu;
        s.charged += sqlite3_column_int64(h, 3);
        if (r.sums == Sums::Profit) s.list += sqlite3_column_int64(h, 4) * shu;
    }
    st.reset();
    if (rc != SQLITE_DONE) return -1;
    std::vector<Sum*> sorted;
    sorted.reserve(sums.size());
    for (auto& [k, s] : sums) sorted.push_back(&s);
    if (r.sums == Sums::Summary) {
        bench::RawStatement& find = db.prepared(
            "SELECT COALESCE(t.编号, n.编号, g.商品类别) FROM goods g LEFT JOIN goods_type t ON t.编号 = g.商品类别 LEFT "
            "JOIN goods_type n ON t.编号 IS NULL AND n.分类名称 = g.商品类别 WHERE g.商品编号 = ?");
        for (Sum* s : sorted) {
            if (s->codeNull) continue;
            sqlite3_bind_text(find.handle(), 1, s->code.data(), int(s->code.size()), SQLITE_STATIC);
            if (find.step() == SQLITE_ROW && !find.isNull(0)) {
                s->category = std::string(reinterpret_cast<const char*>(sqlite3_column_text(find.handle(), 0)),
                                          size_t(sqlite3_column_bytes(find.handle(), 0)));
                s->categoryNull = false;
            }
            find.reset();
        }
        if (!category.isNull())
            std::erase_if(sorted, [&](const Sum* s) { return s->categoryNull || s->category != category.constData(); });
    }
    // Nulls first, as the engine sorts them.
    const auto before = [](bool an, const std::string& a, bool bn, const std::string& b) { return an != bn ? an : a < b; };
    std::sort(sorted.begin(), sorted.end(), [&](const Sum* a, const Sum* b) {
        switch (r.sums) {
        case Sums::Summary:
            if (a->categoryNull != b->categoryNull || a->category != b->category)
                return before(a->categoryNull, a->category, b->categoryNull, b->category);
            break;
        case Sums::Profit:
            if (a->charged != b->charged) return a->charged > b->charged;
            break;
        case Sums::ByName:
            if (a->codeNull != b->codeNull || a->code != b->code) break;
            return before(!a->named, a->name, !b->named, b->name);
        default: break;
        }
        return before(a->codeNull, a->code, b->codeNull, b->code);
    });
    const auto str = [](bool null, const std::string& s) {
        return null ? QVariant() : QVariant(QString::fromUtf8(s.data(), qsizetype(s.size())));
    };
    out.clear();
    out.reserve(sorted.size());
    for (const Sum* s : sorted) {
        const QVariant code = str(s->codeNull, s->code), name = str(!s->named, s->name);
        switch (r.sums) {
        case Sums::Summary:
            out.push_back({code, name, str(s->categoryNull, s->category), qlonglong(s->shu), qlonglong(s->charged)});
            break;
        case Sums::Profit:
            out.push_back(
                {code, name, qlonglong(s->shu), qlonglong(s->list), qlonglong(s->charged), qlonglong(s->list - s->charged)});
            break;
        default: out.push_back({code, name, qlonglong(s->shu), qlonglong(s->charged)}); break;
        }
    }
    return long(out.size());
}

// A floor's rows read raw, by its statement or by its sums.
long floorRows(const PeriodReport& r, const rt::dw::Definition& floor, const QVariantList& args, bench::RawDb& db,
               std::vector<bench::RawRow>& out)
{
    if (r.sums == Sums::None) return bench::retrieveRaw(db, floor, args, out, bench::Kept::Statement);
    return sumsFloor(r, floor.sql.toUtf8(), args, db, out);
}

// The ways a floor may take to the period's rows with a place: the day
// alone on the start's day and the moments sought apart, one range of the
// index from that day on, or the table read whole.
struct FloorWay {
    const char* by;
    bool oneRange;
    const char* label;
};
const FloorWay kFloorWays[] = {{"", false, "floor seeks the day and the moments"},
                               {"", true, "floor seeks one range"},
                               {" NOT INDEXED", false, "floor reads the table"}};

QString placedAs(QString sql, const FloorWay& way)
{
    static const QRegularExpression placed(QStringLiteral("\\{placed ([^}]+)\\}"));
    const QString form = way.oneRange ? QStringLiteral("\\1 >= date(:period_start) AND \\1 <= :period_end AND (\\1 = "
                                                       "date(:period_start) OR \\1 >= :period_start)")
                                      : QStringLiteral("(\\1 = date(:period_start) OR \\1 BETWEEN :period_start AND "
                                                       ":period_end)");
    return sql.replace(QStringLiteral("{by}"), QString::fromLatin1(way.by)).replace(placed, form);
}

// The floor's ways over the period, each read once to warm it and then
// timed up to twice (a way already twice as slow as the best is left
// there): the cheapest (its statement, *label its way). Chosen once for each
// report and period: every run of a benchmark reads the same way.
QByteArray cheaperFloor(const PeriodReport& r, const QVariantList& args, bench::RawDb& db, const char** label)
{
    static std::map<std::pair<const PeriodReport*, QString>, std::pair<QByteArray, const char*>> chosen;
    const auto key = std::make_pair(&r,
                                    QStringLiteral("%1 %2 %3")
                                        .arg(QString::fromUtf8(db.handle() ? sqlite3_db_filename(db.handle(), "main") : ""),
                                             args.value(0).toString(), args.value(1).toString()));
    if (const auto found = chosen.find(key); found != chosen.end()) {
        *label = found->second.second;
        return found->second.first;
    }
    QByteArray best;
    double fastest = 0;
    std::vector<bench::RawRow> rows;
    for (const FloorWay& way : kFloorWays) {
        rt::dw::Definition floor = *rt::dw::findDefinition(QString::fromLatin1(r.name));
        floor.sql = placedAs(QString::fromUtf8(r.floor), way);
        db.begin();
        double took = 0;
        for (int run = 0; run < 3; ++run) {
            const auto start = std::chrono::steady_clock::now();
            floorRows(r, floor, args, db, rows);
            const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (run > 0) took = run == 1 ? t : std::min(took, t);
            if (!best.isEmpty() && t > 2 * fastest) {
                took = t;
                break;
            }
        }
        db.commit();
        if (best.isEmpty() || took < fastest) {
            best = floor.sql.toUtf8();
            fastest = took;
            *label = way.label;
        }
    }
    chosen[key] = {best, *label};
    return best;
}

// What the window runs for a report, timed against its floor: its rows,
// then the count of what its period leaves out, then the count of the rows
// it took by their day alone, in one transaction each side.
void periodReportAgainstFloor(benchmark::State& state, const PeriodReport& r, const QByteArray& floor,
                              const QVariantList& args, PeriodLines& f)
{
    const QString name = QString::fromLatin1(r.name);
    const auto def = rt::dw::findDefinition(name);
    if (!def) return state.SkipWithError("no definition");
    const auto rawOf = [&](const char* sql) {
        rt::dw::Definition raw = *def;
        raw.sql = QString::fromUtf8(sql);
        return raw;
    };
    const rt::dw::Definition rows = rawOf(floor.constData()), unplaced = rawOf(r.unplacedFloor),
                             whole = rawOf(r.wholeFloor ? r.wholeFloor : "");
    grid::wfc_u_dw dw;
    dw.SetDataObject(name);
    dw.SetTransObject(*f.t);
    QString dbError;
    dw.onDbError = [&dbError](long code, const QString& text, const QString&, rt::Buffer, long) {
        dbError = QStringLiteral("database error %1: %2").arg(code).arg(text);
        return 1;
    };
    long shown = 0, rawRows = 0, counted = 0, rawCounted = 0;
    std::vector<bench::RawRow> read, countRead;
    const auto layerSide = [&] {
        shown = kit::retrieveGrid(&dw, args);
        counted = dw.CountUnplaced(args) + dw.CountCountedWhole(args);
        f.t->commit();
        // The short run's hour may hold no row; the full one's always does.
        return !dbError.isEmpty() ? dbError : shown < 1 && bench::fullScale() ? QStringLiteral("nothing found") : QString();
    };
    const auto rawSide = [&] {
        if (!f.raw->begin()) return f.raw->error();
        rawRows = floorRows(r, rows, args, *f.raw, read);
        rawCounted = 0;
        for (const rt::dw::Definition* count : {&unplaced, &whole}) {
            if (count->sql.isEmpty()) continue;
            if (bench::retrieveRaw(*f.raw, *count, args, countRead, bench::Kept::Statement) != 1) rawRows = -1;
            rawCounted += countRead.empty() ? 0 : countRead.front().front().toLongLong();
        }
        f.raw->commit();
        if (rawRows < 0) return QStringLiteral("raw: ") + f.raw->error();
        if (rawRows != shown) return QStringLiteral("%1 rows, the grid finds %2").arg(rawRows).arg(shown);
        return rawCounted == counted ? QString()
                                     : QStringLiteral("%1 counted, the window counts %2").arg(rawCounted).arg(counted);
    };
    bench::Interleaved pair(state);
    for (auto _ : state)
        if (!pair.run(layerSide, rawSide)) return;
    pair.report();
    state.counters["rows"] = double(shown);
}

// range(0): the lines; range(1): the report; range(2): the period, an hour
// of a day, the day, June, the year or all of the data.
void BM_PeriodReport(benchmark::State& state)
{
    PeriodLines* f = periodLines(state, int(state.range(0)));
    if (!f) return;
    const PeriodReport& r = kPeriodReports[state.range(1)];
    const QDate day(2024, 6, 12);
    static const QDateTime from[] = {QDateTime(day, QTime(10, 0)), rt::dayStart(day), rt::dayStart(QDate(2024, 6, 1)),
                                     rt::dayStart(QDate(2024, 1, 1)), rt::dayStart(QDate(2000, 1, 1))};
    static const QDateTime to[] = {QDateTime(day, QTime(11, 0)), rt::dayEnd(day), rt::dayEnd(QDate(2024, 6, 30)),
                                   rt::dayEnd(QDate(2024, 12, 31)), rt::dayEnd(QDate(2099, 12, 31))};
    QVariantList args{from[state.range(2)], to[state.range(2)]};
    if (r.filters) args << QVariant(QMetaType::fromType<QString>()) << QVariant(QMetaType::fromType<QString>());
    const char* way = "";
    const QByteArray floor = cheaperFloor(r, args, *f->raw, &way);
    state.SetLabel(way);
    periodReportAgainstFloor(state, r, floor, args, *f);
}

// A list report's window as the operator runs it: opened, shown, the year
// set as its period and queried (its rows read and painted, its counts).
// What the process holds for the rows once read, a row
// (window_bytes_per_row), against the same rows copied raw by the engine's
// C API, each value typed as the grid types it (raw_bytes_per_row), and the
// most either took meanwhile, a row (window_peak_bytes_per_row,
// raw_peak_bytes_per_row: the engine's sort of the rows included); ratio and
// peak_ratio set the window against raw. Beside them what the resident size
// grew by a row with the pages of the database file mapped to read them and
// what the allocator keeps free (rss_bytes_per_row;
// first_rss_bytes_per_row for the first window, which maps the file's
// pages): what a process monitor shows. range(0): the lines; range(1): the
// report.
void BM_ReportWindowMemory(benchmark::State& state)
{
    static const char* const windows[][2] = {{"w_member_goods_xiaofei_search", "d_member_goods_search"},
                                             {"w_customer_goods_xiaofei_search", "d_customer_goods_search"},
                                             {"w_member_login_lout_log_search", "d_member_entry_search"}};
    PeriodLines* f = periodLines(state, int(state.range(0)));
    if (!f) return;
    const char* const* w = windows[state.range(1)];
    const auto def = rt::dw::findDefinition(QString::fromLatin1(w[1]));
    if (!def) return state.SkipWithError("no definition");
    reports::registerReports(rt::classes());
    const QVariantList args{rt::dayStart(QDate(2024, 1, 1)), rt::dayEnd(QDate(2024, 12, 31))};
    std::vector<double> windowBytes, rawBytes, windowPeaks, rawPeaks, rssBytes;
    long shown = 0;
    for (auto _ : state) {
        QPointer<rt::Window> window = rt::openWindow(QString::fromLatin1(w[0]));
        auto* dw = window ? window->findChild<rt::DataWindow*>(QStringLiteral("dw_1")) : nullptr;
        auto* period = window ? window->findChild<grid::uo_date_sec*>(QStringLiteral("uo_1")) : nullptr;
        auto* query = window ? window->findChild<QPushButton*>(QStringLiteral("uo_cb_1")) : nullptr;
        if (!dw || !period || !query) return state.SkipWithError("no grid, period or query button");
        window->show();
        QCoreApplication::processEvents();
        dw->SetTransObject(*f->t);
        period->ddlb_section->setCurrentText(grid::kCustomSection);
        period->uo_start->of_set_date(QDate(2024, 1, 1));
        period->uo_end->of_set_date(QDate(2024, 12, 31));
        period->em_1->setText(QStringLiteral("00:00:00"));
        period->em_2->setText(QStringLiteral("23:59:59"));
        long windowPeak = 0;
        {
            bench::PeakGrowth peak;
            const long before = bench::privateResident(), rssBefore = bench::residentWithFiles();
            query->click();
            QCoreApplication::processEvents();
            shown = std::max(1L, dw->RowCount());
            rssBytes.push_back(double(bench::residentWithFiles() - rssBefore) / double(shown));
            windowBytes.push_back(double(bench::privateResident() - before) / double(shown));
            windowPeak = peak.stop();
        }
        windowPeaks.push_back(double(windowPeak) / double(shown));
        window->closeWindow();
        QCoreApplication::processEvents();
        long rawRows = 0, rawPeak = 0;
        {
            bench::PeakGrowth peak;
            const long before = bench::privateResident();
            std::vector<bench::RawRow> rows;
            f->raw->begin();
            rawRows = bench::retrieveRaw(*f->raw, *def, args, rows);
            f->raw->commit();
            rawBytes.push_back(double(bench::privateResident() - before) / double(std::max(1L, rawRows)));
            rawPeak = peak.stop();
        }
        rawPeaks.push_back(double(rawPeak) / double(std::max(1L, rawRows)));
        if (rawRows != shown)
            return state.SkipWithError(
                QStringLiteral("%1 rows raw, the window shows %2").arg(rawRows).arg(shown).toStdString().c_str());
    }
    state.counters["rows"] = double(shown);
    state.counters["window_bytes_per_row"] = bench::median(windowBytes);
    state.counters["raw_bytes_per_row"] = bench::median(rawBytes);
    state.counters["ratio"] = bench::median(windowBytes) / bench::median(rawBytes);
    state.counters["window_peak_bytes_per_row"] = bench::median(windowPeaks);
    state.counters["raw_peak_bytes_per_row"] = bench::median(rawPeaks);
    state.counters["peak_ratio"] = bench::median(windowPeaks) / bench::median(rawPeaks);
    state.counters["rss_bytes_per_row"] = bench::median(rssBytes);
    if (!rssBytes.empty()) state.counters["first_rss_bytes_per_row"] = rssBytes.front();
}

const bool periodReportsRegistered = [] {
    auto* b = benchmark::RegisterBenchmark("BM_PeriodReport", BM_PeriodReport)->ArgNames({"lines", "report", "period"});
    // Ten million lines only in the full run: the short run's database
    // would not be small.
    for (const int lines : {bench::scaled(1000000), bench::fullScale() ? 10000000 : 0})
        for (int report = 0; lines && report < int(std::size(kPeriodReports)); ++report)
            for (int period = 0; period < 5; ++period) b->Args({lines, report, period});
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(bench::againstRaw);
    auto* m = benchmark::RegisterBenchmark("BM_ReportWindowMemory", BM_ReportWindowMemory)->ArgNames({"lines", "report"});
    for (const int lines : {bench::scaled(1000000), bench::fullScale() ? 10000000 : 0})
        for (int report = 0; lines && report < 3; ++report) m->Args({lines, report});
    m->Unit(benchmark::kMillisecond)->Iterations(3);
    return true;
}();

} // namespace
