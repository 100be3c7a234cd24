/*
 * Catches a card number typed into an amount field, before the caller treats it as money. The
 * field's raw text is looked up among the cards, and a hit raises a box worded for the use of the
 * amount.
 */
#include "grid/kit/amount_refusals.h"

#include "club/card_operations.h"
#include "grid/kit/controls.h"
#include "runtime/core/transaction.h"
#include "runtime/dialogs.h"

#include <QLineEdit>

namespace kit {

QString cardNumberAsAmountRefusal(const QString& typed, AmountUse use)
{
    const QString meant = use == AmountUse::Withdrawn ? QStringLiteral("真要从卡上取出这个金额")
        : use == AmountUse::Rebated                   ? QStringLiteral("真要返给会员这个金额")
                                                      : QStringLiteral("真要收这个金额");
    // Both texts go in with one arg call, so a percent sign in the typed text is not taken for a
    // placeholder. Typed 100 gives the hint 100.00.
    return QStringLiteral("“%1”是一张会员卡的卡号，不是金额，没有记帐。会员卡请在卡号栏读入；"
                          "%2，请连分一起输入（如 %1.00）。")
        .arg(typed, meant);
}

bool refusedAsCardNumber(QLineEdit* amount, const QString& title, AmountUse use)
{
    // The cheap tests come before the card lookup. Without a connection the answer is false, and
    // the caller goes on with its own checks of the amount.
    const QString typed = amount->text();
    // Exactly as typed: "100.00" is an amount whatever card exists.
    if (typed.isEmpty() || typed.size() > 40 || !rt::sqlca().isConnected() || !club::cardExists(typed)) return false;
    refuse(amount, {title, cardNumberAsAmountRefusal(typed, use), rt::Icon::Exclamation});
    return true;
}

} // namespace kit
