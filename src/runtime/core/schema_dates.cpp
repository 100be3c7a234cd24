/*
 * Constant tables of date columns with linear lookups over them. dateColumn searches the list that
 * dateColumns hands out, and requiredDate reads a flag off the entry found; momentOf searches a
 * shorter list of its own. The pointers returned point into those static lists, so callers do not
 * free them.
 */
#include "runtime/core/schema_dates.h"

#include <QString>

namespace rt {

// Flags stand in the order required, dayAlone, period, and those left out take the struct's
// defaults: card_money's booked_at is required, may be a day alone and is a period's date.
const std::vector<DateColumn>& dateColumns()
{
    // A visit's exit is read against its entry: a day alone there is no
    // moment the rewrite may invent (midnight would end the visit before
    // it began), so it keeps what was written.
    static const std::vector<DateColumn> columns = {
        {"operation_log", "log_time", false, true, false},
        {"member_card", "会员生日", false, true, false},
        {"member_card", "发卡日期", true},
        {"member_card", "截止日期"},
        {"card_money", "booked_at", true},
        {"stock_movement", "riqi", true},
        {"card_operation_log", "booked_at", true},
        {"accident_register", "事故日期", false, true, false},
        {"visitor", "访问时间", true},
        {"body_test", "测试时间", true},
        {"training_plan", "做计划时间", true},
        {"entry_log", "入场时间", true},
        {"entry_log", "出场时间", false, false, false},
        {"sale_header", "riqi", true},
        {"sale_line", "b_3", true},
        {"points_redemption", "riqi", true},
    };
    return columns;
}

const DateColumn* dateColumn(QStringView table, QStringView column)
{
    // Column names are decoded as UTF-8 because some are Chinese, which a Latin-1 comparison would
    // never match.
    for (const DateColumn& c : dateColumns())
        if (table == QLatin1String(c.table) && column == QString::fromUtf8(c.column)) return &c;
    return nullptr;
}

bool requiredDate(QStringView table, QStringView column)
{
    const DateColumn* c = dateColumn(table, column);
    // An unlisted column gives false, just as a listed one that may be empty.
    return c && c->required;
}

const MomentOf* momentOf(QStringView table, QStringView column)
{
    static constexpr MomentOf kMoments[] = {{"sale_line", "b_3", "booked_at"},
                                            {"sale_header", "riqi", "booked_at"},
                                            {"points_redemption", "riqi", "booked_at"},
                                            {"stock_movement", "riqi", "booked_at"}};
    for (const MomentOf& m : kMoments)
        if (table == QLatin1String(m.table) && column == QLatin1String(m.column)) return &m;
    return nullptr;
}

} // namespace rt
