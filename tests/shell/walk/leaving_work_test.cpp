// Typed work inside the real frame when the operator leaves it: a record
// form, a code table and an edited grid each ask, naming themselves, on
// their own close, on 关闭系统 and on 更换用户, before any of them closes.
// And a change of operator takes every window the new one could not have
// opened, also one opened from inside another.
#include "walk_fixture.h"

#include "runtime/dw/datawindow.h"
#include "support/grid.h"
#include "support/keys.h"
#include "support/scripted_dialogs.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QWindow>
#include <functional>

using testing_support::press;
using testing_support::textOf;
using testing_support::type;
using testing_support::typeInto;

namespace {

const QString kSaveTitle = QStringLiteral("保存数据");
// The texts stated once more here, so that a change to them shows: asked
// with the other windows (leaving), the question names its window first;
// asked by the window's own close, it is the question alone.
QString saveQuestion(const rt::Window* w, bool withOthers = true)
{
    const QString own = QStringLiteral("你是否要保存你所填写的数据？");
    const QString text = withOthers ? QStringLiteral("“%1”中有尚未保存的数据。\n").arg(w->windowTitle()) + own : own;
    EXPECT_EQ(text, rt::unsavedWorkQuestion(w, withOthers));
    return text;
}
enum Answer { Yes = 1, No = 2, Cancel = 3 };

class LeavingWork : public shell_testing::FrameWalkTest {
protected:
    void SetUp() override
    {
        FrameWalkTest::SetUp();
        exec(QStringLiteral(
            "INSERT INTO goods (id, 商品编号, 商品名称, 预售价, 折扣) VALUES ('g1', 'A1', '毛巾', 1250, 9000)"));
        // clerk may change the operator and nothing else.
        addOperator(QStringLiteral("clerk"));
        addRights(
            QStringLiteral("clerk"),
            {{QStringLiteral("［系统管理］"), QStringLiteral("1")}, {QStringLiteral("更换用户（W）"), QStringLiteral("1")}});
    }

    static rt::DataWindow* grid(rt::Window* w)
    {
        return testing_support::control<rt::DataWindow>(w, QStringLiteral("dw_1"));
    }

    // The windows with work typed into them, in the order they opened.
    struct Work {
        QPointer<rt::Window> form, codes, goods;
        QList<QPointer<rt::Window>> all() const { return {form, codes, goods}; }
    };
    Work typeWork()
    {
        Work w;
        rt::Window* visitors = command(QStringLiteral("访客登记（X）"), QStringLiteral("w_fangke_dengji_view"));
        EXPECT_TRUE(visitors);
        if (!visitors) return w;
        press(visitors, QStringLiteral("cb_1"));
        shell_testing::pump();
        w.form = rt::findWindow(QStringLiteral("w_fangke_dengji_view_add"));
        EXPECT_TRUE(w.form);
        if (!w.form) return w;
        EXPECT_EQ(typeInto(*grid(w.form), 1, QStringLiteral("客户编号"), QStringLiteral("K7")), 1);
        EXPECT_EQ(typeInto(*grid(w.form), 1, QStringLiteral("会籍顾问"), QStringLiteral("王五")), 1);

        w.codes = command(QStringLiteral("卡等级设置（W）"), QStringLiteral("w_card_level_weihu"));
        EXPECT_TRUE(w.codes);
        if (!w.codes) return w;
        press(w.codes, QStringLiteral("cb_1"));
        const long level = grid(w.codes)->RowCount();
        EXPECT_EQ(typeInto(*grid(w.codes), level, QStringLiteral("卡编号"), QStringLiteral("L9")), 1);
        EXPECT_EQ(typeInto(*grid(w.codes), level, QStringLiteral("卡名称"), QStringLiteral("金卡")), 1);

        w.goods = command(QStringLiteral("商品资料（Ａ）"), QStringLiteral("w_goods_basic"));
        EXPECT_TRUE(w.goods);
        if (!w.goods) return w;
        EXPECT_EQ(typeInto(*grid(w.goods), 1, QStringLiteral("商品名称"), QStringLiteral("浴巾")), 1);
        return w;
    }

