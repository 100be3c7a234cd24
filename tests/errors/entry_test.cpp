/*
 * Raises errors through uf_error, f_error_trap and the class registry's calls by name, then works
 * the report window as an operator would. Where the call waits for the window, answerReport must
 * be set up first: it copies the fields into a Seen and presses the button that closes the report.
 * Where the test needs the window open, showReport opens it and returns at once. The error record,
 * the shared transaction and err_info.txt outlive a single call, so the fixture puts the first two
 * in a known state and the tests read the results from them.
 */
#include "errors/error_entry.h"
#include "errors/errors.h"
#include "errors/w_error_trap.h"
#include "runtime/object.h"
#include "runtime/core/transaction.h"
#include "runtime/window.h"
#include "support/testenv.h"
#include "support/ui.h"

#include <QApplication>
#include <QFile>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QUrlQuery>

using testing_support::AppTest;

namespace {

// A file that does not exist reads as a null string, in which contains() finds nothing and count()
// is 0.
QString readFile(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A report window left open by an earlier test would take the new reports.
void closeReports()
{
    while (rt::Window* w = rt::findWindow(QStringLiteral("w_error_trap"))) w->closeWindow();
}

// Open reports are closed both before and after a test, because uf_error reuses one it finds
// instead of opening another.
class ErrorEntry : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        closeReports();
        errors::registerErrors(rt::classes());
        rt::Transaction& t = rt::sqlca();
        t.setOk(); // the shared transaction's last statement succeeded
        // The name a report falls back on when the status passed in has no database of its own.
        t.Database = QStringLiteral("clubmain");
    }
    void TearDown() override
    {
        closeReports();
        AppTest::TearDown();
    }
};

// What the operator saw in the report window that opened (and was closed).
struct Seen {
    int windows = 0;
    QString message, sqlDbCode, database, text;
};
// The handler keeps a reference to seen, so seen must live until the report has been answered. The
// fields are copied before the click, since the click closes the window.
void answerReport(Seen& seen)
{
    testing_support::onResponse([&seen](rt::Window* win) {
        auto* w = qobject_cast<errors::w_error_trap*>(win);
        ASSERT_TRUE(w);
        ++seen.windows;
        seen.message = w->dw_error->value("message");
        seen.sqlDbCode = w->dw_error->value("SQLDBCA_error");
        seen.database = w->dw_error->value("database_error");
        seen.text = w->dw_error->value("SQLTEXT_error");
        w->cb_continue->click();
    });
}

// Gives null if the window closed itself on opening because there was nothing to report.
errors::w_error_trap* showReport(const errors::DbStatus& status)
{
    return qobject_cast<errors::w_error_trap*>(rt::show(new errors::w_error_trap, status.toVariant()));
}

// The shared transaction says success, so 2627 in the window can have come only from the status
// passed in.
TEST_F(ErrorEntry, AGridsOwnErrorIsReportedThoughTheSharedTransactionIsClean)
{
    Seen seen;
    answerReport(seen);
    const errors::DbStatus gridError{-1, 2627, QStringLiteral("UNIQUE constraint failed"), QStringLiteral("clubmain"),
                                     QString()};
    errors::uf_error(QStringLiteral("数据窗口错误"), gridError);
    EXPECT_EQ(seen.windows, 1);
    EXPECT_EQ(seen.sqlDbCode, "2627");
    EXPECT_EQ(rt::runtime_error().text, "数据窗口错误");
    EXPECT_TRUE(readFile("err_info.txt").contains("       错误信息 : 数据窗口错误\r\n"));
}

// The same password goes in by both ways, the message and the database text, because they end up
// in different fields of the window.
TEST_F(ErrorEntry, TheWindowShowsNoPasswordEither)
{
    Seen seen;
    answerReport(seen);
    const errors::DbStatus failed{-1, 10005, QStringLiteral("连接失败：dsn=clubmain;uid=Clubmain;pwd=TopSecret9"),
                                  QStringLiteral("clubmain"), QString()};
    errors::uf_error(QStringLiteral("连接串 pwd=TopSecret9"), failed);
    // Without a window the fields of seen would be empty and the checks below would hold for
    // nothing.
    EXPECT_EQ(seen.windows, 1);
    EXPECT_FALSE(seen.text.contains(QLatin1String("TopSecret9"))) << seen.text.toStdString();
    EXPECT_FALSE(seen.message.contains(QLatin1String("TopSecret9"))) << seen.message.toStdString();
    EXPECT_FALSE(readFile("err_info.txt").contains("TopSecret9"));
}

