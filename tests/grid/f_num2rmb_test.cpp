// Amounts in Chinese capitals: one table over the rule.
#include "grid/f_num2rmb.h"
#include "runtime/core/money.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(FNum2Rmb, WritesAmountsInCapitals)
{
    struct Case {
        double amount;
        const char* text;
    };
    // Rounding to fen comes before the wording: 0.994 gives 99 fen, 0.995 gives 100 although the
    // nearest double lies slightly under it. 元 is left out when the whole part ends on 万 (10000 is
    // 壹万整) but kept after 亿, and a missing jiao before fen is written 零.
    const Case cases[] = {
        {0, "零元整"},
        {0.05, "零元零伍分"},
        {0.5, "零元伍角"},
        {0.001, "零元整"},
        {-0.001, "零元整"}, // rounds to no amount: no 负
        {0.999, "壹元整"},  // rounds to one yuan
        {0.995, "壹元整"},
        {0.994, "零元玖角玖分"},
        {1, "壹元整"},
        {10, "壹拾元整"},
        {10.2, "壹拾元贰角"},
        {10.5, "壹拾元伍角"},
        {10.05, "壹拾元零伍分"},
        {101, "壹佰零壹元整"},
        {1001, "壹仟零壹元整"},
        {1010, "壹仟零壹拾元整"},
        {10000, "壹万整"},
        {10010, "壹万零壹拾元整"},
        {100000, "壹拾万整"},
        {100000000, "壹亿元整"},
        {100000001, "壹亿零壹元整"},
        {100010000, "壹亿零壹万整"},
        {101000000, "壹亿零壹佰万整"},
        {1002003.45, "壹佰万贰仟零叁元肆角伍分"},
        {1200000000000, "壹万贰仟亿元整"},
        {123456789012.34, "壹仟贰佰叁拾肆亿伍仟陆佰柒拾捌万玖仟零壹拾贰元叁角肆分"},
        {9999999999999.99, "玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
        {-3.5, "负叁元伍角"},
        {-0.5, "负零元伍角"},
        {-10000.07, "负壹万零柒分"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        const auto text = grid::f_num2rmb(c.amount);
        // Must stop the test here, since reading an empty optional below is undefined.
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(*text, QString::fromUtf8(c.text));
    }
    // Money counts in fen, so this is -1002003.45 yuan.
    EXPECT_EQ(grid::f_num2rmb(rt::Money::fromFen(-1002003'45)), QStringLiteral("负壹佰万贰仟零叁元肆角伍分"));
}

TEST(FNum2Rmb, RefusesAmountsOfThirteenDigitsAndMore)
{
    // 9999999999999.996 is below 1e13 but rounds up to it, so the limit applies to the rounded
    // amount; 9999999999999.99 is still written.
    for (double a : {1e13, -1e13, 9999999999999.996, 1e300, std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(grid::f_num2rmb(a).has_value()) << a;
    EXPECT_FALSE(grid::f_num2rmb(rt::Money::fromFen(1'000'000'000'000'000)).has_value());
}

} // namespace
