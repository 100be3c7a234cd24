#pragma once
// Conditions over a grid's columns turned into one filter expression of the
// grid's language. Columns come only from the grid's own field list,
// operators and connectors from fixed lists, and every value is written as a
// typed literal, so nothing the operator types is read as expression text.
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace rt {
class DataCore;
}

namespace grid {

// One column the filter offers: its header text, the type code followed by
// the column name, and its database name.
struct FilterField {
    QString text;
    QString field;
    QString dbName;
};

// c text, d date, t date and time, i time, n number (and anything else).
QChar filterTypeCode(const QString& coltype);
// The visible columns of a grid that have a header text or a tag, in column order.
std::vector<FilterField> filterFields(const rt::DataCore& dw);

// The comparison operators a condition may use.
const QStringList& filterRelations();

struct FilterCondition {
    QString connector; // "and" or "or"
    QString field;     // type code + column name
    QString relation;
    QString value;
};

enum class FilterBuild { Done, BadDate, BadTime };
struct FilterResult {
    QString expression;
    FilterBuild outcome = FilterBuild::Done;
};

// Writes the usable conditions in the order given; a row whose field is not
// one of allowedFields or whose operator is not one of filterRelations() is
// skipped. A date or time that cannot be read ends the build there, keeping
// what the rows before it gave.
FilterResult buildFilterExpression(const std::vector<FilterCondition>& rows, const QStringList& allowedFields);

enum class FilterJoin { Replace, Widen, Narrow };
// The grid's present filter joined with a new one; "1=1" and an empty
// present filter are never joined.
QString joinFilter(const QString& current, const QString& built, FilterJoin join);

// A code table "display<TAB>data/…" as (data, display) pairs; a last entry
// without its "/" counts too.
std::vector<std::pair<QString, QString>> codeTableEntries(const QString& values);

} // namespace grid
