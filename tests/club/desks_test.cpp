// Three desks (program instances) on one database file, each as fast as it
// can: card money, consumptions, counter sales, redemptions, stock bookings
// and visits. None fails, every id is unique and the stored figures agree.
#include "desk_fixture.h"

#include "club/card_operations.h"
#include "club/consumption.h"
#include "club/redemption.h"
#include "club/counter_sale.h"
#include "club/stock.h"
#include "club/visits.h"
#include "support/child.h"

#include <QFile>
#include <cstdio>

using rt::Money;

namespace {

// The counts below are tied together: each desk holds at most one tag, so four tags for three
// desks leave one free at any moment. With as many desks as tags plus one, check-in could spin
// without end.
constexpr int kDesks = 3;
constexpr int kRounds = 50;
const QStringList kTags = {QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T3"), QStringLiteral("T4")};

// What a desk saw done, in the order of its operations.
struct Done {
    // Each count goes up only after its operation reported success. The order here is also the
    // order of the eight numbers in a desk's result file, so a new count has to be added in
    // desk(), in the test's reading loop and in its expected size of 8.
    int topUps = 0, settled = 0, sold = 0, walkIns = 0, redeemed = 0, booked = 0, entered = 0, left = 0;
};

// Cards 0 to 2 are shared by the desks and cards 3 to 5 belong to one desk each, so contention
// falls on the money, points and stock of the first three, while visits contend only for tags.
class Desks : public club_testing::DeskTest {
protected:
    void SetUp() override
    {
        DeskTest::SetUp();
        // Shared cards that every desk charges, and one card per desk for
        // its visits (a card has one open visit at a time).
        for (int i = 0; i < 2 * kDesks; ++i) {
            // A stored-value card starts with no money or points, so the update below gives it
            // enough that no operation can be refused for want of funds: 150 redemptions of two
            // cups at 500 points come to 150000 of its 1000000, even on a single card.
            addCard(card(i), QStringLiteral("储值卡"));
            exec(QStringLiteral(
                     "UPDATE member_card SET 卡余额 = 10000000, 卡积分 = 1000000, 会员姓名 = ? WHERE 会员卡号 = ?"),
                 {QStringLiteral("会员%1").arg(i), card(i)});
        }
        // The opening stocks and the balances and points above appear again as literals in the
        // test's closing checks, so change both together.
        exec(QStringLiteral("INSERT INTO goods (id, 商品编号, 商品名称, 商品数量, 预售价, 折扣) VALUES "
                            "('g1', 'G1', '毛巾', 100000, 1550, 10000), ('g2', 'G2', '矿泉水', 100000, 300, 10000)"));
        exec(QStringLiteral("INSERT INTO redeemable_goods (id, bianhao, name, points_needed, stock) "
                            "VALUES ('r1', 'R1', '水杯', 500, 100000)"));
        // The fixture's A tags are left alone: A03 is in use there without any visit, which would
        // break the comparison of tags with open visits. The T prefix lets the checks select just
        // these.
        for (const QString& t : kTags) exec(QStringLiteral("INSERT INTO hand_tag (id, status) VALUES (?, '空闲')"), {t});
    }
    // Pads the index to two digits, so card(0) is 60000000 and card(5) is 60000005.
    static QString card(int i) { return QStringLiteral("600000%1").arg(i, 2, 10, QLatin1Char('0')); }

    // One desk: its rounds of every operation; 0 when nothing failed.
    int desk(int d)
    {
        // Each desk opens its own connection, as it runs in a child process. A gtest failure
        // recorded there would not reach the parent, so the exit code tells the result: 1 for a
        // failed operation, 2 for no connection, 3 for no result file.
        if (rt::sqlca().connect() != 0) return 2;
        Done done;
        const auto failed = [d](const char* what, int round, const QString& why) {
            std::fprintf(stderr, "desk %d round %d %s: %s\n", d, round, what, qPrintable(why));
            return 1;
        };
        for (int r = 0; r < kRounds; ++r) {
            // The shared card rotates: desk 0 takes cards 0, 1, 2, 0 and desk 1 takes 1, 2, 0, 1.
            // The desks keep no common pace, so they still meet on a card, and over 50 rounds each
            // desk charges every shared card 16 or 17 times.
            const QString shared = card((d + r) % kDesks), own = card(kDesks + d);

            const club::BookingResult topUp =
                club::bookCardMoney(club::MoneyKind::TopUp, shared, Money::fromFen(5000), QStringLiteral("sys"));
            if (topUp.outcome != club::Booking::Booked) return failed("top-up", r, topUp.error);
            ++done.topUps;

            club::SettleRequest pay;
            pay.cardNo = shared;
            pay.lines = {{QStringLiteral("G1"), QStringLiteral("毛巾"), Money::fromFen(1550), 2, club::Discount{8000}},
                         {QStringLiteral("G2"), QStringLiteral("矿泉水"), Money::fromFen(300), 1, club::Discount{10000}}};
            pay.password = QStringLiteral("123");
            pay.operatorName = QStringLiteral("sys");
            const club::SettleResult settled = club::settleConsumption(pay);
            if (settled.outcome != club::Settle::Settled) return failed("settlement", r, settled.error);
            ++done.settled;

            club::SaleRequest sale;
            sale.road = club::SaleRoad::Card;
            sale.cardNo = shared;
            sale.password = QStringLiteral("123");
            sale.operatorName = QStringLiteral("sys");
            for (const char* code : {"G1", "G2"}) {
                club::SaleLine l;
                l.buyer = shared;
                l.buyerName = QStringLiteral("会员");
                l.day = QDate(2026, 12, 17);
                l.goodsCode = QString::fromLatin1(code);
                l.goodsName = QStringLiteral("商品");
                l.quantity = 1;
                l.price = Money::fromFen(250);
                // 250 fen at 85 % is 212.5 fen, not a whole fen, so the balance check at the end
                // holds only if the card was debited exactly what the lines store.
                l.discount = club::Discount{8500};
                sale.lines.push_back(l);
            }
            const club::CheckoutResult sold = club::checkOutSale(sale);
            if (sold.outcome != club::Checkout::Done) return failed("card sale", r, sold.error);
            ++done.sold;

            // The walk-in sale reuses the card sale's request, so it must come second. It keeps
            // only the G1 line and clears card and buyer, which is why a round adds two card lines
            // but one walk-in line.
            sale.road = club::SaleRoad::WalkIn;
            sale.cardNo.clear();
            sale.lines.resize(1);
            sale.lines[0].buyer.clear();
            sale.lines[0].buyerName = club::kWalkInBuyer;
            const club::CheckoutResult walkIn = club::checkOutSale(sale);
            if (walkIn.outcome != club::Checkout::Done) return failed("walk-in sale", r, walkIn.error);
            ++done.walkIns;

            const club::RedeemResult redeemed = club::redeemPoints(shared, {{QStringLiteral("水杯"), 2}});
            if (redeemed.outcome != club::Redeem::Redeemed) return failed("redemption", r, redeemed.error);
            ++done.redeemed;

            const club::StockResult booked =
                club::bookStock({QDate(2026, 12, 17), QStringLiteral("G2"), QStringLiteral("矿泉水"), club::kReceipt, 3});
            if (booked.outcome != club::StockBooking::Booked) return failed("stock", r, booked.error);
            ++done.booked;

            // Any free tag; another desk may take it first. The others hold
            // one each at most, so a free one comes round.
            club::CheckInResult in;
            // The loop relies on a fresh result not counting as Entered. Desk 1 tries T2, T3, T4,
            // T1 and round again; a tag in use just means the next try, any other refusal ends the
            // desk at once, and the bound on k turns endless waiting into a failure.
            for (int k = 0; in.outcome != club::CheckIn::Entered; ++k) {
                in = club::checkIn({own, QStringLiteral("123"), kTags[(d + k) % kTags.size()], QStringLiteral("sys"), {}});
                if ((in.outcome != club::CheckIn::Entered && in.outcome != club::CheckIn::TagInUse) || k > 1000)
                    return failed("check-in", r, in.error);
            }
            ++done.entered;
            // The last visit stays open.
            if (r + 1 < kRounds) {
                // The visit must end before the next round, since the same card checks in again
                // there.
                const club::CheckOutResult out = club::checkOut(own);
                if (out.outcome != club::CheckOut::Left) return failed("check-out", r, out.error);
                ++done.left;
            }
        }
        // The parent does not see the child's memory, so the counts travel by file. A desk that
        // failed has returned earlier and leaves none.
        QFile f(path(QStringLiteral("desk%1.txt").arg(d)));
        if (!f.open(QIODevice::WriteOnly)) return 3;
        f.write(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                    .arg(done.topUps)
                    .arg(done.settled)
                    .arg(done.sold)
                    .arg(done.walkIns)
                    .arg(done.redeemed)
                    .arg(done.booked)
                    .arg(done.entered)
                    .arg(done.left)
                    .toLatin1());
        return 0;
    }
};

} // namespace

TEST_F(Desks, ThreeDesksAtOnceKeepEveryIdUniqueAndEveryFigureTrue)
{
    rt::sqlca().disconnect(); // no connection of the parent crosses the fork
    std::vector<pid_t> children;
    // All desks are started before the first wait, otherwise they would run one after another and
    // never compete. The waits use EXPECT, so every child is reaped even when one fails.
    for (int d = 0; d < kDesks; ++d) children.push_back(testing_support::startChild([this, d] { return desk(d); }));
    for (pid_t child : children) EXPECT_EQ(testing_support::waitChild(child), 0);
    connectDatabase();

    // What the desks saw done is stored, once.
    Done all;
    for (int d = 0; d < kDesks; ++d) {
        QFile f(path(QStringLiteral("desk%1.txt").arg(d)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "desk " << d;
        const QList<QByteArray> n = f.readAll().split(' ');
        ASSERT_EQ(n.size(), 8);
        all.topUps += n[0].toInt();
        all.settled += n[1].toInt();
        all.sold += n[2].toInt();
        all.walkIns += n[3].toInt();
        all.redeemed += n[4].toInt();
        all.booked += n[5].toInt();
        all.entered += n[6].toInt();
        all.left += n[7].toInt();
    }
    // This fixed total of 150 shows that the desks ran all their rounds; the comparisons below are
    // relative and would also hold for zero rows and zero counts.
    EXPECT_EQ(all.settled, kDesks * kRounds);
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM card_money")).toInt(), all.topUps);
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM sale_header")).toInt(), all.settled);
    // With all 150 rounds done this is 300 + 300 + 150 = 750 lines.
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM sale_line")).toInt(), 2 * all.settled + 2 * all.sold + all.walkIns);
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM points_redemption")).toInt(), all.redeemed);
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM stock_movement")).toInt(), all.booked);
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM entry_log")).toInt(), all.entered);

    // Every id of every kind of row is unique, in the one format.
    const QString ids =
        QStringLiteral("SELECT id FROM sale_header UNION ALL SELECT id FROM sale_line UNION ALL SELECT id_2 FROM sale_line "
                       "WHERE b_1 IS NOT NULL "
                       "UNION ALL SELECT b_1 FROM sale_line WHERE b_2 = '散客' UNION ALL SELECT id FROM points_redemption "
                       "UNION ALL SELECT id FROM stock_movement UNION ALL SELECT id FROM entry_log");
    // UNION ALL keeps duplicates, which UNION would drop unseen. A null id also shows, because
    // count(*) includes it and count(DISTINCT id) does not. The id_2 of consumption lines is left
    // out above, as it repeats the header's id by design.
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) - count(DISTINCT id) FROM (%1)").arg(ids)), "0");
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM (%1) WHERE length(id) <> 14 OR id GLOB '*[^0-9]*'").arg(ids)), "0");

    // No half consumption: each header has its two lines, each line its header.
    EXPECT_EQ(one(QStringLiteral(
                  "SELECT count(*) FROM sale_header h WHERE (SELECT count(*) FROM sale_line l WHERE l.id_2 = h.id) <> 2")),
              "0");
    EXPECT_EQ(
        one(QStringLiteral("SELECT count(*) FROM sale_line WHERE b_1 IS NULL AND id_2 NOT IN (SELECT id FROM sale_header)")),
        "0");
    // Balances are the money rows less the debits; points and stocks follow
    // their rows.
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM member_card c WHERE c.卡余额 <> 10000000 "
                                 "+ (SELECT ifnull(sum(CASE kind WHEN '存款' THEN amount ELSE -amount END), 0) FROM "
                                 "card_money m WHERE m.会员卡号 = c.会员卡号) "
                                 "- (SELECT ifnull(sum(jine), 0) FROM sale_header h WHERE h.bianhao = c.会员卡号) "
                                 "- (SELECT ifnull(sum(jine), 0) FROM sale_line l WHERE l.b_1 = c.会员卡号)")),
              "0");
    // There is no term for points earned, so this also fails if a sale or consumption adds points.
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM member_card c WHERE c.卡积分 <> 1000000 "
                                 "- (SELECT ifnull(sum(jf), 0) FROM points_redemption p WHERE p.bianhao = c.会员卡号)")),
              "0");
    // A full run takes four G1 a round, from 100000 down to 99400, and two G2 against three
    // received, up to 100150.
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM goods g WHERE g.商品数量 <> 100000 "
                                 "+ (SELECT ifnull(sum(shu), 0) FROM stock_movement m WHERE m.bianhao = g.商品编号) "
                                 "- (SELECT ifnull(sum(shu), 0) FROM sale_line l WHERE l.bianhao = g.商品编号)")),
              "0");
    EXPECT_EQ(one(QStringLiteral("SELECT stock FROM redeemable_goods")).toInt(), 100000 - 2 * all.redeemed);
    // A tag is in use exactly while its visit is open.
    EXPECT_EQ(all.entered - all.left, kDesks);
    // The literal 3 is kDesks, one open visit for each desk.
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM hand_tag WHERE id LIKE 'T%' AND status = '在用'")), "3");
    // Compares both ways: a tag in use without an open visit counts, and so does a free tag with
    // one.
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM hand_tag t WHERE id LIKE 'T%' AND (status = '在用') <> "
                                 "EXISTS (SELECT 1 FROM entry_log e WHERE e.手牌号 = t.id AND e.出场时间 IS NULL)")),
              "0");
}
