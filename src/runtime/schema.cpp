/*
 * Recognizes a database file before it is put to use and brings an older one up to a wanted
 * version. inspectDatabase opens the file by itself, only to read its stamps and table names.
 * upgradeDatabase works on a connection the caller has open: it saves a copy beside the file, then
 * runs the due steps and writes the new stamps in one transaction, so that a failure leaves the
 * old version in place.
 */
#include "runtime/schema.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <iterator>
#include <sqlite3.h>
#include <sys/stat.h>

namespace rt {

namespace {

// Every change to db/schema.sql adds its step here, and raises the
// user_version at the end of db/schema.sql to the same number:
//     {2, "ALTER TABLE operator ADD COLUMN phone TEXT"},
const std::vector<SchemaStep> kSteps = {
    {2, "CREATE TABLE receipt_print_setting (setting_id INTEGER PRIMARY KEY, "
        "heading_1 TEXT NOT NULL DEFAULT '', heading_2 TEXT NOT NULL DEFAULT '', "
        "heading_3 TEXT NOT NULL DEFAULT '', heading_4 TEXT NOT NULL DEFAULT '');"
        "INSERT INTO receipt_print_setting (setting_id) VALUES (1)"},
};

// Tables by which a database delivered before versions were kept is known.
const char* const kFirstTables[] = {"operator", "operator_right", "operation_log"};

// *ok tells a stored 0 from a failed read, which also returns 0.
int pragmaInt(sqlite3* db, const char* sql, bool* ok)
{
    sqlite3_stmt* st = nullptr;
    int value = 0;
    *ok = sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW;
    if (*ok) value = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return value;
}

QString lastError(sqlite3* db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

// Runs statements separated by ";" and stops at the first that fails; those before it stay in
// effect unless the caller has a transaction open and rolls back.
bool execAll(sqlite3* db, const QByteArray& sql, QString* error)
{
    char* msg = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &msg) == SQLITE_OK) return true;
    if (error) *error = msg ? QString::fromUtf8(msg) : lastError(db);
    sqlite3_free(msg);
    return false;
}

} // namespace

const std::vector<SchemaStep>& schemaSteps() { return kSteps; }

// The last step counts as the newest, so kSteps must stay in ascending order of version.
int schemaVersion() { return kSteps.empty() ? 1 : kSteps.back().version; }

// The caller has to look at problem as well as ours: a database newer than currentVersion is ours
// and still has a problem.
DatabaseIdentity inspectDatabase(const QString& file, int currentVersion)
{
    DatabaseIdentity id;
    sqlite3* db = nullptr;
    // Read-only and immutable: no lock, no -wal or -shm beside a file that
    // may not be ours. The version read here is checked again once open.
    const QByteArray uri = (QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) + QLatin1String("?mode=ro&immutable=1")).toUtf8();
    const int rc = sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) {
        id.problem = QStringLiteral("数据库文件打不开：%1").arg(db ? lastError(db) : QString::fromUtf8(sqlite3_errstr(rc)));
        // SQLite usually hands out a connection even when opening fails, and it must be closed;
        // the message above is taken from it first.
        sqlite3_close(db);
        return id;
    }
    bool ok = false;
    // Opening does not read the file yet, so a file that is no database first fails here.
    const int appId = pragmaInt(db, "PRAGMA application_id", &ok);
    const int version = ok ? pragmaInt(db, "PRAGMA user_version", &ok) : 0;
    int firstTables = 0;
    if (ok) {
        sqlite3_stmt* st = nullptr;
        ok = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?", -1, &st,
                                nullptr) == SQLITE_OK;
        // Each name adds 0 or 1, so the sum equals the size of kFirstTables only when all of them
        // are there.
        for (const char* t : kFirstTables) {
            if (!ok) break;
            sqlite3_bind_text(st, 1, t, -1, SQLITE_STATIC);
            ok = sqlite3_step(st) == SQLITE_ROW;
            if (ok) firstTables += sqlite3_column_int(st, 0);
            // A statement must be reset before the next name can be bound to it.
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    }
    if (!ok) {
        id.problem = QStringLiteral("不是本系统的数据库，或数据库已损坏：%1").arg(lastError(db));
        sqlite3_close(db);
        return id;
    }
    sqlite3_close(db);
    if (appId == kDatabaseApplicationId && version >= 1) {
        id.ours = true;
        id.version = version;
    } else if (appId == 0 && version == 0 && firstTables == int(std::size(kFirstTables))) {
        id.ours = true;     // delivered before versions were kept: version 1, not stamped
        id.version = 0;
    } else {
        id.problem = QStringLiteral("不是本系统的数据库：%1").arg(file);
        return id;
    }
    if (id.version > currentVersion)
        id.problem = QStringLiteral("数据库的版本（%1）比本程序新（%2），请使用新版本的程序。").arg(id.version).arg(currentVersion);
    return id;
}

