#include "runtime/core/database_copies.h"

#include "runtime/core/index_check.h"
#include "runtime/core/journal_check.h"
#include "runtime/core/live_indexes.h"
#include "runtime/core/schema_check.h"
#include "runtime/core/value_check.h"

#include "runtime/core/date_rewrite.h"
#include "runtime/core/engine_text.h"
#include "runtime/core/files.h"
#include "runtime/core/log_keeper.h"
#include "runtime/core/raw_sqlite.h"
#include "runtime/core/schema.h"
#include "runtime/core/table_words.h"
#include "runtime/core/transaction.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QStringList>
#include <QThread>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <future>
#include <optional>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <sqlite3.h>
#include <unistd.h>

namespace rt {

namespace {

std::function<bool(qint64)>& copyHook()
{
    static std::function<bool(qint64)> hook;
    return hook;
}

std::function<bool()>& connectHook()
{
    static std::function<bool()> hook;
    return hook;
}

std::function<void(const QString&)>& copyWholeHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

void copyIsWhole(const QString& file)
{
    if (copyWholeHook()) copyWholeHook()(file);
}

// Of the faults met by the steps of one piece of work, the one that says
// what happened: what the engine met on the way (a full disk, an I/O
// error…) before damage, for a reading met by it did not run to its end.
void noteFault(StepFault* said, StepFault fault)
{
    if (fault != StepFault::None && (*said == StepFault::None || *said == StepFault::Damage)) *said = fault;
}

// A fault met on the way: neither none nor damage found.
bool metOnTheWay(StepFault fault) { return fault != StepFault::None && fault != StepFault::Damage; }

// A fault of the disk or the machine rather than of what a step read or
// wrote (a statement that does not fit the file is the file's).
bool metByDisk(StepFault fault) { return metOnTheWay(fault) && fault != StepFault::Other; }

FileOutcome failed(const QString& reason, bool connected = true) { return {false, connected, reason}; }

// What shows one backup or restore for its time, as the caller shows work;
// null: nothing. Everything the work does on this thread is handed it, and
// what runs on another thread is not.
std::unique_ptr<WorkShown> showWork(const ShowWork& show, const QString& title)
{
    return show ? show(title, nullptr) : nullptr;
}

void tick(WorkShown* shown)
{
    if (shown) shown->tick();
}

// A connection of the work's own, watched by the progress window while it works.
class ShownConnection {
public:
    ShownConnection(WorkShown* shown, sqlite3* db) : shown_(shown), db_(db)
    {
        if (shown_) shown_->watch(db_);
    }
    ~ShownConnection()
    {
        if (shown_) shown_->forget(db_);
    }
    ShownConnection(const ShownConnection&) = delete;
    ShownConnection& operator=(const ShownConnection&) = delete;

private:
    WorkShown* shown_;
    sqlite3* db_;
};

int pageSizeOf(sqlite3* db)
{
    bool ok = false;
    return intOf(db, "PRAGMA page_size", &ok);
}

// Why a database file would not close.
QString notClosedText() { return QStringLiteral("不能关闭数据库文件"); }

// Why the data in use could not be replaced.
QString notReplacedText(const QString& why) { return QStringLiteral("不能替换正在使用的数据库：%1").arg(why); }

// Every page of source's main database into dest's: one write transaction
// on the destination for the whole copy (which the engine rolls back whole
// if anything fails), in large steps before each of which the progress
// window moves. The source is read in one snapshot: a read transaction of its
// connection held across the steps (another desk's writes would otherwise
// start the copy again). *fault: what it failed on.
bool copyPages(sqlite3* dest, sqlite3* source, QString* why, WorkShown* shown, StepFault* fault = nullptr)
{
    const bool snapshot =
        sqlite3_get_autocommit(source) && sqlite3_exec(source, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (snapshot) sqlite3_exec(source, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    const auto endSnapshot = qScopeGuard([&] {
        if (snapshot) sqlite3_exec(source, "COMMIT", nullptr, nullptr, nullptr);
    });
    sqlite3_backup* b = sqlite3_backup_init(dest, "main", source, "main");
    if (!b) {
        if (fault) *fault = stepFault(dest);
        *why = engineText(dest);
        return false;
    }
    // 16 MB a step, the window moving before each.
    const int pages = std::max(1, (16 << 20) / std::max(pageSizeOf(source), 512));
    int rc = SQLITE_OK;
    for (int tries = 0; tries < 100;) {
        tick(shown);
        rc = sqlite3_backup_step(b, pages);
        if (rc == SQLITE_OK) continue;
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) break;
        ++tries;
        sqlite3_sleep(50);
    }
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) {
        // The destination's connection holds what the step failed on.
        const StepFault met = stepFault(dest) == StepFault::DiskFull ? StepFault::DiskFull : stepFault(rc);
        if (fault) *fault = met;
        *why = met == StepFault::DiskFull ? fileErrorText(ENOSPC) : engineText(rc);
        return false;
    }
    return true;
}

} // namespace

sqlite3* openTunedConnection(const QString& file, int flags, QString* why, StepFault* fault)
{
    sqlite3* db = openConnection(file, flags, why, fault);
    if (db) sqlite3_exec(db, kReadTuning, nullptr, nullptr, nullptr);
    return db;
}

bool copyDatabaseTo(sqlite3* source, const QString& file, QString* why, WorkShown* shown, bool durable, StepFault* fault)
{
    StepFault ignored = StepFault::None;
    if (!fault) fault = &ignored;
    *fault = StepFault::None;
    sqlite3* dest = openConnection(file, SQLITE_OPEN_READWRITE, why, fault);
    if (!dest) return false;
    // The copy is a temporary until it is whole: nothing of it needs a
    // journal, and it is flushed once, at its end, when it must be.
    sqlite3_exec(dest, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    bool ok = copyPages(dest, source, why, shown, fault);
    if (ok && sqlite3_exec(dest, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        *fault = stepFault(dest);
        *why = engineText(dest);
        ok = false;
    }
    if (sqlite3_close(dest) != SQLITE_OK && ok) {
        *fault = StepFault::Other;
        *why = notClosedText();
        ok = false;
    }
    if (ok && durable && !syncPath(file)) {
        const int err = errno;
        *fault = stepFault(SQLITE_OK, err);
        if (*fault == StepFault::None) *fault = StepFault::Other;
        *why = fileErrorText(err);
        ok = false;
    }
    if (ok) copyIsWhole(file);
    return ok;
}

namespace {

// A whole SQLite file: its header, and a size that fits its pages. A copy
// cut short by a few bytes still passes the engine's integrity check, with
// other values in its last page.
QString checkWhole(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("数据库文件打不开（%1）").arg(f.errorString());
    const QByteArray header = f.read(100);
    const qint64 size = f.size();
    f.close();
    static const QByteArray magic("SQLite format 3\0", 16);
    if (header.size() < 100 || !header.startsWith(magic)) return QStringLiteral("不是数据库文件");
    qint64 pageSize = qFromBigEndian<quint16>(header.constData() + 16);
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return damagedFileText() + QStringLiteral("（页大小不对）");
    // The page count in the header holds only while the number it is valid
    // for is the change counter; the size must be whole pages either way.
    const quint32 pages = qFromBigEndian<quint32>(header.constData() + 28);
    const bool countValid =
        pages != 0 && qFromBigEndian<quint32>(header.constData() + 92) == qFromBigEndian<quint32>(header.constData() + 24);
    if (size % pageSize != 0 || (countValid && qint64(pages) * pageSize != size))
        return QStringLiteral("数据库文件不完整（文件大小与数据库的页数不符，可能在复制时被截断）");
    return {};
}

// What the engine's quick check finds in db: nothing; values outside their
// column's rule (rows past a CHECK or a NOT NULL, written by hand with the
// rule switched off), by table and column, which is no damage; a damaged
// file (*fault Damage); or what the check met on the way (*fault says it).
QString quickCheckProblem(sqlite3* db, StepFault* fault)
{
    const auto failed = [&] {
        *fault = stepFault(db);
        return *fault == StepFault::Damage ? damagedFileText() : engineText(db);
    };
    const auto damaged = [&] {
        *fault = StepFault::Damage;
        return damagedFileText();
    };
    *fault = StepFault::None;
    Statement st(db, "PRAGMA quick_check(100)");
    if (!st.prepared()) return failed();
    static const QRegularExpression rule(
        QStringLiteral("^(?:CHECK constraint failed in (.+)|NULL value in ([^.]+)\\.(.+))$"));
    // A page the check could not read: it says the engine's code in its
    // line and goes on, but what it met is the disk's (or the memory's),
    // not damage it found.
    static const QRegularExpression unread(QStringLiteral("error code=([0-9]+)"));
    QStringList broken;
    int rc = SQLITE_ROW;
    while ((rc = st.step()) == SQLITE_ROW) {
        const QString line = columnText(st.st(), 0);
        if (line == QLatin1String("ok")) return {};
        if (const QRegularExpressionMatch code = unread.match(line); code.hasMatch()) {
            const int met = code.captured(1).toInt();
            if (stepFault(met) != StepFault::Damage) {
                *fault = stepFault(met);
                return engineText(met);
            }
        }
        const QRegularExpressionMatch m = rule.match(line);
        if (!m.hasMatch()) return damaged();
        const QString where = m.capturedLength(1) > 0
            ? QStringLiteral("%1中有不合其 CHECK 规则的值").arg(tableWords(m.captured(1)))
            : QStringLiteral("%1的 %2 列中有空值（该列不能为空）").arg(tableWords(m.captured(2)), m.captured(3));
        if (!broken.contains(where)) broken << where;
    }
    if (rc != SQLITE_DONE) return failed();
    if (broken.isEmpty()) return damaged();
    return QStringLiteral("不是本系统的数据：%1").arg(broken.join(QStringLiteral("；")));
}

// The copy made sound all through, not only carrying our stamp: every page
// and b-tree read once, then every index read against its table's rows. An
// index that disagrees with them is built again from the rows (a unique key
// that no longer holds fails that), as is one that reading cannot prove; a
// sound backup is only read. What goes into service agrees with itself
// whatever the backup's indexes held. The engine's own cache: the reads go
// through the file once, in its order.
// *values: what checkWholeNumbers finds in the rows, read beside the rest.
// *found: what the reading of the indexes found. Entries of rows the table
// lacks, or of values its rows do not hold, are damage: the file is refused
// as a damaged one, naming the tables and how many rows.
// keep: the file stays as it was (a backup, read as its restore will read
// it): the indexes are built again in a transaction rolled back.
// *fault: Damage where what refuses the file is damage that nothing here
// mends (a page, an index that lists what no row holds, a unique key
// twice); what the check met on the way (a full disk, an I/O error…), for
// which it did not run to its end and says nothing of the file; None where
// nothing failed (values outside a rule refuse the file, and are no fault).
QString rebuildAndCheck(const QString& file, QString* values, WorkShown* shown, IndexFindings* found, bool keep = false,
                        StepFault* fault = nullptr)
{
    StepFault ignored = StepFault::None;
    if (!fault) fault = &ignored;
    *fault = StepFault::None;
    QString why;
    sqlite3* db = openConnection(file, SQLITE_OPEN_READWRITE, &why, fault);
    if (!db) return why;
    QString problem;
    const auto failedOn = [&](sqlite3* on) {
        noteFault(fault, stepFault(on));
        if (*fault == StepFault::None) *fault = StepFault::Other;
        return *fault == StepFault::Damage ? damagedFileText() : engineText(on);
    };
    {
        // A scratch copy: nothing of it is kept if this fails half-way.
        if (!keep) sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
        {
            Statement st(
                db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('operator', 'operation_log')");
            if (!st.prepared() || st.step() != SQLITE_ROW)
                problem = failedOn(db);
            else if (sqlite3_column_int(st.st(), 0) != 2)
                problem = QStringLiteral("数据库中缺少本系统的数据表");
        }
        // Two readings of every page at once, on the worker thread: one step of the
        // engine's, and the indexes against their rows on connections of
        // their own.
        if (problem.isEmpty()) {
            QString structure, indexes;
            StepFault structureFault = StepFault::None, numbersFault = StepFault::None;
            onWorkerThread(shown, [&] {
                std::thread whole([&] { structure = quickCheckProblem(db, &structureFault); });
                std::thread numbers([&] {
                    QString why;
                    sqlite3* own = openConnection(file, SQLITE_OPEN_READONLY, &why, &numbersFault);
                    *values = own ? checkWholeNumbers(own, &numbersFault) : why;
                    sqlite3_close(own);
                });
                readIndexes(file, found, &indexes);
                whole.join();
                numbers.join();
                return true;
            });
            noteFault(fault, structureFault);
            noteFault(fault, found->fault);
            noteFault(fault, numbersFault);
            if (metOnTheWay(*fault))
                problem = metOnTheWay(structureFault) ? structure : metOnTheWay(found->fault) ? indexes : *values;
            else if (!structure.isEmpty())
                problem = structure;
            else if (!indexes.isEmpty())
                problem = indexes;
            if (problem.isEmpty() && !found->damage.isEmpty()) {
                *fault = StepFault::Damage;
                problem = QStringLiteral("%1（%2）").arg(damagedFileText(), indexDamageText(found->damage));
            }
            if (problem.isEmpty() && *fault == StepFault::Damage) problem = damagedFileText();
        }
        const ShownConnection watched(shown, db);
        const bool inTransaction =
            keep && !found->rebuild.isEmpty() && sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
        for (const QString& index : std::as_const(found->rebuild)) {
            if (!problem.isEmpty()) break;
            if (sqlite3_exec(db, reindexStatement(index).constData(), nullptr, nullptr, nullptr) == SQLITE_OK) continue;
            const bool twice = (sqlite3_extended_errcode(db) & 0xff) == SQLITE_CONSTRAINT;
            problem = failedOn(db);
            if (twice)
                problem = QStringLiteral("数据库文件中有重复的关键字（数据库引擎：%1）")
                              .arg(QString::fromUtf8(sqlite3_errmsg(db)));
        }
        // A rebuild that cannot be rolled back leaves the file as nobody wrote it.
        // (A failed write may have rolled it back already.)
        if (inTransaction && !sqlite3_get_autocommit(db)
            && sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK) {
            *fault = StepFault::None;
            problem = failedOn(db);
        }
    }
    if (sqlite3_close(db) != SQLITE_OK && problem.isEmpty()) {
        *fault = StepFault::Other;
        problem = notClosedText();
    }
    return problem;
}

// Why a restore refuses the data in db: a schema other than the program's
// (*schema set; an index of the program's that is missing is made in db
// instead), or values the program never writes. Empty when none. *fault:
// what a reading met on the way, when it did not run to its end.
QString notTheProgramsData(sqlite3* db, bool* schema, WorkShown* shown, StepFault* fault,
                           const QString* wholeNumbers = nullptr)
{
    const ShownConnection watched(shown, db);
    *fault = StepFault::None;
    // The schema read first: a file that cannot be read through has no
    // schema to differ.
    bool read = false;
    intOf(db, "SELECT count(*) FROM sqlite_master", &read);
    if (!read) {
        *fault = stepFault(db);
        if (*fault == StepFault::None) *fault = StepFault::Other;
        return *fault == StepFault::Damage ? damagedFileText() : engineText(db);
    }
    StepFault met = StepFault::None;
    QString why = schemaDifference(db, true, nullptr, &met);
    if (met != StepFault::None) {
        *fault = met;
        *schema = false;
        return why;
    }
    *schema = !why.isEmpty();
    if (why.isEmpty()) why = wholeNumbers ? *wholeNumbers : checkWholeNumbers(db, fault);
    if (why.isEmpty()) why = checkNeverWritten(db, fault);
    return why;
}

// What would make a restore refuse the database in file, found by the
// checks the restore runs on its copy but the upgrade's, the file left as
// it was (what they would change done in a transaction rolled back).
// *found: what the reading of its indexes found; *fault: Damage where the
// refusal is damage, or what the checks met on the way (rebuildAndCheck).
QString restoreRefusalOf(const QString& file, WorkShown* shown, IndexFindings* found, StepFault* fault)
{
    QString values;
    if (const QString problem = rebuildAndCheck(file, &values, shown, found, true, fault); !problem.isEmpty())
        return problem;
    QString why;
    sqlite3* db = openConnection(file, SQLITE_OPEN_READWRITE, &why, fault);
    if (!db) return why;
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
        *fault = stepFault(db);
        why = engineText(db);
    } else {
        bool schema = false;
        why = notTheProgramsData(db, &schema, shown, fault, &values);
        if (schema) why = QStringLiteral("数据库结构与本程序的不同：%1。").arg(why);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    return why;
}

// Brings the copy in file up to this program's version and shape: upgraded,
// holding every table of the live database, with its page size (the engine
// copies pages into a database in WAL mode only between equal sizes).
// values: what checkWholeNumbers found in the rows before, which only an
// upgrade changes. *fault: what a step met on the way, when one failed for
// it (a full disk, an I/O error…), rather than for what the file holds.
QString prepareCopy(const QString& file, int version, const QString& values, const QStringList& liveTables, int livePageSize,
                    WorkShown* shown, StepFault* fault)
{
    *fault = StepFault::None;
    QString why;
    sqlite3* db = openConnection(file, SQLITE_OPEN_READWRITE, &why, fault);
    if (!db) return why;
    // A step that failed on what it met, not on the file: said as that.
    const auto metByStep = [&] {
        const StepFault met = stepFault(db);
        if (!metOnTheWay(met)) return false;
        *fault = met;
        why = engineText(db);
        return true;
    };
    bool ok = sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok && !metByStep()) why = engineText(db);
    // No copy from before the upgrade: the source itself is one.
    const bool older = version < rt::schemaVersion();
    StepFault upgradeMet = StepFault::None;
    if (ok && older
        && !rt::upgradeDatabase(db, file, rt::schemaSteps(), rt::schemaVersion(), &why, nullptr, false, {}, nullptr,
                                &upgradeMet)) {
        // The disk, not the backup, where the disk failed it: the caller
        // says a full one with the restore's room.
        if (metByDisk(upgradeMet)) {
            *fault = upgradeMet;
            why = QStringLiteral("%1，不能恢复：备份的副本在 %2 上升级到本程序的版本时出错。")
                      .arg(faultText(upgradeMet), QDir::toNativeSeparators(QFileInfo(file).absolutePath()));
        } else {
            why = QStringLiteral("备份文件不能升级到本程序的版本：%1").arg(why);
        }
        ok = false;
    }
    if (ok) {
        const QStringList have = tablesOf(db);
        QStringList missing;
        for (const QString& t : liveTables)
            if (!have.contains(t, Qt::CaseInsensitive)) missing << t;
        if (!missing.isEmpty()) {
            if (!metByStep()) why = QStringLiteral("备份文件中缺少本系统的数据表：%1。").arg(tableWordsList(missing));
            ok = false;
        }
    }
    if (ok) {
        bool schema = false;
        why = notTheProgramsData(db, &schema, shown, fault, older ? nullptr : &values);
        if (schema) why = QStringLiteral("备份文件的数据库结构与本程序的不同：%1。").arg(why);
        ok = why.isEmpty();
    }
    // Rows written past the triggers (dates edited by hand since the
    // backup's own upgrade, sales off their place) are brought to the rules
    // as a start brings them: once the schema is known to be the program's,
    // as the columns' rules are checked.
    if (ok) {
        const ShownConnection placing(shown, db);
        ok = rt::bringToRules(db, &why);
        if (!ok && !metByStep()) why = QStringLiteral("备份文件中的日期不能改写：%1").arg(why);
    }
    if (ok && livePageSize > 0 && pageSizeOf(db) != livePageSize) {
        const QByteArray sql = QByteArrayLiteral("PRAGMA page_size=") + QByteArray::number(livePageSize) + "; VACUUM";
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK || pageSizeOf(db) != livePageSize) {
            if (!metByStep()) why = QStringLiteral("不能调整数据库文件的页大小：%1").arg(engineText(db));
            ok = false;
        }
    }
    if (sqlite3_close(db) != SQLITE_OK && ok) {
        why = notClosedText();
        ok = false;
    }
    return ok ? QString() : why;
}

// A byte copy of source into temp (made empty and private beforehand).
// *fault: what a failed write or read met (rt::stepFault of its errno).
bool copyFileBytes(const QString& source, const QString& temp, QString* why, WorkShown* shown, StepFault* fault)
{
    *fault = StepFault::None;
    const auto failed = [&](const QString& said, int err) {
        *fault = stepFault(SQLITE_OK, err);
        if (*fault == StepFault::None) *fault = StepFault::Other;
        *why = said;
        return false;
    };
    QFile in(source), out(temp);
    if (!in.open(QIODevice::ReadOnly))
        return failed(QStringLiteral("不能读取 %1（%2）").arg(source, in.errorString()), errno);
    if (!out.open(QIODevice::WriteOnly | QIODevice::ExistingOnly))
        return failed(QStringLiteral("不能写入 %1（%2）").arg(temp, out.errorString()), errno);
    const auto writeFailed = [&] {
        const int err = errno;
        return failed(QStringLiteral("写入数据库文件时出错（%1）").arg(fileErrorText(err)), err);
    };
    qint64 copied = 0;
    const auto copiedMore = [&](qint64 n) {
        copied += n;
        tick(shown);
        if (copyHook() && !copyHook()(copied)) return failed(QStringLiteral("复制数据库文件时出错"), EIO);
        return true;
    };
    // Inside the system, a megabyte at a time: no pass through this
    // process's memory. A file system that cannot is copied block by block.
    for (;;) {
        const ssize_t n = ::copy_file_range(in.handle(), nullptr, out.handle(), nullptr, 1 << 20, 0);
        if (n == 0) {
            copyIsWhole(temp);
            return true;
        }
        if (n < 0) {
            if (copied == 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) break;
            return writeFailed();
        }
        if (!copiedMore(n)) return false;
    }
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(block.data(), block.size());
        if (n < 0) return failed(QStringLiteral("读取备份文件时出错（%1）").arg(in.errorString()), errno);
        if (n == 0) break;
        if (out.write(block.constData(), n) != n) return writeFailed();
        if (!copiedMore(n)) return false;
    }
    // A scratch copy, read back by this run alone: not flushed to the disk.
    if (!out.flush()) return writeFailed();
    copyIsWhole(temp);
    return true;
}

// After a copy into the live file, its log holds the whole database: back
// into the file, and the log emptied, where no reader still needs it, on the
// worker thread. A log a reader of another desk holds out (see
// copyIntoLive), or one that fails to go back (a full disk, said in why), is
// left to the log keeper.
LogState checkpoint(const QString& target, QString* why, WorkShown* shown)
{
    LogState state = LogState::Failed;
    onWorkerThread(shown, [&] {
        sqlite3* live = openConnection(target, SQLITE_OPEN_READWRITE, why);
        if (live) {
            // A desk's unit of work ends in this time; a long report does not.
            sqlite3_busy_timeout(live, 2000);
            state = putLogBack(live, true);
            if (state == LogState::Failed) *why = engineText(live);
        }
        sqlite3_close(live);
        return true;
    });
    if (state != LogState::InFile) keepLog(target);
    return state;
}

// Puts the database in file into the live one at target, through a
// connection of its own: one write transaction, so other connections (this
// program's and other desks') go on with the new contents, or with the old
// ones when it fails. The commit is flushed to the disk before it returns:
// a reader of another desk may keep the checkpoint from running for long,
// and until the log is flushed the file holds the old data whole. On the
// worker thread: the window moves meanwhile.
bool copyIntoLive(const QString& target, const QString& file, QString* why, WorkShown* shown, StepFault* fault = nullptr)
{
    return onWorkerThread(shown, [&] {
        // Both as the program's own connections read and write.
        sqlite3* live = openTunedConnection(target, SQLITE_OPEN_READWRITE, why, fault);
        if (!live) return false;
        sqlite3_exec(live, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        sqlite3* source = openTunedConnection(file, SQLITE_OPEN_READONLY, why, fault);
        // Off the showing thread: the window moves from there meanwhile.
        const bool ok = source && copyPages(live, source, why, nullptr, fault);
        sqlite3_close(source);
        sqlite3_close(live);
        return ok;
    });
}

// The data in use before a restore, held in a read snapshot of a connection
// of its own: while it is held no checkpoint of anyone's takes the new data
// into the file over them, so they can still be put back, without a copy
// made of them beforehand.
class HeldData {
public:
    HeldData(const QString& target, QString* why) : db_(openTunedConnection(target, SQLITE_OPEN_READWRITE, why))
    {
        if (db_
            && (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK
                || sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)) {
            *why = engineText(db_);
            release();
        }
    }
    ~HeldData() { release(); }
    bool held() const { return db_ != nullptr; }
    // The held data into a stand-alone file (made empty and private).
    bool saveAs(const QString& file, QString* why, WorkShown* shown) { return copyDatabaseTo(db_, file, why, shown, false); }
    void release()
    {
        if (!db_) return;
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }

private:
    sqlite3* db_;
};

// Whether the live file can take the new data now, found before anything of
// the operator's ends: another desk holding the write lock refuses the
// restore while every window is still open. A short wait lets a desk's
// unit of work end.
QString replaceProblem(sqlite3* inUse, const QString& target)
{
    // The lock is this connection's own: nobody else holds it.
    if (sqlite3_txn_state(inUse, "main") == SQLITE_TXN_WRITE) return {};
    QString why;
    sqlite3* probe = openConnection(target, SQLITE_OPEN_READWRITE, &why);
    if (!probe) return why;
    sqlite3_busy_timeout(probe, 3000);
    int rc = sqlite3_exec(probe, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    // The program's own work on the file (a desk's mend, the reading's last
    // step) is waited for to its end, never refused as another program's.
    while ((rc & 0xff) == SQLITE_BUSY && mendUnderWay(target))
        rc = sqlite3_exec(probe, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) why = engineText(probe);
    sqlite3_exec(probe, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(probe);
    return why;
}

void removeLeftovers(const QStringList& folders)
{
    QStringList done;
    for (const QString& folder : folders) {
        if (folder.isEmpty() || done.contains(folder) || !QFileInfo(folder).isDir()) continue;
        done << folder;
        removeStaleTemporaries(folder);
    }
}

// Where an earlier backup or restore killed half-way may have left its
// temporaries: also, the live file's folder and the last backup's.
QStringList knownFolders(Transaction& t, const CopyWork& work, const QString& also)
{
    return {also, QFileInfo(t.databaseFile()).absolutePath(), work.lastBackupFolder ? work.lastBackupFolder() : QString()};
}

// Room for what the restore writes beside the live file at its peak,
// refused before anything is written: the byte copy beside the live file
// and, for a backup of an older version, what its upgrade there needs
// (upgradeRoom, the journal of its one transaction, by the start's rule)
// and the copy's growth by it (growth); then the copy, grown, and the log
// its pages pass through into the live file; then, the copy removed, that
// log and the file grown to the new data's size. All in the live file's
// pages, with 16 MB beside. own: what the program's own copies hold on the
// disk already (the copy, once staged), counted as free, for they go on a
// refusal.
QString roomProblem(const QString& target, qint64 sourceSize, int livePageSize, qint64 upgradeRoom, qint64 growth,
                    qint64 own = 0)
{
    const qint64 liveSize = QFileInfo(target).size();
    const qint64 grown = sourceSize + growth;
    const qint64 copy = roomFor(sourceSize, 0, livePageSize);
    const qint64 needed = std::max({copy + upgradeRoom + growth, roomFor(grown, grown, livePageSize),
                                    roomFor(grown - liveSize, grown, livePageSize)})
        + (16 << 20);
    const QString folder = QFileInfo(target).absolutePath();
    const qint64 free = freeBytesIn(folder);
    if (free < 0) return {};
    const qint64 available = free + own;
    if (available < needed)
        return QStringLiteral("磁盘空间不足，不能恢复：%1。")
            .arg(roomWords(QStringLiteral("恢复"), folder, needed, available));
    return {};
}

// The bytes file takes on its disk.
qint64 bytesOnDisk(const QString& file)
{
    struct stat st { };
    if (::stat(QFile::encodeName(file).constData(), &st) != 0) return 0;
    return qint64(st.st_blocks) * 512;
}

// The check: whether the backup at source may be restored over t's
// database, found before anything is written. *real: the file its name
// leads to, beside which the engine keeps its logs. Empty when it may.
QString sourceProblem(Transaction& t, const QString& source, QString* real, qint64* upgradeRoom, qint64* growth)
{
    const QFileInfo src(source);
    if (source.isEmpty() || !src.isFile()) return QStringLiteral("备份文件不存在：%1").arg(source);
    // Before anything opens it: reading the live file would drop its lock.
    if (isLiveDatabaseFile(src.absoluteFilePath())) return liveDatabaseReadRefusal(src.absoluteFilePath());
    *real = src.canonicalFilePath();
    // Committed content still in a log beside the file would be lost by
    // copying the file alone; a log the engine would not read is left.
    QString logProblem;
    if (walHoldsCommits(*real + QLatin1String("-wal"), &logProblem))
        return logProblem.isEmpty() ? QStringLiteral("备份文件旁有未写入的日志文件（%1-wal），不能恢复。").arg(*real)
                                    : logProblem;
    // A journal left by a writer that died: the file was copied in the
    // middle of a change, and nothing in the journal can prove that it holds
    // every page the change touched.
    const QString journal = *real + QLatin1String("-journal");
    QString journalProblem;
    if (journalIsHot(journal, &journalProblem))
        return !journalProblem.isEmpty() ? journalProblem
                                         : QStringLiteral("备份文件旁有日志文件（%1）：备份文件是在数据库正被修改时复制的，"
                                                          "不能确认其中的数据完整，请选用其他备份。")
                                               .arg(journal);
    if (const QString problem = checkWhole(*real); !problem.isEmpty()) return QStringLiteral("%1：%2").arg(problem, source);
    sqlite3* inUse = t.handle();
    if (!inUse) return notConnectedText();
    // Read only; what it finds is checked again on the copy.
    const DatabaseIdentity id = inspectDatabase(*real, schemaVersion(), true);
    *upgradeRoom = id.ours ? id.upgradeRoom : 0;
    *growth = id.ours ? id.upgradeGrowth : 0;
    return roomProblem(t.databaseFile(), src.size(), pageSizeOf(inUse), *upgradeRoom, *growth);
}

// The stage: the backup at real copied beside the live file at target into
// *copy, and made there what the live file may take: whole, this program's,
// sound, upgraded, with the live file's tables and page size. Empty when it
// is. *rebuilt: the tables whose indexes were built again from their rows.
// *fault: what a step met on the way, where one failed for it (a full disk,
// an I/O error…) and not for what the backup holds: the backup is not named.
QString stage(const QString& real, const QString& source, const QString& target, const QStringList& liveTables,
              int livePageSize, QString* copy, QStringList* rebuilt, WorkShown* shown, StepFault* fault)
{
    QString why;
    *copy = createPrivateTemporary(target, QStringLiteral("part"), &why);
    if (copy->isEmpty()) {
        *fault = stepFault(SQLITE_OK, errno);
        return why;
    }
    if (!copyFileBytes(real, *copy, &why, shown, fault)) return why;
    tick(shown);
    if (const QString problem = checkWhole(*copy); !problem.isEmpty()) return QStringLiteral("%1：%2").arg(problem, source);
    const DatabaseIdentity id = inspectDatabase(*copy);
    if (metOnTheWay(id.fault)) {
        *fault = id.fault;
        return id.problem;
    }
    if (!id.ours || !id.problem.isEmpty())
        return id.ours ? id.problem : QStringLiteral("不是本系统的数据库：%1").arg(source);
    QString values;
    IndexFindings found;
    const QString problem = rebuildAndCheck(*copy, &values, shown, &found, false, fault);
    *rebuilt = found.mismatched;
    if (!problem.isEmpty()) return metOnTheWay(*fault) ? problem : QStringLiteral("%1：%2").arg(problem, source);
    tick(shown);
    if (const QString problem = prepareCopy(*copy, id.version, values, liveTables, livePageSize, shown, fault);
        !problem.isEmpty())
        return problem;
    tick(shown);
    return {};
}

// The swap: the staged copy into the live file at target (the data in use
// held meanwhile by the caller); the copy removed once it is in (its room
// goes to the file's growth at the checkpoint). Empty when the new data are in.
QString swapIn(const QString& target, QString* copy, WorkShown* shown, StepFault* fault)
{
    QString why;
    if (!copyIntoLive(target, *copy, &why, shown, fault)) return notReplacedText(why);
    // Gigabytes take a while to remove: on the worker thread.
    onWorkerThread(shown, [&] {
        removeWithSidecars(*copy);
        return true;
    });
    copy->clear();
    return {};
}

// t connected anew to what is now in the file: the connection is made on the
// worker thread and handed to this one, its waits for other desks shown by
// show. Empty when it is; else why not.
QString reconnect(Transaction& t, WorkShown* shown, const ShowWork& show)
{
    if (t.disconnect() != 0) return t.SQLErrText;
    QString problem;
    QThread* const home = QThread::currentThread();
    onWorkerThread(shown, [&] {
        if (connectHook() && !connectHook()())
            problem = QStringLiteral("连接被中断");
        else if (t.connect(show, true) != 0)
            problem = t.SQLErrText;
        if (t.isConnected() && t.database().driver()) t.database().driver()->moveToThread(home);
        return true;
    });
    return problem;
}

// The return of the old data, once the new data could not be connected: the
// held data back into the live file through a copy of them (*previous), t
// connected again, and what the operator is told of it.
QString returnHeldData(Transaction& t, const QString& target, HeldData& held, const QString& problem, QString* previous,
                       WorkShown* shown, const ShowWork& show)
{
    QString back;
    *previous = createPrivateTemporary(target, QStringLiteral("previous"), &back);
    const bool kept = !previous->isEmpty() && held.saveAs(*previous, &back, shown);
    const bool restored = kept && copyIntoLive(target, *previous, &back, shown);
    held.release();
    QString ignored;
    checkpoint(target, &ignored, shown);
    if (!t.isConnected()) t.connect(show);
    QString reason = QStringLiteral("恢复的数据库不能连接：%1").arg(problem);
    if (restored) {
        reason += QStringLiteral("\n原来的数据库已放回。");
    } else if (kept) {
        // The only copy of the old data: kept under a name no clean-up takes.
        const QString copy =
            target + QDateTime::currentDateTime().toString(QStringLiteral(".'before-restore'-yyyyMMddHHmmss'.bak'"));
        if (::rename(QFile::encodeName(*previous).constData(), QFile::encodeName(copy).constData()) == 0) *previous = copy;
        reason += QStringLiteral("\n原来的数据库没能放回（%1），它的副本在 %2。").arg(back, *previous);
        previous->clear();
    } else {
        reason += QStringLiteral("\n原来的数据库没能放回（%1）。").arg(back);
    }
    return reason;
}

// The room a backup of source's database takes in folder: every page of
// it, which the engine's copy takes whole, and a megabyte beside.
qint64 backupRoom(sqlite3* source)
{
    bool ok = false;
    const qint64 pages = intOf(source, "PRAGMA page_count", &ok);
    return ok ? roomFor(pages * pageSizeOf(source), 0, pageSizeOf(source)) + (1 << 20) : 0;
}

// A full disk in a backup's words: the room it takes and what is free.
QString backupRoomText(sqlite3* source, const QString& folder)
{
    return QStringLiteral("%1：%2。")
        .arg(fileErrorText(ENOSPC), roomWords(QStringLiteral("备份"), folder, backupRoom(source), freeBytesIn(folder)));
}

QString backupRoomProblem(sqlite3* source, const QString& folder)
{
    const qint64 available = freeBytesIn(folder);
    return available >= 0 && available < backupRoom(source) ? backupRoomText(source, folder) : QString();
}

// What the operator is told of a backup whose copy holds damage of the live
// database: no usable backup, why, what became of the files, what to do.
QString liveDamageRefusal(const QString& damage, const QString& existing, const QString& kept)
{
    QString said =
        QStringLiteral("数据库备份未成功：正在使用的数据库已损坏（%1），没有做出可以用来恢复数据的备份。").arg(damage);
    if (!existing.isEmpty()) said += QStringLiteral("\n原来的文件 %1 没有改变。").arg(QDir::toNativeSeparators(existing));
    if (!kept.isEmpty()) said += QStringLiteral("\n损坏的副本保存为 %1。").arg(QDir::toNativeSeparators(kept));
    return said + QStringLiteral("\n请用损坏之前的备份恢复数据（数据恢复），或请维护人员修复数据库。");
}

} // namespace

void setRestoreCopyHook(std::function<bool(qint64)> hook) { copyHook() = std::move(hook); }
void setCopyWholeHook(std::function<void(const QString&)> hook) { copyWholeHook() = std::move(hook); }
void setRestoreConnectHook(std::function<bool()> hook) { connectHook() = std::move(hook); }

QString backupTargetProblem(const QString& target)
{
    // The name travels whole; a quote is no part of a file name we write.
    if (target.contains(QLatin1Char('"'))) return QStringLiteral("备份文件名中不能有双引号（\"）。");
    if (target.trimmed().isEmpty()) return QStringLiteral("请输入备份数据库名称!");
    const QString file = followedPath(target);
    // Neither the live file nor one of its log files, under any name.
    if (isLiveDatabaseFile(file)) return liveDatabaseRefusal(QFileInfo(target).absoluteFilePath());
    if (QFileInfo(file).isDir()) return QStringLiteral("%1 是文件夹，请输入文件名。").arg(file);
    const QString folder = QFileInfo(file).absolutePath();
    if (!QFileInfo(folder).isDir()) return QStringLiteral("文件夹不存在：%1").arg(folder);
    return {};
}

FileOutcome backupDatabase(Transaction& t, const QString& target, const CopyWork& work)
{
    sqlite3* source = t.handle();
    if (!source) return failed(notConnectedText());
    if (const QString problem = backupTargetProblem(target); !problem.isEmpty()) return failed(problem);
    // The reading behind a start leaves the file to the backup and its mend.
    const HeldMark copying = copyUnderWay(t.databaseFile());
    // A link is followed: the file it names takes the backup, the link stays.
    const QString file = followedPath(target);
    const QString folder = QFileInfo(file).absolutePath();
    const auto notDone = [](const QString& why) { return failed(QStringLiteral("数据库备份未成功：%1").arg(why)); };

    // What an earlier backup or restore killed half-way left.
    removeLeftovers(knownFolders(t, work, folder));
    if (work.noteBackupFolder) work.noteBackupFolder(folder);
    // The copy takes the live file's pages, all of them; refused before a
    // byte is written without that room.
    if (const QString problem = backupRoomProblem(source, folder); !problem.isEmpty()) return notDone(problem);
    const std::unique_ptr<WorkShown> shown = showWork(work.show, QStringLiteral("正在备份数据库…"));
    const bool existed = QFileInfo::exists(file);
    QString why;
    StepFault fault = StepFault::None;
    const QString temp = createPrivateTemporary(file, QStringLiteral("part"), &why);
    if (temp.isEmpty()) fault = stepFault(SQLITE_OK, errno);
    QString refusal;
    IndexFindings found;
    FileOutcome done{true, true, {}};
    if (!temp.isEmpty() && copyDatabaseTo(source, temp, &why, shown.get(), true, &fault)) {
        // The copy is the club's data whatever the restore would say of it.
        refusal = restoreRefusalOf(temp, shown.get(), &found, &fault);
        // The copy holds the live file's pages: what its indexes lack, the
        // live file's lack, and it answers from them. Mended there, the
        // backup is taken again of the mended data.
        if (!metOnTheWay(fault) && !found.mended.isEmpty()) {
            QList<IndexDamage> damage;
            done.liveNotMended = mendLiveIndexes(t.databaseFile(), found.mismatched, &done.liveMended, &damage, shown.get());
            if (!done.liveMended.isEmpty() && copyDatabaseTo(source, temp, &why, shown.get(), true, &fault))
                refusal = restoreRefusalOf(temp, shown.get(), &found, &fault);
        }
        if (metOnTheWay(fault)) why = refusal;
    }
    // A copy that could not be finished or read to its end says nothing of
    // the live file and replaces nothing: it goes, and what stopped it is
    // said as what it is (a full disk with the room the backup takes).
    if (temp.isEmpty() || metOnTheWay(fault) || !why.isEmpty()) {
        // Not whole by the one rule of written files: it goes.
        if (!temp.isEmpty()) placeWritten(temp, file, false, false, true);
        removeWithSidecars(temp);
        QString said = fault == StepFault::DiskFull ? backupRoomText(source, folder) : why;
        if (existed) said += QStringLiteral("\n原来的文件 %1 没有改变。").arg(QDir::toNativeSeparators(file));
        FileOutcome failure = notDone(said);
        failure.cause = metByDisk(fault) ? faultText(fault) : why;
        failure.liveMended = done.liveMended;
        return failure;
    }
    // A damaged copy never takes the name: what is there stays as it was.
    const bool damaged = fault == StepFault::Damage || !found.damage.isEmpty();
    QString placed;
    if (const int err = placeWritten(temp, file, true, damaged, true, &placed); err != 0) {
        FileOutcome failure = notDone(QStringLiteral("不能替换文件 %1（%2）").arg(file, fileErrorText(err)));
        failure.cause = fileErrorText(err);
        failure.liveMended = done.liveMended;
        return failure;
    }
    if (damaged) {
        // The copy's pages are the live file's: the damage is its own.
        const QString damage = !found.damage.isEmpty() ? indexDamageText(found.damage)
            : refusal == damagedFileText()             ? QStringLiteral("数据库文件中有数据页已损坏")
                                                       : refusal;
        FileOutcome failure = failed(liveDamageRefusal(damage, existed ? file : QString(), placed));
        failure.liveDamage = damage;
        failure.keptDamaged = placed;
        failure.liveMended = done.liveMended;
        return failure;
    }
    done.notice = refusal;
    done.rebuilt = found.mismatched;
    return done;
}

QString liveSchemaDifference(Transaction& t, const ShowWork& show)
{
    const QString file = t.databaseFile();
    if (file.isEmpty() || !t.isConnected()) return {};
    QString why;
    sqlite3* db = openConnection(file, SQLITE_OPEN_READWRITE, &why);
    if (!db) return {};
    // Looked at under a read lock; most starts find nothing to make.
    QStringList missing;
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK) {
        why = schemaDifference(db, false, &missing);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    // An index or trigger of the program's that is missing is made once,
    // for good, under the write lock.
    if (!missing.isEmpty()) {
        const auto notMade = [&] {
            return QStringLiteral("不能建立 %1（%2）").arg(missing.join(QStringLiteral("、")), engineText(db));
        };
        const std::unique_ptr<WorkShown> shown = show ? show(QStringLiteral("正在补建数据库的索引和触发器…"), db) : nullptr;
        if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            why = notMade();
        } else {
            why = schemaDifference(db);
            if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK && why.isEmpty()) why = notMade();
            if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    sqlite3_close(db);
    return why;
}

FileOutcome restoreDatabase(Transaction& t, const QString& source, const CopyWork& work,
                            const std::function<bool()>& beforeReplace)
{
    const QString target = t.databaseFile();
    if (target.isEmpty() || !t.isConnected()) return failed(notConnectedText(), t.isConnected());
    // The reading behind a start ends its step and leaves the lock to it.
    const HeldMark copying = copyUnderWay(target);
    // What a backup, restore or upgrade killed half-way left goes before
    // the room is counted.
    removeLeftovers(knownFolders(t, work, QString()));
    QString real;
    qint64 upgradeRoom = 0, growth = 0;
    if (const QString problem = sourceProblem(t, source, &real, &upgradeRoom, &growth); !problem.isEmpty())
        return failed(problem);
    sqlite3* const inUse = t.handle();
    const int livePageSize = pageSizeOf(inUse);
    const QStringList liveTables = tablesOf(inUse);
    QString staged, previous;
    // A step that failed on what it met (a full disk, an I/O error…) is said
    // as that, a full disk with the room the restore takes and what is free
    // now (its own copy counted as free: it goes), never as the backup's.
    StepFault fault = StepFault::None;
    const auto failedBy = [&](const QString& why) {
        QString said = why;
        if (fault == StepFault::DiskFull)
            if (const QString room =
                    roomProblem(target, QFileInfo(real).size(), livePageSize, upgradeRoom, growth, bytesOnDisk(staged));
                !room.isEmpty())
                said = room;
        FileOutcome failure = failed(said);
        failure.cause = metByDisk(fault) ? faultText(fault) : said;
        return failure;
    };

    // Staged beside the live file while it stays in use; the scratch files
    // go on every way out.
    const QString title = QStringLiteral("正在恢复数据库…");
    std::unique_ptr<WorkShown> shown = showWork(work.show, title);
    QStringList rebuilt;
    const auto removeScratch = qScopeGuard([&] {
        removeWithSidecars(staged);
        removeWithSidecars(previous);
    });
    if (const QString problem =
            stage(real, source, target, liveTables, livePageSize, &staged, &rebuilt, shown.get(), &fault);
        !problem.isEmpty())
        return failedBy(problem);
    // Its upgrade may have grown the copy past what the room was reckoned
    // for; the copy, which goes on a refusal, counted as free.
    if (const QString problem = roomProblem(target, QFileInfo(staged).size(), livePageSize, 0, 0, bytesOnDisk(staged));
        !problem.isEmpty())
        return failed(problem);
    if (const QString problem = replaceProblem(inUse, target); !problem.isEmpty()) return failed(notReplacedText(problem));

    // The operator's windows on the data in use close first, asking about
    // their unsaved work; no question is asked under the progress window.
    if (beforeReplace) {
        shown.reset();
        if (!beforeReplace()) {
            FileOutcome stopped = failed(QString());
            stopped.cancelled = true;
            return stopped;
        }
        shown = showWork(work.show, title);
    }
    // Nothing of the operator's may stay open across the change of data; a
    // file refused above left the work in progress as it was.
    if (t.commit() != 0) return failed(QStringLiteral("不能结束正在进行的数据库操作：%1").arg(t.SQLErrText));

    // The data in use, held until the new data are connected, and put back
    // on any failure until then.
    QString why;
    HeldData held(target, &why);
    if (!held.held()) return failed(notReplacedText(why));
    if (const QString problem = swapIn(target, &staged, shown.get(), &fault); !problem.isEmpty()) return failedBy(problem);
    if (const QString problem = reconnect(t, shown.get(), work.show); !problem.isEmpty()) {
        const QString reason = returnHeldData(t, target, held, problem, &previous, shown.get(), work.show);
        return failed(reason, t.isConnected());
    }
    held.release();
    // Success only once the new data are on the disk: in the file, or in
    // the log flushed at its commit while another desk's reader keeps them
    // out of the file.
    if (checkpoint(target, &why, shown.get()) == LogState::Failed)
        return failed(QStringLiteral("恢复的数据已在使用，并已保存在日志文件 %1-wal 中，但还不能写入数据库文件（%2）；"
                                     "程序会在之后再写入。")
                          .arg(target, why));
    FileOutcome done{true, true, {}};
    done.rebuilt = rebuilt;
    return done;
}

} // namespace rt
