/*
 * Checks how an operator's password is changed, first through the window and then by calling the
 * operation behind it directly. The window tests share a fixture that signs in as clerk and opens
 * the window. A test fills the three fields, queues the message box it expects, and only then
 * triggers the button or key, since the box comes up during that call. Results are read from the
 * stored hash, the log row count and whether the window closed. The last test needs no window and
 * compares outcome values instead of box texts.
 */
#include "admin_fixture.h"

#include "admin/operator_records.h"
#include "admin/w_change_password.h"
#include "runtime/units.h"

#include <QKeyEvent>
#include <QLineEdit>

using admin_testing::kPassword;
using testing_support::press;
using testing_support::textOf;
using testing_support::type;

namespace {

const QString kInfo = QStringLiteral("信息提示");

class ChangePassword : public admin_testing::AdminTest {
protected:
    // The login comes before the window is opened, so the window starts with clerk as the current
    // operator. A failed ASSERT here keeps the test body from running, so the tests can use w
    // without checking it.
    void SetUp() override
    {
        AdminTest::SetUp();
        loginOperator(QStringLiteral("clerk"));
        w = rt::openWindow(QStringLiteral("w_change_password"));
        ASSERT_NE(w, nullptr);
    }
    // Only types the old password and the two new ones; nothing is submitted until the test
    // presses a button or sends a key.
    void fill(const QString& old, const QString& n1, const QString& n2)
    {
        type(w, QStringLiteral("sle_1"), old);
        type(w, QStringLiteral("sle_2"), n1);
        type(w, QStringLiteral("sle_3"), n2);
    }
    rt::Window* w = nullptr;
};

} // namespace

