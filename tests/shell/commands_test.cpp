#include "shell_fixture.h"

#include "runtime/external.h"
#include "runtime/profile.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTextBrowser>
#include <QTextDocument>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QUrl>
#include <QWindow>

#include "ui/statusbar.h"
#include "ui/toolbar.h"
#include "shell/w_login.h"
#include "ui/ui.h"

using shell_testing::kPassword;
using testing_support::press;
using testing_support::type;
using Log = QList<QPair<QString, QString>>;

namespace {

// Catches what the commands hand to the browser.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Kept in order of arrival, so a test can check both how many addresses were opened and which
    // ones.
    QList<QUrl> urls;
public slots:
    // QDesktopServices finds this by the name given to setUrlHandler and calls it with one QUrl,
    // so it has to stay a slot with this signature. That is also why the class needs Q_OBJECT and
    // the moc include at the end of the file.
    void open(const QUrl& url) { urls << url; }
};

// Fixture for the command tests. It adds the address recorder, a shortcut to a frame with sys
// logged in and a writer for setup.ini.
class Commands : public shell_testing::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        rt::SetProfileString(QStringLiteral("setup.ini"), QStringLiteral("user"), QStringLiteral("doyouknow"),
                             QStringLiteral("0"));
        // Local pages use file, web sites http or https. Without a handler for its scheme, an
        // address would go to whatever program the desktop has set for it.
        for (const char* scheme : {"file", "http", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &urls, "open");
    }
    void TearDown() override
    {
        // URL handlers belong to the whole process, not to the fixture, so they are dropped before
        // the recorder they point to is destroyed.
        for (const char* scheme : {"file", "http", "https"}) QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        ShellTest::TearDown();
    }
    // Uses EXPECT because a gtest ASSERT cannot stand in a function that returns a value. The
    // callers therefore test the pointer again with ASSERT_NE before they use it.
    shell::w_main* frameAsSys()
    {
        shell::w_main* f = openFrameAs(QStringLiteral("sys"));
        EXPECT_NE(f, nullptr);
        return f;
    }
    // Section and key are read as Latin-1, so keep them plain ASCII; the value may hold any text.
    // Tests call this with the frame already open, even between two choices of one command, so
    // they count on the command reading its setting at the moment it runs.
    static void setSetup(const char* section, const char* key, const QString& value)
    {
        rt::SetProfileString(QStringLiteral("setup.ini"), QString::fromLatin1(section), QString::fromLatin1(key), value);
    }
    UrlRecorder urls;
};

} // namespace

TEST_F(Commands, TheCalendarOpensFromTheToolsMenu)
{
    // Registers the real window classes, since this test wants the calendar itself and not a fake.
    ui::registerUi(rt::classes());
    shell::w_main* f = frameAsSys();
    ASSERT_NE(f, nullptr);
    choose(f, QStringLiteral("日历工具（Z）"));
    rt::Window* calendar = rt::findWindow(QStringLiteral("w_calendar_1"));
    ASSERT_NE(calendar, nullptr);
    EXPECT_TRUE(calendar->isVisible());
    calendar->closeWindow();
    // Takes the names out of the registry again, so that later tests do not come upon the real
    // classes.
    for (const char* name :
         {"w_calendar_1", "w_taskbar", "w_taskbar_sheet", "w_sheet_ancestor", "w_main2", "w_test", "w_windows"})
        rt::classes().removeWindow(QString::fromLatin1(name));
}

