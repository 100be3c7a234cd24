// Display format codes for numbers, amounts, dates, times and strings.
#include "runtime/dw/expr.h"

#include "runtime/dw/decimal.h"

#include <QVarLengthArray>

#include <cmath>
#include <cstdlib>

namespace rt::dw {

namespace {

using T = Value::Type;

// Sections are separated by ';' outside quotes: positive;negative;zero;null.
QVarLengthArray<QStringView, 4> splitSections(QStringView f)
{
    // The views point into f, which must outlive them. There is at least one section, even for an
    // empty format, so callers may use the first without a test.
    QVarLengthArray<QStringView, 4> out;
    qsizetype start = 0;
    bool quoted = false;
    // A backslash outside quotes skips the next character, so an escaped ';' or quote does not
    // split or open anything. Inside quotes it is an ordinary character.
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (c == QLatin1Char('\\') && !quoted)
            ++i;
        else if (c == QLatin1Char(';') && !quoted) {
            out.push_back(f.mid(start, i - start));
            start = i + 1;
        }
    }
    out.push_back(f.mid(start));
    return out;
}

// A section shown as plain text: quotes removed, backslash escapes resolved.
QString literalText(QStringView s)
{
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('"')) continue;
        if (c == QLatin1Char('\\') && i + 1 < s.size()) {
            out += s[++i];
            continue;
        }
        out += c;
    }
    return out;
}

bool isPatternChar(QChar c)
{
    return c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char(',') || c == QLatin1Char('.');
}

QString groupThousands(const QString& digits)
{
    // Takes bare digits without a sign. For 1234567 the commas go in at 4 and then at 1, giving
    // 1,234,567; the p > 0 test keeps 123 from getting a leading comma.
    QString out = digits;
    for (qsizetype p = out.size() - 3; p > 0; p -= 3) out.insert(p, QLatin1Char(','));
    return out;
}

QString renderNumber(const Value& v, QStringView sec, bool allowMinus)
{
    QString prefix, suffix;
    QStringView pattern;
    bool percent = false;
    for (qsizetype i = 0; i < sec.size(); ++i) {
        // Text goes to the prefix until the pattern is found and to the suffix afterwards.
        QString& lit = pattern.isNull() ? prefix : suffix;
        const QChar c = sec[i];
        if (c == QLatin1Char('"')) {
            const qsizetype end = sec.indexOf(QLatin1Char('"'), i + 1);
            // A quote that is not closed runs to the end of the section.
            const qsizetype stop = end < 0 ? sec.size() : end;
            lit += sec.mid(i + 1, stop - i - 1);
            i = stop;
            continue;
        }
        if (c == QLatin1Char('\\') && i + 1 < sec.size()) {
            lit += sec[++i];
            continue;
        }
        if (pattern.isNull() && isPatternChar(c)) {
            // Only the first run holding a # or 0 becomes the pattern. A run of just points and
            // commas stays text, so "No. 0" shows 5 as "No. 5".
            qsizetype j = i;
            bool digit = false;
            while (j < sec.size() && isPatternChar(sec[j])) {
                digit = digit || sec[j] == QLatin1Char('#') || sec[j] == QLatin1Char('0');
                ++j;
            }
            if (digit) {
                pattern = sec.mid(i, j - i);
                i = j - 1;
                continue;
            }
        }
        // Only a bare '%' scales the value by 100; a quoted or escaped one was taken as text
        // above. The sign itself stays in the output: 0.256 with 0.0% gives 25.6%.
        if (c == QLatin1Char('%')) percent = true;
        lit += c;
    }
    if (pattern.isNull()) return prefix; // a section of plain text, e.g. "免费"

    const qsizetype dot = pattern.indexOf(QLatin1Char('.'));
    const QStringView intPat = dot < 0 ? pattern : pattern.left(dot);
    const QStringView fracPat = dot < 0 ? QStringView() : pattern.mid(dot + 1);
    const bool grouping = intPat.contains(QLatin1Char(','));
    // Each 0 demands a digit, while # only allows one: 0.0# shows at least one and at most two
    // decimals.
    const int minInt = int(intPat.count(QLatin1Char('0')));
    const int minFrac = int(fracPat.count(QLatin1Char('0')));
    const int maxFrac = minFrac + int(fracPat.count(QLatin1Char('#')));

    QString intDigits, fracDigits;
    bool negative = false;
    Dec exact;
    if (v.type() != T::Number && toDec(v, exact)) {
        // Money and Decimal round on their own digits, never through double.
        negative = exact.units < 0;
        // Work on the magnitude; the sign is put back at the end, once it is known whether any
        // digit other than 0 is left.
        if (negative) exact.units = -exact.units;
        if (percent) exact = decMul(exact, Dec{100, 0});
        const Dec r = decAdjust(exact, maxFrac, true);
        // The units are written in two parts, the last 18 digits and what lies above them. The
        // lower part is padded to 18 so that its leading zeros are not lost between the two.
        QString digits = QString::number(qulonglong(r.units / 1000000000000000000LL));
        const qulonglong low = qulonglong(r.units % 1000000000000000000LL);
        digits = digits == QLatin1String("0") ? QString::number(low)
                                              : digits + QString::number(low).rightJustified(18, QLatin1Char('0'));
        // Ensures a digit before the point: 5 units at scale 2 become 005, which splits into 0 and
        // 05.
        if (digits.size() <= r.scale) digits = digits.rightJustified(r.scale + 1, QLatin1Char('0'));
        intDigits = digits.left(digits.size() - r.scale);
        // Fill up to maxFrac like the double path does; the loop below removes the zeros the
        // pattern does not require.
        fracDigits = digits.right(r.scale) + QString(maxFrac - r.scale, QLatin1Char('0'));
    } else {
        const double d = v.toNumber();
        negative = d < 0;
        const double x = roundDecimal(std::fabs(d) * (percent ? 100 : 1), maxFrac);
        const QString s = QString::number(x, 'f', maxFrac);
        const qsizetype p = s.indexOf(QLatin1Char('.'));
        intDigits = p < 0 ? s : s.left(p);
        if (p >= 0) fracDigits = s.mid(p + 1);
    }
    while (fracDigits.size() > minFrac && fracDigits.endsWith(QLatin1Char('0'))) fracDigits.chop(1);
    // Without a 0 before the point, a zero integer part is dropped: #.00 shows 0.5 as .50.
    if (intDigits == QLatin1String("0") && minInt == 0) intDigits.clear();
    // Padding comes before grouping so that the added zeros are grouped too: 0,000 shows 12 as
    // 0,012.
    if (intDigits.size() < minInt) intDigits = intDigits.rightJustified(minInt, QLatin1Char('0'));
    if (grouping) intDigits = groupThousands(intDigits);
    QString number = intDigits;
    if (!fracDigits.isEmpty()) number += QLatin1Char('.') + fracDigits;
    // A pattern of # alone leaves nothing of a zero; show 0 rather than an empty text.
    if (number.isEmpty()) number = QStringLiteral("0");
    // A negative that rounds to nothing loses its minus: -0.001 with 0.00 is 0.00. The minus goes
    // before the prefix, as in -¥5.00.
    bool nonZero = false;
    for (const QChar c : number) nonZero = nonZero || (c >= QLatin1Char('1') && c <= QLatin1Char('9'));
    const QString sign = negative && nonZero && allowMinus ? QStringLiteral("-") : QString();
    return sign + prefix + number + suffix;
}

