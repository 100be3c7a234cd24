// Esc on the record-entry forms: the forms that close on it close at once
// and drop what was typed (no save question, whose default would save it);
// the member record form leaves it alone.
#include "app/modules.h"
#include "grid/wfc_u_dw.h"
#include "reports/visitors.h"
#include "support/testenv.h"
#include "support/ui.h"
#include "runtime/window.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

class RecordEntryEscape : public testing_support::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        app::registerModules(rt::classes());
        connectDatabase();
        loginAs(QStringLiteral("sys"));
    }
};

TEST_F(RecordEntryEscape, ClosesAtOnceWithoutSavingOrDoesNothing)
{
    struct Case {
        QString window, column, table;
        bool closes;
    };
    const Case cases[] = {
        {QStringLiteral("w_member_make_card_start"), QStringLiteral("会员姓名"), QStringLiteral("member_card"), true},
        {QStringLiteral("w_shigu_dengji"), QStringLiteral("name"), QStringLiteral("sale_header"), true},
        {reports::bodyTestEntry().className, QStringLiteral("会员号"), QStringLiteral("body_test"), true},
        {reports::visitorEntry().className, QStringLiteral("客户编号"), QStringLiteral("visitor"), true},
        {QStringLiteral("w_member_make_card"), QStringLiteral("会员姓名"), QStringLiteral("member_card"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window.toStdString());
        const QString before = one(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(c.table));
        QPointer<rt::Window> w = rt::openWindow(c.window);
        ASSERT_TRUE(w);
        auto* dw = testing_support::control<grid::wfc_u_dw>(w, QStringLiteral("dw_1"));
        if (dw->RowCount() < 1) dw->InsertRow(0);
        dw->SetItem(1, c.column, QStringLiteral("88888888"));
        // An unexpected box fails the test: Esc asks nothing.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &esc);
        QCoreApplication::processEvents();
        EXPECT_EQ(!w || !w->isVisible(), c.closes);
        EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(c.table)), before);
        if (w) delete w.data();
    }
}

} // namespace
