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


// Select-into of one member row by key, both ways the windows do it: one
// transaction per lookup (the lookup, then COMMIT) and many lookups inside
// one transaction. The raw side prepares BEGIN and COMMIT once, as the
// layer does.
void selectIntoLayer(benchmark::State& state, bool commitEach)
{
    rt::Transaction& t = layer();
    const QString sql = QString::fromLatin1(kSelectOne);   // a literal in the program's code
    rt::Row row;
    int i = 0;
    for (auto _ : state) {
        if (t.selectInto(sql, {bench::cardNo(i++ % kRows)}, row) != 0)
            state.SkipWithError("select failed");
        if (commitEach) t.commit();
        benchmark::DoNotOptimize(row.values.data());
    }
    t.commit();
}

void selectIntoRaw(benchmark::State& state, bool commitEach)
{
    QSqlDatabase db = raw();
    QSqlQuery begin(db), commit(db), q(db);
    begin.prepare(QStringLiteral("BEGIN"));
    commit.prepare(QStringLiteral("COMMIT"));
    q.setForwardOnly(true);
    q.prepare(QString::fromLatin1(kSelectOne));
    std::vector<QVariant> row(10);
    int i = 0;
    bool open = false;
    for (auto _ : state) {
        if (!open) {
            begin.exec();
            open = true;
        }
        q.bindValue(0, bench::cardNo(i++ % kRows));
        q.exec();
        if (q.next())
            for (int c = 0; c < 10; ++c) row[size_t(c)] = q.value(c);
        // select-into: a second row is an error, so look for one.
        if (q.next()) state.SkipWithError("two rows");
        q.finish();
        if (commitEach) {
            commit.exec();
            open = false;
        }
        benchmark::DoNotOptimize(row.data());
    }
    if (open) commit.exec();
}

void BM_SelectInto_TransactionEach_Layer(benchmark::State& state) { selectIntoLayer(state, true); }
void BM_SelectInto_TransactionEach_Raw(benchmark::State& state) { selectIntoRaw(state, true); }
void BM_SelectInto_OneTransaction_Layer(benchmark::State& state) { selectIntoLayer(state, false); }
void BM_SelectInto_OneTransaction_Raw(benchmark::State& state) { selectIntoRaw(state, false); }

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

BENCHMARK(BM_SelectInto_TransactionEach_Layer);
BENCHMARK(BM_SelectInto_TransactionEach_Raw);
BENCHMARK(BM_SelectInto_OneTransaction_Layer);
BENCHMARK(BM_SelectInto_OneTransaction_Raw);
BENCHMARK(BM_Cursor_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cursor_Raw)->Unit(benchmark::kMillisecond);
