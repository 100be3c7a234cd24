#pragma once
// Whether a database's indexes hold what their tables' rows say they
// should, found in short reads that each go once through a stretch of a
// table or an index, in its own order: no sort, nothing held but running
// sums, stretch by stretch of rowids. Only a stretch found to differ is
// read again, entry by entry against its rows, to tell a lack (rows it
// misses, which a rebuild mends) from a loss (entries of rows the table no
// longer holds, or of values its rows no longer hold), and both from
// another connection's write between two reads.
#include "runtime/core/engine_text.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>

struct sqlite3;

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
    // Those of mended that hold their entries out of order or a unique key
    // twice; the others lack entries.
    QStringList outOfOrder;
    // Some of the rows each of the others lacks (their rowids), for a look
    // again before it is built.
    QHash<QString, QList<qint64>> lackingRows;
    QList<IndexDamage> damage;
    // Why a reading that failed did: Damage (a table or an index the engine
    // found damaged), or what it met on the way (a full disk, an I/O error…),
    // which says nothing of the file.
    StepFault fault = StepFault::None;
};

// How a reading of the indexes goes.
struct IndexReading {
    // The live database, which other desks write meanwhile: read behind
    // their work, by two readers at the lowest priority.
    bool live = false;
    // Only the tables named here; empty: all.
    QStringList only = {};
    // Set from another thread: the reading ends as soon as it can, and fails.
    const std::atomic<bool>* stop = nullptr;
};

// Reads every index of file against its table's rows, on connections of its
// own, several at once; nothing is written. Every read is short (a bucket of
// rows, a page of entries), each in a read transaction of its own, so no
// reader keeps the log from going back into the file; another connection's
// writes meanwhile make a bucket differ, which its second reading, each read
// of it in one state of the file, tells from a fault. False, with *problem
// set, when a table or an index cannot be read (found->fault says why: a
// damaged file, or what the reading met), or when stopped.
bool readIndexes(const QString& file, IndexFindings* found, QString* problem, const IndexReading& how);
bool readIndexes(const QString& file, IndexFindings* found, QString* problem, bool live = false,
                 const QStringList& only = {});

// A partial index's condition, from its CREATE statement: what follows the
// list of its columns; empty for none.
QString partialIndexCondition(const QString& create);

// Whether index of db still lacks its entry for one of rows (rowids of its
// table): a look in the index by each row's values. True where that cannot
// be told; false where the index is gone. *sql: the statement of the look.
bool stillLacksAnyOf(sqlite3* db, const QString& index, const QList<qint64>& rows, QByteArray* sql);

// The calling thread at the lowest priority (the system's nice 19): a
// reading behind the operator's work leaves the processor to it.
void lowestThreadPriority();

// The statement that builds index again from its table's rows.
QByteArray reindexStatement(const QString& index);

// What damage says, table by table ("表 card_money 的索引中有 3 行在表中已
// 不存在，这些行已丢失"); empty for none.
QString indexDamageText(const QList<IndexDamage>& damage);

} // namespace rt
