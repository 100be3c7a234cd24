/*
 * Loads a member card from the database, judges whether a desk may use it, and books charges on
 * it. readCard() selects one row and fill() copies it into a Card; validityOn() then works on that
 * copy alone. chargeCard() does not rely on an earlier read: it builds one UPDATE whose WHERE
 * clause carries the conditions, and reads the card again only when no row changed, to name the
 * reason. The caller owns the transaction and ends it.
 */
#include "club/card.h"

#include "club/amounts.h"
#include "runtime/core/transaction.h"

#include <QStringList>

namespace club {

namespace {

std::optional<qint64> optInt(const rt::Row& r, int i)
{
    if (r.isNull(i)) return std::nullopt;
    return r.i64(i);
}

// The card's own columns, then its type's and its level's.
const QString kOwnColumns = QStringLiteral("c.会员卡号, c.会员姓名, c.卡类型, c.卡状态, c.卡余额, c.卡积分, c.累计消费金额, "
                                           "c.卡有效次数, c.visit_count, c.截止日期, c.car_jb");
// Must stay below kOwnColumns: objects at namespace scope in one source file are initialised from
// top to bottom.
const QString kReadOwn = QStringLiteral("SELECT %1 FROM member_card c WHERE c.会员卡号 = ?").arg(kOwnColumns);
// The left joins keep the card's row when its type or level is not found; an inner join would make
// such a card look nonexistent.
const QString kReadWithTypeAndLevel =
    QStringLiteral("SELECT %1, ty.card_kind, ty.pay_kind, ty.uses, ty.discount_factor, l.卡名称, l.discount "
                   "FROM member_card c LEFT JOIN card_type ty ON ty.type_name = c.卡类型 "
                   "LEFT JOIN card_level l ON l.卡编号 = c.car_jb WHERE c.会员卡号 = ?")
        .arg(kOwnColumns);

// Columns are taken by position: 0 to 10 follow kOwnColumns, 11 to 16 the joined columns of
// kReadWithTypeAndLevel. A change to either list must be matched here.
void fill(const rt::Row& r, CardRead read, Card& c)
{
    c = Card();
    c.cardNo = r.str(0);
    c.memberName = r.str(1);
    c.cardType = r.str(2);
    if (!r.isNull(3)) c.state = r.str(3);
    c.balance = r.money(4);
    c.points = r.money(5);
    c.spent = r.money(6);
    c.usesLeft = optInt(r, 7);
    c.visitCount = optInt(r, 8);
    c.endDate = r.dateTime(9).date();
    // Tells a blank end date, which sets no limit, from text that yields no valid date.
    c.endDateUnreadable = !c.endDate.isValid() && !r.str(9).trimmed().isEmpty();
    c.levelCode = r.str(10);
    if (read != CardRead::WithTypeAndLevel) return;
    c.kind = r.str(11);
    c.payKind = r.isNull(12) ? kStoredValueCard : r.str(12);
    c.typeUses = optInt(r, 13);
    c.typeDiscount = r.isNull(14) ? std::nullopt : typeFactorDiscount(r.dbl(14));
    c.levelName = r.str(15);
    if (!r.isNull(16)) c.levelDiscount = Discount::fromWholePercent(r.i64(16));
}

} // namespace

bool timedKind(const QString& kind) { return kind == QStringLiteral("记时") || kind == QStringLiteral("记时记次"); }
bool countedKind(const QString& kind) { return kind == QStringLiteral("记次") || kind == QStringLiteral("记时记次"); }

namespace {
enum class EndDate { Holds, Passed, Unreadable };
EndDate endDateOn(const Card& card, const QDate& day)
{
    if (!timedKind(card.kind)) return EndDate::Holds;
    if (card.endDateUnreadable) return EndDate::Unreadable;
    return card.endDate.isValid() && card.endDate < day ? EndDate::Passed : EndDate::Holds;
}

bool usedUp(const Card& card, CardUse use)
{
    if (!countedKind(card.kind)) return false;
    // A missing counter or limit never blocks entry. With typeUses 10, a visitCount of 9 still
    // enters and 10 is refused.
    if (use == CardUse::Entry) return card.visitCount && card.typeUses && *card.visitCount >= *card.typeUses;
    return usesLeftRequired(card) && card.usesLeft && *card.usesLeft <= 0;
}
} // namespace

Validity validityOn(const Card& card, const QDate& day, CardUse use)
{
    // The end date is judged before the uses, so a card that fails both is reported as Expired.
    switch (endDateOn(card, day)) {
    case EndDate::Holds: break;
    case EndDate::Passed: return Validity::Expired;
    case EndDate::Unreadable: return Validity::EndDateUnreadable;
    }
    return usedUp(card, use) ? Validity::UsedUp : Validity::Valid;
}

bool usesLeftRequired(const Card& card) { return card.payKind == kDiscountCard && countedKind(card.kind); }

int readCard(rt::Transaction& t, const QString& cardNo, Card& card, CardRead read, bool forUpdate)
{
    if (forUpdate && t.beginWrite() != 0) return -1;
    rt::Row r;
    const int rc = t.selectInto(read == CardRead::WithTypeAndLevel ? kReadWithTypeAndLevel : kReadOwn, {cardNo}, r);
    // On any other result card keeps what the caller had in it, so rc must be checked first.
    if (rc == 0) fill(r, read, card);
    return rc;
}

Charge chargeCard(rt::Transaction& t, const QString& cardNo, const CardCharge& charge)
{
    for (const rt::Money m : {charge.balance, charge.points, charge.spent})
        if (!inRange(m)) return Charge::OutOfRange;
    QStringList sets, guards;
    rt::Binds setBinds, guardBinds;
    const rt::Money low = rt::Money::fromFen(-kMaxFen), high = rt::Money::fromFen(kMaxFen);
    // taken comes off the column; covered: the column must hold it.
    const auto change = [&](const QString& column, rt::Money taken, bool covered) {
        // A zero change adds neither an assignment nor a guard, so an untouched column cannot
        // refuse the charge.
        if (taken.isZero()) return;
        sets << QStringLiteral("%1 = %1 - ?").arg(column);
        setBinds.push_back(taken);
        guards << QStringLiteral("%1 BETWEEN ? AND ? AND %1 - ? BETWEEN ? AND ?").arg(column);
        guardBinds.insert(guardBinds.end(), {low, high, taken, low, high});
        if (covered && taken > rt::Money()) {
            guards << QStringLiteral("%1 >= ?").arg(column);
            guardBinds.push_back(taken);
        }
    };
    change(QStringLiteral("卡余额"), charge.balance, true);
    change(QStringLiteral("卡积分"), charge.points, true);
    // change() subtracts, so spent is negated to be added.
    change(QStringLiteral("累计消费金额"), -charge.spent, false);
    if (charge.uses != 0) {
        // Worked through for 5 uses: with 2 left, min(5, max(2, 0)) takes 2 and leaves 0; with -1
        // left it takes 0 and the count stays -1.
        const bool floored = charge.uses > 0 && !charge.usesCovered;
        // Not covered: at most what is left is taken (none of a count already below none).
        sets << (floored ? QStringLiteral("卡有效次数 = 卡有效次数 - min(?, max(卡有效次数, 0))")
                         : QStringLiteral("卡有效次数 = 卡有效次数 - ?"));
        setBinds.push_back(qlonglong(charge.uses));
        // Two desks on the last use: the second finds none left.
        if (charge.uses > 0 && charge.usesCovered) {
            guards << QStringLiteral("卡有效次数 >= ?");
            guardBinds.push_back(qlonglong(charge.uses));
        }
    }
    if (sets.isEmpty()) sets << QStringLiteral("卡余额 = 卡余额"); // still only an existing card is charged
    guards.prepend(QStringLiteral("会员卡号 = ?"));
    // Binds go by position: cardNo must lead the guard values, as its condition leads the guards,
    // and the SET values come before them all.
    guardBinds.insert(guardBinds.begin(), cardNo);
    rt::Binds binds = setBinds;
    binds.insert(binds.end(), guardBinds.begin(), guardBinds.end());
    if (t.exec(QStringLiteral("UPDATE member_card SET %1 WHERE %2")
                   .arg(sets.join(QStringLiteral(", ")), guards.join(QStringLiteral(" AND "))),
               binds)
        != 0)
        return Charge::Failed;
    // An UPDATE that matches no row is not an error, so only the row count shows whether the
    // guards held.
    if (t.SQLNRows == 1) return Charge::Charged;
    // Nothing changed: the card as it stands says which guard refused.
    Card card;
    const int rc = readCard(t, cardNo, card);
    if (rc == rt::kNoRow) return Charge::NoCard;
    if (rc != 0) return Charge::Failed;
    // These tests repeat the guards in a fixed order: if balance and points are both short,
    // ShortBalance is reported. OutOfRange is what remains when none of them applies.
    if (charge.balance > rt::Money() && card.balance < charge.balance) return Charge::ShortBalance;
    if (charge.points > rt::Money() && card.points < charge.points) return Charge::ShortPoints;
    if (charge.uses > 0 && charge.usesCovered && card.usesLeft && *card.usesLeft < charge.uses) return Charge::ShortUses;
    return Charge::OutOfRange;
}

} // namespace club
