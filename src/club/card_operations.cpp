/*
 * Books money on cards and changes their passwords and states, each write in a unit of work whose
 * commit comes last, so that an earlier return leaves nothing written. Money bookings and rebates
 * share changeBalance and differ only in the row they insert; it and changeCardState both start
 * from rereadCard, so they judge the card as stored now and not as the desk last saw it. Their
 * results start out as Failed, which is why an error path may fill in the error text and simply
 * return. The remaining functions serve the card issue: type values, end date and opening sums.
 */
#include "club/card_operations.h"

#include "club/card.h"
#include "club/card_check.h"
#include "club/card_password.h"
#include "club/operators.h"
#include "runtime/core/transaction.h"
#include "runtime/core/unit_of_work.h"

namespace club {

QString kindText(MoneyKind kind) { return kind == MoneyKind::TopUp ? QStringLiteral("存款") : QStringLiteral("取款"); }

namespace {

// The card read again under the write lock of unit: none when it is gone
// (result's outcome set to noCard) or cannot be read (its error set).
template <class Result, class Outcome>
std::optional<Card> rereadCard(rt::UnitOfWork& unit, const QString& cardNo, Result& result, Outcome noCard)
{
    Card card;
    const int rc = readCard(unit.transaction(), cardNo, card, CardRead::Own, true);
    if (rc == 0) return card;
    // Only a missing card sets an outcome here. After a read error the outcome keeps its initial
    // Failed, so a Result type used with this template must start that way.
    if (rc == rt::kNoRow)
        result.outcome = noCard;
    else
        result.error = unit.error();
    return std::nullopt;
}

// A change of the checked card's balance with the row that records it, in
// one unit: the card is read again under the write lock (it must still
// exist and be in use; a withdrawal must be covered), then the row, the
// balance change and the commit, all or nothing. writeRow inserts the row.
template <class WriteRow> BookingResult changeBalance(const QString& checkedCard, rt::Money change, WriteRow writeRow)
{
    BookingResult result;
    if (checkedCard.isEmpty()) {
        result.outcome = Booking::NoCard;
        return result;
    }
    rt::UnitOfWork unit;
    rt::Transaction& t = unit.transaction();
    const std::optional<Card> card = rereadCard(unit, checkedCard, result, Booking::NoCard);
    if (!card) return result;
    if (!stateInUse(card->state)) {
        result.outcome = Booking::NotInUse;
        return result;
    }
    // Set before the charge so that a refusal such as BalanceTooLow still reports the balance
    // found; a successful booking replaces it below.
    result.balance = card->balance;
    // chargeCard takes what is to be deducted, hence the minus: a top-up of 50.00 arrives as
    // change +50.00 and is charged as -50.00, a withdrawal of 50.00 as +50.00. Points, spending
    // and uses are charged zero.
    switch (chargeCard(t, checkedCard, {-change, {}, {}, 0})) {
    case Charge::Charged: break;
    case Charge::NoCard: result.outcome = Booking::NoCard; return result;
    case Charge::ShortBalance: result.outcome = Booking::BalanceTooLow; return result;
    case Charge::ShortPoints:
    case Charge::ShortUses:
    case Charge::OutOfRange: result.outcome = Booking::OutOfRange; return result;
    case Charge::Failed: result.error = unit.error(); return result;
    }
    rt::Row id;
    // last_insert_rowid() gives the connection's latest insert, so it must directly follow
    // writeRow: another insert in between would put a wrong id into rowId. The chain stops at the
    // first failing step, and without the commit the charge made above is undone too.
    if (writeRow(t) != 0 || t.selectInto(QStringLiteral("SELECT last_insert_rowid()"), {}, id) != 0 || unit.commit() != 0) {
        result.error = unit.error();
        return result;
    }
    result.outcome = Booking::Booked;
    result.rowId = id.i64(0);
    result.balance = card->balance + change;
    return result;
}

} // namespace

BookingResult bookCardMoney(MoneyKind kind, const QString& checkedCard, rt::Money amount, const QString& operatorName)
{
    // The sign lives only in the balance change. A withdrawal of 30.00 changes the balance by
    // -30.00, while its row stores 30.00 and the kind text tells the direction.
    const rt::Money change = kind == MoneyKind::TopUp ? amount : -amount;
    return changeBalance(checkedCard, change, [&](rt::Transaction& t) {
        return t.exec(QStringLiteral("INSERT INTO card_money (会员卡号, kind, amount, booked_at, operator_name) "
                                     "VALUES (?, ?, ?, ?, ?)"),
                      {checkedCard, kindText(kind), amount, rt::serverNow(t), operatorName});
    });
}

BookingResult bookRebate(const QString& checkedCard, rt::Money amount, const QString& typed, const QString& operatorName)
{
    // A zero or negative amount gives the default result, Failed with an empty error, before any
    // unit is opened.
    if (amount.isNegative() || amount.isZero()) return {};
    return changeBalance(checkedCard, amount, [&](rt::Transaction& t) {
        return t.exec(
            QStringLiteral("INSERT INTO card_operation_log (会员卡号, amount_text, amount, booked_at, operator_name) "
                           "VALUES (?, ?, ?, ?, ?)"),
            {checkedCard, typed, amount, rt::serverNow(t), operatorName});
    });
}

// ---- card passwords -------------------------------------------------------

PasswordChange changeCardPassword(const QString& cardNo, const QString& oldPassword, const QString& newPassword,
                                  const QString& operatorName)
{
    if (newPassword.isEmpty()) return PasswordChange::EmptyNew;
    rt::UnitOfWork unit;
    rt::Transaction& t = unit.transaction();
    Card card;
    const int rc = readCard(t, cardNo, card, CardRead::Own, true);
    if (rc == rt::kNoRow) return PasswordChange::NoCard;
    if (rc != 0) return PasswordChange::Failed;
    // Verified in the same unit that stores the new password, so the old one is tested against the
    // very hash being replaced.
    if (!admits(checkCardPassword(t, cardNo, oldPassword), PasswordUse::Change)) return PasswordChange::WrongOld;
    // The log row names the card but neither password.
    if (!setCardPassword(t, cardNo, newPassword) || !writeLogRow(operatorName, QStringLiteral("会员卡改密码：") + cardNo)
        || unit.commit() != 0)
        return PasswordChange::Failed;
    return PasswordChange::Changed;
}

// ---- card state changes -----------------------------------------------------

QString newStateOf(StateChange change)
{
    switch (change) {
    case StateChange::Lost: return QStringLiteral("挂失");
    case StateChange::Stop: return QStringLiteral("禁用");
    case StateChange::Start: return kCardInUse;
    case StateChange::Logoff: return QStringLiteral("退卡");
    }
    return {};
}

// Only a disabled or lost card can be enabled, so one taken back (退卡) stays out of use. The other
// three changes need 启用: a lost card must be enabled before it can be disabled. An empty but
// recorded state is not null and is refused by every change.
bool acceptsState(StateChange change, const QString& state, bool stateIsNull)
{
    if (stateIsNull) return true;
    if (change == StateChange::Start) return state == QStringLiteral("禁用") || state == QStringLiteral("挂失");
    return state == kCardInUse;
}

bool asksPassword(StateChange change) { return change != StateChange::Start; }

StateChangeResult changeCardState(StateChange change, const QString& checkedCard, const QString& password,
                                  const QString& operatorName)
{
    StateChangeResult result;
    if (checkedCard.isEmpty()) {
        result.outcome = StateChangeOutcome::NoCard;
        return result;
    }
    // Verified before the unit: the check is a read of its own.
    if (asksPassword(change)) {
        const PasswordCheck check = checkCardPassword(checkedCard, password, &result.error);
        // These two are sorted out before admits, which answers false for them as well and would
        // turn a missing card or a failed read into WrongPassword.
        if (check == PasswordCheck::NoCard || check == PasswordCheck::Failed) {
            result.outcome = check == PasswordCheck::NoCard ? StateChangeOutcome::NoCard : StateChangeOutcome::Failed;
            return result;
        }
        // Identify lets a card without a stored password through, whatever was typed.
        if (!admits(check, PasswordUse::Identify)) {
            result.outcome = StateChangeOutcome::WrongPassword;
            return result;
        }
    }
    rt::UnitOfWork unit;
    rt::Transaction& t = unit.transaction();
    const std::optional<Card> card = rereadCard(unit, checkedCard, result, StateChangeOutcome::NoCard);
    if (!card) return result;
    // The result shows a null state as an empty string, so acceptsState is told separately whether
    // it was null.
    result.state = card->state.value_or(QString());
    if (!acceptsState(change, result.state, !card->state)) {
        result.outcome = StateChangeOutcome::WrongState;
        return result;
    }
    const QString state = newStateOf(change);
    // The commit is reached only after the log row is in and the UPDATE has hit exactly one card.
    // SQLNRows must be read right after that UPDATE, before another statement can replace it.
    if (t.exec(QStringLiteral("INSERT INTO card_operation_log (会员卡号, new_state, booked_at, operator_name) "
                              "VALUES (?, ?, ?, ?)"),
               {checkedCard, state, rt::serverNow(t), operatorName})
            != 0
        || t.exec(QStringLiteral("UPDATE member_card SET 卡状态 = ? WHERE 会员卡号 = ?"), {state, checkedCard}) != 0
        || t.SQLNRows != 1 || unit.commit() != 0) {
        result.error = unit.error();
        return result;
    }
    result.outcome = StateChangeOutcome::Changed;
    return result;
}

// A failed read leaves the same zeros as an unknown name, so a caller cannot tell the two apart.
CardTypeValues lookUpCardType(const QString& typeName)
{
    rt::UnitOfWork unit;
    CardTypeValues v;
    rt::Row r;
    if (unit.transaction().selectInto(
            QStringLiteral("SELECT face_value, valid_days, uses FROM card_type WHERE type_name = ?"), {typeName}, r)
        == 0) {
        v.faceValue = r.money(0);
        v.validDays = r.i64(1);
        v.uses = r.i64(2);
    }
    return v;
}

// Counted in calendar days: 30 January with 3 days ends on 2 February at 23:59:00, and 0 days ends
// today.
QDateTime cardEndDate(const QDate& today, qint64 validDays) { return QDateTime(today.addDays(validDays), QTime(23, 59, 0)); }

bool writeOpeningValues(rt::Transaction& t, const QString& cardNo)
{
    // An UPDATE that matches no card still succeeds as a statement; the row count is what reveals
    // that the card has not been stored yet.
    return t.exec(QStringLiteral("UPDATE member_card SET 卡余额 = ?, 卡积分 = ?, 累计消费金额 = ? WHERE 会员卡号 = ?"),
                  {kOpeningValues.balance, kOpeningValues.points, kOpeningValues.spent, cardNo})
        == 0
        && t.SQLNRows == 1;
}

bool cardExists(const QString& cardNo)
{
    rt::UnitOfWork unit;
    Card card;
    // False covers a failed read as well as a missing card, so it does not prove that the number
    // is free.
    return readCard(unit.transaction(), cardNo, card) == 0;
}

} // namespace club