TEST_F(Commands, EachChoiceCommitsOneRowAndOpensOneInstance)
{
    fakeWindow(QStringLiteral("w_member_card_paymoney"));
    fakeWindow(QStringLiteral("w_member_make_card_view"), rt::WindowType::Main);
    shell::w_main* f = frameAsSys();
    ASSERT_NE(f, nullptr);

    // Chosen twice on purpose: the second choice must find the open window instead of making
    // another, yet still write a row of its own.
    choose(f, QStringLiteral("会员卡存钱（Ｑ）"));
    choose(f, QStringLiteral("会员卡存钱（Ｑ）"));
    EXPECT_EQ(count(QStringLiteral("w_member_card_paymoney")), 1);

    // The toolbar button runs the same command; the list opens as a sheet,
    // listed under the third title.
    for (ui::uo_toolbar_button* b : f->toolbar()->buttons())
        if (b->text() == QStringLiteral("发新卡（Ｐ）")) b->click();
    ASSERT_NE(rt::findWindow(QStringLiteral("w_member_make_card_view")), nullptr);
    EXPECT_TRUE(rt::findWindow(QStringLiteral("w_member_make_card_view"))->isSheet());
    // Groups count from zero, so 2 is the third title.
    EXPECT_EQ(f->windowListGroup(), 2);

    // Another window's rollback cannot take the rows away.
    rt::sqlca().exec(QStringLiteral("DELETE FROM operation_log"));
    // The rollback undoes the delete, so the rows already committed are back. A row still pending
    // in this transaction would be lost here and missing from the list below.
    rt::sqlca().rollback();
    // The third row came from the toolbar button labelled 发新卡（Ｐ）, but it carries the menu's text,
    // 会员卡发卡（Ｐ）. Rows are thus the same whichever way a command was started.
    EXPECT_EQ(committedLog(), (Log{{"sys", "会员卡存钱（Ｑ）"}, {"sys", "会员卡存钱（Ｑ）"}, {"sys", "会员卡发卡（Ｐ）"}}));
}

TEST_F(Commands, ARefusedLogRowDoesNotStopTheCommand)
{
    fakeWindow(QStringLiteral("w_member_card_paymoney"));
    shell::w_main* f = frameAsSys();
    ASSERT_NE(f, nullptr);
    // From here each insert into operation_log fails, so the command cannot write its row. The
    // window has to open all the same, and the log stays empty.
    refuse("INSERT", "operation_log");
    choose(f, QStringLiteral("会员卡存钱（Ｑ）"));
    EXPECT_EQ(count(QStringLiteral("w_member_card_paymoney")), 1);
    EXPECT_TRUE(committedLog().isEmpty());
}

TEST_F(Commands, ALogRowCarriesNoOtherWindowsWork)
{
    shell::w_main* f = frameAsSys();
    ASSERT_NE(f, nullptr);
    // The refusal set up below matches only the exact text 更换口令, the row the password window
    // writes itself. The menu command's row reads 更换口令（V）, with its shortcut letter, and still
    // goes through.
    rt::Transaction& t = rt::sqlca();
    // The password change writes its hash, then its own log row is refused.
    refuse("INSERT", "operation_log", "NEW.operation = '更换口令'");
    // Reads through sqlca, where a connection also sees its own uncommitted changes, so a hash
    // left pending there would show up as a difference. The commit ends the transaction the select
    // may have begun.
    const auto storedHash = [&t] {
        rt::Row r;
        t.selectInto(QStringLiteral("SELECT u_password FROM operator WHERE u_id = 'sys'"), {}, r);
        t.commit();
        return r.str(0);
    };
    const QString before = storedHash();
    choose(f, QStringLiteral("更换口令（V）"));
    rt::Window* w = rt::findWindow(QStringLiteral("w_change_password"));
    ASSERT_NE(w, nullptr);
    // The present password goes in first, then the new one twice.
    type(w, QStringLiteral("sle_1"), QStringLiteral("sys"));
    type(w, QStringLiteral("sle_2"), QStringLiteral("new"));
    type(w, QStringLiteral("sle_3"), QStringLiteral("new"));
    dialogs().expectBoxPrefix(QStringLiteral("信息提示"), QStringLiteral("口令没有更改"));
    press(w, QStringLiteral("cb_3"));
    // The next command commits its row, and only its row.
    choose(f, QStringLiteral("关于软件（Z）"));
    // Had the failed change left its update pending, the commit made for 关于软件（Z） would have saved
    // the new hash along with that row.
    EXPECT_EQ(storedHash(), before);
    // Both menu commands have their rows; the refused 更换口令 row is absent.
    EXPECT_EQ(committedLog(), (Log{{"sys", "更换口令（V）"}, {"sys", "关于软件（Z）"}}));
}

TEST_F(Commands, AWindowNotBuiltYetSaysSoAndWritesNothing)
{
    shell::w_main* f = frameAsSys();
    ASSERT_NE(f, nullptr);
    // With the class gone from the registry, the command has nothing to create. It must then name
    // itself in a message and leave no row.
    rt::classes().removeWindow(QStringLiteral("w_sales_pos"));
    dialogs().expectBoxPrefix(QStringLiteral("提示"), QStringLiteral("“商品外卖（Ｙ）”的功能尚未提供"));
    choose(f, QStringLiteral("商品外卖（Ｙ）"));
    EXPECT_TRUE(committedLog().isEmpty());
}

