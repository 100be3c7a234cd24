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

} // namespace shell_testing
