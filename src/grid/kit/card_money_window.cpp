/*
 * Runs a window that books an amount of money on one card in two steps. A card number must first
 * pass the derived window's checkCard, which opens the amount field and fills both grids. book()
 * then tests the amount and hands it to the derived window's bookOn. The two steps share checked_,
 * the card that passed, and amountChanged_, which guards Enter in the amount. A successful booking
 * returns the window to its first step.
 */
#include "grid/kit/card_money_window.h"

#include "club/amounts.h"
#include "grid/kit/amount_refusals.h"
#include "grid/kit/definitions.h"
#include "grid/kit/forms.h"
#include "grid/wfc_u_dw.h"
#include "runtime/dialogs.h"
#include "runtime/object.h"
#include "runtime/units.h"
#include "grid/kit/typed_fields.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kit {

namespace {
const QString kNote = QStringLiteral("注意");
const QString kCardColumn = QStringLiteral("会员卡号");
} // namespace

// Blank text is told apart from unreadable text, and a zero that parses gives NotPositive. Callers
// must test check before using value, which is a default Money for Empty and NotAnAmount.
Amount parseAmount(const QString& typed)
{
    if (typed.trimmed().isEmpty()) return {AmountCheck::Empty, {}};
    const std::optional<rt::Money> m = club::parseTypedAmount(typed);
    if (!m) return {AmountCheck::NotAnAmount, {}};
    if (m->fen() <= 0) return {AmountCheck::NotPositive, *m};
    return {AmountCheck::Ok, *m};
}

CardMoneyWindow::CardMoneyWindow(const QString& className, const QString& title, const QString& cardObject,
                                 const QString& moneyObject) :
    DialogFrame(className, title, QString(), 3200, 2000)
{
    registerDefinitions();
    // The controls must exist before the lines below use them; the constructor fills sle_1, sle_2
    // and both grids by pointer.
    KIT_CREATE_CONTROLS(KIT_CARD_MONEY_CONTROLS);
    declareFields(this, {{sle_1, FieldKind::CardNumber}, {sle_2, FieldKind::Amount}});
    dw_2->SetDataObject(moneyObject);
    dw_1->SetDataObject(cardObject);
    rt::place(cb_3, 2300, 280, 360, 110);
    rt::place(cb_2, 2720, 280, 360, 110);
    rt::place(gb_1, 60, 240, 3080, 180);
    // The group box comes after dw_1 in the control list and covers its area, so it is put behind.
    gb_3->lower();
    cb_3->setText(QStringLiteral("确定"));
    finishFrame();
    QWidget::setTabOrder(sle_2, cb_3);
    QWidget::setTabOrder(cb_3, cb_2);

    connect(sle_1, &QLineEdit::returnPressed, this, [this] { checkCardNumber(); });
    // Set by typing and cleared before book() runs. After a refused amount, Enter does nothing
    // until the text is edited, while cb_3 can try the same text again.
    whenTyped(sle_2, [this] { amountChanged_ = true; });
    // Enter books only a changed amount: a second Enter books nothing twice.
    connect(sle_2, &QLineEdit::returnPressed, this, [this] {
        if (!amountChanged_) return;
        amountChanged_ = false;
        book();
    });
    connect(cb_3, &QPushButton::clicked, this, [this] { book(); });
}

CardMoneyWindow::~CardMoneyWindow() = default;

void openCardWindow(grid::wfc_u_dw* card, QLabel* heading, QLineEdit* number, QLineEdit* second, const QString& addHeading,
                    const QString& editHeading)
{
    card->Modify(QStringLiteral("DataWindow.ReadOnly=Yes"));
    const QString parm = rt::open_parameter().stringParm;
    // No number in the opening parameter means a blank card: the grid is emptied and given one
    // row. Otherwise the card is read at once, but it still has to pass the check before the
    // second field opens.
    if (parm.isEmpty()) {
        card->Reset();
        card->InsertRow(0);
        card->SetColumn(kCardColumn);
        heading->setText(addHeading);
    } else {
        retrieveGrid(card, {parm});
        heading->setText(editHeading);
    }
    number->setFocus();
    second->setEnabled(false);
}

void CardMoneyWindow::open() { openCardWindow(dw_1, st_3, sle_1, sle_2, addHeading, editHeading); }

// Returns true once the card is accepted and the amount is open. A refusal leaves checked_ as it
// was, which is why book() compares it with the field again.
bool CardMoneyWindow::checkCardNumber()
{
    const QString typed = sle_1->text();
    if (const std::optional<CardRefusal> refused = checkCard(typed)) {
        // Cleared before the box goes up, so a number that is not to be kept is already gone while
        // the operator reads why.
        if (!refused->keepText) sle_1->clear();
        refuse(sle_1, refused->why);
        return false;
    }
    checked_ = typed;
    sle_2->setEnabled(true);
    showCard(checked_);
    sle_2->setFocus();
    return true;
}

void CardMoneyWindow::showCard(const QString& cardNo)
{
    retrieveGrid(dw_1, {cardNo});
    retrieveGrid(dw_2, {cardNo});
}

// The tests run from missing input to the booking itself, and the first that fails ends the call
// with false and the typed amount still in place.
bool CardMoneyWindow::book()
{
    if (sle_1->text().isEmpty()) {
        refuse(sle_1, {kNote, QStringLiteral("请输入卡号")});
        return false;
    }
    if (sle_2->text().isEmpty()) {
        // Closed until a card passes: then the card is what is missing.
        refuse(sle_2->isEnabled() ? sle_2 : sle_1, {kNote, QStringLiteral("请输入金额")});
        return false;
    }
    // Booked on the card that passed the check, and only while the field
    // still shows it: a number typed since then is checked first.
    if (!checkedCardShown(sle_1, checked_)) return false;
    // Must come before parsing: a card number made of digits, such as 10023, could also read as an
    // amount.
    if (refusedAsCardNumber(sle_2, kNote, amountUse)) return false;
    const Amount amount = parseAmount(sle_2->text());
    if (amount.check != AmountCheck::Ok) {
        // The box names what was typed: nothing is rounded or booked. Text
        // that is no amount gets the club's own refusal, as at every desk.
        refuse(sle_2,
               {kNote,
                amount.check == AmountCheck::NotPositive
                    ? QStringLiteral("金额必须大于零，请重新输入（输入的是“%1”）").arg(sle_2->text().trimmed())
                    : club::typedAmountRefusal(sle_2->text())});
        return false;
    }
    // An empty result means committed. On a refusal checked_ and both fields stay, so the operator
    // can correct the amount without reading the card again.
    if (const std::optional<Refusal> refused = bookOn(checked_, amount.value)) {
        refuse(sle_2, *refused);
        return false;
    }
    // Must run before checked_ is cleared, because showCard takes it by reference and would
    // otherwise look up an empty number. The grids go on showing the card with its new booking.
    showCard(checked_);
    checked_.clear();
    sle_1->clear();
    sle_2->clear();
    // Reset after the field is cleared, so that Enter cannot book until a new amount is typed.
    amountChanged_ = false;
    sle_2->setEnabled(false);
    sle_1->setFocus();
    return true;
}

} // namespace kit
