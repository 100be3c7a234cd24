// The keys an operator reaches for: Esc leaves a dialog or a record-entry
// form, F4 queries from any control of a report window, the goods lookup
// works without the mouse, and the card password change starts in the card
// number.
#include "every_module.h"
#include "app/modules.h"
#include "grid/kit/definitions.h"
#include "grid/wfc_u_dw.h"
#include "reports/visitors.h"
#include "runtime/dw/datawindow.h"
#include "runtime/window.h"
#include "support/keys.h"
#include "support/testenv.h"
#include "support/ui.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <vector>
#include <QLineEdit>
#include <QPointer>
#include <algorithm>
#include <gtest/gtest.h>

using testing_support::control;
using testing_support::onResponse;

namespace {

void key(QWidget* to, int k)
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QCoreApplication::sendEvent(to, &press);
    QCoreApplication::processEvents();
}

// A key that should end a response window; one left open fails the test
// instead of waiting for ever.
void keyEnds(rt::Window* w, QWidget* to, int k)
{
    QPointer<rt::Window> window = w;
    key(to, k);
    if (window && !window->isClosed()) {
        ADD_FAILURE() << "the key left " << w->objectName().toStdString() << " open";
        window->closeWindow();
    }
}

class Keys : public kit_testing::EveryModuleTest { };

TEST_F(Keys, EscLeavesTheDialogsWithoutActing)
{
    // Windows of their own: Esc closes them.
    for (const char* cls : {"w_doyouknow", "w_b_jf_setup"}) {
        SCOPED_TRACE(cls);
        QPointer<rt::Window> w = rt::openWindow(QString::fromLatin1(cls));
        ASSERT_TRUE(w);
        key(w, Qt::Key_Escape);
        EXPECT_TRUE(!w || w->isClosed() || !w->isVisible());
        if (w) delete w.data();
    }
    // Response windows: Esc answers as their cancel button does.
    onResponse([](rt::Window* w) { keyEnds(w, w, Qt::Key_Escape); });
    EXPECT_EQ(rt::openResponse(QStringLiteral("w_select_photo")).toString(), QString());

    kit::registerDefinitions();
    rt::DataWindow grid;
    grid.SetDataObject(QStringLiteral("d_member_card_list"));
    grid.SetFilter(QStringLiteral("1=2"));
    bool asked = false;
    onResponse([&](rt::Window* w) {
        asked = true;
        keyEnds(w, w, Qt::Key_Escape);
    });
    rt::openWindow(QStringLiteral("w_dw_filter"), QVariant::fromValue<QObject*>(&grid));
    EXPECT_TRUE(asked);
    EXPECT_EQ(rt::findWindow(QStringLiteral("w_dw_filter")), nullptr);
    EXPECT_EQ(grid.Describe(QStringLiteral("DataWindow.Table.Filter")), "1=2"); // cancelled: unchanged
}

TEST_F(Keys, F4QueriesEvenFromThePeriodBox)
{
    QPointer<rt::Window> w = rt::openWindow(QStringLiteral("w_fangke_dengji_view_search"));
    ASSERT_TRUE(w);
    auto* query = control<QAbstractButton>(w, QStringLiteral("uo_cb_1"));
    int clicked = 0;
    QObject::connect(query, &QAbstractButton::clicked, w, [&clicked] { ++clicked; });
    auto* section = w->findChild<QComboBox*>(QStringLiteral("ddlb_section"));
    ASSERT_TRUE(section);
    QCoreApplication::processEvents(); // the period picker sets itself up
    section->setFocus();
    dialogs().expectBox(QStringLiteral("提示信息"), QStringLiteral("无此范围统计数据！"));
    key(section, Qt::Key_F4);
    EXPECT_EQ(clicked, 1);
    EXPECT_FALSE(section->view()->isVisible());
    delete w.data();
}

TEST_F(Keys, TheGoodsLookupTakesEnterAndEsc)
{
    exec(QStringLiteral("INSERT INTO goods (id, 商品编号, 商品名称, 预售价, 商品数量) VALUES ('1', 'G1', '毛巾', 1000, 5), "
                        "('2', 'G2', '水', 300, 5)"));
    onResponse([](rt::Window* w) {
        auto* rows = control<grid::wfc_u_dw>(w, QStringLiteral("dw_1"))->findChild<QAbstractScrollArea*>();
        key(rows, Qt::Key_Down); // the operator moves to the goods he takes
        keyEnds(w, rows, Qt::Key_Return);
    });
    EXPECT_EQ(rt::openResponse(QStringLiteral("w_find_cp")).toString(), "G2");
    onResponse([](rt::Window* w) { keyEnds(w, control<grid::wfc_u_dw>(w, QStringLiteral("dw_1")), Qt::Key_Escape); });
    EXPECT_EQ(rt::openResponse(QStringLiteral("w_find_cp")).toString(), QString());
}

