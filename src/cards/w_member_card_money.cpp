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

kit::CardMoneyWindow::Check CardMoneyBase::checkCard(const QString& cardNo)
{
    const club::CheckedCard card = club::checkCard(cardNo);
    if (card.passed()) return Check::Passed;
    rt::MessageBox(kNote, club::refusalText(card));
    // A card that could not be read may well exist: its number stays.
    return card.outcome == club::CardCheck::WrongLength || card.outcome == club::CardCheck::Failed ? Check::RefusedKeepText
                                                                                                   : Check::RefusedClearText;
}

bool CardMoneyBase::refusedCard(club::Booking outcome)
{
    switch (outcome) {
    case club::Booking::NoCard: rt::MessageBox(kNote, kNotFound); return true;
    case club::Booking::NotInUse: rt::MessageBox(kNote, kNotInUse); return true;
    case club::Booking::OutOfRange: rt::MessageBox(club::kRangeTitle, club::kAmountOutOfRange); return true;
    default: return false;
    }
}

w_member_card_money_out::w_member_card_money_out() :
    CardMoneyBase(QStringLiteral("w_member_card_money_out"), QStringLiteral("会员卡取钱"))
{
    addHeading = QStringLiteral("会员取钱");
    editHeading = QStringLiteral("会员取钱修改");
}

bool w_member_card_money_out::bookOn(const QString& cardNo, rt::Money amount)
{
    const club::BookingResult r =
        club::bookCardMoney(club::MoneyKind::Withdrawal, cardNo, amount, rt::app().current_operator_name);
    switch (r.outcome) {
    case club::Booking::Booked: rt::MessageBox(kNote, QStringLiteral("取款成功")); return true;
    case club::Booking::BalanceTooLow: rt::MessageBox(QStringLiteral("提醒"), club::kShortBalance); return false;
    case club::Booking::NoCard:
    case club::Booking::NotInUse:
    case club::Booking::OutOfRange: refusedCard(r.outcome); return false;
    case club::Booking::Failed: break;
    }
    rt::MessageBox(kNote, club::kWithdrawalFailed);
    return false;
}

w_member_card_paymoney::w_member_card_paymoney() :
    CardMoneyBase(QStringLiteral("w_member_card_paymoney"), QStringLiteral("会员卡存钱"))
{
    addHeading = QStringLiteral("卡上充值添加");
    editHeading = QStringLiteral("卡上充值修改");
    dw_print->SetDataObject(QStringLiteral("d_card_money_receipt"));
}

bool w_member_card_paymoney::bookOn(const QString& cardNo, rt::Money amount)
{
    const club::BookingResult r =
        club::bookCardMoney(club::MoneyKind::TopUp, cardNo, amount, rt::app().current_operator_name);
    if (refusedCard(r.outcome)) return false;
    if (r.outcome != club::Booking::Booked) {
        rt::MessageBox(kNote, club::kTopUpFailed);
        return false;
    }
    if (rt::MessageBox(QStringLiteral("存款成功"), QStringLiteral("结帐打印小票（Y），结帐不打印（N）?"), rt::Icon::Question,
                       rt::Buttons::YesNo, 2)
        == 1) {
        kit::retrieveGrid(dw_print, {r.rowId});
        QStringList headings;
        {
            rt::UnitOfWork read;
            if (const auto titles = club::readReceiptTitles(read.transaction()))
                headings = QStringList(titles->begin(), titles->end());
        }
        kit::printReceipt(*dw_print, QStringLiteral("存款成功"), headings);
    }
    return true;
}

w_member_card_money_sales::w_member_card_money_sales() :
    CardMoneyBase(QStringLiteral("w_member_card_money_sales"), QStringLiteral("会员卡返点"))
{
    addHeading = QStringLiteral("会员卡返点");
    editHeading = QStringLiteral("会员卡返点修改");
}

bool w_member_card_money_sales::bookOn(const QString& cardNo, rt::Money amount)
{
    const club::BookingResult r = club::bookRebate(cardNo, amount, sle_2->text().trimmed(), rt::app().current_operator_name);
    if (refusedCard(r.outcome)) return false;
    if (r.outcome != club::Booking::Booked) {
        rt::MessageBox(kNote, club::kRebateFailed);
        return false;
    }
    rt::MessageBox(kNote, QStringLiteral("赠送成功"));
    return true;
}

} // namespace cards
