/*
 * Takes the old password and the new one twice, passes them to changeOperatorPassword and turns
 * its outcome into a message. confirm stops an empty old password before wf_save_password is
 * called. Every failure leaves the window open for another try; only a successful change closes
 * it.
 */
#include "admin/w_change_password.h"
#include "grid/kit/controls.h"

#include "admin/operator_records.h"

#include "runtime/centring.h"
#include "runtime/dialogs.h"
#include "runtime/core/globals.h"
#include "runtime/units.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace admin {

namespace {
const QString kInfo = QStringLiteral("信息提示");
}

w_change_password::w_change_password() :
    PasswordDialog(QStringLiteral("w_change_password"), QStringLiteral("更换口令"), QStringLiteral("更换口令"), 2000, 1100)
{
    KIT_CREATE_CONTROLS(W_CHANGE_PASSWORD_CONTROLS);
    for (QLineEdit* e : {sle_1, sle_2, sle_3}) e->setEchoMode(QLineEdit::Password);
    // gb_1 spans x 80 to 1380 around the labels and input fields, and gb_4 spans 1440 to 1920
    // around the two buttons. Moving controls in the list means adjusting these too.
    rt::place(gb_1, 80, 280, 1300, 620);
    rt::place(gb_4, 1440, 280, 480, 620);
    finishLayout();
    kit::setDefaultButton(this, cb_3);
    kit::bindKey(this, Qt::Key_F5, cb_3);
    kit::bindKey(this, Qt::Key_Escape, cb_2);

    connect(cb_3, &QPushButton::clicked, this, [this] { confirm(); });
    connect(cb_2, &QPushButton::clicked, this, [this] { closeWindow(); });
}

void w_change_password::open()
{
    rt::centreOnScreen(this, rt::Oversize::AtOne);
    sle_1->setFocus();
}

void w_change_password::confirm()
{
    if (sle_1->text().isEmpty()) {
        rt::MessageBox(QStringLiteral("系统错误！"), QStringLiteral("请输入你原来的密码！\r\n然后再试用\n"));
        return;
    }
    wf_save_password();
}

// The comparison of the passwords and the storing happen in changeOperatorPassword; this method
// only reports the outcome.
void w_change_password::wf_save_password()
{
    const PasswordChangeResult r =
        changeOperatorPassword(rt::app().current_operator_name, sle_1->text(), sle_2->text(), sle_3->text());
    switch (r.outcome) {
    case PasswordChange::OldPasswordWrong: kit::refuse(sle_1, {kInfo, QStringLiteral("原口令不一致，请重新输入 !")}); return;
    // Both new entries are cleared, since either may hold the typing error; the old password
    // stays.
    case PasswordChange::NewPasswordsDiffer:
        sle_2->clear();
        sle_3->clear();
        kit::refuse(sle_2, {kInfo, QStringLiteral("新口令不一致，请重新设置 !")});
        return;
    case PasswordChange::NewPasswordEmpty:
        kit::refuse(sle_2, {kInfo, QStringLiteral("新口令不能为空，请重新设置 !")});
        return;
    case PasswordChange::HashFailed:
        rt::MessageBox(kInfo, QStringLiteral("口令加密失败，口令没有更改，请重试。"), rt::Icon::StopSign);
        return;
    case PasswordChange::SaveFailed:
        rt::MessageBox(kInfo, QStringLiteral("口令没有更改：保存时发生错误。\n") + r.error, rt::Icon::StopSign);
        return;
    case PasswordChange::Changed: break;
    }
    // Only Changed gets this far. The fields are emptied before the message, so no password stays
    // in them while it is shown.
    for (QLineEdit* e : {sle_1, sle_2, sle_3}) e->clear();
    rt::MessageBox(kInfo, QStringLiteral("口令更改成功 !"));
    closeWindow();
}

} // namespace admin
