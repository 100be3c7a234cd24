/*
 * Builds menus from their definitions by name and compares their items, commands and rights with
 * written-out expectations. The first tests inspect a bare menu tree with no window around it. The
 * later ones put a menu into a small holder window beside the program's frame, log an operator in,
 * trigger commands and look at the windows, events and log rows that result. The frame has to be
 * open before such commands are chosen, because locking and closing act on it and not on the
 * holder. The last test fills the rights tree from each defined menu and compares it with the same
 * indented outline the first tests use.
 */
#include "shell_fixture.h"

#include "admin/u_tv.h"
#include "admin/w_user_manage_qx.h"

#include <QMenu>
#include <memory>

using shell::Act;
using shell::LogRow;
using shell::MenuItem;
using Log = QList<QPair<QString, QString>>;

namespace {

// An unknown name gives a null pointer, so the tests assert on the result before using the tree.
// The caller owns the menu, which is created here with no parent window.
std::unique_ptr<MenuItem> create(const char* name)
{
    const shell::MenuDef* def = shell::menuDefinition(QString::fromLatin1(name));
    return std::unique_ptr<MenuItem>(def ? shell::createMenu(*def) : nullptr);
}

// One line per item, depth-first: indentation by level, then "name=text".
QStringList outline(const MenuItem* menu)
{
    QStringList out;
    // A lambda cannot name itself, so the walk is a std::function captured by reference. Two
    // spaces are added per level: an item two levels below the top, such as m_健康体态咨询 in m_main1,
    // gets four.
    std::function<void(const MenuItem*, int)> walk = [&](const MenuItem* m, int level) {
        for (MenuItem* c : m->items()) {
            out << QString(level * 2, QLatin1Char(' ')) + c->name() + QLatin1Char('=') + c->text();
            walk(c, level + 1);
        }
    };
    // The walk starts with the children of the given item. That item itself is not listed, so a
    // root's text needs a check of its own.
    walk(menu, 0);
    return out;
}

// The literals hold Chinese text, so they are read as UTF-8; reading them as Latin-1 would turn
// each character into several wrong ones.
QStringList lines(std::initializer_list<const char*> l)
{
    QStringList out;
    for (const char* s : l) out << QString::fromUtf8(s);
    return out;
}

} // namespace

TEST(AltMenus, SalonMenuFollowsItsTablesLetterForLetter)
{
    auto menu = create("m_main1");
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->text(), "m_main");
    // The outline is compared as one list, so an item missing, added, renamed or moved to another
    // level fails the test. Separators are listed too, with "-" as text and a name of their own
    // (m_-, m_-0, m_-1), so their places are checked as well.
    EXPECT_EQ(outline(menu.get()),
              lines({"m_系统管理=系统管理",
                     "  m_0=",
                     "m_电话咨询=电话咨询",
                     "  m_顾客电话预约=顾客电话预约",
                     "  m_护理进度查询=护理进度查询",
                     "m_进店管理=进店管理",
                     "  m_进店登记=进店登记",
                     "  m_咨询登记=咨询登记",
                     "    m_健康体态咨询=健康体态咨询",
                     "    m_美胸服务咨询=美胸服务咨询",
                     "    m_美颜服务咨询=美颜服务咨询",
                     "    m_减肥塑身咨询=减肥塑身咨询",
                     "  m_选择疗程=选择疗程",
                     "  m_肤质摄影=肤质摄影",
                     "m_出店付款=出店付款",
                     "  m_顾客结帐=顾客结帐",
                     "  m_补交金额=补交金额",
                     "m_贵宾卡管理=贵宾卡管理",
                     "  m_顾客发卡=顾客发卡",
                     "  m_卡上存钱=卡上存钱",
                     "  m_积分兑现=积分兑现",
                     "  m_-=-",
                     "  m_卡挂失=卡挂失",
                     "  m_卡禁用=卡禁用",
                     "  m_卡解禁=卡解禁",
                     "  m_退卡=退卡",
                     "m_信息提醒=信息提醒",
                     "  m_预约信息提醒=预约信息提醒",
                     "  m_顾客生日提醒=顾客生日提醒",
                     "  m_库存不足提醒=库存不足提醒",
                     "  m_产品到期提醒=产品到期提醒",
                     "m_仓库管理=仓库管理",
                     "  m_产品入库=产品入库",
                     "  m_-0=-",
                     "  m_产品领用=产品领用",
                     "  m_退货厂家=退货厂家",
                     "  m_-1=-",
                     "  m_仓库存货=仓库存货",
                     "  m_库存盘点=库存盘点",
                     "  m_-2=-",
                     "  m_使用进程登记=使用进程登记",
                     "  m_产品领用查询=产品领用查询",
                     "m_统计报表=统计报表",
                     "  m_预约查询报表=预约查询报表",
                     "  m_顾客签到报表=顾客签到报表",
                     "  m_-3=-",
                     "  m_售卡统计报表=售卡统计报表",
                     "  m_积分兑奖报表=积分兑奖报表",
                     "  m_-4=-",
                     "  m_课程销售报表=课程销售报表",
                     "  m_产品销售报表=产品销售报表",
                     "  m_-5=-",
                     "  m_产品入库报表=产品入库报表",
                     "  m_顾客退货报表=顾客退货报表",
                     "  m_退回厂家报表=退回厂家报表",
                     "  m_-6=-",
                     "  m_顾客消费报表=顾客消费报表",
                     "  m_营业统计报表=营业统计报表",
                     "  m_收支统计报表=收支统计报表",
                     "  m_-7=-",
                     "  m_员工工资报表=员工工资报表",
                     "  m_综合明细报表=综合明细报表",
                     "m_j基本资料=j基本资料",
                     "  m_员工资料=员工资料",
                     "  m_提成设置=提成设置",
                     "  m_顾客设置=顾客设置",
                     "  m_产品单位=产品单位"}));
    // One command acts: the arrival registration, a sheet listed under the first menu.
    QStringList acting;
    // Names are collected for whatever acts, rather than checking one item. A second item gaining
    // a command would lengthen the list and fail the comparison.
    menu->forEach([&](MenuItem* m) {
        if (m->act() != Act::None) acting << m->name();
    });
    EXPECT_EQ(acting, QStringList{"m_进店登记"});
    MenuItem* arrival = menu->findItem(QStringLiteral("m_进店登记"));
    EXPECT_EQ(arrival->act(), Act::OpenSheet);
    EXPECT_EQ(arrival->sheetPosition(), 0);
}

