/*
 * Runs SQL directly through SQLite's C API and turns the results into Qt values. RawStatement owns
 * one prepared statement and the text bound to it; RawDb owns or borrows a connection and keeps
 * statements by their SQL text. The usual path is prepared(), bind calls, then run(), selectInto()
 * or repeated step(), with a reset before the statement is bound again. The free functions at the
 * end build on this for grid retrieval, record ids and filling a large table.
 */
#include "raw_db.h"

#include "runtime/core/dates.h"
#include "runtime/core/grouped.h"
#include "runtime/core/record_id.h"

#include <QDateTime>

#include "runtime/dw/def.h"

#include <QFile>
#include <QUrl>
#include <sqlite3.h>

namespace bench {

namespace {

// Reads n decimal digits from offset at, or gives -1 at the first other character. For
// "2024-05-17", offset 5 and length 2 give 5. It does not check the length, so callers must do
// that first.
int digits(const unsigned char* s, int at, int n)
{
    int v = 0;
    for (int i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

QDate parseDate(const unsigned char* s, int n)
{
    // Ten bytes are the least that hold "yyyy-MM-dd"; longer text is accepted and its tail
    // ignored, which lets parseDateTime pass a whole date-time.
    if (!s || n < 10 || s[4] != '-' || s[7] != '-') return QDate();
    return QDate(digits(s, 0, 4), digits(s, 5, 2), digits(s, 8, 2));
}

QTime parseTime(const unsigned char* s, int n)
{
    if (!s || n < 5 || s[2] != ':') return QTime();
    // Seconds are optional: "14:30" gives 14:30:00 and "14:30:05" keeps its 5. A fraction after
    // them is ignored.
    const int sec = n >= 8 && s[5] == ':' ? digits(s, 6, 2) : 0;
    return QTime(digits(s, 0, 2), digits(s, 3, 2), sec);
}

QDateTime parseDateTime(const unsigned char* s, int n)
{
    const QDate d = parseDate(s, n);
    if (!d.isValid()) return QDateTime();
    if (n == 10) return QDateTime(d, QTime(0, 0));
    // Sixteen bytes are the date, a separator and "HH:mm"; text of 11 to 15 bytes is neither a
    // date alone nor a full date-time and gives a null value.
    if (n < 16 || (s[10] != ' ' && s[10] != 'T')) return QDateTime();
    return QDateTime(d, parseTime(s + 11, n - 11));
}

} // namespace

// ---- RawStatement ----------------------------------------------------------

RawStatement::RawStatement(sqlite3* db, const QByteArray& sql)
{
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st_, nullptr) != SQLITE_OK) {
        // st_ must end up null here, as ok() tests nothing else.
        sqlite3_finalize(st_);
        st_ = nullptr;
    }
}

RawStatement::~RawStatement() { sqlite3_finalize(st_); }

RawStatement& RawStatement::bind(int i, const QString& text)
{
    if (text.isNull()) return bindNull(i);
    // SQLITE_STATIC makes SQLite keep the pointer instead of copying, so held_ must own the bytes
    // until reset(). Growth of the vector moves the QByteArray objects but not their heap buffers,
    // so earlier pointers stay good.
    held_.push_back(text.toUtf8());
    sqlite3_bind_text(st_, i, held_.back().constData(), int(held_.back().size()), SQLITE_STATIC);
    return *this;
}

RawStatement& RawStatement::bind(int i, qint64 n)
{
    sqlite3_bind_int64(st_, i, n);
    return *this;
}

RawStatement& RawStatement::bind(int i, double d)
{
    sqlite3_bind_double(st_, i, d);
    return *this;
}

RawStatement& RawStatement::bindNull(int i)
{
    sqlite3_bind_null(st_, i);
    return *this;
}

RawStatement& RawStatement::bindValue(int i, const QVariant& v)
{
    // An invalid variant, such as a missing argument, becomes SQL NULL rather than the empty text
    // that toString() would suggest.
    if (!v.isValid() || v.isNull()) return bindNull(i);
    switch (v.metaType().id()) {
    case QMetaType::QDateTime: return bind(i, v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    case QMetaType::QDate: return bind(i, v.toDate().toString(QStringLiteral("yyyy-MM-dd")));
    case QMetaType::Int:
    case QMetaType::LongLong: return bind(i, v.toLongLong());
    case QMetaType::Double: return bind(i, v.toDouble());
    default: return bind(i, v.toString());
    }
}

int RawStatement::step() { return sqlite3_step(st_); }

bool RawStatement::run()
{
    // The result is taken before reset(), which readies the statement for new bindings. A
    // statement that yields a row counts as failed, since only SQLITE_DONE passes.
    const int rc = sqlite3_step(st_);
    reset();
    return rc == SQLITE_DONE;
}

int RawStatement::selectInto(std::vector<QVariant>& row)
{
    int rc = sqlite3_step(st_);
    if (rc == SQLITE_DONE) {
        reset();
        return 100;
    }
    if (rc != SQLITE_ROW) {
        reset();
        return -1;
    }
    // The values are copied out before the next step, which invalidates SQLite's column memory. If
    // a second row then turns up, the result is -1 although row already holds the first.
    const int n = columns();
    row.resize(size_t(n));
    for (int c = 0; c < n; ++c) row[size_t(c)] = value(c);
    rc = sqlite3_step(st_); // a second row is an error
    reset();
    return rc == SQLITE_DONE ? 0 : -1;
}

void RawStatement::reset()
{
    // The bindings go before held_, so SQLite never keeps a pointer to freed text.
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
    held_.clear();
}

int RawStatement::columns() const { return sqlite3_column_count(st_); }
bool RawStatement::isNull(int c) const { return sqlite3_column_type(st_, c) == SQLITE_NULL; }

QString RawStatement::text(int c) const
{
    // The text is asked for before its byte count, because that call may convert the stored value
    // and the count must describe the converted form.
    const auto* s = reinterpret_cast<const char*>(sqlite3_column_text(st_, c));
    return s ? QString::fromUtf8(s, sqlite3_column_bytes(st_, c)) : QString();
}

qint64 RawStatement::i64(int c) const { return sqlite3_column_int64(st_, c); }
double RawStatement::dbl(int c) const { return sqlite3_column_double(st_, c); }

QDate RawStatement::date(int c) const
{
    const unsigned char* s = sqlite3_column_text(st_, c);
    return parseDate(s, sqlite3_column_bytes(st_, c));
}

QDateTime RawStatement::dateTime(int c) const
{
    const unsigned char* s = sqlite3_column_text(st_, c);
    return parseDateTime(s, sqlite3_column_bytes(st_, c));
}

QVariant RawStatement::value(int c) const
{
    // Goes by the type of the stored value, not the declared column type, so one column can give
    // different variant types from row to row.
    switch (sqlite3_column_type(st_, c)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(i64(c)));
    case SQLITE_FLOAT: return QVariant(dbl(c));
    case SQLITE_NULL: return QVariant();
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st_, c)), sqlite3_column_bytes(st_, c)));
    default: return QVariant(text(c));
    }
}

