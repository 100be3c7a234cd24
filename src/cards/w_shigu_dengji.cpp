/*
 * Registers accidents: the form opens on one blank row, and checkRecord settles the row's number
 * and key before it is stored. The number may stay blank but may not repeat one already in
 * accident_register. The row's item status tells a first entry from a stored accident, which
 * decides the rows its number is compared with.
 */
#include "cards/w_shigu_dengji.h"

#include "grid/wfc_u_dw.h"
#include "runtime/dialogs.h"
#include "runtime/core/transaction.h"
#include "runtime/units.h"

#include <QLabel>
#include <QPushButton>
#include <QUuid>

namespace cards {

namespace {
const QString kNumber = QStringLiteral("事故编号");
const QString kId = QStringLiteral("reg_id");
} // namespace

w_shigu_dengji::w_shigu_dengji() : RecordEntryWindow(QStringLiteral("w_shigu_dengji"), QStringLiteral("d_accident_register"))
{
    setWindowTitle(QStringLiteral("事故登记"));
    setUnitsSize(2400, 1300);
    KIT_CREATE_CONTROLS(W_SHIGU_DENGJI_CONTROLS);
    st_3->setStyleSheet(
        QStringLiteral("QLabel#st_3 { background: rgb(192, 192, 192); font-size: 15pt; font-weight: bold; }"));
    rt::place(dw_1, 60, 200, 1800, 950);
    rt::place(cb_3, 1960, 700, 360, 110);
    rt::place(cb_2, 1960, 860, 360, 110);
    requiredColumns = {{QStringLiteral("车辆牌号"), QStringLiteral("车牌号码不能为空，请填写<车辆牌号>再登记!.....")}};
    lastEnterColumn = 20;
}

void w_shigu_dengji::open()
{
    dw_1->Reset();
    dw_1->InsertRow(0);
}

bool w_shigu_dengji::checkRecord()
{
    const long row = dw_1->GetRow();
    if (row < 1 || dw_1->GetItemStatus(row, QString()) == rt::ItemStatus::NotModified) return true;
    // DataModified marks a row that was read from the database and then changed; a newly entered
    // row has another status.
    const bool stored = dw_1->GetItemStatus(row, QString()) == rt::ItemStatus::DataModified;
    const QString number = dw_1->GetItemString(row, kNumber).trimmed();
    if (!number.isEmpty()) {
        // Another stored accident with the number, without surrounding blanks.
        rt::Row r;
        // A stored accident must not clash with itself, so its reg_id is left out of the count; a
        // new one binds null, which lets every row count. With one A7 stored, saving that accident
        // again counts 0 and passes, while a new A7 counts 1 and is refused.
        const rt::Bind own = stored ? rt::Bind(dw_1->GetItemString(row, kId)) : rt::Bind();
        if (rt::sqlca().selectInto(QStringLiteral("SELECT count(*) FROM accident_register "
                                                  "WHERE trim(事故编号) = ? AND (? IS NULL OR reg_id <> ?)"),
                                   {number, own, own}, r)
                == 0
            && r.i64(0) > 0) {
            rt::MessageBox(QStringLiteral("提示"), QStringLiteral("<登记编号>数据重复，请重新输入!....."));
            dw_1->setFocus();
            return false;
        }
    }
    // The form's own key, given once the accident is first written.
    if (dw_1->GetItemString(row, kId).isEmpty()) dw_1->SetItem(row, kId, QUuid::createUuid().toString(QUuid::WithoutBraces));
    return true;
}

} // namespace cards
