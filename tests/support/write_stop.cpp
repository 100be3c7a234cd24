/*
 * Slips a layer between SQLite and its default VFS, so that file calls can be counted, traced,
 * interrupted or made to fail while the engine runs as usual. The setters fill one shared Stop and
 * register the layer as the default VFS; xOpen then compares each file's name with Stop and marks
 * the CountedFile, and the read, write, truncate and sync methods consult those marks around the
 * call to the real file. Marks are fixed at open, so names must be set before a connection opens,
 * while counts, the full flag and failure settings are read at each call.
 */
#include "support/write_stop.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <atomic>
#include <cstring>
#include <sqlite3.h>

namespace testing_support {

namespace {

struct Stop {
    QString file; // canonical
    // 1 means the first write; 0 matches none, because seen is raised before it is compared.
    int nth = 0;
    int seen = 0;
    std::function<void()> at;
    bool full = false;
    QString traced; // canonical: the database whose writes are traced
    // Guards trace, which several threads may append to while a test reads it.
    QMutex traceMutex;
    QByteArray trace;
    // failFileCalls: set before the connections it reaches are opened.
    QString marker;
    QByteArray kinds;
    int failFrom = 0;
    int failWith = SQLITE_OK;
    // Atomic because connections on different threads may raise it at the same time.
    std::atomic<int> calls{0};
};

Stop& stop()
{
    static Stop s;
    return s;
}

// The default VFS as it was before the layer took its place; set once, in countingVfs.
sqlite3_vfs* realVfs = nullptr;

// A path with its folder's links resolved, as the engine names its files.
QString canonicalOf(const QString& path)
{
    // Only the folder is resolved, since canonicalFilePath gives an empty string for a file that
    // does not exist yet, as a log or a new database may not. The folder itself must exist.
    const QFileInfo info(path);
    return QFileInfo(info.absolutePath()).canonicalFilePath() + QLatin1Char('/') + info.fileName();
}

// The engine allocates szOsFile bytes and sees only base, which must stay the first member for the
// casts to hold. The real file's own structure lies directly behind this one.
struct CountedFile {
    sqlite3_file base;
    sqlite3_file* real;
    bool counted;
    char traced; // 0, or the letter of the trace's writes ('w', 'W')
    bool faulty; // a file of failFileCalls
};

// Whether a call of kind into f fails now (failFileCalls).
bool failsNow(sqlite3_file* f, char kind)
{
    // Calls of other files or kinds return before the counter moves, so nth counts matching calls
    // alone. With failFrom 3, calls 1 and 2 pass, and the third and all later ones fail.
    if (!reinterpret_cast<CountedFile*>(f)->faulty || !stop().kinds.contains(kind)) return false;
    const int n = ++stop().calls;
    return stop().failFrom > 0 && n >= stop().failFrom;
}

void note(sqlite3_file* f, bool write)
{
    const char kind = reinterpret_cast<CountedFile*>(f)->traced;
    if (!kind) return;
    const QMutexLocker lock(&stop().traceMutex);
    // The distance from 'w' to 's' is the same in both cases of the alphabet, so 'w' becomes 's'
    // and 'W' becomes 'S'.
    stop().trace += write ? kind : char(kind + ('s' - 'w'));
}

sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<CountedFile*>(f)->real; }

int xClose(sqlite3_file* f)
{
    const int rc = realOf(f)->pMethods ? realOf(f)->pMethods->xClose(realOf(f)) : SQLITE_OK;
    return rc;
}
int xRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o)
{
    if (failsNow(f, 'r')) return stop().failWith;
    return realOf(f)->pMethods->xRead(realOf(f), b, n, o);
}
int xWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o)
{
    if (failsNow(f, 'w')) return stop().failWith;
    // A write refused as full returns before the count, so writesSeen leaves it out.
    if (reinterpret_cast<CountedFile*>(f)->counted && stop().full) return SQLITE_FULL;
    // at() runs before the bytes reach the file: with nth 3, two writes are in the file when it is
    // called. If it returns, the third goes ahead, and later writes no longer match.
    if (reinterpret_cast<CountedFile*>(f)->counted && ++stop().seen == stop().nth && stop().at) stop().at();
    const int rc = realOf(f)->pMethods->xWrite(realOf(f), b, n, o);
    // Traced only after success, so a failed write leaves no letter.
    if (rc == SQLITE_OK) note(f, true);
    return rc;
}
int xTruncate(sqlite3_file* f, sqlite3_int64 s)
{
    if (failsNow(f, 't')) return stop().failWith;
    return realOf(f)->pMethods->xTruncate(realOf(f), s);
}
int xSync(sqlite3_file* f, int fl)
{
    if (failsNow(f, 's')) return stop().failWith;
    const int rc = realOf(f)->pMethods->xSync(realOf(f), fl);
    if (rc == SQLITE_OK) note(f, false);
    return rc;
}
int xFileSize(sqlite3_file* f, sqlite3_int64* s) { return realOf(f)->pMethods->xFileSize(realOf(f), s); }
int xLock(sqlite3_file* f, int l) { return realOf(f)->pMethods->xLock(realOf(f), l); }
int xUnlock(sqlite3_file* f, int l) { return realOf(f)->pMethods->xUnlock(realOf(f), l); }
int xCheckReservedLock(sqlite3_file* f, int* r) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), r); }
int xFileControl(sqlite3_file* f, int op, void* a) { return realOf(f)->pMethods->xFileControl(realOf(f), op, a); }
int xSectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); }
int xShmMap(sqlite3_file* f, int i, int sz, int e, void volatile** p)
{
    return realOf(f)->pMethods->xShmMap(realOf(f), i, sz, e, p);
}
int xShmLock(sqlite3_file* f, int o, int n, int fl) { return realOf(f)->pMethods->xShmLock(realOf(f), o, n, fl); }
void xShmBarrier(sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); }
int xShmUnmap(sqlite3_file* f, int d) { return realOf(f)->pMethods->xShmUnmap(realOf(f), d); }
int xFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p)
{
    // No map: every page read goes through xRead, counted.
    if (reinterpret_cast<CountedFile*>(f)->faulty) {
        *p = nullptr;
        // SQLITE_OK with a null pointer means "not mapped" rather than an error; the engine then
        // reads the page with xRead.
        return SQLITE_OK;
    }
    return realOf(f)->pMethods->xFetch(realOf(f), o, n, p);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return realOf(f)->pMethods->xUnfetch(realOf(f), o, p); }

