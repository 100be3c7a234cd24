/*
 * Readies each goods test in a fixed order: base setup, goods classes registered, database
 * connected, then sys logged in, before the test body opens its windows.
 */
#pragma once
// The goods module on a fresh database.
#include "support/goods_rows.h"
#include "support/testenv.h"
#include "support/ui.h"

#include "goods/goods.h"
#include "runtime/object.h"
#include "runtime/core/transaction.h"

namespace goods_testing {

class GoodsTest : public testing_support::WithGoods<testing_support::AppTest> {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        goods::registerGoods(rt::classes());
        connectDatabase();
        loginAs(QStringLiteral("sys"));
    }
};

} // namespace goods_testing
