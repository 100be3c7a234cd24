/*
 * Gives each consumption test a database with the same card types, levels and goods, so the
 * expected figures can be worked out by hand. A test adds its card with addPayCard, builds a
 * payment with request, hands it to the settlement, then reads the effect back through col, stock
 * and rows. The stock and the 34.79 total both follow from the goods inserted here and the lines
 * in lines(), so a change to either shifts the expected values in many tests.
 */
#pragma once
// The consumption check-out's data: card types that pay by card or by
// discount, two levels, two goods, and a request for the goods' lines.
#include "desk_fixture.h"

#include "club/consumption.h"
#include "runtime/core/money.h"

#include <optional>
#include <vector>

namespace club_testing {

class ConsumptionTest : public DeskTest {
protected:
    using Money = rt::Money;

    void SetUp() override
    {
        DeskTest::SetUp();
        exec(QStringLiteral(
            "INSERT INTO card_type (type_name, card_kind, pay_kind) VALUES "
            "('折扣次卡', '记次', '折扣卡'), ('储值次卡', '记次', '储值卡'), ('折扣月卡', '记时', '折扣卡')"));
        // A level's rate is a whole percent, while a goods rate is in hundredths of a percent, so
        // 85 here compares with 8500 there. L0's rate of 0 means no discount: 200.00 stays 200.00.
        exec(QStringLiteral(
            "INSERT INTO card_level (卡编号, 卡名称, discount) VALUES ('L85', '金卡', 85), ('L0', '普通卡', 0)"));
        exec(QStringLiteral("INSERT INTO goods (id, 商品编号, 商品名称, 商品数量, 预售价, 折扣) VALUES "
                            "('g1', 'A', '毛巾', 10, 1550, 8000), ('g2', 'B', '矿泉水', 5, 333, 10000)"));
    }
    // A card in use with balance (fen), level and uses left.
    void addPayCard(const QString& no, const QString& type, qint64 balance, const QString& level = QStringLiteral("L85"),
                    qint64 uses = 5)
    {
        // The row must exist first, since the UPDATE below only fills in a card already there.
        addCard(no, type);
        exec(QStringLiteral("UPDATE member_card SET 卡余额 = ?, car_jb = ?, 卡有效次数 = ?, 会员姓名 = '张三' "
                            "WHERE 会员卡号 = ?"),
             {qlonglong(balance), level, qlonglong(uses), no});
    }
    // 2 × 15.50 at 80% (24.80) and 3 × 3.33 (9.99): 34.79; then the empty
    // line the window keeps last.
    static std::vector<club::ConsumptionLine> lines()
    {
        return {{QStringLiteral("A"), QStringLiteral("毛巾"), Money::fromFen(1550), 2, club::Discount{8000}},
                {QStringLiteral("B"), QStringLiteral("矿泉水"), Money::fromFen(333), 3, club::Discount{10000}},
                {QString(), QString(), Money(), 0, club::Discount{10000}}};
    }
    static club::SettleRequest request(const QString& card, club::PayMode mode, const QString& password = {},
                                       std::optional<Money> received = std::nullopt)
    {
        club::SettleRequest q;
        q.cardNo = card;
        // A fixed day keeps the booking independent of the clock; a test of the clock's moment
        // clears it.
        q.day = QDate(2026, 12, 17);
        q.lines = lines();
        q.mode = mode;
        q.password = password;
        q.received = received;
        q.remark = QStringLiteral("备注");
        q.operatorName = QStringLiteral("clerk");
        return q;
    }
    static qint64 col(const char* column, const QString& card)
    {
        // The column name is spliced into the text because a placeholder can bind only a value.
        // Text that is no integer reads as 0.
        return one(QStringLiteral("SELECT %1 FROM member_card WHERE 会员卡号 = ?").arg(QString::fromUtf8(column)), {card})
            .toLongLong();
    }
    static QString stock()
    {
        // The inner query sorts by goods code so that A comes before B: "10,5" at the start, "8,2"
        // once lines() is sold.
        return one(QStringLiteral("SELECT group_concat(商品数量, ',') FROM (SELECT 商品数量 FROM goods ORDER BY 商品编号)"));
    }
    static int rows(const char* table)
    {
        return one(QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromLatin1(table))).toInt();
    }
    // With these rules 29.57 paid earns 3 whole points, stored as 300. Calling it again restores
    // the rules after a test changed one.
    void pointsOn()
    {
        // No minimum, a point per 10.00 paid.
        exec(QStringLiteral("UPDATE points_setting SET switch = 't', amount = 0 WHERE part = 'pair_1'"));
        exec(QStringLiteral("UPDATE points_setting SET amount = 1000 WHERE part = 'pair_2'"));
        exec(QStringLiteral("UPDATE points_setting SET basis = '消费' WHERE part = 'basis'"));
    }
};

} // namespace club_testing
