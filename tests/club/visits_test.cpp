// Members entering and leaving: refusals, the rows an entry and an exit
// leave, and nothing half written when a statement fails.
#include "desk_fixture.h"

#include "club/visits.h"

#include "runtime/core/transaction.h"

#include <QFile>
#include <QScopeGuard>
#include <cstring>
#include <set>
#include <string>
#include <gtest/gtest.h>
#include <sqlite3.h>

using club::CheckIn;
using club::CheckOut;

namespace {

// Fixture for entries and exits on top of the desk's test database. Its helper fixes the operator
// and the day of entry, so a test names just the card, and the tag or password where those are
// what it is about.
class Visits : public club_testing::DeskTest {
protected:
    // The day is fixed at 2026-12-17 so that cards expire by the test's dates and not by the
    // machine's. The default password is the one that cards made by addCard open with.
    static club::CheckInResult enter(const QString& card, const QString& tagNo = QStringLiteral("A01"),
                                     const QString& password = QStringLiteral("123"))
    {
        return club::checkIn({card, password, tagNo, QStringLiteral("sys"), QDate(2026, 12, 17)});
    }
};

TEST_F(Visits, TheKindOfTheCardDecidesWhetherItEntersAndIsCounted)
{
    // Must stay the same day that enter() passes, as the end dates below are reckoned from it.
    const QDate today(2026, 12, 17);
    // An empty end means a card without an end date. The counted kinds 次卡 and 次月卡 enter while
    // visits are below 10: 9 enters and becomes 10, 10 is refused and stays 10. 次月卡 must pass the
    // date as well, and either failure gives Expired.
    struct Case {
        const char* type;
        qint64 visits;
        QDate end;
        club::CheckIn outcome;
        qint64 visitsAfter;
    } cases[] = {
        {"次卡", 9, {}, club::CheckIn::Entered, 10},
        {"次卡", 10, {}, club::CheckIn::Expired, 10},
        {"次卡", 12, {}, club::CheckIn::Expired, 12},
        {"次卡", 0, today.addDays(-5), club::CheckIn::Entered, 1}, // the date is not a counted card's concern
        {"月卡", 0, today, club::CheckIn::Entered, 0},             // the end date is still a valid day
        {"月卡", 0, today.addDays(-1), club::CheckIn::Expired, 0},
        {"月卡", 0, {}, club::CheckIn::Entered, 0},
        {"月卡", 50, today, club::CheckIn::Entered, 50},
        {"次月卡", 10, today, club::CheckIn::Expired, 10},
        {"次月卡", 3, today.addDays(-1), club::CheckIn::Expired, 3},
        {"次月卡", 3, today, club::CheckIn::Entered, 4},
        {"储值卡", 99, today.addDays(-100), club::CheckIn::Entered, 99}, // no kind: no test, no count
        {"无此类型", 99, {}, club::CheckIn::Entered, 99},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Padded to four digits, so the cases use 10000001, 10000002 and so on. A card of its own
        // keeps one case's open visit from refusing the next.
        const QString card = QStringLiteral("1000%1").arg(++n, 4, 10, QLatin1Char('0'));
        addCard(card, QString::fromUtf8(c.type), c.visits, c.end);
        // An earlier case that entered still holds A01. Without freeing it the next entry would be
        // refused for the tag and not judged by its card.
        exec(QStringLiteral("UPDATE hand_tag SET status = '空闲' WHERE id = 'A01'"));
        SCOPED_TRACE(c.type + std::string(" ") + std::to_string(c.visits) + " " + c.end.toString().toStdString());
        const club::CheckInResult r = enter(card);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(visits(card), c.visitsAfter);
        EXPECT_EQ(visitRows(card), c.outcome == club::CheckIn::Entered ? 1 : 0);
        EXPECT_EQ(tag(QStringLiteral("A01")), c.outcome == club::CheckIn::Entered ? "在用" : "空闲");
    }
    // Neither the entries nor the refusals may leave a transaction open.
    EXPECT_EQ(testing_support::openTransaction(), QString());
}

TEST_F(Visits, AnEntryIsOneOpenVisitHoldingItsTag)
{
    addCard(QStringLiteral("20000001"), QStringLiteral("次卡"), 2);
    const club::CheckInResult r = enter(QStringLiteral("20000001"));
    ASSERT_EQ(r.outcome, club::CheckIn::Entered) << r.error.toStdString();
    EXPECT_EQ(r.visitId.size(), 14);
    // Joining with NULL would make the whole string NULL, so ifnull shows the missing exit time as
    // '-'.
    EXPECT_EQ(one(QStringLiteral("SELECT 会员卡号 || '/' || 手牌号 || '/' || operator_name || '/' || ifnull(出场时间, '-') "
                                 "FROM entry_log WHERE id = ?"),
                  {r.visitId}),
              "20000001/A01/sys/-");
    // This is the single row in the table so far. Its time comes from the clock, so the test asks
    // just that there is one.
    EXPECT_FALSE(one(QStringLiteral("SELECT 入场时间 FROM entry_log")).isEmpty());

    // Leaving closes that visit and frees the tag; the card may come again.
    const club::CheckOutResult out = club::checkOut(QStringLiteral("20000001"));
    ASSERT_EQ(out.outcome, club::CheckOut::Left) << out.error.toStdString();
    EXPECT_EQ(out.visitId, r.visitId);
    EXPECT_EQ(openVisits(QStringLiteral("20000001")), 0);
    EXPECT_EQ(tag(QStringLiteral("A01")), "空闲");
    // A second exit finds no visit without an exit time and says so, instead of closing the
    // finished one again.
    EXPECT_EQ(club::checkOut(QStringLiteral("20000001")).outcome, club::CheckOut::NoOpenVisit);
    // This entry uses A01 again, which works because the exit freed it.
    EXPECT_EQ(enter(QStringLiteral("20000001")).outcome, club::CheckIn::Entered);
    // The card began at 2 and entered twice, 2 + 1 + 1 = 4. Leaving does not change the count.
    EXPECT_EQ(visits(QStringLiteral("20000001")), 4);
    EXPECT_EQ(visitRows(QStringLiteral("20000001")), 2);
    EXPECT_EQ(openVisits(QStringLiteral("20000001")), 1);
    EXPECT_EQ(testing_support::openTransaction(), QString());
}

TEST_F(Visits, RefusedEntriesWriteNothing)
{
    addCard(QStringLiteral("30000001"), QStringLiteral("次卡"), 1);
    addCard(QStringLiteral("30000002"), QStringLiteral("次卡"), 1, {}, QStringLiteral("挂失"));
    addCard(QStringLiteral("30000003"), QStringLiteral("次卡"), 1, {}, QStringLiteral("禁用"));
    addCard(QStringLiteral("30000004"), QStringLiteral("次卡"), 1);
    // Puts one card inside with A02, so that the cases below can meet an open visit and a tag
    // taken by another member. They rest on it, hence the ASSERT.
    ASSERT_EQ(enter(QStringLiteral("30000004"), QStringLiteral("A02")).outcome, club::CheckIn::Entered);
    // Each row has a single fault and is otherwise a good entry, so the expected outcome does not
    // depend on the order in which checkIn makes its checks. The card already inside, for one,
    // asks for the free tag A01.
    struct Case {
        const char* card;
        const char* tagNo;
        const char* password;
        club::CheckIn outcome;
    } cases[] = {
        {"30000001", "A01", "", club::CheckIn::NoPassword},
        {"30000001", "", "123", club::CheckIn::NoTag},
        {"39999999", "A01", "123", club::CheckIn::NoCard},
        {"30000002", "A01", "123", club::CheckIn::NotInUse},
        {"30000003", "A01", "123", club::CheckIn::NotInUse},
        {"30000001", "A01", "124", club::CheckIn::WrongPassword},
        {"30000001", "A01", "123 ", club::CheckIn::WrongPassword}, // matched exactly, not trimmed
        {"30000004", "A01", "123", club::CheckIn::OpenVisit},
        {"30000001", "A02", "123", club::CheckIn::TagInUse}, // taken by the visit above
        {"30000001", "A03", "123", club::CheckIn::TagInUse},
        {"30000001", "Z99", "123", club::CheckIn::TagUnknown},
    };
    for (const Case& c : cases) {
        const QString card = QString::fromUtf8(c.card);
        SCOPED_TRACE(std::string(c.card) + " " + c.tagNo + " [" + c.password + "]");
        EXPECT_EQ(enter(card, QString::fromUtf8(c.tagNo), QString::fromUtf8(c.password)).outcome, c.outcome);
    }
    // The one row is the entry made before the cases.
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM entry_log")), "1");
    // Just 30000004 went from 1 to 2, by its own entry. A refusal costs a counted card no visit.
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(会员卡号 || ':' || visit_count, ' ') FROM member_card")),
              "30000001:1 30000002:1 30000003:1 30000004:2");
    // A02 is held by that entry. A03 is in use without any visit made here, so a tag's status
    // alone is enough to refuse it.
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(id || ':' || status, ' ') FROM hand_tag")),
              "A01:空闲 A02:在用 A03:在用");
    EXPECT_EQ(testing_support::openTransaction(), QString());
}

