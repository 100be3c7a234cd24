#pragma once
// A discount: the share of the price the buyer pays, kept exactly as a
// count of 1/10000 of the price, which is also hundredths of a percent
// (10000: the full price; 8500: 85 %, a factor of 0.85). The columns keep
// it in several forms (db/GLOSSARY.md says which); each is converted here.
#include "club/amounts.h"
#include "runtime/core/money.h"

#include <QString>
#include <optional>

namespace club {

struct Discount {
    qint64 tenThousandths = 10000; // as goods.折扣 keeps it

    bool isFull() const { return tenThousandths == 10000; }

    // A factor on the price (0.85): card_type.discount_factor, and
    // sale_line.zk of a counter-sale line. To the nearest 1/10000.
    static Discount fromFactor(double factor);
    double toFactor() const { return double(tenThousandths) / 10000.0; }

    // A percentage as text ("85", "85.5"): sale_line.zk of a consumption
    // line, and what the desks' grids show and the operator types (read by
    // parseTypedDiscount).
    QString toPercentText() const;

    // A percentage held as an amount, its hundredths the discount's (85.50):
    // goods.折扣 as the goods windows' grids hold it, and the zk of the
    // desks' line grids.
    static Discount fromPercentAmount(rt::Money percent) { return Discount{percent.fen()}; }

    // A whole percentage (85): card_level.discount and sale_header.zk. One
    // far outside 0..100 is kept at a bound that is still outside.
    static Discount fromWholePercent(qint64 percent);
    qint64 wholePercent() const { return tenThousandths / 100; }

    friend bool operator==(const Discount&, const Discount&) = default;
};

// Whether a sale may apply the discount: above nothing and at most the full
// price, (0, 100 %]. The one statement of that range.
bool discountInRange(Discount discount);
// The notations a discount is typed in, each read by parseTypedSetting and
// refused by typedSettingRefusal in their words: a whole percent
// (card_level.discount, 1 to 100), a percent to the hundredth (goods.折扣,
// goods_discount.商品折扣率, a line's 折扣, 0.01 to 100) and a fraction to
// the 1/10000 (card_type.discount_factor, above 0 and at most 1).
inline constexpr NumberRule kWholePercent{0, 1, 100};
inline constexpr NumberRule kPercent{2, 1, 10000};
inline constexpr NumberRule kFraction{4, 1, 10000};
// Whether a typed discount outside discountInRange is none (Checked) or
// taken as typed (Any: the consumption's line takes it as the full price).
enum class DiscountRange { Checked, Any };
// A percent as the operator typed it ("85", "85.5"), read as kPercent is:
// none when it is no number with at most two decimals or, where range
// checks it, is outside discountInRange. Refused in kPercent's words.
std::optional<Discount> parseTypedDiscount(const QString& typed, DiscountRange range = DiscountRange::Checked);

// A discount typed on a line or stored with the goods: one outside
// discountInRange is the full price; none stays none.
std::optional<Discount> checkedDiscount(std::optional<Discount> discount);
// The goods' stored discount (goods.折扣), checked: both desks read it
// through this, so no sale charges more than the price or gives goods away.
Discount goodsDiscount(qint64 stored);
// A card type's factor (card_type.discount_factor, 0.85); none when it is
// not in (0, 1].
std::optional<Discount> typeFactorDiscount(double factor);

} // namespace club
