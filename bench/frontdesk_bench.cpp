// The front desk at 100,000 cards and 1,000,000 visits: a card swiped at the
// consumption until the member is shown, a check-in committed, and the
// settlement of a 10-line consumption, each against the same statements run
// raw (WAL, synchronous=FULL).
#include "delivered_db.h"
#include "cards/cards.h"
#include "frontdesk/consumption.h"
#include "frontdesk/frontdesk.h"
#include "frontdesk/visits.h"
#include "grid/kit/definitions.h"
#include "runtime/dw/datastore.h"
#include "runtime/object.h"
#include "runtime/record_id.h"
#include "runtime/secrets.h"
#include "runtime/transaction.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <benchmark/benchmark.h>

namespace {

constexpr int kCards = 100000;
constexpr int kVisits = 1000000;
constexpr int kGoods = 1000;
constexpr int kTags = 1000;

QString cardNo(int i) { return QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')); }
QString goodsCode(int i) { return QStringLiteral("G%1").arg(i, 4, 10, QLatin1Char('0')); }
QString tagNo(int i) { return QStringLiteral("T%1").arg(i, 4, 10, QLatin1Char('0')); }

// The delivered database with the cards (password "123", as a hash),
// closed visits, goods and free tags.
rt::Transaction& deskDatabase()
{
    static bool ready = false;
    if (!ready) {
        cards::registerCards(rt::classes());
        frontdesk::registerFrontdesk(rt::classes());
        kit::registerDefinitions();
        rt::Transaction& t = bench::deliveredCopy();
        QSqlQuery q(t.database());
        q.exec(QStringLiteral("BEGIN"));
        q.exec(QStringLiteral("INSERT INTO card_type (type_name, pay_kind) VALUES ('储值卡', '储值卡')"));
        q.exec(QStringLiteral("INSERT INTO card_level (卡编号, 卡名称, discount) VALUES ('L1', '金卡', 85)"));
        q.prepare(QStringLiteral("INSERT INTO member_card (会员卡号, 会员姓名, 卡类型, 卡状态, 卡余额, car_jb, card_password) "
                                 "VALUES (?, ?, '储值卡', '启用', 100000000, 'L1', ?)"));
        const QString hash = rt::hashPassword(QStringLiteral("123"));
        for (int i = 0; i < kCards; ++i) {
            q.addBindValue(cardNo(i));
            q.addBindValue(QStringLiteral("会员%1").arg(i));
            q.addBindValue(hash);
            q.exec();
        }
        q.prepare(QStringLiteral("INSERT INTO entry_log (id, 会员卡号, 手牌号, 入场时间, operator_name, 出场时间) "
                                 "VALUES (?, ?, 'T0000', ?, 'sys', ?)"));
        for (int i = 0; i < kVisits; ++i) {
            const QString at = QStringLiteral("2026-%1-%2 10:00:00")
                                   .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                   .arg(1 + i % 28, 2, 10, QLatin1Char('0'));
            q.addBindValue(QStringLiteral("V%1").arg(i, 9, 10, QLatin1Char('0')));
            q.addBindValue(cardNo(i % kCards));
            q.addBindValue(at);
            q.addBindValue(at);
            q.exec();
        }
        q.prepare(QStringLiteral("INSERT INTO goods (id, 商品编号, 商品名称, 商品数量, 预售价, 折扣) VALUES (?, ?, ?, 1000000000, 350, 10000)"));
        for (int i = 0; i < kGoods; ++i) {
            q.addBindValue(goodsCode(i));
            q.addBindValue(goodsCode(i));
            q.addBindValue(QStringLiteral("商品%1").arg(i));
            q.exec();
        }
        q.prepare(QStringLiteral("INSERT INTO hand_tag (id, status) VALUES (?, '空闲')"));
        for (int i = 0; i < kTags; ++i) {
            q.addBindValue(tagNo(i));
            q.exec();
        }
        q.exec(QStringLiteral("COMMIT"));
        ready = true;
    }
    return rt::sqlca();
}

// ---- a card swiped until the member is shown -------------------------------

void BM_CardSwipe_Layer(benchmark::State& state)
{
    deskDatabase();
    rt::DataStore member(QStringLiteral("d_out_member"));
    member.SetTransObject(rt::sqlca());
    int i = 0;
    for (auto _ : state) {
        const QString no = cardNo(i++ % kCards);
        const frontdesk::CardLookupResult r = frontdesk::lookUpCheckoutCard(no, QDate(2026, 12, 17));
        member.Retrieve({no});
        rt::sqlca().commit();
        benchmark::DoNotOptimize(r.outcome);
    }
}

void BM_CardSwipe_Raw(benchmark::State& state)
{
    QSqlDatabase db = deskDatabase().database();
    QSqlQuery card(db), member(db);
    card.prepare(QStringLiteral("SELECT c.会员卡号, c.会员姓名, c.卡状态, c.卡余额, c.截止日期, c.卡有效次数, ty.card_kind, "
                                "ifnull(ty.pay_kind, '储值卡'), l.卡名称, l.discount FROM member_card c "
                                "LEFT JOIN card_type ty ON ty.type_name = c.卡类型 LEFT JOIN card_level l ON l.卡编号 = c.car_jb "
                                "WHERE c.会员卡号 = ?"));
    member.prepare(QStringLiteral("SELECT c.会员卡号, c.会员姓名, c.卡类型, c.car_jb, l.卡名称, c.卡余额, c.卡积分, c.卡有效次数, "
                                  "c.截止日期 FROM member_card c LEFT JOIN card_level l ON l.卡编号 = c.car_jb WHERE c.会员卡号 = ?"));
    int i = 0;
    for (auto _ : state) {
        const QString no = cardNo(i++ % kCards);
        card.bindValue(0, no);
        card.exec();
        card.next();
        benchmark::DoNotOptimize(card.value(2));
        card.finish();
        member.bindValue(0, no);
        member.exec();
        while (member.next()) benchmark::DoNotOptimize(member.value(1));
        member.finish();
    }
}

// ---- a check-in committed (the exit that frees the tag is not timed) ---------
// The card password's hash check is part of both; it is slow on purpose.

void BM_CheckIn_Layer(benchmark::State& state)
{
    deskDatabase();
    int i = 0;
    for (auto _ : state) {
        const QString no = cardNo(i % kCards);
        const frontdesk::CheckInResult r =
            frontdesk::checkIn({no, QStringLiteral("123"), tagNo(i % kTags), QStringLiteral("sys"), QDate(2026, 12, 17)});
        if (r.outcome != frontdesk::CheckIn::Entered) {
            state.SkipWithError("not entered");
            break;
        }
        state.PauseTiming();
        frontdesk::checkOut(no);
        ++i;
        state.ResumeTiming();
    }
}

void BM_CheckIn_Raw(benchmark::State& state)
{
    QSqlDatabase db = deskDatabase().database();
    QSqlQuery ctl(db), card(db), open(db), tag(db), insert(db), take(db), leave(db), freeTag(db);
    card.prepare(QStringLiteral("SELECT c.卡状态, c.visit_count, c.截止日期, ty.card_kind, ty.uses, c.card_password "
                                "FROM member_card c LEFT JOIN card_type ty ON ty.type_name = c.卡类型 WHERE c.会员卡号 = ?"));
    open.prepare(QStringLiteral("SELECT id FROM entry_log WHERE 会员卡号 = ? AND 出场时间 IS NULL LIMIT 1"));
    tag.prepare(QStringLiteral("SELECT status FROM hand_tag WHERE id = ?"));
    insert.prepare(QStringLiteral("INSERT INTO entry_log (id, 会员卡号, 手牌号, 入场时间, operator_name) VALUES (?, ?, ?, "
                                  "strftime('%Y-%m-%d %H:%M:%S','now','localtime'), 'sys')"));
    take.prepare(QStringLiteral("UPDATE hand_tag SET status = '在用' WHERE id = ? AND status = '空闲'"));
    leave.prepare(QStringLiteral("UPDATE entry_log SET 出场时间 = strftime('%Y-%m-%d %H:%M:%S','now','localtime') "
                                 "WHERE 会员卡号 = ? AND 出场时间 IS NULL"));
    freeTag.prepare(QStringLiteral("UPDATE hand_tag SET status = '空闲' WHERE id = ?"));
    int i = 0;
    for (auto _ : state) {
        const QString no = cardNo(i % kCards), t = tagNo(i % kTags);
        ctl.exec(QStringLiteral("BEGIN IMMEDIATE"));
        card.bindValue(0, no);
        card.exec();
        card.next();
        benchmark::DoNotOptimize(rt::verifyPassword(card.value(5).toString(), QStringLiteral("123")));
        card.finish();
        open.bindValue(0, no);
        open.exec();
        open.next();
        open.finish();
        tag.bindValue(0, t);
        tag.exec();
        tag.next();
        tag.finish();
        insert.bindValue(0, rt::nextRecordId());
        insert.bindValue(1, no);
        insert.bindValue(2, t);
        insert.exec();
        take.bindValue(0, t);
        take.exec();
        ctl.exec(QStringLiteral("COMMIT"));
        state.PauseTiming();
        ctl.exec(QStringLiteral("BEGIN IMMEDIATE"));
        leave.bindValue(0, no);
        leave.exec();
        freeTag.bindValue(0, t);
        freeTag.exec();
        ctl.exec(QStringLiteral("COMMIT"));
        ++i;
        state.ResumeTiming();
    }
}

// ---- the settlement of a 10-line consumption ---------------------------------

std::vector<frontdesk::ConsumptionLine> tenLines(int i)
{
    std::vector<frontdesk::ConsumptionLine> lines;
    for (int n = 0; n < 10; ++n)
        lines.push_back({goodsCode((i * 10 + n) % kGoods), QStringLiteral("商品"), rt::Money::fromFen(350), 2, 10000});
    return lines;
}

void BM_Settle10_Layer(benchmark::State& state)
{
    deskDatabase();
    int i = 0;
    for (auto _ : state) {
        frontdesk::SettleRequest q;
        q.cardNo = cardNo(i % kCards);
        q.day = QDate(2026, 12, 17);
        q.lines = tenLines(i);
        q.mode = frontdesk::PayMode::Cash;
        q.received = rt::Money::fromYuan(100);
        const frontdesk::SettleResult r = frontdesk::settleConsumption(q);
        if (r.outcome != frontdesk::Settle::Settled) {
            state.SkipWithError("not settled");
            break;
        }
        ++i;
    }
}

void BM_Settle10_Raw(benchmark::State& state)
{
    QSqlDatabase db = deskDatabase().database();
    QSqlQuery ctl(db), paid(db), card(db), header(db), line(db), stock(db);
    paid.prepare(QStringLiteral("SELECT 1 FROM sale_header WHERE id = ?"));
    card.prepare(QStringLiteral("SELECT c.会员卡号, c.会员姓名, c.卡状态, c.卡余额, c.截止日期, c.卡有效次数, ty.card_kind, "
                                "ifnull(ty.pay_kind, '储值卡'), l.卡名称, l.discount FROM member_card c "
                                "LEFT JOIN card_type ty ON ty.type_name = c.卡类型 LEFT JOIN card_level l ON l.卡编号 = c.car_jb "
                                "WHERE c.会员卡号 = ?"));
    header.prepare(QStringLiteral("INSERT INTO sale_header (id, bianhao, name, riqi, io, jine, zk, zk_jine, bj) "
                                  "VALUES (?, ?, ?, '2026-12-17', 't', 7000, 100, 0, '')"));
    line.prepare(QStringLiteral("INSERT INTO sale_line (id, id_2, b_3, io, bianhao, name, jia, shu, zk, zk_jine, jine) "
                                "VALUES (?, ?, '2026-12-17', 't', ?, '商品', 350, 2, '100', 350, 700)"));
    stock.prepare(QStringLiteral("UPDATE goods SET 商品数量 = 商品数量 - 2 WHERE 商品编号 = ?"));
    int i = 0;
    for (auto _ : state) {
        const QString id = rt::nextRecordId(), no = cardNo(i % kCards);
        // The card read of the road's choice, then the unit.
        card.bindValue(0, no);
        card.exec();
        card.next();
        card.finish();
        ctl.exec(QStringLiteral("BEGIN IMMEDIATE"));
        paid.bindValue(0, id);
        paid.exec();
        paid.next();
        paid.finish();
        card.bindValue(0, no);
        card.exec();
        card.next();
        const QString name = card.value(1).toString();
        card.finish();
        header.bindValue(0, id);
        header.bindValue(1, no);
        header.bindValue(2, name);
        header.exec();
        for (int n = 0; n < 10; ++n) {
            line.bindValue(0, rt::nextRecordId());
            line.bindValue(1, id);
            line.bindValue(2, goodsCode((i * 10 + n) % kGoods));
            line.exec();
        }
        for (int n = 0; n < 10; ++n) {
            stock.bindValue(0, goodsCode((i * 10 + n) % kGoods));
            stock.exec();
        }
        ctl.exec(QStringLiteral("COMMIT"));
        ++i;
    }
}

} // namespace

BENCHMARK(BM_CardSwipe_Layer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CardSwipe_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CheckIn_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckIn_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Settle10_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Settle10_Raw)->Unit(benchmark::kMillisecond);
