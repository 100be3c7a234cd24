/*
 * Exchanges a card's points for goods and keeps the points each item costs. redeemPoints runs in
 * one unit of work: it prices the lines, charges the card, writes a redemption row and lowers the
 * stock for each line, then commits. A refusal or failure returns before that commit, so the
 * result says Redeemed only once everything is stored.
 */
#include "club/redemption.h"

#include "club/card.h"
#include "runtime/core/record_id.h"
#include "runtime/core/transaction.h"
#include "runtime/core/unit_of_work.h"

namespace club {

namespace {

std::optional<rt::Money> pointsIn(rt::Transaction& t, const QString& name)
{
    rt::Row r;
    if (t.selectInto(QStringLiteral("SELECT points_needed FROM redeemable_goods WHERE name = ?"), {name}, r) != 0)
        return std::nullopt;
    return r.money(0);
}

std::optional<rt::Money> cardPointsIn(rt::Transaction& t, const QString& cardNo)
{
    Card card;
    if (readCard(t, cardNo, card) != 0) return std::nullopt;
    return card.points;
}

RedeemResult failed(const rt::UnitOfWork& unit, const QString& fallback = {})
{
    // The unit's own error comes first; the fallback serves cases where no statement failed but a
    // row was not there.
    RedeemResult r;
    r.outcome = Redeem::Failed;
    r.error = unit.error().isEmpty() ? fallback : unit.error();
    return r;
}

} // namespace

std::optional<rt::Money> pointsPerItem(const QString& name)
{
    rt::UnitOfWork unit; // reads only
    return pointsIn(unit.transaction(), name);
}

std::optional<rt::Money> cardPoints(const QString& cardNo, QString* error)
{
    rt::UnitOfWork unit;
    const std::optional<rt::Money> points = cardPointsIn(unit.transaction(), cardNo);
    // None stands for both a missing card and a failed read. Only a negative SQLCode means
    // failure, and only then is error written.
    if (!points && unit.transaction().SQLCode < 0 && error) *error = unit.transaction().SQLErrText;
    return points;
}

RedeemResult redeemPoints(const QString& cardNo, const QList<RedeemLine>& lines, const QDate& day)
{
    RedeemResult result;
    if (lines.isEmpty()) {
        result.outcome = Redeem::NoLines;
        return result;
    }
    rt::UnitOfWork unit;
    rt::Transaction& t = unit.transaction();

    QList<rt::Money> linePoints;
    qint64 total = 0; // hundredths
    for (const RedeemLine& line : lines) {
        if (line.quantity <= 0) {
            result.outcome = Redeem::BadQuantity;
            result.goods = line.name;
            return result;
        }
        const std::optional<rt::Money> each = pointsIn(t, line.name);
        if (!each) {
            // A negative SQLCode is a database failure; otherwise the query ran and no goods has
            // this name.
            if (t.SQLCode < 0) return failed(unit);
            result.outcome = Redeem::UnknownGoods;
            result.goods = line.name;
            return result;
        }
        qint64 points = 0;
        // Both steps are checked, the line's product and the running sum, so a huge quantity
        // cannot wrap into a small charge. 3 items at 50.00 points add 15000 hundredths.
        if (__builtin_mul_overflow(each->fen(), line.quantity, &points) || __builtin_add_overflow(total, points, &total)) {
            result.outcome = Redeem::TooLarge;
            return result;
        }
        linePoints << rt::Money::fromFen(points);
    }
    result.total = rt::Money::fromFen(total);
    // Lines whose goods need no points come to 0 and are refused like an empty list, before the
    // card is touched.
    if (total <= 0) {
        result.outcome = Redeem::NoLines;
        return result;
    }

    // Read before the charge so that a refusal for too few points can report what the card held.
    const std::optional<rt::Money> held = cardPointsIn(t, cardNo);
    if (!held) {
        if (t.SQLCode < 0) return failed(unit);
        result.outcome = Redeem::NoCard;
        return result;
    }
    // The test and the change are one statement on the stored value: points
    // changed at another desk since the card was read are neither lost nor
    // overdrawn.
    switch (chargeCard(t, cardNo, {{}, result.total, {}, 0})) {
    // The charge is still uncommitted here; the failures below return without committing it.
    case Charge::Charged: break;
    case Charge::NoCard: result.outcome = Redeem::NoCard; return result;
    // A total beyond the amount range is more than any card holds.
    case Charge::ShortPoints:
    case Charge::ShortBalance:
    case Charge::ShortUses:
    case Charge::OutOfRange:
        result.outcome = Redeem::NotEnoughPoints;
        result.balance = *held;
        return result;
    case Charge::Failed: return failed(unit);
    }

    // Booked at this moment; a redemption dated another day stands on
    // that day alone.
    const QDateTime now = rt::serverNow(t);
    const QDate riqi = day.isValid() ? day : now.date();
    // With today's date, or no valid day given, the row is booked with date and time; another day
    // is booked as a bare date.
    const rt::Bind at = riqi == now.date() ? rt::Bind(now) : rt::Bind(riqi);
    // One id for each line, claimed together; fewer than asked for stops the redemption before a
    // row is written.
    const QStringList ids = rt::claimRecordIds(t, int(lines.size()));
    if (ids.size() != lines.size()) return failed(unit);
    for (int i = 0; i < lines.size(); ++i) {
        const RedeemLine& line = lines.at(i);
        if (t.exec(QStringLiteral(
                       "INSERT INTO points_redemption (id, bianhao, name, riqi, shu, jf, booked_at) VALUES (?, ?, ?, ?, "
                       "?, ?, ?)"),
                   {ids.at(i), cardNo, line.name, riqi, rt::Bind(line.quantity), linePoints.at(i), at})
                != 0
            || t.exec(QStringLiteral("UPDATE redeemable_goods SET stock = stock - ? WHERE name = ?"),
                      {rt::Bind(line.quantity), line.name})
                != 0)
            return failed(unit);
        // The count belongs to the UPDATE, the last statement run. Goods that vanished after
        // pricing match no row without causing an SQL error, so this test is what stops the
        // redemption.
        if (t.SQLNRows != 1) return failed(unit, QStringLiteral("兑换商品“%1”已不存在。").arg(line.name));
    }
    // Read again within the unit, so the balance reported includes this charge.
    const std::optional<rt::Money> after = cardPointsIn(t, cardNo);
    if (!after) return failed(unit, QStringLiteral("会员卡已不存在。"));
    if (unit.commit() != 0) return failed(unit);
    result.outcome = Redeem::Redeemed;
    result.balance = *after;
    return result;
}

bool pointsNeededAllowed(std::optional<rt::Money> points) { return points && *points > rt::Money(); }

PointsNeeded setPointsNeeded(const QString& goodsId, rt::Money points)
{
    // Refused before a unit is opened; a cost of zero or less never reaches the table.
    if (!pointsNeededAllowed(points)) return PointsNeeded::NotAboveZero;
    rt::UnitOfWork unit;
    rt::Transaction& t = unit.transaction();
    const bool ok =
        t.exec(QStringLiteral("UPDATE redeemable_goods SET points_needed = ? WHERE id = ?"), {points, goodsId}) == 0
        && t.SQLNRows == 1 && unit.commit() == 0;
    // Reached when the write failed, the id did not match exactly one row, or the commit failed.
    if (!ok) unit.rollback();
    return ok ? PointsNeeded::Set : PointsNeeded::Failed;
}

} // namespace club
