#include "club/counter_sale.h"

#include "club/card.h"
#include "club/card_check.h"
#include "club/points.h"
#include "club/stock.h"
#include "runtime/record_id.h"
#include "runtime/transaction.h"
#include "runtime/unit_of_work.h"

#include <algorithm>
#include <limits>
#include <map>

namespace club {

namespace {
// The discount is the check-out's to set: a line needs only its goods, a
// quantity and a price.
bool complete(const SaleLine& l)
{
    return !l.goodsCode.trimmed().isEmpty() && l.quantity && *l.quantity > 0 && l.price && !l.price->isNegative();
}

// A line's goods: stock, name and the stored discount.
const QString kLineGoods = QStringLiteral("SELECT 商品数量, 商品名称, 折扣 FROM goods WHERE 商品编号 = ?");

// The line as the road's buyer has it; card is the paying card.
void priceLine(SaleLine& l, SaleRoad road, const QString& cardNo, const Card& card, const rt::Row& goods)
{
    const bool byCard = road == SaleRoad::Card;
    l.discount = lineDiscount(goodsDiscount(goods.i64(2)), byCard ? card.typeDiscount : std::nullopt, byCard);
    l.buyer = byCard ? cardNo : QString();
    l.buyerName = byCard ? card.memberName : kWalkInBuyer;
}
} // namespace

LineAmounts lineAmounts(std::optional<qint64> quantity, std::optional<rt::Money> price, std::optional<Discount> discount)
{
    LineAmounts a;
    if (quantity && price && discount)
        a.jine = lineAmount(*price, *quantity, discount->tenThousandths).value_or(rt::Money());
    // A walk-in buyer's unit price is discounted as a member's: the line's
    // amount is its quantity times the price shown.
    if (price && discount) a.zkJine = lineAmount(*price, 1, discount->tenThousandths).value_or(rt::Money());
    return a;
}

Discount lineDiscount(Discount goods, std::optional<Discount> cardType, bool memberBuyer)
{
    if (!memberBuyer || !goods.isFull()) return goods;
    return cardType.value_or(Discount{});
}

std::optional<Discount> cardTypeDiscount(const QString& cardType)
{
    if (cardType.trimmed().isEmpty()) return std::nullopt;
    rt::Row r;
    rt::UnitOfWork unit; // reads only
    if (unit.transaction().selectInto(QStringLiteral("SELECT discount_factor FROM card_type WHERE type_name = ?"),
                                      {cardType}, r)
        != 0)
        return std::nullopt;
    return r.isNull(0) ? std::nullopt : typeFactorDiscount(r.dbl(0));
}

Checkout cardCanPay(const QString& cardNo, rt::Money due)
{
    Card card;
    {
        rt::UnitOfWork unit; // reads only
        if (readCard(unit.transaction(), cardNo, card) != 0) return Checkout::NoCard;
    }
    if (!stateInUse(card.state)) return Checkout::CardNotInUse;
    if (card.balance < due) return Checkout::ShortBalance;
    return Checkout::Done;
}

rt::Money saleTotal(const SaleRequest& q)
{
    rt::Money total;
    for (const SaleLine& l : q.lines) total += lineAmounts(l.quantity, l.price, l.discount).jine;
    return total;
}

void priceForPayer(SaleRequest& q)
{
    rt::UnitOfWork unit; // reads only
    rt::Transaction& t = unit.transaction();
    Card card;
    if (q.road == SaleRoad::Card && readCard(t, q.cardNo, card, CardRead::WithTypeAndLevel) != 0) return;
    for (SaleLine& l : q.lines) {
        rt::Row goods;
        if (t.selectInto(kLineGoods, {l.goodsCode}, goods) == 0) priceLine(l, q.road, q.cardNo, card, goods);
    }
}

CheckoutResult checkOutSale(const SaleRequest& request)
{
    CheckoutResult result;
    if (request.lines.empty()) {
        result.outcome = Checkout::NoLines;
        return result;
    }
    for (size_t i = 0; i < request.lines.size(); ++i) {
        if (!complete(request.lines[i])) {
            result.outcome = Checkout::LineIncomplete;
            result.line = int(i) + 1;
            return result;
        }
    }
    SaleRequest q = request;
    const bool byCard = q.road == SaleRoad::Card;

    rt::UnitOfWork unit;
    rt::Transaction& t = unit.transaction();
    const auto fail = [&] {
        result.outcome = Checkout::Failed;
        result.error = unit.error();
        return result;
    };
    const auto refuse = [&](Checkout outcome, size_t line) {
        result.outcome = outcome;
        result.line = int(line) + 1;
        return result;
    };
    if (t.beginWrite() != 0) return fail();

    Card card;
    if (byCard) {
        // Read again inside the unit: the card may have been reported lost
        // or charged elsewhere since the desk checked it.
        const int rc = readCard(t, q.cardNo, card, CardRead::WithTypeAndLevel);
        if (rc == rt::kNoRow) {
            result.outcome = Checkout::NoCard;
            return result;
        }
        if (rc != 0) return fail();
        if (!stateInUse(card.state)) {
            result.outcome = Checkout::CardNotInUse;
            return result;
        }
    }

    // Each line priced for the buyer who pays, with the goods as stored now.
    std::map<QString, rt::Row> goods;    // per goods code
    std::map<QString, size_t> firstLine; // where each goods code first stands
    std::map<QString, qint64> sold;      // per goods code, what the sale takes
    std::optional<rt::Money> total = rt::Money();
    std::vector<LineAmounts> booked;
    for (size_t i = 0; i < q.lines.size(); ++i) {
        SaleLine& l = q.lines[i];
        if (!goods.contains(l.goodsCode)) {
            const int rc = t.selectInto(kLineGoods, {l.goodsCode}, goods[l.goodsCode]);
            if (rc == rt::kNoRow) return refuse(Checkout::NoGoods, i);
            if (rc != 0) return fail();
            firstLine[l.goodsCode] = i;
        }
        priceLine(l, q.road, q.cardNo, card, goods[l.goodsCode]);
        qint64& n = sold[l.goodsCode];
        const std::optional<rt::Money> amount = lineAmount(*l.price, *l.quantity, l.discount->tenThousandths);
        const std::optional<qint64> taken = stockAfter(n, *l.quantity);
        if (amount) total = plus(*total, *amount);
        if (!amount || !total || !taken) return refuse(Checkout::OutOfRange, i);
        n = *taken;
        booked.push_back(lineAmounts(l.quantity, l.price, l.discount));
    }
    result.total = *total;

    // The counter hands over only goods in stock.
    std::vector<GoodsTaken> taken;
    StocksRead stocks; // read with the goods above
    for (const auto& [code, quantity] : sold) {
        taken.push_back({code, quantity});
        stocks.emplace(code, goods[code].i64(0));
    }
    const StockLoweringResult lowered = lowerStockForSale(t, taken, ShortStock::Refuse, stocks);
    switch (lowered.outcome) {
    case StockLowering::Lowered: break;
    case StockLowering::NoGoods: return refuse(Checkout::NoGoods, firstLine[lowered.code]);
    case StockLowering::Short:
        result.goodsName = goods[lowered.code].str(1);
        return refuse(Checkout::StockShort, firstLine[lowered.code]);
    case StockLowering::OutOfRange: return refuse(Checkout::OutOfRange, firstLine[lowered.code]);
    case StockLowering::Failed: return fail();
    }

    if (byCard) {
        // The rules as stored now, in this unit.
        result.points = pointsFor(readPointsSettings(t), result.total);
        switch (chargeCard(t, q.cardNo, {result.total, -result.points, result.total, 0})) {
        case Charge::Charged: break;
        case Charge::ShortBalance: result.outcome = Checkout::ShortBalance; return result;
        case Charge::NoCard: result.outcome = Checkout::NoCard; return result;
        case Charge::ShortPoints:
        case Charge::ShortUses:
        case Charge::OutOfRange: result.outcome = Checkout::OutOfRange; return result;
        case Charge::Failed: return fail();
        }
        result.balanceAfter = card.balance - result.total;
    }

    // A sale is booked on the day it is paid, whenever its lines were added.
    result.paidAt = rt::serverNow(t);
    for (SaleLine& l : q.lines) l.day = result.paidAt.date();

    // No discount comes after the line's own: a line is charged its amount.
    const QString insert =
        QStringLiteral("INSERT INTO sale_line (id, id_2, b_1, b_2, b_3, io, bianhao, name, jia, shu, zk, "
                       "zk_jine, jine, charged, cashier) VALUES (?, ?, ?, ?, ?, 't', ?, ?, ?, ?, ?, ?, ?, "
                       "?, ?)");
    // A walk-in line's buyer is known by an id of its own.
    const int needed = (byCard ? 2 : 3) * int(q.lines.size());
    const QStringList ids = rt::claimRecordIds(t, needed);
    if (ids.size() != needed) return fail();
    int next = 0;
    for (size_t i = 0; i < q.lines.size(); ++i) {
        const SaleLine& l = q.lines[i];
        const LineAmounts& a = booked[i];
        // In the order the window made them: the header, the line, the buyer.
        const QString saleId = ids.at(next++), id = ids.at(next++);
        const QString buyer = byCard ? l.buyer : ids.at(next++);
        if (t.exec(insert,
                   {id, saleId, buyer, l.buyerName, l.day, l.goodsCode, l.goodsName, *l.price, qlonglong(*l.quantity),
                    l.discount->toFactor(), a.zkJine, a.jine, a.jine, q.operatorName})
            != 0)
            return fail();
    }
    if (unit.commit() != 0) return fail();
    result.outcome = Checkout::Done;
    for (size_t i = 0; i < q.lines.size(); ++i) result.lines.push_back({std::move(q.lines[i]), booked[i]});
    return result;
}

} // namespace club
