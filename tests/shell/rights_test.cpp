// The rights window on the one main menu, and the frame applying what it
// stored at the operator's next login.
#include "shell_fixture.h"

#include "admin/rights.h"
#include "admin/u_tv.h"
#include "admin/w_user_manage_qx.h"
#include "grid/wfc_u_dw.h"
#include "runtime/dw/datawindow.h"
#include "support/heap.h"
#include "ui/toolbar.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QImage>
#include <functional>
#include <memory>

using shell::MenuItem;
using testing_support::press;

namespace {

// Helpers around the rights window. In its tree handle 1 is the root and the menu's items follow
// from 2; a state of 1 is unticked, 2 is ticked, and the root has 0.
class Rights : public shell_testing::ShellTest {
protected:
    admin::w_user_manage_qx* openRights()
    {
        loginAs(QStringLiteral("sys"));
        auto* w = qobject_cast<admin::w_user_manage_qx*>(rt::openWindow(QStringLiteral("w_user_manage_qx")));
        // A fatal assertion cannot be used in a function that returns a value, so callers check
        // the pointer themselves before using it.
        EXPECT_NE(w, nullptr);
        return w;
    }
    // Chooses an operator in the window's list by u_id. It hides ShellTest::choose, which picks a
    // menu command and has to be called with its class name from these tests.
    static void choose(admin::w_user_manage_qx* w, const QString& uid)
    {
        // Rows count from 1, so a result of 0 or less means that the operator is not in the list.
        const long row = w->dw_1->Find(QStringLiteral("u_id = '%1'").arg(uid), 1, w->dw_1->RowCount());
        ASSERT_GT(row, 0) << uid.toStdString();
        w->chooseRow(row);
    }
    static long handleOf(admin::u_tv* tree, const QString& name)
    {
        // Handles run on without gaps, so the first one that does not exist ends the search; -1
        // tells that no item has the name.
        for (long h = 2; tree->exists(h); ++h)
            if (tree->data(h) == name) return h;
        return -1;
    }
    // The operator's stored rights as "name=abled", in the order they were inserted. The ordering
    // sits in the inner query so that group_concat receives the rows already sorted.
    static QStringList rows(const QString& uid)
    {
        const QString all = one(QStringLiteral("SELECT group_concat(r, '|') FROM (SELECT item_name || '=' || abled AS r "
                                               "FROM operator_right WHERE u_id = ? ORDER BY rowid)"),
                                {uid});
        // Splitting an empty string would give a list with one empty entry, and an operator
        // without rows would seem to have one.
        return all.isEmpty() ? QStringList() : all.split(QLatin1Char('|'));
    }
};

TEST_F(Rights, TheTreeMirrorsTheMainMenuItemByItem)
{
    addOperator(QStringLiteral("clerk"));
    admin::w_user_manage_qx* w = openRights();
    ASSERT_TRUE(w);
    admin::u_tv* tree = w->tv_1;
    EXPECT_EQ(tree->label(1), "主菜单");
    EXPECT_EQ(tree->state(1), 0);

    // The menu's walk and the handles advance together: the first item visited must be handle 2,
    // the next 3, and so on.
    std::unique_ptr<MenuItem> menu(shell::createMainMenu());
    long h = 2;
    menu->forEach([&](MenuItem* m) {
        SCOPED_TRACE(m->name().toStdString());
        ASSERT_TRUE(tree->exists(h));
        EXPECT_EQ(tree->data(h), m->name());
        EXPECT_EQ(tree->label(h), m->text());
        EXPECT_EQ(tree->state(h), 1);
        const long parent = tree->parentOf(h);
        // The tree's root stands for the menu object itself, so a parent handle of 1 is compared
        // with m_main; deeper parents are compared by their own names.
        EXPECT_EQ(parent == 1 ? QStringLiteral("m_main") : tree->data(parent), m->parent()->objectName());
        ++h;
    });
    // The tree must end where the menu does, with no node left over.
    EXPECT_FALSE(tree->exists(h));
    // Nobody was chosen by the test: the window itself starts with clerk.
    EXPECT_EQ(w->chosenOperator(), "clerk");
}

// The tree shows the window's colour, painted: a style sheet or palette of
// its own at each open would leave names in the style's picture cache.
TEST_F(Rights, TheTreesColourIsPaintedWithoutAStyleOfItsOwn)
{
    admin::w_user_manage_qx* w = openRights();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->tv_1->styleSheet().isEmpty());
    EXPECT_FALSE(w->tv_1->testAttribute(Qt::WA_SetPalette));
    const QImage shown = w->tv_1->viewport()->grab().toImage();
    // Near the lower right corner the picture shows the tree's ground and not a label.
    EXPECT_EQ(shown.pixelColor(shown.width() - 2, shown.height() - 2), QColor(228, 218, 223));
    w->closeWindow();
}

