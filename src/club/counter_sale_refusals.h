#pragma once
// What the counter sale says when its check-out refuses: one title and one
// text for each outcome, the card check's own where the card is refused.
// The sale windows show these and the texts of desk_refusals.h, and write
// none of their own.
#include "club/counter_sale.h"

#include <QString>

namespace club {

// What the goods lookup says of a code no goods has, at either desk.
inline const QString kUnknownGoods = QStringLiteral("找不到该产品信息 ...");

// The title of the refusal's box.
QString refusalTitle(Checkout outcome);
// Empty for Done.
QString refusalText(Checkout outcome);
// The same with what the result names: the line of an amount out of
// range, the goods short in stock, the database's reason of a failure.
QString refusalText(const CheckoutResult& result);

} // namespace club
