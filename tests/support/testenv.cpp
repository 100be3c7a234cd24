/*
 * Runs each test in a temporary folder of its own, made the current one, with a copy of the
 * database, the default files and a separate registry. SetUp() also resets the process-wide
 * globals, but connecting is left to connectDatabase(). The SQL helpers share the one global
 * transaction and commit at their end, which also commits whatever the test had pending there.
 */
#include "support/testenv.h"

#include "support/ui.h"
#include "runtime/globals.h"
#include "runtime/object.h"
#include "runtime/registry.h"
#include "runtime/secrets.h"
#include "runtime/transaction.h"
#include "runtime/window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

namespace testing_support {

// Each password is hashed once per process. The reference points into the table, where a later
// call with a new password may move entries, so copy the value to keep it longer.
const QString& cachedHash(const QString& password)
{
    static QHash<QString, QString> hashes;
    auto it = hashes.find(password);
    if (it == hashes.end()) it = hashes.insert(password, rt::hashPassword(password));
    return *it;
}

AppTest::AppTest() = default;
AppTest::~AppTest() = default;

void AppTest::SetUp()
{
    tmp_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(tmp_->isValid());
    oldCwd_ = QDir::currentPath();
    QDir::setCurrent(tmp_->path());
    ASSERT_TRUE(QFile::copy(QStringLiteral(CLUBMAIN_DELIVERED_DB), path(QStringLiteral("clubmain.db"))));
    // QFile::copy() takes the permissions along, so a read-only source would leave the test a
    // database it cannot write.
    QFile::setPermissions(path(QStringLiteral("clubmain.db")), QFile::ReadOwner | QFile::WriteOwner);
    const QDir defaults(QStringLiteral(CLUBMAIN_SOURCE_DIR "/resources/defaults"));
    for (const QString& f : defaults.entryList(QDir::Files)) QFile::copy(defaults.filePath(f), path(f));
    QDir().mkpath(path(QStringLiteral("pics")));

    auto d = std::make_unique<ScriptedDialogs>();
    // Taken before the move, as d cannot be used after it.
    dialogs_ = d.get();
    rt::setDialogs(std::move(d));
    rt::setRegistryStore(std::make_unique<rt::FileRegistryStore>(registryFile()));
    rt::app() = rt::AppGlobals();
    rt::open_parameter().clear();
    rt::runtime_error().clear();
}

void AppTest::TearDown()
{
    clearResponses();
    // Deletion is deferred so that the pointers in this list stay valid throughout the loop, even
    // where one window owns another.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* win = qobject_cast<rt::Window*>(w))
            win->deleteLater();
        else if (w->isVisible())
            w->close();
    }
    QApplication::processEvents();
    // processEvents() does not carry out deferred deletions outside an event loop; without this
    // the windows would outlive the connection closed below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    rt::Transaction& t = rt::sqlca();
    if (t.isConnected()) {
        t.rollback();
        t.disconnect();
    }
    // Checked after the windows are gone, so boxes shown on the way out still count. The pointer
    // is null when SetUp() stopped early, as TearDown() runs even then.
    if (dialogs_) dialogs_->verify();
    rt::setDialogs(nullptr);
    dialogs_ = nullptr;
    rt::setRegistryStore(nullptr);
    // The process must leave the folder before reset() deletes it.
    QDir::setCurrent(oldCwd_);
    tmp_.reset();
}

QString AppTest::dir() const { return tmp_->path(); }
QString AppTest::path(const QString& name) const { return tmp_->filePath(name); }
QString AppTest::registryFile() const { return tmp_->filePath(QStringLiteral("registry.ini")); }

void AppTest::connectDatabase()
{
    rt::Transaction& t = rt::sqlca();
    t.DBMS = QStringLiteral("sqlite");
    t.DBParm.clear();
    t.Database = path(QStringLiteral("clubmain.db"));
    ASSERT_EQ(t.connect(), 0) << t.SQLErrText.toStdString();
}

void AppTest::refuse(const char* statement, const char* table, const char* when)
{
    static int n = 0;
    rt::Transaction& t = rt::sqlca();
    const QString name = QStringLiteral("refuse_%1").arg(++n);
    // The three-text arg() fills its places in one pass, so a %1 inside the condition stays as
    // written. INSERT, t and NEW.x > 5 give BEFORE INSERT ON t WHEN NEW.x > 5; a null condition
    // refuses every row.
    const QString sql = QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 %4 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                            .arg(name)
                            .arg(QString::fromUtf8(statement), QString::fromUtf8(table),
                                 when ? QStringLiteral("WHEN ") + QString::fromUtf8(when) : QString());
    ASSERT_EQ(t.exec(sql), 0) << t.SQLErrText.toStdString();
    ASSERT_EQ(t.commit(), 0);
    refusals_ << name;
}

void AppTest::allowAll()
{
    rt::Transaction& t = rt::sqlca();
    for (const QString& name : refusals_)
        ASSERT_EQ(t.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(name)), 0) << t.SQLErrText.toStdString();
    refusals_.clear();
    ASSERT_EQ(t.commit(), 0);
}

void AppTest::loginAs(const QString& uid) { rt::app().current_operator_name = uid; }

void AppTest::removeDatabase() { QFile::remove(path(QStringLiteral("clubmain.db"))); }

void AppTest::exec(const QString& sql, const rt::Binds& binds)
{
    rt::Transaction& t = rt::sqlca();
    ASSERT_EQ(t.exec(sql, binds), 0) << t.SQLErrText.toStdString();
    ASSERT_EQ(t.commit(), 0);
}

QString AppTest::one(const QString& sql, const rt::Binds& binds)
{
    rt::Row r;
    rt::sqlca().selectInto(sql, binds, r);
    rt::sqlca().commit();
    // The marker text tells a missing row from an empty value.
    return r.size() ? r.str(0) : QStringLiteral("<none>");
}

QString AppTest::queryPlan(const QString& sql, const rt::Binds& binds)
{
    rt::Cursor cur = rt::sqlca().declare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, binds);
    // EXPECT, because gtest's ASSERT cannot be used in a function that returns a value. Column 3,
    // counted from 0, holds SQLite's description of each plan step.
    EXPECT_EQ(cur.open(), 0) << rt::sqlca().SQLErrText.toStdString();
    QStringList plan;
    rt::Row row;
    while (cur.fetch(row) == 0) plan << row.str(3);
    cur.close();
    rt::sqlca().commit();
    return plan.join(QLatin1Char('\n'));
}

} // namespace testing_support
