#pragma once
// The club's stored settings that its rules and desks read: the points
// rules, the card number length, the receipt headings and switch, the
// reminder entries. Read in
// the caller's transaction or in a read of their own; nothing here writes
// them.
#include "runtime/core/money.h"

#include <QString>
#include <array>
#include <optional>

namespace rt {
class Transaction;
}

namespace club {

// The points rules as stored in their four parts: two switches ("t" on),
// three amounts and the basis ("储值" or "消费"). The names are those of the
// program's points variables.
struct PointsSettings {
    std::optional<QString> points_switch_1, points_switch_2, points_basis;
    std::optional<rt::Money> points_value_1, points_value_2, points_value_3;

    // The award reads one switch and two amounts; these say which.
    std::optional<QString> points_switch() const { return points_switch_1; }
    std::optional<rt::Money> points_min_amount() const { return points_value_1; }
    std::optional<rt::Money> points_amount_per_point() const { return points_value_2; }
};

struct Settings {
    PointsSettings points;
    // Characters of a card number; none when the setting is missing, null,
    // not a whole number or negative: then no number has the right length.
    std::optional<int> cardNumberLength;
    // The four headings of a receipt; none when their row cannot be read.
    std::optional<std::array<QString, 4>> receiptTitles;
    // A receipt is printed at the consumption check-out: the switch stored
    // with the receipt headings is exactly "t".
    bool receiptSwitch = false;
};

// The points parts in t's open transaction. A part without its row keeps
// the value it has in base (the program's loader keeps its last load).
PointsSettings readPointsSettings(rt::Transaction& t, const PointsSettings& base = {});
// The card number length setting, in t's open transaction.
std::optional<int> readCardNumberLength(rt::Transaction& t);
// The stored text as a length: trimmed digits, not negative.
std::optional<int> cardNumberLengthOf(const QString& setting);

std::optional<std::array<QString, 4>> readReceiptTitles(rt::Transaction& t);
bool readReceiptSwitch(rt::Transaction& t);

// One reminder entry (1 birthdays within n days, 2 card ends within n days,
// 3 balances below n yuan, 4 a switch alone, 5 stock below n units), read
// by the settings window and by the reminder lists alike.
struct ReminderSetting {
    // The switch "t", or no stored value at all, is on; "f" and anything
    // else is off. The settings window stores only "t" or "f"; a file it
    // never saved keeps the lists it always showed.
    bool on = false;
    std::optional<double> threshold; // days or units, as stored
    // The threshold as an amount of yuan, exact to the fen: none when none
    // is stored or it is not an amount.
    std::optional<rt::Money> amount;
};
// What a stored switch means (none: the column holds no value).
bool reminderSwitchOn(const std::optional<QString>& stored);
// The entry in t's open transaction; none when its row cannot be read.
std::optional<ReminderSetting> readReminderSetting(rt::Transaction& t, int entry);

// Every setting, in t's open transaction.
Settings readSettings(rt::Transaction& t);
// Every setting, in a read of its own on the shared transaction, ended
// before it returns.
Settings readSettings();

} // namespace club
