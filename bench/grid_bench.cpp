// The grid engine against raw QSqlQuery in one run: retrieve of 100,000
// member rows, filter and sort of them by expression, update of 1,000 rows.
#include "runtime/dw/datastore.h"
#include "runtime/dw/def.h"
#include "member_db.h"
#include "runtime/transaction.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = bench::kMembers;
using bench::layer;
using bench::raw;
const char* kSelect =
    "SELECT card_no, name, sex, phone, balance, points, card_type, state, opened, address FROM member";

const char* kDef = R"json({
  "name": "d_member_bench",
  "table": {
    "select": "SELECT card_no, name, sex, phone, balance, points, card_type, state, opened, address FROM member",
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
      {"name": "address", "type": "char(60)", "update": true}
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

rt::DataStore& retrieved()
{
    static rt::DataStore* ds = [] {
        ensureDefinition();
        auto* d = new rt::DataStore(QStringLiteral("d_member_bench"));
        d->SetTransObject(layer());
        d->Retrieve();
        layer().commit();
        return d;
    }();
    return *ds;
}

void BM_Retrieve_DataStore(benchmark::State& state)
{
    ensureDefinition();
    rt::DataStore ds(QStringLiteral("d_member_bench"));
    ds.SetTransObject(layer());
    for (auto _ : state)
        if (ds.Retrieve() != kRows) state.SkipWithError("retrieve failed");
    layer().commit();
}

void BM_Retrieve_Raw(benchmark::State& state)
{
    QSqlDatabase db = raw();
    for (auto _ : state) {
        // The same work as the grid: typed copies of every value.
        std::vector<std::vector<QVariant>> rows;
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.exec(QString::fromLatin1(kSelect));
        while (q.next()) {
            std::vector<QVariant> r(10);
            for (int c = 0; c < 10; ++c) r[size_t(c)] = q.value(c);
            r[8] = QDate::fromString(r[8].toString(), QStringLiteral("yyyy-MM-dd"));
            rows.push_back(std::move(r));
        }
        benchmark::DoNotOptimize(rows.data());
    }
}

void BM_Filter(benchmark::State& state)
{
    rt::DataStore& ds = retrieved();
    for (auto _ : state) {
        ds.SetFilter(QStringLiteral("balance > 5000 and state = '启用' and left(name, 2) = '会员'"));
        ds.Filter();
        benchmark::DoNotOptimize(ds.RowCount());
        ds.SetFilter(QString());
        ds.Filter();
    }
}

void BM_Sort(benchmark::State& state)
{
    rt::DataStore& ds = retrieved();
    int i = 0;
    for (auto _ : state) {
        ds.SetSort(i++ % 2 ? QStringLiteral("name A, balance D") : QStringLiteral("card_type D, points A"));
        ds.Sort();
        benchmark::DoNotOptimize(ds.RowCount());
    }
}

void BM_Update1000_DataStore(benchmark::State& state)
{
    ensureDefinition();
    // 1,000 rows changed and written in one transaction; the setting of the
    // items is the window's work, not the update's.
    rt::DataStore ds(QStringLiteral("d_member_bench"));
    ds.SetTransObject(layer());
    ds.SetSQLSelect(QString::fromLatin1(kSelect) + QStringLiteral(" WHERE card_no < 'C00001000'"));
    if (ds.Retrieve() != 1000) state.SkipWithError("retrieve failed");
    layer().commit();
    qlonglong bump = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++bump;
        for (long r = 1; r <= 1000; ++r) ds.SetItem(r, QStringLiteral("points"), QVariant(bump));
        state.ResumeTiming();
        if (ds.Update() != 1) {
            state.SkipWithError("update failed");
            break;
        }
        layer().commit();
    }
}

void BM_Update1000_Raw(benchmark::State& state)
{
    QSqlDatabase db = raw();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE member SET points = ? WHERE card_no = ?"));
    qlonglong bump = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++bump;
        std::vector<QString> keys;
        for (int r = 0; r < 1000; ++r) keys.push_back(bench::cardNo(r));
        state.ResumeTiming();
        db.transaction();
        for (int r = 0; r < 1000; ++r) {
            q.bindValue(0, bump);
            q.bindValue(1, keys[size_t(r)]);
            q.exec();
        }
        db.commit();
    }
}

} // namespace

BENCHMARK(BM_Retrieve_DataStore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Retrieve_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Update1000_DataStore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Update1000_Raw)->Unit(benchmark::kMillisecond);