// A card nobody disabled (no recorded state) enters; a card without a
// password takes whatever password is typed at the entry.
TEST_F(Visits, ACardWithoutAStateOrAPasswordEnters)
{
    addCard(QStringLiteral("30000005"), QStringLiteral("次卡"), 0, {}, QString());
    // Set afterwards because addCard stores a password. There is no WHERE, as this is the one card
    // in the table.
    exec(QStringLiteral("UPDATE member_card SET card_password = NULL"));
    EXPECT_EQ(enter(QStringLiteral("30000005"), QStringLiteral("A01"), QStringLiteral("any")).outcome,
              club::CheckIn::Entered);
    // Such a card is still counted by its kind: 0 becomes 1.
    EXPECT_EQ(visits(QStringLiteral("30000005")), 1);
}

TEST_F(Visits, AFailedStepOfAnEntryLeavesNothingOfIt)
{
    // The three writes of an entry, refused one at a time. Whichever fails, the other two must be
    // undone or not made.
    const char* steps[][2] = {{"UPDATE", "member_card"}, {"INSERT", "entry_log"}, {"UPDATE", "hand_tag"}};
    int n = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step[0]) + " " + step[1]);
        const QString card = QStringLiteral("4000000%1").arg(++n);
        // A 次月卡 is a counted kind, so its entry does update member_card. With 5 visits and an end
        // date still ahead, nothing but the refused statement can stop it.
        addCard(card, QStringLiteral("次月卡"), 5, QDate(2026, 12, 31));
        refuse(step[0], step[1]);
        const club::CheckInResult r = enter(card);
        EXPECT_EQ(r.outcome, club::CheckIn::Failed);
        EXPECT_FALSE(r.error.isEmpty());
        // Still 5, not 6: the visit was not used up by an entry that did not happen.
        EXPECT_EQ(visits(card), 5);
        EXPECT_EQ(visitRows(card), 0);
        EXPECT_EQ(tag(QStringLiteral("A01")), "空闲");
        EXPECT_EQ(testing_support::openTransaction(), QString());
        // Lifted before the next round, or the first refused statement would keep failing and hide
        // whether the later steps are undone.
        allowAll();
    }
}

