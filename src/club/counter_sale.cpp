#include "club/counter_sale.h"

#include "club/card.h"
#include "club/card_check.h"
#include "club/card_password.h"
#include "club/points.h"
#include "club/stock.h"
#include "runtime/core/record_id.h"
#include "runtime/core/transaction.h"
#include "runtime/core/unit_of_work.h"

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

CheckoutResult cardCanPay(const QString& cardNo, rt::Money due)
{
    CheckoutResult result;
    Card card;
    {
        rt::UnitOfWork unit; // reads only
        const int rc = readCard(unit.transaction(), cardNo, card);
        if (rc != 0) {
            result.outcome = rc == rt::kNoRow ? Checkout::NoCard : Checkout::CardUnreadable;
            result.error = unit.transaction().SQLErrText;
            return result;
        }
    }
    if (!stateInUse(card.state))
        result.outcome = Checkout::CardNotInUse;
    else if (card.balance < due)
        result.outcome = Checkout::ShortBalance;
    else
        result.outcome = Checkout::Done;
    return result;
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

namespace {

// False (the result's outcome set) when the request has no line or a line
// that cannot be checked out.
bool linesComplete(const SaleRequest& q, CheckoutResult& result)
{
    if (q.lines.empty()) {
        result.outcome = Checkout::NoLines;
        return false;
    }
    for (size_t i = 0; i < q.lines.size(); ++i) {
        if (complete(q.lines[i])) continue;
        result.outcome = Checkout::LineIncomplete;
        result.line = int(i) + 1;
        return false;
    }
    return true;
}

// The lines as the unit prices them: what each goods is and how much of it
// the sale takes.
struct PricedSale {
    std::map<QString, rt::Row> goods;    // per goods code
    std::map<QString, size_t> firstLine; // where each goods code first stands
    std::map<QString, qint64> sold;      // per goods code, what the sale takes
    std::vector<LineAmounts> booked;     // per line
};

// Refusals carry their outcome and line; Failed leaves the error to the
// caller, who holds the unit.
bool refuse(CheckoutResult& result, Checkout outcome, std::optional<size_t> line = std::nullopt)
{
    result.outcome = outcome;
    if (line) result.line = int(*line) + 1;
    return false;
}

// The card road's password, before the unit: verifying is slow on purpose.
bool passwordOpens(const SaleRequest& q, CheckoutResult& result)
{
    if (q.road != SaleRoad::Card) return true;
    switch (checkCardPassword(q.cardNo, q.password, &result.error)) {
    case PasswordCheck::Opens: return true;
    case PasswordCheck::Wrong: return refuse(result, Checkout::WrongPassword);
    case PasswordCheck::NoPassword: return refuse(result, Checkout::NoPassword);
    case PasswordCheck::NoCard: return refuse(result, Checkout::NoCard);
    case PasswordCheck::Failed: return refuse(result, Checkout::CardUnreadable);
    }
    return refuse(result, Checkout::Failed);
}

// The paying card read again inside the unit: it may have been reported
// lost or charged elsewhere since the desk checked it.
bool checkPayer(rt::Transaction& t, const SaleRequest& q, Card& card, CheckoutResult& result)
{
    if (q.road != SaleRoad::Card) return true;
    const int rc = readCard(t, q.cardNo, card, CardRead::WithTypeAndLevel);
    if (rc == rt::kNoRow) return refuse(result, Checkout::NoCard);
    if (rc != 0) return refuse(result, Checkout::CardUnreadable);
    if (!stateInUse(card.state)) return refuse(result, Checkout::CardNotInUse);
    return true;
}

// Each line priced for the buyer who pays, with the goods as stored now,
// the total kept in its range.
bool priceSale(rt::Transaction& t, SaleRequest& q, const Card& card, PricedSale& sale, CheckoutResult& result)
{
    std::optional<rt::Money> total = rt::Money();
    for (size_t i = 0; i < q.lines.size(); ++i) {
        SaleLine& l = q.lines[i];
        if (!sale.goods.contains(l.goodsCode)) {
            const int rc = t.selectInto(kLineGoods, {l.goodsCode}, sale.goods[l.goodsCode]);
            if (rc == rt::kNoRow) return refuse(result, Checkout::NoGoods, i);
            if (rc != 0) return refuse(result, Checkout::Failed);
            sale.firstLine[l.goodsCode] = i;
        }
        priceLine(l, q.road, q.cardNo, card, sale.goods[l.goodsCode]);
        qint64& n = sale.sold[l.goodsCode];
        const std::optional<rt::Money> amount = lineAmount(*l.price, *l.quantity, l.discount->tenThousandths);
        const std::optional<qint64> taken = stockAfter(n, *l.quantity);
        if (amount) total = plus(*total, *amount);
        if (!amount || !total || !taken) return refuse(result, Checkout::OutOfRange, i);
        n = *taken;
        sale.booked.push_back(lineAmounts(l.quantity, l.price, l.discount));
    }
    result.total = *total;
    return true;
}

// The counter hands over only goods in stock.
bool takeStock(rt::Transaction& t, PricedSale& sale, CheckoutResult& result)
{
    std::vector<GoodsTaken> taken;
    StocksRead stocks; // read with the goods
    for (const auto& [code, quantity] : sale.sold) {
        taken.push_back({code, quantity});
        stocks.emplace(code, sale.goods[code].i64(0));
    }
    const StockLoweringResult lowered = lowerStockForSale(t, taken, ShortStock::Refuse, stocks);
    const size_t line = sale.firstLine[lowered.code];
    switch (lowered.outcome) {
    case StockLowering::Lowered: return true;
    case StockLowering::NoGoods: return refuse(result, Checkout::NoGoods, line);
    case StockLowering::Short:
        result.goodsName = sale.goods[lowered.code].str(1);
        return refuse(result, Checkout::StockShort, line);
    case StockLowering::OutOfRange: return refuse(result, Checkout::OutOfRange, line);
    case StockLowering::Failed: break;
    }
    return refuse(result, Checkout::Failed);
}

// The paying card charged the total and given its points, by the points
// rules as stored now.
bool chargePayer(rt::Transaction& t, const SaleRequest& q, const Card& card, CheckoutResult& result)
{
    if (q.road != SaleRoad::Card) return true;
    result.points = pointsFor(readPointsSettings(t), result.total);
    switch (chargeCard(t, q.cardNo, {result.total, -result.points, result.total, 0})) {
    case Charge::Charged: break;
    case Charge::ShortBalance: return refuse(result, Checkout::ShortBalance);
    case Charge::NoCard: return refuse(result, Checkout::NoCard);
    case Charge::ShortPoints:
    case Charge::ShortUses:
    case Charge::OutOfRange: return refuse(result, Checkout::OutOfRange);
    case Charge::Failed: return refuse(result, Checkout::Failed);
    }
    result.balanceAfter = card.balance - result.total;
    return true;
}

// The priced lines written on the day they are paid, with ids claimed here.
bool writeSale(rt::Transaction& t, SaleRequest& q, const PricedSale& sale, CheckoutResult& result)
{
    // A sale is booked on the day it is paid, whenever its lines were added.
    result.paidAt = rt::serverNow(t);
    for (SaleLine& l : q.lines) l.day = result.paidAt.date();
    const bool byCard = q.road == SaleRoad::Card;
    // No discount comes after the line's own: a line is charged its amount.
    const QString insert =
        QStringLiteral("INSERT INTO sale_line (id, id_2, b_1, b_2, b_3, io, bianhao, name, jia, shu, zk, "
                       "zk_jine, jine, charged, cashier, booked_at) VALUES (?, ?, ?, ?, ?, 't', ?, ?, ?, ?, ?, ?, ?, "
                       "?, ?, ?)");
    // A walk-in line's buyer is known by an id of its own.
    const int needed = (byCard ? 2 : 3) * int(q.lines.size());
    const QStringList ids = rt::claimRecordIds(t, needed);
    if (ids.size() != needed) return refuse(result, Checkout::Failed);
    int next = 0;
    for (size_t i = 0; i < q.lines.size(); ++i) {
        const SaleLine& l = q.lines[i];
        const LineAmounts& a = sale.booked[i];
        // In the order the window made them: the header, the line, the buyer.
        const QString saleId = ids.at(next++), id = ids.at(next++);
        const QString buyer = byCard ? l.buyer : ids.at(next++);
        if (t.exec(insert,
                   {id, saleId, buyer, l.buyerName, l.day, l.goodsCode, l.goodsName, *l.price, qlonglong(*l.quantity),
                    l.discount->toFactor(), a.zkJine, a.jine, a.jine, q.operatorName, result.paidAt})
            != 0)
            return refuse(result, Checkout::Failed);
    }
    return true;
}

} // namespace

CheckoutResult checkOutSale(const SaleRequest& request)
{
    CheckoutResult result;
    if (!linesComplete(request, result) || !passwordOpens(request, result)) return result;
    SaleRequest q = request;
    rt::UnitOfWork unit;
    rt::Transaction& t = unit.transaction();
    Card card;
    PricedSale sale;
    if (t.beginWrite() != 0 || !checkPayer(t, q, card, result) || !priceSale(t, q, card, sale, result)
        || !takeStock(t, sale, result) || !chargePayer(t, q, card, result) || !writeSale(t, q, sale, result)
        || unit.commit() != 0) {
        if (result.outcome == Checkout::Failed || result.outcome == Checkout::CardUnreadable) result.error = unit.error();
        return result;
    }
    result.outcome = Checkout::Done;
    for (size_t i = 0; i < q.lines.size(); ++i) result.lines.push_back({std::move(q.lines[i]), sale.booked[i]});
    return result;
}

} // namespace club
