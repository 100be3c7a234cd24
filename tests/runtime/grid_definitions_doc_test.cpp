// docs/grid-definitions.md describes the definition files: every key the
// loader reads and every property the grid knows is named there, the
// delivered files use no key the grid would silently drop, and its money
// examples are what the grid does.
#include "runtime/dw/datastore.h"
#include "runtime/dw/def.h"
#include "runtime/core/transaction.h"
#include "support/testenv.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// The macro has to be a string literal, because QStringLiteral works on literals at compile time.
// Everything read here is found from this root, so the tests do not depend on the current folder.
const QString kSourceDir = QStringLiteral(CLUBMAIN_SOURCE_DIR);

// A file that cannot be opened is recorded with ADD_FAILURE, since the ASSERT macros cannot be
// used in a function that returns a value. The caller goes on with an empty string.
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
    // A span has to open and close on one line, and it is kept whole: `table.select` would give
    // "table.select", not "select". Excluding the newline also keeps the backticks of a code fence
    // from pairing with ones on a later line.
    static const QRegularExpression quoted(QStringLiteral("`([^`\\n]+)`"));
    QSet<QString> names;
    for (const auto& m : quoted.globalMatch(readSource(QStringLiteral("docs/grid-definitions.md"))))
        names.insert(m.captured(1));
    return names;
}

QStringList keysWithin(const char* within)
{
    // The parent has to match exactly, with "" for the top level and a dotted path such as
    // "table.columns" below it. A parent the loader does not list gives an empty list, and then
    // every key checked against it counts as unknown.
    QStringList keys;
    for (const rt::dw::SyntaxKey& k : rt::dw::syntaxKeys())
        if (QLatin1String(k.within) == QLatin1String(within)) keys << QLatin1String(k.key);
    return keys;
}

} // namespace

TEST(GridDefinitionsPage, NamesEveryKeyTheLoaderReadsAndEveryPropertyTheGridKnows)
{
    const QSet<QString> named = namedInPage();
    // An empty set or list would let the loops below pass without checking anything, so each one
    // is asserted first.
    ASSERT_FALSE(named.isEmpty());
    ASSERT_FALSE(rt::dw::syntaxKeys().empty());
    // The page is one flat set of names. A key that occurs under several parents is satisfied by a
    // single mention, and the comparison is case-sensitive.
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
    // Returns the unknown keys joined by commas, so a failed comparison with "" prints them. Case
    // is ignored, and an object without keys gives "", which is why a definition may leave out a
    // section.
    const auto unknown = [](const QJsonObject& o, const QStringList& known) {
        QStringList out;
        for (const QString& key : o.keys())
            if (!known.contains(key, Qt::CaseInsensitive)) out << key;
        return out.join(QLatin1String(", ")).toStdString();
    };
    // Counted so that a wrong folder or name filter fails at the end instead of passing with
    // nothing checked.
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
        // Text that does not parse gives a null document, whose object is empty, so this catches
        // broken JSON as well as a root of another kind. It ends the whole test, and the remaining
        // files are not looked at.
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
        // An object may carry both the loader's own keys and grid properties, so the two lists are
        // joined. The object's name is added to the message because one file can hold many.
        for (const QJsonValue& o : root[QLatin1String("objects")].toArray())
            EXPECT_EQ(unknown(o.toObject(), keysWithin("objects") + objectProperties), "")
                << o[QLatin1String("name")].toString().toStdString();
    }
    EXPECT_GT(files, 0) << "no definition files under src/";
}

namespace {

class GridDefinitionsMoney : public testing_support::AppTest {
protected:
    void SetUp() override
    {
        // The base set-up runs before the connection is made, and the test then uses that
        // connection through rt::sqlca().
        AppTest::SetUp();
        connectDatabase();
    }
};

} // namespace

// Stored fen read as yuan, an integer handed to SetItem taken as yuan and
// saved as fen: the page's examples, run.
TEST_F(GridDefinitionsMoney, ThePageSaysInWhatUnitsTheGridReadsAndTakesMoney)
{
    // The sentences as the page words them, wherever its lines break.
    const auto sentence = [](QString text) {
        // Each space becomes \s+, so a sentence still matches where the page wraps it. The rest of
        // the text stays a regular expression, with its groups intact.
        return QRegularExpression(text.replace(QLatin1Char(' '), QLatin1String("\\s+")));
    };
    static const QRegularExpression stored = sentence(QStringLiteral("a stored `(\\d+)` reads as `([\\d.]+)`"));
    // The groups are the integer passed in, the amount held and the integer stored. With 5, 5.00
    // and 500, SetItem(5) has to read back as 5.00 and leave 500 in the table.
    static const QRegularExpression given =
        sentence(QStringLiteral("`SetItem` given the integer `(\\d+)` holds `([\\d.]+)`, which a save stores as `(\\d+)`"));
    const QString page = readSource(QStringLiteral("docs/grid-definitions.md"));
    const auto read = stored.match(page), set = given.match(page);
    ASSERT_TRUE(read.hasMatch()) << "the page does not say how a stored amount reads";
    ASSERT_TRUE(set.hasMatch()) << "the page does not say in what unit SetItem takes an amount";

    rt::Transaction& t = rt::sqlca();
    ASSERT_EQ(t.exec(QStringLiteral("CREATE TABLE amounts (k TEXT PRIMARY KEY, amount INTEGER)")), 0);
    // The amount is bound as a plain integer, past the grid, so that Retrieve alone decides how it
    // reads.
    ASSERT_EQ(t.exec(QStringLiteral("INSERT INTO amounts VALUES ('a', ?)"), {read.captured(1).toLongLong()}), 0);
    ASSERT_EQ(t.commit(), 0);
    // The table column is a bare INTEGER; only the type "money" here tells the grid to treat it as
    // an amount. The key column identifies the row to Update, and "update" marks the amount as one
    // to save.
    rt::dw::registerDefinition("d_amounts", R"json({
      "name": "d_amounts", "datawindow": {"processing": "grid"},
      "table": {"select": "SELECT k, amount FROM amounts", "update": "amounts",
        "columns": [{"name": "k", "dbname": "amounts.k", "type": "char(4)", "key": true},
                    {"name": "amount", "dbname": "amounts.amount", "type": "money", "update": true}]}})json");
    rt::DataStore ds(QStringLiteral("d_amounts"));
    ds.SetTransObject(t);
    ASSERT_EQ(ds.Retrieve(), 1);
    EXPECT_EQ(ds.GetItemDecimal(1, QStringLiteral("amount")), rt::Money::parse(read.captured(2)));

    // The capture is turned into an int first, because the sentence is about an integer; a
    // QVariant holding text would test another case.
    ASSERT_EQ(ds.SetItem(1, QStringLiteral("amount"), QVariant(set.captured(1).toInt())), 1);
    EXPECT_EQ(ds.GetItemDecimal(1, QStringLiteral("amount")), rt::Money::parse(set.captured(2)));
    ASSERT_EQ(ds.Update(), 1);
    ASSERT_EQ(t.commit(), 0);
    // Read back with plain SQL instead of the grid, whose conversion would hide the unit actually
    // stored.
    rt::Row row;
    ASSERT_EQ(t.selectInto(QStringLiteral("SELECT amount FROM amounts WHERE k = 'a'"), {}, row), 0);
    EXPECT_EQ(row.i64(0), set.captured(3).toLongLong());
}
