/*
 * Lets the operator pick a report period by name or type one in. dateSection works out the days
 * and times of a named period from a given moment, and of_set_section writes them into the two
 * date pickers and two time fields. Those controls are the only state: the getters read the range
 * back from them, so a period stays as it was filled in until the section changes or
 * refreshSection is called. of_check_times tells the operator about a bad time, whereas
 * of_get_range just gives a null end.
 */
#include "grid/uo_date_sec.h"
#include "runtime/core/transaction.h"
#include "runtime/dialogs.h"
#include "runtime/queued_calls.h"

#include "runtime/units.h"
#include "ui/uo_comctl_datetime.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace grid {

namespace {

// Used both to fill the time fields and to parse them, so it has to agree with their 99:99:99
// input mask.
const QString kTimeFormat = QStringLiteral("hh:mm:ss");

} // namespace

const QStringList& dateSectionNames()
{
    static const QStringList names = {QStringLiteral("本日"), QStringLiteral("一周"), QStringLiteral("本月"),
                                      QStringLiteral("本年"), kCustomSection};
    return names;
}

// With now on 2026-03-15, 一周 starts on 03-08, 本月 on 03-01 and 本年 on 01-01, each ending on 03-15 at
// 23:59:59. An unknown name gives nothing.
std::optional<DateSection> dateSection(const QString& section, const QDateTime& now)
{
    const QDate today = now.date();
    const QString s = section.trimmed();
    // A named period takes its days whole, its last too: a sale booked on
    // it by a desk whose clock runs ahead of this one's, or before the clock
    // was set back, belongs to today as much as any other.
    DateSection d{today, QTime(0, 0), today, QTime(23, 59, 59), false};
    if (s == QStringLiteral("一周"))
        d.start = today.addDays(-7);
    else if (s == QStringLiteral("本月"))
        d.start = QDate(today.year(), today.month(), 1);
    else if (s == QStringLiteral("本年"))
        d.start = QDate(today.year(), 1, 1);
    else if (s == QStringLiteral("本日")) {
    } else if (s == kCustomSection) {
        // The custom section starts out as today, like 本日, but opens the fields for typing.
        d.editable = true;
    } else {
        return std::nullopt;
    }
    return d;
}

// A month out of range is clamped, 0 to January and 13 to December. February has 29 days in 2000
// but 28 in 1900.
int of_days_in_month(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    month = std::clamp(month, 1, 12);
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
    return days[month - 1];
}

QDateTime uo_date_sec::now() { return rt::serverNow(); }

uo_date_sec::uo_date_sec(QWidget* parent) : QGroupBox(parent)
{
    setObjectName(QStringLiteral("uo_date_sec"));
    setTitle(QStringLiteral("查询期间"));
    const auto named = [](QWidget* w, const char* name) { w->setObjectName(QString::fromLatin1(name)); };
    ddlb_section = new QComboBox(this);
    named(ddlb_section, "ddlb_section");
    ddlb_section->addItems(dateSectionNames());
    st_start = new QLabel(QStringLiteral("从："), this);
    named(st_start, "st_start");
    st_1 = new QLabel(QStringLiteral("到："), this);
    named(st_1, "st_1");
    uo_start = new ui::uo_comctl_datetime(this);
    uo_end = new ui::uo_comctl_datetime(this);
    named(uo_start, "uo_start");
    named(uo_end, "uo_end");
    em_1 = new QLineEdit(this);
    named(em_1, "em_1");
    em_2 = new QLineEdit(this);
    named(em_2, "em_2");
    for (QLineEdit* e : {em_1, em_2}) {
        // The mask admits only digits, not only real times: 25:00:00 can be typed, which
        // of_check_times catches.
        e->setInputMask(QStringLiteral("99:99:99"));
        ui::selectPartOnClick(e);
    }

    rt::place(ddlb_section, 40, 80, 360, 92);
    rt::place(st_start, 440, 90, 120, 80);
    rt::place(uo_start, 560, 80, 420, 92);
    rt::place(em_1, 1000, 80, 280, 92);
    rt::place(st_1, 1320, 90, 120, 80);
    rt::place(uo_end, 1440, 80, 420, 92);
    rt::place(em_2, 1880, 80, 280, 92);
    // A picker wider than its place (it never hides its date) pushes what follows.
    const auto follow = [](QWidget* before, QWidget* w, int gapUnits) {
        // right() is the last pixel inside the widget, hence the + 1. Widgets move only
        // rightwards, and the calls below must run from left to right, since each measures from a
        // neighbour already moved.
        const int left = before->geometry().right() + 1 + rt::unitsToPixelsX(gapUnits);
        if (w->x() < left) w->move(left, w->y());
    };
    follow(uo_start, em_1, 20);
    follow(em_1, st_1, 40);
    follow(st_1, uo_end, 0);
    follow(uo_end, em_2, 20);

    // Connected after the list is filled, because addItems on an empty box selects its first entry
    // and would fire this early.
    connect(ddlb_section, &QComboBox::currentTextChanged, this, [this](const QString& s) { of_set_section(s); });
    // After the hosting window has opened.
    rt::callLater(this, [this] { ue_set_default(); });
}

