#pragma once
// The upgrade's rewrite of the schema's date columns (rt::dateColumns) into
// their stored form (rt::storedDateText).
#include <QString>
#include <atomic>

struct sqlite3;

namespace rt {

// Rewrites every date in those columns that is not in its stored form but
// readable into that form; leaves the unreadable as they are, a day alone
// where the column says so, and a row whose rewrite a unique key refuses.
// Runs in the caller's transaction; on failure *error says why in the
// operator's words.
bool normaliseStoredDates(sqlite3* db, QString* error);
// Whether normaliseStoredDates would change anything in db (*any), found
// through the columns' partial indexes of unreadable dates where they have
// one; false, with *error set, when the engine fails.
bool holdsDatesToRewrite(sqlite3* db, bool* any, QString* error);

// The place rule of the rows kept beside a place (rt::momentOf): a sale's
// place lies on its day, or it has none where that day is unreadable; a
// line without a day of its own stands where its consumption stands. The
// triggers keep it; rows written past them are brought to it as the
// upgrade that made the rule brought the rows stored before: their day
// stands, and a place on another day gives way to the day alone. Runs in
// the caller's transaction; *moved (when given): the rows it moved.
bool bringToPlaceRule(sqlite3* db, qint64* moved, QString* error);
// Whether a row of db breaks that rule (*any), read only.
bool holdsRowsOffTheirPlace(sqlite3* db, bool* any, QString* error);
// The same in reads of stretch rowids each, every read its own: no read
// keeps the log from going back into the file while other desks write.
// Ends, finding nothing more, once *stop is set.
bool holdsRowsOffTheirPlace(sqlite3* db, bool* any, QString* error, qint64 stretch, const std::atomic<bool>* stop);

} // namespace rt
