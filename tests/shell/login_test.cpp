/*
 * Drives the login window through its controls, as an operator would, on a database to which the
 * tests add the operators they need. An attempt is typed into ddlb_1 and sle_1 and sent by cb_1 or
 * Enter. What it did is then read from three places: whether the window closed, the operator name
 * held by rt::app(), and whether w_main is open. A message box has to be announced with expectBox
 * before the press that raises it.
 */
#include "shell_fixture.h"

#include "shell/w_login.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

using shell_testing::kPassword;
using testing_support::press;
using testing_support::textOf;
using testing_support::type;

namespace {

class Login : public shell_testing::ShellTest {
protected:
    // Null when the window did not open or is of another class, so the tests that go on to use it
    // assert on it first.
    shell::w_login* openLogin() { return qobject_cast<shell::w_login*>(rt::openWindow(QStringLiteral("w_login"))); }
};

} // namespace

TEST_F(Login, ListsTheOperatorsAndSelectsTheFirst)
{
    addOperator(QStringLiteral("clerk"));
    shell::w_login* w = openLogin();
    ASSERT_NE(w, nullptr);
    auto* names = testing_support::control<QComboBox>(w, QStringLiteral("ddlb_1"));
    // One name was added here; the other is sys, which the database holds from the start.
    ASSERT_EQ(names->count(), 2);
    EXPECT_TRUE(w->operators().contains(QStringLiteral("clerk")));
    EXPECT_TRUE(w->operators().contains(QStringLiteral("sys")));
    EXPECT_EQ(names->currentIndex(), 0);
    EXPECT_EQ(names->currentText(), w->operators().first());
}

TEST_F(Login, RefusalsLeaveThePreviousOperator)
{
    addOperator(QStringLiteral("clerk"));
    // With "0" in qx the row carries the right password and is still refused, which sets this case
    // apart from the wrong passwords.
    addOperator(QStringLiteral("idle"), QStringLiteral("0"));
    rt::Transaction& t = rt::sqlca();
    // A row whose password is no hash (never set) lets nobody in.
    t.exec(QStringLiteral("INSERT INTO operator (u_id, u_password, qx) VALUES ('blank', '', '1')"));
    t.commit();

    struct Case {
        const char* who;
        QString typed;
        const char* title;
        const char* text;
    };
    const Case cases[] = {
        {"clerk", "pass 1", "错误", "您输入的口令不正确，请确认后重新输入!"},        // case counts
        {"clerk", kPassword + " ", "错误", "您输入的口令不正确，请确认后重新输入!"}, // blanks count
        {"blank", "", "错误", "您输入的口令不正确，请确认后重新输入!"},
        {"idle", kPassword, "警告", "此用户不具备计算机使用权限，请与管理员联系"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        // Each case starts with a known operator recorded, so that a refusal which cleared or
        // replaced the name would show below.
        loginAs(QStringLiteral("before"));
        shell::w_login* w = openLogin();
        ASSERT_NE(w, nullptr);
        type(w, QStringLiteral("ddlb_1"), QString::fromUtf8(c.who));
        type(w, QStringLiteral("sle_1"), c.typed);
        dialogs().expectBox(QString::fromUtf8(c.title), QString::fromUtf8(c.text));
        press(w, QStringLiteral("cb_1"));
        EXPECT_FALSE(w->isClosed());
        EXPECT_EQ(rt::app().current_operator_name, "before");
        EXPECT_EQ(rt::findWindow(QStringLiteral("w_main")), nullptr);
        // A wrong password is emptied for the next try; a refused operator keeps it.
        EXPECT_EQ(textOf(w, QStringLiteral("sle_1")).isEmpty(), QString::fromUtf8(c.title) == "错误");
        // Closed here so that the next case does not start beside this window.
        w->closeWindow();
    }
}

TEST_F(Login, SuccessRecordsTheOperatorOpensTheFrameAndCloses)
{
    addOperator(QStringLiteral("clerk"));
    addRights(QStringLiteral("clerk"), {{QStringLiteral("［系统帮助］"), QStringLiteral("1")}});
    shell::w_login* w = openLogin();
    ASSERT_NE(w, nullptr);
    type(w, QStringLiteral("ddlb_1"), QStringLiteral("clerk"));
    type(w, QStringLiteral("sle_1"), kPassword);
    press(w, QStringLiteral("cb_1"));
    EXPECT_TRUE(w->isClosed());
    EXPECT_EQ(rt::app().current_operator_name, "clerk");
    EXPECT_NE(rt::findWindow(QStringLiteral("w_main")), nullptr);
}

TEST_F(Login, UnreadableOperatorsEndTheProgram)
{
    // The window cannot read its operators without the connection. The fixture's end handler only
    // counts in programEnds, so the test outlives the program's end.
    rt::sqlca().disconnect();
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("数据库连接错误，请连系统软件供应商!"));
    openLogin();
    EXPECT_EQ(programEnds, 1);
}

TEST_F(Login, CancelChangesNothing)
{
    loginAs(QStringLiteral("before"));
    shell::w_login* w = openLogin();
    ASSERT_NE(w, nullptr);
    press(w, QStringLiteral("cb_2"));
    EXPECT_TRUE(w->isClosed());
    EXPECT_EQ(rt::app().current_operator_name, "before");
    EXPECT_EQ(rt::findWindow(QStringLiteral("w_main")), nullptr);
}

TEST_F(Login, KeyboardTabsInOrderEnterLogsInEscCancels)
{
    addOperator(QStringLiteral("clerk"));
    addRights(QStringLiteral("clerk"), {{QStringLiteral("［系统帮助］"), QStringLiteral("1")}});
    shell::w_login* w = openLogin();
    ASSERT_NE(w, nullptr);
    QWidget* chain[] = {
        testing_support::control(w, QStringLiteral("ddlb_1")), testing_support::control(w, QStringLiteral("sle_1")),
        testing_support::control(w, QStringLiteral("cb_1")), testing_support::control(w, QStringLiteral("cb_2"))};
    // The order is a ring: for i = 3 the index (3 + 1) % 4 is 0, so Tab on cb_2 leads back to
    // ddlb_1.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(testing_support::nextTabStop(chain[i]), chain[(i + 1) % 4]) << i;

    type(w, QStringLiteral("ddlb_1"), QStringLiteral("clerk"));
    type(w, QStringLiteral("sle_1"), QStringLiteral("wrong"));
    dialogs().expectBox(QStringLiteral("错误"), QStringLiteral("您输入的口令不正确，请确认后重新输入!"));
    testing_support::pressEnter(w, QStringLiteral("sle_1")); // once, by the default button
    type(w, QStringLiteral("sle_1"), kPassword);
    testing_support::pressEnter(w, QStringLiteral("sle_1"));
    EXPECT_TRUE(w->isClosed());
    EXPECT_EQ(rt::app().current_operator_name, "clerk");

    // clerk is still recorded from the login above, and Esc in the second window has to leave it
    // so.
    w = openLogin();
    ASSERT_NE(w, nullptr);
    // The key goes to the password field and not to the window, as it does when the operator is
    // typing there.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(testing_support::control(w, QStringLiteral("sle_1")), &esc);
    EXPECT_TRUE(w->isClosed());
    EXPECT_EQ(rt::app().current_operator_name, "clerk");
}
