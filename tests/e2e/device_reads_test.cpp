// The built program on an X server of its own, in a fresh run folder, worked
// as at the desk: the operator logs in and opens the desks from the menu by
// keys; the card reader and the scanner send their keys through the server,
// with the server's own times, at full speed and at about 8 ms a key, right
// after the card's check, after a scan, a moment after a click on a billed
// line, ended by Tab, and while the program is stopped in the middle of the
// code; a card is read while a box stands over the entry desk. The rows the
// program stored, read back from its database, say what each read did.
#include "x_session.h"

#include "club/card_operations.h"
#include "club/stock.h"
#include "club/visits.h"
#include "support/database_test.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <iostream>

namespace {

using testing_support::cachedHash;

const QString kClass = QStringLiteral("clubmain");
const QString kFrame = QStringLiteral("健身俱乐部会员管理系统");
const QString kCard = QStringLiteral("10000001");
const QString kEntering = QStringLiteral("10000002"); // a member not yet in
const QString kPassword = QStringLiteral("123");
constexpr qint64 kBalanceFen = 10000;

// Generous: the first start of the program on a loaded machine loads every font.
constexpr int kWaitMs = 30000;
// After each burst of a device: the desk has taken it before the next one.
constexpr int kBetweenReadsMs = 300;
// xdotool's delays: a reader at full speed, a scanner at its default of
// about 8 ms a key, a person.
constexpr int kFullSpeed = 0;
constexpr int kScanner = 16;
constexpr int kPerson = 240;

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

// A point of a window given in the program's units (a pixel is 32/7 units
// across, 4 down), as the desks lay out their controls.
QPoint units(int x, int y) { return {x * 7 / 32, y / 4}; }
QPoint middle(int x, int y, int width, int height) { return units(x + width / 2, y + height / 2); }
// A billed line's code in a grid at x, y with at least two billed lines: 36
// pixels down is on the first or the second whatever the header's height.
QPoint billedLine(int x, int y) { return units(x, y) + QPoint(40, 36); }

class DeviceReads : public testing_support::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // Only this run's screens stay beside the test.
        QDir screens(QStringLiteral(CLUBMAIN_E2E_SCREENS));
        for (const QString& f : screens.entryList({testName() + QStringLiteral("-*.png")})) screens.remove(f);
        prepareRunFolder();
        if (HasFatalFailure()) return;
        storeTheClubsData();
        if (HasFatalFailure()) return;
        x_ = std::make_unique<e2e::XSession>();
        const QString error = x_->start();
        // No display is a failure: this test is what drives the real keys.
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        startProgram();
        if (HasFatalFailure()) return;
        logIn();
    }
    void TearDown() override
    {
        if (HasFailure() && x_) {
            keepTheScreen(QStringLiteral("at-the-end"));
            std::cerr << shown() << '\n';
        }
        if (program_.state() != QProcess::NotRunning) {
            program_.terminate();
            if (!program_.waitForFinished(5000)) program_.kill();
            program_.waitForFinished(5000);
        }
        x_.reset();
        DatabaseTest::TearDown();
    }

    // As the starter prepares it: the delivered database and the default
    // ini files (DatabaseTest), the pictures; the tip of the day off and
    // receipts into a file of the folder, off the printer.
    void prepareRunFolder()
    {
        const QDir pics(QStringLiteral(CLUBMAIN_SOURCE_DIR "/resources/pics"));
        for (const QString& f : pics.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(pics.filePath(f), path(QStringLiteral("pics/") + f)));
        QFile ini(path(QStringLiteral("setup.ini")));
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        QByteArray text = ini.readAll();
        ini.close();
        for (const auto& [from, to] :
             {std::pair{"doyouknow=1", "doyouknow=0"}, {"receipt_file=", "receipt_file=receipt.prn"}}) {
            ASSERT_TRUE(text.contains(from)) << from;
            text.replace(from, to);
        }
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(ini.write(text), text.size());
    }

    // Two stored-value cards with money and a password, the first's member
    // entered with a hand tag, goods in stock: booked through the club's own
    // rules.
    void storeTheClubsData()
    {
        connectDatabase();
        exec(QStringLiteral("INSERT INTO card_type (type_name, uses) VALUES ('储值卡', 0)"));
        for (const QString& card : {kCard, kEntering}) {
            exec(QStringLiteral("INSERT INTO member_card (会员卡号, 会员姓名, 卡类型, 卡状态, 卡余额, card_password) "
                                "VALUES (?, ?, '储值卡', '启用', 0, ?)"),
                 {card, card == kCard ? QStringLiteral("张三") : QStringLiteral("李四"), cachedHash(kPassword)});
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
        closeDatabase();
    }

    void startProgram()
    {
        QProcessEnvironment env = x_->environment();
        env.insert(QStringLiteral("LANG"), QStringLiteral("zh_CN.UTF-8"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // The program's registry and Qt's runtime folder are the test's own.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("runtime"))));
        QFile::setPermissions(path(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
        program_.setProcessEnvironment(env);
        program_.setWorkingDirectory(dir());
        program_.setProcessChannelMode(QProcess::MergedChannels);
        program_.start(QStringLiteral(CLUBMAIN_PROGRAM), {});
        ASSERT_TRUE(program_.waitForStarted(kWaitMs)) << program_.errorString().toStdString();
    }

    // sys with its password, typed by the operator into the login.
    void logIn()
    {
        ASSERT_FALSE(active(QStringLiteral("操作员登录")).isEmpty()) << shown();
        x_->type(QStringLiteral("sys\r"), kPerson);
        ASSERT_FALSE(active(kFrame).isEmpty()) << shown();
    }

    // The window of that title once it is shown and has the keyboard; empty
    // when it does not come.
    QString active(const QString& title)
    {
        QString id;
        e2e::waitFor(
            [&] {
                id = x_->window(kClass, title);
                return !id.isEmpty() && x_->activeWindow() == id;
            },
            kWaitMs);
        return !id.isEmpty() && x_->activeWindow() == id ? id : QString();
    }
    bool gone(const QString& id)
    {
        return e2e::waitFor(
            [&] {
                const QStringList shown = x_->windows(kClass);
                return std::none_of(shown.begin(), shown.end(),
                                    [&](const QString& w) { return w.startsWith(id + QLatin1Char(' ')); });
            },
            kWaitMs);
    }
    // The program's windows and what it wrote, for a failure's message.
    std::string shown()
    {
        program_.waitForReadyRead(100);
        return ("windows:\n" + x_->windows(kClass).join(QLatin1Char('\n')) + "\nactive: " + x_->activeWindow()
                + "\nthe program's output:\n" + QString::fromLocal8Bit(program_.readAll()))
            .toStdString();
    }
    static QString testName()
    {
        return QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    // The screen as it is, into the test's output folder.
    void keepTheScreen(const QString& moment)
    {
        QDir().mkpath(QStringLiteral(CLUBMAIN_E2E_SCREENS));
        const QString file = QStringLiteral(CLUBMAIN_E2E_SCREENS "/%1-%2.png").arg(testName(), moment);
        if (x_->screenshot(file)) std::cerr << "the screen " << moment.toStdString() << ": " << file.toStdString() << '\n';
    }
    // A window over the desk after a read is that read's failure: said and
    // kept on the screen, then closed by Esc, so that the walk goes on and
    // the rows show what every read did. Whether the desk had the keyboard.
    bool expectTheDeskAfter(const QString& desk, const char* read)
    {
        if (x_->activeWindow() == desk) return true;
        ADD_FAILURE() << "after " << read << ", something stands over the desk\n" << shown();
        keepTheScreen(QStringLiteral("after-%1").arg(++failures_));
        for (int i = 0; i < 3 && x_->activeWindow() != desk; ++i) {
            x_->key(QStringLiteral("Escape"));
            e2e::waitFor([&] { return x_->activeWindow() == desk; }, 2000);
        }
        return false;
    }

    // A command of the frame's menu by keys: Alt, the group by its place on
    // the bar, its first item. The window it opened, with the keyboard.
    QString command(int group, const QString& title)
    {
        if (active(kFrame).isEmpty()) return {};
        x_->key(QStringLiteral("alt") + QStringLiteral(" Right").repeated(group) + QStringLiteral(" Down Return"));
        return active(title);
    }

    // A device's code and its Enter, in one burst.
    void read(const QString& code, int delayMs)
    {
        x_->type(code + QLatin1Char('\r'), delayMs);
        QThread::msleep(kBetweenReadsMs);
    }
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
        x_->click(sale, middle(2700, 1420, 360, 110)); // 结帐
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

    std::unique_ptr<e2e::XSession> x_;
    QProcess program_;
    int failures_ = 0;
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
    scanTheGoods(sale, billedLine(60, 540));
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
    x_->click(entry, middle(2280, 1900, 360, 110)); // 消费
    const QString out = active(QStringLiteral("会员消费"));
    ASSERT_FALSE(out.isEmpty()) << shown();
    const QPoint cardNumber = middle(380, 180, 700, 92); // 会员卡号
    x_->click(out, cardNumber);
    read(kCard, kFullSpeed);
    if (!expectTheDeskAfter(out, "the card read over the number shown")) {
        // On with the card typed anew over the number selected.
        x_->click(out, cardNumber);
        x_->key(QStringLiteral("ctrl+a"));
        read(kCard, kPerson);
    }
    scanTheGoods(out, billedLine(60, 640));
    x_->click(out, middle(2720, 640, 330, 110)); // 结帐
    const QString pay = active(QStringLiteral("会员消费结帐"));
    ASSERT_FALSE(pay.isEmpty()) << shown();
    x_->type(kPassword, kPerson);                // into 卡密码, where the payment opens
    x_->click(pay, middle(1100, 900, 330, 110)); // its 结帐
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

    x_->click(entry, middle(1860, 1900, 360, 110)); // 入场购物
    const QString sale = active(QStringLiteral("会员入场消费"));
    ASSERT_FALSE(sale.isEmpty()) << shown();
    scanTheGoods(sale, billedLine(60, 540));
    const QString question = payByCard(sale);
    ASSERT_FALSE(question.isEmpty()) << shown();
    x_->key(QStringLiteral("n"));
    EXPECT_TRUE(gone(question)) << shown();
    expectEachGoodsSoldOnce(kEntering);
}
