#include "runtime/core/date_rewrite.h"

#include "runtime/core/dates.h"
#include "runtime/core/engine_text.h"
#include "runtime/core/period_sql.h"
#include "runtime/core/raw_sqlite.h"
#include "runtime/core/schema_dates.h"
#include "runtime/core/schema_forms.h"

#include <algorithm>
#include <chrono>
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

// A range of rowids, both ends in it; kAllRows: the whole table.
struct Rows {
    qint64 from, to;
};
constexpr Rows kAllRows{std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};

// One pass of the rules over a table: the rewrite of a date column (date
// set) or the move of rows to the place rule. Their statements take the
// rows of a range of rowids (?1 to ?2), in the table's own order: an
// index of the column would move under the scan. look: whether a row of
// the range needs it, read only; write: it done to them; any: whether a
// row of the table needs it at all, found through the column's index of
// its unreadable dates (a date pass only).
struct RulePass {
    QString table;
    const DateColumn* date = nullptr;
    QByteArray look, write, any;
};

// A row whose stored form would take a unique key another row holds (two
// body tests of a member written 2026-3-5 and 2026-03-05, times a
// millisecond apart) keeps its text, found by the unreadable rule, and the
// rest goes on.
std::vector<RulePass> datePasses()
{
    std::vector<RulePass> out;
    for (const DateColumn& c : dateColumns()) {
        const QString column = QString::fromUtf8(c.column), table = QString::fromUtf8(c.table);
        const QString where = rewrittenWhere(c);
        RulePass pass{table, &c, {}, {}, {}};
        pass.look = QStringLiteral("SELECT 1 FROM %1 NOT INDEXED WHERE rowid BETWEEN ?1 AND ?2 AND %2 LIMIT 1")
                        .arg(table, where)
                        .toUtf8();
        pass.write = QStringLiteral("UPDATE OR IGNORE %1 NOT INDEXED SET %2 = rewritten_date(%2, %3) WHERE rowid "
                                    "BETWEEN ?1 AND ?2 AND %4")
                         .arg(table, column)
                         .arg(c.dayAlone ? 1 : 0)
                         .arg(where)
                         .toUtf8();
        // The unreadable rule as the column's partial index has it: the
        // engine looks there instead of reading every row.
        pass.any = QStringLiteral("SELECT 1 FROM %1 WHERE %2 AND %3 LIMIT 1")
                       .arg(table, unreadableDateSql(column, c.required), where)
                       .toUtf8();
        out.push_back(std::move(pass));
    }
    return out;
}

// Parents first: a consumption's place, once moved, moves its lines
// without a day (the triggers), and the lines' own pass finds the rest.
std::vector<RulePass> placePasses()
{
    std::vector<RulePass> out;
    for (const PlacedTable& p : placedTables()) {
        const QString off = QStringLiteral("NOT %1 AND %2 IS NOT %3").arg(p.plainlyPlaced, p.moment, p.place);
        RulePass pass{p.table, nullptr, {}, {}, {}};
        pass.look = QStringLiteral("SELECT 1 FROM %1 NOT INDEXED WHERE rowid BETWEEN ?1 AND ?2 AND %2 LIMIT 1")
                        .arg(p.table, off)
                        .toUtf8();
        pass.write = QStringLiteral("UPDATE %1 NOT INDEXED SET %2 = %3 WHERE rowid BETWEEN ?1 AND ?2 AND %4")
                         .arg(p.table, p.moment, p.place, off)
                         .toUtf8();
        out.push_back(std::move(pass));
    }
    return out;
}

// st over rows; *found (when given): whether it gave a row. False when the
// engine failed (its error on the connection). The statement is reset
// after: it holds no read open.
bool runOver(Statement& st, Rows rows, bool* found = nullptr)
{
    if (!st.prepared()) return false;
    sqlite3_bind_int64(st.st(), 1, rows.from);
    sqlite3_bind_int64(st.st(), 2, rows.to);
    const int rc = st.step();
    if (found) *found = rc == SQLITE_ROW;
    const bool ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
    sqlite3_reset(st.st());
    return ok;
}

} // namespace

