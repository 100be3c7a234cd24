/*
 * Prices the lines of a sale and books the whole sale in one unit of work. checkOutSale first
 * validates every line without touching the database, then lowers the stock, charges the card if
 * one pays, claims record ids, inserts the lines and commits. Any refusal or error returns before
 * the commit, so steps already executed are never committed piecemeal. lineAmounts serves both the
 * total and the inserted rows, which keeps the two equal. Money is counted in whole fen and
 * discounts in ten-thousandths, so no sum depends on floating point.
 */
#include "frontdesk/sale_records.h"

#include "club/card_check.h"
#include "club/points.h"
#include "runtime/globals.h"
#include "runtime/object.h"
#include "runtime/record_id.h"
#include "runtime/transaction.h"
#include "runtime/unit_of_work.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace frontdesk {

namespace {
// Rounds n / d (d > 0) to the nearest whole, halves away from zero.
__int128 roundedDiv(__int128 n, __int128 d)
{
    // Division truncates toward zero and the remainder keeps the sign of n, hence the absolute
    // value and the step away from zero. For -15 / 10, q is -1 and r is -5; twice 5 reaches 10, so
    // the result is -2.
    const __int128 q = n / d, r = n % d;
    if (2 * (r < 0 ? -r : r) >= d) return n < 0 ? q - 1 : q + 1;
    return q;
}

// Has to be asked before narrowing to qint64, which would otherwise silently change the amount.
bool fitsMoney(__int128 fen)
{
    return fen <= std::numeric_limits<qint64>::max() && fen >= std::numeric_limits<qint64>::min();
}

// price × quantity × discount in fen, or nullopt when it leaves the 64-bit range.
std::optional<qint64> product(qint64 priceFen, qint64 quantity, qint64 tenThousandths)
{
    __int128 p = 0;
    // Two 64-bit factors fit in 128 bits, but the third may not, so the multiplications are
    // checked.
    if (__builtin_mul_overflow(__int128(priceFen), __int128(quantity), &p)
        || __builtin_mul_overflow(p, __int128(tenThousandths), &p))
        return std::nullopt;
    // Rounded once, on the whole line. 1999 fen × 7 at 8500 is 11894.05, so 11894; rounding each
    // piece to 1699 first would give 11893.
    const __int128 fen = roundedDiv(p, 10000);
    if (!fitsMoney(fen)) return std::nullopt;
    return qint64(fen);
}

// The gate for everything booked: checkOutSale dereferences quantity, price and discount later
// without testing them again. A price of zero passes, a quantity of zero does not, and an amount
// too large for 64 bits counts as incomplete.
bool complete(const SaleLine& l)
{
    return !l.goodsCode.trimmed().isEmpty() && l.quantity && *l.quantity > 0 && l.price && !l.price->isNegative()
        && l.discount && l.discount->tenThousandths >= 0
        && product(l.price->fen(), *l.quantity, l.discount->tenThousandths);
}
} // namespace

// A factor such as 0.85 has no exact binary form, so the product is rounded to 8500 rather than
// cut off.
Factor Factor::fromDouble(double factor)
{
    return Factor{qint64(std::llround(factor * 10000.0))};
}

LineAmounts lineAmounts(std::optional<qint64> quantity, std::optional<rt::Money> price, std::optional<Factor> discount,
                        bool memberBuyer)
{
    LineAmounts a;
    // An amount that overflows becomes zero here, so this result alone does not prove a line
    // valid; complete() makes that check before booking.
    if (quantity && price && discount)
        a.jine = rt::Money::fromFen(product(price->fen(), *quantity, discount->tenThousandths).value_or(0));
    // zkJine is a price for one piece, jine the amount of the line. At 20.00 × 3 with 0.9, jine is
    // 54.00 for everyone, while zkJine is 18.00 for a member and the plain 20.00 for a walk-in.
    if (!memberBuyer) a.zkJine = price.value_or(rt::Money());
    else if (price && discount)
        a.zkJine = rt::Money::fromFen(product(price->fen(), 1, discount->tenThousandths).value_or(0));
    return a;
}

