// Card points exchanged for redeemable goods: the unit, and the windows as
// the desk drives them.
#include "frontdesk_fixture.h"

#include "club/redemption.h"
#include "grid/kit/picker_window.h"
#include "runtime/dw/datawindow.h"
#include "runtime/window.h"
#include "support/grid.h"

#include <tuple>

using club::Redeem;
using club::RedeemLine;
using testing_support::press;
using testing_support::pressEnter;
using testing_support::textOf;
using testing_support::type;
using testing_support::typeInto;

namespace {

class Redemption : public frontdesk_testing::FrontdeskTest {
protected:
    void SetUp() override
    {
        FrontdeskTest::SetUp();
        addCard(QStringLiteral("60000001"), QStringLiteral("储值卡"));
        addCard(QStringLiteral("60000002"), QStringLiteral("储值卡"), 0, {}, QStringLiteral("挂失"));
        exec(QStringLiteral("INSERT INTO redeemable_goods (id, bianhao, name, points_needed, stock) VALUES "
                            "('1', 'G1', '水杯', 1000, 5), ('2', 'G2', '毛巾', 3000, 1)"));
        setPoints(QStringLiteral("60000001"), 10000);
    }
    // Points in hundredths of a point, as stored.
    void setPoints(const QString& card, qint64 points)
    {
        exec(QStringLiteral("UPDATE member_card SET 卡积分 = ? WHERE 会员卡号 = ?"), {rt::Bind(points), card});
    }
    static qint64 points(const QString& card)
    {
        return one(QStringLiteral("SELECT 卡积分 FROM member_card WHERE 会员卡号 = ?"), {card}).toLongLong();
    }
    static qint64 stock(const QString& name)
    {
        return one(QStringLiteral("SELECT stock FROM redeemable_goods WHERE name = ?"), {name}).toLongLong();
    }
    static int lines() { return one(QStringLiteral("SELECT count(*) FROM points_redemption")).toInt(); }
    rt::DataWindow* grid(rt::Window* w, const char* name)
    {
        return testing_support::control<rt::DataWindow>(w, QString::fromLatin1(name));
    }
};

TEST_F(Redemption, PricesTestsAndBooksAsOneUnit)
{
    const QString cup = QStringLiteral("水杯"), towel = QStringLiteral("毛巾");
    const struct {
        const char* what;
        QString card;
        QList<club::RedeemLine> lines;
        club::Redeem outcome;
        qint64 points, cupStock, towelStock;
        int stored;
    } cases[] = {
        {"three cups", "60000001", {{cup, 3}}, club::Redeem::Redeemed, 7000, 2, 1, 1},
        {"exactly the points, stock below zero", "60000001", {{cup, 7}, {towel, 1}}, club::Redeem::Redeemed, 0, -2, 0, 2},
        {"ten points short", "60000001", {{cup, 8}, {towel, 1}}, club::Redeem::NotEnoughPoints, 10000, 5, 1, 0},
        {"no quantity", "60000001", {{cup, 0}}, club::Redeem::BadQuantity, 10000, 5, 1, 0},
        {"unknown goods", "60000001", {{cup, 1}, {QStringLiteral("雨伞"), 1}}, club::Redeem::UnknownGoods, 10000, 5, 1, 0},
        {"no such card", "69999999", {{cup, 1}}, club::Redeem::NoCard, 10000, 5, 1, 0},
        {"no lines", "60000001", {}, club::Redeem::NoLines, 10000, 5, 1, 0},
        {"points overflow", "60000001", {{cup, Q_INT64_C(1) << 62}}, club::Redeem::TooLarge, 10000, 5, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setPoints(QStringLiteral("60000001"), 10000);
        exec(QStringLiteral("UPDATE redeemable_goods SET stock = CASE name WHEN '水杯' THEN 5 ELSE 1 END"));
        exec(QStringLiteral("DELETE FROM points_redemption"));
        const club::RedeemResult r = club::redeemPoints(c.card, c.lines, QDate(2026, 3, 1));
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(points(QStringLiteral("60000001")), c.points);
        EXPECT_EQ(stock(cup), c.cupStock);
        EXPECT_EQ(stock(towel), c.towelStock);
        EXPECT_EQ(lines(), c.stored);
        if (r.outcome == club::Redeem::Redeemed) {
            EXPECT_EQ(r.balance.fen(), c.points);
        }
    }
    setPoints(QStringLiteral("60000001"), 10000);
    ASSERT_EQ(club::redeemPoints(QStringLiteral("60000001"), {{towel, 1}}, QDate(2026, 3, 1)).outcome,
              club::Redeem::Redeemed);
    EXPECT_EQ(one(QStringLiteral("SELECT bianhao || '/' || name || '/' || riqi || '/' || shu || '/' || jf "
                                 "FROM points_redemption WHERE name = '毛巾'")),
              "60000001/毛巾/2026-03-01/1/3000");
}

TEST_F(Redemption, FractionalPointsAreTakenToTheHundredth)
{
    exec(QStringLiteral("INSERT INTO redeemable_goods (id, bianhao, name, points_needed, stock) VALUES "
                        "('3', 'G3', '徽章', 250, 9)")); // 2.50 points each
    setPoints(QStringLiteral("60000001"), 1025);         // 10.25 points
    const QString badge = QStringLiteral("徽章");
    EXPECT_EQ(club::redeemPoints(QStringLiteral("60000001"), {{badge, 5}}).outcome, club::Redeem::NotEnoughPoints);
    const club::RedeemResult r = club::redeemPoints(QStringLiteral("60000001"), {{badge, 3}});
    ASSERT_EQ(r.outcome, club::Redeem::Redeemed);
    EXPECT_EQ(r.total, rt::Money::fromFen(750));
    EXPECT_EQ(r.balance.toString(), "2.75");
    EXPECT_EQ(points(QStringLiteral("60000001")), 275);
    EXPECT_EQ(one(QStringLiteral("SELECT jf FROM points_redemption")).toLongLong(), 750);

    // The desk shows them with two decimals.
    rt::Window* w = rt::openWindow(QStringLiteral("w_dj_oup"));
    ASSERT_TRUE(w);
    type(w, QStringLiteral("sle_1"), QStringLiteral("60000001"));
    pressEnter(w, QStringLiteral("sle_1"));
    EXPECT_EQ(textOf(w, QStringLiteral("em_1")), "2.75");
    rt::DataWindow* dw = grid(w, "dw_1");
    press(w, QStringLiteral("cb_6"));
    typeInto(*dw, 1, QStringLiteral("name"), badge);
    typeInto(*dw, 1, QStringLiteral("shu"), QStringLiteral("1"));
    EXPECT_EQ(dw->GetItemDecimal(1, QStringLiteral("jf")), rt::Money::fromFen(250));
    dialogs().expectBox(QStringLiteral("积分兑现"), QStringLiteral("兑换成功，现在卡内积分为： 0.25 分"));
    press(w, QStringLiteral("cb_7"));
    EXPECT_EQ(points(QStringLiteral("60000001")), 25);
}

TEST_F(Redemption, AFailureAfterThePointsChangeLeavesNothing)
{
    // The points change itself, then the second line after the points and
    // the first line.
    const std::tuple<const char*, const char*, const char*> steps[] = {{"UPDATE", "member_card", nullptr},
                                                                       {"INSERT", "points_redemption", "NEW.name = '毛巾'"},
                                                                       {"UPDATE", "redeemable_goods", "NEW.name = '毛巾'"}};
    for (const auto& [statement, table, when] : steps) {
        SCOPED_TRACE(table);
        refuse(statement, table, when);
        const club::RedeemResult r =
            club::redeemPoints(QStringLiteral("60000001"), {{QStringLiteral("水杯"), 2}, {QStringLiteral("毛巾"), 1}});
        EXPECT_EQ(r.outcome, club::Redeem::Failed);
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_EQ(points(QStringLiteral("60000001")), 10000);
        EXPECT_EQ(stock(QStringLiteral("水杯")), 5);
        EXPECT_EQ(stock(QStringLiteral("毛巾")), 1);
        EXPECT_EQ(lines(), 0);
        allowAll();
    }
}

TEST_F(Redemption, TheGoodsEntryChecksAsTypedAndRedeemsOnce)
{
    rt::Window* w = rt::openWindow(QStringLiteral("w_member_card_goods_duixian"));
    ASSERT_TRUE(w);
    EXPECT_EQ(textOf(w, QStringLiteral("st_3")), "积分兑现添加");
    rt::DataWindow* dw = grid(w, "dw_2");

    type(w, QStringLiteral("sle_1"), QStringLiteral("60000002"));
    dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("卡号未发行，请检查状态后再试"));
    pressEnter(w, QStringLiteral("sle_1"));
    type(w, QStringLiteral("sle_1"), QStringLiteral("60000001"));
    pressEnter(w, QStringLiteral("sle_1"));
    EXPECT_EQ(textOf(w, QStringLiteral("em_1")), "100.00");
    EXPECT_EQ(grid(w, "dw_1")->GetItemString(1, QStringLiteral("会员卡号")), "60000001");

    press(w, QStringLiteral("cb_1"));
    dialogs().expectBox(QStringLiteral("提示信息"), QStringLiteral("没有找到为雨伞的商品"));
    typeInto(*dw, 1, QStringLiteral("name"), QStringLiteral("雨伞"));
    typeInto(*dw, 1, QStringLiteral("name"), QStringLiteral("毛巾"));
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("数量必须大于零!"));
    typeInto(*dw, 1, QStringLiteral("shu"), QStringLiteral("0"));
    dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("该卡积分不够，请检查卡积分后再试"));
    typeInto(*dw, 1, QStringLiteral("shu"), QStringLiteral("4"));
    typeInto(*dw, 1, QStringLiteral("shu"), QStringLiteral("2"));
    EXPECT_EQ(dw->GetItemDecimal(1, QStringLiteral("jf")), rt::Money::fromYuan(60));
    // The field was emptied by the refusal: nothing is redeemed until it
    // shows the checked card again.
    EXPECT_EQ(textOf(w, QStringLiteral("sle_1")), "");
    dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("卡号已改变，请按回车键检查卡号后再试"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(points(QStringLiteral("60000001")), 10000);
    type(w, QStringLiteral("sle_1"), QStringLiteral("60000001"));
    pressEnter(w, QStringLiteral("sle_1"));

    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    dialogs().expectBox(QStringLiteral("逐项兑现"), QStringLiteral("兑换成功，现在卡内积分为： 40.00 分"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(points(QStringLiteral("60000001")), 4000);
    EXPECT_EQ(stock(QStringLiteral("毛巾")), -1);
    EXPECT_EQ(lines(), 1);
    EXPECT_EQ(dw->RowCount(), 0);
    EXPECT_EQ(textOf(w, QStringLiteral("em_1")), "40.00");

    dialogs().expectBox(QStringLiteral("逐项兑现"), QStringLiteral("请录入兑换产品 ..."));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(points(QStringLiteral("60000001")), 4000);
    EXPECT_EQ(lines(), 1);
}

TEST_F(Redemption, TheShortFormRedeemsOnTheCardItReadAndDeletesUnsavedLines)
{
    rt::Window* w = rt::openWindow(QStringLiteral("w_dj_oup"));
    ASSERT_TRUE(w);
    rt::DataWindow* dw = grid(w, "dw_1");
    press(w, QStringLiteral("cb_6"));
    typeInto(*dw, 1, QStringLiteral("name"), QStringLiteral("水杯"));
    typeInto(*dw, 1, QStringLiteral("shu"), QStringLiteral("2"));
    EXPECT_EQ(dw->GetItemDecimal(1, QStringLiteral("jf")), rt::Money::fromYuan(20));
    // Before any card is read no card's points are there to take.
    dialogs().expectBox(QStringLiteral("积分兑现"), QStringLiteral("该卡积分不够兑换 ..."));
    press(w, QStringLiteral("cb_7"));

    type(w, QStringLiteral("sle_1"), QStringLiteral("60000001"));
    pressEnter(w, QStringLiteral("sle_1"));
    EXPECT_EQ(textOf(w, QStringLiteral("em_1")), "100.00");
    // A number typed but not read changes nothing.
    type(w, QStringLiteral("sle_1"), QStringLiteral("60000002"));
    press(w, QStringLiteral("cb_6"));
    typeInto(*dw, 2, QStringLiteral("name"), QStringLiteral("毛巾"));
    dw->SetRow(2);
    press(w, QStringLiteral("cb_5"));
    EXPECT_EQ(dw->RowCount(), 1);
    EXPECT_EQ(lines(), 0);

    // While the field shows another number nothing is redeemed, a click on
    // the read button (which shows the checked card again) included.
    for (bool clickRead : {false, true}) {
        if (clickRead) press(w, QStringLiteral("cb_2"));
        dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("卡号已改变，请按回车键检查卡号后再试"));
        press(w, QStringLiteral("cb_7"));
        EXPECT_EQ(points(QStringLiteral("60000001")), 10000);
        EXPECT_EQ(lines(), 0);
    }
    type(w, QStringLiteral("sle_1"), QStringLiteral("60000001"));
    dialogs().expectBox(QStringLiteral("积分兑现"), QStringLiteral("兑换成功，现在卡内积分为： 80.00 分"));
    press(w, QStringLiteral("cb_7"));
    EXPECT_EQ(points(QStringLiteral("60000001")), 8000);
    EXPECT_EQ(points(QStringLiteral("60000002")), 0);
    EXPECT_EQ(stock(QStringLiteral("水杯")), 3);
    // Redeemed lines are gone: pressing again takes nothing more.
    press(w, QStringLiteral("cb_7"));
    EXPECT_EQ(points(QStringLiteral("60000001")), 8000);
}

TEST_F(Redemption, TheFullFormPicksTheGoodsFromTheList)
{
    rt::Window* shortForm = rt::openWindow(QStringLiteral("w_dj_oup"));
    ASSERT_TRUE(shortForm);
    press(shortForm, QStringLiteral("cb_9"));
    rt::Window* w = rt::findWindow(QStringLiteral("w_dj_oup1"));
    ASSERT_TRUE(w);
    rt::DataWindow* dw = grid(w, "dw_1");

    dialogs().expectBox(QStringLiteral("会员兑现"), QStringLiteral("请先新增产品 !!!"));
    dw->doubleClicked(0, 0, 0, QString()); // below the rows: there are none
    press(w, QStringLiteral("cb_5"));
    rt::setResponseHook([](rt::Window* picker) {
        auto* list = qobject_cast<kit::PickerWindow*>(picker);
        ASSERT_TRUE(list);
        auto* goods = testing_support::control<rt::DataWindow>(picker, QStringLiteral("dw_1"));
        list->pick(goods->Find(QStringLiteral("name = '毛巾'"), 1, goods->RowCount()));
    });
    testing_support::doubleClickItem(*dw, 1, QStringLiteral("name"));
    rt::setResponseHook({});
    EXPECT_EQ(dw->GetItemString(1, QStringLiteral("name")), "毛巾");
    typeInto(*dw, 1, QStringLiteral("shu"), QStringLiteral("2"));
    EXPECT_EQ(dw->GetItemDecimal(1, QStringLiteral("jf")), rt::Money::fromYuan(60));

    // Enter in any of the member fields reads the card of sle_1.
    type(w, QStringLiteral("sle_1"), QStringLiteral("60000001"));
    pressEnter(w, QStringLiteral("sle_3"));
    EXPECT_EQ(grid(w, "dw_2")->GetItemString(1, QStringLiteral("会员卡号")), "60000001");
    dialogs().expectBox(QStringLiteral("会员兑现"), QStringLiteral("兑换成功，现在卡内积分为： 40.00 分"));
    press(w, QStringLiteral("cb_7"));
    EXPECT_EQ(points(QStringLiteral("60000001")), 4000);
    EXPECT_EQ(grid(w, "dw_2")->GetItemDecimal(1, QStringLiteral("卡积分")), rt::Money::fromYuan(40));
}

} // namespace
