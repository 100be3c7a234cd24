#include "admin/index_check.h"

#include "runtime/core/transaction.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <sqlite3.h>
#include <thread>
#include <vector>

namespace admin {

namespace {

struct Index {
    QString name;
    QString where; // a partial index's condition; empty for every row
    bool unique = false;
    quint64 sum = 0; // of the entries' hashes the rows call for
    qint64 count = 0;
};

// The last step of splitmix64: every bit of the entry's hash depends on
// every bit of its values, so a sum of entries stands for their set.
quint64 mixed(quint64 h)
{
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebULL;
    return h ^ (h >> 31);
}

// Eight bytes at a time: the hash is taken of every entry of every index.
quint64 bytesInto(quint64 h, const void* data, size_t n)
{
    const auto* p = static_cast<const unsigned char*>(data);
    for (; n >= 8; p += 8, n -= 8) {
        quint64 w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0x9e3779b97f4a7c15ULL;
        h ^= h >> 32;
    }
    quint64 w = n;
    std::memcpy(&w, p, n);
    h = (h ^ (w << 8) ^ n) * 0x9e3779b97f4a7c15ULL;
    return h ^ (h >> 29);
}

// One value into the hash of its entry, its type with it.
quint64 valueInto(quint64 h, sqlite3_value* v)
{
    const int type = sqlite3_value_type(v);
    h = (h ^ quint64(type)) * 0x100000001b3ULL;
    switch (type) {
    case SQLITE_INTEGER: {
        const sqlite3_int64 i = sqlite3_value_int64(v);
        return bytesInto(h, &i, sizeof i);
    }
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        return bytesInto(h, &d, sizeof d);
    }
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const void* p = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(v)) : sqlite3_value_blob(v);
        return bytesInto(h, p, size_t(sqlite3_value_bytes(v)));
    }
    default: return h;
    }
}

// A value of the entry before, kept for the comparison with the next.
struct Held {
    int type = SQLITE_NULL;
    sqlite3_int64 i = 0;
    double d = 0;
    QByteArray bytes;
    void take(sqlite3_value* v)
    {
        type = sqlite3_value_type(v);
        if (type == SQLITE_INTEGER) i = sqlite3_value_int64(v);
        if (type == SQLITE_FLOAT) d = sqlite3_value_double(v);
        if (type == SQLITE_TEXT || type == SQLITE_BLOB)
            bytes = QByteArray(type == SQLITE_TEXT ? reinterpret_cast<const char*>(sqlite3_value_text(v))
                                                   : static_cast<const char*>(sqlite3_value_blob(v)),
                               sqlite3_value_bytes(v));
    }
};

int rank(int type)
{
    switch (type) {
    case SQLITE_NULL: return 0;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return 1;
    case SQLITE_TEXT: return 2;
    default: return 3;
    }
}

// held against v in the engine's order of an index without a collation of
// its own: NULL, numbers, texts and blobs byte by byte.
int compared(const Held& held, sqlite3_value* v)
{
    const int type = sqlite3_value_type(v);
    if (rank(held.type) != rank(type)) return rank(held.type) < rank(type) ? -1 : 1;
    switch (rank(type)) {
    case 0: return 0;
    case 1: {
        if (held.type == SQLITE_INTEGER && type == SQLITE_INTEGER) {
            const sqlite3_int64 i = sqlite3_value_int64(v);
            return held.i < i ? -1 : held.i > i ? 1 : 0;
        }
        const double a = held.type == SQLITE_INTEGER ? double(held.i) : held.d, b = sqlite3_value_double(v);
        return a < b ? -1 : a > b ? 1 : 0;
    }
    default: {
        const void* p = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(v)) : sqlite3_value_blob(v);
        const int n = sqlite3_value_bytes(v);
        const int c = std::memcmp(held.bytes.constData(), p, size_t(std::min<qsizetype>(held.bytes.size(), n)));
        if (c != 0) return c < 0 ? -1 : 1;
        return held.bytes.size() < n ? -1 : held.bytes.size() > n ? 1 : 0;
    }
    }
}

