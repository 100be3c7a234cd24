/*
 * Asks for the password of one card and closes with that password once it is accepted. open()
 * takes the card number from the open parameter into cardNo_, which check() then tests together
 * with the text of sle_2. A refusal leaves the dialog open for another try, while cb_2 closes it
 * with no answer.
 */
#include "frontdesk/w_member_password_check.h"
#include "grid/kit/controls.h"

#include "club/card_check.h"
#include "club/card_password.h"
#include "club/desk_refusals.h"
#include "runtime/dialogs.h"
#include "runtime/object.h"
#include "grid/kit/typed_fields.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace frontdesk {

w_member_password_check::w_member_password_check() :
    rt::Window(QStringLiteral("w_member_password_check"), rt::WindowType::Response)
{
    setWindowTitle(QStringLiteral("会员卡密码验证"));
    setUnitsSize(1320, 620);
    KIT_CREATE_CONTROLS(W_MEMBER_PASSWORD_CHECK_CONTROLS);
    kit::declareFields(this, {{sle_2, kit::FieldKind::CardPassword}});
    kit::declareWaitsOnDesk(this);
    r_1->setFrameShape(QFrame::Box);
    r_1->lower();
    // check() uses cardNo_, not this field, so an edit here would show a card other than the one
    // tested.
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
    // The dialog stands before a payment from the card: a card without a
    // stored password does not pass.
    QString error;
    // Each refusal returns from inside the switch; Opens alone reaches the close below.
    switch (club::checkCardPassword(cardNo_, sle_2->text(), &error)) {
    case club::PasswordCheck::Opens: break;
    // This case and Failed do not judge the typed password, so they show a plain message instead
    // of refusing sle_2.
    case club::PasswordCheck::NoCard:
        rt::MessageBox(club::kRefusalTitle, club::refusalText(club::CardCheck::NotFound));
        return false;
    case club::PasswordCheck::Failed: rt::MessageBox(club::kRefusalTitle, club::cardReadFailedText(error)); return false;
    case club::PasswordCheck::Wrong:
        // Selected, the password read next replaces the wrong one.
        kit::refuse(sle_2, {QStringLiteral("警告"), club::kWrongCardPassword, rt::Icon::StopSign});
        return false;
    case club::PasswordCheck::NoPassword:
        // No password typed here can ever open it: say where it gets one.
        kit::refuse(sle_2, {QStringLiteral("警告"), club::kNoPasswordToPay, rt::Icon::StopSign});
        return false;
    }
    // The answer is the accepted password itself, not a yes or no.
    closeWithReturn(sle_2->text());
    return true;
}

} // namespace frontdesk