TEST_F(Visits, AFailedStepOfAnExitLeavesTheVisitOpen)
{
    addCard(QStringLiteral("50000001"), QStringLiteral("月卡"));
    ASSERT_EQ(enter(QStringLiteral("50000001")).outcome, club::CheckIn::Entered);
    // An exit writes the visit and the tag. Both rounds can use the same visit because a failed
    // exit leaves it open.
    for (const char* table : {"entry_log", "hand_tag"}) {
        SCOPED_TRACE(table);
        refuse("UPDATE", table);
        const club::CheckOutResult r = club::checkOut(QStringLiteral("50000001"));
        EXPECT_EQ(r.outcome, club::CheckOut::Failed);
        EXPECT_EQ(openVisits(QStringLiteral("50000001")), 1);
        EXPECT_EQ(tag(QStringLiteral("A01")), "在用");
        EXPECT_EQ(testing_support::openTransaction(), QString());
        allowAll();
    }
    // Once nothing is refused the same exit goes through, so the two failures left nothing in its
    // way.
    EXPECT_EQ(club::checkOut(QStringLiteral("50000001")).outcome, club::CheckOut::Left);
    EXPECT_EQ(tag(QStringLiteral("A01")), "空闲");
}

// Every statement an entry and an exit run, as the engine was given it,
// seeks: none reads the visits, sales or cards kept, whose number grows
// without end while the desk waits on the write lock.
TEST_F(Visits, NoStatementOfAnEntryOrAnExitScansAGrowingTable)
{
    addCard(QStringLiteral("60000001"), QStringLiteral("次卡"));
    sqlite3* db = rt::sqlca().handle();
    ASSERT_NE(db, nullptr);
    // A set, so a statement that runs several times is planned once.
    std::set<std::string> run;
    // SQLite takes a plain function here, so the lambda captures nothing and gets the set through
    // the context pointer. For a statement event the last argument is its SQL text.
    const auto keep = [](unsigned, void* seen, void*, void* text) {
        const char* sql = static_cast<const char*>(text);
        // A text starting with "--" is SQLite's note that a trigger ran, not a statement that
        // could be explained.
        if (std::strncmp(sql, "--", 2) != 0) static_cast<std::set<std::string>*>(seen)->insert(sql);
        return 0;
    };
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, keep, &run);
    const club::CheckInResult in = enter(QStringLiteral("60000001"));
    const club::CheckOutResult out = club::checkOut(QStringLiteral("60000001"));
    // Tracing ends before the asserts and the EXPLAIN statements. An ASSERT that returned early
    // would leave the connection pointing at a destroyed set, and the EXPLAINs would add
    // themselves to the set while it is being walked.
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    ASSERT_EQ(in.outcome, CheckIn::Entered) << in.error.toStdString();
    ASSERT_EQ(out.outcome, CheckOut::Left) << out.error.toStdString();

    // Counts the statements that gave a plan, so the test cannot pass on an empty trace.
    int planned = 0;
    for (const std::string& sql : run) {
        SCOPED_TRACE(sql);
        sqlite3_stmt* st = nullptr;
        // The parameters stay unbound: EXPLAIN QUERY PLAN does not run the statement, it reports
        // how it would be run.
        ASSERT_EQ(sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &st, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        std::string plan;
        // Column 3 of each row is the readable detail, such as a SCAN or SEARCH of a table.
        while (sqlite3_step(st) == SQLITE_ROW)
            plan += reinterpret_cast<const char*>(sqlite3_column_text(st, 3)) + std::string("\n");
        sqlite3_finalize(st);
        // Statements like BEGIN and COMMIT have no plan rows and are not counted.
        if (!plan.empty()) ++planned;
        // The match is on the start of the detail, so walking a whole index of these tables counts
        // as a scan too. hand_tag is not among them, as it does not grow with use.
        for (const char* table : {"SCAN entry_log", "SCAN sale_line", "SCAN member_card"})
            EXPECT_EQ(plan.find(table), std::string::npos) << plan;
    }
    // The card, the open visit, the tag, the visit written, the tag freed.
    EXPECT_GE(planned, 5);
}

