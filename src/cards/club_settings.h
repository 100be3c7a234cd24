#pragma once
// The club's settings as the running program holds them: the points rules,
// the reminder switches and thresholds, the receipt headings. The loaders
// fill them from their stored rows; a value that cannot be read keeps what
// the last load gave. The save functions write the rows back as one unit.
#include "runtime/money.h"

#include <QString>
#include <array>
#include <optional>

namespace cards {

struct ClubSettings {
    // Points rules: two switches ("t" on), three amounts, the basis
    // ("储值" or "消费").
    std::optional<QString> points_switch_1, points_switch_2, points_basis;
    std::optional<rt::Money> points_value_1, points_value_2, points_value_3;

    // The points award of the sales reads one switch and two amounts. These
    // are the only place that says which.
    std::optional<QString> points_switch() const { return points_switch_1; }
    std::optional<rt::Money> points_min_amount() const { return points_value_1; }
    std::optional<rt::Money> points_amount_per_point() const { return points_value_2; }
    // The points a card payment of paid earns: none unless the basis is
    // "消费" and the switch "t", nothing below the minimum amount, none when
    // the amount per point is empty or not positive. Points are kept like
    // money, in hundredths of a point (fen() is the hundredths): paid divided
    // by the amount per point, rounded half away from zero.
    rt::Money pointsFor(rt::Money paid) const;

    // Reminder entries 1 to 5 (index 0 to 4); entry 4 keeps no threshold.
    std::array<std::optional<QString>, 5> reminder_switch;
    std::array<std::optional<double>, 5> reminder_threshold;

    std::array<QString, 4> receipt_title;
};

// The settings of this run.
ClubSettings& clubSettings();

// Each loader acts only on the action "select" (exactly).
void f_b_jf_setup(const QString& action);
void f_b_tx(const QString& action);
void f_print();

// What a points settings window saves: the switches ticked or not, the
// amounts as typed (empty stores none), the basis.
struct PointsEdits {
    bool switch1 = false;
    bool switch2 = false;
    QString value1, value2, value3;
    bool storedValueBasis = false;   // "储值", else "消费"
};
// All four parts or none; an amount that is not an amount refuses the save.
// On success the switches and the basis of clubSettings() are the saved ones.
bool savePointsSettings(const PointsEdits& edits, QString* why = nullptr);

struct ReminderEdits {
    std::array<bool, 5> switches{};
    std::array<QString, 5> thresholds;   // [3] is not stored
};
bool saveReminderSettings(const ReminderEdits& edits, QString* why = nullptr);

// A number as a settings edit shows it: "" for none, no trailing zeros.
QString settingText(const std::optional<rt::Money>& amount);
QString settingText(const std::optional<double>& number);

} // namespace cards
