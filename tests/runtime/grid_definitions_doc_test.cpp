// docs/grid-definitions.md describes the definition files: every key the
// loader reads and every property the grid knows is named there, and the
// delivered files use no key the grid would silently drop.
#include "runtime/dw/def.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

const QString kSourceDir = QStringLiteral(CLUBMAIN_SOURCE_DIR);

QString readSource(const QString& path)
{
    QFile f(kSourceDir + QLatin1Char('/') + path);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << f.fileName().toStdString();
        return {};
    }
    return QString::fromUtf8(f.readAll());
}

// Everything the page writes in backticks.
QSet<QString> namedInPage()
{
    static const QRegularExpression quoted(QStringLiteral("`([^`\\n]+)`"));
    QSet<QString> names;
    for (const auto& m : quoted.globalMatch(readSource(QStringLiteral("docs/grid-definitions.md"))))
        names.insert(m.captured(1));
    return names;
}

QStringList keysWithin(const char* within)
{
    QStringList keys;
    for (const rt::dw::SyntaxKey& k : rt::dw::syntaxKeys())
        if (QLatin1String(k.within) == QLatin1String(within)) keys << QLatin1String(k.key);
    return keys;
}

} // namespace

TEST(GridDefinitionsPage, NamesEveryKeyTheLoaderReadsAndEveryPropertyTheGridKnows)
{
    const QSet<QString> named = namedInPage();
    ASSERT_FALSE(named.isEmpty());
    ASSERT_FALSE(rt::dw::syntaxKeys().empty());
    for (const rt::dw::SyntaxKey& k : rt::dw::syntaxKeys())
        EXPECT_TRUE(named.contains(QLatin1String(k.key)))
            << "the key `" << k.key << "` of \"" << k.within << "\" is not named in docs/grid-definitions.md";
    for (const bool dataWindowLevel : {true, false}) {
        const QStringList properties = rt::dw::knownProperties(dataWindowLevel);
        ASSERT_FALSE(properties.isEmpty());
        for (const QString& p : properties)
            EXPECT_TRUE(named.contains(p)) << (dataWindowLevel ? "the data window's" : "the objects'") << " property `"
                                           << p.toStdString() << "` is not named in docs/grid-definitions.md";
    }
}

// A misspelt key is not an error to the loader: it is kept as a property
// nobody reads, or not read at all. Every delivered file uses known keys only.
TEST(GridDefinitionsPage, TheDeliveredDefinitionsUseOnlyKeysTheGridKnows)
{
    const QStringList dwProperties = rt::dw::knownProperties(true);
    const QStringList objectProperties = rt::dw::knownProperties(false);
    const auto unknown = [](const QJsonObject& o, const QStringList& known) {
        QStringList out;
        for (const QString& key : o.keys())
            if (!known.contains(key, Qt::CaseInsensitive)) out << key;
        return out.join(QLatin1String(", ")).toStdString();
    };
    int files = 0;
    QDirIterator it(kSourceDir + QStringLiteral("/src"), {QStringLiteral("d_*.json")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        SCOPED_TRACE(path.mid(kSourceDir.size() + 1).toStdString());
        ++files;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
        ASSERT_FALSE(root.isEmpty()) << "not a JSON object";
        EXPECT_EQ(unknown(root, keysWithin("")), "");
        EXPECT_EQ(unknown(root[QLatin1String("datawindow")].toObject(), dwProperties), "");
        const QJsonObject table = root[QLatin1String("table")].toObject();
        EXPECT_EQ(unknown(table, keysWithin("table")), "");
        for (const QJsonValue& a : table[QLatin1String("arguments")].toArray())
            EXPECT_EQ(unknown(a.toObject(), keysWithin("table.arguments")), "");
        for (const QJsonValue& c : table[QLatin1String("columns")].toArray())
            EXPECT_EQ(unknown(c.toObject(), keysWithin("table.columns")), "");
        for (const QJsonValue& g : root[QLatin1String("groups")].toArray())
            EXPECT_EQ(unknown(g.toObject(), keysWithin("groups")), "");
        for (const QJsonValue& o : root[QLatin1String("objects")].toArray())
            EXPECT_EQ(unknown(o.toObject(), keysWithin("objects") + objectProperties), "")
                << o[QLatin1String("name")].toString().toStdString();
    }
    EXPECT_GT(files, 0) << "no definition files under src/";
}