// Monday first, to be indexed with QDate::dayOfWeek() - 1.
const char16_t* const kDayNames[] = {u"星期一", u"星期二", u"星期三", u"星期四", u"星期五", u"星期六", u"星期日"};
const char16_t* const kShortDayNames[] = {u"周一", u"周二", u"周三", u"周四", u"周五", u"周六", u"周日"};

struct DateToken {
    char kind = 0; // y M d h m s f; 0 literal
    int len = 0;
    QString text; // literal
};

// Cuts the section into runs of one format letter and literals between them, decides which m runs
// mean the month, then writes the tokens in order. Letters are taken in either case, so literal
// text containing one of them must be quoted or escaped.
QString renderDate(const Value& v, QStringView sec)
{
    QVarLengthArray<DateToken, 16> toks;
    for (qsizetype i = 0; i < sec.size(); ++i) {
        const QChar c = sec[i];
        auto literal = [&](QStringView s) {
            // Adjacent pieces of text join into one literal token.
            if (toks.isEmpty() || toks.back().kind != 0) toks.push_back(DateToken{});
            toks.back().text += s;
        };
        if (c == QLatin1Char('"')) {
            const qsizetype end = sec.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype stop = end < 0 ? sec.size() : end;
            literal(sec.mid(i + 1, stop - i - 1));
            i = stop;
            continue;
        }
        if (c == QLatin1Char('\\') && i + 1 < sec.size()) {
            literal(sec.mid(++i, 1));
            continue;
        }
        const char16_t l = c.toLower().unicode();
        if (l == 'y' || l == 'm' || l == 'd' || l == 'h' || l == 's' || l == 'f') {
            qsizetype j = i;
            while (j < sec.size() && sec[j].toLower().unicode() == l) ++j;
            toks.push_back(DateToken{char(l), int(j - i), {}});
            i = j - 1;
            continue;
        }
        literal(sec.mid(i, 1));
    }
    // "mm" is minutes after an hour or before seconds, otherwise the month.
    for (qsizetype i = 0; i < toks.size(); ++i) {
        if (toks[i].kind != 'm') continue;
        // Literals have kind 0 and are passed over, so the nearest format letters decide. In
        // yyyy-mm-dd hh:mm the first mm lies between y and d and becomes the month; the second
        // follows h and stays minutes.
        char prev = 0, next = 0;
        for (qsizetype j = i - 1; j >= 0 && !prev; --j) prev = toks[j].kind;
        for (qsizetype j = i + 1; j < toks.size() && !next; ++j) next = toks[j].kind;
        if (prev != 'h' && next != 's') toks[i].kind = 'M';
    }

    // A time has no date, so its date tokens print nothing; a plain date has the time 00:00.
    // Literals are written in both cases.
    QDate date;
    QTime time(0, 0);
    if (v.type() == T::Date || v.type() == T::DateTime) date = v.toDate();
    if (v.type() == T::Time || v.type() == T::DateTime) time = v.toTime();

    QString out;
    out.reserve(sec.size() + 8);
    // Digits straight into out: this runs once per cell of a formatted column.
    auto num = [&out](int n, int width) {
        // Digits come out last first and are written back in reverse; 5 at width 2 gives 05. The
        // loop runs at least once, so 0 still prints a digit. n must not be negative.
        char16_t buf[12];
        int len = 0;
        do {
            buf[len++] = char16_t('0' + n % 10);
            n /= 10;
        } while (n > 0 && len < 12);
        for (int i = len; i < width; ++i) out += QLatin1Char('0');
        while (len > 0) out += QChar(buf[--len]);
    };
    for (const DateToken& t : toks) {
        // One letter prints without padding, two or more pad to two digits.
        const int w = std::min(t.len, 2);
        switch (t.kind) {
        case 0: out += t.text; break;
        case 'y':
            // One or two letters give the last two digits of the year, three or more the year in
            // four.
            if (date.isValid()) t.len <= 2 ? num(date.year() % 100, 2) : num(date.year(), 4);
            break;
        case 'M':
            if (!date.isValid()) break;
            num(date.month(), t.len >= 3 ? 1 : w);
            if (t.len >= 3) out += QChar(0x6708); // 月
            break;
        case 'd':
            if (!date.isValid()) break;
            if (t.len == 3)
                out += QString::fromUtf16(kShortDayNames[date.dayOfWeek() - 1]);
            else if (t.len >= 4)
                out += QString::fromUtf16(kDayNames[date.dayOfWeek() - 1]);
            else
                num(date.day(), w);
            break;
        case 'h': num(time.hour(), w); break;
        case 'm': num(time.minute(), w); break;
        case 's': num(time.second(), w); break;
        case 'f': {
            // Padded first so that the digits keep their place: 45 ms is 045, shown by ff as 04,
            // cut and not rounded. Letters beyond three add zeros.
            const QString ms = QString::number(time.msec()).rightJustified(3, QLatin1Char('0'));
            out += t.len <= 3 ? ms.left(t.len) : ms + QString(t.len - 3, QLatin1Char('0'));
            break;
        }
        }
    }
    return out;
}

