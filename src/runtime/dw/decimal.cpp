/*
 * Does decimal arithmetic on Dec, a signed 128-bit number of units with a scale, worth units /
 * 10^scale. toDec brings a Value in, the arithmetic works on copies, and decValue or
 * moneyOrDecimal turns the result back into a Value. Addition and comparison need both operands at
 * one scale first. Where the digits outgrow the room, fractional places are given up by rounding,
 * and decValue falls back to a double when whole digits alone are too many.
 */
#include "runtime/dw/decimal.h"

#include "runtime/dw/expr.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace rt::dw {

namespace {

using I128 = __int128;

constexpr I128 pow10(int n)
{
    I128 r = 1;
    for (int i = 0; i < n; ++i) r *= 10;
    return r;
}

constexpr I128 kLimit = pow10(36); // headroom below 2^127 for one more step

I128 absOf(I128 x) { return x < 0 ? -x : x; }

// x / 10^n, halves away from zero (or toward zero when !round).
I128 shiftDown(I128 x, int n, bool round = true)
{
    if (n <= 0) return x;
    // 10^38 is the largest power of ten a signed 128-bit integer holds, so pow10 must not be asked
    // for more.
    if (n > 38) return 0;
    const I128 d = pow10(n);
    I128 q = x / d;
    const I128 r = x % d;
    // The sign comes from x because q may already be 0: -7 shifted by one place has q = 0, r = -7
    // and becomes -1.
    if (round && 2 * absOf(r) >= d) q += x < 0 ? -1 : 1;
    return q;
}

// Strips trailing zeros of the fraction only: 1500 at scale 3 becomes 15 at scale 1, while 1500 at
// scale 0 stays.
Dec normalized(Dec d)
{
    if (d.units == 0) return Dec{0, 0};
    while (d.scale > 0 && d.units % 10 == 0) {
        d.units /= 10;
        --d.scale;
    }
    return d;
}

// Rounds away places until the units fit `limit`.
Dec fitTo(Dec d, I128 limit)
{
    // Whole digits are never dropped, so at scale 0 the units may still reach the limit; decValue
    // tests for that afterwards.
    while (d.scale > 0 && absOf(d.units) >= limit) {
        d.units = shiftDown(d.units, 1);
        --d.scale;
    }
    return d;
}

// Both at the larger scale; false when that would overflow.
bool align(Dec& a, Dec& b)
{
    if (a.scale == b.scale) return true;
    Dec& lo = a.scale < b.scale ? a : b;
    const int s = std::max(a.scale, b.scale);
    const I128 f = pow10(s - lo.scale);
    // Dividing the limit tests the product without computing it, and a refusal leaves both
    // operands unchanged for the caller's fallback.
    if (absOf(lo.units) >= kLimit / f) return false;
    lo.units *= f;
    lo.scale = s;
    return true;
}

} // namespace

bool decFromDouble(double d, Dec& out)
{
    if (!std::isfinite(d)) return false;
    if (d == std::trunc(d) && std::fabs(d) < 9.0e15) {
        out = Dec{I128(qint64(d)), 0};
        return true;
    }
    // Fast path: up to six places, small enough for the double to be exact.
    if (std::fabs(d) < 9.0e9) {
        const qint64 m = std::llround(d * 1e6);
        // Only a value that survives the round trip is taken: 12.5 does, while 0.1 + 0.2 gives 0.3
        // back and goes on to the digit count below.
        if (double(m) / 1e6 == d) {
            out = normalized(Dec{m, 6});
            return true;
        }
    }
    // The shortest spelling, accepted up to 15 significant digits: beyond
    // that it is binary noise (0.1 + 0.2), not a decimal someone wrote.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    const char* p = buf;
    const char* end = res.ptr;
    bool neg = false;
    if (*p == '-') {
        neg = true;
        ++p;
    }
    I128 units = 0;
    int digits = 0, fracDigits = 0;
    bool afterPoint = false;
    for (; p < end && *p != 'e'; ++p) {
        if (*p == '.') {
            afterPoint = true;
            continue;
        }
        units = units * 10 + (*p - '0');
        ++digits;
        if (afterPoint) ++fracDigits;
    }
    if (digits > 15 || p >= end) return false;
    const int exp = std::atoi(p + 1);
    // 1.25e-07 has units 125, two fraction digits and exponent -7, hence scale 9; a negative scale
    // means zeros to append to the units.
    int scale = fracDigits - exp;
    if (scale < 0) {
        if (-scale > 20) return false;
        units *= pow10(-scale);
        scale = 0;
    }
    if (scale > kMaxDecScale) return false;
    out = normalized(Dec{neg ? -units : units, scale});
    return true;
}

