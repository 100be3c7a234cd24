#include "frontdesk/w_member_login_out.h"
#include "grid/kit/controls.h"

#include "club/card.h"
#include "club/card_check.h"
#include "club/card_password.h"
#include "club/desk_refusals.h"
#include "club/visits.h"
#include "grid/kit/definitions.h"
#include "grid/kit/forms.h"
#include "grid/wfc_u_dw.h"
#include "runtime/dialogs.h"
#include "runtime/focus.h"
#include "runtime/core/globals.h"
#include "runtime/object.h"
#include "runtime/core/transaction.h"
#include "runtime/core/unit_of_work.h"
#include "runtime/units.h"
#include "grid/kit/typed_fields.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace frontdesk {

namespace {
const QString kNote = QStringLiteral("注意");
const QString kHint = QStringLiteral("提示");

kit::Refusal wrongPassword() { return {QStringLiteral("警告"), club::kWrongCardPassword, rt::Icon::StopSign}; }

// After a refusal the field the next read goes into holds its text
// selected: the read replaces it instead of adding to it.
} // namespace

w_member_login_out::w_member_login_out() : rt::Window(QStringLiteral("w_member_login_out"))
{
    setWindowTitle(QStringLiteral("会员入场出场"));
    setUnitsSize(3160, 2080);
    kit::registerDefinitions();
    KIT_CREATE_CONTROLS(W_MEMBER_LOGIN_OUT_CONTROLS);
    kit::declareFields(
        this,
        {{sle_1, kit::FieldKind::CardNumber}, {sle_2, kit::FieldKind::CardPassword}, {sle_4, kit::FieldKind::CardNumber}});
    for (QGroupBox* g : {gb_1, gb_2, gb_3, gb_4}) g->lower();
    dw_1->SetDataObject(QStringLiteral("d_entry_log"));
    dw_2->SetDataObject(QStringLiteral("d_member_login_card"));
    sle_2->setEchoMode(QLineEdit::Password);

    connect(sle_1, &QLineEdit::returnPressed, this, [this] { checkCardNumber(); });
    // The password is checked once per change, on Enter or as the person
    // leaves it for another control here; another window taking the keyboard,
    // or the window closing, leaves the change for later.
    kit::whenTyped(sle_2, [this] { passwordChanged_ = true; });
    rt::whenLeft(sle_2, [this] {
        if (!passwordChanged_) return;
        passwordChanged_ = false;
        checkPassword();
    });
    connect(cb_1, &QPushButton::clicked, this, [this] { enter(); });
    connect(cb_2, &QPushButton::clicked, this, [this] { leave(); });
    // The keyboard alone: Enter in the tag enters, in the leaving card leaves.
    connect(sle_3, &QLineEdit::returnPressed, this, [this] { enter(); });
    connect(sle_4, &QLineEdit::returnPressed, this, [this] { leave(); });
    // A choice only fills the edit: the card number is checked on Enter.
    const auto pickInto = [this](const char* picker, QLineEdit* edit) {
        const QVariant chosen = rt::openResponse(QString::fromLatin1(picker), {}, this);
        if (chosen.isValid() && !chosen.toString().isEmpty()) edit->setText(chosen.toString());
    };
    connect(cb_3, &QPushButton::clicked, this, [this, pickInto] { pickInto("w_member_list_out_login", sle_1); });
    connect(pb_1, &QPushButton::clicked, this, [this, pickInto] { pickInto("w_hand_list_out_login", sle_3); });
    connect(cb_4, &QPushButton::clicked, this, [this] { closeWindow(); });
    connect(cb_5, &QPushButton::clicked, this,
            [this] { rt::openWindow(QStringLiteral("w_out"), dw_2->RowCount() > 0 ? held_ : QString()); });
    connect(cb_6, &QPushButton::clicked, this, [this] { sell(); });
}

w_member_login_out::~w_member_login_out() = default;

void w_member_login_out::open()
{
    dw_2->Modify(QStringLiteral("DataWindow.ReadOnly=Yes"));
    dw_1->Modify(QStringLiteral("DataWindow.ReadOnly=Yes"));
    sle_2->setEnabled(false);
    sle_1->setFocus();
}

void w_member_login_out::refuseEntry(const QString& text) { kit::refuse(sle_1, {kHint, text}); }

void w_member_login_out::refuseCard(const QString& text)
{
    sle_1->clear();
    kit::refuse(sle_1, {kNote, text});
}

