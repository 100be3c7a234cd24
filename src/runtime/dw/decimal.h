#pragma once
// Exact decimal arithmetic for the expression language: a 128-bit count of
// units of 10^-scale. Decimal, Money and numbers that were written as short
// decimals (0.01, 12.5) go through here, so sums of amounts never pick up
// binary noise.
#include <QtGlobal>

namespace rt::dw {

class Value;

struct Dec {
    __int128 units = 0;
    int scale = 0; // 0..kMaxScale
};

constexpr int kMaxDecScale = 18;

// The exact decimal a value stands for: Decimal and Money always, a Number
// when it is whole or has a decimal spelling of at most 15 significant
// digits. False otherwise (and for anything not numeric).
bool toDec(const Value& v, Dec& out);
// A double read as the decimal it was written as; false when none fits.
bool decFromDouble(double d, Dec& out);

Dec decAdd(Dec a, Dec b, bool subtract);
Dec decMul(Dec a, Dec b);
// False on division by zero. *exact tells whether the quotient ends within
// the places kept; otherwise it is rounded (halves away from zero).
bool decDiv(Dec a, Dec b, Dec& out, bool* exact = nullptr);
int decCompare(Dec a, Dec b);
// a rounded (or truncated) to `places` decimals; places may be negative.
Dec decAdjust(Dec a, int places, bool round);

// A Decimal value; rounded to fit 18 digits, a Number when even that fails.
Value decValue(Dec d);
// Money when the value is a whole number of fen, otherwise a Decimal.
Value moneyOrDecimal(Dec d);
double decToDouble(Dec d);

} // namespace rt::dw
