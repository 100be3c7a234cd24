#include "reports/reminders.h"

#include "club/settings.h"
#include "grid/kit/definitions.h"
#include "grid/kit/forms.h"
#include "grid/kit/str_printtool.h"
#include "grid/wfc_u_dw.h"
#include "runtime/core/period_sql.h"
#include "runtime/core/transaction.h"
#include "runtime/core/unit_of_work.h"

#include <QLabel>
#include <QPushButton>
#include <cmath>

namespace reports {

namespace {

// The day of a month and day within the year 2000 (0 to 365).
int dayIn2000(const QDate& d) { return int(QDate(2000, 1, 1).daysTo(QDate(2000, d.month(), d.day()))); }

// Whole days of a stored threshold; a day count beyond any calendar is capped.
int wholeDays(double days) { return int(std::clamp(std::floor(days), -100000.0, 100000.0)); }

// A threshold as a heading shows it: no grouping, no trailing zeros.
QString number(double n) { return QString::number(n, 'g', 15); }

// Entry 1 birthdays (days), 2 card ends (days), 3 balance (yuan), 5 stock;
// a row that cannot be read is off.
club::ReminderSetting readSetting(int entry)
{
    rt::UnitOfWork read; // ended by the unit's rollback
    return club::readReminderSetting(read.transaction(), entry).value_or(club::ReminderSetting());
}

} // namespace

BirthdayDays birthdayDays(const QDate& today, double days)
{
    const auto monthDay = [](int day) { return QDate(2000, 1, 1).addDays(day).toString(QStringLiteral("MM-dd")); };
    // A range from "1" to "0" holds nothing.
    const QString none = QStringLiteral("1"), empty = QStringLiteral("0");
    const double whole = std::floor(days);
    if (!today.isValid() || !(whole >= 0)) return {none, empty, none, empty};
    if (whole >= 365) return {QStringLiteral("01-01"), QStringLiteral("12-31"), none, empty};
    const int from = dayIn2000(today), to = from + int(whole);
    if (to <= 365) return {monthDay(from), monthDay(to), none, empty};
    return {monthDay(from), QStringLiteral("12-31"), QStringLiteral("01-01"), monthDay(to - 366)};
}

bool birthdayWithin(const QDate& birthday, const QDate& today, double days)
{
    if (!birthday.isValid()) return false;
    const BirthdayDays w = birthdayDays(today, days);
    const QString md = birthday.toString(QStringLiteral("MM-dd"));
    return (md >= w.firstFrom && md <= w.firstTo) || (md >= w.thenFrom && md <= w.thenTo);
}

Period expiryPeriod(const QDate& today, double days)
{
    return {rt::dayStart(today), rt::dayEnd(today.addDays(wholeDays(days)))};
}

namespace {
struct Look {
    const char *title, *object, *printTitle;
};
const Look kLooks[] = {
    {"会员生日提醒", "d_member_birthday_tixing", "以下会员生日即将来临"},
    {"会员卡到期提醒", "d_member_card_daoqi_tixing", "以下会员卡将要到期"},
    {"卡余额不足提醒", "d_member_card_money_buzhu", "以下会员卡余额不足请提醒充值"},
    {"库存不足提醒", "d_goods_kucun_buzhu", "商品库存不足提醒"},
};
} // namespace

ReminderWindow::ReminderWindow(const QString& className, Kind kind) :
    RecordListWindow(className, QString::fromUtf8(kLooks[int(kind)].title), QString::fromLatin1(kLooks[int(kind)].object)),
    kind_(kind), printTitle_(QString::fromUtf8(kLooks[int(kind)].printTitle))
{
    for (QPushButton* b : {cb_查询, cb_1, cb_修改, cb_删除}) b->hide();
    KIT_CREATE_CONTROLS(REPORTS_REMINDER_CONTROLS);
    connect(cb_保存, &QPushButton::clicked, this, [this] { printList(); });
}

void ReminderWindow::open()
{
    static const int entries[] = {1, 2, 3, 5};
    const club::ReminderSetting s = readSetting(entries[int(kind_)]);
    if (!s.on) return;
    // No threshold stored: nothing is below or within it.
    const double n = s.threshold.value_or(0);
    switch (kind_) {
    case Kind::Birthday: {
        // Only the cards whose birthday falls in the days are read, through
        // the index of the birthday's month and day.
        const BirthdayDays w = s.threshold ? birthdayDays(rt::serverToday(), n) : birthdayDays(QDate(), 0);
        kit::retrieveGrid(dw_1, {w.firstFrom, w.firstTo, w.thenFrom, w.thenTo});
        st_3->setText(QStringLiteral("以下会员将在") + (s.threshold ? QString::number(wholeDays(n)) : QString())
                      + QStringLiteral("天内生日："));
        break;
    }
    case Kind::Expiry: {
        const Period p = expiryPeriod(rt::serverToday(), n);
        st_3->setText(QStringLiteral("以下会员卡将在") + (s.threshold ? QString::number(wholeDays(n)) : QString())
                      + QStringLiteral("天内到期："));
        kit::retrieveGrid(dw_1, {p.start, s.threshold ? QVariant(p.end) : QVariant()});
        break;
    }
    case Kind::Balance:
        // The balance is kept in fen, the threshold in yuan.
        kit::retrieveGrid(dw_1, {s.amount ? QVariant(qlonglong(s.amount->fen())) : QVariant()});
        st_3->setText(QStringLiteral("以下卡不足") + (s.threshold ? number(n) : QString()) + QStringLiteral("元"));
        break;
    case Kind::Stock:
        kit::retrieveGrid(dw_1, {s.threshold ? QVariant(n) : QVariant()});
        st_3->setText(QStringLiteral("以下商品库存不足") + (s.threshold ? number(n) : QString()) + QStringLiteral("个"));
        break;
    }
}

bool ReminderWindow::printList() { return kit::openPrintTool(kit::reportPrintTool(dw_1, printTitle_)); }

} // namespace reports