bool toDec(const Value& v, Dec& out)
{
    switch (v.type()) {
    case Value::Type::Decimal: out = Dec{v.decimalUnits(), v.decimalScale()}; return true;
    case Value::Type::Money: out = Dec{v.toMoney().fen(), 2}; return true;
    case Value::Type::Number: return decFromDouble(v.toNumber(), out);
    default: return false;
    }
}

Dec decAdd(Dec a, Dec b, bool subtract)
{
    if (!align(a, b)) {
        // Too far apart to align: give up the smaller places of the finer one.
        Dec& fine = a.scale > b.scale ? a : b;
        const Dec& coarse = a.scale > b.scale ? b : a;
        fine.units = shiftDown(fine.units, fine.scale - coarse.scale);
        fine.scale = coarse.scale;
    }
    Dec r{subtract ? a.units - b.units : a.units + b.units, a.scale};
    return normalized(fitTo(r, kLimit));
}

Dec decMul(Dec a, Dec b)
{
    // Two factors under 10^18 have a product under 10^36. Normalizing first keeps trailing zeros
    // from costing real places.
    a = fitTo(normalized(a), pow10(18));
    b = fitTo(normalized(b), pow10(18));
    Dec r{a.units * b.units, a.scale + b.scale};
    if (r.scale > kMaxDecScale) {
        r.units = shiftDown(r.units, r.scale - kMaxDecScale);
        r.scale = kMaxDecScale;
    }
    return normalized(fitTo(r, kLimit));
}

// Returns false for a zero divisor, leaving out and *exact untouched; exact may be null.
bool decDiv(Dec a, Dec b, Dec& out, bool* exact)
{
    a = normalized(a);
    b = fitTo(normalized(b), pow10(18));
    if (b.units == 0) return false;
    // Widen the dividend as far as 128 bits allow, then round to the places kept.
    int extra = 0;
    // A nonzero dividend reaches 10^35 within 35 steps, so the bound of 38 only ends the loop for
    // zero.
    while (extra < 38 && absOf(a.units) < kLimit / 10) {
        a.units *= 10;
        ++extra;
    }
    // a.units / b.units has scale a.scale + extra - b.scale
    int scale = a.scale + extra - b.scale;
    I128 q = a.units / b.units;
    I128 r = a.units % b.units;
    if (2 * absOf(r) >= absOf(b.units)) q += (a.units < 0) != (b.units < 0) ? -1 : 1;
    Dec d{q, scale};
    if (r == 0) d = normalized(d);
    // Decided before the rounding below, which would hide lost places. 1/8 leaves no remainder and
    // normalizes to 125 at scale 3; 1/3 leaves one and is inexact.
    if (exact) *exact = r == 0 && d.scale <= kMaxDecScale;
    if (d.scale < 0) {
        d.units *= pow10(-d.scale);
        d.scale = 0;
    }
    if (d.scale > kMaxDecScale) {
        d.units = shiftDown(d.units, d.scale - kMaxDecScale);
        d.scale = kMaxDecScale;
    }
    out = normalized(d);
    return true;
}

int decCompare(Dec a, Dec b)
{
    if (!align(a, b)) {
        const double x = decToDouble(a), y = decToDouble(b);
        return x < y ? -1 : y < x ? 1 : 0;
    }
    return a.units < b.units ? -1 : b.units < a.units ? 1 : 0;
}

Dec decAdjust(Dec a, int places, bool round)
{
    // Never pads: a value with fewer places comes back as it is.
    if (places >= a.scale) return a;
    if (places < -36) return Dec{};
    const int drop = a.scale - places;
    I128 u = shiftDown(a.units, drop, round);
    // Negative places round left of the point: 1250 at -2 becomes 13, then 1300, or 1200 when
    // round is false.
    if (places < 0) {
        u *= pow10(-places);
        return normalized(Dec{u, 0});
    }
    return normalized(Dec{u, places});
}

Value decValue(Dec d)
{
    d = normalized(fitTo(d, I128(std::numeric_limits<qint64>::max())));
    if (absOf(d.units) > I128(std::numeric_limits<qint64>::max())) return Value::number(decToDouble(d));
    return Value::decimal(qint64(d.units), d.scale);
}

Value moneyOrDecimal(Dec d)
{
    d = normalized(d);
    if (d.scale <= 2) {
        // 12.5 is 125 at scale 1, so 1250 fen; a third decimal place makes the result a decimal
        // instead.
        const I128 fen = d.units * pow10(2 - d.scale);
        if (absOf(fen) < I128(std::numeric_limits<qint64>::max())) return Value::money(rt::Money::fromFen(qint64(fen)));
    }
    return decValue(d);
}

double decToDouble(Dec d)
{
    // Units under 2^53 and powers up to 10^22 are exact as doubles, so the single division is the
    // only rounding.
    if (absOf(d.units) < (I128(1) << 53) && d.scale <= 22) return double(qint64(d.units)) / double(pow10(d.scale));
    return double(d.units) / std::pow(10.0, d.scale);
}

} // namespace rt::dw
