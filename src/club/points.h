#pragma once
// The points a card payment earns. Points are whole points; the card keeps
// them like money, in hundredths of a point (rt::Money's fen() is the
// hundredths), so an award is always a multiple of 100 there.
#include "club/settings.h"
#include "runtime/core/money.h"

namespace club {

// paid divided by perPoint, made a whole number: an exact half goes away
// from zero (15 at 10 a point is 2). None when perPoint is not positive.
std::optional<qint64> wholePoints(rt::Money paid, rt::Money perPoint);

// The points a payment of paid earns under the rules, as the card stores
// them: none unless the basis is "消费" and the switch "t", none below the
// minimum amount (the minimum itself earns), none when the amount per point
// is missing or not positive, none for a negative payment.
rt::Money pointsFor(const PointsSettings& rules, rt::Money paid);

// Whether a payment of paid earns points at all: the basis "消费", the
// switch "t" and at least the minimum amount. Per-item points need it too.
bool earnsPoints(const PointsSettings& rules, rt::Money paid);

// Gives the goods row goodsId the points a unit of it earns at the
// consumption check-out (goods.单品积分), or takes them away (none),
// committed at once. False when no goods has the id or the write failed.
bool setPerItemPoints(const QString& goodsId, std::optional<rt::Money> points);

} // namespace club