TEST(AltMenus, TestMenuHidesEveryToolbarButton)
{
    auto menu = create("m_test");
    ASSERT_TRUE(menu);
    EXPECT_EQ(outline(menu.get()),
              lines({"m_dsfd=dsfd", "  m_sdf=sdf", "  m_sdf0=sdf", "m_sdf1=sdf", "  m_safd=safd", "  m_asdfasdf=asdfasdf",
                     "  m_asdf=asdf"}));
    QStringList pictures;
    menu->forEach([&](MenuItem* m) {
        EXPECT_FALSE(m->toolbarVisible()) << m->name().toStdString();
        EXPECT_EQ(m->act(), Act::None);
        pictures << m->toolbarPicture();
    });
    // Seven pictures for the seven items of the outline: the root is not visited. The two named
    // pictures stay on their items although the toolbar buttons are hidden.
    EXPECT_EQ(pictures, (QStringList{"", "AlignHCenter!", "ArrangeTables5!", "", "", "", ""}));
}

TEST(AltMenus, PatternMenuGroupsAndCommands)
{
    auto menu = create("m_m_pattern");
    ASSERT_TRUE(menu);
    QStringList bar;
    for (MenuItem* g : menu->items()) bar << g->name() + QLatin1Char('=') + g->text();
    EXPECT_EQ(bar,
              lines({"m_data=［进店管理］", "m_［费用管理=［出店付款］", "m_［安全管理］=［贵宾卡管理］",
                     "m_［数据查询=［信息提醒］", "m_［数据输入］=［仓库管理］", "m_［数据维护］=［统计报表］",
                     "m_［基本资料］=［基本资料］", "m_［系统管理］=［系统管理］", "m_［窗口设置］=［常用工具］",
                     "m_［系统帮助］=［系统帮助］"}));
    // Entries and separators per group, as the drop-downs show them.
    const int counts[][2] = {{4, 1}, {3, 1}, {7, 3}, {4, 1}, {7, 3}, {14, 5}, {4, 0}, {7, 2}, {7, 2}, {4, 0}};
    for (int i = 0; i < 10; ++i) {
        int c = 0, s = 0;
        // The conditional yields the counter itself, not a copy, so ++ raises s or c. Direct
        // children count, deeper items do not. For group 8 the nine lines of its outline below
        // give 7 entries and 2 separators (m_-15 and m_-16), the pair {7, 2}.
        for (MenuItem* m : menu->items()[i]->items()) (m->isSeparator() ? s : c)++;
        EXPECT_EQ(c, counts[i][0]) << i;
        EXPECT_EQ(s, counts[i][1]) << i;
    }
    EXPECT_FALSE(menu->items()[0]->toolbarVisible());
    // Levels count from the item passed in, so these lines have no indentation although the items
    // lie deeper in the whole menu.
    EXPECT_EQ(outline(menu->findItem(QStringLiteral("m_upd"))),
              lines({"m_健康体态咨询=健康体态咨询", "m_美胸服务咨询=美胸服务咨询", "m_美颜服务咨询=美颜服务咨询",
                     "m_减肥塑身咨询=减肥塑身咨询"}));
    // Name and text disagree here: m_窗口平铺（w） shows 数据备份（U）. Items are looked up by name, while the
    // log rows and rights in the later tests use texts.
    EXPECT_EQ(outline(menu->items()[8]),
              lines({"m_窗口平铺（w）=数据备份（U）", "m_窗口重叠（x）=数据恢复（X）", "m_数据总清（w）=数据总清（W）",
                     "m_-15=-", "m_工具提示（y）=计算工具（Y）", "m_工具设置（z）=日历工具（Z）",
                     "m_记事工具（a）=记事工具（A）", "m_-16=-", "m_开启导航（b）=开启导航（B）"}));
    EXPECT_EQ(outline(menu->items()[9]),
              lines({"m_帮助主题（x）=帮助主题（X）", "m_每日一帖（t）=每日一帖（T）", "m_Tobra网站（y）=Korvan网站（Y）",
                     "m_关于软件（z）=关于软件（Z）"}));

    // The window field is compared with windowName(), which serves two purposes: for OpenSheet or
    // OpenWindow it is the window to open, for TriggerEvent the event to raise, such as ue_upd. It
    // is empty where the command needs neither.
    struct Target {
        const char* item;
        Act act;
        const char* window;
        LogRow log;
    };
    const Target targets[] = {
        {"m_add", Act::OpenSheet, "w_fangke_dengji_view", LogRow::None},
        {"m_upd", Act::TriggerEvent, "ue_upd", LogRow::None},
        {"m_del", Act::None, "", LogRow::None},
        {"m_qry", Act::TriggerEvent, "ue_qry", LogRow::None},
        {"m_贵宾退卡（Ｃ］", Act::None, "", LogRow::None},
        {"m_事故输出（Ｚ）", Act::None, "", LogRow::None},
        {"m_系统挂起（y）", Act::Lock, "w_system_locked", LogRow::Before},
        {"m_打印设置（x）", Act::OpenWindow, "w_user_manage_qx", LogRow::Before},
        {"m_系统设置（u）", Act::OpenWindow, "w_user_manage", LogRow::Before}, // the main menu's: w_rybm
        {"m_更换用户（w）", Act::ChangeOperator, "w_login", LogRow::Before},
        {"m_窗口平铺（w）", Act::OpenWindow, "w_data_backup_asa", LogRow::Before},
        {"m_窗口重叠（x）", Act::Restore, "", LogRow::Before},
        {"m_数据总清（w）", Act::OpenWindow, "w_data_dele_all_asa", LogRow::Before},
        {"m_关闭系统（z）", Act::CloseFrame, "", LogRow::Before},
        {"m_每日一帖（t）", Act::OpenWindow, "w_doyouknow", LogRow::None},
        {"m_Tobra网站（y）", Act::WebSite, "", LogRow::After},
    };
    for (const Target& t : targets) {
        MenuItem* m = menu->findItem(QString::fromUtf8(t.item));
        // A missing item ends the test here, since the lines below would go through a null
        // pointer. The item's name in each message tells which row of the table failed.
        ASSERT_NE(m, nullptr) << t.item;
        EXPECT_EQ(m->act(), t.act) << t.item;
        EXPECT_EQ(m->windowName(), QString::fromUtf8(t.window)) << t.item;
        EXPECT_EQ(m->logRow(), t.log) << t.item;
    }
    // The same item name leads to another window in m_main, so a change to one menu's definition
    // must not be carried over to the other. The temporary menu lives until the end of this
    // statement.
    EXPECT_EQ(create("m_main")->findItem(QStringLiteral("m_系统设置（u）"))->windowName(), "w_rybm");
    // m_del has no command and no toolbar button, yet its help text, tag and shortcut number are
    // still kept on the item.
    MenuItem* del = menu->findItem(QStringLiteral("m_del"));
    EXPECT_EQ(del->microHelp(), "保险登记（Ｒ）");
    EXPECT_EQ(del->tag(), "pics\\delete.ico");
    EXPECT_EQ(del->shortcut(), 512);
    EXPECT_FALSE(del->toolbarVisible());
    EXPECT_EQ(menu->findItem(QStringLiteral("m_事故输出（Ｚ）"))->toolbarItemText(), "事故输出（Ｚ）");
    EXPECT_EQ(menu->findItem(QStringLiteral("m_系统挂起（y）"))->tag(), "pics\\Pen1 013.ico");
}

