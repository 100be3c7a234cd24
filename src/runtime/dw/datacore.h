#pragma once
// The data grid engine shared by the DataWindow control and the DataStore:
// primary, filter and delete buffers with row and item status, retrieve and
// update in a transaction, filter, sort and find with the grid expression
// language, Describe and Modify over the definition. Rows and columns count
// from 1, as the windows' code does.
#include "runtime/core/money.h"
#include "runtime/dw/typed_amount.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace rt {

class Transaction;

namespace dw {
class Definition;
class Expression;
class Pagination;
struct DwRow;
struct RowSet;
class Value;
} // namespace dw

enum class Buffer { Primary, Filter, Delete };
enum class SaveAsType { Text, CSV, HTMLTable, XLSX };
enum class ItemStatus { NotModified, DataModified, New, NewModified };

class DataCore {
public:
    DataCore();
    virtual ~DataCore();
    DataCore(const DataCore&) = delete;
    DataCore& operator=(const DataCore&) = delete;

    // ---- definition
    QString DataObject() const;
    // Loads a named definition; false when there is none (the grid is then empty).
    bool SetDataObject(const QString& name);
    // Builds the grid from definition text (Describe("DataWindow.Syntax")).
    int Create(const QString& syntax, QString* error = nullptr);
    const dw::Definition* definition() const;
    int columnCount() const;
    QString columnName(int column) const;        // 1-based
    int columnNumber(const QString& name) const; // 0 when none

    // ---- transaction and retrieval
    int SetTransObject(Transaction& t);
    Transaction* transObject() const;
    // Rows read, or -1 (dberror has been raised).
    long Retrieve(const QVariantList& args = {});
    // The rows the definition's period leaves out that its other conditions
    // take (Definition::unplacedSql), with Retrieve's arguments: 0 without
    // such a count, -1 when it cannot be read (nothing is said then).
    long CountUnplaced(const QVariantList& args = {});
    // The rows it counted by their day alone on a day the period cuts
    // (Definition::wholeSql), the same way.
    long CountCountedWhole(const QVariantList& args = {});
    int Reset();
    QString GetSQLSelect() const;
    int SetSQLSelect(const QString& sql);
    // Retrieves the rows of the grid's own statement that meet a condition:
    // SELECT * FROM (<statement>) WHERE <condition>, so an ORDER BY, GROUP BY
    // or OR in the statement keeps its meaning (a closing comment too). The condition names the
    // statement's result columns; each ? in it is a parameter bound to the
    // next of values (a QString as text, QDate, QDateTime, QTime, numbers,
    // Money by their type). The statement stays as it was. Rows read or -1.
    long RetrieveWhere(const QString& condition, const QVariantList& values, const QVariantList& args = {});

    // ---- rows and items
    long RowCount() const;
    long FilteredCount() const;
    long DeletedCount() const;
    long ModifiedCount() const;
    long InsertRow(long before); // 0 appends; answers the new row
    int DeleteRow(long row);     // 0 deletes the current row
    int RowsDiscard(long first, long last, Buffer buffer);

    QString GetItemString(long row, const QString& column, Buffer b = Buffer::Primary, bool original = false) const;
    double GetItemNumber(long row, const QString& column, Buffer b = Buffer::Primary, bool original = false) const;
    Money GetItemDecimal(long row, const QString& column, Buffer b = Buffer::Primary, bool original = false) const;
    QDate GetItemDate(long row, const QString& column, Buffer b = Buffer::Primary, bool original = false) const;
    QDateTime GetItemDateTime(long row, const QString& column, Buffer b = Buffer::Primary, bool original = false) const;
    QVariant GetItem(long row, const QString& column, Buffer b = Buffer::Primary, bool original = false) const;
    bool IsNull(long row, const QString& column, Buffer b = Buffer::Primary) const;
    // Converts to the column's type; -1 when the value does not fit it.
    int SetItem(long row, const QString& column, const QVariant& value);
    int SetItem(long row, const QString& column, Money value);
    int SetItemNull(long row, const QString& column);

    ItemStatus GetItemStatus(long row, const QString& column, Buffer b = Buffer::Primary) const; // "" column: row status
    int ResetUpdate();

    // ---- current row and column, selection
    long GetRow() const;
    int SetRow(long row);
    int ScrollToRow(long row);
    int GetColumn() const;
    QString GetColumnName() const;
    int SetColumn(int column);
    int SetColumn(const QString& column);
    // Moves to another item at once (a click): rowfocuschanged when the row
    // changes, then one itemfocuschanged.
    int setCurrentItem(long row, int column);
    int SelectRow(long row, bool select); // 0: every row
    bool IsSelected(long row) const;
    long GetSelectedRow(long after) const;
    int SetRedraw(bool on);
    bool redraw() const { return redraw_; }

    // ---- the edit control (the view's editor; a DataStore has none)
    virtual QString GetText() const;
    virtual int SetText(const QString& text);
    // Validates the pending edit and puts it into the item: 1, or -1 rejected.
    virtual int AcceptText();
    // Text typed into the edit control and not yet taken into its item.
    virtual bool hasTypedText() const;
    // The road a typed value takes into an item: type check, validation
    // rule, itemchanged. 1 taken, -1 rejected (itemerror raised).
    int applyText(long row, int column, const QString& text);

    // ---- filter, sort, find, expressions
    int SetFilter(const QString& expr); // -1 when the expression is invalid
    QString filterText() const;
    int Filter();
    int SetSort(const QString& spec); // "col A, LookUpDisplay(col2) D"
    QString sortText() const;
    int Sort();
    long Find(const QString& expr, long start, long end) const; // 0 none, -1 invalid
    QString Evaluate(const QString& expr, long row) const;      // "" when invalid
    dw::Value evaluateValue(const QString& expr, long row) const;
    QString LookUpDisplay(const QString& column, long row) const;
    // Display text of an item: code table, format.
    QString displayText(long row, int column) const;
    QString computedText(const QString& name, long row) const; // computed field's value as shown

