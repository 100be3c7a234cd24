#pragma once
// Drives one date-time picker (an edit with a calendar pop-up). A value:
// copies drive the same picker. "[NONE]" is shown for no value. Once the
// picker is gone every getter answers null and every setter does nothing.
#include <QDateTime>
#include <QPointer>

#include <functional>

class QDateTimeEdit;
class QLineEdit;
class QPoint;
class QWidget;

namespace ui {

class nvo_comctl_datetime {
public:
    // A picker as a child of parent at a place in pixels; with a picker
    // already held, that one and nothing new.
    QDateTimeEdit* of_create(QWidget* parent, int x, int y, int width, int height);
    // Adopts picker, dropping (deleting) the one held before; the one held
    // already is kept as it is.
    void of_set_handle(QDateTimeEdit* picker);
    QDateTimeEdit* of_get_handle() const;
    bool of_destroy();
    QDateTime of_get_datetime() const;
    // Null shows "[NONE]". False when there is no picker or it refused the
    // value (outside its limits).
    bool of_set_datetime(const QDateTime& value);
    // 1 with the limits, -1 (and nulls) without a picker.
    int of_get_limits(QDateTime& minimum, QDateTime& maximum) const;
    bool of_set_limits(const QDateTime& minimum, const QDateTime& maximum);
    bool of_set_format(const QString& format);
    // The colours of the calendar pop-up, by index: 0 background, 1 text,
    // 2 title background, 3 title text, 4 month background, 5 the days of
    // the months before and after. A colour is 0x00bbggrr. Setting answers
    // false without a picker, for another index or a colour out of range;
    // reading answers -1 then.
    bool of_set_mc_color(int index, qint64 colour);
    qint64 of_get_mc_color(int index) const;

    // Makes picker one that can show no value, whose click selects the
    // part of the date it lands in.
    static void prepare(QDateTimeEdit* picker);
    // Runs clicked with the place of each left click in edit, once the edit
    // has taken the click (placed its cursor, or kept a drag's selection).
    static void onClick(QLineEdit* edit, std::function<void(const QPoint&)> clicked);

private:
    QDateTimeEdit* picker() const;
    QPointer<QWidget> picker_;
};

} // namespace ui
