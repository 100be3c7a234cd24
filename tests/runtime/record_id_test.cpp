#include "runtime/core/record_id.h"
#include "runtime/core/transaction.h"
#include "runtime/core/unit_of_work.h"
#include "support/child.h"
#include "support/testenv.h"

#include <QDateTime>
#include <QFile>
#include <QSet>
#include <QThread>
#include <cstdio>
#include <sqlite3.h>

using testing_support::AppTest;

// The next id after the last one handed out: the clock's hundredth when it
// is past the last, else the last plus a hundredth, carried through the
// calendar.
TEST(RecordId, NextIdAfterTheLast)
{
    const QDateTime t(QDate(2031, 2, 3), QTime(4, 5, 6, 789));
    struct Case {
        const char* last;
        QDateTime now;
        const char* next;
    } cases[] = {
        {"", t, "31020304050678"},               // none yet: the clock
        {"31020304050678", t, "31020304050679"}, // the same hundredth
        {"31020304050678", t.addMSecs(3), "31020304050679"},
        {"31020304050678", t.addSecs(1), "31020304050778"},     // the clock is past it
        {"31020304050678", t.addSecs(-3600), "31020304050679"}, // the clock went back
        {"31020304050699", t, "31020304050700"},                // into the second
        {"31020304055999", t, "31020304060000"},                // the minute
        {"31020304595999", t, "31020305000000"},                // the hour
        {"31022823595999", t, "31030100000000"},                // the day and month
        {"32022823595999", t, "32022900000000"},                // a leap year
        {"23123123595999", QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59, 995)), "24010100000000"},
        {"31023104050600", t, "31020304050678"}, // not a date: the clock
        {"v9-17", t, "31020304050678"},          // not an id: the clock
    };
    for (const Case& c : cases)
        EXPECT_EQ(rt::recordIdAfter(QString::fromLatin1(c.last), c.now), QString::fromLatin1(c.next)) << c.last;
}

namespace {

class RecordIdClaims : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        connectDatabase();
    }
    static QString stored() { return one(QStringLiteral("SELECT last_id FROM record_id_last")); }
};

} // namespace

// Claims follow the database's last id, not only the clock; a rolled-back
// unit gives its claim back; the claim holds the write lock until the unit
// ends, so no other instance can claim or write in between.
TEST_F(RecordIdClaims, FollowTheStoredLastUnderTheWriteLock)
{
    rt::Transaction& t = rt::sqlca();
    // Another desk's clock runs a long way ahead.
    exec(QStringLiteral("UPDATE record_id_last SET last_id = '49010100000000'"));
    {
        rt::UnitOfWork unit;
        const QStringList ids = rt::claimRecordIds(t, 3);
        EXPECT_EQ(ids, (QStringList{"49010100000001", "49010100000002", "49010100000003"}));

        // Held until the unit ends: a second connection cannot take the lock.
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path(QStringLiteral("clubmain.db"))).constData(), &other), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_BUSY);
        sqlite3_close(other);
        ASSERT_EQ(unit.commit(), 0);
    }
    EXPECT_EQ(stored(), "49010100000003");

    {
        rt::UnitOfWork unit;
        EXPECT_EQ(rt::claimRecordId(t), "49010100000004");
    } // rolled back
    EXPECT_EQ(stored(), "49010100000003");

    // A unit that has read first still claims (it takes the lock then); a
    // missing row is made again.
    exec(QStringLiteral("DELETE FROM record_id_last"));
    {
        rt::UnitOfWork unit;
        rt::Row r;
        ASSERT_EQ(t.selectInto(QStringLiteral("SELECT count(*) FROM operator"), {}, r), 0);
        const QString id = rt::claimRecordId(t);
        EXPECT_EQ(id.size(), 14);
        ASSERT_EQ(unit.commit(), 0);
        EXPECT_EQ(stored(), id);
    }

    // Without its table the claim fails with the database's reason.
    exec(QStringLiteral("DROP TABLE record_id_last"));
    rt::UnitOfWork unit;
    EXPECT_TRUE(rt::claimRecordIds(t, 2).isEmpty());
    EXPECT_EQ(t.SQLCode, -1);
    EXPECT_FALSE(unit.error().isEmpty());
}

