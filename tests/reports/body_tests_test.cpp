// Body tests and training plans: one per card, the card chosen by typing or
// from the member picker, the list read again once the form closes.
#include "reports_fixture.h"

#include "runtime/dw/datawindow.h"
#include "runtime/window.h"
#include "support/grid.h"

#include <QLabel>

using testing_support::control;
using testing_support::press;

namespace {

class BodyTests : public reports_testing::ReportsTest {
protected:
    static rt::DataWindow* grid(rt::Window* w) { return control<rt::DataWindow>(w, QStringLiteral("dw_1")); }
    static rt::Window* window(const char* cls)
    {
        for (rt::Window* o : rt::openWindows())
            if (o->className() == QLatin1String(cls)) return o;
        return nullptr;
    }
};

TEST_F(BodyTests, AMemberPickedOrTypedHasOneBodyTest)
{
    exec(QStringLiteral("INSERT INTO member_card (会员卡号, 会员姓名, 卡状态) VALUES ('C1', '张三', '启用'), ('C2', '李四', '挂失')"));
    exec(QStringLiteral("INSERT INTO body_test (会员号, 测试时间, 体重) VALUES ('C1', '2026-01-01 10:00:00', 70.5)"));
    rt::Window* list = rt::openWindow(QStringLiteral("w_member_check_body"));
    ASSERT_TRUE(list);
    ASSERT_EQ(grid(list)->RowCount(), 1);
    press(list, QStringLiteral("cb_1"));
    rt::Window* w = window("w_member_check_body_add");
    ASSERT_TRUE(w);
    auto* dw = grid(w);
    EXPECT_EQ(control<QLabel>(w, QStringLiteral("st_3"))->text(), "健身指数录入");
    EXPECT_TRUE(dw->GetItemDateTime(1, QStringLiteral("测试时间")).isValid());

    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("会员号不能为空，请填写<会员号>再登记!....."));
    press(w, QStringLiteral("cb_3"));
    // The picker hands the chosen card to the form, without the card warning.
    testing_support::onResponse([](rt::Window* picker) {
        auto* p = grid(picker);
        ASSERT_EQ(p->RowCount(), 2);
        testing_support::doubleClickRow(*p, 1);
    });
    press(w, QStringLiteral("pb_1"));
    testing_support::clearResponses();
    EXPECT_EQ(dw->GetItemString(1, QStringLiteral("会员号")), "C1");
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("<会员号 >数据重复，请重新输入!....."));
    press(w, QStringLiteral("cb_3"));

    dialogs().expectBox(QStringLiteral("提醒"), QStringLiteral("该卡没有正常使用"));
    EXPECT_EQ(testing_support::typeInto(*dw, 1, QStringLiteral("会员号"), QStringLiteral("C2")), 1);
    dw->SetItem(1, QStringLiteral("体重"), 80.25);
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(会员号 || ':' || 体重, ',') FROM (SELECT * FROM body_test ORDER BY 会员号)")),
              "C1:70.5,C2:80.25");
    EXPECT_EQ(grid(list)->RowCount(), 1);   // read again only once the form closes
    EXPECT_TRUE(w->closeWindow());
    EXPECT_EQ(grid(list)->RowCount(), 2);
    EXPECT_EQ(testing_support::openTransaction(), QString());
}

TEST_F(BodyTests, ATrainingPlanIsChangedUnderItsCardAndANewOneForTheCardIsRefused)
{
    exec(QStringLiteral("INSERT INTO training_plan (会员卡号, 做计划时间, 训练目标) VALUES ('C1', '2026-01-01 10:00:00', '减脂')"));
    rt::Window* list = rt::openWindow(QStringLiteral("w_member_gym_plan"));
    ASSERT_TRUE(list);
    testing_support::doubleClickRow(*grid(list), 1);
    rt::Window* w = window("w_member_gym_plan_add");
    ASSERT_TRUE(w);
    EXPECT_EQ(control<QLabel>(w, QStringLiteral("st_3"))->text(), "训练计划修改");
    grid(w)->SetItem(1, QStringLiteral("训练目标"), QStringLiteral("增肌"));
    dialogs().expectBox(QStringLiteral("保存数据"), QStringLiteral("你是否要保存你所填写的数据？"), 1);
    EXPECT_TRUE(w->closeWindow());
    EXPECT_EQ(grid(list)->GetItemString(1, QStringLiteral("训练目标")), "增肌");

    press(list, QStringLiteral("cb_1"));
    w = window("w_member_gym_plan_add");
    ASSERT_TRUE(w);
    grid(w)->SetItem(1, QStringLiteral("会员卡号"), QStringLiteral("C1"));
    dialogs()
        .expectBox(QStringLiteral("保存数据"), QStringLiteral("你是否要保存你所填写的数据？"), 1)
        .expectBox(QStringLiteral("提示"), QStringLiteral("<会员卡号 >数据重复，请重新输入!....."));
    EXPECT_FALSE(w->closeWindow());
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM training_plan")), "1");
    dialogs().expectBox(QStringLiteral("保存数据"), QStringLiteral("你是否要保存你所填写的数据？"), 2);
    EXPECT_TRUE(w->closeWindow());
}

} // namespace
