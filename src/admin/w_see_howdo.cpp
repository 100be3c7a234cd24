/*
 * Shows the log in a grid that is filled when the window opens and again after a clearing.
 * clearLog() asks the operator and reports the result, while clearOperationLog() does the database
 * work in one unit, without any boxes of its own. Either the old rows go and the new one is kept,
 * or nothing changes.
 */
#include "admin/w_see_howdo.h"

#include "grid/kit/definitions.h"
#include "grid/kit/forms.h"
#include "club/operators.h"
#include "grid/wfc_u_dw.h"
#include "runtime/centring.h"
#include "runtime/dialogs.h"
#include "runtime/core/globals.h"
#include "runtime/core/transaction.h"
#include "runtime/core/unit_of_work.h"

#include <QLabel>
#include <QPushButton>

namespace admin {

namespace {
const QString kClearTitle = QStringLiteral("清除日志");
}

// why must point to a string, since a failure writes to it unchecked; success leaves it alone.
bool clearOperationLog(const QString& operatorName, QString* why)
{
    rt::UnitOfWork unit;
    rt::Transaction& t = unit.transaction();
    // The delete comes first, or it would take the new row with it. The first step that fails
    // skips those after it.
    if (t.exec(QStringLiteral("DELETE FROM operation_log")) != 0 || !club::writeLogRow(operatorName, kClearTitle)
        || unit.commit() != 0) {
        *why = unit.error().isEmpty() ? t.SQLErrText : unit.error();
        // Comes after the error text is copied, so the rollback cannot disturb it.
        unit.rollback();
        return false;
    }
    return true;
}

w_see_howdo::w_see_howdo() : rt::Window(QStringLiteral("w_see_howdo"), rt::WindowType::Popup)
{
    setWindowTitle(QStringLiteral("系统日志"));
    setUnitsSize(2560, 1700);
    kit::registerDefinitions();
    KIT_CREATE_CONTROLS(W_SEE_HOWDO_CONTROLS);
    dw_1->SetDataObject(QStringLiteral("d_see_howdo"));
    kit::rejectWrongFormatsOf(dw_1);
    connect(cb_1, &QPushButton::clicked, this, [this] { clearLog(); });
    connect(cb_close, &QPushButton::clicked, this, [this] { closeWindow(); });
    kit::bindKey(this, Qt::Key_Escape, cb_close);
}

void w_see_howdo::open()
{
    rt::centreOnScreen(this, rt::Oversize::AtOne);
    kit::retrieveGrid(dw_1);
}

void w_see_howdo::clearLog()
{
    // Button 2, No, is the default, so a stray Enter clears nothing; only answer 1, Yes, goes on.
    if (rt::MessageBox(kClearTitle, QStringLiteral("确定要清除全部系统日志吗？"), rt::Icon::Question, rt::Buttons::YesNo, 2)
        != 1)
        return;
    QString why;
    if (!clearOperationLog(rt::app().current_operator_name, &why)) {
        rt::MessageBox(kClearTitle, QStringLiteral("清除日志未成功，日志没有改变。\n") + why, rt::Icon::StopSign);
        return;
    }
    // Read again so the grid drops the cleared rows and shows the new one.
    kit::retrieveGrid(dw_1);
    rt::MessageBox(kClearTitle, QStringLiteral("清除日志完毕"));
}

} // namespace admin
