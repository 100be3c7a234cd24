/*
 * Checks how a named period is turned into a start and an end, first as a plain calculation on a
 * given time and then through the picker control. The picker takes its time from a replaceable
 * server clock, which the test sets so that "today" is fixed and can be moved. Periods other than
 * the custom one are recomputed on refresh and keep their fields locked, while the custom one
 * keeps what the operator entered.
 */
#include "grid/uo_date_sec.h"
#include "runtime/core/transaction.h"

#include <QApplication>
#include <QComboBox>
#include "ui/uo_comctl_datetime.h"
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

QDateTime at(const char* text) { return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate); }

class DateSectionClock : public ::testing::Test {
protected:
    // The clock is global and the test's version refers to a local variable, so it must be removed
    // before another test can ask for the time.
    void TearDown() override { rt::serverClock() = nullptr; }
};

} // namespace

TEST(DateSections, StartAndEndForAFixedClock)
{
    struct Case {
        const char* now;
        const char* section;
        const char* start;
        const char* end;
        bool editable;
    };
    // The week starts seven days back: 2024-03-05 less 7 days is 2024-02-27. Month and year end
    // today, not on their last day, so the month on 2024-01-15 ends that same evening. Spaces
    // around a name are ignored.
    const Case cases[] = {
        {"2024-03-05T10:11:12", "一周", "2024-02-27T00:00:00", "2024-03-05T23:59:59", false},
        {"2024-03-03T10:11:12", "一周", "2024-02-25T00:00:00", "2024-03-03T23:59:59", false}, // leap February
        {"2025-01-03T08:00:00", "一周", "2024-12-27T00:00:00", "2025-01-03T23:59:59", false}, // across the year end
        {"2024-01-15T14:20:31", "本月", "2024-01-01T00:00:00", "2024-01-15T23:59:59", false},
        {"2024-05-01T09:00:00", "本月", "2024-05-01T00:00:00", "2024-05-01T23:59:59", false},
        {"2024-12-31T23:59:58", "本年", "2024-01-01T00:00:00", "2024-12-31T23:59:59", false},
        {"2024-01-01T00:30:00", "本年", "2024-01-01T00:00:00", "2024-01-01T23:59:59", false},
        {"2024-02-29T12:00:00", "本日", "2024-02-29T00:00:00", "2024-02-29T23:59:59", false},
        {"2024-02-29T12:00:00", "自定义", "2024-02-29T00:00:00", "2024-02-29T23:59:59", true},
        {"2024-02-29T12:00:00", "  本月 ", "2024-02-01T00:00:00", "2024-02-29T23:59:59", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.now) + " " + c.section);
        // The extra 345 milliseconds check that fractions of a second in the clock do not reach
        // the start or end.
        const auto d = grid::dateSection(QString::fromUtf8(c.section), at(c.now).addMSecs(345));
        ASSERT_TRUE(d);
        EXPECT_EQ(QDateTime(d->start, d->startTime), at(c.start));
        EXPECT_EQ(QDateTime(d->end, d->endTime), at(c.end));
        EXPECT_EQ(d->editable, c.editable);
    }
    // An unknown or empty section name gives no result instead of a default period.
    EXPECT_FALSE(grid::dateSection(QStringLiteral("本周"), at("2024-02-29T12:00:00")));
    EXPECT_FALSE(grid::dateSection(QString(), at("2024-02-29T12:00:00")));
}

TEST(DateSections, DaysInMonth)
{
    // 2000 is a leap year because 400 divides it, and 1900 is not. Months outside 1 to 12 give 31.
    const int cases[][3] = {{2000, 2, 29},  {2024, 2, 29}, {1900, 2, 28}, {2023, 2, 28},
                            {2023, 13, 31}, {2023, 0, 31}, {2023, 4, 30}};
    for (const auto& c : cases) EXPECT_EQ(grid::of_days_in_month(c[0], c[1]), c[2]) << c[0] << "-" << c[1];
}

TEST_F(DateSectionClock, PickerStartsOnTodayAndCustomUnlocks)
{
    QDateTime clock = at("2024-03-05T10:11:12");
    rt::serverClock() = [&] { return clock; };
    grid::uo_date_sec picker;
    QApplication::processEvents(); // the posted default
    QDateTime start, end;
    picker.of_get_range(start, end);
    EXPECT_EQ(start, at("2024-03-05T00:00:00"));
    EXPECT_EQ(end, at("2024-03-05T23:59:59"));
    EXPECT_FALSE(picker.uo_start->isEnabled());

    // Half past midnight on the next day: the refresh has to move both ends to 2024-03-06.
    clock = at("2024-03-06T00:30:00");
    picker.refreshSection(); // a fixed section is the day of the query, whole
    picker.of_get_range(start, end);
    EXPECT_EQ(start, at("2024-03-06T00:00:00"));
    EXPECT_EQ(end, at("2024-03-06T23:59:59"));
    // The clock goes back so that the custom period starts from 2024-03-05, the date its untouched
    // end must still show.
    clock = at("2024-03-05T10:11:12");
    picker.refreshSection();

    picker.ddlb_section->setCurrentText(grid::kCustomSection);
    EXPECT_TRUE(picker.em_1->isEnabled());
    picker.uo_start->of_set_date(QDate(2024, 3, 4));
    picker.em_1->setText(QStringLiteral("08:00:00"));
    picker.refreshSection(); // custom keeps what was typed
    picker.of_get_range(start, end);
    EXPECT_EQ(start, at("2024-03-04T08:00:00"));
    EXPECT_EQ(end, at("2024-03-05T23:59:59"));

    // Returning to a fixed period discards the typed start of 2024-03-04 08:00 and locks the
    // fields again.
    picker.ddlb_section->setCurrentText(QStringLiteral("本日"));
    picker.of_get_range(start, end);
    EXPECT_EQ(start, at("2024-03-05T00:00:00"));
    EXPECT_FALSE(picker.em_1->isEnabled());
}
