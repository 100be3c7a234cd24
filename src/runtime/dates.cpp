/*
 * Turns dates and times written as text, with several separators and full-width characters, into
 * Qt's types. A cursor walks the text while one helper takes the date and another the time, and
 * the readers below differ in which parts they ask for and what they return. SQL gets the same
 * reading as stored_datetime on each connection passed to registerDateFunctions, so queries and
 * C++ code accept the same texts.
 */
#include "runtime/dates.h"

#include <sqlite3.h>

namespace rt {

QChar narrowed(QChar c)
{
    const char16_t u = c.unicode();
    // The full-width digits form one run, so U+FF13 minus U+FF10 is 3 and becomes '3'.
    if (u >= 0xFF10 && u <= 0xFF19) return QChar(u - 0xFF10 + '0');
    if (u == 0xFF0E) return QChar('.');
    if (u == 0xFF0B) return QChar('+');
    if (u == 0xFF0D) return QChar('-');
    if (u == 0xFF1A) return QChar(':');
    if (u == 0xFF0F) return QChar('/');
    if (u == 0x3000) return QChar(' ');
    return c;
}

namespace {

struct Cursor {
    QStringView s;
    qsizetype i = 0;
    bool atEnd() const { return i >= s.size(); }
    // At the end this is a null character, which matches no digit or separator, so callers can
    // compare without testing atEnd first.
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

// h:mm[:ss[.fff]] ; returns msecs since midnight or -1.
int timeAt(Cursor& c)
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
            int frac = 0;
            const int n = c.digits(3, frac);
            if (n == 0) return -1;
            // The digits are scaled to milliseconds: .5 gives 500, .25 gives 250, .125 gives 125.
            // Further digits are skipped without rounding.
            ms = n == 1 ? frac * 100 : n == 2 ? frac * 10 : frac;
            int ignored;
            while (c.digits(1, ignored) == 1) { }
        }
    }
    if (h > 23 || m > 59 || s > 59) return -1;
    return ((h * 60 + m) * 60 + s) * 1000 + ms;
}

// yyyy-m-d, yyyy/m/d, yyyy.m.d, yyyy年m月d日, yyyymmdd
QDate dateAt(Cursor& c)
{
    const qsizetype start = c.i;
    int y = 0, m = 0, d = 0;
    // Asking for eight digits at once tells the forms apart: 20240305 yields all eight and splits
    // into 2024, 3, 5, while 2024-3-5 stops after four.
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
    // Both separators must agree, so 2024-3/5 is refused.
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
    if (!date.isValid()) return false;
    msecs = -1;
    const qsizetype afterDate = c.i;
    if (c.peek() == QLatin1Char('T'))
        ++c.i;
    else
        c.skipSpaces();
    // With neither T nor a space after the date the cursor has not moved, so no time is read and
    // the final atEnd test refuses the leftover, as in 2024-3-5x. A date alone leaves msecs at -1.
    if (!c.atEnd() && c.i > afterDate) {
        msecs = timeAt(c);
        if (msecs < 0) return false;
    }
    c.skipSpaces();
    return c.atEnd();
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
    // A date without a time counts as midnight.
    return QDateTime(d, QTime::fromMSecsSinceStartOfDay(ms < 0 ? 0 : ms));
}

int readTimeText(QStringView text)
{
    Cursor c{text};
    c.skipSpaces();
    const int ms = timeAt(c);
    c.skipSpaces();
    return ms >= 0 && c.atEnd() ? ms : -1;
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
    // SQLite must copy the bytes, since out is gone when this function returns.
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

} // namespace

bool registerDateFunctions(sqlite3* db)
{
    // The deterministic flag promises SQLite that equal texts give equal results, so the reading
    // must not come to depend on the clock or on settings.
    return sqlite3_create_function_v2(db, "stored_datetime", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, storedDateTime,
                                      nullptr, nullptr, nullptr)
        == SQLITE_OK;
}

} // namespace rt
