/*
 * Copies a database file, adds generated members to it and gives benchmarks two connections to
 * that same copy, one through rt::Transaction and one through RawDb. Function-local statics hold
 * it all, so the first use builds each part and its success or failure lasts for the process. The
 * ready checks come before any other use: they test the fixture, then the layer, then the raw
 * connection, and turn a stored error into a skipped benchmark. Row values depend only on the row
 * index and row count, so runs at the same scale see the same data.
 */
#include "member_db.h"

#include "delivered_db.h"
#include "raw_db.h"
#include "support.h"
#include "runtime/dw/datacore.h"
#include "runtime/core/transaction.h"

#include <QDate>
#include <benchmark/benchmark.h>

namespace bench {

namespace {

// An empty file marks failure, with the reason kept in error.
struct Fixture {
    QString file, error;
    Fixture()
    {
        file = deliveredCopyFile(&error);
        if (file.isEmpty()) return;
        RawDb db(file);
        const int n = memberCount();
        // The chain stops at the first failing step. BEGIN travels with CREATE TABLE and COMMIT
        // comes last, so all the inserts share one transaction rather than committing row by row.
        const bool ok = db.ok()
            && db.exec("CREATE TABLE member (card_no TEXT PRIMARY KEY, name TEXT, sex TEXT, phone TEXT, balance INTEGER, "
                       "points INTEGER, card_type TEXT, state TEXT, opened TEXT, address TEXT, visited TEXT, rate REAL); "
                       "BEGIN",
                       &error)
            && db.fill(
                "INSERT INTO member VALUES (?,?,?,?,?,?,?,?,?,?,?,?)", n,
                [n](RawStatement& q, int i) {
                    // With 100,000 rows, i = 42 gives name number 332598 % 100000 = 32598, phone
                    // 13900000042, balance 5754, visited 2026-07-15 18:42:54 and rate 0.92. Days
                    // stop at 28, so the date is valid in every month.
                    q.bind(1, cardNo(i))
                        .bind(2, QStringLiteral("会员%1").arg((i * 7919) % n))
                        .bind(3, i % 2 ? QStringLiteral("男") : QStringLiteral("女"))
                        .bind(4, QStringLiteral("1390000%1").arg(i % 10000, 4, 10, QLatin1Char('0')))
                        .bind(5, qint64(i) * 137 % 1000000)
                        .bind(6, i % 5000)
                        .bind(7, i % 3 ? QStringLiteral("储值卡") : QStringLiteral("计次卡"))
                        .bind(8, i % 10 ? QStringLiteral("启用") : QStringLiteral("挂失"))
                        .bind(9, QStringLiteral("2026-%1-01").arg(i % 12 + 1, 2, 10, QLatin1Char('0')))
                        .bind(10, QStringLiteral("健身路%1号").arg(i))
                        .bind(11,
                              QStringLiteral("2026-%1-%2 %3:%4:%5")
                                  .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                                  .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                                  .arg(i % 24, 2, 10, QLatin1Char('0'))
                                  .arg(i % 60, 2, 10, QLatin1Char('0'))
                                  .arg((i * 7) % 60, 2, 10, QLatin1Char('0')))
                        .bind(12, 0.5 + (i % 50) / 100.0);
                },
                &error)
            && db.exec("COMMIT", &error);
        if (!ok) {
            // If the connection never opened, no exec or fill ran to set error, so the
            // connection's own text is taken.
            if (error.isEmpty()) error = db.error();
            file.clear();
        }
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

} // namespace

int memberCount() { return scaled(100000); }

QString cardNo(int i) { return QStringLiteral("C%1").arg(i, 8, 10, QLatin1Char('0')); }

QString memberDatabase() { return fixture().file; }
QString memberError() { return fixture().error; }

rt::Transaction& layer()
{
    // Never deleted, so it stays connected until the process ends. The outcome of connect() is not
    // looked at here; memberReady() tests it.
    static rt::Transaction* t = [] {
        auto* t = new rt::Transaction(QStringLiteral("bench"));
        t->DBMS = QStringLiteral("sqlite");
        t->Database = memberDatabase();
        t->connect();
        return t;
    }();
    return *t;
}

RawDb& raw()
{
    static RawDb* db = new RawDb(memberDatabase());
    return *db;
}

// Widening to 64 bits before multiplying keeps the product from overflowing int at large indexes.
QString memberCardName(int i) { return QStringLiteral("会员%1").arg(qint64(i) * 7919 % memberCount()); }

bool memberCardsReady(benchmark::State& state)
{
    if (!memberReady(state)) return false;
    // Runs once, after memberReady() has proved raw() usable; a second run would insert the same
    // card numbers again. Only the member table is created above, so member_card has to exist in
    // the copied database already.
    static const QString error = [] {
        QString why;
        RawDb& db = raw();
        const auto at = [](int i, int hour) {
            return QStringLiteral("2026-%1-%2 %3:00:00")
                .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                .arg(hour, 2, 10, QLatin1Char('0'));
        };
        const bool ok = db.exec("BEGIN", &why)
            && db.fill(
                "INSERT INTO member_card (会员卡号, 会员姓名, 会员生日, 卡类型, 卡状态, 卡余额, 卡积分, 累计消费金额, "
                "卡面值, 卡有效次数, 发卡日期, 截止日期, 推荐人) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)",
                memberCount(),
                [&](RawStatement& q, int i) {
                    // Bind numbers follow the column list of the INSERT. Odd cards name card i / 2
                    // as referrer, so card 43 points to C00000021, a row inserted earlier; even
                    // cards bind a null string.
                    q.bind(1, cardNo(i))
                        .bind(2, memberCardName(i))
                        .bind(3, QDate(1960, 1, 1).addDays(i % 15000).toString(Qt::ISODate))
                        .bind(4, i % 3 ? QStringLiteral("储值卡") : QStringLiteral("计次卡"))
                        .bind(5, i % 10 ? QStringLiteral("启用") : QStringLiteral("挂失"))
                        .bind(6, qint64(i) * 137 % 1000000)
                        .bind(7, qint64(i % 5000) * 100)
                        .bind(8, qint64(i) * 31 % 5000000)
                        .bind(9, qint64(100000))
                        .bind(10, i % 30)
                        .bind(11, at(i, i % 24))
                        .bind(12, at(i + 6, 23))
                        .bind(13, i % 2 ? cardNo(i / 2) : QString());
                },
                &why)
            && db.exec("COMMIT", &why);
        return ok ? QString() : why.isEmpty() ? db.error() : why;
    }();
    if (error.isEmpty()) return true;
    state.SkipWithError(("member cards: " + error).toStdString().c_str());
    return false;
}

void fillMemberReport(rt::DataCore& d, int rows)
{
    d.SetRedraw(false);
    for (int i = 0; i < rows; ++i) {
        const long r = d.InsertRow(0);
        d.SetItem(r, QStringLiteral("card_no"), QStringLiteral("C%1").arg(i, 8, 10, QLatin1Char('0')));
        d.SetItem(r, QStringLiteral("name"), QStringLiteral("会员%1").arg((i * 7919) % rows));
        d.SetItem(r, QStringLiteral("sex"), i % 2 ? QStringLiteral("男") : QStringLiteral("女"));
        d.SetItem(r, QStringLiteral("phone"), QStringLiteral("1390000%1").arg(i % 10000, 4, 10, QLatin1Char('0')));
        // The same integer formula as the database rows, read here as fen: row 42 holds 5754 fen,
        // or 57.54.
        d.SetItem(r, QStringLiteral("balance"), rt::Money::fromFen(qint64(i) * 137 % 1000000));
        d.SetItem(r, QStringLiteral("points"), i % 5000);
        d.SetItem(r, QStringLiteral("card_type"), i % 3 ? QStringLiteral("储值卡") : QStringLiteral("计次卡"));
        d.SetItem(r, QStringLiteral("opened"), QDate(2026, 1, 1).addDays(i % 365));
    }
    d.SetRedraw(true);
}

bool memberReady(benchmark::State& state)
{
    // Tested first because layer() and raw() open this path once and keep the result; they should
    // not be created on an empty one.
    if (memberDatabase().isEmpty()) {
        state.SkipWithError(("fixture: " + memberError()).toStdString().c_str());
        return false;
    }
    if (!layer().isConnected()) {
        state.SkipWithError(("layer: " + layer().SQLErrText).toStdString().c_str());
        return false;
    }
    if (!raw().ok()) {
        state.SkipWithError(("raw: " + raw().error()).toStdString().c_str());
        return false;
    }
    return true;
}

} // namespace bench
