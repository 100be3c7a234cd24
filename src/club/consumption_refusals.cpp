/*
 * Turns the outcomes of the card look-up and of the settlement into the text the operator reads.
 * The overloads on a bare outcome pick a fixed text; those on a result first take the outcomes
 * whose text needs its data and hand the rest on. A settlement refused over the card borrows the
 * look-up's text, which for length, missing card and state comes from the card check, so such a
 * wording changes in one place.
 */
#include "club/consumption_refusals.h"

#include "club/amounts.h"
#include "club/card_check.h"
#include "club/card_password.h"
#include "club/counter_sale_refusals.h"
#include "club/desk_refusals.h"

namespace club {

QString refusalText(CardLookup outcome)
{
    switch (outcome) {
    case CardLookup::Found: return {};
    case CardLookup::WrongLength: return refusalText(CardCheck::WrongLength, Desk::Consumption);
    case CardLookup::NoCard: return refusalText(CardCheck::NotFound, Desk::Consumption);
    case CardLookup::NotInUse: return refusalText(CardCheck::NotInUse, Desk::Consumption);
    case CardLookup::Expired: return QStringLiteral("该卡已过期，不能继续使用 ...");
    case CardLookup::EndDateUnreadable: return kEndDateUnreadable;
    case CardLookup::UsedUp: return QStringLiteral("该卡使用次数已到，不能继续使用 ...");
    case CardLookup::Failed: return cardReadFailedText(QString());
    }
    // Reached only by a value outside the enumerators: each has its case above.
    return {};
}

QString refusalText(const CardLookupResult& result)
{
    return result.outcome == CardLookup::Failed ? cardReadFailedText(result.error) : refusalText(result.outcome);
}

QString refusalText(Settle outcome)
{
    switch (outcome) {
    case Settle::Settled:
    case Settle::OtherKind: return {};
    case Settle::NothingToPay: return QStringLiteral("无结帐金额 ...");
    // The card as stored now is refused as its look-up refuses it.
    case Settle::NoCard: return refusalText(CardLookup::NoCard);
    case Settle::NotInUse: return refusalText(CardLookup::NotInUse);
    case Settle::WrongPassword:
    // Both password refusals read the same; only the outcome tells them apart.
    case Settle::NoPassword: return kStoredValuePasswordRefusal;
    case Settle::BalanceTooLow: return QStringLiteral("会员卡金额余额不足，请充值 ...");
    case Settle::ShortPayment: return kShortPayment;
    case Settle::AlreadyPaid: return QStringLiteral("该消费已经结帐，不能重复收款 ...");
    case Settle::OutOfRange: return kAmountOutOfRange;
    case Settle::Expired: return refusalText(CardLookup::Expired);
    case Settle::EndDateUnreadable: return refusalText(CardLookup::EndDateUnreadable);
    case Settle::UsedUp: return refusalText(CardLookup::UsedUp);
    case Settle::UnknownGoods: return kUnknownGoods;
    case Settle::NoQuantity: return QStringLiteral("商品数量不能为空 ...");
    case Settle::Failed: return QStringLiteral("收款数据保存错误 ...");
    }
    return {};
}

QString refusalText(const SettleResult& result)
{
    if (result.outcome == Settle::UnknownGoods) return unknownGoodsText(result.line, result.goodsCode);
    if (result.outcome == Settle::NoQuantity)
        return noQuantityText(result.line, result.goodsName.isEmpty() ? result.goodsCode : result.goodsName);
    return refusalText(result.outcome);
}

QString unknownGoodsText(int line, const QString& goodsCode)
{
    // The typed code goes in last, so a "%1" within it stays as typed.
    return QStringLiteral("第 %1 行的商品编号“%2”找不到该产品信息，不能结帐 ...").arg(line).arg(goodsCode);
}

QString noQuantityText(int line, const QString& goods)
{
    return QStringLiteral("第 %1 行的商品“%2”数量不能为空，请录入数量后再结帐 ...").arg(line).arg(goods);
}

} // namespace club
