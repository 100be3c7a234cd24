#include "runtime/core/lock_wait.h"
#include "runtime/core/raw_sqlite.h"
#include "runtime/core/transaction.h"
#include "runtime/core/work_shown.h"
#include "runtime/database_work.h"
#include "runtime/progress.h"
#include "support/child.h"
#include "support/database_test.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QProgressBar>
#include <QScopeGuard>
#include <QThread>
#include <atomic>
#include <functional>
#include <sqlite3.h>
#include <thread>

using namespace std::chrono_literals;
using testing_support::DatabaseTest;

// A wait ends only once no other desk's write has gone through for the
// usual time, never while the program's own long work holds its mark; it is
// shown past 0.3 s, asks for the turn once it has lost the lock a while,
// and looks often while the lock may come free any moment.
TEST(LockWait, GivesUpOnlyWhenNothingHasGoneThroughForTheUsualTime)
{
    using ms = std::chrono::milliseconds;
    struct Case {
        const char* what;
        ms waited, sinceProgress;
        bool marked, holdsTurn;
        ms usual;
        bool giveUp, shown, claimTurn;
        int sleepMs;
    } cases[] = {
        {"the first look", 0ms, 0ms, false, false, 10s, false, false, false, 1},
        {"another desk's short write", 15ms, 15ms, false, false, 10s, false, false, false, 1},
        {"lost the lock a while", 20ms, 5ms, false, false, 10s, false, false, true, 10},
        {"the turn, others committing", 200ms, 30ms, false, true, 10s, false, false, true, 1},
        {"the turn, behind long work", 200ms, 200ms, false, true, 10s, false, false, true, 10},
        {"shown", 300ms, 300ms, false, false, 10s, false, true, true, 10},
        {"a minute, others committing", 60s, 9999ms, false, true, 10s, false, true, true, 10},
        {"nothing through for the usual time", 10s, 10s, false, true, 10s, true, false, false, 0},
        {"progress long before", 40s, 10s, false, false, 10s, true, false, false, 0},
        {"a mend's mark", 30s, 30s, true, false, 10s, false, true, true, 10},
        {"a shortened usual time", 300ms, 300ms, false, false, 300ms, true, false, false, 0},
    };
    for (const Case& c : cases) {
        rt::LockWaitFacts facts;
        facts.waited = c.waited;
        facts.sinceProgress = c.sinceProgress;
        facts.longWorkMarked = c.marked;
        facts.holdsTurn = c.holdsTurn;
        facts.usual = c.usual;
        const rt::LockWaitStep step = rt::lockWaitStep(facts);
        EXPECT_EQ(step.giveUp, c.giveUp) << c.what;
        EXPECT_EQ(step.shown, c.shown) << c.what;
        EXPECT_EQ(step.claimTurn, c.claimTurn) << c.what;
        if (!c.giveUp) {
            EXPECT_EQ(step.sleep.count(), c.sleepMs) << c.what;
        }
    }
}

namespace {

class DeskLockWait : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        connectDatabase();
        exec(QStringLiteral("CREATE TABLE written (n INTEGER PRIMARY KEY, who TEXT NOT NULL)"));
        file = rt::sqlca().databaseFile();
    }
    void TearDown() override
    {
        rt::setDeskLockWaitForTests(0);
        DatabaseTest::TearDown();
    }
    // A desk's write of one row, committed; else rolled back, its words in
    // refusal.
    bool write(rt::Transaction& t, const char* who)
    {
        if (t.exec(QStringLiteral("INSERT INTO written (who) VALUES (?)"), {QString::fromLatin1(who)}) == 0
            && t.commit() == 0)
            return true;
        refusal = t.SQLErrText;
        t.rollback();
        return false;
    }
    QString file, refusal;
};

} // namespace