Factor lineDiscount(Factor goods, std::optional<Factor> cardType, bool memberBuyer)
{
    // The two discounts never multiply. Goods with a discount of their own keep it, so 0.8 stays
    // 0.8 for a member whose card type gives 0.9; the card type's rate applies only to goods at
    // full price.
    if (!memberBuyer || !goods.isFull()) return goods;
    return cardType.value_or(Factor{});
}

std::optional<Factor> cardTypeDiscount(const QString& cardType)
{
    if (cardType.trimmed().isEmpty()) return std::nullopt;
    rt::Row r;
    {
        rt::UnitOfWork unit;   // reads only
        if (unit.transaction().selectInto(QStringLiteral("SELECT 商品折扣率 FROM goods_discount WHERE 商品折扣编号 = ?"),
                                          {cardType}, r)
            != 0)
            return std::nullopt;
    }
    bool ok = false;
    const double rate = r.str(0).trimmed().toDouble(&ok);
    // The rate is a fraction: 0.85 is taken, 85 refused. Writing the test as !(rate > 0.0) also
    // turns away NaN, which a plain rate <= 0.0 would let through.
    if (!ok || !(rate > 0.0) || rate > 1.0) return std::nullopt;
    return Factor::fromDouble(rate);
}

rt::Money saleTotal(const SaleRequest& q)
{
    rt::Money total;
    for (const SaleLine& l : q.lines) total += lineAmounts(l.quantity, l.price, l.discount, q.memberBuyer).jine;
    return total;
}