TEST_F(Commands, RestoreCommandAsksForTheFileWithoutAWindow)
{
    shell::w_main* f = frameAsSys();
    ASSERT_NE(f, nullptr);
    dialogs().expectOpenFile(QString()); // cancelled: nothing restored
    choose(f, QStringLiteral("数据恢复（X）"));
    // The row is there although the file dialog was cancelled: it tells that the command was
    // chosen, not that data was restored.
    EXPECT_EQ(committedLog(), (Log{{"sys", "数据恢复（X）"}}));
}

TEST_F(Commands, BodyTestCommandsOnlyOpen)
{
    fakeWindow(QStringLiteral("w_member_check_body"), rt::WindowType::Main);
    fakeWindow(QStringLiteral("w_member_gym_plan_search"));
    shell::w_main* f = frameAsSys();
    ASSERT_NE(f, nullptr);
    choose(f, QStringLiteral("健身指数登记对比录入（Ｙ）"));
    choose(f, QStringLiteral("训练计划查询（Y）"));
    EXPECT_NE(rt::findWindow(QStringLiteral("w_member_check_body")), nullptr);
    EXPECT_NE(rt::findWindow(QStringLiteral("w_member_gym_plan_search")), nullptr);
    // Opening these two windows leaves no row, unlike the top-up command. Both windows are checked
    // first, so an empty log cannot just mean that nothing ran.
    EXPECT_TRUE(committedLog().isEmpty());
}

TEST_F(Commands, ChangeOfOperatorAppliesTheNewRights)
{
    addOperator(QStringLiteral("clerk"));
    // Each entry pairs a menu text with "1" for granted or "0" for refused. The group title in ［］
    // needs its own entry, as a command is usable only when its group is granted too.
    addRights(
        QStringLiteral("clerk"),
        {{QStringLiteral("［系统管理］"), QStringLiteral("1")}, {QStringLiteral("更换用户（W）"), QStringLiteral("1")}});
    shell::w_main* f = frameAsSys();
    ASSERT_NE(f, nullptr);

    // Cancelled: nothing changes.
    choose(f, QStringLiteral("更换用户（W）"));
    rt::Window* login = rt::findWindow(QStringLiteral("w_login"));
    ASSERT_NE(login, nullptr);
    // cb_2 cancels the login and cb_1 confirms it.
    press(login, QStringLiteral("cb_2"));
    EXPECT_EQ(rt::app().current_operator_name, "sys");
    EXPECT_TRUE(action(f, QStringLiteral("会员卡发卡（Ｐ）"))->isEnabled());

    choose(f, QStringLiteral("更换用户（W）"));
    login = rt::findWindow(QStringLiteral("w_login"));
    ASSERT_NE(login, nullptr);
    type(login, QStringLiteral("ddlb_1"), QStringLiteral("clerk"));
    type(login, QStringLiteral("sle_1"), kPassword);
    press(login, QStringLiteral("cb_1"));
    EXPECT_EQ(rt::app().current_operator_name, "clerk");
    EXPECT_FALSE(action(f, QStringLiteral("会员卡发卡（Ｐ）"))->isEnabled());
    // The toolbar has to follow the new rights as well, not only the menu.
    EXPECT_FALSE(f->toolbar()->buttons().first()->isEnabled());
    EXPECT_TRUE(action(f, QStringLiteral("更换用户（W）"))->isEnabled());
    // Changing the operator leaves the frame's one sheet open.
    EXPECT_EQ(f->sheets().size(), 1);

    // Back to sys: everything again. Each row carries who was logged in.
    choose(f, QStringLiteral("更换用户（W）"));
    login = rt::findWindow(QStringLiteral("w_login"));
    ASSERT_NE(login, nullptr);
    type(login, QStringLiteral("ddlb_1"), QStringLiteral("sys"));
    type(login, QStringLiteral("sle_1"), QStringLiteral("sys"));
    press(login, QStringLiteral("cb_1"));
    EXPECT_TRUE(action(f, QStringLiteral("会员卡发卡（Ｐ）"))->isEnabled());
    EXPECT_TRUE(f->toolbar()->buttons().first()->isEnabled());
    // The operator in a row is the one logged in when the command was chosen. The cancelled try
    // and the change to clerk both count as sys; only the change back to sys was made by clerk.
    EXPECT_EQ(committedLog(), (Log{{"sys", "更换用户（W）"}, {"sys", "更换用户（W）"}, {"clerk", "更换用户（W）"}}));
}

