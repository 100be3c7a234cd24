/*
 * Checks that Money turns typed text into a whole count of fen, a hundredth of the printed unit,
 * and that formatting, ratios and sums keep that count exact.
 */
#include "runtime/core/money.h"

#include <gtest/gtest.h>

using rt::Money;

TEST(Money, ParsesOperatorInput)
{
    struct Case {
        const char16_t* text;
        bool ok;
        // Compared only when ok is true; the 0 in refused rows is a filler.
        long long fen;
    };
    // A third decimal rounds half away from zero: 2.675 gives 268 and -0.005 gives -1. Fifteen
    // whole digits are accepted, sixteen refused.
    const Case cases[] = {
        {u"12", true, 1200},
        {u"12.5", true, 1250},
        {u"12.50", true, 1250},
        {u"  0.01 ", true, 1},
        {u".5", true, 50},
        {u"5.", true, 500},
        {u"-3.2", true, -320},
        {u"+7", true, 700},
        {u"１２．３", true, 1230},
        {u"0.005", true, 1},
        {u"0.004", true, 0},
        {u"-0.005", true, -1},
        {u"2.675", true, 268},
        {u"999999999999999", true, 99999999999999900},
        {u"", false, 0},
        {u"   ", false, 0},
        {u".", false, 0},
        {u"-", false, 0},
        {u"12a", false, 0},
        {u"1,000", false, 0},
        {u"1e3", false, 0},
        {u"1.2.3", false, 0},
        {u"1000000000000000", false, 0},
        {u"- 5", false, 0},
    };
    for (const Case& c : cases) {
        const auto m = Money::parse(QString::fromUtf16(c.text));
        EXPECT_EQ(m.has_value(), c.ok) << QString::fromUtf16(c.text).toStdString();
        // EXPECT_EQ carries on after a failure, so m may be empty here and must not be
        // dereferenced.
        if (m && c.ok) {
            EXPECT_EQ(m->fen(), c.fen) << QString::fromUtf16(c.text).toStdString();
        }
    }
}

TEST(Money, FormatsAndRounds)
{
    EXPECT_EQ(Money::fromFen(123450).toString(), "1234.50");
    EXPECT_EQ(Money::fromFen(-5).toString(), "-0.05");
    EXPECT_EQ(Money::fromFen(0).toString(), "0.00");
    EXPECT_EQ(Money::fromFen(123456789).toGroupedString(), "1,234,567.89");
    EXPECT_EQ(Money::fromFen(-100000).toGroupedString(), "-1,000.00");
    // The value is -9223372036854775807 fen: 19 digits, a sign and a point make 21 characters.
    EXPECT_EQ(Money::fromFen(INT64_MIN + 1).toString().size(), 21);

    // Discounts: half away from zero, exact for large amounts.
    EXPECT_EQ(Money::fromFen(999).mulRatio(85, 100).fen(), 849);  // 8.4915
    EXPECT_EQ(Money::fromFen(1010).mulRatio(85, 100).fen(), 859); // 8.585
    // -858.5 goes to -859, mirroring the positive case; rounding halves upward would give -858.
    EXPECT_EQ(Money::fromFen(-1010).mulRatio(85, 100).fen(), -859);
    EXPECT_EQ(Money::fromFen(1).mulRatio(1, 3).fen(), 0);
    EXPECT_EQ(Money::fromFen(900000000000000000).mulRatio(3, 4).fen(), 675000000000000000);
    // The double sum is slightly above 0.3, so the conversion must absorb binary error.
    EXPECT_EQ(Money::fromDouble(0.1 + 0.2).fen(), 30);
    EXPECT_EQ((Money::fromFen(10) + Money::fromFen(20)).fen(), 30);
    EXPECT_LT(Money::fromFen(-1), Money());
}
