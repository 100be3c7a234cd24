#include "runtime/core/grouped.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

struct Db {
    sqlite3* db = nullptr;
    Db()
    {
        sqlite3_open(":memory:", &db);
        rt::registerGroupFunction(db);
    }
    ~Db() { sqlite3_close(db); }
    // Every row of sql, its values as the engine's quote() writes them.
    std::vector<std::string> rows(const std::string& sql, std::string* error = nullptr)
    {
        std::vector<std::string> out;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, ("SELECT * FROM (" + sql + ")").c_str(), -1, &st, nullptr) != SQLITE_OK) {
            if (error) *error = sqlite3_errmsg(db);
            return out;
        }
        sqlite3_stmt* quote = nullptr;
        sqlite3_prepare_v2(db, "SELECT quote(?)", -1, &quote, nullptr);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            std::string row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                sqlite3_bind_value(quote, 1, sqlite3_column_value(st, c));
                sqlite3_step(quote);
                row += (c ? "|" : "") + std::string(reinterpret_cast<const char*>(sqlite3_column_text(quote, 0)));
                sqlite3_reset(quote);
            }
            out.push_back(row);
        }
        if (rc != SQLITE_DONE && error) *error = sqlite3_errmsg(db);
        sqlite3_finalize(quote);
        sqlite3_finalize(st);
        return out;
    }
    void exec(const char* sql) { ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }
};

} // namespace

// The groups summed in one pass are those GROUP BY gives, value for value
// and type for type: null keys one group, nulls passed
// over by the sums and the greatest, an integer sum exact, a sum meeting a
// real a real, the greatest of mixed values by the engine's order, texts
// with quotes and control characters whole.
TEST(Grouped, SumsTheGroupsGroupByFinds)
{
    Db d;
    d.exec("CREATE TABLE t (k TEXT, j, v, w)");
    d.exec("INSERT INTO t VALUES ('a', 1, 5, 'x'), ('a', 1, 7, 'y\"\\'), (NULL, 2, NULL, NULL), (NULL, 2, 3, 'z'), "
           "('b', NULL, 2.5, 7), ('b', NULL, 1, 'p' || char(10) || 'q'), ('a', 3, 9223372036854775000, NULL), "
           "('文', 1, -4, '商品'), ('文', 1, NULL, NULL)");
    const std::string expected = "SELECT k, j, sum(v), max(w) FROM t GROUP BY k, j ORDER BY ";
    const std::string grouped =
        "SELECT g.v0, g.v1, g.v2, g.v3 FROM grouped_rows((SELECT grouped('kksm', k, j, v, w) FROM t)) AS g ORDER BY ";
    // The groups come ordered as the engine orders them, whether it sorts
    // them itself or the table takes its ORDER BY (of its columns alone).
    const std::pair<const char*, const char*> orders[] = {
        {"1, 2", "1, 2"}, {"1 DESC, 2 DESC", "1 DESC, 2 DESC"}, {"3, 1, 2", "3, 1, 2"},     {"3 DESC, 1", "3 DESC, 1"},
        {"4, 3", "4, 3"}, {"2, 1 DESC", "2, 1 DESC"},           {"j + 0, 1", "g.v1 + 0, 1"}};
    for (const auto& [expectedOrder, order] : orders) {
        std::string error;
        const auto want = d.rows(expected + expectedOrder), got = d.rows(grouped + order, &error);
        EXPECT_EQ(error, "") << order;
        EXPECT_EQ(got, want) << order;
        EXPECT_EQ(want.size(), 5u);
    }
}

// No row is no group; an integer sum past the largest integer is the
// engine's own error, as sum() gives it; kinds that do not fit the values
// are refused, and so are bytes grouped() did not make.
TEST(Grouped, EmptyOverflowAndWrongKinds)
{
    Db d;
    d.exec("CREATE TABLE t (k, v)");
    const std::string groups =
        "SELECT g.v0, g.v1 FROM (SELECT grouped('ks', k, v) AS s FROM t) AS x, grouped_rows(x.s) AS g";
    std::string error;
    EXPECT_TRUE(d.rows(groups, &error).empty());
    EXPECT_EQ(error, "");
    d.exec("INSERT INTO t VALUES (1, 9223372036854775807), (1, 1)");
    d.rows("SELECT grouped('ks', k, v) FROM t", &error);
    EXPECT_EQ(error, "integer overflow");
    for (const char* wrong :
         {"SELECT grouped('k', k, v) FROM t", "SELECT grouped('ss', k, v) FROM t", "SELECT grouped('kx', k, v) FROM t",
          "SELECT grouped('kssssssss', 1, 2, 3, 4, 5, 6, 7, 8, 9)", "SELECT * FROM grouped_rows(x'02ff')",
          "SELECT * FROM grouped_rows(x'0103')", "SELECT * FROM grouped_rows"}) {
        error.clear();
        EXPECT_TRUE(d.rows(wrong, &error).empty()) << wrong;
        EXPECT_NE(error, "") << wrong;
    }
}
