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
#include <cstring>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <string>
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

// A value of the entry before, kept for the comparison with the next and
// for the search of the next page; its bytes in room kept from one entry to
// the next (an entry read allocates nothing).
struct PreviousValue {
    int type = SQLITE_NULL;
    sqlite3_int64 i = 0;
    double d = 0;
    std::string bytes;
    void take(sqlite3_value* v)
    {
        type = sqlite3_value_type(v);
        if (type == SQLITE_INTEGER) i = sqlite3_value_int64(v);
        if (type == SQLITE_FLOAT) d = sqlite3_value_double(v);
        if (type == SQLITE_TEXT || type == SQLITE_BLOB)
            bytes.assign(type == SQLITE_TEXT ? reinterpret_cast<const char*>(sqlite3_value_text(v))
                                             : static_cast<const char*>(sqlite3_value_blob(v)),
                         size_t(sqlite3_value_bytes(v)));
    }
    void bind(sqlite3_stmt* st, int at) const
    {
        switch (type) {
        case SQLITE_INTEGER: sqlite3_bind_int64(st, at, i); break;
        case SQLITE_FLOAT: sqlite3_bind_double(st, at, d); break;
        case SQLITE_TEXT: sqlite3_bind_text(st, at, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT); break;
        case SQLITE_BLOB: sqlite3_bind_blob(st, at, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT); break;
        default: sqlite3_bind_null(st, at);
        }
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
        const size_t kept = previous.bytes.size();
        const int c = std::memcmp(previous.bytes.data(), p, std::min(kept, size_t(n)));
        if (c != 0) return c < 0 ? -1 : 1;
        return kept < size_t(n) ? -1 : kept > size_t(n) ? 1 : 0;
    }
    }
}

QString literal(QString name)
{
    return QLatin1Char('\'') + name.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

} // namespace

QString partialIndexCondition(const QString& create)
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

namespace {

// Whether the engine reads the index alone for sql, never its table: only
// then are the values read the index's own.
bool readsTheIndexAlone(sqlite3* db, const QByteArray& sql, const QString& index)
{
    Statement plan(db, "EXPLAIN QUERY PLAN " + sql);
    bool alone = false;
    while (plan.prepared() && plan.step() == SQLITE_ROW) {
        const QString detail = columnText(plan.st(), 3);
        if (detail.contains(QLatin1String("COVERING INDEX ") + index)) alone = true;
        // Sorted, its pages would not be the index's own order.
        if (detail.contains(QLatin1String("TEMP B-TREE"))) return false;
    }
    return alone;
}

// Rows a bucket of a table's rowids takes: a table's rows and each of its
// indexes' entries are summed bucket by bucket, each in short reads of its
// own, and only a bucket whose sums differ is read again, entry by entry.
// Another desk's write between two reads makes a bucket differ; the second
// reading, each of its reads one state of the file, tells that from a fault.
constexpr sqlite3_int64 kBucket = 50000;
// At most this many buckets a table: a sparse range of rowids takes wider ones.
constexpr quint64 kMostBuckets = 1 << 16;
// Entries of an index read in one read transaction.
constexpr int kPage = 50000;
// Rows an index lacks kept for the mend's look under the write lock.
constexpr size_t kLackingRowsKept = 16;

struct Sums {
    quint64 sum = 0;
    qint64 count = 0;
    bool operator==(const Sums&) const = default;
};

// One index: the sums, bucket by bucket, of the entries its table's rows
// call for and of those it holds.
struct Index {
    QString name;
    QStringList keys;          // quoted
    std::vector<int> columns;  // the keys' places in the table's reading
    std::vector<bool> textual; // a key's column holds texts only (its affinity)
    QString where;             // a partial index's condition; empty for every row
    int whereAt = -1;          // its place in the table's reading
    bool unique = false;
    std::vector<Sums> rowSums, entrySums;
    bool outOfOrder = false, damaged = false;
    StepFault fault = StepFault::None; // why damaged: the engine's verdict, or what it met
    bool unproven = false;             // no reading of its entries alone: built again on trust of nothing
    // Of an index whose sums differ: the rows it lacks, the rows its entries
    // name that the table lacks, and those whose values the entries do not hold.
    std::vector<sqlite3_int64> lacking, lost, changed;
};

// A table whose plain indexes are checked.
struct Table {
    QString name;
    QStringList reads; // rowid, the keys' columns, the partial conditions
    std::vector<Index> indexes;
    sqlite3_int64 first = 0;
    quint64 width = kBucket;
    size_t buckets = 1;
    std::atomic<bool> rowsDamaged{false};
    std::atomic<StepFault> rowsFault{StepFault::None};
    size_t bucketOf(sqlite3_int64 rowid) const
    {
        if (rowid <= first) return 0;
        return size_t(std::min<quint64>((quint64(rowid) - quint64(first)) / width, buckets - 1));
    }
    // The rowids of bucket b: the first and the last take all below and above.
    sqlite3_int64 low(size_t b) const
    {
        return b == 0 ? std::numeric_limits<sqlite3_int64>::min() : sqlite3_int64(quint64(first) + b * width);
    }
    sqlite3_int64 high(size_t b) const
    {
        return b + 1 == buckets ? std::numeric_limits<sqlite3_int64>::max()
                                : sqlite3_int64(quint64(first) + (b + 1) * width - 1);
    }
};

// A read transaction for its scope: the reads in it see one state of the file.
class ReadTransaction {
public:
    explicit ReadTransaction(sqlite3* db) : db_(db) { sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr); }
    ~ReadTransaction()
    {
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    sqlite3* db_;
};

// An index's entries, keys and rowid, in its order, a page at a time: each
// page goes on after the last entry of the one before, found by the index's
// own search. Where that entry holds a null, the search takes the next
// key's values from the smallest there is.
class EntryPages {
public:
    EntryPages(sqlite3* db, const QString& table, const Index& index) :
        db_(db), table_(table), index_(index), last_(size_t(index.keys.size()) + 1)
    { }

