// Every window a menu opens by name is one some module registers: a command
// whose class is missing does nothing at the desk.
#include "app/modules.h"
#include "runtime/window.h"
#include "shell/menu.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

TEST(MenuTargets, EveryWindowAMenuOpensIsRegistered)
{
    rt::ClassRegistry& classes = rt::classes();
    app::registerModules(classes);

    int checked = 0;
    std::function<void(const char*, const shell::MenuItemDef&)> visit = [&](const char* menu,
                                                                            const shell::MenuItemDef& item) {
        const QString window = QString::fromUtf8(item.window);
        if ((item.act == shell::Act::OpenWindow || item.act == shell::Act::OpenSheet) && !window.isEmpty()) {
            ++checked;
            EXPECT_TRUE(classes.hasWindow(window)) << menu << " " << item.text << " → " << item.window;
        }
        for (const shell::MenuItemDef& sub : item.items) visit(menu, sub);
    };
    for (const shell::MenuDef& menu : shell::menuDefinitions())
        for (const shell::MenuGroupDef& group : menu.groups)
            for (const shell::MenuItemDef& item : group.items) visit(menu.name, item);
    EXPECT_GT(checked, 0);
}

} // namespace
