#include "runtime/core/transaction.h"

#include "runtime/core/local_disk.h"

#include "runtime/core/date_rewrite.h"
#include "runtime/core/dates.h"
#include "runtime/core/engine_text.h"
#include "runtime/core/files.h"
#include "runtime/core/grouped.h"
#include "runtime/core/live_indexes.h"
#include "runtime/core/lock_wait.h"
#include "runtime/core/local_disk.h"
#include "runtime/core/schema.h"
#include "runtime/core/statement_callback.h"

#include <QFileInfo>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace rt {

namespace {
const QString kDateFmt = QStringLiteral("yyyy-MM-dd");
const QString kDateTimeFmt = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kTimeFmt = QStringLiteral("HH:mm:ss");
constexpr size_t kCacheLimit = 256;

sqlite3* handleOf(const QSqlDatabase& db)
{
    if (!db.isValid() || !db.isOpen() || !db.driver()) return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

// A statement that writes needs the write lock for its transaction. A
// savepoint counts: what follows it is a unit's writes.
bool writes(const QSqlQuery& q)
{
    const QSqlResult* r = q.result();
    const QVariant v = r ? r->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3_stmt*") != 0) return false;
    sqlite3_stmt* st = *static_cast<sqlite3_stmt* const*>(v.constData());
    if (!st) return false;
    if (!sqlite3_stmt_readonly(st)) return true;
    const char* sql = sqlite3_sql(st);
    while (sql && (*sql == ' ' || *sql == '\t' || *sql == '\n' || *sql == '\r')) ++sql;
    return sql && sqlite3_strnicmp(sql, "SAVEPOINT", 9) == 0;
}

// In the operator's words where the system has them.
QString systemError() { return fileErrorText(errno); }

bool writable(const QString& path) { return ::access(QFile::encodeName(path).constData(), W_OK) == 0; }

// A value bound as the Qt driver binds it.
int bindRaw(sqlite3_stmt* st, int i, const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return sqlite3_bind_null(st, i);
    switch (v.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return sqlite3_bind_int64(st, i, v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: return sqlite3_bind_double(st, i, v.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return sqlite3_bind_blob64(st, i, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
    }
    default: {
        const QString text = v.toString();
        return sqlite3_bind_text16(st, i, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
    }
    }
}

// A failure on the way to a connection, in the operator's words.
QString connectionFailure(const QSqlError& e)
{
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    return engineText(ok ? code : SQLITE_ERROR, e.databaseText().isEmpty() ? e.driverText() : e.databaseText());
}

DbError engineError(sqlite3* h)
{
    const int code = sqlite3_extended_errcode(h);
    DbError e = mapDbError(
        QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(h)), QSqlError::StatementError, QString::number(code)));
    // The handle also knows the system's reason (a full disk behind an I/O error).
    e.text = engineText(h);
    if ((code & 0xff) == SQLITE_IOERR) {
        const int err = sqlite3_system_errno(h);
        if (isDiskFull(err)) e.code = dberr::DiskFull;
    }
    return e;
}
} // namespace

// ---- Bind -------------------------------------------------------------

namespace {
// The stored forms written digit by digit: a report binds its period on
// every read, and the locale's formatting costs more than a short read.
// A year of other than four digits takes the general road.
void putDigits(char16_t*& at, int v, int n)
{
    for (int i = n - 1; i >= 0; --i, v /= 10) at[i] = char16_t(u'0' + v % 10);
    at += n;
}
QString storedText(const QDate* d, const QTime* t)
{
    QString out(d && t ? 19 : d ? 10 : 8, Qt::Uninitialized);
    char16_t* at = reinterpret_cast<char16_t*>(out.data());
    if (d) {
        putDigits(at, d->year(), 4);
        *at++ = u'-';
        putDigits(at, d->month(), 2);
        *at++ = u'-';
        putDigits(at, d->day(), 2);
        if (t) *at++ = u' ';
    }
    if (t) {
        putDigits(at, t->hour(), 2);
        *at++ = u':';
        putDigits(at, t->minute(), 2);
        *at++ = u':';
        putDigits(at, t->second(), 2);
    }
    return out;
}
bool fourDigitYear(const QDate& d) { return d.year() >= 1000 && d.year() <= 9999; }
} // namespace

Bind::Bind(const QDate& d)
{
    if (d.isValid()) v_ = fourDigitYear(d) ? storedText(&d, nullptr) : d.toString(kDateFmt);
}
Bind::Bind(const QDateTime& dt)
{
    if (!dt.isValid()) return;
    const QDate d = dt.date();
    const QTime t = dt.time();
    v_ = fourDigitYear(d) ? storedText(&d, &t) : dt.toString(kDateTimeFmt);
}
Bind::Bind(const QTime& t)
{
    if (t.isValid()) v_ = storedText(nullptr, &t);
}

Bind Bind::fromVariant(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return Bind();
    if (v.metaType() == QMetaType::fromType<Money>()) return Bind(v.value<Money>());
    switch (v.metaType().id()) {
    case QMetaType::QDate: return Bind(v.toDate());
    case QMetaType::QDateTime: return Bind(v.toDateTime());
    case QMetaType::QTime: return Bind(v.toTime());
    case QMetaType::Bool: return Bind(v.toBool() ? 1 : 0);
    default: break;
    }
    Bind b;
    b.v_ = v;
    return b;
}

// ---- Row --------------------------------------------------------------

bool Row::isNull(int i) const
{
    const QVariant& v = at(i);
    return !v.isValid() || v.isNull();
}
QString Row::str(int i) const { return isNull(i) ? QString() : at(i).toString(); }
qint64 Row::i64(int i) const { return isNull(i) ? 0 : at(i).toLongLong(); }
double Row::dbl(int i) const { return isNull(i) ? 0.0 : at(i).toDouble(); }
Money Row::money(int i) const
{
    if (isNull(i)) return Money();
    const QVariant& v = at(i);
    if (v.metaType().id() == QMetaType::QString) {
        const QString s = v.toString();
        bool ok = false;
        const qlonglong fen = s.toLongLong(&ok);
        if (ok) return Money::fromFen(fen);
    }
    return Money::fromFen(v.toLongLong());
}
QDate Row::date(int i) const
{
    if (isNull(i)) return QDate();
    const QVariant& v = at(i);
    if (v.metaType().id() == QMetaType::QDate) return v.toDate();
    if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime().date();
    return readDate(v.toString());
}
QDateTime Row::dateTime(int i) const
{
    if (isNull(i)) return QDateTime();
    const QVariant& v = at(i);
    if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime();
    if (v.metaType().id() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    return readDateTime(v.toString());
}
QTime Row::time(int i) const
{
    if (isNull(i)) return QTime();
    const QString s = at(i).toString();
    QTime t = QTime::fromString(s.right(8), kTimeFmt);
    if (!t.isValid()) t = QTime::fromString(s, QStringLiteral("HH:mm"));
    return t;
}

// ---- errors -----------------------------------------------------------

DbError mapDbError(const QSqlError& e)
{
    DbError out;
    const QString t = e.databaseText().isEmpty() ? e.driverText() : e.databaseText();
    bool ok = false;
    const long native = e.nativeErrorCode().toLong(&ok);
    const long primary = ok ? (native & 0xff) : 0;
    // Every box and caller reads the failure in the operator's words, the
    // engine's own text after them where it says more than its code.
    out.text = engineText(ok && native != 0 ? int(native) : SQLITE_ERROR, t);
    if (native == 1555 || native == 2067 || t.contains(QLatin1String("UNIQUE constraint failed"))
        || t.contains(QLatin1String("PRIMARY KEY")))
        out.code = dberr::DuplicateKey;
    else if (native == 1299 || t.contains(QLatin1String("NOT NULL constraint failed")))
        out.code = dberr::MissingValue;
    else if (native == 787 || native == 275 || t.contains(QLatin1String("FOREIGN KEY constraint failed"))
             || t.contains(QLatin1String("CHECK constraint failed")))
        out.code = dberr::RowInUse;
    else if (primary == 14 || primary == 26) // cannot open, not a database
        out.code = dberr::ConnectFailed;
    else if (primary == 13)
        out.code = dberr::DiskFull;
    else if (primary == 10)
        out.code = dberr::IoError;
    else if (primary == 8)
        out.code = dberr::ReadOnly;
    else if (primary == 11) // corrupt: the file, not a network
        out.code = dberr::Corrupt;
    else if (ok && native != 0)
        out.code = native;
    else
        out.code = -1;
    return out;
}

// ---- Transaction ------------------------------------------------------

namespace {
using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;
Statement noStatement() { return Statement(nullptr, sqlite3_finalize); }

// How a desk waits for another's write lock (lockWaitStep): on while the
// other desks' writes go through, waiting its turn, and while the program's
// own long work holds its mark (a mend builds an index of the file again,
// holding the lock for that alone, longer at a large club's size); it gives
// up only once no other desk's write has gone through for the usual time
// (kDeskWaitMs). A wait longer than another desk's ordinary write is shown,
// by what connect was given (none: not shown).
constexpr int kDeskWaitMs = 10000;
std::atomic<int> deskWaitMs{kDeskWaitMs};

// The program's own long work on file that a desk's write waits through.
bool longWorkUnderWay(const QString& file) { return mendUnderWay(file); }

// Whose turn it is at the write lock, among the desks on one file: a wait
// that keeps losing the lock to desks writing at full speed holds the turn
// (a lock, flock, on a file beside the database, let go of when its process
// ends however it ends), and a desk about to take the lock lets it in
// first. Made by the first wait that asks for it.
class DeskTurn {
public:
    DeskTurn() = default;
    ~DeskTurn()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    DeskTurn(const DeskTurn&) = delete;
    DeskTurn& operator=(const DeskTurn&) = delete;
    void setFile(const QString& file)
    {
        const QFileInfo f(file);
        name_ = QFile::encodeName(f.absolutePath() + QStringLiteral("/.") + f.fileName() + QStringLiteral(".turn"));
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        held_ = false;
    }
    bool held() const { return held_; }
    void claim()
    {
        if (held_ || !open(O_CREAT)) return;
        held_ = ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    }
    void release()
    {
        if (!held_) return;
        ::flock(fd_, LOCK_UN);
        held_ = false;
    }
    // Another desk's wait holds the turn.
    bool takenByAnother()
    {
        if (held_ || !open(0)) return false;
        if (::flock(fd_, LOCK_SH | LOCK_NB) == 0) {
            ::flock(fd_, LOCK_UN);
            return false;
        }
        return errno == EWOULDBLOCK;
    }

private:
    bool open(int create)
    {
        if (fd_ < 0 && !name_.isEmpty()) fd_ = ::open(name_.constData(), O_RDONLY | O_CLOEXEC | create, 0600);
        return fd_ >= 0;
    }
    QByteArray name_;
    int fd_ = -1;
    bool held_ = false;
};

struct DeskWait {
    QString file;
    ShowWork show;
    std::chrono::steady_clock::time_point since, progressSeen;
    std::unique_ptr<WorkShown> window;
    DeskTurn turn;
    // A connection of the wait's own on the file, which sees the other
    // desks' commits (its data version moves with each); none outside a
    // wait. The waiting connection itself may not run a statement.
    sqlite3* watcher = nullptr;
    sqlite3_stmt* version = nullptr;
    sqlite3_int64 lastVersion = -1;

    void watch()
    {
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &watcher, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
            || sqlite3_prepare_v2(watcher, "PRAGMA data_version", -1, &version, nullptr) != SQLITE_OK)
            unwatch();
        lastVersion = dataVersion();
    }
    void unwatch()
    {
        sqlite3_finalize(version);
        version = nullptr;
        sqlite3_close(watcher);
        watcher = nullptr;
        lastVersion = -1;
    }
    // -1: not known now.
    sqlite3_int64 dataVersion()
    {
        if (!version) return -1;
        const sqlite3_int64 v = sqlite3_step(version) == SQLITE_ROW ? sqlite3_column_int64(version, 0) : -1;
        sqlite3_reset(version);
        return v;
    }
    // Another desk's write went through since the last look.
    bool progressed()
    {
        const sqlite3_int64 v = dataVersion();
        if (v < 0) return false;
        const bool moved = lastVersion >= 0 && v != lastVersion;
        lastVersion = v;
        return moved;
    }
    // The statement that waited went through (or failed): the window, the
    // watcher and the turn go.
    void over()
    {
        window.reset();
        if (watcher) unwatch();
        turn.release();
    }
    // Before this desk takes the lock unasked: a desk that holds the turn
    // goes first, unless it has not taken the lock in a moment (the holder
    // is long work; the lock is then the engine's to give).
    void letTheTurnIn()
    {
        for (int i = 0; i < 50 && turn.takenByAnother(); ++i) sqlite3_sleep(1);
    }
};

int deskWaits(void* wait, int count)
{
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    auto* w = static_cast<DeskWait*>(wait);
    const auto now = std::chrono::steady_clock::now();
    if (count == 0) {
        w->over();
        w->since = w->progressSeen = now;
        w->watch();
    } else if (w->progressed()) {
        w->progressSeen = now;
    }
    LockWaitFacts facts;
    facts.waited = duration_cast<milliseconds>(now - w->since);
    facts.sinceProgress = duration_cast<milliseconds>(now - w->progressSeen);
    facts.holdsTurn = w->turn.held();
    facts.usual = milliseconds(deskWaitMs.load());
    // Looked at only once the usual time has passed: a mark is a file to open.
    facts.longWorkMarked = facts.sinceProgress >= facts.usual && longWorkUnderWay(w->file);
    const LockWaitStep step = lockWaitStep(facts);
    if (step.giveUp) {
        w->over();
        return 0;
    }
    if (step.claimTurn) w->turn.claim();
    // Watching no connection: its tick only paints, and nothing else runs
    // on this one while its statement waits.
    if (step.shown && w->show) {
        // The wait has had its moment: the window's own delay would add to it.
        if (!w->window) {
            w->window = w->show(otherWorkWaitTitle(true), nullptr);
            if (w->window) w->window->showNow();
        }
        if (w->window) w->window->tick();
    }
    sqlite3_sleep(int(step.sleep.count()));
    return 1;
}
} // namespace

struct Transaction::Impl {
    QString connection;
    QSqlDatabase db;
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> cache;
    // The desk's one-row reads and the unit's control statements step on the
    // engine's handle: the driver's record and value copies cost more than
    // the statement itself.
    std::unordered_map<QString, Statement> rawCache;
    Statement control[4] = {noStatement(), noStatement(), noStatement(),
                            noStatement()}; // BEGIN, BEGIN IMMEDIATE, COMMIT, ROLLBACK
    std::vector<std::weak_ptr<std::function<void(bool)>>> endListeners;
    DeskWait wait;
    // The statement of sql on the engine's handle h, prepared once; null on
    // failure (the engine's error on h).
    sqlite3_stmt* rawStatement(sqlite3* h, const QString& sql)
    {
        auto it = rawCache.find(sql);
        if (it == rawCache.end()) {
            sqlite3_stmt* made = nullptr;
            const QByteArray text = sql.toUtf8();
            if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &made, nullptr) != SQLITE_OK) {
                sqlite3_finalize(made);
                return nullptr;
            }
            // A statement still stepping (a read whose rows run a read of
            // their own) stays.
            if (rawCache.size() >= kCacheLimit)
                std::erase_if(rawCache, [](const auto& kept) { return !sqlite3_stmt_busy(kept.second.get()); });
            it = rawCache.emplace(sql, Statement(made, sqlite3_finalize)).first;
        }
        return it->second.get();
    }
    void finishAll()
    {
        for (auto& [sql, q] : cache) q->finish();
        for (auto& [sql, st] : rawCache) sqlite3_reset(st.get());
    }
    void clearStatements()
    {
        cache.clear();
        rawCache.clear();
        for (auto& st : control) st.reset();
    }
};

