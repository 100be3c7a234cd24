// Every command of the main menu, chosen inside the real frame with every
// module registered, opens its window where the operator can use it: a
// sheet in the frame's work area, or a window of its own that the frame
// owns (it stays above the frame), shown and wholly on the screen. Never a
// frameless child painted over the frame's menu bar and toolbar.
#include "../shell_fixture.h"

#include "app/modules.h"
#include "runtime/centring.h"
#include "runtime/profile.h"
#include "support/ui.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWindow>
#include <functional>
#include <map>

using shell::Act;
using shell::MenuItem;

namespace {

class MenuWalk : public shell_testing::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        app::registerModules(rt::classes());
        rt::SetProfileString(QStringLiteral("setup.ini"), QStringLiteral("user"), QStringLiteral("doyouknow"),
                             QStringLiteral("0"));
    }
    void TearDown() override
    {
        testing_support::clearResponses();
        ShellTest::TearDown();
    }

    static QString rect(const QRect& r)
    {
        return QStringLiteral("%1,%2 %3×%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }

    // What is wrong with where w opened; empty when nothing is.
    static QStringList faultsOf(shell::w_main* frame, rt::Window* w)
    {
        QStringList faults;
        if (!w->isVisible()) faults << QStringLiteral("not shown");
        if (QMdiSubWindow* sw = w->subWindow()) {
            if (!frame->mdiArea()->subWindowList().contains(sw)) faults << QStringLiteral("a sheet of another frame");
            const QRect work(QPoint(0, 0), frame->mdiArea()->viewport()->size());
            if (!work.contains(sw->geometry()))
                faults << QStringLiteral("sheet %1 outside the work area %2").arg(rect(sw->geometry()), rect(work));
            return faults;
        }
        if (!w->isWindow()) {
            faults << QStringLiteral("a child widget of %1 at %2")
                          .arg(w->parentWidget() ? w->parentWidget()->objectName() : QString(), rect(w->geometry()));
            return faults;
        }
        // Owned, and so on the window system, which keeps it above the
        // frame: Qt names an owner there (X11's transient-for) for dialogs,
        // tools and splash screens only. A window that stays on top needs
        // it not.
        const QWindow* handle = w->windowHandle();
        const Qt::WindowType kind = w->QWidget::windowType();
        if (!handle || handle->transientParent() != frame->windowHandle())
            faults << QStringLiteral("a window the frame does not own");
        else if ((kind == Qt::Window || kind == Qt::Widget) && !(w->windowFlags() & Qt::WindowStaysOnTopHint))
            faults << QStringLiteral("owned, but not to the window system: a click on the frame hides it");
        const QRect screen = rt::availableScreenRect(frame);
        if (!screen.contains(w->frameGeometry()))
            faults << QStringLiteral("window %1 not inside the screen %2").arg(rect(w->frameGeometry()), rect(screen));
        return faults;
    }
};

// The class of the window a command opens; empty for the commands the walk
// leaves out: ending the program, asking for a file, starting another
// program (calculator, editor, help, browser).
QString windowOf(const MenuItem* item)
{
    switch (item->act()) {
    case Act::OpenWindow:
    case Act::OpenSheet:
    case Act::ChangeOperator:
    case Act::Lock: return item->windowName();
    case Act::Navigation: return QStringLiteral("w_mainsplash");
    default: return QString();
    }
}

} // namespace

TEST_F(MenuWalk, EveryCommandOpensASheetOrAWindowTheFrameOwnsOnTheScreen)
{
    shell::w_main* frame = openFrameAs(QStringLiteral("sys"));
    ASSERT_NE(frame, nullptr);
    shell_testing::pump();
    // The navigation sheet is open from the start: its command brings it back.
    if (rt::Window* splash = rt::findWindow(QStringLiteral("w_mainsplash"))) splash->closeWindow();
    shell_testing::pump();

    // The lock closes by the operator's password only.
    const std::map<QString, std::function<void(rt::Window*)>> closing = {
        {QStringLiteral("w_system_locked"),
         [this](rt::Window* w) {
             dialogs().expectBox(QStringLiteral("密码正确！"), QStringLiteral("欢迎再次进入本系统！\r\n继续使用本软件\n"));
             testing_support::type(w, QStringLiteral("sle_1"), QStringLiteral("sys"));
             testing_support::press(w, QStringLiteral("cb_3"));
         }},
    };

    QStringList faults;
    int walked = 0;
    frame->menu()->forEach([&](MenuItem* item) {
        const QString className = windowOf(item);
        if (className.isEmpty()) return;
        SCOPED_TRACE(item->text().toStdString());
        choose(frame, item->text());
        shell_testing::pump();
        QPointer<rt::Window> w = rt::findWindow(className);
        if (!w) {
            faults << item->text() + QStringLiteral(": no window ") + className;
            return;
        }
        ++walked;
        for (const QString& f : faultsOf(frame, w)) faults << item->text() + QStringLiteral(": ") + f;
        if (const auto c = closing.find(className); c != closing.end())
            c->second(w);
        else if (w)
            w->closeWindow();
        shell_testing::pump();
        if (w && !w->isClosed()) faults << item->text() + QStringLiteral(": would not close");
        dialogs().verify();
    });
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(walked, 0);
    EXPECT_EQ(programEnds, 0);
}

// Windows that the menu's windows open from their buttons are the frame's
// too, and outlive their opener: closing the opener neither hides them nor
// deletes them without their close question.
TEST_F(MenuWalk, WindowsOpenedFromWindowsAreTheFramesAndOutliveTheirOpener)
{
    shell::w_main* frame = openFrameAs(QStringLiteral("sys"));
    ASSERT_NE(frame, nullptr);
    shell_testing::pump();
    struct Case {
        const char* command;
        const char* opener;
        const char* button;
        const char* opened;
        bool asksToSave; // the visitor form comes with its time filled in
    };
    const Case cases[] = {
        {"会员进场（Z）", "w_member_login_out", "cb_5", "w_out", false},
        {"商品进货单（Ｄ）", "w_goods_basic_login", "cb_1", "w_goods_basic_login_add", false},
        {"访客登记（X）", "w_fangke_dengji_view", "cb_1", "w_fangke_dengji_view_add", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        choose(frame, QString::fromUtf8(c.command));
        shell_testing::pump();
        QPointer<rt::Window> opener = rt::findWindow(QString::fromLatin1(c.opener));
        ASSERT_TRUE(opener);
        testing_support::press(opener, QString::fromLatin1(c.button));
        shell_testing::pump();
        QPointer<rt::Window> opened = rt::findWindow(QString::fromLatin1(c.opened));
        ASSERT_TRUE(opened);
        EXPECT_EQ(faultsOf(frame, opened), QStringList());
        EXPECT_TRUE(opener->closeWindow());
        shell_testing::pump();
        ASSERT_TRUE(opened);
        EXPECT_TRUE(opened->isVisible());
        EXPECT_FALSE(opened->isClosed());
        // Its close question is still asked.
        if (c.asksToSave) dialogs().expectBox(QStringLiteral("保存数据"), QStringLiteral("你是否要保存你所填写的数据？"), 2);
        opened->closeWindow();
        shell_testing::pump();
        EXPECT_TRUE(!opened || opened->isClosed());
        dialogs().verify();
    }
}
