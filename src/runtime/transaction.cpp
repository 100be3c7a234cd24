/*
 * Runs SQL against a SQLite file through Qt and reports each outcome in status fields on the
 * transaction object. connect() must succeed first; after that statements are prepared, bound and
 * executed through run(), which opens a transaction lazily before the first one unless AutoCommit
 * is set. One-shot statements share a cache of prepared queries, while a Cursor owns its query and
 * fetches row by row. commit(), rollback() and disconnect() end the transaction and notify the
 * registered listeners. Bind and Row convert values to and from the text and integer forms kept in
 * the database.
 */
#include "runtime/transaction.h"

#include <QFileInfo>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <atomic>
#include <unordered_map>

namespace rt {

namespace {
// Bind writes dates and times in these forms and Row parses them back, so both directions depend
// on the same strings. With the largest unit first and fixed widths, stored text also sorts in
// time order.
const QString kDateFmt = QStringLiteral("yyyy-MM-dd");
const QString kDateTimeFmt = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kTimeFmt = QStringLiteral("HH:mm:ss");
constexpr size_t kCacheLimit = 256;

QDateTime parseDateTime(const QString& s)
{
    // The form Bind writes is tried first, the looser ones after it. The last resort keeps only a
    // leading date: "2024-05-01 noon" becomes midnight of 2024-05-01. Text without one gives an
    // invalid QDateTime.
    QDateTime dt = QDateTime::fromString(s, kDateTimeFmt);
    if (!dt.isValid()) dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid()) dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(s.left(10), kDateFmt);
        if (d.isValid()) dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}
} // namespace

// ---- Bind -------------------------------------------------------------

Bind::Bind(const QDate& d) { if (d.isValid()) v_ = d.toString(kDateFmt); }
// An invalid value leaves v_ as Bind() does, the same result fromVariant() gives for null. The
// format has no fraction, so 08:30:00.250 is stored as 08:30:00.
Bind::Bind(const QDateTime& dt) { if (dt.isValid()) v_ = dt.toString(kDateTimeFmt); }
Bind::Bind(const QTime& t) { if (t.isValid()) v_ = t.toString(kTimeFmt); }

Bind Bind::fromVariant(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return Bind();
    // Money is a custom type whose metatype id is assigned at run time, so it cannot be a case
    // label below.
    if (v.metaType() == QMetaType::fromType<Money>()) return Bind(v.value<Money>());
    switch (v.metaType().id()) {
    case QMetaType::QDate: return Bind(v.toDate());
    case QMetaType::QDateTime: return Bind(v.toDateTime());
    case QMetaType::QTime: return Bind(v.toTime());
    // SQLite has no boolean storage class; truth values are kept as 1 and 0.
    case QMetaType::Bool: return Bind(v.toBool() ? 1 : 0);
    default: break;
    }
    Bind b;
    b.v_ = v;
    return b;
}

// ---- Row --------------------------------------------------------------

bool Row::isNull(int i) const
{
    const QVariant& v = at(i);
    return !v.isValid() || v.isNull();
}
// The getters turn NULL into an empty or zero value, so a caller that must tell NULL from a real 0
// has to ask isNull() first.
QString Row::str(int i) const { return isNull(i) ? QString() : at(i).toString(); }
qint64 Row::i64(int i) const { return isNull(i) ? 0 : at(i).toLongLong(); }
double Row::dbl(int i) const { return isNull(i) ? 0.0 : at(i).toDouble(); }
Money Row::money(int i) const
{
    if (isNull(i)) return Money();
    const QVariant& v = at(i);
    // Amounts are whole fen. A column holding the text "1250" gives the same Money as one holding
    // the integer 1250.
    if (v.metaType().id() == QMetaType::QString) {
        const QString s = v.toString();
        bool ok = false;
        const qlonglong fen = s.toLongLong(&ok);
        if (ok) return Money::fromFen(fen);
    }
    return Money::fromFen(v.toLongLong());
}
QDate Row::date(int i) const
{
    if (isNull(i)) return QDate();
    const QVariant& v = at(i);
    if (v.metaType().id() == QMetaType::QDate) return v.toDate();
    // Cutting to ten characters lets a date be read from a full timestamp: "2024-05-01 08:30:00"
    // is parsed as "2024-05-01".
    return QDate::fromString(v.toString().left(10), kDateFmt);
}
QDateTime Row::dateTime(int i) const
{
    if (isNull(i)) return QDateTime();
    const QVariant& v = at(i);
    if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime();
    return parseDateTime(v.toString());
}
QTime Row::time(int i) const
{
    if (isNull(i)) return QTime();
    const QString s = at(i).toString();
    // The last eight characters are the time of a full timestamp, so "2024-05-01 08:30:00" yields
    // 08:30:00. A short "08:30" fails this format and is matched whole by the next one.
    QTime t = QTime::fromString(s.right(8), kTimeFmt);
    if (!t.isValid()) t = QTime::fromString(s, QStringLiteral("HH:mm"));
    return t;
}

