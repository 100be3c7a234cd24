/*
 * Turns the outcome of a check-out into the title and the text of a message. The text is built in
 * two steps: the overload on the outcome gives a fixed sentence, and the one on the result calls
 * it and adds the goods, line or database reason the result carries.
 */
#include "club/counter_sale_refusals.h"

#include "club/amounts.h"
#include "club/card_check.h"
#include "club/desk_refusals.h"

namespace club {

QString refusalTitle(Checkout outcome)
{
    switch (outcome) {
    case Checkout::NoCard:
    case Checkout::CardNotInUse:
    case Checkout::CardUnreadable: return kRefusalTitle;
    case Checkout::WrongPassword:
    case Checkout::NoPassword: return QStringLiteral("警告");
    case Checkout::OutOfRange: return kRangeTitle;
    case Checkout::Failed: return QStringLiteral("数据");
    // Done, missing or incomplete lines, unknown goods, short stock and a short balance end here,
    // as would an outcome added without its own case.
    default: return QStringLiteral("提醒");
    }
}

QString refusalText(Checkout outcome)
{
    switch (outcome) {
    case Checkout::Done: return {};
    case Checkout::NoLines: return QStringLiteral("你没有选择商品");
    case Checkout::LineIncomplete: return QStringLiteral("你没有选择商品数量不能为空");
    case Checkout::NoGoods: return kUnknownGoods;
    case Checkout::StockShort: return QStringLiteral("库存数量不足，不能销售");
    case Checkout::NoCard: return refusalText(CardCheck::NotFound, Desk::CounterSale);
    case Checkout::CardNotInUse: return refusalText(CardCheck::NotInUse, Desk::CounterSale);
    case Checkout::WrongPassword: return kWrongCardPassword;
    case Checkout::NoPassword: return kNoPasswordToPay;
    case Checkout::CardUnreadable: return cardReadFailedText(QString());
    case Checkout::ShortBalance: return kShortBalance;
    case Checkout::OutOfRange: return kAmountOutOfRange;
    case Checkout::Failed: return QStringLiteral("消费保存失败！");
    }
    return {};
}

QString refusalText(const CheckoutResult& result)
{
    const QString text = refusalText(result.outcome);
    switch (result.outcome) {
    case Checkout::StockShort: return result.goodsName + text;
    case Checkout::OutOfRange: return result.line > 0 ? QStringLiteral("第 %1 行：").arg(result.line) + text : text;
    case Checkout::Failed: return result.error.isEmpty() ? text : text + QLatin1Char('\n') + result.error;
    // Built again from the result's error, because text was made with an empty reason.
    case Checkout::CardUnreadable: return cardReadFailedText(result.error);
    default: return text;
    }
}

} // namespace club
