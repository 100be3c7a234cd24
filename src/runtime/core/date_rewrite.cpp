#include "runtime/core/date_rewrite.h"

#include "runtime/core/dates.h"
#include "runtime/core/engine_text.h"
#include "runtime/core/period_sql.h"
#include "runtime/core/raw_sqlite.h"
#include "runtime/core/schema_dates.h"
#include "runtime/core/schema_forms.h"

#include <cstring>
#include <functional>
#include <limits>
#include <vector>
#include <sqlite3.h>

namespace rt {

namespace {

// The length of a stored day without its time.
constexpr qsizetype kDayLength = 10;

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
    const QString stored = storedDateText(QString::fromUtf8(s, n));
    if (stored.isNull()) return sqlite3_result_null(ctx);
    if (stored.size() == kDayLength && sqlite3_value_int(argv[1]) == 0) return sqlite3_result_null(ctx);
    const QByteArray out = stored.toLatin1();
    if (type == SQLITE_TEXT && out.size() == n && std::memcmp(out.constData(), s, size_t(n)) == 0)
        return sqlite3_result_null(ctx);
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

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

// Where the rule places a row, its day in column: nowhere without a
// readable day (a sale line: where its consumption stands); at the day's
// own time where it holds one; else at the moment kept where it lies on
// the day, the moment its id was made with where that is a real one on
// the day, or the day alone. The triggers hold the same rule, written in
// db/schema.sql. prefix: "NEW." in a trigger, empty in a statement.
QString placeSql(const QString& prefix, const QString& column, const QString& parentPlace)
{
    const QString day = prefix + column, moment = prefix + QStringLiteral("booked_at"), id = prefix + QStringLiteral("id");
    const QString sql =
        QStringLiteral("CASE WHEN ($stored(%1)) THEN CASE WHEN length(%1) > 10 THEN %1 "
                       "WHEN length(%2) > 10 AND substr(%2, 1, 10) IS %1 THEN %2 "
                       "WHEN $idread(%3) AND $idday(%3) IS %1 THEN $idmoment(%3) ELSE %1 END%4 END")
            .arg(day, moment, id, parentPlace.isEmpty() ? QString() : QStringLiteral(" ELSE ") + parentPlace);
    return QString::fromUtf8(expandSchemaForms(sql.toUtf8().constData()));
}

// The tables kept with a place, parents first, each with the SQL of the
// place the rule gives its rows.
struct PlacedTable {
    QString table, moment, place;
    // Rows the rule holds for at a glance, reading no date and no id: a
    // place (in its stored form, by its CHECK) that is the day's own time,
    // or a time on the day alone; a day alone whose id was made on another.
    QString plainlyPlaced;
};

std::vector<PlacedTable> placedTables()
{
    const MomentOf* header = momentOf(u"sale_header", u"riqi");
    const MomentOf* line = momentOf(u"sale_line", u"b_3");
    if (!header || !line) return {};
    const QString consumption = QStringLiteral("(SELECT h.%1 FROM sale_header h WHERE h.id = sale_line.id_2)")
                                    .arg(QString::fromUtf8(header->moment));
    std::vector<PlacedTable> out;
    for (const MomentOf* m : {header, line, momentOf(u"points_redemption", u"riqi"), momentOf(u"stock_movement", u"riqi")}) {
        if (!m) return {};
        const QString day = QString::fromUtf8(m->column), moment = QString::fromUtf8(m->moment);
        const QString plainly =
            QStringLiteral("ifnull(CASE WHEN length(%1) = 10 THEN substr(%2, 1, 10) = %1 AND (length(%2) = 19 OR "
                           "substr(id, 1, 6) IS NOT substr(%1, 3, 2) || substr(%1, 6, 2) || substr(%1, 9, 2)) "
                           "ELSE %2 = %1 END, 0)")
                .arg(day, moment);
        out.push_back(
            {QString::fromUtf8(m->table), moment, placeSql({}, day, m == line ? consumption : QString()), plainly});
    }
    return out;
}

// Whether probe finds a row; false with *error when the engine fails.
bool findsRow(sqlite3* db, const QByteArray& probe, bool* found, QString* error)
{
    Statement st(db, probe);
    const int rc = st.prepared() ? st.step() : SQLITE_ERROR;
    *found = rc == SQLITE_ROW;
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) return true;
    if (error) *error = engineText(db);
    return false;
}

} // namespace