// ---- RawDb -----------------------------------------------------------------

RawDb::RawDb(const QString& file, int flags)
{
    // Full encoding escapes a "?" or "#" in the path, which would otherwise end the file name
    // early. With mode=rw a missing file is an error and is not created.
    const QByteArray uri = (QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) + QLatin1String("?mode=rw")).toUtf8();
    if (sqlite3_open_v2(uri.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | flags, nullptr) != SQLITE_OK)
        return;
    sqlite3_busy_timeout(db_, 10000);
    ok_ = sqlite3_exec(db_,
                       "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON; "
                       "PRAGMA mmap_size=268435456; PRAGMA cache_size=-16384",
                       nullptr, nullptr, nullptr)
        == SQLITE_OK;
    // The program's own connections read stored dates and sum groups with
    // these functions.
    ok_ = ok_ && rt::registerDateFunctions(db_) && rt::registerGroupFunction(db_);
    prepareControl();
}

RawDb::RawDb(sqlite3* shared) : db_(shared), owned_(false), ok_(shared != nullptr)
{
    if (ok_) prepareControl();
}

void RawDb::prepareControl()
{
    const char* const control[] = {"BEGIN", "BEGIN IMMEDIATE", "COMMIT", "ROLLBACK"};
    for (int i = 0; i < 4; ++i) {
        // The plain pointers stay valid as the map grows, because it holds each statement through
        // a unique_ptr.
        control_[i] = &prepared(control[i]);
        ok_ = ok_ && control_[i]->ok();
    }
}

