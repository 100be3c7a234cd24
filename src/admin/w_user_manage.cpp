/*
 * Takes one new operator from a one-row entry grid and two password edits and passes them to
 * addOperator, whose outcome picks the message and decides what is cleared. Both save() and
 * saveUnsavedWork() end in store(); the flag they pass decides whether the dialog may go on to
 * another operator. After a successful store the passwords and the grid's change marks are
 * cleared, so hasUnsavedWork() has nothing left to report.
 */
#include "admin/w_user_manage.h"
#include "grid/kit/controls.h"

#include "admin/rights.h"
#include "grid/kit/definitions.h"
#include "grid/kit/forms.h"
#include "grid/wfc_u_dw.h"
#include "runtime/dialogs.h"
#include "runtime/object.h"
#include "runtime/units.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace admin {

w_user_manage::w_user_manage() :
    kit::DialogFrame(QStringLiteral("w_user_manage"), QStringLiteral("新增用户"), QStringLiteral("新增用户"), 2000, 1150,
                     rt::WindowType::Response)
{
    kit::registerDefinitions();
    KIT_CREATE_CONTROLS(W_USER_MANAGE_CONTROLS);
    dw_1->SetDataObject(QStringLiteral("d_operator_entry"));
    cb_4->hide();
    // cb_2, cb_3 and gb_1 are not in this dialog's control table; they come from the frame, so
    // they are only hidden, relabelled or moved here.
    cb_3->hide();
    cb_2->setText(QStringLiteral("关闭(Esc)"));
    for (QLineEdit* e : {sle_pw, sle_pw2}) e->setEchoMode(QLineEdit::Password);
    rt::place(gb_1, 60, 260, 1380, 840);
    rt::place(cb_2, 1560, 650, 360, 110);
    finishFrame();
    useFrameKeys();
    connect(cb_1, &QPushButton::clicked, this, [this] { save(); });
    // Esc and 关闭 close at once, whatever was typed.
    closeWithoutQuestion();
}

void w_user_manage::open() { newRow(); }

void w_user_manage::newRow()
{
    // Emptying the grid first leaves the inserted row as row 1, the row that store() reads.
    dw_1->Reset();
    dw_1->InsertRow(0);
    sle_pw->clear();
    sle_pw2->clear();
    dw_1->SetColumn(QStringLiteral("u_id"));
    dw_1->setFocus();
}

bool w_user_manage::hasUnsavedWork()
{
    // The passwords live outside the grid, so its change marks alone would miss them.
    return kit::gridHasChanges(dw_1) || !sle_pw->text().isEmpty() || !sle_pw2->text().isEmpty();
}

bool w_user_manage::saveUnsavedWork() { return store(false); }

bool w_user_manage::save() { return store(true); }

bool w_user_manage::store(bool continuing)
{
    // AcceptText moves the edit still open in a cell into the row; without it the reads below
    // would get the value from before that edit.
    if (dw_1->AcceptText() != 1 || dw_1->RowCount() < 1) return false;
    NewOperator op;
    op.uid = dw_1->GetItemString(1, QStringLiteral("u_id")).trimmed();
    op.name = dw_1->GetItemString(1, QStringLiteral("u_name"));
    op.yd = dw_1->GetItemString(1, QStringLiteral("u_yd"));
    op.password = sle_pw->text();
    op.confirmation = sle_pw2->text();
    const OperatorAddResult r = addOperator(op);
    const QString kError = QStringLiteral("错误");
    switch (r.outcome) {
    case OperatorAdd::NoId:
        kit::refuse(dw_1, 1, QStringLiteral("u_id"), {kError, QStringLiteral("数据保存出错\n请输入用户名。")});
        return false;
    case OperatorAdd::NoPassword:
        kit::refuse(sle_pw, {kError, QStringLiteral("数据保存出错\n新用户必须设置口令。")});
        return false;
    case OperatorAdd::PasswordsDiffer:
        // Masked text cannot be compared by eye, so both edits are emptied and typed afresh.
        sle_pw->clear();
        sle_pw2->clear();
        kit::refuse(sle_pw, {kError, QStringLiteral("数据保存出错\n两次输入的口令不一致，请重新输入。")});
        return false;
    case OperatorAdd::Duplicate:
        kit::refuse(dw_1, 1, QStringLiteral("u_id"), {kError, QStringLiteral("数据保存出错\n此用户名已经存在。")});
        return false;
    case OperatorAdd::HashFailed:
    case OperatorAdd::Failed:
        rt::MessageBox(kError,
                       QStringLiteral("数据保存出错") + (r.error.isEmpty() ? QString() : QStringLiteral("\n") + r.error));
        return false;
    case OperatorAdd::Added: break;
    }
    sle_pw->clear();
    sle_pw2->clear();
    // What is stored is no longer work to ask about.
    dw_1->ResetUpdate();
    // Only a dialog opened with "new" offers another round. No, button 2, is the default, and an
    // answer other than 1 closes the window.
    if (continuing && rt::open_parameter().stringParm == QLatin1String("new")) {
        // No more to add: the form is done, never left showing a stored
        // operator whose next save would be refused for its password.
        if (rt::MessageBox(QStringLiteral("提示"), QStringLiteral("数据保存成功，是否继续添加？"), rt::Icon::Question,
                           rt::Buttons::YesNo, 2)
            == 1)
            newRow();
        else
            closeWindow();
        return true;
    }
    rt::MessageBox(QStringLiteral("提示"), QStringLiteral("数据保存成功"));
    return true;
}

} // namespace admin
