// The counter sale's arithmetic and check-out, without the windows.
#include "desk_fixture.h"

#include "club/amounts.h"
#include "club/card_check.h"
#include "club/counter_sale.h"
#include "club/counter_sale_refusals.h"
#include "club/desk_refusals.h"
#include "runtime/core/transaction.h"

#include <QScopeGuard>

using club::Checkout;
using club::Discount;
using club::SaleLine;
using club::SaleRequest;
using club::SaleRoad;
using rt::Money;

namespace {

// A line's amount and its discounted unit price, the same for every buyer:
// the amount is the quantity times the unit price shown, up to the fen.
TEST(SaleLineAmounts, TheAmountAndTheDiscountedUnitPrice)
{
    const struct {
        std::optional<qint64> quantity;
        std::optional<Money> price;
        std::optional<club::Discount> discount;
        qint64 jine, zkJine; // fen
    } cases[] = {
        {2, Money::fromFen(1550), club::Discount{8000}, 2480, 1240},
        {2, Money::fromFen(2000), club::Discount{8000}, 3200, 1600},
        {3, Money::fromFen(999), club::Discount{9500}, 2847, 949}, // 28.4715, kept to the fen
        {1, Money::fromFen(1), club::Discount{5000}, 1, 1},        // half a fen rounds away from zero
        {std::nullopt, Money::fromFen(1000), club::Discount{}, 0, 1000},
        {2, std::nullopt, club::Discount{}, 0, 0},
        {2, Money::fromFen(1000), std::nullopt, 0, 0},
        {2'000'000'000LL, Money::fromFen(100'000), club::Discount{}, 200'000'000'000'000LL, 100'000},
        {4'000'000'000LL, Money::fromFen(100'000), club::Discount{}, 0, 100'000}, // beyond the stock range
    };
    for (const auto& c : cases) {
        const auto a = club::lineAmounts(c.quantity, c.price, c.discount);
        EXPECT_EQ(a.jine.fen(), c.jine) << c.quantity.value_or(-1);
        EXPECT_EQ(a.zkJine.fen(), c.zkJine) << c.quantity.value_or(-1);
    }
}

TEST(SaleLineAmounts, TheDiscountOfALineByBuyerAndCardType)
{
    const club::Discount full{}, goods90{9000}, card85{8500};
    EXPECT_EQ(club::lineDiscount(full, card85, true), card85);
    EXPECT_EQ(club::lineDiscount(goods90, card85, true), goods90);
    EXPECT_EQ(club::lineDiscount(full, card85, false), full);
    EXPECT_EQ(club::lineDiscount(goods90, card85, false), goods90);
    // A card type without a discount sells at the full price, never at 0.
    EXPECT_EQ(club::lineDiscount(full, std::nullopt, true), full);
}

class SaleCheckout : public club_testing::DeskTest {
protected:
    void SetUp() override
    {
        DeskTest::SetUp();
        addCard(QStringLiteral("60000001"), QStringLiteral("储值卡"));
        exec(QStringLiteral("UPDATE member_card SET 卡余额 = 5000, 卡积分 = 700 WHERE 会员卡号 = '60000001'"));
        exec(QStringLiteral("INSERT INTO goods (id, 商品编号, 商品名称, 商品数量, 预售价, 折扣) VALUES "
                            "('g1', '01', '矿泉水', 10, 200, 10000), ('g2', '02', '毛巾', 3, 1500, 9000)"));
        // Points on consumption: from 10.00, one per 1.00.
        exec(QStringLiteral("UPDATE points_setting SET switch = 't', amount = 1000 WHERE part = 'pair_1'"));
        exec(QStringLiteral("UPDATE points_setting SET amount = 100 WHERE part = 'pair_2'"));
    }
    static club::SaleLine line(const char* code, qint64 quantity, qint64 priceFen, qint64 discount = 10000)
    {
        club::SaleLine l;
        l.buyer = QStringLiteral("60000001");
        l.day = QDate(2026, 12, 17);
        l.goodsCode = QString::fromLatin1(code);
        l.goodsName = QStringLiteral("x");
        l.quantity = quantity;
        l.price = Money::fromFen(priceFen);
        l.discount = club::Discount{discount};
        return l;
    }
    club::SaleRequest cardSale() const
    {
        club::SaleRequest q;
        q.road = club::SaleRoad::Card;
        q.cardNo = QStringLiteral("60000001");
        q.password = QStringLiteral("123");
        q.lines = {line("01", 2, 200), line("01", 3, 200), line("02", 1, 1500, 9000)};
        q.operatorName = QStringLiteral("clerk");
        return q;
    }
    static QString state()
    {
        return one(QStringLiteral("SELECT group_concat(商品数量, ',') FROM (SELECT 商品数量 FROM goods ORDER BY 商品编号)"))
            + "|"
            + one(QStringLiteral(
                "SELECT 卡余额 || ',' || 卡积分 || ',' || 累计消费金额 FROM member_card WHERE 会员卡号 = '60000001'"))
            + "|" + one(QStringLiteral("SELECT count(*) FROM sale_line"));
    }
};

TEST_F(SaleCheckout, TheCardRoadWritesLinesStockPointsAndCharge)
{
    // Lines of the day before, paid after midnight: booked on the day paid.
    const QDateTime paid(QDate(2026, 12, 18), QTime(0, 2));
    rt::serverClock() = [paid] { return paid; };
    const auto resetClock = qScopeGuard([] { rt::serverClock() = nullptr; });
    const auto r = club::checkOutSale(cardSale());
    ASSERT_EQ(r.outcome, club::Checkout::Done) << r.error.toStdString();
    EXPECT_EQ(r.total.fen(), 2350);          // 4 + 6 + 13.50
    EXPECT_EQ(r.points.toString(), "24.00"); // 23.50 at 1.00 a point, made whole; 7.00 held before
    EXPECT_EQ(state(), "5,2|2650,3100,2350|3");
    EXPECT_EQ(
        one(QStringLiteral("SELECT jine || ',' || zk_jine || ',' || zk || ',' || b_3 FROM sale_line WHERE bianhao = '02'")),
        "1350,1350,0.9,2026-12-18");
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(DISTINCT b_3) FROM sale_line")), "2026-12-18");
    EXPECT_EQ(r.paidAt, paid);
    // Each line with ids of its own, claimed at the check-out: its id and
    // its header's; the member is the buyer.
    EXPECT_EQ(one(QStringLiteral("SELECT count(DISTINCT id) || ',' || count(DISTINCT id_2) || ',' || min(length(id)) || ',' "
                                 "|| min(length(id_2)) || ',' || group_concat(DISTINCT b_1) FROM sale_line")),
              "3,3,14,14,60000001");
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM sale_line WHERE id IN (SELECT id_2 FROM sale_line)")), "0");
    // The result's lines carry what was booked; the cashier is the request's.
    ASSERT_EQ(r.lines.size(), 3u);
    EXPECT_EQ(r.lines[2].booked.jine.fen(), 1350);
    EXPECT_EQ(r.lines[2].booked.zkJine.fen(), 1350);
    EXPECT_EQ(r.lines[0].booked.jine.fen(), 400);
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(DISTINCT cashier) FROM sale_line")), "clerk");
}

// The card road pays from the balance only with the card's password,
// checked where the card is charged: a wrong one (case and blanks count)
// books nothing, and a card without one pays with no text at all.
TEST_F(SaleCheckout, TheCardRoadPaysOnlyWithTheCardsPassword)
{
    const QString before = state();
    const struct {
        const char* password;
        bool stored; // the card has a password
        Checkout outcome;
        QString title, text;
    } cases[] = {
        {"", true, Checkout::WrongPassword, QStringLiteral("警告"), club::kWrongCardPassword},
        {"12", true, Checkout::WrongPassword, QStringLiteral("警告"), club::kWrongCardPassword},
        {"123 ", true, Checkout::WrongPassword, QStringLiteral("警告"), club::kWrongCardPassword},
        {"", false, Checkout::NoPassword, QStringLiteral("警告"), club::kNoPasswordToPay},
        {"123", false, Checkout::NoPassword, QStringLiteral("警告"), club::kNoPasswordToPay},
        {"123", true, Checkout::Done, QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.password) + (c.stored ? " stored" : " none stored"));
        if (c.stored)
            setPassword(QStringLiteral("60000001"), QStringLiteral("123"));
        else
            exec(QStringLiteral("UPDATE member_card SET card_password = NULL WHERE 会员卡号 = '60000001'"));
        club::SaleRequest q = cardSale();
        q.password = QString::fromLatin1(c.password);
        const club::CheckoutResult r = club::checkOutSale(q);
        EXPECT_EQ(r.outcome, c.outcome);
        if (c.outcome == Checkout::Done) {
            EXPECT_EQ(state(), "5,2|2650,3100,2350|3");
            continue;
        }
        EXPECT_EQ(club::refusalTitle(r.outcome), c.title);
        EXPECT_EQ(club::refusalText(r), c.text);
        EXPECT_EQ(state(), before);
    }
}

