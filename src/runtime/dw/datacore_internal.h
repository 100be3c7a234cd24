#pragma once
// Pieces of the grid engine shared by its source files.
#include "runtime/dw/datacore.h"
#include "runtime/dw/def.h"
#include "runtime/dw/expr.h"
#include "runtime/dw/rowset.h"

#include <QHash>
#include <map>

namespace rt::dw {

// A column value as the expression language sees it.
Value toValue(const QVariant& v, ColType t);
// Whether an item of a date, time or date-time column is shown as the text
// the database holds: one the column cannot read as its kind, or a day
// alone where a time is due.
bool shownAsStored(const QVariant& v, ColType t);
// The same of a row's item, read from its compact form.
Value itemValue(const Items& items, size_t c, ColType t);
// A value given to SetItem in the column's stored form; ok=false when it does not fit.
QVariant toStored(const QVariant& v, ColType t, bool* ok);
// Text typed by the operator in the column's stored form; null for blank text.
QVariant parseText(const QString& text, ColType t, bool* ok);
// "display\tdata/display\tdata/" code tables.
std::vector<std::pair<QString, QString>> parseCodeTable(const QString& values);
// The tab that separates a property's default from its expression.
QString propDefault(const QString& value);
QString propExpression(const QString& value);

// Every name the expression reads is a column (or #n) or a computed field.
bool namesKnown(const Expression& e, const Definition& def);
// A computed field that reads itself, directly or through others; "" none.
QString selfReferencingCompute(const Definition& def);

// page() and pagecount() as the grid prints (dw/render.cpp).
int printedPageOfRow(const DataCore& core, long row);
int printedPageCount(const DataCore& core);

// An expression context over one buffer of a grid.
class BufferContext : public Context {
public:
    BufferContext(const DataCore& core, const std::vector<DwRow>& rows);
    int rowCount() const override { return int(rows_.size()); }
    int currentRow() const override;
    bool hasName(QStringView name) const override;
    Value value(QStringView name, int row) const override;
    Value valueByNumber(int column, int row) const override;
    QString lookupDisplay(QStringView column, int row) const override;
    int indexOf(QStringView name) const override;
    Value valueAt(int index, int row) const override;
    quint64 revision() const override { return revision_; }
    const void* identity() const override { return &rows_; }
    bool groupRange(int level, int row, int& first, int& last) const override;
    int aggregateLevel() const override { return level_; }
    void setAggregateLevel(int level) { level_ = level; }
    // The printed page of a row and the number of pages (dw/render.cpp).
    int page(int row) const override;
    int pageCount() const override;

    // A typed value to stand in for one item (validation of pending text).
    void substitute(int row, int column, const Value& v)
    {
        subRow_ = row;
        subCol_ = column;
        subValue_ = v;
        revision_ = nextRevision();
    }

private:
    const DataCore& core_;
    const Definition& def_;
    const std::vector<DwRow>& rows_;
    quint64 revision_;
    int subRow_ = 0, subCol_ = -1;
    int level_ = 0;
    Value subValue_;
};

} // namespace rt::dw
