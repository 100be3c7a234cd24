// The start to a usable login window on a large club's file against the same
// start on a new club's file, in the same run: the reading of the indexes
// and the glance at every sale's place go behind the operator's work, so
// the file's size should not show. 1,000,000 sale lines; another count by
// CLUBMAIN_START_BENCH_LINES (10000000 for a ten-million-line club).
#include "delivered_db.h"
#include "raw_db.h"
#include "support.h"

#include "admin/admin.h"
#include "runtime/core/globals.h"
#include "runtime/core/live_indexes.h"
#include "runtime/core/transaction.h"
#include "runtime/object.h"
#include "runtime/registry.h"
#include "runtime/window.h"
#include "shell/app_toolbar.h"
#include "shell/shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <sqlite3.h>

namespace {

int lines()
{
    const QByteArray asked = qgetenv("CLUBMAIN_START_BENCH_LINES");
    return asked.isEmpty() ? bench::scaled(1000000) : asked.toInt();
}

// n sale lines over 2024, made once per size, the lines without their
// indexes, which are made after.
QString largeFile(int n, QString* error)
{
    return bench::cachedCopyFile(
        QStringLiteral("start_lines_%1_").arg(n),
        [n](bench::RawDb& db, QString* why) {
            const QByteArray count = QByteArray::number(n);
            const QByteArray fill = "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + count
                + " - 1) INSERT INTO sale_line (id, id_2, b_1, b_3, bianhao, name, jia, shu, jine, cashier) "
                  "SELECT printf('L%09d', i), printf('H%09d', i / 2), printf('M%06d', i % 20000), "
                  "date('2024-01-01', '+' || (i * 366 / "
                + count
                + ") || ' days'), printf('G%03d', i % 200), '商品' || (i % 201), 500, 1, 500, 'op' || (i % 8) FROM n";
            return bench::fillSaleLinesUnindexed(db, fill, why);
        },
        error);
}

// The same lines, every other one written past the triggers by another
// tool, its day spelled 2024/01/05 and no place kept for it: what the
// reading behind the start brings to the rules.
QString pastTriggersFile(int n, QString* error)
{
    return bench::cachedCopyFile(
        QStringLiteral("start_past_%1_").arg(n),
        [n](bench::RawDb& db, QString* why) {
            QByteArray trigger;
            {
                bench::RawStatement q(db.handle(), "SELECT sql FROM sqlite_master WHERE name = 'sale_line_date_insert'");
                if (q.step() == SQLITE_ROW) trigger = q.text(0).toUtf8();
            }
            const QByteArray count = QByteArray::number(n);
            const QByteArray day = "date('2024-01-01', '+' || (i * 366 / " + count + ") || ' days')";
            const QByteArray fill = "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + count
                + " - 1) INSERT INTO sale_line (id, id_2, b_1, b_3, bianhao, name, jia, shu, jine, cashier) "
                  "SELECT printf('L%09d', i), printf('H%09d', i / 2), printf('M%06d', i % 20000), CASE WHEN i % 2 "
                  "THEN "
                + day + " ELSE replace(" + day
                + ", '-', '/') END, printf('G%03d', i % 200), '商品' || (i % 201), 500, 1, 500, 'op' || (i % 8) FROM n";
            return !trigger.isEmpty() && db.exec("DROP TRIGGER sale_line_date_insert", why)
                && bench::fillSaleLinesUnindexed(db, fill, why) && db.exec(trigger.constData(), why);
        },
        error);
}

// A run folder of its own for each file, as a club installs the program.
struct RunFolder {
    QTemporaryDir dir;
    QString error;
    explicit RunFolder(const QString& from)
    {
        if (from.isEmpty() || !dir.isValid() || !QFile::copy(from, dir.filePath(QStringLiteral("clubmain.db"))))
            error = QStringLiteral("cannot make a run folder of %1").arg(from);
        QFile::setPermissions(dir.filePath(QStringLiteral("clubmain.db")), QFile::ReadOwner | QFile::WriteOwner);
    }
};

struct Starts {
    QString error;
    std::unique_ptr<RunFolder> large, fresh;
    Starts()
    {
        shell::registerShell(rt::classes());
        admin::registerAdmin(rt::classes());
        const QString big = largeFile(lines(), &error);
        const QString delivered = bench::deliveredCopyFile(&error);
        if (!error.isEmpty()) return;
        large = std::make_unique<RunFolder>(big);
        fresh = std::make_unique<RunFolder>(delivered);
        error = large->error + fresh->error;
    }
};

// The start in folder up to its login window; the reading behind it is
// stopped (the program closed) after the clock.
QString startToLogin(RunFolder& folder, double* seconds)
{
    const QString home = QDir::currentPath();
    QDir::setCurrent(folder.dir.path());
    rt::setRegistryStore(std::make_unique<rt::FileRegistryStore>(folder.dir.filePath(QStringLiteral("registry.ini"))));
    QString error;
    {
        shell::ApplicationToolbar app;
        app.create();
        const auto start = std::chrono::steady_clock::now();
        const bool opened = app.open() && rt::openWindow(QStringLiteral("w_login")) != nullptr;
        QCoreApplication::processEvents();
        *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!opened) error = QStringLiteral("the start failed: %1").arg(rt::sqlca().SQLErrText);
        for (rt::Window* w : rt::openWindows()) w->closeWindow();
        app.destroy();
    }
    QDir::setCurrent(home);
    return error;
}

