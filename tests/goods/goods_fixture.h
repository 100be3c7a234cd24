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
    void exec(const QString& sql, const rt::Binds& binds = {})
    {
        rt::Transaction& t = rt::sqlca();
        ASSERT_EQ(t.exec(sql, binds), 0) << t.SQLErrText.toStdString();
        ASSERT_EQ(t.commit(), 0);
    }
    void addGoods(const QString& code, const QString& name, qint64 stock = 0)
    {
        exec(QStringLiteral("INSERT INTO goods (id, 商品编号, 商品名称, 商品数量) VALUES (?, ?, ?, ?)"),
             {QStringLiteral("id-") + code, code, name, rt::Bind(qlonglong(stock))});
    }
    static QString one(const QString& sql, const rt::Binds& binds = {})
    {
        rt::Row r;
        rt::sqlca().selectInto(sql, binds, r);
        rt::sqlca().commit();
        return r.size() ? r.str(0) : QStringLiteral("<none>");
    }
    static qint64 stock(const QString& code)
    {
        return one(QStringLiteral("SELECT 商品数量 FROM goods WHERE 商品编号 = ?"), {code}).toLongLong();
    }
    static int movements() { return one(QStringLiteral("SELECT count(*) FROM stock_movement")).toInt(); }
};

} // namespace goods_testing
