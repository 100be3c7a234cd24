#include "goods/w_goods_code_tables.h"

#include "club/discount.h"
#include "grid/wfc_u_dw.h"

namespace goods {

w_goods_basic_type::w_goods_basic_type() :
    CodeNameTableWindow(
        QStringLiteral("w_goods_basic_type"), QStringLiteral("商品类别设置"), QStringLiteral("d_goods_type"),
        {QStringLiteral("goods_type"), QStringLiteral("编号"), QStringLiteral("编号"), QStringLiteral("分类名称")},
        {QStringLiteral("编号不能为空，请填写<编号>再保存!....."),
         QStringLiteral("分类名称不能为空，请填写<Is_分类名称>再保存!....."),
         QStringLiteral("<编号 >数据重复，请重新输入!....."), QStringLiteral("请不要输入相同的分类名称!....."), QString(),
         QString()})
{ }

w_goods_sales_zhekou::w_goods_sales_zhekou() :
    CodeNameTableWindow(QStringLiteral("w_goods_sales_zhekou"), QStringLiteral("商品折扣设置"),
                        QStringLiteral("d_goods_discount"),
                        {QStringLiteral("goods_discount"), QStringLiteral("商品折扣编号"), QStringLiteral("商品折扣编号"),
                         QStringLiteral("商品折扣率")},
                        {QStringLiteral("商品折扣编号不能为空，请填写<商品折扣编号>再保存!....."),
                         QStringLiteral("商品折扣率不能为空，请填写<Is_商品折扣率>再保存!....."),
                         QStringLiteral("<商品折扣编号 >数据重复，请重新输入!....."),
                         QStringLiteral("请不要输入相同的商品折扣率!....."), QString(), QString()})
{
    // A rate is a percentage of the price, as every discount typed in the
    // goods windows and at the desks is: (0, 100] to the hundredth, kept as
    // its digits ("85", "85.5").
    takeSettings({{QStringLiteral("商品折扣率"), QStringLiteral("商品折扣率"), club::kPercent, false}});
}

} // namespace goods
