#pragma once
// The points redemption's data: a card in use with 100 points, a lost one,
// and two redeemable goods.
#include "desk_fixture.h"

namespace club_testing {

class RedemptionTest : public DeskTest {
protected:
    void SetUp() override
    {
        DeskTest::SetUp();
        addCard(QStringLiteral("60000001"), QStringLiteral("储值卡"));
        addCard(QStringLiteral("60000002"), QStringLiteral("储值卡"), 0, {}, QStringLiteral("挂失"));
        exec(QStringLiteral("INSERT INTO redeemable_goods (id, bianhao, name, points_needed, stock) VALUES "
                            "('1', 'G1', '水杯', 1000, 5), ('2', 'G2', '毛巾', 3000, 1)"));
        setPoints(QStringLiteral("60000001"), 10000);
    }
    // Points in hundredths of a point, as stored.
    void setPoints(const QString& card, qint64 points)
    {
        exec(QStringLiteral("UPDATE member_card SET 卡积分 = ? WHERE 会员卡号 = ?"), {rt::Bind(points), card});
    }
    static qint64 points(const QString& card)
    {
        return one(QStringLiteral("SELECT 卡积分 FROM member_card WHERE 会员卡号 = ?"), {card}).toLongLong();
    }
    static qint64 stock(const QString& name)
    {
        return one(QStringLiteral("SELECT stock FROM redeemable_goods WHERE name = ?"), {name}).toLongLong();
    }
    // A badge of 2.50 points each, with stock units left; its name.
    QString addBadge(qint64 stock)
    {
        exec(QStringLiteral("INSERT INTO redeemable_goods (id, bianhao, name, points_needed, stock) "
                            "VALUES ('3', 'G3', '徽章', 250, ?)"),
             {rt::Bind(stock)});
        return QStringLiteral("徽章");
    }
    static int lines() { return one(QStringLiteral("SELECT count(*) FROM points_redemption")).toInt(); }
};

} // namespace club_testing
