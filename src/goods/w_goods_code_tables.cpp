#include "goods/w_goods_code_tables.h"

#include "goods/discount_percent.h"
#include "grid/wfc_u_dw.h"

namespace goods {

namespace {
// A rate as the goods window takes a discount: a percentage in (0, 100].
const QString kRate = QStringLiteral("商品折扣率");
} // namespace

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
    dw_1->onItemChanged = [this](long row, const QString& column, const QString& data) {
        if (column != kRate) return 0;
        if (discountTextAdmissible(data, true)) {
            refused_.reset();
            return 0;
        }
        const bool again = refused_ && refused_->row == row && refused_->text == data;
        refused_ = Refused{row, data};
        if (!again) refuseDiscount(kRate, data);
        return 1;
    };
}

bool w_goods_sales_zhekou::saveRows()
{
    refused_.reset();
    return dw_1->AcceptText() == 1 && refuseChangedDiscounts(dw_1, kRate, kRate, true) == 0
        && CodeNameTableWindow::saveRows();
}

bool w_goods_sales_zhekou::deleteRow()
{
    const bool deleted = CodeNameTableWindow::deleteRow();
    refused_.reset();
    return deleted;
}

} // namespace goods
