#include "support/child.h"
#include "support/database_test.h"

#include "runtime/core/database_copies.h"
#include "runtime/core/index_check.h"
#include "runtime/core/live_indexes.h"
#include "runtime/core/raw_sqlite.h"
#include "runtime/core/transaction.h"
#include "runtime/database_work.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QThread>
#include <atomic>
#include <limits>
#include <gtest/gtest.h>
#include <mutex>
#include <sqlite3.h>
#include <thread>

namespace {

void onFile(const QString& file, const QByteArray& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

QString valueOf(const QString& file, const QByteArray& sql)
{
    sqlite3* db = rt::openConnection(file, SQLITE_OPEN_READONLY);
    QString value;
    {
        rt::Statement st(db, sql);
        if (st.prepared() && st.step() == SQLITE_ROW) value = rt::columnText(st.st(), 0);
    }
    sqlite3_close(db);
    return value;
}

// Sale lines from..to-1 in one statement, the engine's fastest way.
QByteArray saleLines(int from, int to, const char* prefix)
{
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2 - 1) "
                          "INSERT INTO sale_line (id, id_2, b_3, bianhao, name, jia, shu, jine) "
                          "SELECT printf('%3%09d', i), printf('H%09d', i / 2), date('2024-01-01', '+' || (i % 366) || "
                          "' days'), printf('G%03d', i % 200), '商品' || (i % 201), 500, 1, 500 FROM n")
        .arg(from)
        .arg(to)
        .arg(QString::fromLatin1(prefix))
        .toUtf8();
}

// A club's live file of lines sale lines; the hook on what runs under the
// write lock taken off after each test.
class SaleLinesFile : public testing_support::DatabaseTest {
protected:
    explicit SaleLinesFile(int lines) : lines_(lines) { }
    void SetUp() override
    {
        DatabaseTest::SetUp();
        connectDatabase();
        file = rt::sqlca().databaseFile();
        onFile(file, saleLines(0, lines_, "L"));
    }
    void TearDown() override
    {
        rt::setMendLockHook({});
        DatabaseTest::TearDown();
    }
    QString file;

private:
    int lines_;
};

// A club's file of sale lines whose goods index lacks some of them: written
// with the index hidden from the engine.
class LiveMend : public SaleLinesFile {
protected:
    LiveMend() : SaleLinesFile(kLines) { }
    void SetUp() override
    {
        SaleLinesFile::SetUp();
        onFile(file,
               "CREATE TABLE keep AS SELECT * FROM sqlite_master WHERE name = 'sale_line_goods';"
               "PRAGMA writable_schema = ON; DELETE FROM sqlite_master WHERE name = 'sale_line_goods'");
        onFile(file, saleLines(kLines, kLines + kLacking, "L"));
        onFile(file, "PRAGMA writable_schema = ON; INSERT INTO sqlite_master SELECT * FROM keep");
        onFile(file, "DROP TABLE keep");
    }
    QString lacking() const
    {
        return valueOf(file,
                       "SELECT (SELECT count(*) FROM sale_line NOT INDEXED) - "
                       "(SELECT count(*) FROM (SELECT 1 FROM sale_line INDEXED BY sale_line_goods ORDER BY bianhao))");
    }
    // Desk B mends on a thread of its own (the caller joins it), its
    // rebuild stretched ms long; back once the rebuild runs (rebuilding).
    // *found: the reading both desks act on.
    std::thread otherDeskMending(int ms, rt::IndexFindings* found, QStringList* mended)
    {
        QString why;
        EXPECT_TRUE(rt::readIndexes(file, found, &why, true)) << why.toStdString();
        rt::setMendLockHook([this, ms](const QByteArray& sql) {
            if (!sql.startsWith("REINDEX")) return;
            rebuilding = true;
            QThread::msleep(ms);
        });
        std::thread desk([this, found, mended] {
            QList<rt::IndexDamage> damage;
            rt::mendLiveIndexes(file, found->mismatched, mended, &damage, nullptr, found);
        });
        for (int i = 0; i < 1000 && !rebuilding; ++i) QThread::msleep(5);
        return desk;
    }
    std::atomic<bool> rebuilding{false};
    static constexpr int kLines = 50000, kLacking = 300;
};

