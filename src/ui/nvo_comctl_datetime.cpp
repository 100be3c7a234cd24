#include "ui/nvo_comctl_datetime.h"

#include <QDateTimeEdit>

namespace ui {

namespace {
const QString kNone = QStringLiteral("[NONE]");
// The picker's minimum stands for no value: one second below the lowest
// value the caller allows.
QDateTime noneOf(const QDateTimeEdit* p) { return p->minimumDateTime(); }
} // namespace

void nvo_comctl_datetime::prepare(QDateTimeEdit* picker)
{
    picker->setCalendarPopup(true);
    picker->setSpecialValueText(kNone);
    if (picker->displayFormat().isEmpty() || picker->displayFormat() == QLatin1String("M/d/yy h:mm AP"))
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
    if (minimum.isValid()) picker()->setMinimumDateTime(minimum.addSecs(-1));
    else picker()->clearMinimumDateTime();
    if (maximum.isValid()) picker()->setMaximumDateTime(maximum);
    else picker()->clearMaximumDateTime();
    return true;
}

bool nvo_comctl_datetime::of_set_format(const QString& format)
{
    if (!picker_) return false;
    picker()->setDisplayFormat(format);
    return true;
}

} // namespace ui
