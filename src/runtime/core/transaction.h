#pragma once
// The transaction object: one database connection with the status fields the
// windows test after every statement. There is no auto-commit: every
// statement runs in the open transaction until commit() or rollback().
// Values always travel as bound parameters, never inside the SQL text.
#include "runtime/core/money.h"
#include "runtime/core/work_shown.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class QSqlError;
class QSqlQuery;
class QSqlDatabase;
struct sqlite3;
struct sqlite3_stmt;

namespace rt {

// SQLCode of a select-into or a fetch that found no row (0: a row, -1: an
// error), as the callers test it.
inline constexpr int kNoRow = 100;

// A value bound into a statement, already in the form the database stores:
// money as integer fen, dates as "yyyy-MM-dd", date-times as
// "yyyy-MM-dd HH:mm:ss", times as "HH:mm:ss".
class Bind {
public:
    Bind() = default; // null
    Bind(std::nullptr_t) { }
    Bind(const QString& s) : v_(s) { }
    Bind(const char* s) : v_(QString::fromUtf8(s)) { }
    Bind(int n) : v_(qlonglong(n)) { }
    Bind(long n) : v_(qlonglong(n)) { }
    Bind(long long n) : v_(qlonglong(n)) { }
    Bind(double d) : v_(d) { }
    Bind(Money m) : v_(qlonglong(m.fen())) { }
    Bind(const QDate& d);
    Bind(const QDateTime& dt);
    Bind(const QTime& t);
    static Bind fromVariant(const QVariant& v);
    const QVariant& value() const { return v_; }

private:
    QVariant v_;
};
using Binds = std::vector<Bind>;

// One fetched row; columns count from 0.
class Row {
public:
    std::vector<QVariant> values;
    int size() const { return int(values.size()); }
    bool isNull(int i) const;
    const QVariant& at(int i) const { return values.at(size_t(i)); }
    QString str(int i) const; // null reads as the empty string
    qint64 i64(int i) const;
    double dbl(int i) const;
    Money money(int i) const; // stored fen
    QDate date(int i) const;
    QDateTime dateTime(int i) const;
    QTime time(int i) const;
};

// A database error in the numbers the messages key on.
struct DbError {
    long code = 0;
    QString text;
};
namespace dberr {
constexpr long DuplicateKey = 2627;
constexpr long MissingValue = 515;
constexpr long RowInUse = 547;
constexpr long ConnectFailed = 10005;
constexpr long NetworkFailure = 10025;
// What the engine reports of the file itself, so that the operator hears
// what it is and not of a network.
constexpr long DiskFull = 10013;
constexpr long IoError = 10010;
constexpr long ReadOnly = 10008;
constexpr long Corrupt = 10011;
constexpr long NotConnected = -1;
} // namespace dberr
DbError mapDbError(const QSqlError& e);

class Transaction;

class Cursor {
public:
    Cursor() = default;
    Cursor(Cursor&&) noexcept;
    Cursor& operator=(Cursor&&) noexcept;
    ~Cursor();
    int open();          // the transaction's SQLCode
    int fetch(Row& row); // 0 a row, 100 no more rows, -1 error
    int close();

private:
    friend class Transaction;
    Transaction* t_ = nullptr;
    QString sql_;
    Binds binds_;
    std::unique_ptr<QSqlQuery> q_;
    int cols_ = 0;
};

class Transaction {
public:
    explicit Transaction(QString name = QStringLiteral("SQLCA"));
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    QString name() const { return name_; }

    // Settings. With DBMS "odbc" the database file is the connect string's
    // databasefile (DBParm "connectstring='…;databasefile=…;…'"); with DBMS
    // "sqlite" it is Database. User id and password are accepted and not
    // used by the embedded engine.
    QString DBMS, Database, DBParm, LogId, LogPass, ServerName, UserId, DBPass, Lock;
    bool AutoCommit = false;

    // Status of the last statement.
    long SQLCode = 0; // 0 success, 100 not found, -1 error
    long SQLDBCode = 0;
    QString SQLErrText;
    long SQLNRows = 0;

