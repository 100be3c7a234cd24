/*
 * Checks three wrappers over the tooltip service, which differ in their return codes and text
 * limits. Calls go in through a wrapper, and the results are mostly read back from the service it
 * exposes. The fixture gives each test one control on a shown host and installs scripted dialogs
 * in place of the current dialog service, so an expected message box has to be announced before
 * the call that raises it.
 */
#include "support/scripted_dialogs.h"
#include "runtime/units.h"
#include "ui/tooltip_service.h"
#include "ui/tooltip_wrappers.h"

#include <QApplication>
#include <QHelpEvent>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

using ui::TooltipService;

class TipWrappers : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_unique<QWidget>();
        host->resize(300, 200);
        control = new QWidget(host.get());
        control->setGeometry(10, 10, 120, 40);
        host->show();
        auto script = std::make_unique<testing_support::ScriptedDialogs>();
        // The ownership moves to the runtime two lines down, so the plain pointer has to be taken
        // first.
        dialogs = script.get();
        previous_ = rt::setDialogs(std::move(script));
    }
    void TearDown() override
    {
        // Has to come before the swap: setDialogs hands the scripted dialogs back, the result is
        // dropped, and with it they are destroyed.
        dialogs->verify();
        rt::setDialogs(std::move(previous_));
    }
    void hover(QWidget* w, QPoint pos)
    {
        QHelpEvent e(QEvent::ToolTip, pos, w->mapToGlobal(pos));
        QApplication::sendEvent(w, &e);
    }
    std::unique_ptr<QWidget> host;
    QWidget* control = nullptr;
    testing_support::ScriptedDialogs* dialogs = nullptr;

private:
    std::unique_ptr<rt::DialogService> previous_;
};

// Each of these characters counts two bytes against the wrappers' limits, so n characters make 2 *
// n bytes.
QString chinese(int n)
{
    QString s;
    for (int i = 0; i < n; ++i) s += QChar(u'卡');
    return s;
}

} // namespace

TEST_F(TipWrappers, AdministrationServiceMakesItsWindowOnTheFirstAddInItsStyle)
{
    ui::sysadmin::nvo_tooltips tips;
    EXPECT_FALSE(tips.of_is_visible());
    EXPECT_FALSE(tips.service().hasWindow());
    // Has to be set before the first add, which makes the window; 1 gives the balloon look.
    tips.ii_tip_style = 1;
    const int first = tips.of_add_tool(control, QStringLiteral("会员卡号"), 0);
    EXPECT_GE(first, 0);
    EXPECT_TRUE(tips.service().hasWindow());
    tips.ii_tip_style = 0; // too late: the window keeps its look
    // With a window in place createWindow just reports its look, so this call serves as a query.
    EXPECT_EQ(tips.service().createWindow(TooltipService::Look::Plain), TooltipService::Look::Balloon);
    const int second = tips.of_add_tool(control, QStringLiteral("第二"), 0);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(tips.of_add_tool(nullptr, QStringLiteral("none"), 0), -1);
    EXPECT_EQ(tips.of_add_tool(control, QStringLiteral("next"), 0), second + 2); // the failed add used an id

    // The tool covers the control as it was sized; only of_set_tool_rect changes it.
    control->resize(300, 80);
    EXPECT_EQ(tips.service().toolRect(control, first), QRect(0, 0, 120, 40));
    // The numbers are left, top, right and bottom: 25 - 5 gives the width 20 and 15 - 5 the height
    // 10.
    tips.of_set_tool_rect(control, first, 5, 5, 25, 15);
    EXPECT_EQ(tips.service().toolRect(control, first), QRect(5, 5, 20, 10));

    tips.of_update_tip_text(control, first, QStringLiteral("新的提示"));
    hover(control, QPoint(10, 10));
    EXPECT_TRUE(tips.of_is_visible());
    EXPECT_EQ(tips.service().shownText(), "新的提示");
    EXPECT_EQ(tips.of_remove_tool(control, first), 1);
    // The result is 1 for a tool already gone as well, so it does not tell whether one was
    // removed.
    EXPECT_EQ(tips.of_remove_tool(control, first), 1);
    EXPECT_FALSE(tips.service().hasTool(control, first));
}

TEST_F(TipWrappers, BalloonServiceTakesRectanglesAndCutsTextsToEightyBytes)
{
    ui::vex_nvo_tooltip tips;
    const long id = tips.of_add_tool(control, QRect(0, 0, 50, 20), chinese(50));
    EXPECT_GT(id, 0);
    // Fifty characters are 100 bytes, and the limit of 80 leaves 40 of them.
    EXPECT_EQ(tips.of_get_tip_text(control, id), chinese(40));
    // A failed add gives 0 here, while the other two wrappers give -1.
    EXPECT_EQ(tips.of_add_tool(nullptr, QRect(), QStringLiteral("x")), 0);
    EXPECT_TRUE(tips.of_set_tip_text(control, id, QStringLiteral("短")));
    EXPECT_EQ(tips.of_get_tip_text(control, id), "短");
    // Here 0 is the result of a removal that worked, where the administration wrapper gives 1.
    EXPECT_EQ(tips.of_remove_tool(control, id), 0);
    EXPECT_FALSE(tips.service().hasTool(control, id));
}

TEST_F(TipWrappers, RegistrationCheckSaysSoWhenAToolCannotBeAdded)
{
    ui::nvo_tooltip tips;
    const int id = tips.of_add_tool(control, chinese(50), 0);
    EXPECT_GE(id, 0);
    EXPECT_EQ(tips.service().toolText(control, id), chinese(40));
    // A changed text has a wider limit than an added one: 80 bytes at the add, 255 here. 127
    // characters take 254 bytes, and the odd byte stays unused.
    tips.of_set_tip_text(control, id, chinese(200));
    EXPECT_EQ(tips.service().toolText(control, id), chinese(127)); // 255 bytes, never half a character

    // The other two wrappers refuse a null control without a box; this one shows it and returns -1
    // as well.
    dialogs->expectBox(QStringLiteral("Error"), QStringLiteral("Cannot register object in the toolwindow control!"));
    EXPECT_EQ(tips.of_add_tool(nullptr, QStringLiteral("x"), 0), -1);
}
