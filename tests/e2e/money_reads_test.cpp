// A card read while the cursor stands in an amount, through a real X
// server into the built program: at 会员卡存钱 the next member's card read
// with the cursor in 金额 is that member's card, and the amount typed next is
// booked on it alone; at 会员消费结帐 a card read into 实收 leaves the cash
// typed there, and the receipt prints that cash and its change. The rows
// stored and the receipt printed, read back, say what each read did.
#include "program_test.h"

#include "frontdesk/w_member_login_out.h"
#include "frontdesk/w_out.h"
#include "frontdesk/w_out_sk.h"
#include "grid/kit/card_money_window.h"

#include "club/card_operations.h"
#include "club/visits.h"

#include <QRegularExpression>
#include <QThread>

namespace {

using e2e::kFullSpeed;
using e2e::kPerson;
using e2e::kWaitMs;

using e2e::desk::kBalanceFen;
using e2e::desk::kDiscount;
using e2e::desk::kFirst;
using e2e::desk::kGoodsCode;
using e2e::desk::kNext;
using e2e::desk::kPassword;

const e2e::Controls kMoney = {KIT_CARD_MONEY_CONTROLS(E2E_CONTROL)};
const e2e::Controls kEntry = {W_MEMBER_LOGIN_OUT_CONTROLS(E2E_CONTROL)};
const e2e::Controls kOut = {W_OUT_CONTROLS(E2E_CONTROL)};
const e2e::Controls kPay = {W_OUT_SK_CONTROLS(E2E_CONTROL)};

class MoneyReads : public e2e::ProgramTest {
protected:
    void storeData() override
    {
        storeDeskClub({{{kFirst, QStringLiteral("张三")}, {kNext, QStringLiteral("李四")}},
                       kDiscount,
                       kPassword,
                       kBalanceFen,
                       kGoodsCode,
                       {QStringLiteral("A01")}});
        const club::CheckInResult entered =
            club::checkIn({kDiscount, kPassword, QStringLiteral("A01"), QStringLiteral("sys"), {}});
        ASSERT_EQ(entered.outcome, club::CheckIn::Entered) << entered.error.toStdString();
        exec(QStringLiteral("UPDATE receipt_print_setting SET receipt_switch = 't'"));
    }
    // "card:kind:fen" of every card_money row after the stored top-ups.
    static QString moneyRows()
    {
        return one(QStringLiteral("SELECT group_concat(会员卡号 || ':' || kind || ':' || amount, ',') FROM "
                                  "(SELECT * FROM card_money ORDER BY rowid LIMIT -1 OFFSET 2)"));
    }
    static qint64 balance(const QString& card)
    {
        return one(QStringLiteral("SELECT 卡余额 FROM member_card WHERE 会员卡号 = ?"), {card}).toLongLong();
    }
    // A box over window after a read: its text for the failure, closed by
    // the person.
    void closeABoxOver(const QString& window)
    {
        if (x_->activeWindow() == window) return;
        x_->key(QStringLiteral("Return"));
        e2e::waitFor([&] { return x_->activeWindow() == window; }, 2000);
    }
};

} // namespace

// 会员卡存钱 from the menu: the first card read, its check puts the cursor
// in 金额; the next member's card read there; 30 and Enter typed by the
// person, the receipt asked for: 30.00 on the next card alone, on its
// receipt.
TEST_F(MoneyReads, ASecondCardReadInTheAmountIsTheCardTheTopUpGoesOn)
{
    const QString topUp = command(1, 1, QStringLiteral("会员卡存钱"));
    ASSERT_FALSE(topUp.isEmpty()) << shown();
    read(kFirst, kFullSpeed);
    read(kNext, kFullSpeed);
    closeABoxOver(topUp);
    ASSERT_EQ(x_->activeWindow(), topUp) << shown();
    byHand(QStringLiteral("30\r"));
    const QString question = active(QStringLiteral("存款成功"));
    ASSERT_FALSE(question.isEmpty()) << shown();
    x_->key(QStringLiteral("y"));
    ASSERT_TRUE(gone(question)) << shown();
    connectDatabase();
    ASSERT_TRUE(e2e::waitFor([] { return !moneyRows().isEmpty(); }, kWaitMs)) << shown();
    EXPECT_EQ(moneyRows(), kNext + QStringLiteral(":存款:3000"));
    EXPECT_EQ(balance(kFirst), kBalanceFen);
    EXPECT_EQ(balance(kNext), kBalanceFen + 3000);
    const QString printed = receipt();
    EXPECT_TRUE(printed.contains(kNext)) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("30.00"))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(kFirst)) << printed.toStdString();
}

// 会员消费 from the entry desk for a discount card, one goods of 2.00
// scanned, 结帐: the payment opens with the cursor in 实收; 10 typed, a card
// read there, 结帐 clicked: the receipt says 10.00 received and 8.00 back.
TEST_F(MoneyReads, ACardReadIntoTheCashReceivedLeavesTheCashTyped)
{
    const QString entry = command(4, 0, QStringLiteral("会员入场出场"));
    ASSERT_FALSE(entry.isEmpty()) << shown();
    read(kDiscount, kFullSpeed);
    click(entry, kEntry, QStringLiteral("cb_5")); // 消费
    const QString out = active(QStringLiteral("会员消费"));
    ASSERT_FALSE(out.isEmpty()) << shown();
    x_->click(out, e2e::middleOf(kOut, QStringLiteral("sle_1")));
    read(kDiscount, kFullSpeed);
    read(kGoodsCode, e2e::kScanner);
    ASSERT_TRUE(expectTheDeskAfter(out, "the goods"));
    click(out, kOut, QStringLiteral("cb_2")); // 结帐
    const QString pay = active(QStringLiteral("会员消费结帐"));
    ASSERT_FALSE(pay.isEmpty()) << shown();
    byHand(QStringLiteral("10"));
    read(kFirst, kFullSpeed);
    closeABoxOver(pay);
    ASSERT_EQ(x_->activeWindow(), pay) << shown();
    click(pay, kPay, QStringLiteral("cb_2")); // its 结帐
    connectDatabase();
    ASSERT_TRUE(e2e::waitFor([] { return one(QStringLiteral("SELECT count(*) FROM sale_header")) == "1"; }, kWaitMs))
        << shown();
    EXPECT_EQ(one(QStringLiteral("SELECT bianhao || ':' || jine FROM sale_header")), kDiscount + QStringLiteral(":200"));
    ASSERT_TRUE(e2e::waitFor([&] { return receipt().contains(QStringLiteral("找零")); }, kWaitMs)) << shown();
    const QString printed = receipt();
    EXPECT_TRUE(printed.contains(QStringLiteral("收现金额：10.00"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QRegularExpression(QStringLiteral("找零： *8\\.00")))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(kFirst)) << printed.toStdString();
    EXPECT_EQ(balance(kFirst), kBalanceFen);
}