    // The question each window asks (withOthers: as one of the windows
    // leaving), answered; a Yes that saves shows the window's own success
    // box after it.
    void expectQuestion(rt::Window* w, Answer answer, bool withOthers = true)
    {
        ASSERT_TRUE(w);
        dialogs().expectBox(kSaveTitle, saveQuestion(w, withOthers), answer);
        if (answer == Yes && w->className() != QLatin1String("w_fangke_dengji_view_add"))
            dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    }

    static QString visitors() { return one(QStringLiteral("SELECT group_concat(客户编号) FROM visitor")); }
    static QString levels()
    {
        return one(QStringLiteral("SELECT group_concat(卡名称) FROM card_level WHERE 卡编号 = 'L9'"));
    }
    static QString goodsName() { return one(QStringLiteral("SELECT 商品名称 FROM goods WHERE id = 'g1'")); }

    void expectAllOpenWithTheirWork(const Work& w)
    {
        for (const QPointer<rt::Window>& win : w.all()) {
            ASSERT_TRUE(win);
            EXPECT_FALSE(win->isClosed()) << win->className().toStdString();
        }
        EXPECT_EQ(grid(w.form)->GetItemString(1, QStringLiteral("客户编号")), "K7");
        EXPECT_EQ(grid(w.codes)->GetItemString(grid(w.codes)->RowCount(), QStringLiteral("卡名称")), "金卡");
        EXPECT_EQ(grid(w.goods)->GetItemString(1, QStringLiteral("商品名称")), "浴巾");
        EXPECT_EQ(visitors(), "");
        EXPECT_EQ(levels(), "");
        EXPECT_EQ(goodsName(), "毛巾");
    }
};

// The two ways of leaving every window at once: the program's end and a
// change to an operator who may open none of them.
struct Leaving {
    const char* how;
    bool endsTheProgram;
    // Boxes before the windows' questions, and after a Cancel kept one.
    std::function<void(testing_support::ScriptedDialogs&)> before;
    std::function<void(testing_support::ScriptedDialogs&, rt::Window* kept)> refused;
};

const Leaving kLeavings[] = {
    {"更换用户", false, [](testing_support::ScriptedDialogs&) {},
     [](testing_support::ScriptedDialogs& d, rt::Window* kept) {
         d.expectBox(QStringLiteral("提示"),
                     QStringLiteral("“%1”窗口没有关闭，用户“clerk”无权使用它，不能更换用户！").arg(kept->windowTitle()));
     }},
    {"关闭系统", true,
     [](testing_support::ScriptedDialogs& d) {
         d.expectBox(QStringLiteral("退出窗口"), QStringLiteral("您真的要退出吗?"), 1);
     },
     [](testing_support::ScriptedDialogs&, rt::Window*) {}},
};

} // namespace

