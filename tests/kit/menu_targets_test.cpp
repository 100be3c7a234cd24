// Every window opened by name is one some module registers: a command or a
// button whose class is missing does nothing at the desk. The menus name
// their windows as data; the code names them as "w_…" literals, each checked
// here where it is written.
#include "app/modules.h"
#include "runtime/window.h"
#include "shell/menu.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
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

// Every "w_…" literal in the program's sources (an open, a picker, a form's
// entry window, a registration) names a class of the registry, or the one
// global function named like a window.
TEST(MenuTargets, EveryWindowNameWrittenInTheSourcesIsRegistered)
{
    rt::ClassRegistry classes;
    app::registerModules(classes);
    // Made by its one opener with new, never by name.
    const QStringList madeDirectly = {QStringLiteral("w_out_sk")};

    static const QRegularExpression literal(QStringLiteral("\"(w_[A-Za-z0-9_]+)\""));
    const QString root = QStringLiteral(CLUBMAIN_SOURCE_DIR "/");
    QDirIterator it(root + QStringLiteral("src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    int checked = 0;
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        const QString file = f.fileName().mid(root.size());
        int line = 0;
        for (const QString& text : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            ++line;
            for (const QRegularExpressionMatch& m : literal.globalMatch(text)) {
                const QString name = m.captured(1);
                ++checked;
                EXPECT_TRUE(classes.hasWindow(name) || classes.hasFunction(name) || madeDirectly.contains(name))
                    << file.toStdString() << ":" << line << ": \"" << name.toStdString() << "\" names no registered window";
            }
        }
    }
    EXPECT_GT(checked, 0);
}

} // namespace