// ---- errors -----------------------------------------------------------

DbError mapDbError(const QSqlError& e)
{
    DbError out;
    // The engine's own message is preferred because the text tests below look for SQLite's
    // wording; the driver text is the fallback.
    out.text = e.databaseText().isEmpty() ? e.driverText() : e.databaseText();
    bool ok = false;
    const long native = e.nativeErrorCode().toLong(&ok);
    // SQLite's extended codes carry the primary code in the low byte: 266, a failed read, gives
    // 266 & 0xff = 10, so the I/O variants need no tests of their own.
    const long primary = ok ? (native & 0xff) : 0;
    const QString t = out.text;
    // The constraint kinds differ only in the extended code, which is why the full number is
    // compared here and not the primary one. The message text decides when the number is not that
    // specific.
    if (native == 1555 || native == 2067 || t.contains(QLatin1String("UNIQUE constraint failed"))
        || t.contains(QLatin1String("PRIMARY KEY")))
        out.code = dberr::DuplicateKey;
    else if (native == 1299 || t.contains(QLatin1String("NOT NULL constraint failed")))
        out.code = dberr::MissingValue;
    else if (native == 787 || native == 275 || t.contains(QLatin1String("FOREIGN KEY constraint failed"))
             || t.contains(QLatin1String("CHECK constraint failed")))
        out.code = dberr::RowInUse;
    else if (primary == 14 || primary == 26)        // cannot open, not a database
        out.code = dberr::ConnectFailed;
    else if (primary == 10 || primary == 11 || primary == 13)  // I/O error, corrupt, disk full
        out.code = dberr::NetworkFailure;
    else if (ok && native != 0)
        out.code = native;
    else
        out.code = -1;
    return out;
}

// ---- Transaction ------------------------------------------------------

struct Transaction::Impl {
    // Kept because removeDatabase() finds the connection by this name.
    QString connection;
    QSqlDatabase db;
    // Keyed by the exact SQL text, so statements share an entry only when their values are bound
    // rather than written into the text.
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> cache;
    // Held outside the cache, so emptying that in prepared() leaves these alone. The index is a
    // Control value, whose order must match kControlSql.
    std::unique_ptr<QSqlQuery> control[3];   // BEGIN, COMMIT, ROLLBACK
    std::vector<std::weak_ptr<std::function<void(bool)>>> endListeners;
};

namespace {
std::atomic<int> connectionSerial{0};
enum Control { Begin, Commit, Rollback };
const char* const kControlSql[] = {"BEGIN", "COMMIT", "ROLLBACK"};
} // namespace

Transaction::Transaction(QString name) : d_(std::make_unique<Impl>()), name_(std::move(name)) {}

Transaction::~Transaction()
{
    // disconnect() commits an open transaction, so the rollback has to come first for uncommitted
    // work to be discarded.
    if (isConnected()) {
        rollback();
        disconnect();
    }
}

bool Transaction::isConnected() const { return d_->db.isValid() && d_->db.isOpen(); }

