// Body tests (every one kept, one per member and time) and training plans
// (one per card), the card chosen by typing or from the member picker, the
// list read again once the form closes.
#include "reports_fixture.h"

#include "runtime/centring.h"
#include "runtime/dw/datawindow.h"
#include "runtime/dw/def.h"
#include "runtime/object.h"
#include "runtime/window.h"
#include "support/grid.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>

using testing_support::control;
using testing_support::press;
#include <QPointer>

namespace {

// The form's close button, asking about what was typed: true when it closed.
bool closeButton(rt::Window* w)
{
    const QPointer<rt::Window> form(w);
    testing_support::press(w, QStringLiteral("cb_2"));
    return !form || form->isClosed();
}

class BodyTests : public reports_testing::ReportsTest {
protected:
    void TearDown() override
    {
        rt::setScreenSource({});
        rt::serverClock() = nullptr;
        ReportsTest::TearDown();
    }
    static rt::DataWindow* grid(rt::Window* w) { return control<rt::DataWindow>(w, QStringLiteral("dw_1")); }
    static rt::Window* window(const char* cls)
    {
        for (rt::Window* o : rt::openWindows())
            if (o->className() == QLatin1String(cls)) return o;
        return nullptr;
    }
};

TEST_F(BodyTests, AMemberKeepsEveryTestOnePerTimeComparedWithTheEarlierOnes)
{
    QDir().mkpath(path(QStringLiteral("source/client_main")));
    QImage photo(8, 8, QImage::Format_RGB32);
    photo.fill(Qt::red);
    ASSERT_TRUE(photo.save(path(QStringLiteral("source/client_main/C1.png"))));
    exec(QStringLiteral("INSERT INTO member_card (会员卡号, 会员姓名, 卡状态, 会员照片) VALUES "
                        "('C1', '张三', '启用', '\\source\\client_main\\C1.png'), "
                        "('C2', '李四', '挂失', '\\source\\client_main\\gone.png')"));
    exec(QStringLiteral("INSERT INTO body_test (id, 会员号, 测试时间, 体重) VALUES "
                        "('t0', 'C1', '2025-06-01 09:00:00', 75), ('t1', 'C1', '2026-01-01 10:00:00', 70.5)"));
    rt::Window* list = rt::openWindow(QStringLiteral("w_member_check_body"));
    ASSERT_TRUE(list);
    ASSERT_EQ(grid(list)->RowCount(), 2);
    press(list, QStringLiteral("cb_1"));
    rt::Window* w = window("w_member_check_body_add");
    ASSERT_TRUE(w);
    auto* dw = grid(w);
    auto* earlier = control<rt::DataWindow>(w, QStringLiteral("dw_compare"));
    auto* picture = control<QLabel>(w, QStringLiteral("p_photo"));
    EXPECT_EQ(control<QLabel>(w, QStringLiteral("st_3"))->text(), "健身指数录入");
    EXPECT_TRUE(dw->GetItemDateTime(1, QStringLiteral("测试时间")).isValid());

    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("会员号不能为空，请填写<会员号>再登记!....."));
    press(w, QStringLiteral("cb_3"));
    // The picker hands the chosen card to the form, without the card warning;
    // the member's earlier tests and photo come beside it, newest first.
    testing_support::onResponse([](rt::Window* picker) {
        auto* p = grid(picker);
        ASSERT_EQ(p->RowCount(), 2);
        testing_support::doubleClickRow(*p, 1);
    });
    press(w, QStringLiteral("pb_1"));
    testing_support::clearResponses();
    EXPECT_EQ(dw->GetItemString(1, QStringLiteral("会员号")), "C1");
    ASSERT_EQ(earlier->RowCount(), 2);
    EXPECT_EQ(earlier->GetItemString(1, QStringLiteral("id")), "t1");
    EXPECT_EQ(earlier->GetItemString(2, QStringLiteral("id")), "t0");
    EXPECT_FALSE(picture->pixmap().isNull());

