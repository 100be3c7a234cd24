#include "admin/database_files.h"

#include "runtime/schema.h"
#include "runtime/transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace admin {

namespace {

std::function<bool(qint64)>& copyHook()
{
    static std::function<bool(qint64)> hook;
    return hook;
}

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

FileOutcome failed(const QString& reason, bool connected = true) { return {false, connected, reason}; }

// One file under two names (a link, another spelling of the path) is the
// same file: compared by device and inode, not by text.
bool sameFile(const QString& a, const QString& b)
{
    struct stat sa {}, sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0) return false;
    if (::stat(QFile::encodeName(b).constData(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool syncPath(const QString& path, bool directory)
{
    const int fd = ::open(QFile::encodeName(path).constData(), directory ? O_RDONLY | O_DIRECTORY : O_RDONLY);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// A name beside target that nothing else uses.
QString temporaryBeside(const QString& target)
{
    const QFileInfo info(target);
    for (;;) {
        const QString name = info.absolutePath() + QLatin1String("/.") + info.fileName()
                             + QStringLiteral(".part-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        if (!QFileInfo::exists(name)) return name;
    }
}

void removeWithSidecars(const QString& file)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) QFile::remove(file + QLatin1String(suffix));
}

// Renames temp over target and makes the rename itself durable.
bool replaceFile(const QString& temp, const QString& target, QString* why)
{
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
        *why = QStringLiteral("不能替换文件 %1（%2）").arg(target, systemError());
        return false;
    }
    syncPath(QFileInfo(target).absolutePath(), true);
    return true;
}

// The source must be sound all through, not only carry our stamp.
QString checkSound(const QString& file)
{
    sqlite3* db = nullptr;
    const QByteArray uri = (QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) + QLatin1String("?mode=ro&immutable=1")).toUtf8();
    QString problem;
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
        problem = QStringLiteral("数据库文件打不开");
    } else {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &st, nullptr) != SQLITE_OK || sqlite3_step(st) != SQLITE_ROW
            || qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok") != 0)
            problem = QStringLiteral("数据库文件已损坏");
        sqlite3_finalize(st);
        if (problem.isEmpty()
            && (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('operator', 'operation_log')",
                                   -1, &st, nullptr) != SQLITE_OK
                || sqlite3_step(st) != SQLITE_ROW || sqlite3_column_int(st, 0) != 2))
            problem = QStringLiteral("数据库中缺少本系统的数据表");
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return problem;
}

bool copyTo(const QString& source, const QString& temp, QString* why)
{
    QFile in(source), out(temp);
    if (!in.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("不能读取 %1（%2）").arg(source, in.errorString());
        return false;
    }
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *why = QStringLiteral("不能写入 %1（%2）").arg(temp, out.errorString());
        return false;
    }
    QByteArray block(1 << 20, Qt::Uninitialized);
    qint64 copied = 0;
    for (;;) {
        const qint64 n = in.read(block.data(), block.size());
        if (n < 0) {
            *why = QStringLiteral("读取备份文件时出错（%1）").arg(in.errorString());
            return false;
        }
        if (n == 0) break;
        if (out.write(block.constData(), n) != n) {
            *why = QStringLiteral("写入数据库文件时出错（%1）").arg(out.errorString());
            return false;
        }
        copied += n;
        if (copyHook() && !copyHook()(copied)) {
            *why = QStringLiteral("复制数据库文件时出错");
            return false;
        }
    }
    if (!out.flush() || ::fsync(out.handle()) != 0) {
        *why = QStringLiteral("写入数据库文件时出错（%1）").arg(systemError());
        return false;
    }
    return true;
}

} // namespace

void setRestoreCopyHook(std::function<bool(qint64)> hook) { copyHook() = std::move(hook); }

