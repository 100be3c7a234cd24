#include "runtime/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace rt {

bool commitSaveFile(QSaveFile& f, QString* error)
{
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

} // namespace rt
