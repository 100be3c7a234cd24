#pragma once
// A fresh working folder per test with the delivered database and the
// default ini files (database_test.h), the scripted dialogs and a registry
// of its own.
#include "support/database_test.h"
#include "support/scripted_dialogs.h"

#include <QString>

namespace testing_support {

// The windows' part of a test: the scripted dialogs and the registry in,
// and at the end every window closed and every expected box checked.
class WindowHarness {
public:
    void setUp(const QString& registryFile);
    // Closes the windows left open (before the database goes).
    void closeWindows();
    void tearDown();
    ScriptedDialogs& dialogs() { return *dialogs_; }

private:
    ScriptedDialogs* dialogs_ = nullptr;
};

// Base, a fixture of the database (DatabaseTest or one of the club's on it),
// with the windows' harness.
template <class Base> class WithWindows : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (::testing::Test::HasFatalFailure()) return;
        harness_.setUp(registryFile());
    }
    void TearDown() override
    {
        harness_.closeWindows();
        Base::closeDatabase();
        harness_.tearDown();
        Base::TearDown();
    }
    ScriptedDialogs& dialogs() { return harness_.dialogs(); }
    QString registryFile() const { return Base::path(QStringLiteral("registry.ini")); }

private:
    WindowHarness harness_;
};

// A class, not an alias: fixtures derived from it name it (AppTest::SetUp).
class AppTest : public WithWindows<DatabaseTest> { };

} // namespace testing_support
