#include "ui/nvo_comctl_datetime.h"

#include "ui/colors.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>

namespace ui {

namespace {
const QString kNone = QStringLiteral("[NONE]");
// The picker's minimum stands for no value: one second below the lowest
// value the caller allows.
QDateTime noneOf(const QDateTimeEdit* p) { return p->minimumDateTime(); }

// Where each calendar colour lives: the calendar's own palette, or the
// palette of its title (navigation) bar.
struct CalendarColour {
    bool title;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};
constexpr CalendarColour kCalendarColours[] = {
    {false, QPalette::All, QPalette::Window},    // background
    {false, QPalette::All, QPalette::Text},      // text
    {true, QPalette::All, QPalette::Window},     // title background
    {true, QPalette::All, QPalette::ButtonText}, // title text
    {false, QPalette::All, QPalette::Base},      // month background
    {false, QPalette::Disabled, QPalette::Text}, // days of other months
};

// Hands a left click's release to the edit first, then to clicked: the
// edit's own release may drop a selection the click should make.
class ClickFilter : public QObject {
public:
    ClickFilter(QLineEdit* edit, std::function<void(const QPoint&)> clicked) :
        QObject(edit), edit_(edit), clicked_(std::move(clicked))
    {
        edit->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o != edit_ || inside_ || e->type() != QEvent::MouseButtonRelease) return false;
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() != Qt::LeftButton) return false;
        const QPoint at = me->position().toPoint();
        // The edit, and this filter with it, may go while it takes the click.
        const QPointer<ClickFilter> alive = this;
        inside_ = true;
        QCoreApplication::sendEvent(edit_, e);
        if (!alive) return true;
        inside_ = false;
        clicked_(at);
        return true;
    }

private:
    QLineEdit* edit_;
    std::function<void(const QPoint&)> clicked_;
    bool inside_ = false;
};

QWidget* colourTarget(QCalendarWidget* calendar, bool title)
{
    if (!title) return calendar;
    auto* bar = calendar->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"));
    return bar ? bar : calendar;
}
} // namespace

void nvo_comctl_datetime::onClick(QLineEdit* edit, std::function<void(const QPoint&)> clicked)
{
    new ClickFilter(edit, std::move(clicked));
}

void nvo_comctl_datetime::prepare(QDateTimeEdit* picker)
{
    picker->setCalendarPopup(true);
    // The section the click placed the cursor in, selected: typed digits
    // replace it (a cursor inside a section takes none).
    if (auto* edit = picker->findChild<QLineEdit*>(); edit && !picker->property("selectsOnClick").toBool()) {
        picker->setProperty("selectsOnClick", true);
        onClick(edit, [picker, edit](const QPoint&) {
            if (!edit->hasSelectedText()) picker->setSelectedSection(picker->currentSection());
        });
    }
    picker->setSpecialValueText(kNone);
    // Qt's default follows the locale ("17 Dec 2026" cut to fit); a picker
    // nobody gave a format shows the date the club writes.
    const QString qtDefault = QDateTimeEdit().displayFormat();
    if (picker->displayFormat().isEmpty() || picker->displayFormat() == qtDefault)
        picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
}

QDateTimeEdit* nvo_comctl_datetime::picker() const { return static_cast<QDateTimeEdit*>(picker_.data()); }

QDateTimeEdit* nvo_comctl_datetime::of_get_handle() const { return picker(); }

QDateTimeEdit* nvo_comctl_datetime::of_create(QWidget* parent, int x, int y, int width, int height)
{
    if (picker_) return picker();
    auto* p = new QDateTimeEdit(parent);
    prepare(p);
    p->setGeometry(x, y, width, height);
    p->show();
    picker_ = p;
    return p;
}

void nvo_comctl_datetime::of_set_handle(QDateTimeEdit* picker)
{
    // Adopting the picker held already must not delete it.
    if (!picker || picker == picker_) return;
    if (picker_) of_destroy();
    prepare(picker);
    picker_ = picker;
}

bool nvo_comctl_datetime::of_destroy()
{
    if (!picker_) return true;
    delete picker_.data();
    return true;
}

QDateTime nvo_comctl_datetime::of_get_datetime() const
{
    if (!picker_) return {};
    const QDateTime v = picker()->dateTime();
    if (v == noneOf(picker())) return {};
    const QTime t = v.time();
    return QDateTime(v.date(), QTime(t.hour(), t.minute(), t.second()));
}

bool nvo_comctl_datetime::of_set_datetime(const QDateTime& value)
{
    if (!picker_) return false;
    if (!value.isValid()) {
        picker()->setDateTime(noneOf(picker()));
        return true;
    }
    if (value <= noneOf(picker()) || value > picker()->maximumDateTime()) return false;
    picker()->setDateTime(value);
    return true;
}

int nvo_comctl_datetime::of_get_limits(QDateTime& minimum, QDateTime& maximum) const
{
    minimum = maximum = QDateTime();
    if (!picker_) return -1;
    minimum = noneOf(picker()).addSecs(1);
    maximum = picker()->maximumDateTime();
    return 1;
}

bool nvo_comctl_datetime::of_set_limits(const QDateTime& minimum, const QDateTime& maximum)
{
    if (!picker_) return false;
    if (minimum.isValid())
        picker()->setMinimumDateTime(minimum.addSecs(-1));
    else
        picker()->clearMinimumDateTime();
    if (maximum.isValid())
        picker()->setMaximumDateTime(maximum);
    else
        picker()->clearMaximumDateTime();
    return true;
}

bool nvo_comctl_datetime::of_set_format(const QString& format)
{
    if (!picker_) return false;
    picker()->setDisplayFormat(format);
    return true;
}

bool nvo_comctl_datetime::of_set_mc_color(int index, qint64 colour)
{
    if (!picker_ || index < 0 || index >= int(std::size(kCalendarColours)) || colour < 0 || colour > 0xFFFFFF) return false;
    const CalendarColour& c = kCalendarColours[index];
    QWidget* target = colourTarget(picker()->calendarWidget(), c.title);
    QPalette p = target->palette();
    const QColor rgb = toQColor(quint32(colour));
    if (c.group == QPalette::All)
        p.setColor(c.role, rgb);
    else
        p.setColor(c.group, c.role, rgb);
    if (c.title) {
        // The title's buttons draw their text in the same colour.
        if (c.role == QPalette::ButtonText)
            p.setColor(QPalette::WindowText, rgb);
        else
            p.setColor(QPalette::Button, rgb);
        target->setAutoFillBackground(true);
    }
    target->setPalette(p);
    return true;
}

qint64 nvo_comctl_datetime::of_get_mc_color(int index) const
{
    if (!picker_ || index < 0 || index >= int(std::size(kCalendarColours))) return -1;
    const CalendarColour& c = kCalendarColours[index];
    const QColor rgb = colourTarget(picker()->calendarWidget(), c.title)
                           ->palette()
                           .color(c.group == QPalette::All ? QPalette::Active : c.group, c.role);
    return qint64(rgb.red()) | (qint64(rgb.green()) << 8) | (qint64(rgb.blue()) << 16);
}

} // namespace ui
