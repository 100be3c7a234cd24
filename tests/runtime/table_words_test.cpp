/*
 * Holds the words shown for database tables to two promises: the first test asks the delivered
 * database itself for its table names, so a table added there without words fails here, and the
 * second pins exact output, including a name that has no words.
 */
#include "runtime/core/table_words.h"
#include "support/database_test.h"

#include <QFile>
#include <QSet>
#include <gtest/gtest.h>
#include <sqlite3.h>

using testing_support::DatabaseTest;

namespace {

class TableWords : public DatabaseTest { };

// Every table of the delivered database is said in words of its own, so no
// notice falls back to a name the operator never reads.
TEST_F(TableWords, EveryTableOfTheDatabaseHasWordsOfItsOwn)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path(QStringLiteral("clubmain.db"))).constData(), &db, SQLITE_OPEN_READONLY,
                              nullptr),
              SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'", -1,
                                 &st, nullptr),
              SQLITE_OK);
    // Remembers the words already met, because two tables sharing one wording could not be told
    // apart in a notice.
    QSet<QString> said;
    int tables = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString table = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        const QString words = rt::tableWords(table);
        EXPECT_NE(words, table) << table.toStdString();
        EXPECT_FALSE(said.contains(words)) << words.toStdString();
        said.insert(words);
        ++tables;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    // Without this floor, a database with no tables would run the loop zero times and pass.
    EXPECT_GT(tables, 20);
}

TEST(TableWordsList, NamesEachTableAndKeepsAForeignOneByItsName)
{
    EXPECT_EQ(rt::tableWordsList({QStringLiteral("goods"), QStringLiteral("member_card")}),
              QStringLiteral("商品资料、会员卡资料"));
    // An unknown name comes back unchanged, which is what the inequality check in the test above
    // relies on.
    EXPECT_EQ(rt::tableWords(QStringLiteral("their_own")), QStringLiteral("their_own"));
    EXPECT_EQ(rt::tableWordsList({}), QString());
}

} // namespace