QString literal(QString name)
{
    return QLatin1Char('\'') + name.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

QString text(sqlite3_stmt* st, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, column)));
}

// A partial index's condition, from its CREATE statement: what follows the
// list of its columns.
QString whereOf(const QString& create)
{
    const int on = create.indexOf(QLatin1String(" ON "), 0, Qt::CaseInsensitive);
    int at = on < 0 ? -1 : create.indexOf(QLatin1Char('('), on);
    if (at < 0) return {};
    int depth = 0;
    QChar quote;
    for (; at < create.size(); ++at) {
        const QChar c = create[at];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')') && --depth == 0) {
            break;
        }
    }
    const QString rest = create.mid(at + 1).trimmed();
    return rest.startsWith(QLatin1String("WHERE"), Qt::CaseInsensitive) ? rest.mid(5).trimmed() : QString();
}

class Reading {
public:
    Reading(sqlite3* db, const QByteArray& sql) :
        prepared_(sqlite3_prepare_v2(db, sql.constData(), -1, &st_, nullptr) == SQLITE_OK)
    { }
    ~Reading() { sqlite3_finalize(st_); }
    bool prepared() const { return prepared_; }
    sqlite3_stmt* st() const { return st_; }
    int step() { return sqlite3_step(st_); }

private:
    sqlite3_stmt* st_ = nullptr;
    bool prepared_ = false;
};

// Whether the engine reads the index alone for sql, never its table: only
// then are the values read the index's own.
bool readsTheIndexAlone(sqlite3* db, const QByteArray& sql, const QString& index)
{
    Reading plan(db, "EXPLAIN QUERY PLAN " + sql);
    bool alone = false;
    while (plan.prepared() && plan.step() == SQLITE_ROW) {
        const QString detail = text(plan.st(), 3);
        if (detail.contains(QLatin1String("COVERING INDEX ") + index)) alone = true;
    }
    return alone;
}

// The entries of one index in its order, against the sum its rows call for.
// False when they differ; *damaged when the index cannot be read.
bool agrees(sqlite3* db, const QString& table, const QStringList& keys, const Index& index, bool* damaged)
{
    const QByteArray sql =
        QStringLiteral("SELECT %1, rowid FROM %2 INDEXED BY %3%4")
            .arg(keys.join(QStringLiteral(", ")), rt::quotedIdentifier(table), rt::quotedIdentifier(index.name),
                 index.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + index.where)
            .toUtf8();
    if (!readsTheIndexAlone(db, sql, index.name)) return false;
    Reading r(db, sql);
    if (!r.prepared()) return false;
    const int n = int(keys.size());
    std::vector<Held> before(size_t(n) + 1);
    quint64 sum = 0;
    qint64 count = 0;
    int rc;
    while ((rc = r.step()) == SQLITE_ROW) {
        quint64 h = 0xcbf29ce484222325ULL;
        int order = 0;
        bool null = false;
        for (int i = 0; i <= n; ++i) {
            sqlite3_value* v = sqlite3_column_value(r.st(), i);
            h = valueInto(h, v);
            if (i < n && sqlite3_value_type(v) == SQLITE_NULL) null = true;
            // A unique key found twice, or an entry out of order: the
            // engine would miss rows in its searches.
            if (count > 0 && order == 0) {
                order = compared(before[size_t(i)], v);
                if (i == n - 1 && order == 0 && index.unique && !null) return false;
            }
            before[size_t(i)].take(v);
        }
        if (count > 0 && order >= 0) return false;
        sum += mixed(h);
        ++count;
    }
    if (rc != SQLITE_DONE) {
        *damaged = true;
        return false;
    }
    return sum == index.sum && count == index.count;
}

// One index of one table, read on a connection of its own.
struct Task {
    QString table;
    QStringList keys; // quoted
    Index index;
    enum { Agrees, Differs, Damaged } outcome = Agrees;
};

