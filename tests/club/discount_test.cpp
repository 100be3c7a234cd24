// A discount in each form its columns keep, and the check both desks and
// the level's discount go through.
#include "club/discount.h"

#include <gtest/gtest.h>

#include <limits>

using club::Discount;

// Each column's form converts to the same count: a factor (card types,
// counter-sale lines), a percentage text (consumption lines, the grids: read
// back as typed), a percentage held as an amount (the grids' money columns)
// and a whole percentage (levels, consumption headers).
TEST(Discounts, EachStoredFormIsTheSameCount)
{
    struct Case {
        double factor;
        const char* percentText;
        qint64 tenThousandths;
    } cases[] = {{0.85, "85", 8500}, {1.0, "100", 10000}, {0.855, "85.5", 8550}, {0.005, "0.5", 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percentText);
        EXPECT_EQ(Discount::fromFactor(c.factor), Discount{c.tenThousandths});
        EXPECT_DOUBLE_EQ(Discount{c.tenThousandths}.toFactor(), c.factor);
        EXPECT_EQ(club::parseTypedDiscount(QString::fromLatin1(c.percentText)), Discount{c.tenThousandths});
        EXPECT_EQ(Discount{c.tenThousandths}.toPercentText(), QString::fromLatin1(c.percentText));
        EXPECT_EQ(Discount::fromPercentAmount(*rt::Money::parse(QString::fromLatin1(c.percentText))),
                  Discount{c.tenThousandths});
    }
    EXPECT_EQ(Discount::fromWholePercent(85), Discount{8500});
    EXPECT_EQ(Discount{8500}.wholePercent(), 85);
}

// Outside (0, 100 %] a discount is the full price, however far outside it
// was stored; none stays none.
TEST(Discounts, OutsideAPercentageIsTheFullPrice)
{
    for (const Discount d : {Discount{0}, Discount{-500}, Discount{12000}, Discount::fromWholePercent(101),
                             Discount::fromWholePercent(std::numeric_limits<qint64>::max()),
                             Discount::fromWholePercent(std::numeric_limits<qint64>::min())})
        EXPECT_EQ(club::checkedDiscount(d), Discount{}) << d.tenThousandths;
    for (const Discount d : {Discount{10000}, Discount{50}, Discount::fromWholePercent(1)})
        EXPECT_EQ(club::checkedDiscount(d), d) << d.tenThousandths;
    EXPECT_EQ(club::checkedDiscount(std::nullopt), std::nullopt);
    EXPECT_EQ(club::goodsDiscount(15000), Discount{});
    EXPECT_EQ(club::goodsDiscount(9000), Discount{9000});
}

// A typed percentage is taken only within (0, 100 %] and to the hundredth;
// whatever else is typed is none, never a rounded or a full price. Where the
// range is not checked, a number outside it is taken as typed, and only its
// shape is refused.
TEST(Discounts, ATypedPercentageIsTakenWithinItsRangeOnly)
{
    const struct {
        const char* typed;
        std::optional<qint64> checked;
        std::optional<qint64> any;
    } cases[] = {
        {"85", 8500, 8500},
        {" 85.5 ", 8550, 8550},
        {"100", 10000, 10000},
        {"0.01", 1, 1},
        {"100.00", 10000, 10000},
        {"0", std::nullopt, 0},
        {"-5", std::nullopt, -500},
        {"100.01", std::nullopt, 10001},
        {"85.555", std::nullopt, std::nullopt},
        {"八五", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {" ", std::nullopt, std::nullopt},
    };
    const auto count = [](std::optional<Discount> d) { return d ? std::optional<qint64>(d->tenThousandths) : std::nullopt; };
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        const std::optional<Discount> d = club::parseTypedDiscount(typed);
        EXPECT_EQ(count(d), c.checked) << c.typed;
        if (d) {
            EXPECT_TRUE(club::discountInRange(*d)) << c.typed;
        }
        EXPECT_EQ(count(club::parseTypedDiscount(typed, club::DiscountRange::Any)), c.any) << c.typed;
    }
}
