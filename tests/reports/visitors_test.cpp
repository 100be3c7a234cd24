// Visitor registration: required fields, duplicates refused, the close
// question's save, and the list read again when the form closes.
#include "reports_fixture.h"

#include "runtime/dw/datawindow.h"
#include "runtime/window.h"
#include "support/grid.h"

#include <QLabel>
#include <QMap>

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

class Visitors : public reports_testing::ReportsTest {
protected:
    static rt::DataWindow* form(rt::Window* w) { return control<rt::DataWindow>(w, QStringLiteral("dw_1")); }
    static QString visitors()
    {
        return one(QStringLiteral("SELECT ifnull(group_concat(客户编号 || '/' || ifnull(会籍顾问, '-'), ','), '') "
                                  "FROM (SELECT * FROM visitor ORDER BY 客户编号)"));
    }
    const QString keyMissing = QStringLiteral("客户编号不能为空，请填写<客户编号>再登记!.....");
    const QString consultantMissing = QStringLiteral("会籍顾问不能为空，请填写<会籍顾问>再登记!.....");
    const QString duplicate = QStringLiteral("<客户编号 >数据重复，请重新输入!.....");
};

TEST_F(Visitors, ANewVisitorNeedsANumberAndAConsultantAndANumberNotTaken)
{
    exec(QStringLiteral("INSERT INTO visitor (客户编号, 会籍顾问) VALUES ('K1', '李四')"));
    rt::Window* w = rt::openWindow(QStringLiteral("w_fangke_dengji_view_add"));
    ASSERT_TRUE(w);
    auto* dw = form(w);
    ASSERT_EQ(dw->RowCount(), 1);
    EXPECT_EQ(control<QLabel>(w, QStringLiteral("st_3"))->text(), "访客登记录入");
    EXPECT_TRUE(dw->GetItemDateTime(1, QStringLiteral("访问时间")).isValid());
    EXPECT_EQ(dw->GetColumnName(), "客户编号");

    // Both missing: only the number is asked for.
    dialogs().expectBox(QStringLiteral("提示"), keyMissing);
    press(w, QStringLiteral("cb_3"));
    dw->SetItem(1, QStringLiteral("客户编号"), QStringLiteral("K1"));
    dialogs().expectBox(QStringLiteral("提示"), consultantMissing);
    press(w, QStringLiteral("cb_3"));
    dw->SetItem(1, QStringLiteral("会籍顾问"), QStringLiteral("王五"));
    dialogs().expectBox(QStringLiteral("提示"), duplicate);
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(visitors(), "K1/李四");

    dw->SetItem(1, QStringLiteral("客户编号"), QStringLiteral("K2"));
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(visitors(), "K1/李四,K2/王五");
    // Ready for the next visitor, without a visit time.
    ASSERT_EQ(dw->RowCount(), 1);
    EXPECT_TRUE(dw->GetItemString(1, QStringLiteral("客户编号")).isEmpty());
    EXPECT_TRUE(dw->IsNull(1, QStringLiteral("访问时间")));

    // The close question's Yes checks as the save button does; a refused
    // save keeps the window open with what was typed.
    dw->SetItem(1, QStringLiteral("客户编号"), QStringLiteral("K2"));
    dialogs()
        .expectBox(QStringLiteral("保存数据"), QStringLiteral("你是否要保存你所填写的数据？"), 1)
        .expectBox(QStringLiteral("提示"), consultantMissing);
    EXPECT_FALSE(closeButton(w));
    dw->SetItem(1, QStringLiteral("会籍顾问"), QStringLiteral("赵六"));
    dialogs()
        .expectBox(QStringLiteral("保存数据"), QStringLiteral("你是否要保存你所填写的数据？"), 1)
        .expectBox(QStringLiteral("提示"), duplicate);
    EXPECT_FALSE(closeButton(w));
    EXPECT_EQ(dw->GetItemString(1, QStringLiteral("客户编号")), "K2");
    EXPECT_EQ(dw->GetItemString(1, QStringLiteral("会籍顾问")), "赵六");
    dw->SetItem(1, QStringLiteral("客户编号"), QStringLiteral("K3"));
    dialogs().expectBox(QStringLiteral("保存数据"), QStringLiteral("你是否要保存你所填写的数据？"), 1);
    EXPECT_TRUE(closeButton(w));
    EXPECT_EQ(visitors(), "K1/李四,K2/王五,K3/赵六");
    EXPECT_EQ(testing_support::openTransaction(), QString());
}