namespace {
std::atomic<int> connectionSerial{0};
enum Control { Begin, BeginImmediate, Commit, Rollback };
const char* const kControlSql[] = {"BEGIN", "BEGIN IMMEDIATE", "COMMIT", "ROLLBACK"};
} // namespace

Transaction::Transaction(QString name) : d_(std::make_unique<Impl>()), name_(std::move(name)) { }

Transaction::~Transaction()
{
    if (isConnected()) {
        rollback();
        disconnect();
    }
}

bool Transaction::isConnected() const { return d_->db.isValid() && d_->db.isOpen(); }

bool Transaction::requireConnection()
{
    // The progress window of a statement still running paints and fires
    // timers; no statement may start in between.
    if (inStatementCallback()) {
        setError({-1, QStringLiteral("数据库正忙，请稍后再试")});
        return false;
    }
    if (isConnected()) return true;
    setError({dberr::NotConnected, notConnectedText()});
    return false;
}

QSqlDatabase& Transaction::database() { return d_->db; }

sqlite3* Transaction::handle() const { return isConnected() ? handleOf(d_->db) : nullptr; }

void Transaction::setError(const DbError& e)
{
    SQLCode = -1;
    SQLDBCode = e.code;
    SQLErrText = e.text;
    SQLNRows = 0;
}

