// The ranges of amounts and stocks and the checked arithmetic on them.
#include "club/amounts.h"
#include "club/discount.h"

#include <gtest/gtest.h>

#include <limits>

using rt::Money;

TEST(Amounts, SumsAndLinesBeyondTheRangeAreNone)
{
    const Money max = Money::fromFen(club::kMaxFen);
    EXPECT_EQ(club::plus(max, Money()), max);
    EXPECT_EQ(club::plus(max, Money::fromFen(1)), std::nullopt);
    EXPECT_EQ(club::minus(-max, Money::fromFen(1)), std::nullopt);
    EXPECT_EQ(club::minus(max, max), Money());
    // An operand already beyond the range (a stored balance gone wrong) gives none.
    EXPECT_EQ(club::plus(Money::fromFen(std::numeric_limits<qint64>::max()), -max), std::nullopt);

    struct Case {
        qint64 priceFen, quantity, tenThousandths;
        std::optional<qint64> fen;
    } cases[] = {
        {1550, 2, 8000, 2480},
        {1, 1, 5000, 1}, // half a fen away from zero
        {-1, 1, 5000, -1},
        {10000, 1'000'000'000'000'000, 10000, std::nullopt}, // 10^15 × 100.00: quantity beyond the stock range
        {club::kMaxFen, 2, 10000, std::nullopt},
        {club::kMaxFen, 2, 5000, club::kMaxFen}, // the discount brings it back into range
        {club::kMaxFen, club::kStockMax, 10000, std::nullopt},
        {100, 1, -1, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<Money> m = club::lineAmount(Money::fromFen(c.priceFen), c.quantity, c.tenThousandths);
        EXPECT_EQ(m ? std::optional<qint64>(m->fen()) : std::nullopt, c.fen) << c.priceFen << " × " << c.quantity;
    }
}

TEST(Amounts, StocksStayInTheirRange)
{
    EXPECT_EQ(club::stockAfter(3, -5), -2);
    EXPECT_EQ(club::stockAfter(club::kStockMax - 1, 1), club::kStockMax);
    EXPECT_EQ(club::stockAfter(club::kStockMax, 1), std::nullopt);
    EXPECT_EQ(club::stockAfter(-club::kStockMax, -1), std::nullopt);
    EXPECT_EQ(club::stockAfter(0, 99'999'999'999), std::nullopt);
    EXPECT_EQ(club::stockAfter(std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()), std::nullopt);
}

// A typed quantity is a whole number in the stock range; below zero only
// where the sign allows it.
TEST(Amounts, ATypedQuantityIsAWholeNumberInTheStockRange)
{
    using club::AmountSign;
    const struct {
        const char* typed;
        std::optional<qint64> any, notNegative;
    } cases[] = {
        {"3", 3, 3},
        {" 12 ", 12, 12},
        {"0", 0, 0},
        {"-2", -2, std::nullopt},
        {"2147483647", club::kStockMax, club::kStockMax},
        {"2147483648", std::nullopt, std::nullopt},
        {"1.5", std::nullopt, std::nullopt},
        {"abc", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(club::parseTypedQuantity(QString::fromLatin1(c.typed)), c.any) << c.typed;
        EXPECT_EQ(club::parseTypedQuantity(QString::fromLatin1(c.typed), AmountSign::NotNegative), c.notNegative) << c.typed;
    }
}

// Full-width digits, point and sign as a Chinese input method types them
// are read as their ASCII twins by every reader of a typed number: an
// amount (实收, 卡面值, 预售价), a discount, a measure, a count.
TEST(Amounts, FullWidthNumbersReadAsTheirAsciiTwinsEverywhere)
{
    using club::AmountSign;
    const struct {
        const char* wide;
        const char* ascii;
    } cases[] = {
        {"１２", "12"},       {"　１２．５ ", " 12.5 "}, {"－３", "-3"}, {"＋７", "+7"}, {"８５．５５５", "85.555"},
        {"９０。５", "90.5"}, {"１２ａ", "12a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wide);
        const QString wide = QString::fromUtf8(c.wide), ascii = QString::fromUtf8(c.ascii);
        EXPECT_EQ(club::parseTypedAmount(wide), club::parseTypedAmount(ascii));
        const auto discount = [](const QString& t) {
            const auto d = club::parseTypedDiscount(t, club::DiscountRange::Any);
            return d ? std::optional<qint64>(d->tenThousandths) : std::nullopt;
        };
        EXPECT_EQ(discount(wide), discount(ascii));
        EXPECT_EQ(club::typedNumberFault(wide, 4, 1, AmountSign::NotNegative),
                  club::typedNumberFault(ascii, 4, 1, AmountSign::NotNegative));
        EXPECT_EQ(club::parseTypedQuantity(wide), club::parseTypedQuantity(ascii));
    }
    // Not a case of sameness only: the twins are numbers.
    EXPECT_EQ(club::parseTypedAmount(QStringLiteral("１２．５")), rt::Money::fromFen(1250));
    EXPECT_EQ(club::parseTypedQuantity(QStringLiteral("１２")), 12);
}

// A refusal names the fault the typed text has, not every rule of the field.
TEST(Amounts, ARefusalNamesTheFaultThatApplies)
{
    using club::AmountSign;
    const struct {
        const char* typed;
        AmountSign sign;
        const char* text;
    } amounts[] = {
        {"85.555", AmountSign::NotNegative, "金额“85.555”不正确：最多两位小数，请重新输入"},
        {"-3", AmountSign::NotNegative, "金额“-3”不正确：不能为负数，请重新输入"},
        {"-3.555", AmountSign::NotNegative, "金额“-3.555”不正确：不能为负数，请重新输入"},
        {"-3.555", AmountSign::Any, "金额“-3.555”不正确：最多两位小数，请重新输入"},
        {"1234567890123456", AmountSign::Any, "金额“1234567890123456”不正确：最多 15 位整数，请重新输入"},
        {"１２.３４５", AmountSign::Any, "金额“１２.３４５”不正确：最多两位小数，请重新输入"},
        {"瓶", AmountSign::NotNegative, "金额“瓶”不正确：须为数字，最多两位小数、15 位整数，请重新输入"},
    };
    for (const auto& c : amounts)
        EXPECT_EQ(club::typedAmountRefusal(QString::fromUtf8(c.typed), c.sign), QString::fromUtf8(c.text)) << c.typed;

    using F = club::NumberFault;
    const struct {
        const char* typed;
        F fault;
    } measures[] = {
        {"175.5", F::None},
        {"70.50", F::None},
        {"-0", F::None},
        {"1e300", F::NotANumber},
        {"1e-300", F::NotANumber},
        {"-3", F::Negative},
        {"-1e300", F::NotANumber},
        {"99999999999", F::TooManyDigits},
        {"85.555", F::TooManyDecimals},
        {"1e2", F::NotANumber},
        {"1.2.3", F::NotANumber},
        {"+-3", F::NotANumber},
        {"nan", F::NotANumber},
        {"", F::NotANumber},
        {"3,5", F::NotANumber},
    };
    for (const auto& c : measures)
        EXPECT_EQ(club::typedNumberFault(QString::fromUtf8(c.typed), 4, 1, AmountSign::NotNegative), c.fault) << c.typed;
}

// A setting is read as every typed number and taken only within its rule:
// its decimals, its range, whole units of its last decimal.
TEST(Amounts, ATypedSettingIsItsNumberWithinItsRule)
{
    const club::NumberRule days{0, 0, 365}, factor{4, 1, 10000}, yuan{2, 0, 999'999'999'999'999};
    const struct {
        const char* typed;
        const club::NumberRule* rule;
        std::optional<qint64> units;
    } cases[] = {
        {"７", &days, 7},
        {" 365 ", &days, 365},
        {"366", &days, std::nullopt},
        {"-3", &days, std::nullopt},
        {"7.5", &days, std::nullopt},
        {"7.0", &days, 7},
        {"inf", &days, std::nullopt},
        {"nan", &days, std::nullopt},
        {"1e300", &days, std::nullopt},
        {"1e2", &days, std::nullopt},
        {"０．８５", &factor, 8500},
        {"1", &factor, 10000},
        {"1.5", &factor, std::nullopt},
        {"0", &factor, std::nullopt},
        {"0.00001", &factor, std::nullopt},
        {"99999999999", &yuan, 9'999'999'999'900},
        {"85.555", &yuan, std::nullopt},
        {"", &yuan, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(club::parseTypedSetting(QString::fromUtf8(c.typed), *c.rule), c.units);
    }
    EXPECT_EQ(club::settingNumberText(8500, 4), "0.85");
    EXPECT_EQ(club::settingNumberText(-300, 2), "-3");
    // The words name the fault that applies.
    EXPECT_EQ(club::typedSettingRefusal(QStringLiteral("折扣系数"), QStringLiteral("1.5"), factor),
              "折扣系数“1.5”不正确：须大于 0 且不大于 1，请重新输入");
    EXPECT_EQ(club::typedSettingRefusal(QStringLiteral("天数"), QStringLiteral("-3"), days),
              "天数“-3”不正确：不能为负数，请重新输入");
    EXPECT_EQ(club::typedSettingRefusal(QStringLiteral("天数"), QStringLiteral("7.5"), days),
              "天数“7.5”不正确：须为整数，请重新输入");
    EXPECT_EQ(club::typedSettingRefusal(QStringLiteral("天数"), QStringLiteral("nan"), days),
              "天数“nan”不正确：须为整数，须在 0 到 365 之间，请重新输入");
}
