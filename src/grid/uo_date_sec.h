#pragma once
// The period of a report: a list of named sections (today, a week, this
// month, this year, custom), start and end dates and times of day. A fixed
// section fills and locks the inputs; custom unlocks them.
#include <QDateTime>
#include <QGroupBox>
#include <QStringList>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

namespace ui {
class uo_comctl_datetime;
}

namespace grid {

// What a section sets, for the moment now: a named one its days whole,
// from the first's start to the last's end.
struct DateSection {
    QDate start;
    QTime startTime;
    QDate end;
    QTime endTime;
    bool editable = false; // custom: the operator types the period
};
// Null for a text that names no section; blanks around it are ignored.
std::optional<DateSection> dateSection(const QString& section, const QDateTime& now);
// The sections in the order of the list.
const QStringList& dateSectionNames();
inline const QString kCustomSection = QStringLiteral("自定义");

int of_days_in_month(int year, int month);

class uo_date_sec : public QGroupBox {
    Q_OBJECT
public:
    explicit uo_date_sec(QWidget* parent = nullptr);

    static QDateTime now();

    Q_INVOKABLE void ue_set_default();
    void of_set_section(const QString& section);
    void of_set_caption(const QString& caption);
    void of_get_dates(QDate& start, QDate& end) const;
    // The chosen period; a date or time that is not set gives a null end.
    void of_get_range(QDateTime& start, QDateTime& end) const;
    // False, after a box naming it, when a typed time is no time of day
    // (the mask takes 25:00:00).
    bool of_check_times() const;
    // What every report does before it reads the period: a named section is
    // worked out again, whole days, for the day of the query (one chosen
    // before midnight is queried as the day, month or year it is now); a
    // custom period stays as typed.
    void refreshSection();

    QComboBox* ddlb_section;
    ui::uo_comctl_datetime* uo_start;
    ui::uo_comctl_datetime* uo_end;
    QLineEdit* em_1;
    QLineEdit* em_2;
    QLabel* st_start;
    QLabel* st_1;
};

} // namespace grid
