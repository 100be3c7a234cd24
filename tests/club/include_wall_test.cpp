// The club's rules and the runtime's core hold no window: what each of their
// objects includes, as the compiler recorded every header it opened (however
// the include was spelt: a relative path, a folder of links), is held
// against the files its layer may use (include_walls.txt, written by the
// build from the libraries' own sources).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

struct Layer {
    QString name;
    QStringList objects, allowed; // allowed: files, and folders ending in '/'
};

struct Walls {
    QString source, build, qtRoot;
    QStringList qtModules, denied;
    QList<Layer> layers;
    const Layer* layer(const QString& name) const
    {
        for (const Layer& l : layers)
            if (l.name == name) return &l;
        return nullptr;
    }
};

// A path as the file system names it: links resolved where the file exists.
QString realPath(const QString& path, const QString& base)
{
    const QString absolute = QDir::cleanPath(QDir(base).absoluteFilePath(path));
    const QString canonical = QFileInfo(absolute).canonicalFilePath();
    return canonical.isEmpty() ? absolute : canonical;
}

Walls readWalls()
{
    Walls w;
    QFile f(QStringLiteral(CLUBMAIN_WALLS));
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << f.fileName().toStdString();
        return w;
    }
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString key = line.section(QLatin1Char(' '), 0, 0), value = line.section(QLatin1Char(' '), 1);
        const QStringList list = value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        if (key == QLatin1String("source"))
            w.source = realPath(value, QString());
        else if (key == QLatin1String("build"))
            w.build = realPath(value, QString());
        else if (key == QLatin1String("qt"))
            w.qtRoot = realPath(value, QString());
        else if (key == QLatin1String("qt-module"))
            w.qtModules = list;
        else if (key == QLatin1String("deny"))
            w.denied = list;
        else if (key == QLatin1String("layer"))
            w.layers << Layer{value, {}, {}};
        else if (key == QLatin1String("objects") && !w.layers.isEmpty())
            for (const QString& o : list) w.layers.last().objects << QDir::cleanPath(o);
        else if (key == QLatin1String("allow") && !w.layers.isEmpty())
            for (const QString& a : list)
                w.layers.last().allowed << realPath(a, QString())
                        + (a.endsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString());
    }
    return w;
}

bool under(const QString& path, const QString& folder)
{
    return path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

// Why the layer may not include path (a real path), or nothing.
QString refusal(const Walls& w, const Layer& layer, const QString& path)
{
    const auto allowed = [&] {
        for (const QString& a : layer.allowed)
            if (a.endsWith(QLatin1Char('/')) ? path.startsWith(a) : path == a) return true;
        return false;
    };
    if (under(path, w.build) || under(path, w.source))
        return allowed() ? QString() : QStringLiteral("not a file of %1 or of a layer below it").arg(layer.name);
    if (under(path, w.qtRoot)) {
        const QString module = path.mid(w.qtRoot.size() + 1).section(QLatin1Char('/'), 0, 0);
        return w.qtModules.contains(module) ? QString() : QStringLiteral("Qt's %1").arg(module);
    }
    for (const QString& d : w.denied)
        if (path.startsWith(d)) return QStringLiteral("a windows' library");
    return QString();
}

// The dependencies of each object in the compiler's make format (a .d
// file) or in the listing of ninja's record of them ("ninja -t deps"),
// paths as they were written.
QMap<QString, QStringList> parseDependencies(const QString& text)
{
    QMap<QString, QStringList> deps;
    QString current;
    QString joined = text;
    joined.replace(QLatin1String("\\\n"), QLatin1String(" "));
    for (const QString& line : joined.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty()) continue;
        if (line.startsWith(QLatin1Char(' ')) || line.startsWith(QLatin1Char('\t'))) {
            if (!current.isEmpty()) deps[current] << line.trimmed();
            continue;
        }
        const qsizetype colon = line.indexOf(QLatin1String(": "));
        if (colon < 0) continue;
        current = QDir::cleanPath(line.left(colon));
        QStringList& list = deps[current];
        const QString rest = line.mid(colon + 2).trimmed();
        if (!rest.startsWith(QLatin1Char('#'))) list << rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    return deps;
}

// "object: header (why)" for each header an object of the layer included
// and may not; deps name objects relative to the build folder or whole.
QStringList breaches(const Walls& w, const Layer& layer, const QMap<QString, QStringList>& deps)
{
    QStringList out;
    for (auto it = deps.begin(); it != deps.end(); ++it)
        for (const QString& header : it.value()) {
            const QString why = refusal(w, layer, realPath(header, w.build));
            if (!why.isEmpty()) out << QStringLiteral("%1: %2 (%3)").arg(it.key(), header, why);
        }
    return out;
}

// What the build recorded for the layer's objects: a .d file beside an
// object where the build keeps one, ninja's record otherwise. An object
// with no record at all was never built, and fails.
QMap<QString, QStringList> recordedDependencies(const Walls& w, const Layer& layer, QStringList* unrecorded)
{
    QMap<QString, QStringList> deps;
    QStringList asked;
    for (const QString& object : layer.objects) {
        const QString relative = QDir(w.build).relativeFilePath(object);
        QFile d(object + QStringLiteral(".d"));
        if (d.open(QIODevice::ReadOnly)) {
            const auto one = parseDependencies(QString::fromUtf8(d.readAll()));
            for (auto it = one.begin(); it != one.end(); ++it) deps[relative] << it.value();
        } else {
            asked << relative;
        }
    }
    if (!asked.isEmpty()) {
        QProcess ninja;
        ninja.setWorkingDirectory(w.build);
        ninja.start(QStringLiteral(CLUBMAIN_NINJA), QStringList{QStringLiteral("-t"), QStringLiteral("deps")} + asked);
        if (!ninja.waitForFinished(60000) || ninja.exitCode() != 0) {
            ADD_FAILURE() << "ninja -t deps: " << ninja.readAllStandardError().toStdString();
            return deps;
        }
        const auto listed = parseDependencies(QString::fromUtf8(ninja.readAllStandardOutput()));
        for (const QString& object : asked) {
            if (listed.value(object).isEmpty()) *unrecorded << object;
            deps[object] << listed.value(object);
        }
    }
    return deps;
}

class IncludeWall : public testing::Test {
protected:
    void SetUp() override
    {
        walls = readWalls();
        ASSERT_FALSE(walls.source.isEmpty() || walls.build.isEmpty() || walls.qtRoot.isEmpty());
        ASSERT_TRUE(walls.layer(QStringLiteral("club")) && walls.layer(QStringLiteral("runtime_core")));
    }
    Walls walls;
};

} // namespace

