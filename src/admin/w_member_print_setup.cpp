#include "admin/w_member_print_setup.h"

#include "grid/kit/definitions.h"
#include "grid/kit/forms.h"
#include "grid/wfc_u_dw.h"
#include "runtime/dialogs.h"
#include "runtime/core/unit_of_work.h"

namespace admin {

w_member_print_setup::w_member_print_setup() :
    MaintenanceDialog(QStringLiteral("w_member_print_setup"), QStringLiteral("打印设置"), QStringLiteral("保存"), 2700, 900)
{
    // 关闭 and Esc drop unsaved edits unasked.
    closeWithoutQuestion();
    kit::registerDefinitions();
    KIT_CREATE_CONTROLS(W_MEMBER_PRINT_SETUP_CONTROLS);
    dw_1->SetDataObject(QStringLiteral("d_member_print_setup"));
}

void w_member_print_setup::open()
{
    MaintenanceDialog::open();
    kit::retrieveGrid(dw_1);
    // The work starts in the headings, not on the save button.
    dw_1->tabInto();
}

bool w_member_print_setup::hasUnsavedWork() { return kit::gridHasChanges(dw_1); }

bool w_member_print_setup::saveRows()
{
    if (dw_1->AcceptText() != 1) return false;
    rt::UnitOfWork unit;
    // A refused row has been reported by the grid itself.
    if (dw_1->Update(true, false) != 1) return false;
    if (unit.commit() != 0) {
        rt::MessageBox(QStringLiteral("数据储存错误"), QStringLiteral("打印设置没有保存：") + unit.error(),
                       rt::Icon::StopSign);
        return false;
    }
    dw_1->ResetUpdate();
    return true;
}

void w_member_print_setup::action()
{
    if (saveRows()) closeWindow();
}

} // namespace admin
