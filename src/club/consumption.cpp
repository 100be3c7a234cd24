#include "club/consumption.h"

#include "club/amounts.h"
#include "club/card_check.h"
#include "club/card_password.h"
#include "club/points.h"
#include "club/settings.h"
#include "club/stock.h"

#include "runtime/core/record_id.h"
#include "runtime/core/transaction.h"
#include "runtime/core/unit_of_work.h"

#include <algorithm>
#include <limits>
#include <map>

namespace club {

CheckoutCard checkoutCardOf(const Card& card)
{
    CheckoutCard c;
    c.cardNo = card.cardNo;
    c.memberName = card.memberName;
    c.balance = card.balance;
    c.endDateChecked = timedKind(card.kind);
    c.endDate = card.endDate;
    c.countsUses = countedKind(card.kind);
    c.usesLeft = card.usesLeft;
    c.payKind = card.payKind;
    c.levelName = card.levelName;
    c.levelDiscount = card.levelDiscount;
    return c;
}

CardLookupResult lookUpCheckoutCard(const QString& cardNo, const QDate& today)
{
    CardLookupResult result;
    if (cardNo.isEmpty()) return result;
    rt::UnitOfWork unit; // reads only
    const auto failed = [&](const QString& error) {
        result.outcome = CardLookup::Failed;
        result.error = error;
        return result;
    };
    const CheckedCard checked = checkCard(unit.transaction(), cardNo);
    switch (checked.outcome) {
    case CardCheck::Passed: break;
    case CardCheck::WrongLength: result.outcome = CardLookup::WrongLength; return result;
    case CardCheck::NotFound: return result;
    case CardCheck::NotInUse: result.outcome = CardLookup::NotInUse; return result;
    case CardCheck::Failed: return failed(checked.error);
    }
    Card card;
    const int rc = readCard(unit.transaction(), cardNo, card, CardRead::WithTypeAndLevel);
    if (rc == rt::kNoRow) return result;
    if (rc != 0) return failed(unit.transaction().SQLErrText);
    result.card = checkoutCardOf(card);
    switch (validityOn(card, today.isValid() ? today : rt::serverToday(unit.transaction()), CardUse::Checkout)) {
    case Validity::Valid: result.outcome = CardLookup::Found; break;
    case Validity::Expired: result.outcome = CardLookup::Expired; break;
    case Validity::EndDateUnreadable: result.outcome = CardLookup::EndDateUnreadable; break;
    case Validity::UsedUp: result.outcome = CardLookup::UsedUp; break;
    }
    return result;
}

// ---- lines -------------------------------------------------------------------

rt::Money ConsumptionLine::discountedPrice() const
{
    return lineAmount(price, 1, rate().tenThousandths).value_or(rt::Money());
}

rt::Money ConsumptionLine::amount() const { return checkedAmount().value_or(rt::Money()); }

std::optional<rt::Money> ConsumptionLine::checkedAmount() const
{
    return lineAmount(price, quantity, rate().tenThousandths);
}

int lineWithoutQuantity(const std::vector<ConsumptionLine>& lines)
{
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].counts() && lines[i].quantity == 0) return int(i) + 1;
    return 0;
}

rt::Money totalOf(const std::vector<ConsumptionLine>& lines) { return checkedTotalOf(lines).value_or(rt::Money()); }

std::optional<rt::Money> checkedTotalOf(const std::vector<ConsumptionLine>& lines)
{
    std::optional<rt::Money> total = rt::Money();
    for (const ConsumptionLine& l : lines) {
        if (!l.counts()) continue;
        const std::optional<rt::Money> amount = l.checkedAmount();
        if (!amount) return std::nullopt;
        total = plus(*total, *amount);
        if (!total) return std::nullopt;
    }
    return total;
}

// ---- the lines as they are booked -----------------------------------------

namespace {

// What a line never looked up is priced from.
const QString kLineGoods = QStringLiteral("SELECT 商品名称, 预售价, 折扣 FROM goods WHERE 商品编号 = ?");

PricedLines priceLines(rt::Transaction& t, const std::vector<ConsumptionLine>& lines)
{
    PricedLines p;
    p.lines = lines;
    for (size_t i = 0; i < p.lines.size(); ++i) {
        ConsumptionLine& l = p.lines[i];
        if (!l.counts()) continue;
        if (!l.lookedUp()) {
            rt::Row goods;
            const int rc = t.selectInto(kLineGoods, {l.goodsCode}, goods);
            if (rc == rt::kNoRow) {
                p.outcome = Pricing::UnknownGoods;
                p.line = int(i) + 1;
                p.goodsCode = l.goodsCode;
                return p;
            }
            if (rc != 0) return p;
            l.name = goods.str(0);
            l.price = goods.money(1);
            l.discount = goodsDiscount(goods.i64(2));
        }
        l.discount = l.rate();
    }
    p.outcome = Pricing::Priced;
    return p;
}

} // namespace

