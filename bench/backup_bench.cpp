// The backup of a database of about 100 MB (CLUBMAIN_BENCH_SCALE=5: a
// club's 500 MB), and the restore at 1,000,000 and (the full run only)
// 10,000,000 sale lines. The backup, while another connection commits a
// check-in, against the same steps done raw: the engine's online backup
// into a temporary file beside the target, the copy's own journal mode,
// its flush to disk, its reading (the engine's quick check), the rename
// over the target and the folder's flush.
#include "runtime/database_work.h"
#include "delivered_db.h"
#include "raw_db.h"
#include "support.h"
#include "runtime/core/transaction.h"

#include <QFile>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QRandomGenerator>
#include <atomic>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <map>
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
// stand alone, flushed, read through by the engine's quick check, renamed
// over the target, the folder flushed.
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
    // Its reading: every page and b-tree of the copy by the engine's own check.
    if (why.isEmpty()) {
        sqlite3* copy = nullptr;
        if (sqlite3_open_v2(temp.constData(), &copy, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
            || sqlite3_exec(copy, "PRAGMA quick_check", nullptr, nullptr, nullptr) != SQLITE_OK)
            why = QString::fromUtf8(sqlite3_errmsg(copy));
        sqlite3_close(copy);
    }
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
            const rt::FileOutcome r = rt::backupDatabase(d->t, layerTarget, rt::copyWorkOnScreen());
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

// n sale lines over 2024 in a copy of the delivered database: a club's
// year at 1,000,000 lines is a file of about 300 MB. Made once per size
// (ten million take minutes), the lines without their indexes, which are
// made after.
QString saleLinesFile(int lines, QString* error)
{
    return bench::cachedCopyFile(
        QStringLiteral("restore_lines_%1_").arg(lines),
        [&](bench::RawDb& db, QString* why) {
            const QByteArray n = QByteArray::number(lines);
            const QByteArray fill = "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + n
                + " - 1) INSERT INTO sale_line (id, id_2, b_1, b_2, b_3, bianhao, name, jia, shu, jine, charged, cashier) "
                  "SELECT printf('L%09d', i), printf('H%09d', i / 2), CASE WHEN i % 4 THEN printf('M%06d', i % 20000) "
                  "END, CASE WHEN i % 4 THEN '会员' END, date('2024-01-01', '+' || (i * 366 / "
                + n
                + ") || ' days'), printf('G%03d', i % 200), '商品' || (i % 201), 500, 1 + i % 3, 500 * (1 + i % 3), "
                  "500 * (1 + i % 3) - i % 7, CASE WHEN i % 4 THEN 'op' || (i % 8) END FROM n";
            return bench::fillSaleLinesUnindexed(db, fill, why);
        },
        error);
}

// A live database of n sale lines beside its backup, the transaction of the
// layer and a raw connection on it.
struct SaleLines {
    QString file, source, error;
    QTemporaryDir dir;
    std::unique_ptr<rt::Transaction> t;
    std::unique_ptr<bench::RawDb> raw;
    explicit SaleLines(int lines)
    {
        const QString cached = saleLinesFile(lines, &error);
        if (cached.isEmpty()) return;
        file = dir.filePath(QStringLiteral("clubmain.db"));
        source = dir.filePath(QStringLiteral("restore-source.bak"));
        if (!QFile::copy(cached, file)) {
            error = QStringLiteral("cannot copy %1").arg(cached);
            return;
        }
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        t = std::make_unique<rt::Transaction>(QStringLiteral("restore_bench"));
        t->DBMS = QStringLiteral("sqlite");
        t->Database = file;
        if (t->connect() != 0) {
            error = QStringLiteral("connect refused: ") + t->SQLErrText;
            return;
        }
        raw = std::make_unique<bench::RawDb>(file);
        if (const rt::FileOutcome made = rt::backupDatabase(*t, source, rt::copyWorkOnScreen()); !made.ok)
            error = made.reason;
    }
};

// Closed before the application ends: a connection closed after the SQL
// driver has gone brings the program down at its exit.
std::map<int, std::unique_ptr<SaleLines>> saleFixtures;

SaleLines* saleLines(benchmark::State& state, int lines)
{
    static const bool closedAtExit = (qAddPostRoutine([] { saleFixtures.clear(); }), true);
    Q_UNUSED(closedAtExit);
    auto& f = saleFixtures[lines];
    if (!f) f = std::make_unique<SaleLines>(lines);
    if (!f->error.isEmpty()) {
        state.SkipWithError(f->error.toStdString().c_str());
        return nullptr;
    }
    return f.get();
}

// The restore of a backup of the live database, checked beside the live
// file and copied into it, against the engine's backup API straight from
// the backup into the live file, its commit flushed, and the log put back
// into the file and emptied, as the restore does before it answers: the
// goal is at most three times its time, in at most 64 MB of private memory
// more. range(0): the lines.
void BM_Restore(benchmark::State& state)
{
    SaleLines* d = saleLines(state, int(state.range(0)));
    if (!d) return;
    bench::Interleaved pair(state);
    std::vector<double> layerMb, rawMb;
    for (auto _ : state) {
        const auto layerSide = [&]() -> QString {
            bench::PeakGrowth peak;
            const rt::FileOutcome r = rt::restoreDatabase(*d->t, d->source, rt::copyWorkOnScreen());
            layerMb.push_back(double(peak.stop()) / (1 << 20));
            return r.ok ? QString() : r.reason;
        };
        const auto rawSide = [&]() -> QString {
            bench::PeakGrowth peak;
            sqlite3* from = nullptr;
            QString why;
            if (sqlite3_open_v2(QFile::encodeName(d->source).constData(), &from, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
                why = QString::fromUtf8(sqlite3_errmsg(from));
            else if (sqlite3_backup* b = sqlite3_backup_init(d->raw->handle(), "main", from, "main")) {
                const int rc = sqlite3_backup_step(b, -1);
                sqlite3_backup_finish(b);
                int log = -1, done = -1;
                if (rc != SQLITE_DONE)
                    why = QString::fromUtf8(sqlite3_errstr(rc));
                else if (sqlite3_wal_checkpoint_v2(d->raw->handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, &log, &done)
                             != SQLITE_OK
                         || log != done)
                    why = QStringLiteral("the log stayed: ") + QString::fromUtf8(sqlite3_errmsg(d->raw->handle()));
            } else {
                why = QString::fromUtf8(sqlite3_errmsg(d->raw->handle()));
            }
            sqlite3_close(from);
            rawMb.push_back(double(peak.stop()) / (1 << 20));
            return why;
        };
        if (!pair.run(layerSide, rawSide)) break;
    }
    pair.report();
    state.counters["layer_peak_mb"] = bench::median(layerMb);
    state.counters["raw_peak_mb"] = bench::median(rawMb);
}

const bool restoreRegistered = [] {
    auto* b = benchmark::RegisterBenchmark("BM_Restore", BM_Restore)->ArgNames({"lines"})->Arg(bench::scaled(1000000));
    // Ten million lines only in the full run: the short run's files would not be small.
    if (bench::fullScale()) b->Arg(10000000);
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(bench::againstRaw);
    return true;
}();

} // namespace

BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(bench::againstRaw);
