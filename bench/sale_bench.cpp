// A 10-line counter sale check-out on the card road at 100,000 cards and
// 200,000 sale lines, and the period summary over a year of those lines,
// each against the same work done with raw statements.
#include "delivered_db.h"
#include "cards/cards.h"
#include "frontdesk/sale_records.h"
#include "grid/kit/definitions.h"
#include "grid/kit/forms.h"
#include "runtime/dw/datastore.h"
#include "runtime/object.h"
#include "runtime/transaction.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <benchmark/benchmark.h>

namespace {

constexpr int kCards = 100000;
constexpr int kLines = 200000;
constexpr int kGoods = 200;

QString cardNo(int i) { return QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')); }
QString goodsCode(int i) { return QStringLiteral("G%1").arg(i, 4, 10, QLatin1Char('0')); }

rt::Transaction& saleDatabase()
{
    static bool ready = false;
    if (!ready) {
        rt::Transaction& t = bench::deliveredCopy();
        cards::registerCards(rt::classes());
        QSqlQuery q(t.database());
        q.exec(QStringLiteral("BEGIN"));
        q.exec(QStringLiteral("UPDATE points_setting SET switch = 't', amount = 1000 WHERE part = 'pair_1'"));
        q.exec(QStringLiteral("UPDATE points_setting SET amount = 100 WHERE part = 'pair_2'"));
        q.prepare(QStringLiteral("INSERT INTO member_card (会员卡号, 会员姓名, 卡类型, 卡状态, 卡余额) VALUES (?, ?, '储值卡', '启用', ?)"));
        for (int i = 0; i < kCards; ++i) {
            q.addBindValue(cardNo(i));
            q.addBindValue(QStringLiteral("会员%1").arg(i));
            q.addBindValue(qlonglong(1'000'000'000));
            q.exec();
        }
        q.prepare(QStringLiteral("INSERT INTO goods (id, 商品编号, 商品名称, 商品数量, 预售价) VALUES (?, ?, ?, 1000000000, 250)"));
        for (int i = 0; i < kGoods; ++i) {
            q.addBindValue(goodsCode(i));
            q.addBindValue(goodsCode(i));
            q.addBindValue(QStringLiteral("商品%1").arg(i));
            q.exec();
        }
        // A year of lines, spread over its days.
        q.prepare(QStringLiteral("INSERT INTO sale_line (id, id_2, b_1, b_2, b_3, bianhao, name, jia, shu, zk, zk_jine, jine) "
                                 "VALUES (?, ?, ?, '会员', ?, ?, ?, 250, 2, 1, 250, 500)"));
        const QDate first(2025, 1, 1);
        for (int i = 0; i < kLines; ++i) {
            q.addBindValue(QStringLiteral("X%1").arg(i, 13, 10, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("H%1").arg(i / 3, 13, 10, QLatin1Char('0')));
            q.addBindValue(cardNo(i % kCards));
            q.addBindValue(first.addDays(i % 365).toString(Qt::ISODate));
            q.addBindValue(goodsCode(i % kGoods));
            q.addBindValue(QStringLiteral("商品%1").arg(i % kGoods));
            q.exec();
        }
        q.exec(QStringLiteral("COMMIT"));
        ready = true;
    }
    return rt::sqlca();
}

frontdesk::SaleRequest sale(int n)
{
    frontdesk::SaleRequest q;
    q.road = frontdesk::SaleRoad::Card;
    q.memberBuyer = true;
    q.cardNo = cardNo(n % kCards);
    for (int i = 0; i < 10; ++i) {
        frontdesk::SaleLine l;
        l.buyer = q.cardNo;
        l.buyerName = QStringLiteral("会员");
        l.day = QDate(2025, 12, 31);
        const int goods = (n + i * 7) % kGoods;
        l.goodsCode = goodsCode(goods);
        l.goodsName = QStringLiteral("商品%1").arg(goods);
        l.quantity = 1;
        l.price = rt::Money::fromFen(250);
        l.discount = frontdesk::Factor{8500};
        q.lines.push_back(l);
    }
    return q;
}

void BM_SaleCheckout_Layer(benchmark::State& state)
{
    saleDatabase();
    static int n = 0;   // ids stay new across the runs of the benchmark
    for (auto _ : state) {
        const auto r = frontdesk::checkOutSale(sale(n++));
        if (r.outcome != frontdesk::Checkout::Done) {
            state.SkipWithError(("check-out failed: " + QString::number(int(r.outcome)) + " " + r.error).toStdString().c_str());
            break;
        }
    }
}

void BM_SaleCheckout_Raw(benchmark::State& state)
{
    QSqlDatabase db = saleDatabase().database();
    QSqlQuery control(db), stock(db), lower(db), card(db), charge(db), insert(db);
    stock.prepare(QStringLiteral("SELECT 商品数量, 商品名称 FROM goods WHERE 商品编号 = ?"));
    lower.prepare(QStringLiteral("UPDATE goods SET 商品数量 = 商品数量 - ? WHERE 商品编号 = ?"));
    card.prepare(QStringLiteral("SELECT 卡余额, 卡状态 FROM member_card WHERE 会员卡号 = ?"));
    charge.prepare(QStringLiteral("UPDATE member_card SET 卡余额 = 卡余额 - ?, 累计消费金额 = 累计消费金额 + ?, 卡积分 = 卡积分 + ? "
                                  "WHERE 会员卡号 = ?"));
    insert.prepare(QStringLiteral("INSERT INTO sale_line (id, id_2, b_1, b_2, b_3, io, bianhao, name, jia, shu, zk, zk_jine, "
                                  "jine) VALUES (?, ?, ?, ?, ?, 't', ?, ?, ?, ?, ?, ?, ?)"));
    static int n = 1'000'000;
    for (auto _ : state) {
        const frontdesk::SaleRequest q = sale(n++);
        control.exec(QStringLiteral("BEGIN IMMEDIATE"));
        for (const auto& l : q.lines) {
            stock.bindValue(0, l.goodsCode);
            stock.exec();
            stock.next();
            stock.finish();
            lower.bindValue(0, 1);
            lower.bindValue(1, l.goodsCode);
            lower.exec();
        }
        card.bindValue(0, q.cardNo);
        card.exec();
        card.next();
        card.finish();
        charge.bindValue(0, 2130);
        charge.bindValue(1, 2130);
        charge.bindValue(2, 2);
        charge.bindValue(3, q.cardNo);
        charge.exec();
        int k = 0;
        for (const auto& l : q.lines) {
            const QVariant values[] = {QStringLiteral("B%1").arg(qlonglong(n) * 10 + k++, 13, 10, QLatin1Char('0')),
                                       QStringLiteral("BH%1").arg(n, 12, 10, QLatin1Char('0')), l.buyer, l.buyerName, l.day.toString(Qt::ISODate), l.goodsCode,
                                       l.goodsName, 250, 1, 0.85, 213, 213};
            for (int i = 0; i < 12; ++i) insert.bindValue(i, values[i]);
            insert.exec();
        }
        control.exec(QStringLiteral("COMMIT"));
    }
}


void BM_PeriodSummary_Layer(benchmark::State& state)
{
    saleDatabase();
    kit::registerDefinitions();
    rt::DataStore summary;
    summary.SetDataObject(QStringLiteral("d_sale_period"));
    summary.SetTransObject(rt::sqlca());
    const QVariantList year{QDateTime(QDate(2025, 1, 1), QTime(0, 0)), QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59))};
    for (auto _ : state)
        if (const long n = kit::retrieveGrid(&summary, year); n != kGoods) {
            state.SkipWithError(QString::number(n).toStdString().c_str());
            break;
        }
}

void BM_PeriodSummary_Raw(benchmark::State& state)
{
    saleDatabase();
    kit::registerDefinitions();
    rt::DataStore definition;
    definition.SetDataObject(QStringLiteral("d_sale_period"));
    QString sql = definition.GetSQLSelect();
    sql.replace(QStringLiteral(":start"), QStringLiteral("'2025-01-01 00:00:00'"));
    sql.replace(QStringLiteral(":end"), QStringLiteral("'2025-12-31 23:59:59'"));
    QSqlQuery q(rt::sqlca().database());
    for (auto _ : state) {
        q.exec(sql);
        int rows = 0;
        while (q.next()) {
            benchmark::DoNotOptimize(q.value(3));
            ++rows;
        }
        if (rows != kGoods) state.SkipWithError("wrong summary");
    }
}

} // namespace

BENCHMARK(BM_SaleCheckout_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaleCheckout_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeriodSummary_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeriodSummary_Raw)->Unit(benchmark::kMillisecond);