void Transaction::setOk(long rows)
{
    SQLCode = 0;
    SQLDBCode = 0;
    SQLErrText.clear();
    SQLNRows = rows;
}

QString connectStringValue(const QString& dbparm, const QString& key)
{
    QString s = dbparm;
    const qsizetype cs = s.indexOf(QLatin1String("connectstring"), 0, Qt::CaseInsensitive);
    if (cs >= 0) {
        const qsizetype open = s.indexOf(QLatin1Char('\''), cs);
        const qsizetype close = open >= 0 ? s.lastIndexOf(QLatin1Char('\'')) : -1;
        if (open >= 0 && close > open) s = s.mid(open + 1, close - open - 1);
    }
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const qsizetype eq = s.indexOf(QLatin1Char('='), i);
        const qsizetype semi = s.indexOf(QLatin1Char(';'), i);
        if (eq < 0 || (semi >= 0 && semi < eq)) { // an entry without a value
            if (semi < 0) break;
            i = semi + 1;
            continue;
        }
        const QString name = s.mid(i, eq - i).trimmed();
        i = eq + 1;
        while (i < n && s[i].isSpace()) ++i;
        QString value;
        if (i < n && s[i] == QLatin1Char('{')) {
            // Braced: runs to the "}" that is not doubled.
            for (++i; i < n; ++i) {
                if (s[i] == QLatin1Char('}')) {
                    if (i + 1 < n && s[i + 1] == QLatin1Char('}')) {
                        value += QLatin1Char('}');
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += s[i];
            }
            const qsizetype end = s.indexOf(QLatin1Char(';'), i);
            i = end < 0 ? n : end + 1;
        } else {
            const qsizetype end = s.indexOf(QLatin1Char(';'), i);
            value = s.mid(i, (end < 0 ? n : end) - i).trimmed();
            i = end < 0 ? n : end + 1;
        }
        if (name.compare(key, Qt::CaseInsensitive) == 0) return value;
    }
    return QString();
}

QString connectStringQuote(const QString& value)
{
    bool plain = value == value.trimmed();
    for (QChar c : value)
        if (c.unicode() < 0x20 || c == QLatin1Char(';') || c == QLatin1Char('\'') || c == QLatin1Char('"')
            || c == QLatin1Char('{') || c == QLatin1Char('}'))
            plain = false;
    if (plain) return value;
    QString braced = value;
    braced.replace(QLatin1Char('}'), QLatin1String("}}"));
    return QLatin1Char('{') + braced + QLatin1Char('}');
}

bool Transaction::openChecked(const QString& file, DbError* failure, const ShowWork& showUpgrade, bool placed)
{
    const auto fail = [&](const QString& text, bool forRoom = false) {
        *failure = {forRoom ? dberr::DiskFull : dberr::ConnectFailed, text};
        return false;
    };
    // Never create a database in place of a missing one.
    if (!QFileInfo(file).isFile()) return fail(QStringLiteral("数据库文件不存在：%1").arg(file));
    // On this computer's own disk, before a byte of it is written.
    if (const QString remote = notOnLocalDisk(file); !remote.isEmpty()) return fail(remote);
    // Found now rather than when the first log row silently fails.
    if (!writable(file)) return fail(QStringLiteral("数据库文件只读，不能写入：%1（%2）").arg(file, systemError()));
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString side = file + QLatin1String(suffix);
        if (!QFileInfo::exists(side) || writable(side)) continue;
        // Left read-only by an earlier run under another mode: ours to fix.
        struct stat st { };
        const QByteArray name = QFile::encodeName(side);
        if (::stat(name.constData(), &st) == 0 && st.st_uid == ::geteuid()) ::chmod(name.constData(), st.st_mode | S_IWUSR);
        if (!writable(side)) return fail(QStringLiteral("数据库文件只读，不能写入：%1（%2）").arg(side, systemError()));
    }
    const QString folder = QFileInfo(file).absolutePath();
    if (!writable(folder)) return fail(QStringLiteral("数据库所在的文件夹不能写入：%1（%2）").arg(folder, systemError()));
    // The club's data are the owner's alone; the engine gives its log files
    // the database's mode.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const QByteArray name = QFile::encodeName(file + QLatin1String(suffix));
        struct stat st { };
        if (::stat(name.constData(), &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077))
            ::chmod(name.constData(), st.st_mode & 07700);
    }
    // Read-only first: a file that is not this program's database is left
    // exactly as it was.
    const DatabaseIdentity id = inspectDatabase(file);
    if (!id.ours || !id.problem.isEmpty()) return fail(id.problem, id.forRoom);
    // What a backup, restore or upgrade killed half-way left beside the
    // database; before the upgrade, which may need the room.
    removeStaleTemporaries(folder);

    d_->connection = QStringLiteral("rt_txn_%1").arg(++connectionSerial);
    d_->db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d_->connection);
    d_->db.setDatabaseName(QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) + QLatin1String("?mode=rw"));
    d_->db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=10000"));
    if (!d_->db.open()) return fail(connectionFailure(d_->db.lastError()));
    sqlite3* h = handleOf(d_->db);
    if (!h) return fail(QStringLiteral("数据库驱动程序不是 SQLite"));
    if (sqlite3_db_readonly(h, "main") == 1) return fail(QStringLiteral("数据库文件只读，不能写入：%1").arg(file));
    QSqlQuery q(d_->db);
    // Card money must survive a power cut: WAL with a full sync on commit.
    // Reads of whole lists go through memory-mapped pages (a scan of 100,000
    // cards takes a fifth of the time of read calls) and the page cache
    // keeps a list read again in memory; writes still go through the log.
    for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA foreign_keys=ON"}) {
        if (!q.exec(QString::fromLatin1(pragma)))
            return failedForRoom(h) ? fail(noRoomToOpen(file), true) : fail(connectionFailure(q.lastError()));
    }
    q.finish();
    if (sqlite3_exec(h, kReadTuning, nullptr, nullptr, nullptr) != SQLITE_OK) return fail(engineText(h));
    if (!registerDateFunctions(h) || !registerGroupFunction(h)) return fail(engineText(h));
    // Up to date, or upgraded now; a newer one (seen only now that the log
    // is read too) is refused.
    QString why;
    bool forRoom = false;
    if (!upgradeDatabase(h, file, schemaSteps(), schemaVersion(), &why, nullptr, true, showUpgrade, &forRoom))
        return fail(why, forRoom);
    d_->wait.file = file;
    d_->wait.turn.setFile(file);
    d_->wait.show = showUpgrade;
    sqlite3_busy_handler(h, &deskWaits, &d_->wait);
    // Rows written past the triggers (dates not in their stored form, sales
    // off their place) are brought to the rules as the upgrade and the
    // restore bring them, under the write lock; read first (a glance at
    // each sale, no lock), for most starts find none. A file this cannot be
    // done on (a schema changed by hand, said later) opens as it is, and the
    // next start tries again. An upgrade just did it; a desk's start
    // (placed) leaves it to the reading behind the operator's work.
    QString ignored;
    if (!placed && id.version == schemaVersion()) bringToRules(h, &ignored);
    d_->wait.over();
    return true;
}

