// Values typed into the forms outside the desks, each window opened by its
// command inside the frame and typed into key by key:
// a number no club has is refused where it is typed, and whatever a form
// refuses stays selected, so what is typed next replaces it.
#include "walk_fixture.h"

#include "club/amounts.h"
#include "club/desk_refusals.h"
#include "runtime/dw/datawindow.h"
#include "support/grid.h"
#include "support/keys.h"

#include <QApplication>
#include <QLineEdit>
#include <functional>
#include <vector>

namespace {

using testing_support::control;
using testing_support::press;

struct Refused {
    const char* column;
    const char* typed;
    QString box;
};

class RefusedValues : public shell_testing::FrameWalkTest {
protected:
    static rt::DataWindow* grid(rt::Window* w) { return control<rt::DataWindow>(w, QStringLiteral("dw_1")); }
    static QLineEdit* focusedEdit() { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }
    // Keys into the focus at a person's pace, each taken in before what
    // comes next.
    static void keys(const QString& text)
    {
        testing_support::textByHand(text);
        shell_testing::pump();
    }

    // The form's cell clicked, typed into without selecting what it shows,
    // then Tab: the grid's answer to the text.
    static void typeInCell(rt::DataWindow* dw, const QString& column, const QString& text)
    {
        // Reached as Enter reaches it, the form scrolled to it.
        ASSERT_EQ(dw->SetColumn(column), 1);
        QWidget* cell = dw->editWidget();
        ASSERT_TRUE(cell);
        cell->setFocus(Qt::OtherFocusReason);
        QLineEdit* e = focusedEdit();
        ASSERT_TRUE(e) << column.toStdString() << " has no edit with the focus";
        e->end(false);
        keys(text);
        testing_support::keyOnFocus(Qt::Key_Tab);
    }
    // A refused text: selected in the cell that kept the keyboard, so the
    // next keys replace it.
    static void expectRefusedSelected(const QString& typed)
    {
        QLineEdit* e = focusedEdit();
        ASSERT_TRUE(e);
        EXPECT_EQ(e->text(), typed);
        EXPECT_EQ(e->selectedText(), typed);
    }

    // Each refused where it is typed and left selected, then replaced by the
    // next keys, which the form keeps as shown.
    template <size_t N>
    void refuseEach(rt::DataWindow* dw, const Refused (&refused)[N],
                    const std::function<QString(const QString& column)>& next,
                    const std::function<QString(const QString& column)>& shown)
    {
        for (const Refused& r : refused) {
            const QString column = QString::fromUtf8(r.column), typed = QString::fromUtf8(r.typed);
            SCOPED_TRACE(column.toStdString() + " " + r.typed);
            dw->SetItem(1, column, QVariant());
            dialogs().expectBox(club::kRangeTitle, r.box);
            typeInCell(dw, column, typed);
            dialogs().verify();
            expectRefusedSelected(typed);
            EXPECT_TRUE(dw->IsNull(1, column));
            keys(next(column));
            testing_support::keyOnFocus(Qt::Key_Tab);
            EXPECT_EQ(dw->GetItemString(1, column), shown(column));
        }
    }

