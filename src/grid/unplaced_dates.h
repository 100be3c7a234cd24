#pragma once
// The rows whose date no period can place (text no reader takes: a
// 2026-02-30, a "now"): said to the operator after a restore that finds
// them, at a start whose counts differ from those last said at this desk,
// and by each report whose period leaves them out.
#include <QString>

namespace grid {

// In the operator's words, for every period column; empty when there are
// no such rows, or when they cannot be counted (the notice never stops the
// work).
QString unplacedDatesNotice();
// The notice in a box, when there is one; the counts kept as said.
void tellUnplacedDates();
// The same, only when the counts are not those last said (none at all is a
// count too: rows found again after they were corrected are said again).
void tellChangedUnplacedDates();
// The line under a report: rows of its period column ("table.column") its
// query leaves out; empty for none.
QString unplacedInReport(const QString& periodColumn, long rows);

} // namespace grid
