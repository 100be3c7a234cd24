#include "runtime/core/live_indexes.h"

#include "runtime/core/date_rewrite.h"
#include "runtime/core/dates.h"
#include "runtime/core/engine_text.h"
#include "runtime/core/grouped.h"
#include "runtime/core/raw_sqlite.h"
#include "runtime/core/transaction.h"
#include "runtime/core/work_shown.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rt {

namespace {

std::function<void(const QByteArray&)>& lockHook()
{
    static std::function<void(const QByteArray&)> hook;
    return hook;
}

std::function<void(std::chrono::nanoseconds)>& holdHook()
{
    static std::function<void(std::chrono::nanoseconds)> hook;
    return hook;
}

// The marks the program's own long work holds beside the file: locks
// (flock) on files of their own, let go of when the holding process ends
// however it ends. A mend holds .mending (alone) from before it asks for
// the write lock to its commit; the reading behind the start holds
// .reading (shared) while it writes its steps; 数据备份 and 数据恢复 hold
// .copying (shared), and the reading stops on seeing it. A desk's write
// that meets the write lock reads the first two to know it may wait on.
QByteArray markOf(const QString& file, QStringView kind)
{
    const QFileInfo f(file);
    return QFile::encodeName(f.absolutePath() + QStringLiteral("/.") + f.fileName() + QLatin1Char('.') + kind.toString());
}

constexpr QStringView kMending = u"mending", kReading = u"reading", kCopying = u"copying";

bool stopped(const std::atomic<bool>* stop) { return stop && *stop; }

// Whether another holds the mark, read without taking it.
bool markHeld(const QString& file, QStringView kind)
{
    const int fd = ::open(markOf(file, kind).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = ::flock(fd, (kind == kMending ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

} // namespace

class HeldMark::Impl {
public:
    // Waits, ticking shown, while another holds it against this one,
    // unless *stop is set meanwhile.
    Impl(const QByteArray& name, int how, WorkShown* shown, const std::atomic<bool>* stop)
    {
        fd_ = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        while (fd_ >= 0 && ::flock(fd_, how | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK || stopped(stop)) {
                ::close(fd_);
                fd_ = -1;
                break;
            }
            if (shown) shown->tick();
            sqlite3_sleep(how == LOCK_EX ? 25 : 1);
        }
    }
    // The file stays: a mend waiting on it then holds the very mark the
    // desks read.
    ~Impl()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    int fd_ = -1;
};

HeldMark::HeldMark(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) { }
HeldMark::~HeldMark() = default;
bool HeldMark::held() const { return impl_ && impl_->fd_ >= 0; }

HeldMark copyUnderWay(const QString& file)
{
    auto impl = std::make_unique<HeldMark::Impl>(markOf(file, kCopying), LOCK_SH, nullptr, nullptr);
    // Its time moved: a reading that looks only after the copy ended still
    // knows one began.
    if (impl->fd_ >= 0) ::futimens(impl->fd_, nullptr);
    return HeldMark(std::move(impl));
}

namespace {

// One desk mends at a time: the second waits here, then finds whole what
// the first built again.
HeldMark mendMark(const QString& file, WorkShown* shown, const std::atomic<bool>* stop)
{
    return HeldMark(std::make_unique<HeldMark::Impl>(markOf(file, kMending), LOCK_EX, shown, stop));
}

// How the program's own work waits for another's write lock: the usual
// time, and on while another desk's reading writes its steps where
// throughReading (each step is short); at once no more once *stop is set.
struct OwnWait {
    QString file;
    const std::atomic<bool>* stop = nullptr;
    bool throughReading = false;
    std::chrono::steady_clock::time_point since;
};

int ownWorkWaits(void* wait, int count)
{
    auto* w = static_cast<OwnWait*>(wait);
    const auto now = std::chrono::steady_clock::now();
    if (count == 0) w->since = now;
    if (stopped(w->stop)) return 0;
    if (now - w->since >= std::chrono::milliseconds(kBusyWaitMs) && !(w->throughReading && markHeld(w->file, kReading)))
        return 0;
    sqlite3_sleep(count < 4 ? 1 : 10);
    return 1;
}

// When a copy last took its mark; zero for none.
qint64 lastCopyOf(const QString& file)
{
    struct stat st { };
    if (::stat(markOf(file, kCopying).constData(), &st) != 0) return 0;
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// A statement of a connection whose work is stopped ends at once.
int stopAsked(void* stop) { return stopped(static_cast<const std::atomic<bool>*>(stop)) ? 1 : 0; }

// sql under the mend's write lock, as the test hook sees it.
int underLock(sqlite3* db, const QByteArray& sql)
{
    if (lockHook()) lockHook()(sql);
    return sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
}

// When the reading's last commit let go of the write lock: the engine
// calls this once it has. The log goes back into the file as the engine's
// own checkpoint would take it (every 1,000 pages), from here, with the
// lock let go of: a passive checkpoint, which holds up no desk's write.
struct Committed {
    std::optional<std::chrono::steady_clock::time_point> at;
};

int walCommitted(void* arg, sqlite3* db, const char* name, int pages)
{
    static_cast<Committed*>(arg)->at = std::chrono::steady_clock::now();
    if (pages >= 1000) sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return SQLITE_OK;
}

// Between two steps of the reading: longer than a waiting desk's sleep, so
// that a desk's write waiting for the lock takes it first.
constexpr int kStepPauseMs = 20;

// Rows written past the triggers (dates not in their stored form, sales off
// their day) brought to the rules as the upgrade and the restore bring them
// (rt::bringToRulesInSteps), when a look (the dates through their indexes
// of the unreadable, the sales in short reads) finds one: in short steps,
// each its own write, the other desks' writes going through between them
// and waiting on through one (the mark). Stopped at once by *stop and
// between steps by a backup or a restore under way; the next start goes on.
void bringSalesToTheirDay(const QString& file, const std::atomic<bool>* stop)
{
    // A copy begun since the reading began ends it too.
    const qint64 copied = lastCopyOf(file);
    const auto copying = [&] { return markHeld(file, kCopying) || lastCopyOf(file) != copied; };
    sqlite3* db = openConnection(file, SQLITE_OPEN_READWRITE);
    if (!db) return;
    const auto close = qScopeGuard([&] {
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    });
    OwnWait wait{file, stop, false, {}};
    sqlite3_busy_handler(db, &ownWorkWaits, &wait);
    sqlite3_progress_handler(db, 1000, &stopAsked, const_cast<std::atomic<bool>*>(stop));
    bool dates = false, off = false;
    QString ignored;
    // A file this cannot be done on (a schema changed by hand, said at the
    // start) stays as it is; the next start tries again.
    if (!registerDateFunctions(db) || !registerGroupFunction(db) || !holdsDatesToRewrite(db, &dates, &ignored)) return;
    if (!dates && (!holdsRowsOffTheirPlace(db, &off, &ignored, 50000, stop) || !off)) return;
    if (stopped(stop) || copying()) return;
    const HeldMark reading(std::make_unique<HeldMark::Impl>(markOf(file, kReading), LOCK_SH, nullptr, stop));
    if (!reading.held()) return;
    RuleSteps how;
    how.stop = stop;
    // No flush under the lock: a step a power cut takes back leaves its
    // rows as they were, for the next start to bring. The log stays whole
    // (the engine's write-ahead rule), and a desk's commit flushes it.
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    Committed committed;
    sqlite3_wal_hook(db, &walCommitted, &committed);
    how.step = [&](const QByteArray& sql, const std::function<bool()>& work) {
        if (stopped(stop) || copying()) return false;
        if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
        const auto began = std::chrono::steady_clock::now();
        // A copy begun while this waited for the lock has it next.
        if (copying()) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        }
        committed.at.reset();
        if (lockHook()) lockHook()(sql);
        const bool ok = work() && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!ok && !sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        if (holdHook()) holdHook()(committed.at.value_or(std::chrono::steady_clock::now()) - began);
        sqlite3_sleep(kStepPauseMs);
        return ok;
    };
    bringToRulesInSteps(db, how, &ignored);
}

} // namespace

void setMendLockHook(std::function<void(const QByteArray&)> hook) { lockHook() = std::move(hook); }

void setReadingHoldHook(std::function<void(std::chrono::nanoseconds)> hook) { holdHook() = std::move(hook); }

bool mendUnderWay(const QString& file) { return markHeld(file, kMending) || markHeld(file, kReading); }

QString mendLiveIndexes(const QString& file, const QStringList& tables, QStringList* mended, QList<IndexDamage>* damage,
                        WorkShown* shown, const IndexFindings* known, const std::atomic<bool>* stop)
{
    IndexFindings found;
    QString why;
    if (known) {
        found = *known;
    } else {
        // Read as the restore reads, all readers at the usual priority: the
        // operator waits for it (a backup) under the progress window.
        IndexReading how;
        how.only = tables;
        bool read = false;
        onWorkerThread(shown, [&] { return read = readIndexes(file, &found, &why, how); });
        if (!read) return why;
    }
    *damage = found.damage;
    mended->clear();
    if (found.mended.isEmpty()) return {};
    const HeldMark mark = mendMark(file, shown, stop);
    if (stopped(stop)) return {};
    sqlite3* db = openConnection(file, SQLITE_OPEN_READWRITE, &why);
    if (!db) return why;
    OwnWait wait{file, stop, true, {}};
    sqlite3_busy_handler(db, &ownWorkWaits, &wait);
    const auto close = qScopeGuard([&] {
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    });
    if (shown) shown->watch(db);
    const auto forget = qScopeGuard([&] {
        if (shown) shown->forget(db);
    });
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return stopped(stop) ? QString() : QStringLiteral("数据库正被其他程序写入（%1）").arg(engineText(db));
    for (const QString& index : std::as_const(found.mended)) {
        // The rows it lacked are looked up in it again first: another desk
        // may have built it meanwhile. One out of order is built again as it is.
        if (!found.outOfOrder.contains(index)) {
            QByteArray look;
            const bool lacks = stillLacksAnyOf(db, index, found.lackingRows.value(index), &look);
            if (lockHook() && !look.isEmpty()) lockHook()(look);
            if (!lacks) continue;
        }
        const int rc = underLock(db, reindexStatement(index));
        if ((rc & 0xff) == SQLITE_CONSTRAINT)
            return QStringLiteral("数据库中有重复的关键字（数据库引擎：%1）").arg(QString::fromUtf8(sqlite3_errmsg(db)));
        if (rc != SQLITE_OK) return engineText(db);
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return engineText(db);
    *mended = found.mismatched;
    return {};
}

LiveIndexes checkLiveIndexes(const QString& file, const std::atomic<bool>* stop, const std::function<void()>& brought)
{
    LiveIndexes said;
    if (file.isEmpty()) return said;
    bringSalesToTheirDay(file, stop);
    if (stopped(stop)) return said;
    if (brought) brought();
    IndexFindings found;
    QString why;
    IndexReading how;
    how.live = true;
    how.stop = stop;
    // A file that cannot be read through is damaged.
    if (!readIndexes(file, &found, &why, how)) {
        if (!stopped(stop) && why.startsWith(damagedFileText())) said.damage = why;
        return said;
    }
    said.lacking = found.mismatched;
    if (stopped(stop)) return {};
    if (!found.mended.isEmpty()) {
        QList<IndexDamage> damage;
        said.notMended = mendLiveIndexes(file, found.mismatched, &said.mended, &damage, nullptr, &found, stop);
        if (stopped(stop)) return {};
    }
    said.damage = indexDamageText(found.damage);
    return said;
}

LiveCheck::LiveCheck(const QString& file, std::function<void(const LiveIndexes&)> done, std::function<void()> brought)
{
    thread_.reset(QThread::create([this, file, done = std::move(done), brought = std::move(brought)] {
        lowestThreadPriority();
        const LiveIndexes found = checkLiveIndexes(file, &stop_, brought);
        if (!stop_) done(found);
    }));
    thread_->start(QThread::LowestPriority);
}

LiveCheck::~LiveCheck()
{
    stop_ = true;
    thread_->wait();
}

bool LiveCheck::running() const { return thread_->isRunning(); }

} // namespace rt