// A sale of the other desk's, its id bound.
const QString kSale = QStringLiteral("INSERT INTO sale_line (id, id_2, b_3, bianhao, name, jia, shu, jine) "
                                     "VALUES (?, 'HB', '2024-06-01', 'G007', '毛巾', 500, 1, 500)");

// Another desk in a process of its own: a sale every 100 ms through the
// program's transaction, waiting at most waitMs for another's write lock
// (while no mend is under way), until the file stop appears. Its exit code:
// how many of its writes were refused.
pid_t deskWritingSales(const QString& file, const QString& stop, int waitMs)
{
    return testing_support::startChild([=] {
        rt::setDeskLockWaitForTests(waitMs);
        rt::Transaction desk(QStringLiteral("desk_b"));
        desk.DBMS = QStringLiteral("sqlite");
        desk.Database = file;
        // A desk started before: what its start read is no more its work.
        if (desk.connect({}, true) != 0) return 100;
        int refused = 0;
        for (int i = 0; !QFile::exists(stop) && i < 600; ++i) {
            if (desk.exec(kSale, {QStringLiteral("B%1").arg(i, 6, 10, QLatin1Char('0'))}) != 0 || desk.commit() != 0) {
                ++refused;
                desk.rollback();
            }
            QThread::msleep(100);
        }
        desk.disconnect();
        return std::min(refused, 99);
    });
}

// Waits until the other desk has landed n sales.
void untilLanded(const QString& file, int n)
{
    for (int i = 0; i < 300 && valueOf(file, "SELECT count(*) FROM sale_line WHERE id LIKE 'B%'").toInt() < n; ++i)
        QThread::msleep(20);
}

// Lets the other desk land three sales more, then stops it: how many of
// its writes were refused.
int refusedOnceMoreLanded(const QString& file, const QString& stop, pid_t desk)
{
    untilLanded(file, valueOf(file, "SELECT count(*) FROM sale_line WHERE id LIKE 'B%'").toInt() + 3);
    QFile(stop).open(QIODevice::WriteOnly);
    return testing_support::waitChild(desk);
}

// What a desk's waits showed: each window's title as it came, the ticks,
// and the windows still up.
struct WaitsShown {
    class Window : public rt::WorkShown {
    public:
        explicit Window(WaitsShown& seen) : seen_(seen) { ++seen_.open; }
        ~Window() override { --seen_.open; }
        void watch(sqlite3*) override { }
        void forget(sqlite3*) override { }
        void tick() override { ++seen_.ticks; }

    private:
        WaitsShown& seen_;
    };
    rt::ShowWork show()
    {
        return [this](const QString& title, sqlite3*) -> std::unique_ptr<rt::WorkShown> {
            titles << title;
            return std::make_unique<Window>(*this);
        };
    }
    QStringList titles;
    int ticks = 0, open = 0;
};

} // namespace

