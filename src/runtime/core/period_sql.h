#pragma once
// The SQL of a stored date and of a period over a date column, for the
// engine alone (an index, a trigger and the grids' queries read it), and
// the expansion of the date placeholders a grid's query is written with.
#include <QDateTime>
#include <QString>

namespace rt {

// SQL over a column: true when it holds a date in its stored form; true
// when it holds text that is no date (what the desks refuse, now
// findable). A required date that is empty or blank is as unreadable as
// one that is no date; an optional one is only missing.
QString storedDateSql(const QString& column);
QString unreadableDateSql(const QString& column, bool required = false);
// The rows of table whose column (written as reference in the query,
// column itself when empty) fall in the period :period_start ..
// :period_end, two moments ("yyyy-MM-dd HH:mm:ss"), both included. A
// stored moment is compared with them; a day stored alone is counted by
// its day, in the period when it lies between the start's day and the
// end's. The bounds are the stored text's own order, so the column's index
// seeks them; the unreadable rows, which may sort between them, come out
// through the table's partial index of them (unreadableDateSql). A day kept
// beside its row's place (rt::momentOf) is found by the place instead: a
// sale by the moment it was booked.
QString periodSql(const QString& table, const QString& column, const QString& reference = QString());
// The rows of table no period places by its column: the unreadable, or,
// for a day kept beside its place, those without a place. Written as
// periodSql's reference is.
QString unplacedSql(const QString& table, const QString& column, const QString& reference = QString());
// The rows a period of :period_start and :period_end counts by their day
// alone on a day it takes only a part of: a sale without the moment it was
// booked, or a row of any other table whose date holds a day alone.
QString countedWholeSql(const QString& table, const QString& column, const QString& reference = QString());
// A period of whole days: first's first moment, last's last.
QDateTime dayStart(const QDate& first);
QDateTime dayEnd(const QDate& last);
// A definition's query with its placeholders expanded: {period t.c},
// {period t.c AS a} (periodSql), {unplaced t.c AS a} (unplacedSql),
// {whole t.c AS a} (countedWholeSql),
// {stored c}, {unreadable t.c}, and
// {table t} or {table t AS a}, a table the query reads. Null, with *error
// set, when one cannot be read. A period written {period t.c AS a SCAN}
// also gives *scanSql, the query with its table (named once as
// {table t AS a}) read whole, the cheaper way when the period holds most
// of its rows, and *scanTest, a query of the same arguments answering 1
// when it does.
QString expandDateSql(const QString& sql, QString* error = nullptr, QString* scanSql = nullptr, QString* scanTest = nullptr);
// The counts a query with one period is read with, made from the query
// itself, so that its conditions are written once: *unplaced, the rows its
// other conditions take that no period places (driven by those rows, found
// through their index), and *whole, the rows of its period counted by
// their day alone on a day it cuts ({whole …}). Both keep their
// placeholders, for expandDateSql. False, with *error set, for a query
// whose rows cannot be counted so: more than one period, a period that is
// not one of its WHERE's conditions joined by AND, or rows filtered again
// after that WHERE (HAVING, LIMIT, a compound, an outer WHERE or inner join).
bool periodCountsSql(const QString& sql, QString* unplaced, QString* whole, QString* error = nullptr);

} // namespace rt
