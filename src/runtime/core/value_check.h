#pragma once
// Whether a database's rows hold only values this program writes: what the
// schema alone lets through and every sum or balance would take for data.
#include "runtime/core/engine_text.h"

#include <QString>

struct sqlite3;

namespace rt {

// Whole numbers where the schema keeps them (money in fen, counts, points):
// the first table and column holding a text or a fraction, for the operator;
// empty when there is none. A reading that fails says what the engine met
// (damage, a full disk, an I/O error…), and *fault, when given, which.
QString checkWholeNumbers(sqlite3* db, StepFault* fault = nullptr);

// Values no operation of the program writes though their type is right: the
// first card whose balance or points are below zero; empty when there is none.
QString checkNeverWritten(sqlite3* db, StepFault* fault = nullptr);

} // namespace rt
