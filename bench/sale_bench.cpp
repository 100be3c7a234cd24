// A 10-line counter sale check-out on the card road at 100,000 cards and
// 200,000 sale lines (the card's password verified on both sides, slow on
// purpose), and the period summary over a year of those lines,
// each against the same statements in the same transactions stepped raw on
// a connection of its own (WAL, synchronous=FULL, as the program's).
#include "club/points.h"
#include "delivered_db.h"
#include "raw_points.h"
#include "raw_card.h"
#include "raw_db.h"
#include "support.h"
#include "cards/cards.h"
#include "club/amounts.h"
#include "club/card_check.h"
#include "club/counter_sale.h"
#include "grid/kit/definitions.h"
#include "grid/kit/forms.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/def.h"
#include "runtime/core/globals.h"
#include "runtime/object.h"
#include "runtime/core/secrets.h"
#include "runtime/core/transaction.h"

#include <QDateTime>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <optional>
#include <sqlite3.h>

namespace {

constexpr int kGoods = 200;

int cardCount() { return bench::scaled(100000); }
int lineCount() { return bench::scaled(200000); }
QString cardNo(int i) { return QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')); }
QString goodsCode(int i) { return QStringLiteral("G%1").arg(i, 4, 10, QLatin1Char('0')); }

// The delivered database with points on card payments, the cards, the goods
// and a year of sale lines; the shared transaction and the raw connection.
struct Shop {
    QString file, error;
    std::unique_ptr<bench::RawDb> raw;
    Shop()
    {
        cards::registerCards(rt::classes());
        kit::registerDefinitions();
        file = bench::deliveredCopyFile(&error);
        if (file.isEmpty()) return;
        raw = std::make_unique<bench::RawDb>(file);
        bench::RawDb& db = *raw;
        const QDate first(2025, 1, 1);
        const QString hash = rt::hashPassword(QStringLiteral("123"));
        const bool ok = db.ok()
            && db.exec("BEGIN; UPDATE points_setting SET switch = 't', amount = 1000 WHERE part = 'pair_1'; "
                       "UPDATE points_setting SET amount = 100 WHERE part = 'pair_2'",
                       &error)
            && db.fill(
                "INSERT INTO member_card (会员卡号, 会员姓名, 卡类型, 卡状态, 卡余额, card_password) "
                "VALUES (?, ?, '储值卡', '启用', ?, ?)",
                cardCount(),
                [&](bench::RawStatement& q, int i) {
                    q.bind(1, cardNo(i))
                        .bind(2, QStringLiteral("会员%1").arg(i))
                        .bind(3, qint64(1'000'000'000))
                        .bind(4, hash);
                },
                &error)
            && db.fill(
                "INSERT INTO goods (id, 商品编号, 商品名称, 商品数量, 预售价) VALUES (?, ?, ?, 1000000000, 250)", kGoods,
                [](bench::RawStatement& q, int i) {
                    q.bind(1, goodsCode(i)).bind(2, goodsCode(i)).bind(3, QStringLiteral("商品%1").arg(i));
                },
                &error)
            // A year of lines, spread over its days.
            && db.fill(
                "INSERT INTO sale_line (id, id_2, b_1, b_2, b_3, bianhao, name, jia, shu, zk, zk_jine, jine, charged) "
                "VALUES (?, ?, ?, '会员', ?, ?, ?, 250, 2, 1, 250, 500, 500)",
                lineCount(),
                [&](bench::RawStatement& q, int i) {
                    q.bind(1, QStringLiteral("X%1").arg(i, 13, 10, QLatin1Char('0')))
                        .bind(2, QStringLiteral("H%1").arg(i / 3, 13, 10, QLatin1Char('0')))
                        .bind(3, cardNo(i % cardCount()))
                        .bind(4, first.addDays(i % 365).toString(Qt::ISODate))
                        .bind(5, goodsCode(i % kGoods))
                        .bind(6, QStringLiteral("商品%1").arg(i % kGoods));
                },
                &error)
            && db.exec("COMMIT", &error) && bench::connectShared(file, &error);
        if (!ok && error.isEmpty()) error = db.error();
    }
};

Shop* shop(benchmark::State& state) { return bench::fixture<Shop>(state); }

club::SaleRequest sale(int n)
{
    club::SaleRequest q;
    q.road = club::SaleRoad::Card;
    q.cardNo = cardNo(n % cardCount());
    q.password = QStringLiteral("123");
    q.operatorName = rt::app().current_operator_name;
    for (int i = 0; i < 10; ++i) {
        club::SaleLine l;
        l.buyer = q.cardNo;
        l.buyerName = QStringLiteral("会员");
        l.day = QDate(2025, 12, 31);
        const int goods = (n + i * 7) % kGoods;
        l.goodsCode = goodsCode(goods);
        l.goodsName = QStringLiteral("商品%1").arg(goods);
        l.quantity = 1;
        l.price = rt::Money::fromFen(250);
        l.discount = club::Discount{8500};
        q.lines.push_back(l);
    }
    return q;
}

// A check-out on the card road, layer and raw in turn. The raw side runs the
// statements of club::checkOutSale in one unit: the paying card (5 columns,
// typed as the layer types them), each goods' stock, name and discount read
// once and the lines priced from them, every sum and stock checked in its
// range, the stock lowered per goods, the points settings read, the card
// charged, the ids claimed, the lines, the commit.
void BM_SaleCheckout(benchmark::State& state)
{
    Shop* s = shop(state);
    if (!s) return;
    bench::RawDb& db = *s->raw;
    bench::RawStatement& password = db.prepared("SELECT card_password FROM member_card WHERE 会员卡号 = ?");
    bench::RawStatement& points = db.prepared("SELECT switch, amount, basis FROM points_setting WHERE part = ?");
    bench::RawStatement& goods = db.prepared("SELECT 商品数量, 商品名称, 折扣 FROM goods WHERE 商品编号 = ?");
    bench::RawStatement& lower = db.prepared("UPDATE goods SET 商品数量 = 商品数量 - ? WHERE 商品编号 = ?");
    bench::RawStatement& insert =
        db.prepared("INSERT INTO sale_line (id, id_2, b_1, b_2, b_3, io, bianhao, name, jia, shu, zk, "
                    "zk_jine, jine, charged, cashier, booked_at) VALUES (?, ?, ?, ?, ?, 't', ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                    "?)");

    bench::Interleaved pair(state);
    static int n = 0; // ids stay new across the runs of the benchmark
    for (auto _ : state) {
        const club::SaleRequest layerSale = sale(n++), rawSale = sale(n++);
        const auto layerSide = [&]() -> QString {
            const club::CheckoutResult r = club::checkOutSale(layerSale);
            return r.outcome == club::Checkout::Done
                ? QString()
                : QStringLiteral("check-out failed: %1 %2").arg(int(r.outcome)).arg(r.error);
        };
        const auto rawSide = [&]() -> QString {
            club::SaleRequest q = rawSale;
            for (const club::SaleLine& l : q.lines)
                if (l.goodsCode.trimmed().isEmpty() || !l.quantity || *l.quantity <= 0 || !l.price || l.price->isNegative())
                    return QStringLiteral("line incomplete");
            const auto fail = [&](const char* what) {
                const QString why = QString::fromLatin1(what) + QStringLiteral(": ") + db.error();
                db.rollback();
                return why;
            };
            // The password's own read and its check, then the unit.
            std::vector<QVariant> hashRow;
            if (!db.begin()) return fail("begin");
            if (password.bind(1, q.cardNo).selectInto(hashRow) != 0) return fail("password");
            db.rollback();
            if (!rt::verifyPassword(hashRow[0].toString(), q.password)) return fail("password refused");
            if (!db.beginImmediate()) return fail("begin");
            // The paying card, read again inside the unit.
            club::Card card;
            if (bench::readCardRaw(db, q.cardNo, card, club::CardRead::WithTypeAndLevel) != 0) return fail("card");
            if (!club::stateInUse(card.state)) return fail("card refused");
            const QString member = card.memberName;
            const std::optional<club::Discount> typeDiscount = card.typeDiscount;

            // Each line priced from its goods as stored now.
            struct Goods {
                qint64 stock;
                QString name;
                qint64 discount;
            };
            std::map<QString, Goods> stored;
            std::map<QString, qint64> sold;
            std::optional<rt::Money> total = rt::Money();
            for (club::SaleLine& l : q.lines) {
                auto it = stored.find(l.goodsCode);
                if (it == stored.end()) {
                    goods.bind(1, l.goodsCode);
                    if (goods.step() != SQLITE_ROW) return fail("goods");
                    Goods g{goods.i64(0), goods.text(1), goods.i64(2)};
                    if (goods.step() != SQLITE_DONE) return fail("goods");
                    goods.reset();
                    it = stored.emplace(l.goodsCode, std::move(g)).first;
                }
                l.discount = club::lineDiscount(club::goodsDiscount(it->second.discount), typeDiscount, true);
                l.buyer = q.cardNo;
                l.buyerName = member;
                qint64& taken = sold[l.goodsCode];
                const std::optional<rt::Money> amount = club::lineAmount(*l.price, *l.quantity, l.discount->tenThousandths);
                const std::optional<qint64> after = club::stockAfter(taken, *l.quantity);
                if (amount) total = club::plus(*total, *amount);
                if (!amount || !total || !after) return fail("out of range");
                taken = *after;
            }
            for (const auto& [code, quantity] : sold) {
                const qint64 left = stored[code].stock;
                if (left < quantity || !club::stockAfter(left, -quantity)) return fail("stock short");
                if (!lower.bind(1, quantity).bind(2, code).run() || db.changes() != 1) return fail("stock");
            }
            const rt::Money earned = club::pointsFor(bench::readPointsRaw(points), *total);
            if (bench::chargeCardRaw(db, q.cardNo, {*total, -earned, *total, 0}) != club::Charge::Charged)
                return fail("charge");
            const QString cashier = rt::app().current_operator_name;
            // Booked on the day it is paid, as the check-out books it.
            const QDateTime paidAt = QDateTime::currentDateTime();
            const QString bookedAt = paidAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            const QStringList ids = bench::claimIdsRaw(db, 2 * int(q.lines.size()));
            if (ids.size() != 2 * int(q.lines.size())) return fail("ids");
            int next = 0;
            for (const club::SaleLine& l : q.lines) {
                const QString saleId = ids.at(next++), id = ids.at(next++);
                const club::LineAmounts a = club::lineAmounts(l.quantity, l.price, l.discount);
                if (!insert.bind(1, id)
                         .bind(2, saleId)
                         .bind(3, l.buyer)
                         .bind(4, l.buyerName)
                         .bind(5, paidAt.date().toString(QStringLiteral("yyyy-MM-dd")))
                         .bind(6, l.goodsCode)
                         .bind(7, l.goodsName)
                         .bind(8, l.price->fen())
                         .bind(9, *l.quantity)
                         .bind(10, l.discount->toFactor())
                         .bind(11, a.zkJine.fen())
                         .bind(12, a.jine.fen())
                         .bind(13, a.jine.fen())
                         .bind(14, cashier)
                         .bind(15, bookedAt)
                         .run())
                    return fail("line");
            }
            if (!db.commit()) return fail("commit");
            return QString();
        };
        if (!pair.run(layerSide, rawSide)) break;
    }
    pair.report();
}

const QVariantList& year()
{
    static const QVariantList args{QDateTime(QDate(2025, 1, 1), QTime(0, 0)),
                                   QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59))};
    return args;
}

void BM_PeriodSummary_Layer(benchmark::State& state)
{
    if (!shop(state)) return;
    rt::DataStore summary;
    summary.SetDataObject(QStringLiteral("d_sale_period"));
    summary.SetTransObject(rt::sqlca());
    summary.onDbError = [&state](long code, const QString& text, const QString&, rt::Buffer, long) {
        state.SkipWithError(QStringLiteral("database error %1: %2").arg(code).arg(text).toStdString().c_str());
        return 1;
    };
    for (auto _ : state)
        if (const long n = kit::retrieveGrid(&summary, year()); n != kGoods) {
            state.SkipWithError(("wrong summary: " + QString::number(n)).toStdString().c_str());
            break;
        }
}

// The summary's statement with its arguments bound as the grid binds them,
// prepared at each retrieve as the grid prepares it, typed as the grid
// types its columns, in a read transaction ended by a commit.
void BM_PeriodSummary_Raw(benchmark::State& state)
{
    Shop* s = shop(state);
    if (!s) return;
    const auto def = rt::dw::findDefinition(QStringLiteral("d_sale_period"));
    if (!def) return state.SkipWithError("no d_sale_period");
    bench::RawDb& db = *s->raw;
    std::vector<bench::RawRow> rows;
    for (auto _ : state) {
        const bool read = db.begin() && bench::retrieveRaw(db, *def, year(), rows) == kGoods;
        db.commit();
        if (!read) {
            state.SkipWithError(("wrong summary: " + db.error()).toStdString().c_str());
            break;
        }
    }
}

} // namespace

BENCHMARK(BM_SaleCheckout)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(bench::againstRaw);
BENCHMARK(BM_PeriodSummary_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeriodSummary_Raw)->Unit(benchmark::kMillisecond);