PricedLines priceLines(const std::vector<ConsumptionLine>& lines)
{
    // Reads only, and only for a line never looked up.
    std::optional<rt::UnitOfWork> unit;
    if (std::any_of(lines.begin(), lines.end(), [](const ConsumptionLine& l) { return l.counts() && !l.lookedUp(); }))
        unit.emplace();
    PricedLines p = priceLines(unit ? unit->transaction() : rt::sqlca(), lines);
    if (p.outcome == Pricing::Failed && unit) p.error = unit->error();
    return p;
}

// ---- the payment -----------------------------------------------------------

PaymentFigures paymentFigures(rt::Money total, std::optional<Discount> levelDiscount, PayMode mode)
{
    PaymentFigures f;
    f.total = total;
    if (mode == PayMode::Card) f.levelDiscount = checkedDiscount(levelDiscount).value_or(Discount{});
    f.due = total.mulRatio(f.levelDiscount.tenThousandths, 10000);
    f.discount = total - f.due;
    return f;
}

namespace {

// False (the result's outcome set) when the lines could not be priced.
bool takePriced(PricedLines& p, std::vector<ConsumptionLine>& lines, SettleResult& result)
{
    if (p.outcome == Pricing::Priced) {
        lines = std::move(p.lines);
        return true;
    }
    result.outcome = p.outcome == Pricing::UnknownGoods ? Settle::UnknownGoods : Settle::Failed;
    result.line = p.line;
    result.goodsCode = p.goodsCode;
    result.error = p.error;
    return false;
}

// False (the result's outcome set) when the priced lines pay nothing or
// cannot be booked.
bool linesPayable(const std::vector<ConsumptionLine>& lines, SettleResult& result)
{
    for (const ConsumptionLine& l : lines)
        if (l.counts() && (l.quantity < 0 || l.price.isNegative())) {
            result.error = QStringLiteral("数量或单价不能为负");
            result.outcome = Settle::Failed;
            return false;
        }
    if (const int line = lineWithoutQuantity(lines)) {
        result.outcome = Settle::NoQuantity;
        result.line = line;
        result.goodsCode = lines[size_t(line - 1)].goodsCode;
        result.goodsName = lines[size_t(line - 1)].name;
        return false;
    }
    const std::optional<rt::Money> total = checkedTotalOf(lines);
    if (!total || *total <= rt::Money()) {
        result.outcome = total ? Settle::NothingToPay : Settle::OutOfRange;
        return false;
    }
    return true;
}

// Refusals of the request itself and of the card's road, before the unit:
// the password check runs a read of its own and is slow on purpose. The
// card's pay kind on success.
std::optional<QString> checkRequest(const SettleRequest& q, SettleResult& result)
{
    const auto refuse = [&](Settle outcome) {
        result.outcome = outcome;
        return std::nullopt;
    };
    if (!q.settledId.isEmpty()) {
        result.consumptionId = q.settledId;
        return refuse(Settle::AlreadyPaid);
    }
    std::vector<ConsumptionLine> lines;
    PricedLines priced = priceLines(q.lines);
    if (!takePriced(priced, lines, result) || !linesPayable(lines, result)) return std::nullopt;
    if (q.cardNo.isEmpty()) return refuse(Settle::NoCard);

    QString kind;
    {
        rt::UnitOfWork read;
        Card card;
        const int rc = readCard(read.transaction(), q.cardNo, card, CardRead::WithTypeAndLevel);
        if (rc == rt::kNoRow) return refuse(Settle::NoCard);
        if (rc != 0) {
            result.error = read.error();
            return refuse(Settle::Failed);
        }
        kind = card.payKind;
    }
    if (q.mode == PayMode::Card && kind != kStoredValueCard && kind != kDiscountCard) return refuse(Settle::OtherKind);
    if (q.mode == PayMode::Card && kind == kStoredValueCard) {
        QString error;
        switch (checkCardPassword(q.cardNo, q.password, &error)) {
        case PasswordCheck::Opens: break;
        case PasswordCheck::NoPassword: return refuse(Settle::NoPassword);
        case PasswordCheck::Wrong: return refuse(Settle::WrongPassword);
        case PasswordCheck::NoCard: return refuse(Settle::NoCard);
        case PasswordCheck::Failed: result.error = error; return refuse(Settle::Failed);
        }
    }
    return kind;
}

// What the write phase needs of the checks made under the write lock.
struct Payment {
    CheckoutCard card;
    bool fromBalance = false;
};

// The payment checked against the card as stored now, inside the unit
// that holds the write lock, and charged: the card, the figures, what was
// received, the points, then the card's charge, whose guards are the
// balance's and the card's sums' ranges (the stocks' ranges are
// lowerStockForSale's). Fills result; false when refused (outcome set) or
// when a statement failed (outcome Failed, the caller takes the unit's
// error).
bool checkPayment(rt::Transaction& t, const SettleRequest& q, const QString& kind, SettleResult& result, Payment& pay,
                  StocksRead& stocks)
{
    const auto refuse = [&](Settle outcome) {
        result.outcome = outcome;
        return false;
    };
    Card card;
    int rc = readCard(t, q.cardNo, card, CardRead::WithTypeAndLevel);
    if (rc == rt::kNoRow) return refuse(Settle::NoCard);
    if (rc != 0) return refuse(Settle::Failed);
    if (!stateInUse(card.state)) return refuse(Settle::NotInUse);
    pay.card = checkoutCardOf(card);
    if (pay.card.payKind != kind) return refuse(Settle::Failed); // the type changed since the check before the unit
    // The look-up's test again under the write lock: since the look-up the
    // card may have passed its end date or spent its last use at another desk.
    switch (validityOn(card, q.day, CardUse::Checkout)) {
    case Validity::Valid: break;
    case Validity::Expired: return refuse(Settle::Expired);
    case Validity::EndDateUnreadable: return refuse(Settle::EndDateUnreadable);
    case Validity::UsedUp: return refuse(Settle::UsedUp);
    }
    pay.fromBalance = q.mode == PayMode::Card && kind == kStoredValueCard;
    result.payKind = kind;
    result.figures = paymentFigures(totalOf(q.lines), pay.card.levelDiscount, q.mode);
    const rt::Money due = result.figures.due;
    result.balanceAfter = pay.card.balance;
    if (!pay.fromBalance) {
        if (!q.received || *q.received < due) return refuse(Settle::ShortPayment);
        result.change = *q.received - due;
    }
    // Each unit of a goods with per-item points earns them (none without a
    // goods row).
    std::map<QString, rt::Money> perItem;
    std::optional<rt::Money> itemPoints = rt::Money();
    for (const ConsumptionLine& l : q.lines) {
        if (!l.counts() || l.quantity == 0) continue;
        auto it = perItem.find(l.goodsCode);
        if (it == perItem.end()) {
            rt::Row stored;
            rc = t.selectInto(QStringLiteral("SELECT ifnull(单品积分, 0), 商品数量 FROM goods WHERE 商品编号 = ?"),
                              {l.goodsCode}, stored);
            if (rc == rt::kNoRow) {
                stocks.emplace(l.goodsCode, std::nullopt);
                continue;
            }
            if (rc != 0) return refuse(Settle::Failed);
            it = perItem.emplace(l.goodsCode, stored.money(0)).first;
            stocks.emplace(l.goodsCode, stored.i64(1)); // for the stock lowered below
        }
        const std::optional<rt::Money> linePoints = lineAmount(it->second, l.quantity);
        itemPoints = itemPoints && linePoints ? plus(*itemPoints, *linePoints) : std::nullopt;
    }
    // The per-item points come on top of the amount's once the amount earns
    // points at all, as they are: only the amount's are made whole.
    const PointsSettings rules = readPointsSettings(t);
    std::optional<rt::Money> points = pointsFor(rules, due);
    if (earnsPoints(rules, due)) points = itemPoints ? plus(*points, *itemPoints) : std::nullopt;
    if (!points) return refuse(Settle::OutOfRange);
    result.points = *points;
    // The card's paid consumption, whichever way it was paid, as at the
    // counter sale; points awarded only when there are any to award.
    const CardCharge charge{pay.fromBalance ? due : rt::Money(), result.points > rt::Money() ? -result.points : rt::Money(),
                            due, pay.card.countsUses ? 1 : 0, usesLeftRequired(card)};
    switch (chargeCard(t, q.cardNo, charge)) {
    case Charge::Charged: break;
    case Charge::ShortBalance: return refuse(Settle::BalanceTooLow);
    case Charge::ShortUses: return refuse(Settle::UsedUp);
    case Charge::NoCard: return refuse(Settle::NoCard);
    case Charge::ShortPoints:
    case Charge::OutOfRange: return refuse(Settle::OutOfRange);
    case Charge::Failed: return refuse(Settle::Failed);
    }
    if (pay.fromBalance) result.balanceAfter = pay.card.balance - due;
    return true;
}

// The checked payment written: the header and the counting lines with ids
// claimed here, each statement checked; the lines' amounts as booked go
// into result. The header's id, or empty when a statement failed.
QString writeSettlement(rt::Transaction& t, const SettleRequest& q, const Payment& pay, SettleResult& result)
{
    const rt::Money due = result.figures.due;
    const QDate& day = q.day;
    const int lineCount =
        int(std::count_if(q.lines.begin(), q.lines.end(), [](const ConsumptionLine& l) { return l.counts(); }));
    // The header's id, then the lines' in their order.
    const QStringList ids = rt::claimRecordIds(t, 1 + lineCount);
    if (ids.size() != 1 + lineCount) return {};
    const QString id = ids.first();
    // Booked at the moment it is paid; a request that names its day is
    // booked by that day alone, for no clock read today tells its moment.
    const rt::Bind at = result.paidAt.isValid() ? rt::Bind(result.paidAt) : rt::Bind(day);
    if (t.exec(QStringLiteral("INSERT INTO sale_header (id, bianhao, name, riqi, io, jine, zk, zk_jine, bj, booked_at) "
                              "VALUES (?, ?, ?, ?, 't', ?, ?, ?, ?, ?)"),
               {id, q.cardNo, pay.card.memberName, day, due, qlonglong(result.figures.levelDiscount.wholePercent()),
                result.figures.discount, q.remark, at})
        != 0)
        return {};
    // What each line was charged: its share of what the header took.
    std::vector<rt::Money> amounts;
    for (const ConsumptionLine& l : q.lines)
        if (l.counts()) amounts.push_back(l.amount());
    const std::vector<rt::Money> charged = apportion(due, amounts);
    int next = 1;
    for (const ConsumptionLine& l : q.lines) {
        if (!l.counts()) continue;
        const LineAmounts booked{l.amount(), l.discountedPrice()};
        if (t.exec(QStringLiteral("INSERT INTO sale_line (id, id_2, b_3, io, bianhao, name, jia, shu, zk, zk_jine, jine, "
                                  "charged, cashier, booked_at) VALUES (?, ?, ?, 't', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {ids.at(next), id, day, l.goodsCode, l.name, l.price, qlonglong(l.quantity),
                    l.discount ? rt::Bind(l.discount->toPercentText()) : rt::Bind(), booked.zkJine, booked.jine,
                    charged.at(size_t(next - 1)), q.operatorName, at})
            != 0)
            return {};
        ++next;
        result.booked.push_back(booked);
    }
    return id;
}

} // namespace

