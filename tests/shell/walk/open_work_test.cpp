// Work the operator has open inside the real frame, every module registered:
// leaving the program asks each window about its unsaved work, an amount
// typed into a grid is taken as the desks take one, and a list its command
// brings forward shows what is stored now.
#include "walk_fixture.h"

#include "app/modules.h"
#include "club/amounts.h"
#include "club/discount.h"
#include "runtime/dw/datawindow.h"
#include "runtime/profile.h"
#include "support/grid.h"
#include "support/keys.h"
#include "ui/toolbar.h"

#include <QAction>
#include <functional>

using testing_support::press;
using testing_support::typeInto;

namespace {

class OpenWork : public shell_testing::FrameWalkTest {
protected:
    static rt::DataWindow* grid(rt::Window* w, const QString& name = QStringLiteral("dw_1"))
    {
        return testing_support::control<rt::DataWindow>(w, name);
    }
    static long rowOf(rt::DataWindow* dw, const QString& column, const QString& value)
    {
        for (long r = 1; r <= dw->RowCount(); ++r)
            if (dw->GetItemString(r, column) == value) return r;
        return 0;
    }
    // The frame's exit command, as the operator chooses it: whether the
    // frame closed.
    bool exitProgram()
    {
        choose(frame, QStringLiteral("关闭系统（Z）"));
        shell_testing::pump();
        return !frame || frame->isClosed();
    }
    void expectExitQuestion() { dialogs().expectBox(QStringLiteral("退出窗口"), QStringLiteral("您真的要退出吗?"), 1); }
};

} // namespace

// A visitor typed into the form is not lost with the program: the form's
// own question comes after the exit question; Cancel keeps everything open,
// Yes stores the visitor before the program ends.
TEST_F(OpenWork, LeavingTheProgramAsksTheVisitorFormToSaveItsVisitor)
{
    rt::Window* list = command(QStringLiteral("访客登记（X）"), QStringLiteral("w_fangke_dengji_view"));
    ASSERT_TRUE(list);
    press(list, QStringLiteral("cb_1"));
    shell_testing::pump();
    QPointer<rt::Window> form = rt::findWindow(QStringLiteral("w_fangke_dengji_view_add"));
    ASSERT_TRUE(form);
    ASSERT_EQ(typeInto(*grid(form), 1, QStringLiteral("客户编号"), QStringLiteral("K7")), 1);
    ASSERT_EQ(typeInto(*grid(form), 1, QStringLiteral("会籍顾问"), QStringLiteral("王五")), 1);

    expectExitQuestion();
    dialogs().expectBox(QStringLiteral("保存数据"), rt::unsavedWorkQuestion(form, true), 3);
    EXPECT_FALSE(exitProgram());
    EXPECT_EQ(programEnds, 0);
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->isClosed());
    EXPECT_EQ(grid(form)->GetItemString(1, QStringLiteral("客户编号")), "K7");
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM visitor")), "0");

    expectExitQuestion();
    dialogs().expectBox(QStringLiteral("保存数据"), rt::unsavedWorkQuestion(form, true), 1);
    EXPECT_TRUE(exitProgram());
    EXPECT_EQ(programEnds, 1);
    EXPECT_EQ(one(QStringLiteral("SELECT 客户编号 || '/' || 会籍顾问 FROM visitor")), "K7/王五");
}

// The operators' list with a changed row asks before it goes: Cancel keeps
// the program running with the change still in the list.
TEST_F(OpenWork, LeavingTheProgramAsksTheOperatorsListAboutItsChangedRow)
{
    QPointer<rt::Window> users = command(QStringLiteral("用户设置（U）"), QStringLiteral("w_rybm"));
    ASSERT_TRUE(users);
    rt::DataWindow* dw = grid(users);
    const long sys = rowOf(dw, QStringLiteral("u_id"), QStringLiteral("sys"));
    ASSERT_GT(sys, 0);
    ASSERT_EQ(typeInto(*dw, sys, QStringLiteral("u_name"), QStringLiteral("值班经理")), 1);

    const QString changed = rt::unsavedWorkQuestion(users, true);
    expectExitQuestion();
    dialogs().expectBox(QStringLiteral("保存数据"), changed, 3);
    EXPECT_FALSE(exitProgram());
    EXPECT_EQ(programEnds, 0);
    ASSERT_TRUE(users);
    EXPECT_FALSE(users->isClosed());
    EXPECT_EQ(dw->GetItemString(sys, QStringLiteral("u_name")), "值班经理");

    expectExitQuestion();
    dialogs().expectBox(QStringLiteral("保存数据"), changed, 2);
    EXPECT_TRUE(exitProgram());
    EXPECT_EQ(programEnds, 1);
}

