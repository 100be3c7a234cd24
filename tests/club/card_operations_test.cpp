// Card money, rebates and password changes, each one committed unit with
// its log row, and what a card type gives a new card; without the windows.
#include "club_fixture.h"

#include "club/card_operations.h"
#include "club/card_password.h"

#include <functional>

using club::Booking;
using club::MoneyKind;

namespace {

class CardRecords : public club_testing::ClubTest { };

class PasswordAndRebate : public club_testing::ClubTest {
protected:
    // Rebates are counted in card_operation_log, password changes in operation_log. The two names
    // are close, and a count on the wrong table would miss a lost or surplus row.
    static int rebateRows() { return one(QStringLiteral("SELECT count(*) FROM card_operation_log")).toInt(); }
    static int logRows() { return one(QStringLiteral("SELECT count(*) FROM operation_log")).toInt(); }
};

} // namespace

// Both directions go through bookCardMoney; the returned balance is compared with the stored one,
// so the two cannot drift apart.
TEST_F(CardRecords, ATopUpAndAWithdrawalBookRowAndBalanceExactly)
{
    addCard(QStringLiteral("00000001"), QStringLiteral("启用"), 5000);
    // 5000 + 10001 = 15001 fen. The odd fen would show up any rounding to whole yuan on the way.
    club::BookingResult r = club::bookCardMoney(club::MoneyKind::TopUp, QStringLiteral("00000001"),
                                                rt::Money::fromFen(10001), QStringLiteral("sys"));
    EXPECT_EQ(r.outcome, club::Booking::Booked);
    EXPECT_EQ(r.balance.fen(), 15001);
    EXPECT_EQ(testing_support::openTransaction(), QString());
    EXPECT_EQ(balance(QStringLiteral("00000001")), 15001);
    EXPECT_EQ(one(QStringLiteral("SELECT 会员卡号 || '|' || kind || '|' || amount || '|' || operator_name FROM card_money")),
              "00000001|存款|10001|sys");
    // Nineteen characters is the length of a text like 2024-05-10 23:59:00; a fraction of a second
    // or a missing time would change it.
    EXPECT_EQ(one(QStringLiteral("SELECT length(booked_at) FROM card_money")), "19");

    // The whole balance may be taken off; one fen more may not.
    r = club::bookCardMoney(club::MoneyKind::Withdrawal, QStringLiteral("00000001"), rt::Money::fromFen(15002),
                            QStringLiteral("sys"));
    // 15002 against a balance of 15001 is one fen too much. The count stays at 1, the earlier
    // top-up, so the refusal wrote no money row.
    EXPECT_EQ(r.outcome, club::Booking::BalanceTooLow);
    EXPECT_EQ(moneyRows(), 1);
    r = club::bookCardMoney(club::MoneyKind::Withdrawal, QStringLiteral("00000001"), rt::Money::fromFen(15001),
                            QStringLiteral("sys"));
    EXPECT_EQ(r.outcome, club::Booking::Booked);
    EXPECT_EQ(r.balance.fen(), 0);
    EXPECT_EQ(balance(QStringLiteral("00000001")), 0);
    // A withdrawal is stored as a positive amount, and its kind alone gives the direction. Code
    // that sums this table has to look at the kind.
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(kind || amount, ',') FROM card_money")), "存款10001,取款15001");
}

