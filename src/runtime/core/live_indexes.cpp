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
#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

namespace rt {

namespace {

std::function<void(const QByteArray&)>& lockHook()
{
    static std::function<void(const QByteArray&)> hook;
    return hook;
}

// The mark a mend holds beside the file from before it asks for the write
// lock to its commit: a file locked (flock) by the mending connection's
// process, let go of when that process ends however it ends. A desk's write
// that meets the write lock reads it to know it may wait on.
QByteArray mendMarkOf(const QString& file)
{
    const QFileInfo f(file);
    return QFile::encodeName(f.absolutePath() + QStringLiteral("/.") + f.fileName() + QStringLiteral(".mending"));
}

class MendMark {
public:
    // Waits, ticking shown, while another mend holds it.
    MendMark(const QString& file, WorkShown* shown) : name_(mendMarkOf(file))
    {
        fd_ = ::open(name_.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        while (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK) {
                ::close(fd_);
                fd_ = -1;
                break;
            }
            if (shown) shown->tick();
            sqlite3_sleep(25);
        }
    }
    // The file stays: a mend waiting on it then holds the very mark the
    // desks read.
    ~MendMark()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    MendMark(const MendMark&) = delete;
    MendMark& operator=(const MendMark&) = delete;

private:
    QByteArray name_;
    int fd_ = -1;
};

// sql under the mend's write lock, as the test hook sees it.
int underLock(sqlite3* db, const QByteArray& sql)
{
    if (lockHook()) lockHook()(sql);
    return sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
}

// Rows written past the triggers (dates not in their stored form, sales off
// their day) brought to the rules as the upgrade and the restore bring them
// (rt::bringToRules), under the write lock, when a look (the dates through
// their indexes of the unreadable, the sales in short reads) finds one.
void bringSalesToTheirDay(const QString& file, const std::atomic<bool>* stop)
{
    sqlite3* db = openConnection(file, SQLITE_OPEN_READWRITE);
    if (!db) return;
    const auto close = qScopeGuard([&] {
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    });
    bool dates = false, off = false;
    QString ignored;
    // A file this cannot be done on (a schema changed by hand, said at the
    // start) stays as it is; the next start tries again.
    if (!registerDateFunctions(db) || !registerGroupFunction(db) || !holdsDatesToRewrite(db, &dates, &ignored)) return;
    if (!dates && (!holdsRowsOffTheirPlace(db, &off, &ignored, 50000, stop) || !off)) return;
    if (stop && *stop) return;
    bringToRules(db, &ignored);
}

} // namespace

void setMendLockHook(std::function<void(const QByteArray&)> hook) { lockHook() = std::move(hook); }

bool mendUnderWay(const QString& file)
{
    const int fd = ::open(mendMarkOf(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

QString mendLiveIndexes(const QString& file, const QStringList& tables, QStringList* mended, QList<IndexDamage>* damage,
                        WorkShown* shown, const IndexFindings* known)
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
    // One desk mends at a time: the second waits here, then finds whole
    // what the first built again.
    const MendMark mark(file, shown);
    sqlite3* db = openConnection(file, SQLITE_OPEN_READWRITE, &why);
    if (!db) return why;
    const auto close = qScopeGuard([&] {
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    });
    if (shown) shown->watch(db);
    const auto forget = qScopeGuard([&] {
        if (shown) shown->forget(db);
    });
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return QStringLiteral("数据库正被其他程序写入（%1）").arg(engineText(db));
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

LiveIndexes checkLiveIndexes(const QString& file, const std::atomic<bool>* stop)
{
    LiveIndexes said;
    if (file.isEmpty()) return said;
    bringSalesToTheirDay(file, stop);
    IndexFindings found;
    QString why;
    IndexReading how;
    how.live = true;
    how.stop = stop;
    // A file that cannot be read through is damaged.
    if (!readIndexes(file, &found, &why, how)) {
        if (!(stop && *stop) && why.startsWith(damagedFileText())) said.damage = why;
        return said;
    }
    said.lacking = found.mismatched;
    if (stop && *stop) return {};
    if (!found.mended.isEmpty()) {
        QList<IndexDamage> damage;
        said.notMended = mendLiveIndexes(file, found.mismatched, &said.mended, &damage, nullptr, &found);
    }
    said.damage = indexDamageText(found.damage);
    return said;
}

LiveCheck::LiveCheck(const QString& file, std::function<void(const LiveIndexes&)> done)
{
    thread_.reset(QThread::create([this, file, done = std::move(done)] {
        lowestThreadPriority();
        const LiveIndexes found = checkLiveIndexes(file, &stop_);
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
