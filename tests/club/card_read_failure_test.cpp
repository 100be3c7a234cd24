// A card that cannot be read (the file damaged under the card table's key)
// is a failure at every desk, said in the engine's words: never a missing
// card that sends the operator to issue it again.
#include "desk_fixture.h"

#include "club/card_check.h"
#include "club/card_password.h"
#include "club/consumption.h"
#include "club/consumption_refusals.h"
#include "club/counter_sale.h"
#include "club/counter_sale_refusals.h"
#include "club/desk_refusals.h"
#include "club/redemption.h"
#include "club/visits.h"

#include <functional>

namespace {

// Kept at namespace scope so that the roads below, lambdas without captures, can use it.
const QString kCard = QStringLiteral("00000001");

class CardReadFailure : public club_testing::DeskTest {
protected:
    // The order matters: the rows are written while the card table's index is still whole, and the
    // damage comes last.
    void SetUp() override
    {
        DeskTest::SetUp();
        // The second argument here is the card type, not a state as in the other card tests.
        addCard(kCard, QStringLiteral("储值卡"));
        // Balance, points and stock are ample for what the roads ask: 200 fen against 10000, 500
        // points against 10000, one piece of 10. A refusal for lack of any of them cannot stand in
        // for the read failure.
        exec(QStringLiteral("UPDATE member_card SET 卡余额 = 10000, 卡积分 = 10000"));
        exec(QStringLiteral("INSERT INTO goods (id, 商品编号, 商品名称, 商品数量, 预售价, 折扣) "
                            "VALUES ('g1', 'G1', '矿泉水', 10, 200, 10000)"));
        exec(QStringLiteral("INSERT INTO redeemable_goods (id, bianhao, name, points_needed, stock) "
                            "VALUES ('r1', 'R1', '水杯', 500, 10)"));
        // SQLite gives this name to the index it builds itself for a table's key. A look-up by
        // card number goes through it, while a scan of the whole table does not need it.
        damageIndex(QStringLiteral("sqlite_autoindex_member_card_1"));
    }
};

TEST_F(CardReadFailure, EveryDeskSaysTheReadFailedAndBooksNothing)
{
    struct Case {
        const char* desk;
        // The desk's road on the card: whether it ended as a failure, and
        // the text its box shows.
        std::function<std::pair<bool, QString>()> road;
    };
    // One entry for each way a desk reaches the card. The outcome types differ, so each road
    // reduces its own to a pair of failed and text, and the loop can judge them alike. A new desk
    // that reads cards belongs in this list.
    const Case cases[] = {
        {"card check (entry, card money, redemption)",
         [] {
             const club::CheckedCard c = club::checkCard(kCard);
             // The whole checked card is passed, not just its outcome, because the engine's words
             // have to reach the text.
             return std::pair{c.outcome == club::CardCheck::Failed, club::refusalText(c)};
         }},
        {"card check at the counter sale",
         [] {
             const club::CheckedCard c = club::checkCard(kCard);
             return std::pair{c.outcome == club::CardCheck::Failed, club::refusalText(c, club::Desk::CounterSale)};
         }},
        {"consumption look-up",
         [] {
             const club::CardLookupResult r = club::lookUpCheckoutCard(kCard, {});
             return std::pair{r.outcome == club::CardLookup::Failed, club::refusalText(r)};
         }},
        {"consumption settlement",
         [] {
             // The request is complete, with password, line and operator, so that nothing but the
             // card can stop it.
             club::SettleRequest q;
             q.cardNo = kCard;
             q.password = QStringLiteral("123");
             club::ConsumptionLine l;
             l.goodsCode = QStringLiteral("G1");
             l.name = QStringLiteral("矿泉水");
             l.price = rt::Money::fromFen(200);
             l.quantity = 1;
             q.lines = {l};
             q.operatorName = QStringLiteral("sys");
             const club::SettleResult r = club::settleConsumption(q);
             // The refusal and the error are joined, so the engine's words may stand in either.
             return std::pair{r.outcome == club::Settle::Failed, club::refusalText(r) + QLatin1Char('\n') + r.error};
         }},
        {"counter sale, before the password",
         [] {
             const club::CheckoutResult r = club::cardCanPay(kCard, rt::Money::fromFen(200));
             // The counter sale has an outcome of its own for this, CardUnreadable, both here and
             // at the check-out, where the other desks say Failed.
             return std::pair{r.outcome == club::Checkout::CardUnreadable, club::refusalText(r)};
         }},
        {"counter sale check-out",
         [] {
             club::SaleRequest q;
             q.road = club::SaleRoad::Card;
             q.cardNo = kCard;
             q.password = QStringLiteral("123");
             club::SaleLine l;
             l.goodsCode = QStringLiteral("G1");
             l.goodsName = QStringLiteral("矿泉水");
             l.quantity = 1;
             l.price = rt::Money::fromFen(200);
             q.lines = {l};
             const club::CheckoutResult r = club::checkOutSale(q);
             return std::pair{r.outcome == club::Checkout::CardUnreadable, club::refusalText(r)};
         }},
        {"the card password dialog",
         [] {
             QString error;
             const club::PasswordCheck c = club::checkCardPassword(kCard, QStringLiteral("123"), &error);
             return std::pair{c == club::PasswordCheck::Failed, club::cardReadFailedText(error)};
         }},
        {"redemption, the card's points",
         [] {
             QString error;
             // An empty result alone could also mean that there is no such card; the error text is
             // what marks a failed read.
             const bool none = !club::cardPoints(kCard, &error);
             return std::pair{none && !error.isEmpty(), club::cardReadFailedText(error)};
         }},
        {"redemption",
         [] {
             const club::RedeemResult r = club::redeemPoints(kCard, {{QStringLiteral("水杯"), 1}});
             return std::pair{r.outcome == club::Redeem::Failed, r.error};
         }},
        {"entry",
         [] {
             const club::CheckInResult r =
                 club::checkIn({kCard, QStringLiteral("123"), QStringLiteral("A01"), QStringLiteral("sys"), {}});
             return std::pair{r.outcome == club::CheckIn::Failed, r.error};
         }},
    };
    // The engine's message for a damaged file. It has to appear in each desk's text, so a general
    // word of failure is not enough.
    const QString damaged = QStringLiteral("数据库文件已损坏");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desk);
        // The road runs here, under the trace with the desk's name, so a failed expectation tells
        // which desk it was.
        const auto [failed, text] = c.road();
        EXPECT_TRUE(failed);
        EXPECT_TRUE(text.contains(damaged)) << text.toStdString();
        for (const QString& missing : {club::kCardNotStored, QStringLiteral("无该卡信息 ...")})
            EXPECT_FALSE(text.contains(missing)) << text.toStdString();
    }
    // Nothing was booked anywhere.
    EXPECT_EQ(one(QStringLiteral("SELECT 卡余额 || ',' || 卡积分 FROM member_card")), "10000,10000");
    // Counts cannot be negative, so a sum of 0 means that sales, entries and redemptions are each
    // empty.
    EXPECT_EQ(one(QStringLiteral("SELECT (SELECT count(*) FROM sale_line) + (SELECT count(*) FROM entry_log) "
                                 "+ (SELECT count(*) FROM points_redemption)")),
              "0");
    // The stock is still the 10 it began with, so neither sale road took a piece off before it met
    // the unreadable card.
    EXPECT_EQ(one(QStringLiteral("SELECT 商品数量 FROM goods")), "10");
}

} // namespace
