#include "runtime/core/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <functional>
#include <iterator>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace rt {

QString liveDatabaseRefusal(const QString& path) { return QStringLiteral("不能写入正在使用的数据库文件：%1").arg(path); }

QString liveDatabaseReadRefusal(const QString& path) { return QStringLiteral("不能读取正在使用的数据库文件：%1").arg(path); }

namespace {

bool failed(QString* error, const QString& why)
{
    if (error) *error = why;
    return false;
}

bool failed(FileError* error, int code, const QString& why)
{
    if (error) *error = {code, why};
    return false;
}

int openPrivateTemporary(const QString& target, const QString& kind, QString* name);
QString resolveLinks(const QString& path);

// The file a link names is the one replaced, not the link.
QString replacedFile(const QString& path)
{
    const QString target = resolveLinks(path);
    return target.isEmpty() ? QFileInfo(path).absoluteFilePath() : target;
}

int writeAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += n;
        size -= n;
    }
    return 0;
}

// What fill writes (0 or an errno value) goes to a new private file beside
// path, which then takes path's place in one rename, on disk before it does.
bool replaceFile(const QString& path, const std::function<int(int fd)>& fill, FileError* error)
{
    const QString target = replacedFile(path);
    if (isLiveDatabaseFile(path) || isLiveDatabaseFile(target)) return failed(error, 0, liveDatabaseRefusal(path));
    if (QFileInfo(target).isDir()) return failed(error, EISDIR, fileErrorText(EISDIR));
    QString temporary;
    const int fd = openPrivateTemporary(target, QStringLiteral("part"), &temporary);
    if (fd < 0) return failed(error, errno, fileErrorText(errno));
    int err = fill(fd);
    if (!err && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    const int placed = placeWritten(temporary, target, err == 0, false, false);
    if (!err) err = placed;
    if (err) return failed(error, err, fileErrorText(err));
    return true;
}

// What run answers, with only the words of its failure kept in *error.
bool wordsOnly(QString* error, const std::function<bool(FileError*)>& run)
{
    FileError e;
    const bool ok = run(error ? &e : nullptr);
    if (!ok && error) *error = e.text;
    return ok;
}

constexpr const char* kProgramFiles[] = {"clubmain.db", "database.ini", "setup.ini", "content.ini", "calendar.INI"};
static_assert(std::size(kProgramFiles) == size_t(ProgramFile::CalendarNotes) + 1, "a name for each of the program's files");
} // namespace

QString programFileName(ProgramFile file) { return QString::fromLatin1(kProgramFiles[size_t(file)]); }

QStringList programFileNames()
{
    QStringList names;
    for (const char* name : kProgramFiles) names << QString::fromLatin1(name);
    return names;
}

bool isDiskFull(int errnum) { return errnum == ENOSPC || errnum == EDQUOT || errnum == EFBIG; }

QString fileErrorText(int errnum)
{
    if (isDiskFull(errnum)) return QStringLiteral("磁盘空间不足");
    switch (errnum) {
    case ENOENT: return QStringLiteral("文件夹不存在");
    case EACCES:
    case EPERM: return QStringLiteral("没有写入权限");
    case EROFS: return QStringLiteral("磁盘是只读的");
    case EISDIR: return QStringLiteral("同名的文件夹已经存在");
    case ENOTDIR: return QStringLiteral("路径中有一段不是文件夹");
    case ENAMETOOLONG: return QStringLiteral("文件名太长");
    case ENXIO:
    case ENODEV: return QStringLiteral("设备没有连接");
    default: return QString::fromLocal8Bit(strerror(errnum));
    }
}

QString saveFailure(const QString& file, const QString& why)
{
    return QStringLiteral("文件 %1 无法保存：%2").arg(QDir::toNativeSeparators(file), why);
}

bool syncPath(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

int renameDurably(const QString& from, const QString& to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) return errno;
    syncPath(QFileInfo(to).absolutePath());
    return 0;
}

WrittenFate fateOfWritten(bool whole, bool damaged, bool keepsTrace)
{
    if (!whole) return WrittenFate::Removed;
    if (!damaged) return WrittenFate::TakesItsName;
    return keepsTrace ? WrittenFate::KeptAsDamaged : WrittenFate::Removed;
}

