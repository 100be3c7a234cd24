#pragma once
// What the consumption desk says when its card look-up or its settlement
// refuses: one text for each outcome, the card check's own where the card
// check refused. The desk's windows show these and the texts of
// desk_refusals.h, and write none of their own.
#include "club/consumption.h"

#include <QString>

namespace club {

// Empty for Found.
QString refusalText(CardLookup outcome);
// The same, with the engine's words of a Failed look-up.
QString refusalText(const CardLookupResult& result);
// Empty for Settled, and for OtherKind, which is refused without a word.
// A Failed box adds the database's reason.
QString refusalText(Settle outcome);
// The same, naming the line and the goods of an UnknownGoods or a
// NoQuantity refusal.
QString refusalText(const SettleResult& result);
// A line whose goods code no goods has (line 1-based).
QString unknownGoodsText(int line, const QString& goodsCode);
// A line with goods but no quantity (line 1-based): the goods' name, or its
// code when it has none.
QString noQuantityText(int line, const QString& goods);

} // namespace club
