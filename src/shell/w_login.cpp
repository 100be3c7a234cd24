#include "shell/w_login.h"

#include "shell/program.h"
#include "shell/w_main.h"
#include "shell/window_center.h"

#include "club/operators.h"
#include "grid/kit/picture.h"
#include "runtime/dialogs.h"
#include "runtime/core/globals.h"
#include "runtime/object.h"
#include "runtime/core/transaction.h"
#include "runtime/core/unit_of_work.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace shell {

w_login::w_login() : rt::Window(QStringLiteral("w_login"), rt::WindowType::Main)
{
    setWindowTitle(QStringLiteral("操作员登录"));
    setUnitsSize(1650, 960);
    KIT_CREATE_CONTROLS(W_LOGIN_CONTROLS);
    sle_1->setEchoMode(QLineEdit::Password);
    kit::showPicture(p_2, QStringLiteral("pics\\login_key.png"), {QString(), 0, false});
    kit::showPicture(p_1, QStringLiteral("pics\\login.png"), {QStringLiteral("健身俱乐部会员管理系统"), 16});
    gb_1->lower();
    kit::setDefaultButton(this, cb_1);
    kit::bindKey(this, Qt::Key_Escape, cb_2);
    kit::fixSize(this);

    connect(cb_1, &QPushButton::clicked, this, [this] { login(); });
    connect(cb_2, &QPushButton::clicked, this, [this] { closeWindow(); });
    window_center(this);
}

void w_login::open()
{
    ddlb_1->setFocus();
    rt::Transaction& t = rt::sqlca();
    rt::Cursor c = t.declare(QStringLiteral("SELECT u_id FROM operator"));
    names_.clear();
    int rc = c.open();
    if (rc == 0) {
        rt::Row r;
        while ((rc = c.fetch(r)) == 0) names_ << r.str(0);
        c.close();
    }
    t.commit();
    if (rc < 0) {
        rt::MessageBox(QStringLiteral("提示"), QStringLiteral("数据库连接错误，请连系统软件供应商!"), rt::Icon::StopSign);
        endProgram();
        return;
    }
    ddlb_1->clear();
    ddlb_1->addItems(names_);
    if (!names_.isEmpty()) ddlb_1->setCurrentIndex(0);
    sle_1->setFocus();
}

void w_login::login()
{
    const QString name = ddlb_1->currentText();
    bool passwordOk = false;
    QString flag;
    if (names_.contains(name)) {
        rt::UnitOfWork reading;
        passwordOk = club::operatorPasswordMatches(name, sle_1->text());
        rt::Row r;
        if (passwordOk
            && reading.transaction().selectInto(QStringLiteral("SELECT qx FROM operator WHERE u_id = ?"), {name}, r) == 0)
            flag = r.str(0);
    }
    if (!passwordOk) {
        sle_1->setFocus();
        sle_1->clear();
        rt::MessageBox(QStringLiteral("错误"), QStringLiteral("您输入的口令不正确，请确认后重新输入!"), rt::Icon::StopSign);
        return;
    }
    if (flag != QLatin1String("1")) {
        rt::MessageBox(QStringLiteral("警告"), QStringLiteral("此用户不具备计算机使用权限，请与管理员联系"),
                       rt::Icon::StopSign);
        return;
    }

    // Rights hold for the operator at the keyboard: the windows he could not
    // open close first, under the previous operator, whose unsaved work
    // their close questions offer to keep. One that stays open refuses the
    // change, so that nobody is left in a window he has no right to.
    QString kept;
    if (!closeWindowsRefusedTo(name, &kept)) {
        rt::MessageBox(QStringLiteral("提示"),
                       QStringLiteral("“%1”窗口没有关闭，用户“%2”无权使用它，不能更换用户！").arg(kept, name),
                       rt::Icon::Exclamation);
        return;
    }

    rt::app().current_operator_name = name;

    // A change of operator finds the frame open: it takes the new
    // operator's rights before anything else can be chosen.
    if (rt::Window* frame = rt::findWindow(QStringLiteral("w_main"))) {
        rt::openWindow(QStringLiteral("w_main"));
        rt::triggerEvent(frame, "ue_operator_changed");
    } else {
        rt::openWindow(QStringLiteral("w_main"));
    }
    // The demonstration's menu carries the same commands under the same rights.
    if (rt::Window* demo = rt::findWindow(QStringLiteral("w_toolbar"))) rt::triggerEvent(demo, "ue_operator_changed");
    closeWindow();
}

} // namespace shell