// Desk B's sale meets desk A's mend, stretched past desk B's usual wait:
// desk B waits in a write's words of the other's long work, the window
// ticking, and it goes as the sale goes through. A sale that meets no lock,
// or another desk's short write, shows nothing.
TEST_F(LiveMend, ADesksWriteThatWaitsOnAMendIsShownUntilItGoesThrough)
{
    rt::setDeskLockWaitForTests(500);
    const auto usualWait = qScopeGuard([] { rt::setDeskLockWaitForTests(0); });
    WaitsShown shown;
    rt::Transaction desk(QStringLiteral("desk_b"));
    desk.DBMS = QStringLiteral("sqlite");
    desk.Database = file;
    ASSERT_EQ(desk.connect(shown.show()), 0) << desk.SQLErrText.toStdString();
    const auto sell = [&](const QString& id) { return desk.exec(kSale, {id}) == 0 && desk.commit() == 0; };

    for (const int heldMs : {0, 100}) {
        sqlite3* other = rt::openConnection(file, SQLITE_OPEN_READWRITE);
        std::thread release;
        if (heldMs > 0) {
            ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
            release = std::thread([&] {
                QThread::msleep(heldMs);
                sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
            });
        }
        EXPECT_TRUE(sell(QStringLiteral("BS%1").arg(heldMs))) << heldMs << desk.SQLErrText.toStdString();
        if (release.joinable()) release.join();
        sqlite3_close(other);
        EXPECT_EQ(shown.titles, QStringList()) << heldMs;
    }

    std::atomic<bool> rebuilding{false};
    rt::setMendLockHook([&](const QByteArray& sql) {
        if (!sql.startsWith("REINDEX")) return;
        rebuilding = true;
        QThread::msleep(1500);
    });
    rt::LiveIndexes found;
    std::thread deskA([&] { found = rt::checkLiveIndexes(file); });
    for (int i = 0; i < 1000 && !rebuilding; ++i) QThread::msleep(5);
    ASSERT_TRUE(rebuilding);
    ASSERT_TRUE(desk.exec(kSale, {QStringLiteral("BM")}) == 0) << desk.SQLErrText.toStdString();
    EXPECT_EQ(shown.open, 0) << "the window outlived the wait";
    EXPECT_EQ(desk.commit(), 0);
    deskA.join();
    EXPECT_EQ(shown.titles, QStringList{QStringLiteral("数据库正在进行较长的操作，等它完成后再继续…")});
    EXPECT_GT(shown.ticks, 10);
    EXPECT_EQ(found.mended, QStringList{QStringLiteral("sale_line")});
    EXPECT_EQ(valueOf(file, "SELECT count(*) FROM sale_line WHERE id IN ('BS0', 'BS100', 'BM')"), QStringLiteral("3"));
    EXPECT_EQ(lacking(), QStringLiteral("0"));
    desk.disconnect();
}

// Desk A's start finds the goods index lacking sale lines and mends it while
// desk B sells every 100 ms: under the write lock run only a look at the
// rows it lacked and its rebuild, nothing of the reading, and every sale of
// desk B lands, though the rebuild (stretched here) holds the lock far
// longer than a desk waits for another's lock. The same wait, held by other
// work than a mend, refuses desk B's sale.
TEST_F(LiveMend, AMendHoldsTheWriteLockOnlyToRebuildAndTheOtherDeskWritesThrough)
{
    ASSERT_EQ(lacking(), QString::number(kLacking));
    const QString stop = path(QStringLiteral("stop"));
    const pid_t desk = deskWritingSales(file, stop, 300);
    untilLanded(file, 3);
    std::mutex m;
    QList<QByteArray> underLock;
    rt::setMendLockHook([&](const QByteArray& sql) {
        {
            const std::lock_guard<std::mutex> lock(m);
            underLock << sql;
        }
        // A rebuild at a large club's size: several of the desk's waits.
        if (sql.startsWith("REINDEX")) QThread::msleep(1500);
    });
    const rt::LiveIndexes found = rt::checkLiveIndexes(file);
    rt::setMendLockHook({});
    EXPECT_EQ(found.lacking, QStringList{QStringLiteral("sale_line")});
    EXPECT_EQ(found.mended, QStringList{QStringLiteral("sale_line")});
    EXPECT_EQ(found.notMended, QString());
    EXPECT_EQ(found.damage, QString());
    EXPECT_EQ(underLock,
              (QList<QByteArray>{"SELECT \"sale_line\".rowid FROM \"sale_line\" NOT INDEXED WHERE \"sale_line\".rowid = ? "
                                 "AND NOT EXISTS (SELECT 1 FROM \"sale_line\" AS e INDEXED BY \"sale_line_goods\" WHERE "
                                 "e.\"bianhao\" IS \"sale_line\".\"bianhao\" AND e.\"b_3\" IS \"sale_line\".\"b_3\" AND "
                                 "e.rowid = \"sale_line\".rowid)",
                                 "REINDEX \"sale_line_goods\""}));
    const int landedByNow = valueOf(file, "SELECT count(*) FROM sale_line WHERE id LIKE 'B%'").toInt();
    EXPECT_EQ(refusedOnceMoreLanded(file, stop, desk), 0) << "sales refused while the index was rebuilt";
    EXPECT_EQ(lacking(), QStringLiteral("0"));
    EXPECT_EQ(valueOf(file, "PRAGMA integrity_check"), QStringLiteral("ok"));

    // Other work holding the lock as long: the desk gives up after its wait.
    QFile::remove(stop);
    const pid_t refusedDesk = deskWritingSales(file, stop, 300);
    sqlite3* other = rt::openConnection(file, SQLITE_OPEN_READWRITE);
    untilLanded(file, landedByNow + 6);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    QThread::msleep(1500);
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    QFile(stop).open(QIODevice::WriteOnly);
    EXPECT_GT(testing_support::waitChild(refusedDesk), 0);
}

