// The front desk at 100,000 cards and 1,000,000 visits: a card swiped at the
// consumption until the member is shown, a check-in and a check-out
// committed, and the settlement of a 10-line consumption, each against the
// same statements in the same transactions stepped raw on a connection of
// its own (WAL, synchronous=FULL, as the program's). The check-in once more
// at 10,000, 100,000 and 1,000,000 cards without the disk's and the password
// hash's share.
#include "club/points.h"
#include "raw_card_check.h"
#include "raw_points.h"
#include "delivered_db.h"
#include "raw_card.h"
#include "raw_db.h"
#include "support.h"
#include "cards/cards.h"
#include "club/amounts.h"
#include "club/card_check.h"
#include "club/consumption.h"
#include "frontdesk/frontdesk.h"
#include "club/visits.h"
#include "grid/kit/definitions.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/def.h"
#include "runtime/core/globals.h"
#include "runtime/object.h"
#include "runtime/core/record_id.h"
#include "runtime/core/secrets.h"
#include "runtime/core/transaction.h"

#include <QDateTime>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <optional>
#include <sodium.h>
#include <sqlite3.h>

namespace {

constexpr int kGoods = 1000;
constexpr int kTags = 1000;
const QDate kToday(2026, 12, 17);

int cardCount() { return bench::scaled(100000); }
int visitCount() { return bench::scaled(1000000); }
QString cardNo(int i) { return QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')); }
QString goodsCode(int i) { return QStringLiteral("G%1").arg(i, 4, 10, QLatin1Char('0')); }
QString tagNo(int i) { return QStringLiteral("T%1").arg(i, 4, 10, QLatin1Char('0')); }

// Stored-value cards of level L1 with the password hash, closed visits
// spread over the year and free tags, in the open transaction of db.
bool addCardsAndVisits(bench::RawDb& db, int cards, int visits, const QString& hash, QString* error)
{
    return db.exec("INSERT INTO card_type (type_name, pay_kind) VALUES ('储值卡', '储值卡'); "
                   "INSERT INTO card_level (卡编号, 卡名称, discount) VALUES ('L1', '金卡', 85)",
                   error)
        && db.fill(
            "INSERT INTO member_card (会员卡号, 会员姓名, 卡类型, 卡状态, 卡余额, car_jb, card_password) "
            "VALUES (?, ?, '储值卡', '启用', 100000000, 'L1', ?)",
            cards,
            [&](bench::RawStatement& q, int i) {
                q.bind(1, cardNo(i)).bind(2, QStringLiteral("会员%1").arg(i)).bind(3, hash);
            },
            error)
        && db.fill(
            "INSERT INTO entry_log (id, 会员卡号, 手牌号, 入场时间, operator_name, 出场时间) "
            "VALUES (?, ?, 'T0000', ?, 'sys', ?)",
            visits,
            [&](bench::RawStatement& q, int i) {
                const QString at = QStringLiteral("2026-%1-%2 10:00:00")
                                       .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                       .arg(1 + i % 28, 2, 10, QLatin1Char('0'));
                q.bind(1, QStringLiteral("V%1").arg(i, 9, 10, QLatin1Char('0')))
                    .bind(2, cardNo(i % cards))
                    .bind(3, at)
                    .bind(4, at);
            },
            error)
        && db.fill(
            "INSERT INTO hand_tag (id, status) VALUES (?, '空闲')", kTags,
            [](bench::RawStatement& q, int i) { q.bind(1, tagNo(i)); }, error);
}

// The delivered database with the cards (password "123", as a hash),
// closed visits, goods earning points per unit, points on consumption and
// free tags; the shared transaction and the raw connection on it.
struct Desk {
    QString file, error;
    std::unique_ptr<bench::RawDb> raw;
    Desk()
    {
        cards::registerCards(rt::classes());
        frontdesk::registerFrontdesk(rt::classes());
        kit::registerDefinitions();
        file = bench::deliveredCopyFile(&error);
        if (file.isEmpty()) return;
        raw = std::make_unique<bench::RawDb>(file);
        bench::RawDb& db = *raw;
        const QString hash = rt::hashPassword(QStringLiteral("123"));
        const bool ok = db.ok()
            && !hash.isEmpty()
            // Points on consumption, and a point for each unit of goods.
            && db.exec("BEGIN; UPDATE points_setting SET switch = 't', amount = 1000 WHERE part = 'pair_1'; "
                       "UPDATE points_setting SET amount = 100 WHERE part = 'pair_2'",
                       &error)
            && addCardsAndVisits(db, cardCount(), visitCount(), hash, &error)
            && db.fill(
                "INSERT INTO goods (id, 商品编号, 商品名称, 商品数量, 预售价, 折扣, 单品积分) "
                "VALUES (?, ?, ?, 1000000000, 350, 10000, 100)",
                kGoods,
                [](bench::RawStatement& q, int i) {
                    q.bind(1, goodsCode(i)).bind(2, goodsCode(i)).bind(3, QStringLiteral("商品%1").arg(i));
                },
                &error)
            && db.exec("COMMIT", &error) && bench::connectShared(file, &error);
        if (!ok && error.isEmpty()) error = hash.isEmpty() ? QStringLiteral("no password hash") : db.error();
    }
};

// The fixture, the shared transaction connected to it (another benchmark
// may have connected it to its own).
Desk* desk(benchmark::State& state)
{
    Desk* d = bench::fixture<Desk>(state);
    if (d && rt::sqlca().databaseFile() != d->file && !bench::connectShared(d->file, &d->error)) {
        state.SkipWithError(d->error.toStdString().c_str());
        return nullptr;
    }
    return d;
}

// ---- the card as the check-out reads it ---------------------------------------

// The card as the check-out types it, with the state, points and paid
// consumption it checks before it writes: read as club::readCard reads it
// with its type and level.
struct RawCard {
    club::CheckoutCard card;
    std::optional<QString> state;
    rt::Money points, consumed;
};

// 0 with the card typed as the layer types it, 100 without a card, -1 on
// an error.
int readCard(bench::RawDb& db, const QString& no, RawCard& raw)
{
    club::Card c;
    const int rc = bench::readCardRaw(db, no, c, club::CardRead::WithTypeAndLevel);
    if (rc != 0) return rc;
    raw.card = club::checkoutCardOf(c);
    raw.state = c.state;
    raw.points = c.points;
    raw.consumed = c.spent;
    return 0;
}

// ---- a card swiped until the member is shown -------------------------------
// The look-up in its read transaction, then the member grid's retrieve.

void BM_CardSwipe(benchmark::State& state)
{
    Desk* d = desk(state);
    if (!d) return;
    rt::DataStore member(QStringLiteral("d_out_member"));
    member.SetTransObject(rt::sqlca());
    QString dbError;
    member.onDbError = [&dbError](long code, const QString& text, const QString&, rt::Buffer, long) {
        dbError = QStringLiteral("database error %1: %2").arg(code).arg(text);
        return 1;
    };
    bench::RawDb& db = *d->raw;
    const auto memberDef = rt::dw::findDefinition(QStringLiteral("d_out_member"));
    if (!memberDef) return state.SkipWithError("no d_out_member");
    std::vector<bench::RawRow> rows;
    RawCard c;
    int i = 0;
    bench::Interleaved pair(state);
    for (auto _ : state) {
        const QString no = cardNo(i++ % cardCount());
        const auto layerSide = [&] {
            const club::CardLookupResult r = club::lookUpCheckoutCard(no, kToday);
            const long shown = member.Retrieve({no});
            rt::sqlca().commit();
            return r.outcome == club::CardLookup::Found && shown == 1 ? QString() : "card not shown " + dbError;
        };
        // The look-up in its read transaction: the card check first, then the
        // card with its type and level, and what the look-up refuses of it;
        // then the member grid's retrieve (its statement prepared as the
        // grid prepares it) until the commit.
        const auto rawSide = [&] {
            const bool found = db.begin() && bench::checkCardRaw(db, no).passed() && readCard(db, no, c) == 0
                && !(c.card.endDateChecked && c.card.endDate.isValid() && c.card.endDate < kToday)
                && !(c.card.payKind == club::kDiscountCard && c.card.countsUses && c.card.usesLeft && *c.card.usesLeft <= 0);
            db.rollback();
            const bool shown = found && db.begin() && bench::retrieveRaw(db, *memberDef, {no}, rows) == 1;
            db.commit();
            benchmark::DoNotOptimize(c.card.balance);
            return shown ? QString() : "card not shown raw: " + db.error();
        };
        if (!pair.run(layerSide, rawSide)) break;
    }
    pair.report();
}

// ---- a check-in committed (the exit that frees the tag is not timed) ---------
// The card password's hash check is part of both; it is slow on purpose.

// Check-ins of the layer and raw in turn, on cards and tags taken in
// order, both visits ended (untimed) on the connection of exits before the
// next pair.
void checkInsAgainstRaw(benchmark::State& state, bench::RawDb& db, bench::RawDb& exits, int cards)
{
    bench::RawStatement& leave =
        exits.prepared("UPDATE entry_log SET 出场时间 = '2026-12-17 18:00:00' WHERE 会员卡号 = ? AND 出场时间 IS NULL");
    bench::RawStatement& release = exits.prepared("UPDATE hand_tag SET status = ? WHERE id = ?");
    bench::RawStatement& password = db.prepared("SELECT card_password FROM member_card WHERE 会员卡号 = ?");
    bench::RawStatement& open = db.prepared("SELECT id FROM entry_log WHERE 会员卡号 = ? AND 出场时间 IS NULL LIMIT 1");
    bench::RawStatement& tag = db.prepared("SELECT status FROM hand_tag WHERE id = ?");
    bench::RawStatement& now = db.prepared("SELECT strftime('%Y-%m-%d %H:%M:%S','now','localtime')");
    bench::RawStatement& insert =
        db.prepared("INSERT INTO entry_log (id, 会员卡号, 手牌号, 入场时间, operator_name) VALUES (?, ?, ?, ?, ?)");
    bench::RawStatement& take = db.prepared("UPDATE hand_tag SET status = ? WHERE id = ? AND status = ?");
    const QString typed = QStringLiteral("123"), op = QStringLiteral("sys");
    bench::RawStatement& visits = db.prepared("UPDATE member_card SET visit_count = visit_count + 1 WHERE 会员卡号 = ?");
    std::vector<QVariant> row, time;

    bench::Interleaved pair(state);
    int i = 0;
    for (auto _ : state) {
        const QString layerCard = cardNo(i % cards), layerTag = tagNo(i % kTags);
        ++i;
        const QString rawCard = cardNo(i % cards), rawTag = tagNo(i % kTags);
        ++i;
        const auto layerSide = [&]() -> QString {
            const club::CheckInResult r = club::checkIn({layerCard, typed, layerTag, op, kToday});
            return r.outcome == club::CheckIn::Entered ? QString() : QStringLiteral("not entered: ") + r.error;
        };
        const auto rawSide = [&]() -> QString {
            const auto fail = [&](const char* what) {
                const QString why = QString::fromLatin1(what) + QStringLiteral(": ") + db.error();
                db.rollback();
                return why;
            };
            // The password's own read, then the unit.
            if (!db.begin()) return fail("begin");
            if (password.bind(1, rawCard).selectInto(row) != 0) return fail("password");
            db.rollback();
            const bool opens = row[0].toString().isEmpty() || rt::verifyPassword(row[0].toString(), typed);
            if (!db.beginImmediate()) return fail("begin");
            club::Card card;
            if (bench::readCardRaw(db, rawCard, card, club::CardRead::WithTypeAndLevel) != 0) return fail("card");
            if (!club::stateInUse(card.state) || !opens) return fail("card refused");
            if (open.bind(1, rawCard).selectInto(row) != 100) return fail("open visit");
            if (club::validityOn(card, kToday, club::CardUse::Entry) != club::Validity::Valid) return fail("expired");
            if (tag.bind(1, rawTag).selectInto(row) != 0 || row[0].toString() != club::kTagFree) return fail("tag");
            if (club::countedKind(card.kind) && (!visits.bind(1, rawCard).run() || db.changes() != 1)) return fail("visits");
            const QString id = bench::claimIdRaw(db);
            if (id.isEmpty()) return fail("id");
            if (now.selectInto(time) != 0) return fail("server time");
            if (!insert.bind(1, id).bind(2, rawCard).bind(3, rawTag).bind(4, time[0].toString()).bind(5, op).run())
                return fail("insert");
            if (!take.bind(1, club::kTagInUse).bind(2, rawTag).bind(3, club::kTagFree).run() || db.changes() != 1)
                return fail("take tag");
            if (!db.commit()) return fail("commit");
            return QString();
        };
        if (!pair.run(layerSide, rawSide)) break;
        bool left = exits.beginImmediate();
        for (const auto& [card, tag] : {std::pair(layerCard, layerTag), std::pair(rawCard, rawTag)})
            left = left && leave.bind(1, card).run() && exits.changes() == 1
                && release.bind(1, club::kTagFree).bind(2, tag).run();
        if (!left || !exits.commit()) {
            state.SkipWithError(("exit failed: " + exits.error()).toStdString().c_str());
            break;
        }
    }
    pair.report();
}

// The exits on a connection of their own: each side then finds the file
// changed by another, as a desk does after another desk's exit, whichever
// side goes first.
void BM_CheckIn(benchmark::State& state)
{
    Desk* d = desk(state);
    if (!d) return;
    bench::RawDb exits(d->file);
    checkInsAgainstRaw(state, *d->raw, exits, cardCount());
}

// ---- a check-in committed, without the disk's and the hash's share ------------
// range(0) cards (scaled), a closed visit each, under a password hash of the
// least cost and synchronous=OFF on both sides: what is left is the work of
// the statements, which must not grow apart with the cards.

struct CpuDesk {
    int cards = 0;
    QString file, error;
    std::unique_ptr<bench::RawDb> raw;
    explicit CpuDesk(int n) : cards(n)
    {
        file = bench::deliveredCopyFile(&error);
        if (file.isEmpty()) return;
        raw = std::make_unique<bench::RawDb>(file);
        bench::RawDb& db = *raw;
        char hash[crypto_pwhash_STRBYTES];
        if (sodium_init() < 0
            || crypto_pwhash_str(hash, "123", 3, crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN) != 0) {
            error = QStringLiteral("no password hash");
            return;
        }
        if (!(db.ok() && db.exec("BEGIN", &error) && addCardsAndVisits(db, cards, cards, QString::fromLatin1(hash), &error)
              && db.exec("COMMIT", &error) && db.exec("PRAGMA synchronous=OFF", &error))
            && error.isEmpty())
            error = db.error();
    }
};

// The fixture of range(0) cards (built on first use and kept), the shared
// transaction connected to it.
CpuDesk* cpuDesk(benchmark::State& state)
{
    static std::map<int, std::unique_ptr<CpuDesk>> built;
    const int cards = bench::scaled(int(state.range(0)));
    std::unique_ptr<CpuDesk>& d = built[cards];
    if (!d) d = std::make_unique<CpuDesk>(cards);
    if (d->error.isEmpty() && rt::sqlca().databaseFile() != d->file && bench::connectShared(d->file, &d->error)) {
        char* message = nullptr;
        if (sqlite3_exec(rt::sqlca().handle(), "PRAGMA synchronous=OFF", nullptr, nullptr, &message) != SQLITE_OK)
            d->error = QString::fromUtf8(message);
        sqlite3_free(message);
    }
    if (!d->error.isEmpty()) {
        state.SkipWithError(d->error.toStdString().c_str());
        return nullptr;
    }
    state.SetLabel(std::to_string(cards) + " cards");
    return d.get();
}

// Each side after another desk's exit, as BM_CheckIn: the pages each
// connection keeps are stale and read again.
void BM_CheckInCpu(benchmark::State& state)
{
    CpuDesk* d = cpuDesk(state);
    if (!d) return;
    bench::RawDb exits(d->file);
    checkInsAgainstRaw(state, *d->raw, exits, d->cards);
}

// One desk alone: the raw statements and the exits step on the layer's own
// connection, whose pages then stay current, so that nothing but the
// layer's own work tells the sides apart.
void BM_CheckInCpuOneDesk(benchmark::State& state)
{
    CpuDesk* d = cpuDesk(state);
    if (!d) return;
    bench::RawDb shared(rt::sqlca().handle());
    checkInsAgainstRaw(state, shared, shared, d->cards);
}

// ---- a check-out committed (the entry before it is not timed) -----------------
// The visits kept decide nothing: the open visit is found by its card, the
// tag freed unless another open visit holds it, both through their indexes.

void BM_CheckOut(benchmark::State& state)
{
    Desk* d = desk(state);
    if (!d) return;
    bench::RawDb& db = *d->raw;
    bench::RawStatement& open = db.prepared("SELECT id, 手牌号 FROM entry_log WHERE 会员卡号 = ? AND 出场时间 IS NULL "
                                            "ORDER BY 入场时间 DESC LIMIT 1");
    bench::RawStatement& now = db.prepared("SELECT strftime('%Y-%m-%d %H:%M:%S','now','localtime')");
    bench::RawStatement& close = db.prepared("UPDATE entry_log SET 出场时间 = ? WHERE id = ? AND 出场时间 IS NULL");
    bench::RawStatement& release = db.prepared("UPDATE hand_tag SET status = ? WHERE id = ? AND NOT EXISTS (SELECT 1 "
                                               "FROM entry_log WHERE 手牌号 = hand_tag.id AND 出场时间 IS NULL)");
    // The entries the exits end, written as a check-in writes them, on a
    // connection of its own: each side then finds the file changed by
    // another, as a desk does after the entry.
    bench::RawDb entries(d->file);
    bench::RawStatement& enter =
        entries.prepared("INSERT INTO entry_log (id, 会员卡号, 手牌号, 入场时间, operator_name) VALUES "
                         "(?, ?, ?, '2026-12-17 09:00:00', 'sys')");
    bench::RawStatement& take = entries.prepared("UPDATE hand_tag SET status = ? WHERE id = ?");
    std::vector<QVariant> visit, time;
    static int visits = 0; // ids of their own at every run

    bench::Interleaved pair(state);
    int i = 0;
    for (auto _ : state) {
        const QString layerCard = cardNo(i % cardCount()), layerTag = tagNo(i % kTags);
        ++i;
        const QString rawCard = cardNo(i % cardCount()), rawTag = tagNo(i % kTags);
        ++i;
        bool entered = entries.beginImmediate();
        for (const auto& [card, tag] : {std::pair(layerCard, layerTag), std::pair(rawCard, rawTag)})
            entered = entered
                && enter.bind(1, QStringLiteral("O%1").arg(++visits, 9, 10, QLatin1Char('0')))
                       .bind(2, card)
                       .bind(3, tag)
                       .run()
                && take.bind(1, club::kTagInUse).bind(2, tag).run();
        if (!entered || !entries.commit()) {
            state.SkipWithError(("entry failed: " + entries.error()).toStdString().c_str());
            break;
        }
        const auto layerSide = [&]() -> QString {
            const club::CheckOutResult r = club::checkOut(layerCard);
            return r.outcome == club::CheckOut::Left ? QString() : QStringLiteral("not left: ") + r.error;
        };
        const auto rawSide = [&]() -> QString {
            const auto fail = [&](const char* what) {
                const QString why = QString::fromLatin1(what) + QStringLiteral(": ") + db.error();
                db.rollback();
                return why;
            };
            if (!db.beginImmediate()) return fail("begin");
            if (open.bind(1, rawCard).selectInto(visit) != 0) return fail("open visit");
            if (now.selectInto(time) != 0) return fail("server time");
            if (!close.bind(1, time[0].toString()).bind(2, visit[0].toString()).run() || db.changes() != 1)
                return fail("close");
            if (!release.bind(1, club::kTagFree).bind(2, visit[1].toString()).run()) return fail("free tag");
            if (!db.commit()) return fail("commit");
            return QString();
        };
        if (!pair.run(layerSide, rawSide)) break;
    }
    pair.report();
}

// ---- the settlement of a 10-line consumption ---------------------------------

std::vector<club::ConsumptionLine> tenLines(int i)
{
    std::vector<club::ConsumptionLine> lines;
    for (int n = 0; n < 10; ++n)
        lines.push_back(
            {goodsCode((i * 10 + n) % kGoods), QStringLiteral("商品"), rt::Money::fromFen(350), 2, club::Discount{}});
    return lines;
}

// A cash settlement, layer and raw in turn. The raw side runs the
// settlement's statements as club::settleConsumption runs them: the card
// read that decides the road; then in one unit the card again, each goods'
// stock and per-item points, the points settings, the ids' claim, the
// header, the lines, the paid consumption, the points and the stock, each
// sum checked in its range as the layer checks it, and the commit.
void BM_Settle10(benchmark::State& state)
{
    Desk* d = desk(state);
    if (!d) return;
    bench::RawDb& db = *d->raw;
    bench::RawStatement& goods = db.prepared("SELECT ifnull(单品积分, 0), 商品数量 FROM goods WHERE 商品编号 = ?");
    bench::RawStatement& points = db.prepared("SELECT switch, amount, basis FROM points_setting WHERE part = ?");
    bench::RawStatement& header =
        db.prepared("INSERT INTO sale_header (id, bianhao, name, riqi, io, jine, zk, zk_jine, bj, booked_at) "
                    "VALUES (?, ?, ?, ?, 't', ?, ?, ?, ?, ?)");
    bench::RawStatement& line =
        db.prepared("INSERT INTO sale_line (id, id_2, b_3, io, bianhao, name, jia, shu, zk, zk_jine, jine, charged, "
                    "cashier, booked_at) VALUES (?, ?, ?, 't', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    bench::RawStatement& stock = db.prepared("UPDATE goods SET 商品数量 = 商品数量 - ? WHERE 商品编号 = ?");
    const QString day = kToday.toString(QStringLiteral("yyyy-MM-dd"));
    const rt::Money received = rt::Money::fromYuan(100);

    bench::Interleaved pair(state);
    int i = 0;
    for (auto _ : state) {
        const int layerN = i++, rawN = i++;
        const auto layerSide = [&]() -> QString {
            club::SettleRequest q;
            q.cardNo = cardNo(layerN % cardCount());
            q.day = kToday;
            q.lines = tenLines(layerN);
            q.mode = club::PayMode::Cash;
            q.received = received;
            q.operatorName = rt::app().current_operator_name;
            const club::SettleResult r = club::settleConsumption(q);
            return r.outcome == club::Settle::Settled ? QString() : QStringLiteral("not settled: ") + r.error;
        };
        const auto rawSide = [&]() -> QString {
            const auto fail = [&](const char* what) {
                const QString why = QString::fromLatin1(what) + QStringLiteral(": ") + db.error();
                db.rollback();
                return why;
            };
            const QString no = cardNo(rawN % cardCount());
            const std::vector<club::ConsumptionLine> lines = tenLines(rawN);
            // The request's own checks, then the card read that decides the road.
            for (const club::ConsumptionLine& l : lines)
                if (l.counts() && (l.quantity < 0 || l.price.isNegative())) return QStringLiteral("negative line");
            const std::optional<rt::Money> total = club::checkedTotalOf(lines);
            if (!total || *total <= rt::Money()) return QStringLiteral("nothing to pay");
            RawCard c;
            if (!db.begin() || readCard(db, no, c) != 0) return fail("card");
            db.rollback();
            const QString kind = c.card.payKind;

            // The payment checked under the write lock.
            if (!db.beginImmediate()) return fail("begin");
            if (readCard(db, no, c) != 0 || !club::stateInUse(c.state) || c.card.payKind != kind) return fail("card");
            const club::PaymentFigures figures =
                club::paymentFigures(club::totalOf(lines), c.card.levelDiscount, club::PayMode::Cash);
            const rt::Money due = figures.due;
            if (received < due) return fail("short payment");
            struct Goods {
                qint64 stockLeft;
                rt::Money perItem;
            };
            std::map<QString, Goods> stored;
            std::optional<rt::Money> itemPoints = rt::Money();
            for (const club::ConsumptionLine& l : lines) {
                if (!l.counts() || l.quantity == 0) continue;
                auto it = stored.find(l.goodsCode);
                if (it == stored.end()) {
                    goods.bind(1, l.goodsCode);
                    if (goods.step() != SQLITE_ROW) return fail("goods");
                    const Goods g{goods.i64(1), rt::Money::fromFen(goods.i64(0))};
                    if (goods.step() != SQLITE_DONE) return fail("goods");
                    goods.reset();
                    it = stored.emplace(l.goodsCode, g).first;
                }
                const std::optional<qint64> after = club::stockAfter(it->second.stockLeft, -l.quantity);
                if (!after) return fail("stock out of range");
                it->second.stockLeft = *after;
                const std::optional<rt::Money> linePoints = club::lineAmount(it->second.perItem, l.quantity);
                itemPoints = itemPoints && linePoints ? club::plus(*itemPoints, *linePoints) : std::nullopt;
            }
            const club::PointsSettings rules = bench::readPointsRaw(points);
            std::optional<rt::Money> earned = club::pointsFor(rules, due);
            if (club::earnsPoints(rules, due)) earned = itemPoints ? club::plus(*earned, *itemPoints) : std::nullopt;
            if (!earned) return fail("out of range");
            const club::CardCharge charge{rt::Money(), *earned > rt::Money() ? -*earned : rt::Money(), due,
                                          c.card.countsUses ? 1 : 0};
            if (bench::chargeCardRaw(db, no, charge) != club::Charge::Charged) return fail("charge");
            for (const club::ConsumptionLine& l : lines)
                if (l.counts() && l.quantity != 0 && !stock.bind(1, l.quantity).bind(2, l.goodsCode).run())
                    return fail("stock");

            // The settlement written.
            const QStringList ids = bench::claimIdsRaw(db, 1 + int(lines.size()));
            if (ids.size() != 1 + int(lines.size())) return fail("ids");
            const QString id = ids.first();
            const QString bookedAt = QDateTime(kToday, QTime::currentTime()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (!header.bind(1, id)
                     .bind(2, no)
                     .bind(3, c.card.memberName)
                     .bind(4, day)
                     .bind(5, due.fen())
                     .bind(6, figures.levelDiscount.wholePercent())
                     .bind(7, figures.discount.fen())
                     .bind(8, QString())
                     .bind(9, bookedAt)
                     .run())
                return fail("header");
            const QString cashier = rt::app().current_operator_name;
            std::vector<rt::Money> amounts;
            for (const club::ConsumptionLine& l : lines) amounts.push_back(l.amount());
            const std::vector<rt::Money> charged = club::apportion(due, amounts);
            int next = 1;
            for (const club::ConsumptionLine& l : lines) {
                const QString percent = l.discount ? l.discount->toPercentText() : QString();
                const rt::Money lineCharged = charged.at(size_t(next - 1));
                if (!line.bind(1, ids.at(next++))
                         .bind(2, id)
                         .bind(3, day)
                         .bind(4, l.goodsCode)
                         .bind(5, l.name)
                         .bind(6, l.price.fen())
                         .bind(7, l.quantity)
                         .bind(8, percent)
                         .bind(9, l.discountedPrice().fen())
                         .bind(10, l.amount().fen())
                         .bind(11, lineCharged.fen())
                         .bind(12, cashier)
                         .bind(13, bookedAt)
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

// The CPU-only check-in at 10,000, 100,000 and 1,000,000 cards.
void atCardCounts(benchmark::internal::Benchmark* b)
{
    b->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond)->UseManualTime()->Apply(bench::againstRaw);
}

} // namespace

BENCHMARK(BM_CardSwipe)->Unit(benchmark::kMicrosecond)->UseManualTime()->Apply(bench::againstRaw);
BENCHMARK(BM_CheckIn)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(bench::againstRaw);
BENCHMARK(BM_CheckInCpu)->Apply(atCardCounts);
BENCHMARK(BM_CheckInCpuOneDesk)->Apply(atCardCounts);
BENCHMARK(BM_CheckOut)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(bench::againstRaw);
BENCHMARK(BM_Settle10)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(bench::againstRaw);
