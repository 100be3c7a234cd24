/*
 * Gives each test a temporary working folder with its own writable database and default settings,
 * and the tools to prepare, damage and inspect that database. SetUp makes the folder current but
 * does not connect; a test calls connectDatabase before the helpers that run SQL. These work on
 * the one shared transaction rt::sqlca(), and exec, one and queryPlan end with a commit, so
 * calling them midway also commits what the test had pending.
 */
#include "support/database_test.h"

#include "runtime/core/date_rewrite.h"
#include "runtime/core/globals.h"
#include "runtime/core/secrets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <sqlite3.h>

namespace testing_support {

// The reference points into a table that lives as long as the process; a later call with a new
// password may move its entries, so copy the hash rather than hold on to the reference.
const QString& cachedHash(const QString& password)
{
    static QHash<QString, QString> hashes;
    auto it = hashes.find(password);
    if (it == hashes.end()) it = hashes.insert(password, rt::hashPassword(password));
    return *it;
}

QString openTransaction()
{
    rt::Transaction& t = rt::sqlca();
    if (!t.isConnected() || !t.database().driver()) return QString();
    const QVariant h = t.database().driver()->handle();
    // The driver hands its handle over in a QVariant; the type name must match before the content
    // is read as a sqlite3 pointer.
    if (qstrcmp(h.typeName(), "sqlite3*") != 0) return QString();
    sqlite3* db = *static_cast<sqlite3* const*>(h.data());
    if (!db || sqlite3_get_autocommit(db)) return QString();
    // A plain BEGIN takes no lock until a statement reads or writes; a transaction that has done
    // neither yet lands in the default case.
    switch (sqlite3_txn_state(db, nullptr)) {
    case SQLITE_TXN_WRITE: return QStringLiteral("a write pending in the shared transaction");
    case SQLITE_TXN_READ: return QStringLiteral("a read transaction left open");
    default: return QStringLiteral("a transaction begun and left open");
    }
}

DatabaseTest::DatabaseTest() = default;
DatabaseTest::~DatabaseTest() = default;

void DatabaseTest::SetUp()
{
    tmp_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(tmp_->isValid());
    oldCwd_ = QDir::currentPath();
    QDir::setCurrent(tmp_->path());
    ASSERT_TRUE(QFile::copy(QStringLiteral(CLUBMAIN_DELIVERED_DB), path(QStringLiteral("clubmain.db"))));
    QFile::setPermissions(path(QStringLiteral("clubmain.db")), QFile::ReadOwner | QFile::WriteOwner);
    const QDir defaults(QStringLiteral(CLUBMAIN_SOURCE_DIR "/resources/defaults"));
    for (const QString& f : defaults.entryList(QDir::Files)) QFile::copy(defaults.filePath(f), path(f));
    QDir().mkpath(path(QStringLiteral("pics")));
    // Clears what an earlier test left in the process-wide globals, such as the operator set by
    // loginAs.
    rt::app() = rt::AppGlobals();
}

void DatabaseTest::TearDown()
{
    // The connection goes first and the working folder is left next, so that neither still uses
    // the folder when it is deleted.
    closeDatabase();
    QDir::setCurrent(oldCwd_);
    tmp_.reset();
}

QString DatabaseTest::dir() const { return tmp_->path(); }
QString DatabaseTest::path(const QString& name) const { return tmp_->filePath(name); }

void DatabaseTest::connectDatabase()
{
    rt::Transaction& t = rt::sqlca();
    t.DBMS = QStringLiteral("sqlite");
    t.DBParm.clear();
    t.Database = path(QStringLiteral("clubmain.db"));
    ASSERT_EQ(t.connect(), 0) << t.SQLErrText.toStdString();
}

void DatabaseTest::closeDatabase()
{
    rt::Transaction& t = rt::sqlca();
    if (t.isConnected()) {
        t.rollback();
        t.disconnect();
    }
}

// RAISE(ABORT) undoes the refused statement but leaves the transaction open, so earlier work in it
// survives. The counter runs over the whole process, which keeps the trigger names distinct.
void DatabaseTest::refuse(const char* statement, const char* table, const char* when)
{
    static int n = 0;
    rt::Transaction& t = rt::sqlca();
    const QString name = QStringLiteral("refuse_%1").arg(++n);
    const QString sql = QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 %4 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                            .arg(name)
                            .arg(QString::fromUtf8(statement), QString::fromUtf8(table),
                                 when ? QStringLiteral("WHEN ") + QString::fromUtf8(when) : QString());
    ASSERT_EQ(t.exec(sql), 0) << t.SQLErrText.toStdString();
    // Committed, so that a later rollback does not take the trigger away with it.
    ASSERT_EQ(t.commit(), 0);
    refusals_ << name;
}

void DatabaseTest::allowAll()
{
    rt::Transaction& t = rt::sqlca();
    for (const QString& name : refusals_)
        ASSERT_EQ(t.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(name)), 0) << t.SQLErrText.toStdString();
    refusals_.clear();
    ASSERT_EQ(t.commit(), 0);
}

