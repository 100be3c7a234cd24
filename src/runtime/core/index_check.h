#pragma once
// Whether a database's indexes hold what their tables' rows say they
// should, found in reads that each go once through a table or an index, in
// its own order: no sort, nothing held but a running sum.
#include <QString>
#include <QStringList>

namespace rt {

// The indexes of db that must be built again from their rows before the
// data can be used: those whose entries (key and row) differ from the rows
// as a whole, come out of key order, or repeat a unique key, and those this
// reading cannot prove (on an expression). Read on connections of its own to
// file, several at once; nothing is written. False, with *problem set, when
// a table or an index cannot be read (a damaged file). *mismatched, when
// given: the tables of the indexes found to differ from their rows (not of
// those built again only because no reading can prove them).
bool indexesToRebuild(const QString& file, QStringList* rebuild, QString* problem, QStringList* mismatched = nullptr);

} // namespace rt
