#include "reports/member_pickers.h"

#include "grid/wfc_u_dw.h"
#include "runtime/dialogs.h"
#include "runtime/units.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace reports {

long findTyped(const rt::DataCore* dw, const QString& column, const QString& typed, bool anywhere)
{
    const long rows = dw->RowCount();
    for (long row = 1; row <= rows; ++row)
        if (dw->GetItemString(row, column).startsWith(typed)) return row;
    if (!anywhere) return 0;
    for (long row = 1; row <= rows; ++row)
        if (dw->GetItemString(row, column).contains(typed)) return row;
    return 0;
}

MemberPicker::MemberPicker(const QString& className)
    : PickerWindow(className, QStringLiteral("选择会员"), QStringLiteral("d_member_list_check"))
{
    returnColumn = QStringLiteral("会员卡号");
    centred = true;
    setUnitsSize(2200, 1700);
    rt::place(dw_1, 20, 20, 2140, 1480);
    KIT_CREATE_CONTROLS(REPORTS_MEMBER_PICKER_CONTROLS);
    connect(sle_1, &QLineEdit::textEdited, this, [this](const QString& t) { goTo(t); });
    connect(sle_1, &QLineEdit::returnPressed, this, [this] { search(); });
    connect(cb_2, &QPushButton::clicked, this, [this] { search(); });
    // Only a highlighted card is taken: a text that found none takes nothing.
    connect(cb_save, &QPushButton::clicked, this, [this] { pick(dw_1->GetSelectedRow(0)); });
    connect(cb_1, &QPushButton::clicked, this, [this] { closeWindow(); });
}

bool MemberPicker::goTo(const QString& typed)
{
    dw_1->SelectRow(0, false);
    const long row = findTyped(dw_1, returnColumn, typed, true);
    if (row < 1) return false;
    dw_1->ScrollToRow(row);
    dw_1->SelectRow(row, true);
    return true;
}

bool MemberPicker::search()
{
    const QString text = sle_1->text();
    if (text.isEmpty()) {
        rt::MessageBox(windowTitle(), QStringLiteral("找不到相关的会员卡 !!!"));
        sle_1->setFocus();
        return false;
    }
    return goTo(text);
}

} // namespace reports