// large_ms: the start to the login window on the large file; new_ms: on a
// new club's; extra_ms the difference of their medians.
void BM_StartToLogin(benchmark::State& state)
{
    Starts* f = bench::fixture<Starts>(state);
    if (!f) return;
    std::vector<double> large, fresh;
    for (auto _ : state) {
        double a = 0, b = 0;
        QString error = startToLogin(*f->large, &a);
        if (error.isEmpty()) error = startToLogin(*f->fresh, &b);
        if (!error.isEmpty()) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        large.push_back(a);
        fresh.push_back(b);
        state.SetIterationTime(a + b);
    }
    state.counters["large_ms"] = bench::median(large) * 1000;
    state.counters["new_ms"] = bench::median(fresh) * 1000;
    state.counters["extra_ms"] = (bench::median(large) - bench::median(fresh)) * 1000;
    state.counters["lines"] = lines();
}
BENCHMARK(BM_StartToLogin)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// What goes on behind the start: the reading of every index of the large
// file against its rows and the glance at every sale's place, at the
// lowest priority, two readers.
void BM_ReadingBehindTheStart(benchmark::State& state)
{
    Starts* f = bench::fixture<Starts>(state);
    if (!f) return;
    const QString file = f->large->dir.filePath(QStringLiteral("clubmain.db"));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const rt::LiveIndexes found = rt::checkLiveIndexes(file);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!found.lacking.isEmpty() || !found.damage.isEmpty()) {
            state.SkipWithError("the large file's indexes differ from its rows");
            return;
        }
    }
}
BENCHMARK(BM_ReadingBehindTheStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

struct PastTriggers {
    QString error, file;
    PastTriggers() { file = pastTriggersFile(lines(), &error); }
};

// The longest of the reading's holds of the write lock, in ms, as it
// brings half the lines of a copy of from to the rules; its steps in
// *steps. *error: it left a line unbrought.
double longestHold(const QString& from, int* steps, double* p99, QString* error)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("clubmain.db"));
    if (!folder.isValid() || !QFile::copy(from, file)) {
        *error = QStringLiteral("cannot copy %1").arg(from);
        return 0;
    }
    std::vector<double> held;
    rt::setReadingHoldHook(
        [&](std::chrono::nanoseconds hold) { held.push_back(std::chrono::duration<double, std::milli>(hold).count()); });
    rt::checkLiveIndexes(file);
    rt::setReadingHoldHook({});
    bench::RawDb db(file);
    std::vector<QVariant> left;
    if (db.prepared("SELECT count(*) FROM sale_line WHERE b_3 GLOB '*/*'").selectInto(left) != 0
        || left[0].toLongLong() != 0)
        *error = QStringLiteral("the reading left lines in their old spelling");
    *steps = int(held.size());
    std::sort(held.begin(), held.end());
    *p99 = held.empty() ? 0 : held[held.size() * 99 / 100];
    return held.empty() ? 0 : held.back();
}

// The reading behind the start on a file whose every other line was
// written past the triggers: longest_hold_ms, the longest it held the
// write lock (a desk's write waits at most that long for it; the aim is
// under 200 ms at 10,000,000 lines), p99_hold_ms, and steps, its writes;
// against the
// raw baseline, the same rewrite of the lines' days as one statement
// under one lock on another copy (raw_hold_ms).
void BM_ReadingBringsLinesInShortSteps(benchmark::State& state)
{
    PastTriggers* f = bench::fixture<PastTriggers>(state);
    if (!f) return;
    std::vector<double> holds, raw, p99s;
    int steps = 0;
    for (auto _ : state) {
        QString error;
        double p99 = 0;
        holds.push_back(longestHold(f->file, &steps, &p99, &error));
        p99s.push_back(p99);
        QTemporaryDir folder;
        const QString copy = folder.filePath(QStringLiteral("clubmain.db"));
        if (error.isEmpty() && (!folder.isValid() || !QFile::copy(f->file, copy))) error = QStringLiteral("cannot copy");
        if (!error.isEmpty()) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        bench::RawDb db(copy);
        const auto start = std::chrono::steady_clock::now();
        const bool done = db.beginImmediate()
            && db.exec("UPDATE sale_line NOT INDEXED SET b_3 = replace(b_3, '/', '-') WHERE b_3 GLOB '*/*'", &error)
            && db.commit();
        raw.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (!done) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        state.SetIterationTime(holds.back() / 1000);
    }
    state.counters["longest_hold_ms"] = bench::median(holds);
    state.counters["p99_hold_ms"] = bench::median(p99s);
    state.counters["raw_hold_ms"] = bench::median(raw);
    state.counters["steps"] = steps;
    state.counters["lines"] = lines();
}
BENCHMARK(BM_ReadingBringsLinesInShortSteps)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
