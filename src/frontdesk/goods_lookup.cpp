/*
 * Looks goods up by code and answers stock and code questions from the goods table. One f_find_cp
 * reads on the caller's transaction; the other, like readOne, uses the shared one and ends the
 * read itself if nothing was open. goodsNotCard combines the lookup with the card check, and
 * registerGoodsLookup offers the lookup by name with a map as its result.
 */
#include "frontdesk/goods_lookup.h"

#include "club/card_check.h"
#include "runtime/object.h"
#include "runtime/core/transaction.h"

#include <QVariantMap>

namespace frontdesk {

GoodsLookup f_find_cp(rt::Transaction& t, const QString& code)
{
    GoodsLookup g;
    g.code = code;
    rt::Row r;
    if (t.selectInto(QStringLiteral("SELECT 商品编号, 商品名称, 商品类别, 单位, 预售价, 折扣 FROM goods WHERE 商品编号 = ?"),
                     {code}, r)
        != 0)
        return g;
    g.code = r.str(0);
    g.name = r.str(1);
    g.category = r.str(2);
    g.unit = r.str(3);
    g.price = r.money(4);
    g.discount = club::goodsDiscount(r.i64(5));
    return g;
}

GoodsLookup f_find_cp(const QString& code)
{
    rt::Transaction& t = rt::sqlca();
    // Noted before the read, since the read itself may start a transaction. Rolling back one that
    // was already open would undo the caller's unfinished work.
    const bool wasOpen = t.engineInTransaction();
    GoodsLookup g = f_find_cp(t, code);
    if (!wasOpen && t.isConnected()) t.rollback(); // a read only: end it
    return g;
}

namespace {
// One value read on the shared transaction, the read ended when no unit was open.
bool readOne(const QString& sql, const QString& value, rt::Row& r)
{
    rt::Transaction& t = rt::sqlca();
    const bool wasOpen = t.engineInTransaction();
    const bool found = t.selectInto(sql, {value}, r) == 0;
    if (!wasOpen && t.isConnected()) t.rollback();
    return found;
}
} // namespace

bool goodsInStock(const QString& code)
{
    rt::Row r;
    if (!readOne(QStringLiteral("SELECT 商品数量 FROM goods WHERE 商品编号 = ?"), code, r)) return false;
    // A NULL stock passes, as does exactly 1, while 0.5 does not. An unknown code or a failed read
    // has already answered false.
    return r.isNull(0) || r.at(0).toDouble() >= 1;
}

bool anyGoodsCodeContains(const QString& text)
{
    rt::Row r;
    // instr compares literally, so "%" or "_" in the typed text are ordinary characters, unlike
    // with LIKE.
    return readOne(QStringLiteral("SELECT 1 FROM goods WHERE instr(商品编号, ?) > 0 LIMIT 1"), text, r);
}

bool goodsNotCard(const QString& code)
{
    const club::CheckedCard card = club::checkCard(code);
    if (card.outcome == club::CardCheck::WrongLength) return true;
    // Goods are looked up only when the check says that no card has the code. A failed check gives
    // false, so an existing card is not mistaken for goods.
    return card.outcome == club::CardCheck::NotFound && f_find_cp(code).found();
}

void registerGoodsLookup(rt::ClassRegistry& registry)
{
    registry.addFunction(QStringLiteral("f_find_cp"), [](const QVariantList& a) {
        // A missing argument becomes an empty code. The map has no found flag: callers tell by an
        // empty lookup_goods_name.
        const GoodsLookup g = f_find_cp(a.value(0).toString());
        QVariantMap m;
        m.insert(QStringLiteral("lookup_goods_code"), g.code);
        m.insert(QStringLiteral("lookup_goods_name"), g.name);
        m.insert(QStringLiteral("lookup_goods_extra_1"), g.category);
        m.insert(QStringLiteral("lookup_goods_extra_2"), g.unit);
        m.insert(QStringLiteral("lookup_goods_price"), qlonglong(g.price.fen()));
        m.insert(QStringLiteral("lookup_goods_discount"), qlonglong(g.discount.tenThousandths));
        return QVariant(m);
    });
}

} // namespace frontdesk
