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
    // The same empty window, kept under the other names the system knows it by.
    for (const char* raw : {"w_main2", "w_test", "w_windows"}) {
        const QString name = QString::fromLatin1(raw);
        registry.addWindow(name, [name] { return new w_sheet_ancestor(name); });
    }
}

} // namespace ui