    // The reading of the first page.
    QByteArray firstSql() const { return sqlFrom(-1); }
    // Up to kPage entries into each; false at the end, or when the engine
    // fails (failed()).
    bool page(const std::function<void(sqlite3_stmt*)>& each)
    {
        if (done_) return false;
        const int n = int(index_.keys.size());
        int got = 0;
        for (int term = begun_ ? n : -1; got < kPage;) {
            Statement st(db_, sqlFrom(term));
            if (!st.prepared()) return fail();
            int at = 1;
            for (int i = 0; i < term; ++i) last_[size_t(i)].bind(st.st(), at++);
            if (term >= 0 && (term == n || last_[size_t(term)].type != SQLITE_NULL)) last_[size_t(term)].bind(st.st(), at++);
            sqlite3_bind_int(st.st(), at, kPage - got);
            int rc;
            while ((rc = st.step()) == SQLITE_ROW) {
                each(st.st());
                ++got;
                for (int i = 0; i <= n; ++i) last_[size_t(i)].take(sqlite3_column_value(st.st(), i));
                begun_ = true;
            }
            if (rc != SQLITE_DONE) return fail();
            if (got == kPage) break;
            if (term <= 0) {
                done_ = true;
                break;
            }
            --term;
        }
        return got > 0;
    }
    bool failed() const { return failed_; }
    StepFault fault() const { return fault_; }

private:
    // The entries after the last one whose keys before term equal its own
    // and whose key at term is greater (term n: the rowid); term -1: all.
    QByteArray sqlFrom(int term) const
    {
        const int n = int(index_.keys.size());
        QStringList conditions;
        for (int i = 0; i < term; ++i) conditions << index_.keys[i] + QStringLiteral(" IS ?");
        if (term == n)
            conditions << QStringLiteral("rowid > ?");
        else if (term >= 0 && last_[size_t(term)].type == SQLITE_NULL)
            conditions << index_.keys[term]
                    + (index_.textual[size_t(term)] ? QStringLiteral(" >= ''") : QStringLiteral(" >= -9e999"));
        else if (term >= 0)
            conditions << index_.keys[term] + QStringLiteral(" > ?");
        if (!index_.where.isEmpty()) conditions << QStringLiteral("(%1)").arg(index_.where);
        const QString keys = index_.keys.join(QStringLiteral(", "));
        return QStringLiteral("SELECT %1, rowid FROM %2 INDEXED BY %3 WHERE %4 ORDER BY %1, rowid LIMIT ?")
            .arg(keys, rt::quotedIdentifier(table_), rt::quotedIdentifier(index_.name),
                 conditions.isEmpty() ? QStringLiteral("1") : conditions.join(QStringLiteral(" AND ")))
            .toUtf8();
    }
    bool fail()
    {
        fault_ = stepFault(db_);
        failed_ = done_ = true;
        return false;
    }

