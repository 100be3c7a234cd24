// The reminder lists follow their stored switch and threshold and count
// their days on the calendar, across month and year ends.
#include "reports_fixture.h"
#include "runtime/core/transaction.h"

#include "reports/reminders.h"
#include "runtime/dw/datawindow.h"
#include "runtime/dw/def.h"
#include "runtime/window.h"
#include "support/grid.h"

#include <QLabel>

using testing_support::control;

namespace {

class Reminders : public reports_testing::ReportsTest {
protected:
    void TearDown() override
    {
        rt::serverClock() = nullptr;
        ReportsTest::TearDown();
    }
    void today(const QDate& d)
    {
        rt::serverClock() = [d] { return QDateTime(d, QTime(15, 30)); };
    }
    void setting(int entry, const QVariant& sw, const QVariant& threshold)
    {
        exec(QStringLiteral("UPDATE reminder_setting SET switch = ?, threshold = ? WHERE entry = ?"),
             {sw.isNull() ? rt::Bind() : rt::Bind(sw.toString()),
              threshold.isNull() ? rt::Bind() : rt::Bind(threshold.toDouble()), entry});
    }
    void card(const QString& no, const QString& birthday, const QString& end = {}, qint64 fen = 0)
    {
        storedBefore(QStringLiteral(
                         "INSERT INTO member_card (会员卡号, 会员姓名, 会员生日, 截止日期, 卡余额) VALUES (?, ?, ?, ?, ?)"),
                     {no, no, birthday.isEmpty() ? rt::Bind() : rt::Bind(birthday),
                      end.isEmpty() ? rt::Bind() : rt::Bind(end), qlonglong(fen)});
    }
    // The listed first column (or another) of an opened reminder, and its heading.
    QStringList listed(const char* window, QString* heading = nullptr, const char* column = nullptr, bool shown = false)
    {
        rt::Window* w = rt::openWindow(QString::fromLatin1(window));
        EXPECT_TRUE(w);
        if (!w) return {};
        auto* dw = control<rt::DataWindow>(w, QStringLiteral("dw_1"));
        QStringList out;
        const QString key = column                              ? QString::fromUtf8(column)
            : QString::fromLatin1(window).startsWith("w_goods") ? QStringLiteral("商品编号")
                                                                : QStringLiteral("会员卡号");
        for (long r = 1; r <= dw->RowCount(); ++r)
            out << (shown ? testing_support::cell(*dw, r, key) : dw->GetItemString(r, key));
        if (heading) *heading = control<QLabel>(w, QStringLiteral("st_3"))->text();
        w->closeWindow();
        return out;
    }
};

TEST(BirthdayWindow, CountsOnTheYear2000CalendarAcrossTheYearEnd)
{
    struct Case {
        QDate today, birthday;
        double days;
        bool listed;
    } cases[] = {
        {{2026, 12, 28}, {1990, 12, 28}, 7, true},
        {{2026, 12, 28}, {1990, 12, 31}, 7, true},
        {{2026, 12, 28}, {1990, 1, 4}, 7, true},
        {{2026, 12, 28}, {1990, 1, 5}, 7, false},
        {{2026, 12, 28}, {1990, 12, 27}, 7, false},
        {{2026, 3, 5}, {1990, 3, 5}, 0, true},
        {{2026, 3, 5}, {1990, 3, 6}, 0, false},
        // 29 February lies in the counted calendar even in a common year.
        {{2026, 2, 27}, {1992, 2, 29}, 2, true},
        {{2026, 2, 27}, {1990, 3, 1}, 2, false},
        {{2024, 2, 29}, {1992, 2, 29}, 0, true},
        {{2026, 1, 31}, {1990, 2, 1}, 1.9, true},
        {{2026, 1, 31}, {1990, 2, 2}, 1.9, false},
        {{2026, 6, 1}, {1990, 5, 31}, 365, true},
        {{2026, 6, 1}, {1990, 6, 1}, -1, false},
        {{2026, 6, 1}, QDate(), 400, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reports::birthdayWithin(c.birthday, c.today, c.days), c.listed)
            << c.today.toString(Qt::ISODate).toStdString() << " " << c.birthday.toString(Qt::ISODate).toStdString() << " "
            << c.days;
}

TEST(ExpiryPeriod, RunsFromTodayToTheLastDayAt2359)
{
    struct Case {
        QDate today;
        double days;
        QString start, end;
    } cases[] = {
        {{2026, 1, 15}, 30, "2026-01-15T00:00:00", "2026-02-14T23:59:59"},
        {{2026, 12, 20}, 15, "2026-12-20T00:00:00", "2027-01-04T23:59:59"},
        {{2026, 3, 5}, 0, "2026-03-05T00:00:00", "2026-03-05T23:59:59"},
        {{2028, 2, 28}, 1, "2028-02-28T00:00:00", "2028-02-29T23:59:59"},
        {{2026, 5, 1}, 7.5, "2026-05-01T00:00:00", "2026-05-08T23:59:59"},
    };
    for (const Case& c : cases) {
        const reports::Period p = reports::expiryPeriod(c.today, c.days);
        EXPECT_EQ(p.start.toString(Qt::ISODate), c.start);
        EXPECT_EQ(p.end.toString(Qt::ISODate), c.end);
    }
}

TEST_F(Reminders, BirthdayListShowsTheMarkedMembersUnderItsHeading)
{
    today({2026, 12, 28});
    card("A", "1990-12-28");
    card("B", "1985-01-04");
    card("C", "1985-01-05");
    card("D", "");
    card("E", "1992-02-29");
    setting(1, "t", 7);
    QString heading;
    EXPECT_EQ(listed("w_member_birthday_tixing", &heading), QStringList({"A", "B"}));
    EXPECT_EQ(heading, "以下会员将在7天内生日：");

    today({2026, 2, 28});
    setting(1, QVariant(), 1); // no stored switch counts as on
    EXPECT_EQ(listed("w_member_birthday_tixing"), QStringList({"E"}));

    setting(1, "f", 7);
    EXPECT_EQ(listed("w_member_birthday_tixing", &heading), QStringList());
    EXPECT_EQ(heading, "会员生日提醒");
}

TEST_F(Reminders, ExpiryListTakesTheCardsEndingFromTodayOn)
{
    today({2026, 12, 20});
    card("past", "", "2026-12-19");
    card("today", "", "2026-12-20");
    card("last", "", "2027-01-04");
    card("after", "", "2027-01-05");
    card("none", "");
    setting(2, "t", 15.5);
    QString heading;
    EXPECT_EQ(listed("w_member_card_daoqi_tixing", &heading), QStringList({"today", "last"}));
    EXPECT_EQ(heading, "以下会员卡将在15天内到期：");
    setting(2, "f", 15);
    EXPECT_EQ(listed("w_member_card_daoqi_tixing"), QStringList());
}

// End dates as a hand-edited or imported file spells them are listed by the
// date they say, as the desks and the engine read them (a Z, a Julian day).
// One that says no date to the desks, though the engine's datetime() may
// read one into it (a February 30th), is listed first, as it is stored: the
// desks refuse its card.
TEST_F(Reminders, ExpiryListReadsEverySpellingOfTheEndDate)
{
    today({2026, 12, 20});
    card("compact", "", "20261220");
    card("iso", "", "2026-12-22");
    card("spaced", "", " 2026-12-25 23:59:00");
    card("short", "", "2027-1-4");
    card("chinese", "", "2026年12月31日");
    card("slashed", "", "2026/12/21T10:00:00");
    card("past", "", "20261219");
    card("after", "", "2027年1月5日");
    card("unread", "", "下月底");
    card("feb30", "", "2026-02-30");
    card("zulu", "", "2026-12-21T23:59:00.000Z");
    card("julian", "", "2461395.5");
    card("blank", "", "  ");
    setting(2, "t", 15);
    EXPECT_EQ(listed("w_member_card_daoqi_tixing"),
              QStringList({"feb30", "unread", "compact", "julian", "slashed", "zulu", "iso", "spaced", "chinese", "short"}));
    EXPECT_EQ(listed("w_member_card_daoqi_tixing", nullptr, "截止日期"),
              QStringList({"2026-02-30", "下月底", "2026-12-20", "2026-12-21", "2026-12-21", "2026-12-21", "2026-12-22",
                           "2026-12-25", "2026-12-31", "2027-01-04"}));
}

// Birthdays in any spelling fall on the day they say.
TEST_F(Reminders, BirthdayListReadsEverySpellingOfTheBirthday)
{
    today({2026, 12, 28});
    card("slashed", "1990/12/30");
    card("compact", "19850102");
    card("chinese", "1990年12月29日");
    card("timed", "1990-12-31T08:00:00");
    card("short", " 1990-1-3");
    card("outside", "1990-1-5");
    card("feb30", "1990-02-30");
    setting(1, "t", 7);
    EXPECT_EQ(listed("w_member_birthday_tixing"), QStringList({"chinese", "compact", "short", "slashed", "timed"}));

    // Text whose month and day look like the window's is no birthday
    // unless it reads as a date, as the engine reads it.
    today({2026, 2, 27});
    card("zulu", "1990-03-01T10:00:00Z");
    card("hour24", "1990-02-28 24:00:00");
    card("hour25", "1990-02-28 25:00:00");
    card("real", "1990-03-01 10:00:00");
    EXPECT_EQ(listed("w_member_birthday_tixing"), QStringList({"hour24", "real", "zulu"}));
}

TEST_F(Reminders, BalanceAndStockListsTakeTheRowsBelowTheDecimalThreshold)
{
    card("low", "", "", 9999);   // 99.99 yuan
    card("edge", "", "", 10050); // 100.50 yuan
    card("rich", "", "", 10051);
    setting(3, "t", 100.51);
    QString heading;
    EXPECT_EQ(listed("w_member_card_money_buzhu_tixing", &heading), QStringList({"low", "edge"}));
    EXPECT_EQ(heading, "以下卡不足100.51元");
    // The balance as every money column shows it.
    EXPECT_EQ(listed("w_member_card_money_buzhu_tixing", nullptr, "卡余额", true), QStringList({"99.99", "100.50"}));
    card("big", "", "", 123456789);
    setting(3, "t", 2000000);
    EXPECT_EQ(listed("w_member_card_money_buzhu_tixing", nullptr, "卡余额", true),
              QStringList({"99.99", "100.50", "100.51", "1,234,567.89"}));
    setting(3, "t", 100.51);

    exec(QStringLiteral("INSERT INTO goods_type (编号, 分类名称) VALUES ('01', '饮料')"));
    exec(QStringLiteral("INSERT INTO goods (id, 商品编号, 商品名称, 商品类别, 商品数量) VALUES "
                        "('1', 'G1', '水', '01', 10), ('2', 'G2', '毛巾', '01', 11), ('3', 'G3', '手套', '09', 0)"));
    setting(5, "t", 10.5);
    EXPECT_EQ(listed("w_goodsr_basic_kucun_buzhu_tixing", &heading), QStringList({"G3", "G1"}));
    EXPECT_EQ(heading, "以下商品库存不足10.5个");
    // The category by its name; a code no longer in the table shows as it is.
    EXPECT_EQ(listed("w_goodsr_basic_kucun_buzhu_tixing", nullptr, "商品类别"), QStringList({"09", "饮料"}));

    setting(5, "f", 10.5);
    EXPECT_EQ(listed("w_goodsr_basic_kucun_buzhu_tixing"), QStringList());
    setting(3, "f", 100);
    EXPECT_EQ(listed("w_member_card_money_buzhu_tixing"), QStringList());
}

// The reminders and the visitor reports read only the rows of their days,
// through an index, however many cards and visits there are.
TEST_F(Reminders, PeriodListsSeekThroughTheirIndexes)
{
    const QDateTime from(QDate(2026, 12, 28), QTime(0, 0)), to(QDate(2027, 1, 4), QTime(23, 59));
    struct Case {
        const char* object;
        QVariantList args;
        const char* plan;
    } cases[] = {
        {"d_member_birthday_tixing", {"12-28", "12-31", "01-01", "01-04"}, "USING INDEX member_card_birthday"},
        {"d_member_card_daoqi_tixing", {from, to}, "SEARCH member_card USING INDEX member_card_end ("},
        {"d_member_card_daoqi_tixing", {from, to}, "USING INDEX member_card_end_unread"},
        {"d_visitor_period", {from, to}, "SEARCH visitor USING INDEX visitor_time ("},
        {"d_visitor_consultant", {from, to, "顾问"}, "SEARCH visitor USING INDEX visitor_time ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        const auto def = rt::dw::findDefinition(QString::fromLatin1(c.object));
        ASSERT_TRUE(def);
        std::vector<int> order;
        const QString sql = rt::dw::positionalSql(def->sql, def->arguments, &order);
        rt::Binds binds;
        for (int a : order) binds.push_back(rt::Bind::fromVariant(c.args.value(a)));
        const QString text = queryPlan(sql, binds);
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.plan))) << text.toStdString();
        // The index of the unreadable end dates holds those cards alone; a
        // subquery's own rows are what its searches found.
        EXPECT_FALSE(QString(text)
                         .remove(QLatin1String("SCAN member_card USING INDEX member_card_end_unread"))
                         .remove(QRegularExpression(QStringLiteral("SCAN \\(subquery-[0-9]+\\)")))
                         .contains(QLatin1String("SCAN ")))
            << text.toStdString();
    }
}

} // namespace
