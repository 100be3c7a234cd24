// The host: registers every module's classes and starts the application object.
#include "admin/admin.h"
#include "cards/cards.h"
#include "goods/goods.h"
#include "reports/reports.h"
#include "printing/printing.h"
#include "errors/errors.h"
#include "frontdesk/frontdesk.h"
#include "grid/grid.h"
#include "runtime/globals.h"
#include "runtime/object.h"
#include "shell/app_toolbar.h"
#include "shell/shell.h"
#include "ui/ui.h"

#include <QApplication>

int main(int argc, char** argv)
{
    rt::readTimeZoneOnce();
    QApplication app(argc, argv);
    rt::ClassRegistry& classes = rt::classes();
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

    shell::ApplicationToolbar toolbar;
    toolbar.create();
    int rc = 1;
    if (toolbar.open()) rc = app.exec();
    toolbar.destroy();
    return rc;
}
