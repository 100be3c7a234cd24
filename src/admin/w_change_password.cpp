#include "admin/w_change_password.h"

#include "admin/f_window_center.h"
#include "admin/operator_records.h"

#include "runtime/dialogs.h"
#include "runtime/globals.h"
#include "runtime/secrets.h"
#include "runtime/transaction.h"
#include "runtime/units.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace admin {

namespace {
const QString kInfo = QStringLiteral("信息提示");
}

w_change_password::w_change_password()
    : PasswordDialog(QStringLiteral("w_change_password"), QStringLiteral("更换口令"), QStringLiteral("更换口令"), 2000,
                     1100)
{
    st_4 = label("st_4", QStringLiteral("确认新口令："));
    st_2 = label("st_2", QStringLiteral("新 口 令："));
    sle_3 = passwordEdit("sle_3");
    sle_2 = passwordEdit("sle_2");
    sle_1 = passwordEdit("sle_1");
    st_1 = label("st_1", QStringLiteral("原 口 令："));
    cb_3 = new QPushButton(QStringLiteral("确定(F5)"), this);
    cb_3->setObjectName(QStringLiteral("cb_3"));
    cb_2 = new QPushButton(QStringLiteral("关闭(Esc)"), this);
    cb_2->setObjectName(QStringLiteral("cb_2"));

    rt::place(gb_1, 80, 280, 1300, 620);
    rt::place(st_1, 150, 380, 330, 80);
    rt::place(sle_1, 500, 370, 800, 92);
    rt::place(st_2, 150, 540, 330, 80);
    rt::place(sle_2, 500, 530, 800, 92);
    rt::place(st_4, 150, 700, 330, 80);
    rt::place(sle_3, 500, 690, 800, 92);
    rt::place(gb_4, 1440, 280, 480, 620);
    rt::place(cb_3, 1500, 400, 360, 110);
    rt::place(cb_2, 1500, 650, 360, 110);
    finishLayout();
    setTabOrder(sle_1, sle_2);
    setTabOrder(sle_2, sle_3);
    setTabOrder(sle_3, cb_3);
    setTabOrder(cb_3, cb_2);

    connect(cb_3, &QPushButton::clicked, this, [this] { confirm(); });
    connect(cb_2, &QPushButton::clicked, this, [this] { closeWindow(); });
}

void w_change_password::open()
{
    f_window_center(this);
    sle_1->setFocus();
}

void w_change_password::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) cb_2->click();
    else if (e->key() == Qt::Key_F5) cb_3->click();
    else rt::Window::keyPressEvent(e);
}

void w_change_password::confirm()
{
    if (sle_1->text().isEmpty()) {
        rt::MessageBox(QStringLiteral("系统错误！"), QStringLiteral("请输入你原来的密码！\r\n然后再试用\n"));
        return;
    }
    wf_save_password();
}

void w_change_password::wf_save_password()
{
    const QString uid = rt::app().current_operator.loginName;
    rt::Transaction& t = rt::sqlca();
    const bool oldOk = storedPasswordMatches(uid, sle_1->text());
    t.commit();
    if (!oldOk) {
        rt::MessageBox(kInfo, QStringLiteral("原口令不一致，请重新输入 !"));
        sle_1->setFocus();
        return;
    }
    if (sle_2->text() != sle_3->text()) {
        sle_2->clear();
        sle_3->clear();
        rt::MessageBox(kInfo, QStringLiteral("新口令不一致，请重新设置 !"));
        sle_2->setFocus();
        return;
    }
    // An empty password could never be typed at the lock screen again.
    if (sle_3->text().isEmpty()) {
        rt::MessageBox(kInfo, QStringLiteral("新口令不能为空，请重新设置 !"));
        sle_2->setFocus();
        return;
    }
    const QString hash = rt::hashPassword(sle_3->text());
    if (hash.isEmpty()) {
        rt::MessageBox(kInfo, QStringLiteral("口令加密失败，口令没有更改，请重试。"), rt::Icon::StopSign);
        return;
    }
    // The new password and its log row are one unit: both or neither.
    bool ok = t.exec(QStringLiteral("UPDATE operator SET u_password = ? WHERE u_id = ?"), {hash, uid}) == 0
        && t.SQLNRows == 1;
    if (ok) ok = insertOperationLog(uid, QStringLiteral("更换口令")) && t.commit() == 0;
    if (!ok) {
        const QString why = t.SQLCode != 0 ? t.SQLErrText : QStringLiteral("没有找到当前操作员的记录。");
        t.rollback();
        rt::MessageBox(kInfo, QStringLiteral("口令没有更改：保存时发生错误。\n") + why, rt::Icon::StopSign);
        return;
    }
    for (QLineEdit* e : {sle_1, sle_2, sle_3}) e->clear();
    rt::MessageBox(kInfo, QStringLiteral("口令更改成功 !"));
    closeWindow();
}

} // namespace admin
