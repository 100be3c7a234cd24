/*
 * Hands out one process-wide state object and gives TZ a default.
 */
#include "runtime/core/globals.h"

#include <QFileInfo>

namespace rt {

AppGlobals& app()
{
    static AppGlobals g;
    return g;
}

void readTimeZoneOnce()
{
    // A non-empty TZ is kept; an empty one counts as unset.
    if (qEnvironmentVariableIsEmpty("TZ") && QFileInfo::exists(QStringLiteral("/etc/localtime")))
        qputenv("TZ", ":/etc/localtime");
}

} // namespace rt
