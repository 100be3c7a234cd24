#pragma once
// The database engine's failures in the operator's words.
#include <QString>

struct sqlite3;

namespace rt {

// What an engine's result code (primary or extended) means, in the
// operator's words: a full disk, the database held by another program, a
// damaged file, a duplicate key. detail, the engine's own message, follows
// for a technician where it says more than the code does.
QString engineText(int rc, const QString& detail = QString());
// The same for the last failure on db.
QString engineText(sqlite3* db);

// The words for a file the engine finds damaged, where no code says more.
QString damagedFileText();
// The words for work asked of a database while none is connected.
QString notConnectedText();

} // namespace rt
