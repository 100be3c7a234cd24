#pragma once
// The sales and consumptions a period counts by their day alone: the rows
// placed by their day, without the moment of their booking, on a day the
// period begins or ends within. The period counts each of them whole, and
// the operator is told.
#include <QString>
#include <QStringList>

class QDateTime;
struct sqlite3;

namespace club {

// How many such rows the period start .. end holds in the period columns
// named ("table.column"); 0 for a period of whole days. False, with *error
// set, when the engine fails.
bool countRowsCountedWhole(sqlite3* db, const QStringList& columns, const QDateTime& start, const QDateTime& end,
                           qint64& rows, QString* error);
// In the operator's words; empty for none.
QString rowsCountedWholeText(qint64 rows);

} // namespace club