void setDeskLockWaitForTests(int ms) { deskWaitMs = ms > 0 ? ms : kDeskWaitMs; }

int Transaction::connect(const ShowWork& showUpgrade, bool placed)
{
    if (isConnected()) disconnect();
    const QString dbms = DBMS.trimmed().toLower();
    if (!dbms.isEmpty() && dbms != QLatin1String("odbc") && dbms != QLatin1String("sqlite")) {
        setError({dberr::ConnectFailed, QStringLiteral("不支持的数据库接口：%1").arg(DBMS)});
        return -1;
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        setError({dberr::ConnectFailed, QStringLiteral("没有找到数据库驱动程序 QSQLITE")});
        return -1;
    }
    QString file = connectStringValue(DBParm, QStringLiteral("databasefile"));
    if (file.isEmpty()) file = Database;
    if (file.isEmpty()) {
        setError({dberr::ConnectFailed, QStringLiteral("没有指定数据库文件")});
        return -1;
    }
    file = QDir::current().absoluteFilePath(QString(file).replace(QLatin1Char('\\'), QLatin1Char('/')));
    DbError failure;
    if (!openChecked(file, &failure, showUpgrade, placed)) {
        // A disk without room stays one: the start says the disk first.
        if (failure.code != dberr::DuplicateKey && failure.code != dberr::DiskFull) failure.code = dberr::ConnectFailed;
        if (d_->db.isValid()) {
            d_->db.close();
            d_->db = QSqlDatabase();
            QSqlDatabase::removeDatabase(d_->connection);
        }
        setError(failure);
        return -1;
    }
    file_ = file;
    noteLiveDatabase(file_, true);
    inTxn_ = false;
    lost_ = false;
    setOk();
    return 0;
}