TEST_F(Visits, TheDesksLookUpsUseTheirIndexes)
{
    // A connection of its own, read-only, since the test plans queries and changes nothing.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path(QStringLiteral("clubmain.db"))).constData(), &db, SQLITE_OPEN_READONLY,
                              nullptr),
              SQLITE_OK);
    const auto plan = [db](const char* sql) {
        sqlite3_stmt* st = nullptr;
        std::string text;
        // If the statement cannot be prepared the text stays empty, the index name is not found in
        // it and the expectation fails. Finalizing the null statement is then a no-op.
        if (sqlite3_prepare_v2(db, (std::string("EXPLAIN QUERY PLAN ") + sql).c_str(), -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                text += reinterpret_cast<const char*>(sqlite3_column_text(st, 3)) + std::string(" | ");
        sqlite3_finalize(st);
        return text;
    };
    // The open visit of a card, and a day's or a month's entries.
    EXPECT_NE(plan("SELECT id FROM entry_log WHERE 会员卡号 = ? AND 出场时间 IS NULL")
                  .find("USING INDEX entry_log_card (会员卡号=? AND 出场时间=?)"),
              std::string::npos);
    EXPECT_NE(plan("SELECT id FROM entry_log WHERE 入场时间 >= ? AND 入场时间 < ?").find("USING INDEX entry_log_time"),
              std::string::npos);
    // The lines of a sale, the day's and a period's sales, goods by code.
    EXPECT_NE(plan("SELECT name, shu, jine FROM sale_line WHERE id_2 = ? ORDER BY id").find("USING INDEX sale_line_header"),
              std::string::npos);
    EXPECT_NE(plan("SELECT id FROM sale_header WHERE riqi BETWEEN ? AND ? ORDER BY id").find("USING INDEX sale_header_date"),
              std::string::npos);
    // SQLite gives this name to the second index it makes by itself for the table's UNIQUE or
    // PRIMARY KEY constraints. Reordering those constraints in goods would change the number.
    EXPECT_NE(plan("SELECT 商品名称 FROM goods WHERE 商品编号 = ?").find("USING INDEX sqlite_autoindex_goods_2"),
              std::string::npos);
    sqlite3_close(db);
}

} // namespace

