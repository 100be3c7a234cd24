// The built-in functions of the grid expression language that read their
// arguments only: texts, conversions, numbers, dates and times.
#include "runtime/dw/expr_engine_internal.h"

#include "runtime/dw/decimal.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace rt::dw::engine {

namespace {

// A double that is a whole number of fen (0.1, 12, 3.45), as fen.
bool wholeFen(double d, qint64& fen)
{
    // Written as a negated "less than" so that NaN is refused along with huge values; the bound
    // also keeps d * 100 far inside qint64.
    if (!(std::fabs(d) < 1e13)) return false;
    const double f = d * 100.0;
    const double r = std::round(f);
    // Binary fractions rarely hit a whole fen exactly: 1.1 * 100 gives 110.00000000000001, which
    // still has to count as 110. The fixed tolerance of 1e-7 covers small amounts, and the
    // relative part takes over above 1e7 fen, where double spacing grows.
    if (std::fabs(f - r) > std::max(1e-7, std::fabs(f) * 1e-14)) return false;
    fen = qint64(r);
    return true;
}

// Text functions count characters, not UTF-16 units.
qsizetype charCount(QStringView s)
{
    qsizetype n = s.size();
    // Starts from the number of UTF-16 units and takes one off for each high/low surrogate pair,
    // so a letter followed by one emoji is 3 units but 2 characters. A surrogate without its
    // partner still counts as one.
    for (qsizetype i = 1; i < s.size(); ++i)
        if (s[i].isLowSurrogate() && s[i - 1].isHighSurrogate()) --n;
    return n;
}

// Money rounded or truncated to `decimals` places, exactly.
rt::Money adjustMoney(rt::Money m, qint64 decimals, bool round)
{
    if (decimals >= 2) return m;
    // The smallest accepted value, -15, makes unit 10^17, so neither unit nor the doubled
    // remainder below can overflow qint64.
    if (decimals < -15) return rt::Money();
    qint64 unit = 1;
    for (qint64 i = decimals; i < 2; ++i) unit *= 10;
    const qint64 fen = m.fen();
    qint64 q = fen / unit;
    const qint64 r = fen % unit;
    // Halves go away from zero, because C++ division truncates and the remainder keeps the sign of
    // fen. For 1.25 at one place, unit is 10, q is 12 and r is 5, so q becomes 13 and the result
    // 1.30; -1.25 gives -1.30 in the same way.
    if (round && 2 * (r < 0 ? -r : r) >= unit) q += fen < 0 ? -1 : 1;
    return rt::Money::fromFen(q * unit);
}

// floor or ceiling of an amount to whole yuan
rt::Money wholeYuan(rt::Money m, bool up)
{
    const qint64 fen = m.fen();
    qint64 q = fen / 100;
    // Division has already moved q toward zero, so a step is needed only when rounding goes the
    // other way. -150 fen gives q = -1, which is already the ceiling, while the floor takes one
    // more step to -2.
    if (fen % 100 != 0 && ((fen > 0) == up)) q += up ? 1 : -1;
    return rt::Money::fromYuan(q);
}

// Both loops stop where b meets e, so a text made only of white space comes back empty.
QString trimmed(QStringView s, bool left, bool right)
{
    qsizetype b = 0, e = s.size();
    if (left)
        while (b < e && s[b].isSpace()) ++b;
    if (right)
        while (e > b && s[e - 1].isSpace()) --e;
    return s.mid(b, e - b).toString();
}

// Monday comes first, to match QDate::dayOfWeek, which counts Monday as 1 and Sunday as 7.
const char16_t* const kDayNames[] = {u"星期一", u"星期二", u"星期三", u"星期四", u"星期五", u"星期六", u"星期日"};

// Types that hold no date, such as numbers, give an invalid QDate instead of being converted. Most
// callers test isValid and return an empty Value.
QDate dateOf(const Value& v)
{
    if (v.type() == T::Date || v.type() == T::DateTime || v.type() == T::String) return v.toDate();
    return {};
}

// The counterpart of dateOf for times; a plain Date is refused here, so it does not pass as
// midnight.
QTime timeOf(const Value& v)
{
    if (v.type() == T::Time || v.type() == T::DateTime || v.type() == T::String) return v.toTime();
    return {};
}

// The pointer refers to the string inside the Value, so it must not outlive the argument. A null
// result means the argument is not text, and numbers are not converted to text for the text
// functions.
const QString* textArg(const Value& v) { return v.type() == T::String ? &v.stringRef() : nullptr; }

// len .. space, string: texts, counted in characters.
Value textFunction(Fn fn, const Value* a, int argc)
{
    qint64 i1 = 0, i2 = 0;
    switch (fn) {
    case Fn::Len:
        if (auto s = textArg(a[0])) return Value::number(double(charCount(*s)));
        return {};
    case Fn::Left:
        if (auto s = textArg(a[0]); s && intArg(a[1], i1)) return Value::string(s->left(i1 <= 0 ? 0 : charOffset(*s, i1)));
        return {};
    case Fn::Right:
        if (auto s = textArg(a[0]); s && intArg(a[1], i1)) {
            if (i1 <= 0) return Value::string(QString());
            // Asking for more characters than the text has starts at 0 and returns the whole text.
            const qint64 from = std::max<qint64>(0, charCount(*s) - i1);
            return Value::string(s->mid(charOffset(*s, from)));
        }
        return {};
    case Fn::Mid:
        if (auto s = textArg(a[0]); s && intArg(a[1], i1)) {
            // A start below 1 is moved to 1 without shortening the length: mid("abc", -1, 2) gives
            // "ab". For mid("abcdef", 2, 3), start is 1 and the cut runs from offset 1 to offset
            // 4, giving "bcd".
            const qint64 start = std::max<qint64>(1, i1) - 1;
            const qsizetype from = charOffset(*s, start);
            if (argc < 3) return Value::string(s->mid(from));
            if (!intArg(a[2], i2)) return {};
            if (i2 <= 0) return Value::string(QString());
            return Value::string(s->mid(from, charOffset(*s, start + i2) - from));
        }
        return {};
    case Fn::Pos: {
        const QString* s = textArg(a[0]);
        const QString* f = textArg(a[1]);
        if (!s || !f) return {};
        if (argc > 2 && !intArg(a[2], i1)) return {};
        const qint64 start = argc > 2 ? std::max<qint64>(1, i1) - 1 : 0;
        // Handled before the search because indexOf would report a match for an empty text; the
        // language answers 0, meaning not found.
        if (f->isEmpty()) return Value::number(0);
        const qsizetype at = s->indexOf(*f, charOffset(*s, start));
        // The hit is a UTF-16 offset, so the characters before it are counted and one is added.
        // pos("banana", "an", 3) searches from offset 2, hits offset 3 and returns 4.
        return Value::number(at < 0 ? 0 : double(charCount(QStringView(*s).left(at)) + 1));
    }
    case Fn::Trim:
    case Fn::LTrim:
    case Fn::RTrim:
        if (auto s = textArg(a[0])) return Value::string(trimmed(*s, fn != Fn::RTrim, fn != Fn::LTrim));
        return {};
    case Fn::Upper:
        if (auto s = textArg(a[0])) return Value::string(s->toUpper());
        return {};
    case Fn::Lower:
        if (auto s = textArg(a[0])) return Value::string(s->toLower());
        return {};
    case Fn::Replace: {
        const QString* s = textArg(a[0]);
        const QString* w = textArg(a[3]);
        if (!s || !w || !intArg(a[1], i1) || !intArg(a[2], i2)) return {};
        // replace("abcdef", 2, 3, "X") keeps "a", skips to offset 4 and yields "aXef". A length of
        // zero or less removes nothing, so the new text is inserted at the start position.
        const qint64 start = std::max<qint64>(1, i1) - 1;
        const qsizetype from = charOffset(*s, start);
        const qsizetype to = charOffset(*s, start + std::max<qint64>(0, i2));
        return Value::string(s->left(from) + *w + s->mid(to));
    }
    case Fn::Fill: {
        const QString* s = textArg(a[0]);
        // The limit on the length bounds the memory that one expression can ask for.
        if (!s || !intArg(a[1], i1) || i1 > 10'000'000) return {};
        // The empty text must leave here, since its unit of 0 would be a divisor below.
        if (s->isEmpty() || i1 <= 0) return Value::string(QString());
        const qsizetype unit = charCount(*s);
        // Repeats rounded up, then cut to length: fill("ab", 5) makes 3 copies, "ababab", and
        // keeps "ababa".
        QString r = s->repeated(qsizetype((i1 + unit - 1) / unit));
        return Value::string(r.left(charOffset(r, i1)));
    }
    case Fn::Space:
        if (!intArg(a[0], i1) || i1 > 10'000'000) return {};
        return Value::string(QString(qsizetype(std::max<qint64>(0, i1)), QLatin1Char(' ')));
    case Fn::String:
        if (argc == 2) {
            if (auto f = textArg(a[1])) return Value::string(formatValue(a[0], *f));
            return {};
        }
        return Value::string(a[0].toString());
    default: return {};
    }
}

// number, integer, long, dec, real: a value read as a number.
Value conversion(Fn fn, const Value* a)
{
    switch (fn) {
    case Fn::Number:
    case Fn::Real: {
        // Booleans are turned away before toNumber is asked, so true and false give an empty Value
        // whatever that conversion would make of them.
        if (a[0].type() == T::Boolean) return {};
        bool ok;
        const double d = a[0].toNumber(&ok);
        return ok ? Value::number(d) : Value();
    }
    case Fn::Integer:
    case Fn::Long: {
        if (a[0].type() == T::Boolean) return {};
        bool ok;
        const double d = a[0].toNumber(&ok);
        // Cuts toward zero, so -3.7 becomes -3; the function int rounds down instead and gives -4.
        // The result is still stored as a double.
        return ok ? Value::number(std::trunc(d)) : Value();
    }
    case Fn::Dec: {
        // Amounts and decimals are already exact, so they pass through without a detour over
        // double.
        if (a[0].type() == T::Money || a[0].type() == T::Decimal) return a[0];
        if (a[0].type() == T::Boolean) return {};
        bool ok;
        const double d = a[0].toNumber(&ok);
        if (!ok) return {};
        qint64 fen;
        if (a[0].type() == T::String) {
            // Text with at most two decimals becomes an exact amount.
            const std::optional<rt::Money> m = rt::Money::parse(a[0].stringRef());
            // The parsed amount is accepted only if the number read from the same text agrees with
            // it to the fen. "1.234" gives 123.4 fen, fails wholeFen and goes on to the decimal
            // below.
            if (m && wholeFen(d, fen) && fen == m->fen()) return Value::money(*m);
            Dec x;
            return decFromDouble(d, x) ? decValue(x) : Value::number(d);
        }
        // The narrowest exact type wins: an amount if the number is whole fen, else a decimal, and
        // the plain number only if decFromDouble cannot hold it.
        if (wholeFen(d, fen)) return Value::money(rt::Money::fromFen(fen));
        Dec x;
        return decFromDouble(d, x) ? decValue(x) : Value::number(d);
    }
    default: return {};
    }
}

// abs .. rgb: arithmetic on numbers, amounts and decimals.
Value numberFunction(Fn fn, const Value* a, int argc)
{
    qint64 i1 = 0;
    switch (fn) {
    case Fn::Abs:
        if (a[0].type() == T::Money) return Value::money(rt::Money::fromFen(std::abs(a[0].toMoney().fen())));
        if (a[0].type() == T::Number) return Value::number(std::fabs(a[0].toNumber()));
        if (a[0].type() == T::Decimal) return Value::decimal(std::abs(a[0].decimalUnits()), a[0].decimalScale());
        return {};
    case Fn::Round:
    case Fn::Truncate: {
        if (argc == 2 && !intArg(a[1], i1)) return {};
        // Clamped before the casts to int below, so a huge argument cannot wrap around. The limits
        // lie beyond the decimal exponents of a double, which end near 308.
        const qint64 places = argc == 2 ? std::clamp<qint64>(i1, -400, 400) : 0;
        const bool round = fn == Fn::Round;
        if (a[0].type() == T::Money) return Value::money(adjustMoney(a[0].toMoney(), places, round));
        if (a[0].type() == T::Decimal)
            return decValue(decAdjust(Dec{a[0].decimalUnits(), a[0].decimalScale()}, int(places), round));
        if (a[0].type() != T::Number) return {};
        const double x = a[0].toNumber();
        return Value::number(round ? roundDecimal(x, int(places)) : truncateDecimal(x, int(places)));
    }
    case Fn::Ceiling:
    case Fn::Int:
        if (a[0].type() == T::Money) return Value::money(wholeYuan(a[0].toMoney(), fn == Fn::Ceiling));
        if (a[0].type() == T::Decimal) {
            const Dec x{a[0].decimalUnits(), a[0].decimalScale()};
            // decAdjust cuts toward zero, and the comparison then shows whether that went the
            // wrong way. For int(-2.5), t is -2 and x is smaller, so one is subtracted and the
            // result is -3.
            Dec t = decAdjust(x, 0, false);
            const int c = decCompare(x, t);
            if (fn == Fn::Ceiling ? c > 0 : c < 0) t = decAdd(t, Dec{1, 0}, fn != Fn::Ceiling);
            return decValue(t);
        }
        if (a[0].type() == T::Number)
            return Value::number(fn == Fn::Ceiling ? std::ceil(a[0].toNumber()) : std::floor(a[0].toNumber()));
        return {};
    case Fn::Mod:
        if (!a[0].isNumeric() || !a[1].isNumeric()) return {};
        if (a[0].type() == T::Money && a[1].type() == T::Money) {
            const qint64 d = a[1].toMoney().fen();
            if (d == 0) return {};
            // Two amounts are divided in whole fen, which keeps the remainder exact. As with fmod
            // below, it takes the sign of the dividend: mod(-7, 3) is -1.
            return Value::money(rt::Money::fromFen(a[0].toMoney().fen() % d));
        }
        if (a[1].toNumber() == 0) return {};
        return Value::number(std::fmod(a[0].toNumber(), a[1].toNumber()));
    case Fn::Max:
    case Fn::Min: {
        const std::optional<int> c = compareForOp(a[0], a[1]);
        if (!c) return {};
        const bool first = fn == Fn::Max ? *c >= 0 : *c <= 0;
        // The chosen argument is returned as it stands, so it keeps its type; on a tie the first
        // one wins.
        return a[first ? 0 : 1];
    }
    case Fn::Rgb: {
        // Colours are blue-green-red integers, each part 0..255.
        double parts[3];
        for (int k = 0; k < 3; ++k) {
            if (!a[k].isNumeric()) return {};
            parts[k] = std::clamp(std::trunc(a[k].toNumber()), 0.0, 255.0);
        }
        // Red sits in the lowest byte: rgb(255, 128, 0) is 255 + 128 * 256 = 33023.
        return Value::number(parts[0] + parts[1] * 256.0 + parts[2] * 65536.0);
    }
    case Fn::Sign:
        if (!a[0].isNumeric()) return {};
        return Value::number(cmp3(a[0].toNumber(), 0.0));
    case Fn::Sqrt:
    case Fn::Exp:
    case Fn::Log:
    case Fn::LogTen: {
        if (!a[0].isNumeric()) return {};
        const double x = a[0].toNumber();
        if ((fn == Fn::Log || fn == Fn::LogTen) && x <= 0) return {};
        return Value::number(fn == Fn::Sqrt      ? std::sqrt(x)
                                 : fn == Fn::Exp ? std::exp(x)
                                 : fn == Fn::Log ? std::log(x)
                                                 : std::log10(x));
    }
    default: return {};
    }
}

// date .. daynumber: dates and times made, taken apart and counted.
Value dateFunction(Fn fn, const Value* a, int argc)
{
    qint64 i1 = 0, i2 = 0;
    switch (fn) {
    case Fn::Date:
        if (argc == 3) {
            qint64 d;
            if (!intArg(a[0], i1) || !intArg(a[1], i2) || !intArg(a[2], d)) return {};
            // The ranges are checked while the parts are still 64 bits wide, before the casts to
            // int. Days that a month lacks are left to QDate, which makes 30 February an invalid
            // date.
            if (i1 < 1 || i1 > 9999 || i2 < 1 || i2 > 12 || d < 1 || d > 31) return {};
            return Value::date(QDate(int(i1), int(i2), int(d)));
        }
        return Value::date(dateOf(a[0]));
    case Fn::DateTime: {
        if (argc == 1) {
            if (a[0].type() == T::Date || a[0].type() == T::DateTime || a[0].type() == T::String)
                return Value::dateTime(a[0].toDateTime());
            return {};
        }
        // The date part of the first argument is joined with the time part of the second, so
        // either may itself be a full DateTime.
        const QDate d = dateOf(a[0]);
        const QTime t = timeOf(a[1]);
        if (!d.isValid() || !t.isValid()) return {};
        return Value::dateTime(d, t);
    }
    case Fn::Time:
        if (argc == 3) {
            qint64 s;
            if (!intArg(a[0], i1) || !intArg(a[1], i2) || !intArg(a[2], s)) return {};
            if (i1 < 0 || i1 > 23 || i2 < 0 || i2 > 59 || s < 0 || s > 59) return {};
            return Value::time(QTime(int(i1), int(i2), int(s)));
        }
        return Value::time(timeOf(a[0]));
    case Fn::Year:
    case Fn::Month:
    case Fn::Day: {
        const QDate d = dateOf(a[0]);
        if (!d.isValid()) return {};
        return Value::number(fn == Fn::Year ? d.year() : fn == Fn::Month ? d.month() : d.day());
    }
    case Fn::Hour:
    case Fn::Minute:
    case Fn::Second: {
        const QTime t = timeOf(a[0]);
        if (!t.isValid()) return {};
        return Value::number(fn == Fn::Hour ? t.hour() : fn == Fn::Minute ? t.minute() : t.second());
    }
    case Fn::DaysAfter: {
        const QDate d1 = dateOf(a[0]), d2 = dateOf(a[1]);
        if (!d1.isValid() || !d2.isValid()) return {};
        // Counted from the first argument to the second, so it is negative when the second date is
        // earlier. From 28 February 2024 to 1 March 2024 it is 2.
        return Value::number(double(d1.daysTo(d2)));
    }
    case Fn::RelativeDate: {
        const QDate d = dateOf(a[0]);
        if (!d.isValid() || !intArg(a[1], i1)) return {};
        return Value::date(d.addDays(i1));
    }
    case Fn::SecondsAfter: {
        if (a[0].type() == T::DateTime && a[1].type() == T::DateTime) {
            // Days and milliseconds are combined before dividing, so midnight is crossed
            // correctly: from 23:59:59.500 to 00:00:01.000 the next day is 86400000 + 1000 -
            // 86399500 = 1500 ms, giving 1. Part seconds are dropped toward zero.
            const qint64 ms = (a[1].julianDay() - a[0].julianDay()) * 86'400'000LL + a[1].msecsOfDay() - a[0].msecsOfDay();
            return Value::number(double(ms / 1000));
        }
        // Unless both sides are DateTime, only the times of day are compared and any date is
        // ignored.
        const QTime t1 = timeOf(a[0]), t2 = timeOf(a[1]);
        if (!t1.isValid() || !t2.isValid()) return {};
        return Value::number(t1.secsTo(t2));
    }
    case Fn::DayName: {
        const QDate d = dateOf(a[0]);
        // This test also protects the table below, because dayOfWeek is 0 for an invalid date and
        // the index would be -1.
        if (!d.isValid()) return {};
        return Value::string(QString::fromUtf16(kDayNames[d.dayOfWeek() - 1]));
    }
    case Fn::DayNumber: { // 1 = Sunday .. 7 = Saturday
        const QDate d = dateOf(a[0]);
        if (!d.isValid()) return {};
        // Sunday is 7 in Qt and 7 % 7 + 1 makes it 1; Saturday, 6, becomes 7.
        return Value::number(d.dayOfWeek() % 7 + 1);
    }
    default: return {};
    }
}

// isdate, isnumber, istime: whether a value reads as one.
Value typeTest(Fn fn, const Value* a)
{
    switch (fn) {
    case Fn::IsDate:
        return Value::boolean(a[0].type() == T::Date || a[0].type() == T::DateTime
                              || (a[0].type() == T::String && a[0].toDate().isValid()));
    case Fn::IsTime:
        return Value::boolean(a[0].type() == T::Time || a[0].type() == T::DateTime
                              || (a[0].type() == T::String && a[0].toTime().isValid()));
    case Fn::IsNumber: {
        if (a[0].isNumeric()) return Value::boolean(true);
        bool ok = false;
        if (a[0].type() == T::String) a[0].toNumber(&ok);
        return Value::boolean(ok);
    }
    default: return {};
    }
}

} // namespace