CheckoutResult checkOutSale(const SaleRequest& q)
{
    CheckoutResult result;
    if (q.lines.empty()) {
        result.outcome = Checkout::NoLines;
        return result;
    }
    // Summed per goods code, so lines of 3 and 4 of the same goods are checked against the stock
    // once, as 7.
    std::map<QString, qint64> sold;   // per goods code, what the sale takes
    __int128 total = 0;
    for (size_t i = 0; i < q.lines.size(); ++i) {
        const SaleLine& l = q.lines[i];
        if (!complete(l)) {
            result.outcome = Checkout::LineIncomplete;
            result.line = int(i) + 1;
            return result;
        }
        qint64& n = sold[l.goodsCode];
        total += lineAmounts(l.quantity, l.price, l.discount, q.memberBuyer).jine.fen();
        // Tested after every line, so neither the quantity of one goods nor the running total
        // leaves the 64-bit range unnoticed. The line reported is counted from 1.
        if (__builtin_add_overflow(n, *l.quantity, &n) || !fitsMoney(total)) {
            result.outcome = Checkout::LineIncomplete;
            result.line = int(i) + 1;
            return result;
        }
    }
    result.total = rt::Money::fromFen(qint64(total));

    rt::UnitOfWork unit;
    rt::Transaction& t = unit.transaction();
    const auto fail = [&] {
        result.outcome = Checkout::Failed;
        result.error = unit.error();
        return result;
    };
    // Stock is checked per code, so a refusal is pinned on the first line that carries the code.
    const auto lineOf = [&](const QString& code) {
        for (size_t i = 0; i < q.lines.size(); ++i)
            if (q.lines[i].goodsCode == code) return int(i) + 1;
        return 0;
    };
    // Writing begins before the stock is read, so the count checked and the update that lowers it
    // belong to the same transaction.
    if (t.beginWrite() != 0) return fail();

    for (const auto& [code, quantity] : sold) {
        rt::Row goods;
        const int rc = t.selectInto(QStringLiteral("SELECT 商品数量, 商品名称 FROM goods WHERE 商品编号 = ?"), {code}, goods);
        // 100 means no row was found, which is a refusal the desk can explain; any other nonzero
        // code is a database failure.
        if (rc == 100) {
            result.outcome = Checkout::NoGoods;
            result.line = lineOf(code);
            return result;
        }
        if (rc != 0) return fail();
        if (goods.i64(0) < quantity) {
            result.outcome = Checkout::StockShort;
            result.line = lineOf(code);
            result.goodsName = goods.str(1);
            return result;
        }
        // Exactly one row must change. A code that matches no row or several fails the sale
        // instead of leaving the stock wrong.
        if (t.exec(QStringLiteral("UPDATE goods SET 商品数量 = 商品数量 - ? WHERE 商品编号 = ?"), {qlonglong(quantity), code})
                != 0
            || t.SQLNRows != 1)
            return fail();
    }

    if (q.road == SaleRoad::Card) {
        rt::Row card;
        // Read again inside the unit: the card may have been reported lost
        // or charged elsewhere since the desk checked it.
        const int rc =
            t.selectInto(QStringLiteral("SELECT 卡余额, 卡状态 FROM member_card WHERE 会员卡号 = ?"), {q.cardNo}, card);
        if (rc == 100) {
            result.outcome = Checkout::NoCard;
            return result;
        }
        if (rc != 0) return fail();
        if (!club::stateInUse(card, 1)) {
            result.outcome = Checkout::CardNotInUse;
            return result;
        }
        // A balance equal to the total is enough and ends at zero.
        if (card.money(0) < result.total) {
            result.outcome = Checkout::ShortBalance;
            return result;
        }
        // The rules as stored now, in this unit.
        result.points = club::pointsFor(club::readPointsSettings(t), result.total);
        // Balance, lifetime spending and points move in one statement, so they cannot drift apart.
        if (t.exec(QStringLiteral("UPDATE member_card SET 卡余额 = 卡余额 - ?, 累计消费金额 = 累计消费金额 + ?, "
                                  "卡积分 = 卡积分 + ? WHERE 会员卡号 = ?"),
                   {result.total, result.total, result.points, q.cardNo})
                != 0
            || t.SQLNRows != 1)
            return fail();
    }

    const QString insert = QStringLiteral("INSERT INTO sale_line (id, id_2, b_1, b_2, b_3, io, bianhao, name, jia, shu, zk, "
                                          "zk_jine, jine, cashier) VALUES (?, ?, ?, ?, ?, 't', ?, ?, ?, ?, ?, ?, ?, ?)");
    const QString cashier = rt::app().current_operator.loginName;
    const auto walkIn = [](const SaleLine& l) { return l.buyer.trimmed().isEmpty(); };
    const int walkIns = int(std::count_if(q.lines.begin(), q.lines.end(), walkIn));
    const int needed = 2 * int(q.lines.size()) + walkIns;
    // Two ids per line plus one for each line without a buyer: three lines, one of them a
    // walk-in's, need 7. A short list is refused before ids.at() could run past its end.
    const QStringList ids = rt::claimRecordIds(t, needed);
    if (ids.size() != needed) return fail();
    int next = 0;
    for (const SaleLine& l : q.lines) {
        // In the order the window made them: the header, the line, the buyer.
        const QString saleId = ids.at(next++), id = ids.at(next++);
        // Uses the same walkIn test as the count above, so the ids drawn match the ids claimed.
        const QString buyer = walkIn(l) ? ids.at(next++) : l.buyer;
        const LineAmounts a = lineAmounts(l.quantity, l.price, l.discount, q.memberBuyer);
        if (t.exec(insert, {id, saleId, buyer, l.buyerName, l.day, l.goodsCode, l.goodsName, *l.price,
                            qlonglong(*l.quantity), l.discount->toDouble(), a.zkJine, a.jine, cashier})
            != 0)
            return fail();
    }
    // Total and points are filled in before this point, so a caller must look at the outcome
    // first; Done is set only once the commit has succeeded.
    if (unit.commit() != 0) return fail();
    result.outcome = Checkout::Done;
    return result;
}

} // namespace frontdesk
