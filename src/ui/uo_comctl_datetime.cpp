/*
 * Wraps a QDateTimeEdit so that a date, a time or a yyyymmdd text can be set and read, with an
 * invalid QDateTime standing for no value. The setters build one QDateTime and hand it to
 * inv_datetime; the getters take it back from there and cut out their part. Two free functions
 * beside the class serve time fields, where a click selects a whole part.
 */
#include "ui/uo_comctl_datetime.h"

#include "runtime/core/dates.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLineEdit>

#include <algorithm>

namespace ui {

TextPart partAt(QStringView text, int position)
{
    // A masked edit shows its unfilled places as blanks, inside a part.
    const auto separator = [&](int i) { return !text[i].isDigit() && !text[i].isSpace(); };
    const int size = int(text.size());
    int at = std::clamp(position, 0, size);
    // A cursor at the end or before a separator belongs to the part on its left; the size test
    // comes first so that text[at] is not read past the end. In 23:59:59, position 2 steps back to
    // 1 and gives start 0, length 2.
    if (at == size || separator(at)) --at;
    // Empty text, or a separator with no part before it, gives length 0 at the clamped position.
    if (at < 0 || separator(at)) return {std::clamp(position, 0, size), 0};
    int start = at, end = at + 1;
    while (start > 0 && !separator(start - 1)) --start;
    while (end < size && !separator(end)) ++end;
    return {start, end - start};
}

void selectPartOnClick(QLineEdit* time)
{
    nvo_comctl_datetime::onClick(time, [time](const QPoint& at) {
        if (time->hasSelectedText()) return;
        const TextPart part = partAt(time->displayText(), time->cursorPositionAt(at));
        time->setSelection(part.start, part.length);
    });
}

uo_comctl_datetime::uo_comctl_datetime(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* picker = new QDateTimeEdit(this);
    picker->setObjectName(QStringLiteral("picker"));
    layout->addWidget(picker);
    inv_datetime.of_set_handle(picker);
    // Never narrower than its date beside the calendar arrow: a place drawn
    // too small would hide the last digit behind the arrow.
    setMinimumWidth(picker->sizeHint().width());
}

QDateTime uo_comctl_datetime::of_get_datetime() const { return of_get_wrapper().of_get_datetime(); }

QDate uo_comctl_datetime::of_get_date() const { return of_get_datetime().date(); }

QTime uo_comctl_datetime::of_get_time() const
{
    const QDateTime v = of_get_datetime();
    return v.isValid() ? v.time() : QTime();
}

QString uo_comctl_datetime::of_get_text() const
{
    const QDate d = of_get_date();
    if (!d.isValid()) return {};
    return QString::number(d.year())
        + QStringLiteral("%1%2").arg(d.month(), 2, 10, QLatin1Char('0')).arg(d.day(), 2, 10, QLatin1Char('0'));
}

void uo_comctl_datetime::of_set_date(const QDate& date)
{
    inv_datetime.of_set_datetime(date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime());
}

void uo_comctl_datetime::of_set_datetime(const QDateTime& value) { inv_datetime.of_set_datetime(value); }

void uo_comctl_datetime::of_set_time(const QTime& time)
{
    // The picker holds a date as well, so a bare time is stored on 1900-01-01.
    inv_datetime.of_set_datetime(time.isValid() ? QDateTime(QDate(1900, 1, 1), time) : QDateTime());
}

void uo_comctl_datetime::of_set_text(const QString& text)
{
    if (text.isNull()) {
        of_set_date(QDate());
        return;
    }
    QString t = text;
    // Eight bytes are taken as yyyymmdd: 20240115 becomes 2024-01-15 before it is read.
    if (t.toLocal8Bit().size() == 8) t = t.left(4) + QLatin1Char('-') + t.mid(4, 2) + QLatin1Char('-') + t.right(2);
    QDate d = rt::readDate(t);
    if (!d.isValid()) d = QDate(1900, 1, 1);
    of_set_date(d);
}

} // namespace ui
