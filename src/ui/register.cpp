#include "ui/ui.h"

#include "runtime/object.h"
#include "ui/w_calendar_1.h"
#include "ui/w_taskbar.h"

namespace ui {

void registerUi(rt::ClassRegistry& registry)
{
    registry.addWindow(QStringLiteral("w_calendar_1"), [] { return new w_calendar_1; });
    registry.addWindow(QStringLiteral("w_taskbar"), [] { return new w_taskbar; });
    registry.addWindow(QStringLiteral("w_taskbar_sheet"), [] { return new w_taskbar_sheet; });
    registry.addWindow(QStringLiteral("w_sheet_ancestor"), [] { return new w_sheet_ancestor; });
}

} // namespace ui
