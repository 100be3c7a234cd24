/*
 * Does range-checked arithmetic on money and stock, splits an amount over parts, and turns typed
 * text into whole units. A typed number first passes typedNumberFault(), which judges its form;
 * parseTypedSetting() then builds the value and applies the range of a NumberRule, and the amount
 * and quantity readers are thin rules over it. The refusal texts rerun the same fault check, so
 * the message agrees with the parser. Failure is reported as an empty optional, and no state is
 * kept between calls.
 */
#include "club/amounts.h"

#include <algorithm>
#include <numeric>

namespace club {

namespace {
std::optional<rt::Money> checked(__int128 fen)
{
    // The test is made in 128 bits, before narrowing; kMaxFen is below 2^57, so the cast that
    // follows loses nothing.
    if (fen > kMaxFen || fen < -kMaxFen) return std::nullopt;
    return rt::Money::fromFen(qint64(fen));
}
} // namespace

std::optional<rt::Money> plus(rt::Money a, rt::Money b)
{
    if (!inRange(a) || !inRange(b)) return std::nullopt;
    return checked(__int128(a.fen()) + b.fen());
}

std::optional<rt::Money> minus(rt::Money a, rt::Money b)
{
    if (!inRange(a) || !inRange(b)) return std::nullopt;
    return checked(__int128(a.fen()) - b.fen());
}

std::optional<rt::Money> lineAmount(rt::Money price, qint64 quantity, qint64 tenThousandths)
{
    // Each factor is bounded before the product: at most 2^57 × 2^31 × 2^14.
    if (!inRange(price) || !inStockRange(quantity) || tenThousandths < 0 || tenThousandths > 1'000'000) return std::nullopt;
    // Rounding once over the whole line matters: 995 fen × 3 × 8500 / 10000 is 2537.25, booked as
    // 2537, while rounding each unit first (845.75 to 846) would give 2538.
    return checked(rt::divideRounded(__int128(price.fen()) * quantity * tenThousandths, 10000));
}

std::vector<rt::Money> apportion(rt::Money whole, const std::vector<rt::Money>& parts)
{
    __int128 sum = 0;
    for (rt::Money p : parts) sum += p.fen();
    if (sum <= 0) return parts;
    std::vector<rt::Money> shares;
    std::vector<__int128> rests;
    __int128 given = 0;
    for (rt::Money p : parts) {
        // Multiplying before dividing keeps the remainder exact. A whole of 100 fen over parts 1,
        // 2 and 3 (sum 6) gives 16, 33 and 50 with remainders 4, 2 and 0; given is 99, and the
        // missing fen goes to the first part, making 17, 33 and 50.
        const __int128 exact = __int128(p.fen()) * whole.fen();
        shares.push_back(rt::Money::fromFen(qint64(exact / sum)));
        rests.push_back(exact % sum);
        given += exact / sum;
    }
    std::vector<size_t> order(parts.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Sorts indexes, not shares, so the result keeps the order of parts; the stable sort is what
    // puts the earlier part first on equal remainders.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return rests[a] > rests[b]; });
    // With parts and whole not below zero, rounding down loses less than one fen per part, so one
    // pass over order is enough.
    for (size_t i = 0; i < order.size() && given < whole.fen(); ++i, ++given) shares[order[i]] += rt::Money::fromFen(1);
    return shares;
}

std::optional<qint64> stockAfter(qint64 stock, qint64 change)
{
    if (!inStockRange(stock) || !inStockRange(change)) return std::nullopt;
    const qint64 after = stock + change; // both within 31 bits: no overflow
    return inStockRange(after) ? std::optional<qint64>(after) : std::nullopt;
}

namespace {
// Accepts ASCII digits only, because parseTypedSetting() gets a digit's value by subtracting '0'.
bool plainDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
} // namespace

NumberFault typedNumberFault(const QString& typed, int digits, int decimals, AmountSign sign)
{
    const QString t = rt::typedNumberText(typed);
    qsizetype i = 0;
    const bool negative = i < t.size() && t[i] == QLatin1Char('-');
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) ++i;
    int whole = 0;
    bool nonZero = false;
    for (; i < t.size() && plainDigit(t[i]); ++i, ++whole) nonZero = nonZero || t[i] != QLatin1Char('0');
    int fraction = 0;
    int kept = 0; // up to the last decimal other than 0
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        for (++i; i < t.size() && plainDigit(t[i]); ++i) {
            ++fraction;
            if (t[i] != QLatin1Char('0')) {
                // Trailing zeros leave kept behind fraction: "512.500" ends with fraction 3 but
                // kept 1 and passes a limit of two decimals, while "512.001" ends with kept 3 and
                // fails.
                kept = fraction;
                nonZero = true;
            }
        }
    }
    // Digits with one point and a sign, nothing else: "1e2" and "inf" are
    // no numbers, however a library would read them.
    if (i != t.size() || whole + fraction == 0) return NumberFault::NotANumber;
    // nonZero lets "-0" and "-0.00" through where negatives are refused, since their value is
    // zero.
    if (sign == AmountSign::NotNegative && negative && nonZero) return NumberFault::Negative;
    if (kept > decimals) return NumberFault::TooManyDecimals;
    if (whole > digits) return NumberFault::TooManyDigits;
    return NumberFault::None;
}

