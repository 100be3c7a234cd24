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

// What a failed step of the program's own work on a database file (a copy,
// its check, its upgrade) means. Damage only where the engine read the bytes
// and found them wrong (a malformed page, not a database, a unique key
// twice), or where a reading that ran to its end found it (foundDamage);
// anything met on the way (a full disk, an I/O error, no memory, a file
// that would not open, another's lock) is what it is, whatever the
// reading had found so far. rc: the engine's result code, extended where
// there is one (SQLITE_OK for a step outside the engine); systemErrno: the
// system's errno behind it (sqlite3_system_errno, or the call's own), 0 when
// none.
enum class StepFault { None, Damage, DiskFull, IoError, NoMemory, CannotOpen, Busy, Other };
StepFault stepFault(int rc, int systemErrno = 0, bool foundDamage = false);
// The same for the last failure on db.
StepFault stepFault(sqlite3* db);
// A fault in the operator's words, as engineText says its codes: 磁盘空间不足,
// 读写数据库文件时出错（…）, 内存不足 …; empty for None.
QString faultText(StepFault fault);

// The words for a file the engine finds damaged, where no code says more.
QString damagedFileText();
// The words for work asked of a database while none is connected.
QString notConnectedText();

} // namespace rt
