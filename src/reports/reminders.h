#pragma once
// The reminder lists: birthdays and card ends within n days, card balances
// and stock below n. Each reads its own entry of the reminder settings
// (club::readReminderSetting, as the settings window does) at every
// opening; an entry that is off leaves the list empty.
#include "grid/kit/controls.h"
#include "grid/kit/record_list_window.h"

#include <QDate>
#include <QDateTime>
#include <functional>
#include <optional>

class QPushButton;

namespace reports {

// Whether a birthday (month and day) falls within the days days that begin
// with today, counted on the year-2000 calendar (366 days, the count going on
// from 31 December to 1 January). Both ends count.
bool birthdayWithin(const QDate& birthday, const QDate& today, double days);
// Those days as at most two ranges of stored month and day ("MM-DD", both
// ends in), the second one past the year end; a range from "1" to "0" is
// empty. No valid today or fewer than 0 days: both empty.
struct BirthdayDays {
    QString firstFrom, firstTo, thenFrom, thenTo;
};
BirthdayDays birthdayDays(const QDate& today, double days);
// The card end period: today 00:00:00 to today + whole days at 23:59:59.
struct Period {
    QDateTime start, end;
};
Period expiryPeriod(const QDate& today, double days);

// Built on the record list: its grid, heading, export and close; the
// buttons that change records are not shown.
class ReminderWindow : public kit::RecordListWindow {
    Q_OBJECT
public:
    enum class Kind { Birthday, Expiry, Balance, Stock };
    ReminderWindow(const QString& className, Kind kind);
    void open() override;

    Q_INVOKABLE bool printList();

private:
    Kind kind_;
    QString printTitle_;
#define REPORTS_REMINDER_CONTROLS(X) X(QPushButton, cb_保存, 40, 170, 320, 100, "打印", 1)
    KIT_CONTROL_MEMBERS(REPORTS_REMINDER_CONTROLS)
};

} // namespace reports
