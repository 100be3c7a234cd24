#pragma once
// The engine's own handle, used beside the program's connection by what
// works on whole database files (the upgrade, the backup and the restore
// and their checks): one set of the small pieces they all need.
#include <QByteArray>
#include <QString>
#include <QStringList>

struct sqlite3;
struct sqlite3_stmt;

namespace rt {

enum class StepFault;

// A prepared statement, finalized with its scope.
class Statement {
public:
    Statement(sqlite3* db, const QByteArray& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool prepared() const { return prepared_; }
    sqlite3_stmt* st() const { return st_; }
    int step();

private:
    sqlite3_stmt* st_ = nullptr;
    bool prepared_ = false;
};

// A column of st's current row as text; a null is a null QString.
QString columnText(sqlite3_stmt* st, int column);
// The first column of sql's first row as a number (a PRAGMA's value); *ok
// false when there is none.
int intOf(sqlite3* db, const char* sql, bool* ok);
// The names of db's own tables, the engine's left out.
QStringList tablesOf(sqlite3* db);

// How long a connection waits for another's lock before it gives up.
constexpr int kBusyWaitMs = 10000;

// A connection of its own on file: it waits kBusyWaitMs for another's lock.
// Null, with *why set when given, when the file cannot be opened; *fault,
// when given, says what it met (rt::stepFault).
sqlite3* openConnection(const QString& file, int flags, QString* why = nullptr, StepFault* fault = nullptr);

// Removes file and the log files the engine keeps beside it.
void removeWithSidecars(const QString& file);
// The room on disk work on a database holds, by one rule for the upgrade
// and the restore: copied bytes of pages of pageSize, and the write-ahead
// log of one transaction that changes logged bytes of them. The log holds
// each page the transaction changes once, however often it changes it: a
// frame each (the page and a 24-byte header) after a 32-byte header of its
// own. Both in whole pages.
qint64 roomFor(qint64 copied, qint64 logged, qint64 pageSize);
// The room bytes take, in whole megabytes rounded up, as a message asks for it.
qint64 megabytesFor(qint64 bytes);
// The bytes free for this program on the disk of folder; -1 when unknown.
qint64 freeBytesIn(const QString& folder);
// What every box about room says of it: the room work (升级, 备份, 恢复) needs
// on folder's disk and what is free there. The need is rounded up and what
// is free down, so that the two never read as equal; part of one megabyte
// free is 不到 1 MB, never 0 MB.
QString roomWords(const QString& work, const QString& folder, qint64 needed, qint64 available);

} // namespace rt