int Transaction::disconnect()
{
    if (!requireConnection()) return -1;
    // Work that cannot be committed stays open, with its error, rather than
    // vanish with the connection.
    if ((inTxn_ || lost_) && commit() != 0) return -1;
    inTxn_ = false;
    ended(true);
    d_->clearStatements();
    d_->wait.over();
    d_->db.close();
    d_->db = QSqlDatabase();
    QSqlDatabase::removeDatabase(d_->connection);
    noteLiveDatabase(file_, false);
    file_.clear();
    setOk();
    return 0;
}

bool Transaction::execRaw(const QString& sql)
{
    // Not from the statement cache: a BEGIN must never evict the statement
    // its caller is about to run.
    if (!requireConnection()) return false;
    QSqlQuery q(d_->db);
    const bool done = q.exec(sql);
    d_->wait.over();
    if (!done) {
        setError(mapDbError(q.lastError()));
        return false;
    }
    return true;
}

int Transaction::engineTxnState() const
{
    sqlite3* h = handleOf(d_->db);
    return h ? sqlite3_txn_state(h, nullptr) : SQLITE_TXN_NONE;
}

bool Transaction::engineInTransaction() const
{
    sqlite3* h = handleOf(d_->db);
    return h && !sqlite3_get_autocommit(h);
}

