#include "club/counted_whole.h"

#include "runtime/core/engine_text.h"
#include "runtime/core/schema_dates.h"

#include <QDateTime>
#include <sqlite3.h>

namespace club {

bool countRowsCountedWhole(sqlite3* db, const QStringList& columns, const QDateTime& start, const QDateTime& end,
                           qint64& rows, QString* error)
{
    rows = 0;
    if (!start.isValid() || !end.isValid() || start > end) return true;
    // The days the period takes only a part of.
    const QByteArray first = start.time() != QTime(0, 0) ? start.date().toString(Qt::ISODate).toLatin1() : QByteArray();
    const QByteArray last = end.time() != QTime(23, 59, 59) ? end.date().toString(Qt::ISODate).toLatin1() : QByteArray();
    if (first.isEmpty() && last.isEmpty()) return true;
    for (const QString& name : columns) {
        const rt::MomentOf* m = rt::momentOf(name.section(QLatin1Char('.'), 0, 0), name.section(QLatin1Char('.'), 1));
        if (!m) continue;
        // Placed by the day alone: a place that is a day.
        sqlite3_stmt* st = nullptr;
        const QByteArray text = QStringLiteral("SELECT count(*) FROM %1 WHERE %2 IN (?1, ?2)")
                                    .arg(QLatin1String(m->table), QLatin1String(m->moment))
                                    .toUtf8();
        int rc = sqlite3_prepare_v2(db, text.constData(), -1, &st, nullptr);
        for (int i = 1; rc == SQLITE_OK && i <= 2; ++i) {
            const QByteArray& day = i == 1 ? first : last;
            rc = day.isEmpty() ? sqlite3_bind_null(st, i) : sqlite3_bind_text(st, i, day.constData(), -1, SQLITE_TRANSIENT);
        }
        if (rc == SQLITE_OK) rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) rows += sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW) {
            if (error) *error = rt::engineText(db);
            return false;
        }
    }
    return true;
}

QString rowsCountedWholeText(qint64 rows)
{
    if (rows <= 0) return {};
    return QStringLiteral("本期间的开始或结束落在某一天之中：有 %1 条消费和销售记录只记了日期、没有记下时刻，已按整天计入。")
        .arg(rows);
}

} // namespace club