QSqlDatabase& Transaction::database() { return d_->db; }

void Transaction::setError(const DbError& e)
{
    // SQLCode tells only the outcome: -1 for failure, 0 for success, and 100 where selectInto() or
    // fetch() finds no row. The kind of failure goes into SQLDBCode.
    SQLCode = -1;
    SQLDBCode = e.code;
    SQLErrText = e.text;
    SQLNRows = 0;
}

void Transaction::setOk(long rows)
{
    SQLCode = 0;
    SQLDBCode = 0;
    SQLErrText.clear();
    SQLNRows = rows;
}

QString connectStringValue(const QString& dbparm, const QString& key)
{
    // Finds one key in a semicolon-separated list, which may be wrapped as ConnectString='...'.
    // From "ConnectString='DSN=x;DatabaseFile=data/a.db'" the text between the quotes is split,
    // and the key "databasefile" returns "data/a.db". Without the wrapper the whole string is
    // split. An empty result means the key is absent or has no value.
    QString s = dbparm;
    const qsizetype cs = s.indexOf(QLatin1String("connectstring"), 0, Qt::CaseInsensitive);
    if (cs >= 0) {
        const qsizetype open = s.indexOf(QLatin1Char('\''), cs);
        const qsizetype close = open >= 0 ? s.lastIndexOf(QLatin1Char('\'')) : -1;
        if (open >= 0 && close > open) s = s.mid(open + 1, close - open - 1);
    }
    const QStringList parts = s.split(QLatin1Char(';'));
    for (const QString& p : parts) {
        const qsizetype eq = p.indexOf(QLatin1Char('='));
        // Only the first equals sign separates key from value, so a value may contain more of
        // them. A piece with nothing before the sign is skipped.
        if (eq > 0 && p.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) return p.mid(eq + 1).trimmed();
    }
    return QString();
}

int Transaction::connect()
{
    if (isConnected()) disconnect();
    const QString dbms = DBMS.trimmed().toLower();
    // An empty name, "odbc" and "sqlite" are all accepted and all lead to the same QSQLITE driver.
    if (!dbms.isEmpty() && dbms != QLatin1String("odbc") && dbms != QLatin1String("sqlite")) {
        setError({dberr::ConnectFailed, QStringLiteral("不支持的数据库接口：%1").arg(DBMS)});
        return -1;
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        setError({dberr::ConnectFailed, QStringLiteral("没有找到数据库驱动程序 QSQLITE")});
        return -1;
    }
    // A file named in DBParm takes precedence over Database.
    QString file = connectStringValue(DBParm, QStringLiteral("databasefile"));
    if (file.isEmpty()) file = Database;
    if (file.isEmpty()) {
        setError({dberr::ConnectFailed, QStringLiteral("没有指定数据库文件")});
        return -1;
    }
    file = QDir::current().absoluteFilePath(QString(file).replace(QLatin1Char('\\'), QLatin1Char('/')));
    // Never create a database in place of a missing one: open read-write only.
    if (!QFileInfo(file).isFile()) {
        setError({dberr::ConnectFailed, QStringLiteral("数据库文件不存在：%1").arg(file)});
        return -1;
    }
    // Qt keeps connections in a process-wide table, and adding a name already there replaces that
    // connection. The serial gives each connect its own name.
    d_->connection = QStringLiteral("rt_txn_%1").arg(++connectionSerial);
    d_->db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d_->connection);
    d_->db.setDatabaseName(QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) + QLatin1String("?mode=rw"));
    // The timeout is in milliseconds: a statement that meets another connection's lock keeps
    // trying for up to ten seconds before it fails as busy.
    d_->db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=10000"));
    DbError failure;
    bool ok = d_->db.open();
    if (!ok) {
        failure = mapDbError(d_->db.lastError());
    } else {
        // Local to this branch, so the query is gone before a failed connect reaches
        // removeDatabase().
        QSqlQuery q(d_->db);
        // Card money must survive a power cut: WAL with a full sync on commit.
        for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA foreign_keys=ON",
                                   "SELECT count(*) FROM sqlite_master"}) {
            // synchronous and foreign_keys belong to the connection, not the file, so they are set
            // on each connect; SQLite ignores a foreign_keys change inside a transaction. The
            // final SELECT makes the engine read the schema before success is reported.
            if (!q.exec(QString::fromLatin1(pragma))) {
                failure = mapDbError(q.lastError());
                ok = false;
                break;
            }
        }
    }
    if (!ok) {
        if (failure.code != dberr::DuplicateKey) failure.code = dberr::ConnectFailed;
        d_->db.close();
        // The member handle must let go first: removeDatabase() expects no QSqlDatabase copy still
        // in use.
        d_->db = QSqlDatabase();
        QSqlDatabase::removeDatabase(d_->connection);
        setError(failure);
        return -1;
    }
    file_ = file;
    inTxn_ = false;
    setOk();
    return 0;
}

