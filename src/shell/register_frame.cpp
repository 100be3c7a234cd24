/*
 * Fills the registry with the start-up, login, frame and menu entries, so that callers such as the
 * login can open windows by name. Windows and menus are stored as factories and nothing is built
 * here. The two functions unpack their argument from a variant list.
 */
#include "shell/f_get_menu.h"
#include "shell/menu.h"
#include "shell/w_animate.h"
#include "shell/w_doyouknow.h"
#include "shell/w_login.h"
#include "shell/w_main.h"
#include "shell/w_message.h"
#include "shell/w_toolbar.h"
#include "shell/window_center.h"

#include "runtime/object.h"

#include <QWidget>

namespace shell {

// Start-up road, login, frame and menu.
void registerFrame(rt::ClassRegistry& registry)
{
    registry.addWindow(QStringLiteral("w_login"), [] { return new w_login; });
    registry.addWindow(QStringLiteral("w_main"), [] { return new w_main; });
    registry.addWindow(QStringLiteral("w_mainsplash"), [] { return new w_mainsplash; });
    registry.addWindow(QStringLiteral("w_message"), [] { return new w_message; });
    registry.addWindow(QStringLiteral("w_doyouknow"), [] { return new w_doyouknow; });
    registry.addWindow(QStringLiteral("w_animate"), [] { return new w_animate; });
    registry.addWindow(QStringLiteral("w_toolbar"), [] { return new w_toolbar; });
    // The factory holds a reference to its definition, not a copy, so the definitions must outlive
    // the registry's use of it.
    for (const MenuDef& m : menuDefinitions()) registry.addObject(QString::fromUtf8(m.name), [&m] { return createMenu(m); });
    registry.addFunction(QStringLiteral("f_get_menu"), [](const QVariantList& args) {
        f_get_menu(args.isEmpty() ? nullptr : args.first().value<QObject*>());
        return QVariant();
    });
    // A missing argument, or an object that is not a widget, reaches window_center as a null
    // pointer.
    registry.addFunction(QStringLiteral("window_center"), [](const QVariantList& args) {
        return QVariant(window_center(args.isEmpty() ? nullptr : qobject_cast<QWidget*>(args.first().value<QObject*>())));
    });
}

} // namespace shell
