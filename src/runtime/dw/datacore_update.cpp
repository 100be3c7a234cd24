// Writing the rows: the changed, new and deleted rows in one transaction,
// their record ids claimed, and their change flags kept until it commits.
#include "runtime/dw/datacore_private.h"

#include "runtime/core/record_id.h"
#include "runtime/core/transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace rt {

using namespace rt::dw;

// ---- update -----------------------------------------------------------

namespace {
// Gives the bare column name for SQL: dbName, or name when dbName is empty, cut after the last
// dot. "orders.amount" becomes "amount", since writeRow quotes the result as one identifier next
// to a table named separately.
QString dbColumn(const Column& c)
{
    QString n = c.dbName.isEmpty() ? c.name : c.dbName;
    const qsizetype dot = n.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) n = n.mid(dot + 1);
    return n;
}
// A money item sits in the row as a whole number of fen, so 12.34 yuan is held as 1234. It has to
// be wrapped as Money here, or it would be bound as the plain integer 1234.
Bind bindOf(const QVariant& v, ColType t)
{
    if (!v.isValid() || v.isNull()) return Bind();
    if (t == ColType::Money) return Bind(Money::fromFen(v.toLongLong()));
    return Bind::fromVariant(v);
}
} // namespace

// Returns 1 when the row is written or has nothing to write, and -1 after reporting through
// dbError. The row number is 1-based and serves only those reports.
int DataCore::writeRow(const DwRow& r, Buffer b, long row, bool isDelete)
{
    const Definition& def = *d_->def;
    const size_t n = def.columns.size();
    if (size_t(d_->quotedColumns.size()) != n) {
        d_->quotedColumns.clear();
        for (const Column& col : def.columns) d_->quotedColumns.push_back(rt::quotedIdentifier(dbColumn(col)));
    }
    // The statement depends only on its kind, the changed columns and the
    // null originals: build it once per shape. An update finds its row by
    // the key and by the values it read of the columns it changes, so a
    // change made since by another desk is a conflict, not overwritten.
    QByteArray shape(qsizetype(n) * 2 + 1, '0');
    // Byte 0 is the kind, bytes 1 to n mark the columns being set, and bytes n+1 to 2n mark null
    // originals. With three columns, a key in the first and a change to the second, which was
    // null, the shape is U0100N0 and the statement sets the second WHERE the first = ? AND the
    // second IS NULL.
    shape[0] = isDelete ? 'D' : r.status == ItemStatus::NewModified ? 'I' : 'U';
    // Placeholders are filled by position and SET comes before WHERE, so the two groups are
    // gathered apart and joined after the loop.
    Binds binds, whereBinds;
    bool anySet = false;
    for (size_t c = 0; c < n; ++c) {
        const Column& col = def.columns[c];
        const bool set = shape[0] == 'U' && col.updatable && !r.mod.empty() && r.mod[c];
        if (shape[0] != 'I' && (col.key || set)) {
            // A null original takes no bind: "= NULL" matches nothing in SQL, so the shape marks
            // it and the text says IS NULL.
            const QVariant o = r.original(c);
            if (o.isNull())
                shape[qsizetype(n + c + 1)] = 'N';
            else
                whereBinds.push_back(bindOf(o, col.type));
        }
        // This test comes after the WHERE part because a key that is not updatable must still
        // locate the row.
        if (!col.updatable) continue;
        if (shape[0] == 'I') {
            binds.push_back(bindOf(r.v.get(c), col.type));
        } else if (set) {
            shape[qsizetype(c + 1)] = '1';
            binds.push_back(bindOf(r.v.get(c), col.type));
            anySet = true;
        }
    }
    // A row can be flagged as modified with no updatable column changed. An UPDATE with an empty
    // SET list would be invalid, so it counts as written.
    if (shape[0] == 'U' && !anySet) return 1;
    if (shape[0] != 'I') binds.insert(binds.end(), whereBinds.begin(), whereBinds.end());
    QString& sql = d_->statements[shape];
    if (sql.isEmpty()) {
        const QString table = rt::quotedIdentifier(def.updateTable);
        QStringList sets, where, cols, marks;
        for (size_t c = 0; c < n; ++c) {
            const Column& col = def.columns[c];
            const bool set = shape[qsizetype(c + 1)] == '1';
            // The conditions must follow the same column order and the same key-or-set test as the
            // loop that gathered whereBinds, or values would land on the wrong placeholders.
            if (col.key || set)
                where << d_->quotedColumns[c]
                        + (shape[qsizetype(n + c + 1)] == 'N' ? QStringLiteral(" IS NULL") : QStringLiteral(" = ?"));
            if (col.updatable) {
                cols << d_->quotedColumns[c];
                marks << QStringLiteral("?");
                if (set) sets << d_->quotedColumns[c] + QStringLiteral(" = ?");
            }
        }
        const QString whereText = where.join(QLatin1String(" AND "));
        if (shape[0] == 'D')
            sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, whereText);
        else if (shape[0] == 'I')
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table, cols.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
        else
            sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, sets.join(QLatin1String(", ")), whereText);
    }
    QSqlQuery* q = trans_->prepared(sql);
    if (!q || !trans_->run(*q, binds)) {
        dbError(trans_->SQLDBCode, trans_->SQLErrText, sql, b, row);
        return -1;
    }
    // Read before finish(), which makes the query inactive; an inactive query reports -1 rows.
    const int affected = q->numRowsAffected();
    q->finish();
    // Only an exact 0 is a conflict. A driver that cannot tell the count gives -1, which passes.
    if (shape[0] != 'I' && affected == 0) {
        // Someone else changed or removed the row since it was read.
        trans_->setError({-3, QStringLiteral("数据在检索之后已被修改或删除，不能保存。")});
        dbError(-3, trans_->SQLErrText, sql, b, row);
        return -1;
    }
    trans_->setOk(affected);
    return 1;
}

