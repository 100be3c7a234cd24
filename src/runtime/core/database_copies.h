#pragma once
// Copies of the database and the return of one. Both keep the file the
// program works on whole whatever fails. A backup is written beside its
// target under a temporary name, synced, read, and only then renamed over
// it, unless its reading found damage (rt::fateOfWritten). A
// restore's copy beside the live file is the program's scratch, never
// flushed: it goes into the live file in one write transaction of the
// engine's, whose commit is flushed.
#include "runtime/core/engine_text.h"
#include "runtime/core/work_shown.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

struct sqlite3;

namespace rt {

class Transaction;

// A connection of its own on file (as openConnection) that reads as the
// program's own does: memory-mapped pages and its page cache. *fault:
// what a failed open met (rt::stepFault).
sqlite3* openTunedConnection(const QString& file, int flags, QString* why = nullptr, StepFault* fault = nullptr);

// A stand-alone copy of the database source is connected to (what its log
// holds included) in file, made empty and private beforehand: every page
// through the engine's page copy in large steps, in one read snapshot of
// source, no log file beside it; flushed to the disk when durable. A
// connection that holds the write lock cannot be the source: the copy is
// read through another. *fault: what it failed on (rt::stepFault).
bool copyDatabaseTo(sqlite3* source, const QString& file, QString* why, WorkShown* shown, bool durable = true,
                    StepFault* fault = nullptr);

// What the caller lends a backup or a restore.
struct CopyWork {
    ShowWork show;
    // The folder the last backup went to, where one killed there left its
    // temporaries; and the folder of a backup about to start, noted first.
    std::function<QString()> lastBackupFolder = {};
    std::function<void(const QString&)> noteBackupFolder = {};
};

struct FileOutcome {
    bool ok = false;
    bool connected = true; // the transaction is connected afterwards
    QString reason;        // why not, for the operator
    // What stopped it on the way, in short words for the operation log (磁盘空间
    // 不足, 读写数据库文件时出错…); empty for a refusal and for damage found.
    QString cause = {};
    bool cancelled = false; // stopped by the operator: nothing to tell him
    QString notice = {};    // a backup the restore would refuse: why
    // The tables whose indexes did not hold what their rows call for: built
    // again from the rows by the restore, or by a restore of the backup.
    QStringList rebuilt = {};
    // A backup's findings in the live database itself (its copy is its
    // pages): the tables whose indexes were built again there from the rows
    // (they lacked rows; nothing lost), why that could not be done, and what
    // of it is damaged (indexDamageText), which nothing here mends.
    QStringList liveMended = {};
    QString liveNotMended = {};
    QString liveDamage = {};
    // Where a backup whose copy held damage keeps that copy (never under
    // the name asked for); empty when it kept none.
    QString keptDamaged = {};
};

// Why target cannot take a backup (a quote in the name, the live database
// under any name, a folder, a missing folder); empty when it can.
QString backupTargetProblem(const QString& target);

// An online copy of t's open database into target, taken by the engine in
// one read snapshot: other connections go on writing meanwhile. A name with
// a double quote, or the live file itself, is refused. A copy the restore
// would refuse (a schema not the program's, values it never writes) is still
// written, with the restore's reason in notice: the copy is read as the
// restore reads it, by every check but the upgrade's. Its faults are the
// live database's (the copy is its pages): indexes that lack rows are built
// again there and the copy taken again (liveMended). Damage nothing mends
// fails the backup (liveDamage says it): the copy never takes target's
// name, whatever is there stays, and the copy is kept beside under a name
// that says it is damaged (keptDamaged). A disk without room for every page
// is refused before anything is written, with the room it takes. The
// tables whose indexes a restore of the copy would build again are in
// rebuilt.
FileOutcome backupDatabase(Transaction& t, const QString& target, const CopyWork& work);

// What differs between the schema of the database t is connected to and the
// program's, as the restore would refuse it in a backup; empty when nothing
// does. An index or trigger of the program's that is missing is made in it
// (committed, shown by show); nothing else is changed.
QString liveSchemaDifference(Transaction& t, const ShowWork& show);

// Puts the database in source in place of the data t is connected to and
// connects t to it again. The source must be a whole file of this program's
// database, sound, and not the live file. It is copied beside the live file,
// checked and upgraded there, and only then put into the live file, in one
// write transaction of the engine's, so other connections (other desks) go
// on with the new data. The data replaced are held in a read snapshot, which
// keeps them in the file, until t is connected to the new ones, and go back
// on any failure until then: every such failure ends with the old data
// connected. Success comes only once the new data are on the disk: their
// commit flushed, and the log put back into the file, or, while another
// desk's reader keeps it out, left flushed for the program to put back once
// the reader is gone. A log that cannot go back for another reason (a full
// disk) is no success, though the new data stay connected; it too is put
// back later. A sound backup is only read: an index is built again only
// where it disagrees with its rows (or cannot be read against them), and the
// upgrade and the date rewrite run only for a backup of an older version or
// with dates to rewrite. A backup with a journal left by a writer that died
// beside it is refused. beforeReplace runs once the file has passed every
// check, before anything of the operator's ends, with nothing shown: false
// stops the restore there (cancelled).
FileOutcome restoreDatabase(Transaction& t, const QString& source, const CopyWork& work,
                            const std::function<bool()>& beforeReplace = {});

// Tests break the restore's copy: called after each block with the bytes
// copied so far; false fails the copy there. Empty removes the hook.
void setRestoreCopyHook(std::function<bool(qint64)> hook);
// Tests fill the disk the moment a copy is whole on it (a backup's, the copy
// kept before an upgrade, the restore's beside the live file), before it is
// read: called with the copy's name. Empty removes the hook.
void setCopyWholeHook(std::function<void(const QString&)> hook);
// Tests break the restore's new connection: called once the new data are in
// the file; false fails the connection there. Empty removes the hook.
void setRestoreConnectHook(std::function<bool()> hook);

} // namespace rt