bool w_member_login_out::checkCardNumber()
{
    // A password or tag typed for one card never serves another.
    sle_2->clear();
    sle_3->clear();
    passwordChanged_ = false;
    const QString typed = sle_1->text();
    const club::CheckedCard card = club::checkCard(typed);
    // A card that could not be read may well exist: its number stays.
    if (card.outcome == club::CardCheck::WrongLength || card.outcome == club::CardCheck::Failed) {
        kit::refuse(sle_1, {kNote, club::refusalText(card)});
        return false;
    }
    held_ = typed;
    if (!card.passed()) {
        refuseCard(club::refusalText(card.outcome));
        return false;
    }
    sle_2->setEnabled(true);
    kit::retrieveGrid(dw_2, {held_});
    sle_2->setFocus();
    return true;
}

// Entered on the card that passed the check, and only while the field still
// shows it: a number typed since then is checked first.
bool w_member_login_out::cardUnchanged() { return kit::checkedCardShown(sle_1, held_); }

bool w_member_login_out::checkPassword()
{
    // A password belongs to the card it was typed for.
    if (!cardUnchanged()) return false;
    if (!club::opens(held_, sle_2->text(), club::PasswordUse::Identify)) {
        kit::refuse(sle_2, wrongPassword());
        return false;
    }
    sle_3->setFocus();
    return true;
}

bool w_member_login_out::enter()
{
    if (!cardUnchanged()) return false;
    if (sle_2->text().isEmpty()) {
        kit::refuse(sle_2, {kHint, club::kEntryNoPassword});
        return false;
    }
    if (sle_3->text().isEmpty()) {
        kit::refuse(sle_3, {kHint, club::kEntryNoTag});
        return false;
    }
    const club::CheckInResult r = club::checkIn({held_, sle_2->text(), sle_3->text(), rt::app().current_operator_name, {}});
    switch (r.outcome) {
    case club::CheckIn::Entered: break;
    case club::CheckIn::NoPassword:
    case club::CheckIn::NoTag: return false; // asked for above
    case club::CheckIn::NoCard: refuseCard(club::refusalText(club::CardCheck::NotFound)); return false;
    case club::CheckIn::NotInUse: refuseCard(club::refusalText(club::CardCheck::NotInUse)); return false;
    case club::CheckIn::WrongPassword: kit::refuse(sle_2, wrongPassword()); return false;
    // The card cannot enter: the next read is the next member's card.
    case club::CheckIn::OpenVisit: refuseEntry(club::kEntryOpenVisit); return false;
    case club::CheckIn::Expired: refuseEntry(club::kEntryExpired); return false;
    case club::CheckIn::EndDateUnreadable: refuseEntry(club::kEndDateUnreadable); return false;
    case club::CheckIn::TagUnknown:
        // A new club meets this first: it says where tags are registered.
        kit::refuse(sle_3, {kHint, club::anyTagRegistered() ? club::kTagUnknown : club::kTagUnknownNoneRegistered});
        return false;
    case club::CheckIn::TagInUse: kit::refuse(sle_3, {kHint, club::kTagTaken}); return false;
    case club::CheckIn::Failed: rt::MessageBox(kHint, club::kEntryFailed + r.error, rt::Icon::StopSign); return false;
    }
    kit::retrieveGrid(dw_1, {held_});
    // The card shown counts this entry too.
    kit::retrieveGrid(dw_2, {held_});
    entered_ = held_;
    sle_1->clear();
    sle_2->clear();
    sle_3->clear();
    // Ready for the next member's card read.
    sle_1->setFocus();
    return true;
}

void w_member_login_out::sell() { rt::openWindow(QStringLiteral("w_member_jinchangDxiaofei"), entered_); }

bool w_member_login_out::leave()
{
    const QString cardNo = sle_4->text();
    if (cardNo.isEmpty()) {
        kit::refuse(sle_4, {kHint, club::kExitNoCard});
        return false;
    }
    const club::CheckOutResult r = club::checkOut(cardNo);
    if (r.outcome == club::CheckOut::NoOpenVisit) {
        kit::refusedIn(sle_4); // silently, as ever; the next read replaces the number
        return false;
    }
    if (r.outcome == club::CheckOut::Failed) {
        kit::refuse(sle_4, {kHint, club::kExitFailed + r.error, rt::Icon::StopSign});
        return false;
    }
    kit::retrieveGrid(dw_1, {cardNo});
    // The number stays, selected: the next member leaving is read over it.
    kit::refusedIn(sle_4);
    return true;
}

} // namespace frontdesk
