/*
 * Turns table names into the words shown to the operator by looking them up in a fixed hash.
 * tableWordsList passes each name through tableWords before joining, so a table reads the same
 * alone and in a list.
 */
#include "runtime/core/table_words.h"

#include <QHash>

namespace rt {

QString tableWords(const QString& table)
{
    // Static, so the hash is filled on the first call and only read after that. Keys must be
    // unique: of two entries for one table, the later would win.
    static const QHash<QString, QString> kWords{
        {QStringLiteral("operator"), QStringLiteral("操作员")},
        {QStringLiteral("operator_right"), QStringLiteral("操作员权限")},
        {QStringLiteral("operator_option"), QStringLiteral("操作员选项")},
        {QStringLiteral("operation_log"), QStringLiteral("运行日志")},
        {QStringLiteral("menu_item"), QStringLiteral("菜单项")},
        {QStringLiteral("member_card"), QStringLiteral("会员卡资料")},
        {QStringLiteral("card_type"), QStringLiteral("卡类型")},
        {QStringLiteral("card_state"), QStringLiteral("卡状态")},
        {QStringLiteral("card_money"), QStringLiteral("会员存取款记录")},
        {QStringLiteral("vehicle_category"), QStringLiteral("车辆类别")},
        {QStringLiteral("club_setting"), QStringLiteral("系统设置")},
        {QStringLiteral("goods"), QStringLiteral("商品资料")},
        {QStringLiteral("goods_type"), QStringLiteral("商品类别")},
        {QStringLiteral("redeemable_goods"), QStringLiteral("兑换商品")},
        {QStringLiteral("goods_discount"), QStringLiteral("商品折扣")},
        {QStringLiteral("stock_movement"), QStringLiteral("商品进退货记录")},
        {QStringLiteral("job_title"), QStringLiteral("职务")},
        {QStringLiteral("points_setting"), QStringLiteral("积分设置")},
        {QStringLiteral("reminder_setting"), QStringLiteral("提醒设置")},
        {QStringLiteral("receipt_print_setting"), QStringLiteral("小票打印设置")},
        {QStringLiteral("card_level"), QStringLiteral("卡等级")},
        {QStringLiteral("goods_unit"), QStringLiteral("商品单位")},
        {QStringLiteral("card_operation_log"), QStringLiteral("会员卡日常操作记录")},
        {QStringLiteral("accident_register"), QStringLiteral("事故登记")},
        {QStringLiteral("visitor"), QStringLiteral("访客登记")},
        {QStringLiteral("body_test"), QStringLiteral("健身指数登记")},
        {QStringLiteral("training_plan"), QStringLiteral("训练计划")},
        {QStringLiteral("hand_tag"), QStringLiteral("手牌")},
        {QStringLiteral("entry_log"), QStringLiteral("会员进出场记录")},
        {QStringLiteral("sale_header"), QStringLiteral("会员消费记录")},
        {QStringLiteral("sale_line"), QStringLiteral("商品销售明细")},
        {QStringLiteral("points_redemption"), QStringLiteral("积分兑换记录")},
        {QStringLiteral("record_id_last"), QStringLiteral("单号记录")},
    };
    // The name is its own default, so an unlisted table comes back unchanged. The match is exact,
    // case included: "goods" gives "商品资料", while "Goods" stays "Goods".
    return kWords.value(table, table);
}

QString tableWordsList(const QStringList& tables)
{
    QStringList words;
    // Order and duplicates are kept: goods, hand_tag and an unlisted x give "商品资料、手牌、x". One table
    // gives its words without a separator, and an empty list gives an empty string.
    for (const QString& t : tables) words << tableWords(t);
    return words.join(QStringLiteral("、"));
}

} // namespace rt
