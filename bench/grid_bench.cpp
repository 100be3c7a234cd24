// The grid engine against the same statements stepped raw, in one run, on
// the member list's own definition (d_member_card_list) over every member
// card: retrieve, filter, the quick search, Find of the last row, sort and
// the rows' memory; layer and raw interleaved, each raw side doing the work
// the grid does (typed values, the same comparisons on the same rows, keys
// computed once per sort). The fetch of each column type alone and an
// update of 1,000 rows run on a table of member-like rows of their own, as
// the list updates nothing but its key. The columns' widening: the first
// paint of a retrieve with it and without, rows inserted one at a time with
// the event loop turning against a batch, and InsertRow's cost per row by
// the rows the grid holds.
#include "cards/cards.h"
#include "grid/kit/definitions.h"
#include "grid/kit/forms.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/datawindow_p.h"
#include "runtime/dw/def.h"
#include "runtime/dw/expr.h"
#include "member_db.h"
#include "raw_db.h"
#include "runtime/object.h"
#include "support.h"
#include "runtime/core/transaction.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <numeric>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace {

using bench::layer;
using bench::raw;
using RawRows = std::vector<bench::RawRow>;
using RawRowsQt = std::vector<std::vector<QVariant>>;
const char* kSelect = "SELECT card_no, name, sex, phone, balance, points, card_type, state, opened, address, "
                      "visited, rate FROM member";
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

// ---- the member list ---------------------------------------------------------

const QString kList = QStringLiteral("d_member_card_list");
// Its columns as the raw rows hold them.
enum ListColumn { kName = 1, kType = 3, kState = 4, kBalance = 5, kPoints = 6 };

bool listReady(benchmark::State& state)
{
    static const bool registered = [] {
        cards::registerCards(rt::classes());
        return kit::registerDefinitions().contains(kList);
    }();
    if (!registered) {
        state.SkipWithError("no d_member_card_list");
        return false;
    }
    return bench::memberCardsReady(state);
}

const rt::dw::Definition& listDefinition() { return *rt::dw::findDefinition(kList); }

// Every member card in a grid of the member list, as the window reads it.
std::unique_ptr<rt::DataStore> listGrid(benchmark::State& state)
{
    auto ds = std::make_unique<rt::DataStore>(kList);
    ds->SetTransObject(layer());
    reportDbErrors(*ds, state);
    if (kit::retrieveGrid(ds.get()) != bench::memberCount()) return nullptr;
    return ds;
}

// The same rows read raw in a read transaction ended by a commit, as the
// grid's retrieve reads them.
bool readListRaw(RawRows& rows)
{
    bench::RawDb& db = raw();
    const bool read = db.begin() && bench::retrieveRaw(db, listDefinition(), {}, rows) == bench::memberCount();
    db.commit();
    return read;
}

// A text value as the raw rows hold it, read in place (no copy); empty for
// a null.
const QString& textOf(const QVariant& v)
{
    static const QString none;
    return v.metaType().id() == QMetaType::QString ? *static_cast<const QString*>(v.constData()) : none;
}

// The retrieved list the filter, search, find and sort benchmarks share,
// layer and raw.
struct Lists {
    std::unique_ptr<rt::DataStore> grid;
    RawRows rows;
};
Lists* lists(benchmark::State& state)
{
    if (!listReady(state)) return nullptr;
    static Lists l;
    if (!l.grid) l.grid = listGrid(state);
    if (l.rows.empty() && !readListRaw(l.rows)) l.rows.clear();
    if (l.grid && !l.rows.empty()) return &l;
    state.SkipWithError("retrieve failed");
    return nullptr;
}

