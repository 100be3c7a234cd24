#pragma once
// The log of grid database errors ("error.log") and its message to the operator.
#include <QDateTime>
#include <QString>

namespace grid {

// One log entry as written, its empty line included.
QString dbErrorLogEntry(long code, const QString& text, const QDateTime& at);
// Appends the entry to "error.log" in the current folder, then shows the
// message; answers 1 whether or not the log could be written.
int f_listdberror(long code, const QString& text, long row);

} // namespace grid
