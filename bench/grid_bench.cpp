// The grid engine against raw QSqlQuery in one run: retrieve of 100,000
// member rows, filter and sort of them by expression, update of 1,000 rows.
#include "runtime/dw/datastore.h"
#include "runtime/dw/def.h"
#include "runtime/transaction.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 100000;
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

struct Fixture {
    QTemporaryDir dir;
    QString file;
    Fixture()
    {
        file = dir.filePath(QStringLiteral("bench.db"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
            db.setDatabaseName(file);
            db.open();
            QSqlQuery q(db);
            q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            q.exec(QStringLiteral("CREATE TABLE member (card_no TEXT PRIMARY KEY, name TEXT, sex TEXT, phone TEXT, "
                                  "balance INTEGER, points INTEGER, card_type TEXT, state TEXT, opened TEXT, address TEXT)"));
            db.transaction();
            q.prepare(QStringLiteral("INSERT INTO member VALUES (?,?,?,?,?,?,?,?,?,?)"));
            for (int i = 0; i < kRows; ++i) {
                q.addBindValue(QStringLiteral("C%1").arg(i, 8, 10, QLatin1Char('0')));
                q.addBindValue(QStringLiteral("会员%1").arg((i * 7919) % kRows));
                q.addBindValue(i % 2 ? QStringLiteral("男") : QStringLiteral("女"));
                q.addBindValue(QStringLiteral("1390000%1").arg(i % 10000, 4, 10, QLatin1Char('0')));
                q.addBindValue(qlonglong(i) * 137 % 1000000);
                q.addBindValue(i % 5000);
                q.addBindValue(i % 3 ? QStringLiteral("储值卡") : QStringLiteral("计次卡"));
                q.addBindValue(i % 10 ? QStringLiteral("启用") : QStringLiteral("挂失"));
                q.addBindValue(QStringLiteral("2026-%1-01").arg(i % 12 + 1, 2, 10, QLatin1Char('0')));
                q.addBindValue(QStringLiteral("健身路%1号").arg(i));
                q.exec();
            }
            db.commit();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("setup"));
        rt::dw::registerDefinition(QStringLiteral("d_member_bench"), kDef);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

rt::Transaction& layer()
{
    static rt::Transaction* t = [] {
        auto* t = new rt::Transaction(QStringLiteral("bench"));
        t->DBMS = QStringLiteral("sqlite");
        t->Database = fixture().file;
        t->connect();
        return t;
    }();
    return *t;
}

QSqlDatabase raw()
{
    static bool opened = [] {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(fixture().file);
        return db.open();
    }();
    (void)opened;
    return QSqlDatabase::database(QStringLiteral("raw"));
}

rt::DataStore& retrieved()
{
    static rt::DataStore* ds = [] {
        fixture();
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
    fixture();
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
    fixture();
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
        for (int r = 0; r < 1000; ++r) keys.push_back(QStringLiteral("C%1").arg(r, 8, 10, QLatin1Char('0')));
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

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
