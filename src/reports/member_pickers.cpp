#include "reports/member_pickers.h"
#include "grid/kit/controls.h"

#include "grid/kit/typed_fields.h"
#include "grid/wfc_u_dw.h"
#include "runtime/dialogs.h"
#include "runtime/dw/expr.h"
#include "runtime/units.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace reports {

MemberPicker::MemberPicker(const QString& className) :
    PickerWindow(className, QStringLiteral("选择会员"), QStringLiteral("d_member_list_check"))
{
    returnColumn = QStringLiteral("会员卡号");
    centred = true;
    setUnitsSize(2200, 1700);
    rt::place(dw_1, 20, 20, 2140, 1480);
    KIT_CREATE_CONTROLS(REPORTS_MEMBER_PICKER_CONTROLS);
    kit::declareCardSearch(this, sle_1);
    connect(sle_1, &QLineEdit::returnPressed, this, [this] { search(); });
    connect(cb_2, &QPushButton::clicked, this, [this] { search(); });
    connect(cb_save, &QPushButton::clicked, this, [this] { confirm(); });
    connect(cb_1, &QPushButton::clicked, this, [this] { closeWindow(); });
    // A double-click anywhere on a list with cards takes the current one (a
    // click on a row has made it current).
    dw_1->onDoubleClicked = [this](int, int, long, const QString&) {
        confirm();
        return 0;
    };
}

bool MemberPicker::search()
{
    const QString text = sle_1->text();
    if (text.isEmpty()) {
        kit::refuse(sle_1, {windowTitle(), QStringLiteral("找不到相关的会员卡 !!!")});
        return false;
    }
    // The text stands in the pattern as a quoted literal: it can widen the
    // match with its own wildcards but never change the expression.
    dw_1->SetFilter(returnColumn + QStringLiteral(" like ")
                    + rt::dw::quoteLiteral(QLatin1Char('%') + text + QLatin1Char('%')));
    dw_1->Filter();
    dw_1->SelectRow(0, false);
    if (dw_1->GetRow() >= 1) dw_1->SelectRow(dw_1->GetRow(), true);
    return dw_1->RowCount() > 0;
}

bool MemberPicker::confirm()
{
    if (dw_1->RowCount() < 1) return false;
    return pick(dw_1->GetRow());
}

} // namespace reports
