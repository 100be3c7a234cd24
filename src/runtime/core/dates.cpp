#include "runtime/core/dates.h"

#include "runtime/core/engine_text.h"

#include <QRegularExpression>
#include <cstring>
#include <functional>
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

// The engine's date() and datetime() with a modifier give back exactly the
// stored forms, and only for a real day (2026-02-30 comes back as March).
// They are asked only of text already in that shape: a word they read as the
// clock ("now") never reaches them, for an index cannot hold what changes
// with the moment it is read. Year 0000, which they take, no reader does.
QString storedDateSql(const QString& column)
{
    return QStringLiteral("(CASE WHEN %1 GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' THEN date(%1, '+0 days') IS %1 "
                          "WHEN %1 GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]' "
                          "THEN datetime(%1, '+0 days') IS %1 ELSE 0 END AND %1 >= '0001')")
        .arg(column);
}

QString unreadableDateSql(const QString& column, bool required)
{
    if (required) return QStringLiteral("(ifnull(trim(%1), '') = '' OR NOT %2)").arg(column, storedDateSql(column));
    return QStringLiteral("trim(%1) <> '' AND NOT %2").arg(column, storedDateSql(column));
}

namespace {

// A date that, unreadable or missing, is read from another row: a sale
// line's day from its consumption's.
struct DayFrom {
    const char* table;
    const char* column;
    const char* key;
    const char* fromTable;
    const char* fromKey;
    const char* fromColumn;
};
constexpr DayFrom kDaysFrom[] = {{"sale_line", "b_3", "id_2", "sale_header", "id", "riqi"}};

// The stored text between the start's day and the end's moment: a day
// alone sorts there by its day, a moment from the start's day on; the
// moments of the start's day before the start are left out by the third
// term, checked on the rows sought. No bound is reckoned (9999-12-31 is a
// day like any other). What sorts there without being a stored form is
// left out by its partial index.
QString inPeriod(const QString& table, const QString& column, const QString& reference, bool required)
{
    return QStringLiteral("%1 >= date(:period_start) AND %1 <= :period_end AND (length(%1) = 10 OR %1 >= :period_start) "
                          "AND %1 NOT IN (SELECT %2 FROM %3 WHERE %4 AND %2 IS NOT NULL)")
        .arg(reference, column, table, unreadableDateSql(column, required));
}

} // namespace

QDateTime dayStart(const QDate& first) { return first.isValid() ? QDateTime(first, QTime(0, 0)) : QDateTime(); }

QDateTime dayEnd(const QDate& last) { return last.isValid() ? QDateTime(last, QTime(23, 59, 59)) : QDateTime(); }

QString periodSql(const QString& table, const QString& column, const QString& reference)
{
    const QString ref = reference.isEmpty() ? column : reference;
    const DateColumn* c = dateColumn(table, column);
    const bool required = c && c->required;
    for (const DayFrom& f : kDaysFrom) {
        if (table != QLatin1String(f.table) || column != QLatin1String(f.column)) continue;
        const QString rowid = ref.contains(QLatin1Char('.')) ? ref.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".rowid")
                                                             : QStringLiteral("rowid");
        const QString fromTable = QLatin1String(f.fromTable), fromColumn = QLatin1String(f.fromColumn);
        const DateColumn* from = dateColumn(fromTable, fromColumn);
        // From the few rows without a day of their own to their other row.
        return QStringLiteral("(%1 OR %2 IN (SELECT u.rowid FROM %3 u CROSS JOIN %4 h ON h.%5 = u.%6 WHERE %7 AND %8))")
            .arg(inPeriod(table, column, ref, required), rowid, table, fromTable, QLatin1String(f.fromKey),
                 QLatin1String(f.key), unreadableDateSql(QStringLiteral("u.") + column, true),
                 inPeriod(fromTable, fromColumn, QStringLiteral("h.") + fromColumn, from && from->required));
    }
    return inPeriod(table, column, ref, required);
}

