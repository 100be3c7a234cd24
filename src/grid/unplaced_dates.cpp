#include "grid/unplaced_dates.h"

#include "club/unplaced_dates.h"
#include "runtime/core/files.h"
#include "runtime/core/transaction.h"
#include "runtime/dialogs.h"
#include "runtime/profile.h"

namespace grid {

namespace {

// Where the counts last told are kept: the desk's own setup file, so that
// each desk is told once of what it has not been told.
const QString kShownSection = QStringLiteral("notice");
const QString kShownKey = QStringLiteral("unplaced_dates");

bool countFound(std::vector<club::UnplacedDates>& found)
{
    sqlite3* db = rt::sqlca().isConnected() ? rt::sqlca().handle() : nullptr;
    return db && club::countUnplacedDates(db, found, nullptr);
}

// "table.column=rows" of each kind found, in their order; empty for none.
QString countsText(const std::vector<club::UnplacedDates>& found)
{
    QStringList kinds;
    for (const club::UnplacedDates& u : found)
        if (u.rows > 0) kinds << QStringLiteral("%1.%2=%3").arg(u.table, u.column).arg(u.rows);
    return kinds.join(QLatin1Char(';'));
}

QString shownCounts()
{
    return rt::ProfileString(rt::programFileName(rt::ProgramFile::Setup), kShownSection, kShownKey, QString());
}

// Written only when it changes: a start with nothing new writes nothing.
// A failed write is no reason to stop the work; the notice comes again.
void keepShown(const QString& counts)
{
    if (counts != shownCounts())
        rt::SetProfileString(rt::programFileName(rt::ProgramFile::Setup), kShownSection, kShownKey, counts);
}

void tell(const std::vector<club::UnplacedDates>& found)
{
    const QString text = club::unplacedDatesText(found);
    if (!text.isEmpty()) rt::MessageBox(QStringLiteral("系统提示"), text, rt::Icon::Exclamation);
}

} // namespace

QString unplacedDatesNotice()
{
    std::vector<club::UnplacedDates> found;
    if (!countFound(found)) return {};
    return club::unplacedDatesText(found);
}

void tellUnplacedDates()
{
    std::vector<club::UnplacedDates> found;
    if (!countFound(found)) return;
    tell(found);
    keepShown(countsText(found));
}

void tellChangedUnplacedDates()
{
    std::vector<club::UnplacedDates> found;
    if (!countFound(found)) return;
    const QString counts = countsText(found);
    if (counts == shownCounts()) return;
    tell(found);
    keepShown(counts);
}

QString unplacedInReport(const QString& periodColumn, long rows)
{
    if (rows <= 0) return {};
    return club::unplacedDatesText(
        {{periodColumn.section(QLatin1Char('.'), 0, 0), periodColumn.section(QLatin1Char('.'), 1), rows}},
        club::UnplacedScope::InReport);
}

} // namespace grid