RawDb::~RawDb()
{
    // Statements must be finalised first: sqlite3_close refuses a connection that still has some.
    // A shared connection loses only the statements prepared here.
    statements_.clear();
    if (owned_) sqlite3_close(db_);
}

QString RawDb::error() const { return db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("no connection"); }

RawStatement& RawDb::prepared(const char* sql)
{
    // The key is the exact SQL text, so one extra space makes a second statement. Callers of the
    // same text share one statement and must not interleave their use of it.
    auto& st = statements_[sql];
    if (!st) st = std::make_unique<RawStatement>(db_, QByteArray(sql));
    return *st;
}

// Counts the rows of the latest INSERT, UPDATE or DELETE on the connection, so read it before the
// next write.
qint64 RawDb::changes() const { return sqlite3_changes64(db_); }

bool RawDb::exec(const char* sql, QString* why)
{
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    *why = QStringLiteral("%1: %2").arg(QString::fromUtf8(sql), QString::fromUtf8(message));
    sqlite3_free(message);
    return false;
}

bool RawDb::fill(const char* sql, int n, const std::function<void(RawStatement&, int)>& bindRow, QString* why)
{
    RawStatement st(db_, QByteArray(sql));
    if (!st.ok()) {
        *why = QStringLiteral("%1: %2").arg(QString::fromUtf8(sql), error());
        return false;
    }
    for (int i = 0; i < n; ++i) {
        // run() cleared the previous row's bindings, so bindRow must set each parameter again; one
        // left out is inserted as NULL. No transaction is opened here, so without one from the
        // caller each row commits by itself.
        bindRow(st, i);
        if (!st.run()) {
            *why = QStringLiteral("%1 (row %2): %3").arg(QString::fromUtf8(sql)).arg(i).arg(error());
            return false;
        }
    }
    return true;
}

bool RawDb::begin() { return control_[0] && control_[0]->run(); }
bool RawDb::beginImmediate() { return control_[1] && control_[1]->run(); }
bool RawDb::commit() { return control_[2] && control_[2]->run(); }
bool RawDb::rollback() { return control_[3] && control_[3]->run(); }

// ---- a grid's retrieve -----------------------------------------------------

long retrieveRaw(RawDb& db, const rt::dw::Definition& def, const QVariantList& args, std::vector<RawRow>& rows, Kept kept)
{
    using rt::dw::ColType;
    std::vector<int> order;
    // order maps placeholders to arguments: with {1, 0, 1}, parameters 1 to 3 take args[1],
    // args[0] and args[1]. An index beyond args binds NULL.
    const QByteArray sql = rt::dw::positionalSql(def.sql, def.arguments, &order).toUtf8();
    std::unique_ptr<RawStatement> own;
    if (kept == Kept::Nothing) own = std::make_unique<RawStatement>(db.handle(), sql);
    RawStatement& st = own ? *own : db.prepared(sql.constData());
    if (!st.ok()) return -1;
    // A kept statement is left ready for its next use, however this one ends.
    const std::unique_ptr<RawStatement, void (*)(RawStatement*)> reset(own ? nullptr : &st,
                                                                       [](RawStatement* s) { s->reset(); });
    for (size_t i = 0; i < order.size(); ++i) st.bindValue(int(i) + 1, args.value(order[i]));
    const int n = int(def.columns.size());
    // The definition and the statement may differ in width. With five columns defined and three
    // returned, each row has five values and the last two stay invalid; surplus result columns are
    // skipped.
    const int got = std::min(n, st.columns());
    std::vector<ColType> types(static_cast<size_t>(n));
    for (int c = 0; c < n; ++c) types[size_t(c)] = def.columns[size_t(c)].type;
    rows.clear();
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
        RawRow r(static_cast<size_t>(n));
        for (int c = 0; c < got; ++c) {
            // NULL is tested before any typed read, as those reads would turn it into 0 or empty
            // text.
            if (st.isNull(c)) continue;
            QVariant& v = r[size_t(c)];
            switch (types[size_t(c)]) {
            case ColType::Text: v = st.text(c); break;
            case ColType::Long:
            case ColType::Money: v = qlonglong(st.i64(c)); break;
            case ColType::Decimal: v = st.dbl(c); break;
            case ColType::Date: v = st.date(c); break;
            case ColType::DateTime: v = st.dateTime(c); break;
            case ColType::Time: {
                const unsigned char* s = sqlite3_column_text(st.handle(), c);
                v = parseTime(s, sqlite3_column_bytes(st.handle(), c));
                break;
            }
            }
        }
        rows.push_back(std::move(r));
    }
    // The loop also ends on an error; rows then still holds what was read so far, so callers must
    // go by the -1.
    return rc == SQLITE_DONE ? long(rows.size()) : -1;
}