bool bringToPlaceRule(sqlite3* db, qint64* moved, QString* error)
{
    if (moved) *moved = 0;
    // Parents first: a consumption's place, once moved, moves its lines
    // without a day (the triggers), and the lines' own pass finds the rest.
    for (const PlacedTable& p : placedTables()) {
        const QByteArray update = QStringLiteral("UPDATE %1 NOT INDEXED SET %2 = %3 WHERE NOT %4 AND %2 IS NOT %3")
                                      .arg(p.table, p.moment, p.place, p.plainlyPlaced)
                                      .toUtf8();
        if (sqlite3_exec(db, update.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            if (error) *error = engineText(db);
            return false;
        }
        if (moved) *moved += sqlite3_changes64(db);
    }
    return true;
}

bool holdsRowsOffTheirPlace(sqlite3* db, bool* any, QString* error)
{
    *any = false;
    for (const PlacedTable& p : placedTables()) {
        const QByteArray probe = QStringLiteral("SELECT 1 FROM %1 NOT INDEXED WHERE NOT %4 AND %2 IS NOT %3 LIMIT 1")
                                     .arg(p.table, p.moment, p.place, p.plainlyPlaced)
                                     .toUtf8();
        if (!findsRow(db, probe, any, error)) return false;
        if (*any) return true;
    }
    return true;
}

bool holdsRowsOffTheirPlace(sqlite3* db, bool* any, QString* error, qint64 stretch, const std::atomic<bool>* stop)
{
    *any = false;
    for (const PlacedTable& p : placedTables()) {
        qint64 last = 0;
        {
            Statement end(db, QStringLiteral("SELECT max(rowid) FROM %1").arg(p.table).toUtf8());
            if (!end.prepared() || end.step() != SQLITE_ROW) {
                if (error) *error = engineText(db);
                return false;
            }
            last = sqlite3_column_int64(end.st(), 0);
        }
        const QByteArray probe = QStringLiteral("SELECT 1 FROM %1 NOT INDEXED WHERE rowid BETWEEN ? AND ? AND NOT %4 AND "
                                                "%2 IS NOT %3 LIMIT 1")
                                     .arg(p.table, p.moment, p.place, p.plainlyPlaced)
                                     .toUtf8();
        Statement st(db, probe);
        for (qint64 from = std::numeric_limits<qint64>::min(); !(stop && *stop);) {
            const qint64 to = from < 0   ? stretch
                : from >= last - stretch ? std::numeric_limits<qint64>::max()
                                         : from + stretch;
            sqlite3_reset(st.st());
            sqlite3_bind_int64(st.st(), 1, from);
            sqlite3_bind_int64(st.st(), 2, to);
            const int rc = st.prepared() ? st.step() : SQLITE_ERROR;
            if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
                if (error) *error = engineText(db);
                return false;
            }
            if ((*any = rc == SQLITE_ROW)) return true;
            if (to == std::numeric_limits<qint64>::max()) break;
            from = to + 1;
        }
        sqlite3_reset(st.st());
    }
    return true;
}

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
            if (!findsRow(db, probe, any, error)) return false;
            if (*any) return true;
        }
        return true;
    });
}

bool bringToRules(sqlite3* db, QString* error)
{
    bool dates = false, places = false;
    if (!holdsDatesToRewrite(db, &dates, error)) return false;
    if (!dates && !holdsRowsOffTheirPlace(db, &places, error)) return false;
    if (!dates && !places) return true;
    // Its own write transaction, unless the caller holds one (an upgrade).
    const bool own = sqlite3_get_autocommit(db) != 0;
    if (own && sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        if (error) *error = engineText(db);
        return false;
    }
    // The dates first: a day rewritten moves its row's place (the triggers).
    bool ok = (!dates || normaliseStoredDates(db, error)) && bringToPlaceRule(db, nullptr, error);
    if (ok && own && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        if (error) *error = engineText(db);
        ok = false;
    }
    if (!ok && own && !sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return ok;
}

} // namespace rt