void BM_Retrieve(benchmark::State& state)
{
    if (!listReady(state)) return;
    rt::DataStore ds(kList);
    ds.SetTransObject(layer());
    reportDbErrors(ds, state);
    RawRows rows;
    bench::Interleaved pair(state);
    for (auto _ : state) {
        const auto layerSide = [&] {
            return kit::retrieveGrid(&ds) == bench::memberCount() ? QString() : QStringLiteral("retrieve failed");
        };
        const auto rawSide = [&] {
            return readListRaw(rows) ? QString() : QStringLiteral("retrieve failed: ") + raw().error();
        };
        if (!pair.run(layerSide, rawSide)) break;
    }
    pair.report();
}

// The same statement read through QSqlQuery on the layer's connection,
// every value copied as the driver gives it: what the grid's retrieve took
// before it stepped the engine itself.
void BM_Retrieve_QSqlQuery(benchmark::State& state)
{
    if (!listReady(state)) return;
    const rt::dw::Definition& def = listDefinition();
    const int columns = int(def.columns.size());
    RawRowsQt rows;
    for (auto _ : state) {
        QSqlQuery q(layer().database());
        q.setForwardOnly(true);
        if (!q.exec(def.sql)) {
            state.SkipWithError("query failed");
            break;
        }
        rows.clear();
        while (q.next()) {
            std::vector<QVariant> r(static_cast<size_t>(columns));
            for (int c = 0; c < columns; ++c) r[size_t(c)] = q.value(c);
            rows.push_back(std::move(r));
        }
        if (long(rows.size()) != bench::memberCount()) {
            state.SkipWithError("query read too few rows");
            break;
        }
        benchmark::DoNotOptimize(rows.data());
    }
    layer().commit();
}

// The resident memory a retrieved member list takes per row, the grid's
// against the same typed values held raw (a vector of QVariant rows).
void BM_MemberListMemory(benchmark::State& state)
{
    if (!listReady(state)) return;
    // A retrieve of each first, so that what a first read sets up once is
    // not counted as the rows'.
    RawRows warm;
    if (!listGrid(state) || !readListRaw(warm)) return state.SkipWithError("retrieve failed");
    warm = RawRows();
    std::vector<double> layerBytes, rawBytes;
    for (auto _ : state) {
        layerBytes.push_back(double(bench::residentGrowth([&] { return listGrid(state); })));
        rawBytes.push_back(double(bench::residentGrowth([] {
            auto rows = std::make_unique<RawRows>();
            readListRaw(*rows);
            return rows;
        })));
    }
    const double rows = bench::memberCount(), layerRow = bench::median(layerBytes) / rows,
                 rawRow = bench::median(rawBytes) / rows;
    state.counters["layer_bytes_per_row"] = layerRow;
    state.counters["raw_bytes_per_row"] = rawRow;
    if (rawRow > 0) state.counters["ratio"] = layerRow / rawRow;
}

// The raw side of a filter: the rows that pass and those that do not each
// moved to their own list, and back, as the grid moves them between its
// buffers.
template <class Pass> size_t filterRaw(RawRows& rows, Pass&& pass)
{
    RawRows keep, out;
    keep.reserve(rows.size());
    for (bench::RawRow& r : rows) (pass(r) ? keep : out).push_back(std::move(r));
    const size_t kept = keep.size();
    rows = std::move(keep);
    for (bench::RawRow& r : out) rows.push_back(std::move(r));
    return kept;
}

// A filter and its reset on the list, layer and raw in turn; the raw side
// keeps as many rows as the grid, after what it takes over all of them
// first (rawFirst), if anything.
template <class Pass>
void filterPair(benchmark::State& state, const std::function<int(rt::DataStore&)>& filter,
                const std::function<int(rt::DataStore&)>& reset, Pass&& pass,
                const std::function<void(const RawRows&)>& rawFirst = {})
{
    Lists* l = lists(state);
    if (!l) return;
    long shown = 0;
    bench::Interleaved pair(state);
    for (auto _ : state) {
        const auto layerSide = [&] {
            if (filter(*l->grid) != 1) return QStringLiteral("filter failed");
            shown = l->grid->RowCount();
            return reset(*l->grid) == 1 ? QString() : QStringLiteral("filter failed");
        };
        const auto rawSide = [&] {
            if (rawFirst) rawFirst(l->rows);
            return long(filterRaw(l->rows, pass)) == shown ? QString() : QStringLiteral("rows differ");
        };
        if (!pair.run(layerSide, rawSide)) break;
    }
    pair.report();
}

