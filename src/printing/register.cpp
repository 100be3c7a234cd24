/*
 * Enters the printing windows and functions in a class registry under their string names. A window
 * name gets a factory that builds a new window on each call. A function name gets a lambda that
 * takes the first argument of the list as the grid and hands it to the typed function. Calls
 * without a grid stop in the lambda: the two print functions answer -1, the two preview functions
 * do nothing, and these return an empty value either way.
 */
#include "printing/printing.h"

#include "printing/print_entry.h"
#include "printing/w_dw_print_preview_popup.h"
#include "printing/w_dw_prnpreview.h"
#include "printing/w_dw_prnpreview_printer.h"
#include "printing/w_print_setup.h"
#include "printing/w_printer.h"
#include "printing/w_printtool.h"
#include "runtime/dw/datacore.h"
#include "runtime/object.h"

namespace printing {

namespace {
// An empty list and a value that holds no object both give null, and the cast in gridArg keeps
// null as null, so one null test covers every wrong argument.
QObject* objectArg(const QVariantList& args) { return args.isEmpty() ? nullptr : args[0].value<QObject*>(); }
// The grid argument: a DataWindow control or a DataStore.
const rt::DataCore* gridArg(const QVariantList& args) { return dynamic_cast<const rt::DataCore*>(objectArg(args)); }
} // namespace

void registerPrinting(rt::ClassRegistry& registry)
{
    registry.addWindow(QStringLiteral("w_print_setup"), [] { return new w_print_setup; });
    registry.addWindow(QStringLiteral("w_printtool"), [] { return new w_printtool; });
    // One class serves both preview names; the flag selects its receipt form.
    registry.addWindow(QStringLiteral("w_dw_print_preview_popup"), [] { return new w_dw_print_preview_popup(false); });
    registry.addWindow(QStringLiteral("w_dw_print_preview_popup_danju"), [] { return new w_dw_print_preview_popup(true); });
    registry.addWindow(QStringLiteral("w_dw_prnpreview"), [] { return new w_dw_prnpreview; });
    registry.addWindow(QStringLiteral("w_printer"), [] { return new w_printer; });
    registry.addWindow(QStringLiteral("w_dw_prnpreview_printer"), [] { return new w_dw_prnpreview_printer; });

    registry.addFunction(QStringLiteral("sys_print_report"), [](const QVariantList& args) -> QVariant {
        const rt::DataCore* grid = gridArg(args);
        return grid ? sys_print_report(*grid) : -1;
    });
    registry.addFunction(QStringLiteral("sys_print_danju"), [](const QVariantList& args) -> QVariant {
        const rt::DataCore* grid = gridArg(args);
        return grid ? sys_print_danju(*grid) : -1;
    });
    registry.addFunction(QStringLiteral("gf_dw_printpreview_popup"), [](const QVariantList& args) -> QVariant {
        // gridArg only tests the argument here; the preview gets the object itself.
        if (gridArg(args)) gf_dw_printpreview_popup(objectArg(args));
        return {};
    });
    registry.addFunction(QStringLiteral("gf_dw_printpreview_popup_danju"), [](const QVariantList& args) -> QVariant {
        if (gridArg(args)) gf_dw_printpreview_popup_danju(objectArg(args));
        return {};
    });
}

} // namespace printing
