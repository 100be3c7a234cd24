#pragma once
// Exact money: integer fen inside. Amounts never pass through double on their
// way to the database or the screen.
#include <QString>
#include <QStringView>
#include <compare>
#include <cstdint>
#include <optional>

namespace rt {

class Money {
public:
    constexpr Money() = default;
    static constexpr Money fromFen(std::int64_t fen)
    {
        Money m;
        m.fen_ = fen;
        return m;
    }
    static constexpr Money fromYuan(std::int64_t yuan) { return fromFen(yuan * 100); }

    // Operator input or stored text: optional sign, digits, optional decimal
    // point with any number of decimals (rounded half away from zero to fen).
    // Full-width digits, sign and point are accepted; surrounding blanks are
    // ignored. Anything else, or more than 15 integer digits, is not an amount.
    static std::optional<Money> parse(QStringView text);
    // Nearest fen, halves away from zero; for results of the grid's
    // expression arithmetic only, never for booking.
    static Money fromDouble(double yuan);

    constexpr std::int64_t fen() const { return fen_; }
    double toDouble() const { return double(fen_) / 100.0; }
    // "1234.50", "-0.05"
    QString toString() const;
    // "1,234.50" with the thousands separator
    QString toGroupedString() const;

    constexpr bool isZero() const { return fen_ == 0; }
    constexpr bool isNegative() const { return fen_ < 0; }

    // amount * num / den, rounded half away from zero to fen (discounts,
    // points rates): a 85% discount is mulRatio(85, 100).
    Money mulRatio(std::int64_t num, std::int64_t den) const;

    constexpr Money operator-() const { return fromFen(-fen_); }
    constexpr Money operator+(Money o) const { return fromFen(fen_ + o.fen_); }
    constexpr Money operator-(Money o) const { return fromFen(fen_ - o.fen_); }
    constexpr Money operator*(std::int64_t n) const { return fromFen(fen_ * n); }
    Money& operator+=(Money o)
    {
        fen_ += o.fen_;
        return *this;
    }
    Money& operator-=(Money o)
    {
        fen_ -= o.fen_;
        return *this;
    }
    constexpr auto operator<=>(const Money&) const = default;

private:
    std::int64_t fen_ = 0;
};

// A full-width digit, sign or point typed through a Chinese input method
// as its ASCII form; any other character as it is.
QChar narrowTyped(QChar c);
// A number as the operator typed it, read one way by every typed cell and
// field (money, decimals, whole numbers): the spaces around it dropped, and
// each full-width digit, sign or point as its ASCII one.
QString typedNumberText(QStringView typed);

// n / d rounded to the nearest whole, halves away from zero: the one
// rounding of an amount times a rate (a discount, a line's factor). d != 0.
__int128 divideRounded(__int128 n, __int128 d);

} // namespace rt