namespace {

// A long period's test: whether the period holds two thirds of the table's
// rows or more, counted on the column's index and never further than
// that. A period shorter than a third of the days the table spans (its
// first and last day two seeks) is not counted at all.
QString longPeriodTest(const QString& table, const QString& column)
{
    const QString rows = QStringLiteral("(SELECT ifnull(max(rowid), 0) FROM %1) * 2 / 3").arg(table);
    return QStringLiteral("SELECT CASE WHEN julianday(:period_end) - julianday(:period_start) < ((SELECT julianday(max(%3)) "
                          "FROM %2) - (SELECT julianday(min(%3)) FROM %2)) / 3 THEN 0 ELSE (SELECT count(*) >= %1 FROM "
                          "(SELECT 1 FROM %2 WHERE %3 >= date(:period_start) AND %3 <= :period_end LIMIT %1)) END")
        .arg(rows, table, column);
}

QString expandDates(const QString& sql, QString* error, QString* scanSql, QString* scanTest)
{
    // {kind table.column}, {kind table.column AS alias} or {stored column};
    // a period may end in SCAN.
    static const QRegularExpression placeholder(QStringLiteral(
        "\\{(period|unreadable|stored)\\s+([^\\s{}]+)(?:\\s+AS\\s+(?!SCAN\\b)([^\\s{}]+))?(\\s+SCAN)?\\s*\\}"));
    QString out;
    qsizetype at = 0;
    for (const QRegularExpressionMatch& m : placeholder.globalMatch(sql)) {
        out += QStringView(sql).mid(at, m.capturedStart() - at);
        at = m.capturedEnd();
        const QString kind = m.captured(1), name = m.captured(2), alias = m.captured(3);
        if (kind == QLatin1String("stored")) {
            out += storedDateSql(name);
            continue;
        }
        const QString table = name.section(QLatin1Char('.'), 0, 0), column = name.section(QLatin1Char('.'), 1);
        const DateColumn* c = dateColumn(table, column);
        if (!c) {
            if (error) *error = QStringLiteral("{%1 %2}：不是日期列").arg(kind, name);
            return QString();
        }
        const QString ref = alias.isEmpty() ? column : alias + QLatin1Char('.') + column;
        out += kind == QLatin1String("period") ? periodSql(table, column, ref) : unreadableDateSql(ref, c->required);
        if (!m.captured(4).isEmpty() && kind == QLatin1String("period") && scanSql) {
            // The query once more with the table read whole where the
            // query names it: the better way for a period of most of it.
            const QRegularExpression from(
                QStringLiteral(
                    "\\bFROM\\s+%1%2(?=\\s*(?:$|[,)]|(?:WHERE|GROUP|ORDER|LIMIT|LEFT|JOIN|CROSS|INNER|UNION)\\b))")
                    .arg(QRegularExpression::escape(table),
                         alias.isEmpty() ? QString()
                                         : QStringLiteral("\\s+(?:AS\\s+)?") + QRegularExpression::escape(alias)),
                QRegularExpression::CaseInsensitiveOption);
            const QRegularExpressionMatch f = from.match(sql);
            if (!f.hasMatch() || from.match(sql, f.capturedEnd()).hasMatch()) {
                if (error) *error = QStringLiteral("{period %1 SCAN}：查询中没有唯一的 FROM %2").arg(name, table);
                return QString();
            }
            QString whole = sql;
            whole.insert(f.capturedEnd(), QStringLiteral(" NOT INDEXED"));
            *scanSql = expandDates(whole, error, nullptr, nullptr);
            if (scanSql->isEmpty()) return QString();
            *scanTest = longPeriodTest(table, column);
        }
    }
    out += QStringView(sql).mid(at);
    if (out.contains(QLatin1Char('{'))) {
        const qsizetype i = out.indexOf(QLatin1Char('{'));
        if (error) *error = QStringLiteral("无法读出的占位：%1").arg(out.mid(i, 40));
        return QString();
    }
    return out;
}

} // namespace

QString expandDateSql(const QString& sql, QString* error, QString* scanSql, QString* scanTest)
{
    if (scanSql) scanSql->clear();
    if (scanTest) scanTest->clear();
    QString scan, test;
    const QString out = expandDates(sql, error, &scan, &test);
    if (out.isEmpty()) return out;
    if (scanSql) *scanSql = scan;
    if (scanTest) *scanTest = test;
    return out;
}

