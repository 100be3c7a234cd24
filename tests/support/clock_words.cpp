/*
 * Makes a database file whose date columns hold words such as "now" as plain text, and checks
 * later that such a file kept them and that the date rules take none of them for a date.
 * writeClockWords upgrades a copy of the first version, writes marked rows past the triggers and
 * answers the columns that took the words; clockWordsKept takes such a list and reports what
 * differs. Both find the rows by the same key column and rely on the same order of words.
 */
#include "support/clock_words.h"

#include "runtime/core/dates.h"
#include "runtime/core/period_sql.h"
#include "runtime/core/schema_dates.h"
#include "runtime/core/schema.h"

#include <QFile>
#include <algorithm>
#include <iterator>
#include <sqlite3.h>

namespace testing_support {

// The first column listed is the key that marks a row, so its value must be 'W%1'. Date columns
// are left out: writeClockWords adds them from rt::dateColumns(), and a table with none there
// would give an INSERT with an empty place in its list, which fails. With n = 2 the card_money
// values start 'W2', '存款', 100, 'sys'.
const DateRowTable kDateRowTables[13] = {
    {"operation_log", "operator_name", "'W%1'"},
    {"member_card", "会员卡号", "'W%1'"},
    {"card_money", "会员卡号, kind, amount, operator_name", "'W%1', '存款', 100, 'sys'"},
    {"stock_movement", "id, bianhao, io, shu", "'W%1', 'G1', '进货', 1"},
    {"card_operation_log", "会员卡号, operator_name, new_state", "'W%1', 'sys', '挂失'"},
    {"accident_register", "reg_id", "'W%1'"},
    {"visitor", "客户编号", "'W%1'"},
    {"body_test", "id, 会员号", "'W%1', 'W%1'"},
    {"training_plan", "会员卡号", "'W%1'"},
    {"entry_log", "id, 会员卡号, 手牌号, operator_name", "'W%1', 'W%1', 'T', 'sys'"},
    {"sale_header", "id", "'W%1'"},
    {"sale_line", "id, id_2", "'W%1', 'W%1'"},
    {"points_redemption", "id, bianhao, name, shu, jf", "'W%1', 'G1', 'g', 1, 1"},
};

// Word n goes into row Wn, and the check joins them in this order. They enter the SQL and the
// joined text unescaped, so none may hold a quote or a '|'.
const char* const kClockWords[5] = {"now", "NOW", "Now", " now ", "subsec"};

QString dateRowKey(const QString& table)
{
    const auto t = std::find_if(std::begin(kDateRowTables), std::end(kDateRowTables),
                                [&](const DateRowTable& r) { return table == QLatin1String(r.name); });
    return t == std::end(kDateRowTables) ? QString() : QString::fromUtf8(t->columns).section(QLatin1Char(','), 0, 0);
}

namespace {

// Text of the first column of the first row. No row, a NULL and a failed statement all answer an
// empty string; the first and the last also set error when it is given.
QString firstValue(sqlite3* db, const QString& sql, QString* error = nullptr)
{
    sqlite3_stmt* st = nullptr;
    QString out;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    else if (error)
        *error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    return out;
}

bool run(sqlite3* db, const QString& sql, QString* error)
{
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    if (error) *error = QString::fromUtf8(sqlite3_errmsg(db)) + QStringLiteral(": ") + sql;
    return false;
}

} // namespace

QStringList writeClockWords(const QString& file, int version, QString* error)
{
    QFile::remove(file);
    if (!QFile::copy(QStringLiteral(CLUBMAIN_V1_DB), file)) {
        *error = QStringLiteral("no copy of the first version");
        return {};
    }
    // The copy takes over the permissions of its source, and a read-only file could not be
    // upgraded.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    sqlite3* db = nullptr;
    QStringList holding;
    bool ok = sqlite3_open(QFile::encodeName(file).constData(), &db) == SQLITE_OK
        && rt::upgradeDatabase(db, file, rt::schemaSteps(), version, error, nullptr, false);
    // Past the triggers, which refuse such a date, and back as they were.
    QStringList triggers;
    sqlite3_stmt* st = nullptr;
    if (ok
        && sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_master WHERE type = 'trigger'", -1, &st, nullptr)
            == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) {
            triggers << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
            ok = ok
                && run(db, QStringLiteral("DROP TRIGGER ") + reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                       error);
        }
    sqlite3_finalize(st);
    for (const DateRowTable& t : kDateRowTables) {
        QStringList dates;
        for (const rt::DateColumn& c : rt::dateColumns())
            if (QLatin1String(c.table) == QLatin1String(t.name)) dates << QString::fromUtf8(c.column);
        const QString key = dateRowKey(QLatin1String(t.name));
        // Rows go in with a valid day in each date column, so a column that refuses the words
        // below still holds a readable date.
        for (int n = 1; ok && n <= int(std::size(kClockWords)); ++n) {
            QStringList days;
            for (qsizetype i = 0; i < dates.size(); ++i) days << QStringLiteral("'2026-03-05 10:00:00'");
            ok = run(db,
                     QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (%4, %5)")
                         .arg(QLatin1String(t.name), QString::fromUtf8(t.columns), dates.join(QLatin1String(", ")),
                              QString::fromUtf8(t.values).arg(n), days.join(QLatin1String(", "))),
                     error);
        }
        // One UPDATE per column sets all five rows. SQLite undoes a statement that fails, so a
        // refusal leaves the day in all five and does not hinder the next column; it is an
        // expected outcome, hence no error text and no change to ok.
        for (const QString& column : dates) {
            if (!ok) break;
            // An index of that version that reads the clock refuses it.
            const bool held =
                run(db,
                    QStringLiteral("UPDATE %1 SET %2 = CASE %3 %4 END WHERE %3 LIKE 'W%'")
                        .arg(QLatin1String(t.name), column, key,
                             [&] {
                                 QString cases;
                                 // Builds WHEN 'W1' THEN 'now' WHEN 'W2' THEN 'NOW' and so on. The
                                 // CASE has no ELSE, so another key starting with W would get
                                 // NULL: the copied database must have none in these tables.
                                 for (int n = 1; n <= int(std::size(kClockWords)); ++n)
                                     cases += QStringLiteral("WHEN 'W%1' THEN '%2' ").arg(n).arg(kClockWords[n - 1]);
                                 return cases;
                             }()),
                    nullptr);
            if (held) holding << QLatin1String(t.name) + QLatin1Char('.') + column;
        }
    }
    // Creating a trigger does not look at rows already stored, so the words stay.
    for (const QString& sql : triggers) ok = ok && run(db, sql, error);
    sqlite3_close(db);
    return ok ? holding : QStringList();
}

QString clockWordsKept(const QString& file, const QStringList& columns)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return QStringLiteral("cannot open");
    // SQLite keeps functions per connection, so they are registered on this one before the SQL of
    // the date rules is prepared.
    rt::registerDateFunctions(db);
    QStringList words;
    for (const char* w : kClockWords) words << QString::fromLatin1(w);
    QStringList wrong;
    for (const QString& name : columns) {
        const QString table = name.section(QLatin1Char('.'), 0, 0), column = name.section(QLatin1Char('.'), 1);
        const rt::DateColumn* c = rt::dateColumn(table, column);
        const QString mine = dateRowKey(table) + QStringLiteral(" LIKE 'W%'");
        // W1 was inserted first, so rowid order must give now|NOW|Now| now |subsec; the comparison
        // minds case and blanks.
        const QString kept =
            firstValue(db,
                       QStringLiteral("SELECT group_concat(%1, '|') FROM (SELECT %1 FROM %2 WHERE %3 ORDER BY rowid)")
                           .arg(column, table, mine));
        if (kept != words.join(QLatin1Char('|'))) wrong << name + QStringLiteral(" holds ") + kept;
        const QString found = firstValue(db,
                                         QStringLiteral("SELECT count(*) FROM %1 WHERE %2 AND %3")
                                             .arg(table, rt::unreadableDateSql(column, c && c->required), mine));
        if (found != QString::number(words.size())) wrong << name + QStringLiteral(" unreadable: ") + found;
        sqlite3_stmt* st = nullptr;
        const QByteArray counted = QStringLiteral("SELECT count(*) FROM %1 WHERE %2 AND %3")
                                       .arg(table, rt::periodSql(table, column), mine)
                                       .toUtf8();
        if (sqlite3_prepare_v2(db, counted.constData(), -1, &st, nullptr) != SQLITE_OK) {
            wrong << name + QStringLiteral(" period: ") + QString::fromUtf8(sqlite3_errmsg(db));
        } else {
            // The widest period that four-digit years allow: a word counted here was taken for
            // some moment.
            sqlite3_bind_text(st, sqlite3_bind_parameter_index(st, ":period_start"), "0001-01-01 00:00:00", -1,
                              SQLITE_STATIC);
            sqlite3_bind_text(st, sqlite3_bind_parameter_index(st, ":period_end"), "9999-12-31 23:59:59", -1, SQLITE_STATIC);
            if (sqlite3_step(st) != SQLITE_ROW || sqlite3_column_int(st, 0) != 0)
                wrong << name + QStringLiteral(" in a period: ") + QString::number(sqlite3_column_int(st, 0));
        }
        sqlite3_finalize(st);
    }
    // Only the first row is read: "ok", or else the first problem found.
    const QString check = firstValue(db, QStringLiteral("PRAGMA integrity_check"));
    if (check != QLatin1String("ok")) wrong << check;
    sqlite3_close(db);
    return wrong.join(QLatin1Char('\n'));
}

} // namespace testing_support
