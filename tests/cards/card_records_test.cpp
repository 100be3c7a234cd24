#include "cards_fixture.h"

#include "club/card_operations.h"
#include "grid/kit/card_money_window.h"

using cards_testing::CardsTest;
using club::Booking;
using club::MoneyKind;
using kit::AmountCheck;

namespace {

class CardRecords : public CardsTest { };

} // namespace

TEST_F(CardRecords, AmountsAreParsedOnceAndOnlyPositiveOnesPass)
{
    struct Case {
        const char* typed;
        AmountCheck check;
        qint64 fen;
    };
    const Case cases[] = {
        {"", AmountCheck::Empty, 0},
        {"   ", AmountCheck::Empty, 0},
        {"abc", AmountCheck::NotAnAmount, 0},
        {"1.2.3", AmountCheck::NotAnAmount, 0},
        {"100元", AmountCheck::NotAnAmount, 0},
        {"0", AmountCheck::NotPositive, 0},
        {"0.00", AmountCheck::NotPositive, 0},
        {"-5", AmountCheck::NotPositive, -500},
        {"100", AmountCheck::Ok, 10000},
        {"100.5", AmountCheck::Ok, 10050},
        {"0.01", AmountCheck::Ok, 1},
        {"40000", AmountCheck::Ok, 4000000}, // beyond 16 bits
        {"１００", AmountCheck::Ok, 10000},
    };
    for (const Case& c : cases) {
        const kit::Amount a = kit::parseAmount(QString::fromUtf8(c.typed));
        EXPECT_EQ(a.check, c.check) << c.typed;
        if (a.check == AmountCheck::Ok) {
            EXPECT_EQ(a.value.fen(), c.fen) << c.typed;
        }
    }
}

TEST_F(CardRecords, ATopUpAndAWithdrawalBookRowAndBalanceExactly)
{
    addCard(QStringLiteral("00000001"), 5000);
    club::BookingResult r = club::bookCardMoney(club::MoneyKind::TopUp, QStringLiteral("00000001"),
                                                rt::Money::fromFen(10001), QStringLiteral("sys"));
    EXPECT_EQ(r.outcome, club::Booking::Booked);
    EXPECT_EQ(r.balance.fen(), 15001);
    EXPECT_EQ(testing_support::openTransaction(), QString());
    EXPECT_EQ(balance(QStringLiteral("00000001")), 15001);
    EXPECT_EQ(one(QStringLiteral("SELECT 会员卡号 || '|' || kind || '|' || amount || '|' || operator_name FROM card_money")),
              "00000001|存款|10001|sys");
    EXPECT_EQ(one(QStringLiteral("SELECT length(booked_at) FROM card_money")), "19");

    // The whole balance may be taken off; one fen more may not.
    r = club::bookCardMoney(club::MoneyKind::Withdrawal, QStringLiteral("00000001"), rt::Money::fromFen(15002),
                            QStringLiteral("sys"));
    EXPECT_EQ(r.outcome, club::Booking::BalanceTooLow);
    EXPECT_EQ(moneyRows(), 1);
    r = club::bookCardMoney(club::MoneyKind::Withdrawal, QStringLiteral("00000001"), rt::Money::fromFen(15001),
                            QStringLiteral("sys"));
    EXPECT_EQ(r.outcome, club::Booking::Booked);
    EXPECT_EQ(r.balance.fen(), 0);
    EXPECT_EQ(balance(QStringLiteral("00000001")), 0);
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(kind || amount, ',') FROM card_money")), "存款10001,取款15001");
}

// The card is read again inside the booking: what changed since its check
// decides, and a refused booking writes nothing.
TEST_F(CardRecords, TheCardIsCheckedAgainInsideTheBooking)
{
    addCard(QStringLiteral("00000001"), 5000);
    exec(QStringLiteral("UPDATE member_card SET 卡状态 = '挂失'"));
    for (club::MoneyKind k : {club::MoneyKind::TopUp, club::MoneyKind::Withdrawal})
        EXPECT_EQ(club::bookCardMoney(k, QStringLiteral("00000001"), rt::Money::fromYuan(1), QStringLiteral("sys")).outcome,
                  club::Booking::NotInUse);
    exec(QStringLiteral("DELETE FROM member_card"));
    EXPECT_EQ(club::bookCardMoney(club::MoneyKind::TopUp, QStringLiteral("00000001"), rt::Money::fromYuan(1),
                                  QStringLiteral("sys"))
                  .outcome,
              club::Booking::NoCard);
    EXPECT_EQ(club::bookCardMoney(club::MoneyKind::TopUp, QString(), rt::Money::fromYuan(1), QStringLiteral("sys")).outcome,
              club::Booking::NoCard);
    EXPECT_EQ(moneyRows(), 0);
    EXPECT_EQ(testing_support::openTransaction(), QString());
}

TEST_F(CardRecords, AFailedBalanceUpdateOrMoneyRowLeavesNeither)
{
    addCard(QStringLiteral("00000001"), 5000);
    const char* steps[][2] = {{"UPDATE", "member_card"}, {"INSERT", "card_money"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step[0]) + " " + step[1]);
        refuse(step[0], step[1]);
        for (club::MoneyKind k : {club::MoneyKind::TopUp, club::MoneyKind::Withdrawal}) {
            const club::BookingResult r =
                club::bookCardMoney(k, QStringLiteral("00000001"), rt::Money::fromYuan(10), QStringLiteral("sys"));
            EXPECT_EQ(r.outcome, club::Booking::Failed);
            EXPECT_TRUE(r.error.contains(QLatin1String("refused"))) << r.error.toStdString();
        }
        EXPECT_EQ(moneyRows(), 0);
        EXPECT_EQ(balance(QStringLiteral("00000001")), 5000);
        EXPECT_EQ(testing_support::openTransaction(), QString());
        allowAll();
    }
}

TEST_F(CardRecords, ACardTypeGivesFaceValueUsesAndDays)
{
    exec(
        QStringLiteral("INSERT INTO card_type (type_name, face_value, valid_days, uses) VALUES ('年卡', 198050, 365, 100)"));
    const club::CardTypeValues v = club::lookUpCardType(QStringLiteral("年卡"));
    EXPECT_EQ(v.faceValue.fen(), 198050);
    EXPECT_EQ(v.validDays, 365);
    EXPECT_EQ(v.uses, 100);
    const club::CardTypeValues none = club::lookUpCardType(QStringLiteral("没有"));
    EXPECT_EQ(none.faceValue.fen(), 0);
    EXPECT_EQ(none.validDays, 0);
    EXPECT_EQ(none.uses, 0);
}

TEST_F(CardRecords, AValidityEndsAt235900OfItsLastDay)
{
    struct Case {
        const char* today;
        qint64 days;
        const char* end;
    };
    const Case cases[] = {
        {"2024-05-10", 0, "2024-05-10 23:59:00"},   {"2024-01-31", 30, "2024-03-01 23:59:00"},
        {"2024-03-01", 365, "2025-03-01 23:59:00"}, {"2024-12-31", 1, "2025-01-01 23:59:00"},
        {"2024-02-28", 1, "2024-02-29 23:59:00"},   {"2023-02-28", 1, "2023-03-01 23:59:00"},
        {"2024-04-30", 31, "2024-05-31 23:59:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(club::cardEndDate(QDate::fromString(QString::fromUtf8(c.today), Qt::ISODate), c.days)
                      .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                  QString::fromUtf8(c.end))
            << c.today << " + " << c.days;
}