// The operators' list closed by itself with a changed row (its menu's 退出,
// its close button, Ctrl+X) asks whether to leave the change unsaved: No
// keeps the list and the change, Yes closes and stores nothing.
TEST_F(OpenWork, TheOperatorsListsOwnCloseAsksWhetherToLeaveItsChangeUnsaved)
{
    QPointer<rt::Window> users = command(QStringLiteral("用户设置（U）"), QStringLiteral("w_rybm"));
    ASSERT_TRUE(users);
    rt::DataWindow* dw = grid(users);
    const long sys = rowOf(dw, QStringLiteral("u_id"), QStringLiteral("sys"));
    ASSERT_GT(sys, 0);
    const QString stored = one(QStringLiteral("SELECT u_name FROM operator WHERE u_id = 'sys'"));
    ASSERT_EQ(typeInto(*dw, sys, QStringLiteral("u_name"), QStringLiteral("值班经理")), 1);
    const std::pair<const char*, std::function<void()>> closes[] = {
        {"退出", [&] { users->findChild<QAction*>(QStringLiteral("m_退出"))->trigger(); }},
        {"cb_4", [&] { press(users, QStringLiteral("cb_4")); }},
        {"Ctrl+X",
         [&] {
             ASSERT_TRUE(testing_support::activate(users));
             testing_support::keyOnFocus(Qt::Key_X, Qt::ControlModifier);
         }},
    };
    const QString leave = QStringLiteral("数据已更改，是否退出？");
    for (const auto& [how, close] : closes) {
        SCOPED_TRACE(how);
        dialogs().expectBox(QStringLiteral("提示!"), leave, 2);
        close();
        shell_testing::pump();
        dialogs().verify();
        ASSERT_TRUE(users && !users->isClosed());
        EXPECT_EQ(dialogs().shown().back().defaultButton, 2);
        EXPECT_EQ(dw->GetItemString(sys, QStringLiteral("u_name")), "值班经理");
    }
    dialogs().expectBox(QStringLiteral("提示!"), leave, 1);
    press(users, QStringLiteral("cb_4"));
    shell_testing::pump();
    EXPECT_TRUE(!users || users->isClosed());
    EXPECT_EQ(one(QStringLiteral("SELECT u_name FROM operator WHERE u_id = 'sys'")), stored);
}

