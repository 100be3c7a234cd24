#include "runtime/core/dates.h"

#include "runtime/core/engine_text.h"

#include <cstring>
#include <sqlite3.h>

namespace rt {

QChar narrowed(QChar c)
{
    const char16_t u = c.unicode();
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
    if (!date.isValid()) return false;
    msecs = -1;
    const qsizetype afterDate = c.i;
    if (c.peek() == QLatin1Char('T'))
        ++c.i;
    else
        c.skipSpaces();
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

QString storedDateText(QStringView text)
{
    QDate d;
    int ms;
    if (!readDateText(text, d, ms)) return {};
    if (ms < 0) return d.toString(QStringLiteral("yyyy-MM-dd"));
    return QDateTime(d, QTime::fromMSecsSinceStartOfDay(ms)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The engine's date() and datetime() with a modifier give back exactly the
// stored forms, and only for a real day (2026-02-30 comes back as March).
QString storedDateSql(const QString& column)
{
    return QStringLiteral("(date(%1, '+0 days') IS %1 OR datetime(%1, '+0 days') IS %1)").arg(column);
}

QString unreadableDateSql(const QString& column)
{
    return QStringLiteral("trim(%1) <> '' AND NOT %2").arg(column, storedDateSql(column));
}

// The day bounds let an index seek; a stored day has no time to compare,
// and text in no stored form is no day of any period.
QString periodSql(const QString& column, const QString& from, const QString& to)
{
    return QStringLiteral("%1 >= date(%2) AND %1 < date(%3, '+1 day') AND (date(%1, '+0 days') IS %1 OR datetime(%1, "
                          "'+0 days') IS %1 AND %1 BETWEEN datetime(%2) AND datetime(%3))")
        .arg(column, from, to);
}

const std::vector<DateColumn>& dateColumns()
{
    // A visit's exit is read against its entry: a day alone there is no
    // moment the rewrite may invent (midnight would end the visit before
    // it began), so it keeps what was written.
    static const std::vector<DateColumn> columns = {
        {"operation_log", "log_time"},       {"member_card", "会员生日"},       {"member_card", "发卡日期"},
        {"member_card", "截止日期"},         {"card_money", "booked_at"},       {"stock_movement", "riqi"},
        {"card_operation_log", "booked_at"}, {"accident_register", "事故日期"}, {"visitor", "访问时间"},
        {"body_test", "测试时间"},           {"training_plan", "做计划时间"},   {"entry_log", "入场时间"},
        {"entry_log", "出场时间", false},    {"sale_header", "riqi"},           {"sale_line", "b_3"},
        {"points_redemption", "riqi"},
    };
    return columns;
}

namespace {

// rewritten_date(text, day_alone): the stored form of a readable date that
// is not in it; NULL for what stays as it is (no text, already stored,
// unreadable, or a day without a time where day_alone is 0).
void rewrittenDate(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) return sqlite3_result_null(ctx);
    const auto* s = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int n = sqlite3_value_bytes(argv[0]);
    QDate day;
    int msecs;
    if (!readDateText(QString::fromUtf8(s, n), day, msecs)) return sqlite3_result_null(ctx);
    if (msecs < 0 && sqlite3_value_int(argv[1]) == 0) return sqlite3_result_null(ctx);
    const QByteArray out =
        (msecs < 0 ? day.toString(QStringLiteral("yyyy-MM-dd"))
                   : QDateTime(day, QTime::fromMSecsSinceStartOfDay(msecs)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
            .toLatin1();
    if (out.size() == n && std::memcmp(out.constData(), s, size_t(n)) == 0) return sqlite3_result_null(ctx);
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

} // namespace

bool normaliseStoredDates(sqlite3* db, QString* error)
{
    // One statement a column, stepped by the engine row after row: nothing
    // of the column is held here, whatever its size. A row whose stored form
    // would take a unique key another row holds (two body tests of a member
    // written 2026-3-5 and 2026-03-05, times a millisecond apart) keeps its
    // text, found by the unreadable rule, and the rest goes on.
    if (sqlite3_create_function_v2(db, "rewritten_date", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, rewrittenDate,
                                   nullptr, nullptr, nullptr)
        != SQLITE_OK) {
        if (error) *error = engineText(db);
        return false;
    }
    bool ok = true;
    for (const DateColumn& c : dateColumns()) {
        const QString column = QString::fromUtf8(c.column), table = QString::fromUtf8(c.table);
        // The table's own order: an index of the column would move under the scan.
        const QByteArray update = QStringLiteral("UPDATE OR IGNORE %2 NOT INDEXED SET %1 = rewritten_date(%1, %3) "
                                                 "WHERE %4 AND rewritten_date(%1, %3) IS NOT NULL")
                                      .arg(column, table)
                                      .arg(c.dayAlone ? 1 : 0)
                                      .arg(unreadableDateSql(column))
                                      .toUtf8();
        if (sqlite3_exec(db, update.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            if (error) *error = engineText(db);
            ok = false;
            break;
        }
    }
    sqlite3_create_function_v2(db, "rewritten_date", 2, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
    return ok;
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
