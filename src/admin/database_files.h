#pragma once
// Copies of the database and the return of one. Both keep the file the
// program works on whole whatever fails: a copy is written beside its target
// under a temporary name, synced, and only then renamed over it.
#include <QString>
#include <functional>

namespace rt { class Transaction; }

namespace admin {

struct FileOutcome {
    bool ok = false;
    bool connected = true;   // the transaction is connected afterwards
    QString reason;          // why not, for the operator
};

// An online copy of t's open database into target, taken by the engine in
// one read snapshot: other connections go on writing meanwhile. A name with
// a double quote, or the live file itself, is refused.
FileOutcome backupDatabase(rt::Transaction& t, const QString& target);

// Puts the database in source in place of the file t is connected to and
// connects t to it again. The source must be this program's database, sound,
// and not the live file; the live file is replaced only once the copy is
// complete and synced.
FileOutcome restoreDatabase(rt::Transaction& t, const QString& source);

// Tests break the restore's copy: called after each block with the bytes
// copied so far; false fails the copy there. Empty removes the hook.
void setRestoreCopyHook(std::function<bool(qint64)> hook);

} // namespace admin
