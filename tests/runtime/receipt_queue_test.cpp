// Receipts to a print queue: what the print service says about the queue and
// the job reaches the operator, with the queue's name.
#include "runtime/dw/printjob.h"
#include "runtime/dw/printqueue.h"
#include "runtime/profile.h"
#include "support/testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cups/cups.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using rt::dw::QueueState;

namespace {

TEST(ReceiptQueue, TheServiceStatesAsTheOperatorReadsThem)
{
    const auto queue = [](int state, bool accepting = true, QStringList reasons = {}) {
        return QueueState{true, state, accepting, std::move(reasons), QStringLiteral("Unable to open device")};
    };
    const struct {
        const char* name;
        QueueState printer;
        int job;
        bool settled;
        const char* fault;
    } cases[] = {
        {"missing", QueueState{}, 0, false, "小票打印机 TM 不存在"},
        {"idle", queue(3), 0, false, ""},
        {"stopped", queue(5, true, {"paused"}), 0, false, "小票打印机 TM 已暂停：Unable to open device"},
        {"stopped with a reason", QueueState{true, 5, true, {"paused"}, QStringLiteral("纸卷用完")}, 0, false,
         "小票打印机 TM 已暂停：纸卷用完"},
        {"stopped without a reason", QueueState{true, 5, true, {"paused"}, QStringLiteral("Reason Unknown")}, 0, false,
         "小票打印机 TM 已暂停"},
        {"paused, still idle", queue(3, true, {"paused"}), 0, false, "小票打印机 TM 已暂停：Unable to open device"},
        {"rejecting", queue(3, false), 0, false, "小票打印机 TM 不接受打印任务：Unable to open device"},
        {"rejecting, no message", QueueState{true, 3, false, {}, {}}, 0, false, "小票打印机 TM 不接受打印任务"},
        {"stopped, out of reach", queue(5, true, {"paused", "connecting-to-device"}), 0, false, "小票打印机 TM 无法连接"},
        {"completed", queue(3), 9, true, ""},
        {"still printing after the wait", queue(4), 5, true, "小票打印机 TM 无法连接"},
        {"still pending after the wait", queue(3), 3, true, "小票打印机 TM 无法连接"},
        {"still connecting after the wait", queue(4, true, {"connecting-to-device"}), 5, true, "小票打印机 TM 无法连接"},
        {"offline after the wait", queue(4, true, {"offline-report"}), 3, true, "小票打印机 TM 无法连接"},
        {"connecting while waiting", queue(4, true, {"connecting-to-device"}), 5, false, ""},
        {"job stopped", queue(3), 6, true, "小票打印机 TM 已暂停：Unable to open device"},
        {"job cancelled", queue(3), 7, true, "小票打印机 TM 的打印任务已被取消"},
        {"job aborted", queue(3), 8, true, "小票打印机 TM 打印失败：Unable to open device"},
        {"stopped after the job was taken", queue(5), 3, true, "小票打印机 TM 已暂停：Unable to open device"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rt::dw::queueFault(QStringLiteral("TM"), c.printer, c.job, c.settled), QString::fromUtf8(c.fault))
            << c.name;
}

class QueueNames : public testing_support::AppTest { };

// A name that would be read as an option or a path never reaches the service.
TEST_F(QueueNames, ANameThatIsNoQueueIsRefused)
{
    for (const char* name : {"-oraw", "a/b", "a b"}) {
        ASSERT_EQ(rt::SetProfileString("setup.ini", "printer", "receipt_queue", QString::fromLatin1(name)), 1);
        const long job = rt::PrintOpen();
        QString why;
        EXPECT_EQ(rt::PrintClose(job, &why), -1);
        EXPECT_EQ(why, QStringLiteral("小票打印机名称无效：%1").arg(QString::fromLatin1(name))) << name;
    }
}

// A print service of the test's own on a local socket, with raw queues:
// needs cupsd and the superuser; skipped where either is missing.
class CupsQueue : public testing_support::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {"/usr/sbin", "/sbin"});
        if (cupsd.isEmpty() || ::geteuid() != 0) GTEST_SKIP() << "no cupsd, or not the superuser";
        // In /tmp, readable by the service's backends, and short enough for a socket's name.
        folder_ = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/cups-XXXXXX"));
        ASSERT_TRUE(folder_->isValid());
        const QString d = folder_->path();
        for (const char* sub : {"spool", "cache", "state", "tmp", "log"}) QDir(d).mkpath(QString::fromLatin1(sub));
        QFile::setPermissions(d,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther
                                  | QFile::ReadGroup | QFile::ExeGroup);
        ::chmod(QFile::encodeName(d + "/tmp").constData(), 01777);
        socket_ = d + "/cups.sock";
        write(d + "/cupsd.conf",
              "Listen " + socket_
                  + "\nLogLevel warn\nBrowsing No\nWebInterface No\n"
                    "<Policy default>\n<Limit All>\nOrder allow,deny\nAllow all\n</Limit>\n</Policy>\n"
                    "<Location />\nOrder allow,deny\nAllow all\n</Location>\n");
        write(d + "/cups-files.conf",
              "ServerRoot " + d + "\nRequestRoot " + d + "/spool\nCacheDir " + d + "/cache\nStateDir " + d
                  + "/state\nTempDir " + d + "/tmp\nErrorLog " + d + "/log/error_log\nAccessLog " + d
                  + "/log/access_log\nPageLog " + d + "/log/page_log\nFileDevice Yes\n");
        cupsd_.start(cupsd, {"-f", "-c", d + "/cupsd.conf", "-s", d + "/cups-files.conf"});
        if (!cupsd_.waitForStarted(5000)) GTEST_SKIP() << "cupsd does not start";
        // Answering within ten seconds, or the test is skipped: never a hang.
        QElapsedTimer clock;
        clock.start();
        while (!lpadmin({"-p", "ready", "-v", "file:///dev/null", "-E"})) {
            if (clock.elapsed() > 10000 || cupsd_.state() != QProcess::Running) GTEST_SKIP() << "cupsd does not answer";
            QThread::msleep(200);
        }
        qputenv("CUPS_SERVER", QFile::encodeName(socket_));
        cupsSetServer(QFile::encodeName(socket_).constData());
    }
    void TearDown() override
    {
        if (cupsd_.state() != QProcess::NotRunning) {
            cupsd_.terminate();
            if (!cupsd_.waitForFinished(5000)) {
                cupsd_.kill();
                cupsd_.waitForFinished(5000);
            }
        }
        qunsetenv("CUPS_SERVER");
        cupsSetServer(nullptr);
        AppTest::TearDown();
    }
    static void write(const QString& file, const QString& text)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    bool run(const QString& program, QStringList args)
    {
        QProcess p;
        p.start(program, QStringList{"-h", socket_} + args);
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished(2000);
            return false;
        }
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    bool lpadmin(const QStringList& args) { return run(QStringLiteral("lpadmin"), args); }
    // Sends a receipt to queue as the program does; "" when it printed, else the operator's text.
    static QString printTo(const QString& queue)
    {
        EXPECT_EQ(rt::SetProfileString("setup.ini", "printer", "receipt_queue", queue), 1);
        const long job = rt::PrintOpen(QStringLiteral("小票"));
        rt::PrintSend(job, QStringLiteral("会员 00000001 存款 100.00\r\n"));
        QString why;
        return rt::PrintClose(job, &why) == 1 ? QString() : why;
    }
    // Jobs not yet done on queue.
    static int activeJobs(const QString& queue)
    {
        cups_job_t* jobs = nullptr;
        const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 0, CUPS_WHICHJOBS_ACTIVE);
        cupsFreeJobs(n, jobs);
        return n;
    }

    std::unique_ptr<QTemporaryDir> folder_;
    QString socket_;
    QProcess cupsd_;
};

