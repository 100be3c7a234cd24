#pragma once
// A date input: a picker with a calendar pop-up and its wrapper. Dates as
// text are yyyymmdd.
#include "ui/nvo_comctl_datetime.h"

#include <QDate>
#include <QTime>
#include <QWidget>

namespace ui {

class uo_comctl_datetime : public QWidget {
    Q_OBJECT
public:
    explicit uo_comctl_datetime(QWidget* parent = nullptr);

    nvo_comctl_datetime of_get_wrapper() const { return inv_datetime; }
    QDateTime of_get_datetime() const;
    QDate of_get_date() const;
    QTime of_get_time() const;
    QString of_get_text() const; // null without a value
    void of_set_date(const QDate& date);
    void of_set_datetime(const QDateTime& value);
    void of_set_time(const QTime& time);
    // yyyymmdd, or a date the program reads (2024-01-15); a text that names
    // no date shows 1900-01-01, a null text no value.
    void of_set_text(const QString& text);

private:
    nvo_comctl_datetime inv_datetime;
};

} // namespace ui
