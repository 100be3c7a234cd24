/*
 * Exercises a wrapper that drives a QDateTimeEdit, the date input widget built on such a wrapper,
 * and the helper that finds the part of a text under a click. The wrapper can create a picker,
 * adopt one, or have none, and its calls must give defined answers in each state. The input widget
 * adds the reading of loosely written texts, with 1900-01-01 standing for what cannot be read and
 * an invalid date for no value. Its picker is reached as a child named "picker" when the display
 * itself is checked.
 */
#include "ui/nvo_comctl_datetime.h"
#include "ui/uo_comctl_datetime.h"

#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <gtest/gtest.h>

TEST(DateTimeWrapper, WithoutAPickerEveryCallAnswersItsFixedResult)
{
    ui::nvo_comctl_datetime w;
    EXPECT_FALSE(w.of_get_datetime().isValid());
    EXPECT_EQ(w.of_get_handle(), nullptr);
    EXPECT_TRUE(w.of_destroy());
    EXPECT_FALSE(w.of_set_datetime(QDateTime(QDate(2024, 1, 1), QTime(0, 0))));
    // QDateTime replaces an invalid time with midnight when the date is valid, so both limits
    // start out valid. They are invalid after the call, which shows that of_get_limits clears its
    // outputs even when it fails.
    QDateTime lo(QDate(2000, 1, 1), QTime()), hi = lo;
    EXPECT_EQ(w.of_get_limits(lo, hi), -1);
    EXPECT_FALSE(lo.isValid() || hi.isValid());
    EXPECT_FALSE(w.of_set_limits({}, {}));
    EXPECT_FALSE(w.of_set_format(QStringLiteral("yyyy")));
    EXPECT_FALSE(w.of_set_mc_color(0, 0x123456));
    EXPECT_EQ(w.of_get_mc_color(0), -1);

    // The picker gone (its window closed): the same answers again.
    QWidget parent;
    w.of_create(&parent, 0, 0, 120, 24);
    // Deleting the picker from outside also takes it off its parent. The wrapper has to notice the
    // loss instead of keeping a dangling pointer.
    delete w.of_get_handle();
    EXPECT_FALSE(w.of_set_datetime(QDateTime(QDate(2024, 1, 1), QTime(0, 0))));
    EXPECT_FALSE(w.of_get_datetime().isValid());
}

TEST(DateTimeWrapper, CalendarColoursAreKeptByIndexInBlueGreenRedOrder)
{
    QWidget parent;
    ui::nvo_comctl_datetime w;
    QDateTimeEdit* p = w.of_create(&parent, 0, 0, 120, 24);
    ASSERT_TRUE(p);
    for (int index = 0; index <= 5; ++index) {
        // Each index gets a slightly different colour, so a slot shared by two indexes would show:
        // index 4 holds 0x102034.
        const qint64 colour = 0x102030 + index;
        EXPECT_TRUE(w.of_set_mc_color(index, colour)) << index;
        EXPECT_EQ(w.of_get_mc_color(index), colour) << index;
    }
    // 0x00bbggrr: red in the low byte.
    ASSERT_TRUE(w.of_set_mc_color(1, 0x336699));
    EXPECT_EQ(p->calendarWidget()->palette().color(QPalette::Text), QColor(0x99, 0x66, 0x33));
    EXPECT_EQ(w.of_get_mc_color(4), 0x102034); // another index kept its own
    // One step outside each bound: indexes run from 0 to 5 and colours from 0 to 0xFFFFFF. Index 0
    // still holds 0x102030 afterwards, so a refused call changes nothing.
    for (auto [index, colour] : {std::pair{-1, 0LL}, std::pair{6, 0LL}, std::pair{0, -1LL}, std::pair{0, 0x1000000LL}})
        EXPECT_FALSE(w.of_set_mc_color(index, colour)) << index << " " << colour;
    EXPECT_EQ(w.of_get_mc_color(6), -1);
    EXPECT_EQ(w.of_get_mc_color(0), 0x102030);
}

TEST(DateTimeWrapper, CreateAdoptNoneAndLimits)
{
    QWidget parent;
    ui::nvo_comctl_datetime w;
    QDateTimeEdit* first = w.of_create(&parent, 0, 0, 120, 24);
    EXPECT_EQ(w.of_create(&parent, 0, 0, 120, 24), first); // no second picker
    EXPECT_EQ(parent.findChildren<QDateTimeEdit*>().size(), 1);

    const QDateTime v(QDate(2024, 1, 15), QTime(14, 20, 31, 500));
    EXPECT_TRUE(w.of_set_datetime(v));
    EXPECT_EQ(w.of_get_datetime(), QDateTime(QDate(2024, 1, 15), QTime(14, 20, 31))); // to the second
    // An invalid date-time is accepted and means no value, unlike one outside the limits, which is
    // refused further down.
    EXPECT_TRUE(w.of_set_datetime({}));
    EXPECT_FALSE(w.of_get_datetime().isValid());
    EXPECT_EQ(first->text(), QStringLiteral("[NONE]"));

    const QDateTime lo(QDate(2024, 1, 1), QTime(0, 0)), hi(QDate(2024, 12, 31), QTime(23, 59, 59));
    EXPECT_TRUE(w.of_set_limits(lo, hi));
    QDateTime a, b;
    EXPECT_EQ(w.of_get_limits(a, b), 1);
    EXPECT_EQ(a, lo);
    EXPECT_EQ(b, hi);
    // QDateTimeEdit shows its special text when it stands at its minimum, so the lower limit is
    // the value most easily mistaken for none.
    EXPECT_TRUE(w.of_set_datetime(lo));
    EXPECT_EQ(w.of_get_datetime(), lo); // the lowest allowed value is a value, not none
    // One second past the upper limit is refused, and the value set before stays.
    EXPECT_FALSE(w.of_set_datetime(QDateTime(QDate(2025, 1, 1), QTime(0, 0))));
    EXPECT_EQ(w.of_get_datetime(), lo);

    // Adopting the held picker keeps it; adopting another drops the old one.
    QPointer<QDateTimeEdit> held = first;
    w.of_set_handle(first);
    EXPECT_TRUE(held);
    auto* other = new QDateTimeEdit(&parent);
    // The copy does not follow w to the new picker: it loses the old one and then has none.
    ui::nvo_comctl_datetime copy = w; // a copy drives the same picker
    w.of_set_handle(other);
    EXPECT_FALSE(held);
    EXPECT_EQ(w.of_get_handle(), other);
    EXPECT_EQ(copy.of_get_handle(), nullptr);
}