int setFilter(rt::DataStore& ds, const QString& expr)
{
    ds.SetFilter(expr);
    return ds.Filter();
}

// Balance over 5000 yuan, in use, the name's first two characters "会员".
void BM_Filter(benchmark::State& state)
{
    const QString inUse = QStringLiteral("启用"), prefix = QStringLiteral("会员");
    filterPair(
        state,
        [](rt::DataStore& ds) {
            return setFilter(ds, QStringLiteral("卡余额 > 5000 and 卡状态 = '启用' and left(会员姓名, 2) = '会员'"));
        },
        [](rt::DataStore& ds) { return setFilter(ds, QString()); },
        [&](const bench::RawRow& r) {
            return !r[kBalance].isNull() && r[kBalance].toLongLong() > 500000 && textOf(r[kState]) == inUse
                && QStringView(textOf(r[kName])).left(2) == prefix;
        });
}

// Balance over the list's average, in use, and the reset: the average over
// every row is taken once a filter, not once a row, so the filter stays one
// pass over the rows. The raw side takes the average, then the pass.
void BM_FilterAboveAverage(benchmark::State& state)
{
    const QString inUse = QStringLiteral("启用");
    double average = 0;
    filterPair(
        state,
        [](rt::DataStore& ds) { return setFilter(ds, QStringLiteral("卡余额 > avg(卡余额 for all) and 卡状态 = '启用'")); },
        [](rt::DataStore& ds) { return setFilter(ds, QString()); },
        [&](const bench::RawRow& r) {
            return !r[kBalance].isNull() && double(r[kBalance].toLongLong()) > average && textOf(r[kState]) == inUse;
        },
        [&](const RawRows& rows) {
            double sum = 0;
            long counted = 0;
            for (const bench::RawRow& r : rows)
                if (!r[kBalance].isNull()) sum += double(r[kBalance].toLongLong()), ++counted;
            average = counted ? sum / double(counted) : 0;
        });
}

// The list's quick search for "999" in the member's name, as the window
// runs it (pos(string(会员姓名), '999') > 0), and its reset.
void BM_QuickSearch(benchmark::State& state)
{
    const QString typed = QStringLiteral("999");
    filterPair(
        state, [&](rt::DataStore& ds) { return kit::filterGrid(&ds, QStringLiteral("会员姓名"), typed); },
        [](rt::DataStore& ds) { return kit::filterGrid(&ds, QStringLiteral("会员姓名"), QString()); },
        [&](const bench::RawRow& r) { return textOf(r[kName]).contains(typed); });
}

// Find of the last row by its member's name against a scan of the raw rows
// comparing the same name.
void BM_Find(benchmark::State& state)
{
    Lists* l = lists(state);
    if (!l) return;
    rt::DataStore& ds = *l->grid;
    const long last = ds.RowCount();
    const QString name = ds.GetItemString(last, QStringLiteral("会员姓名")), rawName = l->rows.back()[kName].toString();
    const QString expr = QStringLiteral("会员姓名 = %1").arg(rt::dw::quoteLiteral(name));
    bench::Interleaved pair(state);
    for (auto _ : state) {
        const auto layerSide = [&] { return ds.Find(expr, 1, last) == last ? QString() : QStringLiteral("not found"); };
        const auto rawSide = [&] {
            const auto at = std::find_if(l->rows.begin(), l->rows.end(),
                                         [&](const bench::RawRow& r) { return textOf(r[kName]) == rawName; });
            return at + 1 == l->rows.end() ? QString() : QStringLiteral("not found");
        };
        if (!pair.run(layerSide, rawSide)) break;
    }
    pair.report();
}

