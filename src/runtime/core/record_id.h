#pragma once
// Record ids made from the clock: "yymmddhhmmssff" (two digits each for
// year, month, day, hour, minute, second and hundredths).
//
// Several program instances may write the same database, so a row's id is
// claimed in the unit that writes the row, under the database's write lock:
// the table record_id_last keeps the last id any instance handed out, and
// the next one is the clock's hundredth, or the last plus one hundredth
// when the clock is not past it (two ids in one hundredth, a clock gone
// back). Ids claimed in a unit that is rolled back are handed out again.
#include <QString>
#include <QStringList>

class QDateTime;

namespace rt {

class Transaction;

// The next count ids (ascending) for rows written in t's open unit. Takes
// the write lock first when the unit does not hold it yet, so call it
// before the unit reads what it must see unchanged, or after its first
// write. Empty on failure, with t's status telling why.
QStringList claimRecordIds(Transaction& t, int count);
// One id; empty on failure.
QString claimRecordId(Transaction& t);

// The id that follows last (empty or unreadable: none) at the clock
// reading now.
QString recordIdAfter(const QString& last, const QDateTime& now);

// The clock reading (local fields) id was made from; invalid when id is not
// such an id.
QDateTime recordIdTime(const QString& id);

} // namespace rt
