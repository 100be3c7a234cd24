#include "club/consumption.h"

#include "club/amounts.h"
#include "club/card_check.h"
#include "club/card_password.h"
#include "club/points.h"
#include "club/settings.h"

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

bool timedKind(const QString& kind) { return kind == QStringLiteral("记时") || kind == QStringLiteral("记时记次"); }
bool countedKind(const QString& kind) { return kind == QStringLiteral("记次") || kind == QStringLiteral("记时记次"); }

std::optional<qint64> optInt(const rt::Row& r, int i)
{
    if (r.isNull(i)) return std::nullopt;
    return r.i64(i);
}

// The card's row with its type and level: 0, 100 without a card, or -1.
int readCard(rt::Transaction& t, const QString& cardNo, rt::Row& r)
{
    return t.selectInto(QStringLiteral("SELECT c.会员卡号, c.会员姓名, c.卡状态, c.卡余额, c.截止日期, c.卡有效次数, "
                                       "ty.card_kind, ifnull(ty.pay_kind, ?), l.卡名称, l.discount, c.卡积分, c.累计消费金额 "
                                       "FROM member_card c LEFT JOIN card_type ty ON ty.type_name = c.卡类型 "
                                       "LEFT JOIN card_level l ON l.卡编号 = c.car_jb WHERE c.会员卡号 = ?"),
                        {kStoredValueCard, cardNo}, r);
}

CheckoutCard cardOf(const rt::Row& r)
{
    CheckoutCard c;
    c.cardNo = r.str(0);
    c.memberName = r.str(1);
    c.balance = r.money(3);
    const QString kind = r.str(6);
    c.endDateChecked = timedKind(kind);
    c.endDate = r.isNull(4) ? QDate() : r.dateTime(4).date();
    if (!c.endDate.isValid() && !r.isNull(4)) c.endDate = r.date(4);
    c.countsUses = countedKind(kind);
    c.usesLeft = optInt(r, 5);
    c.payKind = r.str(7);
    c.levelName = r.str(8);
    c.levelDiscount = optInt(r, 9);
    return c;
}

bool inUse(const rt::Row& r) { return stateInUse(r, 2); }

} // namespace

CardLookupResult lookUpCheckoutCard(const QString& cardNo, const QDate& today)
{
    CardLookupResult result;
    if (cardNo.isEmpty()) return result;
    rt::UnitOfWork unit;   // reads only
    switch (checkCard(unit.transaction(), cardNo).outcome) {
    case CardCheck::Passed: break;
    case CardCheck::WrongLength: result.outcome = CardLookup::WrongLength; return result;
    case CardCheck::NotFound: return result;
    case CardCheck::NotInUse: result.outcome = CardLookup::NotInUse; return result;
    }
    rt::Row r;
    if (readCard(unit.transaction(), cardNo, r) != 0) return result;
    const QDate day = today.isValid() ? today : rt::serverToday(unit.transaction());
    result.card = cardOf(r);
    const CheckoutCard& c = result.card;
    if (c.endDateChecked && c.endDate.isValid() && c.endDate < day) {
        result.outcome = CardLookup::Expired;
        return result;
    }
    if (c.payKind == kDiscountCard && c.countsUses && c.usesLeft && *c.usesLeft <= 0) {
        result.outcome = CardLookup::UsedUp;
        return result;
    }
    result.outcome = CardLookup::Found;
    return result;
}

// ---- lines -------------------------------------------------------------------

rt::Money ConsumptionLine::discountedPrice() const
{
    return discount ? lineAmount(price, 1, *discount).value_or(rt::Money()) : rt::Money();
}

rt::Money ConsumptionLine::amount() const { return checkedAmount().value_or(rt::Money()); }

std::optional<rt::Money> ConsumptionLine::checkedAmount() const
{
    return discount ? lineAmount(price, quantity, *discount) : rt::Money();
}

