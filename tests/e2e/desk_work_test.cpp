// What the desk holds for the operator, through a real X server into the
// built program: at 会员消费 the next member's card read over lines not yet
// settled asks first, and 否 keeps them for the member on screen, who pays
// for them; at 会员消费结帐 a short amount received refused by the 结帐
// button, its box closed by a key, is replaced by the amount typed next; at
// 会员卡发卡 a new card read, behind the save's box or while the person types
// the name or the password, is the number and leaves the person's typing
// where it was; 会员入场出场's member picker takes a card read as it opens.
// The rows stored and the receipt printed, read back, say what was booked.
#include "program_test.h"

#include "cards/w_member_make_card_start.h"
#include "frontdesk/w_login_pickers.h"
#include "frontdesk/w_member_login_out.h"
#include "frontdesk/w_out.h"
#include "frontdesk/w_out_sk.h"

#include "club/card_operations.h"
#include "club/card_password.h"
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
const e2e::Controls kEntry = {W_MEMBER_LOGIN_OUT_CONTROLS(E2E_CONTROL)};
const e2e::Controls kCardForm = {W_MEMBER_MAKE_CARD_START_CONTROLS(E2E_CONTROL)};
const e2e::Controls kPicker = {FRONTDESK_PICKER_CONTROLS(E2E_CONTROL)};

class DeskHolds : public e2e::ProgramTest {
protected:
    void storeData() override
    {
        storeDeskClub({{{kFirst, QStringLiteral("张三")}, {kNext, QStringLiteral("李四")}},
                       kDiscount,
                       kPassword,
                       kBalanceFen,
                       kGoodsCode,
                       {QStringLiteral("A01"), QStringLiteral("A02"), QStringLiteral("A03")}});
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
    // From 会员姓名: the name, then 卡类型 and 卡状态 each its list's first.
    void nameTypeAndState(const QString& name)
    {
        byHand(name + QStringLiteral("\r\r"));
        for (int choice = 0; choice < 2; ++choice) {
            x_->key(QStringLiteral("alt+Down"));
            QThread::msleep(300);
            x_->key(QStringLiteral("Return"));
            QThread::msleep(300);
            x_->key(QStringLiteral("Return"));
        }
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

// 会员卡发卡 from the menu, 发新卡: the first new card read into 会员卡号
// (its Enter moves on to 会员姓名), its member's name typed, type and state
// chosen by keys, the password typed twice, 保存 by F5; while its box is up
// the next new card is read. Once the box is closed by Enter, that read is
// the fresh form's number and the keyboard is in 会员卡号: Enter moves on to
// the name, and that card is saved too.
TEST_F(DeskHolds, TheNextNewCardIsReadIntoTheFormTheSaveLeft)
{
    const QString form = newCardForm();
    ASSERT_FALSE(form.isEmpty()) << shown();
    const QStringList cards{QStringLiteral("10000011"), QStringLiteral("10000012")};
    read(cards.front(), kFullSpeed);
    ASSERT_TRUE(expectTheDeskAfter(form, "the new card's read"));
    for (const QString& no : cards) {
        SCOPED_TRACE(no.toStdString());
        nameTypeAndState(QStringLiteral("王五"));
        click(form, kCardForm, QStringLiteral("sle_password"));
        byHand(kPassword + QStringLiteral("\t") + kPassword);
        x_->key(QStringLiteral("F5"));
        const QString saved = boxOver(form);
        ASSERT_FALSE(saved.isEmpty()) << shown();
        if (no == cards.front()) read(cards.back(), kFullSpeed);
        QThread::msleep(e2e::kBetweenReadsMs);
        x_->key(QStringLiteral("Return"));
        ASSERT_TRUE(gone(saved)) << shown();
        ASSERT_TRUE(e2e::waitFor([&] { return x_->activeWindow() == form; }, kWaitMs)) << shown();
        if (no == cards.front()) {
            QThread::msleep(e2e::kBetweenReadsMs);
            byHand(QStringLiteral("\r"));
        }
    }
    connectDatabase();
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(会员卡号 || ':' || 会员姓名) FROM (SELECT * FROM member_card "
                                 "WHERE 会员卡号 IN ('10000011', '10000012') ORDER BY 会员卡号)")),
              QStringLiteral("10000011:王五,10000012:王五"));
}

// 会员卡发卡: the member's name typed first, then 卡密码 clicked and "12"
// typed, the new card read, "3" typed: the read is 会员卡号 and the person's
// keys went on where they were typed. 确认卡密码 "123" and 保存 store the card
// with that name and password.
TEST_F(DeskHolds, ANewCardReadWhileThePersonTypesLeavesTheTypingWhereItWas)
{
    const QString form = newCardForm();
    ASSERT_FALSE(form.isEmpty()) << shown();
    const QString card = QStringLiteral("10000013");
    byHand(QStringLiteral("\r")); // from the empty 会员卡号 on to 会员姓名
    nameTypeAndState(QStringLiteral("Zhou"));
    click(form, kCardForm, QStringLiteral("sle_password"));
    byHand(QStringLiteral("12"));
    read(card, kFullSpeed);
    ASSERT_TRUE(expectTheDeskAfter(form, "the new card's read"));
    byHand(QStringLiteral("3\t123"));
    x_->key(QStringLiteral("F5"));
    const QString saved = boxOver(form);
    ASSERT_FALSE(saved.isEmpty()) << shown();
    x_->key(QStringLiteral("Return"));
    ASSERT_TRUE(gone(saved)) << shown();
    connectDatabase();
    EXPECT_EQ(one(QStringLiteral("SELECT 会员姓名 FROM member_card WHERE 会员卡号 = ?"), {card}), QStringLiteral("Zhou"))
        << shown();
    EXPECT_EQ(club::checkCardPassword(card, QStringLiteral("123")), club::PasswordCheck::Opens);
}

// 会员选择 opened by 选择会员 at 会员入场出场 and a card read at once, with the
// keyboard where the picker put it: no box, the search finds that card, and
// 选择 hands it to 卡号, where Enter, the password and a hand tag enter the
// member.
TEST_F(DeskHolds, TheEntrysMemberPickerTakesACardReadAsItOpens)
{
    const QString entry = command(4, 0, QStringLiteral("会员入场出场"));
    ASSERT_FALSE(entry.isEmpty()) << shown();
    click(entry, kEntry, QStringLiteral("cb_3")); // 选择会员
    const QString picker = active(QStringLiteral("会员选择"));
    ASSERT_FALSE(picker.isEmpty()) << shown();
    read(kNext, kFullSpeed);
    ASSERT_TRUE(expectTheDeskAfter(picker, "the card's read"));
    click(picker, kPicker, QStringLiteral("cb_save")); // 选择
    ASSERT_TRUE(gone(picker)) << shown();
    ASSERT_TRUE(e2e::waitFor([&] { return x_->activeWindow() == entry; }, kWaitMs)) << shown();
    click(entry, kEntry, QStringLiteral("sle_1"));
    byHand(QStringLiteral("\r") + kPassword + QStringLiteral("\rA03\r"));
    connectDatabase();
    const auto visits = [] {
        return one(
            QStringLiteral("SELECT group_concat(会员卡号 || ':' || 手牌号, ',') FROM entry_log WHERE 出场时间 IS NULL "
                           "AND 手牌号 = 'A03'"));
    };
    ASSERT_TRUE(e2e::waitFor([&] { return visits() == kNext + QStringLiteral(":A03"); }, kWaitMs))
        << visits().toStdString() << '\n'
        << shown();
}
