#pragma once
// Whether a database's schema is this program's own: db/schema.sql as built
// into the program, which every upgrade step also writes.
#include "runtime/core/engine_text.h"

#include <QString>
#include <QStringList>

struct sqlite3;

namespace rt {

// The first difference between db's schema and the program's, for the
// operator; empty when there is none. Every table with its columns (declared
// type, NOT NULL, default, key), CHECKs and unique keys, every index and
// trigger, and no table, index, trigger or view the program does not make.
// An index or trigger of the program's that is missing is made in db, in the
// caller's transaction; without makeMissing it is named in *missing instead
// and is no difference. *fault, when given: what the engine met where the
// schema could not be read through (damage, a full disk…), or where one
// could not be made for other than the data (a key twice); None otherwise.
QString schemaDifference(sqlite3* db, bool makeMissing = true, QStringList* missing = nullptr, StepFault* fault = nullptr);

} // namespace rt