// Two desks started together both find the index lacking: one rebuilds it,
// the other waits for that and finds it whole; neither says it could not.
TEST_F(LiveMend, TwoDesksThatFindTheSameLackRebuildItOnce)
{
    rt::IndexFindings found;
    QString why;
    ASSERT_TRUE(rt::readIndexes(file, &found, &why, true)) << why.toStdString();
    ASSERT_EQ(found.mended, QStringList{QStringLiteral("sale_line_goods")});
    std::atomic<int> rebuilds{0};
    rt::setMendLockHook([&](const QByteArray& sql) {
        if (sql.startsWith("REINDEX")) {
            ++rebuilds;
            QThread::msleep(300);
        }
    });
    struct Desk {
        QString notMended;
        QStringList mended;
        QList<rt::IndexDamage> damage;
    } first, second;
    const auto mend = [&](Desk& d) {
        d.notMended = rt::mendLiveIndexes(file, found.mismatched, &d.mended, &d.damage, nullptr, &found);
    };
    std::thread other([&] { mend(second); });
    mend(first);
    other.join();
    for (const Desk* d : {&first, &second}) {
        EXPECT_EQ(d->mended, QStringList{QStringLiteral("sale_line")});
        EXPECT_EQ(d->notMended, QString());
    }
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(lacking(), QStringLiteral("0"));
}

// 数据备份 mends as the start does: handed only the tables its copy found
// lacking, it reads them again with no lock; under the lock run the look
// and the rebuild alone.
TEST_F(LiveMend, ABackupsMendReadsItsTablesBeforeTheLock)
{
    QList<QByteArray> underLock;
    rt::setMendLockHook([&](const QByteArray& sql) { underLock << sql.left(7); });
    QStringList mended;
    QList<rt::IndexDamage> damage;
    EXPECT_EQ(rt::mendLiveIndexes(file, {QStringLiteral("sale_line")}, &mended, &damage, nullptr), QString());
    EXPECT_EQ(mended, QStringList{QStringLiteral("sale_line")});
    EXPECT_TRUE(damage.isEmpty());
    EXPECT_EQ(underLock, (QList<QByteArray>{"SELECT ", "REINDEX"}));
    EXPECT_EQ(lacking(), QStringLiteral("0"));
}

// The reading behind the operator's work stops when the program closes: its
// thread ends with the check, and what it found is never handed on after.
TEST_F(LiveMend, ACheckStoppedAtCloseEndsItsThreadAndSaysNothing)
{
    std::atomic<int> said{0};
    auto check = std::make_unique<rt::LiveCheck>(file, [&](const rt::LiveIndexes&) { ++said; });
    check.reset();
    const int atClose = said;
    QCoreApplication::processEvents();
    EXPECT_EQ(said, atClose);
    // Started and left to end, it says what it found once.
    check = std::make_unique<rt::LiveCheck>(file, [&](const rt::LiveIndexes& found) {
        EXPECT_EQ(found.notMended, QString());
        ++said;
    });
    while (check->running()) QThread::msleep(10);
    check.reset();
    EXPECT_EQ(said, atClose + 1);
    EXPECT_EQ(lacking(), QStringLiteral("0"));
}

