#pragma once
// The rows of a period's date that no period can place (its text is no
// date the program reads; a sale line without its consumption's day
// either), and what the operator is told of them.
#include <QString>
#include <QStringView>
#include <vector>

struct sqlite3;

namespace club {

// How many, per period column (rt::DateColumn::period), in the order of
// rt::dateColumns(). Counted through the columns' partial indexes of such
// dates, so the cost is the rows found. empty: those of them that hold no
// date at all (a date every row has, left empty), not a date misspelled.
struct UnplacedDates {
    QString table, column;
    qint64 rows = 0;
    qint64 empty = 0;
};
bool countUnplacedDates(sqlite3* db, std::vector<UnplacedDates>& found, QString* error);

// What a period column's rows are called, and where the operator corrects
// their dates: a menu and its item, as the frame shows them. A kind no
// window corrects has no item; listed says where its rows are shown with
// their text, when anywhere.
struct UnplacedKind {
    const char* table;
    const char* column;
    const char* rows;
    const char* menu;
    const char* item;
    const char* listed;
};
// Null for a column that is no period's.
const UnplacedKind* unplacedKind(QStringView table, QStringView column);

// What those rows are and where they are corrected, in the operator's
// words, the rows without a date said apart from the misspelled; empty
// when there are none. Everywhere: the start's and the
// restore's box; InReport: the line under a report, of the rows its own
// query leaves out.
enum class UnplacedScope { Everywhere, InReport };
QString unplacedDatesText(const std::vector<UnplacedDates>& found, UnplacedScope scope = UnplacedScope::Everywhere);

// The rows of table.column a report's period counted by their day alone
// (no moment of their booking kept) on a day it begins or ends within, in
// the operator's words, named by their kind (the sales' by default); empty
// for none, or when they could not be counted.
QString rowsCountedWholeText(qint64 rows, QStringView table = {}, QStringView column = {});

} // namespace club
