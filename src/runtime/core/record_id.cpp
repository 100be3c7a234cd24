#include "runtime/core/record_id.h"

#include "runtime/core/transaction.h"

#include <QDateTime>
#include <mutex>

namespace rt {

namespace {

// Ids are wall-clock readings compared as written: the arithmetic runs on
// the fields as they are (tagged UTC), so a daylight-saving change neither
// skips nor repeats an hour of ids.
QDateTime fieldsOf(const QDateTime& now)
{
    const QTime t = now.time();
    return QDateTime(now.date(), QTime(t.hour(), t.minute(), t.second(), t.msec() - t.msec() % 10), Qt::UTC);
}

QDateTime parse(const QString& id)
{
    if (id.size() != 14) return {};
    int f[7];
    for (int i = 0; i < 7; ++i) {
        bool ok = false;
        f[i] = QStringView(id).mid(2 * i, 2).toInt(&ok);
        if (!ok) return {};
    }
    const QDate d(2000 + f[0], f[1], f[2]);
    const QTime t(f[3], f[4], f[5], f[6] * 10);
    if (!d.isValid() || !t.isValid()) return {};
    return QDateTime(d, t, Qt::UTC);
}

QString format(const QDateTime& at)
{
    const QDate d = at.date();
    const QTime t = at.time();
    return QString::asprintf("%02d%02d%02d%02d%02d%02d%02d", d.year() % 100, d.month(), d.day(), t.hour(), t.minute(),
                             t.second(), t.msec() / 10);
}

QDateTime after(const QDateTime& last, const QDateTime& now)
{
    if (last.isValid() && now <= last) return last.addMSecs(10);
    return now;
}

// This process's last id, so that its own ids never repeat whatever the
// database holds (another database, a unit rolled back).
std::mutex processLock;
QDateTime processLast;

const QString kReadLast = QStringLiteral("SELECT last_id FROM record_id_last WHERE only_row = 1");
// The compare matters only without a transaction (AutoCommit): inside a unit
// the write lock already keeps every other instance out.
const QString kWriteLast =
    QStringLiteral("INSERT INTO record_id_last (only_row, last_id) VALUES (1, ?) "
                   "ON CONFLICT (only_row) DO UPDATE SET last_id = excluded.last_id WHERE record_id_last.last_id = ?");

} // namespace

QString recordIdAfter(const QString& last, const QDateTime& now) { return format(after(parse(last), fieldsOf(now))); }

QDateTime recordIdTime(const QString& id)
{
    const QDateTime at = parse(id);
    return at.isValid() ? QDateTime(at.date(), at.time()) : QDateTime();
}

QStringList claimRecordIds(Transaction& t, int count)
{
    if (count < 1) return {};
    if (t.beginWrite() != 0) return {};
    for (int attempt = 0; attempt < 100; ++attempt) {
        Row r;
        const int rc = t.selectInto(kReadLast, {}, r);
        if (rc < 0) return {};
        const QString stored = rc == 0 ? r.str(0) : QString();
        QStringList ids;
        {
            const QDateTime now = fieldsOf(QDateTime::currentDateTime());
            const std::lock_guard<std::mutex> hold(processLock);
            QDateTime at = parse(stored);
            if (processLast.isValid() && (!at.isValid() || processLast > at)) at = processLast;
            for (int i = 0; i < count; ++i) {
                at = after(at, now);
                ids << format(at);
            }
            processLast = at;
        }
        if (t.exec(kWriteLast, {ids.last(), stored}) != 0) return {};
        if (t.SQLNRows == 1) return ids;
    }
    t.setError({-1, QStringLiteral("无法取得新的记录编号")});
    return {};
}

QString claimRecordId(Transaction& t)
{
    const QStringList ids = claimRecordIds(t, 1);
    return ids.isEmpty() ? QString() : ids.first();
}

} // namespace rt
