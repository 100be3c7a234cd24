// The card as the rules read it, and the one charge of its sums with its
// guards: what is taken must be covered and every sum stays in its range,
// tested by the statement itself, so a desk that read the card earlier
// can never overdraw it.
#include "desk_fixture.h"

#include "club/amounts.h"
#include "club/card.h"
#include "runtime/core/unit_of_work.h"

using club::Charge;
using rt::Money;

namespace {

class CardRecord : public club_testing::DeskTest {
protected:
    void SetUp() override
    {
        DeskTest::SetUp();
        addCard(kCard, QStringLiteral("次月卡"), 3, QDate(2026, 12, 31));
        exec(QStringLiteral("INSERT INTO card_level (卡编号, 卡名称, discount) VALUES ('L1', '金卡', 85)"));
        exec(QStringLiteral("UPDATE card_type SET pay_kind = '折扣卡', discount_factor = 0.9 WHERE type_name = '次月卡'"));
        exec(QStringLiteral("UPDATE member_card SET 会员姓名 = '张三', 卡余额 = 10000, 卡积分 = 500, 累计消费金额 = 2000, "
                            "卡有效次数 = 4, car_jb = 'L1' WHERE 会员卡号 = ?"),
             {kCard});
    }
    // 卡余额, 卡积分, 累计消费金额, 卡有效次数.
    static QString sums()
    {
        return one(
            QStringLiteral("SELECT 卡余额 || ',' || 卡积分 || ',' || 累计消费金额 || ',' || 卡有效次数 FROM member_card "
                           "WHERE 会员卡号 = ?"),
            {kCard});
    }
    // One charge in a unit of its own, committed when it passed.
    static Charge charge(const club::CardCharge& c, const QString& cardNo = kCard)
    {
        rt::UnitOfWork unit;
        const Charge outcome = club::chargeCard(unit.transaction(), cardNo, c);
        if (outcome == Charge::Charged) {
            EXPECT_EQ(unit.commit(), 0);
        }
        return outcome;
    }
    static inline const QString kCard = QStringLiteral("60000001");
};

TEST_F(CardRecord, ReadsTheCardWithItsTypeAndLevelByName)
{
    rt::UnitOfWork unit;
    club::Card c;
    ASSERT_EQ(club::readCard(unit.transaction(), kCard, c, club::CardRead::WithTypeAndLevel), 0);
    EXPECT_EQ(c.cardNo, kCard);
    EXPECT_EQ(c.memberName, "张三");
    EXPECT_EQ(c.cardType, "次月卡");
    EXPECT_EQ(c.state, QStringLiteral("启用"));
    EXPECT_EQ(c.balance.fen(), 10000);
    EXPECT_EQ(c.points.fen(), 500);
    EXPECT_EQ(c.spent.fen(), 2000);
    EXPECT_EQ(c.usesLeft, 4);
    EXPECT_EQ(c.visitCount, 3);
    EXPECT_EQ(c.endDate, QDate(2026, 12, 31));
    EXPECT_EQ(c.levelCode, "L1");
    EXPECT_EQ(c.kind, "记时记次");
    EXPECT_EQ(c.payKind, club::kDiscountCard);
    EXPECT_EQ(c.typeUses, 10);
    EXPECT_EQ(c.typeDiscount, club::Discount{9000});
    EXPECT_EQ(c.levelName, "金卡");
    EXPECT_EQ(c.levelDiscount, club::Discount{8500});

    // Its own columns only: nothing of the type or the level.
    club::Card own;
    ASSERT_EQ(club::readCard(unit.transaction(), kCard, own), 0);
    EXPECT_EQ(own.balance.fen(), 10000);
    EXPECT_TRUE(own.kind.isEmpty());
    EXPECT_FALSE(own.levelDiscount);

    EXPECT_EQ(club::readCard(unit.transaction(), QStringLiteral("69999999"), own), rt::kNoRow);
}

// A charge the balance (or the points) does not cover is refused and
// changes nothing; two charges that each fit but together overdraw: the
// second is refused, whatever its caller read before.
TEST_F(CardRecord, TheGuardRefusesAnOverdraftAndBooksNothing)
{
    EXPECT_EQ(charge({Money::fromFen(10001), {}, {}, 0}), Charge::ShortBalance);
    EXPECT_EQ(charge({{}, Money::fromFen(501), {}, 0}), Charge::ShortPoints);
    EXPECT_EQ(sums(), "10000,500,2000,4");

    // Two desks that both read 100.00 and each charge 60.00.
    EXPECT_EQ(charge({Money::fromFen(6000), {}, Money::fromFen(6000), 0}), Charge::Charged);
    EXPECT_EQ(charge({Money::fromFen(6000), {}, Money::fromFen(6000), 0}), Charge::ShortBalance);
    EXPECT_EQ(sums(), "4000,500,8000,4");

    // Exactly the balance is covered; a credit needs no cover.
    EXPECT_EQ(charge({Money::fromFen(4000), Money::fromFen(-300), Money::fromFen(4000), 1}), Charge::Charged);
    EXPECT_EQ(sums(), "0,800,12000,3");
    EXPECT_EQ(charge({Money::fromFen(-2500), {}, {}, 0}), Charge::Charged);
    EXPECT_EQ(sums(), "2500,800,12000,3");

    EXPECT_EQ(charge({Money::fromFen(1), {}, {}, 0}, QStringLiteral("69999999")), Charge::NoCard);
}

// Uses are taken as the balance is: two desks that both read the last use
// left, the second is refused and the uses never go below none.
TEST_F(CardRecord, TheGuardRefusesAUseTheCardHasNotLeft)
{
    exec(QStringLiteral("UPDATE member_card SET 卡有效次数 = 1 WHERE 会员卡号 = ?"), {kCard});
    EXPECT_EQ(charge({Money::fromFen(100), {}, Money::fromFen(100), 1}), Charge::Charged);
    EXPECT_EQ(charge({Money::fromFen(100), {}, Money::fromFen(100), 1}), Charge::ShortUses);
    EXPECT_EQ(sums(), "9900,500,2100,0");
}

// A sum that would leave the amount range is refused, in either direction,
// and nothing of the charge is kept.
TEST_F(CardRecord, TheGuardKeepsEverySumInItsRange)
{
    exec(QStringLiteral("UPDATE member_card SET 卡余额 = ?, 累计消费金额 = ? WHERE 会员卡号 = ?"),
         {qlonglong(club::kMaxFen), qlonglong(club::kMaxFen - 100), kCard});
    const QString before = sums();
    EXPECT_EQ(charge({Money::fromFen(-1), {}, {}, 0}), Charge::OutOfRange);
    EXPECT_EQ(charge({Money::fromFen(100), {}, Money::fromFen(101), 0}), Charge::OutOfRange);
    EXPECT_EQ(charge({{}, Money::fromFen(-club::kMaxFen), {}, 0}), Charge::OutOfRange);
    EXPECT_EQ(charge({Money::fromFen(club::kMaxFen + 1), {}, {}, 0}), Charge::OutOfRange);
    EXPECT_EQ(sums(), before);
    EXPECT_EQ(charge({Money::fromFen(100), {}, Money::fromFen(100), 0}), Charge::Charged);
    EXPECT_EQ(
        one(QStringLiteral("SELECT typeof(卡余额) || typeof(累计消费金额) FROM member_card WHERE 会员卡号 = ?"), {kCard}),
        "integerinteger");
}

} // namespace
