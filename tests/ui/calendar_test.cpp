/*
 * Drives the calendar window through its controls and checks what ends up in the editor, the grid
 * and the INI files. The usual path is to show a day, type a note, then save or move away, and
 * read the note back from calendar.INI. Where a question is due, its text and answer are queued
 * with expectBox before the action that raises it, and verify follows. The last test works on a
 * single button with mouse events sent by hand.
 */
#include "runtime/core/globals.h"
#include "runtime/profile.h"
#include "support/testenv.h"
#include "runtime/object.h"
#include "ui/app_clubapp.h"
#include "ui/ui.h"
#include "ui/uo_xp_button.h"
#include "ui/w_calendar_1.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>
#include <memory>

namespace {

using testing_support::AppTest;
using ui::dw_calendar;
using ui::w_calendar_1;

const QString kAsk = QStringLiteral("修改内容未保存!需要保存吗?");
// The answers given to expectBox for the save question.
constexpr int kYes = 1, kNo = 2;

// Opens the calendar and works it for the tests below. Tests that leave the window open at the end
// close it themselves.
class CalendarTest : public AppTest {
protected:
    w_calendar_1* openCalendar()
    {
        auto* w = new w_calendar_1;
        rt::show(w);
        return w;
    }
    // Shows a month and selects a day by its date.
    static void showDay(w_calendar_1* w, const QDate& d)
    {
        w->ddlb_year->setCurrentText(QString::number(d.year()));
        w->ddlb_month->setCurrentIndex(d.month() - 1);
        // The grid has to show the new month before the click, since a cell's number means a day
        // only within the month shown.
        w->monthChanged();
        // Cells count from 1 and weeks start on Sunday, which of_weekday gives as 0. 1 May 2026 is
        // a Friday, 5, so 4 May is t_9.
        w->grid->clicked(1, QStringLiteral("t_%1").arg(w->of_weekday(QDate(d.year(), d.month(), 1)) + d.day()));
    }
    static void typeNote(w_calendar_1* w, const QString& text) { w->mle_record->setPlainText(text); }
    QStringList notesFile() const
    {
        QFile f(path("calendar.INI"));
        // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return
        // void. If the file does not open, the list is empty and the caller's checks on it fail as
        // well.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

// The samples are values that a line-based file could damage: line breaks, a leading bracket,
// blanks at the ends, quotes, a closing backslash. The two characters backslash and n must also
// stay distinct from a real line break. Each note overwrites the same key, and what is compared
// went through the file and back.
TEST_F(CalendarTest, NoteEncodingRoundTripsThroughTheIniFile)
{
    const QString notes[] = {"", "a", "a\r\nb", "\\n", "[x", " [x ", "\"", "'a'", "\\", "x\\", "tab\t"};
    for (const QString& n : notes) {
        const QString stored = w_calendar_1::encodeNote(n);
        EXPECT_FALSE(stored.contains('\n') || stored.contains('\r')) << n.toStdString();
        EXPECT_FALSE(stored.startsWith('[')) << n.toStdString();
        rt::SetProfileString("t.ini", "RECORD", "k", stored);
        EXPECT_EQ(w_calendar_1::decodeNote(rt::ProfileString("t.ini", "RECORD", "k", "")), n) << n.toStdString();
    }
    EXPECT_EQ(w_calendar_1::decodeNote("C:\\data"), "C:\\data") << "a hand-written backslash stays";
}

TEST_F(CalendarTest, OpensOnTodayWithTheDefaultSkinRecorded)
{
    // Starts from another skin, so that the checks below can only pass if opening the window sets
    // the default one.
    rt::app().skin_name = QStringLiteral("other");
    auto* w = openCalendar();
    const QDate today = QDate::currentDate();
    EXPECT_EQ(w->ddlb_year->currentText(), QString::number(today.year()));
    EXPECT_EQ(w->ddlb_month->currentIndex(), today.month() - 1);
    EXPECT_EQ(w->sle_date->text(), QStringLiteral("日期：") + today.toString("yyyy/MM/dd"));
    EXPECT_FALSE(w->noteEdited());
    // '5' is the default look; in the XpButton test of_set_enabled(false) turns it into '4', which
    // must not happen here.
    EXPECT_EQ(w->uo_1->state(), QChar('5')) << "a disabled save button keeps its look";
    EXPECT_EQ(w->uo_1->caption(), QString::fromUtf8("保  存"));
    EXPECT_EQ(rt::app().skin_name, "defaultskin");
    EXPECT_EQ(rt::ProfileString("content.ini", "General", "skin", ""), "defaultskin");
    w->closeWindow();
}

// Saves one note a day from 1 March 2026 on. The first carries a forged section header and key, to
// show that a note's text cannot become structure in the file.
TEST_F(CalendarTest, NotesRoundTripAndCannotBreakTheFile)
{
    auto* w = openCalendar();
    const QString notes[] = {
        QString::fromUtf8("第一行\n[RECORD]\n2000/01/01=伪造"),
        QString::fromUtf8("[会员] 生日"),
        QString::fromUtf8("  前后空格  "),
        QString::fromUtf8("\"引号\""),
        QString::fromUtf8("反斜杠 \\n 不是换行\\"),
        QString::fromUtf8("LF\nTab\t"),
    };
    int day = 1;
    for (const QString& note : notes) {
        const QDate d(2026, 3, day++);
        showDay(w, d);
        typeNote(w, note);
        ASSERT_TRUE(w->noteEdited());
        w->save();
        EXPECT_FALSE(w->noteEdited());
        // Checks the stored note first, then the editor after the day is shown again, so a failure
        // tells whether storing or showing went wrong.
        EXPECT_EQ(w->of_read_note(d.toString("yyyy/MM/dd")), note);
        showDay(w, d);
        EXPECT_EQ(w->mle_record->toPlainText(), note);
    }
    const QStringList lines = notesFile();
    // One section header and one line for each of the six notes make 7; a line break written
    // unescaped would add to that.
    EXPECT_EQ(lines.size(), 1 + int(std::size(notes))) << lines.join("|").toStdString();
    EXPECT_EQ(lines.filter(QRegularExpression("^\\s*\\[")).size(), 1);
    // The default comes back only if the key is absent, so the forged date was not taken as an
    // entry.
    EXPECT_EQ(rt::ProfileString("calendar.INI", "RECORD", "2000/01/01", "none"), "none");

    // The mark follows the stored note; a note of blanks keeps its key with an empty value.
    EXPECT_TRUE(w->grid->text(w->idwo_selected).contains(QString::fromUtf8("●")));
    // The sixth note's day, 6 March, is still selected here, so the blanks replace that note.
    typeNote(w, "   ");
    w->save();
    EXPECT_FALSE(w->grid->text(w->idwo_selected).contains(QString::fromUtf8("●")));
    // An empty result means that the key exists without a value; a removed key would give "none".
    EXPECT_EQ(rt::ProfileString("calendar.INI", "RECORD", "2026/03/06", "none"), "");
    w->closeWindow();
}

// Follows one edited note after another through the ways of leaving a day: showing another day,
// clicking a cell, clicking the same cell and stepping to the next month. Yes must store the note
// under the day being left, not the one arrived at.
TEST_F(CalendarTest, ChangingTheDayOrMonthAsksAboutAnEditedNote)
{
    auto* w = openCalendar();
    showDay(w, QDate(2026, 5, 4));
    typeNote(w, QString::fromUtf8("练腿"));
    // One box is expected, although showDay both refreshes the month and clicks a cell: the first
    // answer has to settle the edit.
    dialogs().expectBox("提示", kAsk, kYes);
    showDay(w, QDate(2026, 5, 5));
    dialogs().verify();
    EXPECT_EQ(w->of_read_note("2026/05/04"), QString::fromUtf8("练腿"));
    EXPECT_EQ(w->sle_date->text(), QStringLiteral("日期：2026/05/05"));

    typeNote(w, QString::fromUtf8("不要"));
    dialogs().expectBox("提示", kAsk, kNo);
    // A click alone, without monthChanged, so the grid itself must raise the question. 6 May is 5
    // + 6, t_11.
    w->grid->clicked(1, QStringLiteral("t_%1").arg(w->of_weekday(QDate(2026, 5, 1)) + 6));
    dialogs().verify();
    // No drops the text but still moves to the day that was clicked.
    EXPECT_EQ(w->of_read_note("2026/05/05"), "");
    EXPECT_FALSE(w->noteEdited());
    EXPECT_EQ(w->sle_date->text(), QStringLiteral("日期：2026/05/06"));

    // The same day again asks nothing and keeps the text being edited.
    typeNote(w, "x");
    w->grid->clicked(1, w->idwo_selected);
    EXPECT_TRUE(w->noteEdited());
    EXPECT_EQ(w->mle_record->toPlainText(), "x");

    dialogs().expectBox("提示", kAsk, kYes);
    w->nextMonth();
    dialogs().verify();
    EXPECT_EQ(w->of_read_note("2026/05/06"), "x");
    // Index 5 is June, as the list counts from 0.
    EXPECT_EQ(w->ddlb_month->currentIndex(), 5);
    w->closeWindow();
}

// Closes once by closeWindow with No and once by the window's own button with Yes, as both ways
// have to ask.
TEST_F(CalendarTest, ClosingWithAnEditedNote)
{
    auto* w = openCalendar();
    showDay(w, QDate(2026, 7, 1));
    typeNote(w, "a");
    dialogs().expectBox("提示", kAsk, kNo);
    EXPECT_TRUE(w->closeWindow());
    dialogs().verify();
    // "none" shows that the refused note left no key at all, not even an empty one.
    EXPECT_EQ(rt::ProfileString("calendar.INI", "RECORD", "2026/07/01", "none"), "none");

    w = openCalendar();
    showDay(w, QDate(2026, 7, 1));
    typeNote(w, "b");
    dialogs().expectBox("提示", kAsk, kYes);
    w->uo_2->ue_clicked();
    dialogs().verify();
    // The window is still read after it has closed, so the click must not delete it on the spot.
    EXPECT_TRUE(w->isClosed());
    EXPECT_EQ(w->of_read_note("2026/07/01"), "b");
}

// Checks the month grid at its edges, then the years at which stepping stops. The order matters:
// the empty cell clicked midway belongs to March 2026, the month shown last.
TEST_F(CalendarTest, MonthGridAndLimits)
{
    auto* w = openCalendar();
    w->grid->ue_show_month("2000", QString::fromUtf8("一月"));
    // 1 January 2000 falls on a Saturday, the last column, so the first six cells stay empty.
    EXPECT_EQ(w->grid->text("t_6"), "");
    EXPECT_EQ(w->grid->text("t_7"), "01"); // a Saturday
    EXPECT_EQ(w->grid->text("t_date"), QString::fromUtf8("2000年01月"));
    w->grid->ue_show_month("2026", QString::fromUtf8("三月")); // starts on a Sunday
    EXPECT_EQ(w->grid->text("t_1"), "01");
    EXPECT_EQ(w->st_month->text(), "3");
    // March 2026 fills t_1 to t_31; the last five of the 42 cells, six weeks of seven, must be
    // blank and not show days of April.
    for (int n = 38; n <= 42; ++n) EXPECT_EQ(w->grid->text(QStringLiteral("t_%1").arg(n)), "");
    // A Tuesday, counted from Sunday as 0.
    EXPECT_EQ(w->of_weekday(QDate(2099, 12, 1)), 2);
    // 2000 is a leap year although it divides by 100, because it also divides by 400; 2050 does
    // not divide by 4.
    EXPECT_EQ(w->of_days_in_month("2000", "02"), 29);
    EXPECT_EQ(w->of_days_in_month("2050", "02"), 28);
    // Cell 14 is the second Saturday column cell and 13 the Friday before it. The answer is 1 or
    // -1, so a plain truth test would take both for yes.
    EXPECT_EQ(w->of_is_weekend(14), 1);
    EXPECT_EQ(w->of_is_weekend(13), -1);
    EXPECT_EQ(w->of_month_number(QString::fromUtf8("十月")), "10");
    dialogs().expectBox("错误", "不能识别的月份!");
    // An unknown month gives a message and the word "Error" instead of a number, which callers
    // have to tell apart.
    EXPECT_EQ(w->of_month_number("13"), "Error");

    // An empty cell selected: no day, the editor off.
    w->grid->clicked(1, "t_40");
    EXPECT_EQ(w->sle_date->text(), QString::fromUtf8("没选中日期!"));
    EXPECT_FALSE(w->mle_record->isEnabled());

    // Stepping forward ends at December 2050, though the list offers later years.
    w->ddlb_year->setCurrentText("2050");
    w->ddlb_month->setCurrentIndex(11);
    dialogs().expectBox("提示", "已经到达年份上限!");
    w->nextMonth();
    // Chosen from the list, December 2099 has no next month either.
    w->ddlb_year->setCurrentText("2099");
    w->ddlb_month->setCurrentIndex(11);
    dialogs().expectBox("提示", "已经到达年份上限!");
    w->nextMonth();
    // A refused step must leave year and month as they were, not wrap the month to January.
    EXPECT_EQ(w->ddlb_year->currentText(), "2099");
    EXPECT_EQ(w->ddlb_month->currentIndex(), 11);
    w->ddlb_year->setCurrentText("2000");
    w->ddlb_month->setCurrentIndex(0);
    dialogs().expectBox("提示", "已经到达年份下限!");
    w->priorMonth();
    // The last change of year that is allowed: from December 2049 the month returns to index 0 and
    // the year goes up by one.
    w->ddlb_year->setCurrentText("2049");
    w->ddlb_month->setCurrentIndex(11);
    w->nextMonth();
    EXPECT_EQ(w->ddlb_year->currentText(), "2050");
    EXPECT_EQ(w->ddlb_month->currentIndex(), 0);
    w->closeWindow();
}

// A cell's background depends on selection, hover and weekday in that order. The cells are chosen
// from March 2026, where t_7 is a Saturday, t_9 a Monday and t_10 a Tuesday.
TEST_F(CalendarTest, HoverColoursAndSelectionColours)
{
    auto* w = openCalendar();
    w->grid->ue_show_month("2026", QString::fromUtf8("三月"));
    w->grid->clicked(1, "t_7"); // a Saturday
    EXPECT_EQ(w->grid->cell(7).back, dw_calendar::kSelected);
    w->grid->ue_mousemove("t_9");
    EXPECT_EQ(w->grid->cell(9).back, dw_calendar::kHover);
    w->grid->ue_mousemove("t_7");
    // Moving on gives the cell left behind its own colour again, while the selected cell now under
    // the mouse keeps the selection colour.
    EXPECT_EQ(w->grid->cell(9).back, dw_calendar::kWeekday);
    EXPECT_EQ(w->grid->cell(7).back, dw_calendar::kSelected);
    w->grid->clicked(1, "t_10");
    // Losing the selection brings back the weekend colour, not the weekday one, and takes the
    // border along to the new cell.
    EXPECT_EQ(w->grid->cell(7).back, dw_calendar::kWeekend);
    EXPECT_EQ(w->grid->cell(7).border, 0);
    EXPECT_EQ(w->grid->cell(10).border, 5);

    w->noteHover();
    EXPECT_EQ(w->mle_record->palette().color(QPalette::Base), QColor(238, 255, 238));
    // A move over the window stands for the mouse having left the editor, which then drops its
    // hover colour.
    w->windowMouseMove();
    EXPECT_EQ(w->mle_record->palette().color(QPalette::Base), QColor(237, 237, 237));
    w->closeWindow();
}

// Starts from the application object rather than from the fixture's openCalendar, with no
// content.ini to read, and expects the calendar to come up all the same.
TEST_F(CalendarTest, TheLibrarysOwnApplicationOpensTheCalendarWithoutContentIni)
{
    QFile::remove(path("content.ini"));
    ui::registerUi(rt::classes());
    ui::ApplicationClubapp app;
    app.create();
    EXPECT_EQ(rt::app().appName, "clubapp");
    // Set after create(), which puts its own name there, so that open() runs under this one.
    rt::app().appName = QStringLiteral("toolbar");
    EXPECT_TRUE(app.open());
    rt::Window* w = rt::findWindow("w_calendar_1");
    ASSERT_NE(w, nullptr);
    w->closeWindow();
    // The empty sheet window answers to each of its names.
    for (const char* name : {"w_main2", "w_test", "w_windows"}) {
        std::unique_ptr<rt::Window> empty(rt::classes().createWindow(QString::fromLatin1(name)));
        ASSERT_NE(empty, nullptr) << name;
        // One class serves three names, so it must report the name it was created under and not a
        // fixed one.
        EXPECT_EQ(empty->className(), QString::fromLatin1(name));
    }
    // The class registry is reached through a global call, so names left in it could still be
    // found by tests that run later in this process.
    for (const char* name :
         {"w_calendar_1", "w_taskbar", "w_taskbar_sheet", "w_sheet_ancestor", "w_main2", "w_test", "w_windows"})
        rt::classes().removeWindow(QString::fromLatin1(name));
}

// Reads the button's look from its state character: '5' default, '4' disabled, '2' under the
// mouse, '3' pressed. Each event is delivered before sendEvent returns, so the state can be
// checked at once.
TEST(XpButton, LooksAndClick)
{
    ui::uo_xp_button b;
    b.resize(100, 24);
    b.show();
    int clicks = 0;
    QObject::connect(&b, &ui::uo_xp_button::clicked, [&] { ++clicks; });
    b.of_set_default_look(true);
    EXPECT_EQ(b.state(), QChar('5'));
    b.of_set_enabled(false);
    EXPECT_EQ(b.state(), QChar('4'));
    b.of_set_enabled(true);
    EXPECT_EQ(b.state(), QChar('5'));
    QWidget* mid = b.middle();
    // The middle part leaves 8 pixels of the width to the rest of the button, 92 here.
    EXPECT_EQ(mid->width(), 100 - 8);
    auto send = [&](QEvent::Type t, QPoint p) {
        // The held buttons are those after the event, as Qt reports them: left for a press, none
        // for a release.
        QMouseEvent e(t, QPointF(p), mid->mapToGlobal(QPointF(p)), Qt::LeftButton,
                      t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(mid, &e);
    };
    send(QEvent::MouseMove, {5, 5});
    EXPECT_EQ(b.state(), QChar('2'));
    send(QEvent::MouseButtonPress, {5, 5});
    EXPECT_EQ(b.state(), QChar('3'));
    send(QEvent::MouseButtonRelease, {5, 5});
    // Released inside, the button goes back to the hover look and not to the default one, and the
    // click is counted once.
    EXPECT_EQ(b.state(), QChar('2'));
    EXPECT_EQ(clicks, 1);
    send(QEvent::MouseMove, {5, 5});
    // The middle's columns run from 0 to 91, so x = 92 is the first one outside. The move still
    // goes to the middle, as it would for a widget holding the mouse.
    send(QEvent::MouseMove, {mid->width(), 5});
    EXPECT_EQ(b.state(), QChar('5')) << "x = width is outside";
    EXPECT_FALSE(b.hovering());

    // Hover is per button: another button shows its own at once.
    ui::uo_xp_button other;
    other.show();
    send(QEvent::MouseMove, {5, 5});
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), other.middle()->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    // The first button gets no event that the mouse has left it, so both show the hover look:
    // neither may reset the other through shared state.
    QApplication::sendEvent(other.middle(), &move);
    EXPECT_EQ(other.state(), QChar('2'));
    EXPECT_EQ(b.state(), QChar('2'));
}

} // namespace
