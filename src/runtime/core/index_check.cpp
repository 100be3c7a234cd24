#include "runtime/core/index_check.h"

#include "runtime/core/engine_text.h"
#include "runtime/core/raw_sqlite.h"
#include "runtime/core/table_words.h"
#include "runtime/core/transaction.h"

#include <QByteArray>
#include <QFile>
#include <QScopeGuard>
#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <cstring>
#include <sqlite3.h>
#include <thread>
#include <vector>

namespace rt {

namespace {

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
struct PreviousValue {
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

// previous against v in the engine's order of an index without a collation of
// its own: NULL, numbers, texts and blobs byte by byte.
int compared(const PreviousValue& previous, sqlite3_value* v)
{
    const int type = sqlite3_value_type(v);
    if (rank(previous.type) != rank(type)) return rank(previous.type) < rank(type) ? -1 : 1;
    switch (rank(type)) {
    case 0: return 0;
    case 1: {
        if (previous.type == SQLITE_INTEGER && type == SQLITE_INTEGER) {
            const sqlite3_int64 i = sqlite3_value_int64(v);
            return previous.i < i ? -1 : previous.i > i ? 1 : 0;
        }
        const double a = previous.type == SQLITE_INTEGER ? double(previous.i) : previous.d, b = sqlite3_value_double(v);
        return a < b ? -1 : a > b ? 1 : 0;
    }
    default: {
        const void* p = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(v)) : sqlite3_value_blob(v);
        const int n = sqlite3_value_bytes(v);
        const int c = std::memcmp(previous.bytes.constData(), p, size_t(std::min<qsizetype>(previous.bytes.size(), n)));
        if (c != 0) return c < 0 ? -1 : 1;
        return previous.bytes.size() < n ? -1 : previous.bytes.size() > n ? 1 : 0;
    }
    }
}

QString literal(QString name)
{
    return QLatin1Char('\'') + name.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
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

// Whether the engine reads the index alone for sql, never its table: only
// then are the values read the index's own.
bool readsTheIndexAlone(sqlite3* db, const QByteArray& sql, const QString& index)
{
    Statement plan(db, "EXPLAIN QUERY PLAN " + sql);
    bool alone = false;
    while (plan.prepared() && plan.step() == SQLITE_ROW) {
        const QString detail = columnText(plan.st(), 3);
        if (detail.contains(QLatin1String("COVERING INDEX ") + index)) alone = true;
    }
    return alone;
}

// One index: the sum and count of the entries its table's rows call for,
// and of those it holds.
struct Index {
    QString name;
    QStringList keys;         // quoted
    std::vector<int> columns; // the keys' places in the table's reading
    QString where;            // a partial index's condition; empty for every row
    int whereAt = -1;         // its place in the table's reading
    bool unique = false;
    quint64 rowSum = 0, entrySum = 0;
    qint64 rows = 0, entries = 0;
    bool differs = false, damaged = false;
    bool unproven = false; // no reading of its entries alone: built again on trust of nothing
    // Of an index that differs: the rows its entries name that the table
    // lacks, and those whose values the entries do not hold.
    std::vector<sqlite3_int64> lost, changed;
};

// A table whose plain indexes are checked: its rows are read in stretches of
// rowids, each adding to every index's sums.
struct Table {
    QString name;
    QStringList reads; // rowid, the keys' columns, the partial conditions
    std::vector<Index> indexes;
    std::mutex sums;
};

// The reading of an index's entries alone: its keys and rowid.
QByteArray entriesSql(const QString& table, const Index& index)
{
    return QStringLiteral("SELECT %1, rowid FROM %2 INDEXED BY %3%4")
        .arg(index.keys.join(QStringLiteral(", ")), rt::quotedIdentifier(table), rt::quotedIdentifier(index.name),
             index.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + index.where)
        .toUtf8();
}

// The entries of one index in its order: their sum, and whether they are in
// order with every unique key once.
void readEntries(sqlite3* db, const QString& table, Index& index)
{
    const QByteArray sql = entriesSql(table, index);
    if (!readsTheIndexAlone(db, sql, index.name)) {
        index.unproven = true;
        return;
    }
    Statement r(db, sql);
    if (!r.prepared()) {
        index.unproven = true;
        return;
    }
    const int n = int(index.keys.size());
    std::vector<PreviousValue> before(size_t(n) + 1);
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
            if (index.entries > 0 && order == 0) {
                order = compared(before[size_t(i)], v);
                if (i == n - 1 && order == 0 && index.unique && !null) {
                    index.differs = true;
                    return;
                }
            }
            before[size_t(i)].take(v);
        }
        if (index.entries > 0 && order >= 0) {
            index.differs = true;
            return;
        }
        index.entrySum += mixed(h);
        ++index.entries;
    }
    if (rc != SQLITE_DONE) index.damaged = true;
}

// The rows from rowid first to last: the entry each calls for in every
// index it belongs in.
void readRows(sqlite3* db, Table& table, sqlite3_int64 first, sqlite3_int64 last)
{
    const QByteArray sql = QStringLiteral("SELECT %1 FROM %2 NOT INDEXED WHERE rowid BETWEEN ? AND ?")
                               .arg(table.reads.join(QStringLiteral(", ")), rt::quotedIdentifier(table.name))
                               .toUtf8();
    Statement rows(db, sql);
    std::vector<quint64> sums(table.indexes.size(), 0);
    std::vector<qint64> counts(table.indexes.size(), 0);
    bool damaged = !rows.prepared();
    if (!damaged) {
        sqlite3_bind_int64(rows.st(), 1, first);
        sqlite3_bind_int64(rows.st(), 2, last);
        int rc;
        while ((rc = rows.step()) == SQLITE_ROW) {
            sqlite3_value* rowid = sqlite3_column_value(rows.st(), 0);
            for (size_t i = 0; i < table.indexes.size(); ++i) {
                const Index& index = table.indexes[i];
                if (index.whereAt >= 0 && sqlite3_column_int(rows.st(), index.whereAt) == 0) continue;
                quint64 h = 0xcbf29ce484222325ULL;
                for (const int c : index.columns) h = valueInto(h, sqlite3_column_value(rows.st(), c));
                sums[i] += mixed(valueInto(h, rowid));
                ++counts[i];
            }
        }
        damaged = rc != SQLITE_DONE;
    }
    const std::lock_guard<std::mutex> lock(table.sums);
    for (size_t i = 0; i < table.indexes.size(); ++i) {
        table.indexes[i].rowSum += sums[i];
        table.indexes[i].rows += counts[i];
        if (damaged) table.indexes[i].damaged = true;
    }
}

// An index found to differ, entry by entry: the row each entry names,
// looked up by its rowid in the table itself, and whether it holds the
// entry's values (and meets a partial index's condition).
void checkEachEntry(sqlite3* db, const QString& table, Index& index)
{
    Statement entries(db, entriesSql(table, index));
    const QByteArray lookup = QStringLiteral("SELECT %1, %2 FROM %3 NOT INDEXED WHERE rowid = ?")
                                  .arg(index.keys.join(QStringLiteral(", ")),
                                       index.where.isEmpty() ? QStringLiteral("1") : QStringLiteral("(%1)").arg(index.where),
                                       rt::quotedIdentifier(table))
                                  .toUtf8();
    Statement row(db, lookup);
    if (!entries.prepared() || !row.prepared()) {
        index.damaged = true;
        return;
    }
    const int n = int(index.keys.size());
    int rc;
    while ((rc = entries.step()) == SQLITE_ROW) {
        quint64 held = 0xcbf29ce484222325ULL;
        for (int i = 0; i < n; ++i) held = valueInto(held, sqlite3_column_value(entries.st(), i));
        const sqlite3_int64 rowid = sqlite3_column_int64(entries.st(), n);
        sqlite3_reset(row.st());
        sqlite3_bind_int64(row.st(), 1, rowid);
        const int found = row.step();
        if (found == SQLITE_DONE) {
            index.lost.push_back(rowid);
            continue;
        }
        if (found != SQLITE_ROW) {
            index.damaged = true;
            return;
        }
        quint64 has = 0xcbf29ce484222325ULL;
        for (int i = 0; i < n; ++i) has = valueInto(has, sqlite3_column_value(row.st(), i));
        if (has != held || sqlite3_column_int(row.st(), n) == 0) index.changed.push_back(rowid);
    }
    if (rc != SQLITE_DONE) index.damaged = true;
}

// How many rowids the lists of a table's indexes name between them.
qint64 distinct(std::vector<sqlite3_int64> rowids)
{
    std::sort(rowids.begin(), rowids.end());
    return qint64(std::unique(rowids.begin(), rowids.end()) - rowids.begin());
}

// Rows a stretch of the table's reading takes: many stretches, so that the
// readers share a large table.
constexpr sqlite3_int64 kStretch = 200000;

} // namespace

