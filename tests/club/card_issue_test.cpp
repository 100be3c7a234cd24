// A new card's opening values are the club's, written in the issue's unit.
#include "club_fixture.h"

#include "club/card_operations.h"

namespace {

class CardIssueValues : public club_testing::ClubTest { };

TEST_F(CardIssueValues, TheOpeningValuesGoOntoTheNewCardWithItsUnit)
{
    exec(QStringLiteral("INSERT INTO member_card (会员卡号, 卡余额, 卡积分, 累计消费金额) "
                        "VALUES ('00000001', 500, 600, 700), ('00000002', 500, 600, 700)"));
    const QString money = QStringLiteral("SELECT group_concat(卡余额 || '/' || 卡积分 || '/' || 累计消费金额, ' ') "
                                         "FROM (SELECT * FROM member_card ORDER BY 会员卡号)");
    rt::Transaction& t = rt::sqlca();
    // Nothing is committed by the write itself: the unit takes it back.
    ASSERT_TRUE(club::writeOpeningValues(t, QStringLiteral("00000001")));
    ASSERT_EQ(t.rollback(), 0);
    EXPECT_EQ(one(money), "500/600/700 500/600/700");

    ASSERT_TRUE(club::writeOpeningValues(t, QStringLiteral("00000001")));
    EXPECT_FALSE(club::writeOpeningValues(t, QStringLiteral("00000009")));
    ASSERT_EQ(t.commit(), 0);
    EXPECT_EQ(one(money), "0/0/0 500/600/700");
}

} // namespace