// Another program writes unit after unit, each holding the write lock far
// longer than the moment between them, for longer than the desk's usual
// wait: the desk's write waits while those go through and lands. The same
// lock held with nothing committed refuses it after the usual time, in the
// words for a file another program holds.
TEST_F(DeskLockWait, AWriteWaitsWhileOthersCommitAndIsRefusedWhenNothingGoesThrough)
{
    rt::setDeskLockWaitForTests(300);
    rt::Transaction& desk = rt::sqlca();
    std::atomic<bool> started{false};
    std::atomic<int> committed{0};
    std::thread other([&] {
        sqlite3* db = rt::openConnection(file, SQLITE_OPEN_READWRITE);
        // Its units as often as it says, whatever the disk's flush takes.
        sqlite3_exec(db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
        QElapsedTimer running;
        running.start();
        while (running.elapsed() < 1200) {
            if (sqlite3_exec(db, "BEGIN IMMEDIATE; INSERT INTO written (who) VALUES ('other')", nullptr, nullptr, nullptr)
                != SQLITE_OK)
                break;
            started = true;
            QThread::msleep(30);
            if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) break;
            ++committed;
        }
        sqlite3_close(db);
    });
    for (int i = 0; i < 5000 && !started; ++i) QThread::msleep(1);
    if (!started) {
        other.join();
        FAIL() << "the other program could not write";
    }
    EXPECT_TRUE(write(desk, "desk")) << refusal.toStdString();
    other.join();
    EXPECT_GT(committed, 20);
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM written WHERE who = 'desk'")), "1");

    sqlite3* stuck = rt::openConnection(file, SQLITE_OPEN_READWRITE);
    ASSERT_EQ(sqlite3_exec(stuck, "BEGIN IMMEDIATE; INSERT INTO written (who) VALUES ('stuck')", nullptr, nullptr, nullptr),
              SQLITE_OK);
    QElapsedTimer waited;
    waited.start();
    EXPECT_FALSE(write(desk, "refused"));
    EXPECT_GE(waited.elapsed(), 300);
    EXPECT_LT(waited.elapsed(), 5000);
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("数据库正被这台电脑上的其他程序使用，请稍后再试")))
        << refusal.toStdString();
    sqlite3_exec(stuck, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(stuck);
    EXPECT_TRUE(write(desk, "after")) << refusal.toStdString();
}

// Another desk writes at full speed, taking the lock again the moment it
// lets it go: a desk's write that meets it gets its turn while the other
// still writes, rather than once it has done.
TEST_F(DeskLockWait, ADeskWritingAtFullSpeedLetsAWaitingDeskIn)
{
    rt::sqlca().disconnect(); // no connection of the parent crosses the fork
    constexpr int kUnits = 150;
    const QString f = file;
    const pid_t fast = testing_support::startChild([f] {
        rt::Transaction t(QStringLiteral("fast"));
        t.DBMS = QStringLiteral("sqlite");
        t.Database = f;
        if (t.connect() != 0) return 2;
        for (int i = 0; i < kUnits; ++i) {
            if (t.exec(QStringLiteral("INSERT INTO written (who) VALUES ('fast')")) != 0) return 1;
            QThread::msleep(15);
            if (t.commit() != 0) return 1;
        }
        return 0;
    });
    connectDatabase();
    for (int i = 0; i < 500 && one(QStringLiteral("SELECT count(*) FROM written")).toInt() < 5; ++i) QThread::msleep(10);
    rt::Transaction& desk = rt::sqlca();
    EXPECT_TRUE(write(desk, "desk")) << refusal.toStdString();
    EXPECT_EQ(testing_support::waitChild(fast), 0);
    const int after =
        one(QStringLiteral("SELECT count(*) FROM written WHERE n > (SELECT n FROM written WHERE who = 'desk')")).toInt();
    EXPECT_GT(after, kUnits / 3) << "the desk waited for the other desk to finish";
}

namespace {

// The progress window as it was read at a tick of the wait it shows.
struct WindowSeen {
    QImage picture;
    QString title, words;
    QRect at;
    bool fixedSize = false;
    QColor colour;
    // When it was first read up, on clock (started by the test).
    QElapsedTimer clock;
    std::atomic<qint64> madeAtMs{-1}, upAtMs{-1};
};

// The program's own progress window, read once it is up.
class ReadWhenUp : public rt::WorkShown {
public:
    ReadWhenUp(std::unique_ptr<rt::WorkShown> shown, WindowSeen& seen) : shown_(std::move(shown)), seen_(seen)
    {
        if (seen_.clock.isValid() && seen_.madeAtMs < 0) seen_.madeAtMs = seen_.clock.elapsed();
    }
    void watch(sqlite3* db) override { shown_->watch(db); }
    void forget(sqlite3* db) override { shown_->forget(db); }
    void showNow() override { shown_->showNow(); }
    void tick() override
    {
        shown_->tick();
        if (!seen_.picture.isNull()) return;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || !w->findChild<QProgressBar*>()) continue;
            if (seen_.clock.isValid()) seen_.upAtMs = seen_.clock.elapsed();
            seen_.picture = w->grab().toImage();
            seen_.title = w->windowTitle();
            if (const auto* label = w->findChild<QLabel*>()) seen_.words = label->text();
            seen_.at = w->frameGeometry();
            seen_.fixedSize = w->minimumSize() == w->maximumSize();
            seen_.colour = w->palette().color(QPalette::Window);
        }
    }

