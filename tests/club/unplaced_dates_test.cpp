// The notice of rows no period places: one kind per period column, each
// saying where its dates are corrected or that none can be, in one text.
#include "club/unplaced_dates.h"
#include "runtime/core/period_sql.h"
#include "runtime/core/schema_dates.h"
#include "support/database_test.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Every period column is counted and named, and only those.
TEST(UnplacedDates, EveryPeriodColumnIsAKind)
{
    // The list also holds date columns that belong to no period, so the check works both ways: a
    // period column without a kind fails, and so does a kind for a column that is not one.
    for (const rt::DateColumn& c : rt::dateColumns()) {
        const QString table = QLatin1String(c.table), column = QString::fromUtf8(c.column);
        SCOPED_TRACE((table + QLatin1Char('.') + column).toStdString());
        const club::UnplacedKind* k = club::unplacedKind(table, column);
        EXPECT_EQ(k != nullptr, c.period);
        if (k) {
            // A kind has both a menu and an item, or neither. With just one of them the notice
            // could not point to a window.
            EXPECT_EQ(k->item == nullptr, k->menu == nullptr);
        }
    }
}

// Taking the vector by const reference lets a test pass its rows as a braced list: table, column,
// rows and, where given, how many of those rows have an empty date.
QString textOf(const std::vector<club::UnplacedDates>& found, club::UnplacedScope scope)
{
    return club::unplacedDatesText(found, scope);
}

TEST(UnplacedDates, TheTextNamesEachKindsWindowOrSaysNoneCorrectsIt)
{
    // The phrase ends in a comma because a hint on where the rows are listed may follow. Where
    // nothing follows, the test chops that comma off.
    const QString none = QStringLiteral("，没有窗口能改正它们的日期：这些记录保留原文，不计入任何期间，");
    // One kind no window corrects and one that a window does, so both wordings appear in one text.
    // The heading adds the counts: 13 + 2 = 15.
    const std::vector<club::UnplacedDates> two = {{QStringLiteral("card_money"), QStringLiteral("booked_at"), 13},
                                                  {QStringLiteral("visitor"), QStringLiteral("访问时间"), 2}};
    EXPECT_EQ(textOf(two, club::UnplacedScope::Everywhere),
              QStringLiteral("有 15 条记录的日期无法识别（例如 2026-02-30、25:00:00、now），任何查询期间都不包含它们：\n"
                             "会员存取款记录 13 条")
                  + none
                  + QStringLiteral("按卡列在［会员管理］的“会员卡存钱（Ｑ）”和“会员卡取钱（Ｒ）”中；\n"
                                   "来访记录 2 条，请在［访客管理］的“访客登记（X）”中改正。"));
    // The scope changes the end of the heading, from any queried period to this report, and leaves
    // this kind's line as it was.
    EXPECT_EQ(textOf({two[1]}, club::UnplacedScope::InReport),
              QStringLiteral("有 2 条记录的日期无法识别（例如 2026-02-30、25:00:00、now），本报表不包含它们：\n"
                             "来访记录 2 条，请在［访客管理］的“访客登记（X）”中改正。"));
    // Under a report the note says what it counts, not where it stands.
    EXPECT_EQ(textOf({{QStringLiteral("stock_movement"), QStringLiteral("riqi"), 4}, two[0]}, club::UnplacedScope::InReport),
              QStringLiteral("有 17 条记录的日期无法识别（例如 2026-02-30、25:00:00、now），本报表不包含它们：\n"
                             "进退货记录 4 条")
                  + none.chopped(1) + QStringLiteral("；\n会员存取款记录 13 条") + none
                  + QStringLiteral("按卡列在［会员管理］的“会员卡存钱（Ｑ）”和“会员卡取钱（Ｒ）”中。"));

    std::vector<club::UnplacedDates> twelve;
    qint64 n = 0;
    // Each period column gets its place in the list as its count, so a number in the text below
    // shows which column it came from. The heading's total is 1 + 2 + ... + 12 = 78.
    for (const rt::DateColumn& c : rt::dateColumns())
        if (c.period) twelve.push_back({QLatin1String(c.table), QString::fromUtf8(c.column), ++n});
    // The expected text spells out twelve kinds by hand. A period column added or removed stops
    // the test here, before a long text comparison that would be harder to read.
    ASSERT_EQ(twelve.size(), 12u);
    // The ending for kinds that no window corrects and none lists by card, used when the scope is
    // everywhere.
    const QString unlisted = none + QStringLiteral("只在这里和报表下方的红字中计数");
    EXPECT_EQ(textOf(twelve, club::UnplacedScope::Everywhere),
              QStringLiteral("有 78 条记录的日期无法识别（例如 2026-02-30、25:00:00、now），任何查询期间都不包含它们：\n"
                             "会员卡的发卡日期 1 条，请在［会员管理］的“会员卡发卡（Ｐ）”中改正；\n"
                             "会员卡的截止日期 2 条，请在［会员管理］的“会员卡发卡（Ｐ）”中改正；\n"
                             "会员存取款记录 3 条")
                  + none
                  + QStringLiteral("按卡列在［会员管理］的“会员卡存钱（Ｑ）”和“会员卡取钱（Ｒ）”中；\n进退货记录 4 条")
                  + unlisted + QStringLiteral("；\n卡日常操作记录 5 条") + unlisted
                  + QStringLiteral("；\n来访记录 6 条，请在［访客管理］的“访客登记（X）”中改正；\n"
                                   "健身指数记录 7 条，请在［健身测试］的“健身指数登记对比录入（Ｙ）”中改正；\n"
                                   "训练计划 8 条，请在［健身计划］的“训练计划制定（X）”中改正；\n"
                                   "进出场记录 9 条")
                  + none + QStringLiteral("按卡列在［健身消费］的“会员进场（Z）”中；\n消费和销售单 10 条") + unlisted
                  + QStringLiteral("；\n消费和销售明细 11 条") + unlisted + QStringLiteral("；\n积分兑换记录 12 条")
                  + unlisted + QStringLiteral("。"));

    // A date left empty is said apart, as one to fill in.
    const QString card = QStringLiteral("会员卡发卡（Ｐ）");
    const QString issued = QStringLiteral("member_card"), day = QStringLiteral("发卡日期");
    // Three rows, two of them with no date, leave 3 - 2 = 1 that cannot be read. Each group has
    // its own heading and total, and the one arg() call fills both %1 places.
    EXPECT_EQ(textOf({{issued, day, 3, 2}}, club::UnplacedScope::Everywhere),
              QStringLiteral("有 1 条记录的日期无法识别（例如 2026-02-30、25:00:00、now），任何查询期间都不包含它们：\n"
                             "会员卡的发卡日期 1 条，请在［会员管理］的“%1”中改正。\n"
                             "有 2 条记录没有填写日期，任何查询期间都不包含它们：\n"
                             "会员卡的发卡日期 2 条，请在［会员管理］的“%1”中填写。")
                  .arg(card));
    // All the rows here are empty dates (2 of 2 and 1 of 1), so the paragraph on unreadable dates
    // is left out altogether. The kind without a window does not mention original text being kept,
    // since there is none.
    EXPECT_EQ(
        textOf({{issued, day, 2, 2}, {QStringLiteral("card_money"), QStringLiteral("booked_at"), 1, 1}},
               club::UnplacedScope::InReport),
        QStringLiteral("有 3 条记录没有填写日期，本报表不包含它们：\n会员卡的发卡日期 2 条，请在［会员管理］的“%1”中填写；\n"
                       "会员存取款记录 1 条，没有窗口能填写它们的日期：这些记录不计入任何期间，按卡列在［会员管理］"
                       "的“会员卡存钱（Ｑ）”和“会员卡取钱（Ｒ）”中。")
            .arg(card));

    // With nothing to report the text is empty, with no heading. A kind whose count is 0 is
    // treated the same way.
    EXPECT_EQ(textOf({}, club::UnplacedScope::Everywhere), QString());
    EXPECT_EQ(textOf({{QStringLiteral("visitor"), QStringLiteral("访问时间"), 0}}, club::UnplacedScope::InReport),
              QString());
}

} // namespace

