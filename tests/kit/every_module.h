#pragma once
// Every window the program registers, with the database and the operator
// sys logged in: the start of a test that opens windows of every module.
#include "app/modules.h"
#include "runtime/window.h"
#include "support/testenv.h"

namespace kit_testing {

class EveryModuleTest : public testing_support::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        connectDatabase();
        loginAs(QStringLiteral("sys"));
        app::registerModules(rt::classes());
    }
};

} // namespace kit_testing
