/*
 * Gives each test the administration classes registered and a connected database, on top of what
 * AppTest sets up. A test calls loginOperator to create an operator and act as it, works the
 * windows, then reads the outcome straight from the tables with storedHash and logRows.
 */
#pragma once
// The operator administration's windows on a fresh database.
#include "support/testenv.h"
#include "support/ui.h"

#include "admin/admin.h"
#include "runtime/core/globals.h"
#include "runtime/object.h"
#include "runtime/core/secrets.h"
#include "runtime/core/transaction.h"
#include "runtime/window.h"

#include <QApplication>
#include <QPointer>

namespace admin_testing {

inline const QString kPassword = QStringLiteral("Old Pw");
// The hash of kPassword, so a test can type the plain text against the stored row.
inline const QString& passwordHash() { return testing_support::cachedHash(kPassword); }

class AdminTest : public testing_support::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        admin::registerAdmin(rt::classes());
        connectDatabase();
    }
    // An operator with the test password, logged in.
    void loginOperator(const QString& uid)
    {
        // The row is committed before the login. A failed ASSERT only leaves this function, so the
        // test itself runs on without a login.
        rt::Transaction& t = rt::sqlca();
        ASSERT_EQ(t.exec(QStringLiteral("INSERT INTO operator (u_id, u_name, u_password, qx) VALUES (?, ?, ?, '1')"),
                         {uid, uid, passwordHash()}),
                  0);
        ASSERT_EQ(t.commit(), 0);
        loginAs(uid);
    }

    static QString storedHash(const QString& uid)
    {
        rt::Row r;
        rt::sqlca().selectInto(QStringLiteral("SELECT u_password FROM operator WHERE u_id = ?"), {uid}, r);
        rt::sqlca().commit();
        return r.str(0);
    }

    static int logRows()
    {
        rt::Row r;
        rt::sqlca().selectInto(QStringLiteral("SELECT count(*) FROM operation_log"), {}, r);
        rt::sqlca().commit();
        return int(r.i64(0));
    }
};

} // namespace admin_testing
