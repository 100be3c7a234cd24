// The grid engine against the same statements stepped raw, in one run:
// retrieve of every member row (text, integer, money, date, date-time and
// decimal columns), filter and sort of them, update of 1,000 rows. Each raw
// side does the work the grid does: typed values, keys computed once per
// sort, the grid's own UPDATE statements in one transaction.
#include "runtime/dw/datastore.h"
#include "runtime/dw/def.h"
#include "member_db.h"
#include "raw_db.h"
#include "support.h"
#include "runtime/transaction.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <malloc.h>
#include <memory>
#include <numeric>

namespace {

using bench::layer;
using bench::raw;
using RawRows = std::vector<bench::RawRow>;
using RawRowsQt = std::vector<std::vector<QVariant>>;
const char* kSelect = "SELECT card_no, name, sex, phone, balance, points, card_type, state, opened, address, "
                      "visited, rate FROM member";
constexpr int kColumns = 12;

const char* kDef = R"json({
  "name": "d_member_bench",
  "table": {
    "select": "SELECT card_no, name, sex, phone, balance, points, card_type, state, opened, address, visited, rate FROM member",
    "update": "member",
    "columns": [
      {"name": "card_no", "type": "char(10)", "key": true, "update": true},
      {"name": "name", "type": "char(20)", "update": true},
      {"name": "sex", "type": "char(2)", "update": true},
      {"name": "phone", "type": "char(20)", "update": true},
      {"name": "balance", "type": "money", "update": true},
      {"name": "points", "type": "long", "update": true},
      {"name": "card_type", "type": "char(10)", "update": true},
      {"name": "state", "type": "char(4)", "update": true},
      {"name": "opened", "type": "date", "update": true},
      {"name": "address", "type": "char(60)", "update": true},
      {"name": "visited", "type": "datetime", "update": true},
      {"name": "rate", "type": "decimal(2)", "update": true}
    ]
  }
})json";

void ensureDefinition()
{
    static const bool done = [] {
        rt::dw::registerDefinition(QStringLiteral("d_member_bench"), kDef);
        return true;
    }();
    (void)done;
}

bool ready(benchmark::State& state)
{
    ensureDefinition();
    return bench::memberReady(state);
}

// The grid's failures go to the benchmark, not to a box.
void reportDbErrors(rt::DataCore& ds, benchmark::State& state)
{
    ds.onDbError = [&state](long code, const QString& text, const QString&, rt::Buffer, long) {
        state.SkipWithError(QStringLiteral("database error %1: %2").arg(code).arg(text).toStdString().c_str());
        return 1;
    };
}

rt::DataStore* retrieved(benchmark::State& state)
{
    static rt::DataStore* ds = nullptr;
    if (!ds) {
        ds = new rt::DataStore(QStringLiteral("d_member_bench"));
        ds->SetTransObject(layer());
        reportDbErrors(*ds, state);
        const long n = ds->Retrieve();
        layer().commit();
        ds->onDbError = nullptr;
        if (n != bench::memberCount()) {
            delete ds;
            ds = nullptr;
            state.SkipWithError("retrieve failed");
        }
    }
    return ds;
}

// Bytes the allocator hands out now.
size_t heapInUse() { return mallinfo2().uordblks; }

// Retrieves every member into ds once an iteration, in the layer's transaction.
void retrieveEach(benchmark::State& state, rt::DataStore& ds)
{
    ds.SetTransObject(layer());
    reportDbErrors(ds, state);
    for (auto _ : state)
        if (ds.Retrieve() != bench::memberCount()) {
            state.SkipWithError("retrieve failed");
            break;
        }
    layer().commit();
}

void BM_Retrieve_DataStore(benchmark::State& state)
{
    if (!ready(state)) return;
    rt::DataStore ds(QStringLiteral("d_member_bench"));
    retrieveEach(state, ds);
    // What the rows keep: the heap of a grid of its own, retrieved, over
    // the heap before it was made.
    const size_t before = heapInUse();
    auto fresh = std::make_unique<rt::DataStore>(QStringLiteral("d_member_bench"));
    fresh->SetTransObject(layer());
    fresh->Retrieve();
    layer().commit();
    state.counters["bytes_per_row"] = double(heapInUse() - before) / bench::memberCount();
}

// The same statement read through QSqlQuery on the layer's connection,
// every value copied as the driver gives it: what the grid's retrieve took
// before it stepped the engine itself.
void BM_Retrieve_QSqlQuery(benchmark::State& state)
{
    if (!ready(state)) return;
    RawRowsQt rows;
    for (auto _ : state) {
        QSqlQuery q(layer().database());
        q.setForwardOnly(true);
        if (!q.exec(QString::fromLatin1(kSelect))) {
            state.SkipWithError("query failed");
            break;
        }
        rows.clear();
        while (q.next()) {
            std::vector<QVariant> r(kColumns);
            for (int c = 0; c < kColumns; ++c) r[size_t(c)] = q.value(c);
            rows.push_back(std::move(r));
        }
        if (long(rows.size()) != bench::memberCount()) {
            state.SkipWithError("query read too few rows");
            break;
        }
        benchmark::DoNotOptimize(rows.data());
    }
}

