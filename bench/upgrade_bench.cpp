// The first start of this version on a club's file of version 23 (its
// upgrade, with the copy it keeps first): its time and the most disk it
// takes beside the file. And the upgrade's rewrite of stored dates into their one form, at 1,000,000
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
#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <thread>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <sqlite3.h>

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
// n sale lines in a database of version 23, their days written
// "2024/03/05 10:00:00" as that version let them be. Made once per size.
QString version23File(int lines, QString* error)
{
    return bench::cachedCopyFile(
        QStringLiteral("v23_lines_%1_").arg(lines),
        [&](bench::RawDb& db, QString* why) {
            // The upgrade keeps its own transaction.
            if (!db.exec("COMMIT", why)
                || !rt::upgradeDatabase(db.handle(), QString(), rt::schemaSteps(), 23, why, nullptr, false)
                || !db.exec("BEGIN", why))
                return false;
            const QByteArray n = QByteArray::number(lines);
            const QByteArray fill = "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + n
                + " - 1) INSERT INTO sale_line (id, id_2, b_1, b_2, b_3, bianhao, name, jia, shu, jine, charged, cashier) "
                  "SELECT printf('L%09d', i), printf('H%09d', i / 2), printf('M%06d', i % 20000), '会员', "
                  "strftime('%Y/%m/%d %H:%M:%S', '2024-01-01 08:00:00', '+' || (i * 3) || ' seconds'), "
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

// range(0): the lines. One run: at ten million lines it takes minutes.
void BM_FirstStart(benchmark::State& state)
{
    QString error;
    const QString fixture = version23File(int(state.range(0)), &error);
    if (fixture.isEmpty()) return state.SkipWithError(error.toStdString().c_str());
    for (auto _ : state) {
        QTemporaryDir work(QFileInfo(fixture).absolutePath() + QStringLiteral("/first_start-XXXXXX"));
        const QString file = work.filePath(QStringLiteral("clubmain.db"));
        if (!QFile::copy(fixture, file)) return state.SkipWithError("cannot copy the fixture");
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        const qint64 size = QFileInfo(file).size();
        PeakDisk disk(work.path());
        rt::Transaction t(QStringLiteral("first start"));
        t.DBMS = QStringLiteral("sqlite");
        t.Database = file;
        const auto start = std::chrono::steady_clock::now();
        const int rc = t.connect();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        const qint64 peak = disk.stop();
        if (rc != 0) return state.SkipWithError(t.SQLErrText.toStdString().c_str());
        t.disconnect();
        state.counters["file_mb"] = double(size) / (1 << 20);
        state.counters["beside_mb"] = double(peak - size) / (1 << 20);
        state.counters["beside_per_file"] = double(peak - size) / double(size);
    }
}

const bool firstStartRegistered = [] {
    auto* b = benchmark::RegisterBenchmark("BM_FirstStart", BM_FirstStart)->ArgNames({"lines"})->Arg(bench::scaled(1000000));
    if (bench::fullScale()) b->Arg(10000000);
    b->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);
    return true;
}();
#endif

} // namespace
