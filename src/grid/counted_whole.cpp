/*
 * Counts the rows of a report's period that were taken by the day alone and words the notice;
 * without a connection, period columns or a successful count it answers an empty text.
 */
#include "grid/counted_whole.h"

#include "club/counted_whole.h"
#include "runtime/core/transaction.h"
#include "runtime/dw/def.h"

#include <QDateTime>

namespace grid {

QString countedWholeNotice(const rt::dw::Definition& def, const QVariantList& args)
{
    sqlite3* db = rt::sqlca().isConnected() ? rt::sqlca().handle() : nullptr;
    if (!db || def.periodColumns.isEmpty()) return {};
    QDateTime start, end;
    // Arguments and values pair up by position, and the shorter list ends the loop.
    for (qsizetype i = 0; i < qsizetype(def.arguments.size()) && i < args.size(); ++i) {
        if (def.arguments[size_t(i)].name == QLatin1String("period_start")) start = args[i].toDateTime();
        if (def.arguments[size_t(i)].name == QLatin1String("period_end")) end = args[i].toDateTime();
    }
    qint64 rows = 0;
    if (!club::countRowsCountedWhole(db, def.periodColumns, start, end, rows, nullptr)) return {};
    return club::rowsCountedWholeText(rows);
}

} // namespace grid
