// The built program on an X server of its own, in a fresh run folder, worked
// as at the desk: the operator logs in and opens the desks from the menu by
// keys; the card reader and the scanner send their keys through the server,
// with the server's own times, at full speed and at about 8 ms a key, right
// after the card's check, after a scan, a moment after a click on a billed
// line, ended by Tab, and while the program is stopped in the middle of the
// code; a card is read while a box stands over the entry desk. The rows the
// program stored, read back from its database, say what each read did.
#include "program_test.h"

#include "frontdesk/sale_window.h"
#include "frontdesk/w_member_login_out.h"
#include "frontdesk/w_out.h"
#include "frontdesk/w_out_sk.h"

#include "club/card_operations.h"
#include "club/stock.h"
#include "club/visits.h"

#include <QThread>
#include <algorithm>

namespace {

using testing_support::cachedHash;

const QString kCard = QStringLiteral("10000001");
const QString kEntering = QStringLiteral("10000002"); // a member not yet in
const QString kPassword = QStringLiteral("123");
constexpr qint64 kBalanceFen = 10000;

using e2e::kBetweenReadsMs;
using e2e::kFullSpeed;
using e2e::kPerson;
using e2e::kScanner;
using e2e::kWaitMs;
using e2e::middleOf;

// The desks' controls, as their windows lay them out.
const e2e::Controls kSale = {SALE_WINDOW_CONTROLS(E2E_CONTROL)}; // 商品销售, 会员入场消费
const e2e::Controls kEntry = {W_MEMBER_LOGIN_OUT_CONTROLS(E2E_CONTROL)};
const e2e::Controls kOut = {W_OUT_CONTROLS(E2E_CONTROL)};
const e2e::Controls kPay = {W_OUT_SK_CONTROLS(E2E_CONTROL)};

// The goods, each scanned in its own way, in this order.
struct Goods {
    const char* code; // EAN-13, the length a scanner reads most
    const char* name;
    qint64 fen;
    int delayMs;      // the scanner's speed
    int afterClickMs; // > 0: this long after a click on a billed line's code
    char end;         // the scanner's last key: Enter, or Tab as some are set
    int stopMs;       // > 0: the program stopped this long once kStopAfter keys are sent
    const char* scan;
};
constexpr int kStopAfter = 4; // some 30 ms into the code
constexpr Goods kGoods[] = {
    // At the counter sales straight after the card's check, the cursor still
    // in its number.
    {"6901234567892", "矿泉水", 200, kFullSpeed, 0, '\r', 0, "the first goods at full speed"},
    // The cursor on the line just scanned, in no edit.
    {"6909876543212", "毛巾", 1500, kScanner, 0, '\r', 0, "the second goods at 8 ms a key right after a scan"},
    // A cashier's hand from the mouse to the scanner.
    {"6923450657713", "果汁", 650, kFullSpeed, 300, '\r', 0,
     "the third goods at full speed 0.3 s after a click on a billed line"},
    {"6921168509256", "可乐", 300, kScanner, 450, '\r', 0,
     "the fourth goods at 8 ms a key 0.45 s after a click on a billed line"},
    // A Tab once moved the cursor on into the line's price: the next code
    // became one.
    {"6901234560015", "毛巾架", 500, kScanner, 0, '\t', 0, "the fifth goods at 8 ms a key ended by Tab"},
    {"6901234560022", "护腕", 400, kScanner, 0, '\t', 0, "the sixth goods ended by Tab right after the fifth"},
    // A receipt printing, a virus scan: the keys wait in the server's queue
    // with their own times while the program does not read them.
    {"6901234560039", "能量棒", 250, kScanner, 0, '\r', 150,
     "the seventh goods at 8 ms a key, the program stopped 150 ms in the middle"},
};
constexpr qint64 kStock = 50;

class DeviceReads : public e2e::ProgramTest {
protected:
    // Two stored-value cards with money and a password, the first's member
    // entered with a hand tag, goods in stock: booked through the club's own
    // rules.
    void storeData() override
    {
        exec(QStringLiteral("INSERT INTO card_type (type_name, uses) VALUES ('储值卡', 0)"));
        for (const QString& card : {kCard, kEntering}) {
            exec(QStringLiteral("INSERT INTO member_card (会员卡号, 会员姓名, 卡类型, 卡状态, 卡余额, card_password) "
                                "VALUES (?, ?, '储值卡', '启用', 0, ?)"),
                 {card, card == kCard ? QStringLiteral("张三") : QStringLiteral("李四"), cachedHash(kPassword)});
            exec(QStringLiteral("UPDATE member_card SET 发卡日期 = '2026-01-05 09:00:00' WHERE 会员卡号 = ?"), {card});
            ASSERT_EQ(
                club::bookCardMoney(club::MoneyKind::TopUp, card, rt::Money::fromFen(kBalanceFen), QStringLiteral("sys"))
                    .outcome,
                club::Booking::Booked);
        }
        for (const Goods& g : kGoods) {
            const QString code = QString::fromLatin1(g.code), name = QString::fromUtf8(g.name);
            exec(QStringLiteral(
                     "INSERT INTO goods (id, 商品编号, 商品名称, 商品数量, 预售价, 折扣) VALUES (?, ?, ?, 0, ?, 10000)"),
                 {QStringLiteral("id-") + code, code, name, rt::Bind(qlonglong(g.fen))});
            const club::StockResult r = club::bookStock({QDate::currentDate(), code, name, club::kReceipt, kStock});
            ASSERT_EQ(r.outcome, club::StockBooking::Booked) << r.error.toStdString();
        }
        exec(QStringLiteral("INSERT INTO hand_tag (id, status) VALUES ('A01', '空闲'), ('A02', '空闲')"));
        const club::CheckInResult entered =
            club::checkIn({kCard, kPassword, QStringLiteral("A01"), QStringLiteral("sys"), {}});
        ASSERT_EQ(entered.outcome, club::CheckIn::Entered) << entered.error.toStdString();
        // The consumption's payment prints no receipt.
        exec(QStringLiteral("UPDATE receipt_print_setting SET receipt_switch = 'f'"));
    }