    // An upgrade on the way in is shown by showUpgrade, when it is given,
    // and so is a write's long wait for another desk's work (a mend).
    // placed: the data were brought to the place rule just now (a restore's
    // copy), and are not read for it again.
    int connect(const ShowWork& showUpgrade = {}, bool placed = false);
    int disconnect(); // commits what is open, as the platform does
    bool isConnected() const;
    int commit();
    int rollback();
    // Starts the unit's transaction holding the write lock (waiting for
    // another instance's unit to end), for a unit that reads what it then
    // writes. A unit whose first statement writes gets this by itself.
    int beginWrite();
    // True while the engine has a transaction open on this connection.
    bool engineInTransaction() const;

    int exec(const QString& sql, const Binds& binds = {});
    int selectInto(const QString& sql, const Binds& binds, Row& into);
    Cursor declare(const QString& sql, const Binds& binds = {});

    QString databaseFile() const { return file_; }
    QSqlDatabase& database();
    // The engine's own handle, for what only the engine offers (an online
    // copy of the open database); null when not connected.
    sqlite3* handle() const;
    // For the runtime's own engines (grids): a prepared statement from the
    // cache, inside the open transaction. Null on failure (status set).
    QSqlQuery* prepared(const QString& sql);
    bool run(QSqlQuery& q, const Binds& binds); // binds, begins, executes; sets the status
    // For the grids' retrieve: the statement prepared on the engine's
    // handle, bound as run() binds, stepped inside the open transaction;
    // row(statement) reads each row and answers false to stop. True when it
    // ran to its end or was stopped; false on failure (status set).
    bool stepRows(const QString& sql, const Binds& binds, const std::function<bool(sqlite3_stmt*)>& row);
    void setError(const DbError& e);
    void setOk(long rows = 0);
    // Calls f once when the open transaction ends: true when its work was
    // committed, false when it was rolled back or could not be committed.
    // Held weakly: the caller keeps f alive while it wants the call.
    void whenEnded(std::weak_ptr<std::function<void(bool)>> f);

private:
    friend class Cursor;
    friend QDateTime serverNow(Transaction& t);
    bool begin(bool write);
    bool requireConnection(); // false (status set) when not connected
    bool execRaw(const QString& sql);
    bool openChecked(const QString& file, DbError* failure, const ShowWork& showUpgrade, bool placed);
    // After a failure: the engine may have ended the transaction itself.
    void syncAfterFailure(bool hadWritten);
    int engineTxnState() const;  // 0 none, 1 read, 2 write
    bool execControl(int which); // BEGIN, COMMIT or ROLLBACK, prepared once
    void ended(bool committed);

    struct Impl;
    std::unique_ptr<Impl> d_;
    QString name_;
    QString file_;
    bool inTxn_ = false;
    // The engine rolled back the unit's writes after a failure: the unit can
    // only end in a rollback, whatever else runs before it.
    bool lost_ = false;
    DbError lostError_;
};

// The program's one shared transaction.
Transaction& sqlca();

// The database's clock (the "server" time of the windows); the local clock
// when not connected.
QDateTime serverNow(Transaction& t = sqlca());
// What serverNow reads instead of the database's clock when set: tests
// put the desk at a given moment (a sale paid just after midnight).
std::function<QDateTime()>& serverClock();
QDate serverToday(Transaction& t = sqlca());

// Parses a key of an ODBC-style connect string inside DBParm: values may be
// braced ("{a;b}", a "}" inside doubled), the string may be quoted.
QString connectStringValue(const QString& dbparm, const QString& key);
// A value as it goes into a connect string: braced when it holds anything
// that could end it or be read as a brace, "}" doubled inside.
QString connectStringQuote(const QString& value);

// Tests shorten how long a desk's write waits for another's write lock while
// no other desk's write goes through and no mend is under way, before it
// gives up; 0: the usual time.
void setDeskLockWaitForTests(int ms);

// A table or column name as it goes into a statement: double-quoted, a
// quote inside doubled. For names the program reads from its own schema.
QString quotedIdentifier(const QString& name);

} // namespace rt