int Transaction::disconnect()
{
    if (!isConnected()) {
        setError({dberr::NotConnected, QStringLiteral("数据库未连接")});
        return -1;
    }
    if (inTxn_) {
        for (auto& [sql, q] : d_->cache) q->finish();
        // Work that cannot be committed stays open, with its error, rather
        // than vanish with the connection.
        if (!execControl(Commit)) {
            // inTxn_ stays set, so a later commit() or rollback() acts on the same transaction.
            // The listeners have been used up by this call and must register again to hear of
            // that.
            ended(false);
            return -1;
        }
    }
    inTxn_ = false;
    // Listeners run while the connection is still open, before the queries and handle below are
    // released in the order removeDatabase() needs.
    ended(true);
    d_->cache.clear();
    for (auto& q : d_->control) q.reset();
    d_->db.close();
    d_->db = QSqlDatabase();
    QSqlDatabase::removeDatabase(d_->connection);
    file_.clear();
    setOk();
    return 0;
}

bool Transaction::execRaw(const QString& sql)
{
    // Not from the statement cache: a BEGIN must never evict the statement
    // its caller is about to run.
    if (!isConnected()) {
        setError({dberr::NotConnected, QStringLiteral("数据库未连接")});
        return false;
    }
    QSqlQuery q(d_->db);
    if (!q.exec(sql)) {
        setError(mapDbError(q.lastError()));
        return false;
    }
    return true;
}

bool Transaction::execControl(int which)
{
    if (!isConnected()) {
        setError({dberr::NotConnected, QStringLiteral("数据库未连接")});
        return false;
    }
    // Each control statement is prepared on first use and kept until disconnect(). Success leaves
    // the status fields alone, so the callers set them.
    std::unique_ptr<QSqlQuery>& q = d_->control[which];
    if (!q) {
        q = std::make_unique<QSqlQuery>(d_->db);
        if (!q->prepare(QString::fromLatin1(kControlSql[which]))) {
            setError(mapDbError(q->lastError()));
            // Dropping the unprepared query makes the next call prepare it again.
            q.reset();
            return false;
        }
    }
    const bool ok = q->exec();
    // The error is read before finish(), which can clear it.
    if (!ok) setError(mapDbError(q->lastError()));
    q->finish();
    return ok;
}

// A listener fires for one ending only. It is held weakly: its owner cancels it by releasing the
// function.
void Transaction::whenEnded(std::weak_ptr<std::function<void(bool)>> f) { d_->endListeners.push_back(std::move(f)); }

void Transaction::ended(bool committed)
{
    if (d_->endListeners.empty()) return;
    // The list is taken out before the calls, so a listener that registers again waits for the
    // next ending and does not disturb this loop. lock() keeps each function alive while it runs.
    const auto listeners = std::move(d_->endListeners);
    d_->endListeners.clear();
    for (const auto& w : listeners)
        if (const auto f = w.lock()) (*f)(committed);
}

