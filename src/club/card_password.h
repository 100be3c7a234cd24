#pragma once
// Card passwords: stored only as hashes, set and verified here and nowhere
// else. A typed password is compared exactly: case and blanks count.
#include <QString>

namespace rt {
class Transaction;
}

namespace club {

enum class PasswordCheck {
    Opens,
    Wrong,
    NoPassword, // the card has no stored password (null or empty)
    NoCard,
    Failed, // the card could not be read (t holds the error)
};
// Verifies typed against the card's stored hash, in t's open transaction.
PasswordCheck checkCardPassword(rt::Transaction& t, const QString& cardNo, const QString& typed);
// The same in a read of its own on the shared transaction, ended before it
// returns (the engine's words of Failed in *error). Verifying is slow on
// purpose: call it before a write starts.
PasswordCheck checkCardPassword(const QString& cardNo, const QString& typed, QString* error = nullptr);

// Whether the card has a stored password, in t's open transaction.
bool hasCardPassword(rt::Transaction& t, const QString& cardNo);

// Where a password is asked, and so what a card without one gets.
enum class PasswordUse {
    Identify, // entry, the card password dialog, state changes: needs none
    Payment,  // a payment from the card's stored value: refused
    Change,   // the old password of a password change: refused
};
bool admits(PasswordCheck check, PasswordUse use);
// Opens the card at use.
bool opens(const QString& cardNo, const QString& typed, PasswordUse use);

// Refused wherever a card's password is set: a card without one opens with
// any text at the desks that identify it.
inline const QString kEmptyCardPasswordRefusal = QStringLiteral("卡密码不能为空，请填写<卡密码>再登记!.....");

// The refusal of a stored-value payment, wrong or missing password alike.
inline const QString kStoredValuePasswordRefusal = QStringLiteral("卡类型为：储值卡，请录入卡密码 ...");

// Stores password (empty: none) as the card's password, hashed, in t's
// open transaction. False when hashing failed, the statement failed or no
// card has the number.
bool setCardPassword(rt::Transaction& t, const QString& cardNo, const QString& password);

} // namespace club
