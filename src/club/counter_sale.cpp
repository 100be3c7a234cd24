#include "club/counter_sale.h"

#include "club/amounts.h"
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

namespace club {

namespace {
// price × quantity × discount in fen, or nullopt when it leaves the amount range.
std::optional<qint64> product(qint64 priceFen, qint64 quantity, qint64 tenThousandths)
{
    const std::optional<rt::Money> m = lineAmount(rt::Money::fromFen(priceFen), quantity, tenThousandths);
    if (!m) return std::nullopt;
    return m->fen();
}

bool complete(const SaleLine& l)
{
    return !l.goodsCode.trimmed().isEmpty() && l.quantity && *l.quantity > 0 && l.price && !l.price->isNegative()
        && l.discount && l.discount->tenThousandths >= 0;
}
} // namespace

Factor Factor::fromDouble(double factor) { return Factor{qint64(std::llround(factor * 10000.0))}; }

LineAmounts lineAmounts(std::optional<qint64> quantity, std::optional<rt::Money> price, std::optional<Factor> discount,
                        bool memberBuyer)
{
    LineAmounts a;
    if (quantity && price && discount)
        a.jine = rt::Money::fromFen(product(price->fen(), *quantity, discount->tenThousandths).value_or(0));
    if (!memberBuyer)
        a.zkJine = price.value_or(rt::Money());
    else if (price && discount)
        a.zkJine = rt::Money::fromFen(product(price->fen(), 1, discount->tenThousandths).value_or(0));
    return a;
}

Factor lineDiscount(Factor goods, std::optional<Factor> cardType, bool memberBuyer)
{
    if (!memberBuyer || !goods.isFull()) return goods;
    return cardType.value_or(Factor{});
}

std::optional<Factor> cardTypeDiscount(const QString& cardType)
{
    if (cardType.trimmed().isEmpty()) return std::nullopt;
    rt::Row r;
    {
        rt::UnitOfWork unit; // reads only
        if (unit.transaction().selectInto(QStringLiteral("SELECT discount_factor FROM card_type WHERE type_name = ?"),
                                          {cardType}, r)
                != 0
            || r.isNull(0))
            return std::nullopt;
    }
    const double factor = r.dbl(0);
    if (!(factor > 0.0) || factor > 1.0) return std::nullopt;
    return Factor::fromDouble(factor);
}

Checkout cardCanPay(const QString& cardNo, rt::Money due)
{
    rt::Row card;
    {
        rt::UnitOfWork unit; // reads only
        if (unit.transaction().selectInto(QStringLiteral("SELECT 卡余额, 卡状态 FROM member_card WHERE 会员卡号 = ?"),
                                          {cardNo}, card)
            != 0)
            return Checkout::NoCard;
    }
    if (!stateInUse(card, 1)) return Checkout::CardNotInUse;
    if (card.money(0) < due) return Checkout::ShortBalance;
    return Checkout::Done;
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
    std::map<QString, qint64> sold; // per goods code, what the sale takes
    std::optional<rt::Money> total = rt::Money();
    for (size_t i = 0; i < q.lines.size(); ++i) {
        const SaleLine& l = q.lines[i];
        if (!complete(l)) {
            result.outcome = Checkout::LineIncomplete;
            result.line = int(i) + 1;
            return result;
        }
        qint64& n = sold[l.goodsCode];
        const std::optional<rt::Money> amount = lineAmount(*l.price, *l.quantity, l.discount->tenThousandths);
        const std::optional<qint64> taken = stockAfter(n, *l.quantity);
        if (amount) total = plus(*total, *amount);
        if (!amount || !total || !taken) {
            result.outcome = Checkout::OutOfRange;
            result.line = int(i) + 1;
            return result;
        }
        n = *taken;
    }
    result.total = *total;

    rt::UnitOfWork unit;
    rt::Transaction& t = unit.transaction();
    const auto fail = [&] {
        result.outcome = Checkout::Failed;
        result.error = unit.error();
        return result;
    };
    const auto lineOf = [&](const QString& code) {
        for (size_t i = 0; i < q.lines.size(); ++i)
            if (q.lines[i].goodsCode == code) return int(i) + 1;
        return 0;
    };
    if (t.beginWrite() != 0) return fail();

    for (const auto& [code, quantity] : sold) {
        rt::Row goods;
        const int rc =
            t.selectInto(QStringLiteral("SELECT 商品数量, 商品名称 FROM goods WHERE 商品编号 = ?"), {code}, goods);
        if (rc == rt::kNoRow) {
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
        if (!stockAfter(goods.i64(0), -quantity)) {
            result.outcome = Checkout::OutOfRange;
            result.line = lineOf(code);
            return result;
        }
        if (t.exec(QStringLiteral("UPDATE goods SET 商品数量 = 商品数量 - ? WHERE 商品编号 = ?"),
                   {qlonglong(quantity), code})
                != 0
            || t.SQLNRows != 1)
            return fail();
    }

    QString buyerName; // of the card that pays
    if (q.road == SaleRoad::Card) {
        rt::Row card;
        // Read again inside the unit: the card may have been reported lost
        // or charged elsewhere since the desk checked it.
        const int rc = t.selectInto(
            QStringLiteral("SELECT 卡余额, 卡状态, 累计消费金额, 卡积分, 会员姓名 FROM member_card WHERE 会员卡号 = ?"),
            {q.cardNo}, card);
        if (rc == rt::kNoRow) {
            result.outcome = Checkout::NoCard;
            return result;
        }
        if (rc != 0) return fail();
        buyerName = card.str(4);
        if (!stateInUse(card, 1)) {
            result.outcome = Checkout::CardNotInUse;
            return result;
        }
        if (card.money(0) < result.total) {
            result.outcome = Checkout::ShortBalance;
            return result;
        }
        // The rules as stored now, in this unit.
        result.points = pointsFor(readPointsSettings(t), result.total);
        if (!plus(card.money(2), result.total) || !plus(card.money(3), result.points)) {
            result.outcome = Checkout::OutOfRange;
            return result;
        }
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
    // On the card road every line is the paying card's, whichever card the
    // desk showed when the line was added.
    const bool byCard = q.road == SaleRoad::Card;
    const auto walkIn = [byCard](const SaleLine& l) { return !byCard && l.buyer.trimmed().isEmpty(); };
    const int walkIns = int(std::count_if(q.lines.begin(), q.lines.end(), walkIn));
    const int needed = 2 * int(q.lines.size()) + walkIns;
    const QStringList ids = rt::claimRecordIds(t, needed);
    if (ids.size() != needed) return fail();
    int next = 0;
    for (const SaleLine& l : q.lines) {
        // In the order the window made them: the header, the line, the buyer.
        const QString saleId = ids.at(next++), id = ids.at(next++);
        const QString buyer = byCard ? q.cardNo : walkIn(l) ? ids.at(next++) : l.buyer;
        const LineAmounts a = lineAmounts(l.quantity, l.price, l.discount, q.memberBuyer);
        if (t.exec(insert,
                   {id, saleId, buyer, byCard ? buyerName : l.buyerName, l.day, l.goodsCode, l.goodsName, *l.price,
                    qlonglong(*l.quantity), l.discount->toDouble(), a.zkJine, a.jine, cashier})
            != 0)
            return fail();
    }
    if (unit.commit() != 0) return fail();
    result.outcome = Checkout::Done;
    return result;
}

} // namespace club