    // A second test at the same time is the duplicate; at another it is kept.
    dw->SetItem(1, QStringLiteral("测试时间"), QDateTime(QDate(2026, 1, 1), QTime(10, 0)));
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("<会员号 >数据重复，请重新输入!....."));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM body_test")), "2");
    dw->SetItem(1, QStringLiteral("测试时间"), QDateTime(QDate(2026, 2, 1), QTime(10, 0)));
    dw->SetItem(1, QStringLiteral("体重"), 68);
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(earlier->RowCount(), 0); // the next test starts empty

    // A card typed is warned of; its photo file is gone, so none shows.
    dialogs().expectBox(QStringLiteral("提醒"), QStringLiteral("该卡没有正常使用"));
    EXPECT_EQ(testing_support::typeInto(*dw, 1, QStringLiteral("会员号"), QStringLiteral("C2")), 1);
    EXPECT_EQ(earlier->RowCount(), 0);
    EXPECT_TRUE(picture->pixmap().isNull());
    EXPECT_EQ(picture->text(), QString());
    dw->SetItem(1, QStringLiteral("测试时间"), QDateTime(QDate(2026, 2, 1), QTime(10, 0)));
    dw->SetItem(1, QStringLiteral("体重"), 80.25);
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(会员号 || ':' || 体重, ',') FROM "
                                 "(SELECT * FROM body_test ORDER BY 会员号, 测试时间)")),
              "C1:75,C1:70.5,C1:68,C2:80.25");
    EXPECT_EQ(one(QStringLiteral("SELECT count(DISTINCT id) FROM body_test")), "4");
    EXPECT_EQ(grid(list)->RowCount(), 2); // read again only once the form closes
    EXPECT_TRUE(closeButton(w));
    ASSERT_EQ(grid(list)->RowCount(), 4);

    // A stored test opens by its own id, compared with the tests before it,
    // and is saved again at its own time.
    const long row = grid(list)->Find(QStringLiteral("id = 't1'"), 1, 4);
    ASSERT_GT(row, 0);
    testing_support::doubleClickRow(*grid(list), row);
    w = window("w_member_check_body_add");
    ASSERT_TRUE(w);
    dw = grid(w);
    earlier = control<rt::DataWindow>(w, QStringLiteral("dw_compare"));
    EXPECT_EQ(control<QLabel>(w, QStringLiteral("st_3"))->text(), "健身指数修改");
    ASSERT_EQ(dw->RowCount(), 1);
    EXPECT_EQ(dw->GetItemString(1, QStringLiteral("id")), "t1");
    ASSERT_EQ(earlier->RowCount(), 1);
    EXPECT_EQ(earlier->GetItemString(1, QStringLiteral("id")), "t0");
    dw->SetItem(1, QStringLiteral("体重"), 71);
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(one(QStringLiteral("SELECT 体重 FROM body_test WHERE id = 't1'")), "71");
    EXPECT_TRUE(closeButton(w));
    EXPECT_EQ(testing_support::openTransaction(), QString());
}

// 体重 takes no infinite or undefined number: refused as typed, as any
// text that is no number, and none is ever stored.
TEST_F(BodyTests, TheWeightTakesNoInfiniteOrUndefinedNumber)
{
    exec(QStringLiteral("INSERT INTO member_card (会员卡号, 会员姓名, 卡状态) VALUES ('C1', '张三', '启用')"));
    rt::Window* list = rt::openWindow(QStringLiteral("w_member_check_body"));
    ASSERT_TRUE(list);
    press(list, QStringLiteral("cb_1"));
    rt::Window* w = window("w_member_check_body_add");
    ASSERT_TRUE(w);
    rt::DataWindow* dw = grid(w);
    ASSERT_EQ(testing_support::typeInto(*dw, 1, QStringLiteral("会员号"), QStringLiteral("C1")), 1);
    for (const char* typed : {"inf", "-inf", "nan"}) {
        SCOPED_TRACE(typed);
        dialogs().expectBoxPrefix(QStringLiteral("数据类型不匹配"), QStringLiteral("请在数据窗口第"));
        EXPECT_EQ(testing_support::typeInto(*dw, 1, QStringLiteral("体重"), QString::fromLatin1(typed)), -1);
        dialogs().verify();
    }
    ASSERT_EQ(testing_support::typeInto(*dw, 1, QStringLiteral("体重"), QStringLiteral("68.5")), 1);
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(体重) FROM body_test")), "68.5");
}

