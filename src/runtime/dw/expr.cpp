/*
 * Holds the values that grid expressions compute with: how they are built, converted, printed,
 * ordered and rounded. The factories turn input that has no valid value, such as NaN or an invalid
 * date, into Null, so the conversions can trust type_ to say which member of u_, and whether ms_
 * or str_, carries the payload. Exact amounts stay in integers on their way to text, while plain
 * numbers pass through decimal digits to hide binary noise. compareValues first ranks the types
 * and then compares within a rank, using the same conversions. The helpers in the unnamed
 * namespaces do the digit work for these methods.
 */
#include "runtime/dw/expr.h"
#include "runtime/core/transaction.h"

#include "runtime/core/dates.h"
#include "runtime/dw/decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace rt::dw {

namespace {

constexpr qint64 kMsPerDay = 24 * 3600 * 1000;

// Reads the whole text as a finite number or fails. On failure out may already hold a partly read
// value, so callers must look at the result first.
bool parseNumberText(QStringView text, double& out)
{
    std::string buf;
    const QStringView t = text.trimmed();
    if (t.isEmpty() || t.size() > 60) return false;
    qsizetype i = 0;
    // from_chars does not accept a leading plus, so it is skipped here.
    if (rt::narrowed(t[0]) == QLatin1Char('+')) ++i;
    for (; i < t.size(); ++i) {
        const QChar c = rt::narrowed(t[i]);
        // Characters still outside ASCII after narrowing cannot belong to a number, and the cast
        // to char below would mangle them.
        if (c.unicode() > 127) return false;
        buf += char(c.unicode());
    }
    if (buf.empty()) return false;
    // from_chars would take "inf"/"nan"; only digits, sign, point and exponent pass.
    for (char ch : buf)
        if (!((ch >= '0' && ch <= '9') || ch == '.' || ch == '-' || ch == 'e' || ch == 'E' || ch == '+')) return false;
    const char* b = buf.data();
    const char* e = b + buf.size();
    const auto r = std::from_chars(b, e, out);
    // The end must be reached: "1.2.3" passes the character test, but from_chars stops at the
    // second point. "1e999" fails as out of range.
    return r.ec == std::errc() && r.ptr == e && std::isfinite(out);
}

// "12.500" becomes "12.5" and "3.000" becomes "3". Text without a point is left alone, or "100"
// would shrink to "1".
void stripZeros(std::string& s)
{
    if (s.find('.') == std::string::npos) return;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
}

// 15 significant digits hide binary noise: 0.1 + 0.2 shows as 0.3.
QString numberText(double d)
{
    if (d == 0) return QStringLiteral("0");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", d);
    std::string s(buf);
    const auto e = s.find('e');
    if (e != std::string::npos) {
        // Exponents from -12 to 20 are written out in full, the rest keep a short "e" form.
        const int exp = std::atoi(s.c_str() + e + 1);
        if (exp < -12 || exp > 20) {
            std::string mant = s.substr(0, e);
            stripZeros(mant);
            return QString::fromLatin1(mant) + QLatin1Char('e') + QString::number(exp);
        }
        // 14 - exp places give 15 significant digits again: exponent -5 asks for 19 places. From
        // exponent 14 up there are none, so 1e15 prints as "1000000000000000".
        std::snprintf(buf, sizeof buf, "%.*f", std::max(0, 14 - exp), d);
        s = buf;
    }
    stripZeros(s);
    if (s == "-0") s = "0";
    return QString::fromLatin1(s);
}

// Rounds or cuts x at n decimal places by working on its shortest decimal digits instead of its
// binary value. For 2.675 and n = 2 the digits are "2675" with exponent 0, keep is 3, the dropped
// digit is 5, and "267" becomes "268", read back as 2.68.
double decimalAdjust(double x, int n, bool roundHalf)
{
    if (!std::isfinite(x) || x == 0) return x;
    // Beyond 330 places a double has no digits left to drop, and below -330 nothing of it remains.
    // These exits also keep the sum for keep small.
    if (n > 330) return x;
    if (n < -330) return 0;
    const bool neg = x < 0;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific);
    const std::string_view sv(buf, res.ptr - buf); // d.dddde+XX, shortest round-trip
    const auto e = sv.find('e');
    std::string digits(1, sv[0]);
    if (e > 1) digits.append(sv.substr(2, e - 2));
    int exp = std::atoi(std::string(sv.substr(e + 1)).c_str());
    // The count of leading digits that survive: exp + 1 of them stand before the point, n after
    // it. It can be zero or negative for small x.
    const long keep = long(exp) + n + 1;
    if (keep >= long(digits.size())) return x;
    // The first dropped place is a zero in front of the digits, so even rounding gives 0: 0.004 at
    // one place has keep -1.
    if (keep < 0) return 0;
    const bool up = roundHalf && digits[keep] >= '5';
    digits.resize(keep);
    if (up) {
        long i = keep - 1;
        while (i >= 0 && digits[i] == '9') digits[i--] = '0';
        // The carry ran past the first digit: 9.99 at one place goes from "99" to "00", then "100"
        // with exponent 1, which is 10. With keep 0 there are no digits at all and the new "1" is
        // the whole result, as when 0.05 rounds to 0.1.
        if (i < 0) {
            digits.insert(digits.begin(), '1');
            ++exp;
        } else
            ++digits[i];
    }
    // Reached when keep is 0 and nothing was rounded up, for example 0.05 cut to one place.
    if (digits.empty()) return 0;
    std::string s(1, digits[0]);
    if (digits.size() > 1) {
        s += '.';
        s.append(digits, 1);
    }
    s += 'e';
    s += std::to_string(exp);
    double out = 0;
    std::from_chars(s.data(), s.data() + s.size(), out);
    return neg ? -out : out;
}

} // namespace