    // ---- Describe / Modify
    QString Describe(const QString& what) const;
    QString Modify(const QString& spec);
    QStringList objectNames() const;
    // Entry index (from 1) of a column's code table as "display\tdata"; "" when none.
    QString GetValue(const QString& column, int index) const;
    // What only a view knows (scroll positions, rows on the page); the
    // fallback answers for a grid without one.
    virtual QString viewProperty(const QString& key, const QString& fallback) const;
    // The page a print preview shows, 0 when none: page() then answers it,
    // as the preview windows read "page x of y" through Evaluate.
    virtual int shownPage() const { return 0; }

    // ---- sharing and children
    int ShareData(DataCore& secondary); // secondary shows this grid's rows
    int ShareDataOff();
    DataCore* GetChild(const QString& column); // a drop-down's own grid, null when none

    // ---- saving
    // Writes rows: accept pending text first; resetFlags clears the change
    // flags on success. 1 or -1 (dberror raised with the failing row).
    int Update(bool accept = true, bool resetFlags = true);
    // A column whose value in every row Update inserts is a record id
    // claimed in the update's transaction (record_id.h), replacing whatever
    // the row held; empty: none.
    void setRecordIdColumn(const QString& column);

    // ---- files
    // Writes the primary rows to file (the old file survives a failed write):
    // tab-separated text, CSV, an HTML table, or an .xlsx workbook; with the
    // heading texts as the first row when headings. 1 or -1.
    int SaveAs(const QString& file, SaveAsType type, bool headings) const;
    // Asks the operator for the file; a typed ending (.txt, .csv, .htm/.html,
    // .xlsx) is the format, else the file type chosen in the dialog, whose
    // ending the name gets; headings included. An existing file is replaced
    // only when the operator says so. 1 written, 0 cancelled, -1 failed.
    int SaveAs() const;

    // ---- state copy (for the print and layout tools)
    QByteArray GetFullState() const;
    int SetFullState(const QByteArray& state);

    // ---- events: override, or set the handler of one grid
    virtual int itemChanged(long row, const QString& column, const QString& data);
    virtual int itemError(long row, const QString& column, const QString& data);
    virtual void rowFocusChanged(long currentRow);
    virtual void itemFocusChanged(long row, const QString& column);
    virtual int dbError(long code, const QString& text, const QString& sql, Buffer buffer, long row);
    virtual int retrieveStart();
    // After each row read (row: its number in the grid); 1 stops the retrieval there.
    virtual int retrieveRow(long row);
    virtual void retrieveEnd(long rows);

    std::function<int(long, const QString&, const QString&)> onItemChanged;
    std::function<int(long, const QString&, const QString&)> onItemError;
    std::function<void(long)> onRowFocusChanged;
    std::function<void(long, const QString&)> onItemFocusChanged;
    std::function<int(long, const QString&, const QString&, Buffer, long)> onDbError;
    std::function<void(long)> onRetrieveEnd;
    std::function<int(long)> onRetrieveRow;
    // One grid's own check of a number typed into a column, before the
    // program's check of an amount (setTypedAmountCheck): a percentage the
    // column holds as an amount is refused as a percentage, a setting as
    // what its use takes. Asked also when the engine cannot read the text
    // (85.5 in a whole-number column), so its box names the fault. None: a
    // money column's amount is the program's to judge.
    std::function<std::optional<TypedRefusal>(const QString& column, const QString& typed)> onAmountTyped;

    // What a view needs to follow the data.
    enum class Change { Reset, Rows, Item, Current, Selection, Definition };
    virtual void dataChanged(Change what, long row, int column);
    // Rows are about to be inserted, deleted, sorted or filtered: a view
    // puts the operator's pending text into its item first.
    virtual void aboutToChangeRows() { }
    // Rows moved while the view does not redraw.
    virtual void rowsMovedWithoutRedraw() { }

    // Internal: the shared rows, the parsed computed fields.
    dw::RowSet& rows() const;
    const dw::Expression* computeExpression(const QString& name) const;
    QString lookupData(int column, const QVariant& data) const; // code table display of a value
    QVariant initialValue(int column) const;
    // The rows laid out on pages by the print settings, for page() and
    // pagecount(); made again after any change (dw/render.cpp).
    std::shared_ptr<const dw::Pagination> pagination() const;

protected:
    // The default database error and item error messages.
    void showDbError(long code, const QString& text);
    QString name_; // the control's name, for messages

private:
    // A count query of the definition's arguments, bound as Retrieve binds them.
    long countRows(const QString& text, const QVariantList& args);
    void notify(Change what, long row = 0, int column = 0);
    void setStored(long row, int column, QVariant stored); // 0-based column, value in stored form
    void setDefinition(std::shared_ptr<dw::Definition> def);
    void definitionChanged();
    void attach(std::shared_ptr<dw::RowSet> rows);
    void detach();
    void discardRows(std::vector<dw::DwRow>& buffer, long first, long last);
    void applyFilter();
    void applySort();
    int writeRow(const dw::DwRow& r, Buffer b, long row, bool isDelete);
    bool claimRecordIds();
    void keepUntilCommitted();
    void settle(bool committed);
    void forgetUnconfirmed();

    std::shared_ptr<dw::RowSet> rows_;
    Transaction* trans_ = nullptr;
    long currentRow_ = 0;
    int currentColumn_ = 1;
    bool redraw_ = true;
    DataCore* shareSource_ = nullptr;
    struct Private;
    std::unique_ptr<Private> d_;
};

} // namespace rt