void Transaction::syncAfterFailure(bool hadWritten)
{
    if (AutoCommit || !inTxn_ || engineInTransaction()) return;
    // A full disk, an I/O error or OR ROLLBACK ended the transaction inside
    // the engine: its writes are gone, the unit must not half-commit.
    inTxn_ = false;
    if (hadWritten && !lost_) {
        lost_ = true;
        lostError_ = {SQLDBCode, SQLErrText};
    }
    ended(false);
}

bool Transaction::execControl(int which)
{
    if (!isConnected()) {
        setError({dberr::NotConnected, notConnectedText()});
        return false;
    }
    sqlite3* h = handleOf(d_->db);
    Statement& st = d_->control[which];
    if (!st) {
        sqlite3_stmt* made = nullptr;
        if (sqlite3_prepare_v2(h, kControlSql[which], -1, &made, nullptr) != SQLITE_OK) {
            setError(engineError(h));
            sqlite3_finalize(made);
            return false;
        }
        st.reset(made);
    }
    const int rc = sqlite3_step(st.get());
    d_->wait.over();
    if (rc != SQLITE_DONE) setError(engineError(h));
    sqlite3_reset(st.get());
    return rc == SQLITE_DONE;
}

void Transaction::whenEnded(std::weak_ptr<std::function<void(bool)>> f) { d_->endListeners.push_back(std::move(f)); }

void Transaction::ended(bool committed)
{
    if (d_->endListeners.empty()) return;
    const auto listeners = std::move(d_->endListeners);
    d_->endListeners.clear();
    for (const auto& w : listeners)
        if (const auto f = w.lock()) (*f)(committed);
}

bool Transaction::begin(bool write)
{
    if (AutoCommit) return true;
    if (inTxn_) {
        // A unit that has only read holds a snapshot that cannot take the
        // write lock once another instance has written: begin again, this
        // time waiting for the lock.
        if (!write || engineTxnState() != SQLITE_TXN_READ) return true;
        d_->finishAll();
        if (!execControl(Commit)) return true; // a reader still runs
        inTxn_ = false;
    }
    // A writing unit waits its turn (deskWaits) at BEGIN IMMEDIATE, not
    // halfway through.
    if (write) d_->wait.letTheTurnIn();
    if (!execControl(write ? BeginImmediate : Begin)) return false;
    inTxn_ = true;
    return true;
}

int Transaction::beginWrite()
{
    if (!requireConnection()) return -1;
    if (AutoCommit || engineTxnState() == SQLITE_TXN_WRITE) {
        setOk();
        return 0;
    }
    if (inTxn_) {
        d_->finishAll();
        if (!execRaw(QStringLiteral("COMMIT"))) return -1;
        inTxn_ = false;
    }
    if (!begin(true)) return -1;
    setOk();
    return 0;
}

int Transaction::commit()
{
    if (!requireConnection()) return -1;
    d_->finishAll();
    if (lost_) {
        // What ran after the engine's rollback is not the unit either.
        if (engineInTransaction()) QSqlQuery(d_->db).exec(QStringLiteral("ROLLBACK"));
        inTxn_ = false;
        lost_ = false;
        ended(false);
        setError({lostError_.code, QStringLiteral("数据库已撤销本次操作的全部修改，没有保存任何数据：") + lostError_.text});
        return -1;
    }
    if (inTxn_) {
        if (!execControl(Commit)) {
            // A failed COMMIT may have rolled back already (full disk, I/O
            // error), or left the transaction open (busy): follow the engine.
            inTxn_ = engineInTransaction();
            if (!inTxn_) ended(false);
            return -1;
        }
        inTxn_ = false;
    }
    ended(true);
    setOk();
    return 0;
}

