#pragma once
// The card check read raw, as club::checkCard runs it in the open
// transaction: the card number length setting, then the card's state and
// what the desks show of it, typed as the layer types them.
#include "club/card_check.h"
#include "club/settings.h"
#include "raw_db.h"

namespace bench {

inline club::CheckedCard checkCardRaw(RawDb& db, const QString& cardNo)
{
    RawStatement& length = db.prepared("SELECT value FROM club_setting WHERE name = 'card_number_length'");
    RawStatement& card = db.prepared("SELECT 卡状态, 会员姓名, 卡类型, 卡余额, 卡积分 FROM member_card WHERE 会员卡号 = ?");
    std::vector<QVariant> row;
    club::CheckedCard c;
    c.cardNo = cardNo;
    const std::optional<int> set =
        length.selectInto(row) == 0 && row[0].isValid() ? club::cardNumberLengthOf(row[0].toString()) : std::nullopt;
    if (!club::hasCardNumberLength(cardNo, set)) {
        c.outcome = club::CardCheck::WrongLength;
        return c;
    }
    if (card.bind(1, cardNo).selectInto(row) != 0) return c; // NotFound
    if (row[0].isValid()) c.state = row[0].toString();
    c.memberName = row[1].toString();
    c.cardType = row[2].toString();
    c.balance = rt::Money::fromFen(row[3].toLongLong());
    c.points = rt::Money::fromFen(row[4].toLongLong());
    c.outcome = club::stateInUse(c.state) ? club::CardCheck::Passed : club::CardCheck::NotInUse;
    return c;
}

} // namespace bench
