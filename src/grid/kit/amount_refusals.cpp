#include "grid/kit/amount_refusals.h"

#include "club/card_operations.h"
#include "grid/kit/controls.h"
#include "runtime/core/transaction.h"
#include "runtime/dialogs.h"

#include <QLineEdit>

namespace kit {

QString cardNumberAsAmountRefusal(const QString& typed)
{
    return QStringLiteral("“%1”是一张会员卡的卡号，不是金额，没有记帐。会员卡请在卡号栏读入；"
                          "真要收这个金额，请连分一起输入（如 %1.00）。")
        .arg(typed);
}

bool refusedAsCardNumber(QLineEdit* amount, const QString& title)
{
    const QString typed = amount->text();
    // Exactly as typed: "100.00" is an amount whatever card exists.
    if (typed.isEmpty() || typed.size() > 40 || !rt::sqlca().isConnected() || !club::cardExists(typed)) return false;
    rt::MessageBox(title, cardNumberAsAmountRefusal(typed), rt::Icon::Exclamation);
    refusedIn(amount);
    return true;
}

} // namespace kit
