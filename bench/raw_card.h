/*
 * Fills a club::Card from one row of member_card and charges a card with one UPDATE built to fit
 * the charge, both through RawDb's kept statements. The charge leaves the tests of balance, points
 * and uses to the WHERE clause, so testing and taking are one step. When no row changed,
 * chargeCardRaw calls readCardRaw to find out why. Both expect the caller to hold the transaction,
 * which keeps that second read in step with the UPDATE.
 */
#pragma once
// The card read and charged raw, as club::readCard and club::chargeCard run
// them in the open transaction: the same statements, the values typed as
// the layer types them.
#include "club/amounts.h"
#include "club/card.h"
#include "raw_db.h"

#include <string>

namespace bench {

// The order fixes indexes 0 to 10 in readCardRaw; the wider query appends its own from 11, so a
// new column here shifts those.
#define BENCH_CARD_OWN_COLUMNS                                                                                                                     \
    "c.会员卡号, c.会员姓名, c.卡类型, c.卡状态, c.卡余额, c.卡积分, c.累计消费金额, c.卡有效次数, c.visit_count, " \
    "c.截止日期, c.car_jb"

// 0, 100 for no card, -1 for an error.
inline int readCardRaw(RawDb& db, const QString& cardNo, club::Card& c, club::CardRead read = club::CardRead::Own)
{
    // The LEFT JOINs keep a card whose type or level has no row; its joined values then arrive as
    // NULL.
    RawStatement& st = read == club::CardRead::Own
        ? db.prepared("SELECT " BENCH_CARD_OWN_COLUMNS " FROM member_card c WHERE c.会员卡号 = ?")
        : db.prepared("SELECT " BENCH_CARD_OWN_COLUMNS ", ty.card_kind, ty.pay_kind, ty.uses, ty.discount_factor, "
                      "l.卡名称, l.discount FROM member_card c LEFT JOIN card_type ty ON ty.type_name = c.卡类型 "
                      "LEFT JOIN card_level l ON l.卡编号 = c.car_jb WHERE c.会员卡号 = ?");
    std::vector<QVariant> r;
    const int rc = st.bind(1, cardNo).selectInto(r);
    if (rc != 0) return rc;
    const auto optInt = [&](int i) { return r[i].isValid() ? std::optional<qint64>(r[i].toLongLong()) : std::nullopt; };
    // Cleared only once a row was read: on 100 or -1 the caller's card stays as it was.
    c = club::Card();
    c.cardNo = r[0].toString();
    c.memberName = r[1].toString();
    c.cardType = r[2].toString();
    if (r[3].isValid()) c.state = r[3].toString();
    c.balance = rt::Money::fromFen(r[4].toLongLong());
    c.points = rt::Money::fromFen(r[5].toLongLong());
    c.spent = rt::Money::fromFen(r[6].toLongLong());
    c.usesLeft = optInt(7);
    c.visitCount = optInt(8);
    c.endDate = r[9].toDateTime().date();
    c.levelCode = r[10].toString();
    // The short query returned 11 values, so r[11] and later exist only for the wider read.
    if (read == club::CardRead::Own) return 0;
    c.kind = r[11].toString();
    c.payKind = r[12].isValid() ? r[12].toString() : club::kStoredValueCard;
    c.typeUses = optInt(13);
    c.typeDiscount = r[14].isValid() ? club::typeFactorDiscount(r[14].toDouble()) : std::nullopt;
    c.levelName = r[15].toString();
    if (r[16].isValid()) c.levelDiscount = club::Discount::fromWholePercent(r[16].toLongLong());
    return 0;
}

#undef BENCH_CARD_OWN_COLUMNS

// One guarded UPDATE: what is taken must be covered, every sum stays in range.
inline club::Charge chargeCardRaw(RawDb& db, const QString& cardNo, const club::CardCharge& charge)
{
    for (const rt::Money m : {charge.balance, charge.points, charge.spent})
        if (!club::inRange(m)) return club::Charge::OutOfRange;
    std::string sets, guards = "会员卡号 = ?";
    std::vector<qint64> setBinds, guardBinds;
    // Adds one column's part to SET and WHERE; a zero amount adds nothing. Taking 500 fen from a
    // balance of 300 fails "卡余额 >= 500", so no row changes. A negative amount gives back and needs
    // no cover.
    const auto change = [&](const char* column, qint64 taken, bool covered) {
        if (taken == 0) return;
        const std::string c = column;
        sets += (sets.empty() ? "" : ", ") + c + " = " + c + " - ?";
        setBinds.push_back(taken);
        guards += " AND " + c + " BETWEEN ? AND ? AND " + c + " - ? BETWEEN ? AND ?";
        guardBinds.insert(guardBinds.end(), {-club::kMaxFen, club::kMaxFen, taken, -club::kMaxFen, club::kMaxFen});
        if (covered && taken > 0) {
            guards += " AND " + c + " >= ?";
            guardBinds.push_back(taken);
        }
    };
    change("卡余额", charge.balance.fen(), true);
    change("卡积分", charge.points.fen(), true);
    // Negated because change() subtracts: 500 fen spent becomes minus -500, which raises the
    // total.
    change("累计消费金额", -charge.spent.fen(), false);
    if (charge.uses != 0) {
        sets += std::string(sets.empty() ? "" : ", ") + "卡有效次数 = 卡有效次数 - ?";
        setBinds.push_back(charge.uses);
        if (charge.uses > 0) {
            guards += " AND 卡有效次数 >= ?";
            guardBinds.push_back(charge.uses);
        }
    }
    // A charge of nothing still needs a valid SET; this one changes no value, yet counts one row
    // if the card exists.
    if (sets.empty()) sets = "卡余额 = 卡余额";
    const std::string sql = "UPDATE member_card SET " + sets + " WHERE " + guards;
    RawStatement& st = db.prepared(sql.c_str());
    // Binding follows the placeholders in the text: SET values, card number, then guard values.
    int i = 1;
    for (const qint64 v : setBinds) st.bind(i++, v);
    st.bind(i++, cardNo);
    for (const qint64 v : guardBinds) st.bind(i++, v);
    if (!st.run()) return club::Charge::Failed;
    if (db.changes() == 1) return club::Charge::Charged;
    club::Card card;
    const int rc = readCardRaw(db, cardNo, card);
    if (rc == 100) return club::Charge::NoCard;
    if (rc != 0) return club::Charge::Failed;
    // Tested in a fixed order, so a card short of both balance and points reports the balance.
    if (charge.balance > rt::Money() && card.balance < charge.balance) return club::Charge::ShortBalance;
    if (charge.points > rt::Money() && card.points < charge.points) return club::Charge::ShortPoints;
    if (charge.uses > 0 && card.usesLeft && *card.usesLeft < charge.uses) return club::Charge::ShortUses;
    return club::Charge::OutOfRange;
}

} // namespace bench