    sqlite3* db_;
    QString table_;
    const Index& index_;
    std::vector<PreviousValue> last_;
    bool begun_ = false, done_ = false, failed_ = false;
    StepFault fault_ = StepFault::None;
};

// Index or table marked unreadable, with what the engine said on db.
void failIndex(Index& index, StepFault fault)
{
    index.damaged = true;
    if (index.fault == StepFault::None || index.fault == StepFault::Damage) index.fault = fault;
}
void failRows(Table& table, sqlite3* db)
{
    StepFault none = StepFault::None;
    table.rowsFault.compare_exchange_strong(none, stepFault(db));
    table.rowsDamaged = true;
}

// The hash of an entry, its keys and rowid.
quint64 entryHash(sqlite3_stmt* st, int n)
{
    quint64 h = 0xcbf29ce484222325ULL;
    for (int i = 0; i <= n; ++i) h = valueInto(h, sqlite3_column_value(st, i));
    return mixed(h);
}

// Whether the entry at st comes after the one before it (kept in before)
// in the index's order, a unique key once; it becomes the one before.
bool inOrder(sqlite3_stmt* st, const Index& index, std::vector<PreviousValue>& before, bool first)
{
    const int n = int(index.keys.size());
    int order = first ? -1 : 0;
    bool null = false;
    for (int i = 0; i <= n; ++i) {
        sqlite3_value* v = sqlite3_column_value(st, i);
        if (i < n && sqlite3_value_type(v) == SQLITE_NULL) null = true;
        // A unique key found twice, or an entry out of order: the engine
        // would miss rows in its searches.
        if (order == 0) {
            order = compared(before[size_t(i)], v);
            if (i == n - 1 && order == 0 && index.unique && !null) return false;
        }
        before[size_t(i)].take(v);
    }
    return order < 0;
}

// The entries of one index in its order, summed bucket by bucket by their
// rowid, and whether they are in order with every unique key once.
void readEntries(sqlite3* db, const Table& table, Index& index, const std::atomic<bool>* stop)
{
    EntryPages pages(db, table.name, index);
    if (!readsTheIndexAlone(db, pages.firstSql(), index.name)) {
        index.unproven = true;
        return;
    }
    std::vector<PreviousValue> before(size_t(index.keys.size()) + 1);
    const int n = int(index.keys.size());
    bool first = true;
    while (!(stop && *stop) && !index.outOfOrder) {
        const ReadTransaction read(db);
        const bool more = pages.page([&](sqlite3_stmt* st) {
            if (index.outOfOrder) return;
            if (!inOrder(st, index, before, first)) index.outOfOrder = true;
            first = false;
            Sums& s = index.entrySums[table.bucketOf(sqlite3_column_int64(st, n))];
            s.sum += entryHash(st, n);
            ++s.count;
        });
        if (!more) break;
    }
    if (pages.failed()) failIndex(index, pages.fault());
}

// The rows of bucket b: the entry each calls for in every index it belongs in.
void readRows(sqlite3* db, Table& table, size_t b)
{
    const QByteArray sql = QStringLiteral("SELECT %1 FROM %2 NOT INDEXED WHERE rowid BETWEEN ? AND ?")
                               .arg(table.reads.join(QStringLiteral(", ")), rt::quotedIdentifier(table.name))
                               .toUtf8();
    Statement rows(db, sql);
    if (!rows.prepared()) {
        failRows(table, db);
        return;
    }
    sqlite3_bind_int64(rows.st(), 1, table.low(b));
    sqlite3_bind_int64(rows.st(), 2, table.high(b));
    int rc;
    while ((rc = rows.step()) == SQLITE_ROW) {
        sqlite3_value* rowid = sqlite3_column_value(rows.st(), 0);
        for (Index& index : table.indexes) {
            if (index.whereAt >= 0 && sqlite3_column_int(rows.st(), index.whereAt) == 0) continue;
            quint64 h = 0xcbf29ce484222325ULL;
            for (const int c : index.columns) h = valueInto(h, sqlite3_column_value(rows.st(), c));
            index.rowSums[b].sum += mixed(valueInto(h, rowid));
            ++index.rowSums[b].count;
        }
    }
    if (rc != SQLITE_DONE) failRows(table, db);
}

// The rows of bucket b that lack their entry in index, in one read.
// The rows of table in rowids (the SQL of a condition on rowid) that lack
// their entry in index: each row's values looked up in the index.
QByteArray lackingSql(const QString& table, const Index& index, const QString& rowids)
{
    const QString t = rt::quotedIdentifier(table);
    QStringList same;
    for (const QString& key : index.keys) same << QStringLiteral("e.%1 IS %2.%1").arg(key, t);
    const QString where = index.where.isEmpty() ? QString() : QStringLiteral(" AND (%1)").arg(index.where);
    return QStringLiteral("SELECT %1.rowid FROM %1 NOT INDEXED WHERE %1.rowid %5%4 AND NOT "
                          "EXISTS (SELECT 1 FROM %1 AS e INDEXED BY %2 WHERE %3 AND e.rowid = %1.rowid%4)")
        .arg(t, rt::quotedIdentifier(index.name), same.join(QStringLiteral(" AND ")), where, rowids)
        .toUtf8();
}

void findLacking(sqlite3* db, const Table& table, Index& index, size_t b)
{
    const QByteArray sql = lackingSql(table.name, index, QStringLiteral("BETWEEN ? AND ?"));
    Statement rows(db, sql);
    if (!rows.prepared()) {
        failIndex(index, stepFault(db));
        return;
    }
    sqlite3_bind_int64(rows.st(), 1, table.low(b));
    sqlite3_bind_int64(rows.st(), 2, table.high(b));
    int rc;
    while ((rc = rows.step()) == SQLITE_ROW) index.lacking.push_back(sqlite3_column_int64(rows.st(), 0));
    if (rc != SQLITE_DONE) failIndex(index, stepFault(db));
}

// The entries of index in the buckets taken, each page in one read with the
// rows its entries name: an entry whose row the table lacks is a lost row,
// one whose row holds other values (or no longer meets a partial index's
// condition) a changed one.
void checkEachEntry(sqlite3* db, const Table& table, Index& index, const std::vector<bool>& taken,
                    const std::atomic<bool>* stop)
{
    const QByteArray lookup = QStringLiteral("SELECT %1, %2 FROM %3 NOT INDEXED WHERE rowid = ?")
                                  .arg(index.keys.join(QStringLiteral(", ")),
                                       index.where.isEmpty() ? QStringLiteral("1") : QStringLiteral("(%1)").arg(index.where),
                                       rt::quotedIdentifier(table.name))
                                  .toUtf8();
    Statement row(db, lookup);
    if (!row.prepared()) {
        failIndex(index, stepFault(db));
        return;
    }
    const int n = int(index.keys.size());
    EntryPages pages(db, table.name, index);
    while (!(stop && *stop) && !index.damaged) {
        const ReadTransaction read(db);
        const bool more = pages.page([&](sqlite3_stmt* entry) {
            const sqlite3_int64 rowid = sqlite3_column_int64(entry, n);
            if (index.damaged || !taken[table.bucketOf(rowid)]) return;
            quint64 held = 0xcbf29ce484222325ULL;
            for (int i = 0; i < n; ++i) held = valueInto(held, sqlite3_column_value(entry, i));
            sqlite3_reset(row.st());
            sqlite3_bind_int64(row.st(), 1, rowid);
            const int found = row.step();
            if (found == SQLITE_DONE) {
                index.lost.push_back(rowid);
                return;
            }
            if (found != SQLITE_ROW) {
                failIndex(index, stepFault(db));
                return;
            }
            quint64 has = 0xcbf29ce484222325ULL;
            for (int i = 0; i < n; ++i) has = valueInto(has, sqlite3_column_value(row.st(), i));
            if (has != held || sqlite3_column_int(row.st(), n) == 0) index.changed.push_back(rowid);
        });
        sqlite3_reset(row.st());
        if (!more) break;
    }
    if (pages.failed()) failIndex(index, pages.fault());
}

// The buckets of index whose sums differ; all of them for one out of order.
std::vector<bool> bucketsThatDiffer(const Table& table, const Index& index)
{
    std::vector<bool> taken(table.buckets, index.outOfOrder);
    for (size_t b = 0; b < table.buckets; ++b)
        if (!(index.rowSums[b] == index.entrySums[b])) taken[b] = true;
    return taken;
}

// How many rowids the lists of a table's indexes name between them.
qint64 distinct(std::vector<sqlite3_int64> rowids)
{
    std::sort(rowids.begin(), rowids.end());
    return qint64(std::unique(rowids.begin(), rowids.end()) - rowids.begin());
}

// Whether a column of declared type holds texts only (TEXT affinity).
bool textAffinity(const QString& declared)
{
    const QString type = declared.toUpper();
    return !type.contains(QLatin1String("INT"))
        && (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB"))
            || type.contains(QLatin1String("TEXT")));
}

// The plain indexes of table, read from the schema; the others (on an
// expression, an order or a collation of their own) go to *rebuild.
void describeIndexes(sqlite3* db, Table& table, QStringList* rebuild)
{
    table.reads << QStringLiteral("rowid");
    Statement list(db,
                   ("SELECT il.name, il.\"unique\", m.sql FROM pragma_index_list(" + literal(table.name)
                    + ") AS il LEFT JOIN sqlite_master AS m ON m.name = il.name")
                       .toUtf8());
    while (list.prepared() && list.step() == SQLITE_ROW) {
        Index index;
        index.name = columnText(list.st(), 0);
        index.unique = sqlite3_column_int(list.st(), 1) != 0;
        index.where = partialIndexCondition(columnText(list.st(), 2));
        bool plain = true;
        Statement info(db,
                       ("SELECT x.cid, x.name, x.desc, x.coll, c.type FROM pragma_index_xinfo(" + literal(index.name)
                        + ") AS x LEFT JOIN pragma_table_info(" + literal(table.name)
                        + ") AS c ON c.cid = x.cid WHERE x.key ORDER BY x.seqno")
                           .toUtf8());
        while (info.prepared() && info.step() == SQLITE_ROW) {
            if (sqlite3_column_int(info.st(), 0) < 0 || sqlite3_column_int(info.st(), 2) != 0
                || columnText(info.st(), 3).compare(QLatin1String("BINARY"), Qt::CaseInsensitive) != 0)
                plain = false;
            const QString column = rt::quotedIdentifier(columnText(info.st(), 1));
            if (!table.reads.contains(column)) table.reads << column;
            index.keys << column;
            index.columns.push_back(int(table.reads.indexOf(column)));
            index.textual.push_back(textAffinity(columnText(info.st(), 4)));
        }
        if (plain && !index.keys.isEmpty())
            table.indexes.push_back(std::move(index));
        else
            *rebuild << index.name;
    }
    for (Index& index : table.indexes)
        if (!index.where.isEmpty()) {
            index.whereAt = int(table.reads.size());
            table.reads << QStringLiteral("(%1)").arg(index.where);
        }
}

// The buckets of table's rowids, from their ends; false when they cannot be read.
bool placeBuckets(sqlite3* db, Table& table)
{
    Statement ends(db, ("SELECT min(rowid), max(rowid) FROM " + rt::quotedIdentifier(table.name)).toUtf8());
    if (!ends.prepared()) return false;
    if (ends.step() == SQLITE_ROW && sqlite3_column_type(ends.st(), 0) != SQLITE_NULL) {
        table.first = sqlite3_column_int64(ends.st(), 0);
        const quint64 span = quint64(sqlite3_column_int64(ends.st(), 1)) - quint64(table.first) + 1;
        table.width = std::max<quint64>(kBucket, span / kMostBuckets + 1);
        table.buckets = size_t(span / table.width + 1);
    }
    for (Index& index : table.indexes) {
        index.rowSums.assign(table.buckets, {});
        index.entrySums.assign(table.buckets, {});
    }
    return true;
}

// The tables of the file (those named in only) with their plain indexes.
bool describeTables(sqlite3* db, const QStringList& only, std::deque<Table>& tables, IndexFindings* found)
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
    if (!r.prepared()) return false;
    for (Table& table : tables) {
        describeIndexes(db, table, &found->rebuild);
        if (table.indexes.empty()) continue;
        if (!placeBuckets(db, table)) {
            for (const Index& index : table.indexes) found->rebuild << index.name;
            table.indexes.clear();
        }
    }
    return true;
}

