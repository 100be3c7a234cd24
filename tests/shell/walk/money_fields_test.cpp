// The desks' money fields on the smallest screen the club uses: any amount
// the desk can hold shows whole in 应收, 实收 and 找零 and in the check-out's
// amounts, measured by the field's font against the room its frame leaves.
#include "walk_fixture.h"

#include "runtime/dw/datawindow.h"
#include "support/grid.h"
#include "support/keys.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

using testing_support::control;
using testing_support::press;

// The largest amount the desk holds, and a change of the size that was cut.
const QStringList kAmounts{QStringLiteral("99,999,999.99"), QStringLiteral("99999999.99"), QStringLiteral("18,296.00")};

// The width an edit shows its text in: its contents inside the frame, less
// its text margins and the two pixels the edit keeps on each side.
int textRoom(const QLineEdit* e)
{
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.rect = e->rect();
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e).marginsRemoved(e->textMargins());
    return r.width() - 2 * 2;
}

// Each amount whole in each field of the window.
void expectWhole(rt::Window* w, const QStringList& fields)
{
    for (const QString& name : fields) {
        QWidget* field = control(w, name);
        ASSERT_TRUE(field);
        for (const QString& amount : kAmounts) {
            SCOPED_TRACE(name.toStdString() + " " + amount.toStdString());
            const int needs = field->fontMetrics().horizontalAdvance(amount);
            if (auto* e = qobject_cast<QLineEdit*>(field))
                EXPECT_LE(needs, textRoom(e));
            else
                EXPECT_LE(needs, field->contentsRect().width());
        }
    }
}

class MoneyFields : public shell_testing::FrameWalkTest {
protected:
    void SetUp() override
    {
        FrameWalkTest::SetUp();
        frame->setWindowState(Qt::WindowNoState);
        frame->resize(800, 600);
        shell_testing::pump();
    }
};

// 商品外卖: the change of 18,296.00 the desk works out, and every amount it
// could show, fit 应收, 实收 and 找零.
TEST_F(MoneyFields, TheCounterSaleShowsEveryAmountWhole)
{
    rt::Window* w = command(QStringLiteral("商品外卖（Ｙ）"), QStringLiteral("w_sales_pos"));
    ASSERT_TRUE(w);
    ASSERT_TRUE(testing_support::activate(w));
    // A walk-in's: change is for cash.
    press(w, QStringLiteral("rb_3"));
    auto* received = control<QLineEdit>(w, QStringLiteral("sle_3"));
    received->setFocus();
    testing_support::textByHand(QStringLiteral("18296"), Qt::Key_Return);
    auto* change = control<QLineEdit>(w, QStringLiteral("sle_4"));
    ASSERT_EQ(change->text(), QStringLiteral("18296.00"));
    EXPECT_LE(change->fontMetrics().horizontalAdvance(change->text()), textRoom(change));
    expectWhole(w, {QStringLiteral("sle_2"), QStringLiteral("sle_3"), QStringLiteral("sle_4")});
}

// 入场购物, opened from the entry desk, lays its amounts out as 商品外卖.
TEST_F(MoneyFields, TheEntryDesksSaleShowsEveryAmountWhole)
{
    rt::Window* entry = command(QStringLiteral("会员进场（Z）"), QStringLiteral("w_member_login_out"));
    ASSERT_TRUE(entry);
    press(entry, QStringLiteral("cb_6"));
    shell_testing::pump();
    rt::Window* w = rt::findWindow(QStringLiteral("w_member_jinchangDxiaofei"));
    ASSERT_TRUE(w);
    expectWhole(w, {QStringLiteral("sle_2"), QStringLiteral("sle_3"), QStringLiteral("sle_4")});
}

// 会员消费结帐, opened by 结帐 at 会员消费 over a billed line.
TEST_F(MoneyFields, TheCheckOutShowsEveryAmountWhole)
{
    exec(QStringLiteral("INSERT INTO goods (id, 商品编号, 商品名称, 商品数量, 预售价, 折扣) VALUES "
                        "('g1', 'G1', '毛巾', 10, 1550, 10000)"));
    exec(QStringLiteral("INSERT INTO card_type (type_name, card_kind, pay_kind) VALUES ('折扣次卡', '记次', '折扣卡')"));
    exec(QStringLiteral("INSERT INTO member_card (会员卡号, 会员姓名, 卡类型, 卡状态, 卡余额, 卡有效次数) "
                        "VALUES ('80000001', '张三', '折扣次卡', '启用', 0, 5)"));
    rt::Window* entry = command(QStringLiteral("会员进场（Z）"), QStringLiteral("w_member_login_out"));
    ASSERT_TRUE(entry);
    press(entry, QStringLiteral("cb_5"));
    shell_testing::pump();
    rt::Window* w = rt::findWindow(QStringLiteral("w_out"));
    ASSERT_TRUE(w && testing_support::activate(w));
    testing_support::type(w, QStringLiteral("sle_1"), QStringLiteral("80000001"));
    testing_support::keyOnFocus(Qt::Key_Return);
    shell_testing::pump();
    auto* lines = control<rt::DataWindow>(w, QStringLiteral("dw_1"));
    ASSERT_EQ(testing_support::typeInto(*lines, 1, QStringLiteral("bianhao"), QStringLiteral("G1")), 1);
    ASSERT_EQ(testing_support::typeInto(*lines, 1, QStringLiteral("shu"), QStringLiteral("1")), 1);
    bool opened = false;
    testing_support::onResponse([&opened](rt::Window* pay) {
        opened = true;
        expectWhole(pay,
                    {QStringLiteral("em_y_jine"), QStringLiteral("em_s_jine"), QStringLiteral("em_z_jine"),
                     QStringLiteral("st_yf")});
        press(pay, QStringLiteral("cb_1"));
    });
    press(w, QStringLiteral("cb_2"));
    shell_testing::pump();
    testing_support::clearResponses();
    EXPECT_TRUE(opened);
}

} // namespace
