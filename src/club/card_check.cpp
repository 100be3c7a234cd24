/*
 * Decides whether a desk may use a card and words the refusal when it may not. The checks stop at
 * the first that fails, so the card's own data is filled in only for Passed and NotInUse. Both
 * checkCard overloads take the same path and differ in who owns the transaction; refusalText then
 * turns the outcome into the desk's message.
 */
#include "club/card_check.h"

#include "club/card.h"
#include "club/desk_refusals.h"
#include "club/settings.h"
#include "runtime/core/transaction.h"
#include "runtime/core/unit_of_work.h"

namespace club {

// A character outside the basic plane is a surrogate pair in QString: its high half counts 2 and
// its low half is skipped. "A1卡" gives 1 + 1 + 2 = 4.
int cardNumberSize(const QString& cardNo)
{
    int n = 0;
    for (QChar c : cardNo) {
        if (c.isLowSurrogate()) continue; // one character with its high half
        n += c.unicode() < 0x80 ? 1 : 2;
    }
    return n;
}

bool hasCardNumberLength(const QString& cardNo, std::optional<int> length)
{
    return length && cardNumberSize(cardNo) == *length;
}

bool stateInUse(const std::optional<QString>& state) { return !state || *state == kCardInUse; }

CheckedCard checkCard(rt::Transaction& t, const QString& cardNo)
{
    CheckedCard c;
    c.cardNo = cardNo;
    const auto failed = [&] {
        c.outcome = CardCheck::Failed;
        c.error = t.SQLErrText;
        return c;
    };
    const std::optional<int> length = readCardNumberLength(t);
    // A missing length is a read failure only with a negative SQLCode; otherwise it falls through
    // to the next test and ends as WrongLength.
    if (!length && t.SQLCode < 0) return failed();
    if (!hasCardNumberLength(cardNo, length)) {
        c.outcome = CardCheck::WrongLength;
        return c;
    }
    Card card;
    const int rc = readCard(t, cardNo, card);
    if (rc == rt::kNoRow) {
        c.outcome = CardCheck::NotFound;
        return c;
    }
    if (rc != 0) return failed();
    c.state = card.state;
    c.memberName = card.memberName;
    c.cardType = card.cardType;
    c.balance = card.balance;
    c.points = card.points;
    c.outcome = stateInUse(c.state) ? CardCheck::Passed : CardCheck::NotInUse;
    return c;
}

CheckedCard checkCard(const QString& cardNo)
{
    rt::UnitOfWork read; // ended by the unit's rollback
    return checkCard(read.transaction(), cardNo);
}

QString refusalText(CardCheck outcome, Desk desk)
{
    switch (outcome) {
    case CardCheck::Passed: return {};
    case CardCheck::WrongLength: return QStringLiteral("卡号位数不正确");
    case CardCheck::NotFound: return desk == Desk::Consumption ? QStringLiteral("无该卡信息 ...") : kCardNotStored;
    case CardCheck::NotInUse:
        switch (desk) {
        case Desk::Cards: return kCardNotIssued;
        case Desk::CounterSale: return QStringLiteral("卡号未正常启用，请检查状态后再试");
        case Desk::Consumption: return QStringLiteral("该卡已停用，不能进行消费 ...");
        }
        // Reached only by a desk value outside the enumerators; the text is then empty.
        break;
    // The bare outcome carries no engine's words; the CheckedCard overload adds them.
    case CardCheck::Failed: return cardReadFailedText(QString());
    }
    return {};
}

QString refusalText(const CheckedCard& card, Desk desk)
{
    return card.outcome == CardCheck::Failed ? cardReadFailedText(card.error) : refusalText(card.outcome, desk);
}

QString cardReadFailedText(const QString& error) { return kCardReadFailed + error; }

} // namespace club