TEST_F(Keys, TheCardPasswordChangeStartsInTheCardNumber)
{
    QPointer<rt::Window> w = rt::openWindow(QStringLiteral("w_member_card_password_stop_change"));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->focusWidget(), control<QLineEdit>(w, QStringLiteral("sle_4")));
    delete w.data();
}

// Tab runs through a form's fields in its order, from the last one on to
// the window's other fields and every button and round into the form at its
// first field again; Shift+Tab the other way round, into the form at its
// last field.
TEST_F(Keys, TabRunsFromTheFormsFieldsToEveryButtonAndRound)
{
    struct Case {
        QString window;
        const char* round;
        const char* first; // the form's first and last field
        const char* last;
    };
    const Case cases[] = {
        {QStringLiteral("w_member_make_card_start"),
         "dw_1 sle_password sle_password_again cb_3 cb_2 cb_卡类型 cb_卡状态 cb_1 pb_1 cb_select_photo dw_1", "会员卡号",
         "会员照片"},
        {QStringLiteral("w_member_make_card"), "dw_1 sle_password sle_password_again cb_3 cb_2 cb_1 cb_select_photo dw_1",
         "会员卡号", "会员照片"},
        {reports::visitorEntry().className, "dw_1 cb_3 cb_2 dw_1", "", ""},
        {reports::bodyTestEntry().className, "dw_1 cb_3 cb_2 pb_1 dw_compare dw_1", "", ""},
        {reports::trainingPlanEntry().className, "dw_1 cb_3 cb_2 pb_1 dw_1", "", ""},
        {QStringLiteral("w_goods_basic_add"), "dw_1 cb_1 cb_插入 dw_1", "商品编号", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window.toStdString());
        QPointer<rt::Window> w = rt::openWindow(c.window);
        ASSERT_TRUE(w);
        auto* dw = control<rt::DataWindow>(w, QStringLiteral("dw_1"));
        ASSERT_TRUE(testing_support::activate(w));
        dw->setFocus(Qt::TabFocusReason);
        QStringList back = QString::fromUtf8(c.round).split(QLatin1Char(' '));
        std::reverse(back.begin(), back.end());
        EXPECT_EQ(testing_support::tabRound(w).join(QLatin1Char(' ')).toStdString(), c.round);
        if (*c.first) {
            EXPECT_EQ(dw->GetColumnName(), QString::fromUtf8(c.first));
        }
        EXPECT_EQ(testing_support::tabRound(w, true).join(QLatin1Char(' ')).toStdString(),
                  back.join(QLatin1Char(' ')).toStdString());
        if (*c.last) {
            EXPECT_EQ(dw->GetColumnName(), QString::fromUtf8(c.last));
        }
        delete w.data();
    }
}

// Esc closes a record entry form at once, dropping what was typed; on the
// member record it is 关闭(Esc), question and all.
// Esc closes a record form with typed changes unasked, and does nothing in
// the member record (会员资料), whose close button alone closes it.
TEST_F(Keys, EscClosesTheRecordEntryFormsUnaskedAndNotTheMemberRecord)
{
    struct Case {
        QString window, column, table;
        bool staysOpen;
    };
    const Case cases[] = {
        {QStringLiteral("w_member_make_card_start"), QStringLiteral("会员姓名"), QStringLiteral("member_card"), false},
        {QStringLiteral("w_shigu_dengji"), QStringLiteral("事故编号"), QStringLiteral("accident_register"), false},
        {reports::bodyTestEntry().className, QStringLiteral("会员号"), QStringLiteral("body_test"), false},
        {reports::visitorEntry().className, QStringLiteral("客户编号"), QStringLiteral("visitor"), false},
        {QStringLiteral("w_member_make_card"), QStringLiteral("会员姓名"), QStringLiteral("member_card"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window.toStdString());
        const QString before = one(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(c.table));
        QPointer<rt::Window> w = rt::openWindow(c.window);
        ASSERT_TRUE(w);
        auto* dw = testing_support::control<grid::wfc_u_dw>(w, QStringLiteral("dw_1"));
        if (dw->RowCount() < 1) dw->InsertRow(0);
        dw->SetItem(1, c.column, QStringLiteral("88888888"));
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &esc);
        QCoreApplication::processEvents();
        dialogs().verify(); // no box either way
        EXPECT_EQ(c.staysOpen, w && w->isVisible());
        if (c.staysOpen) {
            EXPECT_EQ(dw->GetItemString(1, c.column), "88888888");
        }
        EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(c.table)), before);
        if (w) delete w.data();
    }
}

} // namespace