// A valid surrogate pair advances by two units and counts as one character; a lone surrogate
// counts as one by itself. A negative count gives 0.
qsizetype charOffset(QStringView s, qint64 chars)
{
    qsizetype i = 0;
    for (qint64 c = 0; c < chars && i < s.size(); ++c)
        i += s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate() ? 2 : 1;
    return i;
}

int compareCodePoints(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t* pa = a.utf16();
    const char16_t* pb = b.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = pa[i], y = pb[i];
        if (x == y) continue;
        // Surrogates (supplementary planes) sort after the rest of the BMP.
        if (x >= 0xD800 && y >= 0xD800) {
            // Units from 0xE000 move down by 0x800 and surrogates move up by 0x2000, which swaps
            // the two ranges without overlap: 0xFF01 becomes 0xF701 and 0xD83D becomes 0xF83D, so
            // the supplementary character comes last.
            x = x >= 0xE000 ? x - 0x800 : x + 0x2000;
            y = y >= 0xE000 ? y - 0x800 : y + 0x2000;
        }
        return x < y ? -1 : 1;
    }
    // One text is a prefix of the other, and the shorter sorts first.
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

namespace {

// "0.01", "-12.5", "100": the exact digits, no exponent.
QString decimalText(qint64 units, int scale)
{
    const bool neg = units < 0;
    // Adding 1 before negating keeps the smallest qint64 from overflowing, as its positive
    // counterpart does not fit the type.
    const quint64 a = neg ? quint64(-(units + 1)) + 1 : quint64(units);
    QString digits = QString::number(a);
    if (scale > 0) {
        // Pads so that a digit is left before the point: units 1 at scale 2 become "001" and then
        // "0.01".
        if (digits.size() <= scale) digits = digits.rightJustified(scale + 1, QLatin1Char('0'));
        digits.insert(digits.size() - scale, QLatin1Char('.'));
    }
    return neg ? QLatin1Char('-') + digits : digits;
}

// Sort keys and filters format many dates: plain printf beats the locale-aware QDate::toString.
QString dateText(qint64 julianDay, int ms)
{
    int y, m, d;
    QDate::fromJulianDay(julianDay).getDate(&y, &m, &d);
    char buf[48];
    const int s = ms / 1000;
    // A negative ms marks a plain date and leaves out the clock; toString passes -1 for it.
    // Fractions of a second are not shown.
    const int n = ms < 0
        ? std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d)
        : std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, s / 3600, s / 60 % 60, s % 60);
    return QString::fromLatin1(buf, n);
}

