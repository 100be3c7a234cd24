// The backup and the restore of a database of about 100 MB
// (CLUBMAIN_BENCH_SCALE=5: a club's 500 MB). The backup, while another connection commits a
// check-in, against the same steps done raw: the engine's online backup
// into a temporary file beside the target, the copy's own journal mode,
// its flush to disk, the rename over the target and the folder's flush.
#include "admin/database_files.h"
#include "delivered_db.h"
#include "raw_db.h"
#include "support.h"
#include "runtime/core/transaction.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <atomic>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <memory>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>

namespace {

// A copy of the delivered database with about 100 MB of filler rows, a
// transaction of the layer and a raw connection on it.
struct Database {
    QString file, error;
    rt::Transaction t{QStringLiteral("backup_bench")};
    std::unique_ptr<bench::RawDb> raw;
    Database()
    {
        file = bench::deliveredCopyFile(&error);
        if (file.isEmpty()) return;
        raw = std::make_unique<bench::RawDb>(file);
        // Half of it money rows with their two indexes, which a restore
        // rebuilds, half notes (the accidents' accounts), which it only
        // copies: tables of the program's own, whose schema it checks.
        QByteArray block(1000, Qt::Uninitialized);
        const bool ok = raw->ok() && raw->exec("BEGIN", &error)
            && raw->fill(
                "INSERT INTO accident_register (reg_id, 事故经过) VALUES (?, ?)", bench::scaled(50000),
                [&](bench::RawStatement& q, int i) {
                    for (char& c : block) c = char(QRandomGenerator::global()->generate());
                    const QByteArray id = QByteArray::number(i);
                    sqlite3_bind_text(q.handle(), 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
                    sqlite3_bind_blob(q.handle(), 2, block.constData(), int(block.size()), SQLITE_STATIC);
                },
                &error)
            && raw->fill(
                "INSERT INTO card_money (会员卡号, kind, amount, booked_at, operator_name) VALUES (?, ?, ?, ?, 'sys')",
                bench::scaled(450000),
                [&](bench::RawStatement& q, int i) {
                    const QByteArray card = QByteArray::number(10000000 + quint32(i * 7919) % 100000);
                    const QByteArray at = QStringLiteral("2026-%1-%2 %3:00:00")
                                              .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                              .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                              .arg(8 + i % 12, 2, 10, QLatin1Char('0'))
                                              .toUtf8();
                    sqlite3_bind_text(q.handle(), 1, card.constData(), int(card.size()), SQLITE_TRANSIENT);
                    sqlite3_bind_text(q.handle(), 2, i % 4 ? "存款" : "取款", -1, SQLITE_STATIC);
                    sqlite3_bind_int64(q.handle(), 3, 100 + i % 100000);
                    sqlite3_bind_text(q.handle(), 4, at.constData(), int(at.size()), SQLITE_TRANSIENT);
                },
                &error)
            && raw->exec("COMMIT; PRAGMA wal_checkpoint(TRUNCATE)", &error);
        if (!ok) {
            if (error.isEmpty()) error = raw->error();
            return;
        }
        t.DBMS = QStringLiteral("sqlite");
        t.Database = file;
        if (t.connect() != 0) error = QStringLiteral("connect refused: ") + t.SQLErrText;
    }
};

Database* database(benchmark::State& state) { return bench::fixture<Database>(state); }

// A check-in committed by another desk while the copy runs.
class CheckIn {
public:
    explicit CheckIn(const QString& file) :
        thread_([this, file] {
            sqlite3* db = nullptr;
            sqlite3_open(QFile::encodeName(file).constData(), &db);
            sqlite3_busy_timeout(db, 10000);
            if (sqlite3_exec(db, "INSERT INTO operation_log (operator_name, operation) VALUES ('desk', '会员进场')", nullptr,
                             nullptr, nullptr)
                == SQLITE_OK)
                committed_ = true;
            sqlite3_close(db);
        })
    { }
    bool join()
    {
        thread_.join();
        return committed_;
    }

private:
    std::atomic<bool> committed_{false};
    std::thread thread_;
};

bool syncPath(const QByteArray& path, bool directory)
{
    const int fd = ::open(path.constData(), directory ? O_RDONLY | O_DIRECTORY : O_RDONLY);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The program's backup steps on the raw connection: the online copy into a
// temporary file beside the target (retried while busy), the copy made to
// stand alone, flushed, renamed over the target, the folder flushed.
QString rawBackup(sqlite3* source, const QString& target)
{
    const QFileInfo info(target);
    const QByteArray temp =
        QFile::encodeName(info.absolutePath() + QLatin1String("/.") + info.fileName()
                          + QStringLiteral(".part-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
    sqlite3* dest = nullptr;
    QString why;
    if (sqlite3_open_v2(temp.constData(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        why = QString::fromUtf8(sqlite3_errmsg(dest));
    } else if (sqlite3_backup* b = sqlite3_backup_init(dest, "main", source, "main")) {
        int rc = sqlite3_backup_step(b, -1);
        for (int tries = 0; (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && tries < 100; ++tries) {
            sqlite3_sleep(50);
            rc = sqlite3_backup_step(b, -1);
        }
        sqlite3_backup_finish(b);
        if (rc != SQLITE_DONE)
            why = QString::fromUtf8(sqlite3_errstr(rc));
        else if (sqlite3_exec(dest, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
            why = QString::fromUtf8(sqlite3_errmsg(dest));
    } else {
        why = QString::fromUtf8(sqlite3_errmsg(dest));
    }
    if (sqlite3_close(dest) != SQLITE_OK && why.isEmpty()) why = QStringLiteral("cannot close the copy");
    if (why.isEmpty() && !syncPath(temp, false)) why = QStringLiteral("cannot flush the copy");
    if (why.isEmpty() && ::rename(temp.constData(), QFile::encodeName(target).constData()) != 0)
        why = QStringLiteral("cannot rename the copy");
    if (why.isEmpty()) syncPath(QFile::encodeName(info.absolutePath()), true);
    if (!why.isEmpty()) QFile::remove(QFile::decodeName(temp));
    return why;
}

// Layer and raw in turn, each with a check-in committed during its copy.
void BM_Backup(benchmark::State& state)
{
    Database* d = database(state);
    if (!d) return;
    const QString folder = QFileInfo(d->file).absolutePath();
    const QString layerTarget = folder + QStringLiteral("/copy.bak"), rawTarget = folder + QStringLiteral("/raw.bak");
    bench::Interleaved pair(state);
    for (auto _ : state) {
        const auto layerSide = [&]() -> QString {
            CheckIn checkIn(d->file);
            const admin::FileOutcome r = admin::backupDatabase(d->t, layerTarget);
            const bool entered = checkIn.join();
            if (!r.ok) return r.reason;
            return entered ? QString() : QStringLiteral("check-in failed");
        };
        const auto rawSide = [&]() -> QString {
            CheckIn checkIn(d->file);
            const QString why = rawBackup(d->raw->handle(), rawTarget);
            const bool entered = checkIn.join();
            if (!why.isEmpty()) return why;
            return entered ? QString() : QStringLiteral("check-in failed");
        };
        if (!pair.run(layerSide, rawSide)) break;
    }
    pair.report();
}

// The restore of a backup of the same database, checked beside the live
// file and copied into it, against the engine's backup API straight from
// the backup into the live file: the goal is at most three times that.
void BM_Restore(benchmark::State& state)
{
    Database* d = database(state);
    if (!d) return;
    const QString source = QFileInfo(d->file).absolutePath() + QStringLiteral("/restore-source.bak");
    if (const admin::FileOutcome made = admin::backupDatabase(d->t, source); !made.ok)
        return state.SkipWithError(made.reason.toStdString().c_str());
    bench::Interleaved pair(state);
    for (auto _ : state) {
        const auto layerSide = [&]() -> QString {
            const admin::FileOutcome r = admin::restoreDatabase(d->t, source);
            return r.ok ? QString() : r.reason;
        };
        const auto rawSide = [&]() -> QString {
            sqlite3* from = nullptr;
            QString why;
            if (sqlite3_open_v2(QFile::encodeName(source).constData(), &from, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
                why = QString::fromUtf8(sqlite3_errmsg(from));
            else if (sqlite3_backup* b = sqlite3_backup_init(d->raw->handle(), "main", from, "main")) {
                const int rc = sqlite3_backup_step(b, -1);
                sqlite3_backup_finish(b);
                if (rc != SQLITE_DONE) why = QString::fromUtf8(sqlite3_errstr(rc));
            } else {
                why = QString::fromUtf8(sqlite3_errmsg(d->raw->handle()));
            }
            sqlite3_close(from);
            return why;
        };
        if (!pair.run(layerSide, rawSide)) break;
    }
    pair.report();
}

} // namespace

BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(bench::againstRaw);
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(bench::againstRaw);
