#pragma once
// Globals of the application that every module reads: the skin and the
// logged-in operator. Set only by the start-up and the login.
#include <QString>

namespace rt {

// The logged-in operator (the record the login fills). No password here.
struct OperatorRecord {
    QString loginName; // the operator's u_id: the key of his rights and log rows
};

struct AppGlobals {
    QString appName = QStringLiteral("toolbar");
    QString skin_name;
    OperatorRecord current_operator;
    QString current_operator_name;
    // The line the printed reports carry under their title.
    QString report_second_line;
};

AppGlobals& app();

// Called first in main: local date-times are then converted with the zone
// file read once, not looked up again on every conversion as the C library
// does when TZ is unset (about 5 µs for each date-time a grid reads).
void readTimeZoneOnce();

} // namespace rt
