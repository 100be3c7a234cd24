// The transaction layer against raw QSqlQuery over the same database, in one
// run: select-into of one member row by key, and a cursor over 100,000 rows.
#include "runtime/transaction.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 100000;
const char* kSelectOne =
    "SELECT card_no, name, sex, phone, balance, points, card_type, state, opened, address FROM member WHERE card_no = ?";
const char* kSelectAll = "SELECT card_no, name, sex, phone, balance, points, card_type, state, opened, address FROM member";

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
            q.exec(QStringLiteral("CREATE TABLE member (card_no TEXT PRIMARY KEY, name TEXT, sex TEXT, phone TEXT, "
                                  "balance INTEGER, points INTEGER, card_type TEXT, state TEXT, opened TEXT, address TEXT)"));
            db.transaction();
            q.prepare(QStringLiteral("INSERT INTO member VALUES (?,?,?,?,?,?,?,?,?,?)"));
            for (int i = 0; i < kRows; ++i) {
                q.addBindValue(QStringLiteral("C%1").arg(i, 8, 10, QLatin1Char('0')));
                q.addBindValue(QStringLiteral("会员%1").arg(i));
                q.addBindValue(i % 2 ? QStringLiteral("男") : QStringLiteral("女"));
                q.addBindValue(QStringLiteral("1390000%1").arg(i % 10000, 4, 10, QLatin1Char('0')));
                q.addBindValue(qlonglong(i) * 137 % 1000000);
                q.addBindValue(i % 5000);
                q.addBindValue(QStringLiteral("储值卡"));
                q.addBindValue(QStringLiteral("启用"));
                q.addBindValue(QStringLiteral("2026-01-01"));
                q.addBindValue(QStringLiteral("健身路%1号").arg(i));
                q.exec();
            }
            db.commit();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("setup"));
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
        db.open();
        QSqlQuery(db).exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        return true;
    }();
    (void)opened;
    return QSqlDatabase::database(QStringLiteral("raw"));
}

void BM_SelectInto_Layer(benchmark::State& state)
{
    rt::Transaction& t = layer();
    rt::Row row;
    int i = 0;
    for (auto _ : state) {
        t.selectInto(QString::fromLatin1(kSelectOne), {QStringLiteral("C%1").arg(i++ % kRows, 8, 10, QLatin1Char('0'))}, row);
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
        q.bindValue(0, QStringLiteral("C%1").arg(i++ % kRows, 8, 10, QLatin1Char('0')));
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

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
