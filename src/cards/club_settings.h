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
// the fen not below zero (club::parseTypedSetting).
bool pointsAmountAllowed(const QString& typed);
// What a settings window's save refuses: the edit (0 for the first) and
// the words that say why.
struct SettingRefusal {
    int edit = 0;
    QString text;
};
// The first amount of edits the points rules cannot take: one that
// pointsAmountAllowed refuses, and with 消费积分
// ticked a 最低积分金额 left empty or a 每积一分金额 that is not above 0,
// by which no card would earn a point; the words name the edit
// (club::typedSettingRefusal).
std::optional<SettingRefusal> pointsRefusal(const PointsEdits& edits);
// All four parts or none; what pointsRefusal refuses refuses the save.
// On success the switches and the basis of clubSettings() are the saved ones.
bool savePointsSettings(const PointsEdits& edits, QString* why = nullptr);

struct ReminderEdits {
    std::array<bool, 5> switches{};
    std::array<QString, 5> thresholds; // [3] is not stored
};
// The first threshold of edits its reminder list cannot take: the days of
// a birthday (0 to 365) or of a card's end (0 to 99999) are whole, the
// balance is an amount to the fen (thirteen whole digits, which the stored
// number keeps exactly), the stock a whole count; none is below 0, and a
// reminder switched on needs its threshold. Entry 4 keeps none.
std::optional<SettingRefusal> reminderRefusal(const ReminderEdits& edits);
// All five entries or none; what reminderRefusal refuses refuses the save.
bool saveReminderSettings(const ReminderEdits& edits, QString* why = nullptr);

// A number as a settings edit shows it: "" for none, no trailing zeros.
QString settingText(const std::optional<rt::Money>& amount);
QString settingText(const std::optional<double>& number);

} // namespace cards