namespace {

// A window that holds an alternative menu, as the toolbar demonstration does.
class MenuHolder : public rt::Window {
    Q_OBJECT
public:
    // The name must belong to a known definition, because the result is dereferenced unchecked.
    // Setting the parent window ties the menu to this holder, whose own methods the menu's events
    // are to reach. No rights are applied here; a test does that itself with applyRights.
    explicit MenuHolder(const char* menuName) : rt::Window(QStringLiteral("w_holder"), rt::WindowType::Popup)
    {
        menu = shell::createMenu(*shell::menuDefinition(QString::fromLatin1(menuName)), this);
        menu->setParentWindow(this);
        shell::installMenu(menu, &bar);
    }
    // Q_INVOKABLE makes these methods callable by name through Qt's meta-object, which also needs
    // Q_OBJECT and the moc file included at the end. They count their calls so that a test can
    // tell one call from none or two.
    Q_INVOKABLE void ue_upd() { ++upd; }
    Q_INVOKABLE void cb_opensplash() { ++splash; }

    MenuItem* menu = nullptr;
    QMenuBar bar;
    int upd = 0;
    int splash = 0;
};

class AltMenuCommands : public shell_testing::ShellTest {
protected:
    // Triggering a disabled QAction does nothing, so without the check on isEnabled a refused
    // command would look like one that ran without effect. A failed ASSERT leaves this helper but
    // not the test that called it, which goes on with its next line.
    void choose(MenuItem* item)
    {
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled()) << item->name().toStdString();
        testing_support::operatorAction(item->text(), [item] { item->action()->trigger(); });
    }
};

} // namespace

