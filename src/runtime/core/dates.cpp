#include "runtime/core/dates.h"

#include "runtime/core/money.h"

#include <QRegularExpression>
#include <sqlite3.h>

namespace rt {

QChar narrowed(QChar c)
{
    switch (c.unicode()) {
    case 0xFF1A: return QChar(':');
    case 0xFF0F: return QChar('/');
    case 0x3000: return QChar(' ');
    case 0x3002: return c; // an ideographic full stop is no point in a date
    default: return narrowTyped(c);
    }
}

namespace {

struct Cursor {
    QStringView s;
    qsizetype i = 0;
    bool atEnd() const { return i >= s.size(); }
    QChar peek() const { return atEnd() ? QChar() : narrowed(s[i]); }
    void skipSpaces()
    {
        while (!atEnd() && peek().isSpace()) ++i;
    }
    // Up to maxDigits ASCII digits; returns the count read.
    int digits(int maxDigits, int& value)
    {
        int n = 0;
        value = 0;
        while (n < maxDigits && !atEnd()) {
            const QChar c = peek();
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) break;
            value = value * 10 + (c.unicode() - '0');
            ++n;
            ++i;
        }
        return n;
    }
};

constexpr qint64 kDay = 86400000;

// h:mm[:ss[.f…]], in msecs since midnight, or -1. As the engine reads it:
// hour 24 is the next day's (up to 24:59:59), the fraction rounded to the
// millisecond whatever its length.
qint64 timeAt(Cursor& c)
{
    int h = 0, m = 0, s = 0, ms = 0;
    if (c.digits(2, h) == 0 || c.peek() != QLatin1Char(':')) return -1;
    ++c.i;
    if (c.digits(2, m) != 2) return -1;
    if (c.peek() == QLatin1Char(':')) {
        ++c.i;
        if (c.digits(2, s) != 2) return -1;
        if (c.peek() == QLatin1Char('.')) {
            ++c.i;
            int n = 0, digit = 0, next = 0;
            while (c.digits(1, digit) == 1) {
                if (n < 3) ms = ms * 10 + digit;
                if (n == 3) next = digit;
                ++n;
            }
            if (n == 0) return -1;
            for (int k = n; k < 3; ++k) ms *= 10;
            if (next >= 5) ++ms;
        }
    }
    if (h > 24 || m > 59 || s > 59) return -1;
    return ((h * 60 + m) * 60 + s) * 1000LL + ms;
}

// After a time: Z, or +hh:mm / -hh:mm (up to 14:59), which the engine
// takes off to give the time at Greenwich. Minutes to add, or false;
// *zoned when the text gives one.
bool zoneAt(Cursor& c, int& minutes, bool* zoned)
{
    minutes = 0;
    *zoned = false;
    c.skipSpaces();
    const QChar z = c.peek();
    if (z == QLatin1Char('Z') || z == QLatin1Char('z')) {
        ++c.i;
        *zoned = true;
        return true;
    }
    if (z != QLatin1Char('+') && z != QLatin1Char('-')) return true;
    *zoned = true;
    ++c.i;
    int h = 0, m = 0;
    if (c.digits(2, h) != 2 || c.peek() != QLatin1Char(':')) return false;
    ++c.i;
    if (c.digits(2, m) != 2 || h > 14 || m > 59) return false;
    minutes = (z == QLatin1Char('+') ? -1 : 1) * (h * 60 + m);
    return true;
}

// A Julian day number, which the engine reads as a moment ("2461104.5" is
// 2026-03-05 00:00:00); only those of the years 1 to 9999.
bool julianDayAt(QStringView text, QDate& date, qint64& msecs)
{
    static const QRegularExpression number(QStringLiteral("^\\s*\\+?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?\\s*$"));
    if (!number.match(text.toString()).hasMatch()) return false;
    bool ok = false;
    const double r = text.trimmed().toDouble(&ok);
    if (!ok || !(r >= 1721425.5 && r < 5373484.5)) return false;
    const qint64 at = qint64(r * double(kDay) + 0.5) + kDay / 2;
    date = QDate::fromJulianDay(at / kDay);
    msecs = at % kDay;
    return date.isValid();
}

// yyyy-m-d, yyyy/m/d, yyyy.m.d, yyyy年m月d日, yyyymmdd
QDate dateAt(Cursor& c)
{
    const qsizetype start = c.i;
    int y = 0, m = 0, d = 0;
    const int n = c.digits(8, y);
    if (n == 8) {
        const int v = y;
        return QDate(v / 10000, v / 100 % 100, v % 100);
    }
    if (n != 4) {
        c.i = start;
        return {};
    }
    const QChar sep = c.peek();
    const bool chinese = sep == QChar(0x5E74); // 年
    if (!chinese && sep != QLatin1Char('-') && sep != QLatin1Char('/') && sep != QLatin1Char('.')) return {};
    ++c.i;
    if (c.digits(2, m) == 0) return {};
    const QChar sep2 = c.peek();
    if (chinese ? sep2 != QChar(0x6708) : sep2 != sep) return {}; // 月
    ++c.i;
    if (c.digits(2, d) == 0) return {};
    if (chinese && c.peek() == QChar(0x65E5)) ++c.i; // 日
    return QDate(y, m, d);
}

} // namespace