// The work on the readers' connections, one thread each, every thread taking
// the next item, until stop.
void runOn(const std::vector<sqlite3*>& readers, const std::vector<std::function<void(sqlite3*)>>& work,
           const IndexReading& how)
{
    std::atomic<size_t> next{0};
    const auto run = [&](sqlite3* own) {
        for (size_t i; !(how.stop && *how.stop) && (i = next++) < work.size();) work[i](own);
    };
    std::vector<std::thread> threads;
    for (size_t i = 1; i < std::min(readers.size(), work.size()); ++i)
        threads.emplace_back([&, own = readers[i]] {
            if (how.live) lowestThreadPriority();
            run(own);
        });
    run(readers.front());
    for (std::thread& t : threads) t.join();
}

// Why the readings of tables failed: what the engine met on the way before
// damage it found, for a reading met by a fault did not run to its end.
StepFault failureOf(const std::deque<Table>& tables)
{
    StepFault said = StepFault::None;
    const auto note = [&](StepFault f) {
        if (f == StepFault::None) f = StepFault::Damage;
        if (said == StepFault::None || said == StepFault::Damage) said = f;
    };
    for (const Table& table : tables) {
        if (table.rowsDamaged) note(table.rowsFault);
        for (const Index& index : table.indexes)
            if (index.damaged) note(index.fault);
    }
    return said;
}

