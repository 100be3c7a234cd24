/*
 * Changes the state of a member's card, one window class serving the four changes that change_ can
 * name. checkCardNumber() must come first: it judges the typed card's state for this change and
 * remembers the number in checked_. changeState() then works on checked_, provided the field still
 * shows it, and asks about a remaining balance before a card is returned. The change itself can
 * still be refused for the card, its state or the password; a success clears the entries for the
 * next card.
 */
#include "cards/w_member_card_states.h"
#include "grid/kit/controls.h"

#include "club/card_check.h"
#include "club/desk_refusals.h"
#include "grid/kit/card_money_window.h"
#include "grid/kit/forms.h"
#include "grid/wfc_u_dw.h"
#include "runtime/dialogs.h"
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

namespace cards {

namespace {
const QString kNote = QStringLiteral("注意");
const QString kWarning = QStringLiteral("警告");
} // namespace

w_member_card_states::Texts w_member_card_states::textsOf(club::StateChange change)
{
    const QString notInUse = club::kCardNotInNormalUse;
    // The texts are filled by position; a further change must list its six in the same order.
    switch (change) {
    case club::StateChange::Lost:
        return {QStringLiteral("会员卡挂失"), QStringLiteral("会员卡挂失"),   QStringLiteral("会员卡挂失修改"),
                club::kCardNotIssued,         QStringLiteral("卡挂失成功！"), club::kLossFailed};
    case club::StateChange::Stop:
        return {QStringLiteral("会员卡禁用"),     QStringLiteral("会员卡禁用"),
                QStringLiteral("会员卡禁用修改"), notInUse,
                QStringLiteral("卡禁用成功！"),   club::kStopFailed};
    case club::StateChange::Start:
        return {QStringLiteral("会员卡启用"), QStringLiteral("会员卡启用"),   QStringLiteral("会员卡启用修改"),
                club::kCardAlreadyInUse,      QStringLiteral("卡启用成功！"), club::kStartFailed};
    case club::StateChange::Logoff:
        return {QStringLiteral("会员退卡"),   QStringLiteral("会员退卡"), QStringLiteral("会员退卡修改"), notInUse,
                QStringLiteral("退卡成功！"), club::kLogoffFailed};
    }
    return {};
}

// textsOf() runs before the base is constructed, so it must not touch members. texts_ is built
// from the parameter rather than from change_, which keeps it independent of the order in which
// the members are declared.
w_member_card_states::w_member_card_states(const QString& className, club::StateChange change) :
    DialogFrame(className, textsOf(change).title, QString(), 3200, 1200), change_(change), texts_(textsOf(change))
{
    KIT_CREATE_CONTROLS(W_MEMBER_CARD_STATES_CONTROLS);
    kit::declareFields(this, {{sle_1, kit::FieldKind::CardNumber}, {sle_2, kit::FieldKind::CardPassword}});
    dw_1->SetDataObject(QStringLiteral("d_member_card_brief"));
    rt::place(cb_3, 2300, 280, 360, 110);
    rt::place(cb_2, 2720, 280, 360, 110);
    rt::place(gb_1, 60, 240, 3080, 180);
    gb_3->lower();
    cb_3->setText(QStringLiteral("确定"));
    sle_2->setEchoMode(QLineEdit::Password);
    // Enabling asks for no password: the field is not shown.
    if (!club::asksPassword(change_)) {
        st_2->hide();
        sle_2->hide();
    }
    finishFrame();
    QWidget::setTabOrder(sle_2, cb_3);
    QWidget::setTabOrder(cb_3, cb_2);

    // Enter in the number field checks the card; Enter in the password field makes the change at
    // once, like cb_3.
    connect(sle_1, &QLineEdit::returnPressed, this, [this] { checkCardNumber(); });
    connect(sle_2, &QLineEdit::returnPressed, this, [this] { changeState(); });
    connect(cb_3, &QPushButton::clicked, this, [this] { changeState(); });
}

void w_member_card_states::open() { kit::openCardWindow(dw_1, st_3, sle_1, sle_2, texts_.addHeading, texts_.editHeading); }

bool w_member_card_states::checkCardNumber()
{
    const QString typed = sle_1->text();
    // The club's check for the length and the card; the state rule is this
    // window's own (enabling takes disabled and lost cards).
    const club::CheckedCard card = club::checkCard(typed);
    // These two outcomes do not settle whether the card can be changed, so the number stays in the
    // field; the refusals below clear it.
    if (card.outcome == club::CardCheck::WrongLength || card.outcome == club::CardCheck::Failed) {
        rt::MessageBox(kNote, club::refusalText(card));
        return false;
    }
    // Other outcomes count as found, NotInUse too, because a disabled or lost card is what
    // enabling works on.
    const bool found = card.outcome != club::CardCheck::NotFound;
    // A card without a state passes as an empty text; the third argument of acceptsState() tells
    // the rule that it was missing.
    const QString state = card.state.value_or(QString());
    QString refusal;
    if (!found)
        refusal = club::refusalText(card.outcome);
    else if (!club::acceptsState(change_, state, !card.state))
        // A card taken back cannot be enabled again: say so rather than that
        // it is in use.
        refusal = change_ == club::StateChange::Start && state == club::newStateOf(club::StateChange::Logoff)
            ? club::kCardTakenBack
            : texts_.refused;
    if (!refusal.isEmpty()) {
        sle_1->clear();
        kit::refuse(sle_1, {kNote, refusal});
        return false;
    }
    // Set after the last refusal, so checked_ takes a number that passed for this change.
    checked_ = typed;
    sle_2->setEnabled(true);
    kit::retrieveGrid(dw_1, {checked_});
    if (club::asksPassword(change_))
        sle_2->setFocus();
    else
        cb_3->setFocus();
    return true;
}

// A returned card's balance can no longer be withdrawn: the operator is
// asked to pay it out first, and may still return the card as it is.
bool w_member_card_states::balancePaidOutOrKept()
{
    // Read again rather than remembered from the check, as the balance may have moved since.
    const club::CheckedCard card = club::checkCard(checked_);
    // A card no longer found is let through to the change itself, which has its own NoCard answer.
    if (card.outcome == club::CardCheck::NotFound || card.balance <= rt::Money()) return true;
    const QString question = QStringLiteral("此卡还有余额 %1 元，退卡后不能再取出。\n"
                                            "请先在［会员管理］会员卡取钱中把余额退给会员。\n\n仍要现在退卡吗？")
                                 .arg(card.balance.toGroupedString());
    // 1 is Yes. The 2 makes No the default, so Enter alone does not return a card with money on
    // it.
    if (rt::MessageBox(texts_.title, question, rt::Icon::Question, rt::Buttons::YesNo, 2) == 1) return true;
    sle_1->setFocus();
    return false;
}

bool w_member_card_states::changeState()
{
    // Changed only on the card that passed the check, and only while the
    // field still shows it: a number typed since then is checked first.
    if (!kit::checkedCardShown(sle_1, checked_)) return false;
    if (change_ == club::StateChange::Logoff && !balancePaidOutOrKept()) return false;
    const club::StateChangeResult r =
        club::changeCardState(change_, checked_, sle_2->text(), rt::app().current_operator_name);
    switch (r.outcome) {
    case club::StateChangeOutcome::Changed:
        rt::MessageBox(QStringLiteral("提示"), texts_.success);
        // Needs checked_ and so comes before it is cleared; the grid then shows the card as
        // changed.
        kit::retrieveGrid(dw_1, {checked_});
        checked_.clear();
        sle_1->clear();
        sle_2->clear();
        sle_2->setEnabled(false);
        sle_1->setFocus();
        return true;
    case club::StateChangeOutcome::WrongPassword:
        // The card stays checked, so the password alone has to be typed again.
        kit::refuse(sle_2, {kWarning, club::kWrongCardPassword, rt::Icon::StopSign});
        return false;
    // The card passed the check earlier, so this case and the next mean that it changed in
    // between.
    case club::StateChangeOutcome::NoCard: rt::MessageBox(kNote, club::kCardNotStored); return false;
    case club::StateChangeOutcome::WrongState: rt::MessageBox(kNote, texts_.refused); return false;
    case club::StateChangeOutcome::Failed: break;
    }
    rt::MessageBox(kWarning, texts_.failure, rt::Icon::StopSign);
    return false;
}

} // namespace cards
