#pragma once
// The ranges of what the club counts, and the checked arithmetic every
// booking uses. An amount is within fifteen whole digits and the fen (what
// an amount can be typed as); a stock or a quantity moved is a whole number
// its record keeps in 32 bits. A line, a total, a balance or a stock that
// would leave its range is refused before anything is written.
#include "runtime/core/money.h"

#include <QString>
#include <optional>
#include <vector>

namespace club {

constexpr qint64 kMaxFen = 99'999'999'999'999'999;
// The whole digits and decimals of an amount kMaxFen holds.
constexpr int kAmountDigits = 15;
constexpr int kAmountDecimals = 2;
constexpr qint64 kStockMax = 2'147'483'647;

constexpr bool inRange(rt::Money m) { return m.fen() >= -kMaxFen && m.fen() <= kMaxFen; }
constexpr bool inStockRange(qint64 n) { return n >= -kStockMax && n <= kStockMax; }

// Checked sums and products: none when an operand or the result leaves the
// amount range.
std::optional<rt::Money> plus(rt::Money a, rt::Money b);
std::optional<rt::Money> minus(rt::Money a, rt::Money b);
// price × quantity × tenThousandths / 10000, rounded once to the fen
// (halves away from zero): a line's amount.
std::optional<rt::Money> lineAmount(rt::Money price, qint64 quantity, qint64 tenThousandths = 10000);
// A line's amounts as a sale or a consumption books them (sale_line.jine
// and zk_jine).
struct LineAmounts {
    rt::Money jine;   // quantity × price × discount
    rt::Money zkJine; // per unit: price × discount, whoever buys
};

// A consumption's lines' shares of what its header took, by largest-remainder
// apportionment: each part's share is part × whole / sum rounded down, and
// the fen left over go one each to the parts with the largest remainders,
// the earlier part first on a tie. The shares add up to whole exactly and
// each is within a fen of its exact share. Parts are not negative; with
// parts adding to nothing the shares are the parts. What a line was charged
// (sale_line.charged) is its share by this rule; the schema step that
// filled the lines stored before applies the same rule in SQL.
std::vector<rt::Money> apportion(rt::Money whole, const std::vector<rt::Money>& parts);

// stock + change, none when either or the result leaves the stock range.
std::optional<qint64> stockAfter(qint64 stock, qint64 change);

// Whether a typed amount or quantity may be below zero: a setting, a price
// or a line's quantity that is never negative refuses one where it is typed.
enum class AmountSign { Any, NotNegative };
// An amount as the operator typed it, the one parse of every typed amount;
// none when it is not one, has a decimal beyond the fen other than 0
// ("512.001": never rounded away), leaves the range or has a sign sign
// refuses.
std::optional<rt::Money> parseTypedAmount(const QString& typed, AmountSign sign = AmountSign::Any);

// A quantity as the operator typed it (a line's, a stock's, a redemption's),
// the one parse of every typed quantity: a whole number in the stock range;
// none for anything else, or below zero where sign refuses it.
std::optional<qint64> parseTypedQuantity(const QString& typed, AmountSign sign = AmountSign::Any);

// What is wrong with a number typed for a column that keeps at most digits
// whole digits and decimals decimals (a trailing 0 is no decimal), the
// first fault found in this order; None when the number is taken. A typed
// number is digits with one point and a sign, full-width ones read as their
// ASCII twins (rt::typedNumberText): "1e2" and "inf" are none.
enum class NumberFault { None, NotANumber, Negative, TooManyDecimals, TooManyDigits };
NumberFault typedNumberFault(const QString& typed, int digits, int decimals, AmountSign sign = AmountSign::Any);
// The refusal of what was typed for the field label, naming the fault.
QString typedNumberRefusal(const QString& label, const QString& typed, NumberFault fault, int digits, int decimals);

// What a setting's use can take: a number with at most decimals decimals,
// from min to max, both counted in units of the last decimal (a rule of two
// decimals counts 0.01 as 1). A setting is read through parseTypedSetting
// where it is typed and refused with typedSettingRefusal.
struct NumberRule {
    int decimals = 0;
    qint64 min = 0;
    qint64 max = kStockMax;
};
// The typed number in units of the rule's last decimal: the one parser of a
// typed number, which the amount, quantity and discount readers are rules
// of. None when it is no number (typedNumberFault), is finer than the
// decimals or lies outside the range.
std::optional<qint64> parseTypedSetting(const QString& typed, const NumberRule& rule);
// The number as a setting keeps it as text: "0.85", "12", "-3".
QString settingNumberText(qint64 units, int decimals);
// The refusal of what was typed for the field label under rule, naming the
// fault: no number, a sign, decimals or the range.
QString typedSettingRefusal(const QString& label, const QString& typed, const NumberRule& rule);

// The boxes of a refusal, titled kRangeTitle.
inline const QString kRangeTitle = QStringLiteral("注意");
inline const QString kAmountOutOfRange = QStringLiteral("金额超出范围，不能保存");
inline const QString kStockOutOfRange = QStringLiteral("库存数量超出范围，不能保存");
// What was typed, refused as an amount: not one, below zero (where sign
// refuses it), finer than the fen or beyond the range, whichever applies.
QString typedAmountRefusal(const QString& typed, AmountSign sign = AmountSign::Any);
// What was typed for the field label ("数量" at the desks), refused as a
// quantity, a stock or a count: not a whole number in the stock range (or
// below zero, where sign refuses it).
QString typedQuantityRefusal(const QString& typed, AmountSign sign = AmountSign::Any,
                             const QString& label = QStringLiteral("数量"));

} // namespace club
