/*
 * Leads every entry to one report window: the overloads reduce their input to a DbStatus, and
 * f_error_trap either reuses the open window or opens a new one with the status as a map.
 */
#include "errors/error_entry.h"

#include "errors/w_error_trap.h"
#include "runtime/object.h"
#include "runtime/core/transaction.h"
#include "runtime/window.h"

namespace errors {

void uf_error(const QString& message, const DbStatus& failed)
{
    // Must be set before f_error_trap, because the window reads runtime_error while it builds the
    // report.
    rt::runtime_error().text = message;
    f_error_trap(failed);
}

void uf_error(const QString& message) { uf_error(message, DbStatus::of(rt::sqlca())); }

int f_error_trap(const DbStatus& status)
{
    if (auto* open = qobject_cast<w_error_trap*>(rt::findWindow(QStringLiteral("w_error_trap")))) {
        // A second error while the first report is on screen still gets its report.
        if (open->report(status)) {
            open->raise();
            open->activateWindow();
        }
        return 1;
    }
    rt::openWindow(QStringLiteral("w_error_trap"), status.toVariant());
    return 1;
}

int f_error_trap(rt::Transaction& t) { return f_error_trap(DbStatus::of(t)); }

} // namespace errors