// A window that asks before it closes with unsaved changes, as the record
// windows do.
class AskingWindow : public shell_testing::FakeWindow {
public:
    using FakeWindow::FakeWindow;
    // Returns 0 to let the window close and 1 to keep it open. Yes comes back as 1 and No as 2, so
    // No gives 1 and the window stays.
    int closequery() override
    {
        return rt::MessageBox(QStringLiteral("提示!"), QStringLiteral("数据已更改，是否退出？"), rt::Icon::Question,
                              rt::Buttons::YesNo, 2)
                == 1
            ? 0
            : 1;
    }
};

TEST_F(Commands, ChangeOfOperatorClosesTheWindowsTheNewOneMayNotOpen)
{
    // Registered by hand, because the factory has to make the window that asks. The test removes
    // the class itself at its end.
    rt::classes().addWindow(QStringLiteral("w_member_make_card_view"), [] {
        return new AskingWindow(QStringLiteral("w_member_make_card_view"), rt::WindowType::Main);
    });
    fakeWindow(QStringLiteral("w_fangke_dengji_view"), rt::WindowType::Main);
    fakeWindow(QStringLiteral("w_member_card_paymoney"));
    fakeWindow(QStringLiteral("w_goods_basic_type"));
    addOperator(QStringLiteral("clerk"));
    // Top-ups but not the card issue; the visitor command without its group.
    addRights(QStringLiteral("clerk"),
              {{QStringLiteral("［系统管理］"), QStringLiteral("1")},
               {QStringLiteral("更换用户（W）"), QStringLiteral("1")},
               {QStringLiteral("［会员管理］"), QStringLiteral("1")},
               {QStringLiteral("会员卡发卡（Ｐ）"), QStringLiteral("0")},
               {QStringLiteral("会员卡存钱（Ｑ）"), QStringLiteral("1")},
               {QStringLiteral("访客登记（X）"), QStringLiteral("1")}});
    shell::w_main* f = frameAsSys();
    ASSERT_NE(f, nullptr);
    // Each window stands for one case under clerk's rights. The card issue is refused by its "0",
    // the visitor window has a "1" but its group is not granted, top-ups have both, and the goods
    // categories have no entry at all. Only the top-up window may survive the change.
    for (const char* command : {"会员卡发卡（Ｐ）", "访客登记（X）", "会员卡存钱（Ｑ）", "商品类别设置（A）"})
        choose(f, QString::fromUtf8(command));
    // QPointer turns null when its window is deleted. The later checks need that, since a closed
    // window may be gone altogether or merely marked as closed.
    QPointer<rt::Window> issue = rt::findWindow(QStringLiteral("w_member_make_card_view"));
    QPointer<rt::Window> visitors = rt::findWindow(QStringLiteral("w_fangke_dengji_view"));
    QPointer<rt::Window> topUp = rt::findWindow(QStringLiteral("w_member_card_paymoney"));
    QPointer<rt::Window> categories = rt::findWindow(QStringLiteral("w_goods_basic_type"));
    ASSERT_TRUE(issue && visitors && topUp && categories);
    ASSERT_TRUE(issue->isSheet() && visitors->isSheet());
    // The sheet that is minimised is still open.
    visitors->subWindow()->showMinimized();

    // Tries to change to clerk while the card issue window is open. With "keep" its question gets
    // 2, for No, and a second box is expected which says that the change is refused; otherwise the
    // question gets 1 and the login goes on. The boxes are queued in the order they appear, before
    // cb_1 sets them off.
    auto logIn = [&](const char* answer) {
        choose(f, QStringLiteral("更换用户（W）"));
        rt::Window* login = rt::findWindow(QStringLiteral("w_login"));
        ASSERT_NE(login, nullptr);
        type(login, QStringLiteral("ddlb_1"), QStringLiteral("clerk"));
        type(login, QStringLiteral("sle_1"), kPassword);
        dialogs().expectBox(QStringLiteral("提示!"), QStringLiteral("数据已更改，是否退出？"),
                            qstrcmp(answer, "keep") == 0 ? 2 : 1);
        if (qstrcmp(answer, "keep") == 0)
            dialogs().expectBox(
                QStringLiteral("提示"),
                QStringLiteral("“w_member_make_card_view”窗口没有关闭，用户“clerk”无权使用它，不能更换用户！"));
        press(login, QStringLiteral("cb_1"));
    };

    // The card issue form's question answered No: it stays, and so does sys.
    logIn("keep");
    EXPECT_FALSE(issue->isClosed());
    EXPECT_EQ(rt::app().current_operator_name, "sys");
    EXPECT_TRUE(action(f, QStringLiteral("会员卡发卡（Ｐ）"))->isEnabled());
    rt::Window* login = rt::findWindow(QStringLiteral("w_login"));
    ASSERT_NE(login, nullptr);
    // The refused change left the login window open. It is cancelled here so that the second round
    // starts from the menu again.
    press(login, QStringLiteral("cb_2"));

    // Answered Yes: clerk is left with the windows he may open himself.
    logIn("close");
    // Queued events run before the pointers are read, so that closing can finish.
    shell_testing::pump();
    EXPECT_EQ(rt::app().current_operator_name, "clerk");
    EXPECT_TRUE(!issue || issue->isClosed());
    EXPECT_TRUE(!visitors || visitors->isClosed());
    EXPECT_TRUE(!categories || categories->isClosed());
    // An ASSERT, as the next line dereferences the pointer.
    ASSERT_TRUE(topUp);
    EXPECT_FALSE(topUp->isClosed());
    EXPECT_EQ(f->sheets().size(), 1); // the navigation sheet
    EXPECT_FALSE(action(f, QStringLiteral("会员卡发卡（Ｐ）"))->isEnabled());
    rt::classes().removeWindow(QStringLiteral("w_member_make_card_view"));
}

