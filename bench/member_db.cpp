#include "member_db.h"

#include "runtime/dw/datacore.h"

#include <QDate>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace bench {

namespace {
struct Fixture {
    QTemporaryDir dir;
    QString file;
    Fixture()
    {
        file = dir.filePath(QStringLiteral("bench.db"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
            db.setDatabaseName(file);
            db.open();
            QSqlQuery q(db);
            q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            q.exec(QStringLiteral("CREATE TABLE member (card_no TEXT PRIMARY KEY, name TEXT, sex TEXT, phone TEXT, "
                                  "balance INTEGER, points INTEGER, card_type TEXT, state TEXT, opened TEXT, address TEXT, "
                                  "visited TEXT, rate REAL)"));
            db.transaction();
            q.prepare(QStringLiteral("INSERT INTO member VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"));
            for (int i = 0; i < kMembers; ++i) {
                q.addBindValue(cardNo(i));
                q.addBindValue(QStringLiteral("会员%1").arg((i * 7919) % kMembers));
                q.addBindValue(i % 2 ? QStringLiteral("男") : QStringLiteral("女"));
                q.addBindValue(QStringLiteral("1390000%1").arg(i % 10000, 4, 10, QLatin1Char('0')));
                q.addBindValue(qlonglong(i) * 137 % 1000000);
                q.addBindValue(i % 5000);
                q.addBindValue(i % 3 ? QStringLiteral("储值卡") : QStringLiteral("计次卡"));
                q.addBindValue(i % 10 ? QStringLiteral("启用") : QStringLiteral("挂失"));
                q.addBindValue(QStringLiteral("2026-%1-01").arg(i % 12 + 1, 2, 10, QLatin1Char('0')));
                q.addBindValue(QStringLiteral("健身路%1号").arg(i));
                q.addBindValue(QStringLiteral("2026-%1-%2 %3:%4:%5")
                                   .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                                   .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                                   .arg(i % 24, 2, 10, QLatin1Char('0'))
                                   .arg(i % 60, 2, 10, QLatin1Char('0'))
                                   .arg((i * 7) % 60, 2, 10, QLatin1Char('0')));
                q.addBindValue(0.5 + (i % 50) / 100.0);
                q.exec();
            }
            db.commit();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("setup"));
    }
};
} // namespace

QString cardNo(int i) { return QStringLiteral("C%1").arg(i, 8, 10, QLatin1Char('0')); }

QString memberDatabase()
{
    static Fixture f;
    return f.file;
}

rt::Transaction& layer()
{
    static rt::Transaction* t = [] {
        auto* t = new rt::Transaction(QStringLiteral("bench"));
        t->DBMS = QStringLiteral("sqlite");
        t->Database = memberDatabase();
        t->connect();
        return t;
    }();
    return *t;
}

QSqlDatabase raw()
{
    static const bool opened = [] {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(memberDatabase());
        return db.open();
    }();
    (void)opened;
    return QSqlDatabase::database(QStringLiteral("raw"));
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
        d.SetItem(r, QStringLiteral("balance"), rt::Money::fromFen(qint64(i) * 137 % 1000000));
        d.SetItem(r, QStringLiteral("points"), i % 5000);
        d.SetItem(r, QStringLiteral("card_type"), i % 3 ? QStringLiteral("储值卡") : QStringLiteral("计次卡"));
        d.SetItem(r, QStringLiteral("opened"), QDate(2026, 1, 1).addDays(i % 365));
    }
    d.SetRedraw(true);
}

} // namespace bench
