/*
 * Keeps one ClubSettings for the whole program, fills it from the settings tables and writes the
 * edits of the settings forms back. A save checks the typed text, updates all its rows in one unit
 * of work and changes the copy in memory only after the commit, so a refused or failed save leaves
 * both as they were. The refusal functions touch no database and can be called on their own before
 * a save.
 */
#include "cards/club_settings.h"

#include "club/amounts.h"
#include "runtime/core/transaction.h"
#include "runtime/core/unit_of_work.h"

namespace cards {

namespace {

const QString kSelect = QStringLiteral("select");
// The switch columns hold these letters, and the points switches in memory hold the same text.
const QString kOn = QStringLiteral("t");
const QString kOff = QStringLiteral("f");
const QString kStoredValue = QStringLiteral("储值");
const QString kConsumption = QStringLiteral("消费");

// A points amount: to the fen, not below zero.
const club::NumberRule kPointsAmount{club::kAmountDecimals, 0, club::kMaxFen};

// An edit's text as a stored value: empty is none; anything else must be
// what pointsAmountAllowed allows, or the save is refused.
bool amountBind(const QString& text, rt::Bind* out)
{
    if (!pointsAmountAllowed(text)) return false;
    // Empty text has passed the check above but gives no number, and so becomes a null bind.
    const std::optional<qint64> fen = club::parseTypedSetting(text, kPointsAmount);
    *out = fen ? rt::Bind(rt::Money::fromFen(*fen)) : rt::Bind();
    return true;
}
// The label names the field in a refusal. The rule lists decimals, lowest and highest value, so
// {0, 0, 365} takes whole numbers from 0 to 365.
struct ReminderRule {
    const char16_t* label;
    club::NumberRule rule;
};
// Entries 1, 2, 3 and 5 (index 3 keeps no threshold).
const ReminderRule kReminderRules[5] = {
    {u"会员生日提醒", {0, 0, 365}},
    {u"会员卡到期提醒", {0, 0, 99999}},
    {u"卡余额不足提醒", {club::kAmountDecimals, 0, 999'999'999'999'999}},
    {},
    {u"库存不足提醒", {0, 0, club::kStockMax}},
};

// One checked update of exactly one settings row.
bool updateOne(rt::Transaction& t, const QString& sql, const rt::Binds& binds)
{
    // An UPDATE that matches no row is no SQL error, so only the row count shows that the settings
    // row is absent.
    return t.exec(sql, binds) == 0 && t.SQLNRows == 1;
}

// Undoes the unit and returns false, so a caller can return it directly. An empty reason means the
// database failed and the unit's own error text is used; why may be null.
bool fail(rt::UnitOfWork& unit, QString* why, const QString& reason)
{
    unit.rollback();
    if (why) *why = reason.isEmpty() ? unit.error() : reason;
    return false;
}

} // namespace

// Returns the first part that cannot be saved, with its index from 0, or nothing. The first two
// parts are required only while switch1 is on. The limits count in fen, so with switch1 on the
// lowest amount per point is 0.01: a value2 of "0" is refused with index 1, while with switch1 off
// it passes.
std::optional<SettingRefusal> pointsRefusal(const PointsEdits& e)
{
    const club::NumberRule& amount = kPointsAmount;
    // The award reads two of them: a minimum to reach and an amount per
    // point above nothing.
    const club::NumberRule perPoint{club::kAmountDecimals, e.switch1 ? 1 : 0, club::kMaxFen};
    const struct {
        const QString* typed;
        const char16_t* label;
        const club::NumberRule* rule;
        bool required;
    } parts[] = {
        {&e.value1, u"最低积分金额", &amount, e.switch1},
        {&e.value2, u"每积一分金额", &perPoint, e.switch1},
        {&e.value3, u"积分值三", &amount, false},
    };
    for (int i = 0; i < 3; ++i) {
        const auto& p = parts[i];
        // Empty text passes unless the part is required; other text passes only if it parses under
        // its rule.
        if (p.typed->trimmed().isEmpty() ? !p.required : club::parseTypedSetting(*p.typed, *p.rule).has_value()) continue;
        return SettingRefusal{i, club::typedSettingRefusal(QString::fromUtf16(p.label), *p.typed, *p.rule)};
    }
    return std::nullopt;
}

std::optional<SettingRefusal> reminderRefusal(const ReminderEdits& e)
{
    for (int i = 0; i < 5; ++i) {
        if (i == 3) continue;
        const QString& typed = e.thresholds[size_t(i)];
        // An empty threshold is accepted only while its switch is off. Text that is there is
        // checked even then, because the save stores it either way.
        if (typed.trimmed().isEmpty() && !e.switches[size_t(i)]) continue;
        const ReminderRule& r = kReminderRules[i];
        if (!club::parseTypedSetting(typed, r.rule))
            return SettingRefusal{i, club::typedSettingRefusal(QString::fromUtf16(r.label), typed, r.rule)};
    }
    return std::nullopt;
}

bool pointsAmountAllowed(const QString& typed)
{
    return typed.trimmed().isEmpty() || club::parseTypedSetting(typed, kPointsAmount);
}

ClubSettings& clubSettings()
{
    // Built on the first call; all callers share this one object.
    static ClubSettings settings;
    return settings;
}

void f_b_jf_setup(const QString& action)
{
    if (action != kSelect) return;
    ClubSettings& s = clubSettings();
    rt::UnitOfWork unit; // reads only: ended by the unit's rollback
    // The cast assigns the points part alone, so the reminders and receipt titles held in the same
    // object stay.
    static_cast<club::PointsSettings&>(s) = club::readPointsSettings(unit.transaction(), s);
}

void f_b_tx(const QString& action)
{
    if (action != kSelect) return;
    ClubSettings& s = clubSettings();
    rt::UnitOfWork unit; // reads only: ended by the unit's rollback
    rt::Transaction& t = unit.transaction();
    for (int entry = 1; entry <= 5; ++entry) {
        const std::optional<club::ReminderSetting> r = club::readReminderSetting(t, entry);
        // An entry that cannot be read keeps the values it had.
        if (!r) continue;
        s.reminder_switch[size_t(entry - 1)] = r->on;
        // Entries count from 1 and the arrays from 0; entry 4, index 3, has a switch but no
        // threshold.
        if (entry != 4) s.reminder_threshold[size_t(entry - 1)] = r->threshold;
    }
}

void f_print()
{
    rt::UnitOfWork unit;
    // Without titles from the database the ones in memory stay.
    if (const auto titles = club::readReceiptTitles(unit.transaction())) clubSettings().receipt_title = *titles;
}

bool savePointsSettings(const PointsEdits& e, QString* why)
{
    rt::UnitOfWork unit;
    rt::Transaction& t = unit.transaction();
    // This check must come first: it alone applies the switch-dependent rules, while amountBind()
    // below knows only the general range.
    if (const auto refusal = pointsRefusal(e)) return fail(unit, why, refusal->text);
    rt::Bind v1, v2, v3;
    for (const auto& [typed, bind] : {std::pair{&e.value1, &v1}, std::pair{&e.value2, &v2}, std::pair{&e.value3, &v3}})
        if (!amountBind(*typed, bind))
            return fail(unit, why, club::typedSettingRefusal(QStringLiteral("金额"), *typed, kPointsAmount));
    const QString s1 = e.switch1 ? kOn : kOff;
    const QString s2 = e.switch2 ? kOn : kOff;
    const QString basis = e.storedValueBasis ? kStoredValue : kConsumption;
    const QString pair = QStringLiteral("UPDATE points_setting SET switch = ?, amount = ? WHERE part = ?");
    // The chain stops at the first update that fails, and fail() then rolls back those already
    // made, so the four rows change together or not at all.
    if (!updateOne(t, pair, {s1, v1, QStringLiteral("pair_1")}) || !updateOne(t, pair, {s2, v2, QStringLiteral("pair_2")})
        || !updateOne(t, QStringLiteral("UPDATE points_setting SET amount = ? WHERE part = 'value_3'"), {v3})
        || !updateOne(t, QStringLiteral("UPDATE points_setting SET basis = ? WHERE part = 'basis'"), {basis}))
        return fail(unit, why, {});
    if (unit.commit() != 0) return fail(unit, why, {});
    ClubSettings& s = clubSettings();
    // Only the switches and the basis are copied to memory here; the amounts are not.
    s.points_switch_1 = s1;
    s.points_switch_2 = s2;
    s.points_basis = basis;
    return true;
}

bool saveReminderSettings(const ReminderEdits& e, QString* why)
{
    // Checked before the unit is opened, so a refusal has nothing to roll back.
    if (const auto refusal = reminderRefusal(e)) {
        if (why) *why = refusal->text;
        return false;
    }
    rt::UnitOfWork unit;
    rt::Transaction& t = unit.transaction();
    for (int i = 0; i < 5; ++i) {
        const QString sw = e.switches[size_t(i)] ? kOn : kOff;
        bool ok;
        if (i == 3) {
            // Entry 4 keeps no threshold, so its statement leaves that column alone.
            ok = updateOne(t, QStringLiteral("UPDATE reminder_setting SET switch = ? WHERE entry = 4"), {sw});
        } else {
            // The number's own digits ("100.5"), which the column keeps as a number.
            const club::NumberRule& rule = kReminderRules[i].rule;
            const std::optional<qint64> n = club::parseTypedSetting(e.thresholds[size_t(i)], rule);
            // No number here means an empty edit, which the check above lets through only for a
            // switched-off entry; it is stored as null.
            const rt::Bind threshold = n ? rt::Bind(club::settingNumberText(*n, rule.decimals)) : rt::Bind();
            ok = updateOne(t, QStringLiteral("UPDATE reminder_setting SET switch = ?, threshold = ? WHERE entry = ?"),
                           {sw, threshold, i + 1});
        }
        if (!ok) return fail(unit, why, {});
    }
    if (unit.commit() != 0) return fail(unit, why, {});
    // Only the switches are copied here; the thresholds in memory are set by f_b_tx().
    clubSettings().reminder_switch = e.switches;
    return true;
}

// Shortens an amount for an edit: 100.00 becomes "100", 100.50 becomes "100.5" and 100.05 stays.
// The test for the point keeps a whole number such as 100 from losing a zero.
QString settingText(const std::optional<rt::Money>& amount)
{
    if (!amount) return {};
    QString s = amount->toString();
    if (s.endsWith(QLatin1String(".00")))
        s.chop(3);
    else if (s.contains(QLatin1Char('.')) && s.endsWith(QLatin1Char('0')))
        s.chop(1);
    return s;
}

// Fifteen significant digits are what a double keeps reliably, so 100.5 prints as "100.5" without
// stray digits; no number gives empty text.
QString settingText(const std::optional<double>& number) { return number ? QString::number(*number, 'g', 15) : QString(); }

} // namespace cards
