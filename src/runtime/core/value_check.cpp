/*
 * Searches an open SQLite database for values the column types let in but the program's sums
 * cannot use: text, fractions or blobs in INTEGER columns, and cards with a balance or points
 * below zero. Both checks stop at the first offence and return a message for the operator; an
 * empty string means none was found. A reading that fails also returns text, taken from the
 * engine, and fills fault when one was given.
 */
#include "runtime/core/value_check.h"

#include "runtime/core/engine_text.h"
#include "runtime/core/money.h"
#include "runtime/core/raw_sqlite.h"
#include "runtime/core/table_words.h"
#include "runtime/core/transaction.h"

#include <QStringList>
#include <sqlite3.h>

namespace rt {

namespace {
// What the engine met on db, where a reading failed.
QString failedOn(sqlite3* db, StepFault* fault)
{
    if (fault) *fault = stepFault(db);
    return engineText(db);
}
} // namespace

// A text or a fraction there is not this program's data, and would come
// back as something else from every sum.
QString checkWholeNumbers(sqlite3* db, StepFault* fault)
{
    for (const QString& table : tablesOf(db)) {
        QStringList columns;
        {
            // table_info gives the name in column 1 and the declared type in column 2, so only
            // columns declared exactly INTEGER are tested.
            Statement info(db, ("PRAGMA table_info(" + rt::quotedIdentifier(table) + ")").toUtf8());
            while (info.prepared() && info.step() == SQLITE_ROW)
                if (columnText(info.st(), 2).compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                    columns << columnText(info.st(), 1);
        }
        if (columns.isEmpty()) continue;
        QStringList tests;
        // An INTEGER column in SQLite is only an affinity: it still stores 'abc' or 1.5 as given.
        // typeof() tells what a row really holds; NULL passes.
        for (const QString& c : columns)
            tests << QStringLiteral("typeof(%1) NOT IN ('integer', 'null')").arg(rt::quotedIdentifier(c));
        // The tests serve twice, as result columns and joined by OR as the condition. A row
        // holding 3 in a and 1.5 in b comes back as 0, 1, so b is named.
        Statement st(
            db,
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 LIMIT 1")
                .arg(tests.join(QStringLiteral(", ")), rt::quotedIdentifier(table), tests.join(QStringLiteral(" OR ")))
                .toUtf8());
        if (!st.prepared()) return failedOn(db, fault);
        const int rc = st.step();
        if (rc == SQLITE_ROW) {
            for (int i = 0; i < columns.size(); ++i)
                if (sqlite3_column_int(st.st(), i))
                    return QStringLiteral("不是本系统的数据：%1的 %2 列中有不是整数的值。")
                        .arg(tableWords(table), columns[i]);
        } else if (rc != SQLITE_DONE) {
            return failedOn(db, fault);
        }
    }
    return {};
}

// A card's balance and points are only ever taken while they cover what is
// taken.
QString checkNeverWritten(sqlite3* db, StepFault* fault)
{
    Statement st(db,
                 "SELECT 会员卡号, 卡余额, 卡积分 FROM member_card WHERE 卡余额 < 0 OR 卡积分 < 0 "
                 "ORDER BY 会员卡号 LIMIT 1");
    if (!st.prepared()) return failedOn(db, fault);
    const int rc = st.step();
    if (rc == SQLITE_ROW) {
        // When both are negative the balance is reported. The flag picks the column name and the
        // result column together, so name and figure agree.
        const bool balance = sqlite3_column_int64(st.st(), 1) < 0;
        return QStringLiteral("不是本系统的数据：%1的 %2 列中有负数（会员卡号 %3：%4）。")
            .arg(tableWords(QStringLiteral("member_card")), balance ? QStringLiteral("卡余额") : QStringLiteral("卡积分"),
                 columnText(st.st(), 0), rt::Money::fromFen(sqlite3_column_int64(st.st(), balance ? 1 : 2)).toString());
    }
    return rc == SQLITE_DONE ? QString() : failedOn(db, fault);
}

} // namespace rt
