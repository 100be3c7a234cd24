#pragma once
// The rows whose date no period can place (text no reader takes: a
// 2026-02-30, a "now"): said to the operator once after the start or a
// restore that finds them, and by each report whose period leaves them out.
#include <QString>
#include <QStringList>

namespace grid {

// In the operator's words, for the period columns named ("table.column"),
// every one when none are; empty when there are no such rows, or when they
// cannot be counted (the notice never stops the work).
QString unplacedDatesNotice(const QStringList& columns = QStringList());
// The notice in a box, when there is one.
void tellUnplacedDates();

} // namespace grid
