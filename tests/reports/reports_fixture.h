#pragma once
// The reports module on a fresh database.
#include "support/testenv.h"
#include "support/ui.h"

#include "reports/reports.h"
#include "runtime/object.h"
#include "runtime/transaction.h"

namespace reports_testing {

class ReportsTest : public testing_support::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        reports::registerReports(rt::classes());
        connectDatabase();
        loginAs(QStringLiteral("sys"));
    }
    void exec(const QString& sql, const rt::Binds& binds = {})
    {
        rt::Transaction& t = rt::sqlca();
        ASSERT_EQ(t.exec(sql, binds), 0) << t.SQLErrText.toStdString();
        ASSERT_EQ(t.commit(), 0);
    }
    static QString one(const QString& sql, const rt::Binds& binds = {})
    {
        rt::Row r;
        rt::sqlca().selectInto(sql, binds, r);
        rt::sqlca().commit();
        return r.size() ? r.str(0) : QStringLiteral("<none>");
    }
};

} // namespace reports_testing