void DatabaseTest::damageIndex(const QString& index)
{
    const qint64 page = one(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"), {index}).toLongLong();
    const qint64 size = one(QStringLiteral("PRAGMA page_size")).toLongLong();
    ASSERT_GT(page, 1) << index.toStdString();
    ASSERT_GT(size, 0);
    rt::Transaction& t = rt::sqlca();
    const QString file = t.databaseFile();
    closeDatabase();
    // Every page in the file itself, none left in the log to shadow it.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    const int rc = sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK);
    ASSERT_EQ(QFileInfo(file + QStringLiteral("-wal")).size(), 0);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // SQLite counts pages from 1: page 5 of 4096 bytes starts at byte 16384.
    ASSERT_TRUE(f.seek((page - 1) * size));
    ASSERT_EQ(f.write(QByteArray(int(size), '\0')), size);
    f.close();
    ASSERT_EQ(t.connect(), 0) << t.SQLErrText.toStdString();
}

void DatabaseTest::loginAs(const QString& uid) { rt::app().current_operator_name = uid; }

void DatabaseTest::removeDatabase() { QFile::remove(path(QStringLiteral("clubmain.db"))); }

void DatabaseTest::exec(const QString& sql, const rt::Binds& binds)
{
    rt::Transaction& t = rt::sqlca();
    ASSERT_EQ(t.exec(sql, binds), 0) << t.SQLErrText.toStdString();
    ASSERT_EQ(t.commit(), 0);
}

// Drops the date triggers, stores the rows, rewrites the dates on the same connection and then
// creates the triggers again. The rewrite has to come before their return, and the one commit
// stands at the end.
void DatabaseTest::storedBefore(const QString& sql, const rt::Binds& binds)
{
    rt::Transaction& t = rt::sqlca();
    // The triggers that keep today's writes in one form came with the
    // upgrade that rewrote what was stored before.
    std::vector<std::pair<QString, QString>> triggers;
    // Escaped because a bare _ stands for any character in LIKE: unescaped, a name holding
    // "updates" would match as well.
    rt::Cursor cur = t.declare(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' "
                                              "AND name LIKE '%!_date!_%' ESCAPE '!'"));
    ASSERT_EQ(cur.open(), 0) << t.SQLErrText.toStdString();
    rt::Row row;
    while (cur.fetch(row) == 0) triggers.emplace_back(row.str(0), row.str(1));
    cur.close();
    ASSERT_FALSE(triggers.empty());
    for (const auto& [name, create] : triggers) ASSERT_EQ(t.exec(QStringLiteral("DROP TRIGGER ") + name), 0);
    ASSERT_EQ(t.exec(sql, binds), 0) << t.SQLErrText.toStdString();
    QString error;
    ASSERT_TRUE(rt::normaliseStoredDates(t.handle(), &error)) << error.toStdString();
    for (const auto& [name, create] : triggers) ASSERT_EQ(t.exec(create), 0) << t.SQLErrText.toStdString();
    ASSERT_EQ(t.commit(), 0);
}

QString DatabaseTest::one(const QString& sql, const rt::Binds& binds)
{
    rt::Row r;
    rt::sqlca().selectInto(sql, binds, r);
    // Ends the read, so that it does not stay behind as an open read transaction.
    rt::sqlca().commit();
    return r.size() ? r.str(0) : QStringLiteral("<none>");
}

QString DatabaseTest::queryPlan(const QString& sql, const rt::Binds& binds)
{
    rt::Cursor cur = rt::sqlca().declare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, binds);
    EXPECT_EQ(cur.open(), 0) << rt::sqlca().SQLErrText.toStdString();
    QStringList plan;
    // Column 3 of a plan row, counted from 0, is its readable detail.
    rt::Row row;
    while (cur.fetch(row) == 0) plan << row.str(3);
    cur.close();
    rt::sqlca().commit();
    return plan.join(QLatin1Char('\n'));
}

} // namespace testing_support
