#pragma once
// What is done to a card: bookings of card money and rebates, password
// changes, state changes, and the card type's values for the card issue.
// Each operation checks the card (club/card_check.h) and its password
// (club/card_password.h) and writes in one unit of its own.
#include "runtime/core/money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace rt {
class Transaction;
}

namespace club {

// ---- card money ----------------------------------------------------------

// The kind column of the money rows.
enum class MoneyKind { TopUp, Withdrawal };
QString kindText(MoneyKind kind); // "存款", "取款"

// OutOfRange: the balance after it would leave the amount range.
enum class Booking { Booked, NoCard, NotInUse, BalanceTooLow, OutOfRange, Failed };
struct BookingResult {
    Booking outcome = Booking::Failed;
    rt::Money balance; // after the booking
    qint64 rowId = 0;  // money_id of the booked row
    QString error;     // the database's reason of a failed booking
};
// Books amount (> 0, parsed once from what was typed) on the checked card: the card is read again inside the
// unit (it must still exist and be in use; a withdrawal must be covered by
// the balance), then the money row and the balance change are committed
// together or not at all.
BookingResult bookCardMoney(MoneyKind kind, const QString& checkedCard, rt::Money amount, const QString& operatorName);

// A rebate: amount (> 0) added to the checked card's balance with its row in
// the card operation log (typed: the amount as the operator typed it), under
// the same rules and in one unit as bookCardMoney.
BookingResult bookRebate(const QString& checkedCard, rt::Money amount, const QString& typed, const QString& operatorName);

// ---- card passwords --------------------------------------------------------

enum class PasswordChange { Changed, EmptyNew, WrongOld, NoCard, Failed };
// Sets newPassword when oldPassword opens the card, with its operation log
// row, committed together. An empty new password is refused (EmptyNew): a
// card that has a password never loses it. A card without a stored password
// is never opened here (WrongOld): it has no old password to give.
PasswordChange changeCardPassword(const QString& cardNo, const QString& oldPassword, const QString& newPassword,
                                  const QString& operatorName);

// ---- card state changes ---------------------------------------------------

// The four state changes: report lost, disable, enable again, take back.
enum class StateChange { Lost, Stop, Start, Logoff };
QString newStateOf(StateChange change); // "挂失", "禁用", "启用", "退卡"
// Whether a card in this state (null: none recorded) may take the change.
bool acceptsState(StateChange change, const QString& state, bool stateIsNull);
// Whether the change asks for the card password (all but enabling).
bool asksPassword(StateChange change);

enum class StateChangeOutcome { Changed, NoCard, WrongState, WrongPassword, Failed };
struct StateChangeResult {
    StateChangeOutcome outcome = StateChangeOutcome::Failed;
    QString state; // the card's state as found, for a refusal
    QString error; // the database's reason of a failed change
};
// Changes the checked card's state with its card operation log row, in one
// unit: the password (where the change asks for one) is verified, the card
// is read again under the write lock and must still be in a state the change
// accepts, then the log row, the state and the commit, all or nothing.
StateChangeResult changeCardState(StateChange change, const QString& checkedCard, const QString& password,
                                  const QString& operatorName);

// ---- card types and the card issue ---------------------------------------

struct CardTypeValues {
    rt::Money faceValue;
    qint64 validDays = 0;
    qint64 uses = 0;
};
// A name without a row gives zeros. The read is ended before it returns.
CardTypeValues lookUpCardType(const QString& typeName);
// The end of a validity: 23:59:00 of the day validDays after today.
QDateTime cardEndDate(const QDate& today, qint64 validDays);

// What a new card starts with: no balance, no points, nothing spent.
struct OpeningValues {
    rt::Money balance, points, spent;
};
inline constexpr OpeningValues kOpeningValues{};
// Writes the opening values onto the card just stored under cardNo, in t's
// open transaction: the issue's own unit, so that the card and its values
// are committed together. The card form writes none of the three, and no
// other write of a card's sums bypasses chargeCard (club/card.h). False
// when no such card is stored or the write fails.
bool writeOpeningValues(rt::Transaction& t, const QString& cardNo);

// Whether a card with this number is stored.
bool cardExists(const QString& cardNo);

} // namespace club
