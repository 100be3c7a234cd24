// The backup of a 100 MB database while another connection commits a
// check-in, against the engine's own backup of the same file.
#include "admin/database_files.h"
#include "runtime/transaction.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <atomic>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <thread>

namespace {

struct Database {
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("clubmain.db"));
    rt::Transaction t{QStringLiteral("backup_bench")};
    Database()
    {
        QFile schema(QStringLiteral(CLUBMAIN_SCHEMA_SQL));
        schema.open(QIODevice::ReadOnly);
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(file).constData(), &db);
        sqlite3_exec(db, schema.readAll().constData(), nullptr, nullptr, nullptr);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE filler (id INTEGER PRIMARY KEY, data BLOB); BEGIN", nullptr,
                     nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO filler (data) VALUES (?)", -1, &st, nullptr);
        QByteArray block(1000, Qt::Uninitialized);
        for (int i = 0; i < 100000; ++i) {   // about 100 MB
            for (char& c : block) c = char(QRandomGenerator::global()->generate());
            sqlite3_bind_blob(st, 1, block.constData(), int(block.size()), SQLITE_STATIC);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        t.DBMS = QStringLiteral("sqlite");
        t.Database = file;
        t.connect();
    }
};

Database& database()
{
    static Database d;
    return d;
}

// A check-in committed by another desk while the copy runs.
class CheckIn {
public:
    explicit CheckIn(const QString& file)
        : thread_([this, file] {
              sqlite3* db = nullptr;
              sqlite3_open(QFile::encodeName(file).constData(), &db);
              sqlite3_busy_timeout(db, 10000);
              if (sqlite3_exec(db, "INSERT INTO operation_log (operator_name, operation) VALUES ('desk', '会员进场')",
                               nullptr, nullptr, nullptr)
                  == SQLITE_OK)
                  committed_ = true;
              sqlite3_close(db);
          })
    {
    }
    bool join()
    {
        thread_.join();
        return committed_;
    }

private:
    std::atomic<bool> committed_{false};
    std::thread thread_;
};

void backupLayer(benchmark::State& state)
{
    Database& d = database();
    if (!d.t.isConnected()) return state.SkipWithError(d.t.SQLErrText.toStdString().c_str());
    const QString target = d.dir.filePath(QStringLiteral("copy.bak"));
    for (auto _ : state) {
        CheckIn checkIn(d.file);
        const admin::FileOutcome r = admin::backupDatabase(d.t, target);
        if (!checkIn.join() || !r.ok) state.SkipWithError("backup or check-in failed");
    }
}

void backupRaw(benchmark::State& state)
{
    Database& d = database();
    const QByteArray target = QFile::encodeName(d.dir.filePath(QStringLiteral("raw.bak")));
    for (auto _ : state) {
        CheckIn checkIn(d.file);
        QFile::remove(QString::fromLocal8Bit(target));
        sqlite3* dest = nullptr;
        sqlite3_open(target.constData(), &dest);
        sqlite3_backup* b = sqlite3_backup_init(dest, "main", d.t.handle(), "main");
        const int rc = sqlite3_backup_step(b, -1);
        sqlite3_backup_finish(b);
        sqlite3_close(dest);
        if (!checkIn.join() || rc != SQLITE_DONE) state.SkipWithError("backup or check-in failed");
    }
}

} // namespace

BENCHMARK(backupLayer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(backupRaw)->Unit(benchmark::kMillisecond)->Iterations(3);