// A planted header of each kind is found in either record's form, under
// the spelling that passed the include-path wall: a relative path.
TEST_F(IncludeWall, AForbiddenHeaderIsFoundHoweverItWasIncluded)
{
    const QString src = walls.source + QStringLiteral("/src");
    // A header of the core, as its library lists it.
    QString coreHeader;
    for (const QString& f : walls.layer(QStringLiteral("runtime_core"))->allowed)
        if (coreHeader.isEmpty() && f.endsWith(QLatin1String(".h"))) coreHeader = f;
    ASSERT_FALSE(coreHeader.isEmpty());
    const QString fromBuild = QDir(walls.build).relativeFilePath(src);
    struct Case {
        const char* layer;
        QString record;
        QStringList found;
    };
    const QString clubObject = QStringLiteral("src/club/CMakeFiles/club.dir/planted.cpp.o");
    const QString coreObject = QStringLiteral("src/runtime/CMakeFiles/runtime_core.dir/planted.cpp.o");
    const Case cases[] = {
        // The make form, continued lines, a path through "..".
        {"club",
         clubObject
             + QStringLiteral(": %1/club/card.cpp \\\n %1/club/../runtime/dw/datacore.h \\\n"
                              " /usr/include/cups/cups.h %2/club/card.h\n")
                   .arg(fromBuild, src),
         {QStringLiteral("%1/club/../runtime/dw/datacore.h").arg(fromBuild), QStringLiteral("/usr/include/cups/cups.h")}},
        // Ninja's form: a window's header of the runtime and Qt's widgets.
        {"runtime_core",
         coreObject
             + QStringLiteral(": #deps 4, deps mtime 1 (VALID)\n    %3\n    %1/runtime/progress.h\n"
                              "    %2/QtWidgets/qwidget.h\n    %2/QtCore/qstring.h\n\n")
                   .arg(fromBuild, walls.qtRoot, coreHeader),
         {QStringLiteral("%1/runtime/progress.h").arg(fromBuild), walls.qtRoot + QStringLiteral("/QtWidgets/qwidget.h")}},
        // The core sees no file of the club, the club every file of the core.
        {"runtime_core", coreObject + QStringLiteral(": %1/club/card.h\n").arg(src), {src + QStringLiteral("/club/card.h")}},
        {"club",
         clubObject + QStringLiteral(": %2 %1/runtime/focus.h\n").arg(src, coreHeader),
         {src + QStringLiteral("/runtime/focus.h")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record.toStdString());
        QStringList found;
        for (const QString& b : breaches(walls, *walls.layer(QLatin1String(c.layer)), parseDependencies(c.record)))
            found << b.section(QLatin1String(": "), 1).section(QLatin1String(" ("), 0, 0);
        EXPECT_EQ(found, c.found);
    }
}

TEST_F(IncludeWall, TheClubAndTheCoreIncludeNothingPastTheirWalls)
{
    for (const Layer& layer : walls.layers) {
        SCOPED_TRACE(layer.name.toStdString());
        ASSERT_FALSE(layer.objects.isEmpty());
        QStringList unrecorded;
        const auto deps = recordedDependencies(walls, layer, &unrecorded);
        EXPECT_EQ(unrecorded.join(QLatin1String(", ")).toStdString(), "") << "objects the build has no record of";
        const QStringList found = breaches(walls, layer, deps);
        EXPECT_EQ(found.join(QLatin1Char('\n')).toStdString(), "");
    }
}