SettleResult settleConsumption(const SettleRequest& request)
{
    SettleResult result;
    const std::optional<QString> kind = checkRequest(request, result);
    if (!kind) return result;

    rt::UnitOfWork unit;
    rt::Transaction& t = unit.transaction();
    const auto fail = [&] {
        result.outcome = Settle::Failed;
        result.error = unit.error();
        return result;
    };
    if (t.beginWrite() != 0) return fail();
    // Priced again with the goods as they stand under the write lock; the
    // card is tested and the consumption booked on the day it is paid.
    SettleRequest q = request;
    if (!q.day.isValid()) {
        result.paidAt = rt::serverNow(t);
        q.day = result.paidAt.date();
    }
    result.day = q.day;
    PricedLines priced = priceLines(t, request.lines);
    if (!takePriced(priced, q.lines, result)) return result.outcome == Settle::Failed ? fail() : result;
    if (!linesPayable(q.lines, result)) return result;
    Payment pay;
    StocksRead stocks;
    if (!checkPayment(t, q, *kind, result, pay, stocks)) return result.outcome == Settle::Failed ? fail() : result;
    // What the member consumed is gone: the stock may go negative.
    std::vector<GoodsTaken> taken;
    for (const ConsumptionLine& l : q.lines)
        if (l.counts() && l.quantity != 0) taken.push_back({l.goodsCode, l.quantity});
    switch (lowerStockForSale(t, taken, ShortStock::MayGoNegative, stocks).outcome) {
    case StockLowering::Lowered: break;
    case StockLowering::OutOfRange: result.outcome = Settle::OutOfRange; return result;
    default: return fail();
    }
    const QString id = writeSettlement(t, q, pay, result);
    if (id.isEmpty() || unit.commit() != 0) return fail();
    result.outcome = Settle::Settled;
    result.consumptionId = id;
    return result;
}

} // namespace club