// The list sorted by "会员姓名 A, 卡余额 D" and "卡类型 D, 卡积分 A" in turn.
void BM_Sort(benchmark::State& state)
{
    Lists* l = lists(state);
    if (!l) return;
    struct Key {
        QString text;
        qint64 number;
    };
    bench::Interleaved pair(state);
    int i = 0;
    for (auto _ : state) {
        const bool byName = i++ % 2;
        const auto layerSide = [&] {
            l->grid->SetSort(byName ? QStringLiteral("会员姓名 A, 卡余额 D") : QStringLiteral("卡类型 D, 卡积分 A"));
            return l->grid->Sort() == 1 ? QString() : QStringLiteral("sort failed");
        };
        const auto rawSide = [&] {
            RawRows& rows = l->rows;
            const size_t n = rows.size();
            std::vector<Key> keys(n);
            for (size_t r = 0; r < n; ++r)
                keys[r] = byName ? Key{rows[r][kName].toString(), rows[r][kBalance].toLongLong()}
                                 : Key{rows[r][kType].toString(), rows[r][kPoints].toLongLong()};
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
            return QString();
        };
        if (!pair.run(layerSide, rawSide)) break;
    }
    pair.report();
}

// ---- one column of each type, and an update, on the member-like rows ----------

// Retrieves every member into ds once an iteration, in the layer's transaction.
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

// The grid's retrieve in turn with its statement prepared at each retrieve,
// as the grid prepares it, in one transaction as the grid's retrieves run
// until the commit.
void BM_RetrieveColumn(benchmark::State& state)
{
    if (!ready(state)) return;
    ensureTypedDefinitions();
    const int i = int(state.range(0));
    state.SetLabel(kTypedColumns[i][1]);
    rt::DataStore ds(typedObject(i));
    ds.SetTransObject(layer());
    reportDbErrors(ds, state);
    const auto def = rt::dw::findDefinition(typedObject(i));
    bench::RawDb& db = raw();
    if (!db.begin()) return state.SkipWithError(("begin failed: " + db.error()).toStdString().c_str());
    RawRows rows;
    bench::Interleaved pair(state);
    for (auto _ : state) {
        const auto layerSide = [&] {
            return ds.Retrieve() == bench::memberCount() ? QString() : QStringLiteral("retrieve failed");
        };
        const auto rawSide = [&] {
            const long n = bench::retrieveRaw(db, *def, {}, rows);
            benchmark::DoNotOptimize(rows.data());
            return n == bench::memberCount() ? QString() : "retrieve failed raw: " + db.error();
        };
        if (!pair.run(layerSide, rawSide)) break;
    }
    pair.report();
    layer().commit();
    db.commit();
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

// ---- the grid's column widening and its inserted rows --------------------------

// A shown member list of its first rows, retrieved as the window retrieves
// it.
struct ShownList {
    rt::DataWindow grid;
    explicit ShownList(benchmark::State& state, const QString& select)
    {
        grid.resize(1000, 700);
        grid.SetDataObject(kList);
        grid.SetTransObject(layer());
        reportDbErrors(grid, state);
        grid.SetSQLSelect(select);
    }
};

// The first paint of a retrieve of 10,000 rows of the member list, shown,
// with the columns widened to their values and without: the widening
// measures the rows once a retrieve, and no more than the first ones.
void BM_FirstPaintWidened(benchmark::State& state)
{
    if (!listReady(state)) return;
    const long rows = std::min(10000L, long(bench::memberCount()));
    ShownList l(state, listDefinition().sql + QStringLiteral(" LIMIT %1").arg(rows));
    l.grid.show();
    QApplication::processEvents();
    const auto firstPaint = [&](bool widen) {
        rt::ColumnFitting::enabled = widen;
        const long read = kit::retrieveGrid(&l.grid);
        // The widening queued by the retrieve, then the paint it asks for.
        QApplication::processEvents();
        QApplication::processEvents();
        return read == rows ? QString() : QStringLiteral("retrieve failed");
    };
    bench::Interleaved pair(state, "widened_ms", "plain_ms");
    for (auto _ : state)
        if (!pair.run([&] { return firstPaint(true); }, [&] { return firstPaint(false); })) break;
    rt::ColumnFitting::enabled = true;
    pair.report();
}

// The member list's columns over generated rows: no fixture to build.
QString generatedRows(long rows)
{
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                          "SELECT printf('%08d', i), '会员' || i, '1990-01-01', '储值卡', '启用', i * 100, i, "
                          "0, 0, 0, '2026-01-01', NULL, NULL FROM n")
        .arg(rows);
}

