/*
 * Sets up the maintenance windows for the small code tables the cards use, each a base window
 * given its class name, title, list and column rules. Most of the work of editing and saving stays
 * in the base classes. The card state window puts checks in front of the base's save and delete,
 * so that the states the desks work with keep their names. The vehicle category window turns two
 * of the frame's buttons into paging from record to record.
 */
#include "cards/w_card_code_tables.h"

#include "club/amounts.h"
#include "club/discount.h"
#include "grid/kit/forms.h"
#include "grid/wfc_u_dw.h"
#include "runtime/dialogs.h"
#include "runtime/units.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace cards {

namespace {
// A card type's days and uses: a card's end is a day the calendar has, its
// uses what a card keeps (as the card form takes them).
const club::NumberRule kTypeDays{0, 0, 99999};
const club::NumberRule kTypeUses{0, 0, club::kStockMax};
const club::NumberRule kTypeFaceValue{club::kAmountDecimals, 0, club::kMaxFen};
// The states the desks set and take: never deleted nor renamed.
const QStringList kDeskStates{QStringLiteral("启用"), QStringLiteral("禁用"), QStringLiteral("挂失"),
                              QStringLiteral("退卡")};
} // namespace

w_card_type_weihu::w_card_type_weihu() :
    CodeTableWindow(QStringLiteral("w_card_type_weihu"), QStringLiteral("卡类型维护"), QStringLiteral("d_card_type"))
{
    takeSettings({{QStringLiteral("face_value"), QStringLiteral("卡面值"), kTypeFaceValue, true},
                  {QStringLiteral("valid_days"), QStringLiteral("有效天数"), kTypeDays, true},
                  {QStringLiteral("uses"), QStringLiteral("有效次数"), kTypeUses, true},
                  {QStringLiteral("discount_factor"), QStringLiteral("折扣系数"), club::kFraction, false}});
}

w_card_state_weihu::w_card_state_weihu() :
    CodeTableWindow(QStringLiteral("w_card_state_weihu"), QStringLiteral("卡状态维护"), QStringLiteral("d_card_state"))
{ }

// Compares the name as loaded (the last argument asks for the original value) with the name now in
// the row. A row loaded as 挂失 and changed to 丢失 is refused; one that still reads 挂失 passes
// whatever other column was edited, and so does a renamed state outside the list.
bool w_card_state_weihu::deskStateTouched(long row)
{
    const QString stored = dw_1->GetItemString(row, QStringLiteral("state_name"), rt::Buffer::Primary, true);
    if (!kDeskStates.contains(stored) || dw_1->GetItemString(row, QStringLiteral("state_name")) == stored) return false;
    kit::refuse(dw_1, row, QStringLiteral("state_name"), {QStringLiteral("提示"), deskStateRefusal(stored)});
    return true;
}

QString w_card_state_weihu::deskStateRefusal(const QString& state)
{
    return QStringLiteral("卡状态“%1”是前台办卡、挂失、禁用和退卡使用的状态，不能删除或修改").arg(state);
}

bool w_card_state_weihu::saveRows()
{
    // The cell still being edited must reach the row first, or the checks below would compare the
    // old name and miss a rename just typed. Text that is not accepted stops the save.
    if (dw_1->AcceptText() != 1) return false;
    // The empty column name asks for the status of the row as a whole. New rows have another
    // status and are passed over, as they have no loaded name to protect.
    for (long row = 1; row <= dw_1->RowCount(); ++row)
        if (dw_1->GetItemStatus(row, QString()) == rt::ItemStatus::DataModified && deskStateTouched(row)) return false;
    // Rows waiting for deletion are judged by their loaded name, so renaming a desk state before
    // deleting it does not get it past this check. Both loops finish before the base saves, so a
    // refusal leaves the stored table as it was.
    for (long row = 1; row <= dw_1->DeletedCount(); ++row) {
        const QString stored = dw_1->GetItemString(row, QStringLiteral("state_name"), rt::Buffer::Delete, true);
        if (!kDeskStates.contains(stored)) continue;
        rt::MessageBox(QStringLiteral("提示"), deskStateRefusal(stored));
        return false;
    }
    return CodeTableWindow::saveRows();
}

bool w_card_state_weihu::deleteRow()
{
    // Without a current row the name stays empty, which is no desk state, and the base class
    // decides what happens. Otherwise the loaded name counts, not the one typed since.
    const long row = dw_1->GetRow();
    const QString stored =
        row < 1 ? QString() : dw_1->GetItemString(row, QStringLiteral("state_name"), rt::Buffer::Primary, true);
    if (kDeskStates.contains(stored)) {
        rt::MessageBox(QStringLiteral("提示"), deskStateRefusal(stored));
        return false;
    }
    return CodeTableWindow::deleteRow();
}

w_card_level_weihu::w_card_level_weihu() :
    CodeNameTableWindow(
        QStringLiteral("w_card_level_weihu"), QStringLiteral("卡等级设置"), QStringLiteral("d_card_level"),
        {QStringLiteral("card_level"), QStringLiteral("卡编号"), QStringLiteral("卡编号"), QStringLiteral("卡名称")},
        {QStringLiteral("卡编号不能为空，请填写<卡编号>再保存!....."),
         QStringLiteral("卡名称不能为空，请填写<Is_卡名称>再保存!....."),
         QStringLiteral("<卡编号 >数据重复，请重新输入!....."), QStringLiteral("请不要输入相同的卡名称!....."), QString(),
         QString()})
{
    // The level's discount follows the whole-percent rule, while the card type's discount_factor
    // follows the fraction rule; a value cannot be carried from one column to the other unchanged.
    takeSettings({{QStringLiteral("discount"), QStringLiteral("折扣"), club::kWholePercent, true}});
}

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
    // This must come after the disconnect, which drops all connections from cb_2's click to this
    // window and would remove this one as well.
    connect(cb_2, &QPushButton::clicked, this, [this] { previousRecord(); });
    connect(cb_3, &QPushButton::clicked, this, [this] { nextRecord(); });
    useFrameKeys();
    // The rule is appended, so the style the label already has is kept; the frame r_1 below has
    // its style sheet replaced instead.
    st_3->setStyleSheet(st_3->styleSheet() + QStringLiteral(" QLabel#st_3 { background: rgb(192, 192, 192); }"));
    r_1->setStyleSheet(QStringLiteral("QFrame#r_1 { background: rgb(192, 192, 192); }"));
}

// Unsaved changes are tested before the position, so they block paging back even on the first
// record. Row 1 and a table without a current row get the same box; from row 3 it goes to row 2.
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
    // Also covers an empty table, where there is no current row. Of 5 rows, row 4 moves on to row
    // 5, and row 5 is refused.
    if (row < 1 || row >= rows) {
        rt::MessageBox(QStringLiteral("提示"), QStringLiteral("已是最后一条，无法再翻页"));
        return false;
    }
    dw_1->ScrollToRow(row + 1);
    return true;
}

} // namespace cards