int Transaction::rollback()
{
    if (!requireConnection()) return -1;
    d_->finishAll();
    inTxn_ = false;
    lost_ = false;
    ended(false);
    // The engine may have ended the transaction already; then there is nothing to undo.
    if (engineInTransaction() && !execControl(Rollback)) return -1;
    setOk();
    return 0;
}

QSqlQuery* Transaction::prepared(const QString& sql)
{
    if (!requireConnection()) return nullptr;
    auto it = d_->cache.find(sql);
    if (it != d_->cache.end()) return it->second.get();
    if (d_->cache.size() >= kCacheLimit) d_->cache.clear();
    auto q = std::make_unique<QSqlQuery>(d_->db);
    q->setForwardOnly(true);
    if (!q->prepare(sql)) {
        setError(mapDbError(q->lastError()));
        return nullptr;
    }
    return d_->cache.emplace(sql, std::move(q)).first->second.get();
}

bool Transaction::run(QSqlQuery& q, const Binds& binds)
{
    const bool write = writes(q);
    if (!begin(write)) return false;
    const bool hadWritten = write || engineTxnState() == SQLITE_TXN_WRITE;
    for (int i = 0; i < int(binds.size()); ++i) q.bindValue(i, binds[size_t(i)].value());
    const bool done = q.exec();
    d_->wait.over();
    if (!done) {
        setError(mapDbError(q.lastError()));
        q.finish();
        syncAfterFailure(hadWritten);
        return false;
    }
    return true;
}

bool Transaction::stepRows(const QString& sql, const Binds& binds, const std::function<bool(sqlite3_stmt*)>& row)
{
    if (!requireConnection()) return false;
    sqlite3* h = handleOf(d_->db);
    // Prepared once: a report's statements are long, and a short period
    // costs less to read than to prepare. The same statement asked for
    // while it steps (from its own rows) is prepared apart.
    sqlite3_stmt* st = d_->rawStatement(h, sql);
    if (!st) {
        setError(engineError(h));
        return false;
    }
    Statement apart(nullptr, sqlite3_finalize);
    if (sqlite3_stmt_busy(st)) {
        sqlite3_stmt* made = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &made, nullptr) != SQLITE_OK) {
            setError(engineError(h));
            sqlite3_finalize(made);
            return false;
        }
        apart.reset(made);
        st = made;
    }
    // Reset however it ends: a statement left stepping holds its read.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> reset(st, [](sqlite3_stmt* s) {
        sqlite3_clear_bindings(s);
        return sqlite3_reset(s);
    });
    const bool write = !sqlite3_stmt_readonly(st);
    if (!begin(write)) return false;
    const bool hadWritten = write || engineTxnState() == SQLITE_TXN_WRITE;
    if (sqlite3_bind_parameter_count(st) != int(binds.size())) {
        setError({-1, QStringLiteral("Parameter count mismatch")});
        return false;
    }
    for (int i = 0; i < int(binds.size()); ++i)
        if (bindRaw(st, i + 1, binds[size_t(i)].value()) != SQLITE_OK) {
            setError(engineError(h));
            return false;
        }
    int rc = sqlite3_step(st);
    d_->wait.over();
    for (; rc == SQLITE_ROW; rc = sqlite3_step(st))
        if (!row(st)) return true;
    if (rc != SQLITE_DONE) {
        setError(engineError(h));
        syncAfterFailure(hadWritten);
        return false;
    }
    return true;
}

int Transaction::exec(const QString& sql, const Binds& binds)
{
    QSqlQuery* q = prepared(sql);
    if (!q || !run(*q, binds)) return -1;
    const long rows = q->isSelect() ? 0 : long(q->numRowsAffected());
    q->finish();
    setOk(rows);
    return 0;
}

namespace {
// The value as the Qt driver reads it, so a select-into gives what a
// cursor gives.
QVariant columnValue(sqlite3_stmt* st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, i));
    case SQLITE_BLOB: return QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
    case SQLITE_NULL: return QVariant(QMetaType::fromType<QString>());
    default:
        return QString(reinterpret_cast<const QChar*>(sqlite3_column_text16(st, i)),
                       sqlite3_column_bytes16(st, i) / qsizetype(sizeof(QChar)));
    }
}
} // namespace