// The picker lists the cards holding the text searched for, and keeps that
// list until the next search; the list's current card is what it hands back.
TEST_F(BodyTests, ThePickerListsTheCardsHoldingTheSearchTextAndTakesTheCurrentOne)
{
    exec(
        QStringLiteral("INSERT INTO member_card (会员卡号, 卡状态) VALUES ('A12', '启用'), ('B1', '启用'), ('12B', '启用'), "
                       "('x''1', '启用')"));
    rt::Window* w = rt::openWindow(QStringLiteral("w_member_check_body_add"));
    ASSERT_TRUE(w);
    testing_support::onResponse([this](rt::Window* picker) {
        auto* p = grid(picker);
        const auto listed = [p] {
            QStringList cards;
            for (long r = 1; r <= p->RowCount(); ++r) cards << p->GetItemString(r, QStringLiteral("会员卡号"));
            return cards.join(QLatin1Char(','));
        };
        EXPECT_EQ(listed(), "12B,A12,B1,x'1");
        // Typing alone narrows nothing; the search does, and each search
        // starts again from every card.
        testing_support::type(picker, QStringLiteral("sle_1"), QStringLiteral("1"));
        EXPECT_EQ(listed(), "12B,A12,B1,x'1");
        struct Case {
            const char* text;
            const char* cards;
        };
        for (const Case c : {Case{"1", "12B,A12,B1,x'1"}, Case{"2", "12B,A12"}, Case{"B", "12B,B1"}, Case{"x'", "x'1"},
                             Case{"' or '1", ""}, Case{"2B", "12B"}}) {
            testing_support::type(picker, QStringLiteral("sle_1"), QString::fromUtf8(c.text));
            press(picker, QStringLiteral("cb_2"));
            EXPECT_EQ(listed(), QString::fromUtf8(c.cards)) << c.text;
            if (!*c.cards) {
                press(picker, QStringLiteral("cb_save")); // an empty list: nothing taken, still open
                EXPECT_TRUE(picker->isVisible());
            }
        }
        // Enter searches too; an empty search says so and keeps the list.
        testing_support::type(picker, QStringLiteral("sle_1"), QStringLiteral("B"));
        testing_support::pressEnter(picker, QStringLiteral("sle_1"));
        EXPECT_EQ(listed(), "12B,B1");
        testing_support::type(picker, QStringLiteral("sle_1"), QString());
        dialogs().expectBox(QStringLiteral("选择会员"), QStringLiteral("找不到相关的会员卡 !!!"));
        press(picker, QStringLiteral("cb_2"));
        EXPECT_EQ(listed(), "12B,B1");
        // The current row is taken, highlighted or not.
        p->SetRow(2);
        p->SelectRow(0, false);
        press(picker, QStringLiteral("cb_save"));
    });
    press(w, QStringLiteral("pb_1"));
    testing_support::clearResponses();
    EXPECT_EQ(grid(w)->GetItemString(1, QStringLiteral("会员号")), "B1");
    dialogs().expectBox(QStringLiteral("保存数据"), QStringLiteral("你是否要保存你所填写的数据？"), 2);
    EXPECT_TRUE(closeButton(w));

    // The training plan's picker is the same; a double-click anywhere on
    // its list takes the card the click made current.
    w = rt::openWindow(QStringLiteral("w_member_gym_plan_add"));
    ASSERT_TRUE(w);
    testing_support::onResponse([this](rt::Window* picker) {
        testing_support::type(picker, QStringLiteral("sle_1"), QStringLiteral("12"));
        press(picker, QStringLiteral("cb_2"));
        ASSERT_EQ(grid(picker)->RowCount(), 2);
        testing_support::doubleClickRow(*grid(picker), 2);
    });
    press(w, QStringLiteral("pb_1"));
    testing_support::clearResponses();
    EXPECT_EQ(grid(w)->GetItemString(1, QStringLiteral("会员卡号")), "A12");
    dialogs().expectBox(QStringLiteral("保存数据"), QStringLiteral("你是否要保存你所填写的数据？"), 2);
    EXPECT_TRUE(closeButton(w));
}

TEST_F(BodyTests, ATrainingPlanIsChangedUnderItsCardAndANewOneForTheCardIsRefused)
{
    exec(QStringLiteral(
        "INSERT INTO training_plan (会员卡号, 做计划时间, 训练目标) VALUES ('C1', '2026-01-01 10:00:00', '减脂')"));
    rt::Window* list = rt::openWindow(QStringLiteral("w_member_gym_plan"));
    ASSERT_TRUE(list);
    testing_support::doubleClickRow(*grid(list), 1);
    rt::Window* w = window("w_member_gym_plan_add");
    ASSERT_TRUE(w);
    EXPECT_EQ(control<QLabel>(w, QStringLiteral("st_3"))->text(), "训练计划修改");
    grid(w)->SetItem(1, QStringLiteral("训练目标"), QStringLiteral("增肌"));
    dialogs().expectBox(QStringLiteral("保存数据"), QStringLiteral("你是否要保存你所填写的数据？"), 1);
    EXPECT_TRUE(closeButton(w));
    EXPECT_EQ(grid(list)->GetItemString(1, QStringLiteral("训练目标")), "增肌");

    press(list, QStringLiteral("cb_1"));
    w = window("w_member_gym_plan_add");
    ASSERT_TRUE(w);
    grid(w)->SetItem(1, QStringLiteral("会员卡号"), QStringLiteral("C1"));
    dialogs()
        .expectBox(QStringLiteral("保存数据"), QStringLiteral("你是否要保存你所填写的数据？"), 1)
        .expectBox(QStringLiteral("提示"), QStringLiteral("<会员卡号 >数据重复，请重新输入!....."));
    EXPECT_FALSE(closeButton(w));
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM training_plan")), "1");
    dialogs().expectBox(QStringLiteral("保存数据"), QStringLiteral("你是否要保存你所填写的数据？"), 2);
    EXPECT_TRUE(closeButton(w));
}