// Cancel in the second window keeps every window, the first one that was
// answered No too, with its work; then Yes saves and No drops, and the
// program ends or the operator changes.
TEST_F(LeavingWork, EveryWindowAsksBeforeAnyClosesAndCancelKeepsThemAll)
{
    for (const Leaving& l : kLeavings) {
        SCOPED_TRACE(l.how);
        exec(QStringLiteral("DELETE FROM visitor"));
        exec(QStringLiteral("UPDATE goods SET 商品名称 = '毛巾'"));
        Work w = typeWork();
        ASSERT_TRUE(w.form && w.codes && w.goods);
        EXPECT_EQ(w.codes->windowTitle(), "卡等级设置");
        EXPECT_EQ(w.goods->windowTitle(), "商品资料");
        const auto leave = [&] {
            if (l.endsTheProgram) {
                choose(frame, QStringLiteral("关闭系统（Z）"));
                shell_testing::pump();
            } else {
                changeOperatorTo(QStringLiteral("clerk"));
            }
        };

        l.before(dialogs());
        expectQuestion(w.form, No);
        expectQuestion(w.codes, Cancel);
        l.refused(dialogs(), w.codes);
        leave();
        dialogs().verify();
        EXPECT_EQ(programEnds, 0);
        EXPECT_EQ(rt::app().current_operator_name, "sys");
        ASSERT_TRUE(frame);
        EXPECT_FALSE(frame->isClosed());
        expectAllOpenWithTheirWork(w);
        cancelLogin();

        l.before(dialogs());
        expectQuestion(w.form, Yes);
        expectQuestion(w.codes, No);
        expectQuestion(w.goods, Yes);
        leave();
        dialogs().verify();
        for (const QPointer<rt::Window>& win : w.all()) EXPECT_TRUE(!win || win->isClosed());
        EXPECT_EQ(visitors(), "K7");
        EXPECT_EQ(levels(), "");
        EXPECT_EQ(goodsName(), "浴巾");
        if (l.endsTheProgram) {
            EXPECT_EQ(programEnds, 1);
            continue;
        }
        EXPECT_EQ(rt::app().current_operator_name, "clerk");
        EXPECT_EQ(programEnds, 0);
        changeOperatorTo(QStringLiteral("sys"), QStringLiteral("sys"));
        ASSERT_EQ(rt::app().current_operator_name, "sys");
    }
}

// A Yes whose save fails keeps that window and stops the leaving: the
// program goes on, and the windows asked before it stay open.
TEST_F(LeavingWork, AFailedSaveStopsTheProgramsEnd)
{
    Work w = typeWork();
    ASSERT_TRUE(w.form && w.codes && w.goods);
    ASSERT_EQ(typeInto(*grid(w.codes), grid(w.codes)->RowCount(), QStringLiteral("卡名称"), QString()), 1);
    kLeavings[1].before(dialogs());
    expectQuestion(w.form, No);
    dialogs().expectBox(kSaveTitle, saveQuestion(w.codes), Yes);
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("卡名称不能为空，请填写<Is_卡名称>再保存!....."));
    choose(frame, QStringLiteral("关闭系统（Z）"));
    shell_testing::pump();
    dialogs().verify();
    EXPECT_EQ(programEnds, 0);
    for (const QPointer<rt::Window>& win : w.all()) {
        ASSERT_TRUE(win);
        EXPECT_FALSE(win->isClosed()) << win->className().toStdString();
    }
    EXPECT_EQ(grid(w.form)->GetItemString(1, QStringLiteral("客户编号")), "K7");
}

// The form's close button asks the same question, without the line naming
// it: Cancel keeps it with its work, Yes saves and closes. The code table
// and the goods list close at once and drop theirs.
TEST_F(LeavingWork, OnlyTheFormsOwnCloseAsksTheSameQuestion)
{
    Work w = typeWork();
    ASSERT_TRUE(w.form && w.codes && w.goods);
    expectQuestion(w.form, Cancel, false);
    press(w.form, QStringLiteral("cb_2"));
    shell_testing::pump();
    dialogs().verify();
    ASSERT_TRUE(w.form);
    EXPECT_FALSE(w.form->isClosed());
    expectQuestion(w.form, Yes, false);
    press(w.form, QStringLiteral("cb_2"));
    press(w.codes, QStringLiteral("cb_6"));
    press(w.goods, QStringLiteral("cb_退出"));
    shell_testing::pump();
    dialogs().verify();
    for (const QPointer<rt::Window>& win : w.all()) EXPECT_TRUE(!win || win->isClosed());
    EXPECT_EQ(visitors(), "K7");
    EXPECT_EQ(levels(), "");
    EXPECT_EQ(goodsName(), "毛巾");
}

