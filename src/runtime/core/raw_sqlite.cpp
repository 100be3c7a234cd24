/*
 * Wraps raw SQLite calls and reckons the disk room that work on whole database files takes.
 * openConnection gives a handle its caller must close; Statement, intOf and tablesOf only borrow
 * it, and a Statement still alive makes sqlite3_close refuse. The room functions share no state:
 * they count in bytes, and roomWords turns bytes into a message.
 */
#include "runtime/core/raw_sqlite.h"

#include "runtime/core/engine_text.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <algorithm>
#include <sqlite3.h>

namespace rt {

Statement::Statement(sqlite3* db, const QByteArray& sql) :
    prepared_(sqlite3_prepare_v2(db, sql.constData(), -1, &st_, nullptr) == SQLITE_OK)
{ }

// Finalizing a null statement does nothing, so a failed prepare needs no test here.
Statement::~Statement() { sqlite3_finalize(st_); }

int Statement::step() { return sqlite3_step(st_); }

QString columnText(sqlite3_stmt* st, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    return text ? QString::fromUtf8(text) : QString();
}

int intOf(sqlite3* db, const char* sql, bool* ok)
{
    Statement st(db, sql);
    *ok = st.prepared() && st.step() == SQLITE_ROW;
    return *ok ? sqlite3_column_int(st.st(), 0) : 0;
}

QStringList tablesOf(sqlite3* db)
{
    QStringList names;
    // A bare _ in LIKE matches any character; escaped by !, it leaves out sqlite_sequence but
    // keeps a table named sqlites.
    Statement st(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite!_%' ESCAPE '!'");
    while (st.prepared() && st.step() == SQLITE_ROW) names << columnText(st.st(), 0);
    return names;
}

sqlite3* openConnection(const QString& file, int flags, QString* why, StepFault* fault)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, flags, nullptr) != SQLITE_OK) {
        // The handle is null only when there was no memory for it; otherwise it holds the error,
        // read before the close below.
        if (fault)
            *fault = !db ? StepFault::NoMemory : stepFault(db) == StepFault::None ? StepFault::CannotOpen : stepFault(db);
        if (why) *why = QStringLiteral("数据库文件打不开：%1").arg(engineText(db));
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, kBusyWaitMs);
    return db;
}

void removeWithSidecars(const QString& file)
{
    if (file.isEmpty()) return;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) QFile::remove(file + QLatin1String(suffix));
}

qint64 roomFor(qint64 copied, qint64 logged, qint64 pageSize)
{
    pageSize = std::max<qint64>(pageSize, 512);
    // With 4096-byte pages, 10000 copied bytes take 3 pages (12288) and 5000 logged bytes 2 frames
    // (32 + 2 * 4120 = 8272): 20560 in all.
    const auto pages = [&](qint64 bytes) { return (std::max<qint64>(bytes, 0) + pageSize - 1) / pageSize; };
    const qint64 log = logged > 0 ? 32 + pages(logged) * (pageSize + 24) : 0;
    return pages(copied) * pageSize + log;
}

qint64 megabytesFor(qint64 bytes) { return (bytes + (1 << 20) - 1) >> 20; }

qint64 freeBytesIn(const QString& folder)
{
    const QStorageInfo disk(folder);
    return disk.isValid() && disk.bytesAvailable() >= 0 ? disk.bytesAvailable() : -1;
}

QString roomWords(const QString& work, const QString& folder, qint64 needed, qint64 available)
{
    // An unknown amount (-1 from freeBytesIn) reads as 0 MB.
    available = std::max<qint64>(available, 0);
    const QString free =
        available > 0 && available < (1 << 20) ? QStringLiteral("不到 1 MB") : QStringLiteral(" %1 MB").arg(available >> 20);
    return QStringLiteral("%1需要 %2 上约 %3 MB 的空闲空间，现在只有%4")
        .arg(work, QDir::toNativeSeparators(folder))
        .arg(megabytesFor(needed))
        .arg(free);
}

} // namespace rt
