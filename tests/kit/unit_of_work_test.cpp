/*
 * Runs real SQL through the shared transaction rt::sqlca() to pin down how a unit of work ends: by
 * commit, by rollback, by leaving scope, or by a commit the database refuses. The tests write to
 * operation_log and count its rows afterwards, so the count shows what survived. Units sit in
 * inner blocks so that the count runs once they are destroyed. The last test turns to the harness,
 * which must report and undo work an action leaves open.
 */
#include "support/testenv.h"
#include "support/ui.h"

#include "runtime/core/transaction.h"
#include "runtime/core/unit_of_work.h"

#include <gtest/gtest-spi.h>

namespace {

class UnitOfWork : public testing_support::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        connectDatabase();
    }
    static qint64 logRows()
    {
        rt::Row r;
        rt::sqlca().selectInto(QStringLiteral("SELECT COUNT(*) FROM operation_log"), {}, r);
        // Even a SELECT leaves a transaction open, so this ends it; otherwise the check for an
        // open transaction after a count would trip on the count itself.
        rt::sqlca().commit();
        return r.i64(0);
    }
    // Returns the statement's code, 0 on success, and leaves the row uncommitted for the caller's
    // unit to keep or drop.
    static int logRow(const char* operation)
    {
        return rt::sqlca().exec(QStringLiteral("INSERT INTO operation_log (operator_name, operation) VALUES ('sys', ?)"),
                                {operation});
    }
};

} // namespace

TEST_F(UnitOfWork, KeepsOnlyWhatItCommits)
{
    {
        rt::UnitOfWork unit;
        ASSERT_EQ(logRow("kept"), 0);
        EXPECT_EQ(unit.commit(), 0);
    }
    {
        rt::UnitOfWork unit;
        ASSERT_EQ(logRow("dropped"), 0);
    } // left without a commit
    EXPECT_EQ(logRows(), 1);
    EXPECT_TRUE(testing_support::openTransaction().isEmpty());
}

TEST_F(UnitOfWork, AFailedStatementKeepsItsReasonAfterTheRollback)
{
    rt::Transaction& t = rt::sqlca();
    {
        rt::UnitOfWork unit;
        ASSERT_EQ(logRow("first"), 0);
        EXPECT_NE(t.exec(QStringLiteral("INSERT INTO no_such_table VALUES (1)")), 0);
        unit.rollback();
        EXPECT_TRUE(unit.error().contains(QLatin1String("no_such_table"))) << unit.error().toStdString();
        // Read after the rollback on purpose: a rollback that succeeds must not overwrite the
        // failed statement's code.
        EXPECT_EQ(t.SQLCode, -1);
    }
    EXPECT_EQ(logRows(), 0);
}

TEST_F(UnitOfWork, AFailedCommitRollsTheUnitBack)
{
    rt::Transaction& t = rt::sqlca();
    ASSERT_EQ(t.exec(QStringLiteral("CREATE TABLE parent_row (id INTEGER PRIMARY KEY)")), 0);
    ASSERT_EQ(t.exec(QStringLiteral("CREATE TABLE child_row (id INTEGER REFERENCES parent_row (id) "
                                    "DEFERRABLE INITIALLY DEFERRED)")),
              0);
    // Commits the tables first, so the refused commit below takes back only the unit's own rows.
    ASSERT_EQ(t.commit(), 0);
    {
        rt::UnitOfWork unit;
        ASSERT_EQ(logRow("with the child"), 0);
        ASSERT_EQ(t.exec(QStringLiteral("INSERT INTO child_row VALUES (7)")), 0); // checked at COMMIT
        EXPECT_EQ(unit.commit(), -1);
        EXPECT_FALSE(unit.error().isEmpty());
        EXPECT_TRUE(unit.finished());
    }
    EXPECT_TRUE(testing_support::openTransaction().isEmpty());
    EXPECT_EQ(logRows(), 0);
}

TEST_F(UnitOfWork, TheHarnessFailsAnActionThatLeavesWorkOpen)
{
    EXPECT_NONFATAL_FAILURE(testing_support::operatorAction(QStringLiteral("writing"), [] { logRow("pending"); }),
                            "a write pending in the shared transaction");
    EXPECT_EQ(logRows(), 0); // the harness took it back
    EXPECT_NONFATAL_FAILURE(testing_support::operatorAction(QStringLiteral("reading"),
                                                            [] {
                                                                rt::Row r;
                                                                rt::sqlca().selectInto(
                                                                    QStringLiteral("SELECT 1 FROM operator"), {}, r);
                                                            }),
                            "a read transaction left open");
    // Nested actions (a response window's buttons) count with the outer one.
    testing_support::operatorAction(QStringLiteral("outer"), [] {
        rt::UnitOfWork unit;
        logRow("outer");
        // The outer row is still uncommitted when this returns, so a check at the inner action's
        // end would fail here.
        testing_support::operatorAction(QStringLiteral("inner"), [] {});
        unit.commit();
    });
    EXPECT_EQ(logRows(), 1);
}