// The window opened, drawn and closed again and again, with a second
// operator in its list, leaves the heap where it was: the style caches its
// pictures under names, and a toolbar picture or tree style drawn anew at
// every open would leave names behind.
TEST_F(Rights, OpeningTheWindowAgainAndAgainLeavesTheHeapFlat)
{
    SKIP_WHERE_THE_HEAP_IS_NOT_MEASURABLE();
    addOperator(QStringLiteral("clerk"));
    loginAs(QStringLiteral("sys"));
    // grab() makes the window paint itself, which is what fills the style's caches; opening alone
    // would not be enough to measure them.
    const auto openAndClose = [] {
        rt::Window* w = rt::openWindow(QStringLiteral("w_user_manage_qx"));
        ASSERT_TRUE(w);
        w->grab();
        w->closeWindow();
        // What the event loop would deliver meanwhile, the deletions too.
        QCoreApplication::processEvents();
        // processEvents leaves deferred deletions waiting when no event loop runs, so they are
        // sent by name. Without this the closed windows would pile up and count as growth.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // Warms up first, so that caches filled once and kept are not counted as growth per open.
    for (int i = 0; i < 30; ++i) ASSERT_NO_FATAL_FAILURE(openAndClose());
    EXPECT_LT(testing_support::leastGrowthPerRun(3, 50, openAndClose), 500.0) << "bytes per open";
}

TEST_F(Rights, TicksReachTheParentAndWithCtrlTheChildrenOnly)
{
    addOperator(QStringLiteral("clerk"));
    admin::w_user_manage_qx* w = openRights();
    ASSERT_TRUE(w);
    admin::u_tv* tree = w->tv_1;
    const long group = handleOf(tree, QStringLiteral("m_data"));
    const long add = handleOf(tree, QStringLiteral("m_add"));
    const long upd = handleOf(tree, QStringLiteral("m_upd"));

    tree->pressItem(add, false); // on the label: selects only
    EXPECT_EQ(tree->state(add), 1);
    EXPECT_EQ(tree->selectedItem(), add);
    // The second argument tells a press on the tick box from one on the label. Ticking the child
    // ticks its group too, but the root stays without a state.
    tree->pressItem(add, true);
    EXPECT_EQ(tree->state(add), 2);
    EXPECT_EQ(tree->state(group), 2);
    EXPECT_EQ(tree->state(1), 0);
    tree->pressItem(upd, true);
    tree->pressItem(add, true); // a sibling is still ticked
    EXPECT_EQ(tree->state(group), 2);
    // With add and upd both unticked no child of the group is ticked any more, and only now does
    // the group lose its tick.
    tree->pressItem(upd, true); // the last one
    EXPECT_EQ(tree->state(group), 1);

    // With Ctrl the group's new state is handed to all its children; pressing again takes it back
    // from all of them.
    tree->pressItem(group, true, Qt::ControlModifier);
    for (long c = tree->firstChild(group); c > 0; c = tree->nextSibling(c)) EXPECT_EQ(tree->state(c), 2);
    tree->pressItem(group, true, Qt::ControlModifier);
    for (long c = tree->firstChild(group); c > 0; c = tree->nextSibling(c)) EXPECT_EQ(tree->state(c), 1);

    tree->pressItem(1, false); // the root cannot be selected
    EXPECT_NE(tree->selectedItem(), 1);
}

TEST_F(Rights, SavedRightsAreWhatTheFrameEnablesAtTheNextLogin)
{
    addOperator(QStringLiteral("clerk"));
    addOperator(QStringLiteral("other"));
    addRights(QStringLiteral("other"), {{QStringLiteral("［系统帮助］"), QStringLiteral("1")}});
    admin::w_user_manage_qx* w = openRights();
    ASSERT_TRUE(w);
    choose(w, QStringLiteral("clerk"));
    admin::u_tv* tree = w->tv_1;
    // Ctrl ticks the whole group, then m_upd alone is unticked. The group keeps its tick because
    // other children still have theirs.
    tree->pressItem(handleOf(tree, QStringLiteral("m_data")), true, Qt::ControlModifier);
    tree->pressItem(handleOf(tree, QStringLiteral("m_upd")), true);
    w->cbx_2->setChecked(true);
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("用户权限更新成功!"));
    ASSERT_EQ(w->uo_1->buttons().size(), 2);
    ASSERT_EQ(w->uo_1->buttons().first()->text(), "保存");
    w->uo_1->buttons().first()->click();

    // The expected rows are worked out from a fresh menu: each item has a row, "=1" for m_data and
    // its children except m_upd and "=0" for the rest. The texts of the "=1" items are what the
    // frame must enable later.
    std::unique_ptr<MenuItem> menu(shell::createMainMenu());
    QStringList expected;
    QStringList enabled;
    menu->forEach([&](MenuItem* m) {
        const bool on = m->name() == QLatin1String("m_data")
            || (m->parent()->objectName() == QLatin1String("m_data") && m->name() != QLatin1String("m_upd"));
        expected << m->name() + (on ? "=1" : "=0");
        if (on) enabled << m->text();
    });
    EXPECT_EQ(rows(QStringLiteral("clerk")), expected);
    // Saving one operator replaces his rows only; the single row of other is still there.
    EXPECT_EQ(rows(QStringLiteral("other")).size(), 1);
    // The switches are joined in the order of switch_no. Only cbx_2 was checked, so the second
    // place alone is 1.
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(value, '') FROM (SELECT value FROM operator_option "
                                 "WHERE u_id = 'clerk' ORDER BY switch_no)")),
              "0100");
    w->closeWindow();

    // Logs in as clerk and opens the frame, which has to enable exactly the items just saved.
    shell::w_main* f = openFrameAs(QStringLiteral("clerk"));
    ASSERT_NE(f, nullptr);
    QStringList got;
    f->menu()->forEach([&](MenuItem* m) {
        if (m->isEnabled()) got << m->text();
    });
    EXPECT_EQ(got, enabled);
}

