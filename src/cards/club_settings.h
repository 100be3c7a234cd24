#pragma once
// The club's settings as the running program holds them: the points rules,
// the reminder switches and thresholds, the receipt headings. The loaders
// fill them from their stored rows; a value that cannot be read keeps what
// the last load gave. The save functions write the rows back as one unit.
#include "club/settings.h"
#include "runtime/core/money.h"

#include <QString>
#include <array>
#include <optional>

namespace cards {

// The points rules are the club's (club/settings.h, club/points.h); the
// program holds them here with the reminders and the receipt headings.
struct ClubSettings : club::PointsSettings {
    // Reminder entries 1 to 5 (index 0 to 4) as club::readReminderSetting
    // gives them; entry 4 keeps no threshold.
    std::array<bool, 5> reminder_switch{};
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
    bool storedValueBasis = false; // "储值", else "消费"
};
// Whether an amount edit's text can be saved: empty (none), or an amount to
// the fen not below zero (club::parseTypedAmount).
bool pointsAmountAllowed(const QString& typed);
// All four parts or none; an amount pointsAmountAllowed refuses refuses the
// save (why: club::typedAmountRefusal of it).
// On success the switches and the basis of clubSettings() are the saved ones.
bool savePointsSettings(const PointsEdits& edits, QString* why = nullptr);

struct ReminderEdits {
    std::array<bool, 5> switches{};
    std::array<QString, 5> thresholds; // [3] is not stored
};
bool saveReminderSettings(const ReminderEdits& edits, QString* why = nullptr);

// A number as a settings edit shows it: "" for none, no trailing zeros.
QString settingText(const std::optional<rt::Money>& amount);
QString settingText(const std::optional<double>& number);

} // namespace cards
