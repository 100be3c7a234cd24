#pragma once
// Globals of the application that every module reads: the skin and the
// logged-in operator. Set only by the start-up and the login.
#include <QString>

namespace rt {

struct AppGlobals {
    QString appName = QStringLiteral("toolbar");
    QString skin_name;
    // The logged-in operator's u_id (the login sets it): the key of his
    // rights, his password checks and the rows he writes. No password here.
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
