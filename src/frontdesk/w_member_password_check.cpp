#include "frontdesk/w_member_password_check.h"

#include "runtime/dialogs.h"
#include "runtime/object.h"
#include "runtime/transaction.h"
#include "runtime/unit_of_work.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace frontdesk {

w_member_password_check::w_member_password_check()
    : rt::Window(QStringLiteral("w_member_password_check"), rt::WindowType::Response)
{
    setWindowTitle(QStringLiteral("会员卡密码验证"));
    setUnitsSize(1320, 620);
    KIT_CREATE_CONTROLS(W_MEMBER_PASSWORD_CHECK_CONTROLS);
    r_1->setFrameShape(QFrame::Box);
    r_1->lower();
    sle_1->setReadOnly(true);
    sle_2->setEchoMode(QLineEdit::Password);
    kit::fixSize(this);
    connect(cb_1, &QPushButton::clicked, this, [this] { check(); });
    connect(sle_2, &QLineEdit::returnPressed, this, [this] { check(); });
    connect(cb_2, &QPushButton::clicked, this, [this] { closeWindow(); });
}

w_member_password_check::~w_member_password_check() = default;

void w_member_password_check::open()
{
    cardNo_ = rt::open_parameter().stringParm;
    sle_1->setText(cardNo_);
    sle_2->setFocus();
}

bool w_member_password_check::check()
{
    int rc = 0;
    {
        rt::UnitOfWork unit;   // reads only
        rt::Row r;
        rc = unit.transaction().selectInto(QStringLiteral("SELECT 1 FROM member_card WHERE 会员卡号 = ?"), {cardNo_}, r);
    }
    if (rc != 0) {
        rt::MessageBox(QStringLiteral("注意"), QStringLiteral("卡号不存在，请发行后再用"));
        return false;
    }
    bool found = false;
    const bool opens =
        rt::classes().call(QStringLiteral("f_card_password_opens"), {cardNo_, sle_2->text()}, &found).toBool();
    if (!found || !opens) {
        rt::MessageBox(QStringLiteral("警告"), QStringLiteral("密码错误!"), rt::Icon::StopSign);
        sle_2->setFocus();
        return false;
    }
    closeWithReturn(true);
    return true;
}

} // namespace frontdesk