private:
    std::unique_ptr<rt::WorkShown> shown_;
    WindowSeen& seen_;
};

// A desk's write on file while another connection holds the write lock for
// as long as holding(ms held so far), looked at every 10 ms, says; the
// desk's waits shown in the program's window, read into seen (its clock
// started as the write starts). Empty when the write landed, else why not.
QString writeWhileHeld(const QString& file, WindowSeen& seen, const std::function<bool(qint64)>& holding)
{
    rt::Transaction desk(QStringLiteral("desk"));
    desk.DBMS = QStringLiteral("sqlite");
    desk.Database = file;
    if (desk.connect([&](const QString& what, sqlite3* db) -> std::unique_ptr<rt::WorkShown> {
            return std::make_unique<ReadWhenUp>(rt::showInProgressWindow(what, db), seen);
        })
        != 0)
        return desk.SQLErrText;
    rt::setDeskLockWaitForTests(5000);
    sqlite3* other = rt::openConnection(file, SQLITE_OPEN_READWRITE);
    if (sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(other);
        return QStringLiteral("the lock was not taken");
    }
    QElapsedTimer held;
    held.start();
    std::thread release([&] {
        while (holding(held.elapsed())) QThread::msleep(10);
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    seen.clock.start();
    QString refusal;
    if (desk.exec(QStringLiteral("INSERT INTO written (who) VALUES ('desk')")) != 0 || desk.commit() != 0) {
        refusal = desk.SQLErrText;
        desk.rollback();
    }
    release.join();
    sqlite3_close(other);
    desk.disconnect();
    return refusal;
}

} // namespace

// A desk's write that waits on another program's long work, on a screen of
// 800×600 over the desk's frame: the progress window, titled 请稍候 as every
// such wait's, says the start's words of it worded for a write, stands
// inside the screen at the size of what it holds (the window system has no
// edge to stretch it by), and is painted to its edges, its foot in the
// window's own colour.
TEST_F(DeskLockWait, AWritesWaitWindowIsPaintedWholeOnA800x600Screen)
{
    rt::showProgressWindowsOffscreenForTests(true);
    const auto shownNoMore = qScopeGuard([] { rt::showProgressWindowsOffscreenForTests(false); });
    // The desk's frame filling a screen of 800×600.
    QWidget frame;
    frame.setGeometry(0, 0, 800, 600);
    frame.show();
    frame.activateWindow();
    QApplication::processEvents();

    WindowSeen seen;
    EXPECT_EQ(writeWhileHeld(file, seen, [](qint64 ms) { return ms < 1600; }), QString());

    ASSERT_FALSE(seen.picture.isNull()) << "no window was shown";
    EXPECT_EQ(seen.title, QStringLiteral("请稍候"));
    EXPECT_EQ(seen.words, QStringLiteral("数据库正在进行较长的操作，等它完成后再继续…"));
    EXPECT_TRUE(frame.geometry().contains(seen.at)) << seen.at.x() << "," << seen.at.y();
    EXPECT_TRUE(seen.fixedSize);
    const QImage& p = seen.picture;
    int unpainted = 0, offColour = 0;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            const QColor c = p.pixelColor(x, y);
            if (c.alpha() < 255) ++unpainted;
            if (y >= p.height() - 6 && c != seen.colour) ++offColour;
        }
    EXPECT_EQ(unpainted, 0);
    EXPECT_EQ(offColour, 0) << "its foot";
}

// A desk's write that waits for another's lock shows the program's own
// window at the moment the wait is shown (0.3 s), not a delay of the
// window's own later. The lock is let go of once the window is up (or
// after 3 s).
TEST_F(DeskLockWait, AWritesWaitWindowIsUpOnceTheWaitIsShown)
{
    rt::showProgressWindowsOffscreenForTests(true);
    const auto shownNoMore = qScopeGuard([] { rt::showProgressWindowsOffscreenForTests(false); });
    WindowSeen seen;
    EXPECT_EQ(writeWhileHeld(file, seen, [&](qint64 ms) { return ms < 3000 && seen.upAtMs < 0; }), QString());
    ASSERT_GE(seen.upAtMs, 0) << "no window was shown";
    EXPECT_GE(seen.upAtMs, 300);
    // Up as the wait asks for it: the window's own delay would add 0.6 s
    // (counted from the asking, so that a loaded machine's slow wait is not
    // taken for it).
    ASSERT_GE(seen.madeAtMs, 0);
    EXPECT_LT(seen.upAtMs - seen.madeAtMs, 450);
}
