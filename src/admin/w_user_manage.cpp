#include "admin/w_user_manage.h"

#include "admin/rights.h"
#include "grid/kit/definitions.h"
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
    dw_1 = new grid::wfc_u_dw(this);
    dw_1->setObjectName(QStringLiteral("dw_1"));
    dw_1->SetDataObject(QStringLiteral("d_operator_entry"));
    cb_1 = new QPushButton(QStringLiteral("保存"), this);
    cb_1->setObjectName(QStringLiteral("cb_1"));
    cb_4 = new QPushButton(QStringLiteral("帮助"), this);
    cb_4->setObjectName(QStringLiteral("cb_4"));
    cb_4->hide();
    cb_3->hide();
    cb_2->setText(QStringLiteral("关闭(Esc)"));
    st_pw = new QLabel(QStringLiteral("口　令："), this);
    sle_pw = new QLineEdit(this);
    sle_pw->setObjectName(QStringLiteral("sle_pw"));
    st_pw2 = new QLabel(QStringLiteral("确认口令："), this);
    sle_pw2 = new QLineEdit(this);
    sle_pw2->setObjectName(QStringLiteral("sle_pw2"));
    for (QLineEdit* e : {sle_pw, sle_pw2}) e->setEchoMode(QLineEdit::Password);

    rt::place(gb_1, 60, 260, 1380, 840);
    rt::place(dw_1, 100, 300, 1300, 420);
    rt::place(st_pw, 140, 760, 300, 70);
    rt::place(sle_pw, 460, 750, 700, 80);
    rt::place(st_pw2, 140, 880, 300, 70);
    rt::place(sle_pw2, 460, 870, 700, 80);
    rt::place(cb_1, 1560, 400, 360, 110);
    rt::place(cb_2, 1560, 650, 360, 110);
    finishFrame();
    useFrameKeys();
    connect(cb_1, &QPushButton::clicked, this, [this] { save(); });
}

void w_user_manage::open() { newRow(); }

void w_user_manage::newRow()
{
    dw_1->Reset();
    dw_1->InsertRow(0);
    sle_pw->clear();
    sle_pw2->clear();
    dw_1->SetColumn(QStringLiteral("u_id"));
    dw_1->setFocus();
}

void w_user_manage::save()
{
    if (dw_1->AcceptText() != 1 || dw_1->RowCount() < 1) return;
    NewOperator op;
    op.uid = dw_1->GetItemString(1, QStringLiteral("u_id")).trimmed();
    op.name = dw_1->GetItemString(1, QStringLiteral("u_name"));
    op.yd = dw_1->GetItemString(1, QStringLiteral("u_yd"));
    op.password = sle_pw->text();
    op.confirmation = sle_pw2->text();
    const OperatorAddResult r = addOperator(op);
    const QString kError = QStringLiteral("错误");
    switch (r.outcome) {
    case OperatorAdd::NoId: rt::MessageBox(kError, QStringLiteral("数据保存出错\n请输入用户名。")); return;
    case OperatorAdd::NoPassword:
        rt::MessageBox(kError, QStringLiteral("数据保存出错\n新用户必须设置口令。"));
        sle_pw->setFocus();
        return;
    case OperatorAdd::PasswordsDiffer:
        sle_pw->clear();
        sle_pw2->clear();
        rt::MessageBox(kError, QStringLiteral("数据保存出错\n两次输入的口令不一致，请重新输入。"));
        sle_pw->setFocus();
        return;
    case OperatorAdd::Duplicate: rt::MessageBox(kError, QStringLiteral("数据保存出错\n此用户名已经存在。")); return;
    case OperatorAdd::HashFailed:
    case OperatorAdd::Failed:
        rt::MessageBox(kError,
                       QStringLiteral("数据保存出错") + (r.error.isEmpty() ? QString() : QStringLiteral("\n") + r.error));
        return;
    case OperatorAdd::Added: break;
    }
    sle_pw->clear();
    sle_pw2->clear();
    if (rt::open_parameter().stringParm == QLatin1String("new")) {
        if (rt::MessageBox(QStringLiteral("提示"), QStringLiteral("数据保存成功，是否继续添加？"), rt::Icon::Question,
                           rt::Buttons::YesNo, 2)
            == 1)
            newRow();
        return;
    }
    rt::MessageBox(QStringLiteral("提示"), QStringLiteral("数据保存成功"));
}

} // namespace admin