// sys opens the card form from the card list, and the card types from the
// form; the new operator keeps them only when he may open the card list.
TEST_F(LeavingWork, AChangeOfOperatorTakesTheWindowsOpenedFromInsideAnother)
{
    addOperator(QStringLiteral("cashier"));
    addRights(QStringLiteral("cashier"),
              {{QStringLiteral("［系统管理］"), QStringLiteral("1")},
               {QStringLiteral("更换用户（W）"), QStringLiteral("1")},
               {QStringLiteral("［健身消费］"), QStringLiteral("1")},
               {QStringLiteral("会员进场（Z）"), QStringLiteral("1")}});
    addOperator(QStringLiteral("desk"));
    addRights(QStringLiteral("desk"),
              {{QStringLiteral("［系统管理］"), QStringLiteral("1")},
               {QStringLiteral("更换用户（W）"), QStringLiteral("1")},
               {QStringLiteral("［会员管理］"), QStringLiteral("1")},
               {QStringLiteral("会员卡发卡（Ｐ）"), QStringLiteral("1")}});
    const struct {
        const char* uid;
        bool keeps;
    } cases[] = {{"desk", true}, {"cashier", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uid);
        // Guarded from the start: a change of operator may delete it.
        QPointer<rt::Window> list = command(QStringLiteral("会员卡发卡（Ｐ）"), QStringLiteral("w_member_make_card_view"));
        ASSERT_TRUE(list);
        press(list, QStringLiteral("cb_1"));
        shell_testing::pump();
        QPointer<rt::Window> form = rt::findWindow(QStringLiteral("w_member_make_card_start"));
        ASSERT_TRUE(form);
        press(form, QStringLiteral("cb_卡类型"));
        shell_testing::pump();
        QPointer<rt::Window> types = rt::findWindow(QStringLiteral("w_card_type_weihu"));
        ASSERT_TRUE(types);
        EXPECT_EQ(types->openedFrom().mid(0, 2),
                  (QStringList{QStringLiteral("w_member_make_card_start"), QStringLiteral("w_member_make_card_view")}));
        ASSERT_EQ(typeInto(*grid(form), 1, QStringLiteral("会员卡号"), QStringLiteral("10000004")), 1);

        if (!c.keeps) expectQuestion(form, No);
        changeOperatorTo(QString::fromUtf8(c.uid));
        dialogs().verify();
        EXPECT_EQ(rt::app().current_operator_name, QString::fromUtf8(c.uid));
        for (const QPointer<rt::Window>& w : {list, form, types})
            EXPECT_EQ(w && !w->isClosed(), c.keeps) << (w ? w->className().toStdString() : "gone");
        EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM member_card")), "0");

        // Back to sys, with nothing left open but what sys opened before.
        if (form && !form->isClosed()) form->closeWindow();
        if (types) types->closeWindow();
        if (list) list->closeWindow();
        shell_testing::pump();
        dialogs().verify();
        changeOperatorTo(QStringLiteral("sys"), QStringLiteral("sys"));
    }
}

namespace {

// The forms whose close button reads 关闭(Esc), each opened from its list.
struct EscForm {
    const char *command, *list, *form;
    const char *column, *value;
    const char* stored;  // what a saved record leaves
    const char* refusal; // what Yes refuses in a record that is not complete; "" it saves
};
const EscForm kEscForms[] = {
    {"会员卡发卡（Ｐ）", "w_member_make_card_view", "w_member_make_card_start", "会员卡号", "10000009",
     "SELECT count(*) FROM member_card WHERE 会员卡号 = '10000009'", "会员姓名不能为空，请填写<会员姓名>再登记!....."},
    {"访客登记（X）", "w_fangke_dengji_view", "w_fangke_dengji_view_add", "客户编号", "K8",
     "SELECT count(*) FROM visitor WHERE 客户编号 = 'K8'", "会籍顾问不能为空，请填写<会籍顾问>再登记!....."},
    {"健身指数登记对比录入（Ｙ）", "w_member_check_body", "w_member_check_body_add", "会员号", "10000001",
     "SELECT count(*) FROM body_test WHERE 会员号 = '10000001'", ""},
    {"训练计划制定（X）", "w_member_gym_plan", "w_member_gym_plan_add", "会员卡号", "10000001",
     "SELECT count(*) FROM training_plan WHERE 会员卡号 = '10000001'", ""},
};

} // namespace

