#pragma once
// Members entering and leaving the club, without the windows: a visit is an
// entry_log row, open while it has no exit time, and holds a hand tag.
#include <QDate>
#include <QString>
#include <optional>

namespace club {

inline const QString kTagFree = QStringLiteral("空闲");
inline const QString kTagInUse = QStringLiteral("在用");

enum class CheckIn {
    Entered,
    NoPassword, // nothing typed
    NoTag,      // no hand tag given
    NoCard,
    NotInUse,          // any state other than "启用" (none recorded passes)
    WrongPassword,     // a card without a password takes any typed one
    OpenVisit,         // the card has not left since its last entry
    Expired,           // used up or past its end date, by its kind
    EndDateUnreadable, // a timed kind whose stored end date is no date
    TagUnknown,
    TagInUse,
    Failed,
};

struct CheckInRequest {
    QString cardNo;
    QString password; // as typed, matched exactly
    QString tagNo;
    QString operatorName;
    QDate today; // invalid: the server's today
};

struct CheckInResult {
    CheckIn outcome = CheckIn::Failed;
    QString visitId; // the entry_log id of the new visit
    QString error;   // the database's reason of a failure
};

// Checks the card (state, password, open visit, validityOn at the entry)
// and the tag, then counts the visit on counted kinds, writes the
// visit and takes the tag, committed together or not at all.
CheckInResult checkIn(const CheckInRequest& request);

enum class CheckOut { Left, NoOpenVisit, Failed };

struct CheckOutResult {
    CheckOut outcome = CheckOut::Failed;
    QString visitId;
    QString error;
};

// Closes the card's open visit (exit time from the server, never before its
// entry time) and frees its tag, in one unit; a tag that another open visit
// holds stays in use.
CheckOutResult checkOut(const QString& cardNo);

// Frees a tag left in use, committed at once. False when the tag was not in
// use or the write failed (the tag is then left as it was).
bool freeTag(const QString& tagNo);

// Whether any hand tag is registered: a new club has none until it
// registers them, and nobody can enter before.
bool anyTagRegistered();

} // namespace club