QString timeText(int ms)
{
    char buf[16];
    const int s = ms / 1000;
    const int n = std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
    return QString::fromLatin1(buf, n);
}

// Types sharing a rank are compared by amount or moment, not by type. The switch in compareValues
// uses these numbers, so the two must change together.
int typeRank(Value::Type t)
{
    switch (t) {
    case Value::Type::Null: return 0;
    case Value::Type::Boolean: return 1;
    case Value::Type::Number:
    case Value::Type::Money:
    case Value::Type::Decimal: return 2;
    case Value::Type::String: return 3;
    case Value::Type::Date:
    case Value::Type::DateTime: return 4;
    case Value::Type::Time: return 5;
    }
    return 6;
}

} // namespace

// --- Value -----------------------------------------------------------------

Value Value::string(QString s)
{
    Value v;
    v.type_ = Type::String;
    v.str_ = std::move(s);
    return v;
}

Value Value::number(double d)
{
    Value v;
    if (!std::isfinite(d)) return v;
    v.type_ = Type::Number;
    v.u_.num = d;
    return v;
}

Value Value::money(rt::Money m)
{
    Value v;
    v.type_ = Type::Money;
    v.u_.i = m.fen();
    return v;
}

// Keeps one form per amount by dropping trailing zeros: 1250 at scale 2 is stored as 125 at scale
// 1 and prints "12.5". Zero ends at scale 0.
Value Value::decimal(qint64 units, int scale)
{
    Value v;
    v.type_ = Type::Decimal;
    scale = std::clamp(scale, 0, kMaxDecScale);
    while (scale > 0 && units % 10 == 0) {
        units /= 10;
        --scale;
    }
    if (units == 0) scale = 0;
    v.u_.i = units;
    v.ms_ = scale;
    return v;
}

Value Value::date(QDate d)
{
    Value v;
    if (!d.isValid()) return v;
    v.type_ = Type::Date;
    v.u_.i = d.toJulianDay();
    return v;
}

// Takes the date and clock as dt shows them; its time zone is not kept.
Value Value::dateTime(const QDateTime& dt)
{
    if (!dt.isValid()) return {};
    return dateTime(dt.date(), dt.time());
}

Value Value::dateTime(QDate d, QTime t)
{
    Value v;
    if (!d.isValid()) return v;
    v.type_ = Type::DateTime;
    v.u_.i = d.toJulianDay();
    v.ms_ = t.isValid() ? t.msecsSinceStartOfDay() : 0;
    return v;
}

Value Value::time(QTime t)
{
    Value v;
    if (!t.isValid()) return v;
    v.type_ = Type::Time;
    v.ms_ = t.msecsSinceStartOfDay();
    return v;
}

Value Value::boolean(bool b)
{
    Value v;
    v.type_ = Type::Boolean;
    v.u_.b = b;
    return v;
}

