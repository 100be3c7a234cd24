#pragma once
// The frame with every module registered, as the program starts it, without
// the tip of the day.
#include "../shell_fixture.h"

#include "app/modules.h"
#include "runtime/profile.h"
#include "support/keys.h"
#include "support/ui.h"

namespace shell_testing {

class WalkTest : public ShellTest {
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
};

// The frame opened for the operator sys, whose commands open the windows.
class FrameWalkTest : public WalkTest {
protected:
    void SetUp() override
    {
        WalkTest::SetUp();
        frame = openFrameAs(QStringLiteral("sys"));
        ASSERT_NE(frame, nullptr);
        shell_testing::pump();
    }

    // The command chosen, the window it opened.
    rt::Window* command(const QString& text, const QString& className)
    {
        choose(frame, text);
        shell_testing::pump();
        return rt::findWindow(className);
    }

    // A code table kept from the card form of 会员卡发卡 (its button beside
    // the field), active.
    rt::Window* fromCardForm(const char* button, const char* table)
    {
        rt::Window* list = command(QStringLiteral("会员卡发卡（Ｐ）"), QStringLiteral("w_member_make_card_view"));
        if (!list) return nullptr;
        testing_support::press(list, QStringLiteral("cb_1"));
        shell_testing::pump();
        rt::Window* form = rt::findWindow(QStringLiteral("w_member_make_card_start"));
        if (!form) return nullptr;
        testing_support::press(form, QString::fromUtf8(button));
        shell_testing::pump();
        rt::Window* w = rt::findWindow(QString::fromLatin1(table));
        if (w) testing_support::activate(w);
        return w;
    }

    // 更换用户 to uid, logged in with password.
    void changeOperatorTo(const QString& uid, const QString& password = kPassword)
    {
        choose(frame, QStringLiteral("更换用户（W）"));
        pump();
        rt::Window* login = rt::findWindow(QStringLiteral("w_login"));
        ASSERT_TRUE(login);
        testing_support::type(login, QStringLiteral("ddlb_1"), uid);
        testing_support::type(login, QStringLiteral("sle_1"), password);
        testing_support::press(login, QStringLiteral("cb_1"));
        pump();
    }
    // The login that a kept window left open, cancelled.
    void cancelLogin()
    {
        if (rt::Window* login = rt::findWindow(QStringLiteral("w_login")))
            testing_support::press(login, QStringLiteral("cb_2"));
        pump();
    }

    QPointer<shell::w_main> frame;
};

} // namespace shell_testing
