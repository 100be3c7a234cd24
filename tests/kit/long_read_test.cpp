// While a grid's read steps under the progress window, the window lets paints
// through and nothing else: timers, sockets and posted work that want the
// database neither run nor fail until the read is over, then run in order
// and succeed.
#include "support/testenv.h"

#include "grid/kit/forms.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/def.h"
#include "runtime/object.h"
#include "runtime/progress.h"
#include "runtime/queued_calls.h"
#include "runtime/core/transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// A read whose first step does all the work (the sort), as a report's does.
const char* kLongRead = R"json({"name": "d_long_read", "table": {
    "select": "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 200000) SELECT x FROM c ORDER BY x DESC",
    "columns": [{"name": "x", "type": "long"}]}})json";

class LongRead : public testing_support::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        connectDatabase();
        rt::dw::registerDefinition("d_long_read", kLongRead);
    }
    void TearDown() override
    {
        rt::setProgressHook({});
        AppTest::TearDown();
    }
    // A top-up's shape: one statement and a commit on the shared connection.
    static long book(const QString& operation = QStringLiteral("读时"))
    {
        rt::Transaction& t = rt::sqlca();
        const long code =
            t.exec(QStringLiteral("INSERT INTO operation_log (operator_name, operation) VALUES ('t', ?)"), {operation});
        return code == 0 ? t.commit() : code;
    }
};

// A window's posted event (rt::postEvent names it).
class Booker : public QObject {
    Q_OBJECT
public:
    std::function<void()> onBook;
    Q_INVOKABLE void ue_book() { onBook(); }
};

} // namespace

TEST_F(LongRead, TimersAndPostedWorkWaitForTheReadAndThenRun)
{
    int moves = 0;
    bool ranInside = false;
    std::vector<long> timerCodes, postedCodes;
    QObject owner;
    QPointer<QObject> doomed = new QObject;
    rt::setProgressHook([&](const QString&, qint64, qint64 total) {
        if (total != 0) return true;
        ++moves;
        // The window's own share of events: paints, never the waiting work.
        rt::DatabaseProgress::letPaintsThrough();
        if (!timerCodes.empty() || !postedCodes.empty() || !doomed) ranInside = true;
        return true;
    });
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, &owner, [&] {
        timerCodes.push_back(book());
        timer.stop();
    });
    timer.start();
    rt::callLater(&owner, [&] { postedCodes.push_back(book()); });
    ASSERT_TRUE(rt::postEvent(doomed, "deleteLater"));

    rt::DataStore ds(QStringLiteral("d_long_read"));
    ds.SetTransObject(rt::sqlca());
    EXPECT_EQ(kit::retrieveGrid(&ds), 200000);
    EXPECT_GT(moves, 1);
    EXPECT_FALSE(ranInside);

    // Once the read is over the waiting work runs, and its statements work.
    QElapsedTimer waited;
    waited.start();
    while ((timerCodes.empty() || postedCodes.empty() || doomed) && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(timerCodes, std::vector<long>{0});
    EXPECT_EQ(postedCodes, std::vector<long>{0});
    EXPECT_TRUE(doomed.isNull());
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM operation_log WHERE operation = '读时'")), QStringLiteral("2"));
}

TEST_F(LongRead, QueuedPostedSocketAndZeroTimerWorkRunAfterTheReadInOrder)
{
    std::vector<QString> ran;
    std::vector<long> codes;
    const auto work = [&](const QString& what) {
        ran.push_back(rt::DatabaseProgress::active() ? what + QStringLiteral(" during the read") : what);
        codes.push_back(book(QStringLiteral("读后 ") + what));
    };
    int moves = 0;
    rt::setProgressHook([&](const QString&, qint64, qint64 total) {
        if (total != 0) return true;
        ++moves;
        rt::DatabaseProgress::letPaintsThrough();
        return true;
    });
    QObject owner;
    rt::callLater(&owner, [&] { work(QStringLiteral("queued")); });
    Booker booker;
    booker.onBook = [&] { work(QStringLiteral("posted")); };
    ASSERT_TRUE(rt::postEvent(&booker, "ue_book"));
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    QSocketNotifier notifier(fds[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &owner, [&] {
        char c;
        if (::read(fds[0], &c, 1) == 1) work(QStringLiteral("socket"));
    });
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    QTimer zero;
    zero.setSingleShot(true);
    zero.setInterval(0);
    QObject::connect(&zero, &QTimer::timeout, &owner, [&] { work(QStringLiteral("timer")); });
    zero.start();

    rt::DataStore ds(QStringLiteral("d_long_read"));
    ds.SetTransObject(rt::sqlca());
    EXPECT_EQ(kit::retrieveGrid(&ds), 200000);
    EXPECT_GT(moves, 1);
    EXPECT_EQ(ran, std::vector<QString>{});

    QElapsedTimer waited;
    waited.start();
    while (ran.size() < 4 && waited.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const std::vector<QString> inOrder{QStringLiteral("queued"), QStringLiteral("posted"), QStringLiteral("socket"),
                                       QStringLiteral("timer")};
    EXPECT_EQ(ran, inOrder);
    EXPECT_EQ(codes, std::vector<long>(4, 0));
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(operation, ',') FROM (SELECT operation FROM operation_log "
                                 "WHERE operation LIKE '读后%' ORDER BY rowid)")),
              QStringLiteral("读后 queued,读后 posted,读后 socket,读后 timer"));
    // The notifier woke again: the next byte is taken at once.
    ASSERT_EQ(::write(fds[1], "y", 1), 1);
    waited.restart();
    while (ran.size() < 5 && waited.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(ran.size(), 5u);
    ::close(fds[0]);
    ::close(fds[1]);
}

#include "long_read_test.moc"