TEST_F(Commands, LockDisablesEverythingUntilThePasswordIsTyped)
{
    fakeWindow(QStringLiteral("w_member_card_paymoney"));
    addOperator(QStringLiteral("clerk"));
    addRights(QStringLiteral("clerk"),
              {{QStringLiteral("［系统管理］"), QStringLiteral("1")},
               {QStringLiteral("系统锁定（Y）"), QStringLiteral("1")},
               {QStringLiteral("［会员管理］"), QStringLiteral("1")},
               {QStringLiteral("会员卡存钱（Ｑ）"), QStringLiteral("1")}});
    // Opened as clerk and not as sys, because only an operator with partial rights can show
    // whether unlocking restores those rights or simply enables everything.
    shell::w_main* f = openFrameAs(QStringLiteral("clerk"));
    ASSERT_NE(f, nullptr);
    choose(f, QStringLiteral("会员卡存钱（Ｑ）"));
    rt::Window* other = rt::findWindow(QStringLiteral("w_member_card_paymoney"));
    ASSERT_NE(other, nullptr);

    f->toolbar()->buttons().last()->click(); // 系统锁定（Y）
    rt::Window* lock = rt::findWindow(QStringLiteral("w_system_locked"));
    ASSERT_NE(lock, nullptr);
    // The lock covers the program's other windows as well as the frame, while the lock window has
    // to stay enabled to take the password.
    EXPECT_FALSE(f->isEnabled());
    EXPECT_FALSE(other->isEnabled());
    EXPECT_TRUE(lock->isEnabled());
    // Closing is refused, so the password is the way out of the lock.
    EXPECT_FALSE(lock->closeWindow());

    type(lock, QStringLiteral("sle_1"), QStringLiteral("wrong"));
    dialogs().expectBox(QStringLiteral("密码错误！"), QStringLiteral("请输入锁定前用户的正确的密码！\r\n然后再试用\n"));
    press(lock, QStringLiteral("cb_3"));
    EXPECT_FALSE(f->isEnabled());

    type(lock, QStringLiteral("sle_1"), kPassword);
    dialogs().expectBox(QStringLiteral("密码正确！"), QStringLiteral("欢迎再次进入本系统！\r\n继续使用本软件\n"));
    press(lock, QStringLiteral("cb_3"));
    EXPECT_TRUE(f->isEnabled());
    EXPECT_TRUE(other->isEnabled());
    // Every drop-down shows the clerk's rights again, not only their items.
    int closed = 0;
    // Compares two states kept for each group: the action, which is what the user sees, and the
    // menu item, which holds the rights. If unlocking restored only one of them, they would differ
    // here.
    for (shell::MenuItem* group : f->menu()->items()) {
        EXPECT_EQ(group->action()->isEnabled(), group->isEnabled()) << group->text().toStdString();
        closed += group->isEnabled() ? 0 : 1;
    }
    // At least one group must be disabled for clerk. With all of them enabled, the loop above
    // would pass without having tested the rights.
    EXPECT_GT(closed, 0);
    EXPECT_TRUE(action(f, QStringLiteral("［会员管理］"))->isEnabled());
    EXPECT_EQ(rt::findWindow(QStringLiteral("w_system_locked")), nullptr);
    // Neither the wrong password nor the unlocking adds a row; only the two chosen commands do.
    EXPECT_EQ(committedLog(), (Log{{"clerk", "会员卡存钱（Ｑ）"}, {"clerk", "系统锁定（Y）"}}));
}

