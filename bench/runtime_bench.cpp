// The transaction layer against the same statements stepped raw over the
// same database, in one run: select-into of one member row by key, and a
// cursor over every member row.
#include "member_db.h"
#include "raw_db.h"
#include "runtime/transaction.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

using bench::layer;
using bench::raw;
const char* kSelectOne =
    "SELECT card_no, name, sex, phone, balance, points, card_type, state, opened, address FROM member WHERE card_no = ?";
const char* kSelectAll = "SELECT card_no, name, sex, phone, balance, points, card_type, state, opened, address FROM member";

bool ready(benchmark::State& state) { return bench::memberReady(state); }

// Select-into of one member row by key, both ways the windows do it: one
// transaction per lookup (the lookup, then COMMIT) and many lookups inside
// one transaction. Both sides keep the statement and BEGIN and COMMIT
// prepared, and read the row into the values a fetched row holds.
void selectIntoLayer(benchmark::State& state, bool commitEach)
{
    if (!ready(state)) return;
    rt::Transaction& t = layer();
    const QString sql = QString::fromLatin1(kSelectOne); // a literal in the program's code
    const int rows = bench::memberCount();
    rt::Row row;
    int i = 0;
    for (auto _ : state) {
        if (t.selectInto(sql, {bench::cardNo(i++ % rows)}, row) != 0) {
            state.SkipWithError(("select failed: " + t.SQLErrText).toStdString().c_str());
            break;
        }
        if (commitEach && t.commit() != 0) {
            state.SkipWithError(("commit failed: " + t.SQLErrText).toStdString().c_str());
            break;
        }
        benchmark::DoNotOptimize(row.values.data());
    }
    t.commit();
}

void selectIntoRaw(benchmark::State& state, bool commitEach)
{
    if (!ready(state)) return;
    bench::RawDb& db = raw();
    bench::RawStatement& q = db.prepared(kSelectOne);
    const int rows = bench::memberCount();
    std::vector<QVariant> row;
    int i = 0;
    bool open = false;
    for (auto _ : state) {
        if (!open) {
            if (!db.begin()) {
                state.SkipWithError(("begin failed: " + db.error()).toStdString().c_str());
                break;
            }
            open = true;
        }
        if (q.bind(1, bench::cardNo(i++ % rows)).selectInto(row) != 0) {
            state.SkipWithError(("select failed: " + db.error()).toStdString().c_str());
            break;
        }
        if (commitEach) {
            if (!db.commit()) {
                state.SkipWithError(("commit failed: " + db.error()).toStdString().c_str());
                break;
            }
            open = false;
        }
        benchmark::DoNotOptimize(row.data());
    }
    if (open) db.commit();
}

void BM_SelectInto_TransactionEach_Layer(benchmark::State& state) { selectIntoLayer(state, true); }
void BM_SelectInto_TransactionEach_Raw(benchmark::State& state) { selectIntoRaw(state, true); }
void BM_SelectInto_OneTransaction_Layer(benchmark::State& state) { selectIntoLayer(state, false); }
void BM_SelectInto_OneTransaction_Raw(benchmark::State& state) { selectIntoRaw(state, false); }

// A cursor over every row: the layer prepares the statement at each open;
// so does the raw side.
void BM_Cursor_Layer(benchmark::State& state)
{
    if (!ready(state)) return;
    rt::Transaction& t = layer();
    for (auto _ : state) {
        rt::Cursor c = t.declare(QString::fromLatin1(kSelectAll));
        if (c.open() != 0) {
            state.SkipWithError(("open failed: " + t.SQLErrText).toStdString().c_str());
            break;
        }
        rt::Row row;
        long n = 0;
        int rc;
        while ((rc = c.fetch(row)) == 0) ++n;
        c.close();
        if (rc != rt::kNoRow || n != bench::memberCount()) {
            state.SkipWithError("fetch failed");
            break;
        }
        benchmark::DoNotOptimize(n);
    }
    t.commit();
}

void BM_Cursor_Raw(benchmark::State& state)
{
    if (!ready(state)) return;
    bench::RawDb& db = raw();
    if (!db.begin()) return state.SkipWithError(("begin failed: " + db.error()).toStdString().c_str());
    for (auto _ : state) {
        bench::RawStatement q(db.handle(), QByteArray(kSelectAll));
        const int columns = q.columns();
        std::vector<QVariant> row(static_cast<size_t>(columns));
        long n = 0;
        int rc;
        while ((rc = q.step()) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) row[size_t(c)] = q.value(c);
            ++n;
        }
        if (!q.ok() || rc != SQLITE_DONE || n != bench::memberCount()) {
            state.SkipWithError("fetch failed");
            break;
        }
        benchmark::DoNotOptimize(n);
    }
    db.commit();
}

} // namespace

BENCHMARK(BM_SelectInto_TransactionEach_Layer);
BENCHMARK(BM_SelectInto_TransactionEach_Raw);
BENCHMARK(BM_SelectInto_OneTransaction_Layer);
BENCHMARK(BM_SelectInto_OneTransaction_Raw);
BENCHMARK(BM_Cursor_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cursor_Raw)->Unit(benchmark::kMillisecond);