// "@@@-@@@@": each @ takes the next character; extra characters follow the mask.
QString renderMask(QStringView s, QStringView mask)
{
    // Mask text is written even when the value has run out: 5551234 gives 555-1234, while 55 gives
    // "55-".
    QString out;
    qsizetype k = 0;
    for (const QChar c : mask) {
        if (c == QLatin1Char('@')) {
            if (k < s.size()) out += s[k++];
        } else {
            out += c;
        }
    }
    out += s.mid(k);
    return out;
}

} // namespace

// Picks the section that fits the value and hands it to the renderer of its type. An empty format
// or [general] leaves the value's own display text, and so does a Boolean with any format.
QString formatValue(const Value& v, QStringView format)
{
    const QStringView f = format.trimmed();
    if (f.isEmpty() || f.compare(QLatin1String("[general]"), Qt::CaseInsensitive) == 0) return v.toString();
    const QVarLengthArray<QStringView, 4> sections = splitSections(f);
    switch (v.type()) {
    // Null shows as nothing unless the format has a fourth section.
    case T::Null: return sections.size() >= 4 ? literalText(sections[3]) : QString();
    case T::Number:
    case T::Money:
    case T::Decimal: {
        const bool negative = v.toNumber() < 0;
        const bool zero = v.toNumber() == 0;
        // With its own section a negative is shown without the automatic minus: 0;(0) turns -5
        // into (5). The section is chosen before rounding, so -0.001 with 0.00;(0.00) gives
        // (0.00).
        if (negative && sections.size() >= 2) return renderNumber(v, sections[1], false);
        // With fewer than three sections a zero uses the first.
        if (zero && sections.size() >= 3) return renderNumber(v, sections[2], false);
        return renderNumber(v, sections[0], true);
    }
    case T::Date:
    case T::DateTime:
    case T::Time: return renderDate(v, sections[0]);
    case T::String:
        // A string format without an @ has no effect on the text.
        if (sections[0].contains(QLatin1Char('@'))) return renderMask(v.stringRef(), sections[0]);
        return v.stringRef();
    case T::Boolean: return v.toString();
    }
    return v.toString();
}

} // namespace rt::dw