QString typedNumberRefusal(const QString& label, const QString& typed, NumberFault fault, int digits, int decimals)
{
    static const char16_t* const kDecimals[] = {u"须为整数", u"最多一位小数", u"最多两位小数"};
    const QString decimalsText = decimals >= 0 && decimals < 3 ? QString::fromUtf16(kDecimals[decimals])
                                                               : QStringLiteral("最多 %1 位小数").arg(decimals);
    QString why;
    switch (fault) {
    case NumberFault::Negative: why = QStringLiteral("不能为负数"); break;
    case NumberFault::TooManyDecimals: why = decimalsText; break;
    case NumberFault::TooManyDigits: why = QStringLiteral("最多 %1 位整数").arg(digits); break;
    case NumberFault::NotANumber:
    case NumberFault::None: why = QStringLiteral("须为数字，%1、%2 位整数").arg(decimalsText).arg(digits); break;
    }
    // The three-argument arg() fills all places in one go, so a "%3" inside the typed text is not
    // taken for a placeholder.
    return QStringLiteral("%1“%2”不正确：%3，请重新输入").arg(label, typed.trimmed(), why);
}

QString typedAmountRefusal(const QString& typed, AmountSign sign)
{
    return typedNumberRefusal(QStringLiteral("金额"), typed, typedNumberFault(typed, kAmountDigits, kAmountDecimals, sign),
                              kAmountDigits, kAmountDecimals);
}

namespace {
qint64 tenTo(int n)
{
    qint64 p = 1;
    while (n-- > 0) p *= 10;
    return p;
}
// The whole digits the rule's largest number has.
int wholeDigits(const NumberRule& r)
{
    // Drops the decimals of the larger bound, then counts digits: kMaxFen with two decimals
    // becomes 999999999999999, so 15. A bound below one whole still counts as 1 digit, which
    // leaves room for the 0 in "0.85".
    qint64 m = std::max(r.max < 0 ? -r.max : r.max, r.min < 0 ? -r.min : r.min) / tenTo(r.decimals);
    int digits = 1;
    while (m >= 10) {
        m /= 10;
        ++digits;
    }
    return digits;
}
NumberFault settingFault(const QString& typed, const NumberRule& r)
{
    return typedNumberFault(typed, wholeDigits(r), r.decimals, r.min >= 0 ? AmountSign::NotNegative : AmountSign::Any);
}
} // namespace