// Integers are held as double, which is exact up to 2^53. Invalid dates and times inside a variant
// end as Null through the factories.
Value Value::fromVariant(const QVariant& var)
{
    if (!var.isValid() || var.isNull()) return {};
    switch (var.typeId()) {
    case QMetaType::Bool: return boolean(var.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float: return number(var.toDouble());
    case QMetaType::QString: return string(var.toString());
    case QMetaType::QByteArray: return string(QString::fromUtf8(var.toByteArray()));
    case QMetaType::QDate: return date(var.toDate());
    case QMetaType::QDateTime: return dateTime(var.toDateTime());
    case QMetaType::QTime: return time(var.toTime());
    default:
        if (var.canConvert<QString>()) return string(var.toString());
        return {};
    }
}

QString Value::toString() const
{
    switch (type_) {
    case Type::Null: return {};
    case Type::String: return str_;
    case Type::Number: return numberText(u_.num);
    case Type::Money: return rt::Money::fromFen(u_.i).toString();
    case Type::Decimal: return decimalText(u_.i, ms_);
    case Type::Date: return dateText(u_.i, -1);
    case Type::DateTime: return dateText(u_.i, ms_);
    case Type::Time: return timeText(ms_);
    case Type::Boolean: return u_.b ? QStringLiteral("true") : QStringLiteral("false");
    }
    return {};
}

// Dates, times and Null do not convert and give 0 with *ok false.
double Value::toNumber(bool* ok) const
{
    bool good = true;
    double r = 0;
    switch (type_) {
    case Type::Number: r = u_.num; break;
    case Type::Money: r = double(u_.i) / 100.0; break;
    case Type::Decimal: r = decToDouble(Dec{u_.i, ms_}); break;
    case Type::Boolean: r = u_.b ? 1 : 0; break;
    case Type::String:
        good = parseNumberText(str_, r);
        // The failed read may have left a part in r, such as 1.2 from "1.2.3".
        if (!good) r = 0;
        break;
    default: good = false; break;
    }
    if (ok) *ok = good;
    return r;
}

rt::Money Value::toMoney(bool* ok) const
{
    bool good = true;
    rt::Money r;
    switch (type_) {
    case Type::Money: r = rt::Money::fromFen(u_.i); break;
    case Type::Decimal: {
        // Rounds to two places first; the factor then lifts what is left to fen, so 0.5, units 5
        // at scale 1, gives 50. The bound of 1e17 fen equals the 1e15 yuan used for Number below.
        const Dec f = decAdjust(Dec{u_.i, ms_}, 2, true);
        const __int128 fen = f.units * (f.scale == 0 ? 100 : f.scale == 1 ? 10 : 1);
        if (fen > -__int128(1e17) && fen < __int128(1e17))
            r = rt::Money::fromFen(qint64(fen));
        else
            good = false;
        break;
    }
    case Type::Number:
        // Beyond 15 digits of yuan the fen are noise; refuse rather than invent them.
        if (std::fabs(u_.num) < 1e15)
            r = rt::Money::fromDouble(u_.num);
        else
            good = false;
        break;
    case Type::String:
        if (auto m = rt::Money::parse(str_))
            r = *m;
        else
            good = false;
        break;
    default: good = false; break;
    }
    if (ok) *ok = good;
    return r;
}

QDate Value::toDate() const
{
    switch (type_) {
    case Type::Date:
    case Type::DateTime: return QDate::fromJulianDay(u_.i);
    case Type::String: {
        return rt::readDate(str_);
    }
    default: return {};
    }
}

QDateTime Value::toDateTime() const
{
    switch (type_) {
    case Type::Date: return QDateTime(QDate::fromJulianDay(u_.i), QTime(0, 0));
    case Type::DateTime: return QDateTime(QDate::fromJulianDay(u_.i), QTime::fromMSecsSinceStartOfDay(ms_));
    case Type::String: {
        return rt::readDateTime(str_);
    }
    default: return {};
    }
}

// A Date has no time of day and gives an invalid time, although toDateTime() places it at
// midnight.
QTime Value::toTime() const
{
    switch (type_) {
    case Type::Time:
    case Type::DateTime: return QTime::fromMSecsSinceStartOfDay(ms_);
    case Type::String: {
        // A negative answer means the text is no plain time, so it is tried as a full date and
        // time and its clock part taken.
        const int t = rt::readTimeText(str_);
        if (t >= 0) return QTime::fromMSecsSinceStartOfDay(t);
        const QDateTime dt = rt::readDateTime(str_);
        return dt.isValid() ? dt.time() : QTime();
    }
    default: return {};
    }
}

// Only the word "true", in any case, makes a string true; "1" does not. Null, dates and times are
// false.
bool Value::toBool() const
{
    switch (type_) {
    case Type::Boolean: return u_.b;
    case Type::Number: return u_.num != 0;
    case Type::Money:
    case Type::Decimal: return u_.i != 0;
    case Type::String: return str_.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    default: return false;
    }
}

// Money and Decimal do not survive a round trip: fromVariant() turns their text into a String
// value.
QVariant Value::toVariant() const
{
    switch (type_) {
    case Type::Null: return {};
    case Type::String: return str_;
    case Type::Number: return u_.num;
    case Type::Money: return rt::Money::fromFen(u_.i).toString();
    case Type::Decimal: return decimalText(u_.i, ms_);
    case Type::Date: return QDate::fromJulianDay(u_.i);
    case Type::DateTime: return toDateTime();
    case Type::Time: return QTime::fromMSecsSinceStartOfDay(ms_);
    case Type::Boolean: return u_.b;
    }
    return {};
}

// --- Context ---------------------------------------------------------------

QString Context::lookupDisplay(QStringView column, int row) const { return value(column, row).toString(); }

QDateTime Context::now() const { return serverNow(); }

// --- free functions --------------------------------------------------------

QString quoteLiteral(QStringView s)
{
    QString out;
    out.reserve(s.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : s) {
        switch (c.unicode()) {
        // The escape sign is doubled; otherwise a text holding ~n would read back as a line break.
        case '~': out += QLatin1String("~~"); break;
        case '"': out += QLatin1String("~\""); break;
        case '\'': out += QLatin1String("~'"); break;
        case '\n': out += QLatin1String("~n"); break;
        case '\r': out += QLatin1String("~r"); break;
        case '\t': out += QLatin1String("~t"); break;
        default: out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

// Values of different ranks never compare equal, so the string "5" sorts after the number 5.
int compareValues(const Value& a, const Value& b)
{
    const int ra = typeRank(a.type()), rb = typeRank(b.type());
    if (ra != rb) return ra < rb ? -1 : 1;
    auto cmp = [](auto x, auto y) { return x < y ? -1 : y < x ? 1 : 0; };
    switch (ra) {
    case 0: return 0;
    case 1: return cmp(a.toBool(), b.toBool());
    case 2:
        if (a.type() == Value::Type::Money && b.type() == Value::Type::Money)
            return cmp(a.toMoney().fen(), b.toMoney().fen());
        // With an exact value on either side both are tried as Dec, to avoid losing digits in
        // double. If one of them has no such form, the comparison falls through to double.
        if (a.type() != Value::Type::Number || b.type() != Value::Type::Number) {
            Dec x, y;
            if (toDec(a, x) && toDec(b, y)) return decCompare(x, y);
        }
        return cmp(a.toNumber(), b.toNumber());
    case 3: return compareCodePoints(a.stringRef(), b.stringRef());
    case 4: {
        // A Date sorts as midnight of its day.
        const qint64 ka = a.julianDay() * kMsPerDay + (a.type() == Value::Type::DateTime ? a.msecsOfDay() : 0);
        const qint64 kb = b.julianDay() * kMsPerDay + (b.type() == Value::Type::DateTime ? b.msecsOfDay() : 0);
        return cmp(ka, kb);
    }
    case 5: return cmp(a.msecsOfDay(), b.msecsOfDay());
    }
    return 0;
}

// Negative places round before the point: 1250 at -2 keeps "12", sees the 5 and gives 1300.
double roundDecimal(double x, int decimals) { return decimalAdjust(x, decimals, true); }
// Works on the magnitude and restores the sign, so -2.679 at two places gives -2.67.
double truncateDecimal(double x, int decimals) { return decimalAdjust(x, decimals, false); }

} // namespace rt::dw