// The report stays open here, so the second error must go into the same window: same pointer, new
// message.
TEST_F(ErrorEntry, ASecondErrorWhileTheReportIsOpenGetsItsReport)
{
    errors::w_error_trap* w = showReport({-1, 2627, QStringLiteral("UNIQUE"), {}, {}});
    ASSERT_TRUE(w);
    errors::uf_error(QStringLiteral("第二个错误"), {-1, 547, QStringLiteral("FOREIGN KEY"), {}, {}});
    EXPECT_EQ(rt::findWindow(QStringLiteral("w_error_trap")), w);
    EXPECT_EQ(w->dw_error->value("message"), "第二个错误");
    // A block contains one row of stars, so two matches mean that both errors were written to the
    // file.
    EXPECT_EQ(readFile("err_info.txt").count("**********************************************"), 2);
}

// Without a status, uf_error goes by the shared transaction. The text is recorded even when no
// report opens, and a null text clears the record.
TEST_F(ErrorEntry, TheSharedTransactionFormReportsOnlyARealFailure)
{
    errors::uf_error(QStringLiteral("数据窗口错误")); // nothing failed: no window opens
    EXPECT_FALSE(QFile::exists("err_info.txt"));
    EXPECT_EQ(rt::runtime_error().text, "数据窗口错误");

    errors::uf_error(QString());
    EXPECT_TRUE(rt::runtime_error().text.isNull());

    Seen seen;
    answerReport(seen);
    rt::sqlca().setError({2627, QStringLiteral("duplicate")});
    EXPECT_EQ(errors::f_error_trap(rt::sqlca()), 1);
    EXPECT_EQ(seen.windows, 1);
    // Only the start is compared, because the explanation for 2627 follows the database's own
    // text.
    EXPECT_TRUE(seen.text.startsWith("duplicate"));
}

// Callers that go by name pass the status as a map. This one has no database entry, so the report
// takes the name from the shared transaction.
TEST_F(ErrorEntry, OtherModulesCallByName)
{
    Seen seen;
    answerReport(seen);
    bool found = false;
    rt::classes().call(QStringLiteral("uf_error"),
                       {QStringLiteral("数据窗口错误"),
                        QVariantMap{{"SQLCode", -1}, {"SQLDBCode", 547}, {"SQLErrText", "FOREIGN KEY constraint failed"}}},
                       &found);
    ASSERT_TRUE(found);
    EXPECT_EQ(seen.sqlDbCode, "547");
    EXPECT_EQ(seen.database, "clubmain"); // the shared connection's name

    // The runtime parents a response window to the active window; the closed
    // report must be gone first, or the next one would go down with it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    answerReport(seen);
    rt::sqlca().setError({-932, QStringLiteral("network")});
    // The transaction travels as a pointer inside the variant, so f_error_trap reads the error
    // just set on it.
    EXPECT_EQ(rt::classes().call(QStringLiteral("f_error_trap"), {QVariant::fromValue(&rt::sqlca())}).toInt(), 1);
    EXPECT_EQ(seen.windows, 2);
    EXPECT_EQ(seen.sqlDbCode, "-932");
}

// Starts each test with a report already open in w and no mail hand-off in place.
class ReportActions : public ErrorEntry {
protected:
    void SetUp() override
    {
        ErrorEntry::SetUp();
        w = showReport(errors::DbStatus{-1, 0, QStringLiteral("failed"), {}, {}});
        ASSERT_TRUE(w);
    }
    void TearDown() override
    {
        // The hand-off is set outside the fixture and would otherwise stay in force for later
        // tests.
        errors::setMailHandOff(oldMail);
        ErrorEntry::TearDown();
    }
    // Delivers the event directly and synchronously, so the tests do not depend on the window
    // being active. Mouse events are sent to the viewport, where a scroll area receives them.
    void send(QObject* to, QEvent::Type type, Qt::MouseButton button = Qt::LeftButton)
    {
        if (type == QEvent::FocusIn || type == QEvent::FocusOut) {
            QFocusEvent e(type);
            QApplication::sendEvent(to, &e);
        } else {
            QMouseEvent e(type, QPointF(3, 3), QPointF(3, 3), button, button, Qt::NoModifier);
            QApplication::sendEvent(to, &e);
        }
    }
    errors::w_error_trap* w = nullptr;
    // Runs when the fixture is constructed, before SetUp opens the report, and keeps the earlier
    // hand-off for TearDown.
    errors::MailHandOff oldMail = errors::setMailHandOff(nullptr);
};

