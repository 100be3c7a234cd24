#include "grid/unplaced_dates.h"

#include "club/unplaced_dates.h"
#include "runtime/core/transaction.h"
#include "runtime/dialogs.h"

namespace grid {

QString unplacedDatesNotice()
{
    sqlite3* db = rt::sqlca().isConnected() ? rt::sqlca().handle() : nullptr;
    std::vector<club::UnplacedDates> found;
    if (!db || !club::countUnplacedDates(db, found, nullptr)) return {};
    return club::unplacedDatesText(found);
}

void tellUnplacedDates()
{
    const QString text = unplacedDatesNotice();
    if (!text.isEmpty()) rt::MessageBox(QStringLiteral("系统提示"), text, rt::Icon::Exclamation);
}

QString unplacedInReport(const QString& periodColumn, long rows)
{
    if (rows <= 0) return {};
    return club::unplacedDatesText(
        {{periodColumn.section(QLatin1Char('.'), 0, 0), periodColumn.section(QLatin1Char('.'), 1), rows}},
        club::UnplacedScope::InReport);
}

} // namespace grid
