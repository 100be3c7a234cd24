// The harness's answers to response windows: a handler that fails fails its
// test and closes the window, instead of leaving the window's modal loop
// waiting until ctest gives up.
#include "runtime/window.h"
#include "support/testenv.h"
#include "support/ui.h"

#include <QPointer>
#include <QTimer>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// A window that keeps itself open when asked to close, as one with a
// question the handler never got to answer.
class Stubborn : public rt::Window {
public:
    explicit Stubborn(bool keepsOpen) :
        rt::Window(QStringLiteral("w_probe"), rt::WindowType::Response), keeps_(keepsOpen) { }
    int closequery() override { return keeps_ ? 1 : 0; }

private:
    bool keeps_;
};

using ResponseHandlers = testing_support::AppTest;

TEST_F(ResponseHandlers, AFailedHandlerFailsItsTestAndClosesTheWindow)
{
    const struct {
        const char* how;
        bool fatal;
        bool keepsOpen;
    } cases[] = {
        {"ASSERT", true, false}, {"EXPECT", false, false}, {"ASSERT in a window that keeps itself open", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        QPointer<rt::Window> w = new Stubborn(c.keepsOpen);
        // Should the window stay up all the same, the test ends it and says so.
        bool hung = false;
        QTimer::singleShot(10000, w, [&hung, w] {
            hung = true;
            delete w.data();
        });
        bool past = false;
        ::testing::TestPartResultArray results;
        {
            const ::testing::ScopedFakeTestPartResultReporter catcher(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
            testing_support::onResponse([fatal = c.fatal, &past](rt::Window*) {
                if (fatal) {
                    ASSERT_TRUE(false) << "the handler's own failure";
                }
                EXPECT_TRUE(false) << "the handler's own failure";
                past = true;
            });
            rt::runResponse(w);
        }
        testing_support::clearResponses();
        EXPECT_FALSE(hung);
        EXPECT_TRUE(!w || w->isClosed());
        EXPECT_EQ(past, !c.fatal);
        QStringList said;
        for (int i = 0; i < results.size(); ++i) {
            const ::testing::TestPartResult& r = results.GetTestPartResult(i);
            said << QString::fromLatin1(r.fatally_failed() ? "fatal "
                                            : r.failed()   ? "failed "
                                                           : "")
                    + QString::fromUtf8(r.message())
                          .section(QStringLiteral("\nGoogle Test trace:"), 0, 0)
                          .section(QLatin1Char('\n'), -1);
        }
        EXPECT_EQ(said,
                  (QStringList{QString::fromLatin1(c.fatal ? "fatal " : "failed ") + "the handler's own failure",
                               "failed response window w_probe closed: its handler failed"}));
        delete w.data();
    }
}

// A handler that passes leaves the window to it: it closes it itself, and
// nothing is said.
TEST_F(ResponseHandlers, APassingHandlerLeavesTheWindowToItself)
{
    QPointer<rt::Window> w = new Stubborn(false);
    testing_support::onResponse([](rt::Window* pay) {
        SUCCEED();
        pay->closeWithReturn(7);
    });
    EXPECT_EQ(rt::runResponse(w).toInt(), 7);
    testing_support::clearResponses();
    delete w.data();
}

} // namespace
