// db/GLOSSARY.md explains the sale tables' columns as the rules use them:
// every column has its row, and the worked example of how a consumption's
// lines share what it took is what the rule gives.
#include "club_fixture.h"

#include "club/amounts.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>

namespace {

// The path comes from the build's source directory, so the working directory does not matter.
// ADD_FAILURE is used because ASSERT cannot return a value; the empty page then fails the callers'
// checks too.
QString glossary()
{
    QFile f(QStringLiteral(CLUBMAIN_SOURCE_DIR "/db/GLOSSARY.md"));
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << f.fileName().toStdString();
        return {};
    }
    return QString::fromUtf8(f.readAll());
}

// Takes every number with two decimals in order and skips the words and commas between. A
// thousands separator would split a number: "1,550.00" reads as 550.00.
std::vector<rt::Money> amounts(const QString& text)
{
    static const QRegularExpression amount(QStringLiteral("\\d+\\.\\d\\d"));
    std::vector<rt::Money> out;
    for (const auto& m : amount.globalMatch(text)) out.push_back(*rt::Money::parse(m.captured()));
    return out;
}

class Glossary : public club_testing::ClubTest { };

} // namespace

TEST_F(Glossary, EveryColumnOfTheSaleTablesHasItsRow)
{
    const QString page = glossary();
    for (const char* table : {"sale_line", "sale_header"}) {
        QSqlQuery q(rt::sqlca().database());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(QLatin1String(table))));
        int columns = 0;
        while (q.next()) {
            const QString column = q.value(0).toString();
            ++columns;
            if (column == QLatin1String("id")) continue;
            // The leading newline makes the name count only as the first cell of a row, not when
            // mentioned in other text.
            EXPECT_TRUE(page.contains(QStringLiteral("\n| `%1` |").arg(column)))
                << table << "." << column.toStdString() << " has no row in db/GLOSSARY.md";
        }
        EXPECT_GT(columns, 0) << table;
    }
}

TEST_F(Glossary, TheSharingExampleIsWhatTheRuleCharges)
{
    // The sentence must stay on one line in this wording: the parts, the sum shared, then the
    // charges.
    static const QRegularExpression example(
        QStringLiteral("Example: lines of ([0-9., and]+) sharing (\\d+\\.\\d\\d) are charged ([0-9., and]+)\\."));
    const auto m = example.match(glossary());
    ASSERT_TRUE(m.hasMatch()) << "db/GLOSSARY.md gives no example of how the lines share what was taken";
    const std::vector<rt::Money> parts = amounts(m.captured(1)), charged = amounts(m.captured(3));
    ASSERT_GE(parts.size(), 2u);
    // The comparison is by position, so the charges must follow the order of the parts.
    EXPECT_EQ(club::apportion(*rt::Money::parse(m.captured(2)), parts), charged) << m.captured().toStdString();
}
