#pragma once
// Whether a database's indexes hold what their tables' rows say they
// should, found in reads that each go once through a table or an index, in
// its own order: no sort, nothing held but a running sum. Only an index
// found to differ is read again, entry by entry against its rows, to tell a
// lack (rows it misses, which a rebuild mends) from a loss (entries of rows
// the table no longer holds, or of values its rows no longer hold).
#include <QList>
#include <QString>
#include <QStringList>

namespace rt {

// A table whose indexes hold what none of its rows does: rows lost (an
// index still lists them, the table holds them no more) or rows changed
// behind an index (it holds other values for them). Building its indexes
// again from the rows would throw away the only trace of what was.
struct IndexDamage {
    QString table;
    qint64 lost = 0;
    qint64 changed = 0;
};

struct IndexFindings {
    // Every index to build before the data are used: those of mended, and
    // those no reading here can prove (on an expression, an order or a
    // collation of their own).
    QStringList rebuild;
    // The indexes found to differ from their rows where building them again
    // loses nothing: they lack entries of rows the table holds, or hold the
    // right entries out of order or twice. mismatched: their tables.
    QStringList mended;
    QStringList mismatched;
    QList<IndexDamage> damage;
};

// Reads every index of file (or of the tables named in only) against its
// table's rows. On connections of its own, several at once; nothing is
// written. shareSnapshot: other connections write the file meanwhile (the
// live database): the readings start together under the file's write lock,
// held for that moment only, so that they all read one state of it. False,
// with *problem set, when a table or an index cannot be read (a damaged
// file), or when the write lock cannot be had for that moment.
bool readIndexes(const QString& file, IndexFindings* found, QString* problem, bool shareSnapshot = false,
                 const QStringList& only = {});

// What damage says, table by table ("表 card_money 的索引中有 3 行在表中已
// 不存在，这些行已丢失"); empty for none.
QString indexDamageText(const QList<IndexDamage>& damage);

} // namespace rt