// Appends 1,000 rows to the grid and names them, one at a time
// with the event loop turning after each or in one batch, each way on its
// own clock; the rows beyond `base` are discarded after each pair. Beside
// them, the batch with one system call between rows (syscall_ms): the
// least a turn of the event loop, which polls, costs the rows after it on
// this machine.
void insertTurningAgainstBatched(benchmark::State& state, rt::DataWindow& dw, long base)
{
    const int n = 1000;
    enum class Between { Nothing, Turn, SystemCall };
    const auto insert = [&](Between between) {
        const long before = dw.RowCount();
        for (int r = 0; r < n; ++r) {
            const long row = dw.InsertRow(0);
            dw.SetItem(row, QStringLiteral("会员姓名"), QStringLiteral("新会员%1").arg(r));
            if (between == Between::Turn) QApplication::processEvents();
            if (between == Between::SystemCall) ::syscall(SYS_getppid);
        }
        QApplication::processEvents();
        return dw.RowCount() == before + n ? QString() : QStringLiteral("rows not inserted");
    };
    const auto discard = [&] {
        dw.RowsDiscard(base + 1, dw.RowCount(), rt::Buffer::Primary);
        QApplication::processEvents();
    };
    bench::Interleaved pair(state, "turning_ms", "batched_ms");
    std::vector<double> syscalled;
    for (auto _ : state) {
        if (!pair.run([&] { return insert(Between::Turn); }, [&] { return insert(Between::Nothing); })) break;
        discard();
        const auto start = std::chrono::steady_clock::now();
        insert(Between::SystemCall);
        syscalled.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        discard();
    }
    pair.report();
    if (!syscalled.empty()) state.counters["syscall_ms"] = bench::median(syscalled) * 1e3;
}

// 1,000 rows inserted into the retrieved member list and given a name, one
// at a time with the event loop turning after each (the widening measuring
// each row as it comes), against the same in one batch. The grid is not on
// screen: what a turn costs is the grid's, not the painting's.
void BM_InsertRowsTurning(benchmark::State& state)
{
    if (!listReady(state)) return;
    ShownList l(state, listDefinition().sql);
    rt::DataWindow& dw = l.grid;
    if (kit::retrieveGrid(&dw) != bench::memberCount()) return state.SkipWithError("retrieve failed");
    QApplication::processEvents();
    insertTurningAgainstBatched(state, dw, dw.RowCount());
}

// The same on a shown grid of range(0) rows, the size of a desk window, as
// the operator sees it: a row inserted or set repaints and measures itself,
// whatever the length of the list.
void BM_InsertRowsTurningShown(benchmark::State& state)
{
    if (!listReady(state)) return;
    const long rows = bench::scaled(int(state.range(0)));
    state.SetLabel(std::to_string(rows) + " rows");
    ShownList l(state, generatedRows(rows));
    rt::DataWindow& dw = l.grid;
    l.grid.show();
    QApplication::processEvents();
    if (kit::retrieveGrid(&dw) != rows) return state.SkipWithError("retrieve failed");
    QApplication::processEvents();
    QApplication::processEvents();
    insertTurningAgainstBatched(state, dw, rows);
}

