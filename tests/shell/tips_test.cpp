/*
 * Tests the tip window against its stored state in setup.ini. Each test opens the window through
 * the fixture, and most first write the stored values, then compare the current tip number and the
 * text on screen. Two keys carry the state between openings: dykshow holds the last tip shown and
 * doyouknow the check box. Both are written by the window's close button, not by closing it
 * another way, so the order of opening, stepping and closing decides what is read back.
 */
#include "shell_fixture.h"

#include "runtime/profile.h"
#include "runtime/units.h"
#include "shell/w_doyouknow.h"

#include <QCheckBox>
#include <QFile>
#include <QPlainTextEdit>

using testing_support::control;
using testing_support::press;

namespace {

class Tips : public shell_testing::ShellTest {
protected:
    static QString get(const char* key)
    {
        // The default stands out from an empty value, so a missing key cannot pass for a stored
        // one.
        return rt::ProfileString(QStringLiteral("setup.ini"), QStringLiteral("user"), QString::fromLatin1(key),
                                 QStringLiteral("<none>"));
    }
    static void set(const char* key, const QString& v)
    {
        rt::SetProfileString(QStringLiteral("setup.ini"), QStringLiteral("user"), QString::fromLatin1(key), v);
    }
    shell::w_doyouknow* openTips()
    {
        auto* w = qobject_cast<shell::w_doyouknow*>(rt::openWindow(QStringLiteral("w_doyouknow")));
        shell_testing::pump(); // the first tip is posted
        return w;
    }
    static QString shown(shell::w_doyouknow* w)
    {
        return control<QPlainTextEdit>(w, QStringLiteral("mle_1"))->toPlainText();
    }
    // Tips count from 1 while the list counts from 0, so tip(1) reads at(0). The line breaks and
    // spaces are part of the text the box must show.
    static QString tip(int n) { return QStringLiteral("\n\n\n\n\n\n    ") + shell::w_doyouknow::tips().at(n - 1); }
};

} // namespace

TEST_F(Tips, OpensOnTheTipAfterTheStoredOne)
{
    struct Case {
        const char* stored;
        int first;
    };
    // The window opens on the stored number plus one, and 10 wraps to 1. Text that is no number, a
    // negative, a number past the end and a missing file all start at 1.
    const Case cases[] = {{"0", 1}, {"3", 4}, {"9", 10}, {"10", 1}, {"abc", 1}, {"-4", 1}, {"99", 1}, {nullptr, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "missing");
        if (c.stored)
            set("dykshow", QString::fromLatin1(c.stored));
        else
            QFile::remove(QStringLiteral("setup.ini"));
        shell::w_doyouknow* w = openTips();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->currentTip(), c.first);
        EXPECT_EQ(shown(w), tip(c.first));
        w->closeWindow();
        shell_testing::pump();
    }
}

TEST_F(Tips, CloseButtonStoresTheTipAndTheSwitch)
{
    set("dykshow", QStringLiteral("3"));
    set("doyouknow", QStringLiteral("1"));
    shell::w_doyouknow* w = openTips();
    ASSERT_NE(w, nullptr);
    auto* box = control<QCheckBox>(w, QStringLiteral("cbx_1"));
    EXPECT_TRUE(box->isChecked());
    box->setChecked(false);
    press(w, QStringLiteral("cb_close"));
    EXPECT_TRUE(w->isClosed());
    // Opened on 3 + 1 = 4 and never stepped, so 4 is stored.
    EXPECT_EQ(get("dykshow"), "4");
    EXPECT_EQ(get("doyouknow"), "0");
}

TEST_F(Tips, StepsRoundTheListAndOnlyTheCloseButtonStores)
{
    set("dykshow", QStringLiteral("0"));
    set("doyouknow", QStringLiteral("yes"));
    shell::w_doyouknow* w = openTips();
    ASSERT_NE(w, nullptr);
    // Only "1" was seen to tick the box; "yes" leaves it clear, and its odd spelling would also
    // reveal a rewrite below.
    EXPECT_FALSE(control<QCheckBox>(w, QStringLiteral("cbx_1"))->isChecked());
    // From tip 1, nine presses reach 10, the tenth returns to 1 and the twelfth lands on 3.
    for (int i = 0; i < 12; ++i) press(w, QStringLiteral("cb_next"));
    EXPECT_EQ(w->currentTip(), 3);
    EXPECT_EQ(shown(w), tip(3));
    // Closed by its title bar: nothing is stored.
    w->closeWindow();
    EXPECT_EQ(get("dykshow"), "0");
    EXPECT_EQ(get("doyouknow"), "yes");

    w = openTips();
    // The stored 0 survived the first closing, so this run starts at tip 1 again and also ends on
    // 3.
    for (int i = 0; i < 12; ++i) press(w, QStringLiteral("cb_next"));
    control<QCheckBox>(w, QStringLiteral("cbx_1"))->setChecked(true);
    press(w, QStringLiteral("cb_close"));
    EXPECT_EQ(get("dykshow"), "3");
    EXPECT_EQ(get("doyouknow"), "1");
}

TEST_F(Tips, PictureSitsInsideTheTipBox)
{
    shell::w_doyouknow* w = openTips();
    ASSERT_NE(w, nullptr);
    QWidget* box = control(w, QStringLiteral("mle_1"));
    QWidget* pic = control(w, QStringLiteral("p_1"));
    EXPECT_NEAR(rt::unitX(pic), rt::unitX(box) + 25, 5);
    EXPECT_NEAR(rt::unitY(pic), rt::unitY(box) + 25, 4);
}

TEST_F(Tips, ReturnPressesTheFocusedButton)
{
    set("dykshow", QStringLiteral("3"));
    shell::w_doyouknow* w = openTips();
    ASSERT_NE(w, nullptr);
    // Enter must act on the button holding the focus: here it steps from 4 to 5 and leaves the
    // window open, and on the close button it stores 5.
    testing_support::pressEnter(w, QStringLiteral("cb_next"));
    EXPECT_EQ(w->currentTip(), 5);
    testing_support::pressEnter(w, QStringLiteral("cb_close"));
    EXPECT_TRUE(w->isClosed());
    EXPECT_EQ(get("dykshow"), "5");
}
