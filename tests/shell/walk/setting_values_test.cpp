// Every numeric setting, reached by its command inside the frame, with the
// numbers an operator may type: each is refused where it is typed, in words
// that name its field, or taken as the number it is and stored so; none is
// stored as no value. The states the desks set stay as they are.
#include "walk_fixture.h"

#include "club/amounts.h"
#include "runtime/dw/datawindow.h"
#include "support/grid.h"
#include "support/keys.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <array>
#include <functional>

namespace {

using testing_support::control;
using testing_support::press;

// What is typed, in this order, into every setting.
const char* const kTyped[] = {"inf", "nan", "1e300",       "-3",         "－５", "85.555",
                              "0",   "150", "99999999999", "１２３．５", "８５"};
constexpr size_t kCount = std::size(kTyped);

struct Setting {
    const char* field; // the edit or the grid's column
    const char* label; // as the refusal names it
    const char* query; // the stored value
    // Per typed: what is stored, or none when it is refused.
    std::array<const char*, kCount> stored;
};

// Days and counts are whole and not negative, within their range.
constexpr std::array<const char*, kCount> kWhole{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                 "0",     "150",   nullptr, nullptr, "85"};

class SettingValues : public shell_testing::FrameWalkTest {
protected:
    static rt::DataWindow* grid(rt::Window* w) { return control<rt::DataWindow>(w, QStringLiteral("dw_1")); }

    // Each typed (enter), then saved when taken; the stored value read back,
    // and left as it was by a refusal. A window whose edits are judged at
    // the save (atSave) refuses there.
    // save(true) expects the window's success box, save(false) a refusal
    // expected already.
    void typeEach(const Setting& s, const std::function<int(const QString&)>& enter, bool atSave,
                  const QString& refusalTitle, const std::function<void(bool)>& save)
    {
        for (size_t i = 0; i < kCount; ++i) {
            const QString typed = QString::fromUtf8(kTyped[i]);
            SCOPED_TRACE(std::string(s.field) + " " + kTyped[i]);
            const QString before = one(QString::fromUtf8(s.query));
            if (!s.stored[i]) {
                dialogs().expectBoxPrefix(refusalTitle,
                                          QString::fromUtf8(s.label) + QStringLiteral("“%1”不正确：").arg(typed));
                if (atSave) {
                    EXPECT_EQ(enter(typed), 1);
                    save(false);
                } else {
                    EXPECT_EQ(enter(typed), -1);
                }
                dialogs().verify();
                EXPECT_EQ(one(QString::fromUtf8(s.query)), before);
                continue;
            }
            EXPECT_EQ(enter(typed), 1);
            save(true);
            dialogs().verify();
            EXPECT_EQ(one(QString::fromUtf8(s.query)), QString::fromUtf8(s.stored[i]));
        }
    }

