#pragma once
// Whether a database's schema is this program's own: db/schema.sql as built
// into the program, which every upgrade step also writes.
#include <QString>

struct sqlite3;

namespace admin {

// The first difference between db's schema and the program's, for the
// operator; empty when there is none. Every table with its columns (declared
// type, NOT NULL, default, key), CHECKs and unique keys, every index, and no
// table, index, trigger or view the program does not make. An index of the
// program's that is missing is made in db (a scratch copy) instead.
QString schemaDifference(sqlite3* db);

} // namespace admin
