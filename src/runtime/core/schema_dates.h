#pragma once
// The schema's date columns: the columns its triggers and partial indexes of
// unreadable dates are made for, and the days kept beside a place.
// Data of the schema, beside its steps: the upgrade's rewrite and the
// periods of the grids' queries read it from here.
#include <QStringView>
#include <vector>

namespace rt {

// The club's columns holding a date or a time.
struct DateColumn {
    const char* table;
    const char* column;
    bool required = false; // every row has one: empty is unreadable
    bool dayAlone = true;  // whether the rewrite may store a day without a time
    // A period's date: reports place rows by it, and a partial index finds
    // its unreadable ones (the rows no period places).
    bool period = true;
};
const DateColumn* dateColumn(QStringView table, QStringView column);
const std::vector<DateColumn>& dateColumns();
// Whether table.column is a date every row has.
bool requiredDate(QStringView table, QStringView column);

// A day kept beside the place a period finds its row by (moment): the
// moment the row was booked, on that day, or the day alone where the
// moment is not known, in its stored form; null for a row without a
// readable day (a sale line without one has its consumption's place). A
// sale's and a consumption's: a row is unplaced exactly when it has none.
struct MomentOf {
    const char* table;
    const char* column;
    const char* moment;
};
// The rule for table.column; null when its rows keep no moment.
const MomentOf* momentOf(QStringView table, QStringView column);

} // namespace rt
