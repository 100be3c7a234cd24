/*
 * Reads the club's stored settings from four tables and hands them back mostly as optionals, so
 * that a value nobody stored is not mistaken for a stored one. Each reader works in the
 * transaction its caller passes. The overload of readSettings without arguments opens a unit for
 * the read and passes its transaction to the other overload, which gathers everything but the
 * reminder entries. No reader reports an error: a query that fails looks the same to the caller as
 * a missing row.
 */
#include "club/settings.h"

#include "runtime/core/transaction.h"
#include "runtime/core/unit_of_work.h"

namespace club {

namespace {
std::optional<QString> textOf(const rt::Row& r, int i)
{
    return r.isNull(i) ? std::nullopt : std::optional<QString>(r.str(i));
}
std::optional<rt::Money> moneyOf(const rt::Row& r, int i)
{
    return r.isNull(i) ? std::nullopt : std::optional<rt::Money>(r.money(i));
}
} // namespace

// A row that is found replaces the base value even when its column is null, so a stored null
// clears the part; only a missing row or a failed read keeps base.
PointsSettings readPointsSettings(rt::Transaction& t, const PointsSettings& base)
{
    PointsSettings s = base;
    // One statement serves all four parts, so each part picks its column by index: 0 the switch, 1
    // the amount, 2 the basis.
    const QString sql = QStringLiteral("SELECT switch, amount, basis FROM points_setting WHERE part = ?");
    rt::Row r;
    if (t.selectInto(sql, {QStringLiteral("pair_1")}, r) == 0) {
        s.points_switch_1 = textOf(r, 0);
        s.points_value_1 = moneyOf(r, 1);
    }
    if (t.selectInto(sql, {QStringLiteral("pair_2")}, r) == 0) {
        s.points_switch_2 = textOf(r, 0);
        s.points_value_2 = moneyOf(r, 1);
    }
    if (t.selectInto(sql, {QStringLiteral("value_3")}, r) == 0) s.points_value_3 = moneyOf(r, 1);
    if (t.selectInto(sql, {QStringLiteral("basis")}, r) == 0) s.points_basis = textOf(r, 2);
    return s;
}

std::optional<int> cardNumberLengthOf(const QString& setting)
{
    const QString s = setting.trimmed();
    if (s.isEmpty()) return std::nullopt;
    // Tested by hand because toInt would also take a sign: " 12 " gives 12 and "008" gives 8, but
    // "-5" and "+5" give none.
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt; // signs, points, letters
    bool ok = false;
    const int n = s.toInt(&ok);
    // Digits alone can still be too many for an int: "99999999999" gives none, not a wrapped
    // number.
    return ok ? std::optional<int>(n) : std::nullopt;
}

std::optional<int> readCardNumberLength(rt::Transaction& t)
{
    rt::Row r;
    if (t.selectInto(QStringLiteral("SELECT value FROM club_setting WHERE name = 'card_number_length'"), {}, r) != 0
        || r.isNull(0))
        return std::nullopt;
    return cardNumberLengthOf(r.str(0));
}

std::optional<std::array<QString, 4>> readReceiptTitles(rt::Transaction& t)
{
    rt::Row r;
    if (t.selectInto(
            QStringLiteral("SELECT title_1, title_2, title_3, title_4 FROM receipt_print_setting WHERE setting_id = 1"), {},
            r)
        != 0)
        return std::nullopt;
    std::array<QString, 4> titles;
    for (int i = 0; i < 4; ++i) titles[size_t(i)] = r.str(i);
    return titles;
}

bool readReceiptSwitch(rt::Transaction& t)
{
    rt::Row r;
    return t.selectInto(QStringLiteral("SELECT receipt_switch FROM receipt_print_setting WHERE setting_id = 1"), {}, r) == 0
        && !r.isNull(0) && r.str(0) == QStringLiteral("t");
}

bool reminderSwitchOn(const std::optional<QString>& stored) { return !stored || *stored == QStringLiteral("t"); }

std::optional<ReminderSetting> readReminderSetting(rt::Transaction& t, int entry)
{
    rt::Row r;
    if (t.selectInto(QStringLiteral("SELECT switch, threshold FROM reminder_setting WHERE entry = ?"), {entry}, r) != 0)
        return std::nullopt;
    ReminderSetting s;
    s.on = reminderSwitchOn(textOf(r, 0));
    // A null threshold does not void the entry: it is returned with its switch, and both numbers
    // stay none.
    if (!r.isNull(1)) {
        s.threshold = r.dbl(1);
        // The stored number's own digits, not a product of doubles.
        s.amount = rt::Money::parse(r.str(1));
    }
    return s;
}

Settings readSettings(rt::Transaction& t)
{
    Settings s;
    s.points = readPointsSettings(t);
    s.cardNumberLength = readCardNumberLength(t);
    s.receiptTitles = readReceiptTitles(t);
    s.receiptSwitch = readReceiptSwitch(t);
    return s;
}

Settings readSettings()
{
    rt::UnitOfWork read; // ended by the unit's rollback
    return readSettings(read.transaction());
}

} // namespace club
