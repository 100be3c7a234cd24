// The amounts the card money windows take (the bookings themselves:
// tests/club/card_operations_test.cpp).
#include "cards_fixture.h"

#include "grid/kit/card_money_window.h"

using cards_testing::CardsTest;
using kit::AmountCheck;

namespace {

class CardRecords : public CardsTest { };

} // namespace

TEST_F(CardRecords, AmountsAreParsedOnceAndOnlyPositiveOnesPass)
{
    // What is typed, the verdict on it, and its value in fen.
    struct Case {
        const char* typed;
        AmountCheck check;
        qint64 fen;
    };
    // Blanks count as empty, and a unit after the number spoils it. 100.5 is 10050 fen, the
    // smallest amount that passes is 0.01 or 1 fen, and full-width digits are read like ordinary
    // ones.
    const Case cases[] = {
        {"", AmountCheck::Empty, 0},
        {"   ", AmountCheck::Empty, 0},
        {"abc", AmountCheck::NotAnAmount, 0},
        {"1.2.3", AmountCheck::NotAnAmount, 0},
        {"100元", AmountCheck::NotAnAmount, 0},
        {"0", AmountCheck::NotPositive, 0},
        {"0.00", AmountCheck::NotPositive, 0},
        {"-5", AmountCheck::NotPositive, -500},
        {"100", AmountCheck::Ok, 10000},
        {"100.5", AmountCheck::Ok, 10050},
        {"0.01", AmountCheck::Ok, 1},
        {"40000", AmountCheck::Ok, 4000000}, // beyond 16 bits
        {"１００", AmountCheck::Ok, 10000},
    };
    for (const Case& c : cases) {
        const kit::Amount a = kit::parseAmount(QString::fromUtf8(c.typed));
        EXPECT_EQ(a.check, c.check) << c.typed;
        // The value is compared just for amounts that pass; for the others the verdict decides.
        if (a.check == AmountCheck::Ok) {
            EXPECT_EQ(a.value.fen(), c.fen) << c.typed;
        }
    }
}