TEST_F(Rights, AdminIsRefusedAndAFailedSaveKeepsTheOldRows)
{
    addOperator(QStringLiteral("admin"));
    addOperator(QStringLiteral("clerk"));
    addRights(QStringLiteral("clerk"), {{QStringLiteral("［系统帮助］"), QStringLiteral("1")}});
    admin::w_user_manage_qx* w = openRights();
    ASSERT_TRUE(w);
    choose(w, QStringLiteral("admin"));
    EXPECT_FALSE(w->tv_1->isEnabled());
    // Both ways of saving are tried, cb_1 and ue_save, and each raises a box of its own, so the
    // box is announced twice.
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("不能修改管理员权限！"));
    press(w, QStringLiteral("cb_1"));
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("不能修改管理员权限！"));
    w->ue_save();
    EXPECT_TRUE(rows(QStringLiteral("admin")).isEmpty());

    choose(w, QStringLiteral("clerk"));
    EXPECT_TRUE(w->tv_1->isEnabled());
    // The stored right shows as a tick, which proves that the window has loaded clerk's rows
    // before the failing save.
    EXPECT_EQ(w->tv_1->state(handleOf(w->tv_1, QStringLiteral("m_［系统帮助］"))), 2);
    const QStringList before = rows(QStringLiteral("clerk"));
    // Only the insert of m_add fails. Rows are written in menu order, so those of the first group
    // have gone in by then, and the comparison below holds only if the whole save is undone.
    refuse("INSERT", "operator_right", "NEW.item_name = 'm_add'");
    dialogs().expectBox(QStringLiteral("错误"), QStringLiteral("数据库错误,不能存盘!"));
    press(w, QStringLiteral("cb_1"));
    EXPECT_EQ(rows(QStringLiteral("clerk")), before);
}

TEST_F(Rights, TheLastOperatorWhoCanSetTheRightsKeepsThem)
{
    // boss alone may open the rights window: sys may no longer log in.
    addOperator(QStringLiteral("boss"));
    // The command needs its group enabled as well, so boss gets a row for both.
    addRights(
        QStringLiteral("boss"),
        {{QStringLiteral("［系统管理］"), QStringLiteral("1")}, {QStringLiteral("权限设置（X）"), QStringLiteral("1")}});
    exec(QStringLiteral("UPDATE operator SET qx = '0' WHERE u_id = 'sys'"));
    shell::w_main* frame = openFrameAs(QStringLiteral("boss"));
    ASSERT_NE(frame, nullptr);
    // Opened through the frame because openRights would log in as sys.
    ShellTest::choose(frame, QStringLiteral("权限设置（X）"));
    auto* w = qobject_cast<admin::w_user_manage_qx*>(rt::findWindow(QStringLiteral("w_user_manage_qx")));
    ASSERT_NE(w, nullptr);
    choose(w, QStringLiteral("boss"));
    const QStringList before = rows(QStringLiteral("boss"));
    w->tv_1->pressItem(handleOf(w->tv_1, admin::kRightsCommand), true);
    ASSERT_EQ(w->tv_1->state(handleOf(w->tv_1, admin::kRightsCommand)), 1);
    // A refused save leaves the tick off in the tree, so the second way, and the last save below,
    // try the same change without a new press.
    const struct {
        const char* how;
        std::function<void()> save;
    } saves[] = {
        {"the toolbar's save", [w] { w->uo_1->buttons().first()->click(); }},
        {"the ticks' save", [w] { press(w, QStringLiteral("cb_1")); }},
    };
    for (const auto& s : saves) {
        SCOPED_TRACE(s.how);
        dialogs().expectBox(QStringLiteral("警告"), QStringLiteral("不能停用最后一个可以设置权限的用户！"));
        testing_support::operatorAction(QString::fromUtf8(s.how), s.save);
        EXPECT_EQ(rows(QStringLiteral("boss")), before);
    }

    // With another who can, he may.
    exec(QStringLiteral("UPDATE operator SET qx = '1' WHERE u_id = 'sys'"));
    // The text is not the one shown when sys changes clerk: here the operator changes his own
    // rights and is told to log in again.
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("用户权限更新成功,请关闭重新登陆即可生效!"));
    press(w, QStringLiteral("cb_1"));
    EXPECT_TRUE(rows(QStringLiteral("boss")).contains(admin::kRightsCommand + QStringLiteral("=0")));
}

} // namespace
