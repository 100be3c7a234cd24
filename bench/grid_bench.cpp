// The grid engine against raw QSqlQuery in one run: retrieve of 100,000
// member rows (text, integer, money, date, date-time and decimal columns),
// filter and sort of them, update of 1,000 rows. Each raw side does the
// work the grid does: typed values, keys computed once per sort.
#include "runtime/dw/datastore.h"
#include "runtime/dw/def.h"
#include "member_db.h"
#include "runtime/transaction.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <numeric>

namespace {

constexpr int kRows = bench::kMembers;
using bench::layer;
using bench::raw;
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

// The stored ISO text read by hand, the cheapest typed value there is.
int number(QStringView s, qsizetype at, qsizetype n)
{
    int v = 0;
    for (qsizetype i = at; i < at + n; ++i) v = v * 10 + (s[i].unicode() - u'0');
    return v;
}
QDate rawDate(QStringView s) { return QDate(number(s, 0, 4), number(s, 5, 2), number(s, 8, 2)); }
QDateTime rawDateTime(QStringView s)
{
    return QDateTime(rawDate(s), QTime(number(s, 11, 2), number(s, 14, 2), number(s, 17, 2)));
}

using RawRows = std::vector<std::vector<QVariant>>;

RawRows rawRetrieve()
{
    // The same work as the grid: typed copies of every value.
    RawRows rows;
    QSqlQuery q(raw());
    q.setForwardOnly(true);
    q.exec(QString::fromLatin1(kSelect));
    while (q.next()) {
        std::vector<QVariant> r(kColumns);
        for (int c = 0; c < kColumns; ++c) r[size_t(c)] = q.value(c);
        r[8] = rawDate(r[8].toString());
        r[10] = rawDateTime(r[10].toString());
        rows.push_back(std::move(r));
    }
    return rows;
}

void BM_Retrieve_Raw(benchmark::State& state)
{
    for (auto _ : state) {
        RawRows rows = rawRetrieve();
        if (rows.size() != size_t(kRows)) state.SkipWithError("retrieve failed");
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

void BM_Sort_Raw(benchmark::State& state)
{
    // The grid's two sorts: "name A, balance D" and "card_type D, points A".
    static RawRows rows = rawRetrieve();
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
BENCHMARK(BM_Sort_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Update1000_DataStore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Update1000_Raw)->Unit(benchmark::kMillisecond);
