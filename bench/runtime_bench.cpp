// The transaction layer against the same statements stepped raw over the
// same database, in one run: select-into of one member row by key, and a
// cursor over every member row.
#include "member_db.h"
#include "raw_db.h"
#include "runtime/core/transaction.h"
#include "support.h"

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
// prepared, and read the row into the values a fetched row holds; they
// run in turn, each on its own connection.
void selectInto(benchmark::State& state, bool commitEach)
{
    if (!ready(state)) return;
    rt::Transaction& t = layer();
    bench::RawDb& db = raw();
    bench::RawStatement& q = db.prepared(kSelectOne);
    const QString sql = QString::fromLatin1(kSelectOne); // a literal in the program's code
    const int rows = bench::memberCount();
    rt::Row row;
    std::vector<QVariant> rawRow;
    int i = 0;
    bool open = false;
    bench::Interleaved pair(state);
    for (auto _ : state) {
        const QString key = bench::cardNo(i++ % rows);
        const auto layerSide = [&] {
            if (t.selectInto(sql, {key}, row) != 0) return "select failed: " + t.SQLErrText;
            if (commitEach && t.commit() != 0) return "commit failed: " + t.SQLErrText;
            return QString();
        };
        const auto rawSide = [&] {
            if (!open && !db.begin()) return "begin failed: " + db.error();
            open = true;
            if (q.bind(1, key).selectInto(rawRow) != 0) return "select failed: " + db.error();
            if (commitEach && !db.commit()) return "commit failed: " + db.error();
            open = !commitEach;
            return QString();
        };
        if (!pair.run(layerSide, rawSide)) break;
        benchmark::DoNotOptimize(row.values.data());
        benchmark::DoNotOptimize(rawRow.data());
    }
    pair.report();
    t.commit();
    if (open) db.commit();
}

void BM_SelectInto_TransactionEach(benchmark::State& state) { selectInto(state, true); }
void BM_SelectInto_OneTransaction(benchmark::State& state) { selectInto(state, false); }

// A cursor over every row: the layer prepares the statement at each open;
// so does the raw side.
void BM_Cursor(benchmark::State& state)
{
    if (!ready(state)) return;
    rt::Transaction& t = layer();
    bench::RawDb& db = raw();
    if (!db.begin()) return state.SkipWithError(("begin failed: " + db.error()).toStdString().c_str());
    bench::Interleaved pair(state);
    for (auto _ : state) {
        const auto layerSide = [&] {
            rt::Cursor c = t.declare(QString::fromLatin1(kSelectAll));
            if (c.open() != 0) return "open failed: " + t.SQLErrText;
            rt::Row row;
            long n = 0;
            int rc;
            while ((rc = c.fetch(row)) == 0) ++n;
            c.close();
            benchmark::DoNotOptimize(n);
            return rc != rt::kNoRow || n != bench::memberCount() ? QStringLiteral("fetch failed") : QString();
        };
        const auto rawSide = [&] {
            bench::RawStatement q(db.handle(), QByteArray(kSelectAll));
            const int columns = q.columns();
            std::vector<QVariant> row(static_cast<size_t>(columns));
            long n = 0;
            int rc;
            while ((rc = q.step()) == SQLITE_ROW) {
                for (int c = 0; c < columns; ++c) row[size_t(c)] = q.value(c);
                ++n;
            }
            benchmark::DoNotOptimize(n);
            return !q.ok() || rc != SQLITE_DONE || n != bench::memberCount() ? QStringLiteral("fetch failed") : QString();
        };
        if (!pair.run(layerSide, rawSide)) break;
    }
    pair.report();
    t.commit();
    db.commit();
}

} // namespace

BENCHMARK(BM_SelectInto_TransactionEach)->UseManualTime()->Apply(bench::againstRaw);
BENCHMARK(BM_SelectInto_OneTransaction)->UseManualTime()->Apply(bench::againstRaw);
BENCHMARK(BM_Cursor)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(bench::againstRaw);