QString damagedCopyName(const QString& target, const QDateTime& at)
{
    const QFileInfo f(target);
    QString stem = f.fileName();
    if (stem.endsWith(QLatin1String(".bak"), Qt::CaseInsensitive)) stem.chop(4);
    return f.absolutePath() + QLatin1Char('/') + stem + QStringLiteral("损坏-")
        + at.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".bak");
}

bool isKeptDamagedCopy(const QString& path)
{
    static const QRegularExpression kept(QStringLiteral("损坏-[0-9]{8}-[0-9]{6}\\.bak$"));
    return kept.match(QFileInfo(path).fileName()).hasMatch();
}

int placeWritten(const QString& temporary, const QString& target, bool whole, bool damaged, bool keepsTrace, QString* placed)
{
    if (placed) placed->clear();
    const auto removed = [&](int err) {
        ::unlink(QFile::encodeName(temporary).constData());
        return err;
    };
    switch (fateOfWritten(whole, damaged, keepsTrace)) {
    case WrittenFate::Removed: return removed(whole ? 0 : EIO);
    case WrittenFate::TakesItsName:
        if (const int err = renameDurably(temporary, target); err != 0) return removed(err);
        if (placed) *placed = target;
        return 0;
    case WrittenFate::KeptAsDamaged: {
        // Never over anything: a name taken already goes to the next second.
        QDateTime at = QDateTime::currentDateTime();
        for (int tries = 0;; ++tries, at = at.addSecs(1)) {
            const QString name = damagedCopyName(target, at);
            if (::renameat2(AT_FDCWD, QFile::encodeName(temporary).constData(), AT_FDCWD,
                            QFile::encodeName(name).constData(), RENAME_NOREPLACE)
                == 0) {
                syncPath(QFileInfo(name).absolutePath());
                if (placed) *placed = name;
                return 0;
            }
            if (errno != EEXIST || tries == 100) return removed(errno);
        }
    }
    }
    return removed(EINVAL);
}

bool writeFileAtomic(const QString& path, const QByteArray& data, FileError* error)
{
    return replaceFile(
        path, [&](int fd) { return writeAll(fd, data.constData(), data.size()); }, error);
}

bool writeFileAtomic(const QString& path, const QByteArray& data, QString* error)
{
    return wordsOnly(error, [&](FileError* e) { return writeFileAtomic(path, data, e); });
}

