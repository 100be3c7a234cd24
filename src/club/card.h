#pragma once
// A member card as the club's rules read it, and the writer of its
// sums. Every rule reads a card through readCard, by its number, in the
// caller's unit; every change of a stored card's balance, points,
// accumulated consumption and uses left goes through chargeCard, whose one
// statement holds the guards, so that a desk that read the card earlier can
// neither overdraw it nor push a sum out of its range. The only other write
// of them is the card issue's: writeOpeningValues sets a new card's sums to
// their opening values in the unit that stores the card, before any desk
// can read it.
#include "club/discount.h"
#include "runtime/core/money.h"

#include <QDate>
#include <QString>
#include <optional>

namespace rt {
class Transaction;
}

namespace club {

struct Card {
    QString cardNo;                   // 会员卡号
    QString memberName;               // 会员姓名
    QString cardType;                 // 卡类型
    std::optional<QString> state;     // 卡状态; none: no recorded state
    rt::Money balance;                // 卡余额
    rt::Money points;                 // 卡积分, in hundredths of a point
    rt::Money spent;                  // 累计消费金额
    std::optional<qint64> usesLeft;   // 卡有效次数
    std::optional<qint64> visitCount; // visit_count: the visits counted
    QDate endDate;                    // 截止日期; invalid: none or unreadable
    bool endDateUnreadable = false;   // 截止日期 holds text that is no date
    QString levelCode;                // car_jb
    // Read with CardRead::WithTypeAndLevel only (empty or none otherwise,
    // and when the card has no such type or level).
    QString kind;                          // card_type.card_kind
    QString payKind;                       // card_type.pay_kind; kStoredValueCard when none
    std::optional<qint64> typeUses;        // card_type.uses
    std::optional<Discount> typeDiscount;  // card_type.discount_factor, when in (0, 1]
    QString levelName;                     // card_level.卡名称
    std::optional<Discount> levelDiscount; // card_level.discount as stored
};

// How a stored-value card pays at the check-outs (the card type's
// pay_kind; a type without one is this).
inline const QString kStoredValueCard = QStringLiteral("储值卡");
inline const QString kDiscountCard = QStringLiteral("折扣卡");

// A card type's kind (card_type.card_kind): a timed card holds until its
// end date, a counted one for its uses, a timed-counted one both.
bool timedKind(const QString& kind);
bool countedKind(const QString& kind);

// Where a card is used; each desk counts something of its own. The entry
// counts visits up (visit_count) against its type's limit (card_type.uses,
// read at each entry); the check-out counts the card's own uses left down
// (卡有效次数, copied from its type at issue) and refuses only a discount
// card at none left. The entry and the check-out both ask for their
// counter, and they count different things against limits set at
// different times, so they stay two.
enum class CardUse { Entry, Checkout };

enum class Validity { Valid, Expired, EndDateUnreadable, UsedUp };
// Whether the card may be used on day at the desk, by the kind of its type:
// a timed card holds through its end date and without one, and one stored
// that no date reader can read refuses the card, as the desk cannot tell
// whether it passed; a counted card is used up by its desk's counter (the
// entry says Expired of both). The one test of every look-up and of the unit
// that books on the card. Needs the card read with its type
// (CardRead::WithTypeAndLevel); the state is the card check's.
Validity validityOn(const Card& card, const QDate& day, CardUse use);
// Whether the check-out refuses the card once its uses left are none: a
// counted discount card. Such a card never has a use taken it has not got;
// any other card's uses left stop at none.
bool usesLeftRequired(const Card& card);
// What the desks say of Validity::EndDateUnreadable.
inline const QString kEndDateUnreadable = QStringLiteral("此卡的截止日期无法识别，不能使用，请先更正此卡的截止日期");

enum class CardRead {
    Own,              // the card's own columns
    WithTypeAndLevel, // and those of its type and level
};

// Reads the card cardNo in t's open transaction; forUpdate first opens the
// write (the card cannot change before the unit ends). 0, rt::kNoRow when
// there is no such card, or -1 (t holds the error).
int readCard(rt::Transaction& t, const QString& cardNo, Card& card, CardRead read = CardRead::Own, bool forUpdate = false);

// What one charge does to a card. Positive balance and points are taken
// from it, negative ones put on it; spent is added to the accumulated
// consumption; uses are taken from the uses left.
struct CardCharge {
    rt::Money balance;
    rt::Money points;
    rt::Money spent;
    qint64 uses = 0;
    // Uses taken must be left (Charge::ShortUses); when not, the uses left
    // go down to none and no further.
    bool usesCovered = true;
};

enum class Charge {
    Charged,
    NoCard,
    ShortBalance, // the balance does not cover what is taken
    ShortPoints,  // the points do not cover what is taken
    ShortUses,    // the uses left do not cover the uses taken
    OutOfRange,   // a sum would leave the amount range
    Failed,       // t holds the error
};

// Charges the card in t's open transaction with one statement: what is
// taken must be covered by the card as stored when the statement runs (uses
// taken too, by its uses left, when covered) and every sum must stay in its
// range, else nothing changes. A refusal reads the card to say which guard
// refused it.
Charge chargeCard(rt::Transaction& t, const QString& cardNo, const CardCharge& charge);

} // namespace club
