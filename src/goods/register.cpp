/*
 * Makes the goods windows known to the class registry by name, each with a function that creates a
 * new instance when called.
 */
#include "goods/goods.h"

#include "goods/w_goods_basic.h"
#include "goods/w_goods_code_tables.h"
#include "goods/w_goods_stock.h"
#include "runtime/object.h"

namespace goods {

void registerGoods(rt::ClassRegistry& registry)
{
    registry.addWindow(QStringLiteral("w_goods_basic"), [] { return new w_goods_basic; });
    // The catalogue opens this window through the name in its entryWindow, so the two texts must
    // stay the same. Each class name has to match its text by hand too: the compiler does not
    // compare them.
    registry.addWindow(QStringLiteral("w_goods_basic_add"), [] { return new w_goods_basic_add; });
    registry.addWindow(QStringLiteral("w_goods_basic_duihuan"), [] { return new w_goods_basic_duihuan; });
    registry.addWindow(QStringLiteral("w_goods_basic_type"), [] { return new w_goods_basic_type; });
    registry.addWindow(QStringLiteral("w_goods_sales_zhekou"), [] { return new w_goods_sales_zhekou; });
    registry.addWindow(QStringLiteral("w_goods_basic_login"), [] { return new w_goods_basic_login; });
    registry.addWindow(QStringLiteral("w_goods_basic_out"), [] { return new w_goods_basic_out; });
    registry.addWindow(QStringLiteral("w_goods_basic_login_add"), [] { return new w_goods_basic_login_add; });
    registry.addWindow(QStringLiteral("w_goods_basic_out_add"), [] { return new w_goods_basic_out_add; });
}

} // namespace goods
