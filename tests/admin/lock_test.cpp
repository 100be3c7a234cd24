/*
 * Checks that a locked session opens again only for the stored password. The fixture logs an
 * operator in, disables a main frame and opens the lock window over it. Each test then sends
 * entries or keys to that window and reads the result from the frame's enabled state and the
 * window's closed state. An expected box is registered before the action that raises it.
 */
#include "admin_fixture.h"

#include <QKeyEvent>

using admin_testing::kPassword;
using testing_support::press;
using testing_support::textOf;
using testing_support::type;

namespace {

const QString kAgain = QStringLiteral("请输入锁定前用户的正确的密码！\r\n然后再试用\n");

class Frame : public rt::Window {
public:
    Frame() : rt::Window(QStringLiteral("w_main"), rt::WindowType::MDIFrame) { }
};

class Lock : public admin_testing::AdminTest {
protected:
    void SetUp() override
    {
        AdminTest::SetUp();
        loginOperator(QStringLiteral("clerk"));
        frame = new Frame;
        frame->show();
        frame->setEnabled(false);
        w = rt::openWindow(QStringLiteral("w_system_locked"));
        ASSERT_NE(w, nullptr);
    }
    void enter()
    {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // Return goes to the edit field itself, the way a user typing there would confirm, while
        // other steps press the button instead.
        QApplication::sendEvent(testing_support::control(w, QStringLiteral("sle_1")), &e);
    }
    Frame* frame = nullptr;
    rt::Window* w = nullptr;
};

} // namespace

TEST_F(Lock, OnlyTheStoredPasswordUnlocks)
{
    // Nothing has been typed yet, and an empty entry is reported under a different title than a
    // wrong one.
    dialogs().expectBox(QStringLiteral("系统错误！"), kAgain);
    press(w, QStringLiteral("cb_3"));

    // The variants differ from the stored password by a blank behind, a blank in front or letter
    // case, so an entry that was trimmed or case-folded before the comparison would wrongly
    // unlock.
    for (const QString& typed : {kPassword + " ", " " + kPassword, kPassword.toUpper(), QStringLiteral("x")}) {
        type(w, QStringLiteral("sle_1"), typed);
        dialogs().expectBox(QStringLiteral("密码错误！"), kAgain);
        enter();
        EXPECT_EQ(textOf(w, QStringLiteral("sle_1")), typed);
        EXPECT_FALSE(frame->isEnabled());
        EXPECT_FALSE(w->isClosed());
    }

    type(w, QStringLiteral("sle_1"), kPassword);
    dialogs().expectBox(QStringLiteral("密码正确！"), QStringLiteral("欢迎再次进入本系统！\r\n继续使用本软件\n"));
    enter();
    EXPECT_TRUE(frame->isEnabled());
    EXPECT_TRUE(w->isClosed());
    // Neither the refusals nor the unlock leave a row in the operation log.
    EXPECT_EQ(logRows(), 0);
}

TEST_F(Lock, NoOtherWayOut)
{
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w, &esc);
    EXPECT_FALSE(w->closeWindow());
    EXPECT_FALSE(w->isClosed());
    EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);

    // Without the operator's row no entry unlocks.
    rt::app().current_operator_name = QStringLiteral("ghost");
    type(w, QStringLiteral("sle_1"), kPassword);
    dialogs().expectBox(QStringLiteral("密码错误！"), kAgain);
    press(w, QStringLiteral("cb_3"));
    EXPECT_FALSE(frame->isEnabled());
}
