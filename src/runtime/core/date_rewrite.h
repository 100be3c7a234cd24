#pragma once
// The upgrade's rewrite of the schema's date columns (rt::dateColumns) into
// their stored form (rt::storedDateText).
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>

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

// The place rule of the rows kept beside a place (rt::momentOf): a sale,
// a consumption, a redemption and a stock movement stand at their day's
// own time where it holds one, else at the moment kept for them on their
// day, else at the moment their id was made with where that is a real one
// on their day, else on the day alone (counted whole); nowhere without a
// readable day, but a line without a day of its own, which stands where
// its consumption stands. The triggers keep it; rows written past them are
// brought to it. Runs in the caller's transaction; *moved (when given):
// the rows it moved.
bool bringToPlaceRule(sqlite3* db, qint64* moved, QString* error);
// Whether a row of db breaks that rule (*any), read only.
bool holdsRowsOffTheirPlace(sqlite3* db, bool* any, QString* error);
// The same in reads of stretch rowids each, every read its own: no read
// keeps the log from going back into the file while other desks write.
// Ends, finding nothing more, once *stop is set.
bool holdsRowsOffTheirPlace(sqlite3* db, bool* any, QString* error, qint64 stretch, const std::atomic<bool>* stop);

// Brings db to the program's rules for its dates, however the file came
// (a start, the end of an upgrade, a restore): every date in its stored
// form, then every row to the place rule. Looked for first, read only; a
// file that needs nothing is not written. In the caller's transaction
// where it holds one, else in one of its own under the write lock.
bool bringToRules(sqlite3* db, QString* error);

// How the rules are brought in short steps, each a write of its own while
// other desks go on writing. step runs work (sql over one range of
// rowids) under the write lock, which it takes and lets go of; false when
// it did not run it (stopped, the lock not had) or work failed, which
// ends the steps. A range holds about as many rows as sql writes in aim,
// from firstStretch.
struct RuleSteps {
    std::function<bool(const QByteArray& sql, const std::function<bool()>& work)> step;
    const std::atomic<bool>* stop = nullptr;
    qint64 firstStretch = 4096;
    std::chrono::milliseconds aim{40};
};
// bringToRules by the same statements, range after range: each range is
// read first with no lock, and written (a step) only where a row of it
// needs it. True once every row is brought; false when the steps ended
// first, with *error set when the engine failed.
bool bringToRulesInSteps(sqlite3* db, const RuleSteps& how, QString* error);

} // namespace rt
