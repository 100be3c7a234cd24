/*
 * Records members' visits: check-in stores an entry_log row and marks the hand tag in use,
 * check-out stores the exit time and frees the tag. A visit is open as long as its 出场时间 is null;
 * check-in refuses a card that has such a row, and check-out looks for one to close. checkIn,
 * checkOut and freeTag each write in a unit of their own and commit as the last step, so an early
 * return stores nothing.
 */
#include "club/visits.h"

#include "club/card.h"
#include "club/card_check.h"
#include "club/card_password.h"
#include "runtime/core/record_id.h"
#include "runtime/core/transaction.h"
#include "runtime/core/unit_of_work.h"

namespace club {

// The order of the tests decides which refusal the desk sees when several apply. All of them come
// before the first write.
CheckInResult checkIn(const CheckInRequest& q)
{
    CheckInResult result;
    if (q.password.isEmpty()) {
        result.outcome = CheckIn::NoPassword;
        return result;
    }
    if (q.tagNo.isEmpty()) {
        result.outcome = CheckIn::NoTag;
        return result;
    }
    // Verifying is slow on purpose: done in a read of its own, before the
    // write starts.
    const bool opens = club::opens(q.cardNo, q.password, PasswordUse::Identify);

    rt::UnitOfWork unit;
    rt::Transaction& t = unit.transaction();
    const auto fail = [&] {
        result.outcome = CheckIn::Failed;
        result.error = unit.error();
        return result;
    };
    // Taken before the reads, so that what they find still holds at the commit: two desks cannot
    // both see the same tag free and hand it out.
    if (t.beginWrite() != 0) return fail();
    Card card;
    int rc = readCard(t, q.cardNo, card, CardRead::WithTypeAndLevel);
    if (rc == rt::kNoRow) {
        result.outcome = CheckIn::NoCard;
        return result;
    }
    if (rc != 0) return fail();
    if (!stateInUse(card.state)) {
        result.outcome = CheckIn::NotInUse;
        return result;
    }
    // The password was checked before the unit began, but its result is used only here, so a card
    // that is missing or not in use is reported as such and not as a wrong password.
    if (!opens) {
        result.outcome = CheckIn::WrongPassword;
        return result;
    }
    rt::Row open;
    rc = t.selectInto(QStringLiteral("SELECT id FROM entry_log WHERE 会员卡号 = ? AND 出场时间 IS NULL LIMIT 1"), {q.cardNo},
                      open);
    if (rc == 0) {
        result.outcome = CheckIn::OpenVisit;
        return result;
    }
    // Here kNoRow is the result that lets the member in, the reverse of the card and tag lookups.
    if (rc != rt::kNoRow) return fail();
    const QString kind = card.kind;
    // Without a valid day in the request the server's day counts. A card whose visits are used up
    // is reported as Expired, like one past its end date.
    switch (validityOn(card, q.today.isValid() ? q.today : rt::serverToday(t), CardUse::Entry)) {
    case Validity::Valid: break;
    case Validity::EndDateUnreadable: result.outcome = CheckIn::EndDateUnreadable; return result;
    case Validity::Expired:
    case Validity::UsedUp: result.outcome = CheckIn::Expired; return result;
    }
    rt::Row tag;
    rc = t.selectInto(QStringLiteral("SELECT status FROM hand_tag WHERE id = ?"), {q.tagNo}, tag);
    if (rc == rt::kNoRow) {
        result.outcome = CheckIn::TagUnknown;
        return result;
    }
    if (rc != 0) return fail();
    if (tag.str(0) != kTagFree) {
        result.outcome = CheckIn::TagInUse;
        return result;
    }

    // Counted kinds are charged on entry, not on exit. The raise shares the unit with the entry
    // row, so a failure further down takes it back.
    if (countedKind(kind)
        && (t.exec(QStringLiteral("UPDATE member_card SET visit_count = visit_count + 1 WHERE 会员卡号 = ?"), {q.cardNo})
                != 0
            || t.SQLNRows != 1))
        return fail();
    const QString id = rt::claimRecordId(t);
    if (id.isEmpty()) return fail();
    // The tag's update asks for the free status again, and the row count tested after it is that
    // update's: anything but one row changed fails the whole check-in.
    if (t.exec(
            QStringLiteral("INSERT INTO entry_log (id, 会员卡号, 手牌号, 入场时间, operator_name) VALUES (?, ?, ?, ?, ?)"),
            {id, q.cardNo, q.tagNo, rt::serverNow(t), q.operatorName})
            != 0
        || t.exec(QStringLiteral("UPDATE hand_tag SET status = ? WHERE id = ? AND status = ?"),
                  {kTagInUse, q.tagNo, kTagFree})
            != 0
        || t.SQLNRows != 1 || unit.commit() != 0)
        return fail();
    result.outcome = CheckIn::Entered;
    result.visitId = id;
    return result;
}

namespace {
// Gives the exit time to store, never earlier than a readable entry time: entered at 22:10 with
// the clock now at 21:55, the visit ends at 22:10. If either time is invalid there is nothing to
// compare and now is returned as it is.
QDateTime exitTime(const QDateTime& entered, const QDateTime& now)
{
    // The times are stored as the clock on the wall shows them: compared so,
    // a clock set back (or a fall-back hour) cannot end a visit before it began.
    const auto wall = [](const QDateTime& t) { return QDateTime(t.date(), t.time(), Qt::UTC); };
    if (!entered.isValid() || !now.isValid()) return now;
    return wall(now) < wall(entered) ? entered : now;
}
} // namespace

CheckOutResult checkOut(const QString& cardNo)
{
    CheckOutResult result;
    rt::UnitOfWork unit;
    rt::Transaction& t = unit.transaction();
    const auto fail = [&] {
        result.outcome = CheckOut::Failed;
        result.error = unit.error();
        return result;
    };
    if (t.beginWrite() != 0) return fail();
    rt::Row open;
    // Should a card have several open visits, the latest entry is closed and the others stay open
    // for further calls.
    const int rc = t.selectInto(QStringLiteral("SELECT id, 手牌号, 入场时间 FROM entry_log WHERE 会员卡号 = ? AND 出场时间 "
                                               "IS NULL ORDER BY 入场时间 DESC LIMIT 1"),
                                {cardNo}, open);
    if (rc == rt::kNoRow) {
        result.outcome = CheckOut::NoOpenVisit;
        return result;
    }
    if (rc != 0) return fail();
    const QString id = open.str(0);
    // The exit time has to be stored before the tag is freed: the tag's update requires that no
    // open visit holds the tag, and would otherwise find this very visit and leave the tag in use.
    const QDateTime left = exitTime(open.dateTime(2), rt::serverNow(t));
    // A tag removed from the register meanwhile has nothing to free. A tag
    // freed by hand while this visit was open may have gone to another
    // member since: his open visit keeps it in use.
    if (t.exec(QStringLiteral("UPDATE entry_log SET 出场时间 = ? WHERE id = ? AND 出场时间 IS NULL"), {left, id}) != 0
        || t.SQLNRows != 1
        || t.exec(QStringLiteral("UPDATE hand_tag SET status = ? WHERE id = ? AND NOT EXISTS (SELECT 1 FROM entry_log "
                                 "WHERE 手牌号 = hand_tag.id AND 出场时间 IS NULL)"),
                  {kTagFree, open.str(1)})
            != 0
        || unit.commit() != 0)
        return fail();
    result.outcome = CheckOut::Left;
    result.visitId = id;
    return result;
}

// False covers a tag that is unknown, one that is not in use and a failed write alike; the caller
// cannot tell them apart.
bool freeTag(const QString& tagNo)
{
    rt::UnitOfWork unit;
    rt::Transaction& t = unit.transaction();
    // The member's open visit stays open: only the tag changes.
    if (t.exec(QStringLiteral("UPDATE hand_tag SET status = ? WHERE id = ? AND status = ?"), {kTagFree, tagNo, kTagInUse})
            != 0
        || t.SQLNRows != 1) {
        unit.rollback();
        return false;
    }
    return unit.commit() == 0;
}

// A failed read gives false too, the same answer as an empty register.
bool anyTagRegistered()
{
    rt::UnitOfWork read; // a read: ended by the unit's rollback
    rt::Row r;
    return read.transaction().selectInto(QStringLiteral("SELECT 1 FROM hand_tag LIMIT 1"), {}, r) == 0;
}

} // namespace club