// A form's button 关闭(Esc): the record typed (still in its cell) is asked
// about, and Cancel keeps it, No drops it, Yes saves it or says what it
// lacks and keeps the form. (Esc itself closes unasked, below.)
TEST_F(LeavingWork, AFormsCloseButtonAsksAboutTheRecordTyped)
{
    exec(QStringLiteral("INSERT INTO member_card (会员卡号, 会员姓名, 卡状态) VALUES ('10000001', '张三', '启用')"));
    for (const EscForm& c : kEscForms) {
        SCOPED_TRACE(c.form);
        QPointer<rt::Window> list = command(QString::fromUtf8(c.command), QString::fromUtf8(c.list));
        ASSERT_TRUE(list);
        const auto typeRecord = [&] {
            press(list, QStringLiteral("cb_1"));
            shell_testing::pump();
            QPointer<rt::Window> form = rt::findWindow(QString::fromUtf8(c.form));
            EXPECT_TRUE(form && testing_support::activate(form));
            if (!form) return form;
            testing_support::clickItem(*grid(form), 1, QString::fromUtf8(c.column));
            testing_support::typeKeys(*grid(form), QString::fromUtf8(c.value));
            return form;
        };
        const auto esc = [&](rt::Window* form, Answer answer, const char* refusal = "") {
            dialogs().expectBox(kSaveTitle, saveQuestion(form, false), answer);
            if (*refusal) dialogs().expectBox(QStringLiteral("提示"), QString::fromUtf8(refusal));
            press(form, QStringLiteral("cb_2"));
            shell_testing::pump();
            dialogs().verify();
        };
        const QString stored = QString::fromUtf8(c.stored);

        QPointer<rt::Window> form = typeRecord();
        ASSERT_TRUE(form);
        esc(form, Cancel);
        ASSERT_TRUE(form && !form->isClosed());
        ASSERT_EQ(grid(form)->AcceptText(), 1);
        EXPECT_EQ(grid(form)->GetItemString(1, QString::fromUtf8(c.column)), QString::fromUtf8(c.value));
        esc(form, No);
        EXPECT_TRUE(!form || form->isClosed());
        EXPECT_EQ(one(stored), "0");

        form = typeRecord();
        ASSERT_TRUE(form);
        esc(form, Yes, c.refusal);
        EXPECT_EQ(form && !form->isClosed(), *c.refusal != 0);
        EXPECT_EQ(one(stored), *c.refusal ? "0" : "1");
        if (form && !form->isClosed()) form->closeWindow();
        if (list) list->closeWindow();
        shell_testing::pump();
        dialogs().verify();
    }
}

