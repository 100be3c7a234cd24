/*
 * Looks up cards and card types and books money onto or off a card. Each lookup opens its own unit
 * of work and lets it roll back. bookCardMoney() instead takes the write lock, reads the card
 * again and commits the booking together with the new balance, so an earlier checkCard() result is
 * never relied on.
 */
#include "cards/card_records.h"

#include "runtime/transaction.h"
#include "runtime/unit_of_work.h"

namespace cards {

// Gives no length when the setting is absent, null, not a whole number or negative; checkCard()
// then answers WrongLength for every card.
std::optional<int> cardNumberLength()
{
    rt::Row r;
    if (rt::sqlca().selectInto(QStringLiteral("SELECT value FROM club_setting WHERE name = 'card_number_length'"), {}, r)
            != 0
        || r.isNull(0))
        return std::nullopt;
    bool ok = false;
    const int n = r.str(0).trimmed().toInt(&ok);
    if (!ok || n < 0) return std::nullopt;
    return n;
}

CardCheck checkCard(const QString& cardNo)
{
    rt::UnitOfWork unit;   // a read: ended by the unit's rollback
    const std::optional<int> length = cardNumberLength();
    if (!length || cardNo.size() != *length) return CardCheck::WrongLength;
    rt::Row r;
    const int rc = unit.transaction().selectInto(QStringLiteral("SELECT 卡状态 FROM member_card WHERE 会员卡号 = ?"),
                                                 {cardNo}, r);
    if (rc != 0) return CardCheck::NotFound;
    // A null status counts as in use; bookCardMoney() applies the same rule.
    if (!r.isNull(0) && r.str(0) != kCardInUse) return CardCheck::NotInUse;
    return CardCheck::Passed;
}

QString kindText(MoneyKind kind)
{
    return kind == MoneyKind::TopUp ? QStringLiteral("存款") : QStringLiteral("取款");
}

// Expects a positive amount, since the sign is applied here according to kind. Every return before
// the commit leaves the unit to roll back.
BookingResult bookCardMoney(MoneyKind kind, const QString& checkedCard, rt::Money amount, const QString& operatorName)
{
    BookingResult result;
    if (checkedCard.isEmpty()) {
        result.outcome = Booking::NoCard;
        return result;
    }
    rt::UnitOfWork unit;
    rt::Transaction& t = unit.transaction();
    // The card as it is now, under the write lock: nobody changes it between
    // this read and the update.
    if (t.beginWrite() != 0) {
        result.error = unit.error();
        return result;
    }
    rt::Row card;
    const int rc = t.selectInto(QStringLiteral("SELECT 卡状态, 卡余额 FROM member_card WHERE 会员卡号 = ?"), {checkedCard}, card);
    // 100 is the code for no row found; any other nonzero code is a database error.
    if (rc == 100) {
        result.outcome = Booking::NoCard;
        return result;
    }
    if (rc != 0) {
        result.error = unit.error();
        return result;
    }
    if (!card.isNull(0) && card.str(0) != kCardInUse) {
        result.outcome = Booking::NotInUse;
        return result;
    }
    const rt::Money before = card.money(1);
    // The whole balance may be withdrawn: from 50.00, 50.00 passes and 50.01 is refused.
    if (kind == MoneyKind::Withdrawal && before < amount) {
        result.outcome = Booking::BalanceTooLow;
        result.balance = before;
        return result;
    }
    rt::Row id;
    // Only the balance gets the signed value; the card_money row keeps the amount as given and
    // tells the direction by its kind.
    const rt::Money change = kind == MoneyKind::TopUp ? amount : -amount;
    // The order matters: last_insert_rowid() must follow the INSERT directly, and SQLNRows must
    // still belong to the UPDATE when it is tested. The chain stops at the first failure, so the
    // commit is reached only if exactly one card changed.
    if (t.exec(QStringLiteral("INSERT INTO card_money (会员卡号, kind, amount, booked_at, operator_name) "
                              "VALUES (?, ?, ?, ?, ?)"),
               {checkedCard, kindText(kind), amount, rt::serverNow(t), operatorName})
            != 0
        || t.selectInto(QStringLiteral("SELECT last_insert_rowid()"), {}, id) != 0
        || t.exec(QStringLiteral("UPDATE member_card SET 卡余额 = 卡余额 + ? WHERE 会员卡号 = ?"), {change, checkedCard})
            != 0
        || t.SQLNRows != 1 || unit.commit() != 0) {
        result.error = unit.error();
        return result;
    }
    result.outcome = Booking::Booked;
    result.rowId = id.i64(0);
    // The write lock is held since before was read, so the sum matches the stored balance: 100.00
    // and a top-up of 20.00 give 120.00.
    result.balance = before + change;
    return result;
}

// An unknown type name returns the values as CardTypeValues initialises them.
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

// The last day counts almost in full: 30 days from 1 March end on 31 March at 23:59:00, and 0 days
// end today.
QDateTime cardEndDate(const QDate& today, qint64 validDays)
{
    return QDateTime(today.addDays(validDays), QTime(23, 59, 0));
}

bool cardExists(const QString& cardNo)
{
    rt::UnitOfWork unit;
    rt::Row r;
    return unit.transaction().selectInto(QStringLiteral("SELECT 1 FROM member_card WHERE 会员卡号 = ?"), {cardNo}, r)
        == 0;
}

} // namespace cards