bool bringToPlaceRule(sqlite3* db, qint64* moved, QString* error)
{
    if (moved) *moved = 0;
    // Parents first: a consumption's place, once moved, moves its lines
    // without a day (the triggers), and the lines' own pass finds the rest.
    for (const RulePass& pass : placePasses()) {
        Statement st(db, pass.write);
        if (!runOver(st, kAllRows)) {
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
    for (const RulePass& pass : placePasses()) {
        Statement look(db, pass.look);
        if (!runOver(look, kAllRows, any)) {
            if (error) *error = engineText(db);
            return false;
        }
        if (*any) return true;
    }
    return true;
}

bool holdsRowsOffTheirPlace(sqlite3* db, bool* any, QString* error, qint64 stretch, const std::atomic<bool>* stop)
{
    *any = false;
    for (const RulePass& pass : placePasses()) {
        qint64 last = 0;
        {
            Statement end(db, QStringLiteral("SELECT max(rowid) FROM %1").arg(pass.table).toUtf8());
            if (!end.prepared() || end.step() != SQLITE_ROW) {
                if (error) *error = engineText(db);
                return false;
            }
            last = sqlite3_column_int64(end.st(), 0);
        }
        Statement look(db, pass.look);
        for (qint64 from = std::numeric_limits<qint64>::min(); !(stop && *stop);) {
            const qint64 to = from < 0   ? stretch
                : from >= last - stretch ? std::numeric_limits<qint64>::max()
                                         : from + stretch;
            if (!runOver(look, {from, to}, any)) {
                if (error) *error = engineText(db);
                return false;
            }
            if (*any) return true;
            if (to == std::numeric_limits<qint64>::max()) break;
            from = to + 1;
        }
    }
    return true;
}

bool normaliseStoredDates(sqlite3* db, QString* error)
{
    // One statement a column, stepped by the engine row after row: nothing
    // of the column is held here, whatever its size.
    return withRewrittenDate(db, error, [&] {
        for (const RulePass& pass : datePasses()) {
            Statement st(db, pass.write);
            if (!runOver(st, kAllRows)) {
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
        for (const RulePass& pass : datePasses()) {
            if (!findsRow(db, pass.any, any, error)) return false;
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

bool bringToRulesInSteps(sqlite3* db, const RuleSteps& how, QString* error)
{
    const auto stopped = [&] { return how.stop && *how.stop; };
    const auto failed = [&] {
        if (error) *error = engineText(db);
        return false;
    };
    std::vector<RulePass> passes = datePasses();
    for (RulePass& p : placePasses()) passes.push_back(std::move(p));
    return withRewrittenDate(db, error, [&] {
        qint64 stretch = std::max<qint64>(how.firstStretch, 1);
        for (const RulePass& pass : passes) {
            if (stopped()) return false;
            if (pass.date) {
                bool any = false;
                if (!findsRow(db, pass.any, &any, error)) return false;
                if (!any) continue;
            }
            qint64 first = 0, last = 0;
            {
                Statement ends(db, QStringLiteral("SELECT min(rowid), max(rowid) FROM %1").arg(pass.table).toUtf8());
                if (!ends.prepared() || ends.step() != SQLITE_ROW) return failed();
                if (sqlite3_column_type(ends.st(), 0) == SQLITE_NULL) continue;
                first = sqlite3_column_int64(ends.st(), 0);
                last = sqlite3_column_int64(ends.st(), 1);
            }
            Statement look(db, pass.look), write(db, pass.write);
            for (qint64 from = first;;) {
                if (stopped()) return false;
                // The last range is open: rows a desk adds meanwhile come
                // through the triggers, already in their form.
                const bool end = quint64(last) - quint64(from) < quint64(stretch);
                const Rows rows{from, end ? std::numeric_limits<qint64>::max() : from + stretch - 1};
                bool found = false;
                if (!runOver(look, rows, &found)) return failed();
                if (found) {
                    bool wrote = false;
                    std::chrono::steady_clock::duration took{};
                    const bool went = how.step(pass.write, [&] {
                        const auto began = std::chrono::steady_clock::now();
                        wrote = runOver(write, rows);
                        took = std::chrono::steady_clock::now() - began;
                        return wrote;
                    });
                    if (!went) return wrote || stopped() ? false : failed();
                    // Steps kept near their aim whatever a row costs; the
                    // commit's flush costs the same whatever the range.
                    if (took > how.aim)
                        stretch = std::max<qint64>(stretch / 2, 1);
                    else if (took < how.aim / 4)
                        stretch = std::min<qint64>(stretch * 2, qint64(1) << 20);
                }
                if (end) break;
                from = rows.to + 1;
            }
        }
        return true;
    });
}

} // namespace rt