// What the readings of tables found, into *found; false for a reading that
// failed (found->fault says why).
bool collectFindings(std::deque<Table>& tables, IndexFindings* found)
{
    if ((found->fault = failureOf(tables)) != StepFault::None) return false;
    for (const Table& table : tables) {
        std::vector<sqlite3_int64> lost, changed;
        for (const Index& index : table.indexes) {
            if (index.unproven) {
                found->rebuild << index.name;
                continue;
            }
            lost.insert(lost.end(), index.lost.begin(), index.lost.end());
            changed.insert(changed.end(), index.changed.begin(), index.changed.end());
            if (!index.lost.empty() || !index.changed.empty()) continue;
            if (!index.outOfOrder && index.lacking.empty()) continue;
            found->rebuild << index.name;
            found->mended << index.name;
            if (index.outOfOrder) found->outOfOrder << index.name;
            QList<qint64>& some = found->lackingRows[index.name];
            for (size_t i = 0; i < index.lacking.size() && i < kLackingRowsKept; ++i) some << index.lacking[i];
            if (!found->mismatched.contains(table.name)) found->mismatched << table.name;
        }
        if (!lost.empty() || !changed.empty()) found->damage.append({table.name, distinct(lost), distinct(changed)});
    }
    return true;
}

// The readers: several connections at once, each its own, reading the file
// where it lies in the system's cache. Empty when one cannot be opened
// (*fault: what it met).
std::vector<sqlite3*> openReaders(const QString& file, const IndexReading& how, StepFault* fault)
{
    std::vector<sqlite3*> readers;
    // The live file is read behind the operator's work: two readers.
    const unsigned n = how.live ? 2u : std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    for (unsigned i = 0; i < n; ++i) {
        // Each used by its one thread alone: no lock taken on every call.
        sqlite3* r = openConnection(file, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr, fault);
        if (!r) break;
        readers.push_back(r);
    }
    if (readers.size() == n) return readers;
    for (sqlite3* r : readers) sqlite3_close(r);
    return {};
}

} // namespace

