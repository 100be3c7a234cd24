// The first start of this version on a club's file of version 23 and of
// version 28 (its upgrade, with the copy it keeps first), against the same
// work done raw: its time and the most disk it takes beside the file. And
// the upgrade's rewrite of stored dates into their one form, at 1,000,000
// and (the full run only) 10,000,000 sale lines each written in another
// spelling, against a plain UPDATE of the same columns to the same values
// in the same transaction on the same file: its time and the private
// memory the process grows by while it runs.
#include "delivered_db.h"
#include "raw_db.h"
#include "support.h"
#include "runtime/core/date_rewrite.h"
#include "runtime/core/period_sql.h"
#include "runtime/core/schema_dates.h"
#include "runtime/core/schema.h"
#include "runtime/core/transaction.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <thread>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace {

// n sale lines whose days are written "2026/03/05 10:00:00", as an old
// version or an import left them; the date triggers, which came with the
// rewrite, are not there yet. Made once per size.
QString datedLinesFile(int lines, QString* error)
{
    return bench::cachedCopyFile(
        QStringLiteral("dated_lines_%1_").arg(lines),
        [&](bench::RawDb& db, QString* why) {
            std::vector<std::pair<QByteArray, QByteArray>> drops; // name, what makes it again (indexes only)
            {
                bench::RawStatement q(
                    db.handle(),
                    "SELECT name, type, sql FROM sqlite_master WHERE (type = 'index' AND tbl_name = 'sale_line' "
                    "AND sql IS NOT NULL) OR (type = 'trigger' AND name LIKE '%\\_date\\_%' ESCAPE '\\')");
                while (q.step() == SQLITE_ROW)
                    drops.emplace_back(q.text(1).toUtf8() + ' ' + q.text(0).toUtf8(),
                                       q.text(1) == QLatin1String("index") ? q.text(2).toUtf8() : QByteArray());
            }
            for (const auto& d : drops)
                if (!db.exec(("DROP " + d.first).constData(), why)) return false;
            if (!db.fill(
                    "INSERT INTO sale_line (id, id_2, b_3, bianhao, name, jia, shu, jine, charged, cashier) "
                    "VALUES (?, ?, ?, ?, ?, 500, 1, 500, 500, ?)",
                    lines,
                    [&](bench::RawStatement& q, int i) {
                        const QDateTime at = QDateTime(QDate(2024, 1, 1), QTime(8, 0)).addSecs(qint64(i) * 31);
                        q.bind(1, QStringLiteral("L%1").arg(i, 9, 10, QLatin1Char('0')));
                        q.bind(2, QStringLiteral("H%1").arg(i / 2, 9, 10, QLatin1Char('0')));
                        q.bind(3, at.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
                        q.bind(4, QStringLiteral("G%1").arg(i % 200, 3, 10, QLatin1Char('0')));
                        q.bind(5, QStringLiteral("商品%1").arg(i % 200));
                        q.bind(6, QStringLiteral("op%1").arg(i % 8));
                    },
                    why))
                return false;
            for (const auto& d : drops)
                if (!d.second.isEmpty() && !db.exec(d.second.constData(), why)) return false;
            return true;
        },
        error);
}

struct DatedLines {
    QString file, error;
    explicit DatedLines(int lines) { file = datedLinesFile(lines, &error); }
};

DatedLines* datedLines(benchmark::State& state, int lines)
{
    static std::map<int, std::unique_ptr<DatedLines>> made;
    auto& f = made[lines];
    if (!f) f = std::make_unique<DatedLines>(lines);
    if (!f->error.isEmpty()) {
        state.SkipWithError(f->error.toStdString().c_str());
        return nullptr;
    }
    return f.get();
}

// A fresh copy of the fixture at work, its log and index gone with the old one.
bool freshCopy(const QString& from, const QString& work)
{
    for (const char* end : {"", "-wal", "-shm"}) QFile::remove(work + QLatin1String(end));
    return QFile::copy(from, work);
}

// One transaction on db: what work does, then COMMIT.
template <class Work> QString inOneTransaction(bench::RawDb& db, Work&& work)
{
    QString why;
    if (!db.beginImmediate()) return db.error();
    if (!work(&why)) {
        db.rollback();
        return why.isEmpty() ? db.error() : why;
    }
    return db.commit() ? QString() : db.error();
}

// range(0): the lines.
void BM_DateRewrite(benchmark::State& state)
{
    DatedLines* f = datedLines(state, int(state.range(0)));
    if (!f) return;
    const QString folder = QFileInfo(f->file).absolutePath();
    const QString layerFile = folder + QStringLiteral("/rewrite_layer.db"),
                  rawFile = folder + QStringLiteral("/rewrite_raw.db");
    // Every date column the rewrite takes, each set to its stored form by
    // the engine's own functions: the fixture's spelling differs from it
    // only in its slashes.
    QByteArray plain;
    for (const rt::DateColumn& c : rt::dateColumns()) {
        const QString column = QString::fromUtf8(c.column);
        plain += QStringLiteral("UPDATE %1 SET %2 = replace(%2, '/', '-') WHERE %3;")
                     .arg(QString::fromUtf8(c.table), column, rt::unreadableDateSql(column))
                     .toUtf8();
    }
    bench::Interleaved pair(state);
    std::vector<double> layerMb, rawMb;
    for (auto _ : state) {
        if (!freshCopy(f->file, layerFile) || !freshCopy(f->file, rawFile)) {
            state.SkipWithError("cannot copy the fixture");
            break;
        }
        bench::RawDb layerDb(layerFile), rawDb(rawFile);
        if (!layerDb.ok() || !rawDb.ok()) {
            state.SkipWithError("cannot open the copies");
            break;
        }
        const bool ran = pair.run(
            [&] {
                bench::PeakGrowth peak;
                const QString why = inOneTransaction(
                    layerDb, [&](QString* error) { return rt::normaliseStoredDates(layerDb.handle(), error); });
                layerMb.push_back(double(peak.stop()) / (1 << 20));
                return why;
            },
            [&] {
                bench::PeakGrowth peak;
                const QString why =
                    inOneTransaction(rawDb, [&](QString* error) { return rawDb.exec(plain.constData(), error); });
                rawMb.push_back(double(peak.stop()) / (1 << 20));
                return why;
            });
        if (!ran) break;
    }
    pair.report();
    state.counters["layer_peak_mb"] = bench::median(layerMb);
    state.counters["raw_peak_mb"] = bench::median(rawMb);
    for (const QString& work : {layerFile, rawFile})
        for (const char* end : {"", "-wal", "-shm"}) QFile::remove(work + QLatin1String(end));
}

const bool dateRewriteRegistered = [] {
    auto* b =
        benchmark::RegisterBenchmark("BM_DateRewrite", BM_DateRewrite)->ArgNames({"lines"})->Arg(bench::scaled(1000000));
    // Ten million lines only in the full run: the short run's files would not be small.
    if (bench::fullScale()) b->Arg(10000000);
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(bench::againstRaw);
    return true;
}();

#ifdef CLUBMAIN_V1_DB
// n sale lines in a database of an older version, their days written as
// that version let them be ("2024/03/05 10:00:00" before the date
// triggers, the stored form from version 24 on). Made once per size.
QString olderFile(int version, int lines, QString* error)
{
    return bench::cachedCopyFile(
        QStringLiteral("v%1_lines_%2_").arg(version).arg(lines),
        [&](bench::RawDb& db, QString* why) {
            // The upgrade keeps its own transaction.
            if (!db.exec("COMMIT", why)
                || !rt::upgradeDatabase(db.handle(), QString(), rt::schemaSteps(), version, why, nullptr, false)
                || !db.exec("BEGIN", why))
                return false;
            const QByteArray n = QByteArray::number(lines);
            const QByteArray format = version < 24 ? "%Y/%m/%d %H:%M:%S" : "%Y-%m-%d %H:%M:%S";
            const QByteArray fill = "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + n
                + " - 1) INSERT INTO sale_line (id, id_2, b_1, b_2, b_3, bianhao, name, jia, shu, jine, charged, cashier) "
                  "SELECT printf('L%09d', i), printf('H%09d', i / 2), printf('M%06d', i % 20000), '会员', "
                  "strftime('"
                + format
                + "', '2024-01-01 08:00:00', '+' || (i * 3) || ' seconds'), "
                  "printf('G%03d', i % 200), '商品' || (i % 200), 500, 1, 500, 500, 'op' || (i % 8) FROM n";
            return db.exec(fill.constData(), why);
        },
        error, QStringLiteral(CLUBMAIN_V1_DB));
}

// The most bytes the files in folder take together, sampled every 20 ms
// until stopped.
class PeakDisk {
public:
    explicit PeakDisk(const QString& folder) :
        sampler_([this, folder] {
            while (!done_.load()) {
                qint64 total = 0;
                for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) total += f.size();
                if (total > peak_.load()) peak_.store(total);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        })
    { }
    qint64 stop()
    {
        done_.store(true);
        sampler_.join();
        return peak_.load();
    }

private:
    std::atomic<qint64> peak_{0};
    std::atomic<bool> done_{false};
    std::thread sampler_;
};

// The floor of a first start: the file copied by `cp` and flushed, then
// the upgrade's own statements (each step's SQL, each rewrite once at the
// step that cannot leave it to a later one, the version stamped) in one
// transaction on a connection set up as the program's, and the glance at
// every sale's place the start makes after.
QString upgradeFloor(const QString& file, int from)
{
    const QString kept = file + QStringLiteral(".v%1.bak").arg(from);
    if (QProcess::execute(QStringLiteral("cp"), {file, kept}) != 0) return QStringLiteral("cp failed");
    const int fd = ::open(QFile::encodeName(kept).constData(), O_RDONLY);
    const bool flushed = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!flushed) return QStringLiteral("cannot flush the copy");
    bench::RawDb db(file);
    if (!db.ok()) return db.error();
    const std::vector<rt::SchemaStep>& steps = rt::schemaSteps();
    const int target = rt::schemaVersion();
    return inOneTransaction(db, [&](QString* why) {
        std::vector<bool (*)(sqlite3*, QString*)> done;
        for (const rt::SchemaStep& s : steps) {
            if (s.version <= from) continue;
            const bool waits = s.mayWait == rt::RewriteMayWait::Yes
                && std::any_of(steps.begin(), steps.end(),
                               [&](const rt::SchemaStep& l) { return l.version > s.version && l.run == s.run; });
            if (s.run && !waits && std::find(done.begin(), done.end(), s.run) == done.end()) {
                if (!s.run(db.handle(), why)) return false;
                done.push_back(s.run);
            }
            if (!db.exec(s.sql, why)) return false;
        }
        bool off = false;
        return db.exec(QStringLiteral("PRAGMA application_id = %1; PRAGMA user_version = %2")
                           .arg(rt::kDatabaseApplicationId)
                           .arg(target)
                           .toLatin1()
                           .constData(),
                       why)
            && rt::holdsRowsOffTheirPlace(db.handle(), &off, why);
    });
}

