// The consumption desk's refusals: each refusing outcome has its words, and
// a card refused at the settlement is refused as its look-up refuses it.
#include "club/card_check.h"
#include "club/consumption_refusals.h"

#include <gtest/gtest.h>

namespace {

using club::CardLookup;
using club::Settle;

// The wording is checked in two steps: refusals must have some text, then texts for the same cause
// must be equal. The first step matters to the second, because two empty texts would also compare
// equal.
TEST(ConsumptionRefusals, EveryRefusalHasItsWordsAndACardIsRefusedAsTheCardCheckRefusesIt)
{
    // The outcomes are listed by hand, so a new one is tested only once it is added here. The
    // number printed on failure tells which one has no words.
    for (CardLookup o : {CardLookup::WrongLength, CardLookup::NoCard, CardLookup::NotInUse, CardLookup::Expired,
                         CardLookup::EndDateUnreadable, CardLookup::UsedUp})
        EXPECT_FALSE(club::refusalText(o).isEmpty()) << int(o);
    for (Settle o : {Settle::NothingToPay, Settle::NoCard, Settle::NotInUse, Settle::WrongPassword, Settle::NoPassword,
                     Settle::BalanceTooLow, Settle::ShortPayment, Settle::AlreadyPaid, Settle::OutOfRange, Settle::Expired,
                     Settle::EndDateUnreadable, Settle::UsedUp, Settle::UnknownGoods, Settle::Failed})
        EXPECT_FALSE(club::refusalText(o).isEmpty()) << int(o);
    EXPECT_EQ(club::refusalText(CardLookup::Found), QString());
    EXPECT_EQ(club::refusalText(Settle::Settled), QString());
    // OtherKind has no words although nothing was settled, so an empty text alone does not mean
    // the payment went through.
    EXPECT_EQ(club::refusalText(Settle::OtherKind), QString());

    using club::CardCheck, club::Desk;
    // These three tie the look-up to the card check's words for this desk. The settlement is then
    // compared with the look-up, so its NoCard and NotInUse match the card check too.
    EXPECT_EQ(club::refusalText(CardLookup::WrongLength), club::refusalText(CardCheck::WrongLength, Desk::Consumption));
    EXPECT_EQ(club::refusalText(CardLookup::NoCard), club::refusalText(CardCheck::NotFound, Desk::Consumption));
    EXPECT_EQ(club::refusalText(CardLookup::NotInUse), club::refusalText(CardCheck::NotInUse, Desk::Consumption));
    EXPECT_EQ(club::refusalText(Settle::NoCard), club::refusalText(CardLookup::NoCard));
    EXPECT_EQ(club::refusalText(Settle::NotInUse), club::refusalText(CardLookup::NotInUse));
    // The end date and the uses are compared between look-up and settlement only.
    EXPECT_EQ(club::refusalText(Settle::Expired), club::refusalText(CardLookup::Expired));
    EXPECT_EQ(club::refusalText(Settle::EndDateUnreadable), club::refusalText(CardLookup::EndDateUnreadable));
    EXPECT_EQ(club::refusalText(Settle::UsedUp), club::refusalText(CardLookup::UsedUp));
}

} // namespace
