#pragma once
// The card check read raw, as club::checkCard runs it in the open
// transaction: the card number length setting, then the card's state and
// what the desks show of it, typed as the layer types them.
#include "club/card_check.h"
#include "club/settings.h"
#include "raw_card.h"
#include "raw_db.h"

namespace bench {

inline club::CheckedCard checkCardRaw(RawDb& db, const QString& cardNo)
{
    RawStatement& length = db.prepared("SELECT value FROM club_setting WHERE name = 'card_number_length'");
    std::vector<QVariant> row;
    club::CheckedCard c;
    c.cardNo = cardNo;
    const std::optional<int> set =
        length.selectInto(row) == 0 && row[0].isValid() ? club::cardNumberLengthOf(row[0].toString()) : std::nullopt;
    if (!club::hasCardNumberLength(cardNo, set)) {
        c.outcome = club::CardCheck::WrongLength;
        return c;
    }
    club::Card card;
    if (readCardRaw(db, cardNo, card) != 0) return c; // NotFound
    c.state = card.state;
    c.memberName = card.memberName;
    c.cardType = card.cardType;
    c.balance = card.balance;
    c.points = card.points;
    c.outcome = club::stateInUse(c.state) ? club::CardCheck::Passed : club::CardCheck::NotInUse;
    return c;
}

} // namespace bench
