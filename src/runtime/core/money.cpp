/*
 * Reads typed amounts into whole fen, writes fen back as text and scales an amount by a ratio.
 * Typed text passes through typedNumberText before parse reads its digits, so full-width and ASCII
 * input follow one path. Wherever a fraction of a fen is left over, halves go away from zero.
 */
#include "runtime/core/money.h"

#include <cmath>
#include <cstdlib>

namespace rt {

QChar narrowTyped(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 0xFF10 && u <= 0xFF19) return QChar(u - 0xFF10 + '0');
    // The Chinese full stop counts as a decimal point too.
    if (u == 0xFF0E || u == 0x3002) return QChar('.');
    if (u == 0xFF0B) return QChar('+');
    if (u == 0xFF0D) return QChar('-');
    return c;
}

QString typedNumberText(QStringView typed)
{
    QString t = typed.trimmed().toString();
    for (QChar& c : t) c = narrowTyped(c);
    return t;
}

std::optional<Money> Money::parse(QStringView text)
{
    const QString typed = typedNumberText(text);
    const QStringView t = typed;
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size()) {
        const QChar c = t[i];
        if (c == '+' || c == '-') {
            negative = c == '-';
            ++i;
        }
    }
    std::int64_t whole = 0;
    int wholeDigits = 0;
    // isDigit also accepts other scripts' digits, whose codes less '0' are not their values.
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) {
        // Fifteen digits, leading zeros included, times 100 still fit 64 bits.
        if (++wholeDigits > 15) return std::nullopt;
        whole = whole * 10 + (t[i].unicode() - '0');
        ++i;
    }
    int frac[3] = {0, 0, 0};
    bool roundUp = false;
    int fracDigits = 0;
    if (i < t.size() && t[i] == '.') {
        ++i;
        int n = 0;
        while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) {
            const int d = t[i].unicode() - '0';
            // The third decimal alone settles the rounding; later ones are only counted.
            if (n < 2)
                frac[n] = d;
            else if (n == 2)
                roundUp = d >= 5;
            ++n;
            ++i;
        }
        fracDigits = n;
    }
    // "5." and ".5" pass; ".", "+" and "1,234" do not.
    if (i != t.size() || (wholeDigits == 0 && fracDigits == 0)) return std::nullopt;
    // Rounding before the sign is applied: "-12.345" becomes 1235, then -1235. The carry may reach
    // the yuan: "1.999" gives 200.
    std::int64_t fen = whole * 100 + frac[0] * 10 + frac[1] + (roundUp ? 1 : 0);
    return fromFen(negative ? -fen : fen);
}

Money Money::fromDouble(double yuan) { return fromFen(static_cast<std::int64_t>(std::llround(yuan * 100.0))); }

QString Money::toString() const
{
    // Adding 1 before negating keeps the lowest 64-bit value from overflowing.
    const std::uint64_t a = fen_ < 0 ? std::uint64_t(-(fen_ + 1)) + 1 : std::uint64_t(fen_);
    QString s = QString::number(a / 100) + QLatin1Char('.') + QString::number(a % 100).rightJustified(2, QLatin1Char('0'));
    return fen_ < 0 ? QLatin1Char('-') + s : s;
}

QString Money::toGroupedString() const
{
    QString s = toString();
    const bool neg = s.startsWith(QLatin1Char('-'));
    qsizetype dot = s.indexOf(QLatin1Char('.'));
    // Stops before the sign: "-123456.00" becomes "-123,456.00".
    for (qsizetype p = dot - 3; p > (neg ? 1 : 0); p -= 3) s.insert(p, QLatin1Char(','));
    return s;
}

Money Money::mulRatio(std::int64_t num, std::int64_t den) const
{
    if (den == 0) return Money();
    // 128-bit intermediate: fen * num must not overflow for large rates.
    return fromFen(static_cast<std::int64_t>(divideRounded(static_cast<__int128>(fen_) * num, den)));
}

__int128 divideRounded(__int128 n, __int128 d)
{
    if (d < 0) {
        n = -n;
        d = -d;
    }
    // Division truncates towards zero: -7 / 2 gives -3, remainder -1, and the step below makes it
    // -4.
    __int128 q = n / d;
    const __int128 r = n % d;
    if (2 * (r < 0 ? -r : r) >= d) q += (n < 0 ? -1 : 1);
    return q;
}

} // namespace rt
