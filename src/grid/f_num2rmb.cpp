/*
 * Writes an amount in Chinese capital numerals. The double overload checks the range, rounds to
 * whole fen and passes on to the Money overload, which works in integers: yuan digit by digit,
 * then jiao and fen, then the sign.
 */
#include "grid/f_num2rmb.h"

#include "runtime/core/money.h"

#include <cmath>

namespace grid {

namespace {

// Below this limit the yuan part has at most 13 digits, one for each character of places.
constexpr std::int64_t kLimitFen = 1'000'000'000'000'000; // 10^13 yuan

} // namespace

std::optional<QString> f_num2rmb(double amount)
{
    // Checked before the conversion, so that NaN, infinities and huge values do not reach Money;
    // the other overload checks again because rounding can reach the limit.
    if (!std::isfinite(amount) || std::fabs(amount) >= 1e13) return std::nullopt;
    return f_num2rmb(rt::Money::fromDouble(amount));
}

std::optional<QString> f_num2rmb(rt::Money amount)
{
    std::int64_t fen = amount.fen();
    if (fen <= -kLimitFen || fen >= kLimitFen) return std::nullopt;
    // Zero and "below one" are decided on the rounded amount, so 0.999 is
    // one yuan and -0.001 is no amount at all.
    if (fen == 0) return QStringLiteral("零元整");
    const bool negative = fen < 0;
    if (negative) fen = -fen;

    static const QString places = QStringLiteral("万仟佰拾亿仟佰拾万仟佰拾元");
    static const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    const QString zero = QStringLiteral("零");
    const QString integer = QString::number(fen / 100);
    const int tenths = int(fen % 100 / 10), hundredths = int(fen % 10);

    QString w;
    const qsizetype n = integer.size();
    for (qsizetype i = 0; i < n; ++i) {
        const int digit = integer.at(i).digitValue();
        const qsizetype place = n - i; // 1: ones
        QString d = digits.at(digit);
        QString u = places.at(places.size() - place);
        const bool major = u == QStringLiteral("元") || u == QStringLiteral("万") || u == QStringLiteral("亿");
        const bool afterZero = w.endsWith(zero);
        // A run of zeros writes one 零, and a zero at 元, 万 or 亿 writes none: 1050.05 becomes
        // 壹仟零伍拾元零伍分.
        if (digit == 0 && (afterZero || major)) d.clear();
        if (digit == 0 && !major) u.clear();
        if (digit == 0 && major && afterZero) {
            // Drops the 零 left by zeros just before a major place, so 1000 gives 壹仟元整. A 万 group
            // of nothing but zeros after 亿 loses its 万 too: 100000000 gives 壹亿元整.
            w.chop(1);
            if ((u == QStringLiteral("元") && w.endsWith(QStringLiteral("万")))
                || (u == QStringLiteral("万") && w.endsWith(QStringLiteral("亿"))))
                u.clear();
        }
        w += d + u;
    }
    if (tenths == 0 && hundredths == 0) {
        w += QStringLiteral("整");
    } else {
        w += tenths == 0 ? zero : digits.at(tenths) + QStringLiteral("角");
        if (hundredths != 0) w += digits.at(hundredths) + QStringLiteral("分");
    }
    // Below one yuan the loop has written a bare 元, so 0.50 stands as 元伍角 and becomes 零元伍角 here.
    if (fen < 100) w.prepend(zero);
    if (negative) w.prepend(QStringLiteral("负"));
    return w;
}

} // namespace grid