TEST_F(Commands, WhileLockedThereIsNoWayAroundTheLockWindow)
{
    shell::w_main* f = frameAsSys();
    ASSERT_NE(f, nullptr);
    choose(f, QStringLiteral("系统锁定（Y）"));
    rt::Window* lock = rt::findWindow(QStringLiteral("w_system_locked"));
    ASSERT_NE(lock, nullptr);
    // The frame refuses to close, without asking.
    EXPECT_FALSE(f->closeWindow());
    EXPECT_FALSE(f->isClosed());
    // The lock window stays above the frame and will not stay minimised.
    EXPECT_TRUE(lock->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(lock->windowFlags() & Qt::WindowMinimizeButtonHint);
    // A widget has a window handle only once its native window exists, and the next line
    // dereferences it.
    ASSERT_NE(lock->windowHandle(), nullptr);
    // The transient parent is what tells the window system that the lock window belongs to the
    // frame.
    EXPECT_EQ(lock->windowHandle()->transientParent(), f->windowHandle());
    lock->showMinimized();
    // The window is brought back while events are handled, so they have to run before the state is
    // checked.
    QApplication::processEvents();
    EXPECT_FALSE(lock->isMinimized());
    EXPECT_TRUE(lock->isVisible());
    // Destroyed by something else, it comes back; the frame stays locked.
    delete lock;
    QApplication::processEvents();
    // The old pointer is dead after the delete. The replacement is a new object, looked up by name
    // once events have run.
    lock = rt::findWindow(QStringLiteral("w_system_locked"));
    ASSERT_NE(lock, nullptr);
    EXPECT_FALSE(f->isEnabled());
    type(lock, QStringLiteral("sle_1"), QStringLiteral("sys"));
    dialogs().expectBox(QStringLiteral("密码正确！"), QStringLiteral("欢迎再次进入本系统！\r\n继续使用本软件\n"));
    press(lock, QStringLiteral("cb_3"));
    EXPECT_TRUE(f->isEnabled());
    // Running events is what brought the deleted lock window back above. After a proper unlock the
    // same step must not bring up another.
    QApplication::processEvents();
    EXPECT_EQ(rt::findWindow(QStringLiteral("w_system_locked")), nullptr);
    // Unlocked, closing asks again.
    dialogs().expectBox(QStringLiteral("退出窗口"), QStringLiteral("您真的要退出吗?"), 2);
    EXPECT_FALSE(f->closeWindow());
}

TEST_F(Commands, LockWithoutItsWindowLeavesTheFrameUsable)
{
    shell::w_main* f = frameAsSys();
    ASSERT_NE(f, nullptr);
    // Were the frame disabled before the lock window is known to exist, nothing would be left on
    // screen to enable it again.
    rt::classes().removeWindow(QStringLiteral("w_system_locked"));
    dialogs().expectBoxPrefix(QStringLiteral("提示"), QStringLiteral("“系统锁定（Y）”的功能"));
    choose(f, QStringLiteral("系统锁定（Y）"));
    EXPECT_TRUE(f->isEnabled());
}

TEST_F(Commands, CloseAsksAndKeepsItsRowEitherWay)
{
    shell::w_main* f = frameAsSys();
    ASSERT_NE(f, nullptr);
    dialogs().expectBox(QStringLiteral("退出窗口"), QStringLiteral("您真的要退出吗?"), 2);
    choose(f, QStringLiteral("关闭系统（Z）"));
    EXPECT_FALSE(f->isClosed());
    dialogs().expectBox(QStringLiteral("退出窗口"), QStringLiteral("您真的要退出吗?"), 1);
    choose(f, QStringLiteral("关闭系统（Z）"));
    EXPECT_TRUE(f->isClosed());
    // Exactly one after two choices: the first, answered No with 2, must not count as an end.
    EXPECT_EQ(programEnds, 1); // also with windows of their own still open
    EXPECT_EQ(committedLog().size(), 2);
}

TEST_F(Commands, CalculatorAndEditorStartWithArgumentLists)
{
    shell::w_main* f = frameAsSys();
    ASSERT_NE(f, nullptr);
    setSetup("tools", "calculator", QStringLiteral("sh"));
    // The quoted part must arrive as a single argument without its quotes. Splitting at each space
    // would break it into four pieces, and the semicolon must reach sh untouched.
    setSetup("tools", "editor", QStringLiteral("sh -c \"echo a; echo b\""));
    choose(f, QStringLiteral("计算工具（Y）"));
    choose(f, QStringLiteral("计算工具（Y）"));
    choose(f, QStringLiteral("记事工具（A）"));
    // Each entry holds the program first and then its arguments. Three choices give three starts,
    // so the calculator is not held to one instance as the windows are.
    ASSERT_EQ(started.size(), 3);
    // The bare name sh was looked up and replaced by its full path.
    EXPECT_TRUE(started[0].first().endsWith(QLatin1String("/sh")));
    EXPECT_EQ(started[0].size(), 1);
    // mid(1) skips the program and leaves its arguments.
    EXPECT_EQ(started[2].mid(1), (QStringList{"-c", "echo a; echo b"}));

    // A missing program is reported; the row was written first.
    setSetup("tools", "calculator", QStringLiteral("/no/such/calculator"));
    dialogs().expectBoxPrefix(QStringLiteral("计算工具（Y）"), QStringLiteral("没有找到计算器程序"));
    choose(f, QStringLiteral("计算工具（Y）"));
    EXPECT_EQ(started.size(), 3);
    // Three rows for the programs that started and one for the calculator that was not found.
    EXPECT_EQ(committedLog().size(), 4);
}

// Help is shown in the program's own window: the run folder's pages when it
// has them, else the built-in ones; the web site goes to the browser.
TEST_F(Commands, HelpShowsItsPagesAndWebSiteGoesToTheBrowser)
{
    shell::w_main* f = frameAsSys();
    ASSERT_NE(f, nullptr);
    // Gives the visible page's text, or an empty string when the viewer is missing, hidden or has
    // no browser in it. A failure then shows up as a text mismatch instead of a crash on a null
    // pointer.
    auto shownHelp = [] {
        QWidget* viewer = rt::ext::helpViewer();
        auto* browser = viewer ? viewer->findChild<QTextBrowser*>() : nullptr;
        return viewer && viewer->isVisible() && browser ? browser->toPlainText() : QString();
    };
    choose(f, QStringLiteral("帮助主题（X）"));
    // The run folder has no help page yet, so this text comes from the built-in ones.
    EXPECT_TRUE(shownHelp().contains(QStringLiteral("从这里开始"))) << shownHelp().toStdString();

    QDir().mkpath(path(QStringLiteral("help")));
    QFile page(path(QStringLiteral("help/index.htm")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body>本店帮助</body></html>");
    // Closing writes out the buffered text, so the page is complete on disk before the command
    // reads it.
    page.close();
    choose(f, QStringLiteral("帮助主题（X）"));
    // The same command now shows the new page, so the folder is looked at on each choice and not
    // just once.
    EXPECT_EQ(shownHelp(), QStringLiteral("本店帮助"));
    EXPECT_TRUE(urls.urls.isEmpty());
    // One help window, owned by the frame.
    EXPECT_EQ(rt::ext::helpViewer()->parentWidget(), f->window());

    // Without an address the command ends before its row.
    setSetup("help", "website", QString());
    dialogs().expectBoxPrefix(QStringLiteral("Korvan网站（Y）"), QStringLiteral("没有设置公司网站的地址"));
    choose(f, QStringLiteral("Korvan网站（Y）"));
    // Still the two help rows. The calculator command writes its row before it finds the program
    // missing, but this one stops before writing.
    EXPECT_EQ(committedLog().size(), 2);

    setSetup("help", "website", QStringLiteral("https://www.example.com/club"));
    choose(f, QStringLiteral("Korvan网站（Y）"));
    ASSERT_EQ(urls.urls.size(), 1);
    EXPECT_EQ(urls.urls[0], QUrl(QStringLiteral("https://www.example.com/club")));
    EXPECT_EQ(committedLog(), (Log{{"sys", "帮助主题（X）"}, {"sys", "帮助主题（X）"}, {"sys", "Korvan网站（Y）"}}));
    rt::ext::helpViewer()->close();
}

// The help window is one of the frame's: it stays above it (X11 is told its
// owner), is centred, and Esc closes it as it does the other windows.
TEST_F(Commands, TheHelpWindowIsTheFramesAndEscClosesIt)
{
    shell::w_main* f = frameAsSys();
    ASSERT_NE(f, nullptr);
    choose(f, QStringLiteral("帮助主题（X）"));
    QWidget* viewer = rt::ext::helpViewer();
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->parentWidget(), f->window());
    EXPECT_EQ(viewer->windowType(), Qt::Dialog);
    // Not modal, so the frame can be used while help is open.
    EXPECT_FALSE(viewer->isModal());
    const QRect screen = viewer->screen()->availableGeometry();
    // Only the horizontal centre is compared, with 20 pixels of leeway either way.
    EXPECT_LE(std::abs(viewer->frameGeometry().center().x() - screen.center().x()), 20);
    // The links of the pages' heads stand apart.
    auto* browser = viewer->findChild<QTextBrowser*>();
    // 0xA0 is the no-break space. toPlainText would turn it into an ordinary space, so the raw
    // text is searched instead.
    EXPECT_TRUE(browser->document()->toRawText().contains(QStringLiteral("帮助主题") + QChar(0xA0)));

    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent to the browser inside the viewer, so the key has to work from the child widget too.
    // sendEvent returns only after the event is handled, which lets the next line check the result
    // at once.
    QApplication::sendEvent(browser, &esc);
    EXPECT_FALSE(viewer->isVisible());
}

TEST_F(Commands, HelpNeedsNoBrowser)
{
    shell::w_main* f = frameAsSys();
    ASSERT_NE(f, nullptr);
    // No handler and no launcher on the path: help shows all the same, with no box.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    const QByteArray oldPath = qgetenv("PATH");
    // The test folder becomes the whole search path, so no launcher can be found. The old value is
    // put back right after the command and before the checks, since a failed ASSERT leaves the
    // test early.
    qputenv("PATH", dir().toLocal8Bit());
    choose(f, QStringLiteral("帮助主题（X）"));
    qputenv("PATH", oldPath);
    EXPECT_TRUE(urls.urls.isEmpty());
    QWidget* viewer = rt::ext::helpViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_FALSE(viewer->findChild<QTextBrowser*>()->toPlainText().trimmed().isEmpty());
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("健身俱乐部会员管理系统 帮助"));
    viewer->close();
}

TEST_F(Commands, NavigationReopensTheSheetOnce)
{
    shell::w_main* f = frameAsSys();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->sheets().size(), 1);
    choose(f, QStringLiteral("开启导航（B）"));
    // The sheet is already open, so the command must not add a second one.
    EXPECT_EQ(f->sheets().size(), 1);
    f->sheets().first()->closeWindow();
    // Lets the closing finish before the sheets are counted.
    shell_testing::pump();
    EXPECT_TRUE(f->sheets().isEmpty());
    choose(f, QStringLiteral("开启导航（B）"));
    ASSERT_EQ(f->sheets().size(), 1);
    EXPECT_EQ(f->sheets().first()->className(), "w_mainsplash");
    // Both choices have their row, also the one that found the sheet open.
    EXPECT_EQ(committedLog().size(), 2);
}

TEST_F(Commands, TipsAndAboutOpenTheirWindows)
{
    shell::w_main* f = frameAsSys();
    ASSERT_NE(f, nullptr);
    choose(f, QStringLiteral("每日一帖（T）"));
    choose(f, QStringLiteral("关于软件（Z）"));
    choose(f, QStringLiteral("更换口令（V）"));
    // Each stays above the frame: a window of its own, owned by the frame.
    for (const char* name : {"w_doyouknow", "w_about", "w_change_password"}) {
        rt::Window* w = rt::findWindow(QString::fromLatin1(name));
        ASSERT_NE(w, nullptr) << name;
        // In Qt a widget with a parent is normally embedded in it. These are windows of their own
        // and still have the frame as parent, so both facts are checked.
        EXPECT_TRUE(w->isWindow()) << name;
        EXPECT_EQ(w->parentWidget(), f) << name;
    }
    // The frame covers the screen's available area even where no window
    // manager maximises it.
    EXPECT_EQ(f->normalGeometry(), QGuiApplication::primaryScreen()->availableGeometry());
    EXPECT_EQ(committedLog().size(), 3);
}

#include "commands_test.moc"
