// The visitor reports over a small fixture: the period's visitors, and one
// consultant's, found by typing the start of the name.
#include "reports_fixture.h"
#include "support/keys.h"
#include "runtime/core/transaction.h"

#include "grid/kit/str_printtool.h"
#include "grid/uo_date_sec.h"
#include "ui/uo_comctl_datetime.h"
#include "printing/printing.h"
#include "printing/w_printtool.h"
#include "runtime/object.h"
#include "runtime/dw/datawindow.h"
#include "runtime/core/globals.h"
#include "runtime/window.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QCoreApplication>
#include <QLineEdit>

using testing_support::control;
using testing_support::press;

namespace {

class VisitorReports : public reports_testing::ReportsTest {
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        rt::serverClock() = [] { return QDateTime(QDate(2024, 2, 29), QTime(18, 0)); };
        exec(QStringLiteral("INSERT INTO visitor (客户编号, 访问时间, 会籍顾问) VALUES "
                            "('K1', '2024-02-29 09:00:00', '王五'), ('K2', '2024-02-29 17:59:59', '李四'), "
                            "('K3', '2024-02-28 23:59:59', '王五'), ('K4', '2024-02-29 18:00:01', '王五')"));
        exec(QStringLiteral("INSERT INTO operator (u_id, u_name) VALUES ('9', '王五'), ('8', '王小二'), ('7', '李四')"));
    }
    void TearDown() override
    {
        rt::serverClock() = nullptr;
        ReportsTest::TearDown();
    }
    rt::Window* open(const char* cls)
    {
        rt::Window* w = rt::openWindow(QString::fromLatin1(cls));
        QApplication::processEvents();
        return w;
    }
    static QStringList keys(rt::Window* w)
    {
        auto* dw = control<rt::DataWindow>(w, QStringLiteral("dw_1"));
        QStringList out;
        for (long r = 1; r <= dw->RowCount(); ++r) out << dw->GetItemString(r, QStringLiteral("客户编号"));
        return out;
    }
};

TEST_F(VisitorReports, ThePeriodReportListsTheVisitsOfThePeriod)
{
    rt::Window* w = open("w_fangke_dengji_view_search");
    ASSERT_TRUE(w);
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("无打印数据"));
    press(w, QStringLiteral("uo_cb_3"));
    press(w, QStringLiteral("uo_cb_1")); // today whole: K4 was written by a desk whose clock runs ahead
    EXPECT_EQ(keys(w), QStringList({"K1", "K2", "K4"}));

    // The print lays the rows out in the report layout tool.
    printing::registerPrinting(rt::classes());
    rt::app().report_second_line = QStringLiteral("健身俱乐部");
    press(w, QStringLiteral("uo_cb_3"));
    auto* tool = qobject_cast<printing::w_printtool*>(rt::findWindow(QStringLiteral("w_printtool")));
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->is_title, "访客情况查询");
    EXPECT_EQ(tool->is_subtitle, "2024-02-29 00:00:00 至 2024-02-29 23:59:59");
    EXPECT_EQ(tool->is_footer, "todaypage");
    EXPECT_EQ(tool->dw_2->RowCount(), 3);
    tool->closeWindow();
    rt::app().report_second_line = QString();

    control<QComboBox>(w, QStringLiteral("ddlb_section"))->setCurrentText(QStringLiteral("一周"));
    press(w, QStringLiteral("uo_cb_1"));
    EXPECT_EQ(keys(w), QStringList({"K3", "K1", "K2", "K4"}));
    exec(QStringLiteral("DELETE FROM visitor"));
    dialogs().expectBox(QStringLiteral("提示信息"), QStringLiteral("无此范围统计数据！"));
    press(w, QStringLiteral("uo_cb_1"));
    EXPECT_EQ(keys(w), QStringList());
    w->closeWindow();
}

