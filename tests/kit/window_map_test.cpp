// docs/windows.md maps every window class to the way an operator reaches it,
// to its file and to the definition files of its grids. These tests keep the
// map in step with the registry, the main menu and the windows' grids, so
// that it cannot drift as windows come and go.
#include "support/testenv.h"

#include "every_module.h"
#include "app/modules.h"
#include "runtime/dw/datawindow.h"
#include "runtime/window.h"
#include "shell/menu.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

namespace {

const QString kSourceDir = QStringLiteral(CLUBMAIN_SOURCE_DIR);

struct Row {
    int line = 0;
    QString className, reach, purpose, file;
    QStringList grids; // the definition files of its grids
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
        // "| a | b | c | d | e |" splits into seven: empty ends around five cells.
        if (cells.size() != 7) {
            ADD_FAILURE() << "line " << line << " does not have five cells: " << text.toStdString();
            continue;
        }
        QStringList grids;
        for (const QString& file : cells[5].split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (unquoted(file) != QStringLiteral("—")) grids << unquoted(file);
        rows << Row{line, unquoted(cells[1]), cells[2].trimmed(), cells[3].trimmed(), unquoted(cells[4]), grids};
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

// A row that says how its window ranks ("ranked by 销售金额, then 销售数量")
// names the headings of the columns its grid sorts by, in their order.
TEST(WindowMap, ARankingRowNamesTheColumnsItsGridSortsBy)
{
    static const QRegularExpression rankedBy(QStringLiteral("ranked by (\\S+?)(?: \\(.*?\\))?(?:, then (\\S+?))?[ ;(]"));
    static const QRegularExpression orderBy(QStringLiteral("ORDER BY (.*)$"));
    int checked = 0;
    for (const Row& row : mapRows()) {
        const auto m = rankedBy.match(row.purpose + u' ');
        if (!m.hasMatch()) continue;
        ++checked;
        SCOPED_TRACE(row.className.toStdString());
        ASSERT_EQ(row.grids.size(), 1);
        QFile f(kSourceDir + u'/' + row.grids.first());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QJsonObject def = QJsonDocument::fromJson(f.readAll()).object();
        QHash<QString, QString> headings;
        for (const QJsonValue& o : def[QLatin1String("objects")].toArray())
            headings.insert(o[QLatin1String("name")].toString(), o[QLatin1String("text")].toString());
        const QString select = def[QLatin1String("table")].toObject()[QLatin1String("select")].toString();
        const auto order = orderBy.match(select);
        ASSERT_TRUE(order.hasMatch()) << select.toStdString();
        QStringList sortedBy;
        for (const QString& term : order.captured(1).split(u','))
            sortedBy << headings.value(term.trimmed().section(u' ', 0, 0) + QStringLiteral("_t"), term.trimmed());
        QStringList named{m.captured(1)};
        if (m.hasCaptured(2)) named << m.captured(2);
        EXPECT_EQ(sortedBy.mid(0, named.size()), named) << row.purpose.toStdString();
    }
    EXPECT_GT(checked, 0);
}

// The definition files under src/ by definition name: d_x is src/…/d_x.json.
QHash<QString, QString> definitionFiles()
{
    QHash<QString, QString> files;
    QDirIterator it(kSourceDir + QStringLiteral("/src"), {QStringLiteral("d_*.json")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = it.fileInfo().completeBaseName();
        EXPECT_FALSE(files.contains(name)) << "two files define " << name.toStdString();
        files.insert(name, path.mid(kSourceDir.size() + 1));
    }
    return files;
}

// The definition names a window's grids hold once it is made.
QStringList definitionsOf(const rt::Window* w)
{
    QStringList names;
    for (const rt::DataWindow* dw : w->findChildren<rt::DataWindow*>())
        if (!dw->DataObject().isEmpty() && !names.contains(dw->DataObject())) names << dw->DataObject();
    return names;
}

class WindowMapGrids : public kit_testing::EveryModuleTest { };

// Where a window's rows come from: the row of every class names the
// definition files of the grids the window holds once it is made, so a
// reader finds the statement behind a window without reading its code.
TEST_F(WindowMapGrids, TheRowOfEveryWindowNamesTheDefinitionFilesOfItsGrids)
{
    const QHash<QString, QString> fileOf = definitionFiles();
    QHash<QString, Row> rowOf;
    for (const Row& row : mapRows()) rowOf.insert(row.className.toLower(), row);

    for (const QString& name : rt::classes().windowNames()) {
        SCOPED_TRACE(name.toStdString());
        std::unique_ptr<rt::Window> w(rt::classes().createWindow(name));
        ASSERT_NE(w, nullptr);
        QStringList files;
        for (const QString& definition : definitionsOf(w.get())) {
            const QString file = fileOf.value(definition);
            EXPECT_FALSE(file.isEmpty()) << "no file under src/ defines " << definition.toStdString();
            if (!file.isEmpty()) files << file;
        }
        const Row row = rowOf.value(name.toLower());
        if (row.line == 0) continue; // the first test names a class without a row
        QStringList mapped = row.grids, made = files;
        mapped.sort();
        made.sort();
        const QString cell = files.isEmpty() ? QStringLiteral("—") : u'`' + files.join(QStringLiteral("`, `")) + u'`';
        EXPECT_EQ(mapped.join(u' ').toStdString(), made.join(u' ').toStdString())
            << "line " << row.line << " should name: " << cell.toStdString();
    }
}

} // namespace
