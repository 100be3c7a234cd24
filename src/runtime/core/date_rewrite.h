#pragma once
// The upgrade's rewrite of the schema's date columns (rt::dateColumns) into
// their stored form (rt::storedDateText).
#include <QString>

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

} // namespace rt
