#pragma once
// Record ids made from the clock: "yymmddhhmmssff" (two digits each for
// year, month, day, hour, minute, second and hundredths). Ids handed out by
// this process never repeat: a second id in the same hundredth of a second
// (or after the clock went back) is the next free hundredth after the last.
#include <QString>

class QDateTime;

namespace rt {

QString nextRecordId();
// The same with the clock reading given; for the clock-bound cases.
QString nextRecordId(const QDateTime& now);

} // namespace rt
