#pragma once
// Goods rows and their stock, for the tests of the stock and of the goods
// windows: Base is the test's fixture.
#include "support/database_test.h"

namespace testing_support {

template <class Base> class WithGoods : public Base {
protected:
    void addGoods(const QString& code, const QString& name, qint64 stock = 0)
    {
        this->exec(QStringLiteral("INSERT INTO goods (id, 商品编号, 商品名称, 商品数量) VALUES (?, ?, ?, ?)"),
                   {QStringLiteral("id-") + code, code, name, rt::Bind(qlonglong(stock))});
    }
    static qint64 stock(const QString& code)
    {
        return Base::one(QStringLiteral("SELECT 商品数量 FROM goods WHERE 商品编号 = ?"), {code}).toLongLong();
    }
    static int movements() { return Base::one(QStringLiteral("SELECT count(*) FROM stock_movement")).toInt(); }
};

} // namespace testing_support
