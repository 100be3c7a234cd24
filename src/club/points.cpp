/*
 * Works out the points a payment earns and stores the per-item points of goods. pointsFor asks
 * earnsPoints first, then divides with wholePoints and scales the result to hundredths.
 */
#include "club/points.h"

#include "runtime/core/transaction.h"
#include "runtime/core/unit_of_work.h"

#include <limits>

namespace club {

std::optional<qint64> wholePoints(rt::Money paid, rt::Money perPoint)
{
    if (perPoint.fen() <= 0) return std::nullopt;
    const __int128 n = paid.fen(), d = perPoint.fen();
    // Adding half the divisor before dividing rounds halves up on the magnitude, and the sign is
    // put back after. 1500 fen at 1000 is (3000 + 1000) / 2000 = 2; 1400 gives 3800 / 2000 = 1.
    // The 128-bit type keeps the doubling from overflowing.
    const __int128 magnitude = ((n < 0 ? -n : n) * 2 + d) / (d * 2);
    return qint64(n < 0 ? -magnitude : magnitude);
}

bool earnsPoints(const PointsSettings& rules, rt::Money paid)
{
    if (rules.points_basis != QStringLiteral("消费") || rules.points_switch() != QStringLiteral("t")) return false;
    const std::optional<rt::Money> minimum = rules.points_min_amount();
    return minimum && paid >= *minimum && !paid.isNegative();
}

rt::Money pointsFor(const PointsSettings& rules, rt::Money paid)
{
    if (!earnsPoints(rules, paid)) return {};
    const std::optional<rt::Money> perPoint = rules.points_amount_per_point();
    const std::optional<qint64> points = perPoint ? wholePoints(paid, *perPoint) : std::nullopt;
    // An award the stored number cannot hold is none rather than a wrapped one.
    if (!points || *points > std::numeric_limits<qint64>::max() / 100) return {};
    return rt::Money::fromFen(*points * 100);
}

bool setPerItemPoints(const QString& goodsId, std::optional<rt::Money> points)
{
    rt::UnitOfWork unit;
    rt::Transaction& t = unit.transaction();
    const rt::Bind value = points ? rt::Bind(*points) : rt::Bind();
    // The row count is tested before the commit, so an unknown id is rolled back and reported as
    // false.
    const bool ok = t.exec(QStringLiteral("UPDATE goods SET 单品积分 = ? WHERE id = ?"), {value, goodsId}) == 0
        && t.SQLNRows == 1 && unit.commit() == 0;
    if (!ok) unit.rollback();
    return ok;
}

} // namespace club
