/*
 * Sums money columns of a grid and checks the whole-yuan text that the totals functions put into
 * two labels and an edit field. The fixture fills four rows of five money columns; the tests then
 * ask for a total directly, or call a display function by its registered name through shown(). The
 * names have to be registered with the class registry before shown() can find them.
 */
#include "runtime/dw/datastore.h"
#include "runtime/object.h"
#include "shell/common/column_totals.h"
#include "shell/common/register_common.h"

#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

const char* kTotals = R"json({
  "name": "d_totals",
  "datawindow": {"processing": "grid"},
  "table": {"columns": [
    {"name": "jfdfk_endfk", "type": "money"},
    {"name": "jfdfk_qfk", "type": "money"},
    {"name": "xshdshk_endshk", "type": "money"},
    {"name": "xshdshk_qshk", "type": "money"},
    {"name": "totul", "type": "money"}
  ]}
})json";

rt::Money yuan(const char* text) { return *rt::Money::parse(QString::fromLatin1(text)); }

TEST(ColumnTotals, WholeYuanWithTheCurrencySign)
{
    // Rounding goes to the nearest yuan, so 0.40 gives 0 and 99.60 gives 100. A one-digit result
    // is padded to two digits, as in 5 to "05".
    const struct {
        const char* amount;
        const char* shown;
    } cases[] = {
        {"1234567.80", "￥1,234,568"}, {"5", "￥05"},    {"0", "￥00"}, {"0.40", "￥00"}, {"99.60", "￥100"},
        {"1000", "￥1,000"},           {"123", "￥123"},
    };
    for (const auto& c : cases) EXPECT_EQ(shell::totalText(yuan(c.amount)), QString::fromUtf8(c.shown)) << c.amount;
    // No value gives an empty text, which keeps "no total" apart from a total of zero.
    EXPECT_EQ(shell::totalText(std::nullopt), QString());
}

class ColumnTotalsGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(grid.Create(kTotals), 1);
        // Per row: jfdfk_endfk, jfdfk_qfk, xshdshk_endshk, xshdshk_qshk, totul.
        const char* rows[][5] = {
            {"0.10", "100", "7", "1", "0.10"},
            {"0.10", "200", "8", "2", "0.10"},
            {"0.10", "300.50", "9", "3", "0.10"},
            {"1000", "0", "10", "4", "1000"},
        };
        for (const auto& r : rows) {
            const long row = grid.InsertRow(0);
            // Column numbers start at 1, so r[0] goes to jfdfk_endfk; the row values have to
            // follow the column order of kTotals.
            for (int c = 0; c < 5; ++c) grid.SetItem(row, grid.columnName(c + 1), yuan(r[c]));
        }
    }
    QStringList shown(const char* function)
    {
        QLabel a, b;
        QLineEdit c;
        // Text left over from before lets a test see that an empty total clears the label.
        a.setText("old");
        rt::classes().call(function,
                           {QVariant::fromValue<QObject*>(&grid), QVariant::fromValue<QObject*>(&a),
                            QVariant::fromValue<QObject*>(&b), QVariant::fromValue<QObject*>(&c)});
        return {a.text(), b.text(), c.text()};
    }
    rt::DataStore grid;
};

TEST_F(ColumnTotalsGrid, TotalsAreExactOverTheShownRows)
{
    EXPECT_EQ(shell::columnTotal(grid, "jfdfk_endfk"), yuan("1000.30"));
    EXPECT_EQ(shell::columnTotal(grid, "jfdfk_qfk"), yuan("600.50"));

    // Filtered-out and deleted rows take no part.
    grid.SetFilter("totul < 1000");
    grid.Filter();
    // The filter leaves the three rows of 0.10, and row 1 is counted among those; deleting it
    // leaves 0.10 + 0.10.
    grid.DeleteRow(1);
    EXPECT_EQ(shell::columnTotal(grid, "jfdfk_endfk"), yuan("0.20"));
    EXPECT_EQ(shell::columnTotal(grid, "totul"), yuan("0.20"));
}

TEST_F(ColumnTotalsGrid, EachFunctionShowsItsColumns)
{
    shell::registerCommonServices(rt::classes());
    // 1000.30 is rounded down and 600.50 up to 601.
    EXPECT_EQ(shown("countrow"), (QStringList{"￥1,000", "￥601", "￥1,000"}));
    EXPECT_EQ(shown("countrow_xsh"), (QStringList{"￥34", "￥10", "￥1,000"}));

    // A null makes its own total null and leaves the others; so does a missing column.
    grid.SetItemNull(2, "jfdfk_qfk");
    EXPECT_EQ(shown("countrow"), (QStringList{"￥1,000", "", "￥1,000"}));
    rt::DataStore other;
    ASSERT_EQ(other.Create(R"json({"table": {"columns": [{"name": "totul", "type": "money"}]}})json"), 1);
    other.SetItem(other.InsertRow(0), "totul", yuan("5"));
    QLabel a, b, c;
    shell::countrow(other, &a, &b, &c);
    EXPECT_EQ((QStringList{a.text(), b.text(), c.text()}), (QStringList{"", "", "￥05"}));

    grid.Reset();
    // A grid without rows totals zero, unlike a column holding a null.
    EXPECT_EQ(shown("countrow_xsh"), (QStringList{"￥00", "￥00", "￥00"}));
}

} // namespace
