/*
 * Gives each derived test registered report classes, a connected database and a sys login.
 */
#pragma once
// The reports module on a fresh database.
#include "support/testenv.h"
#include "support/ui.h"

#include "reports/reports.h"
#include "runtime/object.h"
#include "runtime/core/transaction.h"

namespace reports_testing {

class ReportsTest : public testing_support::AppTest {
protected:
    // An override must call this before running SQL, which needs the connection made here.
    void SetUp() override
    {
        AppTest::SetUp();
        reports::registerReports(rt::classes());
        connectDatabase();
        loginAs(QStringLiteral("sys"));
    }
};

} // namespace reports_testing