// A line added while another card was shown is still the paying card's, at
// the paying card's price.
TEST_F(SaleCheckout, TheCardRoadsLinesAreThePayingCards)
{
    exec(QStringLiteral("UPDATE member_card SET 会员姓名 = '张三' WHERE 会员卡号 = '60000001'"));
    club::SaleRequest q = cardSale();
    q.lines[1].buyer = QStringLiteral("60000009");
    q.lines[1].buyerName = QStringLiteral("王五");
    q.lines[1].discount = club::Discount{5000};
    const auto r = club::checkOutSale(q);
    ASSERT_EQ(r.outcome, club::Checkout::Done);
    EXPECT_EQ(r.total.fen(), 2350);
    EXPECT_EQ(r.balanceAfter.fen(), 2650);
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(b_1 || b_2, ',') FROM (SELECT b_1, b_2 FROM sale_line ORDER BY id)")),
              "60000001张三,60000001张三,60000001张三");
}

TEST_F(SaleCheckout, TheWalkInRoadLowersOnlyTheStock)
{
    // The lines were added for a member: paid in cash, they are a walk-in
    // buyer's at the goods' own price, never the card's.
    exec(QStringLiteral("UPDATE card_type SET discount_factor = 0.5 WHERE type_name = '储值卡'"));
    club::SaleRequest q = cardSale();
    q.road = club::SaleRoad::WalkIn;
    q.lines[0].discount = club::Discount{5000};
    ASSERT_EQ(club::checkOutSale(q).outcome, club::Checkout::Done);
    EXPECT_EQ(state(), "5,2|5000,700,0|3");
    EXPECT_EQ(one(QStringLiteral("SELECT sum(jine) || ',' || group_concat(DISTINCT b_2) || ',' || min(zk) FROM sale_line")),
              "2350,散客,0.9");
    // A walk-in buyer is known by an id claimed with the line's.
    EXPECT_EQ(one(QStringLiteral("SELECT count(DISTINCT b_1) || ',' || min(length(b_1)) FROM sale_line")), "3,14");
    EXPECT_EQ(
        one(QStringLiteral(
            "SELECT count(*) FROM sale_line WHERE b_1 IN (SELECT id FROM sale_line UNION SELECT id_2 FROM sale_line)")),
        "0");
}