// An exit is never before its entry: with the clock set back, or a clock a
// day ahead corrected, the visit ends when it began, never with a negative
// length; a clock going on as usual gives the exit its own time.
TEST_F(Visits, AnExitIsNeverBeforeItsEntry)
{
    const QDate day(2026, 12, 17);
    // in and out are what the server's clock says at the entry and at the exit, and left is the
    // later of the two.
    struct Case {
        QDateTime in, out;
        const char* left; // 出场时间 as stored
    } cases[] = {
        {{day, {2, 30}}, {day, {1, 45}}, "2026-12-17 02:30:00"},            // set back 45 minutes
        {{day.addDays(1), {2, 30}}, {day, {2, 35}}, "2026-12-18 02:30:00"}, // a day ahead, corrected
        {{day, {2, 30}}, {day, {3, 10}}, "2026-12-17 03:10:00"},
    };
    // The clock is shared by the whole program, and an ASSERT may leave the test early, so the
    // guard puts it back on every way out.
    const auto resetClock = qScopeGuard([] { rt::serverClock() = nullptr; });
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        const QString card = QStringLiteral("3000%1").arg(++n, 4, 10, QLatin1Char('0'));
        addCard(card, QStringLiteral("月卡"), 0);
        // The entry's time comes from this clock, not from the day enter() passes: in the second
        // case the visit begins on the 18th although the day passed is the 17th.
        rt::serverClock() = [in = c.in] { return in; };
        const club::CheckInResult in = enter(card);
        ASSERT_EQ(in.outcome, CheckIn::Entered) << in.error.toStdString();
        rt::serverClock() = [out = c.out] { return out; };
        const club::CheckOutResult out = club::checkOut(card);
        ASSERT_EQ(out.outcome, CheckOut::Left) << out.error.toStdString();
        // In the first case the clock says 01:45 at the exit, but 02:30, the time of entry, is
        // stored. In the third, 03:10 is later and stored as it is.
        EXPECT_EQ(one(QStringLiteral("SELECT 出场时间 FROM entry_log WHERE id = ?"), {in.visitId}), c.left);
        // The length in seconds: 0 for the two cases with the clock set back, 2400 for the 40
        // minutes of the last.
        EXPECT_GE(one(QStringLiteral("SELECT strftime('%s', 出场时间) - strftime('%s', 入场时间) FROM entry_log "
                                     "WHERE id = ?"),
                      {in.visitId})
                      .toLongLong(),
                  0);
        // The tag is freed with a corrected time as well, and the next case needs A01 again.
        EXPECT_EQ(tag(QStringLiteral("A01")), "空闲");
    }
}