// One column of each type alone, layer, raw and QSqlQuery: the fetch of
// every type against the same work.
const char* const kTypedColumns[][2] = {{"name", "char(20)"},   {"points", "long"}, {"balance", "money"},
                                        {"rate", "decimal(2)"}, {"opened", "date"}, {"visited", "datetime"}};

QString typedObject(int i) { return QStringLiteral("d_member_bench_%1").arg(QString::fromLatin1(kTypedColumns[i][0])); }

void ensureTypedDefinitions()
{
    static const bool done = [] {
        for (int i = 0; i < 6; ++i)
            rt::dw::registerDefinition(
                typedObject(i),
                QStringLiteral(R"({"name": "%1", "table": {"select": "SELECT %2 FROM member",
                "columns": [{"name": "%2", "type": "%3"}]}})")
                    .arg(typedObject(i), QString::fromLatin1(kTypedColumns[i][0]), QString::fromLatin1(kTypedColumns[i][1]))
                    .toUtf8());
        return true;
    }();
    (void)done;
}

void BM_RetrieveColumn_DataStore(benchmark::State& state)
{
    if (!ready(state)) return;
    ensureTypedDefinitions();
    const int i = int(state.range(0));
    state.SetLabel(kTypedColumns[i][1]);
    rt::DataStore ds(typedObject(i));
    retrieveEach(state, ds);
}

// The grid's statement prepared at each retrieve, as the grid prepares it,
// in one transaction as the grid's retrieves run until the commit.
void retrieveRawEach(benchmark::State& state, const rt::dw::Definition& def)
{
    bench::RawDb& db = raw();
    if (!db.begin()) return state.SkipWithError(("begin failed: " + db.error()).toStdString().c_str());
    RawRows rows;
    for (auto _ : state) {
        if (bench::retrieveRaw(db, def, {}, rows) != bench::memberCount()) {
            state.SkipWithError(("retrieve failed: " + db.error()).toStdString().c_str());
            break;
        }
        benchmark::DoNotOptimize(rows.data());
    }
    db.commit();
}

void BM_RetrieveColumn_Raw(benchmark::State& state)
{
    if (!ready(state)) return;
    ensureTypedDefinitions();
    const int i = int(state.range(0));
    state.SetLabel(kTypedColumns[i][1]);
    const auto def = rt::dw::findDefinition(typedObject(i));
    retrieveRawEach(state, *def);
}

void BM_RetrieveColumn_QSqlQuery(benchmark::State& state)
{
    if (!ready(state)) return;
    const int i = int(state.range(0));
    state.SetLabel(kTypedColumns[i][1]);
    const QString sql = QStringLiteral("SELECT %1 FROM member").arg(QString::fromLatin1(kTypedColumns[i][0]));
    RawRowsQt rows;
    for (auto _ : state) {
        QSqlQuery q(layer().database());
        q.setForwardOnly(true);
        if (!q.exec(sql)) {
            state.SkipWithError("query failed");
            break;
        }
        rows.clear();
        while (q.next()) rows.push_back({q.value(0)});
        benchmark::DoNotOptimize(rows.data());
    }
}

void BM_Retrieve_Raw(benchmark::State& state)
{
    if (!ready(state)) return;
    const auto def = rt::dw::findDefinition(QStringLiteral("d_member_bench"));
    retrieveRawEach(state, *def);
}

void BM_Filter(benchmark::State& state)
{
    if (!ready(state)) return;
    rt::DataStore* ds = retrieved(state);
    if (!ds) return;
    for (auto _ : state) {
        ds->SetFilter(QStringLiteral("balance > 5000 and state = '启用' and left(name, 2) = '会员'"));
        if (ds->Filter() != 1) {
            state.SkipWithError("filter failed");
            break;
        }
        benchmark::DoNotOptimize(ds->RowCount());
        ds->SetFilter(QString());
        ds->Filter();
    }
}

// Every member, typed as the grid types them, read raw once for a benchmark
// of its own.
bool readMembersRaw(RawRows& rows)
{
    bench::RawDb& db = raw();
    const bool read = db.begin()
        && bench::retrieveRaw(db, *rt::dw::findDefinition(QStringLiteral("d_member_bench")), {}, rows)
            == bench::memberCount();
    db.commit();
    return read;
}

// The grid's filter done raw on typed rows: balance over 5000 yuan (500000
// fen), state '启用', the name's first two characters '会员'; the rows that
// pass and those that do not each moved to their own list, and back.
void BM_Filter_Raw(benchmark::State& state)
{
    if (!ready(state)) return;
    static RawRows rows;
    if (rows.empty() && !readMembersRaw(rows)) return state.SkipWithError("retrieve failed");
    const QString state1 = QStringLiteral("启用"), prefix = QStringLiteral("会员");
    for (auto _ : state) {
        RawRows keep, out;
        keep.reserve(rows.size());
        for (bench::RawRow& r : rows) {
            const bool pass = !r[4].isNull() && r[4].toLongLong() > 500000 && r[7].toString() == state1
                && QStringView(r[1].toString()).left(2) == prefix;
            (pass ? keep : out).push_back(std::move(r));
        }
        benchmark::DoNotOptimize(keep.size());
        rows = std::move(keep);
        for (bench::RawRow& r : out) rows.push_back(std::move(r));
    }
}