bool Transaction::begin()
{
    // run() calls this before each statement, so even a SELECT opens a transaction. Under
    // AutoCommit no BEGIN is sent and SQLite commits each statement by itself.
    if (AutoCommit || inTxn_) return true;
    if (!execControl(Begin)) return false;
    inTxn_ = true;
    return true;
}

int Transaction::commit()
{
    if (!isConnected()) {
        setError({dberr::NotConnected, QStringLiteral("数据库未连接")});
        return -1;
    }
    if (inTxn_) {
        // finish() resets the cached statements but keeps them prepared, so none is still active
        // when COMMIT runs. Cursor queries are not in the cache and are not touched.
        for (auto& [sql, q] : d_->cache) q->finish();
        if (!execControl(Commit)) {
            ended(false);
            return -1;
        }
        // Cleared only after COMMIT succeeds; a failed one can be retried or rolled back. With no
        // transaction open the call still succeeds.
        inTxn_ = false;
    }
    ended(true);
    setOk();
    return 0;
}

int Transaction::rollback()
{
    if (!isConnected()) {
        setError({dberr::NotConnected, QStringLiteral("数据库未连接")});
        return -1;
    }
    if (inTxn_) {
        for (auto& [sql, q] : d_->cache) q->finish();
        inTxn_ = false;   // SQLite ends the transaction even when ROLLBACK reports an error
        ended(false);
        if (!execControl(Rollback)) return -1;
    }
    ended(false);
    setOk();
    return 0;
}

QSqlQuery* Transaction::prepared(const QString& sql)
{
    if (!isConnected()) {
        setError({dberr::NotConnected, QStringLiteral("数据库未连接")});
        return nullptr;
    }
    auto it = d_->cache.find(sql);
    if (it != d_->cache.end()) return it->second.get();
    // The cache is emptied whole: with 256 entries held, the next new text destroys them all. A
    // returned pointer is therefore good only until a later prepared() call or disconnect(), and
    // callers must not keep it.
    if (d_->cache.size() >= kCacheLimit) d_->cache.clear();
    auto q = std::make_unique<QSqlQuery>(d_->db);
    q->setForwardOnly(true);
    if (!q->prepare(sql)) {
        setError(mapDbError(q->lastError()));
        return nullptr;
    }
    return d_->cache.emplace(sql, std::move(q)).first->second.get();
}

bool Transaction::run(QSqlQuery& q, const Binds& binds)
{
    // On success the query is left active for the caller to read and finish, with the status
    // fields not yet set; on failure the error is already recorded. Binds are positional, counted
    // from 0.
    if (!begin()) return false;
    for (int i = 0; i < int(binds.size()); ++i) q.bindValue(i, binds[size_t(i)].value());
    if (!q.exec()) {
        setError(mapDbError(q.lastError()));
        q.finish();
        // Some failures end the whole transaction inside the engine (a full
        // disk, an I/O error, OR ROLLBACK). A BEGIN succeeds only then, and
        // keeps the next statements inside a transaction as the windows expect.
        if (inTxn_ && !AutoCommit && QSqlQuery(d_->db).exec(QStringLiteral("BEGIN"))) ended(false);
        return false;
    }
    return true;
}

int Transaction::exec(const QString& sql, const Binds& binds)
{
    QSqlQuery* q = prepared(sql);
    if (!q || !run(*q, binds)) return -1;
    // Read before finish(), since an inactive query reports -1 affected rows.
    const long rows = q->isSelect() ? 0 : long(q->numRowsAffected());
    q->finish();
    setOk(rows);
    return 0;
}

