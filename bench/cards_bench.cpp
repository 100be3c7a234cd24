// The money windows' card check and a top-up commit at 100,000 cards, each
// against the same work done with raw statements (WAL, synchronous=FULL).
#include "cards/card_records.h"
#include "club/card_check.h"
#include "delivered_db.h"
#include "runtime/transaction.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <benchmark/benchmark.h>

namespace {

constexpr int kCards = 100000;

QString cardNo(int i) { return QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')); }

// The delivered database with 100,000 cards, and the shared transaction on it.
rt::Transaction& cardsDatabase()
{
    static bool ready = false;
    if (!ready) {
        QSqlQuery q(bench::deliveredCopy().database());
        q.exec(QStringLiteral("BEGIN"));
        q.prepare(QStringLiteral("INSERT INTO member_card (会员卡号, 会员姓名, 卡类型, 卡状态, 卡余额) VALUES (?, ?, '储值卡', ?, ?)"));
        for (int i = 0; i < kCards; ++i) {
            q.addBindValue(cardNo(i));
            q.addBindValue(QStringLiteral("会员%1").arg(i));
            q.addBindValue(i % 10 == 0 ? QStringLiteral("挂失") : QStringLiteral("启用"));
            q.addBindValue(qlonglong(i) * 100);
            q.exec();
        }
        q.exec(QStringLiteral("COMMIT"));
        ready = true;
    }
    return rt::sqlca();
}

void BM_CardCheck_Layer(benchmark::State& state)
{
    cardsDatabase();
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(club::checkCard(cardNo(i++ % kCards)).outcome);
}

void BM_CardCheck_Raw(benchmark::State& state)
{
    QSqlDatabase db = cardsDatabase().database();
    QSqlQuery length(db), card(db);
    length.prepare(QStringLiteral("SELECT value FROM club_setting WHERE name = 'card_number_length'"));
    card.prepare(QStringLiteral("SELECT 卡状态 FROM member_card WHERE 会员卡号 = ?"));
    int i = 0;
    for (auto _ : state) {
        length.exec();
        length.next();
        const int n = length.value(0).toInt();
        length.finish();
        const QString no = cardNo(i++ % kCards);
        bool ok = no.size() == n;
        card.bindValue(0, no);
        card.exec();
        ok = ok && card.next() && card.value(0).toString() == QLatin1String("启用");
        card.finish();
        benchmark::DoNotOptimize(ok);
    }
}

void BM_TopUp_Layer(benchmark::State& state)
{
    cardsDatabase();
    int i = 1;
    for (auto _ : state) {
        const cards::BookingResult r = cards::bookCardMoney(cards::MoneyKind::TopUp, cardNo(i), rt::Money::fromFen(100),
                                                            QStringLiteral("sys"));
        benchmark::DoNotOptimize(r.balance);
        i = i % (kCards - 1) + 1;
        if (i % 10 == 0) ++i;   // cards in use only
    }
}

void BM_TopUp_Raw(benchmark::State& state)
{
    QSqlDatabase db = cardsDatabase().database();
    QSqlQuery begin(db), read(db), insert(db), update(db), commit(db);
    read.prepare(QStringLiteral("SELECT 卡状态, 卡余额 FROM member_card WHERE 会员卡号 = ?"));
    insert.prepare(QStringLiteral("INSERT INTO card_money (会员卡号, kind, amount, booked_at, operator_name) VALUES (?, '存款', ?, "
                                  "strftime('%Y-%m-%d %H:%M:%S','now','localtime'), 'sys')"));
    update.prepare(QStringLiteral("UPDATE member_card SET 卡余额 = 卡余额 + ? WHERE 会员卡号 = ?"));
    int i = 1;
    for (auto _ : state) {
        const QString no = cardNo(i);
        begin.exec(QStringLiteral("BEGIN IMMEDIATE"));
        read.bindValue(0, no);
        read.exec();
        read.next();
        read.finish();
        insert.bindValue(0, no);
        insert.bindValue(1, 100);
        insert.exec();
        update.bindValue(0, 100);
        update.bindValue(1, no);
        update.exec();
        commit.exec(QStringLiteral("COMMIT"));
        i = i % (kCards - 1) + 1;
        if (i % 10 == 0) ++i;
    }
}

} // namespace

BENCHMARK(BM_CardCheck_Layer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CardCheck_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TopUp_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TopUp_Raw)->Unit(benchmark::kMillisecond);