bool upgradeDatabase(sqlite3* db, const QString& file, const std::vector<SchemaStep>& steps, int target,
                     QString* error, QString* backup)
{
    bool ok = false;
    int from = pragmaInt(db, "PRAGMA user_version", &ok);
    if (!ok) {
        if (error) *error = lastError(db);
        return false;
    }
    if (from > target) {
        if (error) *error = QStringLiteral("数据库的版本（%1）比本程序新（%2），请使用新版本的程序。").arg(from).arg(target);
        return false;
    }
    // Nothing is copied or written when the version already fits.
    if (from == target) return true;

    // A consistent copy (WAL contents included), as private as the database.
    const int shown = std::max(from, 1);
    // An unstamped database (version 0) is named as version 1: "a.db" gives "a.db.v1.bak". If that
    // copy exists, the time is added, so an earlier copy is kept.
    QString copy = file + QStringLiteral(".v%1.bak").arg(shown);
    if (QFileInfo::exists(copy))
        copy = file + QStringLiteral(".v%1-%2.bak").arg(shown).arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")));
    {
        sqlite3_stmt* st = nullptr;
        const QByteArray name = QFile::encodeName(copy);
        // VACUUM cannot run inside a transaction, so the copy comes before BEGIN, and the caller
        // must have none open on db.
        bool copied = sqlite3_prepare_v2(db, "VACUUM INTO ?", -1, &st, nullptr) == SQLITE_OK
            && sqlite3_bind_text(st, 1, name.constData(), -1, SQLITE_TRANSIENT) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_DONE;
        sqlite3_finalize(st);
        struct stat st0 {};
        if (copied && ::stat(QFile::encodeName(file).constData(), &st0) == 0)
            copied = ::chmod(name.constData(), st0.st_mode & 07777) == 0;
        if (!copied) {
            if (error) *error = QStringLiteral("升级前不能保存数据库的副本 %1：%2").arg(copy, lastError(db));
            // A copy that is incomplete or has the wrong mode is not left behind.
            QFile::remove(copy);
            return false;
        }
    }
    // Set before the steps run, so the caller knows the copy even when the upgrade fails.
    if (backup) *backup = copy;

    // IMMEDIATE takes the write lock now, so the version read next cannot change before COMMIT.
    if (!execAll(db, "BEGIN IMMEDIATE", error)) return false;
    // Another instance may have upgraded it while this one waited.
    from = pragmaInt(db, "PRAGMA user_version", &ok);
    QString why;
    if (ok && from > target) {
        ok = false;
        why = QStringLiteral("数据库的版本（%1）比本程序新（%2）").arg(from).arg(target);
    }
    // Version 0 is version 1 without its stamp: steps start at 2.
    for (const SchemaStep& s : steps) {
        if (!ok) break;
        // From version 0 to target 2, max(0, 1) is 1 and step 2 runs. If another instance has
        // reached 2 meanwhile, no step runs and only the stamps are written again.
        if (s.version > std::max(from, 1) && s.version <= target) ok = execAll(db, s.sql, &why);
    }
    if (ok)
        ok = execAll(db,
                     QStringLiteral("PRAGMA application_id = %1; PRAGMA user_version = %2")
                         .arg(kDatabaseApplicationId)
                         .arg(target)
                         .toLatin1(),
                     &why)
            && execAll(db, "COMMIT", &why);
    if (!ok) {
        // Some errors, such as a full disk, can make SQLite roll back by itself; autocommit is
        // then on again and there is nothing left to undo.
        if (!sqlite3_get_autocommit(db)) execAll(db, "ROLLBACK", nullptr);
        if (error) *error = QStringLiteral("数据库升级失败，数据库没有改变（副本：%1）：%2").arg(copy, why);
        return false;
    }
    return true;
}

} // namespace rt
