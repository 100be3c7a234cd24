#pragma once
// A date input: a picker with a calendar pop-up and its wrapper. Dates as
// text are yyyymmdd.
#include "ui/nvo_comctl_datetime.h"

#include <QDate>
#include <QStringView>
#include <QTime>
#include <QWidget>

class QLineEdit;

namespace ui {

// The part of a field of parts ("23:59:59": hour, minute, second) a cursor
// at position stands in: the run between separators it is in, or the one
// it ends when it stands before a separator; as its start and length.
struct TextPart {
    int start = 0;
    int length = 0;
};
TextPart partAt(QStringView text, int position);
// A click in a time field selects the part it lands in, so that what is
// typed next replaces that part, not the digits after the click; a drag
// keeps what it selected. Home and six digits still type the whole time.
void selectPartOnClick(QLineEdit* time);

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
