#pragma once
// A fresh working folder per test with the delivered database and the
// default ini files: what a test of the database layer or of the club's
// rules needs, without a screen (testenv.h adds the windows' harness).
#include "runtime/core/transaction.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

class QTemporaryDir;

namespace testing_support {

// A password's hash, made once per test run: hashing is slow on purpose.
const QString& cachedHash(const QString& password);
// What is open in the shared transaction: "" none, else a description.
QString openTransaction();

class DatabaseTest : public ::testing::Test {
public:
    DatabaseTest();
    ~DatabaseTest() override;

protected:
    void SetUp() override;
    void TearDown() override;

    QString dir() const; // the working folder (also the current folder)
    QString path(const QString& name) const;
    // Connects the shared transaction to the folder's clubmain.db.
    void connectDatabase();
    // Rolls back and disconnects the shared transaction, if connected.
    static void closeDatabase();
    // Removes the folder's database (for the connection-failure roads).
    void removeDatabase();
    // Makes the database refuse statements of this kind ("INSERT", "UPDATE"
    // …) on table, or only those for which the condition on NEW/OLD holds.
    void refuse(const char* statement, const char* table, const char* when = nullptr);
    // Takes back every refusal made so far.
    void allowAll();
    // The page at the root of index written over with zeros in the file, as
    // a disk fault leaves it: every look-up through the index fails as on a
    // damaged file, the rest reads as before. The shared transaction is
    // connected again with its settings.
    void damageIndex(const QString& index);
    // Makes uid the logged-in operator, as a successful login does.
    static void loginAs(const QString& uid);
    // A statement of the fixture's own, committed; a failure fails the test.
    void exec(const QString& sql, const rt::Binds& binds = {});
    // Rows as an earlier version, a hand edit or an imported file stored
    // them (dates in any spelling), then brought to this version as the
    // upgrade and the restore bring them.
    void storedBefore(const QString& sql, const rt::Binds& binds = {});
    // The first column of the first row ("<none>" without a row), read and
    // ended at once.
    static QString one(const QString& sql, const rt::Binds& binds = {});
    // The engine's query plan of sql on the shared connection: its lines'
    // details, one a line.
    static QString queryPlan(const QString& sql, const rt::Binds& binds = {});

private:
    std::unique_ptr<QTemporaryDir> tmp_;
    QString oldCwd_;
    QStringList refusals_;
};

} // namespace testing_support
