// Card reads through a real X server, into the built program in a run
// folder of its own: at 积分兑现 a second card read takes the place of the
// first, and the points are redeemed on the card read last. The rows the
// program stored, read back from its database, say which card paid.
#include "program_test.h"

#include "frontdesk/redeem_windows.h"

#include <QThread>

namespace {

const QString kFirst = QStringLiteral("10000003");  // read first, by mistake
const QString kMember = QStringLiteral("10000001"); // the member's own card
const QString kGoods = QStringLiteral("水杯");
constexpr qint64 kPoints = 5000;      // each card's, in hundredths
constexpr qint64 kGoodsPoints = 1000; // the goods' price in points

// 积分兑现's controls, as the window lays them out.
const e2e::Controls kRedeem = {W_DJ_OUP_CONTROLS(E2E_CONTROL)};

class CardReads : public e2e::ProgramTest {
protected:
    void storeData() override
    {
        for (const auto& [no, name] : {std::pair{kFirst, "李四"}, std::pair{kMember, "张三"}})
            exec(QStringLiteral("INSERT INTO member_card (会员卡号, 会员姓名, 卡状态, 卡积分) VALUES (?, ?, '启用', ?)"),
                 {no, QString::fromUtf8(name), rt::Bind(qlonglong(kPoints))});
        exec(QStringLiteral("UPDATE member_card SET 发卡日期 = '2026-01-05 09:00:00'"));
        // The goods 兑换商品设置 offers, as a club sets them up before its
        // first redemption.
        exec(QStringLiteral("INSERT INTO redeemable_goods (id, bianhao, name, points_needed, stock) "
                            "VALUES ('r1', 'D01', ?, ?, 10)"),
             {kGoods, rt::Bind(qlonglong(kGoodsPoints))});
    }
    static qint64 points(const QString& no)
    {
        return one(QStringLiteral("SELECT 卡积分 FROM member_card WHERE 会员卡号 = ?"), {no}).toLongLong();
    }
};

} // namespace

// 积分兑现 by keys from the menu (［外卖管理］, its fifth command); the
// wrong card read, then the member's read over it; 新增商品, the goods and
// one of them typed, 兑换.
TEST_F(CardReads, ASecondReadAtTheRedemptionIsTheCardRedeemedOn)
{
    const QString redeem = command(5, 4, QStringLiteral("积分兑现"));
    ASSERT_FALSE(redeem.isEmpty()) << shown();
    read(kFirst);
    read(kMember);
    ASSERT_EQ(x_->activeWindow(), redeem) << "a box came up after the second read\n" << shown();
    click(redeem, kRedeem, QStringLiteral("cb_6")); // 新增商品
    QThread::msleep(300);
    byHand(kGoods + QStringLiteral("\r1\r"));
    click(redeem, kRedeem, QStringLiteral("cb_7")); // 兑换
    connectDatabase();
    ASSERT_TRUE(
        e2e::waitFor([] { return one(QStringLiteral("SELECT count(*) FROM points_redemption")) == "1"; }, e2e::kWaitMs))
        << shown();
    EXPECT_EQ(one(QStringLiteral("SELECT bianhao || '|' || name || '|' || shu || '|' || jf FROM points_redemption")),
              QStringLiteral("%1|%2|1|%3").arg(kMember, kGoods).arg(kGoodsPoints));
    EXPECT_EQ(points(kMember), kPoints - kGoodsPoints);
    EXPECT_EQ(points(kFirst), kPoints);
    x_->key(QStringLiteral("Return")); // the box that says the points left
}