// range(0): the version the file is of, range(1): the lines. The first
// start of the program on a copy of the file, against its floor on another
// copy (upgradeFloor), in turn.
void BM_FirstStart(benchmark::State& state)
{
    const int from = int(state.range(0));
    QString error;
    const QString fixture = olderFile(from, int(state.range(1)), &error);
    if (fixture.isEmpty()) return state.SkipWithError(error.toStdString().c_str());
    bench::Interleaved pair(state);
    std::vector<double> beside, fileMb;
    for (auto _ : state) {
        QTemporaryDir work(QFileInfo(fixture).absolutePath() + QStringLiteral("/first_start-XXXXXX")),
            floor(QFileInfo(fixture).absolutePath() + QStringLiteral("/first_start_floor-XXXXXX"));
        const QString file = work.filePath(QStringLiteral("clubmain.db")),
                      floorFile = floor.filePath(QStringLiteral("clubmain.db"));
        if (!QFile::copy(fixture, file) || !QFile::copy(fixture, floorFile))
            return state.SkipWithError("cannot copy the fixture");
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        QFile::setPermissions(floorFile, QFile::ReadOwner | QFile::WriteOwner);
        const qint64 size = QFileInfo(file).size();
        const bool ran = pair.run(
            [&]() -> QString {
                PeakDisk disk(work.path());
                rt::Transaction t(QStringLiteral("first start"));
                t.DBMS = QStringLiteral("sqlite");
                t.Database = file;
                const int rc = t.connect();
                const qint64 peak = disk.stop();
                if (rc != 0) return t.SQLErrText;
                t.disconnect();
                beside.push_back(double(peak - size) / (1 << 20));
                fileMb.push_back(double(size) / (1 << 20));
                return {};
            },
            [&] { return upgradeFloor(floorFile, from); });
        if (!ran) break;
    }
    pair.report();
    state.counters["file_mb"] = bench::median(fileMb);
    state.counters["beside_mb"] = bench::median(beside);
    state.counters["beside_per_file"] = bench::median(beside) / std::max(bench::median(fileMb), 1e-9);
}

const bool firstStartRegistered = [] {
    auto* b = benchmark::RegisterBenchmark("BM_FirstStart", BM_FirstStart)
                  ->ArgNames({"version", "lines"})
                  ->Args({23, bench::scaled(1000000)})
                  ->Args({28, bench::scaled(1000000)});
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(bench::againstRaw);
    // Ten million lines only in the full run, one iteration each: it takes minutes.
    if (bench::fullScale())
        benchmark::RegisterBenchmark("BM_FirstStart", BM_FirstStart)
            ->ArgNames({"version", "lines"})
            ->Args({23, 10000000})
            ->Args({28, 10000000})
            ->Unit(benchmark::kSecond)
            ->UseManualTime()
            ->Iterations(1);
    return true;
}();
#endif

} // namespace
