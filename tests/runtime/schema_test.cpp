#include "runtime/core/date_rewrite.h"
#include "runtime/core/dates.h"
#include "runtime/core/period_sql.h"
#include "runtime/core/raw_sqlite.h"
#include "runtime/core/schema_dates.h"
#include "runtime/core/schema.h"
#include "runtime/core/transaction.h"
#include "support/child.h"
#include "support/clock_words.h"
#include "support/date_spellings.h"
#include "support/old_club.h"
#include "support/testenv.h"
#include "support/write_stop.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <algorithm>
#include <csignal>
#include <ctime>
#include <cstdio>
#include <functional>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

using testing_support::AppTest;

namespace {

// A query on a database file, through its own connection.
QStringList query(const QString& file, const char* sql, int column = 0)
{
    QStringList out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, column)));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

QString valueIn(const QString& file, const char* sql) { return query(file, sql).value(0, QStringLiteral("<none>")); }

// The query plan's lines (their detail column) as one text.
QString planOf(const QString& file, const char* sql)
{
    return query(file, QByteArray("EXPLAIN QUERY PLAN ").append(sql).constData(), 3).join(QLatin1Char('\n'));
}

void writeDb(const QString& file, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

QByteArray digest(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

int modeOf(const QString& file)
{
    struct stat st { };
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

class Schema : public AppTest {
protected:
    void TearDown() override
    {
        closeDb();
        AppTest::TearDown();
    }
    int connect(rt::Transaction& t, const QString& file, const rt::ShowWork& showUpgrade = {})
    {
        t.DBMS = QStringLiteral("sqlite");
        t.Database = file;
        return t.connect(showUpgrade);
    }
    // The database as first delivered, copied to name in the working folder
    // (file), upgraded to step before, given rows (none: nullptr), then
    // upgraded to step after; its connection db stays open until closeDb.
    void upgradeV1(const char* name, int before, const char* rows, int after)
    {
        closeDb();
        file = path(QString::fromUtf8(name));
        ASSERT_TRUE(QFile::copy(QStringLiteral(CLUBMAIN_V1_DB), file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
        QString error;
        ASSERT_TRUE(rt::upgradeDatabase(db, file, rt::schemaSteps(), before, &error)) << error.toStdString();
        if (rows) {
            ASSERT_EQ(sqlite3_exec(db, rows, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        }
        ASSERT_TRUE(rt::upgradeDatabase(db, file, rt::schemaSteps(), after, &error)) << error.toStdString();
    }
    void closeDb()
    {
        sqlite3_close(db);
        db = nullptr;
    }
    // The start on file made the run folder's database live: it comes up
    // at this version.
    void startOn(const QString& live)
    {
        closeDb();
        ASSERT_TRUE(QFile::rename(file, live));
        connectDatabase();
        ASSERT_TRUE(rt::sqlca().isConnected()) << rt::sqlca().SQLErrText.toStdString();
        rt::sqlca().disconnect();
        EXPECT_EQ(valueIn(live, "PRAGMA user_version"), QString::number(rt::schemaVersion()));
    }
    QString file;
    sqlite3* db = nullptr;
};

} // namespace

TEST_F(Schema, TheDeliveredDatabaseCarriesTheCurrentVersion)
{
    const QString db = QStringLiteral(CLUBMAIN_DELIVERED_DB);
    EXPECT_EQ(valueIn(db, "PRAGMA user_version"), QString::number(rt::schemaVersion()));
    EXPECT_EQ(valueIn(db, "PRAGMA application_id"), QString::number(rt::kDatabaseApplicationId));
}

TEST_F(Schema, TodaysDeliveredDatabaseIsUpgradedInPlaceAfterACopy)
{
    const QString file = path(QStringLiteral("clubmain.db"));
    QFile::remove(file);
    ASSERT_TRUE(QFile::copy(QStringLiteral(CLUBMAIN_V1_DB), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    writeDb(file, "INSERT INTO operation_log (operator_name, operation) VALUES ('sys', 'before the upgrade')");

    connectDatabase();
    ASSERT_TRUE(rt::sqlca().isConnected()) << rt::sqlca().SQLErrText.toStdString();
    rt::sqlca().disconnect();

    EXPECT_EQ(valueIn(file, "PRAGMA user_version"), QString::number(rt::schemaVersion()));
    EXPECT_EQ(valueIn(file, "PRAGMA application_id"), QString::number(rt::kDatabaseApplicationId));
    // Every table, index and row the new schema has, and the club's rows kept.
    const char* shape = "SELECT type || ' ' || name || ' ' || ifnull(sql, '') FROM sqlite_master ORDER BY type, name";
    EXPECT_EQ(query(file, shape), query(QStringLiteral(CLUBMAIN_DELIVERED_DB), shape));
    EXPECT_EQ(valueIn(file, "SELECT operation FROM operation_log"), "before the upgrade");
    EXPECT_EQ(valueIn(file, "SELECT u_name FROM operator WHERE u_id = 'sys'"), "系统管理员");
    // The rows delivered with the tables a step adds come with it.
    for (const char* rows : {"SELECT group_concat(state_name, ',') FROM (SELECT state_name FROM card_state ORDER BY 1)",
                             "SELECT group_concat(name || '=' || value, ',') FROM club_setting",
                             "SELECT group_concat(part || ifnull(switch, '-') || ifnull(amount, '-') || ifnull(basis, '-')) "
                             "FROM (SELECT * FROM points_setting ORDER BY part)",
                             "SELECT group_concat(entry || ifnull(switch, '-') || ifnull(threshold, '-')) "
                             "FROM (SELECT * FROM reminder_setting ORDER BY entry)",
                             "SELECT count(*) FROM receipt_print_setting",
                             "SELECT group_concat(only_row || '=' || last_id) FROM record_id_last"})
        EXPECT_EQ(valueIn(file, rows), valueIn(QStringLiteral(CLUBMAIN_DELIVERED_DB), rows)) << rows;

    // The copy beside it is the database as it was, as private as it.
    const QString copy = file + QStringLiteral(".v1.bak");
    ASSERT_TRUE(QFileInfo::exists(copy));
    EXPECT_EQ(modeOf(copy), 0600);
    EXPECT_EQ(valueIn(copy, "PRAGMA user_version"), "0");
    EXPECT_EQ(valueIn(copy, "SELECT operation FROM operation_log"), "before the upgrade");

    // Connecting again changes nothing more.
    connectDatabase();
    EXPECT_TRUE(rt::sqlca().isConnected());
    EXPECT_EQ(QDir().entryList({QStringLiteral("clubmain.db.*")}, QDir::Files), QStringList{"clubmain.db.v1.bak"});
}

TEST_F(Schema, StepsRunInOneTransaction)
{
    const QString file = path(QStringLiteral("up.db"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(CLUBMAIN_V1_DB), file));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    const std::vector<rt::SchemaStep> steps = {
        {2, "CREATE TABLE added (a TEXT); INSERT INTO added VALUES ('x')"},
        {3, "ALTER TABLE added ADD COLUMN b TEXT"},
        {4, "INSERT INTO missing_table VALUES (1)"},
    };
    // A failing step: the steps before it are undone too, the version stays.
    QString error, backup;
    EXPECT_FALSE(rt::upgradeDatabase(db, file, steps, 4, &error, &backup));
    EXPECT_TRUE(error.contains(QLatin1String("missing_table"))) << error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(backup));
    EXPECT_EQ(valueIn(file, "PRAGMA user_version"), "0");
    EXPECT_EQ(valueIn(file, "SELECT count(*) FROM sqlite_master WHERE name = 'added'"), "0");
    // Up to the last good step, in order; a second run has nothing to do.
    EXPECT_TRUE(rt::upgradeDatabase(db, file, steps, 3, &error));
    EXPECT_EQ(valueIn(file, "PRAGMA user_version"), "3");
    EXPECT_EQ(valueIn(file, "SELECT a || '-' || ifnull(b, 'null') FROM added"), "x-null");
    backup.clear();
    EXPECT_TRUE(rt::upgradeDatabase(db, file, steps, 3, &error, &backup));
    EXPECT_TRUE(backup.isEmpty());
    sqlite3_close(db);
}

TEST_F(Schema, BodyTestsOfAnEarlierVersionKeepTheirRowsUnderIdsOfTheirOwn)
{
    ASSERT_NO_FATAL_FAILURE(upgradeV1("bodies.db", 9,
                                      "INSERT INTO body_test (会员号, 测试时间, 体重) VALUES "
                                      "('C1', '2025-01-01 08:00:00', 70.5), ('C2', '2025-01-02 08:00:00', 60)",
                                      rt::schemaVersion()));
    EXPECT_EQ(
        valueIn(file, "SELECT group_concat(会员号 || ':' || 体重, ',') FROM (SELECT * FROM body_test ORDER BY 会员号)"),
        "C1:70.5,C2:60");
    EXPECT_EQ(valueIn(file, "SELECT count(DISTINCT id) FROM body_test WHERE id <> ''"), "2");
    // A member takes a second test, but not a second one at the same time.
    const char* insert = "INSERT INTO body_test (id, 会员号, 测试时间) VALUES (?, 'C1', '2025-02-01 08:00:00')";
    EXPECT_EQ(sqlite3_exec(db, QByteArray(insert).replace("?", "'n1'"), nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, QByteArray(insert).replace("?", "'n2'"), nullptr, nullptr, nullptr), SQLITE_CONSTRAINT);
    closeDb();
    EXPECT_EQ(valueIn(file, "SELECT count(*) FROM body_test WHERE 会员号 = 'C1'"), "2");
}

TEST_F(Schema, WholePointsOfAnEarlierVersionBecomeHundredths)
{
    ASSERT_NO_FATAL_FAILURE(
        upgradeV1("points.db", 13,
                  "INSERT INTO member_card (会员卡号, 卡积分) VALUES ('C1', 12), ('C2', 0);"
                  "INSERT INTO redeemable_goods (id, bianhao, name, points_needed) VALUES ('g1', 'G1', '水杯', 30);"
                  "INSERT INTO points_redemption (id, bianhao, name, riqi, shu, jf) "
                  "VALUES ('p1', 'C1', '水杯', '2025-01-01', 2, 60)",
                  rt::schemaVersion()));
    closeDb();
    EXPECT_EQ(
        valueIn(file, "SELECT group_concat(会员卡号 || ':' || 卡积分, ',') FROM (SELECT * FROM member_card ORDER BY 1)"),
        "C1:1200,C2:0");
    EXPECT_EQ(valueIn(file, "SELECT points_needed FROM redeemable_goods"), "3000");
    EXPECT_EQ(valueIn(file, "SELECT jf || '/' || typeof(jf) FROM points_redemption"), "6000/integer");
}

// Each card type takes over the factor of the goods-discount row named after
// it; a rate that is no factor leaves the type at the full price.
TEST_F(Schema, CardTypesTakeOverTheirDiscountFactor)
{
    ASSERT_NO_FATAL_FAILURE(upgradeV1("factor.db", 15,
                                      "INSERT INTO card_type (type_name) VALUES ('金卡'), ('银卡'), ('年卡');"
                                      "INSERT INTO goods_discount (商品折扣编号, 商品折扣率) VALUES "
                                      "('金卡', ' 0.85'), ('银卡', '1.5'), ('九折', '0.9')",
                                      16));
    closeDb();
    EXPECT_EQ(valueIn(file,
                      "SELECT group_concat(type_name || ':' || ifnull(discount_factor, '-'), ',') "
                      "FROM (SELECT * FROM card_type ORDER BY 1)"),
              "年卡:-,金卡:0.85,银卡:-");
}

// The receipt switch comes to the headings' record on, unless a stored
// setting said otherwise; the old setting goes.
TEST_F(Schema, TheReceiptSwitchMovesToTheHeadingsRecord)
{
    for (const char* old : {"", "t", "T"}) {
        SCOPED_TRACE(old);
        const QByteArray name = QByteArray("switch") + old + ".db";
        const QByteArray row = QByteArray("INSERT INTO club_setting (name, value) VALUES ('receipt_switch', '") + old + "')";
        ASSERT_NO_FATAL_FAILURE(upgradeV1(name.constData(), 16, *old ? row.constData() : nullptr, 17));
        closeDb();
        EXPECT_EQ(valueIn(file, "SELECT group_concat(receipt_switch) FROM receipt_print_setting"),
                  QString::fromLatin1(std::string_view(old) == "T" ? "f" : "t"));
        EXPECT_EQ(valueIn(file, "SELECT count(*) FROM club_setting WHERE name = 'receipt_switch'"), "0");
    }
}

// The period comparisons written as datetime(column), a text without a
// digit (which the engine may read as the clock) no date, seek through the
// indexes of those expressions, the consumption records come in index order,
// and rows stored before the step are found through them.
TEST_F(Schema, PeriodReportsSeekThroughTheirIndexes)
{
    ASSERT_NO_FATAL_FAILURE(
        upgradeV1("seek.db", 17,
                  "INSERT INTO member_card (会员卡号, 截止日期) VALUES ('A', '2026-05-01'), ('B', '2026-07-01');"
                  "INSERT INTO visitor (客户编号, 访问时间) VALUES ('V', '2026-05-02 10:00:00')",
                  18));
    closeDb();
    struct Case {
        const char *sql, *plan, *found;
    } cases[] = {
        {"SELECT 会员卡号 FROM member_card WHERE datetime(CASE WHEN 截止日期 GLOB '*[0-9]*' THEN 截止日期 END) >= "
         "datetime('2026-04-30 00:00:00') AND datetime(CASE WHEN 截止日期 GLOB '*[0-9]*' THEN 截止日期 END) <= "
         "datetime('2026-05-31 23:59:00')",
         "SEARCH member_card USING INDEX member_card_end", "A"},
        {"SELECT 客户编号 FROM visitor WHERE datetime(CASE WHEN 访问时间 GLOB '*[0-9]*' THEN 访问时间 END) >= "
         "datetime('2026-05-01 00:00:00') AND datetime(CASE WHEN 访问时间 GLOB '*[0-9]*' THEN 访问时间 END) <= "
         "datetime('2026-05-31 23:59:59')",
         "SEARCH visitor USING INDEX visitor_visited", "V"},
        {"SELECT id, bianhao FROM sale_header WHERE io = 't' ORDER BY riqi DESC, id DESC",
         "SEARCH sale_header USING INDEX sale_header_io_day", "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const QString plan = planOf(file, c.sql);
        EXPECT_TRUE(plan.contains(QString::fromUtf8(c.plan))) << plan.toStdString();
        EXPECT_FALSE(plan.contains(QLatin1String("TEMP B-TREE"))) << plan.toStdString();
        EXPECT_EQ(valueIn(file, c.sql), QString::fromUtf8(c.found));
    }
}

// Goods stored before the step come without per-item points; a value
// given afterwards is a positive number.
TEST_F(Schema, GoodsOfAnEarlierVersionGetPerItemPointsToSet)
{
    ASSERT_NO_FATAL_FAILURE(upgradeV1("item-points.db", 18,
                                      "INSERT INTO goods (id, 商品编号, 商品名称, 商品数量, 预售价) VALUES "
                                      "('g1', 'G1', '毛巾', 4, 1000), ('g2', 'G2', '水杯', 2, 500)",
                                      19));
    EXPECT_EQ(sqlite3_exec(db, "UPDATE goods SET 单品积分 = 200 WHERE id = 'g1'", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "UPDATE goods SET 单品积分 = 0 WHERE id = 'g2'", nullptr, nullptr, nullptr),
              SQLITE_CONSTRAINT);
    closeDb();
    EXPECT_EQ(valueIn(file,
                      "SELECT group_concat(商品编号 || ':' || 商品数量 || ':' || ifnull(单品积分, '-'), ',') "
                      "FROM (SELECT * FROM goods ORDER BY 商品编号)"),
              "G1:4:200,G2:2:-");
}

// Visits stored before the step, open and closed, are found by their tag
// through the index of open visits: freeing a tag reads no other visit.
TEST_F(Schema, OpenVisitsOfAnEarlierVersionAreFoundByTheirTag)
{
    ASSERT_NO_FATAL_FAILURE(
        upgradeV1("open-tags.db", 20,
                  "INSERT INTO entry_log (id, 会员卡号, 手牌号, 入场时间, operator_name, 出场时间) VALUES "
                  "('v1', 'C1', 'A01', '2026-12-01 08:00:00', 'sys', '2026-12-01 09:00:00'), "
                  "('v2', 'C2', 'A01', '2026-12-02 08:00:00', 'sys', NULL), "
                  "('v3', 'C3', 'A02', '2026-12-02 08:00:00', 'sys', '2026-12-02 09:00:00')",
                  21));
    closeDb();
    const char* sql = "SELECT group_concat(id) FROM entry_log WHERE 手牌号 = 'A01' AND 出场时间 IS NULL";
    const QString plan = planOf(file, sql);
    EXPECT_TRUE(plan.contains(QLatin1String("USING INDEX entry_log_open_tag"))) << plan.toStdString();
    EXPECT_EQ(valueIn(file, sql), "v2");
    EXPECT_EQ(valueIn(file, "SELECT count(*) FROM entry_log WHERE 手牌号 = 'A02' AND 出场时间 IS NULL"), "0");
}

// Sale lines stored before the step get what they were charged by the rule
// the check-outs book with (largest remainders), so that each consumption's
// lines add up to what it took, and the day of their header where they had
// none; the rankings read the charged amounts from their index. By hand:
//   H1 took 32.99 for 31.49 and 6.00 (4.50 off): 27.71 and 5.28;
//   H2 took 2.99 for three lines of 1.00: 1.00, 1.00, 0.99;
//   H3 gave nothing: its line as it is; a counter line (X1) its amount.
TEST_F(Schema, StoredSaleLinesGetWhatTheyWereChargedAndTheirDay)
{
    ASSERT_NO_FATAL_FAILURE(
        upgradeV1("charged.db", 21,
                  "INSERT INTO sale_header (id, riqi, jine, zk, zk_jine) VALUES ('H1', '2026-12-01', 3299, 88, 450), "
                  "('H2', '2026-12-02', 299, 99, 1), ('H3', '2026-12-03', 500, 100, 0);"
                  "INSERT INTO sale_line (id, id_2, b_3, bianhao, jia, shu, jine) VALUES "
                  "('a1', 'H1', NULL, 'G1', 1235, 3, 3149), ('a2', 'H1', NULL, 'G2', 300, 2, 600), "
                  "('b1', 'H2', '2026-12-02', 'G1', 100, 1, 100), ('b2', 'H2', '2026-12-02', 'G2', 100, 1, 100), "
                  "('b3', 'H2', '2026-12-02', 'G3', 100, 1, 100), ('c1', 'H3', NULL, 'G3', 500, 1, 500), "
                  "('x1', 'X1', '2026-12-04', 'G2', 550, 2, 990), ('x2', 'X2', NULL, 'G2', 100, 1, 100)",
                  22));
    closeDb();
    EXPECT_EQ(valueIn(file,
                      "SELECT group_concat(id || ':' || charged || ':' || ifnull(b_3, '-'), ',') "
                      "FROM (SELECT * FROM sale_line ORDER BY id)"),
              "a1:2771:2026-12-01,a2:528:2026-12-01,b1:100:2026-12-02,b2:100:2026-12-02,b3:99:2026-12-02,"
              "c1:500:2026-12-03,x1:990:2026-12-04,x2:100:-");
    EXPECT_EQ(valueIn(file,
                      "SELECT count(*) FROM sale_header h "
                      "WHERE jine <> (SELECT sum(charged) FROM sale_line WHERE id_2 = h.id)"),
              "0");
    const char* ranking = "SELECT bianhao, max(name), sum(shu), sum(jia * shu), sum(charged) FROM sale_line "
                          "WHERE io = 't' GROUP BY bianhao";
    EXPECT_TRUE(planOf(file, ranking).contains(QLatin1String("USING COVERING INDEX sale_line_ranking")))
        << planOf(file, ranking).toStdString();
}

// Sales stored before the step are placed by the moment their id was made
// at where it falls on their day, and by their day otherwise (a line
// without a day of its own by its consumption's place); a row without a
// readable day has no place. A period of two minutes then holds only what
// was booked in them, and the place takes no other text.
TEST_F(Schema, StoredSalesArePlacedByTheMomentOfTheirIdOnTheirDay)
{
    ASSERT_NO_FATAL_FAILURE(upgradeV1(
        "placed.db", 27,
        // Dates no reader takes, as files of older versions hold them.
        "DROP TRIGGER sale_header_date_insert; DROP TRIGGER sale_line_date_insert;"
        "INSERT INTO sale_header (id, riqi) VALUES ('26122423395012', '2026-12-24'), ('26122509000000', '2026-12-24'), "
        "('H1', '2026-12-24'), ('H2', '2026-02-30'), ('H3', '2026-03-02 09:00:00');"
        "INSERT INTO sale_line (id, id_2, b_3) VALUES ('26122423400000', '26122423395012', '2026-12-24'), "
        "('26122423405000', '26122423395012', NULL), ('26122423410100', 'H1', '2026-12-24 10:00:00'), "
        "('26122423401000', 'H1', '2026-12-24'), ('26122424000000', 'H1', '2026-12-24'), ('l6', 'H1', '2026-12-24'), "
        "('l7', 'H2', ''), ('26022910000000', 'X', '2026-02-29'), ('26122423402000', 'H3', 'now')",
        28));
    EXPECT_EQ(
        valueIn(
            file,
            "SELECT group_concat(id || '=' || ifnull(booked_at, '-'), ',') FROM (SELECT * FROM sale_header ORDER BY rowid)"),
        "26122423395012=2026-12-24 23:39:50,26122509000000=2026-12-24,H1=2026-12-24,H2=-,H3=2026-03-02 09:00:00");
    EXPECT_EQ(
        valueIn(
            file,
            "SELECT group_concat(id || '=' || ifnull(booked_at, '-'), ',') FROM (SELECT * FROM sale_line ORDER BY rowid)"),
        "26122423400000=2026-12-24 23:40:00,26122423405000=2026-12-24 23:39:50,"
        "26122423410100=2026-12-24 10:00:00,26122423401000=2026-12-24 23:40:10,26122424000000=2026-12-24,"
        "l6=2026-12-24,l7=-,26022910000000=-,26122423402000=2026-03-02 09:00:00");
    // 23:39:00 .. 23:41:00: the moments in it and the days alone around it.
    const QString period = rt::periodSql(QStringLiteral("sale_line"), QStringLiteral("b_3"))
                               .replace(QLatin1String(":period_start"), QLatin1String("'2026-12-24 23:39:00'"))
                               .replace(QLatin1String(":period_end"), QLatin1String("'2026-12-24 23:41:00'"));
    EXPECT_EQ(valueIn(file,
                      QStringLiteral("SELECT group_concat(id, ',') FROM (SELECT id FROM sale_line WHERE %1 ORDER BY rowid)")
                          .arg(period)
                          .toUtf8()
                          .constData()),
              "26122423400000,26122423405000,26122423401000,26122424000000,l6");
    // A row written without a place takes its day's, and one whose day is
    // changed the new day's.
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO sale_line (id, id_2, b_3) VALUES ('n1', 'H1', '2026-12-26'), ('n2', 'H3', NULL);"
                           "UPDATE sale_line SET b_3 = '2026-12-23' WHERE id IN ('26122423400000', 'l6');"
                           "UPDATE sale_header SET riqi = '2026-12-25' WHERE id = '26122423395012'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    EXPECT_EQ(valueIn(file,
                      "SELECT group_concat(id || '=' || ifnull(booked_at, '-'), ',') FROM (SELECT * FROM sale_line "
                      "WHERE id IN ('n1', 'n2', '26122423400000', 'l6') ORDER BY rowid)"),
              "26122423400000=2026-12-23,l6=2026-12-23,n1=2026-12-26,n2=2026-03-02 09:00:00");
    EXPECT_EQ(valueIn(file, "SELECT booked_at FROM sale_header WHERE id = '26122423395012'"), "2026-12-25");
    for (const char* text : {"2026-12-24 24:00:00", "2026-02-30", "now", "2026-12-24T10:00:00", "0000-12-24"})
        EXPECT_EQ(sqlite3_exec(db,
                               QStringLiteral("UPDATE sale_line SET booked_at = '%1' WHERE id = 'l6'")
                                   .arg(QLatin1String(text))
                                   .toUtf8()
                                   .constData(),
                               nullptr, nullptr, nullptr),
                  SQLITE_CONSTRAINT)
            << text;
    closeDb();
}

namespace {
int rewrites = 0;
bool countedRewrite(sqlite3* db, QString* error)
{
    ++rewrites;
    return rt::normaliseStoredDates(db, error);
}
} // namespace

// An upgrade from any version rewrites the stored dates once: at the first
// step whose SQL reads what the rewrite writes, else at the last that asks
// for it; a file of this version is not rewritten. The step that places
// the sales stored before reads their days rewritten: a day stored in
// another spelling is placed by the moment of its id.
TEST_F(Schema, AnUpgradeRewritesTheDatesOnceBeforeTheStepsThatReadThem)
{
    std::vector<rt::SchemaStep> steps = rt::schemaSteps();
    for (rt::SchemaStep& s : steps)
        if (s.run == &rt::normaliseStoredDates) s.run = &countedRewrite;
    for (const int from : {1, 23, 24, 25, 26, 27, 28, rt::schemaVersion()}) {
        SCOPED_TRACE(from);
        // Past the triggers, where a version has them.
        const char* spelled = "DROP TRIGGER IF EXISTS sale_header_date_insert;"
                              "INSERT INTO sale_header (id, riqi) VALUES ('26120409000000', '2026-12-4')";
        ASSERT_NO_FATAL_FAILURE(upgradeV1("once.db", from, from >= 9 ? spelled : nullptr, from));
        if (from >= 24) {
            const QString trigger = valueIn(QStringLiteral(CLUBMAIN_DELIVERED_DB),
                                            "SELECT sql FROM sqlite_master WHERE name = 'sale_header_date_insert'");
            ASSERT_EQ(sqlite3_exec(db, trigger.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK)
                << sqlite3_errmsg(db);
        }
        rewrites = 0;
        QString error;
        ASSERT_TRUE(rt::upgradeDatabase(db, file, steps, rt::schemaVersion(), &error, nullptr, false))
            << error.toStdString();
        EXPECT_EQ(rewrites, from < rt::schemaVersion() ? 1 : 0);
        // Written before or after the moment was kept, without one, it stands
        // at its id's moment.
        if (from >= 9 && from < rt::schemaVersion()) {
            EXPECT_EQ(valueIn(file, "SELECT riqi || '=' || booked_at FROM sale_header WHERE id = '26120409000000'"),
                      "2026-12-04=2026-12-04 09:00:00");
        }
        closeDb();
        QFile::remove(file);
        for (const QString& bak : QDir(dir()).entryList({QStringLiteral("once.db.*")}, QDir::Files))
            QFile::remove(dir() + QLatin1Char('/') + bak);
    }
}

// One rule for where a sale stands, whatever order its rows are written in:
// a line without a day of its own stands where its consumption does (none
// without one), a place lies on its row's day, a row without a readable
// day has none. Rows a file of version 28 holds against it are brought to
// it by the upgrade, and the triggers keep it for every write after.
TEST_F(Schema, ASaleStandsOnItsDayInWhicheverOrderItsRowsAreWritten)
{
    ASSERT_NO_FATAL_FAILURE(
        upgradeV1("stands.db", 28,
                  // As version 28 left them: a line written before its consumption,
                  // one that kept its consumption's old day, places on other days.
                  "INSERT INTO sale_line (id, id_2, b_3, booked_at) VALUES ('early', 'H1', NULL, NULL), "
                  "('stale', 'H2', '', '2026-12-20'), ('elsewhere', 'H1', '2026-12-24', '2026-12-01 10:00:00'), "
                  "('kept', 'H1', '2026-12-24', '2026-12-24 10:00:00'), ('orphan', 'X', NULL, '2026-12-24');"
                  "INSERT INTO sale_header (id, riqi, booked_at) VALUES ('H1', '2026-12-24', '2026-12-24 09:00:00'), "
                  "('H2', '2026-12-21', '2026-12-21'), ('H3', '', '2026-03-02 09:00:00')",
                  29));
    const auto places = [this](const char* table) {
        return valueIn(file,
                       QStringLiteral("SELECT group_concat(id || '=' || ifnull(booked_at, '-'), ',') FROM "
                                      "(SELECT id, booked_at FROM %1 ORDER BY id)")
                           .arg(QLatin1String(table))
                           .toUtf8()
                           .constData());
    };
    EXPECT_EQ(places("sale_header"), "H1=2026-12-24 09:00:00,H2=2026-12-21,H3=-");
    EXPECT_EQ(places("sale_line"),
              "early=2026-12-24 09:00:00,elsewhere=2026-12-24,kept=2026-12-24 10:00:00,orphan=-,stale=2026-12-21");

    // Then written in every order, through the triggers.
    struct Case {
        const char* writes;
        const char* header; // the consumption's place after
        const char* lines;  // its lines' places after, by id
    };
    const Case cases[] = {
        // A line before its consumption.
        {"INSERT INTO sale_line (id, id_2, b_3) VALUES ('a1', 'A', NULL), ('a2', 'A', '2026-12-24');"
         "INSERT INTO sale_header (id, riqi, booked_at) VALUES ('A', '2026-12-25', '2026-12-25 10:30:00')",
         "2026-12-25 10:30:00", "a1=2026-12-25 10:30:00,a2=2026-12-24"},
        // The consumption's day changed after: its day-less lines follow, the others keep theirs.
        {"INSERT INTO sale_header (id, riqi, booked_at) VALUES ('B', '2026-12-25', '2026-12-25 10:30:00');"
         "INSERT INTO sale_line (id, id_2, b_3) VALUES ('b1', 'B', ''), ('b2', 'B', '2026-12-25');"
         "UPDATE sale_header SET riqi = '2026-12-26' WHERE id = 'B'",
         "2026-12-26", "b1=2026-12-26,b2=2026-12-25"},
        // Its place moved within its day; its day made unreadable.
        {"INSERT INTO sale_header (id, riqi) VALUES ('C', '2026-12-25');"
         "INSERT INTO sale_line (id, id_2, b_3, booked_at) VALUES ('c1', 'C', '', '2026-01-01 00:00:00');"
         "UPDATE sale_header SET booked_at = '2026-12-25 18:00:00' WHERE id = 'C'",
         "2026-12-25 18:00:00", "c1=2026-12-25 18:00:00"},
        {"INSERT INTO sale_header (id, riqi) VALUES ('D', '2026-12-25');"
         "INSERT INTO sale_line (id, id_2) VALUES ('d1', 'D');"
         "UPDATE sale_header SET riqi = '' WHERE id = 'D'",
         "-", "d1=-"},
        // A line's day changed, its place cleared: its day again; moved to
        // another consumption without a day: that one's place.
        {"INSERT INTO sale_header (id, riqi, booked_at) VALUES ('E', '2026-12-25', '2026-12-25 07:00:00');"
         "INSERT INTO sale_line (id, id_2, b_3, booked_at) VALUES ('e1', 'E', '2026-12-25', '2026-12-25 07:00:00'), "
         "('e2', 'X', '', NULL);"
         "UPDATE sale_line SET b_3 = '2026-12-27' WHERE id = 'e1'; UPDATE sale_line SET booked_at = NULL WHERE id = 'e1';"
         "UPDATE sale_line SET id_2 = 'E' WHERE id = 'e2'",
         "2026-12-25 07:00:00", "e1=2026-12-27,e2=2026-12-25 07:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.writes);
        ASSERT_EQ(sqlite3_exec(db, c.writes, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        const QString id = QString::fromUtf8(c.writes).section(QLatin1String("'"), 1, 1).left(1).toUpper();
        EXPECT_EQ(valueIn(file,
                          QStringLiteral("SELECT ifnull(booked_at, '-') FROM sale_header WHERE id = '%1'")
                              .arg(id)
                              .toUtf8()
                              .constData()),
                  c.header);
        EXPECT_EQ(valueIn(file,
                          QStringLiteral("SELECT group_concat(id || '=' || ifnull(booked_at, '-'), ',') FROM "
                                         "(SELECT id, booked_at FROM sale_line WHERE id GLOB '%1[0-9]' ORDER BY id)")
                              .arg(id.toLower())
                              .toUtf8()
                              .constData()),
                  c.lines);
    }
    // A place on another day than the row's, or on a row without a day, is refused.
    for (const char* refused :
         {"INSERT INTO sale_line (id, id_2, b_3, booked_at) VALUES ('r1', 'H1', '2026-12-24', '2026-12-23 10:00:00')",
          "UPDATE sale_line SET booked_at = '2026-12-25 10:00:00' WHERE id = 'kept'",
          "INSERT INTO sale_header (id, riqi, booked_at) VALUES ('R', '2026-12-24', '2026-12-25 10:00:00')",
          "INSERT INTO sale_header (id, riqi, booked_at) VALUES ('R', '', '2026-03-02 10:00:00')",
          "UPDATE sale_header SET booked_at = '2026-12-25' WHERE id = 'H1'"})
        EXPECT_EQ(sqlite3_exec(db, refused, nullptr, nullptr, nullptr), SQLITE_CONSTRAINT) << refused;
    EXPECT_FALSE(places("sale_header").contains(QLatin1String("R=")));
    closeDb();
}

// Dates stored before the step in any spelling the program reads are
// rewritten to its one form, a day or a day and a time; what it cannot read
// stays as it was and is found by the unreadable rule, in each column. From
// then on only that form is written.
TEST_F(Schema, StoredDatesAreRewrittenToOneFormAndTheUnreadableStayFindable)
{
    struct Case {
        const char *stored, *after; // nullptr: unreadable, kept as stored
    };
    const Case cases[] = {
        {"2026-03-01", "2026-03-01"},
        {"2026-3-1", "2026-03-01"},
        {"20260301", "2026-03-01"},
        {"2026/03/01", "2026-03-01"},
        {" 2026-03-01", "2026-03-01"},
        {"2026年3月1日", "2026-03-01"},
        {"2026-03-01T10:00:00", "2026-03-01 10:00:00"},
        {"2026.3.1 8:05", "2026-03-01 08:05:00"},
        {"２０２６－０３－０１", "2026-03-01"},
        {"2026-03-01 10:00:00.250", "2026-03-01 10:00:00"},
        {"2026-02-30", nullptr},
        {"2026-03-01T23:59:00.000Z", "2026-03-01 23:59:00"},
        {"2026-03-01 10:00:00+08:00", "2026-03-01 02:00:00"},
        {"2461100.5", "2026-03-01 00:00:00"},
        {"2026-03-01 25:00:00", nullptr},
        {"10:00", nullptr},
        {"下月底", nullptr},
    };
    QByteArray rows;
    int n = 0;
    for (const Case& c : cases) {
        const QByteArray v = QByteArray("'") + c.stored + "'", id = QByteArray::number(++n);
        rows += "INSERT INTO member_card (会员卡号, 会员生日, 截止日期) VALUES ('" + id + "', " + v + ", " + v + ");"
            + "INSERT INTO sale_line (id, id_2, b_3) VALUES ('" + id + "', 'H', " + v + ");"
            + "INSERT INTO entry_log (id, 会员卡号, 手牌号, 入场时间, operator_name) VALUES ('" + id + "', 'C', 'T', " + v
            + ", 'sys');";
    }
    rows += "INSERT INTO member_card (会员卡号, 截止日期) VALUES ('blank', '  '), ('none', NULL);";
    ASSERT_NO_FATAL_FAILURE(upgradeV1("dates.db", 23, rows.constData(), 24));
    const char* const columns[][2] = {
        {"member_card", "会员生日"}, {"member_card", "截止日期"}, {"sale_line", "b_3"}, {"entry_log", "入场时间"}};
    for (const auto& [table, column] : columns) {
        SCOPED_TRACE(column);
        const QString key = QLatin1String(table) == QLatin1String("member_card") ? "会员卡号" : "id";
        const QString unreadable = rt::unreadableDateSql(QString::fromUtf8(column));
        n = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.stored);
            const QByteArray sql = QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = '%5'")
                                       .arg(QString::fromUtf8(column), unreadable, QLatin1String(table), key)
                                       .arg(++n)
                                       .toUtf8();
            sqlite3_stmt* st = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
            ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
            EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), c.after ? c.after : c.stored);
            EXPECT_EQ(sqlite3_column_int(st, 1), c.after ? 0 : 1);
            sqlite3_finalize(st);
        }
    }
    EXPECT_EQ(valueIn(file, "SELECT count(*) FROM member_card WHERE 截止日期 IS NOT NULL AND trim(截止日期) = ''"), "1");

    // Today's writes: the stored forms, a blank and no date pass; any other
    // spelling is refused, on insert and on a change of the column, while a
    // row keeping its unreadable date can still change its other columns.
    struct Write {
        const char* sql;
        int rc;
    } writes[] = {
        {"INSERT INTO member_card (会员卡号, 截止日期, 发卡日期) VALUES ('w1', '2027-01-01', '2026-12-18 10:00:00')",
         SQLITE_OK},
        {"INSERT INTO member_card (会员卡号, 会员生日) VALUES ('w2', '')", SQLITE_OK},
        {"INSERT INTO member_card (会员卡号, 截止日期) VALUES ('w3', '2027-1-1')", SQLITE_CONSTRAINT},
        {"INSERT INTO sale_line (id, id_2, b_3) VALUES ('w4', 'H', '2026-02-30')", SQLITE_CONSTRAINT},
        {"INSERT INTO card_money (会员卡号, kind, amount, booked_at, operator_name) "
         "VALUES ('1', '存款', 1, '2026-12-18T10:00:00', 'sys')",
         SQLITE_CONSTRAINT},
        {"UPDATE member_card SET 会员姓名 = '改' WHERE 会员卡号 = '15'", SQLITE_OK},
        {"UPDATE member_card SET 截止日期 = '2027-01-01 23:59:00' WHERE 会员卡号 = '14'", SQLITE_OK},
        {"UPDATE member_card SET 截止日期 = '20270101' WHERE 会员卡号 = '1'", SQLITE_CONSTRAINT},
        {"UPDATE entry_log SET 出场时间 = '2026-03-01 25:00:00' WHERE id = '1'", SQLITE_CONSTRAINT},
    };
    for (const Write& w : writes) EXPECT_EQ(sqlite3_exec(db, w.sql, nullptr, nullptr, nullptr), w.rc) << w.sql;
    closeDb();
    // sqlite3 itself reads the schema: no function of the program's in it.
    EXPECT_EQ(valueIn(file, "PRAGMA integrity_check"), "ok");
}

// The reader reads every date the engine's date() and datetime() read, as
// they read it; what names no day (a time alone, "now") or no real day, and
// what the engine refuses too, it refuses.
TEST(DateReading, EveryDateTheEngineReadsIsReadAsTheEngineReadsIt)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    const auto engine = [db](const char* text) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT datetime(?, '+0 days')", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, text, -1, SQLITE_STATIC);
        sqlite3_step(st);
        const auto* r = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const QString out = r ? QString::fromUtf8(r) : QString();
        sqlite3_finalize(st);
        return out;
    };
    for (const testing_support::DateSpelling& d : testing_support::kEngineSpellings) {
        SCOPED_TRACE(d.stored);
        EXPECT_EQ(engine(d.stored), QString::fromLatin1(d.reading));
        EXPECT_EQ(rt::storedDateText(QString::fromLatin1(d.stored)), QString::fromLatin1(d.reading));
    }
    EXPECT_EQ(rt::storedDateText(u"2026-03-05T"), QStringLiteral("2026-03-05"));
    for (const char* refused : {"2026-03-05 25:00:00", "2026-03-05 10:00:00.", "2026-03-05 10:00:00+15:00", "2026-03-05Z",
                                "9999-12-31 24:00:00", "2026-03-05t10:00"}) {
        EXPECT_TRUE(engine(refused).isNull()) << refused;
        EXPECT_TRUE(rt::storedDateText(QString::fromLatin1(refused)).isNull()) << refused;
    }
    for (const char* noDay : {"10:00", "now", "2026-02-30", "1721425"})
        EXPECT_TRUE(rt::storedDateText(QString::fromLatin1(noDay)).isNull()) << noDay;
    // A typed time of day stays one.
    EXPECT_EQ(rt::readTimeText(u"24:00:00"), -1);
    EXPECT_EQ(rt::readTimeText(u"23:59:59.5"), 86399500);
    sqlite3_close(db);
}

// A file of version 23, or of 25 that kept what the program then could not
// read, holding every spelling the engine reads in each of its date columns:
// the start stores each as the engine read it, and every period counts it
// as version 23's datetime() indexes did.
TEST_F(Schema, AStartStoresEveryDateTheEngineReadsAndEveryPeriodCountsIt)
{
    const auto& tables = testing_support::kDateRowTables;
    const QString marker = QStringLiteral("%1 LIKE 'W%'");
    QString rows;
    for (const testing_support::DateRowTable& t : tables) {
        QStringList dates;
        for (const rt::DateColumn& c : rt::dateColumns())
            if (QLatin1String(c.table) == QLatin1String(t.name)) dates << QString::fromUtf8(c.column);
        ASSERT_FALSE(dates.isEmpty()) << t.name;
        int n = 0;
        for (const testing_support::DateSpelling& d : testing_support::kEngineSpellings) {
            QStringList spelled;
            for (qsizetype i = 0; i < dates.size(); ++i) spelled << QStringLiteral("'%1'").arg(QLatin1String(d.stored));
            rows += QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (%4, %5);\n")
                        .arg(QLatin1String(t.name), QString::fromUtf8(t.columns), dates.join(QLatin1String(", ")),
                             QString::fromUtf8(t.values).arg(++n), spelled.join(QLatin1String(", ")));
        }
    }
    QStringList readings;
    for (const testing_support::DateSpelling& d : testing_support::kEngineSpellings) readings << QLatin1String(d.reading);
    const QString live = path(QStringLiteral("clubmain.db"));
    for (const int before : {23, 25}) {
        SCOPED_TRACE(before);
        QFile::remove(live);
        ASSERT_NO_FATAL_FAILURE(upgradeV1("spelled.db", before, nullptr, before));
        // Version 25 took no such spelling new: these came through its rewrite unread.
        const QStringList triggers = query(file, "SELECT sql FROM sqlite_master WHERE type = 'trigger'");
        for (const QString& name : query(file, "SELECT name FROM sqlite_master WHERE type = 'trigger'"))
            ASSERT_EQ(sqlite3_exec(db, ("DROP TRIGGER " + name).toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, rows.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        for (const QString& sql : triggers)
            ASSERT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        ASSERT_NO_FATAL_FAILURE(startOn(live));
        ASSERT_EQ(sqlite3_open(QFile::encodeName(live).constData(), &db), SQLITE_OK);
        for (const rt::DateColumn& c : rt::dateColumns()) {
            const QString table = QString::fromUtf8(c.table), column = QString::fromUtf8(c.column);
            SCOPED_TRACE((table + QLatin1Char('.') + column).toStdString());
            const QString key = testing_support::dateRowKey(table);
            const QByteArray stored =
                QStringLiteral("SELECT group_concat(%1, '|') FROM (SELECT %1 FROM %2 WHERE %3 ORDER BY rowid)")
                    .arg(column, table, marker.arg(key))
                    .toUtf8();
            EXPECT_EQ(valueIn(live, stored.constData()).split(QLatin1Char('|')), readings);
            const QByteArray counted = QStringLiteral("SELECT count(*) FROM %1 WHERE %2 AND %3")
                                           .arg(table, rt::periodSql(table, column), marker.arg(key))
                                           .toUtf8();
            sqlite3_stmt* st = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(db, counted.constData(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
            sqlite3_bind_text(st, sqlite3_bind_parameter_index(st, ":period_start"), "2000-01-01", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, sqlite3_bind_parameter_index(st, ":period_end"), "2099-12-31", -1, SQLITE_STATIC);
            ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
            EXPECT_EQ(sqlite3_column_int(st, 0), int(readings.size()));
            sqlite3_finalize(st);
        }
        closeDb();
        EXPECT_EQ(valueIn(live, "PRAGMA integrity_check"), "ok");
    }
}

// A file of version 17 (every date table, no index of a date yet), of 23, of
// the version before and of
// today's holding, as dates, words the engine reads as the clock (each where
// that version's indexes let it): the start opens it, keeps each word as
// its text, finds it with the unreadable dates and counts it in no period.
TEST_F(Schema, AStartKeepsDatesTheEngineReadsAsTheClockAsUnreadable)
{
    const QString live = path(QStringLiteral("clubmain.db"));
    QStringList everyColumn;
    for (const rt::DateColumn& c : rt::dateColumns())
        everyColumn << QString::fromUtf8(c.table) + QLatin1Char('.') + QString::fromUtf8(c.column);
    for (const int version : {17, 23, rt::schemaVersion() - 1, rt::schemaVersion()}) {
        SCOPED_TRACE(version);
        closeDb();
        file = path(QStringLiteral("clock.db"));
        QString error;
        const QStringList holding = testing_support::writeClockWords(file, version, &error);
        ASSERT_FALSE(holding.isEmpty()) << error.toStdString();
        if (version == 23) {
            for (const char* c : {"card_money.booked_at", "sale_line.b_3", "entry_log.入场时间", "sale_header.riqi"})
                EXPECT_TRUE(holding.contains(QString::fromUtf8(c))) << c;
        }
        if (version == 17 || version == rt::schemaVersion()) {
            EXPECT_EQ(holding, everyColumn);
        }
        QFile::remove(live);
        ASSERT_NO_FATAL_FAILURE(startOn(live));
        EXPECT_EQ(testing_support::clockWordsKept(live, holding), QString());
    }
}

// A time written with a zone is stored as the club's clock showed that
// moment, as every time the program stores.
TEST_F(Schema, AZonedTimeIsStoredAsTheLocalTimeItMeans)
{
    const QByteArray before = qgetenv("TZ");
    qputenv("TZ", "Asia/Shanghai");
    tzset();
    ASSERT_NO_FATAL_FAILURE(upgradeV1("zoned.db", 23,
                                      "INSERT INTO card_money (会员卡号, kind, amount, booked_at, operator_name) VALUES "
                                      "('Z1', '存款', 100, '2026-03-05 07:00:00+08:00', 'sys'), "
                                      "('Z2', '存款', 100, '2026-03-04T23:30:00Z', 'sys'), "
                                      "('Z3', '存款', 100, '2026-03-05 00:30-01:00', 'sys'), "
                                      "('Z4', '存款', 100, '2026-03-05 07:00:00', 'sys')",
                                      rt::schemaVersion()));
    EXPECT_EQ(valueIn(file, "SELECT group_concat(booked_at, '|') FROM (SELECT booked_at FROM card_money ORDER BY rowid)"),
              "2026-03-05 07:00:00|2026-03-05 07:30:00|2026-03-05 09:30:00|2026-03-05 07:00:00");
    if (before.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", before);
    tzset();
}

// A rewrite that would take a unique key another row holds leaves that row
// as it was and the start goes on; a visit's exit written as a day alone
// keeps its text rather than become the midnight before its entry.
TEST_F(Schema, AStartUpgradesDatesThatWouldCollideAndKeepsEveryRow)
{
    const QString live = path(QStringLiteral("clubmain.db"));
    QFile::remove(live);
    ASSERT_NO_FATAL_FAILURE(
        upgradeV1("v23.db", 23,
                  "INSERT INTO body_test (id, 会员号, 测试时间) VALUES "
                  "('a1', 'M1', '2026-3-5'), ('a2', 'M1', '2026-03-05'), "
                  "('b1', 'M2', '2026-03-05 10:00:00.250'), ('b2', 'M2', '2026-03-05 10:00:00.750'), "
                  "('c1', 'M3', '2026/3/6');"
                  "INSERT INTO entry_log (id, 会员卡号, 手牌号, 入场时间, operator_name, 出场时间) VALUES "
                  "('e1', 'C', 'T1', '2026-3-5 8:00', 'sys', '2026-3-5'), "
                  "('e2', 'C', 'T2', '2026-03-05 08:00:00', 'sys', '2026-3-5 9:30');",
                  23));
    ASSERT_NO_FATAL_FAILURE(startOn(live));
    EXPECT_EQ(valueIn(live, "SELECT group_concat(id || '=' || 测试时间, ',') FROM (SELECT * FROM body_test ORDER BY id)"),
              "a1=2026-3-5,a2=2026-03-05,b1=2026-03-05 10:00:00,b2=2026-03-05 10:00:00.750,c1=2026-03-06");
    // What kept its text is found as the desks find any unreadable date.
    EXPECT_EQ(valueIn(live,
                      QStringLiteral("SELECT group_concat(id, ',') FROM (SELECT id FROM body_test WHERE %1 ORDER BY id)")
                          .arg(rt::unreadableDateSql(QStringLiteral("测试时间")))
                          .toUtf8()),
              "a1,b2");
    EXPECT_EQ(valueIn(live,
                      "SELECT group_concat(id || '=' || 入场时间 || '/' || 出场时间, ',') "
                      "FROM (SELECT * FROM entry_log ORDER BY id)"),
              "e1=2026-03-05 08:00:00/2026-3-5,e2=2026-03-05 08:00:00/2026-03-05 09:30:00");
    EXPECT_EQ(valueIn(live, "PRAGMA integrity_check"), "ok");
}

// The columns the rewrite takes (rt::dateColumns) are the columns the
// triggers guard, each by the stored-form rule the reports and the
// reminder read: a date column added to one and not the other fails here.
TEST(DateTriggers, GuardEveryDateColumnByTheStoredFormRule)
{
    const QString db = QStringLiteral(CLUBMAIN_DELIVERED_DB);
    const auto accepted = [](const QString& c) {
        const QString stored = rt::storedDateSql(c);
        return QStringLiteral("NOT (ifnull(trim(%1), '') = '' OR %2)").arg(c, stored.mid(1, stored.size() - 2));
    };
    QMap<QString, QStringList> expected; // table: its date columns
    for (const rt::DateColumn& c : rt::dateColumns()) expected[QString::fromUtf8(c.table)] << QString::fromUtf8(c.column);
    QMap<QString, QStringList> guarded;
    static const QRegularExpression update(
        QStringLiteral("^CREATE TRIGGER (\\S+)_date_update BEFORE UPDATE OF (.+) ON (\\S+)\\n"));
    for (const QString& sql :
         query(db, "SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name LIKE '%\\_date\\_update' ESCAPE '\\'")) {
        const QRegularExpressionMatch m = update.match(sql);
        ASSERT_TRUE(m.hasMatch()) << sql.toStdString();
        EXPECT_EQ(m.captured(1), m.captured(3));
        guarded[m.captured(3)] = m.captured(2).split(QStringLiteral(", "));
    }
    EXPECT_EQ(guarded, expected);
    for (auto t = expected.cbegin(); t != expected.cend(); ++t) {
        SCOPED_TRACE(t.key().toStdString());
        const QString insert =
            valueIn(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1_date_insert'").arg(t.key()).toUtf8());
        const QString change =
            valueIn(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1_date_update'").arg(t.key()).toUtf8());
        for (const QString& c : t.value()) {
            EXPECT_TRUE(insert.contains(accepted(QStringLiteral("NEW.") + c))) << insert.toStdString();
            EXPECT_TRUE(change.contains(
                QStringLiteral("(NEW.%1 IS NOT OLD.%1 AND %2)").arg(c, accepted(QStringLiteral("NEW.") + c))))
                << change.toStdString();
        }
    }
}

// A file that is not this program's database, or of a newer version, is
// refused before a byte of it changes.
TEST_F(Schema, OtherFilesAreRefusedUntouched)
{
    QFile(path(QStringLiteral("empty.db"))).open(QIODevice::WriteOnly);
    writeDb(path(QStringLiteral("other.db")), "CREATE TABLE stock (item TEXT); INSERT INTO stock VALUES ('x')");
    ASSERT_TRUE(QFile::copy(QStringLiteral(CLUBMAIN_DELIVERED_DB), path(QStringLiteral("newer.db"))));
    writeDb(path(QStringLiteral("newer.db")),
            QStringLiteral("PRAGMA user_version = %1").arg(rt::schemaVersion() + 1).toLatin1());
    QFile junk(path(QStringLiteral("junk.db")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    struct Case {
        const char* file;
        const char* says;
    };
    const Case cases[] = {
        {"empty.db", "不是本系统的数据库"},
        {"other.db", "不是本系统的数据库"},
        {"junk.db", "不是本系统的数据库"},
        {"newer.db", "比本程序新"},
    };
    for (const Case& c : cases) {
        const QString file = path(QString::fromLatin1(c.file));
        const QByteArray before = digest(file);
        rt::Transaction t(QStringLiteral("t"));
        EXPECT_EQ(connect(t, file), -1) << c.file;
        EXPECT_EQ(t.SQLDBCode, rt::dberr::ConnectFailed) << c.file;
        EXPECT_TRUE(t.SQLErrText.contains(QString::fromUtf8(c.says))) << c.file << ": " << t.SQLErrText.toStdString();
        EXPECT_EQ(digest(file), before) << c.file;
        EXPECT_FALSE(QFileInfo::exists(file + "-wal")) << c.file;
        EXPECT_FALSE(QFileInfo::exists(file + ".v1.bak")) << c.file;
    }
}

// A database on a read-only file system (root writes anything else) is
// refused at connect, not found out when the first row fails.
TEST_F(Schema, AReadOnlyDatabaseIsRefusedAtConnect)
{
    const QString folder = dir();
    const QString file = path(QStringLiteral("clubmain.db"));
    const int rc = testing_support::runInChild([&] {
        if (::unshare(CLONE_NEWNS) != 0) return 77;
        const QByteArray f = QFile::encodeName(folder);
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount(f.constData(), f.constData(), nullptr, MS_BIND, nullptr) != 0
            || ::mount(nullptr, f.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return 77;
        rt::Transaction t(QStringLiteral("t"));
        t.DBMS = QStringLiteral("sqlite");
        t.Database = file;
        if (t.connect() != -1 || t.SQLDBCode != rt::dberr::ConnectFailed) return 1;
        return t.SQLErrText.contains(QStringLiteral("只读")) ? 0 : 2;
    });
    if (rc == 77) GTEST_SKIP() << "no private read-only mount here";
    EXPECT_EQ(rc, 0);
}

// As an ordinary user (a child that gives up root): a database file that
// cannot be written is refused at connect; -wal and -shm files an earlier
// run left read-only are the user's own and are made writable again.
TEST_F(Schema, ReadOnlyFilesOfAnOrdinaryUser)
{
    const QString file = path(QStringLiteral("clubmain.db"));
    const bool root = ::geteuid() == 0;
    const uid_t user = root ? 65534 : ::geteuid();
    const auto own = [&](const QString& f, mode_t mode) {
        const QByteArray n = QFile::encodeName(f);
        return (!root || ::chown(n.constData(), user, user) == 0) && ::chmod(n.constData(), mode) == 0;
    };
    ASSERT_TRUE(own(dir(), 0777));
    for (const char* side : {"-wal", "-shm"}) QFile(file + QLatin1String(side)).open(QIODevice::WriteOnly);
    ASSERT_TRUE(own(file, 0600) && own(file + "-wal", 0444) && own(file + "-shm", 0444));
    const auto asUser = [&](const std::function<int()>& body) {
        return testing_support::runInChild([&] {
            if (root && (::setgid(user) != 0 || ::setuid(user) != 0)) return 90;
            return body();
        });
    };
    const auto connectAndWrite = [&] {
        rt::Transaction t(QStringLiteral("t"));
        t.DBMS = QStringLiteral("sqlite");
        t.Database = file;
        if (t.connect() != 0) {
            std::fprintf(stderr, "%s\n", qPrintable(t.SQLErrText));
            return t.SQLErrText.contains(QStringLiteral("只读")) ? 10 : 11;
        }
        const bool ok =
            t.exec("INSERT INTO operation_log (operator_name, operation) VALUES ('u', 'x')") == 0 && t.commit() == 0;
        if (!ok) std::fprintf(stderr, "%s\n", qPrintable(t.SQLErrText));
        return ok ? 0 : 12;
    };
    EXPECT_EQ(asUser(connectAndWrite), 0);
    EXPECT_EQ(valueIn(file, "SELECT count(*) FROM operation_log"), "1");

    ASSERT_TRUE(own(file, 0400));
    EXPECT_EQ(asUser(connectAndWrite), 10);
    ::chmod(QFile::encodeName(file).constData(), 0600);
}

namespace {

// The program's first version with a few hundred kilobytes of log rows, in
// folder (made), as a run folder of that version holds it.
QString firstVersionWithRows(const QString& folder)
{
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/clubmain.db");
    QFile::copy(QStringLiteral(CLUBMAIN_V1_DB), file);
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    writeDb(file,
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
            "INSERT INTO operation_log (operator_name, operation) SELECT 'sys', printf('%04d', i) || "
            "substr(hex(zeroblob(60)), 1, 100) FROM n");
    return file;
}

const char* const kRows = "SELECT count(*) || '/' || sum(substr(operation, 1, 4)) FROM operation_log";

// Where a child upgrading a database is killed: in its copy, in its steps
// (the copy under its own name), or at a write of the new data into the
// file once the upgrade has committed.
struct KillAt {
    sqlite3* db = nullptr;
    QByteArray copy;
    bool inSteps = false;
};
KillAt killAt;

int killInWork(void*)
{
    const bool copied = ::access(killAt.copy.constData(), F_OK) == 0;
    if (!sqlite3_get_autocommit(killAt.db) && copied == killAt.inSteps) ::raise(SIGKILL);
    return 0;
}

// The upgrade's window, killing it in its copy as the copy moves it.
struct KillsInCopy : rt::WorkShown {
    void watch(sqlite3*) override { }
    void forget(sqlite3*) override { }
    void tick() override { killInWork(nullptr); }
};

} // namespace

// An upgrade killed at any moment of its work, then a start: the database
// opens, its rows whole, at the new version; the copy of the old version is
// beside it under its own name, the only one (a start after a kill in the
// steps takes the copy made before them). What the killed upgrade left unfinished
// goes, and what an earlier version's killed upgrade left under the copy's
// own name, with its journal beside it.
TEST_F(Schema, AStartAfterAnUpgradeKilledAtAnyMoment)
{
    enum When { InCopy, InSteps, AfterCommit, InCheckpoint };
    struct Case {
        const char* name;
        When when;
    };
    const Case cases[] = {
        {"copy", InCopy},
        {"steps", InSteps},
        {"committed", AfterCommit},
        {"checkpoint", InCheckpoint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = path(QString::fromLatin1(c.name));
        const QString file = firstVersionWithRows(folder);
        const QString rows = valueIn(file, kRows);
        const QString copy = file + QStringLiteral(".v1.bak");
        rt::Transaction t(QStringLiteral("desk"));
        const int rc = testing_support::runInChild([&] {
            testing_support::stopAtWrite(file, 0, [] { ::raise(SIGKILL); });
            connect(t, file, [&](const QString&, sqlite3* db) -> std::unique_ptr<rt::WorkShown> {
                killAt = {db, QFile::encodeName(copy), c.when == InSteps};
                if (c.when == InSteps) sqlite3_progress_handler(db, 100, &killInWork, nullptr);
                // As a large upgrade does: the new data go into the file as it
                // commits; killed before the first page or a few pages in.
                sqlite3_wal_autocheckpoint(db, 1);
                if (c.when == AfterCommit || c.when == InCheckpoint)
                    testing_support::armWrites(c.when == AfterCommit ? 1 : 5);
                return c.when == InCopy ? std::make_unique<KillsInCopy>() : nullptr;
            });
            return 0; // not reached
        });
        ASSERT_EQ(rc, -1);
        const QStringList unfinished =
            QDir(folder).entryList({QStringLiteral(".clubmain.db.part-*")}, QDir::Files | QDir::Hidden);
        EXPECT_EQ(unfinished.isEmpty(), c.when != InCopy) << unfinished.join(' ').toStdString();
        EXPECT_EQ(QFileInfo::exists(copy), c.when != InCopy);
        for (const char* name : {"/clubmain.db.v1-20261201080000.bak", "/clubmain.db.v1-20261201080000.bak-journal"}) {
            QFile f(folder + QString::fromLatin1(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("x");
        }

        ASSERT_EQ(connect(t, file), 0) << t.SQLErrText.toStdString(); // the next start
        t.disconnect();
        EXPECT_EQ(valueIn(file, "PRAGMA user_version"), QString::number(rt::schemaVersion()));
        EXPECT_EQ(valueIn(file, kRows), rows);
        EXPECT_EQ(valueIn(file, "PRAGMA integrity_check"), "ok");
        EXPECT_EQ(modeOf(copy), 0600);
        EXPECT_EQ(valueIn(copy, "PRAGMA user_version"), "0");
        EXPECT_EQ(valueIn(copy, kRows), rows);
        // Nothing else, but for the next start's own copy where it upgraded
        // again after the killed steps.
        QStringList left =
            QDir(folder).entryList({QStringLiteral("*.bak*"), QStringLiteral(".*part*")}, QDir::Files | QDir::Hidden);
        EXPECT_TRUE(left.removeAll(QStringLiteral("clubmain.db.v1.bak")));
        EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
    }
}

// A disk that fills during the upgrade at start (its copy or its steps):
// the start is refused in the program's words with the room it needs, the
// database unchanged, and nothing of the attempt left but the copy it names.
// A retry takes that copy while the database still holds its data, replaces
// it once a new one is whole when not, and never leaves a second one.
TEST_F(Schema, AnUpgradeOnAFullDiskSaysSoAndItsRetryKeepsOneCopy)
{
    const QString room = QStringLiteral("：升级需要 .* 上约 [0-9]+ MB 的空闲空间，现在只有 [0-9]+ MB$");
    const auto start = [&](const QString& file, qint64 limit, const QString& says) {
        return testing_support::runInChild(
            [&] {
                // A disk that fills in the steps: the file may grow no more.
                const rt::ShowWork fillsInSteps = [](const QString&, sqlite3* db) -> std::unique_ptr<rt::WorkShown> {
                    sqlite3_exec(db, "PRAGMA max_page_count = 20", nullptr, nullptr, nullptr);
                    return nullptr;
                };
                rt::Transaction t(QStringLiteral("desk"));
                if (connect(t, file, limit == 0 ? fillsInSteps : rt::ShowWork()) != -1) return 1;
                std::fprintf(stderr, "%s\n", qPrintable(t.SQLErrText));
                return QRegularExpression(says).match(t.SQLErrText).hasMatch() ? 0 : 2;
            },
            limit ? long(QFileInfo(file).size() + limit) : 0);
    };
    const auto leftBeside = [](const QString& folder) {
        QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        for (const char* name : {"clubmain.db", "clubmain.db-wal", "clubmain.db-shm"})
            left.removeAll(QString::fromLatin1(name));
        return left;
    };

    // The copy cannot be made: nothing is left.
    const QString small = path(QStringLiteral("copy"));
    const QString first = firstVersionWithRows(small);
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_EQ(
            start(first, -60000,
                  QStringLiteral("^磁盘空间不足，升级前不能在 %1 保存数据库的副本").arg(QRegularExpression::escape(small))
                      + room),
            0);
    EXPECT_EQ(valueIn(first, "PRAGMA user_version"), "0");
    EXPECT_TRUE(leftBeside(small).isEmpty()) << leftBeside(small).join(' ').toStdString();

    // The steps fail: the copy they name stays, and the retries take it.
    const QString folder = path(QStringLiteral("steps"));
    const QString file = firstVersionWithRows(folder);
    const QString copy = file + QStringLiteral(".v1.bak");
    const QString steps =
        QStringLiteral("^磁盘空间不足，数据库升级失败，数据库没有改变（副本：%1）").arg(QRegularExpression::escape(copy))
        + room;
    ASSERT_EQ(start(file, 0, steps), 0);
    const QByteArray made = digest(copy);
    EXPECT_EQ(valueIn(copy, kRows), valueIn(file, kRows));
    ASSERT_EQ(start(file, 0, steps), 0);
    EXPECT_EQ(digest(copy), made);
    EXPECT_EQ(leftBeside(folder), QStringList{QStringLiteral("clubmain.db.v1.bak")});

    // The database changed since (by a desk of that version): a new copy
    // that cannot be made leaves the old one; one that can replaces it.
    writeDb(file, "INSERT INTO operation_log (operator_name, operation) VALUES ('sys', '9000 since the copy')");
    const QString rows = valueIn(file, kRows);
    ASSERT_NE(valueIn(copy, kRows), rows);
    EXPECT_EQ(start(file, -60000,
                    QStringLiteral("^磁盘空间不足，升级前不能在 %1 保存数据库的副本").arg(QRegularExpression::escape(folder))
                        + room),
              0);
    EXPECT_EQ(digest(copy), made);
    ASSERT_EQ(start(file, 0, steps), 0);
    EXPECT_EQ(valueIn(copy, kRows), rows);
    EXPECT_EQ(leftBeside(folder), QStringList{QStringLiteral("clubmain.db.v1.bak")});
    const QByteArray replaced = digest(copy);

    // With room at last: the copy taken as it is, the upgrade done.
    rt::Transaction t(QStringLiteral("desk"));
    ASSERT_EQ(connect(t, file), 0) << t.SQLErrText.toStdString();
    t.disconnect();
    EXPECT_EQ(valueIn(file, "PRAGMA user_version"), QString::number(rt::schemaVersion()));
    EXPECT_EQ(valueIn(file, kRows), rows);
    EXPECT_EQ(valueIn(file, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(digest(copy), replaced);
    EXPECT_EQ(valueIn(copy, "PRAGMA user_version"), "0");
    EXPECT_EQ(leftBeside(folder), QStringList{QStringLiteral("clubmain.db.v1.bak")});
}

namespace {

// The least free room on the disk of the folder watched, looked at as the
// upgrade's steps run.
struct LeastFree {
    QString folder;
    qint64 least = -1;
    static int look(void* self)
    {
        auto* s = static_cast<LeastFree*>(self);
        const qint64 free = rt::freeBytesIn(s->folder);
        if (s->least < 0 || free < s->least) s->least = free;
        return 0;
    }
};

} // namespace

// The room an upgrade asks for covers all it leaves on the disk and room
// for the club to go on working. On a disk that takes the file and a
// megabyte it is refused with the room it needs, reckoned from what its
// steps write: from the first version and version 23 every row's time in
// another spelling, so the rewrite changes every page of the log; from
// version 28, whose sale lines fill the file and which the steps leave as
// they are, the copy and a few megabytes, not the file twice. With the room
// named less the room to work, which is enough for the upgrade alone, it is
// refused the same way and nothing is written. With the room named it goes
// through: the free room never falls below the room to work, in its steps
// or after, and its log is cut back.
TEST_F(Schema, TheRoomAnUpgradeNamesCoversWhatItLeavesAndRoomToWork)
{
    struct Case {
        const char* name;
        int version;
        double most; // the room named, at most, in files' sizes (and 8 MB) beside the room to work
    };
    const Case cases[] = {{"every row rewritten", 1, 2.0}, {"sale lines rewritten", 23, 2.6}, {"sale lines left", 28, 1.15}};
    const QRegularExpression named(QStringLiteral(
        "^磁盘空间不足，不能升级数据库 .*：升级需要 .* 上约 ([0-9]+) MB 的空闲空间，现在只有( [0-9]+ MB|不到 1 MB)（"
        "数据库的副本、升级的日志和升级后继续营业的空间）。数据库没有改变，请先在这个磁盘上腾出空间，再启动本程序。$"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = path(QStringLiteral("small-%1").arg(c.version));
        const QString source = path(QStringLiteral("source-%1/clubmain.db").arg(c.version));
        if (c.version == 1) {
            firstVersionWithRows(QFileInfo(source).absolutePath());
            writeDb(source,
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
                    "INSERT INTO operation_log (operator_name, operation, log_time) SELECT 'sys', hex(randomblob(60)), "
                    "printf('2026/%d/%d 10:%02d:00', 1 + i % 12, 1 + i % 28, i % 60) FROM n");
        } else {
            QDir().mkpath(QFileInfo(source).absolutePath());
            const QString made = testing_support::makeOldClub(source, c.version, 60000);
            ASSERT_TRUE(made.isEmpty()) << made.toStdString();
        }
        QDir().mkpath(folder);
        const qint64 size = QFileInfo(source).size();
        const qint64 work = rt::roomToWorkAfterUpgrade(size);
        const QByteArray before = digest(source);
        const int rc = testing_support::runInChild([&] {
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
            const QByteArray at = QFile::encodeName(folder);
            const QString file = folder + QStringLiteral("/clubmain.db");
            // A disk of the file and room beyond it; the start tried there.
            LeastFree watched{folder};
            const auto start = [&](qint64 room, QString* says, bool* logCut) {
                const QByteArray options = "size=" + QByteArray::number(size + room);
                if (::mount("tmpfs", at.constData(), "tmpfs", 0, options.constData()) != 0) return 77;
                int result = QFile::copy(source, file) ? 0 : 2;
                rt::Transaction t(QStringLiteral("desk"));
                watched.least = -1;
                if (result == 0)
                    result = connect(t, file,
                                     [&](const QString&, sqlite3* db) -> std::unique_ptr<rt::WorkShown> {
                                         sqlite3_progress_handler(db, 20000, &LeastFree::look, &watched);
                                         return nullptr;
                                     })
                            == 0
                        ? 0
                        : 1;
                *says = t.SQLErrText;
                if (result == 0) {
                    LeastFree::look(&watched);
                    *logCut = QFileInfo(file + QStringLiteral("-wal")).size() == 0;
                    sqlite3_progress_handler(t.handle(), 0, nullptr, nullptr);
                } else {
                    // Nothing written: the file as it was, nothing beside it but the engine's empty log.
                    QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
                    left.removeAll(QStringLiteral("clubmain.db-shm"));
                    if (QFileInfo(file + QStringLiteral("-wal")).size() == 0)
                        left.removeAll(QStringLiteral("clubmain.db-wal"));
                    if (left != QStringList{QStringLiteral("clubmain.db")} || digest(file) != before) result = 8;
                    // Said as the disk, which the start's box says first.
                    if (t.SQLDBCode != rt::dberr::DiskFull) result = 13;
                }
                t.disconnect();
                ::umount(at.constData());
                return result;
            };
            QString says;
            bool logCut = false;
            if (const int r = start(1 << 20, &says, &logCut); r != 1) return r == 77 ? 77 : 3;
            std::fprintf(stderr, "%s (file %lld bytes)\n", qPrintable(says), static_cast<long long>(size));
            const QRegularExpressionMatch m = named.match(says);
            if (!m.hasMatch()) return 4;
            const qint64 room = m.captured(1).toLongLong() << 20;
            if (room > qint64(c.most * double(size)) + (8 << 20) + work || room < size + work) return 5;
            if (m.captured(2) != QStringLiteral(" 1 MB") && m.captured(2) != QStringLiteral("不到 1 MB")) return 6;
            // Enough for the upgrade alone, not for the work after it.
            if (start(room - work + (1 << 20), &says, &logCut) != 1) return 7;
            std::fprintf(stderr, "%s\n", qPrintable(says));
            if (!named.match(says).hasMatch()) return 9;
            if (start(room, &says, &logCut) != 0) return 10;
            std::fprintf(stderr, "least free %lld bytes, room to work %lld\n", static_cast<long long>(watched.least),
                         static_cast<long long>(work));
            if (watched.least < work) return 11;
            return logCut ? 0 : 12;
        });
        if (rc == 77) GTEST_SKIP() << "no private tmpfs mount here";
        EXPECT_EQ(rc, 0);
    }
}

// Every room a box names, as every box says it: what is needed rounded up,
// what is free rounded down, so the two never read alike; part of one
// megabyte free is less than one, never none.
TEST(RoomWords, TheNeedIsRoundedUpAndTheFreeRoomDown)
{
    struct Case {
        qint64 needed;
        qint64 available;
        const char* says;
    };
    constexpr qint64 MB = 1 << 20;
    const Case cases[] = {
        {30 * MB, 0, "升级需要 /club 上约 30 MB 的空闲空间，现在只有 0 MB"},
        {30 * MB, 400 * 1024, "升级需要 /club 上约 30 MB 的空闲空间，现在只有不到 1 MB"},
        {30 * MB, 1, "升级需要 /club 上约 30 MB 的空闲空间，现在只有不到 1 MB"},
        {30 * MB, MB, "升级需要 /club 上约 30 MB 的空闲空间，现在只有 1 MB"},
        {29 * MB + MB / 5, 29 * MB + MB / 2, "升级需要 /club 上约 30 MB 的空闲空间，现在只有 29 MB"},
        {400 * 1024, 0, "升级需要 /club 上约 1 MB 的空闲空间，现在只有 0 MB"},
        {3 * 1024 * MB + 1, 2 * 1024 * MB - 1, "升级需要 /club 上约 3073 MB 的空闲空间，现在只有 2047 MB"},
        {MB, -1, "升级需要 /club 上约 1 MB 的空闲空间，现在只有 0 MB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rt::roomWords(QStringLiteral("升级"), QStringLiteral("/club"), c.needed, c.available),
                  QString::fromUtf8(c.says))
            << c.needed << " " << c.available;
}

// The room the upgrade and the restore name is reckoned for the log the
// engine writes: one transaction that changes pages again and again takes a
// frame for each page once. Filling a new file, every page is new; rewriting
// every row, no more than the file. (A cache too small for the transaction
// writes a few pages twice: the margins the upgrade and the restore keep
// beside take those.)
TEST_F(Schema, TheLogOfOneTransactionTakesTheRoomReckonedForIt)
{
    struct Case {
        const char* name;
        int pageSize;
        bool rewrite;
    };
    const Case cases[] = {
        {"fill-1k", 1024, false}, {"fill-4k", 4096, false}, {"fill-64k", 65536, false}, {"rewrite-4k", 4096, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name));
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
        const auto run = [&](const QByteArray& sql) { return sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr); };
        const QByteArray fill = "INSERT INTO t (v) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                "WHERE i < 3000) SELECT hex(randomblob(100)) FROM n";
        ASSERT_EQ(run("PRAGMA page_size = " + QByteArray::number(c.pageSize)
                      + "; PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; PRAGMA cache_size = -65536;"
                        "CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT); CREATE INDEX t_v ON t (v)"),
                  SQLITE_OK);
        if (c.rewrite) {
            ASSERT_EQ(run(fill), SQLITE_OK);
        }
        ASSERT_EQ(run("PRAGMA wal_checkpoint(TRUNCATE)"), SQLITE_OK);
        bool ok = false;
        const qint64 before = rt::intOf(db, "PRAGMA page_count", &ok);
        ASSERT_TRUE(ok);
        ASSERT_EQ(run(c.rewrite ? QByteArray("BEGIN; UPDATE t SET v = v || 'x'; UPDATE t SET v = v || 'y'; "
                                             "UPDATE t SET v = substr(v, 1, 200); COMMIT")
                                : "BEGIN; " + fill + "; " + fill + "; DELETE FROM t WHERE id % 2 = 0; COMMIT"),
                  SQLITE_OK);
        const qint64 after = rt::intOf(db, "PRAGMA page_count", &ok);
        ASSERT_TRUE(ok);
        const qint64 log = QFileInfo(file + QStringLiteral("-wal")).size();
        sqlite3_close(db);
        const qint64 pages = c.rewrite ? std::max(before, after) : after;
        if (c.rewrite)
            EXPECT_LE(log, rt::roomFor(0, pages * c.pageSize, c.pageSize));
        else
            EXPECT_EQ(log, rt::roomFor(0, after * c.pageSize, c.pageSize)) << after;
        EXPECT_EQ((log - 32) % (c.pageSize + 24), 0);
        // A copy of the file takes its whole pages.
        EXPECT_EQ(rt::roomFor(after * c.pageSize - 1, 0, c.pageSize), after * c.pageSize);
    }
}

namespace {

// Every table's rows and the schema of file, as one hash.
QByteArray rowsDigest(const QString& file)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return "<unreadable>";
    }
    const auto add = [&](const QByteArray& sql) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW)
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                hash.addData(text ? QByteArray(text) + '|' : QByteArray("<null>|"));
            }
        sqlite3_finalize(st);
    };
    add("SELECT * FROM pragma_user_version");
    add("SELECT type, name, sql FROM sqlite_master ORDER BY type, name");
    for (const QString& table : query(file, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))
        add("SELECT * FROM \"" + table.toUtf8() + "\" ORDER BY rowid");
    sqlite3_close(db);
    return hash.result();
}

bool touch(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly);
}

// Whether file came within a minute.
bool appears(const QString& file)
{
    for (int i = 0; i < 3000 && !QFileInfo::exists(file); ++i) ::usleep(20000);
    return QFileInfo::exists(file);
}

// What a desk showed: each work's title and how often its window moved.
struct Shown : rt::WorkShown {
    explicit Shown(int* moves) : moves(moves) { }
    void watch(sqlite3*) override { }
    void forget(sqlite3*) override { }
    void tick() override { ++*moves; }
    int* moves;
};

const QString kUpgrading = QStringLiteral("正在升级数据库…");
const QString kWaiting = QStringLiteral("另一个程序正在升级这个数据库，等它完成后再打开…");

} // namespace

// Two desks on one club's file of version 27, the second started while the
// first upgrades it: the second says that it waits, its window moving,
// makes no upgrade of its own and opens the upgraded file, which holds what
// one upgrade alone makes. On a disk with room for the copy but not for the
// upgrade both say so, with the room it needs, and the file is unchanged.
TEST_F(Schema, ADeskStartedWhileAnotherUpgradesTheFileWaitsForIt)
{
    const QString club = path(QStringLiteral("club.db"));
    const QString made = testing_support::makeOldClub(club, 27, 200000);
    ASSERT_TRUE(made.isEmpty()) << made.toStdString();
    const QByteArray before = rowsDigest(club);
    const qint64 size = QFileInfo(club).size();
    const QString alone = path(QStringLiteral("alone/clubmain.db"));
    QDir().mkpath(path(QStringLiteral("alone")));
    ASSERT_TRUE(QFile::copy(club, alone));
    {
        rt::Transaction t(QStringLiteral("desk"));
        ASSERT_EQ(connect(t, alone), 0) << t.SQLErrText.toStdString();
        t.disconnect();
    }
    const QByteArray upgraded = rowsDigest(alone);
    ASSERT_NE(upgraded, before);

    const QString room = QStringLiteral("^磁盘空间不足，不能升级数据库 .*：升级需要 .* 上约 [0-9]+ MB 的空闲空间");
    struct Case {
        const char* name;
        bool roomForTheUpgrade;
    };
    for (const Case& c : {Case{"room", true}, Case{"no room", false}}) {
        SCOPED_TRACE(c.name);
        const QString folder = path(QString::fromLatin1(c.name));
        const QString marks = path(QStringLiteral("marks ") + QString::fromLatin1(c.name));
        const QString file = folder + QStringLiteral("/clubmain.db");
        QDir().mkpath(folder);
        QDir().mkpath(marks);
        const int rc = testing_support::runInChild([&] {
            if (!c.roomForTheUpgrade) {
                // The file, its copy and a few megabytes.
                const QByteArray options = "size=" + QByteArray::number(2 * size + (4 << 20));
                if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                    || ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) != 0)
                    return 77;
            }
            if (!QFile::copy(club, file)) return 2;
            // The first desk, held in its upgrade until the second waits.
            const pid_t first = testing_support::startChild([&] {
                rt::Transaction t(QStringLiteral("first desk"));
                const int result = connect(t, file, [&](const QString& title, sqlite3*) -> std::unique_ptr<rt::WorkShown> {
                    if (title == kUpgrading && touch(marks + QStringLiteral("/upgrading")))
                        appears(marks + QStringLiteral("/waiting"));
                    return nullptr;
                });
                QFile said(marks + QStringLiteral("/first says"));
                if (said.open(QIODevice::WriteOnly)) said.write(t.SQLErrText.toUtf8());
                return result == 0 ? 0 : 1;
            });
            if (!appears(marks + QStringLiteral("/upgrading"))) return 3;
            QStringList titles;
            int moves = 0;
            rt::Transaction t(QStringLiteral("second desk"));
            const int second = connect(t, file, [&](const QString& title, sqlite3*) -> std::unique_ptr<rt::WorkShown> {
                titles << title;
                if (title == kWaiting) touch(marks + QStringLiteral("/waiting"));
                return std::make_unique<Shown>(&moves);
            });
            const QString secondSays = t.SQLErrText;
            t.disconnect();
            const int firstResult = testing_support::waitChild(first);
            QFile said(marks + QStringLiteral("/first says"));
            const QString firstSays = said.open(QIODevice::ReadOnly) ? QString::fromUtf8(said.readAll()) : QString();
            std::fprintf(stderr, "first: %s\nsecond: %s\nshown: %s, moved %d times\n", qPrintable(firstSays),
                         qPrintable(secondSays), qPrintable(titles.join(QStringLiteral(", "))), moves);
            if (titles.value(0) != kWaiting || moves < 2) return 4;
            if (c.roomForTheUpgrade) {
                if (firstResult != 0 || second != 0 || titles.size() != 1) return 5;
                return rowsDigest(file) == upgraded ? 0 : 6;
            }
            const QRegularExpression full(room);
            if (firstResult != 1 || second != -1 || !full.match(firstSays).hasMatch() || !full.match(secondSays).hasMatch())
                return 7;
            return rowsDigest(file) == before ? 0 : 8;
        });
        if (rc == 77) GTEST_SKIP() << "no private tmpfs mount here";
        EXPECT_EQ(rc, 0);
        if (c.roomForTheUpgrade) {
            // One copy, of the data before.
            EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.bak")}, QDir::Files),
                      QStringList{QStringLiteral("clubmain.db.v27.bak")});
            EXPECT_EQ(rowsDigest(folder + QStringLiteral("/clubmain.db.v27.bak")), before);
        }
    }
}

namespace {

const QString kWorkWaiting = QStringLiteral("另一个程序正在进行较长的数据库操作，等它完成后再打开…");

// Whether another connection could take the write lock of file now.
bool lockFree(const QString& file)
{
    sqlite3* probe = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &probe, SQLITE_OPEN_READWRITE, nullptr);
    const int rc = sqlite3_exec(probe, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_exec(probe, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(probe);
    return rc == SQLITE_OK;
}

// An upgrade's window that looks, through every connection of its work,
// whether another could take the file's write lock, at the end of the copy
// and at the steps' first moves.
struct LooksAtTheLock : rt::WorkShown {
    LooksAtTheLock(QString file, sqlite3* db, bool* freeOnce) : file(std::move(file)), db(db), freeOnce(freeOnce)
    {
        sqlite3_progress_handler(db, 1000, &look, this);
    }
    ~LooksAtTheLock() override { sqlite3_progress_handler(db, 0, nullptr, nullptr); }
    void watch(sqlite3*) override { }
    void forget(sqlite3*) override
    {
        // The copy is whole: what follows up to the steps is where a lock let go of shows.
        if (lockFree(file)) *freeOnce = true;
        ++copies;
    }
    void tick() override { }
    static int look(void* self)
    {
        auto* s = static_cast<LooksAtTheLock*>(self);
        if (s->copies > 0 && s->looks++ < 3 && lockFree(s->file)) *s->freeOnce = true;
        return 0;
    }
    QString file;
    sqlite3* db;
    bool* freeOnce;
    int copies = 0;
    int looks = 0;
};

} // namespace

// A desk that finds the file's write lock taken says whose work it waits
// for: another desk's long work (here a write transaction held open), or
// another desk's upgrade; then it upgrades the file itself. The upgrade
// holds the lock from its copy to its commit: nobody could take it at the
// copy's end or as its steps begin.
TEST_F(Schema, ADeskThatFindsTheFileLockedSaysWhoseWorkItWaitsFor)
{
    const QString file = path(QStringLiteral("club/clubmain.db"));
    QDir().mkpath(path(QStringLiteral("club")));
    const QString made = testing_support::makeOldClub(file, 27, 2000);
    ASSERT_TRUE(made.isEmpty()) << made.toStdString();
    const QString marks = path(QStringLiteral("marks"));
    QDir().mkpath(marks);
    {
        sqlite3* wal = nullptr;
        sqlite3_open(QFile::encodeName(file).constData(), &wal);
        sqlite3_exec(wal, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_close(wal);
    }
    // Another desk's long work: a write transaction, held until this desk waits.
    const pid_t holder = testing_support::startChild([&] {
        sqlite3* db = nullptr;
        if (sqlite3_open(QFile::encodeName(file).constData(), &db) != SQLITE_OK
            || sqlite3_exec(db,
                            "BEGIN IMMEDIATE; INSERT INTO operation_log (operator_name, operation) VALUES ('sys', 'long')",
                            nullptr, nullptr, nullptr)
                != SQLITE_OK)
            return 1;
        touch(marks + QStringLiteral("/holding"));
        if (!appears(marks + QStringLiteral("/waiting"))) return 2;
        ::usleep(300000);
        return sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && sqlite3_close(db) == SQLITE_OK ? 0 : 3;
    });
    ASSERT_TRUE(appears(marks + QStringLiteral("/holding")));
    QStringList titles;
    int moves = 0;
    bool lockFreeOnce = false;
    rt::Transaction t(QStringLiteral("desk"));
    const int rc = connect(t, file, [&](const QString& title, sqlite3* db) -> std::unique_ptr<rt::WorkShown> {
        titles << title;
        if (title == kWorkWaiting) touch(marks + QStringLiteral("/waiting"));
        if (title == kUpgrading) return std::make_unique<LooksAtTheLock>(file, db, &lockFreeOnce);
        return std::make_unique<Shown>(&moves);
    });
    EXPECT_EQ(testing_support::waitChild(holder), 0);
    ASSERT_EQ(rc, 0) << t.SQLErrText.toStdString();
    EXPECT_EQ(titles, (QStringList{kWorkWaiting, kUpgrading}));
    EXPECT_GE(moves, 2);
    EXPECT_FALSE(lockFreeOnce);
    t.disconnect();
    EXPECT_EQ(valueIn(file, "SELECT count(*) FROM operation_log WHERE operation = 'long'"), "1");
    EXPECT_EQ(valueIn(file, "PRAGMA user_version"), QString::number(rt::schemaVersion()));
    // The mark of the upgrade goes with it.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("club/.clubmain.db.upgrading"))));
}

namespace {

// The first desk's window in its upgrade: once its copy holds half the
// file, it says so and stops there, to be killed.
struct StopsInCopy : rt::WorkShown {
    StopsInCopy(QString folder, qint64 half, QString mark) : folder(std::move(folder)), half(half), mark(std::move(mark)) { }
    void watch(sqlite3*) override { }
    void forget(sqlite3*) override { }
    void tick() override { look(this); }
    static int look(void* self)
    {
        auto* s = static_cast<StopsInCopy*>(self);
        const QFileInfoList parts =
            QDir(s->folder).entryInfoList({QStringLiteral(".clubmain.db.part-*")}, QDir::Files | QDir::Hidden);
        if (!parts.isEmpty() && parts.first().size() > s->half) {
            touch(s->mark);
            for (;;) ::pause();
        }
        return 0;
    }
    QString folder;
    qint64 half;
    QString mark;
};

} // namespace

// A desk killed in its upgrade's copy while a second waits, on a disk with
// room for one upgrade: the second removes the copy the dead desk left
// before its own copy needs the room, upgrades, and has the room to write
// its log back into the file; nothing of the first is left.
TEST_F(Schema, ADeskKilledInItsUpgradeCopyLeavesTheWaitingDeskTheRoom)
{
    const QString club = path(QStringLiteral("club.db"));
    const QString made = testing_support::makeOldClub(club, 27, 200000);
    ASSERT_TRUE(made.isEmpty()) << made.toStdString();
    const qint64 size = QFileInfo(club).size();
    const rt::DatabaseIdentity id = rt::inspectDatabase(club, rt::schemaVersion(), true);
    const QString folder = path(QStringLiteral("small"));
    const QString marks = path(QStringLiteral("marks"));
    const QString file = folder + QStringLiteral("/clubmain.db");
    QDir().mkpath(folder);
    QDir().mkpath(marks);
    const int rc = testing_support::runInChild([&] {
        // The file, its copy, the log of its upgrade, its growth, the room to work after it, and a few megabytes.
        const QByteArray options = "size="
            + QByteArray::number(2 * size + id.upgradeRoom + id.upgradeGrowth + rt::roomToWorkAfterUpgrade(size)
                                 + (4 << 20));
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) != 0)
            return 77;
        if (!QFile::copy(club, file)) return 2;
        const pid_t first = testing_support::startChild([&] {
            rt::Transaction t(QStringLiteral("first desk"));
            connect(t, file, [&](const QString& title, sqlite3*) -> std::unique_ptr<rt::WorkShown> {
                if (title != kUpgrading) return nullptr;
                return std::make_unique<StopsInCopy>(folder, size / 2, marks + QStringLiteral("/copying"));
            });
            return 1; // stopped in the copy until killed
        });
        if (!appears(marks + QStringLiteral("/copying"))) return 3;
        const pid_t second = testing_support::startChild([&] {
            rt::Transaction t(QStringLiteral("second desk"));
            QStringList titles;
            int moves = 0;
            const int result = connect(t, file, [&](const QString& title, sqlite3*) -> std::unique_ptr<rt::WorkShown> {
                titles << title;
                if (title == kWaiting) touch(marks + QStringLiteral("/waiting"));
                return std::make_unique<Shown>(&moves);
            });
            std::fprintf(stderr, "second: %s\nshown: %s\n", qPrintable(t.SQLErrText), qPrintable(titles.join(", ")));
            if (result != 0) return 10;
            if (titles != QStringList{kWaiting, kUpgrading}) return 11;
            if (!QDir(folder).entryList({QStringLiteral(".clubmain.db.part-*")}, QDir::Files | QDir::Hidden).isEmpty())
                return 12;
            // Its log back into the file, and emptied.
            int log = -1, done = -1;
            if (sqlite3_wal_checkpoint_v2(t.handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, &log, &done) != SQLITE_OK)
                return 13;
            return QFileInfo(file + QStringLiteral("-wal")).size() == 0 ? 0 : 14;
        });
        if (!appears(marks + QStringLiteral("/waiting"))) return 4;
        ::kill(first, SIGKILL);
        if (testing_support::waitChild(first) != -1) return 5;
        const int secondResult = testing_support::waitChild(second);
        if (secondResult != 0) return secondResult;
        const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        std::fprintf(stderr, "left: %s\n", qPrintable(left.join(' ')));
        if (left != QStringList{QStringLiteral("clubmain.db"), QStringLiteral("clubmain.db.v27.bak")}) return 6;
        return valueIn(file, "PRAGMA user_version") == QString::number(rt::schemaVersion()) ? 0 : 7;
    });
    if (rc == 77) GTEST_SKIP() << "no private tmpfs mount here";
    EXPECT_EQ(rc, 0);
}

// The copy an upgrade keeps first, made on a disk that fills or fails at any
// call into it: the upgrade is refused with the disk's words (a full disk
// with the room it takes), never as damage; the copy of an earlier start
// stays byte for byte, nothing of the new one is left, and the file keeps
// its version, sound. A fault that changes nothing leaves a sound copy.
TEST_F(Schema, AnUpgradesCopyOnAFullOrFailingDiskSaysTheDiskAndReplacesNothing)
{
    const int from = rt::schemaVersion() - 1;
    upgradeV1("pristine.db", from, "INSERT INTO operation_log (operator_name, operation) VALUES ('sys', '0001')", from);
    closeDb();
    const QString pristine = file;
    const QString folder = path(QStringLiteral("work"));
    QDir().mkpath(folder);
    const QString live = folder + QStringLiteral("/clubmain.db");
    const QString kept = live + QStringLiteral(".v%1.bak").arg(from);
    // An earlier start's copy, of other data.
    const QString earlier = path(QStringLiteral("earlier"));
    ASSERT_TRUE(QFile::copy(pristine, earlier));
    writeDb(pristine, "INSERT INTO operation_log (operator_name, operation) VALUES ('sys', '0002')");
    const QByteArray keptBytes = digest(earlier);
    const QString rows = valueIn(pristine, kRows);
    struct Fault {
        const char* name;
        const char* kinds;
        int rc;
        const char* said;
    };
    const Fault faults[] = {
        {"a full disk", "w", SQLITE_FULL,
         "^磁盘空间不足，.*：升级需要 .+ 上约 [0-9]+ MB 的空闲空间，现在只有( [0-9]+ MB|不到 1 MB)$"},
        {"a disk that fails its writes", "wst", SQLITE_IOERR_WRITE, "读写数据库文件时出错"},
        {"a disk that fails its reads", "r", SQLITE_IOERR_READ, "读写数据库文件时出错"},
    };
    int calls = 0;
    const auto upgrade = [&](const Fault& f, int nth, QString* error) {
        for (const QString& made : {live, kept}) QFile::remove(made);
        EXPECT_TRUE(QFile::copy(pristine, live));
        EXPECT_TRUE(QFile::copy(earlier, kept));
        testing_support::failFileCalls(QStringLiteral(".part-"), f.kinds, nth, f.rc);
        EXPECT_EQ(sqlite3_open(QFile::encodeName(live).constData(), &db), SQLITE_OK);
        const bool ok = rt::upgradeDatabase(db, live, rt::schemaSteps(), rt::schemaVersion(), error);
        closeDb();
        calls = testing_support::fileCallsSeen();
        testing_support::failFileCalls(QString(), {}, 0, SQLITE_OK);
        return ok;
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        QString error;
        ASSERT_TRUE(upgrade(f, 0, &error)) << error.toStdString();
        const int total = calls;
        ASSERT_GT(total, 0);
        int tried = 0, refused = 0;
        for (int nth = 1; nth <= total; nth += std::max(1, total / 30), ++tried) {
            SCOPED_TRACE("call " + std::to_string(nth) + " of " + std::to_string(total));
            if (upgrade(f, nth, &error)) {
                EXPECT_EQ(valueIn(kept, "PRAGMA quick_check"), "ok");
                EXPECT_EQ(valueIn(kept, kRows), rows);
                continue;
            }
            ++refused;
            EXPECT_TRUE(error.contains(QStringLiteral("升级前不能在 %1 保存数据库的副本：").arg(folder)))
                << error.toStdString();
            EXPECT_TRUE(QRegularExpression(QString::fromUtf8(f.said)).match(error).hasMatch()) << error.toStdString();
            EXPECT_FALSE(error.contains(QStringLiteral("损坏"))) << error.toStdString();
            EXPECT_EQ(digest(kept), keptBytes);
            EXPECT_EQ(valueIn(live, "PRAGMA user_version"), QString::number(from));
            EXPECT_EQ(valueIn(live, "PRAGMA quick_check"), "ok");
            EXPECT_EQ(valueIn(live, kRows), rows);
            EXPECT_EQ(
                QDir(folder).entryList({QStringLiteral(".*part-*"), QStringLiteral("*损坏*")}, QDir::Files | QDir::Hidden),
                QStringList());
        }
        // The faults reached the copy.
        EXPECT_GT(refused, tried / 2);
    }
}
