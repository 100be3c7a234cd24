// Card points exchanged for redeemable goods, as one unit.
#include "redemption_fixture.h"

#include "club/redemption.h"

#include <tuple>

using club::Redeem;
using club::RedeemLine;

namespace {

using Redemption = club_testing::RedemptionTest;

// Runs one table of redemptions against the same card and goods. Each case is checked by its
// outcome and by what the database then holds, so a refusal has to show the points, both stocks
// and the row count as they were before the call.
TEST_F(Redemption, PricesTestsAndBooksAsOneUnit)
{
    const QString cup = QStringLiteral("水杯"), towel = QStringLiteral("毛巾");
    const struct {
        const char* what;
        QString card;
        QList<club::RedeemLine> lines;
        club::Redeem outcome;
        // Expected state after the call, with points in hundredths. Three cups at 1000 take 3000
        // of 10000 and leave 7000 and a cup stock of 2; seven cups and a towel take 7000 + 3000,
        // leaving 0 points and a cup stock of -2.
        qint64 points, cupStock, towelStock;
        // Rows expected in points_redemption: one for each line of a redemption that went through,
        // none after a refusal.
        int stored;
    } cases[] = {
        {"three cups", "60000001", {{cup, 3}}, club::Redeem::Redeemed, 7000, 2, 1, 1},
        {"exactly the points, stock below zero", "60000001", {{cup, 7}, {towel, 1}}, club::Redeem::Redeemed, 0, -2, 0, 2},
        {"ten points short", "60000001", {{cup, 8}, {towel, 1}}, club::Redeem::NotEnoughPoints, 10000, 5, 1, 0},
        {"no quantity", "60000001", {{cup, 0}}, club::Redeem::BadQuantity, 10000, 5, 1, 0},
        {"unknown goods", "60000001", {{cup, 1}, {QStringLiteral("雨伞"), 1}}, club::Redeem::UnknownGoods, 10000, 5, 1, 0},
        {"no such card", "69999999", {{cup, 1}}, club::Redeem::NoCard, 10000, 5, 1, 0},
        {"no lines", "60000001", {}, club::Redeem::NoLines, 10000, 5, 1, 0},
        {"points overflow", "60000001", {{cup, Q_INT64_C(1) << 62}}, club::Redeem::TooLarge, 10000, 5, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one database, so points, stocks and rows are set back first; otherwise
        // the 7000 left by the first case would make the second fall short.
        setPoints(QStringLiteral("60000001"), 10000);
        exec(QStringLiteral("UPDATE redeemable_goods SET stock = CASE name WHEN '水杯' THEN 5 ELSE 1 END"));
        exec(QStringLiteral("DELETE FROM points_redemption"));
        const club::RedeemResult r = club::redeemPoints(c.card, c.lines, QDate(2026, 3, 1));
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(points(QStringLiteral("60000001")), c.points);
        EXPECT_EQ(stock(cup), c.cupStock);
        EXPECT_EQ(stock(towel), c.towelStock);
        EXPECT_EQ(lines(), c.stored);
        // The balance is compared only on success, where it must equal the points now stored on
        // the card.
        if (r.outcome == club::Redeem::Redeemed) {
            EXPECT_EQ(r.balance.fen(), c.points);
        }
    }
    // The last case was refused after the rows were cleared, so the towel row read below can only
    // come from this call.
    setPoints(QStringLiteral("60000001"), 10000);
    ASSERT_EQ(club::redeemPoints(QStringLiteral("60000001"), {{towel, 1}}, QDate(2026, 3, 1)).outcome,
              club::Redeem::Redeemed);
    // The row's bianhao holds the card number, not the goods' G2, and jf the line's points in
    // hundredths: 1 × 3000.
    EXPECT_EQ(one(QStringLiteral("SELECT bianhao || '/' || name || '/' || riqi || '/' || shu || '/' || jf "
                                 "FROM points_redemption WHERE name = '毛巾'")),
              "60000001/毛巾/2026-03-01/1/3000");
}

TEST_F(Redemption, FractionalPointsAreTakenToTheHundredth)
{
    const QString badge = addBadge(9);
    setPoints(QStringLiteral("60000001"), 1025); // 10.25 points
    // Five badges need 5 × 250 = 1250, more than 1025. The refusal must leave the points alone,
    // since the next call starts from them: 1025 - 750 = 275.
    EXPECT_EQ(club::redeemPoints(QStringLiteral("60000001"), {{badge, 5}}).outcome, club::Redeem::NotEnoughPoints);
    const club::RedeemResult r = club::redeemPoints(QStringLiteral("60000001"), {{badge, 3}});
    ASSERT_EQ(r.outcome, club::Redeem::Redeemed);
    EXPECT_EQ(r.total, rt::Money::fromFen(750));
    EXPECT_EQ(r.balance.toString(), "2.75");
    EXPECT_EQ(points(QStringLiteral("60000001")), 275);
    EXPECT_EQ(one(QStringLiteral("SELECT jf FROM points_redemption")).toLongLong(), 750);
}

TEST_F(Redemption, AFailureAfterThePointsChangeLeavesNothing)
{
    // The points change itself, then the second line after the points and
    // the first line.
    const std::tuple<const char*, const char*, const char*> steps[] = {{"UPDATE", "member_card", nullptr},
                                                                       {"INSERT", "points_redemption", "NEW.name = '毛巾'"},
                                                                       {"UPDATE", "redeemable_goods", "NEW.name = '毛巾'"}};
    for (const auto& [statement, table, when] : steps) {
        SCOPED_TRACE(table);
        // With a condition on the towel, the cup's line is written before the refusal strikes, so
        // there is earlier work to undo.
        refuse(statement, table, when);
        const club::RedeemResult r =
            club::redeemPoints(QStringLiteral("60000001"), {{QStringLiteral("水杯"), 2}, {QStringLiteral("毛巾"), 1}});
        EXPECT_EQ(r.outcome, club::Redeem::Failed);
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_EQ(points(QStringLiteral("60000001")), 10000);
        EXPECT_EQ(stock(QStringLiteral("水杯")), 5);
        EXPECT_EQ(stock(QStringLiteral("毛巾")), 1);
        EXPECT_EQ(lines(), 0);
        // Lifts the refusal before the next step; a member_card update still refused would fail
        // first and hide the later steps.
        allowAll();
    }
}

} // namespace

namespace {

// What a redeemable item takes is one rule for every window that stores it:
// above 0, or the item would be given away.
TEST_F(Redemption, WhatAnItemTakesIsAboveNone)
{
    for (qint64 fen : {0LL, -100LL}) {
        EXPECT_EQ(club::setPointsNeeded(QStringLiteral("1"), rt::Money::fromFen(fen)), club::PointsNeeded::NotAboveZero)
            << fen;
        EXPECT_FALSE(club::pointsNeededAllowed(rt::Money::fromFen(fen)));
    }
    EXPECT_FALSE(club::pointsNeededAllowed(std::nullopt));
    // The refused calls above must have left the fixture's value in place.
    EXPECT_EQ(one(QStringLiteral("SELECT points_needed FROM redeemable_goods WHERE id = '1'")), "1000");
    // One hundredth of a point is the smallest amount accepted.
    EXPECT_EQ(club::setPointsNeeded(QStringLiteral("1"), rt::Money::fromFen(1)), club::PointsNeeded::Set);
    EXPECT_EQ(one(QStringLiteral("SELECT points_needed FROM redeemable_goods WHERE id = '1'")), "1");
    // No goods have the id 9, so an allowed amount still fails, and the check after it makes sure
    // no transaction stays open.
    EXPECT_EQ(club::setPointsNeeded(QStringLiteral("9"), rt::Money::fromFen(1)), club::PointsNeeded::Failed);
    EXPECT_FALSE(rt::sqlca().engineInTransaction());
}

} // namespace