TEST_F(AltMenuCommands, SystemCommandsTakeTheMainMenusPathsAndRights)
{
    fakeWindow(QStringLiteral("w_data_dele_all_asa"));
    addOperator(QStringLiteral("clerk"));
    // Rights are rows of a shown text and "1" or "0", for groups as well as for single commands.
    // The clerk gets no row at all for 数据总清（W） or ［系统帮助］, and a "0" for 数据恢复（X）; both cases must
    // end up disabled.
    addRights(QStringLiteral("clerk"),
              {{QStringLiteral("［系统管理］"), QStringLiteral("1")},
               {QStringLiteral("系统锁定（Y）"), QStringLiteral("1")},
               {QStringLiteral("［常用工具］"), QStringLiteral("1")},
               {QStringLiteral("数据备份（U）"), QStringLiteral("1")},
               {QStringLiteral("数据恢复（X）"), QStringLiteral("0")}});
    shell::w_main* f = openFrameAs(QStringLiteral("clerk"));
    ASSERT_NE(f, nullptr);
    std::unique_ptr<MenuHolder> owned(new MenuHolder("m_m_pattern"));
    MenuHolder& holder = *owned;
    // The rights used are those of the operator the frame was opened for, so this comes after
    // openFrameAs and before the checks on enabled items.
    ASSERT_TRUE(shell::applyRights(holder.menu));
    MenuItem* m = holder.menu;

    // Governed by the main menu's rights; the salon's own commands are free.
    EXPECT_TRUE(m->findItem(QStringLiteral("m_系统挂起（y）"))->isEnabled());
    EXPECT_FALSE(m->findItem(QStringLiteral("m_打印设置（x）"))->isEnabled());
    EXPECT_FALSE(m->findItem(QStringLiteral("m_窗口重叠（x）"))->isEnabled());
    EXPECT_FALSE(m->findItem(QStringLiteral("m_数据总清（w）"))->isEnabled());
    // The item's own state and that of its QAction are checked separately, as the action is what
    // the menu bar shows and what a click reaches.
    EXPECT_FALSE(m->findItem(QStringLiteral("m_数据总清（w）"))->action()->isEnabled());
    EXPECT_FALSE(m->findItem(QStringLiteral("m_［系统帮助］"))->isEnabled());
    EXPECT_TRUE(m->findItem(QStringLiteral("m_upd"))->isEnabled());

    // The lock makes the program's frame unusable, not only the holder.
    choose(m->findItem(QStringLiteral("m_系统挂起（y）")));
    ASSERT_NE(rt::findWindow(QStringLiteral("w_system_locked")), nullptr);
    EXPECT_FALSE(f->isEnabled());
    EXPECT_TRUE(f->isLocked());
    // The row carries the text 系统锁定（Y）, not the item's name m_系统挂起（y）. Comparing the whole log
    // also shows that opening the frame added no row.
    EXPECT_EQ(committedLog(), (Log{{"clerk", "系统锁定（Y）"}}));
}