bool readDateText(QStringView text, QDate& date, int& msecs)
{
    Cursor c{text};
    c.skipSpaces();
    date = dateAt(c);
    qint64 at = 0;
    bool timed = false, zoned = false;
    if (!date.isValid()) {
        if (!julianDayAt(text, date, at)) return false;
        timed = true;
    } else {
        // The engine takes any run of blanks and T's between day and time,
        // or none.
        while (!c.atEnd() && (c.peek().isSpace() || c.peek() == QLatin1Char('T'))) ++c.i;
        if (!c.atEnd()) {
            at = timeAt(c);
            int zone = 0;
            if (at < 0 || !zoneAt(c, zone, &zoned)) return false;
            at += zone * 60000LL;
            timed = true;
        }
        c.skipSpaces();
        if (!c.atEnd()) return false;
    }
    msecs = -1;
    if (timed) {
        // 24:00:00, a zone or a rounded fraction may cross midnight.
        const qint64 days = at >= 0 ? at / kDay : -((-at + kDay - 1) / kDay);
        date = date.addDays(days);
        msecs = int(at - days * kDay);
        // The program keeps the club's own time: the moment a zone names is
        // the time the machine's clock showed then.
        if (zoned && date.isValid()) {
            const QDateTime local = QDateTime(date, QTime::fromMSecsSinceStartOfDay(msecs), Qt::UTC).toLocalTime();
            date = local.date();
            msecs = local.time().msecsSinceStartOfDay();
        }
    }
    return date.isValid() && date.year() >= 1 && date.year() <= 9999;
}

QDate readDate(QStringView text)
{
    QDate d;
    int ms;
    return readDateText(text, d, ms) ? d : QDate();
}

QDateTime readDateTime(QStringView text)
{
    QDate d;
    int ms;
    if (!readDateText(text, d, ms)) return {};
    return QDateTime(d, QTime::fromMSecsSinceStartOfDay(ms < 0 ? 0 : ms));
}

int readTimeText(QStringView text)
{
    Cursor c{text};
    c.skipSpaces();
    const qint64 ms = timeAt(c);
    c.skipSpaces();
    return ms >= 0 && ms < kDay && c.atEnd() ? int(ms) : -1;
}

QString storedDateText(QStringView text)
{
    QDate d;
    int ms;
    if (!readDateText(text, d, ms)) return {};
    if (ms < 0) return d.toString(QStringLiteral("yyyy-MM-dd"));
    return QDateTime(d, QTime::fromMSecsSinceStartOfDay(ms)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

namespace {

void storedDateTime(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) return sqlite3_result_null(ctx);
    const auto* s = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QString text = QString::fromUtf8(s, sqlite3_value_bytes(argv[0]));
    const QDateTime dt = readDateTime(text);
    if (!dt.isValid()) return sqlite3_result_null(ctx);
    const QByteArray out = dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

} // namespace

bool registerDateFunctions(sqlite3* db)
{
    return sqlite3_create_function_v2(db, "stored_datetime", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, storedDateTime,
                                      nullptr, nullptr, nullptr)
        == SQLITE_OK;
}

} // namespace rt
