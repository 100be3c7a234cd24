#include "runtime/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace rt {

namespace {

QString refusedLive(const QString& path) { return QStringLiteral("不能写入正在使用的数据库文件：%1").arg(path); }

} // namespace

bool commitSaveFile(QSaveFile& f, QString* error)
{
    // The rename would put the new file in place of the data in use.
    if (isLiveDatabaseFile(f.fileName())) {
        if (error) *error = refusedLive(f.fileName());
        f.cancelWriting();
        return false;
    }
    // QSaveFile::commit() ignores a failing last flush: on a full disk it
    // would rename a cut file over the old one. Flush and sync first.
    if (!f.flush() || ::fsync(f.handle()) != 0) {
        if (error) *error = f.errorString().isEmpty() ? QString::fromLocal8Bit(strerror(errno)) : f.errorString();
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) {
        if (error) *error = f.errorString();
        return false;
    }
    // The rename itself on disk too, so a power cut cannot bring the old name back.
    const int dir = ::open(QFile::encodeName(QFileInfo(f.fileName()).absolutePath()).constData(), O_RDONLY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool writeFileAtomic(const QString& path, const QByteArray& data, QString* error)
{
    if (isLiveDatabaseFile(path)) {
        if (error) *error = refusedLive(path);
        return false;
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error) *error = f.errorString();
        return false;
    }
    if (f.write(data) != data.size()) {
        if (error) *error = f.errorString();
        f.cancelWriting();
        return false;
    }
    return commitSaveFile(f, error);
}

bool copyFileAtomic(const QString& src, const QString& dst, QString* error)
{
    // Reading the live database would drop its lock; only the engine copies it.
    for (const QString& p : {src, dst}) {
        if (isLiveDatabaseFile(p)) {
            if (error) *error = QStringLiteral("正在使用的数据库文件不能这样复制：%1").arg(p);
            return false;
        }
    }
    QFile in(src);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error) *error = in.errorString();
        return false;
    }
    const bool existed = QFileInfo::exists(dst);
    QSaveFile out(dst);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error) *error = out.errorString();
        return false;
    }
    char buf[1 << 16];
    for (;;) {
        const qint64 n = in.read(buf, sizeof buf);
        if (n < 0 || (n > 0 && out.write(buf, n) != n)) {
            if (error) *error = n < 0 ? in.errorString() : out.errorString();
            out.cancelWriting();
            return false;
        }
        if (n == 0) break;
    }
    // A new copy is no more readable than its source (a database copy keeps 0600).
    if (!existed) out.setPermissions(in.permissions());
    return commitSaveFile(out, error);
}

bool appendFile(const QString& path, const QByteArray& data)
{
    if (isLiveDatabaseFile(path)) return false;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
    const bool ok = f.write(data) == data.size();
    return f.flush() && ok;
}

QString localPath(const QString& windowsStylePath)
{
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
    QString resolved; // the same with its folder resolved through links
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

// The folder through its links, the name as it stands: a side file need not
// exist yet to be recognised under another spelling of its folder.
QString resolvedPath(const QFileInfo& info)
{
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + info.fileName();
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

} // namespace

void noteLiveDatabase(const QString& file, bool live)
{
    if (file.isEmpty()) return;
    const QFileInfo info(file);
    const QString abs = QDir::cleanPath(info.absoluteFilePath());
    QMutexLocker lock(&liveMutex());
    auto& list = liveDatabases();
    if (live) {
        list.push_back({abs, resolvedPath(QFileInfo(abs))});
        return;
    }
    // One entry per connection: another connection to the file keeps it live.
    const auto it = std::find_if(list.begin(), list.end(), [&](const LiveDatabase& d) { return d.file == abs; });
    if (it != list.end()) list.erase(it);
}

bool isLiveDatabaseFile(const QString& path)
{
    if (path.isEmpty()) return false;
    const QFileInfo info(path);
    const QString abs = QDir::cleanPath(info.absoluteFilePath());
    QMutexLocker lock(&liveMutex());
    const auto& list = liveDatabases();
    if (list.empty()) return false;
    const QString resolved = resolvedPath(info);
    // stat() follows links and opens nothing.
    struct stat st { };
    const bool exists = ::stat(QFile::encodeName(abs).constData(), &st) == 0;
    for (const LiveDatabase& d : list) {
        for (const char* suffix : kSideSuffixes) {
            const QString side = d.file + QLatin1String(suffix);
            if (abs == side) return true;
            if (!resolved.isEmpty() && !d.resolved.isEmpty() && resolved == d.resolved + QLatin1String(suffix)) return true;
            if (exists && sameInode(QFile::encodeName(side), st)) return true;
        }
    }
    return false;
}

QString createPrivateTemporary(const QString& target, const QString& kind, QString* error)
{
    const QFileInfo info(target);
    for (int tries = 0; tries < 100; ++tries) {
        const QString name = info.absolutePath() + QLatin1String("/.") + info.fileName() + QLatin1Char('.') + kind
            + QStringLiteral("-%1-%2")
                  .arg(qint64(::getpid()))
                  .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        // Created here with its mode: no moment in which others may read it.
        const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST) {
            if (error)
                *error = QStringLiteral("不能创建临时文件 %1（%2）").arg(name, QString::fromLocal8Bit(strerror(errno)));
            return QString();
        }
    }
    if (error) *error = QStringLiteral("不能创建临时文件");
    return QString();
}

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
        if (::kill(pid_t(pid), 0) == 0 || errno == EPERM) continue;
        const QString file = dir.filePath(name);
        if (isLiveDatabaseFile(file)) continue;
        if (QFile::remove(file)) ++removed;
    }
    return removed;
}

} // namespace rt
