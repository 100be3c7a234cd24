#pragma once
// Every module's classes, registered in one place for the program and for
// the tests that need the whole program's registry.
#include "admin/admin.h"
#include "cards/cards.h"
#include "errors/errors.h"
#include "frontdesk/frontdesk.h"
#include "goods/goods.h"
#include "grid/grid.h"
#include "grid/kit/typed_fields.h"
#include "printing/printing.h"
#include "reports/reports.h"
#include "runtime/object.h"
#include "shell/shell.h"
#include "ui/ui.h"

namespace app {

inline void registerModules(rt::ClassRegistry& classes)
{
    // Every window the program opens reads a card reader and a scanner by
    // what it declared, and refuses a read anywhere else.
    kit::attachTypedFieldsToEveryWindow();
    shell::registerShell(classes);
    admin::registerAdmin(classes);
    cards::registerCards(classes);
    goods::registerGoods(classes);
    reports::registerReports(classes);
    frontdesk::registerFrontdesk(classes);
    printing::registerPrinting(classes);
    errors::registerErrors(classes);
    grid::registerGrid(classes);
    ui::registerUi(classes);
}

} // namespace app