    // A command of the frame's menu, its first item.
    QString command(int group, const QString& title) { return ProgramTest::command(group, 0, title); }

    // The goods as the scanner reads them (kGoods); line: a billed line's code.
    void scanTheGoods(const QString& desk, QPoint line)
    {
        for (const Goods& g : kGoods) {
            if (g.afterClickMs > 0) {
                x_->click(desk, line);
                QThread::msleep(g.afterClickMs);
            }
            const QString keys = QString::fromLatin1(g.code) + QLatin1Char(g.end);
            if (g.stopMs > 0) {
                const QString error = x_->typeWhileStopped(keys, kScanner / 2, kStopAfter, program_.processId(), g.stopMs);
                EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            } else {
                x_->type(keys, g.delayMs);
            }
            QThread::msleep(kBetweenReadsMs);
            expectTheDeskAfter(desk, g.scan);
        }
    }
    // 结帐 at a counter sale, the card's password typed: the question that
    // follows (消费成功), or empty.
    QString payByCard(const QString& sale)
    {
        click(sale, kSale, QStringLiteral("cb_1")); // 结帐
        if (active(QStringLiteral("会员卡密码验证")).isEmpty()) return {};
        x_->type(kPassword + QLatin1Char('\r'), kPerson);
        return active(QStringLiteral("消费成功"));
    }

    // Waits for the payment's rows, then: each goods on a line of its own,
    // one of it, the stock and the card's balance lowered by exactly that.
    void expectEachGoodsSoldOnce(const QString& card = kCard)
    {
        connectDatabase();
        // The card is charged with the lines, in one unit.
        const bool paid = e2e::waitFor([&] { return balance(card) != kBalanceFen; }, kWaitMs);
        ASSERT_TRUE(paid) << "nothing was paid\n" << shown();
        QStringList lines, left;
        qint64 due = 0;
        for (const Goods& g : kGoods) {
            lines << QStringLiteral("%1×1=%2").arg(QString::fromLatin1(g.code)).arg(g.fen);
            left << QStringLiteral("%1:%2").arg(QString::fromLatin1(g.code)).arg(kStock - 1);
            due += g.fen;
        }
        EXPECT_EQ(storedLines(), lines.join(QLatin1Char(',')));
        std::sort(left.begin(), left.end());
        EXPECT_EQ(stock(), left.join(QLatin1Char(',')));
        EXPECT_EQ(balance(card), kBalanceFen - due);
    }
    // "code×quantity=amount" in the order stored.
    static QString storedLines()
    {
        return one(QStringLiteral("SELECT group_concat(bianhao || '×' || shu || '=' || jine, ',') FROM "
                                  "(SELECT * FROM sale_line ORDER BY rowid)"));
    }
    // "code:stock" by code.
    static QString stock()
    {
        return one(QStringLiteral("SELECT group_concat(商品编号 || ':' || 商品数量, ',') FROM "
                                  "(SELECT * FROM goods ORDER BY 商品编号)"));
    }
    static qint64 balance(const QString& card)
    {
        return one(QStringLiteral("SELECT 卡余额 FROM member_card WHERE 会员卡号 = ?"), {card}).toLongLong();
    }
};

} // namespace

