/*
 * Cuts the clock to hundredths and moves it past the last id under a lock, so concurrent callers
 * get different ids.
 */
#include "runtime/record_id.h"

#include <QDateTime>
#include <mutex>

namespace rt {

namespace {
std::mutex idLock;
QDateTime lastId;   // at hundredths
} // namespace

QString nextRecordId() { return nextRecordId(QDateTime::currentDateTime()); }

QString nextRecordId(const QDateTime& now)
{
    QDateTime at = now.addMSecs(-(now.time().msec() % 10));
    const std::lock_guard<std::mutex> hold(idLock);
    // Two calls at .237 give .230, then .240.
    if (lastId.isValid() && at <= lastId) at = lastId.addMSecs(10);
    lastId = at;
    return at.toString(QStringLiteral("yyMMddhhmmss"))
        + QStringLiteral("%1").arg(at.time().msec() / 10, 2, 10, QLatin1Char('0'));
}

} // namespace rt
