#pragma once
// What several modules do with operators: check a typed password and write
// the operation-log row.
#include <QString>

namespace club {

// Whether typed is the stored password of operator uid. Only that
// operator's hash is read; the read is left to the caller's unit, which
// commits or rolls it back.
bool operatorPasswordMatches(const QString& uid, const QString& typed);

// One row of the operation log, in the caller's unit of work: it is kept or
// dropped with the action it records. A refused row takes nothing else of
// the unit with it. False when the row was refused.
bool writeLogRow(const QString& operatorName, const QString& operation);

} // namespace club