TEST_F(AltMenuCommands, ClearingDataLogsAndCommitsAndEventsGoToTheHolder)
{
    fakeWindow(QStringLiteral("w_data_dele_all_asa"));
    fakeWindow(QStringLiteral("w_doyouknow"));
    shell::w_main* f = openFrameAs(QStringLiteral("sys"));
    ASSERT_NE(f, nullptr);
    std::unique_ptr<MenuHolder> owned(new MenuHolder("m_m_pattern"));
    MenuHolder& holder = *owned;
    ASSERT_TRUE(shell::applyRights(holder.menu));
    MenuItem* m = holder.menu;

    choose(m->findItem(QStringLiteral("m_数据总清（w）")));
    EXPECT_NE(rt::findWindow(QStringLiteral("w_data_dele_all_asa")), nullptr);
    choose(m->findItem(QStringLiteral("m_每日一帖（t）"))); // no row of its own
    choose(m->findItem(QStringLiteral("m_upd")));
    choose(m->findItem(QStringLiteral("m_开启导航（b）")));
    m->findItem(QStringLiteral("m_qry"))->clicked(); // the holder has no ue_qry: nothing
    choose(m->findItem(QStringLiteral("m_健康体态咨询")));
    // One call in all: choosing m_健康体态咨询, which lies under m_upd, does not raise the event of its
    // parent item again.
    EXPECT_EQ(holder.upd, 1);
    EXPECT_EQ(holder.splash, 1);
    // Five commands were chosen and two left a row, in the order they were chosen. m_每日一帖（t）,
    // m_upd and m_健康体态咨询 add nothing.
    EXPECT_EQ(committedLog(), (Log{{"sys", "数据总清（W）"}, {"sys", "开启导航（B）"}}));

    // Close asks the program's frame, not the holder.
    dialogs().expectBox(QStringLiteral("退出窗口"), QStringLiteral("您真的要退出吗?"), 2);
    choose(m->findItem(QStringLiteral("m_关闭系统（z）")));
    EXPECT_NE(rt::findWindow(QStringLiteral("w_main")), nullptr);
    // The answer 2 declines, so the frame stays open, yet a third row is there: this command's
    // LogRow is Before, and the row does not depend on the answer.
    EXPECT_EQ(committedLog().size(), 3);
}

TEST_F(AltMenuCommands, TheRightsTreeWalksEveryMenu)
{
    auto* w = qobject_cast<admin::w_user_manage_qx*>(rt::classes().createWindow(QStringLiteral("w_user_manage_qx")));
    ASSERT_NE(w, nullptr);
    // The window is created but not opened, so the test has to delete it itself.
    std::unique_ptr<rt::Window> owner(w);
    for (const shell::MenuDef& def : shell::menuDefinitions()) {
        SCOPED_TRACE(def.name);
        // The menu is created through the class registry, unlike in create above, so each
        // definition must also be registered there under its own name.
        std::unique_ptr<QObject> menu(rt::classes().createObject(QString::fromUtf8(def.name)));
        ASSERT_NE(menu, nullptr);
        // One window serves all the menus. Without clearing, the items of the previous menu would
        // still be in the tree and be listed with the next one's.
        w->wf_clear_tree(w->tv_1);
        w->wf_build_tree(menu.get());
        QStringList tree;
        std::function<void(long, int)> walk = [&](long h, int level) {
            // Handles are numbers, and a value of zero or below ends the row of siblings. A node
            // keeps the item's name as its data and the text as its label, so each line has the
            // same form as in outline and the two lists compare directly.
            for (long c = w->tv_1->firstChild(h); c > 0; c = w->tv_1->nextSibling(c)) {
                tree << QString(level * 2, QLatin1Char(' ')) + w->tv_1->data(c) + QLatin1Char('=') + w->tv_1->label(c);
                walk(c, level + 1);
            }
        };
        walk(w->tv_1->root(), 0);
        // The expected side comes from the menu object itself, so a new definition is covered
        // without a table here. It relies on each registered menu being a MenuItem.
        EXPECT_EQ(tree, outline(qobject_cast<MenuItem*>(menu.get())));
    }
}

#include "alt_menus_test.moc"