// The card is read again inside the booking: what changed since its check
// decides, and a refused booking writes nothing.
TEST_F(CardRecords, TheCardIsCheckedAgainInsideTheBooking)
{
    addCard(QStringLiteral("00000001"), QStringLiteral("启用"), 5000);
    // The state is changed by plain SQL behind the booking's back, as another desk might do
    // between the check and the booking.
    exec(QStringLiteral("UPDATE member_card SET 卡状态 = '挂失'"));
    for (club::MoneyKind k : {club::MoneyKind::TopUp, club::MoneyKind::Withdrawal})
        EXPECT_EQ(club::bookCardMoney(k, QStringLiteral("00000001"), rt::Money::fromYuan(1), QStringLiteral("sys")).outcome,
                  club::Booking::NotInUse);
    // With the row gone the same call answers NoCard, no longer NotInUse. An empty card number
    // ends the same way, without an outcome of its own.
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

// An unknown type is no error: it gives zeros. From these three values a caller cannot tell it
// from a type stored with zeros.
TEST_F(CardRecords, ACardTypeGivesFaceValueUsesAndDays)
{
    // The face value is stored in fen, so 198050 is 1980.50.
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
    // The days are added to the calendar date and the time is then set to 23:59:00, so 0 days
    // still lasts through today. 2024-01-31 plus 30 passes 29 February, which is day 29, and ends
    // on 1 March.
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

TEST_F(PasswordAndRebate, ARebateBooksTheAmountWithItsLogRow)
{
    addCard(QStringLiteral("00000001"), QStringLiteral("启用"), 1000);
    addCard(QStringLiteral("00000002"), QStringLiteral("挂失"), 1000);
    // The amount goes in twice: as fen, which moves the balance from 1000 to 2250, and as the
    // typed text, which is logged beside it as it stands.
    const club::BookingResult r = club::bookRebate(QStringLiteral("00000001"), rt::Money::fromFen(1250),
                                                   QStringLiteral("12.50"), QStringLiteral("sys"));
    EXPECT_EQ(r.outcome, club::Booking::Booked);
    EXPECT_EQ(balance(QStringLiteral("00000001")), 2250);
    EXPECT_EQ(one(QStringLiteral("SELECT amount_text || '/' || amount || '/' || operator_name FROM card_operation_log")),
              "12.50/1250/sys");

    // Refused: not positive, a card not in use, a card that is gone.
    EXPECT_NE(club::bookRebate(QStringLiteral("00000001"), rt::Money(), QStringLiteral("0"), QStringLiteral("sys")).outcome,
              club::Booking::Booked);
    // A card reported lost takes no rebate, though its password can still be changed, as the
    // password test shows.
    EXPECT_EQ(
        club::bookRebate(QStringLiteral("00000002"), rt::Money::fromYuan(1), QStringLiteral("1"), QStringLiteral("sys"))
            .outcome,
        club::Booking::NotInUse);
    EXPECT_EQ(
        club::bookRebate(QStringLiteral("00000009"), rt::Money::fromYuan(1), QStringLiteral("1"), QStringLiteral("sys"))
            .outcome,
        club::Booking::NoCard);

    // A balance change that fails takes its log row with it.
    exec(QStringLiteral("CREATE TRIGGER no_balance BEFORE UPDATE OF 卡余额 ON member_card "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // ABORT takes back only the UPDATE and leaves the transaction open. A log row written before
    // it therefore disappears only if the booking rolls its whole unit back.
    EXPECT_EQ(
        club::bookRebate(QStringLiteral("00000001"), rt::Money::fromYuan(1), QStringLiteral("1"), QStringLiteral("sys"))
            .outcome,
        club::Booking::Failed);
    // The one row left is that of the first rebate, so none of the refused or failed calls added
    // another.
    EXPECT_EQ(rebateRows(), 1);
    EXPECT_EQ(balance(QStringLiteral("00000001")), 2250);
    EXPECT_EQ(testing_support::openTransaction(), QString());
}

TEST_F(PasswordAndRebate, APasswordChangeIsCommittedWithItsLogRowAndStoredAsAHash)
{
    // The card is reported lost, and the change still goes through: a password change does not ask
    // for a card in use.
    addCard(QStringLiteral("00000001"), QStringLiteral("挂失"));
    const QString card = QStringLiteral("00000001");
    // A card without a stored password has no old password to give.
    for (const char* typed : {"", "x"})
        EXPECT_EQ(club::changeCardPassword(card, QString::fromUtf8(typed), QStringLiteral("Pw 1"), QStringLiteral("sys")),
                  club::PasswordChange::WrongOld)
            << typed;
    EXPECT_EQ(stored(card), "<null>");
    setPassword(card, QStringLiteral("old"));
    // Counted after the refused tries and the direct set-up of the password, so that the
    // difference shows only what the following changes log.
    const int logsBefore = logRows();
    ASSERT_EQ(club::changeCardPassword(card, QStringLiteral("old"), QStringLiteral("Pw 1"), QStringLiteral("sys")),
              club::PasswordChange::Changed);
    EXPECT_EQ(logRows(), logsBefore + 1);
    // An encoded Argon2id hash holds its own salt, so there is no fixed text to compare with. The
    // prefix shows the kind of hash, and checkCardPassword shows that it fits.
    EXPECT_TRUE(stored(card).startsWith(QStringLiteral("$argon2id$")));
    EXPECT_FALSE(stored(card).contains(QStringLiteral("Pw 1")));
    rt::sqlca().rollback(); // committed: nothing left for a rollback to take
    EXPECT_EQ(club::checkCardPassword(card, QStringLiteral("Pw 1")), club::PasswordCheck::Opens);

    // Near misses in case, a trailing blank and a shortened text must fail, and so must the
    // password just replaced. Both the check and the change are tried, since either could accept
    // what the other refuses.
    for (const char* wrong : {"pw 1", "Pw 1 ", "", "Pw", "old"}) {
        EXPECT_EQ(club::checkCardPassword(card, QString::fromUtf8(wrong)), club::PasswordCheck::Wrong) << wrong;
        EXPECT_EQ(club::changeCardPassword(card, QString::fromUtf8(wrong), QStringLiteral("x"), QStringLiteral("sys")),
                  club::PasswordChange::WrongOld)
            << wrong;
    }
    // The count is still one above the start, so the refused changes in the loop left no log row.
    EXPECT_EQ(logRows(), logsBefore + 1);
    EXPECT_EQ(club::changeCardPassword(QStringLiteral("00000009"), QString(), QStringLiteral("x"), QStringLiteral("sys")),
              club::PasswordChange::NoCard);
    // An empty new password would open the card with any text: refused.
    const QString hash = stored(card);
    // The old password is right here, so the refusal can only come from the empty new one.
    EXPECT_EQ(club::changeCardPassword(card, QStringLiteral("Pw 1"), QString(), QStringLiteral("sys")),
              club::PasswordChange::EmptyNew);
    EXPECT_EQ(stored(card), hash);
    EXPECT_EQ(logRows(), logsBefore + 1);
    EXPECT_EQ(testing_support::openTransaction(), QString());
}

namespace {

// A refused step of a card booking or a password change: the operation
// reports the failure, and the card, its money rows and both logs stay as
// they were, with no unit left open.
struct FailedStepCase {
    // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
    // or underscores; GoogleTest rejects a blank or a dash.
    const char* name;
    const char* steps[2][2]; // statement and table, refused in turn
    // Runs the operation while one step is refused and returns true if it reported the failure. It
    // must not change the card beforehand, because the caller compares snapshots around it.
    std::function<bool(const QString& card)> failed;
};

// GoogleTest finds this by argument-dependent lookup, so it stays in the namespace of the struct.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const FailedStepCase& c, std::ostream* os) { *os << c.name; }

bool moneyFailed(const QString& card)
{
    // Starts true and is narrowed by each kind, so one booking that does not fail makes the whole
    // answer false.
    bool failed = true;
    for (MoneyKind k : {MoneyKind::TopUp, MoneyKind::Withdrawal}) {
        // Ten yuan is 1000 fen, well under the 5000 on the card, so the withdrawal cannot stop at
        // BalanceTooLow before it reaches the refused step.
        const club::BookingResult r = club::bookCardMoney(k, card, rt::Money::fromYuan(10), QStringLiteral("sys"));
        // The reported error has to carry the word of the refusal; a booking that fails for some
        // other reason does not count.
        EXPECT_TRUE(r.error.contains(QLatin1String("refused"))) << r.error.toStdString();
        failed = failed && r.outcome == Booking::Failed;
    }
    return failed;
}

// Each entry lists the two writes of its operation. Whichever the operation does first, one of the
// two refusals strikes after the other write has succeeded, and that is the round that needs the
// rollback. An operation that gains a third write needs a further step here and a larger array.
const FailedStepCase kFailedSteps[] = {
    {"AFailedBalanceUpdateOrMoneyRowLeavesNeither", {{"UPDATE", "member_card"}, {"INSERT", "card_money"}}, moneyFailed},
    {"AFailedStepOfARebateLeavesNothingOfIt",
     {{"UPDATE", "member_card"}, {"INSERT", "card_operation_log"}},
     [](const QString& card) {
         return club::bookRebate(card, rt::Money::fromFen(1250), QStringLiteral("12.50"), QStringLiteral("sys")).outcome
             == Booking::Failed;
     }},
    {"AFailedStepOfAPasswordChangeLeavesTheOldPasswordAndNoLogRow",
     {{"UPDATE", "member_card"}, {"INSERT", "operation_log"}},
     [](const QString& card) {
         // "old" is the password the test stores first. Any other text would end as WrongOld
         // before a write is tried.
         return club::changeCardPassword(card, QStringLiteral("old"), QStringLiteral("new"), QStringLiteral("sys"))
             == club::PasswordChange::Failed;
     }},
};

// The parameter comes through WithParamInterface because ClubTest already is a GoogleTest fixture;
// TestWithParam would bring in a second Test base.
class FailedStep : public club_testing::ClubTest, public testing::WithParamInterface<FailedStepCase> {
protected:
    static QString snapshot(const QString& card)
    {
        // In SQL, joining anything with null gives null, so the card needs a stored password
        // before this is called. Otherwise a changed balance or count would not show in the text.
        return one(QStringLiteral("SELECT 卡余额 || '|' || card_password || '|' || (SELECT count(*) FROM card_money) || '|' "
                                  "|| (SELECT count(*) FROM card_operation_log) || '|' "
                                  "|| (SELECT count(*) FROM operation_log) FROM member_card WHERE 会员卡号 = ?"),
                   {card});
    }
};

} // namespace

TEST_P(FailedStep, LeavesTheCardItsRowsAndTheLogsAsTheyWere)
{
    const QString card = QStringLiteral("00000001");
    addCard(card, QStringLiteral("启用"), 5000);
    setPassword(card, QStringLiteral("old"));
    const QString before = snapshot(card);
    for (const auto& step : GetParam().steps) {
        SCOPED_TRACE(std::string(step[0]) + " " + step[1]);
        // Only this one step is refused during the round; allowAll at its end lifts it again. Left
        // in place, the first refusal could stop the second round too early and hide what the
        // second step does.
        refuse(step[0], step[1]);
        EXPECT_TRUE(GetParam().failed(card));
        EXPECT_EQ(snapshot(card), before);
        EXPECT_EQ(testing_support::openTransaction(), QString());
        allowAll();
    }
    // Equal snapshots show that the stored text is unchanged; this shows that the old password
    // still opens the card once the refusals are lifted.
    EXPECT_EQ(club::checkCardPassword(card, QStringLiteral("old")), club::PasswordCheck::Opens);
}

// The third argument names the tests after the cases. Without it they would be numbered 0, 1, 2,
// and a failure would not tell which operation it was.
INSTANTIATE_TEST_SUITE_P(CardOperations, FailedStep, testing::ValuesIn(kFailedSteps),
                         [](const testing::TestParamInfo<FailedStepCase>& info) { return std::string(info.param.name); });
