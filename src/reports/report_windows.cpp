/*
 * Registers the report windows by class name, so that the registry can make a new one on request.
 * Two tables hold what sets the simpler windows apart, and registerReportWindows turns each row
 * into a factory that hands the row to PeriodReport or PickerReport. The factories keep references
 * into the tables, not copies. The two windows with two pickers have classes of their own and are
 * registered singly.
 */
#include "reports/report_windows.h"

#include "reports/report_base.h"
#include "runtime/object.h"

namespace reports {

namespace {

// The values go by position: className, title, resultObject. All three are strings, so two in the
// wrong order still compile.
const PeriodReportSettings kPeriodReports[] = {
    {QStringLiteral("w_member_card_search_birthday"), QStringLiteral("会员生日查询"),
     QStringLiteral("d_member_birthday_search")},
    {QStringLiteral("w_member_card_loginmoney_search"), QStringLiteral("会员存款查询"),
     QStringLiteral("d_card_money_in_search")},
    {QStringLiteral("w_member_card_outmoney_search"), QStringLiteral("会员取款查询"),
     QStringLiteral("d_card_money_out_search")},
    {QStringLiteral("w_member_card_salesthing_search"), QStringLiteral("会员消费查询"),
     QStringLiteral("d_member_consumption_search")},
    {QStringLiteral("w_goods_basic_member_duihuan_search"), QStringLiteral("会员兑换商品查询"),
     QStringLiteral("d_member_redemption_search")},
    {QStringLiteral("w_member_goods_xiaofei_search"), QStringLiteral("会员购买商品查询"),
     QStringLiteral("d_member_goods_search")},
    {QStringLiteral("w_customer_goods_xiaofei_search"), QStringLiteral("散客购买商品查询"),
     QStringLiteral("d_customer_goods_search")},
    {QStringLiteral("w_goods_xiaofei_total_search"), QStringLiteral("商品消费合计查询"),
     QStringLiteral("d_goods_consumption_total")},
    {QStringLiteral("w_goods_sales_lirui_search"), QStringLiteral("商品销售利润查询"),
     QStringLiteral("d_goods_sales_profit")},
    {QStringLiteral("w_member_login_lout_log_search"), QStringLiteral("会员进出场记录查询"),
     QStringLiteral("d_member_entry_search")},
};

using Args = PickerReportSettings::Args;
// Six strings come first, in the order className, title, resultObject, listObject, column, prompt;
// then args, allMeansEvery and, where a row goes on, scansGoods. A row that stops earlier leaves
// scansGoods false. No row gives a heading or print title, so both fall back to the window's
// title.
const PickerReportSettings kPickerReports[] = {
    {QStringLiteral("w_member_card_states_search"), QStringLiteral("会员卡日常操作查询"),
     QStringLiteral("d_card_operation_search"), QStringLiteral("d_card_operation_kinds"), QStringLiteral("状态类型"),
     QStringLiteral("请选择会员卡类型"), Args::PeriodThenItem, false},
    {QStringLiteral("w_goods_simple_search_totile"), QStringLiteral("单个商品的销售汇总"),
     QStringLiteral("d_goods_single_sales"), QStringLiteral("d_goods_name_pick"), QStringLiteral("商品名称"),
     QStringLiteral("请选择商品名称"), Args::PeriodThenItem, false, true},
    {QStringLiteral("w_member_card_search_start"), QStringLiteral("新增会员查询"), QStringLiteral("d_new_member_search"),
     QStringLiteral("d_card_level_pick"), QStringLiteral("卡名称"), QStringLiteral("请选择会员卡类型"), Args::ItemThenPeriod,
     false},
    {QStringLiteral("w_goods_basic_kucun_search"), QStringLiteral("商品库存查询"), QStringLiteral("d_goods_stock_search"),
     QStringLiteral("d_goods_name_pick"), QStringLiteral("商品名称"), QStringLiteral("请选择商品名称"), Args::ItemOnly,
     false},
    {QStringLiteral("w_goods_basic_kucun_duihuan_search"), QStringLiteral("兑换商品库存查询"),
     QStringLiteral("d_redeemable_stock_search"), QStringLiteral("d_redeemable_name_pick"), QStringLiteral("name"),
     QStringLiteral("请选择商品名称"), Args::ItemOnly, true},
};

} // namespace

void registerReportWindows(rt::ClassRegistry& registry)
{
    // Capturing s by reference outlasts the loop because s names the array element itself, which
    // lives as long as the program. Looping by value would leave every factory with a dangling
    // reference.
    for (const PeriodReportSettings& s : kPeriodReports)
        registry.addWindow(s.className, [&s] { return new PeriodReport(s); });
    for (const PickerReportSettings& s : kPickerReports)
        registry.addWindow(s.className, [&s] { return new PickerReport(s); });
    registry.addWindow(QStringLiteral("w_xshz_sp"), [] { return new w_xshz_sp; });
    registry.addWindow(QStringLiteral("w_goods_basic_login_out_search"), [] { return new w_goods_basic_login_out_search; });
}

} // namespace reports
