// While a grid's read steps under the progress window, the window lets paints
// through and nothing else: a timer and posted work that want the database
// neither run nor fail until the read is over, then run and succeed.
#include "support/testenv.h"

#include "grid/kit/forms.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/def.h"
#include "runtime/object.h"
#include "runtime/progress.h"
#include "runtime/transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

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
    static long book()
    {
        rt::Transaction& t = rt::sqlca();
        const long code =
            t.exec(QStringLiteral("INSERT INTO operation_log (operator_name, operation) VALUES ('t', '读时')"));
        return code == 0 ? t.commit() : code;
    }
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