TEST_F(SaleCheckout, ARefusalAtAnyStepLeavesNothing)
{
    const QString before = state();
    for (const auto& [statement, table] :
         {std::pair{"INSERT", "sale_line"}, {"UPDATE", "goods"}, {"UPDATE", "member_card"}}) {
        SCOPED_TRACE(std::string(statement) + " " + table);
        refuse(statement, table);
        const club::CheckoutResult r = club::checkOutSale(cardSale());
        EXPECT_EQ(r.outcome, club::Checkout::Failed);
        // The box names the database's reason.
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_EQ(club::refusalText(r), QStringLiteral("消费保存失败！\n") + r.error);
        EXPECT_EQ(state(), before);
        allowAll();
    }
}

TEST_F(SaleCheckout, RefusalsBeforeAnythingIsWritten)
{
    const QString before = state();
    club::SaleRequest q = cardSale();
    q.lines.push_back(line("02", 3, 1500, 9000)); // 4 towels, 3 in stock
    auto r = club::checkOutSale(q);
    EXPECT_EQ(r.outcome, club::Checkout::StockShort);
    EXPECT_EQ(r.goodsName, "毛巾");
    EXPECT_EQ(club::refusalText(r), "毛巾库存数量不足，不能销售");

    q = cardSale();
    q.lines[0].price = Money::fromFen(100'000); // 2000.00 due against 50.00
    EXPECT_EQ(club::checkOutSale(q).outcome, club::Checkout::ShortBalance);

    q = cardSale();
    q.cardNo = QStringLiteral("69999999");
    r = club::checkOutSale(q);
    EXPECT_EQ(r.outcome, club::Checkout::NoCard);
    // A card refused at payment is refused in the words of the desk's card check.
    EXPECT_EQ(club::refusalText(r), club::refusalText(club::CardCheck::NotFound, club::Desk::CounterSale));

    // A card reported lost after the desk checked it pays nothing.
    exec(QStringLiteral("UPDATE member_card SET 卡状态 = '挂失' WHERE 会员卡号 = '60000001'"));
    r = club::checkOutSale(cardSale());
    EXPECT_EQ(r.outcome, club::Checkout::CardNotInUse);
    EXPECT_EQ(club::refusalText(r), club::refusalText(club::CardCheck::NotInUse, club::Desk::CounterSale));
    EXPECT_EQ(club::refusalText(club::cardCanPay(QStringLiteral("60000001"), Money())), club::refusalText(r));
    exec(QStringLiteral("UPDATE member_card SET 卡状态 = '启用' WHERE 会员卡号 = '60000001'"));

    q = cardSale();
    q.lines[1].goodsCode = QStringLiteral("99");
    r = club::checkOutSale(q);
    EXPECT_EQ(r.outcome, club::Checkout::NoGoods);
    EXPECT_EQ(r.line, 2);
    EXPECT_EQ(club::refusalText(r), club::kUnknownGoods);

    for (auto broken :
         {+[](club::SaleLine& l) { l.quantity = 0; }, +[](club::SaleLine& l) { l.quantity.reset(); },
          +[](club::SaleLine& l) { l.goodsCode = QStringLiteral(" "); }, +[](club::SaleLine& l) { l.price.reset(); }}) {
        q = cardSale();
        broken(q.lines[2]);
        r = club::checkOutSale(q);
        EXPECT_EQ(r.outcome, club::Checkout::LineIncomplete);
        EXPECT_EQ(r.line, 3);
    }
    EXPECT_EQ(club::checkOutSale(club::SaleRequest{}).outcome, club::Checkout::NoLines);
    EXPECT_EQ(state(), before);
}

// A line, a total or a stock that would leave its range is refused, never
// charged as 0 or wrapped.
TEST_F(SaleCheckout, AmountsAndStocksBeyondTheirRangeAreRefused)
{
    exec(QStringLiteral("UPDATE member_card SET 卡余额 = ? WHERE 会员卡号 = '60000001'"), {qlonglong(club::kMaxFen)});
    const QString before = state();
    struct Case {
        const char* what;
        qint64 quantity, priceFen;
        int line;
    } cases[] = {
        {"quantity beyond the stock range", 1'000'000'000'000'000, 10000, 3},
        {"line beyond the amount range", 2'000'000'000, club::kMaxFen / 1'000'000'000, 3},
        {"largest price twice", 2, club::kMaxFen, 3},
    };
    for (const Case& c : cases) {
        club::SaleRequest q = cardSale();
        q.lines[2].quantity = c.quantity;
        q.lines[2].price = Money::fromFen(c.priceFen);
        q.lines[2].discount = club::Discount{};
        const auto r = club::checkOutSale(q);
        EXPECT_EQ(r.outcome, club::Checkout::OutOfRange) << c.what;
        EXPECT_EQ(r.line, c.line) << c.what;
        EXPECT_EQ(club::refusalText(r), QStringLiteral("第 %1 行：").arg(c.line) + club::kAmountOutOfRange);
    }
    // Two lines each in range whose sum is not.
    club::SaleRequest q = cardSale();
    q.lines[1].price = q.lines[2].price = Money::fromFen(club::kMaxFen);
    q.lines[1].quantity = q.lines[2].quantity = 1;
    q.lines[2].discount = club::Discount{};
    EXPECT_EQ(club::checkOutSale(q).outcome, club::Checkout::OutOfRange);
    // The accumulated consumption would leave the range.
    exec(QStringLiteral("UPDATE member_card SET 累计消费金额 = ? WHERE 会员卡号 = '60000001'"), {qlonglong(club::kMaxFen)});
    const auto onCard = club::checkOutSale(cardSale());
    EXPECT_EQ(onCard.outcome, club::Checkout::OutOfRange);
    EXPECT_EQ(club::refusalText(onCard), club::kAmountOutOfRange); // the card's sum: no line to name
    exec(QStringLiteral("UPDATE member_card SET 累计消费金额 = 0 WHERE 会员卡号 = '60000001'"));
    EXPECT_EQ(state(), before);
}

TEST_F(SaleCheckout, PointsFollowTheSettingsOfTheCards)
{
    // The rules switched off, or an amount per point of 0: no points.
    exec(QStringLiteral("UPDATE points_setting SET amount = 0 WHERE part = 'pair_2'"));
    auto r = club::checkOutSale(cardSale());
    ASSERT_EQ(r.outcome, club::Checkout::Done);
    EXPECT_TRUE(r.points.isZero());
    EXPECT_EQ(one(QStringLiteral("SELECT 卡积分 FROM member_card WHERE 会员卡号 = '60000001'")), "700");
}

// The factor is the card type's own: two types may share one, a goods
// discount named after a type is no factor of it.
TEST_F(SaleCheckout, TheCardTypeDiscountIsTheTypesOwnFactor)
{
    exec(QStringLiteral("UPDATE card_type SET discount_factor = 0.85 WHERE type_name IN ('储值卡', '次月卡')"));
    exec(QStringLiteral("INSERT INTO goods_discount (商品折扣编号, 商品折扣率) VALUES ('月卡', '0.5')"));
    EXPECT_EQ(club::cardTypeDiscount(QStringLiteral("储值卡")), club::Discount{8500});
    EXPECT_EQ(club::cardTypeDiscount(QStringLiteral("次月卡")), club::Discount{8500});
    EXPECT_EQ(club::cardTypeDiscount(QStringLiteral("月卡")), std::nullopt);
    EXPECT_EQ(club::cardTypeDiscount(QStringLiteral("次卡")), std::nullopt);
    EXPECT_EQ(club::cardTypeDiscount(QString()), std::nullopt);
}

} // namespace