    // A grid's settings typed into the row, each saved with the window's
    // success box.
    void typeEachInGrid(rt::Window* w, long row, const Setting& s, const char* saveButton, const QString& savedTitle)
    {
        rt::DataWindow* dw = grid(w);
        typeEach(
            s, [&](const QString& typed) { return testing_support::typeInto(*dw, row, QString::fromUtf8(s.field), typed); },
            false, club::kRangeTitle,
            [&](bool) {
                dialogs().expectBox(savedTitle, QStringLiteral("数据保存成功！"));
                press(w, QString::fromUtf8(saveButton));
            });
        // The refused text leaves the cell: what the row holds is typed back.
        const QString field = QString::fromUtf8(s.field);
        EXPECT_EQ(testing_support::typeInto(*dw, row, field, dw->GetItemString(row, field)), 1);
    }
};

// 提醒设置 and 积分设置 judge each number at the save, as the reminder list
// and the points award read it; a refused one stores nothing.
TEST_F(SettingValues, TheReminderAndPointsEditsTakeOnlyWhatTheirRulesRead)
{
    const Setting reminders[] = {
        {"em_1", "会员生日提醒", "SELECT threshold FROM reminder_setting WHERE entry = 1", kWhole},
        {"em_2", "会员卡到期提醒", "SELECT threshold FROM reminder_setting WHERE entry = 2", kWhole},
        // Yuan to the fen.
        {"em_3",
         "卡余额不足提醒",
         "SELECT threshold FROM reminder_setting WHERE entry = 3",
         {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "0", "150", "99999999999", "123.5", "85"}},
        // A stock is a count in 32 bits.
        {"em_5", "库存不足提醒", "SELECT threshold FROM reminder_setting WHERE entry = 5", kWhole},
    };
    rt::Window* w = command(QStringLiteral("提醒设置（B）"), QStringLiteral("w_b_tx_setup"));
    ASSERT_TRUE(w && testing_support::activate(w));
    // Switched on: a list that is shown needs its number.
    for (const char* box : {"cbx_1", "cbx_2", "cbx_3", "cbx_5"})
        control<QCheckBox>(w, QString::fromLatin1(box))->setChecked(true);
    const auto save = [&](bool success) {
        if (success) dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("设置成功！"));
        press(w, QStringLiteral("cb_3"));
    };
    for (const Setting& s : reminders) {
        auto* edit = control<QLineEdit>(w, QString::fromLatin1(s.field));
        typeEach(
            s,
            [&](const QString& typed) {
                edit->setText(typed);
                return 1;
            },
            true, QStringLiteral("提示"), save);
        // A refused number keeps the keyboard, selected.
        edit->setText(QStringLiteral("-3"));
        dialogs().expectBoxPrefix(QStringLiteral("提示"), QString::fromUtf8(s.label));
        press(w, QStringLiteral("cb_3"));
        EXPECT_EQ(QApplication::focusWidget(), edit);
        EXPECT_EQ(edit->selectedText(), "-3");
        edit->setText(QStringLiteral("7"));
    }
    // A reminder switched on with no number would list nothing.
    control<QLineEdit>(w, QStringLiteral("em_3"))->clear();
    dialogs().expectBoxPrefix(QStringLiteral("提示"), QStringLiteral("卡余额不足提醒“”不正确："));
    press(w, QStringLiteral("cb_3"));
    dialogs().verify();
    EXPECT_EQ(one(QStringLiteral("SELECT ifnull(threshold, 'none') FROM reminder_setting WHERE entry = 3")), "7");

    // 每积一分金额 with 消费积分 ticked: above nothing, or no card earns a point.
    rt::Window* p = command(QStringLiteral("积分设置（C）"), QStringLiteral("w_card_jifen_setup"));
    ASSERT_TRUE(p && testing_support::activate(p));
    control<QCheckBox>(p, QStringLiteral("cbx_1"))->setChecked(true);
    control<QRadioButton>(p, QStringLiteral("rb_2"))->setChecked(true);
    control<QLineEdit>(p, QStringLiteral("em_1"))->setText(QStringLiteral("10"));
    const Setting perPoint{
        "em_2",
        "每积一分金额",
        "SELECT amount FROM points_setting WHERE part = 'pair_2'",
        {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "15000", "9999999999900", "12350", "8500"}};
    auto* edit = control<QLineEdit>(p, QStringLiteral("em_2"));
    typeEach(
        perPoint,
        [&](const QString& typed) {
            edit->setText(typed);
            return 1;
        },
        true, QStringLiteral("提示"),
        [&](bool success) {
            if (success) dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("设置成功！"));
            press(p, QStringLiteral("cb_save"));
        });
    // Its minimum is needed as well.
    control<QLineEdit>(p, QStringLiteral("em_1"))->clear();
    dialogs().expectBoxPrefix(QStringLiteral("提示"), QStringLiteral("最低积分金额“”不正确："));
    press(p, QStringLiteral("cb_save"));
    dialogs().verify();
    EXPECT_EQ(one(QStringLiteral("SELECT amount FROM points_setting WHERE part = 'pair_1'")), "1000");
}

