// What the desk holds for the operator, through a real X server into the
// built program: at 会员消费 the next member's card read over lines not yet
// settled asks first, and 否 keeps them for the member on screen, who pays
// for them; at 会员消费结帐 a short amount received refused by the 结帐
// button, its box closed by a key, is replaced by the amount typed next; at
// 会员卡发卡 the next new card is read where the save left the keyboard.
// The rows stored and the receipt printed, read back, say what was booked.
#include "program_test.h"

#include "cards/w_member_make_card_start.h"
#include "frontdesk/w_out.h"
#include "frontdesk/w_out_sk.h"

#include "club/card_operations.h"
#include "club/visits.h"

#include <QRegularExpression>
#include <QThread>

namespace {

using e2e::kFullSpeed;
using e2e::kWaitMs;

using e2e::desk::kBalanceFen;
using e2e::desk::kDiscount;
using e2e::desk::kFirst;
using e2e::desk::kGoodsCode;
using e2e::desk::kNext;
using e2e::desk::kPassword;

const e2e::Controls kOut = {W_OUT_CONTROLS(E2E_CONTROL)};
const e2e::Controls kPay = {W_OUT_SK_CONTROLS(E2E_CONTROL)};
const e2e::Controls kCardForm = {W_MEMBER_MAKE_CARD_START_CONTROLS(E2E_CONTROL)};

class DeskHolds : public e2e::ProgramTest {
protected:
    void storeData() override
    {
        storeDeskClub({{{kFirst, QStringLiteral("张三")}, {kNext, QStringLiteral("李四")}},
                       kDiscount,
                       kPassword,
                       kBalanceFen,
                       kGoodsCode,
                       {QStringLiteral("A01"), QStringLiteral("A02")}});
        for (const auto& [card, tag] : {std::pair{kFirst, "A01"}, std::pair{kDiscount, "A02"}}) {
            const club::CheckInResult entered =
                club::checkIn({card, kPassword, QString::fromLatin1(tag), QStringLiteral("sys"), {}});
            ASSERT_EQ(entered.outcome, club::CheckIn::Entered) << entered.error.toStdString();
        }
        exec(QStringLiteral("UPDATE receipt_print_setting SET receipt_switch = 't'"));
    }
    static qint64 balance(const QString& card)
    {
        return one(QStringLiteral("SELECT 卡余额 FROM member_card WHERE 会员卡号 = ?"), {card}).toLongLong();
    }
};

} // namespace

// 张三's two goods scanned at 会员消费, the keyboard on the lines; 李四's card
// read: the question comes, Esc (否) keeps the lines and 张三; 结帐 with his
// password books 4.00 on 张三's card, 李四's untouched.
TEST_F(DeskHolds, TheNextMembersCardOverLinesNotSettledAsksAndNoKeepsThem)
{
    const QString out = consumptionOf(kFirst);
    ASSERT_FALSE(out.isEmpty()) << shown();
    x_->click(out, e2e::middleOf(kOut, QStringLiteral("sle_1")));
    read(kFirst, kFullSpeed);
    read(kGoodsCode, e2e::kScanner);
    read(kGoodsCode, e2e::kScanner);
    ASSERT_TRUE(expectTheDeskAfter(out, "the goods"));
    read(kNext, kFullSpeed);
    const QString question = boxOver(out);
    ASSERT_FALSE(question.isEmpty()) << "no question over the lines\n" << shown();
    x_->key(QStringLiteral("Escape"));
    ASSERT_TRUE(gone(question)) << shown();
    ASSERT_TRUE(e2e::waitFor([&] { return x_->activeWindow() == out; }, kWaitMs)) << shown();
    click(out, kOut, QStringLiteral("cb_2")); // 结帐
    const QString pay = active(QStringLiteral("会员消费结帐"));
    ASSERT_FALSE(pay.isEmpty()) << shown();
    byHand(kPassword);
    click(pay, kPay, QStringLiteral("cb_2")); // its 结帐
    connectDatabase();
    ASSERT_TRUE(e2e::waitFor([] { return one(QStringLiteral("SELECT count(*) FROM sale_header")) == "1"; }, kWaitMs))
        << shown();
    EXPECT_EQ(one(QStringLiteral("SELECT bianhao || ':' || jine FROM sale_header")), kFirst + QStringLiteral(":400"));
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM sale_line")), "2");
    EXPECT_EQ(balance(kFirst), kBalanceFen - 400);
    EXPECT_EQ(balance(kNext), kBalanceFen);
}