namespace {

// The work on the readers' connections, one thread each, every thread taking
// the next item.
void runOn(const std::vector<sqlite3*>& readers, const std::vector<std::function<void(sqlite3*)>>& work)
{
    std::atomic<size_t> next{0};
    const auto run = [&](sqlite3* own) {
        for (size_t i; (i = next++) < work.size();) work[i](own);
    };
    std::vector<std::thread> threads;
    for (size_t i = 1; i < std::min(readers.size(), work.size()); ++i) threads.emplace_back(run, readers[i]);
    run(readers.front());
    for (std::thread& t : threads) t.join();
}

} // namespace

bool readIndexes(const QString& file, IndexFindings* found, QString* problem, bool shareSnapshot, const QStringList& only)
{
    *found = {};
    *problem = damagedFileText();
    // Several readers at once, each on a connection of its own: the file is
    // read where it lies in the system's cache, and no reading waits on
    // another.
    std::vector<sqlite3*> readers;
    const auto closeReaders = qScopeGuard([&] {
        for (sqlite3* r : readers) {
            if (!sqlite3_get_autocommit(r)) sqlite3_exec(r, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(r);
        }
    });
    const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    for (unsigned i = 0; i < n; ++i) {
        sqlite3* r = openConnection(file, SQLITE_OPEN_READONLY);
        if (!r) return false;
        readers.push_back(r);
    }
    if (shareSnapshot) {
        // Nobody commits while the write lock is held: every reading begun
        // then reads the same state of the file, however long it goes on.
        sqlite3* lock = openConnection(file, SQLITE_OPEN_READWRITE, problem);
        if (!lock) return false;
        // A desk's unit of work ends in this time; a long write is left be.
        sqlite3_busy_timeout(lock, 2000);
        bool begun = sqlite3_exec(lock, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!begun) *problem = QStringLiteral("数据库正被其他程序写入，不能检查（%1）").arg(engineText(lock));
        for (sqlite3* r : readers)
            if (begun)
                begun = sqlite3_exec(r, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK
                    && sqlite3_exec(r, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_exec(lock, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(lock);
        if (!begun) return false;
        *problem = damagedFileText();
    }
    sqlite3* db = readers.front();
    std::deque<Table> tables;
    std::vector<std::function<void(sqlite3*)>> work;
    {
        Statement r(db,
                    "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                    "ORDER BY name");
        while (r.prepared() && r.step() == SQLITE_ROW) {
            const QString name = columnText(r.st(), 0);
            if (!only.isEmpty() && !only.contains(name, Qt::CaseInsensitive)) continue;
            tables.emplace_back();
            tables.back().name = name;
        }
    }
    for (Table& table : tables) {
        table.reads << QStringLiteral("rowid");
        Statement list(db,
                       ("SELECT il.name, il.\"unique\", m.sql FROM pragma_index_list(" + literal(table.name)
                        + ") AS il LEFT JOIN sqlite_master AS m ON m.name = il.name")
                           .toUtf8());
        while (list.prepared() && list.step() == SQLITE_ROW) {
            Index index;
            index.name = columnText(list.st(), 0);
            index.unique = sqlite3_column_int(list.st(), 1) != 0;
            index.where = whereOf(columnText(list.st(), 2));
            bool plain = true;
            Statement info(db,
                           ("SELECT cid, name, desc, coll FROM pragma_index_xinfo(" + literal(index.name)
                            + ") WHERE key ORDER BY seqno")
                               .toUtf8());
            while (info.prepared() && info.step() == SQLITE_ROW) {
                // An expression, or an order of its own: taken on trust by
                // no reading here, built again instead.
                if (sqlite3_column_int(info.st(), 0) < 0 || sqlite3_column_int(info.st(), 2) != 0
                    || columnText(info.st(), 3).compare(QLatin1String("BINARY"), Qt::CaseInsensitive) != 0)
                    plain = false;
                const QString column = rt::quotedIdentifier(columnText(info.st(), 1));
                if (!table.reads.contains(column)) table.reads << column;
                index.keys << column;
                index.columns.push_back(int(table.reads.indexOf(column)));
            }
            if (plain && !index.keys.isEmpty())
                table.indexes.push_back(std::move(index));
            else
                found->rebuild << index.name;
        }
        if (table.indexes.empty()) continue;
        for (Index& index : table.indexes)
            if (!index.where.isEmpty()) {
                index.whereAt = int(table.reads.size());
                table.reads << QStringLiteral("(%1)").arg(index.where);
            }
        sqlite3_int64 first = 0, last = -1;
        {
            Statement ends(db, ("SELECT min(rowid), max(rowid) FROM " + rt::quotedIdentifier(table.name)).toUtf8());
            if (!ends.prepared()) {
                for (const Index& index : table.indexes) found->rebuild << index.name;
                table.indexes.clear();
                continue;
            }
            if (ends.step() == SQLITE_ROW && sqlite3_column_type(ends.st(), 0) != SQLITE_NULL) {
                first = sqlite3_column_int64(ends.st(), 0);
                last = sqlite3_column_int64(ends.st(), 1);
            }
        }
        for (Index& index : table.indexes)
            work.push_back([&table, &index](sqlite3* own) { readEntries(own, table.name, index); });
        // The whole range of rowids, whatever the ends say.
        for (sqlite3_int64 from = first;; from += kStretch) {
            const bool end = last - from < kStretch;
            const sqlite3_int64 to = end ? std::numeric_limits<sqlite3_int64>::max() : from + kStretch - 1;
            const sqlite3_int64 start = from == first ? std::numeric_limits<sqlite3_int64>::min() : from;
            work.push_back([&table, start, to](sqlite3* own) { readRows(own, table, start, to); });
            if (end) break;
        }
    }
    runOn(readers, work);
    // Only what differs is read again, entry by entry: a sound file is read
    // once.
    const auto differs = [](const Index& index) {
        return !index.damaged && !index.unproven
            && (index.differs || index.rowSum != index.entrySum || index.rows != index.entries);
    };
    work.clear();
    for (Table& table : tables)
        for (Index& index : table.indexes)
            if (differs(index)) work.push_back([&table, &index](sqlite3* own) { checkEachEntry(own, table.name, index); });
    if (!work.empty()) runOn(readers, work);
    for (const Table& table : tables) {
        std::vector<sqlite3_int64> lost, changed;
        for (const Index& index : table.indexes) {
            if (index.damaged) return false;
            if (index.unproven) {
                found->rebuild << index.name;
                continue;
            }
            if (!differs(index)) continue;
            lost.insert(lost.end(), index.lost.begin(), index.lost.end());
            changed.insert(changed.end(), index.changed.begin(), index.changed.end());
            if (!index.lost.empty() || !index.changed.empty()) continue;
            found->rebuild << index.name;
            found->mended << index.name;
            if (!found->mismatched.contains(table.name)) found->mismatched << table.name;
        }
        if (!lost.empty() || !changed.empty()) found->damage.append({table.name, distinct(lost), distinct(changed)});
    }
    problem->clear();
    return true;
}

QString indexDamageText(const QList<IndexDamage>& damage)
{
    QStringList said;
    for (const IndexDamage& d : damage) {
        QStringList what;
        if (d.lost > 0)
            what << QStringLiteral("%1的索引中有 %2 行在表中已不存在，这些行已丢失").arg(tableWords(d.table)).arg(d.lost);
        if (d.changed > 0)
            what << QStringLiteral("%1中有 %2 行的值与其索引中的不同").arg(tableWords(d.table)).arg(d.changed);
        said << what.join(QStringLiteral("；"));
    }
    return said.join(QStringLiteral("；"));
}

} // namespace rt
