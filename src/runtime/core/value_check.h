#pragma once
// Whether a database's rows hold only values this program writes: what the
// schema alone lets through and every sum or balance would take for data.
#include <QString>

struct sqlite3;

namespace rt {

// Whole numbers where the schema keeps them (money in fen, counts, points):
// the first table and column holding a text or a fraction, for the operator;
// empty when there is none.
QString checkWholeNumbers(sqlite3* db);

// Values no operation of the program writes though their type is right: the
// first card whose balance or points are below zero; empty when there is none.
QString checkNeverWritten(sqlite3* db);

} // namespace rt