// 自定义 reads the times typed, key by key, as they are: visits at 08:30
// and 20:30 of a day. A start after the end and a time that is no time of
// day are refused before anything is read; the last day the picker takes
// is a day like any other.
TEST_F(VisitorReports, ACustomPeriodReadsTheTimesTyped)
{
    exec(QStringLiteral("DELETE FROM visitor"));
    exec(QStringLiteral("INSERT INTO visitor (客户编号, 访问时间) VALUES ('V1', '2024-03-05 08:30:00'), "
                        "('V2', '2024-03-05 20:30:00'), ('V3', '2024-03-06')"));
    rt::Window* w = open("w_fangke_dengji_view_search");
    ASSERT_TRUE(w);
    ASSERT_TRUE(testing_support::activate(w));
    control<QComboBox>(w, QStringLiteral("ddlb_section"))->setCurrentText(QStringLiteral("自定义"));
    const struct {
        const char* from;
        const char* to;
        const char* lastDay;
        const char* rows;
        const char* refusal; // the box instead of rows
    } cases[] = {
        {"080000", "120000", "2024-03-05", "V1", nullptr},
        {"130000", "235959", "2024-03-05", "V2", nullptr},
        {"083000", "083000", "2024-03-05", "V1", nullptr},
        {"000000", "235959", "2024-03-06", "V1,V2,V3", nullptr},
        {"210000", "000000", "2024-03-06", "V3", nullptr}, // a day alone counts on its day
        {"000000", "235959", "9999-12-31", "V1,V2,V3", nullptr},
        {"130000", "120000", "2024-03-05", "V1,V2,V3", "开始时间大于结束时间!"},
        {"000000", "250000", "2024-03-05", "V1,V2,V3", "时间“25:00:00”不正确"},
        {"006000", "235959", "2024-03-05", "V1,V2,V3", "时间“00:60:00”不正确"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + c.to + " " + c.lastDay);
        control<ui::uo_comctl_datetime>(w, QStringLiteral("uo_start"))->of_set_date(QDate(2024, 3, 5));
        control<ui::uo_comctl_datetime>(w, QStringLiteral("uo_end"))
            ->of_set_date(QDate::fromString(QString::fromLatin1(c.lastDay), Qt::ISODate));
        for (const char* edit : {"em_1", "em_2"}) {
            control(w, QString::fromLatin1(edit))->setFocus();
            testing_support::keyOnFocus(Qt::Key_Home);
            testing_support::textOnFocus(QString::fromLatin1(edit == std::string("em_1") ? c.from : c.to));
        }
        if (c.refusal) dialogs().expectBox(QStringLiteral("提示"), QString::fromUtf8(c.refusal));
        press(w, QStringLiteral("uo_cb_1"));
        EXPECT_EQ(keys(w).join(QLatin1Char(',')), QString::fromLatin1(c.rows));
    }
    w->closeWindow();
}

TEST_F(VisitorReports, TheConsultantReportNeedsANameAndTakesTheOneTyped)
{
    rt::Window* w = open("w_fangke_dengji_guwen_search");
    ASSERT_TRUE(w);
    auto* sle = control<QLineEdit>(w, QStringLiteral("sle_1"));
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("请选择会员卡类型"));
    press(w, QStringLiteral("uo_cb_1"));
    EXPECT_EQ(keys(w), QStringList());

    // Typing the start of a name finds it; Enter takes it. A typed text
    // that looks like an expression is only text.
    testing_support::type(w, QStringLiteral("sle_1"), QStringLiteral("王"));
    testing_support::pressEnter(w, QStringLiteral("sle_1"));
    EXPECT_EQ(sle->text(), "王五");
    press(w, QStringLiteral("uo_cb_1"));
    EXPECT_EQ(keys(w), QStringList({"K1", "K4"}));

    testing_support::type(w, QStringLiteral("sle_1"), QStringLiteral("x')=1 or ('"));
    dialogs().expectBox(QStringLiteral("提示信息"), QStringLiteral("无此范围统计数据！"));
    press(w, QStringLiteral("uo_cb_1"));
    EXPECT_EQ(keys(w), QStringList());
    // No name begins so: Enter takes the list's first name in its place.
    testing_support::pressEnter(w, QStringLiteral("sle_1"));
    EXPECT_EQ(sle->text(), "李四");
    press(w, QStringLiteral("uo_cb_1"));
    EXPECT_EQ(keys(w), QStringList({"K2"}));
    w->closeWindow();
}

// Esc with the consultants' list open closes the list, choosing nothing;
// with the list closed it closes the window.
TEST_F(VisitorReports, EscClosesAnOpenListBeforeItsWindow)
{
    const QPointer<rt::Window> w = open("w_fangke_dengji_guwen_search");
    ASSERT_TRUE(w);
    auto* sle = control<QLineEdit>(w, QStringLiteral("sle_1"));
    auto* list = control<rt::DataWindow>(w, QStringLiteral("dw_2"));
    const auto esc = [] {
        QWidget* at = QApplication::focusWidget();
        ASSERT_TRUE(at);
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(at, &e);
        QApplication::processEvents();
    };
    testing_support::type(w, QStringLiteral("sle_1"), QStringLiteral("王"));
    ASSERT_TRUE(list->isVisible());
    esc();
    EXPECT_FALSE(w->isClosed());
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(sle->text(), "王");
    EXPECT_EQ(QApplication::focusWidget(), sle);
    esc();
    EXPECT_TRUE(!w || w->isClosed());
}