// 商品外卖: the card read into 会员卡号 where the desk opens, the goods
// scanned at once (the cursor still in the card's number: they are sold to
// the card, which stays), 结帐 on the card with its password, a scan while
// 消费成功 asks about the receipt, no receipt.
TEST_F(DeviceReads, TheCounterSaleSellsEachScanOnce)
{
    const QString sale = command(5, QStringLiteral("商品销售"));
    ASSERT_FALSE(sale.isEmpty()) << shown();
    read(kCard, kFullSpeed);
    expectTheDeskAfter(sale, "the card");
    scanTheGoods(sale, e2e::billedLineOf(kSale, QStringLiteral("dw_1")));
    const QString question = payByCard(sale);
    ASSERT_FALSE(question.isEmpty()) << shown();
    // The next buyer's goods read while the question is up answers nothing:
    // the cashier does.
    read(QString::fromLatin1(kGoods[0].code), kFullSpeed);
    EXPECT_EQ(x_->activeWindow(), question) << "a scan answered 消费成功\n" << shown();
    x_->key(QStringLiteral("n"));
    EXPECT_TRUE(gone(question)) << shown();
    expectEachGoodsSoldOnce();
}

// 会员消费 from the entry desk: the card read there and 消费; at the
// check-out the card read again into 会员卡号 over the number it shows, the
// goods scanned, 结帐 on the card with its password.
TEST_F(DeviceReads, TheConsumptionCheckOutBillsEachScanOnce)
{
    const QString entry = command(4, QStringLiteral("会员入场出场"));
    ASSERT_FALSE(entry.isEmpty()) << shown();
    read(kCard, kFullSpeed);
    click(entry, kEntry, QStringLiteral("cb_5")); // 消费
    const QString out = active(QStringLiteral("会员消费"));
    ASSERT_FALSE(out.isEmpty()) << shown();
    const QPoint cardNumber = middleOf(kOut, QStringLiteral("sle_1")); // 会员卡号
    x_->click(out, cardNumber);
    read(kCard, kFullSpeed);
    if (!expectTheDeskAfter(out, "the card read over the number shown")) {
        // On with the card typed anew over the number selected.
        x_->click(out, cardNumber);
        x_->key(QStringLiteral("ctrl+a"));
        read(kCard, kPerson);
    }
    scanTheGoods(out, e2e::billedLineOf(kOut, QStringLiteral("dw_1")));
    click(out, kOut, QStringLiteral("cb_2")); // 结帐
    const QString pay = active(QStringLiteral("会员消费结帐"));
    ASSERT_FALSE(pay.isEmpty()) << shown();
    x_->type(kPassword, kPerson);             // into 卡密码, where the payment opens
    click(pay, kPay, QStringLiteral("cb_2")); // its 结帐
    expectEachGoodsSoldOnce();
}

// 会员入场出场: the member's card read, the password typed, Enter before the
// hand tag: 请输入手牌号. The card read again while it is up answers nothing;
// once the person closed the box the read is in 卡号 and checked, and with
// the password and the tag the member enters. 入场购物 opens with the card
// checked, the cursor in its number: the goods scanned at once are sold to
// that card.
TEST_F(DeviceReads, AReadBehindTheEntryBoxEntersTheMemberWhoseSaleGoesOnTheCard)
{
    const QString entry = command(4, QStringLiteral("会员入场出场"));
    ASSERT_FALSE(entry.isEmpty()) << shown();
    read(kEntering, kFullSpeed);
    x_->type(kPassword + QStringLiteral("\r\r"), kPerson);
    const QString box = active(QStringLiteral("提示"));
    ASSERT_FALSE(box.isEmpty()) << "no 请输入手牌号\n" << shown();
    read(kEntering, kFullSpeed);
    EXPECT_EQ(x_->activeWindow(), box) << "the read answered the box\n" << shown();
    x_->key(QStringLiteral("Return"));
    ASSERT_TRUE(gone(box)) << shown();
    ASSERT_FALSE(active(QStringLiteral("会员入场出场")).isEmpty()) << shown();
    QThread::msleep(kBetweenReadsMs);
    x_->type(kPassword + QStringLiteral("\rA02\r"), kPerson);
    connectDatabase();
    const auto visits = [] {
        return one(QStringLiteral("SELECT group_concat(手牌号 || ':' || ifnull(出场时间, 'in'), ',') FROM entry_log "
                                  "WHERE 会员卡号 = ?"),
                   {kEntering});
    };
    ASSERT_TRUE(e2e::waitFor([&] { return visits() == QStringLiteral("A02:in"); }, kWaitMs))
        << visits().toStdString() << '\n'
        << shown();
    closeDatabase();
    ASSERT_TRUE(expectTheDeskAfter(entry, "the entry"));

    click(entry, kEntry, QStringLiteral("cb_6")); // 入场购物
    const QString sale = active(QStringLiteral("会员入场消费"));
    ASSERT_FALSE(sale.isEmpty()) << shown();
    scanTheGoods(sale, e2e::billedLineOf(kSale, QStringLiteral("dw_1")));
    const QString question = payByCard(sale);
    ASSERT_FALSE(question.isEmpty()) << shown();
    x_->key(QStringLiteral("n"));
    EXPECT_TRUE(gone(question)) << shown();
    expectEachGoodsSoldOnce(kEntering);
}