// The rows once, in their own order, each adding the entry it calls for to
// the index's sum; then the index's entries against it.
void check(sqlite3* db, Task& task)
{
    Index& index = task.index;
    const int n = int(task.keys.size());
    const QByteArray sql = QStringLiteral("SELECT %1, rowid%2 FROM %3 NOT INDEXED")
                               .arg(task.keys.join(QStringLiteral(", ")),
                                    index.where.isEmpty() ? QString() : QStringLiteral(", (%1)").arg(index.where),
                                    rt::quotedIdentifier(task.table))
                               .toUtf8();
    Reading rows(db, sql);
    if (!rows.prepared()) {
        task.outcome = Task::Differs;
        return;
    }
    int rc;
    while ((rc = rows.step()) == SQLITE_ROW) {
        if (!index.where.isEmpty() && sqlite3_column_int(rows.st(), n + 1) == 0) continue;
        quint64 h = 0xcbf29ce484222325ULL;
        for (int i = 0; i <= n; ++i) h = valueInto(h, sqlite3_column_value(rows.st(), i));
        index.sum += mixed(h);
        ++index.count;
    }
    if (rc != SQLITE_DONE) {
        task.outcome = Task::Damaged;
        return;
    }
    bool damaged = false;
    if (!agrees(db, task.table, task.keys, index, &damaged)) task.outcome = damaged ? Task::Damaged : Task::Differs;
}

sqlite3* reader(const QString& file)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

} // namespace

bool indexesToRebuild(const QString& file, QStringList* rebuild, QString* problem)
{
    *problem = QStringLiteral("数据库文件已损坏");
    sqlite3* db = reader(file);
    if (!db) return false;
    std::vector<Task> tasks;
    QStringList tables;
    {
        Reading r(db,
                  "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                  "ORDER BY name");
        while (r.prepared() && r.step() == SQLITE_ROW) tables << text(r.st(), 0);
    }
    for (const QString& table : std::as_const(tables)) {
        Reading list(db,
                     ("SELECT il.name, il.\"unique\", m.sql FROM pragma_index_list(" + literal(table)
                      + ") AS il LEFT JOIN sqlite_master AS m ON m.name = il.name")
                         .toUtf8());
        while (list.prepared() && list.step() == SQLITE_ROW) {
            Task task;
            task.table = table;
            task.index.name = text(list.st(), 0);
            task.index.unique = sqlite3_column_int(list.st(), 1) != 0;
            task.index.where = whereOf(text(list.st(), 2));
            bool plain = true;
            Reading info(db,
                         ("SELECT cid, name, desc, coll FROM pragma_index_xinfo(" + literal(task.index.name)
                          + ") WHERE key ORDER BY seqno")
                             .toUtf8());
            while (info.prepared() && info.step() == SQLITE_ROW) {
                // An expression, or an order of its own: taken on trust by
                // no reading here, built again instead.
                if (sqlite3_column_int(info.st(), 0) < 0 || sqlite3_column_int(info.st(), 2) != 0
                    || text(info.st(), 3).compare(QLatin1String("BINARY"), Qt::CaseInsensitive) != 0)
                    plain = false;
                task.keys << rt::quotedIdentifier(text(info.st(), 1));
            }
            if (plain && !task.keys.isEmpty())
                tasks.push_back(std::move(task));
            else
                *rebuild << task.index.name;
        }
    }
    sqlite3_close(db);
    // Each index on a connection of its own, several at once: the file is
    // read where it lies in the system's cache, and no reading waits on
    // another.
    std::atomic<size_t> next{0};
    std::atomic<bool> unreadable{false};
    const auto work = [&] {
        sqlite3* own = reader(file);
        if (!own) {
            unreadable = true;
            return;
        }
        for (size_t i; (i = next++) < tasks.size();) check(own, tasks[i]);
        sqlite3_close(own);
    };
    const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> workers;
    for (unsigned i = 1; i < std::min<size_t>(n, tasks.size()); ++i) workers.emplace_back(work);
    work();
    for (std::thread& w : workers) w.join();
    if (unreadable) return false;
    for (const Task& task : tasks) {
        if (task.outcome == Task::Damaged) return false;
        if (task.outcome == Task::Differs) *rebuild << task.index.name;
    }
    problem->clear();
    return true;
}

} // namespace admin