const std::vector<DateColumn>& dateColumns()
{
    // A visit's exit is read against its entry: a day alone there is no
    // moment the rewrite may invent (midnight would end the visit before
    // it began), so it keeps what was written.
    static const std::vector<DateColumn> columns = {
        {"operation_log", "log_time"},
        {"member_card", "会员生日"},
        {"member_card", "发卡日期"},
        {"member_card", "截止日期"},
        {"card_money", "booked_at", true},
        {"stock_movement", "riqi", true},
        {"card_operation_log", "booked_at", true},
        {"accident_register", "事故日期"},
        {"visitor", "访问时间"},
        {"body_test", "测试时间"},
        {"training_plan", "做计划时间"},
        {"entry_log", "入场时间", true},
        {"entry_log", "出场时间", false, false},
        {"sale_header", "riqi", true},
        {"sale_line", "b_3", true},
        {"points_redemption", "riqi", true},
    };
    return columns;
}

const DateColumn* dateColumn(QStringView table, QStringView column)
{
    for (const DateColumn& c : dateColumns())
        if (table == QLatin1String(c.table) && column == QString::fromUtf8(c.column)) return &c;
    return nullptr;
}

namespace {

// rewritten_date(text, day_alone): the stored form of a readable date that
// is not in it; NULL for what stays as it is (no text, already stored,
// unreadable, or a day without a time where day_alone is 0).
void rewrittenDate(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // A number is read as the engine reads it, a Julian day.
    const int type = sqlite3_value_type(argv[0]);
    if (type != SQLITE_TEXT && type != SQLITE_INTEGER && type != SQLITE_FLOAT) return sqlite3_result_null(ctx);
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
    if (type == SQLITE_TEXT && out.size() == n && std::memcmp(out.constData(), s, size_t(n)) == 0)
        return sqlite3_result_null(ctx);
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

} // namespace

namespace {

// Runs work with rewritten_date() registered on db, and takes it off after.
bool withRewrittenDate(sqlite3* db, QString* error, const std::function<bool()>& work)
{
    if (sqlite3_create_function_v2(db, "rewritten_date", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, rewrittenDate,
                                   nullptr, nullptr, nullptr)
        != SQLITE_OK) {
        if (error) *error = engineText(db);
        return false;
    }
    const bool ok = work();
    sqlite3_create_function_v2(db, "rewritten_date", 2, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
    return ok;
}

// What the rewrite takes in a column: readable, and not in its stored form.
QString rewrittenWhere(const DateColumn& c)
{
    const QString column = QString::fromUtf8(c.column);
    return QStringLiteral("%1 AND rewritten_date(%2, %3) IS NOT NULL")
        .arg(unreadableDateSql(column))
        .arg(column)
        .arg(c.dayAlone ? 1 : 0);
}

} // namespace

bool normaliseStoredDates(sqlite3* db, QString* error)
{
    // One statement a column, stepped by the engine row after row: nothing
    // of the column is held here, whatever its size. A row whose stored form
    // would take a unique key another row holds (two body tests of a member
    // written 2026-3-5 and 2026-03-05, times a millisecond apart) keeps its
    // text, found by the unreadable rule, and the rest goes on.
    return withRewrittenDate(db, error, [&] {
        for (const DateColumn& c : dateColumns()) {
            const QString column = QString::fromUtf8(c.column), table = QString::fromUtf8(c.table);
            // The table's own order: an index of the column would move under the scan.
            const QByteArray update =
                QStringLiteral("UPDATE OR IGNORE %1 NOT INDEXED SET %2 = rewritten_date(%2, %3) WHERE %4")
                    .arg(table, column)
                    .arg(c.dayAlone ? 1 : 0)
                    .arg(rewrittenWhere(c))
                    .toUtf8();
            if (sqlite3_exec(db, update.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
                if (error) *error = engineText(db);
                return false;
            }
        }
        return true;
    });
}

bool holdsDatesToRewrite(sqlite3* db, bool* any, QString* error)
{
    *any = false;
    return withRewrittenDate(db, error, [&] {
        for (const DateColumn& c : dateColumns()) {
            // The unreadable rule as the column's partial index has it: the
            // engine looks there instead of reading every row.
            const QByteArray probe = QStringLiteral("SELECT 1 FROM %1 WHERE %2 AND %3 LIMIT 1")
                                         .arg(QString::fromUtf8(c.table))
                                         .arg(unreadableDateSql(QString::fromUtf8(c.column), c.required))
                                         .arg(rewrittenWhere(c))
                                         .toUtf8();
            sqlite3_stmt* st = nullptr;
            int rc = sqlite3_prepare_v2(db, probe.constData(), -1, &st, nullptr);
            if (rc == SQLITE_OK) rc = sqlite3_step(st);
            sqlite3_finalize(st);
            if (rc == SQLITE_ROW) {
                *any = true;
                return true;
            }
            if (rc != SQLITE_DONE) {
                if (error) *error = engineText(db);
                return false;
            }
        }
        return true;
    });
}

namespace {

// The period columns with a partial index of their unreadable dates, and
// what their rows are called where the operator meets them.
struct Findable {
    const char* table;
    const char* column;
    const char* rows;
};
constexpr Findable kFindable[] = {
    {"card_money", "booked_at", "会员存取款记录"},
    {"sale_header", "riqi", "消费和销售单"},
    {"sale_line", "b_3", "消费和销售明细"},
    {"entry_log", "入场时间", "进出场记录"},
    {"points_redemption", "riqi", "积分兑换记录"},
    {"stock_movement", "riqi", "进退货记录"},
    {"card_operation_log", "booked_at", "卡日常操作记录"},
    {"visitor", "访问时间", "来访记录"},
    {"body_test", "测试时间", "健身指数记录"},
    {"training_plan", "做计划时间", "训练计划"},
    {"member_card", "发卡日期", "会员卡的发卡日期"},
    {"member_card", "截止日期", "会员卡的截止日期"},
};

} // namespace

bool countUnplacedDates(sqlite3* db, std::vector<UnplacedDates>& found, QString* error, const QStringList& columns)
{
    found.clear();
    for (const Findable& f : kFindable) {
        const QString table = QLatin1String(f.table), column = QString::fromUtf8(f.column);
        if (!columns.isEmpty() && !columns.contains(table + QLatin1Char('.') + column)) continue;
        const DateColumn* c = dateColumn(table, column);
        QString sql = QStringLiteral("SELECT count(*) FROM %1 u WHERE %2")
                          .arg(table, unreadableDateSql(QStringLiteral("u.") + column, c && c->required));
        // A line without a day of its own is placed by its consumption's.
        for (const DayFrom& d : kDaysFrom) {
            if (table != QLatin1String(d.table) || column != QLatin1String(d.column)) continue;
            const DateColumn* from = dateColumn(QString::fromLatin1(d.fromTable), QString::fromLatin1(d.fromColumn));
            sql += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1 h WHERE h.%2 = u.%3 AND NOT %4)")
                       .arg(QLatin1String(d.fromTable), QLatin1String(d.fromKey), QLatin1String(d.key),
                            unreadableDateSql(QStringLiteral("h.") + QLatin1String(d.fromColumn), from && from->required));
        }
        sqlite3_stmt* st = nullptr;
        const QByteArray text = sql.toUtf8();
        int rc = sqlite3_prepare_v2(db, text.constData(), -1, &st, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(st);
        const qint64 rows = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW) {
            if (error) *error = engineText(db);
            return false;
        }
        if (rows > 0) found.push_back({table, column, rows});
    }
    return true;
}

QString unplacedDatesText(const std::vector<UnplacedDates>& found)
{
    QStringList lines;
    qint64 all = 0;
    for (const UnplacedDates& u : found) {
        for (const Findable& f : kFindable)
            if (u.table == QLatin1String(f.table) && u.column == QString::fromUtf8(f.column))
                lines << QStringLiteral("%1 %2 条").arg(QString::fromUtf8(f.rows)).arg(u.rows);
        all += u.rows;
    }
    if (all == 0) return {};
    return QStringLiteral("有 %1 条记录的日期无法识别（例如 2026-02-30、25:00:00、now），任何查询期间都不包含它们：\n%2\n"
                          "这些日期在列表中按原文显示，请在各自的窗口中改正。")
        .arg(all)
        .arg(lines.join(QLatin1String("；")));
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