// The grids of settings refuse each number where it is typed, and store
// what they take as its number.
TEST_F(SettingValues, TheSettingsGridsTakeOnlyWhatTheirRulesRead)
{
    exec(QStringLiteral("INSERT INTO card_level (卡编号, 卡名称, discount) VALUES ('L1', '金卡', 90)"));
    exec(QStringLiteral("INSERT INTO goods_discount VALUES ('D1', '95')"));
    exec(QStringLiteral("INSERT INTO operator (u_id, u_name, u_password, qx) VALUES ('clerk', '小王', '', '1')"));
    exec(QStringLiteral("INSERT INTO redeemable_goods (id, bianhao, name, points_needed, stock) "
                        "VALUES ('r1', 'R1', '水杯', 10000, 5)"));
    exec(QStringLiteral("DELETE FROM card_type"));
    exec(QStringLiteral("INSERT INTO card_type (type_name, face_value, valid_days, uses, discount_factor) "
                        "VALUES ('年卡', 100, 30, 10, 0.9)"));
    const auto rowOf = [&](rt::Window* w, const char* column, const char* value) {
        rt::DataWindow* dw = grid(w);
        for (long row = 1; row <= dw->RowCount(); ++row)
            if (dw->GetItemString(row, QString::fromUtf8(column)) == QString::fromUtf8(value)) return row;
        return 0L;
    };
    // A percentage a sale applies, (0, 100].
    const std::array<const char*, kCount> percent{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                  nullptr, nullptr, nullptr, nullptr, "85"};
    // Points to the hundredth, above nothing; an amount to the fen.
    const std::array<const char*, kCount> points{nullptr, nullptr, nullptr,         nullptr, nullptr, nullptr,
                                                 nullptr, "15000", "9999999999900", "12350", "8500"};
    const std::array<const char*, kCount> amount{nullptr, nullptr, nullptr,         nullptr, nullptr, nullptr,
                                                 "0",     "15000", "9999999999900", "12350", "8500"};
    const struct {
        std::function<rt::Window*()> open;
        const char *key, *keyValue, *save, *savedTitle;
        std::vector<Setting> settings;
    } windows[] = {
        {[&] { return command(QStringLiteral("卡等级设置（W）"), QStringLiteral("w_card_level_weihu")); },
         "卡编号",
         "L1",
         "cb_4",
         "数据",
         {{"discount", "折扣", "SELECT discount FROM card_level WHERE 卡编号 = 'L1'", percent}}},
        {[&] { return command(QStringLiteral("商品折扣设置（V）"), QStringLiteral("w_goods_sales_zhekou")); },
         "商品折扣编号",
         "D1",
         "cb_4",
         "数据",
         {{"商品折扣率", "商品折扣率", "SELECT 商品折扣率 FROM goods_discount WHERE 商品折扣编号 = 'D1'", percent}}},
        // 1 lets the operator log in, 0 keeps him out.
        {[&] { return command(QStringLiteral("用户设置（U）"), QStringLiteral("w_rybm")); },
         "u_id",
         "clerk",
         "cb_3",
         "数据",
         {{"qx",
           "可用",
           "SELECT qx FROM operator WHERE u_id = 'clerk'",
           {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "0", nullptr, nullptr, nullptr, nullptr}}}},
        {[&] { return command(QStringLiteral("兑换商品设置（Ｂ）"), QStringLiteral("w_goods_basic_duihuan")); },
         "bianhao",
         "R1",
         "cb_保存",
         "数据",
         {{"points_needed", "所需积分", "SELECT points_needed FROM redeemable_goods WHERE id = 'r1'", points},
          {"stock", "库存数量", "SELECT stock FROM redeemable_goods WHERE id = 'r1'", kWhole}}},
        {[&] { return fromCardForm("cb_卡类型", "w_card_type_weihu"); },
         "type_name",
         "年卡",
         "cb_4",
         "数据",
         {{"face_value", "卡面值", "SELECT face_value FROM card_type", amount},
          {"valid_days", "有效天数", "SELECT valid_days FROM card_type", kWhole},
          {"uses", "有效次数", "SELECT uses FROM card_type", kWhole},
          // A factor on the price, (0, 1]: none of these.
          {"discount_factor",
           "折扣系数",
           "SELECT discount_factor FROM card_type",
           {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}}}},
    };
    for (const auto& win : windows) {
        SCOPED_TRACE(win.key);
        rt::Window* w = win.open();
        ASSERT_TRUE(w);
        const long row = rowOf(w, win.key, win.keyValue);
        ASSERT_GT(row, 0);
        for (const Setting& s : win.settings) typeEachInGrid(w, row, s, win.save, QString::fromUtf8(win.savedTitle));
        w->closeWindow();
        shell_testing::pump();
    }
    // A factor typed in full-width digits is its number.
    rt::Window* types = rt::findWindow(QStringLiteral("w_card_type_weihu"));
    if (!types) types = fromCardForm("cb_卡类型", "w_card_type_weihu");
    ASSERT_TRUE(types);
    ASSERT_EQ(testing_support::typeInto(*grid(types), 1, QStringLiteral("discount_factor"), QStringLiteral("０．８５")), 1);
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(types, QStringLiteral("cb_4"));
    EXPECT_EQ(one(QStringLiteral("SELECT discount_factor FROM card_type")), "0.85");
}

