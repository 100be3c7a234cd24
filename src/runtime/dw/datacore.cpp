// The grid engine's rows as the windows handle them: the definition,
// inserting and deleting, items and their status, the current row and
// column, the edit and its checks, the events, files and child grids.
// Reading the rows is datacore_retrieve.cpp's, writing them
// datacore_update.cpp's.
#include "runtime/dw/datacore_private.h"

#include "runtime/dw/saveas.h"
#include "runtime/dw/typed_amount.h"

#include "runtime/dialogs.h"
#include "runtime/files.h"
#include "runtime/core/transaction.h"

#include <QDir>
#include <QFileInfo>

namespace rt {

using namespace rt::dw;

// ---- construction -----------------------------------------------------

DataCore::DataCore() : d_(std::make_unique<Private>())
{
    // Every grid starts with an empty definition and an empty row set, so the other methods can
    // use both without testing for null.
    d_->def = std::make_shared<Definition>();
    attach(std::make_shared<RowSet>());
}

DataCore::~DataCore()
{
    // Grids sharing our rows keep them; we only leave.
    if (shareSource_ == nullptr) {
        // Views that took their rows from this grid would otherwise keep a pointer to a destroyed
        // one. The rows live on as long as another view holds them.
        for (DataCore* v : std::vector<DataCore*>(rows_->views))
            if (v != this) v->shareSource_ = nullptr;
    }
    detach();
}

void DataCore::attach(std::shared_ptr<RowSet> rows)
{
    // This only adds the grid to the new set's views. Call detach() first when leaving a set, or
    // the old set keeps notifying a grid that has moved on.
    rows_ = std::move(rows);
    rows_->views.push_back(this);
}

void DataCore::detach()
{
    if (!rows_) return;
    auto& v = rows_->views;
    // Only the entry in the view list goes; rows_ still holds the set until attach() replaces it.
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

RowSet& DataCore::rows() const { return *rows_; }

const Definition* DataCore::definition() const { return d_->def.get(); }

QString DataCore::DataObject() const { return d_->dataObject; }

void DataCore::setDefinition(std::shared_ptr<Definition> def)
{
    // The filter, sort and SQL texts are copied out of the definition, so they start from its
    // values each time one is installed. The child grids belong to the old columns and are
    // destroyed, which ends any pointer GetChild handed out.
    d_->def = std::move(def);
    ++d_->layoutStamp;
    d_->filterText = d_->def->dw.get(QStringLiteral("table.filter"));
    d_->sortText = d_->def->dw.get(QStringLiteral("table.sort"));
    d_->sql = d_->def->sql;
    d_->children.clear();
    definitionChanged();
    // Rows of another shape cannot be shared: every sharer lets go first.
    ShareDataOff();
    forgetUnconfirmed();
    rows_->primary.clear();
    rows_->filter.clear();
    rows_->deleted.clear();
    rows_->touch();
    // With the buffers emptied there is no current row, written as 0. The first column becomes
    // current if there is one.
    currentRow_ = 0;
    currentColumn_ = d_->def->columns.empty() ? 0 : 1;
    notify(Change::Definition);
}

void DataCore::definitionChanged()
{
    // These were all worked out from the definition and would describe the old columns.
    // filterParsed is reset together with the expression, so the emptied one is not taken for a
    // filter already parsed.
    d_->statements.clear();
    d_->quotedColumns.clear();
    d_->computes.clear();
    d_->codeTables.clear();
    d_->filterExpr = Expression();
    d_->filterParsed = false;
}

bool DataCore::SetDataObject(const QString& name)
{
    d_->dataObject = name;
    std::shared_ptr<const Definition> found = findDefinition(name);
    // A failure still replaces what the grid had: it is left with the new name, an empty
    // definition and no rows. A computed field that refers to itself counts as a failure, since
    // its value could not be worked out.
    if (!found || !selfReferencingCompute(*found).isEmpty()) {
        setDefinition(std::make_shared<Definition>());
        return false;
    }
    // The grid gets a copy of its own, because the definition found is read-only and may serve
    // other grids.
    setDefinition(std::make_shared<Definition>(*found));
    return true;
}

int DataCore::Create(const QString& syntax, QString* error)
{
    std::shared_ptr<Definition> def = Definition::fromSyntax(syntax.toUtf8(), error);
    // Unlike SetDataObject, a failed Create leaves the present definition and rows as they were,
    // because nothing is installed before both checks pass.
    if (!def) return -1;
    if (const QString circle = selfReferencingCompute(*def); !circle.isEmpty()) {
        if (error) *error = QStringLiteral("计算字段 %1 引用了自己").arg(circle);
        return -1;
    }
    d_->dataObject = def->name;
    setDefinition(def);
    return 1;
}

int DataCore::columnCount() const { return int(d_->def->columns.size()); }

QString DataCore::columnName(int column) const
{
    // Callers count columns from 1 while the vector counts from 0, so number 1 is columns[0].
    // Anything out of range gives an empty name.
    return column >= 1 && column <= columnCount() ? d_->def->columns[size_t(column - 1)].name : QString();
}

int DataCore::columnNumber(const QString& name) const { return d_->def->columnIndex(name) + 1; }

// ---- notifications ----------------------------------------------------

void DataCore::notify(Change what, long row, int column)
{
    // A view's layout changed, not the rows: the other views' pages stay fitted.
    rows_->touch(what != Change::Definition);
    // The loop runs over a copy, because a view's handler may attach or detach grids and so change
    // the list under it.
    for (DataCore* v : std::vector<DataCore*>(rows_->views)) {
        // A view with redraw off is still told of a new definition. Other changes are held back
        // from it until SetRedraw(true).
        if (v->redraw_ || what == Change::Definition) v->dataChanged(what, row, column);
        // A view that does not redraw still must not edit a row that moved.
        else if (what == Change::Rows || what == Change::Reset)
            v->rowsMovedWithoutRedraw();
    }
}

void DataCore::dataChanged(Change, long, int) { }

int DataCore::SetRedraw(bool on)
{
    const bool was = redraw_;
    redraw_ = on;
    // One reset stands in for all the changes held back while redraw was off. Switching on a grid
    // that already redraws sends nothing.
    if (on && !was) dataChanged(Change::Reset, 0, 0);
    return 1;
}

// ---- counts, insert, delete ---------------------------------------------

long DataCore::RowCount() const { return long(rows_->primary.size()); }
long DataCore::FilteredCount() const { return long(rows_->filter.size()); }
long DataCore::DeletedCount() const { return long(rows_->deleted.size()); }

long DataCore::ModifiedCount() const
{
    long n = 0;
    // Rows hidden by the filter count too, as their changes are still pending. Deleted rows, and
    // new rows in which nothing was set, do not.
    for (const auto* buf : {&rows_->primary, &rows_->filter})
        for (const DwRow& r : *buf)
            if (r.status == ItemStatus::DataModified || r.status == ItemStatus::NewModified) ++n;
    return n;
}

QVariant DataCore::initialValue(int column) const
{
    // The index counts from 0 here.
    const Column& c = d_->def->columns[size_t(column)];
    const QString init = c.initial.trimmed();
    if (init.isEmpty()) return QVariant();
    const QString low = init.toLower();
    // The one clock: the database's, as the desks' own writes read it.
    if (low == QLatin1String("today") || low == QLatin1String("now")) {
        const QDateTime now = trans_ ? serverNow(*trans_) : serverNow();
        // A date-and-time column takes the full moment for either word; elsewhere today gives the
        // date and now the time.
        if (c.type == ColType::DateTime) return now;
        return low == QLatin1String("today") ? QVariant(now.date()) : QVariant(now.time());
    }
    if (low == QLatin1String("null")) return QVariant();
    bool ok = false;
    const QVariant v = toStored(QVariant(init), c.type, &ok);
    // An initial value that does not fit the column's type leaves the item null instead of
    // stopping the insertion.
    return ok ? v : QVariant();
}

long DataCore::InsertRow(long before)
{
    aboutToChangeRows();
    auto& buf = rows_->primary;
    // 0 appends; otherwise the number must be that of an existing row, so with 3 rows, 4 is
    // refused.
    if (before < 0 || before > long(buf.size())) return -1;
    DwRow r;
    const int n = columnCount();
    r.v.resize(size_t(n));
    for (int c = 0; c < n; ++c) r.v.set(size_t(c), initialValue(c));
    // The initial values went straight into the row without passing through setStored, so the row
    // stays New and counts as modified only once something is set in it.
    r.status = ItemStatus::New;
    const long at = before == 0 ? long(buf.size()) + 1 : before;
    buf.insert(buf.begin() + (at - 1), std::move(r));
    // The current row stays with its data: with row 3 current, inserting before row 2 makes it row
    // 4.
    if (currentRow_ >= at && before != 0) ++currentRow_;
    if (currentRow_ == 0) currentRow_ = at; // the first row of an empty grid becomes current
    notify(Change::Rows, at);
    return at;
}

int DataCore::DeleteRow(long row)
{
    aboutToChangeRows();
    auto& buf = rows_->primary;
    // Row 0 means the current row. In an empty grid that is 0 as well, which the next test
    // refuses.
    if (row == 0) row = currentRow_;
    if (row < 1 || row > long(buf.size())) return -1;
    DwRow r = std::move(buf[size_t(row - 1)]);
    buf.erase(buf.begin() + (row - 1));
    // A row never written to the database needs no DELETE.
    if (r.status != ItemStatus::New && r.status != ItemStatus::NewModified) rows_->deleted.push_back(std::move(r));
    if (row < currentRow_) --currentRow_; // the current row keeps its data
    // Deleting the last row while it is current moves to the one above: of 5 rows, row 5 gives way
    // to row 4. An emptied grid ends at 0.
    if (currentRow_ > long(buf.size())) currentRow_ = long(buf.size());
    notify(Change::Rows, row);
    // Raised even when the number is unchanged, because another row's data may now stand under it.
    if (currentRow_ > 0) rowFocusChanged(currentRow_);
    return 1;
}

void DataCore::discardRows(std::vector<DwRow>& buffer, long first, long last)
{
    // Both ends are included and count from 1: first 2 and last 4 remove three rows. The caller
    // must have checked the range.
    buffer.erase(buffer.begin() + (first - 1), buffer.begin() + last);
}

int DataCore::RowsDiscard(long first, long last, Buffer b)
{
    aboutToChangeRows();
    // Unlike with DeleteRow, the rows do not pass into the deleted buffer, so nothing is kept from
    // which a DELETE could be made.
    auto& buf = rows_->buffer(b);
    if (first < 1 || last < first || last > long(buf.size())) return -1;
    discardRows(buf, first, last);
    if (b == Buffer::Primary) {
        // Discarding rows 2 to 4 of 6 turns current row 6 into 3, the same data. If row 3 was
        // current, its data is gone and row 2, the first one after the gap, takes over.
        if (currentRow_ > last)
            currentRow_ -= last - first + 1;
        else if (currentRow_ >= first)
            currentRow_ = std::min(first, long(buf.size()));
        if (currentRow_ > long(buf.size())) currentRow_ = long(buf.size());
    }
    notify(Change::Rows, first);
    return 1;
}

// ---- items ------------------------------------------------------------

QVariant DataCore::GetItem(long row, const QString& column, Buffer b, bool original) const
{
    const auto& buf = rows_->buffer(b);
    const int c = d_->def->columnIndex(column);
    if (c < 0 || row < 1 || row > long(buf.size())) return QVariant();
    const DwRow& r = buf[size_t(row - 1)];
    // A row can hold fewer values than the definition has columns; such an item reads as an
    // invalid value, like an unknown column or row.
    if (size_t(c) >= r.v.size()) return QVariant();
    return original ? r.original(size_t(c)) : r.v.get(size_t(c));
}

bool DataCore::IsNull(long row, const QString& column, Buffer b) const
{
    const QVariant v = GetItem(row, column, b);
    // An unknown column or a row out of range also answers true, so this does not prove that the
    // item exists.
    return !v.isValid() || v.isNull();
}

QString DataCore::GetItemString(long row, const QString& column, Buffer b, bool original) const
{
    const int c = d_->def->columnIndex(column);
    if (c < 0) {
        // A computed field answers its value as text.
        if (d_->def->object(column)) return computedText(column, row);
        return QString();
    }
    const QVariant v = GetItem(row, column, b, original);
    if (!v.isValid() || v.isNull()) return QString();
    if (shownAsStored(v, d_->def->columns[size_t(c)].type)) return v.toString();
    return toValue(v, d_->def->columns[size_t(c)].type).toString();
}

double DataCore::GetItemNumber(long row, const QString& column, Buffer b, bool original) const
{
    const int c = d_->def->columnIndex(column);
    // A name that is no column is evaluated as an expression or computed field for the row;
    // GetItemDecimal does the same.
    if (c < 0) return evaluateValue(column, row).toNumber();
    return toValue(GetItem(row, column, b, original), d_->def->columns[size_t(c)].type).toNumber();
}

Money DataCore::GetItemDecimal(long row, const QString& column, Buffer b, bool original) const
{
    const int c = d_->def->columnIndex(column);
    if (c < 0) return evaluateValue(column, row).toMoney();
    return toValue(GetItem(row, column, b, original), d_->def->columns[size_t(c)].type).toMoney();
}

QDate DataCore::GetItemDate(long row, const QString& column, Buffer b, bool original) const
{
    const int c = d_->def->columnIndex(column);
    // The date readers have no such fallback: a name that is no column gives an invalid date, even
    // for a computed field.
    if (c < 0) return QDate();
    return toValue(GetItem(row, column, b, original), d_->def->columns[size_t(c)].type).toDate();
}

QDateTime DataCore::GetItemDateTime(long row, const QString& column, Buffer b, bool original) const
{
    const int c = d_->def->columnIndex(column);
    if (c < 0) return QDateTime();
    return toValue(GetItem(row, column, b, original), d_->def->columns[size_t(c)].type).toDateTime();
}

int DataCore::SetItem(long row, const QString& column, const QVariant& value)
{
    const int c = d_->def->columnIndex(column);
    if (c < 0 || row < 1 || row > RowCount()) return -1;
    bool ok = false;
    // The conversion comes first, so a value that does not fit leaves the row and its status
    // untouched. Values set this way skip the validation rule and itemChanged, which applyText
    // runs for typed text.
    QVariant stored = toStored(value, d_->def->columns[size_t(c)].type, &ok);
    if (!ok) return -1;
    setStored(row, c, std::move(stored));
    return 1;
}

void DataCore::setStored(long row, int c, QVariant stored)
{
    DwRow& r = rows_->primary[size_t(row - 1)];
    // The old values are copied once, before the first change, and only for rows that are not new.
    // An item going from 5 to 7 to 9 keeps 5 as its original.
    if (r.status == ItemStatus::NotModified || r.status == ItemStatus::DataModified) {
        if (!r.orig) r.orig = std::make_unique<Items>(r.v);
    }
    if (r.mod.empty()) r.mod.assign(r.v.size());
    r.v.set(size_t(c), stored);
    // The item is marked as changed even when the new value equals the old one.
    r.mod.set(size_t(c), true);
    // A new row must stay told apart from an existing one after a change, so each has its own
    // modified status. A row already in either keeps it.
    if (r.status == ItemStatus::NotModified)
        r.status = ItemStatus::DataModified;
    else if (r.status == ItemStatus::New)
        r.status = ItemStatus::NewModified;
    notify(Change::Item, row, c + 1);
}

int DataCore::SetItem(long row, const QString& column, Money value)
{
    return SetItem(row, column, QVariant::fromValue(value));
}

int DataCore::SetItemNull(long row, const QString& column) { return SetItem(row, column, QVariant()); }

ItemStatus DataCore::GetItemStatus(long row, const QString& column, Buffer b) const
{
    const auto& buf = rows_->buffer(b);
    if (row < 1 || row > long(buf.size())) return ItemStatus::NotModified;
    const DwRow& r = buf[size_t(row - 1)];
    // No column, or "0", asks for the status of the whole row. For a column the answer is only
    // DataModified or NotModified, even in a new row.
    if (column.isEmpty() || column == QLatin1String("0")) return r.status;
    const int c = d_->def->columnIndex(column);
    if (c < 0) return ItemStatus::NotModified;
    return !r.mod.empty() && r.mod[size_t(c)] ? ItemStatus::DataModified : ItemStatus::NotModified;
}

int DataCore::ResetUpdate()
{
    rows_->deleted.clear();
    // The present values become the new starting point: the next change takes its originals from
    // them. Nothing is written to the database here, so pending changes and deletions not yet
    // written would be forgotten.
    for (auto* buf : {&rows_->primary, &rows_->filter})
        for (DwRow& r : *buf) {
            r.status = ItemStatus::NotModified;
            r.orig.reset();
            r.mod.clear();
        }
    rows_->touch();
    return 1;
}

// ---- current row and column, selection ------------------------------------

long DataCore::GetRow() const { return currentRow_ > RowCount() ? RowCount() : currentRow_; }

int DataCore::SetRow(long row)
{
    if (row < 1 || row > RowCount()) return -1;
    // Setting the same row raises no events, which also ends the recursion when a handler sets the
    // row it has just been told of.
    if (row == currentRow_) return 1;
    // The number changes before anyone is told, so handlers that ask for the current row see the
    // new one.
    currentRow_ = row;
    notify(Change::Current, row);
    rowFocusChanged(row);
    // A new row is a new current item too.
    if (currentColumn_ >= 1) itemFocusChanged(row, columnName(currentColumn_));
    return 1;
}

int DataCore::setCurrentItem(long row, int column)
{
    if (row < 1 || row > RowCount() || column < 1 || column > columnCount()) return -1;
    const bool newRow = row != currentRow_;
    const bool newColumn = column != currentColumn_;
    if (!newRow && !newColumn) return 1;
    // Row and column both move before any event, so a row handler already sees the new column.
    // Calling SetRow and then SetColumn would raise itemFocusChanged twice, once for a cell only
    // passed through.
    currentRow_ = row;
    currentColumn_ = column;
    notify(Change::Current, row, column);
    if (newRow) rowFocusChanged(row);
    itemFocusChanged(row, columnName(column));
    return 1;
}

int DataCore::ScrollToRow(long row)
{
    if (RowCount() == 0) return -1;
    // Out-of-range numbers are pulled to the nearest row: of 10 rows, 99 goes to 10 and -5 to 1.
    // Only an empty grid fails.
    if (row < 1) row = 1;
    if (row > RowCount()) row = RowCount();
    return SetRow(row) == 1 ? 1 : -1;
}

int DataCore::GetColumn() const { return currentColumn_; }
QString DataCore::GetColumnName() const { return columnName(currentColumn_); }

int DataCore::SetColumn(int column)
{
    if (column < 1 || column > columnCount()) return -1;
    if (column == currentColumn_) return 1;
    currentColumn_ = column;
    notify(Change::Current, currentRow_, column);
    itemFocusChanged(currentRow_, columnName(column));
    return 1;
}

// An unknown name comes out as a number below 1, which the range test refuses.
int DataCore::SetColumn(const QString& column) { return SetColumn(columnNumber(column)); }

int DataCore::SelectRow(long row, bool select)
{
    auto& buf = rows_->primary;
    // Row 0 stands for all rows of the primary buffer.
    if (row == 0) {
        for (DwRow& r : buf) r.selected = select;
    } else {
        if (row < 1 || row > long(buf.size())) return -1;
        buf[size_t(row - 1)].selected = select;
    }
    notify(Change::Selection, row);
    return 1;
}

bool DataCore::IsSelected(long row) const
{
    const auto& buf = rows_->primary;
    return row >= 1 && row <= long(buf.size()) && buf[size_t(row - 1)].selected;
}

long DataCore::GetSelectedRow(long after) const
{
    const auto& buf = rows_->primary;
    // The search begins behind the given row, so passing each answer back in walks the selection:
    // with rows 2 and 5 selected, 0 gives 2, 2 gives 5, and 5 gives 0, the end.
    for (long r = std::max(after, 0L) + 1; r <= long(buf.size()); ++r)
        if (buf[size_t(r - 1)].selected) return r;
    return 0;
}

// ---- the edit ---------------------------------------------------------

QString DataCore::GetText() const { return d_->pendingText; }

bool DataCore::hasTypedText() const { return d_->hasPending; }

int DataCore::SetText(const QString& text)
{
    // The text is only held here; the item keeps its value until AcceptText checks and stores it.
    d_->pendingText = text;
    d_->hasPending = true;
    return 1;
}

int DataCore::AcceptText()
{
    if (!d_->hasPending) return 1;
    const long row = GetRow();
    // Without a row there is no item to receive the text, so it is dropped and counts as accepted.
    if (row < 1) {
        d_->hasPending = false;
        return 1;
    }
    const int r = applyText(row, currentColumn_, d_->pendingText);
    // Refused text stays pending, so the operator can correct it and the next AcceptText tries it
    // again.
    if (r == 1) d_->hasPending = false;
    return r;
}

namespace {
TypedAmountCheck& amountCheck()
{
    // One check serves all grids. Being local to the function, it exists by the time of the first
    // call, whatever the order of static initialisation.
    static TypedAmountCheck check;
    return check;
}
} // namespace

void setTypedAmountCheck(TypedAmountCheck check) { amountCheck() = std::move(check); }

// Takes typed text through parsing, the validation rule, itemChanged and the amount check, and
// only then stores it. 1 means the edit is finished, which includes cases where the old value
// stays; -1 means the text is refused and the edit remains open.
int DataCore::applyText(long row, int column, const QString& text)
{
    if (column < 1 || column > columnCount() || row < 1 || row > RowCount()) return -1;
    const Column& col = d_->def->columns[size_t(column - 1)];
    // An amount is never rounded into its item nor taken beyond the range
    // the club books: refused with the box the desks show for it.
    const auto refusedAmount = [&] {
        if (text.trimmed().isEmpty()) return false;
        // The grid's own hook is asked first, for any column; the general check follows only for
        // money columns the hook let pass. The box is shown in here, so a path through applyText
        // must call this only once.
        std::optional<TypedRefusal> refusal = onAmountTyped ? onAmountTyped(col.name, text) : std::nullopt;
        if (!refusal && col.type == ColType::Money && amountCheck()) refusal = amountCheck()(text);
        if (refusal) MessageBox(refusal->title, refusal->text);
        return refusal.has_value();
    };
    bool ok = false;
    const QVariant v = parseText(text, col.type, &ok);
    if (!ok) {
        if (refusedAmount()) return -1;
        // An answer of 0 shows the standard box and refuses, 2 ends the edit with the old value
        // kept, and anything else refuses without a box.
        const int answer = itemError(row, col.name, text);
        if (answer == 0)
            MessageBox(QStringLiteral("数据类型不匹配"),
                       QStringLiteral("第%1行“%2”列输入的“%3”不是正确的格式。").arg(row).arg(col.name, text),
                       Icon::Exclamation);
        return answer == 2 ? 1 : -1;
    }
    const QVariant current = rows_->primary[size_t(row - 1)].v.get(size_t(column - 1));
    // An unchanged value skips the rule and itemChanged and leaves the row unmodified. Null is
    // compared separately, so that it is not taken for an equal empty value. The amount check
    // still runs, because it judges the text as typed.
    if (current == v && current.isNull() == v.isNull()) return refusedAmount() ? -1 : 1;
    if (!col.validation.trimmed().isEmpty()) {
        const Expression rule = Expression::parse(col.validation);
        BufferContext ctx(*this, rows_->primary);
        // The rule sees the typed value in place of the stored one while the row itself is still
        // unchanged, so a refusal has nothing to undo.
        ctx.substitute(int(row), column - 1, toValue(v, col.type));
        if (rule.isValid() && !rule.test(ctx, int(row))) {
            const int answer = itemError(row, col.name, text);
            if (answer == 0)
                MessageBox(QStringLiteral("数据窗口错误"),
                           col.validationMsg.isEmpty() ? QStringLiteral("“%1”列的值没有通过有效性检查。").arg(col.name)
                               : Evaluate(col.validationMsg, row).isEmpty() ? col.validationMsg
                                                                            : Evaluate(col.validationMsg, row),
                           Icon::Exclamation);
            return answer == 2 ? 1 : -1;
        }
    }
    // Row numbers shift when rows are sorted or deleted, so the id is noted before the handler
    // runs.
    const quint64 id = rows_->primary[size_t(row - 1)].id;
    const int changed = itemChanged(row, col.name, text);
    // 1 refuses the text. 2 ends the edit without storing it, so the item keeps what it holds,
    // including anything the handler put there itself. Other answers let the value through.
    if (changed == 1) return -1;
    if (changed == 2) return 1;
    // After the window's itemchanged, which may refuse an amount with a box
    // of its own.
    if (refusedAmount()) return -1;
    // The handler may have sorted, filtered or deleted: find the row again.
    auto& buf = rows_->primary;
    if (row > long(buf.size()) || buf[size_t(row - 1)].id != id) {
        const auto it = std::find_if(buf.begin(), buf.end(), [id](const DwRow& r) { return r.id == id; });
        // A row that moved from 3 to 7 gets its value at 7. One that was deleted or filtered out
        // takes nothing, and the edit is over.
        if (it == buf.end()) return 1;
        row = long(it - buf.begin()) + 1;
    }
    // The handler may also have installed a definition with fewer columns.
    if (column > columnCount()) return 1;
    setStored(row, column - 1, v);
    return 1;
}

// ---- events -----------------------------------------------------------

int DataCore::itemChanged(long row, const QString& column, const QString& data)
{
    // Without a handler the answer is 0, which lets the change go on.
    return onItemChanged ? onItemChanged(row, column, data) : 0;
}
int DataCore::itemError(long row, const QString& column, const QString& data)
{
    return onItemError ? onItemError(row, column, data) : 0;
}
void DataCore::rowFocusChanged(long currentRow)
{
    if (onRowFocusChanged) onRowFocusChanged(currentRow);
}
void DataCore::itemFocusChanged(long row, const QString& column)
{
    if (onItemFocusChanged) onItemFocusChanged(row, column);
}

int DataCore::dbError(long code, const QString& text, const QString& sql, Buffer buffer, long row)
{
    const int answer = onDbError ? onDbError(code, text, sql, buffer, row) : 0;
    // A handler that answers anything but 0 suppresses the box; its answer goes back to the caller
    // either way.
    if (answer == 0) showDbError(code, text);
    return answer;
}

void DataCore::showDbError(long code, const QString& text)
{
    // The text is the failure in the operator's words; the bare code only
    // where nothing was said.
    MessageBox(QStringLiteral("数据库错误"), text.isEmpty() ? QStringLiteral("数据库错误代码：%1").arg(code) : text,
               Icon::StopSign);
}

// ---- files ------------------------------------------------------------

int DataCore::SaveAs() const
{
    struct Format {
        const char* filter;
        const char* kind;   // as the notice names it
        const char* ending; // the one added
    };
    // The first is the one offered: a workbook keeps the leading zeros of
    // codes and card numbers, which a spreadsheet drops from plain text.
    static const Format formats[] = {
        {"Excel 工作簿 (*.xlsx)", "Excel 工作簿", "xlsx"},
        {"CSV 文件 (*.csv)", "CSV 文件", "csv"},
        {"HTML 表格 (*.htm *.html)", "HTML 表格", "htm"},
        {"文本文件 (*.txt)", "文本文件", "txt"},
    };
    QStringList filters;
    for (const Format& f : formats) filters << QString::fromUtf8(f.filter);
    QString chosenFilter;
    const QString chosen =
        dialogs().saveFile(QStringLiteral("另存为"), QString(), filters.join(QStringLiteral(";;")), &chosenFilter);
    // An ending the operator typed names its format; otherwise the chosen
    // file type does, and the name gets its ending.
    const Format* format = &formats[0];
    for (const Format& f : formats)
        if (chosenFilter == QString::fromUtf8(f.filter)) format = &f;
    const QString file = chosenSaveFile(chosen, QStringLiteral("另存为"), saveAsEndings(), QLatin1String(format->ending),
                                        QString::fromUtf8(format->kind));
    if (file.isEmpty()) return 0;
    // The type is read from the final name, so the file's content matches its ending even when the
    // operator typed one that differs from the chosen filter.
    SaveAsType type = SaveAsType::XLSX;
    saveAsTypeOfEnding(QFileInfo(file).suffix(), &type);
    // The question is put here because the ending may have been added after the chooser closed,
    // and the chooser's own overwrite prompt is switched off. No is the default, and only button 1
    // goes on.
    if (QFileInfo::exists(file)
        && dialogs().messageBox(QStringLiteral("另存为"),
                                QStringLiteral("文件") + QDir::toNativeSeparators(file)
                                    + QStringLiteral("已经存在，是否要覆盖?"),
                                Icon::Question, Buttons::YesNo, 2)
            != 1)
        return 0;
    return SaveAs(file, type, true);
}

// ---- children ---------------------------------------------------------

DataCore* DataCore::GetChild(const QString& column)
{
    const int c = d_->def->columnIndex(column);
    if (c < 0) return nullptr;
    const Object* o = d_->def->columnObject(c);
    // Only columns edited through a dddw have a child grid.
    if (!o || o->props.get(QStringLiteral("edit.style")) != QLatin1String("dddw")) return nullptr;
    const QString key = d_->def->columns[size_t(c)].name.toLower();
    auto it = d_->children.find(key);
    // The child is made at the first request and then kept, so later calls return the same grid
    // with its rows. It belongs to this grid, and callers must not delete it.
    if (it == d_->children.end()) {
        auto child = std::make_unique<DataCore>();
        child->SetDataObject(o->props.get(QStringLiteral("dddw.name")));
        it = d_->children.emplace(key, std::move(child)).first;
    }
    return it->second.get();
}

} // namespace rt