TEST_F(ChangePassword, RefusalsInTheirOrder)
{
    struct Case {
        QString old, n1, n2;
        const char* title;
        const char* text;
        // True where the refusal empties both new-password fields; the old one is expected to stay
        // as typed in every case.
        bool newCleared;
    };
    // Each row isolates one rule. The added space shows that the old password is not trimmed. The
    // lower-case row also has differing new passwords, yet the old one is what gets reported, so
    // it is judged first. "new" against "New" shows that the comparison of the new pair minds
    // case.
    const Case cases[] = {
        {"", "a", "a", "系统错误！", "请输入你原来的密码！\r\n然后再试用\n", false},
        {kPassword + " ", "a", "a", "信息提示", "原口令不一致，请重新输入 !", false},
        {kPassword.toLower(), "a", "b", "信息提示", "原口令不一致，请重新输入 !", false},
        {kPassword, "new", "New", "信息提示", "新口令不一致，请重新设置 !", true},
    };
    const QString before = storedHash(QStringLiteral("clerk"));
    // One window serves all the rows, so a refusal must leave it open and usable for the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        fill(c.old, c.n1, c.n2);
        dialogs().expectBox(QString::fromUtf8(c.title), QString::fromUtf8(c.text));
        press(w, QStringLiteral("cb_3"));
        EXPECT_FALSE(w->isClosed());
        EXPECT_EQ(textOf(w, QStringLiteral("sle_1")), c.old);
        EXPECT_EQ(textOf(w, QStringLiteral("sle_2")).isEmpty(), c.newCleared);
        EXPECT_EQ(textOf(w, QStringLiteral("sle_3")).isEmpty(), c.newCleared);
    }
    EXPECT_EQ(storedHash(QStringLiteral("clerk")), before);
    EXPECT_EQ(logRows(), 0);

    // The old password stays: typing the new one twice now succeeds.
    type(w, QStringLiteral("sle_2"), QStringLiteral("new"));
    type(w, QStringLiteral("sle_3"), QStringLiteral("new"));
    dialogs().expectBox(kInfo, QStringLiteral("口令更改成功 !"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_TRUE(w->isClosed());
}

TEST_F(ChangePassword, SuccessCommitsTheNewHashWithItsLogRow)
{
    fill(kPassword, QStringLiteral("新口令 1"), QStringLiteral("新口令 1"));
    dialogs().expectBox(kInfo, QStringLiteral("口令更改成功 !"));
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    // F5 goes to the window itself and must do what pressing cb_3 does.
    QApplication::sendEvent(w, &f5);
    EXPECT_TRUE(w->isClosed());
    rt::sqlca().rollback(); // nothing of it is left pending
    const QString stored = storedHash(QStringLiteral("clerk"));
    EXPECT_TRUE(stored.startsWith(QLatin1String("$argon2")));
    EXPECT_TRUE(rt::verifyPassword(stored, QStringLiteral("新口令 1")));
    EXPECT_FALSE(rt::verifyPassword(stored, kPassword));
    rt::Row r;
    ASSERT_EQ(rt::sqlca().selectInto(QStringLiteral("SELECT operator_name FROM operation_log"), {}, r), 0);
    EXPECT_EQ(r.str(0), "clerk");
}

TEST_F(ChangePassword, AnEmptyNewPasswordIsRefused)
{
    // The lock screen takes no empty password: an empty one would lock the operator out.
    const QString before = storedHash(QStringLiteral("clerk"));
    fill(kPassword, QString(), QString());
    dialogs().expectBox(kInfo, QStringLiteral("新口令不能为空，请重新设置 !"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(storedHash(QStringLiteral("clerk")), before);
    EXPECT_FALSE(w->isClosed());
}

TEST_F(ChangePassword, AMissingOperatorRowRefusesEveryOldPassword)
{
    // Changed after the login, so no operator row matches the name. The password typed is right
    // for clerk, and the refusal reads the same as for a wrong one.
    rt::app().current_operator_name = QStringLiteral("ghost");
    fill(kPassword, QStringLiteral("x"), QStringLiteral("x"));
    dialogs().expectBox(kInfo, QStringLiteral("原口令不一致，请重新输入 !"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_FALSE(w->isClosed());
}

TEST_F(ChangePassword, ARefusedUpdateIsReportedAndRolledBack)
{
    refuse("UPDATE", "operator");
    const QString before = storedHash(QStringLiteral("clerk"));
    fill(kPassword, QStringLiteral("x"), QStringLiteral("x"));
    dialogs().expectBoxPrefix(kInfo, QStringLiteral("口令没有更改"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_FALSE(w->isClosed());
    EXPECT_EQ(storedHash(QStringLiteral("clerk")), before);
    // The log row belongs to the same change, so none may remain when the update fails.
    EXPECT_EQ(logRows(), 0);
}

TEST_F(ChangePassword, ReturnPressesTheFocusedOrTheDefaultButton)
{
    // The new passwords differ on purpose: Return in sle_3 then gives a visible refusal but leaves
    // the window open for the second key press.
    fill(kPassword, QStringLiteral("new"), QStringLiteral("other"));
    dialogs().expectBox(kInfo, QStringLiteral("新口令不一致，请重新设置 !"));
    testing_support::pressEnter(w, QStringLiteral("sle_3")); // the default: 确定
    EXPECT_FALSE(w->isClosed());
    testing_support::pressEnter(w, QStringLiteral("cb_2")); // the focused button: 关闭
    EXPECT_TRUE(w->isClosed());
    EXPECT_TRUE(rt::verifyPassword(storedHash(QStringLiteral("clerk")), kPassword));
}

TEST_F(ChangePassword, EscClosesWithoutWriting)
{
    // This input would be accepted if submitted, so an unchanged hash proves that Esc did not
    // submit it.
    fill(kPassword, QStringLiteral("x"), QStringLiteral("x"));
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w, &esc);
    EXPECT_TRUE(w->isClosed());
    EXPECT_TRUE(rt::verifyPassword(storedHash(QStringLiteral("clerk")), kPassword));
}

TEST_F(ChangePassword, ResizeKeepsThePictureAtTheRightEdge)
{
    w->resize(rt::unitsToPixelsX(3200), w->height());
    // Lets pending resize events run before the geometry is read.
    QApplication::processEvents();
    QWidget* p1 = testing_support::control(w, QStringLiteral("p_1"));
    QWidget* r1 = testing_support::control(w, QStringLiteral("r_1"));
    QWidget* gb2 = testing_support::control(w, QStringLiteral("gb_2"));
    // QRect::right() is x + width - 1, so a picture at x 700 and 100 wide gives 799; adding 1
    // gives the true edge, 800.
    EXPECT_NEAR(p1->geometry().right() + 1, w->width(), 1);
    EXPECT_NEAR(rt::unitWidth(r1), rt::unitX(p1) + 100, 10);
    EXPECT_EQ(gb2->width(), w->width());
}

// The operation itself, without its window.
class PasswordChangeOperation : public admin_testing::AdminTest { };

TEST_F(PasswordChangeOperation, OutcomesLeaveNothingOpenAndWriteOnlyOnSuccess)
{
    loginOperator(QStringLiteral("clerk"));
    using admin::PasswordChange;
    struct Case {
        QString old, n1, n2;
        PasswordChange outcome;
    };
    const Case cases[] = {
        {QStringLiteral("wrong"), QStringLiteral("a"), QStringLiteral("a"), PasswordChange::OldPasswordWrong},
        {kPassword, QStringLiteral("a"), QStringLiteral("b"), PasswordChange::NewPasswordsDiffer},
        {kPassword, QString(), QString(), PasswordChange::NewPasswordEmpty},
    };
    const QString before = storedHash(QStringLiteral("clerk"));
    for (const Case& c : cases) {
        EXPECT_EQ(admin::changeOperatorPassword(QStringLiteral("clerk"), c.old, c.n1, c.n2).outcome, c.outcome);
        // Checked after each refusal, because a transaction left open would carry over into the
        // next call.
        EXPECT_TRUE(testing_support::openTransaction().isEmpty());
    }
    EXPECT_EQ(storedHash(QStringLiteral("clerk")), before);
    // An unknown operator gives the same outcome as a wrong old password.
    EXPECT_EQ(
        admin::changeOperatorPassword(QStringLiteral("nobody"), kPassword, QStringLiteral("a"), QStringLiteral("a")).outcome,
        PasswordChange::OldPasswordWrong);

    const admin::PasswordChangeResult r =
        admin::changeOperatorPassword(QStringLiteral("clerk"), kPassword, QStringLiteral("新"), QStringLiteral("新"));
    EXPECT_EQ(r.outcome, PasswordChange::Changed);
    EXPECT_TRUE(testing_support::openTransaction().isEmpty());
    EXPECT_TRUE(rt::verifyPassword(storedHash(QStringLiteral("clerk")), QStringLiteral("新")));
    // Five calls were made and one succeeded, so a single row shows that refusals are not logged.
    EXPECT_EQ(logRows(), 1);
}
