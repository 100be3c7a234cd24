/*
 * Makes the grid module reachable by name through the runtime's class registry. Objects and
 * windows are entered as factories that build a new instance per call, while functions are entered
 * as wrappers that unpack a QVariantList, call the typed C++ function and pack its result again.
 * Nothing is constructed during registration, but the kit's definitions are registered before the
 * classes are entered.
 */
#include "grid/grid.h"

#include "grid/f_listdberror.h"
#include "grid/f_num2rmb.h"
#include "grid/gf_dw_row_color.h"
#include "grid/kit/definitions.h"
#include "grid/kit/refused_cells.h"
#include "grid/w_autosize_other.h"
#include "grid/uo_editfind.h"
#include "grid/uo_gridsort.h"
#include "grid/w_dw_filter.h"
#include "grid/w_query.h"
#include "grid/wfc_n_tooltip.h"
#include "grid/wfc_u_dw.h"
#include "runtime/dw/datacore.h"
#include "runtime/object.h"
#include "ui/uf_center.h"

#include <QApplication>
#include <QWidget>

namespace grid {

void registerGrid(rt::ClassRegistry& registry)
{
    kit::registerDefinitions();
    // The keyboard hook needs a running application; without one the registrations still go ahead.
    if (qApp) kit::returnKeyboardToGridAfterBoxes();
    registry.addObject(QStringLiteral("wfc_u_dw"), [] { return new wfc_u_dw; });
    registry.addObject(QStringLiteral("wfc_n_cst_dwsrv_sort"), [] { return new wfc_n_cst_dwsrv_sort; });
    registry.addObject(QStringLiteral("wfc_n_cst_dwsrv_rowselection"), [] { return new wfc_n_cst_dwsrv_rowselection; });
    registry.addObject(QStringLiteral("wfc_n_cst_dwsrv_dropdownsearch"), [] { return new wfc_n_cst_dwsrv_dropdownsearch; });
    registry.addObject(QStringLiteral("wfc_n_cst_dwsrv_doubleclickedlist"),
                       [] { return new wfc_n_cst_dwsrv_doubleclickedlist; });
    registry.addObject(QStringLiteral("wfc_n_tooltip"), [] { return new wfc_n_tooltip; });
    registry.addWindow(QStringLiteral("w_dw_filter"), [] { return new w_dw_filter; });
    registry.addWindow(QStringLiteral("w_query"), [] { return new w_query; });
    registry.addObject(QStringLiteral("uo_editfind"), [] { return new uo_editfind; });
    registry.addObject(QStringLiteral("uo_editfind_dw"), [] { return new uo_editfind_dw; });
    registry.addObject(QStringLiteral("uo_gridsort"), [] { return new uo_gridsort; });
    // uf_center(mode, window); mode null centres.
    registry.addFunction(QStringLiteral("uf_center"), [](const QVariantList& a) {
        std::optional<int> mode;
        // A missing argument reads as null as well, because value(0) past the end of the list
        // gives an invalid QVariant.
        if (!a.value(0).isNull()) mode = a.value(0).toInt();
        return QVariant(ui::uf_center(mode, qobject_cast<QWidget*>(a.value(1).value<QObject*>())));
    });
    registry.addFunction(QStringLiteral("f_listdberror"), [](const QVariantList& a) {
        // Arguments left out arrive as 0 or an empty text, not as an error.
        return QVariant(f_listdberror(a.value(0).toLongLong(), a.value(1).toString(), a.value(2).toLongLong()));
    });
    // Null for an amount it refuses.
    registry.addFunction(QStringLiteral("f_num2rmb"), [](const QVariantList& a) {
        const auto text = f_num2rmb(a.value(0).toDouble());
        // The empty optional becomes an invalid QVariant, so a caller can tell a refusal from an
        // empty text.
        return text ? QVariant(*text) : QVariant();
    });
    registry.addFunction(QStringLiteral("gf_dw_row_color"), [](const QVariantList& a) {
        // An argument that is no DataCore is passed on as a null pointer.
        return QVariant(gf_dw_row_color(dynamic_cast<rt::DataCore*>(a.value(0).value<QObject*>()), a.value(1).toString()));
    });
    // Windows of other modules take the auto-resize behaviour by name.
    registry.addFunction(QStringLiteral("w_autosize_other"), [](const QVariantList& a) {
        auto* w = qobject_cast<rt::Window*>(a.value(0).value<QObject*>());
        // Answers -1 when the argument is no rt::Window, null included, and 1 once the behaviour
        // is attached.
        if (!w) return QVariant(-1);
        attachAutosize(w);
        return QVariant(1);
    });
}

} // namespace grid