// Amounts typed into the money columns of the goods list are refused as
// the desks refuse them: never rounded to the fen, never beyond the range.
// The discount the list keeps as an amount is refused as a discount.
TEST_F(OpenWork, AGridAmountIsRefusedAsTheDesksRefuseIt)
{
    exec(QStringLiteral("INSERT INTO goods (id, 商品编号, 商品名称, 预售价, 折扣) VALUES ('g1', 'A1', '毛巾', 1250, 9000)"));
    rt::Window* w = command(QStringLiteral("商品资料（Ａ）"), QStringLiteral("w_goods_basic"));
    ASSERT_TRUE(w);
    rt::DataWindow* dw = grid(w);
    ASSERT_EQ(dw->RowCount(), 1);
    struct Case {
        const char* column;
        const char* typed;
        const char* stored; // what the operator types back
    };
    const Case refused[] = {
        {"预售价", "512.005", "12.50"},
        {"预售价", "1000000000000000", "12.50"},
        {"预售价", "-1000000000000000.00", "12.50"},
        {"折扣", "99.999", "90"},
    };
    for (const Case& c : refused) {
        const QString column = QString::fromUtf8(c.column), typed = QString::fromLatin1(c.typed);
        SCOPED_TRACE(typed.toStdString());
        if (column == QStringLiteral("折扣"))
            dialogs().expectBox(club::kRangeTitle,
                                club::typedSettingRefusal(QStringLiteral("折扣(%)"), typed, club::kPercent));
        else
            dialogs().expectBox(club::kRangeTitle, club::typedAmountRefusal(typed));
        EXPECT_EQ(typeInto(*dw, 1, column, typed), -1);
        dialogs().verify();
        EXPECT_EQ(typeInto(*dw, 1, column, QString::fromLatin1(c.stored)), 1);
    }
    EXPECT_EQ(dw->GetItemDecimal(1, QStringLiteral("预售价")).fen(), 1250);
    EXPECT_EQ(dw->GetItemDecimal(1, QStringLiteral("折扣")).fen(), 9000);
    EXPECT_EQ(dw->ModifiedCount(), 0);
    EXPECT_EQ(one(QStringLiteral("SELECT 预售价 || '/' || 折扣 FROM goods")), "1250/9000");

    // An amount to the fen is taken as typed.
    EXPECT_EQ(typeInto(*dw, 1, QStringLiteral("预售价"), QStringLiteral("512.01")), 1);
    EXPECT_EQ(dw->GetItemDecimal(1, QStringLiteral("预售价")).fen(), 51201);
}

// The card list brought forward by its toolbar button after a top-up shows
// the card's new balance, still on the card it stood on.
TEST_F(OpenWork, TheCardListItsButtonBringsForwardShowsTheStoredBalance)
{
    for (const char* no : {"00000001", "00000002", "00000003"})
        exec(QStringLiteral("INSERT INTO member_card (会员卡号, 会员姓名, 卡类型, 卡状态, 卡余额) "
                            "VALUES (?, '张三', '储值卡', '启用', 5000)"),
             {QString::fromLatin1(no)});
    rt::Window* list = command(QStringLiteral("会员卡发卡（Ｐ）"), QStringLiteral("w_member_make_card_view"));
    ASSERT_TRUE(list);
    rt::DataWindow* cards = grid(list);
    const long row = rowOf(cards, QStringLiteral("会员卡号"), QStringLiteral("00000002"));
    ASSERT_GT(row, 1);
    testing_support::clickRow(*cards, row);
    ASSERT_EQ(cards->GetRow(), row);

    rt::Window* topUp = command(QStringLiteral("会员卡存钱（Ｑ）"), QStringLiteral("w_member_card_paymoney"));
    ASSERT_TRUE(topUp);
    testing_support::type(topUp, QStringLiteral("sle_1"), QStringLiteral("00000002"));
    testing_support::pressEnter(topUp, QStringLiteral("sle_1"));
    testing_support::type(topUp, QStringLiteral("sle_2"), QStringLiteral("100"));
    dialogs().expectReceiptQuestion(QStringLiteral("存款成功"), false);
    press(topUp, QStringLiteral("cb_3"));
    ASSERT_EQ(one(QStringLiteral("SELECT 卡余额 FROM member_card WHERE 会员卡号 = '00000002'")), "15000");
    EXPECT_EQ(testing_support::cell(*cards, row, QStringLiteral("卡余额")), "50.00");

    ui::uo_toolbar_button* issue = nullptr;
    for (ui::uo_toolbar_button* b : frame->toolbar()->buttons())
        if (b->text() == QStringLiteral("发新卡（Ｐ）")) issue = b;
    ASSERT_NE(issue, nullptr);
    testing_support::operatorAction(QStringLiteral("the button 发新卡"), [issue] { issue->click(); });
    shell_testing::pump();
    EXPECT_EQ(rt::findWindow(QStringLiteral("w_member_make_card_view")), list);
    EXPECT_EQ(cards->GetRow(), row);
    EXPECT_EQ(cards->GetItemString(row, QStringLiteral("会员卡号")), "00000002");
    EXPECT_EQ(testing_support::cell(*cards, row, QStringLiteral("卡余额")), "150.00");
}
