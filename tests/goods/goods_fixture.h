#pragma once
// The goods module on a fresh database.
#include "support/testenv.h"
#include "support/ui.h"

#include "goods/goods.h"
#include "runtime/object.h"
#include "runtime/transaction.h"

namespace goods_testing {

class GoodsTest : public testing_support::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        goods::registerGoods(rt::classes());
        connectDatabase();
        loginAs(QStringLiteral("sys"));
    }
    void addGoods(const QString& code, const QString& name, qint64 stock = 0)
    {
        exec(QStringLiteral("INSERT INTO goods (id, 商品编号, 商品名称, 商品数量) VALUES (?, ?, ?, ?)"),
             {QStringLiteral("id-") + code, code, name, rt::Bind(qlonglong(stock))});
    }
    static qint64 stock(const QString& code)
    {
        return one(QStringLiteral("SELECT 商品数量 FROM goods WHERE 商品编号 = ?"), {code}).toLongLong();
    }
    static int movements() { return one(QStringLiteral("SELECT count(*) FROM stock_movement")).toInt(); }
};

} // namespace goods_testing