    rt::Window* formFromList(const char* command, const char* list, const char* button, const char* form)
    {
        rt::Window* l = this->command(QString::fromUtf8(command), QString::fromLatin1(list));
        if (!l) return nullptr;
        press(l, QString::fromUtf8(button));
        shell_testing::pump();
        rt::Window* f = rt::findWindow(QString::fromLatin1(form));
        if (f) testing_support::activate(f);
        return f;
    }
};

// 健身指数登记 refuses each measure and count no member has, naming the
// fault; what is then typed replaces the refused text and is saved.
TEST_F(RefusedValues, TheBodyTestFormRefusesNumbersNoMemberHas)
{
    exec(QStringLiteral("INSERT INTO member_card (会员卡号, 会员姓名, 卡状态) VALUES ('10000001', '张三', '启用')"));
    rt::Window* w = formFromList("健身指数登记对比录入（Ｙ）", "w_member_check_body", "cb_1", "w_member_check_body_add");
    ASSERT_TRUE(w);
    rt::DataWindow* dw = grid(w);
    using club::NumberFault;
    const auto measure = [](const char* label, const char* typed, NumberFault fault) {
        return club::typedNumberRefusal(QString::fromUtf8(label), QString::fromUtf8(typed), fault, 4, 1);
    };
    const auto count = [](const char* typed) {
        return club::typedQuantityRefusal(QString::fromUtf8(typed), club::AmountSign::NotNegative, QStringLiteral("心率"));
    };
    const Refused refused[] = {
        {"身高", "1e300", measure("身高", "1e300", NumberFault::NotANumber)},
        {"身高", "1e-300", measure("身高", "1e-300", NumberFault::NotANumber)},
        {"身高", "-3", measure("身高", "-3", NumberFault::Negative)},
        {"身高", "99999999999", measure("身高", "99999999999", NumberFault::TooManyDigits)},
        {"身高", "85.555", measure("身高", "85.555", NumberFault::TooManyDecimals)},
        {"体重", "1e300", measure("体重", "1e300", NumberFault::NotANumber)},
        {"体重", "-3", measure("体重", "-3", NumberFault::Negative)},
        {"体重", "99999999999", measure("体重", "99999999999", NumberFault::TooManyDigits)},
        {"心率", "-3", count("-3")},
        {"心率", "99999999999", count("99999999999")},
        {"心率", "2147483648", count("2147483648")},
    };
    ASSERT_EQ(testing_support::typeInto(*dw, 1, QStringLiteral("会员号"), QStringLiteral("10000001")), 1);
    // A measure then typed is taken to its decimal, a heart rate whole.
    const auto next = [](const QString& column) {
        return column == QStringLiteral("心率") ? QStringLiteral("72") : QStringLiteral("70.5");
    };
    refuseEach(dw, refused, next, next);
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(one(QStringLiteral("SELECT 身高 || '/' || 体重 || '/' || 心率 FROM body_test WHERE 会员号 = '10000001'")),
              "70.5/70.5/72");
}

// 会员卡发卡 refuses a count of uses and a face value no card has; the
// card keeps what is typed after them.
TEST_F(RefusedValues, TheCardFormRefusesCountsAndFaceValuesNoCardHas)
{
    rt::Window* w = formFromList("会员卡发卡（Ｐ）", "w_member_make_card_view", "cb_1", "w_member_make_card_start");
    ASSERT_TRUE(w);
    rt::DataWindow* dw = grid(w);
    const auto uses = [](const char* typed) {
        return club::typedQuantityRefusal(QString::fromUtf8(typed), club::AmountSign::NotNegative,
                                          QStringLiteral("有效次数"));
    };
    const Refused refused[] = {
        {"卡有效次数", "-3", uses("-3")},
        {"卡有效次数", "99999999999", uses("99999999999")},
        {"卡有效次数", "2147483648", uses("2147483648")},
        {"卡面值", "-3.00",
         club::typedNumberRefusal(QStringLiteral("卡面值"), QStringLiteral("-3.00"), club::NumberFault::Negative, 15, 2)},
    };
    refuseEach(
        dw, refused, [](const QString&) { return QStringLiteral("12"); },
        [](const QString& column) {
            return column == QStringLiteral("卡面值") ? QStringLiteral("12.00") : QStringLiteral("12");
        });
}

// Full-width digits, point and sign from a Chinese input method are read
// one way in every typed cell, money, decimal or whole: each cell takes
// the number, and what is saved is that number.
TEST_F(RefusedValues, FullWidthDigitsAreTakenAsTheirNumbersInEveryTypedCell)
{
    exec(QStringLiteral("INSERT INTO member_card (会员卡号, 会员姓名, 卡状态) VALUES ('10000001', '张三', '启用')"));
    struct Form {
        const char* command;
        const char* list;
        const char* button;
        const char* form;
        const char* save;  // the save button, or none
        const char* saved; // what the save stores, and its query
        const char* query;
    };
    struct Typed {
        const char* column;
        const char* typed;
        const char* shown;
    };
    struct Case {
        Form form;
        std::function<void(rt::DataWindow*)> before; // what the form needs to save
        std::vector<Typed> typed;
    };
    const Case cases[] = {
        {{"健身指数登记对比录入（Ｙ）", "w_member_check_body", "cb_1", "w_member_check_body_add", "cb_3", "170.5/65/72",
          "SELECT 身高 || '/' || 体重 || '/' || 心率 FROM body_test WHERE 会员号 = '10000001'"},
         [](rt::DataWindow* dw) {
             ASSERT_EQ(testing_support::typeInto(*dw, 1, QStringLiteral("会员号"), QStringLiteral("10000001")), 1);
         },
         {{"身高", "１７０．５", "170.5"}, {"体重", "６５", "65"}, {"心率", "７２", "72"}}},
        {{"会员卡发卡（Ｐ）", "w_member_make_card_view", "cb_1", "w_member_make_card_start", nullptr, nullptr, nullptr},
         [](rt::DataWindow*) {},
         {{"卡有效次数", "１２", "12"}, {"卡面值", "１２．５", "12.50"}}},
        {{"商品资料（Ａ）", "w_goods_basic", "cb_插入", "w_goods_basic_add", "cb_1", "350/9000",
          "SELECT 预售价 || '/' || 折扣 FROM goods WHERE 商品编号 = 'A1'"},
         [](rt::DataWindow* dw) {
             ASSERT_EQ(testing_support::typeInto(*dw, 1, QStringLiteral("商品编号"), QStringLiteral("A1")), 1);
             ASSERT_EQ(testing_support::typeInto(*dw, 1, QStringLiteral("商品名称"), QStringLiteral("毛巾")), 1);
         },
         {{"预售价", "＋３．５", "3.50"}, {"折扣", "９０", "90.00"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form.form);
        rt::Window* w = formFromList(c.form.command, c.form.list, c.form.button, c.form.form);
        ASSERT_TRUE(w);
        rt::DataWindow* dw = grid(w);
        c.before(dw);
        for (const Typed& t : c.typed) {
            SCOPED_TRACE(t.column);
            dw->SetItem(1, QString::fromUtf8(t.column), QVariant()); // typed into an empty cell, not after 0.00
            typeInCell(dw, QString::fromUtf8(t.column), QString::fromUtf8(t.typed));
            EXPECT_EQ(dw->GetItemString(1, QString::fromUtf8(t.column)), QString::fromUtf8(t.shown));
        }
        if (!c.form.save) continue;
        dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
        press(w, QString::fromUtf8(c.form.save));
        dialogs().verify();
        EXPECT_EQ(one(QString::fromUtf8(c.form.query)), c.form.saved);
    }
}

// 商品资料's new goods: a price that is no amount is refused and selected,
// so 3.50 typed next is the price saved, not "瓶3.50".
TEST_F(RefusedValues, TheGoodsFormsRefusedPriceIsReplacedByTheNextKeys)
{
    rt::Window* w = formFromList("商品资料（Ａ）", "w_goods_basic", "cb_插入", "w_goods_basic_add");
    ASSERT_TRUE(w);
    rt::DataWindow* dw = grid(w);
    ASSERT_EQ(testing_support::typeInto(*dw, 1, QStringLiteral("商品编号"), QStringLiteral("A1")), 1);
    ASSERT_EQ(testing_support::typeInto(*dw, 1, QStringLiteral("商品名称"), QStringLiteral("毛巾")), 1);
    ASSERT_EQ(testing_support::typeInto(*dw, 1, QStringLiteral("预售价"), QString()), 1);
    dialogs().expectBox(club::kRangeTitle, club::typedAmountRefusal(QStringLiteral("瓶")));
    typeInCell(dw, QStringLiteral("预售价"), QStringLiteral("瓶"));
    dialogs().verify();
    expectRefusedSelected(QStringLiteral("瓶"));
    keys(QStringLiteral("3.50"));
    testing_support::keyOnFocus(Qt::Key_Tab);
    EXPECT_EQ(dw->GetItemDecimal(1, QStringLiteral("预售价")).fen(), 350);
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_1"));
    EXPECT_EQ(one(QStringLiteral("SELECT 预售价 FROM goods WHERE 商品编号 = 'A1'")), "350");
}

// 商品资料's catalogue refuses a negative price at its save: the price is
// selected, so the 5 typed next is the price the next save keeps.
TEST_F(RefusedValues, ThePriceTheCatalogueRefusesAtItsSaveIsReplacedByTheNextKeys)
{
    exec(QStringLiteral("INSERT INTO goods (id, 商品编号, 商品名称, 预售价, 折扣) VALUES ('g1', 'A1', '毛巾', 1250, 9000)"));
    rt::Window* w = command(QStringLiteral("商品资料（Ａ）"), QStringLiteral("w_goods_basic"));
    ASSERT_TRUE(w && testing_support::activate(w));
    rt::DataWindow* dw = grid(w);
    ASSERT_EQ(testing_support::typeInto(*dw, 1, QStringLiteral("预售价"), QStringLiteral("-5")), 1);
    // A person's Tab, a while after the keys.
    testing_support::textByHand({}, Qt::Key_Tab);
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("预售价“-5.00”不能为负，请重新输入"));
    press(w, QStringLiteral("cb_保存"));
    dialogs().verify();
    expectRefusedSelected(QStringLiteral("-5.00"));
    keys(QStringLiteral("5"));
    testing_support::keyOnFocus(Qt::Key_Tab);
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_保存"));
    EXPECT_EQ(one(QStringLiteral("SELECT 预售价 FROM goods WHERE 商品编号 = 'A1'")), "500");
}

// 会员卡取钱: a withdrawal beyond the balance is refused and stays selected;
// the 100 typed next is what is withdrawn, not 2000100.
TEST_F(RefusedValues, AWithdrawalRefusedIsReplacedByTheNextKeys)
{
    exec(QStringLiteral("INSERT INTO member_card (会员卡号, 会员姓名, 卡类型, 卡状态, 卡余额) "
                        "VALUES ('10000001', '张三', '储值卡', '启用', 50000)"));
    rt::Window* w = command(QStringLiteral("会员卡取钱（Ｒ）"), QStringLiteral("w_member_card_money_out"));
    ASSERT_TRUE(w);
    ASSERT_TRUE(testing_support::activate(w));
    keys(QStringLiteral("10000001"));
    testing_support::keyOnFocus(Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), control(w, QStringLiteral("sle_2")));
    keys(QStringLiteral("2000"));
    dialogs().expectBox(QStringLiteral("提醒"), club::kShortBalance);
    testing_support::keyOnFocus(Qt::Key_Return);
    dialogs().verify();
    expectRefusedSelected(QStringLiteral("2000"));
    keys(QStringLiteral("100"));
    dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("取款成功"));
    testing_support::keyOnFocus(Qt::Key_Return);
    EXPECT_EQ(one(QStringLiteral("SELECT 卡余额 FROM member_card WHERE 会员卡号 = '10000001'")), "40000");
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(amount) FROM card_money WHERE 会员卡号 = '10000001'")), "10000");
}

