// Card passwords: set as a hash, verified exactly, and what a card without
// one gets where a password is asked.
#include "club_fixture.h"

#include "club/card_password.h"
#include "runtime/core/unit_of_work.h"

using club::PasswordCheck;
using club::PasswordUse;

namespace {

class CardPassword : public club_testing::ClubTest {
protected:
    // setCardPassword writes into the caller's transaction and does not commit, so the commit is
    // made here. If it returns false, the commit is skipped and the unit goes out of scope
    // uncommitted.
    bool set(const QString& no, const QString& password)
    {
        rt::UnitOfWork unit;
        return club::setCardPassword(unit.transaction(), no, password) && unit.commit() == 0;
    }
};

// The exact text opens the card: neither case nor a trailing blank is forgiven.
TEST_F(CardPassword, ASetPasswordIsAHashThatOnlyTheExactTextOpens)
{
    addCard(QStringLiteral("00000001"));
    addCard(QStringLiteral("00000002"));
    ASSERT_TRUE(set(QStringLiteral("00000001"), QStringLiteral("Pw 1")));
    EXPECT_TRUE(stored(QStringLiteral("00000001")).startsWith(QStringLiteral("$argon2id$")));
    EXPECT_FALSE(stored(QStringLiteral("00000001")).contains(QStringLiteral("Pw 1")));

    struct Case {
        const char* no;
        const char* typed;
        PasswordCheck expected;
    };
    // A card without a password answers NoPassword whatever is typed, even nothing, so an empty
    // entry does not count as a match. A missing card has its own answer and is not reported as
    // Wrong.
    const Case cases[] = {
        {"00000001", "Pw 1", PasswordCheck::Opens},  {"00000001", "pw 1", PasswordCheck::Wrong},
        {"00000001", "Pw 1 ", PasswordCheck::Wrong}, {"00000001", "", PasswordCheck::Wrong},
        {"00000002", "", PasswordCheck::NoPassword}, {"00000002", "Pw 1", PasswordCheck::NoPassword},
        {"00000009", "Pw 1", PasswordCheck::NoCard},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(club::checkCardPassword(QString::fromUtf8(c.no), QString::fromUtf8(c.typed)), c.expected)
            << c.no << " [" << c.typed << "]";
        EXPECT_EQ(testing_support::openTransaction(), QString());
    }

    // An empty password takes it away; a card that is not there takes none.
    ASSERT_TRUE(set(QStringLiteral("00000001"), QString()));
    // Null is stored, not a hash of the empty text. The former password therefore gives NoPassword
    // afterwards, not Wrong.
    EXPECT_EQ(stored(QStringLiteral("00000001")), "<null>");
    EXPECT_EQ(club::checkCardPassword(QStringLiteral("00000001"), QStringLiteral("Pw 1")), PasswordCheck::NoPassword);
    EXPECT_FALSE(set(QStringLiteral("00000009"), QStringLiteral("x")));
}

TEST_F(CardPassword, ACardWithoutAPasswordIsRefusedWhereMoneyOrTheOldPasswordIsAsked)
{
    addCard(QStringLiteral("00000001"), QStringLiteral("启用"), 0, 0, testing_support::cachedHash(QStringLiteral("123")));
    addCard(QStringLiteral("00000002"));                                                   // null
    addCard(QStringLiteral("00000003"), QStringLiteral("启用"), 0, 0, QStringLiteral("")); // empty
    struct Case {
        const char* no;
        const char* typed;
        // The answers expected from opens() for the same card and text under the three uses.
        bool identify, payment, change;
    };
    // Without a stored password, null or empty alike, any text identifies the card, but payment
    // and change stay closed. With one, the three uses agree: 123 opens them and 124 opens none.
    // Card 00000009 does not exist and is refused throughout, so leniency in identifying needs a
    // stored card.
    const Case cases[] = {
        {"00000001", "123", true, true, true}, {"00000001", "124", false, false, false},
        {"00000002", "", true, false, false},  {"00000002", "anything", true, false, false},
        {"00000003", "", true, false, false},  {"00000009", "123", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.no) + " [" + c.typed + "]");
        const QString no = QString::fromUtf8(c.no), typed = QString::fromUtf8(c.typed);
        EXPECT_EQ(club::opens(no, typed, PasswordUse::Identify), c.identify);
        EXPECT_EQ(club::opens(no, typed, PasswordUse::Payment), c.payment);
        EXPECT_EQ(club::opens(no, typed, PasswordUse::Change), c.change);
    }
    EXPECT_EQ(club::kStoredValuePasswordRefusal, "卡类型为：储值卡，请录入卡密码 ...");
}

} // namespace
