#pragma once
// The card money windows: withdrawal, top-up and rebate.
#include "club/card_operations.h"
#include "grid/kit/card_money_window.h"

namespace cards {

// What both windows share: the card number check and its boxes.
class CardMoneyBase : public kit::CardMoneyWindow {
    Q_OBJECT
public:
    CardMoneyBase(const QString& className, const QString& title);

protected:
    std::optional<CardRefusal> checkCard(const QString& cardNo) override;
    // A booking refused because the card changed since its check, or an
    // amount out of range: why.
    static std::optional<kit::Refusal> refusedCard(club::Booking outcome);
};

class w_member_card_money_out : public CardMoneyBase {
    Q_OBJECT
public:
    w_member_card_money_out();

protected:
    std::optional<kit::Refusal> bookOn(const QString& cardNo, rt::Money amount) override;
};

class w_member_card_paymoney : public CardMoneyBase {
    Q_OBJECT
public:
    w_member_card_paymoney();

protected:
    std::optional<kit::Refusal> bookOn(const QString& cardNo, rt::Money amount) override;
};

// The rebate: the amount added to the card, recorded in the card operation
// log.
class w_member_card_money_sales : public CardMoneyBase {
    Q_OBJECT
public:
    w_member_card_money_sales();

protected:
    std::optional<kit::Refusal> bookOn(const QString& cardNo, rt::Money amount) override;
};

} // namespace cards