// InsertRow and SetItem of 1,000 rows in one batch into a grid that holds
// range(0) rows already: the time per row, which is not to grow with them.
void BM_InsertRowBatched(benchmark::State& state)
{
    if (!listReady(state)) return;
    const long rows = bench::scaled(int(state.range(0)));
    state.SetLabel(std::to_string(rows) + " rows");
    ShownList l(state, generatedRows(rows));
    rt::DataWindow& dw = l.grid;
    if (kit::retrieveGrid(&dw) != rows) return state.SkipWithError("retrieve failed");
    QApplication::processEvents();
    const int n = 1000;
    const auto insert = [&] {
        for (int r = 0; r < n; ++r) {
            const long row = dw.InsertRow(0);
            dw.SetItem(row, QStringLiteral("会员姓名"), QStringLiteral("新会员%1").arg(r));
        }
    };
    // Once untimed: the rows' buffer grows once, not in the first timed run.
    insert();
    dw.RowsDiscard(rows + 1, dw.RowCount(), rt::Buffer::Primary);
    QApplication::processEvents();
    std::vector<double> perRow;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        insert();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        perRow.push_back(seconds * 1e3 / n);
        dw.RowsDiscard(rows + 1, dw.RowCount(), rt::Buffer::Primary);
        QApplication::processEvents();
    }
    state.counters["per_row_ms"] = bench::median(perRow);
}

// A shown grid of range(0) rows drawn at its top, scrolled to its last row
// and drawn, scrolled to its middle and drawn, against the same on a grid
// of one screen of rows: the view draws and measures the rows on screen
// only, so the length of the list is not to count.
void BM_ScrollLongList(benchmark::State& state)
{
    if (!listReady(state)) return;
    const long rows = bench::scaled(int(state.range(0))), screen = 40;
    state.SetLabel(std::to_string(rows) + " rows");
    ShownList longList(state, generatedRows(rows)), shortList(state, generatedRows(screen));
    for (auto [l, n] : {std::pair{&longList, rows}, std::pair{&shortList, screen}}) {
        l->grid.show();
        QApplication::processEvents();
        if (kit::retrieveGrid(&l->grid) != n) return state.SkipWithError("retrieve failed");
        QApplication::processEvents();
        QApplication::processEvents();
    }
    const auto scroll = [](rt::DataWindow& dw) {
        const long last = dw.RowCount();
        dw.ScrollToRow(1);
        dw.grab();
        dw.ScrollToRow(last);
        dw.grab();
        dw.ScrollToRow(last / 2);
        dw.grab();
        return dw.Describe(QStringLiteral("DataWindow.LastRowOnPage")).toLong() >= last / 2 ? QString()
                                                                                            : QStringLiteral("not scrolled");
    };
    bench::Interleaved pair(state, "long_ms", "screen_ms");
    for (auto _ : state)
        if (!pair.run([&] { return scroll(longList.grid); }, [&] { return scroll(shortList.grid); })) break;
    pair.report();
}

} // namespace

BENCHMARK(BM_Retrieve)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(bench::againstRaw);
BENCHMARK(BM_Retrieve_QSqlQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemberListMemory)->Unit(benchmark::kMillisecond)->Apply(bench::againstRaw);
BENCHMARK(BM_Filter)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(bench::againstRaw);
BENCHMARK(BM_FilterAboveAverage)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(bench::againstRaw);
BENCHMARK(BM_QuickSearch)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(bench::againstRaw);
BENCHMARK(BM_Find)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(bench::againstRaw);
BENCHMARK(BM_Sort)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(bench::againstRaw);
BENCHMARK(BM_RetrieveColumn)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(bench::againstRaw);
BENCHMARK(BM_RetrieveColumn_QSqlQuery)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Update1000)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(bench::againstRaw);
BENCHMARK(BM_FirstPaintWidened)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(bench::againstRaw);
BENCHMARK(BM_InsertRowsTurning)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(bench::againstRaw);
BENCHMARK(BM_InsertRowsTurningShown)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Apply(bench::againstRaw);
BENCHMARK(BM_InsertRowBatched)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ScrollLongList)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(bench::againstRaw);