// Desk A's mend waits for desk B's, whose rebuild is stretched long; a
// close meanwhile ends desk A's wait at once, its mend not begun and
// nothing said; desk B's goes through.
TEST_F(LiveMend, AWaitOnAnotherDesksMendEndsAtClose)
{
    rt::IndexFindings found;
    QStringList mendedB;
    std::thread deskB = otherDeskMending(3000, &found, &mendedB);
    if (!rebuilding) deskB.join();
    ASSERT_TRUE(rebuilding);

    std::atomic<bool> stop{false};
    QString notMended = QStringLiteral("<running>");
    QStringList mended;
    QList<rt::IndexDamage> damage;
    std::thread deskA(
        [&] { notMended = rt::mendLiveIndexes(file, found.mismatched, &mended, &damage, nullptr, &found, &stop); });
    QThread::msleep(300);
    QElapsedTimer closing;
    closing.start();
    stop = true;
    deskA.join();
    EXPECT_LT(closing.elapsed(), 1000);
    EXPECT_EQ(notMended, QString());
    EXPECT_TRUE(mended.isEmpty());
    deskB.join();
    EXPECT_EQ(mendedB, QStringList{QStringLiteral("sale_line")});
    EXPECT_EQ(lacking(), QStringLiteral("0"));
}

// 数据恢复 started while desk B's mend rebuilds an index (stretched past
// the restore's own wait for the lock) waits for it and goes through: the
// program's own work is never refused as another program's.
TEST_F(LiveMend, ARestoreStartedDuringAMendWaitsForIt)
{
    const QString saved = path(QStringLiteral("saved.bak"));
    onFile(file, "VACUUM INTO '" + QFile::encodeName(saved) + "'");
    rt::IndexFindings found;
    QStringList mended;
    std::thread deskB = otherDeskMending(6000, &found, &mended);
    if (!rebuilding) deskB.join();
    ASSERT_TRUE(rebuilding);
    const rt::FileOutcome r = rt::restoreDatabase(rt::sqlca(), saved, rt::copyWorkOnScreen(), {});
    deskB.join();
    EXPECT_TRUE(r.ok) << r.reason.toStdString();
    EXPECT_EQ(lacking(), QStringLiteral("0"));
}

namespace {

// A club's file of sale lines, half of them written past the triggers by
// another tool, their days spelled 2024/01/05: the reading behind the
// start brings them to their stored form and their day.
class ReadingBehind : public SaleLinesFile {
protected:
    ReadingBehind() : SaleLinesFile(kLines) { }
    void SetUp() override
    {
        SaleLinesFile::SetUp();
        const QString trigger = valueOf(file, "SELECT sql FROM sqlite_master WHERE name = 'sale_line_date_insert'");
        ASSERT_FALSE(trigger.isEmpty());
        onFile(file,
               "DROP TRIGGER sale_line_date_insert;"
                   + QByteArray(saleLines(0, kPast, "P"))
                         .replace("date('2024-01-01'", "replace(date('2024-01-01'")
                         .replace("' days')", "' days'), '-', '/')")
                   + ";" + trigger.toUtf8());
        ASSERT_EQ(notInForm(), QString::number(kPast));
    }
    // The first `count` of the reading's steps each held the write lock ms
    // longer, as at a large club's size; steps counts them all.
    void stretchSteps(int ms, int count = std::numeric_limits<int>::max())
    {
        rt::setMendLockHook([this, ms, count](const QByteArray& sql) {
            if (sql.startsWith("UPDATE") && ++steps <= count) QThread::msleep(ms);
        });
    }
    // Waits for the reading's first step.
    void untilAStep()
    {
        for (int i = 0; i < 1000 && steps == 0; ++i) QThread::msleep(5);
        ASSERT_GT(steps, 0);
    }
    std::atomic<int> steps{0};
    // The lines not in their stored form, or off the place their day gives.
    QString notInForm() const
    {
        return valueOf(file,
                       "SELECT count(*) FROM sale_line WHERE b_3 GLOB '*/*' OR (id GLOB 'P*' AND booked_at IS NOT b_3)");
    }
    static constexpr int kLines = 30000, kPast = 30000;
};

} // namespace

