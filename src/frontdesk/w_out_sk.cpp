/*
 * Takes the payment of one consumption and closes with true once it is stored. The constructor
 * copies the card and the lines out of the opening window, and open() starts in card mode. Each
 * mode works out figures_ afresh from the same card_ and lines_, and computeChange() shows the
 * change before anything is booked. settle() hands the typed fields to club::settleConsumption,
 * whose result decides what follows: a refusal beside the field, or the receipt and the close.
 */
#include "frontdesk/w_out_sk.h"

#include "club/amounts.h"
#include "club/consumption_refusals.h"
#include "club/desk_refusals.h"
#include "grid/kit/amount_refusals.h"
#include "grid/kit/controls.h"
#include "frontdesk/consumption_receipt.h"
#include "frontdesk/w_out.h"
#include "runtime/dialogs.h"
#include "runtime/core/globals.h"
#include "ui/uo_commandbutton.h"
#include "grid/kit/typed_fields.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace frontdesk {

w_out_sk::w_out_sk(const w_out* consumption) : rt::Window(QStringLiteral("w_out_sk"), rt::WindowType::Response)
{
    setWindowTitle(QStringLiteral("会员消费结帐"));
    setUnitsSize(1980, 1080);
    KIT_CREATE_CONTROLS(W_OUT_SK_CONTROLS);
    kit::declareFields(this, {{sle_car_pass, kit::FieldKind::CardPassword}, {em_s_jine, kit::FieldKind::Amount}});
    kit::declareWaitsOnDesk(this);
    // Qt stacks a sibling created later above the earlier ones, and the group boxes stand last in
    // the control list. Lowered, they do not cover the fields they frame.
    for (QGroupBox* g : {gb_1, gb_2}) g->lower();
    kit::fixSize(this);
    if (consumption) {
        card_ = consumption->card();
        // The figures shown are those the settlement books.
        club::PricedLines priced = club::priceLines(consumption->lines());
        // Lines that cannot be priced go in as the window held them, so there is still something
        // to total and to hand to the settlement, which gives its own outcome.
        lines_ = priced.outcome == club::Pricing::Priced ? std::move(priced.lines) : consumption->lines();
    }
    sle_1->setReadOnly(true);
    em_y_jine->setReadOnly(true);
    em_z_jine->setReadOnly(true);
    sle_car_pass->setEchoMode(QLineEdit::Password);

    connect(rb_1, &QRadioButton::clicked, this, [this] { cardMode(); });
    connect(rb_2, &QRadioButton::clicked, this, [this] { cashMode(); });
    connect(em_s_jine, &QLineEdit::returnPressed, this, [this] { computeChange(); });
    connect(cb_2, &QPushButton::clicked, this, [this] { settle(); });
    connect(cb_1, &QPushButton::clicked, this, [this] { closeWithReturn(false); });
}

w_out_sk::~w_out_sk() = default;

void w_out_sk::message(const QString& text) { rt::MessageBox(windowTitle(), text); }

void w_out_sk::open()
{
    // False stands until settle() closes with true, so leaving the window another way does not
    // report a payment.
    setReturnValue(false);
    sle_1->setText(card_.memberName);
    // Worked out for card payment whatever mode follows, because the label names the level's
    // discount and is set just this once.
    const club::PaymentFigures card = club::paymentFigures(club::totalOf(lines_), card_.levelDiscount, club::PayMode::Card);
    st_zk->setText(card_.levelName + QStringLiteral("    折扣： ") + card.levelDiscount.toPercentText());
    rb_1->setChecked(true);
    cardMode();
}

void w_out_sk::showDue()
{
    // The change is cleared with every new amount due: it was worked out against the due of the
    // mode before.
    em_y_jine->setText(figures_.due.toString());
    st_yf->setText(figures_.discount.toGroupedString());
    em_z_jine->clear();
}

void w_out_sk::cardMode()
{
    figures_ = club::paymentFigures(club::totalOf(lines_), card_.levelDiscount, club::PayMode::Card);
    showDue();
    st_6->hide();
    em_z_jine->hide();
    st_yf->show();
    st_8->show();
    // A discount card is settled with money handed over, other cards with their password, so one
    // of the two fields is enabled and takes the focus. The disabled state also counts later:
    // receivedTyped() passes a disabled em_s_jine without reading it.
    const bool discountCard = card_.payKind == club::kDiscountCard;
    sle_car_pass->setEnabled(!discountCard);
    em_s_jine->setEnabled(discountCard);
    (discountCard ? em_s_jine : sle_car_pass)->setFocus();
}

void w_out_sk::cashMode()
{
    // The level's discount is handed over here too; it is PayMode::Cash that makes the figures
    // those of a cash payment. The discount labels give way to the change.
    figures_ = club::paymentFigures(club::totalOf(lines_), card_.levelDiscount, club::PayMode::Cash);
    showDue();
    sle_car_pass->setEnabled(false);
    st_6->show();
    em_z_jine->show();
    em_s_jine->setEnabled(true);
    st_yf->hide();
    st_8->hide();
    em_s_jine->setFocus();
}

std::optional<rt::Money> w_out_sk::received() const { return club::parseTypedAmount(em_s_jine->text()); }

