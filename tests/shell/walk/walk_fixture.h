#pragma once
// The frame with every module registered, as the program starts it, without
// the tip of the day.
#include "../shell_fixture.h"

#include "app/modules.h"
#include "runtime/profile.h"
#include "support/ui.h"

namespace shell_testing {

class WalkTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        app::registerModules(rt::classes());
        rt::SetProfileString(QStringLiteral("setup.ini"), QStringLiteral("user"), QStringLiteral("doyouknow"),
                             QStringLiteral("0"));
    }
    void TearDown() override
    {
        testing_support::clearResponses();
        ShellTest::TearDown();
    }
};

// The frame opened for the operator sys, whose commands open the windows.
class FrameWalkTest : public WalkTest {
protected:
    void SetUp() override
    {
        WalkTest::SetUp();
        frame = openFrameAs(QStringLiteral("sys"));
        ASSERT_NE(frame, nullptr);
        shell_testing::pump();
    }

    // The command chosen, the window it opened.
    rt::Window* command(const QString& text, const QString& className)
    {
        choose(frame, text);
        shell_testing::pump();
        return rt::findWindow(className);
    }

    QPointer<shell::w_main> frame;
};

} // namespace shell_testing