TEST(DateInput, TextsAndParts)
{
    ui::uo_comctl_datetime input;
    struct Case {
        const char* text;
        const char* shown;
    };
    // One input serves all rows, so an unreadable text must replace the date before it and not
    // leave it standing. A time after the date is checked but dropped: 10:00:00 is accepted and
    // read back as 00:00, while 25:00:00 spoils the whole text.
    const Case cases[] = {
        {"20240115", "20240115"},   {"2024-01-15", "20240115"},           {"20241340", "19000101"},
        {"no date", "19000101"},    {"2024年1月5日", "20240105"},         {" 2024-01-15 10:00:00", "20240115"},
        {"2024-02-30", "19000101"}, {"2024-01-15T23:59:00Z", "20240115"}, {"2024-01-15 25:00:00", "19000101"}};
    for (const Case& c : cases) {
        input.of_set_text(QString::fromUtf8(c.text));
        EXPECT_EQ(input.of_get_text(), QString::fromLatin1(c.shown)) << c.text;
        EXPECT_EQ(input.of_get_time(), QTime(0, 0));
    }
    // A null text means no value, which differs from the 1900-01-01 given for an unreadable one.
    input.of_set_text(QString());
    EXPECT_TRUE(input.of_get_text().isNull());
    EXPECT_FALSE(input.of_get_date().isValid());
    // Setting a time where there is no date supplies 1900-01-01 as the day.
    input.of_set_time(QTime(8, 30));
    EXPECT_EQ(input.of_get_datetime(), QDateTime(QDate(1900, 1, 1), QTime(8, 30)));
    EXPECT_EQ(input.of_get_wrapper().of_get_datetime(), input.of_get_datetime());
}

// Whatever the locale, a picker shows the date as the club writes it.
TEST(DateInput, ShowsTheDateAsYearMonthDay)
{
    // A default-constructed QLocale takes the current default, which is put back at the end. The
    // inner block destroys the input before that happens.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    {
        ui::uo_comctl_datetime input;
        input.of_set_text(QStringLiteral("2026-12-17"));
        auto* picker = input.findChild<QDateTimeEdit*>(QStringLiteral("picker"));
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->text(), "2026-12-17");
    }
    QLocale::setDefault(before);
}

// Placed too narrow, the date still shows whole left of its calendar arrow.
TEST(DateInput, ThePlaceIsNeverNarrowerThanTheDateAndItsArrow)
{
    ui::uo_comctl_datetime input;
    input.of_set_text(QStringLiteral("2028-12-28"));
    input.setGeometry(0, 0, 60, 22);
    auto* picker = input.findChild<QDateTimeEdit*>(QStringLiteral("picker"));
    ASSERT_TRUE(picker);
    QStyleOptionComboBox opt;
    opt.initFrom(picker);
    // The width is the one the input settled on, not the 60 asked for. A QDateTimeEdit with a
    // calendar popup is drawn as a combo box, so the combo box's edit field is the room left for
    // the text.
    opt.rect = QRect(0, 0, input.width(), 22);
    opt.editable = true;
    const QRect field = picker->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, picker);
    EXPECT_GE(field.width(), picker->fontMetrics().horizontalAdvance(picker->text()) + 2);
}

TEST(TimeParts, AClickSelectsThePartItLandsIn)
{
    const struct {
        const char* text;
        int position;
        int start, length;
    } cases[] = {
        {"23:59:59", 0, 0, 2},   {"23:59:59", 1, 0, 2},   {"23:59:59", 2, 0, 2}, // before the colon: the hour
        {"23:59:59", 3, 3, 2},   {"23:59:59", 4, 3, 2},   {"23:59:59", 7, 6, 2}, {"23:59:59", 8, 6, 2},
        {"23:59:59", 99, 6, 2},  {"23:59:59", -1, 0, 2},  {" 3:5 :59", 1, 0, 2}, // blanks of a mask inside their parts
        {"2026-12-28", 5, 5, 2}, {"2026-12-28", 4, 0, 4}, {"", 0, 0, 0},         {"::", 1, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " at " << c.position);
        const ui::TextPart p = ui::partAt(QString::fromLatin1(c.text), c.position);
        EXPECT_EQ(p.start, c.start);
        EXPECT_EQ(p.length, c.length);
    }
}