// The points rules and the reminders keep no grid: a value changed there
// asks on 关闭系统 as a grid does, and each answer does what it says.
TEST_F(LeavingWork, ClosingTheProgramAsksAboutAChangedSettingsWindow)
{
    const struct {
        const char *command, *window;
        const char* stored;
    } windows[] = {
        {"积分设置（C）", "w_card_jifen_setup", "SELECT amount FROM points_setting WHERE part = 'pair_1'"},
        {"提醒设置（B）", "w_b_tx_setup", "SELECT threshold FROM reminder_setting WHERE entry = 1"},
    };
    for (const auto& s : windows) {
        SCOPED_TRACE(s.window);
        const QString before = one(QString::fromUtf8(s.stored));
        for (const Answer answer : {Cancel, No, Yes}) {
            if (!frame || frame->isClosed()) {
                frame = openFrameAs(QStringLiteral("sys"));
                ASSERT_TRUE(frame);
                shell_testing::pump();
            }
            QPointer<rt::Window> w = rt::findWindow(QString::fromUtf8(s.window));
            if (!w) w = command(QString::fromUtf8(s.command), QString::fromUtf8(s.window));
            ASSERT_TRUE(w);
            type(w, QStringLiteral("em_1"), QStringLiteral("88"));
            const int ends = programEnds;
            kLeavings[1].before(dialogs());
            dialogs().expectBox(kSaveTitle, saveQuestion(w), answer);
            if (answer == Yes) dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("设置成功！"));
            choose(frame, QStringLiteral("关闭系统（Z）"));
            shell_testing::pump();
            dialogs().verify();
            EXPECT_EQ(programEnds - ends, answer == Cancel ? 0 : 1);
            EXPECT_EQ(w && !w->isClosed(), answer == Cancel);
            if (answer == Cancel) {
                EXPECT_EQ(textOf(w, QStringLiteral("em_1")), "88");
            }
            const QString after = one(QString::fromUtf8(s.stored));
            if (answer == Yes)
                EXPECT_NE(after, before);
            else
                EXPECT_EQ(after, before);
        }
    }
}

// The windows whose own close drops what was typed: closed at once, no
// question, nothing stored. (Leaving the program still asks, above.) The
// discount table takes its rate as text, stored as typed.
TEST_F(LeavingWork, TheSettingsWindowsCloseAtOnceWithoutAQuestion)
{
    const QString points = QStringLiteral("SELECT amount FROM points_setting WHERE part = 'pair_1'");
    const struct {
        const char* window;
        std::function<rt::Window*()> open;
        std::function<void(rt::Window*)> typeSomething;
        const char* close;
        QString stored;
    } windows[] = {
        {"积分设置", [this] { return command(QStringLiteral("积分设置（C）"), QStringLiteral("w_card_jifen_setup")); },
         [](rt::Window* w) { type(w, QStringLiteral("em_1"), QStringLiteral("88")); }, "cb_2", points},
        {"积分完整设置",
         [this]() -> rt::Window* {
             rt::Window* shortOne = command(QStringLiteral("积分设置（C）"), QStringLiteral("w_card_jifen_setup"));
             if (!shortOne) return nullptr;
             press(shortOne, QStringLiteral("cb_more"));
             return rt::findWindow(QStringLiteral("w_b_jf_setup"));
         },
         [](rt::Window* w) { type(w, QStringLiteral("em_1"), QStringLiteral("88")); }, "cb_close", points},
        {"提醒设置", [this] { return command(QStringLiteral("提醒设置（B）"), QStringLiteral("w_b_tx_setup")); },
         [](rt::Window* w) { type(w, QStringLiteral("em_1"), QStringLiteral("88")); }, "cb_2",
         QStringLiteral("SELECT threshold FROM reminder_setting WHERE entry = 1")},
        {"商品折扣设置",
         [this] { return command(QStringLiteral("商品折扣设置（V）"), QStringLiteral("w_goods_sales_zhekou")); },
         [](rt::Window* w) {
             press(w, QStringLiteral("cb_1"));
             const long row = grid(w)->RowCount();
             ASSERT_EQ(typeInto(*grid(w), row, QStringLiteral("商品折扣编号"), QStringLiteral("Z9")), 1);
             ASSERT_EQ(typeInto(*grid(w), row, QStringLiteral("商品折扣率"), QStringLiteral("80")), 1);
         },
         "cb_6", QStringLiteral("SELECT count(*) FROM goods_discount")},
    };
    for (const auto& c : windows) {
        SCOPED_TRACE(c.window);
        const QString before = one(c.stored);
        QPointer<rt::Window> w = c.open();
        ASSERT_TRUE(w);
        c.typeSomething(w);
        ASSERT_TRUE(w->hasUnsavedWork());
        press(w, QString::fromLatin1(c.close));
        shell_testing::pump();
        dialogs().verify();
        EXPECT_TRUE(!w || w->isClosed());
        EXPECT_EQ(one(c.stored), before);
    }
    for (rt::Window* w : rt::openWindows())
        if (w->className() == QLatin1String("w_card_jifen_setup")) w->closeWindow();

    // 新增用户, by Esc and by its close button.
    QPointer<rt::Window> users = command(QStringLiteral("用户设置（U）"), QStringLiteral("w_rybm"));
    ASSERT_TRUE(users);
    for (const bool esc : {true, false}) {
        SCOPED_TRACE(esc ? "Esc" : "cb_2");
        bool reached = false;
        testing_support::onResponse([&](rt::Window* dialog) {
            reached = true;
            const QPointer<rt::Window> open = dialog;
            ASSERT_EQ(typeInto(*grid(dialog), 1, QStringLiteral("u_id"), QStringLiteral("newbie")), 1);
            type(dialog, QStringLiteral("sle_pw"), QStringLiteral("pw"));
            ASSERT_TRUE(dialog->hasUnsavedWork());
            if (esc) {
                // Modal over the frame: the key goes where it keeps its focus.
                QWidget* at = testing_support::control(dialog, QStringLiteral("sle_pw"));
                at->setFocus();
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(at, &escape);
            } else {
                press(dialog, QStringLiteral("cb_2"));
            }
            EXPECT_TRUE(!open || open->isClosed());
            if (open && !open->isClosed()) open->closeWindow();
        });
        press(users, QStringLiteral("cb_1"));
        shell_testing::pump();
        testing_support::clearResponses();
        dialogs().verify();
        EXPECT_TRUE(reached);
        EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM operator WHERE u_id = 'newbie'")), "0");
    }

    // The rate is stored as typed.
    QPointer<rt::Window> rates = command(QStringLiteral("商品折扣设置（V）"), QStringLiteral("w_goods_sales_zhekou"));
    ASSERT_TRUE(rates);
    press(rates, QStringLiteral("cb_1"));
    const long row = grid(rates)->RowCount();
    ASSERT_EQ(typeInto(*grid(rates), row, QStringLiteral("商品折扣编号"), QStringLiteral("Z9")), 1);
    ASSERT_EQ(typeInto(*grid(rates), row, QStringLiteral("商品折扣率"), QStringLiteral("80")), 1);
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(rates, QStringLiteral("cb_4"));
    dialogs().verify();
    EXPECT_EQ(one(QStringLiteral("SELECT 商品折扣率 FROM goods_discount WHERE 商品折扣编号 = 'Z9'")), "80");
}

