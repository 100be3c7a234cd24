#pragma once
// The write-ahead log of a database file going back into the file: at once
// where no reader of another desk holds it out, or later, by a keeper that
// lives as long as the program.
#include <QString>

struct sqlite3;

namespace rt {

enum class LogState { InFile, Held, Failed };

// One try at putting the log of db's file back into it and emptying the log:
// what is put back is flushed to the disk first, and the file after it.
// Blocking (with a wait for the locks): a reader of another desk may end in
// the time; passive: no lock waited for, no desk's write held up, nothing
// put back over a page a reader still needs.
LogState putLogBack(sqlite3* db, bool blocking);

// Leaves the log of file to the keeper: a thread of its own tries again
// after a while, never waiting for a lock, until the log is back in its file
// and emptied, or the file is gone. For a log whose commit was flushed, so
// that its data are safe meanwhile (a restart reads them from the log).
void keepLog(const QString& file);

} // namespace rt