// What was typed as received is an amount to the fen, or it is refused
// where it stands: never rounded into a payment.
bool w_out_sk::receivedTyped()
{
    // A blank or disabled field passes, so true does not promise that received() holds a value.
    // Whether an amount was needed is left to the caller or the settlement.
    if (!em_s_jine->isEnabled() || em_s_jine->text().trimmed().isEmpty()) return true;
    // A card's number is no amount, however it parses.
    if (received() && !kit::refusedAsCardNumber(em_s_jine, windowTitle())) return true;
    // No change stands beside an amount refused.
    em_z_jine->clear();
    // Text that does parse gets here after refusedAsCardNumber() turned it down, so this box is
    // kept for text that is no amount and the operator meets one refusal.
    if (!received()) {
        kit::refuse(em_s_jine, {windowTitle(), club::typedAmountRefusal(em_s_jine->text())});
    }
    return false;
}

bool w_out_sk::computeChange()
{
    if (!receivedTyped()) return false;
    const std::optional<rt::Money> got = received();
    // A blank field passed receivedTyped(), so it ends here without a box.
    if (!got) {
        em_z_jine->clear();
        return false;
    }
    // The exact amount is enough. With 88.00 due, 80 is refused as short, 88 gives a change of
    // 0.00 and 100 gives 12.00.
    if (*got < figures_.due) {
        em_z_jine->clear();
        kit::refuse(em_s_jine, {windowTitle(), club::refusalText(club::Settle::ShortPayment)});
        return false;
    }
    em_z_jine->setText((*got - figures_.due).toGroupedString());
    cb_2->setFocus();
    return true;
}

bool w_out_sk::settle()
{
    if (!rb_1->isChecked() && !rb_2->isChecked()) return false;
    if (!receivedTyped()) return false;
    club::SettleRequest q;
    q.settledId = settledId_;
    q.cardNo = card_.cardNo;
    // The request carries the lines and not figures_: the settlement returns its own figures, and
    // the receipt below prints those.
    q.lines = lines_;
    q.mode = rb_1->isChecked() ? club::PayMode::Card : club::PayMode::Cash;
    q.password = sle_car_pass->text();
    q.received = received();
    q.remark = sle_4->text();
    q.operatorName = rt::app().current_operator_name;
    const club::SettleResult r = club::settleConsumption(q);
    // A payment refused has no change: what stood there was worked out
    // from an amount typed before.
    if (r.outcome != club::Settle::Settled) em_z_jine->clear();
    switch (r.outcome) {
    case club::Settle::Settled: break;
    // This outcome ends without a message from this window.
    case club::Settle::OtherKind: return false;
    // A failure gets the stop icon, and the error text on a second line when there is one; the
    // other refusals are for the operator to correct.
    case club::Settle::Failed:
        rt::MessageBox(windowTitle(),
                       club::refusalText(r.outcome) + (r.error.isEmpty() ? QString() : QLatin1Char('\n') + r.error),
                       rt::Icon::StopSign);
        return false;
    default:
        // The field the operator has to correct, its text selected: the
        // next try replaces it.
        if (r.outcome == club::Settle::WrongPassword || r.outcome == club::Settle::NoPassword)
            kit::refuse(sle_car_pass, {windowTitle(), club::refusalText(r)});
        else if (r.outcome == club::Settle::ShortPayment)
            kit::refuse(em_s_jine, {windowTitle(), club::refusalText(r)});
        else
            message(club::refusalText(r));
        return false;
    }
    // Kept before the receipt is tried, since a box opened there lets events through and a further
    // settle() must already carry this id.
    settledId_ = r.consumptionId;
    if (q.mode == club::PayMode::Cash || card_.payKind == club::kDiscountCard)
        em_z_jine->setText(r.change.toGroupedString());
    // The payment is stored; the receipt follows it and cannot undo it.
    if (receiptSwitchOn()) {
        // 实收金额 is what the club took, as the reprint reads it back; the
        // cash handed over and its change go on lines of their own.
        ReceiptTexts texts{card_.cardNo,
                           r.figures.discount.toString(),
                           r.day.toString(QStringLiteral("yyyy/MM/dd")),
                           r.figures.due.toString(),
                           r.paidAt.isValid() ? r.paidAt.time().toString(QStringLiteral("HH:mm:ss")) : QString(),
                           q.operatorName,
                           {},
                           {}};
        // q.received can hold an amount left in em_s_jine from before a switch to card payment, so
        // the kind of payment decides too. For a stored-value card both texts stay empty.
        const bool tookCash = q.mode == club::PayMode::Cash || card_.payKind == club::kDiscountCard;
        if (tookCash && q.received) {
            texts.cash = q.received->toString();
            texts.change = r.change.toString();
        }
        QString why;
        // A failed print brings a warning and no more: the window still closes with true, because
        // the payment stands.
        if (!printReceipt(settledId_, texts, &why))
            rt::MessageBox(windowTitle(), club::kPaymentReceiptNotPrinted + why, rt::Icon::Exclamation);
    }
    closeWithReturn(true);
    return true;
}

} // namespace frontdesk