// The tables, lists and forms whose own close drops what was typed: closed
// at once by their close button (a form by Esc), no question, nothing
// stored. (Leaving the program still asks, above.)
TEST_F(LeavingWork, TheTablesListsAndFormsCloseAtOnceFromTheirOwnClose)
{
    exec(QStringLiteral("INSERT INTO member_card (会员卡号, 会员姓名, 卡状态) VALUES ('10000001', '张三', '启用')"));
    const auto typeRow = [](const char* column, const char* value, bool append) {
        return [=](rt::Window* w) {
            if (append) press(w, QStringLiteral("cb_1"));
            const long row = grid(w)->RowCount();
            ASSERT_EQ(typeInto(*grid(w), row, QString::fromUtf8(column), QString::fromUtf8(value)), 1);
        };
    };
    const struct {
        const char *command, *window, *close;
        std::function<void(rt::Window*)> typeSomething;
        QString stored;
    } windows[] = {
        {"卡等级设置（W）", "w_card_level_weihu", "cb_6", typeRow("卡编号", "L9", true),
         QStringLiteral("SELECT count(*) FROM card_level")},
        {"商品类别设置（A）", "w_goods_basic_type", "cb_6", typeRow("编号", "Z9", true),
         QStringLiteral("SELECT count(*) FROM goods_type")},
        {"商品资料（Ａ）", "w_goods_basic", "cb_退出", typeRow("商品名称", "浴巾", false),
         QStringLiteral("SELECT 商品名称 FROM goods WHERE id = 'g1'")},
    };
    for (const auto& c : windows) {
        SCOPED_TRACE(c.window);
        const QString before = one(c.stored);
        QPointer<rt::Window> w = command(QString::fromUtf8(c.command), QString::fromLatin1(c.window));
        ASSERT_TRUE(w);
        c.typeSomething(w);
        ASSERT_TRUE(w->hasUnsavedWork());
        press(w, QString::fromUtf8(c.close));
        shell_testing::pump();
        dialogs().verify();
        EXPECT_TRUE(!w || w->isClosed());
        EXPECT_EQ(one(c.stored), before);
    }

    // The forms, each opened from its list: Esc wherever the focus is.
    for (const EscForm& c : kEscForms) {
        SCOPED_TRACE(c.form);
        QPointer<rt::Window> list = command(QString::fromUtf8(c.command), QString::fromUtf8(c.list));
        ASSERT_TRUE(list);
        press(list, QStringLiteral("cb_1"));
        shell_testing::pump();
        QPointer<rt::Window> form = rt::findWindow(QString::fromUtf8(c.form));
        ASSERT_TRUE(form && testing_support::activate(form));
        testing_support::clickItem(*grid(form), 1, QString::fromUtf8(c.column));
        testing_support::typeKeys(*grid(form), QString::fromUtf8(c.value));
        testing_support::keyOnFocus(Qt::Key_Escape);
        shell_testing::pump();
        dialogs().verify();
        EXPECT_TRUE(!form || form->isClosed());
        EXPECT_EQ(one(QString::fromUtf8(c.stored)), "0");
        if (list) list->closeWindow();
        shell_testing::pump();
    }
}

