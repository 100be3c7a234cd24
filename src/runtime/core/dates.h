#pragma once
// The one reader of dates and times held as text: what the database stores
// (written by this program, a hand-edited or an imported file) and what is
// typed into a grid. The rows, the grids and the database's own function
// stored_datetime() read a date through it, so that no two of them disagree
// on what a stored date says.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

struct sqlite3;

namespace rt {

// A date, with an optional time after blanks or "T"s: yyyy-m-d, yyyy/m/d,
// yyyy.m.d, yyyy年m月d日 and yyyymmdd; h:mm[:ss[.f…]] and a zone (Z,
// +08:00); spaces around and full-width digits taken; a Julian day number.
// Every text the engine's date() and datetime() read is read as they read
// it: 24:00:00 is the next day's midnight, a fraction rounds to the
// millisecond; but a time with a zone is read as the machine's local time
// of the moment it names, where the engine gives Greenwich time. False when the text is no date (a time
// without its day, "now", 2026-02-30); msecs is -1 when it gives no time.
bool readDateText(QStringView text, QDate& date, int& msecs);
// Invalid when the text is no date.
QDate readDate(QStringView text);
// Invalid when the text is no date; a date alone is at 00:00:00.
QDateTime readDateTime(QStringView text);
// h:mm[:ss[.fff]] alone, in msecs since midnight; -1 when it is none.
int readTimeText(QStringView text);

// A full-width digit or sign typed through a Chinese input method as its
// ASCII one; any other character as it is.
QChar narrowed(QChar c);

// The stored form of a date: "yyyy-MM-dd", or "yyyy-MM-dd HH:mm:ss" when
// the text gives a time; null when the text is no date.
QString storedDateText(QStringView text);

// SQL over a column, for the engine alone (an index, a trigger and sqlite3
// read them): true when it holds a date in its stored form; true when it
// holds text that is no date (what the desks refuse, now findable). A
// required date that is empty or blank is as unreadable as one that is no
// date; an optional one is only missing.
QString storedDateSql(const QString& column);
QString unreadableDateSql(const QString& column, bool required = false);
// The rows of table whose column (written as reference in the query,
// column itself when empty) fall in the period :period_start ..
// :period_end, two moments ("yyyy-MM-dd HH:mm:ss"), both included. A
// stored moment is compared with them; a day stored alone is counted by
// its day, in the period when it lies between the start's day and the
// end's. The bounds are the stored text's own order, so the column's index
// seeks them; the unreadable rows, which may sort between them, come out
// through the table's partial index of them (unreadableDateSql). A sale
// line without a readable day of its own is on its consumption's day.
QString periodSql(const QString& table, const QString& column, const QString& reference = QString());
// A period of whole days: first's first moment, last's last.
QDateTime dayStart(const QDate& first);
QDateTime dayEnd(const QDate& last);
// A definition's query with its placeholders expanded: {period t.c},
// {period t.c AS a} (periodSql), {stored c} and {unreadable t.c}. Null,
// with *error set, when one cannot be read. A period written
// {period t.c AS a SCAN} also gives *scanSql, the query with the table
// read whole (NOT INDEXED), the cheaper way when the period holds most of
// its rows, and *scanTest, a query of the same arguments answering 1 when
// it does.
QString expandDateSql(const QString& sql, QString* error = nullptr, QString* scanSql = nullptr, QString* scanTest = nullptr);

// The club's columns holding a date or a time.
struct DateColumn {
    const char* table;
    const char* column;
    bool required = false; // every row has one: empty is unreadable
    bool dayAlone = true;  // whether the rewrite may store a day without a time
};
const DateColumn* dateColumn(QStringView table, QStringView column);
const std::vector<DateColumn>& dateColumns();
// Rewrites every date in those columns that is not in its stored form but
// readable into that form; leaves the unreadable as they are, a day alone
// where the column says so, and a row whose rewrite a unique key refuses.
// Runs in the caller's transaction; on failure *error says why in the
// operator's words.
bool normaliseStoredDates(sqlite3* db, QString* error);
// Whether normaliseStoredDates would change anything in db (*any), found
// through the columns' partial indexes of unreadable dates where they have
// one; false, with *error set, when the engine fails.
bool holdsDatesToRewrite(sqlite3* db, bool* any, QString* error);

// The rows of a period's date that no period can place (its text is no
// date the program reads; a sale line without its consumption's day
// either): how many, per column. Counted through the columns' partial
// indexes of such dates, so the cost is the rows found. Only the columns
// named ("table.column"), or every period column when none are.
struct UnplacedDates {
    QString table, column;
    qint64 rows = 0;
};
bool countUnplacedDates(sqlite3* db, std::vector<UnplacedDates>& found, QString* error,
                        const QStringList& columns = QStringList());
// What those rows are and where they are corrected, in the operator's
// words; empty when there are none.
QString unplacedDatesText(const std::vector<UnplacedDates>& found);

// Registers stored_datetime(text) on the connection: the date readDateTime
// reads as "yyyy-MM-dd HH:mm:ss", NULL when it reads none. For the queries
// that must also find what the engine's datetime() cannot read.
bool registerDateFunctions(sqlite3* db);

} // namespace rt
