#pragma once
// The goods lookup by code that the consumption and the sale lines use.
#include "club/discount.h"
#include "runtime/core/money.h"

#include <QString>
#include <QtGlobal>

namespace rt {
class ClassRegistry;
class Transaction;
} // namespace rt

namespace frontdesk {

// One goods row's values as the lines take them. When no goods has the
// code (or the read fails) the values stay at their starting values: code
// as asked, name empty, price 0, the full price.
struct GoodsLookup {
    QString code;            // lookup_goods_code: as stored when found
    QString name;            // lookup_goods_name: empty means no such goods
    QString category;        // lookup_goods_extra_1
    QString unit;            // lookup_goods_extra_2
    rt::Money price;         // lookup_goods_price: the selling price
    club::Discount discount; // lookup_goods_discount: the goods' rate, checked (full price when none)
    bool found() const { return !name.isEmpty(); }
};

// Looks the goods up by its exact code on t. Opens no unit of its own: it
// reads inside whatever is open, and the caller ends the read.
GoodsLookup f_find_cp(rt::Transaction& t, const QString& code);
// The same on the shared transaction, the read ended before it returns
// when no unit was open.
GoodsLookup f_find_cp(const QString& code);

// Whether the goods of that code may be sold from stock: a stock below 1
// may not, an unknown one may (as the lookup's choice decides).
bool goodsInStock(const QString& code);
// Whether some goods code holds text anywhere (the lookup's code search).
bool anyGoodsCodeContains(const QString& text);
// Whether a code read into a card field is goods rather than a card: no
// card of the club can have it (not of the card number's length), or it is
// a goods code that no card has.
bool goodsNotCard(const QString& code);

// Registers "f_find_cp": argument the code; result a map with the keys
// lookup_goods_code, lookup_goods_name, lookup_goods_extra_1,
// lookup_goods_extra_2, lookup_goods_price (fen) and lookup_goods_discount
// (hundredths of a percent).
void registerGoodsLookup(rt::ClassRegistry& registry);

} // namespace frontdesk
