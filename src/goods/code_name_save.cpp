/*
 * Saves a grid whose rows each need a filled code and name that no other stored row holds.
 * saveCodesAndNames() takes in the text being typed, has checkCodesAndNames() look through the
 * changed rows, and writes when all of them pass. The check and the write run in separate units,
 * the first of which just reads. The first problem found stops the save and puts the grid on its
 * row.
 */
#include "goods/code_name_save.h"

#include "grid/wfc_u_dw.h"
#include "runtime/dialogs.h"
#include "runtime/transaction.h"
#include "runtime/unit_of_work.h"

namespace goods {

namespace {

// The empty column name asks for the status of the whole row. A row inserted and never filled in
// is neither of the two, so it is not checked.
bool changed(const rt::DataCore& dw, long row)
{
    const rt::ItemStatus s = dw.GetItemStatus(row, QString());
    return s == rt::ItemStatus::NewModified || s == rt::ItemStatus::DataModified;
}

// Stored rows other than the row's own copy that hold value in column.
bool heldElsewhere(rt::Transaction& t, const CodeNameTable& table, const QString& column, const QString& value,
                   const QVariant& originalKey)
{
    rt::Row r;
    // IS NOT compares with null as with a value. A new row binds null and is held against every
    // stored row with a key, where <> would match none; a row stored under key 7 leaves out row 7,
    // its own copy.
    const QString sql = QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ? AND %3 IS NOT ?")
                            .arg(table.table, column, table.key);
    return t.selectInto(sql, {value, originalKey.isNull() ? rt::Bind() : rt::Bind(originalKey.toString())}, r) == 0
        && r.i64(0) > 0;
}

CodeNameCheck checkRow(const rt::DataCore& dw, long row, const CodeNameTable& table, rt::Transaction& t)
{
    const QString code = dw.GetItemString(row, table.code);
    const QString name = dw.GetItemString(row, table.name);
    // Empty values are refused before the database is asked, and the code comes before the name,
    // so a row with both wrong is reported for its code.
    if (code.isEmpty()) return CodeNameCheck::EmptyCode;
    if (name.isEmpty()) return CodeNameCheck::EmptyName;
    // The key as it was read, since that is what the stored copy still carries. A new row has no
    // stored copy and leaves it null.
    const QVariant original = dw.GetItemStatus(row, QString()) == rt::ItemStatus::DataModified
        ? dw.GetItem(row, table.key, rt::Buffer::Primary, true)
        : QVariant();
    if (heldElsewhere(t, table, table.code, code, original)) return CodeNameCheck::CodeTaken;
    if (heldElsewhere(t, table, table.name, name, original)) return CodeNameCheck::NameTaken;
    return CodeNameCheck::Passed;
}

} // namespace

CodeNameProblem checkCodesAndNames(const rt::DataCore& dw, const CodeNameTable& table)
{
    rt::UnitOfWork unit;   // reads only: ended by the unit's rollback
    QList<long> rows;
    // The current row goes first, so the operator hears about the row at hand. With rows 2 and 5
    // both wrong and 5 current, 5 is reported.
    const long current = dw.GetRow();
    if (current >= 1 && current <= dw.RowCount()) rows << current;
    for (long row = 1; row <= dw.RowCount(); ++row)
        if (row != current) rows << row;
    for (long row : rows) {
        if (!changed(dw, row)) continue;
        const CodeNameCheck c = checkRow(dw, row, table, unit.transaction());
        if (c != CodeNameCheck::Passed) return {c, row};
    }
    return {};
}

bool saveCodesAndNames(grid::wfc_u_dw* dw, const CodeNameTable& table, const CodeNameTexts& texts)
{
    // Text still in the edit field is not in the row until accepted, and neither the counts nor
    // the checks would see it.
    dw->AcceptText();
    // Nothing to save also returns false, without a box: false means that nothing was written, not
    // that something failed.
    if (dw->ModifiedCount() + dw->DeletedCount() <= 0) return false;
    const CodeNameProblem p = checkCodesAndNames(*dw, table);
    if (p.check != CodeNameCheck::Passed) {
        dw->SetRow(p.row);
        dw->ScrollToRow(p.row);
        const QString text = p.check == CodeNameCheck::EmptyCode ? texts.emptyCode
            : p.check == CodeNameCheck::EmptyName                ? texts.emptyName
            : p.check == CodeNameCheck::CodeTaken                ? texts.codeTaken
                                                                 : texts.nameTaken;
        rt::MessageBox(QStringLiteral("提示"), text);
        dw->setFocus();
        return false;
    }
    rt::UnitOfWork unit;
    // A failed write is rolled back; the grid keeps its changes for the next save.
    if (dw->Update() != 1 || unit.commit() != 0) {
        unit.rollback();
        // A caller that gives no title gets no box and learns of the failure from the return
        // value.
        if (!texts.failedTitle.isEmpty()) rt::MessageBox(texts.failedTitle, texts.failedText);
        return false;
    }
    rt::MessageBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    return true;
}

} // namespace goods