FileOutcome backupDatabase(rt::Transaction& t, const QString& target)
{
    sqlite3* source = t.handle();
    if (!source) return failed(QStringLiteral("数据库未连接"));
    // The name travels whole; a quote is no part of a file name we write.
    if (target.contains(QLatin1Char('"'))) return failed(QStringLiteral("备份文件名中不能有双引号（\"）。"));
    if (target.trimmed().isEmpty()) return failed(QStringLiteral("请输入备份数据库名称!"));
    const QString file = QFileInfo(target).absoluteFilePath();
    // Neither the live file nor one of its log files.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const QString live = t.databaseFile() + QLatin1String(suffix);
        if (sameFile(file, live) || QFileInfo(file).absoluteFilePath() == QFileInfo(live).absoluteFilePath()
            || (QFileInfo::exists(live) && QFileInfo(file).canonicalFilePath() == QFileInfo(live).canonicalFilePath()))
            return failed(QStringLiteral("不能备份到正在使用的数据库文件：%1").arg(file));
    }
    if (QFileInfo(file).isDir()) return failed(QStringLiteral("%1 是文件夹，请输入文件名。").arg(file));
    if (!QFileInfo(QFileInfo(file).absolutePath()).isDir())
        return failed(QStringLiteral("文件夹不存在：%1").arg(QFileInfo(file).absolutePath()));

    const QString temp = temporaryBeside(file);
    sqlite3* dest = nullptr;
    QString why;
    if (sqlite3_open_v2(QFile::encodeName(temp).constData(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        why = QString::fromUtf8(sqlite3_errmsg(dest));
    } else if (sqlite3_backup* b = sqlite3_backup_init(dest, "main", source, "main")) {
        // All pages in one step: one read snapshot, so writers elsewhere
        // neither wait nor make the copy start over.
        int rc = sqlite3_backup_step(b, -1);
        for (int tries = 0; (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && tries < 100; ++tries) {
            sqlite3_sleep(50);
            rc = sqlite3_backup_step(b, -1);
        }
        sqlite3_backup_finish(b);
        if (rc != SQLITE_DONE) why = QString::fromUtf8(sqlite3_errstr(rc));
        // The copy stands on its own: no log file beside it.
        else if (sqlite3_exec(dest, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
            why = QString::fromUtf8(sqlite3_errmsg(dest));
    } else {
        why = QString::fromUtf8(sqlite3_errmsg(dest));
    }
    if (sqlite3_close(dest) != SQLITE_OK && why.isEmpty()) why = QStringLiteral("不能关闭备份文件");
    if (why.isEmpty() && !syncPath(temp, false)) why = systemError();
    if (why.isEmpty()) replaceFile(temp, file, &why);
    if (!why.isEmpty()) {
        removeWithSidecars(temp);
        return failed(QStringLiteral("数据库备份未成功：%1").arg(why));
    }
    return {true, true, {}};
}

FileOutcome restoreDatabase(rt::Transaction& t, const QString& source)
{
    const QString target = t.databaseFile();
    if (target.isEmpty() || !t.isConnected()) return failed(QStringLiteral("数据库未连接"), t.isConnected());
    const QFileInfo src(source);
    if (source.isEmpty() || !src.isFile()) return failed(QStringLiteral("备份文件不存在：%1").arg(source));
    if (sameFile(src.absoluteFilePath(), target) || src.canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return failed(QStringLiteral("所选文件就是正在使用的数据库，不能用它恢复。"));
    const rt::DatabaseIdentity id = rt::inspectDatabase(src.absoluteFilePath());
    if (!id.ours || !id.problem.isEmpty())
        return failed(id.problem.isEmpty() ? QStringLiteral("不是本系统的数据库：%1").arg(source) : id.problem);
    // Content still in a log beside the file would be lost by copying the
    // file alone.
    if (QFileInfo(source + QLatin1String("-wal")).size() > 0)
        return failed(QStringLiteral("备份文件旁有未写入的日志文件（%1-wal），不能恢复。").arg(source));
    if (const QString problem = checkSound(src.absoluteFilePath()); !problem.isEmpty())
        return failed(QStringLiteral("%1：%2").arg(problem, source));

    // The copy first, while the old database is still in use.
    const QString temp = temporaryBeside(target);
    QString why;
    if (!copyTo(src.absoluteFilePath(), temp, &why)) {
        removeWithSidecars(temp);
        return failed(why);
    }
    // Restored files keep nothing of a read-only source.
    QFile::setPermissions(temp, QFile::permissions(temp) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);

    if (t.disconnect() != 0) {
        removeWithSidecars(temp);
        return failed(QStringLiteral("不能关闭数据库连接：%1").arg(t.SQLErrText));
    }
    // The engine removes the log files when its last connection closes:
    // any still there belong to another program on this database, whose
    // work would be lost with them.
    const QString wal = target + QLatin1String("-wal"), shm = target + QLatin1String("-shm");
    if (QFileInfo(wal).size() > 0 || QFileInfo::exists(shm))
        why = QStringLiteral("数据库仍被其他程序使用，请先关闭所有使用它的程序，再恢复。");
    // What is left of the old database (an empty log, a journal of an
    // interrupted write) must not be applied to the new file.
    for (const QString& side : {wal, target + QLatin1String("-journal")}) {
        if (why.isEmpty() && QFileInfo::exists(side) && !QFile::remove(side))
            why = QStringLiteral("不能删除旧数据库的日志文件 %1").arg(side);
    }
    if (why.isEmpty()) replaceFile(temp, target, &why);
    if (!why.isEmpty()) {
        removeWithSidecars(temp);
        const bool back = t.connect() == 0;
        return failed(why, back);
    }
    if (t.connect() != 0) return {false, false, QStringLiteral("数据库文件已恢复，但不能重新连接：%1").arg(t.SQLErrText)};
    return {true, true, {}};
}

} // namespace admin
