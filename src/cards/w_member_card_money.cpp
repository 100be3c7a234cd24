/*
 * Books money onto or off a member's card in three windows that differ in their texts and their
 * booking call. checkCard() judges the typed number; bookOn() books the amount under the current
 * operator. An empty result from either means success, a filled one carries the box to show. The
 * club can still refuse at booking a card that passed the check, and refusedCard() words those
 * late refusals for the three windows.
 */
#include "cards/w_member_card_money.h"

#include "club/card_operations.h"
#include "club/amounts.h"
#include "club/card_check.h"
#include "club/desk_refusals.h"
#include "club/settings.h"
#include "grid/kit/forms.h"
#include "grid/kit/receipt.h"
#include "grid/wfc_u_dw.h"
#include "runtime/dialogs.h"
#include "runtime/core/globals.h"
#include "runtime/core/unit_of_work.h"

#include <QLineEdit>

namespace cards {

namespace {
const QString kNote = QStringLiteral("注意");
const QString kNotFound = club::refusalText(club::CardCheck::NotFound);
const QString kNotInUse = club::refusalText(club::CardCheck::NotInUse);
} // namespace

CardMoneyBase::CardMoneyBase(const QString& className, const QString& title) :
    kit::CardMoneyWindow(className, title, QStringLiteral("d_member_card_brief"), QStringLiteral("d_card_money_rows"))
{ }

std::optional<kit::CardMoneyWindow::CardRefusal> CardMoneyBase::checkCard(const QString& cardNo)
{
    // WrongLength and Failed set the flag that keeps the typed number; other refusals, such as a
    // card not found, leave it unset.
    const club::CheckedCard card = club::checkCard(cardNo);
    if (card.passed()) return std::nullopt;
    // A card that could not be read may well exist: its number stays.
    return CardRefusal{{kNote, club::refusalText(card)},
                       card.outcome == club::CardCheck::WrongLength || card.outcome == club::CardCheck::Failed};
}

std::optional<kit::Refusal> CardMoneyBase::refusedCard(club::Booking outcome)
{
    switch (outcome) {
    case club::Booking::NoCard: return kit::Refusal{kNote, kNotFound};
    case club::Booking::NotInUse: return kit::Refusal{kNote, kNotInUse};
    case club::Booking::OutOfRange: return kit::Refusal{club::kRangeTitle, club::kAmountOutOfRange};
    // Empty means that the outcome is not one of these three, not that the booking succeeded:
    // Failed and BalanceTooLow end here too, so callers must still test for Booked.
    default: return std::nullopt;
    }
}

w_member_card_money_out::w_member_card_money_out() :
    CardMoneyBase(QStringLiteral("w_member_card_money_out"), QStringLiteral("会员卡取钱"))
{
    addHeading = QStringLiteral("会员取钱");
    amountUse = kit::AmountUse::Withdrawn;
    editHeading = QStringLiteral("会员取钱修改");
}

std::optional<kit::Refusal> w_member_card_money_out::bookOn(const QString& cardNo, rt::Money amount)
{
    const club::BookingResult r =
        club::bookCardMoney(club::MoneyKind::Withdrawal, cardNo, amount, rt::app().current_operator_name);
    switch (r.outcome) {
    case club::Booking::Booked: rt::MessageBox(kNote, QStringLiteral("取款成功")); return std::nullopt;
    case club::Booking::BalanceTooLow: return kit::Refusal{QStringLiteral("提醒"), club::kShortBalance};
    // The same three outcomes that refusedCard() words. One it does not know would come back empty
    // and read as a completed booking.
    case club::Booking::NoCard:
    case club::Booking::NotInUse:
    case club::Booking::OutOfRange: return refusedCard(r.outcome);
    case club::Booking::Failed: break;
    }
    return kit::Refusal{kNote, club::kWithdrawalFailed};
}

w_member_card_paymoney::w_member_card_paymoney() :
    CardMoneyBase(QStringLiteral("w_member_card_paymoney"), QStringLiteral("会员卡存钱"))
{
    addHeading = QStringLiteral("卡上充值添加");
    editHeading = QStringLiteral("卡上充值修改");
    dw_print->SetDataObject(QStringLiteral("d_card_money_receipt"));
}

std::optional<kit::Refusal> w_member_card_paymoney::bookOn(const QString& cardNo, rt::Money amount)
{
    const club::BookingResult r =
        club::bookCardMoney(club::MoneyKind::TopUp, cardNo, amount, rt::app().current_operator_name);
    // Card and range refusals keep their own texts; what is left other than Booked gets the
    // general failure text.
    if (const std::optional<kit::Refusal> refused = refusedCard(r.outcome)) return refused;
    if (r.outcome != club::Booking::Booked) return kit::Refusal{kNote, club::kTopUpFailed};
    // The money is booked by now, so either answer ends in success. Yes returns 1; the 2 makes No
    // the default button.
    if (rt::MessageBox(QStringLiteral("存款成功"), QStringLiteral("结帐打印小票（Y），结帐不打印（N）?"), rt::Icon::Question,
                       rt::Buttons::YesNo, 2)
        == 1) {
        // Retrieved by the row id of this booking, so the receipt shows that row.
        kit::retrieveGrid(dw_print, {r.rowId});
        QStringList headings;
        {
            // The inner block ends the unit of work before printing starts. Titles that cannot be
            // read leave headings empty, and the receipt is printed all the same.
            rt::UnitOfWork read;
            if (const auto titles = club::readReceiptTitles(read.transaction()))
                headings = QStringList(titles->begin(), titles->end());
        }
        kit::printReceipt(*dw_print, QStringLiteral("存款成功"), headings);
    }
    return std::nullopt;
}

w_member_card_money_sales::w_member_card_money_sales() :
    CardMoneyBase(QStringLiteral("w_member_card_money_sales"), QStringLiteral("会员卡返点"))
{
    addHeading = QStringLiteral("会员卡返点");
    amountUse = kit::AmountUse::Rebated;
    editHeading = QStringLiteral("会员卡返点修改");
}

std::optional<kit::Refusal> w_member_card_money_sales::bookOn(const QString& cardNo, rt::Money amount)
{
    // Besides the amount, a rebate takes the text of sle_2, trimmed of surrounding blanks.
    const club::BookingResult r = club::bookRebate(cardNo, amount, sle_2->text().trimmed(), rt::app().current_operator_name);
    if (const std::optional<kit::Refusal> refused = refusedCard(r.outcome)) return refused;
    if (r.outcome != club::Booking::Booked) return kit::Refusal{kNote, club::kRebateFailed};
    rt::MessageBox(kNote, QStringLiteral("赠送成功"));
    return std::nullopt;
}

} // namespace cards
