// The points award: whole points, rounded half away from zero, stored in
// hundredths; the rules read from their stored parts.
#include "club_fixture.h"

#include "club/points.h"
#include "club/settings.h"

using rt::Money;

namespace {

class Points : public club_testing::ClubTest { };

club::PointsSettings rules(const char* basis, const char* on, std::optional<qint64> minimumFen,
                           std::optional<qint64> perPointFen)
{
    club::PointsSettings s;
    if (basis) s.points_basis = QString::fromUtf8(basis);
    if (on) s.points_switch_1 = QString::fromUtf8(on);
    if (minimumFen) s.points_value_1 = Money::fromFen(*minimumFen);
    if (perPointFen) s.points_value_2 = Money::fromFen(*perPointFen);
    return s;
}

TEST_F(Points, TheAwardIsWholePointsRoundedHalfAwayFromZero)
{
    struct Case {
        qint64 paidFen, perPointFen;
        std::optional<qint64> points;
    };
    const Case cases[] = {
        {15800, 1000, 16},
        {15400, 1000, 15}, // 15.8 and 15.4
        {1500, 1000, 2},
        {2500, 1000, 3}, // exact halves go up
        {3400, 1000, 3},
        {3500, 1000, 4},
        {10000, 1000, 10},
        {12000, 1000, 12},
        {3000, 1000, 3},
        {499, 1000, 0},
        {500, 1000, 1},
        {1, 1000, 0},
        {0, 1000, 0},
        {100, 300, 0},
        {200, 300, 1},
        {450, 300, 2}, // a third, two thirds, one and a half
        {1, 1, 1},
        {Q_INT64_C(9000000000000000000), 1, Q_INT64_C(9000000000000000000)},
        {1000, 0, std::nullopt},
        {1000, -1000, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(club::wholePoints(Money::fromFen(c.paidFen), Money::fromFen(c.perPointFen)), c.points)
            << c.paidFen << " at " << c.perPointFen;
}

TEST_F(Points, TheRuleAwardsOnlyUnderItsSettingsAndStoresHundredths)
{
    struct Case {
        const char *basis, *on;
        std::optional<qint64> minimumFen, perPointFen;
        qint64 paidFen;
        qint64 stored; // hundredths of a point
    };
    const Case cases[] = {
        {"消费", "t", 10000, 1000, 15800, 1600}, // 158 at 10 a point: 16 points
        {"消费", "t", 10000, 1000, 15400, 1500},
        {"消费", "t", 10000, 1000, 10000, 1000}, // the minimum itself earns
        {"消费", "t", 10000, 1000, 9999, 0},     // a cent below does not
        {"消费", "t", 0, 1000, 3400, 300},       // never 3.40
        {"消费", "t", 0, 1000, 400, 0},          // too little for a whole point
        {"消费", "t", 0, 1000, -1500, 0},
        {"储值", "t", 0, 1000, 5000, 0},
        {"消费", "f", 0, 1000, 5000, 0},
        {"消费", "T", 0, 1000, 5000, 0}, // compared exactly
        {nullptr, "t", 0, 1000, 5000, 0},
        {"消费", nullptr, 0, 1000, 5000, 0},
        {"消费", "t", std::nullopt, 1000, 5000, 0},
        {"消费", "t", 0, 0, 5000, 0}, // never divides by zero
        {"消费", "t", 0, std::nullopt, 5000, 0},
        {"消费", "t", 0, 1, Q_INT64_C(9000000000000000000), 0}, // too many to store
    };
    for (const Case& c : cases) {
        const club::PointsSettings s = rules(c.basis, c.on, c.minimumFen, c.perPointFen);
        EXPECT_EQ(club::pointsFor(s, Money::fromFen(c.paidFen)).fen(), c.stored)
            << (c.basis ? c.basis : "-") << (c.on ? c.on : "-") << " " << c.paidFen;
    }
    // The second switch and the third amount take no part.
    club::PointsSettings s = rules("消费", "t", 0, 1000);
    s.points_switch_2 = QStringLiteral("f");
    s.points_value_3 = Money::fromFen(1);
    EXPECT_EQ(club::pointsFor(s, Money::fromFen(2500)).fen(), 300);
}

TEST_F(Points, TheRulesAreReadFromTheirStoredParts)
{
    exec(QStringLiteral("UPDATE points_setting SET switch = 't', amount = 10000 WHERE part = 'pair_1'"));
    exec(QStringLiteral("UPDATE points_setting SET switch = NULL, amount = 1000 WHERE part = 'pair_2'"));
    rt::Transaction& t = rt::sqlca();
    club::PointsSettings s = club::readPointsSettings(t);
    EXPECT_EQ(s.points_switch(), QStringLiteral("t"));
    EXPECT_EQ(s.points_min_amount(), Money::fromYuan(100));
    EXPECT_EQ(s.points_amount_per_point(), Money::fromYuan(10));
    EXPECT_FALSE(s.points_switch_2);
    EXPECT_EQ(s.points_basis, QStringLiteral("消费"));
    EXPECT_EQ(club::pointsFor(s, Money::fromYuan(158)).fen(), 1600);

    // A part without its row keeps what the caller had.
    exec(QStringLiteral("DELETE FROM points_setting WHERE part = 'pair_2'"));
    club::PointsSettings before;
    before.points_value_2 = Money::fromYuan(5);
    before.points_switch_2 = QStringLiteral("t");
    s = club::readPointsSettings(t, before);
    EXPECT_EQ(s.points_amount_per_point(), Money::fromYuan(5));
    EXPECT_EQ(s.points_switch_2, QStringLiteral("t"));
    EXPECT_FALSE(club::readPointsSettings(t).points_value_2);
    t.rollback();
}

} // namespace