TEST_F(Visitors, AnEditKeepsItsOwnNumberAndTheListShowsItOnceTheFormCloses)
{
    exec(QStringLiteral("INSERT INTO visitor (客户编号, 会籍顾问, 访问时间) VALUES "
                        "('K1', '李四', '2026-01-01 10:00:00'), ('K2', '王五', '2026-01-02 10:00:00')"));
    exec(QStringLiteral("INSERT INTO member_card (会员卡号, 卡状态) VALUES ('C1', '启用'), ('C2', '挂失'), ('C3', NULL)"));
    rt::Window* list = rt::openWindow(QStringLiteral("w_fangke_dengji_view"));
    ASSERT_TRUE(list);
    auto* grid = form(list);
    ASSERT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->GetItemString(2, QStringLiteral("客户编号")), "K1");
    testing_support::doubleClickRow(*grid, 2);
    rt::Window* w = nullptr;
    for (rt::Window* o : rt::openWindows())
        if (o->className() == QLatin1String("w_fangke_dengji_view_add")) w = o;
    ASSERT_TRUE(w);
    auto* dw = form(w);
    EXPECT_EQ(control<QLabel>(w, QStringLiteral("st_3"))->text(), "访客登记修改");
    ASSERT_EQ(dw->GetItemString(1, QStringLiteral("客户编号")), "K1");

    // The card check only warns, of a card no desk would take: a card
    // without a state is in use.
    dialogs().expectBox(QStringLiteral("提醒"), QStringLiteral("该卡没有正常使用"));
    EXPECT_EQ(testing_support::typeInto(*dw, 1, QStringLiteral("会员号"), QStringLiteral("C2")), 1);
    dialogs().expectBox(QStringLiteral("提醒"), QStringLiteral("该卡没有正常使用"));
    EXPECT_EQ(testing_support::typeInto(*dw, 1, QStringLiteral("会员号"), QStringLiteral("C9")), 1);
    EXPECT_EQ(testing_support::typeInto(*dw, 1, QStringLiteral("会员号"), QStringLiteral("C3")), 1);
    EXPECT_EQ(testing_support::typeInto(*dw, 1, QStringLiteral("会员号"), QStringLiteral("C1")), 1);
    // An edit may empty the consultant and keeps its own number.
    dw->SetItemNull(1, QStringLiteral("会籍顾问"));
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_3"));
    // Another visitor's number is refused for an edit too.
    dw->SetItem(1, QStringLiteral("客户编号"), QStringLiteral("K2"));
    dialogs().expectBox(QStringLiteral("提示"), duplicate);
    press(w, QStringLiteral("cb_3"));
    dw->SetItem(1, QStringLiteral("客户编号"), QStringLiteral("K9"));
    dialogs().expectBox(QStringLiteral("保存数据"), QStringLiteral("你是否要保存你所填写的数据？"), 1);
    EXPECT_TRUE(closeButton(w));
    EXPECT_EQ(visitors(), "K2/王五,K9/-");
    ASSERT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->GetItemString(2, QStringLiteral("客户编号")), "K9");
}

// A visit time no reader takes shows as the database holds it, in the list
// and in the form, and the form corrects it: the row is found by what it
// stores.
TEST_F(Visitors, AnUnreadableVisitTimeShowsAsStoredAndIsCorrectedInTheForm)
{
    storedBefore(QStringLiteral("INSERT INTO visitor (客户编号, 会籍顾问, 访问时间) VALUES ('K1', '李四', '2026-13-01'), "
                                "('K2', '王五', '2026-03-01 25:00:00'), ('K3', '赵六', '2026-03-01 10:00:00.')"));
    rt::Window* list = rt::openWindow(QStringLiteral("w_fangke_dengji_view"));
    ASSERT_TRUE(list);
    auto* grid = form(list);
    ASSERT_EQ(grid->RowCount(), 3);
    QMap<QString, QString> shown;
    long k1 = 0;
    for (long r = 1; r <= 3; ++r) {
        const QString key = grid->GetItemString(r, QStringLiteral("客户编号"));
        shown[key] = testing_support::cell(*grid, r, QStringLiteral("访问时间"));
        if (key == QLatin1String("K1")) k1 = r;
    }
    EXPECT_EQ(shown,
              (QMap<QString, QString>{{"K1", "2026-13-01"}, {"K2", "2026-03-01 25:00:00"}, {"K3", "2026-03-01 10:00:00."}}));

    testing_support::clickRow(*grid, k1);
    press(list, QStringLiteral("cb_修改"));
    rt::Window* w = nullptr;
    for (rt::Window* o : rt::openWindows())
        if (o->className() == QLatin1String("w_fangke_dengji_view_add")) w = o;
    ASSERT_TRUE(w);
    auto* dw = form(w);
    ASSERT_EQ(dw->GetItemString(1, QStringLiteral("客户编号")), "K1");
    EXPECT_EQ(testing_support::cell(*dw, 1, QStringLiteral("访问时间")), "2026-13-01");
    EXPECT_EQ(testing_support::typeInto(*dw, 1, QStringLiteral("访问时间"), QStringLiteral("2026-03-06 10:00:00")), 1);
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(one(QStringLiteral("SELECT 访问时间 FROM visitor WHERE 客户编号 = 'K1'")), "2026-03-06 10:00:00");
    w->closeWindow();
}

} // namespace
