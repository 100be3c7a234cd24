#pragma once
// grouped(kinds, v1, v2, …): the database's aggregate that sums rows by
// their keys in a hash table, one pass, where GROUP BY sorts every row
// first (a year of sale lines costs four times as long sorted). kinds holds
// one letter a value, at most eight: 'k' a key, 's' its sum, 'm' its
// greatest value, as sum() and max() give them (NULLs passed over, integers
// summed exactly, an overflow an error). The answer holds the groups, read
// back as rows by the table grouped_rows(sums), whose columns v0 … v7 are
// each group's values in the order given:
//
//     SELECT g.v0 AS code, g.v1 AS total
//     FROM (SELECT grouped('ks', bianhao, shu) AS sums FROM sale_line WHERE …) AS s, grouped_rows(s.sums) AS g
//
// The groups come in the order their first row was read; a query orders
// them itself.
struct sqlite3;

namespace rt {

bool registerGroupFunction(sqlite3* db);

} // namespace rt