TEST_F(VisitorReports, TheBodyTestReportTakesTheCardAsTypedWithItsBlanks)
{
    exec(QStringLiteral("INSERT INTO body_test (id, 会员号, 测试时间) VALUES ('t1', 'C1', '2024-02-01 08:00:00'), "
                        "('t2', 'C2', '2024-02-29 08:00:00'), ('t3', 'C10', '2023-12-31 23:59:59')"));
    rt::Window* w = open("w_member_check_body_search");
    ASSERT_TRUE(w);
    control<QComboBox>(w, QStringLiteral("ddlb_section"))->setCurrentText(QStringLiteral("本年"));
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("请选择会员卡号"));
    press(w, QStringLiteral("uo_cb_1"));

    testing_support::type(w, QStringLiteral("sle_1"), QStringLiteral("C1"));
    testing_support::pressEnter(w, QStringLiteral("sle_1"));
    EXPECT_EQ(control<QLineEdit>(w, QStringLiteral("sle_1"))->text(), "C1");
    press(w, QStringLiteral("uo_cb_1"));
    auto* dw = control<rt::DataWindow>(w, QStringLiteral("dw_1"));
    ASSERT_EQ(dw->RowCount(), 1);
    EXPECT_EQ(dw->GetItemString(1, QStringLiteral("会员号")), "C1");

    // C10 was tested last year; a card with a blank is another card.
    testing_support::type(w, QStringLiteral("sle_1"), QStringLiteral("C10"));
    dialogs().expectBox(QStringLiteral("提示信息"), QStringLiteral("无此范围统计数据！"));
    press(w, QStringLiteral("uo_cb_1"));
    testing_support::type(w, QStringLiteral("sle_1"), QStringLiteral("C2 "));
    dialogs().expectBox(QStringLiteral("提示信息"), QStringLiteral("无此范围统计数据！"));
    press(w, QStringLiteral("uo_cb_1"));
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("无打印数据"));
    press(w, QStringLiteral("uo_cb_3"));
    w->closeWindow();
}

TEST_F(VisitorReports, TheCardListFollowsTheTypingAndTheArrowKeys)
{
    exec(QStringLiteral("INSERT INTO body_test (id, 会员号, 测试时间) VALUES ('t1', 'C1', '2024-02-01 08:00:00'), "
                        "('t2', 'C2', '2024-02-29 08:00:00'), ('t3', 'C10', '2023-12-31 23:59:59')"));
    rt::Window* w = open("w_member_check_body_search");
    ASSERT_TRUE(w);
    auto* sle = control<QLineEdit>(w, QStringLiteral("sle_1"));
    auto* list = control<rt::DataWindow>(w, QStringLiteral("dw_2"));
    ASSERT_EQ(list->RowCount(), 3); // C1, C10, C2
    const auto key = [sle](int k) {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        QCoreApplication::sendEvent(sle, &e);
    };
    const auto highlighted = [list] {
        QStringList rows;
        for (long r = list->GetSelectedRow(0); r > 0; r = list->GetSelectedRow(r)) rows << QString::number(r);
        return rows.join(QLatin1Char(','));
    };

    testing_support::type(w, QStringLiteral("sle_1"), QStringLiteral("C"));
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(highlighted(), "1");
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(highlighted(), "3");
    EXPECT_EQ(list->GetRow(), 3);
    key(Qt::Key_Down); // past the last row: nothing moves
    key(Qt::Key_Up);
    EXPECT_EQ(highlighted(), "2");
    testing_support::pressEnter(w, QStringLiteral("sle_1"));
    EXPECT_EQ(sle->text(), "C10");
    EXPECT_FALSE(list->isVisible());

    // A text no card begins with goes to row 1 without highlighting it, and
    // Enter takes that current row all the same; an empty text begins every
    // card.
    testing_support::type(w, QStringLiteral("sle_1"), QStringLiteral("C3"));
    EXPECT_EQ(highlighted(), "");
    EXPECT_EQ(list->GetRow(), 1);
    testing_support::pressEnter(w, QStringLiteral("sle_1"));
    EXPECT_EQ(sle->text(), "C1");
    testing_support::type(w, QStringLiteral("sle_1"), QString());
    EXPECT_EQ(highlighted(), "1");
    w->closeWindow();
}

} // namespace
