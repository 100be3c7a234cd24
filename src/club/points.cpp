#include "club/points.h"

#include <limits>

namespace club {

std::optional<qint64> wholePoints(rt::Money paid, rt::Money perPoint)
{
    if (perPoint.fen() <= 0) return std::nullopt;
    const __int128 n = paid.fen(), d = perPoint.fen();
    const __int128 magnitude = ((n < 0 ? -n : n) * 2 + d) / (d * 2);
    return qint64(n < 0 ? -magnitude : magnitude);
}

rt::Money pointsFor(const PointsSettings& rules, rt::Money paid)
{
    if (rules.points_basis != QStringLiteral("消费") || rules.points_switch() != QStringLiteral("t")) return {};
    const std::optional<rt::Money> minimum = rules.points_min_amount();
    if (!minimum || paid < *minimum || paid.isNegative()) return {};
    const std::optional<rt::Money> perPoint = rules.points_amount_per_point();
    const std::optional<qint64> points = perPoint ? wholePoints(paid, *perPoint) : std::nullopt;
    // An award the stored number cannot hold is none rather than a wrapped one.
    if (!points || *points > std::numeric_limits<qint64>::max() / 100) return {};
    return rt::Money::fromFen(*points * 100);
}

} // namespace club