void uo_date_sec::ue_set_default()
{
    // The section is applied by the direct call below, since setCurrentIndex signals nothing when
    // the index is already 0; the blocker prevents a second run when it is not.
    const QSignalBlocker block(ddlb_section);
    ddlb_section->setCurrentIndex(0);
    of_set_section(dateSectionNames().first());
}

void uo_date_sec::of_set_section(const QString& section)
{
    const std::optional<DateSection> d = dateSection(section, now());
    // An unknown section leaves dates, times and enabled state untouched.
    if (!d) return;
    uo_start->of_set_date(d->start);
    uo_end->of_set_date(d->end);
    em_1->setText(d->startTime.toString(kTimeFormat));
    em_2->setText(d->endTime.toString(kTimeFormat));
    for (QWidget* w : {static_cast<QWidget*>(uo_start), static_cast<QWidget*>(uo_end), static_cast<QWidget*>(em_1),
                       static_cast<QWidget*>(em_2)})
        w->setEnabled(d->editable);
}

void uo_date_sec::of_set_caption(const QString& caption) { setTitle(caption); }

void uo_date_sec::of_get_dates(QDate& start, QDate& end) const
{
    start = uo_start->of_get_date();
    end = uo_end->of_get_date();
}

// Each end is built on its own: an invalid date or time makes that end a null QDateTime and leaves
// the other as it is.
void uo_date_sec::of_get_range(QDateTime& start, QDateTime& end) const
{
    const auto at = [](const QDate& d, const QString& time) {
        const QTime t = QTime::fromString(time, kTimeFormat);
        return d.isValid() && t.isValid() ? QDateTime(d, t) : QDateTime();
    };
    start = at(uo_start->of_get_date(), em_1->text());
    end = at(uo_end->of_get_date(), em_2->text());
}

bool uo_date_sec::of_check_times() const
{
    // Stops at the first bad field, so the operator sees one box at a time; displayText shows the
    // blanks of the mask as they stand on screen.
    for (const QLineEdit* e : {em_1, em_2}) {
        if (QTime::fromString(e->text(), kTimeFormat).isValid()) continue;
        rt::MessageBox(QStringLiteral("提示"), QStringLiteral("时间“%1”不正确").arg(e->displayText()));
        return false;
    }
    return true;
}

// Recomputes a named period against the present moment, for a window left open past midnight. The
// custom section is skipped, as applying it again would overwrite the typed range with today.
void uo_date_sec::refreshSection()
{
    if (ddlb_section->currentText() != kCustomSection) of_set_section(ddlb_section->currentText());
}

} // namespace grid
