#include "club/unplaced_dates.h"

#include "runtime/core/engine_text.h"
#include "runtime/core/period_sql.h"
#include "runtime/core/schema_dates.h"

#include <sqlite3.h>

namespace club {

namespace {

// The period columns with a partial index of their unreadable dates, and
// what their rows are called where the operator meets them.
struct Findable {
    const char* table;
    const char* column;
    const char* rows;
};
constexpr Findable kFindable[] = {
    {"card_money", "booked_at", "会员存取款记录"},
    {"sale_header", "riqi", "消费和销售单"},
    {"sale_line", "b_3", "消费和销售明细"},
    {"entry_log", "入场时间", "进出场记录"},
    {"points_redemption", "riqi", "积分兑换记录"},
    {"stock_movement", "riqi", "进退货记录"},
    {"card_operation_log", "booked_at", "卡日常操作记录"},
    {"visitor", "访问时间", "来访记录"},
    {"body_test", "测试时间", "健身指数记录"},
    {"training_plan", "做计划时间", "训练计划"},
    {"member_card", "发卡日期", "会员卡的发卡日期"},
    {"member_card", "截止日期", "会员卡的截止日期"},
};

} // namespace

bool countUnplacedDates(sqlite3* db, std::vector<UnplacedDates>& found, QString* error, const QStringList& columns)
{
    found.clear();
    for (const Findable& f : kFindable) {
        const QString table = QLatin1String(f.table), column = QString::fromUtf8(f.column);
        if (!columns.isEmpty() && !columns.contains(table + QLatin1Char('.') + column)) continue;
        QString sql = QStringLiteral("SELECT count(*) FROM %1 u WHERE %2")
                          .arg(table, rt::unreadableDateSql(QStringLiteral("u.") + column, rt::requiredDate(table, column)));
        // A line without a day of its own is placed by its consumption's.
        if (const rt::DayFrom* d = rt::dayFrom(table, column)) {
            const QString fromTable = QLatin1String(d->fromTable), fromColumn = QLatin1String(d->fromColumn);
            sql +=
                QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1 h WHERE h.%2 = u.%3 AND NOT %4)")
                    .arg(fromTable, QLatin1String(d->fromKey), QLatin1String(d->key),
                         rt::unreadableDateSql(QStringLiteral("h.") + fromColumn, rt::requiredDate(fromTable, fromColumn)));
        }
        sqlite3_stmt* st = nullptr;
        const QByteArray text = sql.toUtf8();
        int rc = sqlite3_prepare_v2(db, text.constData(), -1, &st, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(st);
        const qint64 rows = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW) {
            if (error) *error = rt::engineText(db);
            return false;
        }
        if (rows > 0) found.push_back({table, column, rows});
    }
    return true;
}

QString unplacedDatesText(const std::vector<UnplacedDates>& found)
{
    QStringList lines;
    qint64 all = 0;
    for (const UnplacedDates& u : found) {
        for (const Findable& f : kFindable)
            if (u.table == QLatin1String(f.table) && u.column == QString::fromUtf8(f.column))
                lines << QStringLiteral("%1 %2 条").arg(QString::fromUtf8(f.rows)).arg(u.rows);
        all += u.rows;
    }
    if (all == 0) return {};
    return QStringLiteral("有 %1 条记录的日期无法识别（例如 2026-02-30、25:00:00、now），任何查询期间都不包含它们：\n%2\n"
                          "这些日期在列表中按原文显示，请在各自的窗口中改正。")
        .arg(all)
        .arg(lines.join(QLatin1String("；")));
}

} // namespace club
