#pragma once
// The database this program keeps. The file header says whose it is
// (application_id) and which schema it has (user_version). A database of an
// earlier version is brought up to date on connect by the steps in
// schema.cpp, in one transaction, after a copy of it is kept beside it.
#include "runtime/core/engine_text.h"
#include "runtime/core/work_shown.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;

namespace rt {

constexpr int kDatabaseApplicationId = 0x434C4D42; // "CLMB"

// How the program's connections read: whole lists through memory-mapped
// pages, and a 16 MiB page cache that keeps a list read again in memory.
constexpr const char* kReadTuning = "PRAGMA mmap_size=268435456; PRAGMA cache_size=-16384";

// Whether a step's run may be left to a later step that runs the same:
// Yes where its SQL reads nothing run writes (the date rewrite before
// triggers and indexes only), so that an upgrade across several such steps
// runs it once.
enum class RewriteMayWait { No, Yes };

// One upgrade: the SQL (one or more statements) that turns a database of
// version - 1 into one of version, after run (when given) has rewritten rows.
// A run done once in an upgrade is not done again: no step's SQL writes
// what it rewrites.
// writes: the tables (blank-separated) whose every row, or a whole new
// index on them, the step writes; what else it writes is a few pages (the
// schema, small tables, partial indexes of few rows). The room its log
// takes is reckoned from them.
struct SchemaStep {
    int version;
    const char* sql;
    bool (*run)(sqlite3* db, QString* error) = nullptr;
    RewriteMayWait mayWait = RewriteMayWait::No;
    const char* writes = nullptr;
};
const std::vector<SchemaStep>& schemaSteps();
// The version of db/schema.sql: the last step's, or 1.
int schemaVersion();

// What a file holds, read without writing a byte to it.
struct DatabaseIdentity {
    bool ours = false;    // this program's database, of any version
    int version = 0;      // its schema version (1 for one delivered before versions were kept)
    QString problem;      // why it cannot be used, when it cannot
    bool forRoom = false; // it cannot be read for want of room on its disk
    // What its reading met where it failed (rt::stepFault).
    StepFault fault = StepFault::None;
    // With withRoom, the room its upgrade to currentVersion needs beside
    // it, a copy left out: the log of its one transaction (0 when it needs
    // none); reckoned from the tables the steps write, which it reads.
    qint64 upgradeRoom = 0;
    // How much the file may grow by that upgrade (0 when it needs none).
    qint64 upgradeGrowth = 0;
};
DatabaseIdentity inspectDatabase(const QString& file, int currentVersion = schemaVersion(), bool withRoom = false);

// Whether the last failure on db was a disk without room (full, a quota, a
// file size limit).
bool failedForRoom(sqlite3* db);
// The room an upgrade leaves free beside a file of fileBytes for the club
// to go on working: the larger of 50 MB and a tenth of the file.
qint64 roomToWorkAfterUpgrade(qint64 fileBytes);
// What a start says when the disk of file has no room left for the
// engine's log files: what could not be done, and what to do.
QString noRoomToOpen(const QString& file);

// Upgrades an open database from its version to target with steps: a copy
// first, on disk under its final name beside file (its name in *backup),
// then every step and the new version in one transaction. Without
// keepCopy no copy is made (the caller holds one). On failure nothing is
// changed and *error says why. show shows it at work, when it has any.
// With keepCopy it first makes sure of the room for all it leaves on the
// disk and for the club's work after it, and refuses before writing
// anything without it; its log goes back into the file and is cut back as
// it ends. *forRoom: it failed for want of room. *fault: what the step
// that failed met (rt::stepFault), None where nothing failed.
bool upgradeDatabase(sqlite3* db, const QString& file, const std::vector<SchemaStep>& steps, int target, QString* error,
                     QString* backup = nullptr, bool keepCopy = true, const ShowWork& show = {}, bool* forRoom = nullptr,
                     StepFault* fault = nullptr);

} // namespace rt
