/*
 * Makes the database files that benchmarks run on by copying a source file and limiting the copy
 * to its owner. One path gives each call a fresh copy in a temporary folder; the other fills a
 * copy once, keeps it in the cache folder and returns it on later runs. Failures come back as an
 * empty path or false, with the reason in why.
 */
#include "delivered_db.h"

#include "raw_db.h"
#include "runtime/core/transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace bench {

QString deliveredCopyFile(QString* why)
{
    static QTemporaryDir dir;
    static int copies = 0;
    const QString file = dir.filePath(QStringLiteral("clubmain%1.db").arg(++copies));
    if (!dir.isValid() || !QFile::copy(QStringLiteral(CLUBMAIN_DELIVERED_DB), file)) {
        *why = QStringLiteral("cannot copy %1 to %2").arg(QStringLiteral(CLUBMAIN_DELIVERED_DB), file);
        return QString();
    }
    // As private as the program keeps its databases.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    return file;
}

bool connectShared(const QString& file, QString* why)
{
    // There is one shared transaction, so a later call moves it off the file an earlier caller
    // connected.
    rt::Transaction& t = rt::sqlca();
    t.DBMS = QStringLiteral("sqlite");
    t.Database = file;
    if (t.connect() == 0) return true;
    *why = QStringLiteral("connect refused %1: %2").arg(file, t.SQLErrText);
    return false;
}

QString cachedCopyFile(const QString& prefix, const std::function<bool(RawDb&, QString*)>& fill, QString* why,
                       const QString& from)
{
    const QFileInfo delivered(from.isEmpty() ? QStringLiteral(CLUBMAIN_DELIVERED_DB) : from);
    QDir dir(QStringLiteral(CLUBMAIN_BENCH_CACHE));
    // The source's size and modification second are the cache key: 4096 bytes changed at second
    // 1700000000 give prefix + "4096_1700000000.db". A changed fill does not alter the name, so it
    // needs a new prefix.
    const QString name =
        prefix + QStringLiteral("%1_%2.db").arg(delivered.size()).arg(delivered.lastModified().toSecsSinceEpoch());
    if (dir.exists(name)) return dir.filePath(name);
    if (!dir.mkpath(QStringLiteral("."))) {
        *why = QStringLiteral("cannot make %1").arg(dir.path());
        return QString();
    }
    // Drops copies of an older source and any leftover .part file. A prefix must not begin another
    // fixture's prefix, or that one's files go too; a closing underscore keeps 1000000_ apart from
    // 10000000_.
    for (const QString& old : dir.entryList({prefix + QLatin1Char('*')}, QDir::Files)) dir.remove(old);
    const QString part = dir.filePath(name + QStringLiteral(".part"));
    QFile::remove(part);
    if (!QFile::copy(delivered.filePath(), part)) {
        *why = QStringLiteral("cannot copy %1 to %2").arg(delivered.filePath(), part);
        return QString();
    }
    QFile::setPermissions(part, QFile::ReadOwner | QFile::WriteOwner);
    {
        // The block ends db before the rename. The journal mode is switched outside the
        // transaction, since SQLite cannot change it within one.
        RawDb db(part);
        // No write-ahead log while it is filled (every page would be
        // written twice) and no waiting on the disk; the log comes back at
        // the end, as the delivered database has it.
        if (!db.ok() || !db.exec("PRAGMA journal_mode=DELETE; PRAGMA synchronous=OFF; PRAGMA cache_size=-262144; BEGIN", why)
            || !fill(db, why) || !db.exec("COMMIT; PRAGMA journal_mode=WAL", why)) {
            if (why->isEmpty()) *why = db.error();
            QFile::remove(part);
            return QString();
        }
    }
    // The final name appears only after a complete fill, which is why the existence test above is
    // enough to reuse a file.
    if (!QFile::rename(part, dir.filePath(name))) {
        *why = QStringLiteral("cannot rename %1").arg(part);
        return QString();
    }
    return dir.filePath(name);
}

} // namespace bench
