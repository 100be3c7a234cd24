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

// Each notation a discount is typed in is read by the one parser of a typed
// number and refused in its words: digits with one point and a sign, the
// full-width ones as an input method types them, nothing in another
// notation. An amount is read the same way.
TEST(Discounts, EachNotationIsReadAsATypedNumber)
{
    const club::NumberRule amount{club::kAmountDecimals, -club::kMaxFen, club::kMaxFen};
    const struct {
        const char* notation;
        const club::NumberRule* rule;
        const char* typed;
        std::optional<qint64> units;
        const char* why; // the refusal's reason
    } cases[] = {
        {"卡等级", &club::kWholePercent, "1e2", std::nullopt, "须为整数，须在 1 到 100 之间"},
        {"卡等级", &club::kWholePercent, "１２３．５", std::nullopt, "须为整数"},
        {"卡等级", &club::kWholePercent, "－５", std::nullopt, "不能为负数"},
        {"卡等级", &club::kWholePercent, "85.555", std::nullopt, "须为整数"},
        {"卡等级", &club::kWholePercent, "inf", std::nullopt, "须为整数，须在 1 到 100 之间"},
        {"卡等级", &club::kWholePercent, "", std::nullopt, "须为整数，须在 1 到 100 之间"},
        {"卡等级", &club::kWholePercent, "８５", 85, nullptr},
        {"商品折扣率", &club::kPercent, "1e2", std::nullopt, "须为数字，最多两位小数，须大于 0 且不大于 100"},
        {"商品折扣率", &club::kPercent, "１２３．５", std::nullopt, "须大于 0 且不大于 100"},
        {"商品折扣率", &club::kPercent, "－５", std::nullopt, "不能为负数"},
        {"商品折扣率", &club::kPercent, "85.555", std::nullopt, "最多两位小数"},
        {"商品折扣率", &club::kPercent, "inf", std::nullopt, "须为数字，最多两位小数，须大于 0 且不大于 100"},
        {"商品折扣率", &club::kPercent, "", std::nullopt, "须为数字，最多两位小数，须大于 0 且不大于 100"},
        {"商品折扣率", &club::kPercent, "８５．５", 8550, nullptr},
        {"折扣系数", &club::kFraction, "1e2", std::nullopt, "须为数字，最多 4 位小数，须大于 0 且不大于 1"},
        {"折扣系数", &club::kFraction, "１２３．５", std::nullopt, "须大于 0 且不大于 1"},
        {"折扣系数", &club::kFraction, "－５", std::nullopt, "不能为负数"},
        {"折扣系数", &club::kFraction, "85.555", std::nullopt, "须大于 0 且不大于 1"},
        {"折扣系数", &club::kFraction, "inf", std::nullopt, "须为数字，最多 4 位小数，须大于 0 且不大于 1"},
        {"折扣系数", &club::kFraction, "", std::nullopt, "须为数字，最多 4 位小数，须大于 0 且不大于 1"},
        {"折扣系数", &club::kFraction, "０．８５５５", 8555, nullptr},
        {"金额", &amount, "1e2", std::nullopt, nullptr},
        {"金额", &amount, "１２３．５", 12350, nullptr},
        {"金额", &amount, "－５", -500, nullptr},
        {"金额", &amount, "85.555", std::nullopt, nullptr},
        {"金额", &amount, "inf", std::nullopt, nullptr},
        {"金额", &amount, "", std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        const QString label = QString::fromUtf8(c.notation), typed = QString::fromUtf8(c.typed);
        SCOPED_TRACE(std::string(c.notation) + " " + c.typed);
        EXPECT_EQ(club::parseTypedSetting(typed, *c.rule), c.units);
        if (c.why) {
            EXPECT_EQ(club::typedSettingRefusal(label, typed, *c.rule),
                      QStringLiteral("%1“%2”不正确：%3，请重新输入").arg(label, typed, QString::fromUtf8(c.why)));
        }
    }
    // The desks' readers are that parser with their notation.
    EXPECT_EQ(club::parseTypedAmount(QStringLiteral("１２３．５")), rt::Money::fromFen(12350));
    EXPECT_EQ(club::parseTypedAmount(QStringLiteral("1e2")), std::nullopt);
    EXPECT_EQ(club::parseTypedQuantity(QStringLiteral("1e2")), std::nullopt);
    EXPECT_EQ(club::parseTypedDiscount(QStringLiteral("1e2"), club::DiscountRange::Any), std::nullopt);
    EXPECT_EQ(club::parseTypedDiscount(QStringLiteral("８５．５")), Discount{8550});
}
