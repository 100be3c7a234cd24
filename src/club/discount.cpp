/*
 * Converts discounts between their notations, all through one integer count of 1/10000, and
 * applies the range rule. Values from outside either become the full price (checkedDiscount,
 * goodsDiscount) or none (typeFactorDiscount).
 */
#include "club/discount.h"

#include "club/amounts.h"
#include "runtime/core/money.h"

#include <algorithm>
#include <cmath>

namespace club {

Discount Discount::fromFactor(double factor) { return Discount{qint64(std::llround(factor * 10000.0))}; }

QString Discount::toPercentText() const
{
    const qint64 d = tenThousandths;
    const qint64 whole = d / 100, rest = d % 100;
    if (rest == 0) return QString::number(whole);
    // 8505 has the rest 5, padded to "05", and gives "85.05"; 8550 gives "50", loses its last zero
    // and becomes "85.5".
    QString frac = QString::number(qAbs(rest)).rightJustified(2, QLatin1Char('0'));
    if (frac.endsWith(QLatin1Char('0'))) frac.chop(1);
    // -50 divides to a whole of 0, which has no sign of its own, so the minus is added here:
    // "-0.5".
    return (d < 0 && whole == 0 ? QStringLiteral("-") : QString()) + QString::number(whole) + QLatin1Char('.') + frac;
}

Discount Discount::fromWholePercent(qint64 percent)
{
    // Clamped before the multiplication so that it cannot overflow.
    return Discount{std::clamp<qint64>(percent, -1'000'000, 1'000'000) * 100};
}

bool discountInRange(Discount discount) { return discount.tenThousandths > 0 && discount.tenThousandths <= 10000; }

std::optional<Discount> parseTypedDiscount(const QString& typed, DiscountRange range)
{
    // A percent's hundredths are the discount's ten-thousandths.
    const std::optional<qint64> d =
        parseTypedSetting(typed, range == DiscountRange::Checked ? kPercent : NumberRule{2, -kMaxFen, kMaxFen});
    return d ? std::optional<Discount>(Discount{*d}) : std::nullopt;
}

std::optional<Discount> checkedDiscount(std::optional<Discount> discount)
{
    if (discount && !discountInRange(*discount)) return Discount{};
    return discount;
}

Discount goodsDiscount(qint64 stored) { return *checkedDiscount(Discount{stored}); }

std::optional<Discount> typeFactorDiscount(double factor)
{
    // Written as a negation so that NaN is refused too.
    if (!(factor > 0.0) || factor > 1.0) return std::nullopt;
    return Discount::fromFactor(factor);
}

} // namespace club