namespace {

// An instance of the program on file claiming ids as fast as it can, in
// units of one to three rows, some of which read first, each unit holding
// the write lock holdMs longer (as a loaded machine stretches it), a unit
// waiting at most waitMs (0: the usual time) while no other's write goes
// through. 0 once every unit is written.
std::function<int()> claimingInstance(const QString& file, const char* who, int units, int holdMs = 0, int waitMs = 0)
{
    return [=] {
        rt::setDeskLockWaitForTests(waitMs);
        rt::Transaction w(QStringLiteral("w"));
        w.DBMS = QStringLiteral("sqlite");
        w.Database = file;
        if (w.connect() != 0) return 2;
        // A stretched unit lasts its hold, whatever the disk's flush takes.
        if (holdMs > 0) sqlite3_exec(w.handle(), "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
        for (int i = 0; i < units; ++i) {
            rt::UnitOfWork unit(w);
            rt::Row r;
            bool ok = i % 4 != 0 || w.selectInto(QStringLiteral("SELECT count(*) FROM claimed"), {}, r) == 0;
            const QStringList ids = ok ? rt::claimRecordIds(w, 1 + i % 3) : QStringList();
            ok = ok && ids.size() == 1 + i % 3;
            for (const QString& id : ids)
                ok = ok && w.exec(QStringLiteral("INSERT INTO claimed (id, who) VALUES (?, ?)"), {id, who}) == 0;
            if (ok && holdMs > 0) QThread::msleep(holdMs);
            if (!ok || unit.commit() != 0) {
                std::fprintf(stderr, "%s unit %d: %s\n", who, i, qPrintable(unit.error()));
                return 1;
            }
        }
        return 0;
    };
}

} // namespace

// Three instances on one database claiming as fast as they can: every id
// is unique and every unit is written.
TEST_F(RecordIdClaims, ThreeInstancesNeverClaimTheSameId)
{
    exec(QStringLiteral("CREATE TABLE claimed (id TEXT NOT NULL PRIMARY KEY, who TEXT NOT NULL)"));
    rt::sqlca().disconnect(); // no connection of the parent crosses the fork
    constexpr int kUnits = 150;
    const QString file = path(QStringLiteral("clubmain.db"));
    const pid_t children[] = {testing_support::startChild(claimingInstance(file, "a", kUnits)),
                              testing_support::startChild(claimingInstance(file, "b", kUnits)),
                              testing_support::startChild(claimingInstance(file, "c", kUnits))};
    for (pid_t child : children) EXPECT_EQ(testing_support::waitChild(child), 0);
    connectDatabase();
    constexpr int kPerInstance = kUnits / 3 * (1 + 2 + 3);
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM claimed")), QString::number(3 * kPerInstance));
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM claimed WHERE length(id) <> 14")), "0");
    EXPECT_EQ(stored(), one(QStringLiteral("SELECT max(id) FROM claimed")));
}

// The same three beside a load, in small: each unit holds the lock longer
// and each desk's usual wait is 0.8 s, so that a desk loses the lock to
// the others for longer than it waits (one desk's units alone take 1.1 s).
// While theirs go through it waits its turn: no unit is refused.
TEST_F(RecordIdClaims, ThreeDesksAtFullSpeedBesideALoadHaveNoUnitRefused)
{
    exec(QStringLiteral("CREATE TABLE claimed (id TEXT NOT NULL PRIMARY KEY, who TEXT NOT NULL)"));
    rt::sqlca().disconnect(); // no connection of the parent crosses the fork
    constexpr int kUnits = 45, kHoldMs = 25, kWaitMs = 800;
    const QString file = path(QStringLiteral("clubmain.db"));
    const pid_t children[] = {testing_support::startChild(claimingInstance(file, "a", kUnits, kHoldMs, kWaitMs)),
                              testing_support::startChild(claimingInstance(file, "b", kUnits, kHoldMs, kWaitMs)),
                              testing_support::startChild(claimingInstance(file, "c", kUnits, kHoldMs, kWaitMs))};
    for (pid_t child : children) EXPECT_EQ(testing_support::waitChild(child), 0);
    connectDatabase();
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM claimed")), QString::number(3 * kUnits / 3 * (1 + 2 + 3)));
}