// The title bar's × while the window refuses what was typed at its save:
// the window and its typed row outlive it, and the refusal shows once, in
// the words of what is wrong.
TEST_F(LeavingWork, NoWindowIsClosedUnderItsOwnQuestionOrRefusal)
{
    QPointer<rt::Window> w = command(QStringLiteral("商品类别设置（A）"), QStringLiteral("w_goods_basic_type"));
    ASSERT_TRUE(w && w->isWindow());
    press(w, QStringLiteral("cb_1"));
    rt::DataWindow& dw = *grid(w);
    const long row = dw.RowCount();
    ASSERT_EQ(typeInto(dw, row, QStringLiteral("编号"), QStringLiteral("Z9")), 1);
    // The close the window manager sends for the ×.
    const auto closeBox = [w] {
        ASSERT_TRUE(w && w->windowHandle());
        QCloseEvent close;
        QCoreApplication::sendEvent(w->windowHandle(), &close);
        QCoreApplication::processEvents();
        ASSERT_TRUE(w && !w->isClosed());
        EXPECT_TRUE(w->isVisible() && w->windowHandle()->handle());
    };
    const QString refusal = QStringLiteral("分类名称不能为空，请填写<Is_分类名称>再保存!.....");
    const auto survived = [&] {
        dialogs().verify();
        ASSERT_TRUE(w && !w->isClosed() && w->isVisible());
        EXPECT_EQ(dw.RowCount(), row);
        EXPECT_EQ(dw.GetItemString(row, QStringLiteral("编号")), "Z9");
        EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM goods_type WHERE 编号 = 'Z9'")), "0");
    };

    dialogs().expectBox(QStringLiteral("提示"), refusal).whileShown(closeBox);
    press(w, QStringLiteral("cb_4"));
    shell_testing::pump();
    survived();

    // Outside the refusal the × closes as the window's own close does,
    // dropping the row unasked.
    QCloseEvent close;
    QCoreApplication::sendEvent(w->windowHandle(), &close);
    shell_testing::pump();
    dialogs().verify();
    EXPECT_TRUE(!w || w->isClosed());
}