int Transaction::selectInto(const QString& sql, const Binds& binds, Row& into)
{
    QSqlQuery* q = prepared(sql);
    if (!q || !run(*q, binds)) return -1;
    // Before next(): on a row, record() copies every value into its fields.
    const int n = q->record().count();
    if (!q->next()) {
        // next() returns false both at the end of the rows and on an error; only lastError() tells
        // them apart.
        if (q->lastError().isValid()) {
            setError(mapDbError(q->lastError()));
            q->finish();
            return -1;
        }
        q->finish();
        setOk(0);
        // Must follow setOk(), which resets SQLCode to 0. The caller's row is left unchanged in
        // this case.
        SQLCode = 100;
        return 100;
    }
    into.values.resize(size_t(n));
    // Copied before the second next(), which moves the forward-only query off this row. If that
    // finds another row, the call fails with the first row already in the caller's hands.
    for (int i = 0; i < n; ++i) into.values[size_t(i)] = q->value(i);
    const bool more = q->next();
    q->finish();
    if (more) {
        setError({-1, QStringLiteral("查询返回了多于一行的结果")});
        return -1;
    }
    setOk(1);
    return 0;
}

Cursor Transaction::declare(const QString& sql, const Binds& binds)
{
    Cursor c;
    // Nothing is sent to the database yet, so errors in the SQL appear at open(). The cursor keeps
    // a plain pointer, and the transaction must outlive it.
    c.t_ = this;
    c.sql_ = sql;
    c.binds_ = binds;
    return c;
}

// ---- Cursor -----------------------------------------------------------

Cursor::Cursor(Cursor&&) noexcept = default;
Cursor& Cursor::operator=(Cursor&&) noexcept = default;
Cursor::~Cursor() = default;

int Cursor::open()
{
    if (!t_) return -1;
    if (!t_->isConnected()) {
        t_->setError({dberr::NotConnected, QStringLiteral("数据库未连接")});
        return -1;
    }
    // A query of its own lets several cursors run the same SQL at once and keeps it clear of cache
    // evictions. Opening again replaces it and starts over from the first row.
    q_ = std::make_unique<QSqlQuery>(t_->database());
    q_->setForwardOnly(true);
    if (!q_->prepare(sql_)) {
        t_->setError(mapDbError(q_->lastError()));
        q_.reset();
        return -1;
    }
    if (!t_->run(*q_, binds_)) {
        q_.reset();
        return -1;
    }
    // Counted once, before the first next(), when record() has no values to copy; each fetch()
    // reuses it.
    cols_ = q_->record().count();
    t_->setOk();
    return 0;
}

int Cursor::fetch(Row& row)
{
    if (!t_) return -1;
    if (!q_) {
        t_->setError({-1, QStringLiteral("游标没有打开")});
        return -1;
    }
    // Returns 0 with a row, 100 past the last one and -1 on error. Neither of the last two changes
    // the row or closes the cursor.
    if (!q_->next()) {
        if (q_->lastError().isValid()) {
            t_->setError(mapDbError(q_->lastError()));
            return -1;
        }
        t_->setOk(0);
        t_->SQLCode = 100;
        return 100;
    }
    row.values.resize(size_t(cols_));
    for (int i = 0; i < cols_; ++i) row.values[size_t(i)] = q_->value(i);
    t_->setOk(1);
    return 0;
}

int Cursor::close()
{
    if (!t_) return -1;
    // Ends the query but not the transaction; closing a cursor that is not open also succeeds.
    q_.reset();
    t_->setOk();
    return 0;
}

// ---- globals ----------------------------------------------------------

Transaction& sqlca()
{
    // Never destroyed: it must outlive every window and Qt's connection list.
    static Transaction* t = new Transaction(QStringLiteral("SQLCA"));
    return *t;
}

QDateTime serverNow(Transaction& t)
{
    if (t.isConnected()) {
        // Bypasses run(), so asking the time neither opens a transaction nor disturbs the status
        // of the statement before it.
        QSqlQuery q(t.database());
        if (q.exec(QStringLiteral("SELECT strftime('%Y-%m-%d %H:%M:%S','now','localtime')")) && q.next())
            return parseDateTime(q.value(0).toString());
    }
    // Reached when not connected or when the query fails. This value carries milliseconds, while
    // the one from SQL has whole seconds.
    return QDateTime::currentDateTime();
}

QDate serverToday(Transaction& t) { return serverNow(t).date(); }

} // namespace rt
