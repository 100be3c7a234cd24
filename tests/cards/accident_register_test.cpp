// The accident register entry form.
#include "cards_fixture.h"

#include "runtime/dw/datawindow.h"
#include "runtime/window.h"

using testing_support::press;

namespace {

class AccidentRegister : public cards_testing::CardsTest { };

TEST_F(AccidentRegister, ThePlateIsRequiredAndANumberIsStoredOnce)
{
    // The second row has no number, so the later save without one also shows that two accidents
    // lacking a number do not count as duplicates.
    exec(QStringLiteral("INSERT INTO accident_register (reg_id, 事故编号, 车辆牌号) VALUES ('a', 'SG001', '京A1'), "
                        "('b', NULL, '京A2')"));
    rt::Window* w = rt::openWindow(QStringLiteral("w_shigu_dengji"));
    ASSERT_TRUE(w);
    auto* dw = testing_support::control<rt::DataWindow>(w, QStringLiteral("dw_1"));
    ASSERT_EQ(dw->RowCount(), 1);

    // The blanks around the number must not hide that SG001 is taken. The plate is checked first,
    // so this entry is refused for the missing plate although its number is a duplicate too.
    dw->SetItem(1, QStringLiteral("事故编号"), QStringLiteral(" SG001 "));
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("车牌号码不能为空，请填写<车辆牌号>再登记!....."));
    press(w, QStringLiteral("cb_3"));
    dw->SetItem(1, QStringLiteral("车辆牌号"), QStringLiteral("京B2"));
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("<登记编号>数据重复，请重新输入!....."));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM accident_register")), "2");

    // No number: no look-up. Saved, then edited and saved again as the same accident.
    dw->SetItemNull(1, QStringLiteral("事故编号"));
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_3"));
    // The row has been stored by now, so this save must update it instead of inserting another.
    dw->SetItem(1, QStringLiteral("事故编号"), QStringLiteral("SG002"));
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_3"));
    // Three rows, not four: the entry saved twice appears once, with its later number. The ifnull
    // keeps the row without a number in the list, as joining NULL would make its whole term
    // vanish.
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(ifnull(事故编号, '-') || '/' || 车辆牌号, ',') "
                                 "FROM (SELECT * FROM accident_register ORDER BY 车辆牌号)")),
              "SG001/京A1,-/京A2,SG002/京B2");
    EXPECT_EQ(testing_support::openTransaction(), QString());
}

} // namespace
