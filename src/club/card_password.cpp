/*
 * Verifies and stores the password hashes of cards. checkCardPassword reports what it found, and
 * admits turns that finding into yes or no for the place that asked; opens chains the two.
 */
#include "club/card_password.h"

#include "runtime/core/secrets.h"
#include "runtime/core/transaction.h"
#include "runtime/core/unit_of_work.h"

namespace club {

PasswordCheck checkCardPassword(rt::Transaction& t, const QString& cardNo, const QString& typed)
{
    rt::Row card;
    const int rc = t.selectInto(QStringLiteral("SELECT card_password FROM member_card WHERE 会员卡号 = ?"), {cardNo}, card);
    if (rc == rt::kNoRow) return PasswordCheck::NoCard;
    if (rc != 0) return PasswordCheck::Failed;
    // Settled before verifyPassword, so typed text is never compared with an absent hash.
    if (card.isNull(0) || card.str(0).isEmpty()) return PasswordCheck::NoPassword;
    return rt::verifyPassword(card.str(0), typed) ? PasswordCheck::Opens : PasswordCheck::Wrong;
}

PasswordCheck checkCardPassword(const QString& cardNo, const QString& typed, QString* error)
{
    rt::UnitOfWork read; // ended by the unit's rollback
    const PasswordCheck check = checkCardPassword(read.transaction(), cardNo, typed);
    // Copied while the unit is still open, since the text belongs to its transaction.
    if (check == PasswordCheck::Failed && error) *error = read.transaction().SQLErrText;
    return check;
}

bool hasCardPassword(rt::Transaction& t, const QString& cardNo)
{
    rt::Row card;
    // A missing card or a failed read also gives false, and the columns are then not touched.
    return t.selectInto(QStringLiteral("SELECT card_password FROM member_card WHERE 会员卡号 = ?"), {cardNo}, card) == 0
        && !card.isNull(0) && !card.str(0).isEmpty();
}

bool admits(PasswordCheck check, PasswordUse use)
{
    switch (check) {
    case PasswordCheck::Opens: return true;
    case PasswordCheck::NoPassword: return use == PasswordUse::Identify;
    case PasswordCheck::Wrong:
    case PasswordCheck::NoCard:
    case PasswordCheck::Failed: return false;
    }
    return false;
}

bool opens(const QString& cardNo, const QString& typed, PasswordUse use)
{
    return admits(checkCardPassword(cardNo, typed), use);
}

bool setCardPassword(rt::Transaction& t, const QString& cardNo, const QString& password)
{
    rt::Bind stored; // null: no password
    if (!password.isEmpty()) {
        const QString hash = rt::hashPassword(password);
        // Without this return an empty hash would be stored, which checkCardPassword reads as
        // NoPassword, and the card would then pass Identify with any text.
        if (hash.isEmpty()) return false;
        stored = hash;
    }
    return t.exec(QStringLiteral("UPDATE member_card SET card_password = ? WHERE 会员卡号 = ?"), {stored, cardNo}) == 0
        && t.SQLNRows == 1;
}

} // namespace club
