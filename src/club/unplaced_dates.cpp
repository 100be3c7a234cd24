#include "club/unplaced_dates.h"

#include "runtime/core/engine_text.h"
#include "runtime/core/period_sql.h"
#include "runtime/core/raw_sqlite.h"
#include "runtime/core/schema_dates.h"

#include <QStringList>
#include <algorithm>
#include <sqlite3.h>

namespace club {

namespace {

// Seven kinds are written by the desks alone, and no window changes a
// stored row's date: the stock grid takes new rows only, a paid
// consumption is refused.
constexpr UnplacedKind kKinds[] = {
    {"card_money", "booked_at", "会员存取款记录", nullptr, nullptr,
     "按卡列在［会员管理］的“会员卡存钱（Ｑ）”和“会员卡取钱（Ｒ）”中"},
    {"sale_header", "riqi", "消费和销售单", nullptr, nullptr, nullptr},
    {"sale_line", "b_3", "消费和销售明细", nullptr, nullptr, nullptr},
    {"entry_log", "入场时间", "进出场记录", nullptr, nullptr, "按卡列在［健身消费］的“会员进场（Z）”中"},
    {"points_redemption", "riqi", "积分兑换记录", nullptr, nullptr, nullptr},
    {"stock_movement", "riqi", "进退货记录", nullptr, nullptr, nullptr},
    {"card_operation_log", "booked_at", "卡日常操作记录", nullptr, nullptr, nullptr},
    {"visitor", "访问时间", "来访记录", "［访客管理］", "访客登记（X）", nullptr},
    {"body_test", "测试时间", "健身指数记录", "［健身测试］", "健身指数登记对比录入（Ｙ）", nullptr},
    {"training_plan", "做计划时间", "训练计划", "［健身计划］", "训练计划制定（X）", nullptr},
    {"member_card", "发卡日期", "会员卡的发卡日期", "［会员管理］", "会员卡发卡（Ｐ）", nullptr},
    {"member_card", "截止日期", "会员卡的截止日期", "［会员管理］", "会员卡发卡（Ｐ）", nullptr},
};

// Where a kind no window corrects is counted at all. A report's own note
// says only what it counts: pointing at the notes from under a report
// would point at itself. rows: the kind's rows said in this line; empty:
// they hold no date, which a window fills in rather than corrects.
QString kindLine(const UnplacedDates& u, qint64 rows, bool empty, UnplacedScope scope)
{
    const UnplacedKind* k = unplacedKind(u.table, u.column);
    if (!k) return QStringLiteral("%1.%2 %3 条").arg(u.table, u.column).arg(rows);
    const QString head = QStringLiteral("%1 %2 条").arg(QString::fromUtf8(k->rows)).arg(rows);
    const QString fix = empty ? QStringLiteral("填写") : QStringLiteral("改正");
    if (k->item)
        return QStringLiteral("%1，请在%2的“%3”中%4").arg(head, QString::fromUtf8(k->menu), QString::fromUtf8(k->item), fix);
    const QString kept = empty ? QStringLiteral("%1，没有窗口能填写它们的日期：这些记录不计入任何期间").arg(head)
                               : QStringLiteral("%1，没有窗口能改正它们的日期：这些记录保留原文，不计入任何期间").arg(head);
    if (k->listed) return kept + QStringLiteral("，") + QString::fromUtf8(k->listed);
    return scope == UnplacedScope::Everywhere ? kept + QStringLiteral("，只在这里和报表下方的红字中计数") : kept;
}

} // namespace

const UnplacedKind* unplacedKind(QStringView table, QStringView column)
{
    for (const UnplacedKind& k : kKinds)
        if (table == QLatin1String(k.table) && column == QString::fromUtf8(k.column)) return &k;
    return nullptr;
}

bool countUnplacedDates(sqlite3* db, std::vector<UnplacedDates>& found, QString* error)
{
    found.clear();
    for (const rt::DateColumn& c : rt::dateColumns()) {
        if (!c.period) continue;
        const QString table = QLatin1String(c.table), column = QString::fromUtf8(c.column);
        // A row kept with its place has none without a readable day; an
        // empty one of those is not told apart.
        const QString empty = c.required && !rt::momentOf(table, column)
            ? QStringLiteral("ifnull(trim(%1), '') = ''").arg(column)
            : QStringLiteral("0");
        rt::Statement st(db,
                         QStringLiteral("SELECT count(*), count(*) FILTER (WHERE %3) FROM %1 WHERE %2")
                             .arg(table, rt::unplacedSql(table, column), empty)
                             .toUtf8());
        if (!st.prepared() || st.step() != SQLITE_ROW) {
            if (error) *error = rt::engineText(db);
            return false;
        }
        if (const qint64 rows = sqlite3_column_int64(st.st(), 0); rows > 0)
            found.push_back({table, column, rows, sqlite3_column_int64(st.st(), 1)});
    }
    return true;
}

QString unplacedDatesText(const std::vector<UnplacedDates>& found, UnplacedScope scope)
{
    QStringList misspelled, empty;
    qint64 unreadable = 0, none = 0;
    for (const UnplacedDates& u : found) {
        const qint64 blank = std::clamp<qint64>(u.empty, 0, std::max<qint64>(u.rows, 0));
        if (u.rows - blank > 0) misspelled << kindLine(u, u.rows - blank, false, scope);
        if (blank > 0) empty << kindLine(u, blank, true, scope);
        unreadable += std::max<qint64>(u.rows - blank, 0);
        none += blank;
    }
    const QString where =
        scope == UnplacedScope::Everywhere ? QStringLiteral("任何查询期间都不包含它们") : QStringLiteral("本报表不包含它们");
    QStringList parts;
    if (unreadable > 0)
        parts << QStringLiteral("有 %1 条记录的日期无法识别（例如 2026-02-30、25:00:00、now），%2：\n")
                     .arg(unreadable)
                     .arg(where)
                + misspelled.join(QStringLiteral("；\n")) + QStringLiteral("。");
    if (none > 0)
        parts << QStringLiteral("有 %1 条记录没有填写日期，%2：\n").arg(none).arg(where) + empty.join(QStringLiteral("；\n"))
                + QStringLiteral("。");
    return parts.join(QLatin1Char('\n'));
}

QString rowsCountedWholeText(qint64 rows, QStringView table, QStringView column)
{
    if (rows <= 0) return {};
    // The sales reports read lines and headers alike as one kind.
    const UnplacedKind* k = table.startsWith(QLatin1String("sale_")) ? nullptr : unplacedKind(table, column);
    return QStringLiteral("本期间的开始或结束落在某一天之中：有 %1 条%2只记了日期、没有记下时刻，已按整天计入。")
        .arg(rows)
        .arg(k ? QString::fromUtf8(k->rows) : QStringLiteral("消费和销售记录"));
}

} // namespace club