int Transaction::selectInto(const QString& sql, const Binds& binds, Row& into)
{
    if (!requireConnection()) return -1;
    sqlite3* h = handleOf(d_->db);
    sqlite3_stmt* st = d_->rawStatement(h, sql);
    if (!st) {
        setError(engineError(h));
        return -1;
    }
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> reset(st, sqlite3_reset);
    sqlite3_clear_bindings(st);
    const bool write = !sqlite3_stmt_readonly(st);
    if (!begin(write)) return -1;
    const bool hadWritten = write || engineTxnState() == SQLITE_TXN_WRITE;
    if (sqlite3_bind_parameter_count(st) != int(binds.size())) {
        setError({-1, QStringLiteral("Parameter count mismatch")});
        return -1;
    }
    for (int i = 0; i < int(binds.size()); ++i)
        if (bindRaw(st, i + 1, binds[size_t(i)].value()) != SQLITE_OK) {
            setError(engineError(h));
            return -1;
        }
    int rc = sqlite3_step(st);
    d_->wait.over();
    if (rc == SQLITE_DONE) {
        setOk(0);
        SQLCode = kNoRow;
        return kNoRow;
    }
    if (rc != SQLITE_ROW) {
        setError(engineError(h));
        syncAfterFailure(hadWritten);
        return -1;
    }
    const int n = sqlite3_column_count(st);
    into.values.resize(size_t(n));
    for (int i = 0; i < n; ++i) into.values[size_t(i)] = columnValue(st, i);
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        setError({-1, QStringLiteral("查询返回了多于一行的结果")});
        return -1;
    }
    if (rc != SQLITE_DONE) {
        setError(engineError(h));
        syncAfterFailure(hadWritten);
        return -1;
    }
    setOk(1);
    return 0;
}

Cursor Transaction::declare(const QString& sql, const Binds& binds)
{
    Cursor c;
    c.t_ = this;
    c.sql_ = sql;
    c.binds_ = binds;
    return c;
}

// ---- Cursor -----------------------------------------------------------

Cursor::Cursor(Cursor&&) noexcept = default;
Cursor& Cursor::operator=(Cursor&&) noexcept = default;
Cursor::~Cursor() = default;

int Cursor::open()
{
    if (!t_) return -1;
    if (!t_->isConnected()) {
        t_->setError({dberr::NotConnected, notConnectedText()});
        return -1;
    }
    q_ = std::make_unique<QSqlQuery>(t_->database());
    q_->setForwardOnly(true);
    if (!q_->prepare(sql_)) {
        t_->setError(mapDbError(q_->lastError()));
        q_.reset();
        return -1;
    }
    if (!t_->run(*q_, binds_)) {
        q_.reset();
        return -1;
    }
    cols_ = q_->record().count();
    t_->setOk();
    return 0;
}

int Cursor::fetch(Row& row)
{
    if (!t_) return -1;
    if (!q_) {
        t_->setError({-1, QStringLiteral("游标没有打开")});
        return -1;
    }
    const bool hadWritten = t_->engineTxnState() == SQLITE_TXN_WRITE;
    if (!q_->next()) {
        if (q_->lastError().isValid()) {
            t_->setError(mapDbError(q_->lastError()));
            q_.reset();
            t_->syncAfterFailure(hadWritten);
            return -1;
        }
        t_->setOk(0);
        t_->SQLCode = kNoRow;
        return kNoRow;
    }
    row.values.resize(size_t(cols_));
    for (int i = 0; i < cols_; ++i) row.values[size_t(i)] = q_->value(i);
    t_->setOk(1);
    return 0;
}

int Cursor::close()
{
    if (!t_) return -1;
    q_.reset();
    t_->setOk();
    return 0;
}

// ---- globals ----------------------------------------------------------

Transaction& sqlca()
{
    // Never destroyed: it must outlive every window and Qt's connection list.
    static Transaction* t = new Transaction(QStringLiteral("SQLCA"));
    return *t;
}

std::function<QDateTime()>& serverClock()
{
    static std::function<QDateTime()> clock;
    return clock;
}

QDateTime serverNow(Transaction& t)
{
    if (const auto& clock = serverClock()) return clock();
    // Asked at every entry and exit: the statement comes from the cache and
    // its text is read by hand, a parse by format costing more than the
    // statement. It begins no transaction and reads no table.
    static const QString sql = QStringLiteral("SELECT strftime('%Y-%m-%d %H:%M:%S','now','localtime')");
    sqlite3* h = t.handle();
    sqlite3_stmt* st = h ? t.d_->rawStatement(h, sql) : nullptr;
    if (st) {
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> reset(st, sqlite3_reset);
        if (sqlite3_step(st) == SQLITE_ROW) {
            const auto* s = sqlite3_column_text(st, 0);
            const int n = sqlite3_column_bytes(st, 0);
            const auto field = [s](int at, int size) {
                int v = 0;
                for (int i = at; i < at + size; ++i) {
                    if (s[i] < '0' || s[i] > '9') return -1;
                    v = v * 10 + (s[i] - '0');
                }
                return v;
            };
            if (s && n == 19 && s[4] == '-' && s[7] == '-' && s[10] == ' ' && s[13] == ':' && s[16] == ':') {
                const QDate day(field(0, 4), field(5, 2), field(8, 2));
                const QTime time(field(11, 2), field(14, 2), field(17, 2));
                if (day.isValid() && time.isValid()) return QDateTime(day, time);
            }
            return readDateTime(QString::fromUtf8(reinterpret_cast<const char*>(s), n));
        }
    }
    return QDateTime::currentDateTime();
}

QDate serverToday(Transaction& t) { return serverNow(t).date(); }

QString quotedIdentifier(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

} // namespace rt