void BM_Sort(benchmark::State& state)
{
    if (!ready(state)) return;
    rt::DataStore* ds = retrieved(state);
    if (!ds) return;
    int i = 0;
    for (auto _ : state) {
        ds->SetSort(i++ % 2 ? QStringLiteral("name A, balance D") : QStringLiteral("card_type D, points A"));
        if (ds->Sort() != 1) {
            state.SkipWithError("sort failed");
            break;
        }
        benchmark::DoNotOptimize(ds->RowCount());
    }
}

void BM_Sort_Raw(benchmark::State& state)
{
    if (!ready(state)) return;
    // The grid's two sorts: "name A, balance D" and "card_type D, points A".
    static RawRows rows;
    if (rows.empty() && !readMembersRaw(rows)) return state.SkipWithError("retrieve failed");
    struct Key {
        QString text;
        qint64 number;
    };
    int i = 0;
    for (auto _ : state) {
        const bool byName = i++ % 2;
        const size_t n = rows.size();
        std::vector<Key> keys(n);
        for (size_t r = 0; r < n; ++r)
            keys[r] = byName ? Key{rows[r][1].toString(), rows[r][4].toLongLong()}
                             : Key{rows[r][6].toString(), rows[r][5].toLongLong()};
        std::vector<size_t> idx(n);
        std::iota(idx.begin(), idx.end(), size_t(0));
        std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
            const int c = keys[a].text.compare(keys[b].text);
            if (c != 0) return byName ? c < 0 : c > 0;
            return byName ? keys[a].number > keys[b].number : keys[a].number < keys[b].number;
        });
        RawRows sorted;
        sorted.reserve(n);
        for (size_t r : idx) sorted.push_back(std::move(rows[r]));
        rows = std::move(sorted);
        benchmark::DoNotOptimize(rows.data());
    }
}

// 1,000 rows changed and written in one transaction, layer and raw in turn
// on rows of their own. The setting of the items is the window's work, not
// the update's, and is not timed. The raw side runs the statement the grid
// builds for a changed points column: found by the key and the value read.
void BM_Update1000(benchmark::State& state)
{
    if (!ready(state)) return;
    const int n = std::min(1000, bench::memberCount() / 2);
    rt::DataStore ds(QStringLiteral("d_member_bench"));
    ds.SetTransObject(layer());
    reportDbErrors(ds, state);
    ds.SetSQLSelect(QString::fromLatin1(kSelect)
                    + QStringLiteral(" WHERE card_no < '%1' ORDER BY card_no").arg(bench::cardNo(n)));
    if (ds.Retrieve() != n) return state.SkipWithError("retrieve failed");
    layer().commit();

    bench::RawDb& db = raw();
    bench::RawStatement& update =
        db.prepared("UPDATE \"member\" SET \"points\" = ? WHERE \"card_no\" = ? AND \"points\" = ?");
    std::vector<QString> keys;
    std::vector<qint64> points; // as last read or written
    {
        bench::RawStatement& read = db.prepared("SELECT points FROM member WHERE card_no = ?");
        std::vector<QVariant> row;
        for (int r = 0; r < n; ++r) {
            keys.push_back(bench::cardNo(n + r));
            if (read.bind(1, keys.back()).selectInto(row) != 0) return state.SkipWithError("raw read failed");
            points.push_back(row[0].toLongLong());
        }
    }

    bench::Interleaved pair(state);
    static qlonglong bump = 0; // a new value at every iteration of every run
    for (auto _ : state) {
        ++bump;
        for (long r = 1; r <= n; ++r) ds.SetItem(r, QStringLiteral("points"), QVariant(bump));
        const auto layerSide = [&] {
            if (ds.Update() != 1) return QStringLiteral("update failed");
            if (layer().commit() != 0) return QStringLiteral("commit failed: ") + layer().SQLErrText;
            return QString();
        };
        const auto rawSide = [&] {
            if (!db.beginImmediate()) return QStringLiteral("begin failed: ") + db.error();
            for (int r = 0; r < n; ++r) {
                if (!update.bind(1, bump).bind(2, keys[size_t(r)]).bind(3, points[size_t(r)]).run() || db.changes() != 1) {
                    const QString why = db.error();
                    db.rollback();
                    return QStringLiteral("update failed: ") + why;
                }
            }
            if (!db.commit()) return QStringLiteral("commit failed: ") + db.error();
            std::fill(points.begin(), points.end(), qint64(bump));
            return QString();
        };
        if (!pair.run(layerSide, rawSide)) break;
    }
    pair.report();
}

} // namespace

BENCHMARK(BM_Retrieve_DataStore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Retrieve_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Retrieve_QSqlQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RetrieveColumn_DataStore)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RetrieveColumn_Raw)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RetrieveColumn_QSqlQuery)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Update1000)->Unit(benchmark::kMillisecond)->UseManualTime();