// 王五's discount card at 会员消费, one goods of 2.00, 结帐: 1 typed in 实收
// and the payment's 结帐 clicked: the real box refuses it; closed by Enter,
// 10 typed replaces the 1: 10.00 received and 8.00 back, booked and printed.
TEST_F(DeskHolds, AShortAmountRefusedByTheButtonIsReplacedByTheNextAmount)
{
    const QString out = consumptionOf(kDiscount);
    ASSERT_FALSE(out.isEmpty()) << shown();
    x_->click(out, e2e::middleOf(kOut, QStringLiteral("sle_1")));
    read(kDiscount, kFullSpeed);
    read(kGoodsCode, e2e::kScanner);
    ASSERT_TRUE(expectTheDeskAfter(out, "the goods"));
    click(out, kOut, QStringLiteral("cb_2")); // 结帐
    const QString pay = active(QStringLiteral("会员消费结帐"));
    ASSERT_FALSE(pay.isEmpty()) << shown();
    byHand(QStringLiteral("1"));
    click(pay, kPay, QStringLiteral("cb_2"));
    const QString box = boxOver(pay);
    ASSERT_FALSE(box.isEmpty()) << "no refusal of the short amount\n" << shown();
    x_->key(QStringLiteral("Return"));
    ASSERT_TRUE(gone(box)) << shown();
    ASSERT_TRUE(e2e::waitFor([&] { return x_->activeWindow() == pay; }, kWaitMs)) << shown();
    connectDatabase();
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM sale_header")), "0");
    byHand(QStringLiteral("10"));
    click(pay, kPay, QStringLiteral("cb_2"));
    ASSERT_TRUE(e2e::waitFor([] { return one(QStringLiteral("SELECT count(*) FROM sale_header")) == "1"; }, kWaitMs))
        << shown();
    EXPECT_EQ(one(QStringLiteral("SELECT bianhao || ':' || jine FROM sale_header")), kDiscount + QStringLiteral(":200"));
    ASSERT_TRUE(e2e::waitFor([&] { return receipt().contains(QStringLiteral("找零")); }, kWaitMs)) << shown();
    const QString printed = receipt();
    EXPECT_TRUE(printed.contains(QStringLiteral("收现金额：10.00"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QRegularExpression(QStringLiteral("找零： *8\\.00")))) << printed.toStdString();
}

// 会员卡发卡 from the menu, 发新卡: the first new card read into 会员卡号,
// its member's name typed, type and state chosen by keys, the password
// typed twice, 保存 by F5; the box said so, closed by Enter; the next new
// card read where the save left the keyboard is the fresh form's number,
// no box, and saved too.
TEST_F(DeskHolds, TheNextNewCardIsReadIntoTheFormTheSaveLeft)
{
    // A sheet of the frame: its 发新卡 reached by Tab from the list.
    const QString frame = command(1, 0, QStringLiteral("健身俱乐部会员管理系统"));
    ASSERT_FALSE(frame.isEmpty()) << shown();
    QThread::msleep(500);
    x_->key(QStringLiteral("Tab Tab"));
    x_->key(QStringLiteral("space"));
    const QString form = boxOver(frame);
    ASSERT_FALSE(form.isEmpty()) << shown();
    const QStringList cards{QStringLiteral("10000011"), QStringLiteral("10000012")};
    for (const QString& no : cards) {
        SCOPED_TRACE(no.toStdString());
        read(no, kFullSpeed); // its Enter moves on to 会员姓名
        ASSERT_TRUE(expectTheDeskAfter(form, "the new card's read"));
        byHand(QStringLiteral("王五\r\r"));
        for (int choice = 0; choice < 2; ++choice) { // 卡类型, 卡状态: its list's first, then on
            x_->key(QStringLiteral("alt+Down"));
            QThread::msleep(300);
            x_->key(QStringLiteral("Return"));
            QThread::msleep(300);
            x_->key(QStringLiteral("Return"));
        }
        click(form, kCardForm, QStringLiteral("sle_password"));
        byHand(kPassword + QStringLiteral("\t") + kPassword);
        x_->key(QStringLiteral("F5"));
        const QString saved = boxOver(form);
        ASSERT_FALSE(saved.isEmpty()) << shown();
        x_->key(QStringLiteral("Return"));
        ASSERT_TRUE(gone(saved)) << shown();
        ASSERT_TRUE(e2e::waitFor([&] { return x_->activeWindow() == form; }, kWaitMs)) << shown();
    }
    connectDatabase();
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(会员卡号 || ':' || 会员姓名) FROM (SELECT * FROM member_card "
                                 "WHERE 会员卡号 IN ('10000011', '10000012') ORDER BY 会员卡号)")),
              QStringLiteral("10000011:王五,10000012:王五"));
}
