#pragma once
// The query builder's conditions as one SQL condition over the result
// columns of a grid's own statement: columns only from the grid's column
// list, operators and connectors from fixed lists, every value a bound
// parameter.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <vector>

namespace grid {

// One condition row; nothing is a missing cell.
struct QueryRow {
    std::optional<QString> column; // name "/" type, as the column list holds it
    std::optional<QString> relation;
    std::optional<QString> value;
    std::optional<QString> connector;
    std::optional<QDateTime> datetime;
};

struct ComposedQuery {
    QString condition;   // empty: the statement as it is
    QVariantList values; // for the ? of condition, in order
    QString shown;       // the condition with its values written in, to show
};

const QStringList& queryRelations();
const QStringList& queryConnectors();
// A row lacking its column, its operator or any value.
bool incompleteQueryRow(const QueryRow& row);
// The complete rows joined by their connectors (the last row's is not
// used). A missing part, a column not in columns, an operator or connector
// outside the lists, or a value that does not fit its column's type, gives
// no condition at all, as a missing part always has.
ComposedQuery composeQuery(const std::vector<QueryRow>& rows, const QStringList& columns);
// A typed text for LIKE … ESCAPE '\': its \, % and _ match themselves.
QString likeEscaped(const QString& typed);
// The statement the grid runs: its own, narrowed by the condition.
QString wrappedStatement(const QString& statement, const QString& condition);

// Type groups of the column list's type words.
bool queryDateType(const QString& type); // date, datetime, time: the date-time value column
bool queryNumberType(const QString& type);

} // namespace grid