bool copyFileAtomic(const QString& src, const QString& dst, QString* error)
{
    // Reading the live database would drop its lock; only the engine copies it.
    if (isLiveDatabaseFile(src)) return failed(error, liveDatabaseReadRefusal(src));
    const int in = ::open(QFile::encodeName(src).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return failed(error, QStringLiteral("不能读取 %1：%2").arg(src, fileErrorText(errno)));
    const auto copy = [in](int out) {
        char buf[1 << 16];
        for (;;) {
            const ssize_t n = ::read(in, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return n < 0 ? errno : 0;
            if (const int err = writeAll(out, buf, n)) return err;
        }
    };
    const bool ok = wordsOnly(error, [&](FileError* e) { return replaceFile(dst, copy, e); });
    ::close(in);
    return ok;
}

bool appendFile(const QString& path, const QByteArray& data, QString* error)
{
    if (isLiveDatabaseFile(path)) return failed(error, liveDatabaseRefusal(path));
    const QByteArray name = QFile::encodeName(path);
    struct stat before { };
    const bool existed = ::stat(name.constData(), &before) == 0;
    const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return failed(error, fileErrorText(errno));
    // One made readable by others before (an older version) becomes private
    // too; a device or another user's file is left as it is.
    struct stat st { };
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (regular && st.st_uid == ::geteuid() && (st.st_mode & 0777) != 0600) ::fchmod(fd, 0600);
    int err = writeAll(fd, data.constData(), data.size());
    // A part written (a full disk) is taken back: the file ends with the
    // last whole record, or is not left behind at all.
    if (err && regular) {
        if (existed)
            (void)::ftruncate(fd, st.st_size);
        else
            ::unlink(name.constData());
    }
    if (::close(fd) != 0 && !err) err = errno;
    return err ? failed(error, fileErrorText(err)) : true;
}

bool readFileBytes(const QString& path, QByteArray* data, QString* error)
{
    data->clear();
    if (isLiveDatabaseFile(path)) return failed(error, liveDatabaseReadRefusal(path));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return failed(error, f.errorString());
    *data = f.readAll();
    return f.error() == QFileDevice::NoError || failed(error, f.errorString());
}

QString localPath(const QString& windowsStylePath)
{
    // A file this machine's own choosers named (a photo picked anywhere) is
    // where they said: an absolute path with no backslash and no drive.
    const bool drive = windowsStylePath.size() >= 2 && windowsStylePath[1] == QLatin1Char(':');
    if (!drive && !windowsStylePath.contains(QLatin1Char('\\')) && QDir::isAbsolutePath(windowsStylePath))
        return QDir::cleanPath(windowsStylePath);
    QString p = windowsStylePath;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (p.size() >= 2 && p[1] == QLatin1Char(':')) p.remove(0, 2); // drive letter
    while (p.startsWith(QLatin1Char('/'))) p.remove(0, 1);
    return p.isEmpty() ? QDir::currentPath() : QDir::current().filePath(p);
}

QString sanitizeFileName(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (QChar c : name) {
        if (c.unicode() < 0x20 || c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':')
            || c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('"') || c == QLatin1Char('<')
            || c == QLatin1Char('>') || c == QLatin1Char('|'))
            out += QLatin1Char('_');
        else
            out += c;
    }
    out = out.trimmed();
    while (out.startsWith(QLatin1Char('.'))) out.remove(0, 1);
    return out.isEmpty() ? QStringLiteral("_") : out;
}

// ---- the live database and the program's temporary files -------------------

namespace {

constexpr const char* kSideSuffixes[] = {"", "-wal", "-shm", "-journal"};

struct LiveDatabase {
    QString file;     // absolute, as SQLite was given it
    QString resolved; // the same through every link, as SQLite opened it
};

QMutex& liveMutex()
{
    static QMutex m;
    return m;
}

std::vector<LiveDatabase>& liveDatabases()
{
    static std::vector<LiveDatabase> list;
    return list;
}

// As many links as the system follows before it gives up (ELOOP).
constexpr int kMaxLinkHops = 40;

// path through every link, as the system would open it, except that a name
// that is not there ends no search: a dangling link leads to what opening
// it would create. Empty for a loop of links.
QString resolveLinks(const QString& path)
{
    if (path.isEmpty()) return QString();
    // Not cleaned first: "link/.." is the link's target's folder, not this one.
    const QString abs = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    QStringList todo = abs.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QStringList done;
    int hops = 0;
    while (!todo.isEmpty()) {
        const QString part = todo.takeFirst();
        if (part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) {
            if (!done.isEmpty()) done.removeLast();
            continue;
        }
        const QString here = QLatin1Char('/') + (done + QStringList{part}).join(QLatin1Char('/'));
        const QByteArray name = QFile::encodeName(here);
        struct stat st { };
        // A name that is not there (yet) is taken as it stands.
        if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            done << part;
            continue;
        }
        if (++hops > kMaxLinkHops) return QString();
        QByteArray target(st.st_size > 0 ? qsizetype(st.st_size) + 1 : 4096, '\0');
        const ssize_t n = ::readlink(name.constData(), target.data(), size_t(target.size()));
        if (n < 0 || n >= target.size()) return QString();
        target.truncate(n);
        // A relative target starts from the link's own folder, already in done.
        if (target.startsWith('/')) done.clear();
        todo = QFile::decodeName(target).split(QLatin1Char('/'), Qt::SkipEmptyParts) + todo;
    }
    return QLatin1Char('/') + done.join(QLatin1Char('/'));
}

bool sameInode(const QByteArray& a, const struct stat& sb)
{
    struct stat sa { };
    return ::stat(a.constData(), &sa) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

const QRegularExpression& temporaryName()
{
    // The name, then what the engine or an upgrade put beside it ("-journal",
    // ".v1.bak").
    static const QRegularExpression re(QStringLiteral("^\\..+\\.(?:part|previous)-([0-9]+)-[0-9a-f]{8}(?:[-.].*)?$"));
    return re;
}

// Whether process pid still runs: one that has ended but whose parent has
// not yet collected it (a zombie) holds no file and writes none.
bool processRuns(pid_t pid)
{
    if (::kill(pid, 0) != 0 && errno != EPERM) return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    // "pid (name) state …": the name may hold anything but ends at the last ")".
    const QByteArray line = stat.read(4096);
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 1).trimmed().left(1) != "Z";
}

} // namespace

