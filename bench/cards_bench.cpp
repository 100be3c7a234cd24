// The money windows' card check and a top-up commit at 100,000 cards, each
// against the same statements in the same transactions stepped raw on a
// connection of its own (WAL, synchronous=FULL, as the program's).
#include "club/card_operations.h"
#include "club/card_check.h"
#include "delivered_db.h"
#include "raw_card_check.h"
#include "raw_card.h"
#include "raw_db.h"
#include "support.h"
#include "runtime/core/transaction.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

int cardCount() { return bench::scaled(100000); }

QString cardNo(int i) { return QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')); }

// The delivered database with the cards (every tenth reported lost), the
// shared transaction and the raw connection on it.
struct Cards {
    QString file, error;
    std::unique_ptr<bench::RawDb> raw;
    Cards()
    {
        file = bench::deliveredCopyFile(&error);
        if (file.isEmpty()) return;
        raw = std::make_unique<bench::RawDb>(file);
        const bool ok = raw->ok() && raw->exec("BEGIN", &error)
            && raw->fill(
                "INSERT INTO member_card (会员卡号, 会员姓名, 卡类型, 卡状态, 卡余额) VALUES (?, ?, '储值卡', ?, ?)",
                cardCount(),
                [](bench::RawStatement& q, int i) {
                    q.bind(1, cardNo(i))
                        .bind(2, QStringLiteral("会员%1").arg(i))
                        .bind(3, i % 10 == 0 ? QStringLiteral("挂失") : QStringLiteral("启用"))
                        .bind(4, qint64(i) * 100);
                },
                &error)
            && raw->exec("COMMIT", &error) && bench::connectShared(file, &error);
        if (!ok && error.isEmpty()) error = raw->error();
    }
};

Cards* cards(benchmark::State& state) { return bench::fixture<Cards>(state); }

// Cards in use only: every tenth is lost.
int nextCardInUse(int i)
{
    i = i % (cardCount() - 1) + 1;
    return i % 10 == 0 ? i % (cardCount() - 1) + 1 : i;
}

club::CardCheck expectedCheck(int i) { return i % 10 == 0 ? club::CardCheck::NotInUse : club::CardCheck::Passed; }

// The card check, layer and raw in turn on cards of their own. The raw side
// runs the check's statements as the layer runs them: the length setting
// and the card in one read transaction, ended by a rollback.
void BM_CardCheck(benchmark::State& state)
{
    Cards* c = cards(state);
    if (!c) return;
    bench::RawDb& db = *c->raw;
    bench::Interleaved pair(state);
    int i = 0;
    for (auto _ : state) {
        const int layerN = i++ % cardCount(), rawN = i++ % cardCount();
        const auto layerSide = [&] {
            return club::checkCard(cardNo(layerN)).outcome == expectedCheck(layerN) ? QString()
                                                                                    : QStringLiteral("wrong card check");
        };
        const auto rawSide = [&] {
            if (!db.begin()) return QStringLiteral("begin failed: ") + db.error();
            const club::CheckedCard checked = bench::checkCardRaw(db, cardNo(rawN));
            db.rollback();
            return checked.outcome == expectedCheck(rawN) ? QString() : QStringLiteral("wrong card check");
        };
        if (!pair.run(layerSide, rawSide)) break;
    }
    pair.report();
}

// A top-up of 1.00 booked and committed, layer and raw in turn. The raw side
// runs the booking's statements: the card read under the write lock, the
// guarded charge, the server's time, the money row, its row id, the commit.
void BM_TopUp(benchmark::State& state)
{
    Cards* c = cards(state);
    if (!c) return;
    bench::RawDb& db = *c->raw;
    bench::RawStatement& now = db.prepared("SELECT strftime('%Y-%m-%d %H:%M:%S','now','localtime')");
    bench::RawStatement& insert =
        db.prepared("INSERT INTO card_money (会员卡号, kind, amount, booked_at, operator_name) VALUES (?, ?, ?, ?, ?)");
    bench::RawStatement& rowId = db.prepared("SELECT last_insert_rowid()");
    const QString kind = club::kindText(club::MoneyKind::TopUp), op = QStringLiteral("sys");
    std::vector<QVariant> time, id;

    bench::Interleaved pair(state);
    int i = 0;
    for (auto _ : state) {
        const QString layerCard = cardNo(i = nextCardInUse(i)), rawCard = cardNo(i = nextCardInUse(i));
        const auto layerSide = [&] {
            const club::BookingResult r =
                club::bookCardMoney(club::MoneyKind::TopUp, layerCard, rt::Money::fromFen(100), op);
            return r.outcome == club::Booking::Booked ? QString() : QStringLiteral("not booked: ") + r.error;
        };
        const auto rawSide = [&] {
            const auto fail = [&](const char* what) {
                const QString why = QString::fromLatin1(what) + QStringLiteral(": ") + db.error();
                db.rollback();
                return why;
            };
            if (!db.beginImmediate()) return fail("begin");
            club::Card card;
            if (bench::readCardRaw(db, rawCard, card) != 0) return fail("card");
            if (!club::stateInUse(card.state)) return fail("card not in use");
            if (bench::chargeCardRaw(db, rawCard, {-rt::Money::fromFen(100), {}, {}, 0}) != club::Charge::Charged)
                return fail("charge");
            if (now.selectInto(time) != 0) return fail("server time");
            if (!insert.bind(1, rawCard).bind(2, kind).bind(3, qint64(100)).bind(4, time[0].toString()).bind(5, op).run())
                return fail("insert");
            if (rowId.selectInto(id) != 0) return fail("row id");
            if (!db.commit()) return fail("commit");
            benchmark::DoNotOptimize(card.balance.fen() + 100 + id[0].toLongLong());
            return QString();
        };
        if (!pair.run(layerSide, rawSide)) break;
    }
    pair.report();
}

} // namespace

BENCHMARK(BM_CardCheck)->Unit(benchmark::kMicrosecond)->UseManualTime()->Apply(bench::againstRaw);
BENCHMARK(BM_TopUp)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(bench::againstRaw);