QStringList claimIdsRaw(RawDb& db, int count)
{
    RawStatement& read = db.prepared("SELECT last_id FROM record_id_last WHERE only_row = 1");
    RawStatement& write =
        db.prepared("INSERT INTO record_id_last (only_row, last_id) VALUES (1, ?) "
                    "ON CONFLICT (only_row) DO UPDATE SET last_id = excluded.last_id WHERE record_id_last.last_id = ?");
    std::vector<QVariant> row;
    const int rc = read.selectInto(row);
    if (rc < 0) return {};
    QString stored = rc == 0 ? row[0].toString() : QString();
    if (stored.isNull()) stored = QStringLiteral(""); // bound as text, as the layer binds it
    QStringList ids;
    QString last = stored;
    const QDateTime now = QDateTime::currentDateTime();
    // Each id is derived from the one before, all with the same time, and only the last is stored.
    for (int i = 0; i < count; ++i) ids << (last = rt::recordIdAfter(last, now));
    // The update applies only if last_id still equals the value read; otherwise no row changes and
    // no ids are handed out.
    if (!write.bind(1, ids.last()).bind(2, stored).run() || db.changes() != 1) return {};
    return ids;
}

QString retrieveRawRead(RawDb& db, const rt::dw::Definition& def, const QVariantList& args, long* found)
{
    // Kept between calls, so the vector's capacity is reused and the rows live until the next
    // retrieve clears them.
    static std::vector<RawRow> rows;
    const bool begun = db.begin();
    *found = begun ? retrieveRaw(db, def, args, rows) : -1;
    db.commit();
    return *found < 1 ? QStringLiteral("nothing found raw: ") + db.error() : QString();
}

bool fillSaleLinesUnindexed(RawDb& db, const QByteArray& fill, QString* why)
{
    std::vector<std::pair<QByteArray, QByteArray>> indexes; // name, statement
    {
        // The block finalises this query before the schema changes. Indexes without SQL text are
        // those SQLite makes for UNIQUE or PRIMARY KEY; they cannot be dropped, so they are left
        // out.
        RawStatement q(db.handle(),
                       "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND "
                       "tbl_name = 'sale_line' AND sql IS NOT NULL");
        while (q.step() == SQLITE_ROW) indexes.emplace_back(q.text(0).toUtf8(), q.text(1).toUtf8());
    }
    for (const auto& index : indexes)
        if (!db.exec(("DROP INDEX \"" + index.first + '"').constData(), why)) return false;
    if (!db.exec(fill.constData(), why)) return false;
    // The CREATE statements saved before the drop rebuild each index in one pass over the filled
    // table.
    for (const auto& index : indexes)
        if (!db.exec(index.second.constData(), why)) return false;
    return true;
}

} // namespace bench