// Stops at the first row that fails, before any flag is saved or reset, and issues no commit or
// rollback itself. Rows written earlier in the call stay in the transaction until it ends.
int DataCore::Update(bool accept, bool resetFlags)
{
    if (accept && AcceptText() != 1) return -1;
    const Definition& def = *d_->def;
    if (!trans_) {
        dbError(-1, QStringLiteral("数据窗口没有设置事务对象"), QString(), Buffer::Primary, 0);
        return -1;
    }
    const bool hasKey = std::any_of(def.columns.begin(), def.columns.end(), [](const Column& c) { return c.key; });
    if (def.updateTable.isEmpty() || !hasKey) {
        const bool pending = DeletedCount() > 0 || ModifiedCount() > 0;
        if (!pending) return 1;
        dbError(-1, QStringLiteral("这个数据窗口不能保存修改"), QString(), Buffer::Primary, 0);
        return -1;
    }
    if (!claimRecordIds()) return -1;
    // Deletes go first so that a new row may reuse the key of a deleted one without a duplicate.
    for (size_t i = 0; i < rows_->deleted.size(); ++i)
        if (writeRow(rows_->deleted[i], Buffer::Delete, long(i + 1), true) != 1) return -1;
    for (Buffer b : {Buffer::Primary, Buffer::Filter}) {
        const auto& buf = rows_->buffer(b);
        for (size_t i = 0; i < buf.size(); ++i) {
            const DwRow& r = buf[i];
            if (r.status == ItemStatus::NotModified || r.status == ItemStatus::New) continue;
            if (writeRow(r, b, long(i + 1), false) != 1) return -1;
        }
    }
    // Must run before ResetUpdate, because it copies the flags and deleted rows as they stood for
    // this save. Under AutoCommit there is no later commit to wait for.
    if (!trans_->AutoCommit) keepUntilCommitted();
    if (resetFlags) ResetUpdate();
    return 1;
}

void DataCore::setRecordIdColumn(const QString& column) { d_->recordIdColumn = column; }

// Having no id column set, or one the definition lacks, is success with nothing claimed. It runs
// before any row is written, so the inserts carry their ids.
bool DataCore::claimRecordIds()
{
    if (d_->recordIdColumn.isEmpty()) return true;
    const int c = d_->def->columnIndex(d_->recordIdColumn);
    if (c < 0) return true;
    // Rows inserted earlier in this transaction keep the id they were
    // written with; the others take one now, under the write lock. After a
    // rollback every row is new again and claims afresh: its old id may
    // since have gone to another desk.
    struct Target {
        Buffer buffer;
        size_t index;
    };
    std::vector<Target> targets;
    for (Buffer b : {Buffer::Primary, Buffer::Filter}) {
        const auto& buf = rows_->buffer(b);
        for (size_t i = 0; i < buf.size(); ++i)
            if (buf[i].status == ItemStatus::NewModified && !d_->unconfirmed.count(buf[i].id)) targets.push_back({b, i});
    }
    if (targets.empty()) return true;
    // All ids are asked for in one call and matched to the targets by position, so a short list
    // fails the save before any row is given one.
    const QStringList ids = rt::claimRecordIds(*trans_, int(targets.size()));
    if (ids.size() != int(targets.size())) {
        dbError(trans_->SQLDBCode, trans_->SQLErrText, QString(), targets.front().buffer, long(targets.front().index + 1));
        return false;
    }
    for (size_t k = 0; k < targets.size(); ++k) {
        DwRow& r = rows_->buffer(targets[k].buffer)[targets[k].index];
        bool ok = false;
        QVariant stored = toStored(ids[qsizetype(k)], d_->def->columns[size_t(c)].type, &ok);
        if (r.mod.empty()) r.mod.assign(r.v.size());
        r.v.set(size_t(c), stored);
        r.mod.set(size_t(c), true);
        if (targets[k].buffer == Buffer::Primary) notify(Change::Item, long(targets[k].index + 1), c + 1);
    }
    return true;
}

