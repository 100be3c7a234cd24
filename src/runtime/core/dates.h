#pragma once
// The one reader of dates and times held as text: what the database stores
// (written by this program, a hand-edited or an imported file) and what is
// typed into a grid. The rows, the grids, the upgrade's rewrite and the
// database's own function stored_datetime() read a date through it, so
// that no two of them disagree on what a stored date says.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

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
// the text gives a time; null when the text is no date. What the upgrade's
// rewrite stores.
QString storedDateText(QStringView text);

// Registers stored_datetime(text) on the connection: the date readDateTime
// reads as "yyyy-MM-dd HH:mm:ss", NULL when it reads none. For the queries
// that must also find what the engine's datetime() cannot read.
bool registerDateFunctions(sqlite3* db);

} // namespace rt
