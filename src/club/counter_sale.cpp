#include "club/counter_sale.h"

#include "club/amounts.h"
#include "club/card_check.h"
#include "club/points.h"
#include "club/stock.h"
#include "runtime/globals.h"
#include "runtime/object.h"
#include "runtime/record_id.h"
#include "runtime/transaction.h"
#include "runtime/unit_of_work.h"

#include <algorithm>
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

// The discount is the check-out's to set: a line needs only its goods, a
// quantity and a price.
bool complete(const SaleLine& l)
{
    return !l.goodsCode.trimmed().isEmpty() && l.quantity && *l.quantity > 0 && l.price && !l.price->isNegative();
}

// A card type's discount from its factor in column i; none when null or not
// in (0, 1].
std::optional<Discount> typeDiscount(const rt::Row& r, int i)
{
    if (r.isNull(i)) return std::nullopt;
    const double factor = r.dbl(i);
    if (!(factor > 0.0) || factor > 1.0) return std::nullopt;
    return Discount::fromFactor(factor);
}

// The paying card with its member's name and its type's factor (5).
const QString kPayingCard =
    QStringLiteral("SELECT c.卡余额, c.卡状态, c.累计消费金额, c.卡积分, c.会员姓名, ty.discount_factor "
                   "FROM member_card c LEFT JOIN card_type ty ON ty.type_name = c.卡类型 WHERE c.会员卡号 = ?");
// A line's goods: stock, name and the stored discount.
const QString kLineGoods = QStringLiteral("SELECT 商品数量, 商品名称, 折扣 FROM goods WHERE 商品编号 = ?");

// The line as the road's buyer has it; card is the paying card's row.
void priceLine(SaleLine& l, SaleRoad road, const QString& cardNo, const rt::Row& card, const rt::Row& goods)
{
    const bool byCard = road == SaleRoad::Card;
    l.discount = lineDiscount(goodsDiscount(goods.i64(2)), byCard ? typeDiscount(card, 5) : std::nullopt, byCard);
    l.buyer = byCard ? cardNo : QString();
    l.buyerName = byCard ? card.str(4) : kWalkInBuyer;
}
} // namespace

LineAmounts lineAmounts(std::optional<qint64> quantity, std::optional<rt::Money> price, std::optional<Discount> discount)
{
    LineAmounts a;
    if (quantity && price && discount)
        a.jine = rt::Money::fromFen(product(price->fen(), *quantity, discount->tenThousandths).value_or(0));
    // A walk-in buyer's unit price is discounted as a member's: the line's
    // amount is its quantity times the price shown.
    if (price && discount) a.zkJine = rt::Money::fromFen(product(price->fen(), 1, discount->tenThousandths).value_or(0));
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
    return typeDiscount(r, 0);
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
    for (const SaleLine& l : q.lines) total += lineAmounts(l.quantity, l.price, l.discount).jine;
    return total;
}

void priceForPayer(SaleRequest& q)
{
    rt::UnitOfWork unit; // reads only
    rt::Transaction& t = unit.transaction();
    rt::Row card;
    if (q.road == SaleRoad::Card && t.selectInto(kPayingCard, {q.cardNo}, card) != 0) return;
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

    rt::Row card;
    if (byCard) {
        // Read again inside the unit: the card may have been reported lost
        // or charged elsewhere since the desk checked it.
        const int rc = t.selectInto(kPayingCard, {q.cardNo}, card);
        if (rc == rt::kNoRow) {
            result.outcome = Checkout::NoCard;
            return result;
        }
        if (rc != 0) return fail();
        if (!stateInUse(card, 1)) {
            result.outcome = Checkout::CardNotInUse;
            return result;
        }
    }

    // Each line priced for the buyer who pays, with the goods as stored now.
    std::map<QString, rt::Row> goods;    // per goods code
    std::map<QString, size_t> firstLine; // where each goods code first stands
    std::map<QString, qint64> sold;      // per goods code, what the sale takes
    std::optional<rt::Money> total = rt::Money();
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
        result.balanceAfter = card.money(0) - result.total;
    }

    const QString insert = QStringLiteral("INSERT INTO sale_line (id, id_2, b_1, b_2, b_3, io, bianhao, name, jia, shu, zk, "
                                          "zk_jine, jine, cashier) VALUES (?, ?, ?, ?, ?, 't', ?, ?, ?, ?, ?, ?, ?, ?)");
    const QString cashier = rt::app().current_operator.loginName;
    // A walk-in line's buyer is known by an id of its own.
    const int needed = (byCard ? 2 : 3) * int(q.lines.size());
    const QStringList ids = rt::claimRecordIds(t, needed);
    if (ids.size() != needed) return fail();
    int next = 0;
    for (const SaleLine& l : q.lines) {
        // In the order the window made them: the header, the line, the buyer.
        const QString saleId = ids.at(next++), id = ids.at(next++);
        const QString buyer = byCard ? l.buyer : ids.at(next++);
        const LineAmounts a = lineAmounts(l.quantity, l.price, l.discount);
        if (t.exec(insert,
                   {id, saleId, buyer, l.buyerName, l.day, l.goodsCode, l.goodsName, *l.price, qlonglong(*l.quantity),
                    l.discount->toFactor(), a.zkJine, a.jine, cashier})
            != 0)
            return fail();
    }
    if (unit.commit() != 0) return fail();
    result.outcome = Checkout::Done;
    result.lines = std::move(q.lines);
    return result;
}

} // namespace club
