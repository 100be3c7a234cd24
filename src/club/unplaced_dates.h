#pragma once
// The rows of a period's date that no period can place (its text is no
// date the program reads; a sale line without its consumption's day
// either), and what the operator is told of them.
#include <QString>
#include <QStringList>
#include <vector>

struct sqlite3;

namespace club {

// How many, per column. Counted through the columns' partial indexes of
// such dates, so the cost is the rows found. Only the columns named
// ("table.column"), or every period column when none are.
struct UnplacedDates {
    QString table, column;
    qint64 rows = 0;
};
bool countUnplacedDates(sqlite3* db, std::vector<UnplacedDates>& found, QString* error,
                        const QStringList& columns = QStringList());
// What those rows are and where they are corrected, in the operator's
// words; empty when there are none.
QString unplacedDatesText(const std::vector<UnplacedDates>& found);

} // namespace club