void noteLiveDatabase(const QString& file, bool live)
{
    if (file.isEmpty()) return;
    const QFileInfo info(file);
    const QString abs = QDir::cleanPath(info.absoluteFilePath());
    QMutexLocker lock(&liveMutex());
    auto& list = liveDatabases();
    if (live) {
        list.push_back({abs, resolveLinks(file)});
        return;
    }
    // One entry per connection: another connection to the file keeps it live.
    const auto it = std::find_if(list.begin(), list.end(), [&](const LiveDatabase& d) { return d.file == abs; });
    if (it != list.end()) list.erase(it);
}

bool isLiveDatabaseFile(const QString& path)
{
    // Qt's built-in resources (":/...") are no files on disk.
    if (path.isEmpty() || path.startsWith(QLatin1Char(':'))) return false;
    QMutexLocker lock(&liveMutex());
    const auto& list = liveDatabases();
    if (list.empty()) return false;
    // Through every link, dangling ones too: a link to a side file that is
    // not there yet would create it beside the database.
    const QString resolved = resolveLinks(path);
    // stat() follows links and opens nothing.
    struct stat st { };
    const bool exists = ::stat(QFile::encodeName(path).constData(), &st) == 0;
    for (const LiveDatabase& d : list) {
        for (const char* suffix : kSideSuffixes) {
            const QString side = d.file + QLatin1String(suffix);
            if (!resolved.isEmpty() && !d.resolved.isEmpty() && resolved == d.resolved + QLatin1String(suffix)) return true;
            if (exists && sameInode(QFile::encodeName(side), st)) return true;
        }
    }
    return false;
}

namespace {

// The descriptor of a new empty file beside target that only its owner can
// read and write, its name in *name; -1 (errno set) when none can be made.
int openPrivateTemporary(const QString& target, const QString& kind, QString* name)
{
    const QFileInfo info(target);
    for (int tries = 0; tries < 100; ++tries) {
        *name = info.absolutePath() + QLatin1String("/.") + info.fileName() + QLatin1Char('.') + kind
            + QStringLiteral("-%1-%2")
                  .arg(qint64(::getpid()))
                  .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        // Created here with its mode: no moment in which others may read it.
        const int fd = ::open(QFile::encodeName(*name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

QString createPrivateTemporary(const QString& target, const QString& kind, QString* error)
{
    QString name;
    const int fd = openPrivateTemporary(target, kind, &name);
    if (fd < 0) {
        const int err = errno;
        if (error) *error = QStringLiteral("不能创建临时文件 %1（%2）").arg(name, fileErrorText(err));
        errno = err;
        return QString();
    }
    ::close(fd);
    return name;
}

QString followedPath(const QString& path) { return replacedFile(path); }

int removeStaleTemporaries(const QString& folder)
{
    int removed = 0;
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QRegularExpressionMatch m = temporaryName().match(name);
        if (!m.hasMatch()) continue;
        bool ok = false;
        const qint64 pid = m.captured(1).toLongLong(&ok);
        // A process still running may be writing it (another desk's backup).
        if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max()) continue;
        if (processRuns(pid_t(pid))) continue;
        const QString file = dir.filePath(name);
        if (isLiveDatabaseFile(file)) continue;
        if (QFile::remove(file)) ++removed;
    }
    // A copy an earlier version's upgrade was killed while writing under its
    // final name: the engine's journal is still beside it.
    static const QRegularExpression unfinished(QStringLiteral("^.+\\.v[0-9]+(?:-[0-9]{14})?\\.bak-journal$"));
    for (const QString& name : dir.entryList({QStringLiteral("*.bak-journal")}, QDir::Files)) {
        if (!unfinished.match(name).hasMatch()) continue;
        const QString journal = dir.filePath(name);
        const QString copy = journal.chopped(int(std::strlen("-journal")));
        if (isLiveDatabaseFile(copy) || isLiveDatabaseFile(journal)) continue;
        // The copy first: a journal left alone is nothing's.
        if (QFile::remove(copy)) ++removed;
        if (QFile::remove(journal)) ++removed;
    }
    return removed;
}

} // namespace rt