void DataCore::keepUntilCommitted()
{
    Private& d = *d_;
    for (const auto* buf : {&rows_->primary, &rows_->filter})
        for (const DwRow& r : *buf) {
            // The flags of the first save in this transaction are the ones
            // the database still agrees with.
            if (r.status == ItemStatus::NotModified || d.unconfirmed.count(r.id)) continue;
            // hasOrig is kept separately because an empty Items alone would not tell settle that
            // the row had no originals.
            d.unconfirmed.emplace(r.id, Private::SavedFlags{r.status, r.orig ? *r.orig : Items(), bool(r.orig), r.mod});
        }
    for (const DwRow& r : rows_->deleted) {
        const bool known = std::any_of(d.unconfirmedDeleted.begin(), d.unconfirmedDeleted.end(),
                                       [&](const DwRow& k) { return k.id == r.id; });
        if (known) continue;
        // The copy is given the original's id explicitly, since both the check above and settle
        // recognise rows by id.
        DwRow copy = r.clone();
        copy.id = r.id;
        d.unconfirmedDeleted.push_back(std::move(copy));
    }
    // One callback serves all saves of a transaction; forgetUnconfirmed drops it, so the next
    // transaction registers its own.
    if (!d.onTransactionEnd && (!d.unconfirmed.empty() || !d.unconfirmedDeleted.empty())) {
        d.onTransactionEnd = std::make_shared<std::function<void(bool)>>([this](bool committed) { settle(committed); });
        trans_->whenEnded(d.onTransactionEnd);
    }
}

void DataCore::forgetUnconfirmed()
{
    d_->unconfirmed.clear();
    d_->unconfirmedDeleted.clear();
    d_->onTransactionEnd.reset();
}

void DataCore::settle(bool committed)
{
    // Moved to locals first, as forgetUnconfirmed clears the members; after a commit the saved
    // state is simply discarded.
    auto saved = std::move(d_->unconfirmed);
    auto deleted = std::move(d_->unconfirmedDeleted);
    forgetUnconfirmed();
    if (committed) return;
    // The writes are gone: the rows are pending again, with any change
    // made to them since.
    for (auto* buf : {&rows_->primary, &rows_->filter})
        for (DwRow& r : *buf) {
            const auto it = saved.find(r.id);
            if (it == saved.end()) continue;
            Private::SavedFlags& s = it->second;
            if (!s.mod.empty()) {
                if (r.mod.size() != s.mod.size()) r.mod.assign(s.mod.size());
                // Flags are merged, not replaced: saved 1,0,0 with 0,0,1 set since gives 1,0,1, so
                // the next save writes both changes.
                for (size_t c = 0; c < s.mod.size(); ++c)
                    if (s.mod[c]) r.mod.set(c, true);
            }
            if (s.status == ItemStatus::New || s.status == ItemStatus::NewModified) {
                // A new row nobody typed in stays out of the next save.
                const bool changedSince = r.status == ItemStatus::DataModified || r.status == ItemStatus::NewModified;
                // The row is no longer in the database, so it must be inserted again, not updated.
                // One saved as New but edited since becomes NewModified.
                r.status = s.status == ItemStatus::NewModified || changedSince ? ItemStatus::NewModified : ItemStatus::New;
                r.orig.reset();
            } else if (r.status != ItemStatus::New && r.status != ItemStatus::NewModified) {
                r.status = s.status;
                // The database holds the values from before the save again, and the next WHERE
                // must look for those. If 5 was read and 7 saved, then after the rollback the row
                // is found by 5; searching for 7 would match nothing and be reported as a
                // conflict.
                if (s.hasOrig)
                    r.orig = std::make_unique<Items>(std::move(s.orig));
                else if (!r.orig)
                    r.orig = std::make_unique<Items>(r.v);
            }
        }
    for (DwRow& r : deleted) {
        // With resetFlags false the row may still be in the Delete buffer. Adding it twice would
        // make the second DELETE affect 0 rows and fail the save.
        const bool there =
            std::any_of(rows_->deleted.begin(), rows_->deleted.end(), [&](const DwRow& k) { return k.id == r.id; });
        if (!there) rows_->deleted.push_back(std::move(r));
    }
    rows_->touch();
}

} // namespace rt
