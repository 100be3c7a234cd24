#include "cards/w_card_code_tables.h"

#include "grid/wfc_u_dw.h"
#include "runtime/dialogs.h"
#include "runtime/units.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace cards {

w_card_level_weihu::w_card_level_weihu() :
    CodeNameTableWindow(
        QStringLiteral("w_card_level_weihu"), QStringLiteral("卡等级设置"), QStringLiteral("d_card_level"),
        {QStringLiteral("card_level"), QStringLiteral("卡编号"), QStringLiteral("卡编号"), QStringLiteral("卡名称")},
        {QStringLiteral("卡编号不能为空，请填写<卡编号>再保存!....."),
         QStringLiteral("卡名称不能为空，请填写<Is_卡名称>再保存!....."),
         QStringLiteral("<卡编号 >数据重复，请重新输入!....."), QStringLiteral("请不要输入相同的卡名称!....."), QString(),
         QString()})
{ }

w_goods_unit::w_goods_unit() :
    CodeNameTableWindow(QStringLiteral("w_goods_unit"), QStringLiteral("产品单位"), QStringLiteral("d_goods_unit"),
                        {QStringLiteral("goods_unit"), QStringLiteral("产品单位编号"), QStringLiteral("产品单位编号"),
                         QStringLiteral("产品单位名称")},
                        {QStringLiteral("产品单位编号不能为空，请填写<产品单位编号>再保存!....."),
                         QStringLiteral("产品单位名称不能为空，请填写<Is_产品单位名称>再保存!....."),
                         QStringLiteral("<产品单位编号 >数据重复，请重新输入!....."),
                         QStringLiteral("请不要输入相同的产品单位名称!....."), QString(), QString()})
{ }

w_cheliangfeilei_weihu::w_cheliangfeilei_weihu() :
    CodeTableWindow(QStringLiteral("w_cheliangfeilei_weihu"), QStringLiteral("车辆分类维护"),
                    QStringLiteral("d_vehicle_category"))
{
    cb_2->setText(QStringLiteral("上一条"));
    cb_3->setText(QStringLiteral("下一条(F5)"));
    rt::place(cb_2, 1940, 1100, 360, 110);
    rt::place(cb_3, 1940, 1260, 360, 110);
    cb_2->show();
    cb_3->show();
    // The frame's close button is the previous-record button here.
    disconnect(cb_2, &QPushButton::clicked, this, nullptr);
    connect(cb_2, &QPushButton::clicked, this, [this] { previousRecord(); });
    connect(cb_3, &QPushButton::clicked, this, [this] { nextRecord(); });
    useFrameKeys();
    st_3->setStyleSheet(st_3->styleSheet() + QStringLiteral(" QLabel#st_3 { background: rgb(192, 192, 192); }"));
    r_1->setStyleSheet(QStringLiteral("QFrame#r_1 { background: rgb(192, 192, 192); }"));
}

bool w_cheliangfeilei_weihu::previousRecord()
{
    const long row = dw_1->GetRow();
    if (dw_1->ModifiedCount() > 0) {
        rt::MessageBox(QStringLiteral("提示"), QStringLiteral("插入页未保存，请先保存！"));
        return false;
    }
    if (row <= 1) {
        rt::MessageBox(QStringLiteral("提示"), QStringLiteral("已是第一条，无法向上翻页！"));
        return false;
    }
    dw_1->ScrollToRow(row - 1);
    return true;
}

bool w_cheliangfeilei_weihu::nextRecord()
{
    const long rows = dw_1->RowCount();
    const long row = dw_1->GetRow();
    if (row < 1 || row >= rows) {
        rt::MessageBox(QStringLiteral("提示"), QStringLiteral("已是最后一条，无法再翻页"));
        return false;
    }
    dw_1->ScrollToRow(row + 1);
    return true;
}

} // namespace cards
