// The host: registers every module's classes and starts the application object.
#include "app/modules.h"
#include "runtime/desktop.h"
#include "runtime/core/globals.h"
#include "shell/app_toolbar.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv)
{
    rt::readTimeZoneOnce();
    QApplication app(argc, argv);
    // Every window shows the club's dumbbell, not Qt's mark.
    app.setWindowIcon(QIcon(QStringLiteral(":/icons/clubmain.png")));
    app.setDesktopFileName(QStringLiteral("clubmain"));
    rt::desktop::installQtTranslations();
    app::registerModules(rt::classes());

    shell::ApplicationToolbar toolbar;
    toolbar.create();
    int rc = 1;
    if (toolbar.open()) rc = app.exec();
    toolbar.destroy();
    return rc;
}
