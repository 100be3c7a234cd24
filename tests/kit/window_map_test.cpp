// docs/windows.md maps every window class to the way an operator reaches it
// and to its file. These tests keep the map in step with the registry and
// the main menu, so that it cannot drift as windows come and go.
#include "app/modules.h"
#include "runtime/window.h"
#include "shell/menu.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QString kSourceDir = QStringLiteral(CLUBMAIN_SOURCE_DIR);

struct Row {
    int line = 0;
    QString className, reach, purpose, file;
};

QString unquoted(QString cell)
{
    cell = cell.trimmed();
    if (cell.size() >= 2 && cell.startsWith(QLatin1Char('`')) && cell.endsWith(QLatin1Char('`')))
        cell = cell.mid(1, cell.size() - 2);
    return cell;
}

// The table's rows: the lines that begin with a class in backticks.
QList<Row> mapRows()
{
    QFile f(kSourceDir + QStringLiteral("/docs/windows.md"));
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << f.fileName().toStdString();
        return {};
    }
    QList<Row> rows;
    int line = 0;
    for (const QString& text : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        ++line;
        if (!text.startsWith(QStringLiteral("| `"))) continue;
        const QStringList cells = text.split(QLatin1Char('|'));
        // "| a | b | c | d |" splits into six: empty ends around four cells.
        if (cells.size() != 6) {
            ADD_FAILURE() << "line " << line << " does not have four cells: " << text.toStdString();
            continue;
        }
        rows << Row{line, unquoted(cells[1]), cells[2].trimmed(), cells[3].trimmed(), unquoted(cells[4])};
    }
    return rows;
}

// A menu text as the map writes it: no accelerator, no brackets round a title.
QString plainMenuText(QString text)
{
    static const QRegularExpression accelerator(QStringLiteral("[（(][^（）()]*[）)]$"));
    text.remove(accelerator);
    text.remove(QChar(0xFF3B)).remove(QChar(0xFF3D)); // ［ ］
    return text.trimmed();
}

TEST(WindowMap, EveryRegisteredWindowHasOneRowAndEveryRowNamesARegisteredWindowAndItsFile)
{
    rt::ClassRegistry registry;
    app::registerModules(registry);
    const QStringList registered = registry.windowNames();
    ASSERT_FALSE(registered.isEmpty());

    const QList<Row> rows = mapRows();
    QHash<QString, int> rowsPerClass; // class names are case-insensitive
    for (const Row& row : rows) {
        ++rowsPerClass[row.className.toLower()];
        EXPECT_TRUE(registry.hasWindow(row.className))
            << "line " << row.line << ": " << row.className.toStdString() << " is not a registered window";
        EXPECT_FALSE(row.reach.isEmpty() || row.purpose.isEmpty())
            << "line " << row.line << ": " << row.className.toStdString() << " needs both its way and its purpose";
        EXPECT_TRUE(row.file.startsWith(QStringLiteral("src/")) && QFileInfo(kSourceDir + u'/' + row.file).isFile())
            << "line " << row.line << ": " << row.className.toStdString()
            << " names no source file: " << row.file.toStdString();
    }
    for (const QString& name : registered)
        EXPECT_EQ(rowsPerClass.value(name.toLower()), 1) << name.toStdString() << " needs exactly one row";
}

// A window the main menu opens is reached by that menu path: the row of its
// class names it ("group › item"), so a moved or renamed command shows here.
TEST(WindowMap, TheRowOfEveryWindowTheMainMenuOpensNamesItsMenuPath)
{
    QHash<QString, QString> reachOf;
    for (const Row& row : mapRows()) reachOf.insert(row.className.toLower(), row.reach);

    int checked = 0;
    for (const shell::MenuGroupDef& group : shell::mainMenuDefinition()) {
        const QString groupText = plainMenuText(QString::fromUtf8(group.text));
        std::function<void(const shell::MenuItemDef&)> visit = [&](const shell::MenuItemDef& item) {
            const QString window = QString::fromUtf8(item.window);
            if (!window.isEmpty() && item.act != shell::Act::TriggerEvent) {
                ++checked;
                const QString path = groupText + QStringLiteral(" › ") + plainMenuText(QString::fromUtf8(item.text));
                EXPECT_TRUE(reachOf.value(window.toLower()).contains(path))
                    << window.toStdString() << " should be reached by " << path.toStdString();
            }
            for (const shell::MenuItemDef& sub : item.items) visit(sub);
        };
        for (const shell::MenuItemDef& item : group.items) visit(item);
    }
    EXPECT_GT(checked, 0);
}

} // namespace
