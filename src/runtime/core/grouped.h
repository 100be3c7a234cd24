#pragma once
// grouped(kinds, v1, v2, …): the database's aggregate that sums rows by
// their keys in a hash table, one pass, where GROUP BY sorts every row
// first (a year of sale lines costs four times as long sorted). kinds holds
// one letter a value: 'k' a key, 's' its sum, 'm' its greatest value, as
// sum() and max() give them (NULLs passed over, integers summed exactly, an
// overflow an error). The answer is a JSON array of the groups, each an
// array of the values in the order given, read back with json_each():
//
//     SELECT g.value ->> 0 AS code, g.value ->> 1 AS total
//     FROM (SELECT grouped('ks', bianhao, shu) AS sums FROM sale_line WHERE …) AS s, json_each(s.sums) AS g
//
// The groups come in the order their first row was read; a query orders
// them itself.
struct sqlite3;

namespace rt {

bool registerGroupFunction(sqlite3* db);

} // namespace rt
