// The goods lookup by code: a found row's values, the starting values
// without one, and the read ended when it was the only thing open.
#include "frontdesk_fixture.h"

#include "frontdesk/goods_lookup.h"

#include <gtest/gtest.h>

namespace {

class GoodsLookup : public frontdesk_testing::FrontdeskTest { };

TEST_F(GoodsLookup, AFoundCodeGivesTheRowAndAnUnknownOneTheStartingValues)
{
    exec(QStringLiteral("INSERT INTO goods (id, 商品编号, 商品名称, 商品类别, 单位, 商品数量, 预售价, 折扣) VALUES "
                        "('g1', 'A01', '矿泉水', '饮料', '瓶', 5, 250, 8550)"));
    const frontdesk::GoodsLookup g = frontdesk::f_find_cp(QStringLiteral("A01"));
    EXPECT_TRUE(g.found());
    EXPECT_EQ(g.code, "A01");
    EXPECT_EQ(g.name, "矿泉水");
    EXPECT_EQ(g.category, "饮料");
    EXPECT_EQ(g.unit, "瓶");
    EXPECT_EQ(g.price, rt::Money::fromFen(250));
    EXPECT_EQ(g.discount, 8550);
    EXPECT_FALSE(rt::sqlca().engineInTransaction());

    for (const char* code : {"a01", "A0", "A01 ", "' OR '1'='1"}) {
        SCOPED_TRACE(code);
        const frontdesk::GoodsLookup none = frontdesk::f_find_cp(QString::fromUtf8(code));
        EXPECT_FALSE(none.found());
        EXPECT_EQ(none.code, QString::fromUtf8(code));
        EXPECT_TRUE(none.name.isEmpty() && none.category.isEmpty() && none.unit.isEmpty());
        EXPECT_EQ(none.price, rt::Money());
        EXPECT_EQ(none.discount, 10000);
    }

    bool found = false;
    const QVariantMap m = rt::classes().call(QStringLiteral("f_find_cp"), {QStringLiteral("A01")}, &found).toMap();
    ASSERT_TRUE(found);
    EXPECT_EQ(m.value(QStringLiteral("lookup_goods_name")).toString(), "矿泉水");
    EXPECT_EQ(m.value(QStringLiteral("lookup_goods_price")).toLongLong(), 250);
    EXPECT_EQ(m.value(QStringLiteral("lookup_goods_discount")).toLongLong(), 8550);
}

} // namespace
