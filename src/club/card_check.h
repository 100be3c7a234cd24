#pragma once
// The one card check of every desk: the number's length against the card
// number length setting, the card's existence, then its state.
#include "runtime/core/money.h"

#include <QString>
#include <optional>

namespace rt {
class Transaction;
}

namespace club {

// The state a card must be in to be used.
inline const QString kCardInUse = QStringLiteral("启用");

// A card number's length as the setting counts it: bytes of the Chinese
// 8-bit code page, one per digit or Latin character, two per other
// character. Nothing is trimmed.
int cardNumberSize(const QString& cardNo);
// Whether the number has the set length; no setting: no number has.
bool hasCardNumberLength(const QString& cardNo, std::optional<int> length);

// Whether a card in this state may be used: "启用", or no recorded state
// (null). A card without a state is one nobody has disabled.
bool stateInUse(const std::optional<QString>& state);

// Failed: the card or the length setting could not be read (a locked or
// damaged database file); nothing is known of the card.
enum class CardCheck { Passed, WrongLength, NotFound, NotInUse, Failed };

// The checked card and what the desks show of it.
struct CheckedCard {
    CardCheck outcome = CardCheck::NotFound;
    QString cardNo;               // the number checked
    std::optional<QString> state; // 卡状态; none: no recorded state
    QString memberName;
    QString cardType;
    rt::Money balance;
    rt::Money points; // hundredths of a point
    QString error;    // the engine's words of Failed
    bool passed() const { return outcome == CardCheck::Passed; }
};

// Length, then existence, then state, in t's open transaction: the length
// setting is read once, the card once (not read at all after a wrong
// length).
CheckedCard checkCard(rt::Transaction& t, const QString& cardNo);
// The same in a read of its own on the shared transaction, ended before it
// returns.
CheckedCard checkCard(const QString& cardNo);

// The desks that say a refusal in their own words.
enum class Desk {
    Cards, // card money, entry, redemption
    CounterSale,
    Consumption,
};
// The message of a refusal at a desk (its box is titled kRefusalTitle,
// the consumption's by its window); empty for Passed.
QString refusalText(CardCheck outcome, Desk desk = Desk::Cards);
// The same for a checked card: a failure says why the card could not be read.
QString refusalText(const CheckedCard& card, Desk desk = Desk::Cards);
// A card that could not be read, followed by the engine's words: the
// operator tries again rather than issuing the card anew.
QString cardReadFailedText(const QString& error);
inline const QString kRefusalTitle = QStringLiteral("注意");
// A desk asked to book while its card field no longer shows the card it
// checked, or before any card passed.
inline const QString kCardChanged = QStringLiteral("卡号已改变，请按回车键检查卡号后再试");

} // namespace club
