#pragma once
// A database of 100,000 member-like rows for the benchmarks, the layer's
// transaction on it and a raw Qt connection beside it.
#include "runtime/transaction.h"

namespace rt {
class DataCore;
}

#include <QSqlDatabase>
#include <QString>

namespace bench {

constexpr int kMembers = 100000;
inline constexpr const char* kMemberColumns =
    "card_no, name, sex, phone, balance, points, card_type, state, opened, address, visited, rate";

QString memberDatabase();          // built on first use, in a temporary folder
rt::Transaction& layer();          // connected to it
QSqlDatabase raw();                // a plain QSQLITE connection to it
QString cardNo(int i);             // "C00000042"

// Appends rows to a report grid with the columns card_no, name, sex, phone,
// balance, points, card_type and opened, without redrawing in between.
void fillMemberReport(rt::DataCore& grid, int rows);

} // namespace bench