// Version 3 tells the engine that the shared memory and fetch entries are present. The entries are
// positional and must keep the order of sqlite3_io_methods.
const sqlite3_io_methods kMethods = {3,
                                     xClose,
                                     xRead,
                                     xWrite,
                                     xTruncate,
                                     xSync,
                                     xFileSize,
                                     xLock,
                                     xUnlock,
                                     xCheckReservedLock,
                                     xFileControl,
                                     xSectorSize,
                                     xDeviceCharacteristics,
                                     xShmMap,
                                     xShmLock,
                                     xShmBarrier,
                                     xShmUnmap,
                                     xFetch,
                                     xUnfetch};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out)
{
    auto* c = reinterpret_cast<CountedFile*>(f);
    // The room behind c exists because countingVfs adds the real szOsFile to the size of
    // CountedFile.
    c->real = reinterpret_cast<sqlite3_file*>(c + 1);
    // The engine passes a null name for some temporary files; these get no mark and are only
    // passed through.
    const QString file = name ? canonicalOf(QFile::decodeName(name)) : QString();
    c->counted = name && !stop().file.isEmpty() && file == stop().file;
    c->traced = 0;
    c->faulty = name && !stop().marker.isEmpty() && file.contains(stop().marker);
    if (name && !stop().traced.isEmpty()) {
        if (file == stop().traced) c->traced = 'w';
        if (file == stop().traced + QLatin1String("-wal")) c->traced = 'W';
    }
    const int rc = realVfs->xOpen(realVfs, name, c->real, flags, out);
    // The engine calls xClose only on a file whose methods are set.
    c->base.pMethods = c->real->pMethods ? &kMethods : nullptr;
    return rc;
}

// Built once, on first use. The default VFS has to be looked up before the layer is registered:
// afterwards the lookup would find the layer itself, and xOpen would call itself without end.
// Entries not replaced here, such as deleting a file, stay those of the real VFS.
sqlite3_vfs& countingVfs()
{
    static sqlite3_vfs vfs = [] {
        realVfs = sqlite3_vfs_find(nullptr);
        sqlite3_vfs v = *realVfs;
        v.zName = "counting";
        v.szOsFile = int(sizeof(CountedFile)) + realVfs->szOsFile;
        v.xOpen = xOpen;
        return v;
    }();
    return vfs;
}

} // namespace

void stopAtWrite(const QString& file, int nth, std::function<void()> at)
{
    sqlite3_vfs& vfs = countingVfs();
    stop().file = canonicalOf(file);
    stop().at = std::move(at);
    armWrites(nth);
    // The 1 makes it the default, so connections that name no VFS use it. Registering it again is
    // allowed and keeps it the default.
    sqlite3_vfs_register(&vfs, 1);
}

void armWrites(int nth)
{
    // The callback and the file stay as they were, so a test can open and fill a database first
    // and arm the write it wants afterwards.
    stop().nth = nth;
    stop().seen = 0;
}

int writesSeen() { return stop().seen; }

void traceWrites(const QString& database)
{
    sqlite3_vfs& vfs = countingVfs();
    {
        const QMutexLocker lock(&stop().traceMutex);
        stop().traced = canonicalOf(database);
        stop().trace.clear();
    }
    sqlite3_vfs_register(&vfs, 1);
}

QByteArray writesTraced()
{
    const QMutexLocker lock(&stop().traceMutex);
    return stop().trace;
}

void failFileCalls(const QString& marker, const QByteArray& kinds, int nth, int rc)
{
    sqlite3_vfs& vfs = countingVfs();
    stop().marker = marker;
    stop().kinds = kinds;
    stop().failFrom = nth;
    stop().failWith = rc;
    // Restarts the count for files already marked as well; a new marker, however, reaches only
    // files opened from now on.
    stop().calls = 0;
    sqlite3_vfs_register(&vfs, 1);
}

int fileCallsSeen() { return stop().calls; }

void setDiskFull(const QString& file, bool full)
{
    // With no file chosen yet this installs the layer with nth 0 and no callback, so it counts and
    // never stops. Later calls flip the flag, which takes effect at the next write, even on open
    // connections.
    if (stop().file.isEmpty()) stopAtWrite(file, 0, {});
    stop().file = canonicalOf(file);
    stop().full = full;
}

} // namespace testing_support