// The hand-off's return value decides which box follows: true says the mail program has the
// report, false says that sending failed.
TEST_F(ReportActions, MailHandsTheReportToTheMailProgram)
{
    QUrl sent;
    errors::setMailHandOff([&](const QUrl& url) {
        sent = url;
        return true;
    });
    // The mail program has the report; nothing is sent until the operator sends it there.
    dialogs().expectBox(QStringLiteral("邮件发送"), QStringLiteral("已用邮件程序打开错误报告，请在邮件程序中发送。"));
    w->cb_1->click();
    EXPECT_EQ(sent.scheme(), "mailto");
    // Decoded in full, since the report's line breaks and Chinese text are percent-encoded in the
    // address.
    EXPECT_EQ(QUrlQuery(sent).queryItemValue("body", QUrl::FullyDecoded), w->is_report);

    errors::setMailHandOff([](const QUrl&) { return false; });
    dialogs().expectBox(QStringLiteral("邮件发送"), QStringLiteral("邮件发送失败!"));
    w->cb_1->click();
}

TEST_F(ReportActions, ScrollingStepsWrapsAndPauses)
{
    QScrollBar* bar = w->dw_error->verticalScrollBar();
    struct Case {
        long pos;
        int maximum;
        long next;
    };
    // The cases fit one rule: a position beyond the maximum goes back to 1, any other moves on by
    // 4. So 8 of 10 becomes 12, and 12 of 10 becomes 1; 0 of 0 still steps to 4.
    const Case cases[] = {{12, 10, 1}, {8, 10, 12}, {0, 0, 4}, {4, 0, 1}, {1, 0, 1}};
    for (const Case& c : cases) {
        bar->setRange(0, c.maximum);
        // Set after the range, because a smaller range can move the bar, and a moved bar writes
        // its value here.
        w->il_scroll_pos = c.pos;
        w->scrollStep();
        EXPECT_EQ(w->il_scroll_pos, c.next) << c.pos << " of " << c.maximum;
    }
    bar->setRange(0, 100);
    bar->setValue(40); // the operator scrolls
    EXPECT_EQ(w->il_scroll_pos, 40);

    // Saved now, because pausing sets the window's own field to 0.
    const double interval = w->idc_scroll_interval;
    ASSERT_GT(interval, 0);
    send(w->dw_error, QEvent::FocusIn);
    EXPECT_EQ(w->timerInterval(), interval);
    send(w->dw_error->viewport(), QEvent::MouseButtonPress); // pause
    EXPECT_EQ(w->timerInterval(), 0);
    EXPECT_EQ(w->idc_scroll_interval, 0);
    send(w->dw_error->viewport(), QEvent::MouseButtonPress); // resume with the opening interval
    EXPECT_EQ(w->timerInterval(), interval);
    send(w->dw_error->viewport(), QEvent::MouseButtonPress, Qt::RightButton);
    EXPECT_EQ(w->timerInterval(), 0);
    // The right button stops the timer but keeps the interval, unlike the pause above, which
    // clears it.
    EXPECT_EQ(w->idc_scroll_interval, interval);
    send(w->dw_error, QEvent::FocusIn);
    send(w->dw_error, QEvent::FocusOut);
    EXPECT_EQ(w->timerInterval(), 0);
}

// The timer is started first, so that the 0 below shows that closing stopped it.
TEST_F(ReportActions, ExitOnlyClosesTheWindow)
{
    send(w->dw_error, QEvent::FocusIn);
    w->findChild<QPushButton*>("cb_exit")->click();
    EXPECT_EQ(w->timerInterval(), 0);
    EXPECT_TRUE(w->isClosed());
}

} // namespace