namespace {

using CardsWithoutADayOfIssue = testing_support::DatabaseTest;

// Every card is in a period of its day of issue or among the rows no period
// places, a card with none (empty, blank, never written) with the latter,
// counted for the start's notice through the column's index of them.
TEST_F(CardsWithoutADayOfIssue, AreAmongTheRowsNoPeriodPlaces)
{
    connectDatabase();
    // K1 to K3 have no date in three forms, K4 has the right shape but names a day that does not
    // exist, and K5 and K6 are readable, K6 with slashes and no time.
    storedBefore(QStringLiteral("INSERT INTO member_card (会员卡号, 发卡日期) VALUES ('K1', NULL), ('K2', ''), ('K3', ' '), "
                                "('K4', '2026-02-30'), ('K5', '2026-12-25 09:00:00'), ('K6', '2026/12/24')"));
    const QString table = QStringLiteral("member_card"), column = QStringLiteral("发卡日期");
    // The placeholders become literal bounds as wide as four-digit years go, so a card missing
    // from the result is missing because its date cannot be read, not because it is out of range.
    const QString inPeriod = QString(rt::periodSql(table, column))
                                 .replace(QLatin1String(":period_start"), QLatin1String("'0001-01-01 00:00:00'"))
                                 .replace(QLatin1String(":period_end"), QLatin1String("'9999-12-31 23:59:59'"));
    // The inner query sorts the cards before they are joined, so the result can be compared as one
    // string.
    const auto cards = [](const QString& where) {
        return one(QStringLiteral("SELECT group_concat(会员卡号) FROM (SELECT 会员卡号 FROM member_card WHERE %1 "
                                  "ORDER BY 会员卡号)")
                       .arg(where));
    };
    EXPECT_EQ(cards(inPeriod), QStringLiteral("K5,K6"));
    const QString unplaced = rt::unplacedSql(table, column);
    // With K5 and K6 above this makes six: each card is on one side, and none is on both or lost
    // between them.
    EXPECT_EQ(cards(unplaced), QStringLiteral("K1,K2,K3,K4"));
    // The rows could be right while the query read the whole table, so the plan is checked for the
    // index as well.
    EXPECT_TRUE(queryPlan(QStringLiteral("SELECT count(*) FROM member_card WHERE %1").arg(unplaced))
                    .contains(QLatin1String("member_card_issued_unread")));
    std::vector<club::UnplacedDates> found;
    sqlite3* db = rt::sqlca().handle();
    ASSERT_TRUE(club::countUnplacedDates(db, found, nullptr));
    // The count covers other columns too, so the entry is looked up by table and column, not by
    // position.
    const auto issued = std::find_if(found.begin(), found.end(),
                                     [&](const club::UnplacedDates& u) { return u.table == table && u.column == column; });
    ASSERT_NE(issued, found.end());
    // K1 to K4: the rows with an empty date are part of this number, not counted beside it.
    EXPECT_EQ(issued->rows, 4);
}

} // namespace