// A new plan stands at the moment it is saved, not when its form opened;
// the next typed in the same sitting at its own.
TEST_F(BodyTests, ATrainingPlanStandsAtTheMomentItIsSaved)
{
    QDateTime now(QDate(2026, 12, 25), QTime(9, 10));
    rt::serverClock() = [&] { return now; };
    rt::Window* list = rt::openWindow(QStringLiteral("w_member_gym_plan"));
    ASSERT_TRUE(list);
    press(list, QStringLiteral("cb_1"));
    rt::Window* w = window("w_member_gym_plan_add");
    ASSERT_TRUE(w);
    for (const char* card : {"C1", "C2"}) {
        now = now.addSecs(95);
        grid(w)->SetItem(1, QStringLiteral("会员卡号"), QString::fromLatin1(card));
        dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
        press(w, QStringLiteral("cb_3"));
        dialogs().verify();
    }
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(会员卡号 || '@' || 做计划时间, ',') FROM "
                                 "(SELECT * FROM training_plan ORDER BY 会员卡号)")),
              "C1@2026-12-25 09:11:35,C2@2026-12-25 09:13:10");
}

// On a 1024 by 768 screen, less a 40-pixel panel and the 30-pixel title bar
// the test platform leaves out, every window of the module opens whole: none
// is made smaller than its controls need. The body-test form's controls lie
// side by side, none over another, and each entry form shows every field of
// its record without scrolling.
TEST_F(BodyTests, EveryWindowOpensWholeOnA1024By768Screen)
{
    const QRect area(0, 0, 1024, 768 - 40 - 30);
    rt::setScreenSource([area] { return std::optional<QSize>(area.size()); });
    const auto controls = [](rt::Window* w) {
        QList<QWidget*> out;
        for (QWidget* c : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!c->isWindow()) out << c;
        return out;
    };
    int checked = 0;
    const auto checkWhole = [&](rt::Window* w) {
        SCOPED_TRACE(w->className().toStdString());
        ++checked;
        EXPECT_TRUE(area.contains(w->frameGeometry()));
        for (QWidget* c : controls(w)) EXPECT_TRUE(w->rect().contains(c->geometry())) << c->objectName().toStdString();
    };
    rt::ClassRegistry module;
    reports::registerReports(module);
    const QStringList names = module.windowNames();
    for (const QString& name : names) {
        // A picker is checked while it waits for its choice.
        testing_support::onResponse([&](rt::Window* w) {
            checkWhole(w);
            w->closeWindow();
        });
        if (rt::Window* w = rt::openWindow(name)) checkWhole(w);
        testing_support::clearResponses();
    }
    EXPECT_EQ(checked, names.size());

    rt::Window* w = window("w_member_check_body_add");
    ASSERT_TRUE(w);
    const QList<QWidget*> shown = controls(w);
    EXPECT_GE(shown.size(), 8);
    for (QWidget* a : shown) {
        for (QWidget* b : shown) {
            if (a == b || a->isHidden() || b->isHidden()) continue;
            EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                << a->objectName().toStdString() << " " << b->objectName().toStdString();
        }
    }

    QApplication::processEvents();
    for (const char* form : {"w_fangke_dengji_view_add", "w_member_check_body_add", "w_member_gym_plan_add"}) {
        SCOPED_TRACE(form);
        rt::Window* entry = window(form);
        ASSERT_TRUE(entry);
        rt::DataWindow* dw = grid(entry);
        auto* view = dw->findChild<QAbstractScrollArea*>();
        ASSERT_TRUE(view);
        const QRect seen(view->viewport()->mapTo(dw, QPoint()), view->viewport()->size());
        int fields = 0;
        for (const rt::dw::Object& o : dw->definition()->objects) {
            if (o.band != QLatin1String("detail") || o.type != QLatin1String("column")) continue;
            ++fields;
            EXPECT_TRUE(seen.contains(dw->itemRect(1, o.name))) << o.name.toStdString();
        }
        EXPECT_GE(fields, 6);
    }
}

} // namespace