std::optional<qint64> checkedDiscount(std::optional<qint64> discount)
{
    if (discount && (*discount <= 0 || *discount > kNoDiscount)) return kNoDiscount;
    return discount;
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

QString percentText(std::optional<qint64> discount)
{
    if (!discount) return {};
    const qint64 d = *discount;
    const qint64 whole = d / 100, rest = d % 100;
    if (rest == 0) return QString::number(whole);
    QString frac = QString::number(qAbs(rest)).rightJustified(2, QLatin1Char('0'));
    if (frac.endsWith(QLatin1Char('0'))) frac.chop(1);
    return (d < 0 && whole == 0 ? QStringLiteral("-") : QString()) + QString::number(whole) + QLatin1Char('.') + frac;
}

std::optional<qint64> parsePercent(const QString& text)
{
    // A percent has the shape of an amount with two decimals: reuse its parser.
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    const std::optional<rt::Money> m = rt::Money::parse(t);
    if (!m) return std::nullopt;
    return m->fen();
}

// ---- the payment -----------------------------------------------------------

PaymentFigures paymentFigures(rt::Money total, std::optional<qint64> levelDiscount, PayMode mode)
{
    PaymentFigures f;
    f.total = total;
    if (mode == PayMode::Card && levelDiscount && *levelDiscount > 0 && *levelDiscount <= 100)
        f.levelDiscount = *levelDiscount;
    f.due = mode == PayMode::Cash ? total : total.mulRatio(f.levelDiscount, 100);
    f.discount = total - f.due;
    return f;
}

SettleResult settleConsumption(const SettleRequest& q)
{
    SettleResult result;
    if (!q.settledId.isEmpty()) {
        result.outcome = Settle::AlreadyPaid;
        result.consumptionId = q.settledId;
        return result;
    }
    for (const ConsumptionLine& l : q.lines)
        if (l.counts() && (l.quantity < 0 || l.price.isNegative())) {
            result.error = QStringLiteral("数量或单价不能为负");
            return result;
        }
    const std::optional<rt::Money> checkedTotal = checkedTotalOf(q.lines);
    if (!checkedTotal) {
        result.outcome = Settle::OutOfRange;
        return result;
    }
    const rt::Money total = *checkedTotal;
    if (total <= rt::Money()) {
        result.outcome = Settle::NothingToPay;
        return result;
    }
    if (q.cardNo.isEmpty()) {
        result.outcome = Settle::NoCard;
        return result;
    }

    // What decides the road is read before the unit: the password check
    // runs a read of its own and is slow on purpose.
    QString kind;
    {
        rt::UnitOfWork read;
        rt::Row r;
        const int rc = readCard(read.transaction(), q.cardNo, r);
        if (rc == 100) {
            result.outcome = Settle::NoCard;
            return result;
        }
        if (rc != 0) {
            result.error = read.error();
            return result;
        }
        kind = r.str(7);
    }
    if (q.mode == PayMode::Card && kind != kStoredValueCard && kind != kDiscountCard) {
        result.outcome = Settle::OtherKind;
        return result;
    }
    const bool fromBalance = q.mode == PayMode::Card && kind == kStoredValueCard;
    if (fromBalance) {
        switch (checkCardPassword(q.cardNo, q.password)) {
        case PasswordCheck::Opens: break;
        case PasswordCheck::NoPassword: result.outcome = Settle::NoPassword; return result;
        case PasswordCheck::Wrong: result.outcome = Settle::WrongPassword; return result;
        case PasswordCheck::NoCard: result.outcome = Settle::NoCard; return result;
        }
    }

    rt::UnitOfWork unit;
    rt::Transaction& t = unit.transaction();
    const auto fail = [&] {
        result.outcome = Settle::Failed;
        result.error = unit.error();
        return result;
    };
    if (t.beginWrite() != 0) return fail();
    rt::Row r;
    int rc = readCard(t, q.cardNo, r);
    if (rc == 100) {
        result.outcome = Settle::NoCard;
        return result;
    }
    if (rc != 0) return fail();
    if (!inUse(r)) {
        result.outcome = Settle::NotInUse;
        return result;
    }
    const CheckoutCard card = cardOf(r);
    if (card.payKind != kind) {   // the type changed since the check above
        result.outcome = Settle::Failed;
        return result;
    }
    result.payKind = kind;
    result.figures = paymentFigures(total, card.levelDiscount, q.mode);
    const rt::Money due = result.figures.due;
    if (fromBalance) {
        if (card.balance < due) {
            result.outcome = Settle::BalanceTooLow;
            result.balanceAfter = card.balance;
            return result;
        }
        result.balanceAfter = card.balance - due;
    } else {
        if (!q.received || *q.received < due) {
            result.outcome = Settle::ShortPayment;
            return result;
        }
        result.change = *q.received - due;
        result.balanceAfter = card.balance;
    }

    result.points = pointsFor(readPointsSettings(t), due);
    if (!plus(r.money(10), result.points) || !plus(r.money(11), due)) {
        result.outcome = Settle::OutOfRange;
        return result;
    }
    // Every stock stays in its range, or nothing is written.
    std::map<QString, qint64> stockAfter;
    for (const ConsumptionLine& l : q.lines) {
        if (!l.counts() || l.quantity == 0) continue;
        auto it = stockAfter.find(l.goodsCode);
        if (it == stockAfter.end()) {
            rt::Row stock;
            rc = t.selectInto(QStringLiteral("SELECT 商品数量 FROM goods WHERE 商品编号 = ?"), {l.goodsCode}, stock);
            if (rc == 100) continue;
            if (rc != 0) return fail();
            it = stockAfter.emplace(l.goodsCode, stock.i64(0)).first;
        }
        const std::optional<qint64> after = club::stockAfter(it->second, -l.quantity);
        if (!after) {
            result.outcome = Settle::OutOfRange;
            return result;
        }
        it->second = *after;
    }

    const QDate day = q.day.isValid() ? q.day : rt::serverToday(t);
    const int lineCount = int(std::count_if(q.lines.begin(), q.lines.end(), [](const ConsumptionLine& l) { return l.counts(); }));
    // The header's id, then the lines' in their order.
    const QStringList ids = rt::claimRecordIds(t, 1 + lineCount);
    if (ids.size() != 1 + lineCount) return fail();
    const QString id = ids.first();
    if (t.exec(QStringLiteral("INSERT INTO sale_header (id, bianhao, name, riqi, io, jine, zk, zk_jine, bj) "
                              "VALUES (?, ?, ?, ?, 't', ?, ?, ?, ?)"),
               {id, q.cardNo, card.memberName, day, due, qlonglong(result.figures.levelDiscount),
                result.figures.discount, q.remark})
        != 0)
        return fail();
    int next = 1;
    for (const ConsumptionLine& l : q.lines) {
        if (!l.counts()) continue;
        const QString percent = percentText(l.discount);
        if (t.exec(QStringLiteral("INSERT INTO sale_line (id, id_2, b_3, io, bianhao, name, jia, shu, zk, zk_jine, jine, cashier) "
                                  "VALUES (?, ?, ?, 't', ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {ids.at(next++), id, day, l.goodsCode, l.name, l.price, qlonglong(l.quantity),
                    percent.isEmpty() ? rt::Bind() : rt::Bind(percent), l.discountedPrice(), l.amount(),
                    rt::app().current_operator.loginName})
            != 0)
            return fail();
    }
    if (fromBalance
        && (t.exec(QStringLiteral("UPDATE member_card SET 卡余额 = 卡余额 - ? WHERE 会员卡号 = ? AND 卡余额 >= ?"),
                   {due, q.cardNo, due})
                != 0
            || t.SQLNRows != 1))
        return fail();
    // The card's paid consumption, whichever way it was paid, as at the counter sale.
    if (t.exec(QStringLiteral("UPDATE member_card SET 累计消费金额 = 累计消费金额 + ? WHERE 会员卡号 = ?"), {due, q.cardNo}) != 0
        || t.SQLNRows != 1)
        return fail();
    if (result.points > rt::Money()
        && (t.exec(QStringLiteral("UPDATE member_card SET 卡积分 = 卡积分 + ? WHERE 会员卡号 = ?"),
                   {result.points, q.cardNo})
                != 0
            || t.SQLNRows != 1))
        return fail();
    if (card.countsUses
        && (t.exec(QStringLiteral("UPDATE member_card SET 卡有效次数 = 卡有效次数 - 1 WHERE 会员卡号 = ?"), {q.cardNo}) != 0
            || t.SQLNRows != 1))
        return fail();
    for (const ConsumptionLine& l : q.lines) {
        if (!l.counts() || l.quantity == 0) continue;
        // Goods no longer stored have no stock to lower.
        if (t.exec(QStringLiteral("UPDATE goods SET 商品数量 = 商品数量 - ? WHERE 商品编号 = ?"),
                   {qlonglong(l.quantity), l.goodsCode})
            != 0)
            return fail();
    }
    if (unit.commit() != 0) return fail();
    result.outcome = Settle::Settled;
    result.consumptionId = id;
    return result;
}

} // namespace club
