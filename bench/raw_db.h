#pragma once
// The baseline of the benchmarks: the same statements stepped straight
// through the engine's C API, on a connection of its own to the same file,
// set up as the program sets up its own (WAL, synchronous=FULL, foreign
// keys, memory-mapped reads and the page cache, the same busy timeout). Values come back typed as the layer types
// them: text as QString, integers, dates and date-times parsed from the
// stored text.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace rt::dw {
class Definition;
}

namespace bench {

class RawStatement {
public:
    RawStatement(sqlite3* db, const QByteArray& sql);
    ~RawStatement();
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;
    bool ok() const { return st_ != nullptr; }

    // Parameters count from 1, as the engine's do. A null QString binds
    // NULL, as the Qt driver binds it.
    RawStatement& bind(int i, const QString& text);
    RawStatement& bind(int i, qint64 n);
    RawStatement& bind(int i, int n) { return bind(i, qint64(n)); }
    RawStatement& bind(int i, long n) { return bind(i, qint64(n)); }
    RawStatement& bind(int i, double d);
    RawStatement& bindNull(int i);
    // A retrieval argument as the grid binds it: date-times and dates as
    // their stored text, numbers as numbers, text as text.
    RawStatement& bindValue(int i, const QVariant& v);

    int step(); // SQLITE_ROW, SQLITE_DONE or the error
    // Steps a statement that returns no row to its end, then resets it.
    bool run();
    // A select-into: exactly one row read into row (by the stored types),
    // reset before it returns. 0, 100 for no row, -1 for an error or a
    // second row.
    int selectInto(std::vector<QVariant>& row);
    void reset(); // and forgets the bound values

    int columns() const;
    bool isNull(int c) const;
    QString text(int c) const; // QString::fromUtf8 of the stored text
    qint64 i64(int c) const;
    double dbl(int c) const;
    QDate date(int c) const;         // "yyyy-MM-dd…" parsed
    QDateTime dateTime(int c) const; // "yyyy-MM-dd HH:mm:ss" or a date alone
    QVariant value(int c) const;     // by the stored type, as a fetched row holds it
    sqlite3_stmt* handle() const { return st_; }

private:
    sqlite3_stmt* st_ = nullptr;
    std::vector<QByteArray> held_;
};

class RawDb {
public:
    // flags: more of the engine's open flags (SQLITE_OPEN_NOMUTEX: no lock
    // taken on every call, as the program's driver opens its connections).
    explicit RawDb(const QString& file, int flags = 0);
    // On a connection opened elsewhere (the layer's own), set up as it is
    // and left open.
    explicit RawDb(sqlite3* shared);
    ~RawDb();
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;
    bool ok() const { return ok_; }
    QString error() const;
    sqlite3* handle() const { return db_; }
    // Prepared on first use and kept, as the layer keeps its statements.
    RawStatement& prepared(const char* sql);
    qint64 changes() const;

    // For building fixtures: statements without a result, run as given, and
    // n rows inserted by sql, bindRow binding the values of row i. False
    // (why set) on the first failure.
    bool exec(const char* sql, QString* why);
    bool fill(const char* sql, int n, const std::function<void(RawStatement&, int)>& bindRow, QString* why);

    // BEGIN, BEGIN IMMEDIATE, COMMIT, ROLLBACK: prepared once.
    bool begin();
    bool beginImmediate();
    bool commit();
    bool rollback();

private:
    void prepareControl();
    sqlite3* db_ = nullptr;
    bool owned_ = true;
    bool ok_ = false;
    RawStatement* control_[4] = {}; // BEGIN, BEGIN IMMEDIATE, COMMIT, ROLLBACK
    std::unordered_map<std::string, std::unique_ptr<RawStatement>> statements_;
};

using RawRow = std::vector<QVariant>;

// The record ids a unit of db claims, as the layer claims them: the stored
// last id read and advanced inside the open write transaction. Empty on
// failure.
QStringList claimIdsRaw(RawDb& db, int count);
inline QString claimIdRaw(RawDb& db)
{
    const QStringList ids = claimIdsRaw(db, 1);
    return ids.isEmpty() ? QString() : ids.first();
}

// What a grid's retrieve does, raw: the definition's statement prepared,
// args bound in the order of its placeholders, every row read with each
// value typed by its column (text, integer, money as fen, decimal, date,
// date-time, time), the statement finalised; with Kept::Statement, prepared
// once and kept (RawDb::prepared), as the layer keeps a report's
// statements. The row count, or -1.
enum class Kept { Nothing, Statement };
long retrieveRaw(RawDb& db, const rt::dw::Definition& def, const QVariantList& args, std::vector<RawRow>& rows,
                 Kept kept = Kept::Nothing);

// The same in a read transaction ended by a commit, as the grid's window
// ends it: the rows found in *found, an error text when it found none.
QString retrieveRawRead(RawDb& db, const rt::dw::Definition& def, const QVariantList& args, long* found);

// fill run on sale_line with its indexes dropped and made again after: a
// large fixture is written in a fraction of the time.
bool fillSaleLinesUnindexed(RawDb& db, const QByteArray& fill, QString* why);

} // namespace bench