// Cuts toward zero and leaves out untouched on failure. The bound lies just below 2^53, so every
// accepted whole number is exact in a double and fits qint64; the negated comparison also rejects
// NaN.
bool intArg(const Value& v, qint64& out)
{
    if (!v.isNumeric()) return false;
    const double d = v.toNumber();
    if (!(std::fabs(d) < 9e15)) return false;
    out = qint64(std::trunc(d));
    return true;
}

// The array must hold argc values, and argc must already agree with the parser's function table,
// because the groups read a[0], a[1] and so on without checking. Functions outside these groups,
// such as if, today or getrow, end in the default case with an empty Value. A new function needs a
// label here as well as a case in its group.
Value applyFunction(Fn fn, const Value* a, int argc)
{
    switch (fn) {
    case Fn::Len:
    case Fn::Left:
    case Fn::Right:
    case Fn::Mid:
    case Fn::Pos:
    case Fn::Trim:
    case Fn::LTrim:
    case Fn::RTrim:
    case Fn::Upper:
    case Fn::Lower:
    case Fn::Replace:
    case Fn::Fill:
    case Fn::Space:
    case Fn::String: return textFunction(fn, a, argc);
    case Fn::Number:
    case Fn::Real:
    case Fn::Integer:
    case Fn::Long:
    case Fn::Dec: return conversion(fn, a);
    case Fn::Abs:
    case Fn::Round:
    case Fn::Truncate:
    case Fn::Ceiling:
    case Fn::Int:
    case Fn::Mod:
    case Fn::Max:
    case Fn::Min:
    case Fn::Rgb:
    case Fn::Sign:
    case Fn::Sqrt:
    case Fn::Exp:
    case Fn::Log:
    case Fn::LogTen: return numberFunction(fn, a, argc);
    case Fn::Date:
    case Fn::DateTime:
    case Fn::Time:
    case Fn::Year:
    case Fn::Month:
    case Fn::Day:
    case Fn::Hour:
    case Fn::Minute:
    case Fn::Second:
    case Fn::DaysAfter:
    case Fn::RelativeDate:
    case Fn::SecondsAfter:
    case Fn::DayName:
    case Fn::DayNumber: return dateFunction(fn, a, argc);
    case Fn::IsDate:
    case Fn::IsTime:
    case Fn::IsNumber: return typeTest(fn, a);
    default: return {};
    }
}

} // namespace rt::dw::engine
