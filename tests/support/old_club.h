#pragma once
// A club's database of an earlier version, as a run folder of that version
// holds it after years of sales: for the first start of a new version on it
// (one desk or two), and for the restore of its backup.
#include <QString>

namespace testing_support {

// The delivered database brought to version, then given lines sale lines
// (two to a header) and their headers, as the desks of that version booked
// them, in file (made, private). Empty on success, else why not.
QString makeOldClub(const QString& file, int version, int lines);

} // namespace testing_support
