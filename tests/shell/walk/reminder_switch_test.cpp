// A reminder's stored switch means one thing in both places that read it:
// the settings window ticks its box exactly when its list shows the rows.
#include "walk_fixture.h"

#include "runtime/dw/datawindow.h"
#include "runtime/core/transaction.h"

#include <QCheckBox>

using testing_support::control;
using testing_support::press;

namespace {

class ReminderSwitch : public shell_testing::FrameWalkTest { };

} // namespace

TEST_F(ReminderSwitch, TheSettingsWindowTicksTheRemindersThatShowTheirRows)
{
    // One row for each list within the delivered thresholds: a birthday and
    // a card end within 7 days, a balance below 100 yuan, stock below 10.
    const QDate today = rt::serverToday();
    exec(QStringLiteral("INSERT INTO member_card (会员卡号, 会员姓名, 会员生日, 截止日期, 卡余额) VALUES (?, ?, ?, ?, ?)"),
         {QStringLiteral("00000001"), QStringLiteral("张三"),
          QStringLiteral("2000-") + today.toString(QStringLiteral("MM-dd")),
          today.toString(Qt::ISODate) + QStringLiteral(" 12:00:00"), qlonglong(5000)});
    exec(QStringLiteral("INSERT INTO goods (id, 商品编号, 商品名称, 商品数量) VALUES ('g1', 'G1', '毛巾', 3)"));
    const struct {
        const char *command, *window, *box;
    } reminders[] = {
        {"会员生日提醒（W）", "w_member_birthday_tixing", "cbx_1"},
        {"会员卡到期提醒（V）", "w_member_card_daoqi_tixing", "cbx_2"},
        {"卡余额不足提醒（Y）", "w_member_card_money_buzhu_tixing", "cbx_3"},
        {"库存不足提醒（X）", "w_goodsr_basic_kucun_buzhu_tixing", "cbx_5"},
    };
    // No stored value is what a file the settings window never saved holds.
    const struct {
        const char* stored;
        bool on;
    } cases[] = {{"t", true}, {"f", false}, {nullptr, true}};
    for (const auto& c : cases) {
        const std::string stored = c.stored ? c.stored : "NULL";
        exec(QStringLiteral("UPDATE reminder_setting SET switch = ?"),
             {c.stored ? rt::Bind(QString::fromLatin1(c.stored)) : rt::Bind()});
        rt::Window* settings = command(QStringLiteral("提醒设置（B）"), QStringLiteral("w_b_tx_setup"));
        ASSERT_TRUE(settings) << stored;
        for (const auto& r : reminders)
            EXPECT_EQ(control<QCheckBox>(settings, QString::fromLatin1(r.box))->isChecked(), c.on) << stored << " " << r.box;
        // Saved as shown, the switches keep their meaning.
        dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("设置成功！"));
        press(settings, QStringLiteral("cb_3"));
        EXPECT_EQ(one(QStringLiteral("SELECT group_concat(switch, '') FROM reminder_setting")), c.on ? "ttttt" : "fffff")
            << stored;
        settings->closeWindow();
        exec(QStringLiteral("UPDATE reminder_setting SET switch = ?"),
             {c.stored ? rt::Bind(QString::fromLatin1(c.stored)) : rt::Bind()});

        for (const auto& r : reminders) {
            rt::Window* list = command(QString::fromUtf8(r.command), QString::fromLatin1(r.window));
            ASSERT_TRUE(list) << r.window;
            EXPECT_EQ(control<rt::DataWindow>(list, QStringLiteral("dw_1"))->RowCount(), c.on ? 1 : 0)
                << stored << " " << r.window;
            list->closeWindow();
        }
    }
}