// 卡状态维护 keeps the states the desks set: neither deleted nor renamed;
// a state of the club's own comes and goes.
TEST_F(SettingValues, TheStatesTheDesksSetCannotBeDeletedOrRenamed)
{
    exec(QStringLiteral("INSERT INTO card_state VALUES ('冻结')"));
    const QString states = QStringLiteral("SELECT group_concat(state_name, ',') FROM card_state ORDER BY rowid");
    const QString before = one(states);
    rt::Window* w = fromCardForm("cb_卡状态", "w_card_state_weihu");
    ASSERT_TRUE(w);
    rt::DataWindow* dw = grid(w);
    const auto rowOf = [&](const char* state) {
        for (long row = 1; row <= dw->RowCount(); ++row)
            if (dw->GetItemString(row, QStringLiteral("state_name")) == QString::fromUtf8(state)) return row;
        return 0L;
    };
    for (const char* state : {"启用", "禁用", "挂失", "退卡"}) {
        SCOPED_TRACE(state);
        const long row = rowOf(state);
        ASSERT_GT(row, 0);
        ASSERT_EQ(dw->ScrollToRow(row), 1);
        dialogs().expectBoxPrefix(QStringLiteral("提示"), QStringLiteral("卡状态“%1”").arg(QString::fromUtf8(state)));
        press(w, QStringLiteral("cb_5"));
        dialogs().verify();
        ASSERT_EQ(testing_support::typeInto(*dw, row, QStringLiteral("state_name"), QStringLiteral("正常")), 1);
        dialogs().expectBoxPrefix(QStringLiteral("提示"), QStringLiteral("卡状态“%1”").arg(QString::fromUtf8(state)));
        press(w, QStringLiteral("cb_4"));
        dialogs().verify();
        EXPECT_EQ(one(states), before);
        ASSERT_EQ(testing_support::typeInto(*dw, row, QStringLiteral("state_name"), QString::fromUtf8(state)), 1);
    }
    // The club's own state is renamed, then deleted.
    ASSERT_EQ(testing_support::typeInto(*dw, rowOf("冻结"), QStringLiteral("state_name"), QStringLiteral("暂停")), 1);
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_4"));
    dialogs().verify();
    EXPECT_EQ(one(states), "启用,禁用,挂失,退卡,暂停");
    ASSERT_EQ(dw->ScrollToRow(rowOf("暂停")), 1);
    dialogs().expectBox(QStringLiteral("警告"), QStringLiteral("数据将要删除，请确定..."), 1);
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_5"));
    dialogs().verify();
    EXPECT_EQ(one(states), "启用,禁用,挂失,退卡");
}

} // namespace
