#pragma once
// The sales and consumptions a period counts by their day alone: the rows
// placed by their day, without the moment of their booking, on a day the
// period begins or ends within. The period counts each of them whole, and
// the operator is told.
#include <QtGlobal>

class QString;

namespace club {

// How many such rows a report counted, in the operator's words; empty for
// none (and when they could not be counted: the notice never stops work).
QString rowsCountedWholeText(qint64 rows);

} // namespace club
