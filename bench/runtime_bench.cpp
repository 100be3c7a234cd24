// The transaction layer against raw QSqlQuery over the same database, in one
// run: select-into of one member row by key, and a cursor over 100,000 rows.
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
const char* kSelectOne =
    "SELECT card_no, name, sex, phone, balance, points, card_type, state, opened, address FROM member WHERE card_no = ?";
const char* kSelectAll = "SELECT card_no, name, sex, phone, balance, points, card_type, state, opened, address FROM member";


void BM_SelectInto_Layer(benchmark::State& state)
{
    rt::Transaction& t = layer();
    rt::Row row;
    int i = 0;
    for (auto _ : state) {
        t.selectInto(QString::fromLatin1(kSelectOne), {bench::cardNo(i++ % kRows)}, row);
        benchmark::DoNotOptimize(row.values.data());
    }
    t.commit();
}

void BM_SelectInto_Raw(benchmark::State& state)
{
    QSqlDatabase db = raw();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QString::fromLatin1(kSelectOne));
    std::vector<QVariant> row(10);
    int i = 0;
    for (auto _ : state) {
        q.bindValue(0, bench::cardNo(i++ % kRows));
        q.exec();
        if (q.next())
            for (int c = 0; c < 10; ++c) row[size_t(c)] = q.value(c);
        q.finish();
        benchmark::DoNotOptimize(row.data());
    }
}

void BM_Cursor_Layer(benchmark::State& state)
{
    rt::Transaction& t = layer();
    for (auto _ : state) {
        rt::Cursor c = t.declare(QString::fromLatin1(kSelectAll));
        c.open();
        rt::Row row;
        long n = 0;
        while (c.fetch(row) == 0) ++n;
        c.close();
        benchmark::DoNotOptimize(n);
    }
    t.commit();
}

void BM_Cursor_Raw(benchmark::State& state)
{
    QSqlDatabase db = raw();
    for (auto _ : state) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QString::fromLatin1(kSelectAll));
        q.exec();
        std::vector<QVariant> row(10);
        long n = 0;
        while (q.next()) {
            for (int c = 0; c < 10; ++c) row[size_t(c)] = q.value(c);
            ++n;
        }
        benchmark::DoNotOptimize(n);
    }
}

} // namespace

BENCHMARK(BM_SelectInto_Layer);
BENCHMARK(BM_SelectInto_Raw);
BENCHMARK(BM_Cursor_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cursor_Raw)->Unit(benchmark::kMillisecond);