bool stillLacksAnyOf(sqlite3* db, const QString& index, const QList<qint64>& rows, QByteArray* sql)
{
    if (rows.isEmpty()) return true;
    QString table;
    {
        Statement st(db, "SELECT tbl_name FROM sqlite_master WHERE type = 'index' AND name = ?");
        const QByteArray name = index.toUtf8();
        if (st.prepared()) sqlite3_bind_text(st.st(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        if (!st.prepared() || st.step() != SQLITE_ROW) return false;
        table = columnText(st.st(), 0);
    }
    Table described;
    described.name = table;
    QStringList others;
    describeIndexes(db, described, &others);
    const auto it =
        std::find_if(described.indexes.begin(), described.indexes.end(), [&](const Index& i) { return i.name == index; });
    if (it == described.indexes.end()) return true;
    *sql = lackingSql(table, *it, QStringLiteral("= ?"));
    Statement look(db, *sql);
    if (!look.prepared()) return true;
    for (const qint64 row : rows) {
        sqlite3_reset(look.st());
        sqlite3_bind_int64(look.st(), 1, row);
        const int rc = look.step();
        if (rc != SQLITE_DONE) return true;
    }
    return false;
}

void lowestThreadPriority() { ::setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), 19); }

QByteArray reindexStatement(const QString& index) { return ("REINDEX " + rt::quotedIdentifier(index)).toUtf8(); }