// Desk A's start brings the lines to the rules while desk B sells every
// 100 ms, waiting for another's lock at most 300 ms: the reading writes in
// steps of its own, some stretched here past desk B's wait, and every sale
// of desk B lands, through them and between them. Afterwards every line is
// in its stored form, on its day.
TEST_F(ReadingBehind, ADesksWritesGoThroughTheReadingsSteps)
{
    const QString stop = path(QStringLiteral("stop"));
    const pid_t desk = deskWritingSales(file, stop, 300);
    untilLanded(file, 3);
    stretchSteps(700, 3);
    const rt::LiveIndexes found = rt::checkLiveIndexes(file);
    rt::setMendLockHook({});
    EXPECT_GT(steps, 3) << "the rows were written in one step";
    EXPECT_EQ(found.notMended, QString());
    EXPECT_EQ(refusedOnceMoreLanded(file, stop, desk), 0) << "sales refused while the reading wrote";
    EXPECT_EQ(notInForm(), QStringLiteral("0"));
    EXPECT_EQ(valueOf(file, "SELECT booked_at FROM sale_line WHERE id = 'P000000004'"), QStringLiteral("2024-01-05"));
    EXPECT_EQ(valueOf(file, "PRAGMA integrity_check"), QStringLiteral("ok"));
}

// A close 300 ms into the reading (its steps stretched, so that it is far
// from done) returns within a second; what it wrote stays whole, and the
// next start's reading brings the rest.
TEST_F(ReadingBehind, AReadingStoppedAtCloseReturnsAtOnce)
{
    stretchSteps(150);
    std::atomic<int> said{0};
    auto check = std::make_unique<rt::LiveCheck>(
        file, [&](const rt::LiveIndexes&) { ++said; }, [&] { ++said; });
    ASSERT_NO_FATAL_FAILURE(untilAStep());
    QThread::msleep(300);
    ASSERT_TRUE(check->running()) << "the reading ended before the close";
    QElapsedTimer closing;
    closing.start();
    check.reset();
    EXPECT_LT(closing.elapsed(), 1000);
    EXPECT_EQ(said, 0);
    rt::setMendLockHook({});
    EXPECT_EQ(valueOf(file, "PRAGMA integrity_check"), QStringLiteral("ok"));
    EXPECT_NE(notInForm(), QStringLiteral("0"));
    rt::checkLiveIndexes(file);
    EXPECT_EQ(notInForm(), QStringLiteral("0"));
}

// 数据备份 and 数据恢复 started while the reading writes its steps (each
// stretched) go through: the reading leaves the lock to them, and neither
// says another program holds the file. The restored file is brought to the
// rules by the restore itself.
TEST_F(ReadingBehind, ABackupAndARestoreStartedMeanwhileGoThrough)
{
    stretchSteps(150);
    std::atomic<bool> brought{false};
    auto check = std::make_unique<rt::LiveCheck>(
        file, [](const rt::LiveIndexes&) {}, [&] { brought = true; });
    ASSERT_NO_FATAL_FAILURE(untilAStep());
    const QString saved = path(QStringLiteral("备份.bak"));
    const rt::FileOutcome backup = rt::backupDatabase(rt::sqlca(), saved, rt::copyWorkOnScreen());
    EXPECT_TRUE(backup.ok) << backup.reason.toStdString();
    // Left to the backup, the reading ended its writing far from done
    // (its steps, stretched, would take hours): the rest is the next
    // start's.
    for (int i = 0; i < 500 && !brought; ++i) QThread::msleep(10);
    EXPECT_TRUE(brought);
    EXPECT_NE(notInForm(), QStringLiteral("0"));
    const rt::FileOutcome restore = rt::restoreDatabase(rt::sqlca(), saved, rt::copyWorkOnScreen(), {});
    EXPECT_TRUE(restore.ok) << restore.reason.toStdString();
    for (const rt::FileOutcome* r : {&backup, &restore}) EXPECT_FALSE(r->reason.contains(QStringLiteral("其他程序")));
    check.reset();
    rt::setMendLockHook({});
    EXPECT_EQ(notInForm(), QStringLiteral("0"));
    EXPECT_EQ(valueOf(file, "PRAGMA integrity_check"), QStringLiteral("ok"));
}
