// Card reads through a real X server, into the built program in a run
// folder of its own: at 积分兑现 a second card read takes the place of the
// first, and the points are redeemed on the card read last. The rows the
// program stored, read back from its database, say which card paid.
#include "x_session.h"

#include "support/database_test.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <iostream>

namespace {

const QString kClass = QStringLiteral("clubmain");
const QString kFirst = QStringLiteral("10000003");  // read first, by mistake
const QString kMember = QStringLiteral("10000001"); // the member's own card
const QString kGoods = QStringLiteral("水杯");
constexpr qint64 kPoints = 5000;      // each card's, in hundredths
constexpr qint64 kGoodsPoints = 1000; // the goods' price in points

constexpr int kWaitMs = 30000;
constexpr int kPerson = 240;

class CardReads : public testing_support::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        const QDir pics(QStringLiteral(CLUBMAIN_SOURCE_DIR "/resources/pics"));
        for (const QString& f : pics.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(pics.filePath(f), path(QStringLiteral("pics/") + f)));
        QFile ini(path(QStringLiteral("setup.ini")));
        ASSERT_TRUE(ini.open(QIODevice::ReadWrite));
        const QByteArray text = ini.readAll().replace("doyouknow=1", "doyouknow=0");
        ini.seek(0);
        ini.resize(0);
        ini.write(text);
        ini.close();

        connectDatabase();
        for (const auto& [no, name] : {std::pair{kFirst, "李四"}, std::pair{kMember, "张三"}})
            exec(QStringLiteral("INSERT INTO member_card (会员卡号, 会员姓名, 卡状态, 卡积分) VALUES (?, ?, '启用', ?)"),
                 {no, QString::fromUtf8(name), rt::Bind(qlonglong(kPoints))});
        // The goods 兑换商品设置 offers, as a club sets them up before its
        // first redemption.
        exec(QStringLiteral("INSERT INTO redeemable_goods (id, bianhao, name, points_needed, stock) "
                            "VALUES ('r1', 'D01', ?, ?, 10)"),
             {kGoods, rt::Bind(qlonglong(kGoodsPoints))});
        closeDatabase();

        x_ = std::make_unique<e2e::XSession>();
        const QString error = x_->start();
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        QProcessEnvironment env = x_->environment();
        env.insert(QStringLiteral("LANG"), QStringLiteral("zh_CN.UTF-8"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        const QString runtime = path(QStringLiteral("runtime"));
        ASSERT_TRUE(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        program_.setProcessEnvironment(env);
        program_.setWorkingDirectory(dir());
        program_.setProcessChannelMode(QProcess::MergedChannels);
        program_.start(QStringLiteral(CLUBMAIN_PROGRAM), {});
        ASSERT_TRUE(program_.waitForStarted(kWaitMs)) << program_.errorString().toStdString();
        ASSERT_FALSE(active(QStringLiteral("操作员登录")).isEmpty()) << said();
        x_->type(QStringLiteral("sys\r"), kPerson);
        ASSERT_FALSE(active(QStringLiteral("健身俱乐部会员管理系统")).isEmpty()) << said();
    }
    void TearDown() override
    {
        if (HasFailure() && x_ && QDir().mkpath(QStringLiteral(CLUBMAIN_E2E_SCREENS))) {
            x_->screenshot(QStringLiteral(CLUBMAIN_E2E_SCREENS "/CardReads-at-the-end.png"));
            std::cerr << said() << '\n';
        }
        // Asked to end, then ended.
        program_.terminate();
        if (!program_.waitForFinished(5000)) {
            program_.kill();
            program_.waitForFinished(5000);
        }
        x_.reset();
        DatabaseTest::TearDown();
    }

    // The window of that title once it has the keyboard; empty when it
    // does not come.
    QString active(const QString& title)
    {
        QString id;
        const bool came = e2e::waitFor(
            [&] {
                id = x_->window(kClass, title);
                return !id.isEmpty() && x_->activeWindow() == id;
            },
            kWaitMs);
        return came ? id : QString();
    }
    // What the program shows and wrote, for a failure's message.
    std::string said()
    {
        program_.waitForReadyRead(100);
        return ("windows:\n" + x_->windows(kClass).join(QLatin1Char('\n')) + "\nactive: " + x_->activeWindow()
                + "\nthe program's output:\n" + QString::fromLocal8Bit(program_.readAll()))
            .toStdString();
    }
    // A card read: the number and Enter at the reader's full speed.
    void read(const QString& no)
    {
        x_->type(no + QLatin1Char('\r'), 0);
        QThread::msleep(300);
    }
    static qint64 points(const QString& no)
    {
        return one(QStringLiteral("SELECT 卡积分 FROM member_card WHERE 会员卡号 = ?"), {no}).toLongLong();
    }

    std::unique_ptr<e2e::XSession> x_;
    QProcess program_;
};

// A point of a window given in the program's units (32/7 units a pixel
// across, 4 down), the middle of a control laid out there.
QPoint middle(int x, int y, int width, int height) { return {(x + width / 2) * 7 / 32, (y + height / 2) / 4}; }

} // namespace

// 积分兑现 by keys from the menu (［外卖管理］, its sixth command); the
// wrong card read, then the member's read over it; 新增商品, the goods and
// one of them typed, 兑换.
TEST_F(CardReads, ASecondReadAtTheRedemptionIsTheCardRedeemedOn)
{
    x_->key(QStringLiteral("alt") + QStringLiteral(" Right").repeated(5) + QStringLiteral(" Down").repeated(5)
            + QStringLiteral(" Return"));
    const QString redeem = active(QStringLiteral("积分兑现"));
    ASSERT_FALSE(redeem.isEmpty()) << said();
    read(kFirst);
    read(kMember);
    ASSERT_EQ(x_->activeWindow(), redeem) << "a box came up after the second read\n" << said();
    x_->click(redeem, middle(300, 1500, 330, 104)); // 新增商品
    QThread::msleep(300);
    x_->type(kGoods + QStringLiteral("\r1\r"), kPerson);
    x_->click(redeem, middle(1020, 1500, 330, 104)); // 兑换
    connectDatabase();
    ASSERT_TRUE(e2e::waitFor([] { return one(QStringLiteral("SELECT count(*) FROM points_redemption")) == "1"; }, kWaitMs))
        << said();
    EXPECT_EQ(one(QStringLiteral("SELECT bianhao || '|' || name || '|' || shu || '|' || jf FROM points_redemption")),
              QStringLiteral("%1|%2|1|%3").arg(kMember, kGoods).arg(kGoodsPoints));
    EXPECT_EQ(points(kMember), kPoints - kGoodsPoints);
    EXPECT_EQ(points(kFirst), kPoints);
    x_->key(QStringLiteral("Return")); // the box that says the points left
}
