#pragma once
// Drives one date-time picker (an edit with a calendar pop-up). A value:
// copies drive the same picker. "[NONE]" is shown for no value. Once the
// picker is gone every getter answers null and every setter does nothing.
#include <QDateTime>
#include <QPointer>

class QDateTimeEdit;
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

    // Makes picker one that can show no value.
    static void prepare(QDateTimeEdit* picker);

private:
    QDateTimeEdit* picker() const;
    QPointer<QWidget> picker_;
};

} // namespace ui
