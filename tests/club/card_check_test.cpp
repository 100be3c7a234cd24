// The one card check of every desk: length, existence, state.
#include "club_fixture.h"

#include "club/card_check.h"

using club::CardCheck;

namespace {

// Seven cards are stored before a test runs, differing in state and in the make-up of their
// number. A number outside them, such as 99999999, is how a test asks for a card that does not
// exist.
class CardCheckTest : public club_testing::ClubTest {
protected:
    void SetUp() override
    {
        ClubTest::SetUp();
        // Balance and points are given in hundredths: 12345 and 1600 are compared with fen()
        // further down, so the balance is 123.45.
        addCard(QStringLiteral("00000001"), QStringLiteral("启用"), 12345, 1600);
        addCard(QStringLiteral("00000002"), QStringLiteral("禁用"));
        addCard(QStringLiteral("00000003"), QStringLiteral("挂失"));
        addCard(QStringLiteral("00000004"), QStringLiteral("退卡"));
        addCard(QStringLiteral("00000005"), std::nullopt);       // no recorded state
        addCard(QStringLiteral("00000006"), QStringLiteral("")); // an empty state is a state
        addCard(QStringLiteral("卡000001"));                     // two bytes and six digits
    }
};

// Length is judged before the look-up: card 00000001 exists and is in use, yet a setting of 9
// gives WrongLength, not Passed.
TEST_F(CardCheckTest, LengthThenExistenceThenStateOverTheSetting)
{
    struct Case {
        const char* setting; // nullptr: no setting row
        const char* no;
        CardCheck expected;
    };
    // The setting may have blanks around it, the number may not: "0000001 " fills its eight bytes
    // with the blank, passes the length and then matches no card. Seven digits fail earlier, on
    // length.
    const Case cases[] = {
        {"8", "00000001", CardCheck::Passed},
        {"8", "00000005", CardCheck::Passed}, // a card nobody disabled
        {"8", "00000002", CardCheck::NotInUse},
        {"8", "00000003", CardCheck::NotInUse},
        {"8", "00000004", CardCheck::NotInUse},
        {"8", "00000006", CardCheck::NotInUse},
        {"8", "99999999", CardCheck::NotFound},
        {"8", "0000001 ", CardCheck::NotFound}, // the blank counts, nothing is trimmed
        {"8", "0000001", CardCheck::WrongLength},
        {"8", "000000011", CardCheck::WrongLength},
        {"8", "", CardCheck::WrongLength},
        {"8", "卡000001", CardCheck::Passed}, // counted in bytes of the code page
        {"7", "卡000001", CardCheck::WrongLength},
        {" 8 ", "00000001", CardCheck::Passed},
        {"9", "00000001", CardCheck::WrongLength},
        {"-8", "00000001", CardCheck::WrongLength}, // a negative setting lets no number pass
        {"-8", "", CardCheck::WrongLength},
        {"eight", "00000001", CardCheck::WrongLength},
        {"8.0", "00000001", CardCheck::WrongLength},
        {"", "", CardCheck::WrongLength},
        {"<null>", "00000001", CardCheck::WrongLength},
        {nullptr, "00000001", CardCheck::WrongLength},
        {nullptr, "", CardCheck::WrongLength},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setting ? c.setting : "(no row)") + " [" + c.no + "]");
        // The setting changes between two checks of one test, so the check has to read it anew. A
        // length kept from the first row would let the rows with 7 and 9 pass.
        setLength(c.setting);
        const club::CheckedCard card = club::checkCard(QString::fromUtf8(c.no));
        EXPECT_EQ(card.outcome, c.expected);
        EXPECT_EQ(card.cardNo, QString::fromUtf8(c.no));
        // The check ends the read it began, whatever the outcome; an open one would reach into the
        // next row.
        EXPECT_EQ(testing_support::openTransaction(), QString());
    }
}

TEST_F(CardCheckTest, APassedCardCarriesWhatTheDesksShow)
{
    const club::CheckedCard c = club::checkCard(QStringLiteral("00000001"));
    ASSERT_TRUE(c.passed());
    EXPECT_EQ(c.state, QStringLiteral("启用"));
    EXPECT_EQ(c.memberName, "张三");
    EXPECT_EQ(c.cardType, "储值卡");
    EXPECT_EQ(c.balance.fen(), 12345);
    EXPECT_EQ(c.points.fen(), 1600);
    // The state is optional, so a card with no recorded state, which passes, stays apart from one
    // with an empty state, which is refused.
    EXPECT_FALSE(club::checkCard(QStringLiteral("00000005")).state);

    // Inside a caller's read: the caller's unit ends it.
    rt::Transaction& t = rt::sqlca();
    // Given a transaction, the check leaves it open, and the rollback on the next line belongs to
    // the caller.
    EXPECT_EQ(club::checkCard(t, QStringLiteral("00000002")).state, QStringLiteral("禁用"));
    t.rollback();
}

TEST_F(CardCheckTest, EachDeskRefusesInItsOwnWords)
{
    using club::Desk;
    struct Case {
        CardCheck outcome;
        Desk desk;
        const char* text;
    };
    // The wording depends on outcome and desk together. A card not in use reads differently at
    // these three desks, while only Consumption has its own words for a card not found. Passed
    // gives an empty text.
    const Case cases[] = {
        {CardCheck::WrongLength, Desk::Cards, "卡号位数不正确"},
        {CardCheck::WrongLength, Desk::CounterSale, "卡号位数不正确"},
        {CardCheck::WrongLength, Desk::Consumption, "卡号位数不正确"},
        {CardCheck::NotFound, Desk::Cards, "卡号不存在，请发行后再用"},
        {CardCheck::NotFound, Desk::CounterSale, "卡号不存在，请发行后再用"},
        {CardCheck::NotFound, Desk::Consumption, "无该卡信息 ..."},
        {CardCheck::NotInUse, Desk::Cards, "卡号未发行，请检查状态后再试"},
        {CardCheck::NotInUse, Desk::CounterSale, "卡号未正常启用，请检查状态后再试"},
        {CardCheck::NotInUse, Desk::Consumption, "该卡已停用，不能进行消费 ..."},
        {CardCheck::Passed, Desk::Cards, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(club::refusalText(c.outcome, c.desk), QString::fromUtf8(c.text)) << c.text;
}

} // namespace
