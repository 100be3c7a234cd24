#include "admin/admin.h"

#include "admin/w_splash.h"
#include "runtime/object.h"

namespace admin {

void registerAdmin(rt::ClassRegistry& registry)
{
    registry.addWindow(QStringLiteral("w_splash"), [] { return new w_splash; });
}

} // namespace admin
