#pragma once
// Files holding, as dates, the words the engine's date functions read as the
// clock ("now" in any case, "subsec"), as a hand edit past the triggers
// leaves them: for the tests of the start and of the restore.
#include <QString>
#include <QStringList>

namespace testing_support {

// Per table of a date column: the columns that mark a test's row and their
// values (%1: the row's number).
struct DateRowTable {
    const char* name;
    const char* columns;
    const char* values;
};
extern const DateRowTable kDateRowTables[13];
// The first of a table's marking columns.
QString dateRowKey(const QString& table);

extern const char* const kClockWords[5];

// The first version's database copied to file and upgraded to version, with
// a row per clock word in each table of a date column ("W1"…), each of its
// date columns holding the word where that version's indexes let it, and a
// day elsewhere. Answers the columns holding the words ("table.column"),
// empty when the file could not be made (*error says why).
QStringList writeClockWords(const QString& file, int version, QString* error);

// Whether file keeps the words in those columns as they were, finds each by
// the unreadable rule, counts none in a period of every day, and is sound:
// empty when so, otherwise what differs.
QString clockWordsKept(const QString& file, const QStringList& columns);

} // namespace testing_support
