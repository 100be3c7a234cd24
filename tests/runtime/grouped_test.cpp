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
    const std::string expected = "SELECT k, j, sum(v), max(w) FROM t GROUP BY k, j ORDER BY 1, 2";
    const std::string grouped =
        "SELECT g.value ->> 0, g.value ->> 1, g.value ->> 2, g.value ->> 3 FROM (SELECT grouped('kksm', k, j, v, w) AS s "
        "FROM t) AS x, json_each(x.s) AS g ORDER BY 1, 2";
    std::string error;
    const auto want = d.rows(expected), got = d.rows(grouped, &error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(got, want);
    EXPECT_EQ(want.size(), 5u);
}

// No row is no group; an integer sum past the largest integer is the
// engine's own error, as sum() gives it; kinds that do not fit the values
// are refused.
TEST(Grouped, EmptyOverflowAndWrongKinds)
{
    Db d;
    d.exec("CREATE TABLE t (k, v)");
    EXPECT_EQ(d.rows("SELECT grouped('ks', k, v) FROM t"), std::vector<std::string>{"'[]'"});
    d.exec("INSERT INTO t VALUES (1, 9223372036854775807), (1, 1)");
    std::string error;
    d.rows("SELECT grouped('ks', k, v) FROM t", &error);
    EXPECT_EQ(error, "integer overflow");
    for (const char* wrong : {"SELECT grouped('k', k, v) FROM t", "SELECT grouped('ss', k, v) FROM t",
                              "SELECT grouped('kx', k, v) FROM t"}) {
        error.clear();
        EXPECT_TRUE(d.rows(wrong, &error).empty()) << wrong;
        EXPECT_NE(error, "") << wrong;
    }
}