std::optional<qint64> parseTypedSetting(const QString& typed, const NumberRule& rule)
{
    if (settingFault(typed, rule) != NumberFault::None) return std::nullopt;
    const QString t = rt::typedNumberText(typed);
    // Gathers the digits as one integer in units of the last decimal: with two decimals, "12.5"
    // goes 12, then 125, and the padding loop makes it 1250.
    __int128 units = 0;
    qsizetype i = 0;
    const bool negative = i < t.size() && t[i] == QLatin1Char('-');
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) ++i;
    for (; i < t.size() && plainDigit(t[i]); ++i) units = units * 10 + (t[i].unicode() - '0');
    int fraction = 0;
    if (i < t.size() && t[i] == QLatin1Char('.'))
        for (++i; i < t.size() && plainDigit(t[i]); ++i)
            if (fraction < rule.decimals) { // the digits beyond are zeros: the fault says so
                units = units * 10 + (t[i].unicode() - '0');
                ++fraction;
            }
    for (; fraction < rule.decimals; ++fraction) units *= 10;
    if (negative) units = -units;
    // The fault check limits only the number of digits: under a maximum of 500 without decimals,
    // "999" passes it and is refused here.
    if (units < rule.min || units > rule.max) return std::nullopt;
    return qint64(units);
}

QString settingNumberText(qint64 units, int decimals)
{
    const qint64 scale = tenTo(decimals);
    const qint64 magnitude = units < 0 ? -units : units;
    QString s = QString::number(magnitude / scale);
    if (decimals > 0 && magnitude % scale != 0) {
        // Padding restores zeros lost in the remainder: 5 units at two decimals become "05",
        // giving "0.05", and 1250 gives "12.5". The sign is added last, because -5 / 100 alone
        // would be 0 and lose it.
        QString frac = QString::number(magnitude % scale).rightJustified(decimals, QLatin1Char('0'));
        while (frac.endsWith(QLatin1Char('0'))) frac.chop(1);
        s += QLatin1Char('.') + frac;
    }
    return units < 0 ? QLatin1Char('-') + s : s;
}

QString typedSettingRefusal(const QString& label, const QString& typed, const NumberRule& rule)
{
    static const char16_t* const kDecimals[] = {u"须为整数", u"最多一位小数", u"最多两位小数"};
    const QString decimalsText = rule.decimals >= 0 && rule.decimals < 3
        ? QString::fromUtf16(kDecimals[rule.decimals])
        : QStringLiteral("最多 %1 位小数").arg(rule.decimals);
    const QString max = settingNumberText(rule.max, rule.decimals);
    // A minimum of one unit, such as 0.01, is worded as "greater than 0".
    const QString range = rule.min == 1 && rule.decimals > 0
        ? QStringLiteral("须大于 0 且不大于 %1").arg(max)
        : QStringLiteral("须在 %1 到 %2 之间").arg(settingNumberText(rule.min, rule.decimals), max);
    QString why;
    switch (settingFault(typed, rule)) {
    case NumberFault::Negative: why = QStringLiteral("不能为负数"); break;
    case NumberFault::TooManyDecimals: why = decimalsText; break;
    case NumberFault::NotANumber:
        why = rule.decimals == 0 ? QStringLiteral("须为整数，") + range
                                 : QStringLiteral("须为数字，%1，%2").arg(decimalsText, range);
        break;
    // Here the number is well formed but too large or outside the range, so the range itself is
    // the explanation.
    case NumberFault::TooManyDigits:
    case NumberFault::None: why = range; break;
    }
    return QStringLiteral("%1“%2”不正确：%3，请重新输入").arg(label, typed.trimmed(), why);
}

std::optional<rt::Money> parseTypedAmount(const QString& typed, AmountSign sign)
{
    const std::optional<qint64> fen =
        parseTypedSetting(typed, {kAmountDecimals, sign == AmountSign::NotNegative ? 0 : -kMaxFen, kMaxFen});
    return fen ? std::optional<rt::Money>(rt::Money::fromFen(*fen)) : std::nullopt;
}

std::optional<qint64> parseTypedQuantity(const QString& typed, AmountSign sign)
{
    // With no decimals allowed, "3.0" is still taken as 3, and "3.5" is refused.
    return parseTypedSetting(typed, {0, sign == AmountSign::NotNegative ? 0 : -kStockMax, kStockMax});
}

QString typedQuantityRefusal(const QString& typed, AmountSign sign, const QString& label)
{
    return QStringLiteral("%1“%2”不正确：须为不超过 %3 的%4整数，请重新输入")
        .arg(label, typed.trimmed())
        .arg(kStockMax)
        .arg(sign == AmountSign::NotNegative ? QStringLiteral("非负") : QString());
}

} // namespace club
