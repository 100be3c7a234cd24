#include "grid/kit/code_name_save.h"

#include "grid/kit/forms.h"
#include "grid/wfc_u_dw.h"
#include "runtime/dialogs.h"
#include "runtime/core/transaction.h"
#include "runtime/core/unit_of_work.h"

#include <QSet>

namespace kit {

namespace {

bool changed(const rt::DataCore& dw, long row)
{
    const rt::ItemStatus s = dw.GetItemStatus(row, QString());
    return s == rt::ItemStatus::NewModified || s == rt::ItemStatus::DataModified;
}

bool isStored(rt::ItemStatus s) { return s == rt::ItemStatus::NotModified || s == rt::ItemStatus::DataModified; }

long rowsIn(const rt::DataCore& dw, rt::Buffer b)
{
    switch (b) {
    case rt::Buffer::Primary: return dw.RowCount();
    case rt::Buffer::Filter: return dw.FilteredCount();
    case rt::Buffer::Delete: return dw.DeletedCount();
    }
    return 0;
}

// The keys of the stored rows this grid read, as read: the grid rewrites
// those rows, so their stored copies are no rivals.
QSet<QString> keysRead(const rt::DataCore& dw, const CodeNameTable& table)
{
    QSet<QString> keys;
    for (rt::Buffer b : {rt::Buffer::Primary, rt::Buffer::Filter, rt::Buffer::Delete})
        for (long row = 1; row <= rowsIn(dw, b); ++row)
            if (isStored(dw.GetItemStatus(row, QString(), b))) keys.insert(dw.GetItemString(row, table.key, b, true));
    return keys;
}

// Another row the save leaves in the table holds the value.
bool heldByAnotherRow(const rt::DataCore& dw, long row, const QString& column, const QString& value)
{
    for (rt::Buffer b : {rt::Buffer::Primary, rt::Buffer::Filter})
        for (long r = 1; r <= rowsIn(dw, b); ++r)
            if ((b != rt::Buffer::Primary || r != row) && !dw.IsNull(r, column, b)
                && dw.GetItemString(r, column, b) == value)
                return true;
    return false;
}

// A stored row the grid did not read (one added since) holds the value.
bool takenOutsideGrid(rt::Transaction& t, const CodeNameTable& table, const QString& column, const QString& value,
                      const QSet<QString>& read)
{
    rt::Cursor c = t.declare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(table.key, table.table, column), {value});
    if (c.open() != 0) return false;
    rt::Row r;
    bool taken = false;
    while (!taken && c.fetch(r) == 0) taken = !read.contains(r.str(0));
    c.close();
    return taken;
}

CodeNameCheck checkRow(const rt::DataCore& dw, long row, const CodeNameTable& table, rt::Transaction& t,
                       const QSet<QString>& read)
{
    const QString code = dw.GetItemString(row, table.code);
    const QString name = dw.GetItemString(row, table.name);
    if (dw.IsNull(row, table.code) || code.isEmpty()) return CodeNameCheck::EmptyCode;
    if (dw.IsNull(row, table.name) || name.isEmpty()) return CodeNameCheck::EmptyName;
    if (heldByAnotherRow(dw, row, table.code, code) || takenOutsideGrid(t, table, table.code, code, read))
        return CodeNameCheck::CodeTaken;
    if (heldByAnotherRow(dw, row, table.name, name) || takenOutsideGrid(t, table, table.name, name, read))
        return CodeNameCheck::NameTaken;
    return CodeNameCheck::Passed;
}

} // namespace

CodeNameProblem checkCodesAndNames(const rt::DataCore& dw, const CodeNameTable& table)
{
    rt::UnitOfWork unit; // reads only: ended by the unit's rollback
    const QSet<QString> read = keysRead(dw, table);
    QList<long> rows;
    const long current = dw.GetRow();
    if (current >= 1 && current <= dw.RowCount()) rows << current;
    for (long row = 1; row <= dw.RowCount(); ++row)
        if (row != current) rows << row;
    for (long row : rows) {
        if (!changed(dw, row)) continue;
        const CodeNameCheck c = checkRow(dw, row, table, unit.transaction(), read);
        if (c != CodeNameCheck::Passed) return {c, row};
    }
    return {};
}

bool saveCodesAndNames(grid::wfc_u_dw* dw, const CodeNameTable& table, const CodeNameTexts& texts)
{
    // A typed value refused has said why: nothing more is checked.
    if (dw->AcceptText() != 1 || dw->ModifiedCount() + dw->DeletedCount() <= 0) return false;
    const CodeNameProblem p = checkCodesAndNames(*dw, table);
    if (p.check != CodeNameCheck::Passed) {
        dw->SetRow(p.row);
        dw->ScrollToRow(p.row);
        const QString text = p.check == CodeNameCheck::EmptyCode ? texts.emptyCode
            : p.check == CodeNameCheck::EmptyName                ? texts.emptyName
            : p.check == CodeNameCheck::CodeTaken                ? texts.codeTaken
                                                                 : texts.nameTaken;
        // The code or name missing or taken, where it is typed.
        const bool code = p.check == CodeNameCheck::EmptyCode || p.check == CodeNameCheck::CodeTaken;
        refuse(dw, p.row, code ? table.code : table.name, {QStringLiteral("提示"), text});
        return false;
    }
    rt::UnitOfWork unit;
    // A failed write is rolled back; the grid keeps its changes for the next save.
    if (dw->Update() != 1 || unit.commit() != 0) {
        unit.rollback();
        if (!texts.failedTitle.isEmpty()) rt::MessageBox(texts.failedTitle, texts.failedText);
        return false;
    }
    rt::MessageBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    return true;
}

} // namespace kit