TEST_F(CupsQueue, AQueueThatCannotPrintSaysWhichAndWhy)
{
    EXPECT_EQ(printTo(QStringLiteral("ready")), QString());

    // Paused: nothing is queued to come out later, and the reason is said.
    ASSERT_TRUE(run(QStringLiteral("cupsdisable"), {"-r", "纸卷用完", "ready"}));
    EXPECT_EQ(printTo(QStringLiteral("ready")), QStringLiteral("小票打印机 ready 已暂停：纸卷用完"));
    EXPECT_EQ(activeJobs(QStringLiteral("ready")), 0);

    ASSERT_TRUE(run(QStringLiteral("cupsenable"), {"ready"}));
    // The reason the queue refuses is the service's own, and is said.
    ASSERT_TRUE(run(QStringLiteral("cupsreject"), {"-r", "out of paper roll", "ready"}));
    EXPECT_EQ(printTo(QStringLiteral("ready")), QStringLiteral("小票打印机 ready 不接受打印任务：out of paper roll"));

    EXPECT_EQ(printTo(QStringLiteral("TM-U220")), QStringLiteral("小票打印机 TM-U220 不存在"));

    // A network printer that does not answer (a closed port on this
    // machine): the job is taken back, so it cannot come out later.
    ASSERT_TRUE(lpadmin({"-p", "away", "-v", "ipp://127.0.0.1:9/ipp/print", "-E"}));
    EXPECT_EQ(printTo(QStringLiteral("away")), QStringLiteral("小票打印机 away 无法连接"));
    EXPECT_EQ(activeJobs(QStringLiteral("away")), 0);
}

// Without a print service the queue's name and the reason are said all the same.
TEST_F(QueueNames, NoPrintServiceIsSaid)
{
    qputenv("CUPS_SERVER", QFile::encodeName(path(QStringLiteral("no-cups.sock"))));
    cupsSetServer(QFile::encodeName(path(QStringLiteral("no-cups.sock"))).constData());
    ASSERT_EQ(rt::SetProfileString("setup.ini", "printer", "receipt_queue", "TM-U220"), 1);
    const long job = rt::PrintOpen();
    QString why;
    EXPECT_EQ(rt::PrintClose(job, &why), -1);
    EXPECT_EQ(why, QStringLiteral("小票打印机 TM-U220 无法连接：打印服务没有运行"));
    qunsetenv("CUPS_SERVER");
    cupsSetServer(nullptr);
}

} // namespace

// A receipt printer on a device that is not there (unplugged, switched off)
// is said to be not connected, not taken for a missing folder, and no file
// is made in its place.
TEST_F(QueueNames, AnUnpluggedDevicePrinterIsNotConnected)
{
    const QString device = path("dev/usb/lp0");
    ASSERT_EQ(rt::SetProfileString("setup.ini", "printer", "receipt_device", device), 1);
    const long job = rt::PrintOpen();
    ASSERT_EQ(rt::PrintSend(job, QStringLiteral("x")), 1);
    QString why;
    EXPECT_EQ(rt::PrintClose(job, &why), -1);
    EXPECT_EQ(why, QStringLiteral("小票打印机 %1 没有连接，请检查打印机的电源和连线").arg(device));
    EXPECT_FALSE(QFileInfo::exists(path("dev")));
}