// 访客登记录入: a visitor saved from 备注, by F5 or by 保存 clicked: the
// keyboard is in 客户编号 of the fresh form, where the next visitor's number
// is typed.
TEST_F(RefusedValues, AfterAVisitorIsSavedTheNextNumberIsTypedIntoTheFreshForm)
{
    rt::Window* w = formFromList("访客登记（X）", "w_fangke_dengji_view", "cb_1", "w_fangke_dengji_view_add");
    ASSERT_TRUE(w);
    rt::DataWindow* dw = grid(w);
    for (const bool byF5 : {true, false}) {
        SCOPED_TRACE(byF5 ? "F5" : "保存");
        const QString number = byF5 ? QStringLiteral("K1") : QStringLiteral("K2");
        ASSERT_EQ(testing_support::typeInto(*dw, 1, QStringLiteral("客户编号"), number), 1);
        ASSERT_EQ(testing_support::typeInto(*dw, 1, QStringLiteral("会籍顾问"), QStringLiteral("王五")), 1);
        ASSERT_EQ(dw->SetColumn(QStringLiteral("备注")), 1);
        dw->setFocus();
        keys(QStringLiteral("首次"));
        dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
        if (byF5) {
            testing_support::keyOnFocus(Qt::Key_F5);
        } else {
            control(w, QStringLiteral("cb_3"))->setFocus();
            press(w, QStringLiteral("cb_3"));
        }
        shell_testing::pump();
        dialogs().verify();
        EXPECT_EQ(dw->GetColumnName(), QStringLiteral("客户编号"));
        keys(QStringLiteral("K9"));
        EXPECT_EQ(dw->GetText(), "K9");
        dw->SetText(QString());
    }
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(客户编号 || '/' || 备注) FROM visitor")), "K1/首次,K2/首次");
}

} // namespace