bool readIndexes(const QString& file, IndexFindings* found, QString* problem, bool shareSnapshot, const QStringList& only)
{
    IndexReading how;
    how.live = shareSnapshot;
    how.only = only;
    return readIndexes(file, found, problem, how);
}

bool readIndexes(const QString& file, IndexFindings* found, QString* problem, const IndexReading& how)
{
    *found = {};
    *problem = damagedFileText();
    std::vector<sqlite3*> readers = openReaders(file, how, &found->fault);
    const auto closeReaders = qScopeGuard([&] {
        for (sqlite3* r : readers) sqlite3_close(r);
    });
    if (readers.empty()) {
        if (found->fault == StepFault::None) found->fault = StepFault::CannotOpen;
        *problem = faultText(found->fault);
        return false;
    }
    std::deque<Table> tables;
    if (!describeTables(readers.front(), how.only, tables, found)) {
        found->fault = stepFault(readers.front());
        if (found->fault == StepFault::None) found->fault = StepFault::Damage;
        if (found->fault != StepFault::Damage) *problem = engineText(readers.front());
        return false;
    }
    // The rows bucket by bucket and each index's entries, all at once.
    std::vector<std::function<void(sqlite3*)>> work;
    for (Table& table : tables) {
        for (Index& index : table.indexes)
            work.push_back([&table, &index, &how](sqlite3* own) { readEntries(own, table, index, how.stop); });
        if (!table.indexes.empty())
            for (size_t b = 0; b < table.buckets; ++b)
                work.push_back([&table, b](sqlite3* own) { readRows(own, table, b); });
    }
    runOn(readers, work, how);
    // Only the buckets whose sums differ are read again: a sound file is read once.
    work.clear();
    for (Table& table : tables)
        for (Index& index : table.indexes) {
            if (index.damaged || index.unproven) continue;
            const std::vector<bool> taken = bucketsThatDiffer(table, index);
            if (std::find(taken.begin(), taken.end(), true) == taken.end()) continue;
            work.push_back([&table, &index, &how, taken](sqlite3* own) {
                checkEachEntry(own, table, index, taken, how.stop);
                if (index.outOfOrder) return;
                for (size_t b = 0; b < taken.size() && !index.damaged; ++b)
                    if (taken[b]) findLacking(own, table, index, b);
            });
        }
    if (!work.empty()) runOn(readers, work, how);
    if (how.stop && *how.stop) {
        *problem = QStringLiteral("检查已停止");
        return false;
    }
    if (!collectFindings(tables, found)) {
        if (found->fault != StepFault::Damage) *problem = faultText(found->fault);
        return false;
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
