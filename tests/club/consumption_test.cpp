// The consumption check-out without its windows: the card look-up, the line
// and payment arithmetic, the settlement as one unit.
#include "consumption_fixture.h"

#include "club/amounts.h"
#include "club/consumption.h"
#include "club/consumption_refusals.h"
#include "runtime/core/schema.h"
#include "runtime/core/transaction.h"
#include "support/child.h"

#include <QScopeGuard>
#include <algorithm>
#include <map>
#include <random>
#include <gtest/gtest.h>
#include <sqlite3.h>

using club::CardLookup;
using club::ConsumptionLine;
using club::PayMode;
using club::Settle;
using rt::Money;

namespace {

using Consumption = club_testing::ConsumptionTest;

TEST_F(Consumption, LineAndPaymentArithmeticInExactFen)
{
    struct LineCase {
        qint64 price, quantity;
        std::optional<club::Discount> discount;
        qint64 unit, amount;
    } lineCases[] = {
        {1550, 2, club::Discount{8000}, 1240, 2480},
        {1550, 2, club::Discount{10000}, 1550, 3100},
        // A rate the club does not give is the full price.
        {1550, 2, std::nullopt, 1550, 3100},
        {1550, 2, club::Discount{15000}, 1550, 3100},
        {1550, 2, club::Discount{0}, 1550, 3100},
        {333, 3, club::Discount{3333}, 111, 333}, // 3.33 × 33.33% = 1.1099 → 1.11; × 3 = 3.3297 → 3.33
        {1, 1, club::Discount{5000}, 1, 1},       // half a fen rounds away from zero
    };
    for (const LineCase& c : lineCases) {
        const club::ConsumptionLine l{QStringLiteral("A"), QStringLiteral("n"), Money::fromFen(c.price), c.quantity,
                                      c.discount};
        EXPECT_EQ(l.discountedPrice().fen(), c.unit) << c.price << " " << c.quantity;
        EXPECT_EQ(l.amount().fen(), c.amount) << c.price << " " << c.quantity;
    }
    EXPECT_EQ(club::totalOf(lines()), Money::fromFen(3479)); // the empty line counts nothing

    for (qint64 bad : {0LL, -500LL, 12000LL}) EXPECT_EQ(club::checkedDiscount(club::Discount{bad}), club::Discount{});
    for (qint64 good : {10000LL, 50LL}) EXPECT_EQ(club::checkedDiscount(club::Discount{good}), club::Discount{good});
    EXPECT_EQ(club::checkedDiscount(std::nullopt), std::nullopt);
    EXPECT_EQ(club::parseTypedDiscount(QStringLiteral("85.5")), club::Discount{8550});
    EXPECT_EQ(club::Discount{8550}.toPercentText(), "85.5");
    EXPECT_EQ(club::Discount{50}.toPercentText(), "0.5");

    struct PayCase {
        qint64 total;
        std::optional<qint64> level;
        club::PayMode mode;
        qint64 due, discount, zk;
    } payCases[] = {
        {20000, 85, club::PayMode::Card, 17000, 3000, 85},
        {20000, 0, club::PayMode::Card, 20000, 0, 100},
        {20000, std::nullopt, club::PayMode::Card, 20000, 0, 100},
        {20000, 85, club::PayMode::Cash, 20000, 0, 100},
        {3479, 85, club::PayMode::Card, 2957, 522, 85}, // 29.5715
    };
    for (const PayCase& c : payCases) {
        const std::optional<club::Discount> level =
            c.level ? std::optional(club::Discount::fromWholePercent(*c.level)) : std::nullopt;
        const club::PaymentFigures f = club::paymentFigures(Money::fromFen(c.total), level, c.mode);
        EXPECT_EQ(f.due.fen(), c.due) << c.total;
        EXPECT_EQ(f.discount.fen(), c.discount) << c.total;
        EXPECT_EQ(f.levelDiscount.wholePercent(), c.zk) << c.total;
    }
}

// A line or a total beyond the amount range, or a stock it would push out
// of its range, is refused and nothing is written: never charged as 0.
TEST_F(Consumption, ASettlementBeyondTheRangesWritesNothing)
{
    addPayCard(QStringLiteral("00000001"), QStringLiteral("储值次卡"), 90'000'000'000'000'000);
    struct Case {
        const char* what;
        qint64 priceFen, quantity;
    } cases[] = {
        {"10^15 × 100.00", 10000, 1'000'000'000'000'000},
        {"the largest price twice", 99'999'999'999'999'999, 2},
        {"a stock pushed below its range", 1, 2'147'483'647},
    };
    exec(QStringLiteral("UPDATE goods SET 商品数量 = -2 WHERE 商品编号 = 'A'"));
    for (const Case& c : cases) {
        club::SettleRequest q = request(QStringLiteral("00000001"), club::PayMode::Card, QStringLiteral("123"));
        q.lines[0].price = Money::fromFen(c.priceFen);
        q.lines[0].quantity = c.quantity;
        EXPECT_EQ(club::settleConsumption(q).outcome, club::Settle::OutOfRange) << c.what;
    }
    club::SettleRequest q = request(QStringLiteral("00000001"), club::PayMode::Card, QStringLiteral("123"));
    q.lines[0].price = q.lines[1].price = Money::fromFen(99'999'999'999'999'999);
    q.lines[0].quantity = q.lines[1].quantity = 1;
    q.lines[0].discount = q.lines[1].discount = club::Discount{};
    EXPECT_EQ(club::settleConsumption(q).outcome, club::Settle::OutOfRange) << "two lines whose sum leaves the range";
    EXPECT_EQ(col("卡余额", QStringLiteral("00000001")), 90'000'000'000'000'000);
    EXPECT_EQ(stock(), "-2,5");
    EXPECT_EQ(rows("sale_header"), 0);
    EXPECT_EQ(rows("sale_line"), 0);
}

// The accumulated consumption is what the card's member paid, by card or
// in cash, as at the counter sale.
TEST_F(Consumption, ThePaidAmountIsAccumulatedOnTheCard)
{
    addPayCard(QStringLiteral("00000001"), QStringLiteral("储值卡"), 10000);
    ASSERT_EQ(
        club::settleConsumption(request(QStringLiteral("00000001"), club::PayMode::Card, QStringLiteral("123"))).outcome,
        club::Settle::Settled);
    EXPECT_EQ(col("累计消费金额", QStringLiteral("00000001")), 2957);
    ASSERT_EQ(
        club::settleConsumption(request(QStringLiteral("00000001"), club::PayMode::Cash, {}, Money::fromFen(5000))).outcome,
        club::Settle::Settled);
    EXPECT_EQ(col("累计消费金额", QStringLiteral("00000001")), 2957 + 3479);
    // A refused payment adds nothing.
    EXPECT_EQ(club::settleConsumption(request(QStringLiteral("00000001"), club::PayMode::Card, QStringLiteral("x"))).outcome,
              club::Settle::WrongPassword);
    EXPECT_EQ(col("累计消费金额", QStringLiteral("00000001")), 2957 + 3479);
}

TEST_F(Consumption, TheLookUpRefusesByStateDateAndUses)
{
    const QDate today(2026, 12, 17);
    struct Case {
        const char* type;
        const char* state; // "" for none
        QDate end;
        qint64 uses;
        club::CardLookup outcome;
    } cases[] = {
        {"储值卡", "启用", {}, 0, club::CardLookup::Found},
        {"储值卡", "停用", {}, 0, club::CardLookup::NotInUse},
        {"储值卡", "挂失", {}, 0, club::CardLookup::NotInUse},
        {"储值卡", "禁用", {}, 0, club::CardLookup::NotInUse},
        {"储值卡", "", {}, 0, club::CardLookup::Found}, // no recorded state: nobody disabled it
        {"折扣月卡", "启用", today, 0, club::CardLookup::Found},
        {"折扣月卡", "启用", today.addDays(-1), 0, club::CardLookup::Expired},
        {"储值卡", "启用", today.addDays(-1), 0, club::CardLookup::Found}, // not a timed kind
        {"折扣次卡", "启用", {}, 0, club::CardLookup::UsedUp},
        {"折扣次卡", "启用", {}, 1, club::CardLookup::Found},
        {"储值次卡", "启用", {}, 0, club::CardLookup::Found}, // a stored-value card is never used up
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString card = QStringLiteral("3000%1").arg(++n, 4, 10, QLatin1Char('0'));
        addCard(card, QString::fromUtf8(c.type), 0, c.end, QString::fromUtf8(c.state));
        exec(QStringLiteral("UPDATE member_card SET 卡有效次数 = ? WHERE 会员卡号 = ?"), {qlonglong(c.uses), card});
        SCOPED_TRACE(std::string(c.type) + " " + c.state + " " + std::to_string(c.uses));
        EXPECT_EQ(club::lookUpCheckoutCard(card, today).outcome, c.outcome);
    }
    EXPECT_EQ(club::lookUpCheckoutCard(QStringLiteral("99999999"), today).outcome, club::CardLookup::NoCard);
    EXPECT_EQ(club::lookUpCheckoutCard(QStringLiteral("3000001"), today).outcome, club::CardLookup::WrongLength);
    EXPECT_FALSE(rt::sqlca().engineInTransaction());
}

TEST_F(Consumption, EachPaymentRoadStoresItsFigures)
{
    struct Case {
        const char* type;
        qint64 balance;
        club::PayMode mode;
        const char* password;
        std::optional<qint64> received;
        club::Settle outcome;
        qint64 zk, zkJine, due, change, balanceAfter, usesAfter;
    } cases[] = {
        {"储值次卡", 10000, club::PayMode::Card, "123", std::nullopt, club::Settle::Settled, 85, 522, 2957, 0, 7043, 4},
        {"储值卡", 2957, club::PayMode::Card, "123", std::nullopt, club::Settle::Settled, 85, 522, 2957, 0, 0, 5},
        {"储值卡", 2956, club::PayMode::Card, "123", std::nullopt, club::Settle::BalanceTooLow, 0, 0, 0, 0, 2956, 5},
        {"储值卡", 10000, club::PayMode::Card, "123 ", std::nullopt, club::Settle::WrongPassword, 0, 0, 0, 0, 10000, 5},
        {"折扣次卡", 10000, club::PayMode::Card, "", 3000, club::Settle::Settled, 85, 522, 2957, 43, 10000, 4},
        {"折扣卡片", 10000, club::PayMode::Card, "", 2957, club::Settle::Settled, 85, 522, 2957, 0, 10000, 5},
        {"折扣次卡", 10000, club::PayMode::Card, "", 2956, club::Settle::ShortPayment, 0, 0, 0, 0, 10000, 5},
        {"储值卡", 10000, club::PayMode::Cash, "", 5000, club::Settle::Settled, 100, 0, 3479, 1521, 10000, 5},
        {"折扣次卡", 10000, club::PayMode::Cash, "", std::nullopt, club::Settle::ShortPayment, 0, 0, 0, 0, 10000, 5},
    };
    exec(QStringLiteral("INSERT INTO card_type (type_name, pay_kind) VALUES ('折扣卡片', '折扣卡')"));
    int n = 0;
    for (const Case& c : cases) {
        const QString card = QStringLiteral("4000%1").arg(++n, 4, 10, QLatin1Char('0'));
        addPayCard(card, QString::fromUtf8(c.type), c.balance);
        exec(QStringLiteral("UPDATE goods SET 商品数量 = CASE 商品编号 WHEN 'A' THEN 10 ELSE 5 END"));
        SCOPED_TRACE(std::to_string(n) + " " + c.type);
        const std::optional<Money> received = c.received ? std::optional(Money::fromFen(*c.received)) : std::nullopt;
        const club::SettleResult r = club::settleConsumption(request(card, c.mode, QString::fromUtf8(c.password), received));
        ASSERT_EQ(r.outcome, c.outcome) << r.error.toStdString();
        const QString id = r.consumptionId;
        EXPECT_EQ(col("卡余额", card), c.balanceAfter);
        EXPECT_EQ(col("卡有效次数", card), c.usesAfter);
        EXPECT_FALSE(rt::sqlca().engineInTransaction());
        if (c.outcome != club::Settle::Settled) {
            EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM sale_header WHERE bianhao = ?"), {card}), "0");
            EXPECT_EQ(stock(), "10,5");
            continue;
        }
        EXPECT_EQ(r.change.fen(), c.change);
        // The header's id, then its lines' in their order, claimed in the settlement.
        EXPECT_EQ(id.size(), 14);
        EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM sale_line WHERE id_2 = ? AND id > ?"), {id, id}), "2");
        EXPECT_EQ(one(QStringLiteral("SELECT bianhao || '|' || name || '|' || riqi || '|' || io || '|' || jine || '|' || zk "
                                     "|| '|' || zk_jine || '|' || bj FROM sale_header WHERE id = ?"),
                      {id}),
                  QStringLiteral("%1|张三|2026-12-17|t|%2|%3|%4|备注").arg(card).arg(c.due).arg(c.zk).arg(c.zkJine));
        EXPECT_EQ(one(QStringLiteral("SELECT group_concat(x, ';') FROM (SELECT bianhao || ',' || name || ',' || jia || ',' "
                                     "|| shu || ',' || zk || ',' || zk_jine || ',' || jine AS x FROM sale_line "
                                     "WHERE id_2 = ? ORDER BY bianhao)"),
                      {id}),
                  "A,毛巾,1550,2,80,1240,2480;B,矿泉水,333,3,100,333,999");
        // The result carries the lines' amounts as booked, and every line the request's cashier.
        ASSERT_EQ(r.booked.size(), 2u);
        EXPECT_EQ(r.booked[0].jine.fen(), 2480);
        EXPECT_EQ(r.booked[0].zkJine.fen(), 1240);
        EXPECT_EQ(r.booked[1].jine.fen(), 999);
        EXPECT_EQ(one(QStringLiteral("SELECT group_concat(DISTINCT cashier) FROM sale_line WHERE id_2 = ?"), {id}), "clerk");
        EXPECT_EQ(stock(), "8,2");
    }
}

// A consumption is placed by the moment the clock reads as it is paid; a
// request that names its day books that day alone, with no time of the
// clock (just after midnight here, the next day's).
TEST_F(Consumption, ARequestThatNamesItsDayIsBookedByThatDayAlone)
{
    const QDateTime clock(QDate(2026, 12, 18), QTime(0, 5, 7));
    rt::serverClock() = [clock] { return clock; };
    const auto resetClock = qScopeGuard([] { rt::serverClock() = nullptr; });
    const struct {
        QDate day;
        const char* booked;
        QDate bookedOn;
    } cases[] = {
        {QDate(2026, 12, 17), "2026-12-17", QDate(2026, 12, 17)},
        {QDate(2024, 2, 29), "2024-02-29", QDate(2024, 2, 29)},
        {QDate(), "2026-12-18 00:05:07", QDate(2026, 12, 18)},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString card = QStringLiteral("4100%1").arg(++n, 4, 10, QLatin1Char('0'));
        SCOPED_TRACE(c.booked);
        addPayCard(card, QStringLiteral("储值卡"), 10000);
        club::SettleRequest q = request(card, PayMode::Cash, {}, Money::fromFen(5000));
        q.day = c.day;
        const club::SettleResult r = club::settleConsumption(q);
        ASSERT_EQ(r.outcome, Settle::Settled) << r.error.toStdString();
        EXPECT_EQ(r.day, c.bookedOn);
        EXPECT_EQ(r.paidAt, c.day.isValid() ? QDateTime() : clock);
        // The header and each of its lines, their day and their place.
        EXPECT_EQ(one(QStringLiteral("SELECT group_concat(x, ';') FROM (SELECT riqi || '|' || booked_at AS x FROM "
                                     "sale_header WHERE id = ? UNION ALL SELECT b_3 || '|' || booked_at FROM sale_line "
                                     "WHERE id_2 = ?)"),
                      {r.consumptionId, r.consumptionId}),
                  QStringLiteral("%1|%2;%1|%2;%1|%2").arg(c.bookedOn.toString(Qt::ISODate), QString::fromLatin1(c.booked)));
    }
}

// A stored-value payment needs the card's password: a card without one
// pays nothing from its balance, whatever is typed; cash still pays.
TEST_F(Consumption, AStoredValueCardWithoutAPasswordPaysNothingFromItsBalance)
{
    const QString card = QStringLiteral("40000099");
    addPayCard(card, QStringLiteral("储值卡"), 10000);
    exec(QStringLiteral("UPDATE member_card SET card_password = NULL WHERE 会员卡号 = ?"), {card});
    for (const char* typed : {"", "123"}) {
        EXPECT_EQ(club::settleConsumption(request(card, club::PayMode::Card, QString::fromUtf8(typed))).outcome,
                  club::Settle::NoPassword)
            << typed;
        EXPECT_EQ(col("卡余额", card), 10000);
        EXPECT_EQ(rows("sale_header"), 0);
    }
    EXPECT_EQ(club::settleConsumption(request(card, club::PayMode::Cash, {}, Money::fromFen(3479))).outcome,
              club::Settle::Settled);
}

TEST_F(Consumption, PointsFollowTheStoredRules)
{
    pointsOn();
    addPayCard(QStringLiteral("50000001"), QStringLiteral("储值卡"), 10000);
    const club::SettleResult r =
        club::settleConsumption(request(QStringLiteral("50000001"), club::PayMode::Card, QStringLiteral("123")));
    ASSERT_EQ(r.outcome, club::Settle::Settled);
    EXPECT_EQ(r.points.toString(), "3.00"); // 29.57 at 10.00 a point: whole points
    EXPECT_EQ(col("卡积分", QStringLiteral("50000001")), 300);

    // An amount per point of 0 awards none and the payment still completes.
    exec(QStringLiteral("UPDATE points_setting SET amount = 0 WHERE part = 'pair_2'"));
    const club::SettleResult r2 =
        club::settleConsumption(request(QStringLiteral("50000001"), club::PayMode::Cash, {}, Money::fromFen(5000)));
    ASSERT_EQ(r2.outcome, club::Settle::Settled);
    EXPECT_EQ(col("卡积分", QStringLiteral("50000001")), 300);
}

// Each unit of a goods line adds its goods' per-item points once the
// amount earns points at all, to the hundredth: only the amount's points
// are made whole. Cash pays the lines' 34.79: 3 points at 10.00 a point.
TEST_F(Consumption, PerItemPointsComeOnTopOnceTheAmountEarns)
{
    const struct Case {
        const char* what;
        std::optional<qint64> a, b; // per-item points of A (2 units) and B (3)
        const char* setting;        // changed from the rules of pointsOn
        Settle outcome;
        qint64 points;
    } cases[] = {
        {"A's only", 200, std::nullopt, nullptr, Settle::Settled, 700},
        {"hundredths are kept", 125, 33, nullptr, Settle::Settled, 649}, // 3 + 2 × 1.25 + 3 × 0.33
        {"below the minimum", 200, 100, "UPDATE points_setting SET amount = 3480 WHERE part = 'pair_1'", Settle::Settled, 0},
        {"no amount per point", 200, std::nullopt, "UPDATE points_setting SET amount = 0 WHERE part = 'pair_2'",
         Settle::Settled, 400},
        {"basis 储值", 200, 100, "UPDATE points_setting SET basis = '储值' WHERE part = 'basis'", Settle::Settled, 0},
        {"too many to keep", club::kMaxFen, std::nullopt, nullptr, Settle::OutOfRange, 0},
        {"too many, none earned", club::kMaxFen, std::nullopt,
         "UPDATE points_setting SET basis = '储值' WHERE part = 'basis'", Settle::Settled, 0},
    };
    const auto bind = [](std::optional<qint64> v) { return v ? rt::Bind(qlonglong(*v)) : rt::Bind(); };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pointsOn();
        if (c.setting) exec(QString::fromUtf8(c.setting));
        for (const auto& [code, points] : {std::pair{"A", c.a}, std::pair{"B", c.b}})
            exec(QStringLiteral("UPDATE goods SET 单品积分 = ? WHERE 商品编号 = ?"), {bind(points), code});
        const QString card = QStringLiteral("5100000%1").arg(++n);
        addPayCard(card, QStringLiteral("储值卡"), 0);
        const club::SettleResult r = club::settleConsumption(request(card, PayMode::Cash, {}, Money::fromFen(5000)));
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(col("卡积分", card), c.points);
    }
}

TEST_F(Consumption, AFailureAtAnyWriteLeavesNothing)
{
    pointsOn();
    const char* const writes[][3] = {
        {"INSERT", "sale_header", nullptr},
        {"INSERT", "sale_line", nullptr},
        {"UPDATE", "member_card", "NEW.卡余额 <> OLD.卡余额"},
        {"UPDATE", "member_card", "NEW.卡积分 <> OLD.卡积分"},
        {"UPDATE", "member_card", "NEW.累计消费金额 <> OLD.累计消费金额"},
        {"UPDATE", "member_card", "NEW.卡有效次数 <> OLD.卡有效次数"},
        {"UPDATE", "goods", "NEW.商品编号 = 'B'"}, // the second line's stock
    };
    addPayCard(QStringLiteral("60000001"), QStringLiteral("储值次卡"), 10000);
    for (const auto& w : writes) {
        SCOPED_TRACE(std::string(w[1]) + " " + (w[2] ? w[2] : ""));
        refuse(w[0], w[1], w[2]);
        const club::SettleResult r =
            club::settleConsumption(request(QStringLiteral("60000001"), club::PayMode::Card, QStringLiteral("123")));
        EXPECT_EQ(r.outcome, club::Settle::Failed);
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_FALSE(rt::sqlca().engineInTransaction());
        EXPECT_EQ(rows("sale_header"), 0);
        EXPECT_EQ(rows("sale_line"), 0);
        EXPECT_EQ(col("卡余额", QStringLiteral("60000001")), 10000);
        EXPECT_EQ(col("卡积分", QStringLiteral("60000001")), 0);
        EXPECT_EQ(col("卡有效次数", QStringLiteral("60000001")), 5);
        EXPECT_EQ(stock(), "10,5");
        allowAll();
    }
    // With the writes allowed again the same consumption is paid once, and
    // a second payment of it (naming the first) is refused.
    club::SettleRequest q = request(QStringLiteral("60000001"), club::PayMode::Card, QStringLiteral("123"));
    const club::SettleResult first = club::settleConsumption(q);
    ASSERT_EQ(first.outcome, club::Settle::Settled);
    q.settledId = first.consumptionId;
    const club::SettleResult second = club::settleConsumption(q);
    EXPECT_EQ(second.outcome, club::Settle::AlreadyPaid);
    EXPECT_EQ(second.consumptionId, first.consumptionId);
    EXPECT_EQ(col("卡余额", QStringLiteral("60000001")), 7043);
    EXPECT_EQ(col("卡有效次数", QStringLiteral("60000001")), 4);
    EXPECT_EQ(rows("sale_line"), 2);
    EXPECT_EQ(stock(), "8,2");
}

// A line whose goods code was typed but never looked up is billed from its
// goods as stored: name, price and the goods' rate, the quantity as typed,
// its stock lowered and its points earned. A code no goods has refuses the
// whole check-out, naming the line; nothing is written.
TEST_F(Consumption, ALineTypedButNeverLookedUpIsBilledFromItsGoodsOrRefusesTheCheckOut)
{
    pointsOn();
    exec(QStringLiteral("INSERT INTO goods (id, 商品编号, 商品名称, 商品数量, 预售价, 折扣, 单品积分) VALUES "
                        "('g9', 'X', '手套', 10, 999, 5000, 100)"));
    addPayCard(QStringLiteral("52000001"), QStringLiteral("储值卡"), 0);
    // As the window holds it: the code, the quantity, nothing looked up.
    const club::ConsumptionLine typed{QStringLiteral("X"), QString(), Money(), 2, club::Discount{}};

    struct Case {
        qint64 storedRate;
        const char* booked; // the X line as stored
        qint64 due;
    } cases[] = {
        {5000, "X,手套,999,2,50,500,999", 3479 + 999},
        {0, "X,手套,999,2,100,999,1998", 3479 + 1998},     // a goods rate the club does not give: the full price
        {15000, "X,手套,999,2,100,999,1998", 3479 + 1998}, // nor more than it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedRate);
        exec(QStringLiteral("UPDATE goods SET 折扣 = ?, 商品数量 = 10 WHERE 商品编号 = 'X'"), {qlonglong(c.storedRate)});
        club::SettleRequest q = request(QStringLiteral("52000001"), PayMode::Cash, {}, Money::fromFen(10000));
        q.lines.insert(q.lines.begin() + 1, typed);

        const club::PricedLines priced = club::priceLines(q.lines);
        ASSERT_EQ(priced.outcome, club::Pricing::Priced);
        EXPECT_EQ(club::totalOf(priced.lines).fen(), c.due);

        const club::SettleResult r = club::settleConsumption(q);
        ASSERT_EQ(r.outcome, Settle::Settled) << r.error.toStdString();
        EXPECT_EQ(r.figures.due.fen(), c.due);
        EXPECT_EQ(one(QStringLiteral("SELECT bianhao || ',' || name || ',' || jia || ',' || shu || ',' || zk || ',' || "
                                     "zk_jine || ',' || jine FROM sale_line WHERE id_2 = ? AND bianhao = 'X'"),
                      {r.consumptionId}),
                  c.booked);
        EXPECT_EQ(one(QStringLiteral("SELECT 商品数量 FROM goods WHERE 商品编号 = 'X'")), "8");
        ASSERT_EQ(r.booked.size(), 3u);
    }
    // 44.78 earns 4 points, and X's two units one each.
    EXPECT_EQ(col("卡积分", QStringLiteral("52000001")), 400 + 2 * 100 + 2 * (500 + 2 * 100));

    const QString before = stock();
    const int headers = rows("sale_header");
    club::SettleRequest q = request(QStringLiteral("52000001"), PayMode::Cash, {}, Money::fromFen(10000));
    q.lines.insert(q.lines.begin() + 1, {QStringLiteral("NOPE"), QString(), Money(), 1, club::Discount{}});
    const club::SettleResult r = club::settleConsumption(q);
    EXPECT_EQ(r.outcome, Settle::UnknownGoods);
    EXPECT_EQ(r.line, 2);
    EXPECT_EQ(r.goodsCode, "NOPE");
    EXPECT_TRUE(club::refusalText(r).contains(QStringLiteral("第 2 行")));
    EXPECT_TRUE(club::refusalText(r).contains(QStringLiteral("NOPE")));
    EXPECT_EQ(club::priceLines(q.lines).line, 2);
    EXPECT_EQ(stock(), before);
    EXPECT_EQ(rows("sale_header"), headers);
    EXPECT_FALSE(rt::sqlca().engineInTransaction());
}

// A line with goods left at quantity 0 would give them away: the settlement
// refuses it, naming the line, and writes nothing; the empty line kept
// last has no goods and is no such line.
TEST_F(Consumption, ALineWithGoodsButNoQuantityRefusesTheCheckOut)
{
    addPayCard(QStringLiteral("53000001"), QStringLiteral("储值卡"), 10000);
    club::SettleRequest q = request(QStringLiteral("53000001"), PayMode::Card, QStringLiteral("123"));
    EXPECT_EQ(club::lineWithoutQuantity(q.lines), 0);
    q.lines[1].quantity = 0;
    EXPECT_EQ(club::lineWithoutQuantity(q.lines), 2);
    const club::SettleResult r = club::settleConsumption(q);
    EXPECT_EQ(r.outcome, Settle::NoQuantity);
    EXPECT_EQ(r.line, 2);
    EXPECT_EQ(club::refusalText(r), club::noQuantityText(2, QStringLiteral("矿泉水")));
    EXPECT_TRUE(club::refusalText(r).contains(QStringLiteral("第 2 行")));
    EXPECT_EQ(col("卡余额", QStringLiteral("53000001")), 10000);
    EXPECT_EQ(stock(), "10,5");
    EXPECT_EQ(rows("sale_header"), 0);
    EXPECT_EQ(rows("sale_line"), 0);
    EXPECT_FALSE(rt::sqlca().engineInTransaction());
}

// What a window sends is not what is booked: the settlement charges each
// line at the rate the club gives, price × quantity × rate.
TEST_F(Consumption, TheSettlementChargesTheRateTheClubGivesWhateverTheLineSays)
{
    addPayCard(QStringLiteral("53000001"), QStringLiteral("储值卡"), 100000, QStringLiteral("L0"));
    struct Case {
        std::optional<qint64> sent;
        const char* zk;
        qint64 jine;
    } cases[] = {
        {15000, "100", 1000}, {0, "100", 1000}, {-500, "100", 1000}, {std::nullopt, "100", 1000}, {8550, "85.5", 855},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zk);
        club::SettleRequest q = request(QStringLiteral("53000001"), PayMode::Card, QStringLiteral("123"));
        q.lines = {{QStringLiteral("A"), QStringLiteral("毛巾"), Money::fromFen(1000), 1,
                    c.sent ? std::optional(club::Discount{*c.sent}) : std::nullopt}};
        const qint64 balance = col("卡余额", QStringLiteral("53000001"));
        const club::SettleResult r = club::settleConsumption(q);
        ASSERT_EQ(r.outcome, Settle::Settled) << r.error.toStdString();
        EXPECT_EQ(one(QStringLiteral("SELECT zk || ',' || jine FROM sale_line WHERE id_2 = ?"), {r.consumptionId}),
                  QStringLiteral("%1,%2").arg(QString::fromUtf8(c.zk)).arg(c.jine));
        EXPECT_EQ(balance - col("卡余额", QStringLiteral("53000001")), c.jine);
    }
}

// The card is checked again where it is charged: a counted card's last use
// pays once, and a timed card whose end date passed since its look-up (the
// consumption's day the next one, past midnight) pays nothing.
TEST_F(Consumption, TheLastUseAndTheEndDateAreCheckedWhenTheCardIsCharged)
{
    const QDate day(2026, 12, 17);
    const auto cash = [&](const QString& card, const QDate& on) {
        club::SettleRequest q = request(card, PayMode::Card, {}, Money::fromFen(5000));
        q.day = on;
        return club::settleConsumption(q);
    };

    // Two desks looked the card up with its last use left.
    addPayCard(QStringLiteral("54000001"), QStringLiteral("折扣次卡"), 0, QStringLiteral("L85"), 1);
    EXPECT_EQ(club::lookUpCheckoutCard(QStringLiteral("54000001"), day).outcome, CardLookup::Found);
    EXPECT_EQ(club::lookUpCheckoutCard(QStringLiteral("54000001"), day).outcome, CardLookup::Found);
    EXPECT_EQ(cash(QStringLiteral("54000001"), day).outcome, Settle::Settled);
    const club::SettleResult second = cash(QStringLiteral("54000001"), day);
    EXPECT_EQ(second.outcome, Settle::UsedUp);
    EXPECT_EQ(club::refusalText(second), club::refusalText(CardLookup::UsedUp));
    EXPECT_EQ(col("卡有效次数", QStringLiteral("54000001")), 0);
    EXPECT_EQ(rows("sale_header"), 1);

    // A stored-value counted card is never refused for its uses, and a use
    // it has not got is not taken.
    addPayCard(QStringLiteral("54000002"), QStringLiteral("储值次卡"), 10000, QStringLiteral("L85"), 0);
    EXPECT_EQ(club::settleConsumption(request(QStringLiteral("54000002"), PayMode::Card, QStringLiteral("123"))).outcome,
              Settle::Settled);
    EXPECT_EQ(col("卡有效次数", QStringLiteral("54000002")), 0);
    EXPECT_EQ(col("卡余额", QStringLiteral("54000002")), 7043);

    // Ends on the 17th at 23:59: looked up that evening, paid after midnight.
    addCard(QStringLiteral("54000003"), QStringLiteral("折扣月卡"), 0, day);
    EXPECT_EQ(club::lookUpCheckoutCard(QStringLiteral("54000003"), day).outcome, CardLookup::Found);
    const club::SettleResult late = cash(QStringLiteral("54000003"), day.addDays(1));
    EXPECT_EQ(late.outcome, Settle::Expired);
    EXPECT_EQ(club::refusalText(late), club::refusalText(CardLookup::Expired));
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM sale_header WHERE bianhao = '54000003'")), "0");
    EXPECT_EQ(stock(), "6,-1");
    EXPECT_EQ(cash(QStringLiteral("54000003"), day).outcome, Settle::Settled);

    // An end date that became unreadable after the look-up lets nothing pass.
    addCard(QStringLiteral("54000004"), QStringLiteral("折扣月卡"), 0, day.addDays(30));
    EXPECT_EQ(club::lookUpCheckoutCard(QStringLiteral("54000004"), day).outcome, CardLookup::Found);
    storedBefore(QStringLiteral("UPDATE member_card SET 截止日期 = '2026年13月1日' WHERE 会员卡号 = '54000004'"));
    EXPECT_EQ(cash(QStringLiteral("54000004"), day).outcome, Settle::EndDateUnreadable);
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM sale_header WHERE bianhao = '54000004'")), "0");
    EXPECT_FALSE(rt::sqlca().engineInTransaction());
}

// The look-up and the settlement test a card with one rule: what the look-up
// lets through on a day is paid on that day, and what it refuses the
// settlement refuses in the same words, nothing written.
TEST_F(Consumption, TheLookUpAndTheSettlementAgreeOnEveryCard)
{
    const QDate day(2026, 12, 17);
    struct Case {
        const char* type;
        QDate end;
        const char* endText; // stored instead of end when set
        qint64 uses;
        CardLookup outcome;
        qint64 usesAfter;
    } cases[] = {
        {"折扣次卡", {}, nullptr, 1, CardLookup::Found, 0},
        {"折扣次卡", {}, nullptr, 0, CardLookup::UsedUp, 0},
        {"折扣次卡", {}, nullptr, -2, CardLookup::UsedUp, -2},
        {"储值次卡", {}, nullptr, 1, CardLookup::Found, 0},
        {"储值次卡", {}, nullptr, 0, CardLookup::Found, 0},
        {"储值次卡", {}, nullptr, -2, CardLookup::Found, -2},
        {"折扣月卡", day, nullptr, 0, CardLookup::Found, 0},
        {"折扣月卡", day.addDays(-1), nullptr, 3, CardLookup::Expired, 3},
        {"折扣月卡", {}, "2026年13月1日", 3, CardLookup::EndDateUnreadable, 3},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString card = QStringLiteral("5600%1").arg(++n, 4, 10, QLatin1Char('0'));
        SCOPED_TRACE(card.toStdString() + " " + c.type);
        addPayCard(card, QString::fromUtf8(c.type), 10000, QStringLiteral("L85"), c.uses);
        if (c.end.isValid()) exec(QStringLiteral("UPDATE member_card SET 截止日期 = ? WHERE 会员卡号 = ?"), {c.end, card});
        if (c.endText)
            storedBefore(QStringLiteral("UPDATE member_card SET 截止日期 = ? WHERE 会员卡号 = ?"),
                         {QString::fromUtf8(c.endText), card});
        EXPECT_EQ(club::lookUpCheckoutCard(card, day).outcome, c.outcome);
        club::SettleRequest q = request(card, PayMode::Card, QStringLiteral("123"), Money::fromFen(5000));
        q.day = day;
        const club::SettleResult r = club::settleConsumption(q);
        if (c.outcome == CardLookup::Found) {
            EXPECT_EQ(r.outcome, Settle::Settled) << r.error.toStdString();
            EXPECT_EQ(r.day, day);
        } else {
            EXPECT_NE(r.outcome, Settle::Settled);
            EXPECT_EQ(club::refusalText(r), club::refusalText(c.outcome));
            EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM sale_header WHERE bianhao = ?"), {card}), "0");
        }
        EXPECT_EQ(col("卡有效次数", card), c.usesAfter);
    }
}

// Desks in processes of their own settle on the last use of the same cards
// at once: each card pays once and keeps no use below none.
TEST_F(Consumption, DesksAtOnceOnTheLastUseChargeItOnce)
{
    constexpr int kCards = 20, kDesks = 3;
    const auto card = [](int i) { return QStringLiteral("550000%1").arg(i, 2, 10, QLatin1Char('0')); };
    for (int i = 0; i < kCards; ++i) addPayCard(card(i), QStringLiteral("折扣次卡"), 0, QStringLiteral("L85"), 1);
    exec(QStringLiteral("UPDATE goods SET 商品数量 = 1000"));
    rt::sqlca().disconnect(); // no connection of the parent crosses the fork
    std::vector<pid_t> desks;
    for (int d = 0; d < kDesks; ++d)
        desks.push_back(testing_support::startChild([&] {
            if (rt::sqlca().connect() != 0) return 2;
            for (int i = 0; i < kCards; ++i) {
                const Settle o = club::settleConsumption(request(card(i), PayMode::Card, {}, Money::fromFen(5000))).outcome;
                if (o != Settle::Settled && o != Settle::UsedUp) return 1;
            }
            return 0;
        }));
    for (pid_t d : desks) EXPECT_EQ(testing_support::waitChild(d), 0);
    connectDatabase();
    EXPECT_EQ(rows("sale_header"), kCards);
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM member_card WHERE 卡有效次数 <> 0")), "0");
    EXPECT_EQ(one(QStringLiteral("SELECT count(DISTINCT bianhao) FROM sale_header")).toInt(), kCards);
    EXPECT_EQ(stock(), QStringLiteral("%1,%2").arg(1000 - 2 * kCards).arg(1000 - 3 * kCards));
}
} // namespace

namespace {

// Each counting line stores what it was charged: its share of what the
// header took, the shares adding to the header exactly, each within a fen
// of its amount at the level's discount. By hand, at 88 %:
//   31.49 and 6.00 (37.49, 32.99 taken): 27.7112 and 5.28 exactly;
//   three lines of 0.01 (0.03 taken): 0.0088 each, a fen each;
//   five lines of 0.01 (0.04 taken): 0.0088 each, the last goes without;
//   one line: all of it; a line of 0.00 among others: nothing.
TEST_F(Consumption, EachLineStoresItsShareOfWhatTheHeaderTook)
{
    exec(QStringLiteral("INSERT INTO card_level (卡编号, 卡名称, discount) VALUES ('L88', '银卡', 88)"));
    const auto line = [](qint64 fen) {
        return ConsumptionLine{QStringLiteral("B"), QStringLiteral("矿泉水"), Money::fromFen(fen), 1, club::Discount{}};
    };
    struct Case {
        std::vector<qint64> amounts;
        qint64 due;
        const char* charged;
    } cases[] = {
        {{3149, 600}, 3299, "2771,528"},      {{1, 1, 1}, 3, "1,1,1"},
        {{1, 1, 1, 1, 1}, 4, "1,1,1,1,0"},    {{3749}, 3299, "3299"},
        {{3149, 0, 600}, 3299, "2771,0,528"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString card = QStringLiteral("4100%1").arg(++n, 4, 10, QLatin1Char('0'));
        SCOPED_TRACE(card.toStdString());
        addPayCard(card, QStringLiteral("储值卡"), 100000, QStringLiteral("L88"));
        club::SettleRequest q = request(card, PayMode::Card, QStringLiteral("123"));
        q.lines.clear();
        for (qint64 fen : c.amounts) q.lines.push_back(line(fen));
        const club::SettleResult r = club::settleConsumption(q);
        ASSERT_EQ(r.outcome, Settle::Settled) << r.error.toStdString();
        EXPECT_EQ(r.figures.due.fen(), c.due);
        EXPECT_EQ(one(QStringLiteral("SELECT jine FROM sale_header WHERE id = ?"), {r.consumptionId}).toLongLong(), c.due);
        EXPECT_EQ(one(QStringLiteral("SELECT group_concat(charged) FROM (SELECT charged FROM sale_line WHERE id_2 = ? "
                                     "ORDER BY id)"),
                      {r.consumptionId}),
                  QString::fromLatin1(c.charged));
    }
}

// A line apportioned in the club's rule: the fen left over go to the largest
// remainders, the earlier line first on a tie; with nothing to share by, the
// parts as they are.
TEST(Apportion, LargestRemaindersTakeTheFenLeftOver)
{
    const auto shares = [](qint64 whole, std::vector<qint64> parts) {
        std::vector<Money> in;
        for (qint64 p : parts) in.push_back(Money::fromFen(p));
        QStringList out;
        for (Money m : club::apportion(Money::fromFen(whole), in)) out << QString::number(m.fen());
        return out.join(QLatin1Char(','));
    };
    EXPECT_EQ(shares(299, {100, 100, 100}), "100,100,99");
    EXPECT_EQ(shares(2, {1, 1, 1}), "1,1,0");
    EXPECT_EQ(shares(10, {1, 2, 7}), "1,2,7");
    EXPECT_EQ(shares(7, {1, 1, 8}), "1,1,5"); // 0.7, 0.7 and 5.6
    EXPECT_EQ(shares(5, {0, 0}), "0,0");
    EXPECT_EQ(shares(0, {}), "");
}

// The upgrade step that filled the charged share of the lines stored before
// shares them in SQL. On random consumptions (ties, lines of nothing, no
// discount, all given away) every line's share is the club's, to the fen.
TEST(Apportion, TheUpgradeStepSharesEveryLineAsTheClubDoes)
{
    const auto& steps = rt::schemaSteps();
    const auto step = std::find_if(steps.begin(), steps.end(), [](const rt::SchemaStep& s) { return s.version == 22; });
    ASSERT_NE(step, steps.end());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    const auto run = [&](const QString& sql) {
        EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    };
    // The columns the step reads and writes, as they stood before it.
    run(QStringLiteral("CREATE TABLE sale_header (id TEXT PRIMARY KEY, riqi TEXT, zk_jine INTEGER);"
                       "CREATE TABLE sale_line (id TEXT PRIMARY KEY, id_2 TEXT, b_3 TEXT, io TEXT, bianhao TEXT, name TEXT, "
                       "shu INTEGER, jia INTEGER, jine INTEGER);"
                       "CREATE INDEX sale_line_ranking ON sale_line (io, bianhao, shu, jia, jine, name);"));

    std::mt19937_64 random(22);
    const auto below = [&](qint64 n) { return qint64(random() % quint64(n)); };
    // Per header, its lines by id (the order both break ties in) and what it took.
    std::map<QString, std::map<QString, qint64>> lines;
    std::map<QString, qint64> due;
    QStringList inserts;
    for (int h = 0; h < 400; ++h) {
        const QString header = QStringLiteral("h%1").arg(h, 3, 10, QLatin1Char('0'));
        const qint64 tie = 1 + below(5000);
        qint64 whole = 0;
        for (qint64 i = 0, n = 1 + below(8); i < n; ++i) {
            QString id;
            do id = QStringLiteral("%1").arg(below(1'000'000'000), 9, 10, QLatin1Char('0'));
            while (lines[header].contains(id));
            const qint64 pick = below(6);
            const qint64 jine = pick == 0 ? 0 : pick == 1 ? tie : below(200'000);
            lines[header][id] = jine;
            whole += jine;
            inserts << QStringLiteral("INSERT INTO sale_line (id, id_2, io, jine) VALUES ('%1', '%2', 't', %3);")
                           .arg(id, header)
                           .arg(jine);
        }
        const qint64 kind = below(10);
        due[header] = kind == 0 ? whole : kind == 1 ? 0 : below(whole + 1);
        inserts << QStringLiteral("INSERT INTO sale_header (id, riqi, zk_jine) VALUES ('%1', '2026-12-17', %2);")
                       .arg(header)
                       .arg(whole - due[header]);
    }
    run(inserts.join(QLatin1Char('\n')));
    run(QString::fromUtf8(step->sql));

    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT id_2, id, charged FROM sale_line", -1, &st, nullptr), SQLITE_OK);
    std::map<QString, std::map<QString, qint64>> charged;
    while (sqlite3_step(st) == SQLITE_ROW)
        charged[QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))]
               [QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)))] = sqlite3_column_int64(st, 2);
    sqlite3_finalize(st);
    sqlite3_close(db);

    for (const auto& [header, byId] : lines) {
        std::vector<Money> parts;
        for (const auto& [id, jine] : byId) parts.push_back(Money::fromFen(jine));
        const std::vector<Money> shares = club::apportion(Money::fromFen(due[header]), parts);
        size_t i = 0;
        for (const auto& [id, jine] : byId) {
            EXPECT_EQ(charged[header][id], shares[i].fen()) << header.toStdString() << " line " << id.toStdString();
            ++i;
        }
    }
}

} // namespace
