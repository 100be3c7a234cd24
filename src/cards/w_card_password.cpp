/*
 * Changes a card's password in four steps: card number, old password, new password, confirmation.
 * Enter in an edit runs its step, which checks the input and moves the focus on; the last one
 * saves. The old password step records the card and the password that opened it, and save() works
 * from that record instead of reading both edits again. One flag, quiet_, separates the two
 * windows: it decides how the card number is checked, which card counts as named, and whether the
 * Ctrl shortcuts work.
 */
#include "cards/w_card_password.h"
#include "grid/kit/controls.h"

#include "club/card_operations.h"
#include "club/card_check.h"
#include "club/card_password.h"
#include "club/desk_refusals.h"
#include "runtime/dialogs.h"
#include "runtime/core/globals.h"
#include "runtime/core/unit_of_work.h"
#include "runtime/units.h"
#include "grid/kit/typed_fields.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace cards {

namespace {
const QString kNote = QStringLiteral("注意");
const QString kWarning = QStringLiteral("警告");
const QString kHint = QStringLiteral("提示");
} // namespace

CardPasswordWindow::CardPasswordWindow(const QString& className, bool quietCardStep) :
    DialogFrame(className, QStringLiteral("会员卡改密码"), QStringLiteral("会员卡改密码"), 2000, 1200), quiet_(quietCardStep)
{
    KIT_CREATE_CONTROLS(CARD_PASSWORD_CONTROLS);
    kit::declareFields(this,
                       {{sle_4, kit::FieldKind::CardText},
                        {sle_1, kit::FieldKind::CardPassword},
                        {sle_2, kit::FieldKind::CardPassword},
                        {sle_3, kit::FieldKind::CardPassword}});
    for (QLineEdit* e : {sle_1, sle_2, sle_3}) e->setEchoMode(QLineEdit::Password);
    // Both new password edits start locked: the old password step opens the first, and the new
    // password step opens the second once the first is filled.
    sle_2->setEnabled(false);
    sle_3->setEnabled(false);
    cb_3->setText(QStringLiteral("保存"));
    // The dialog's save button goes by its own name.
    if (quiet_) cb_3->setObjectName(QStringLiteral("cb_1"));
    rt::place(cb_3, 640, 880, 360, 110);
    rt::place(cb_2, 1180, 880, 360, 110);
    rt::place(gb_1, 100, 240, 1800, 800);
    finishFrame();
    connect(sle_4, &QLineEdit::returnPressed, this, [this] { cardStep(); });
    connect(sle_1, &QLineEdit::returnPressed, this, [this] { oldPasswordStep(); });
    connect(sle_2, &QLineEdit::returnPressed, this, [this] { newPasswordStep(); });
    connect(sle_3, &QLineEdit::returnPressed, this, [this] { confirmStep(); });
    connect(cb_3, &QPushButton::clicked, this, [this] { save(); });
}

void CardPasswordWindow::open()
{
    DialogFrame::open();
    sle_4->setFocus();
}

// In the dialog a number counts only after Enter in sle_4; in the other window the text counts as
// it stands, so editing it after the old password was verified makes save() stop.
QString CardPasswordWindow::namedCard() const { return quiet_ ? storedCard_ : sle_4->text(); }

bool CardPasswordWindow::cardStep()
{
    const QString no = sle_4->text();
    if (quiet_) {
        // Kept before the check, even if no card has this number: namedCard() then differs from a
        // card verified earlier, and save() cannot change that card by mistake.
        storedCard_ = no;
        if (!club::cardExists(no)) {
            sle_4->clear();
            sle_4->setFocus();
            return false;
        }
    } else {
        // Length and card as the club checks them; a card in any state
        // may change its password.
        const club::CheckedCard card = club::checkCard(no);
        // Only these three outcomes stop the step; any other, such as one for the card's state,
        // lets it go on.
        if (card.outcome == club::CardCheck::WrongLength || card.outcome == club::CardCheck::NotFound
            || card.outcome == club::CardCheck::Failed) {
            rt::MessageBox(kNote, club::refusalText(card));
            return false;
        }
    }
    sle_1->setFocus();
    return true;
}

bool CardPasswordWindow::oldPasswordStep()
{
    // A blank edit is passed over without a box. Trimming serves this test alone; the password is
    // checked as typed.
    if (sle_1->text().trimmed().isEmpty()) return false;
    const QString no = namedCard();
    // A card without a stored password has no old password to give.
    if (no.isEmpty() || !club::opens(no, sle_1->text(), club::PasswordUse::Change)) {
        kit::refuse(sle_1, {kWarning, club::kWrongCardPassword, rt::Icon::StopSign});
        return false;
    }
    verifiedCard_ = no;
    // Kept apart from the edit, whose text may change before the save.
    verifiedOld_ = sle_1->text();
    sle_2->setEnabled(true);
    sle_2->setFocus();
    return true;
}

// True means refused, the opposite sense of the steps, so callers stop on true.
bool CardPasswordWindow::refuseEmptyNew()
{
    if (!sle_2->text().isEmpty()) return false;
    kit::refuse(sle_2, {kHint, club::kEmptyCardPasswordRefusal});
    return true;
}

void CardPasswordWindow::newPasswordStep()
{
    if (refuseEmptyNew()) return;
    sle_3->setEnabled(true);
    sle_3->setFocus();
}

bool CardPasswordWindow::confirmStep()
{
    if (sle_3->text() != sle_2->text()) {
        kit::refuse(sle_3, {kHint, club::kPasswordsDiffer});
        return false;
    }
    return save();
}

bool CardPasswordWindow::save()
{
    // Only the card whose old password was verified, while it is still named.
    if (verifiedCard_.isEmpty() || verifiedCard_ != namedCard()) return false;
    // The save button and Ctrl+E get here without passing the Enter steps, so both tests on the
    // new password are made again.
    if (refuseEmptyNew()) return false;
    if (sle_3->text() != sle_2->text()) {
        kit::refuse(sle_3, {kHint, club::kPasswordsDiffer});
        return false;
    }
    const club::PasswordChange r =
        club::changeCardPassword(verifiedCard_, verifiedOld_, sle_3->text(), rt::app().current_operator_name);
    if (r != club::PasswordChange::Changed) {
        rt::MessageBox(kWarning, club::kPasswordChangeFailed, rt::Icon::StopSign);
        return false;
    }
    // The old password of this card is now the new one.
    verifiedOld_ = sle_3->text();
    rt::MessageBox(kHint, QStringLiteral("密码已更改！"));
    return true;
}

void CardPasswordWindow::keyPressEvent(QKeyEvent* event)
{
    // The modifiers must be Ctrl alone; Ctrl+Shift+E, for example, goes to the frame like other
    // keys.
    if (quiet_ && event->modifiers() == Qt::ControlModifier) {
        if (event->key() == Qt::Key_E) {
            save();
            return;
        }
        if (event->key() == Qt::Key_X) {
            closeWindow();
            return;
        }
    }
    DialogFrame::keyPressEvent(event);
}

} // namespace cards
