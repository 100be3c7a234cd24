#include "admin/journal_check.h"

#include <QFile>
#include <algorithm>
#include <cstring>

namespace admin {

namespace {

quint32 bigEndian32(const char* p)
{
    const auto* u = reinterpret_cast<const uchar*>(p);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

quint32 littleEndian32(const char* p)
{
    const auto* u = reinterpret_cast<const uchar*>(p);
    return (quint32(u[3]) << 24) | (quint32(u[2]) << 16) | (quint32(u[1]) << 8) | quint32(u[0]);
}

bool powerOfTwoIn(quint32 v, quint32 low, quint32 high) { return v >= low && v <= high && (v & (v - 1)) == 0; }

const char kJournalMagic[8] = {'\xd9', '\xd5', '\x05', '\xf9', '\x20', '\xa1', '\x63', '\xd7'};
// The header fields the roll back reads: magic, record count, checksum
// initialiser, original size, sector size, page size.
constexpr int kJournalHeaderFields = 28;
// A record count that means "as many as the file holds".
constexpr quint32 kRecordsToTheEnd = 0xffffffff;

// The engine's journal checksum: the initialiser plus every 200th byte of
// the page, from the end.
quint32 journalChecksum(quint32 init, const char* page, int pageSize)
{
    quint32 sum = init;
    for (int i = pageSize - 200; i > 0; i -= 200) sum += uchar(page[i]);
    return sum;
}

// The log's running checksum over data, in 32-bit words of the byte order
// its header names.
void walChecksum(bool big, const char* data, qint64 n, quint32& s0, quint32& s1)
{
    for (qint64 i = 0; i + 8 <= n; i += 8) {
        const quint32 x0 = big ? bigEndian32(data + i) : littleEndian32(data + i);
        const quint32 x1 = big ? bigEndian32(data + i + 4) : littleEndian32(data + i + 4);
        s0 += x0 + s1;
        s1 += x1 + s0;
    }
}

} // namespace

JournalCheck checkJournal(const QString& path)
{
    JournalCheck r;
    QFile f(path);
    if (f.size() <= 0) return r;
    if (!f.open(QIODevice::ReadOnly)) {
        r.hot = true;
        r.problem = QStringLiteral("不能读取 %1（%2），不能恢复。").arg(path, f.errorString());
        return r;
    }
    const qint64 size = f.size();
    QByteArray header = f.read(kJournalHeaderFields);
    // A journal not yet synced keeps its header zero: the engine leaves it,
    // and the writer had not touched the file yet.
    if (header.isEmpty() || header[0] == '\0') return r;
    r.hot = true;
    const QString broken =
        QStringLiteral("备份文件旁的日志文件（%1）已损坏，其中未提交的修改不能撤销，不能恢复。").arg(path);
    if (header.size() < kJournalHeaderFields || !header.startsWith(QByteArray::fromRawData(kJournalMagic, 8))) {
        r.problem = broken;
        return r;
    }
    const quint32 sector = bigEndian32(header.constData() + 20);
    const quint32 pageSize = bigEndian32(header.constData() + 24);
    if (!powerOfTwoIn(sector, 32, 65536) || !powerOfTwoIn(pageSize, 512, 65536)) {
        r.problem = broken;
        return r;
    }
    // The page that holds the engine's locks is never journalled; a record
    // naming it (or page 0) ends the roll back where it stands.
    const quint32 lockPage = 0x40000000u / pageSize + 1;
    const qint64 recordSize = qint64(pageSize) + 8;
    qint64 segment = 0;
    for (;;) {
        const quint32 promised = bigEndian32(header.constData() + 8);
        const quint32 init = bigEndian32(header.constData() + 12);
        qint64 at = segment + sector;
        const bool toTheEnd = promised == 0 || promised == kRecordsToTheEnd;
        const qint64 count = toTheEnd ? std::max<qint64>(0, (size - at) / recordSize) : qint64(promised);
        for (qint64 i = 0; i < count; ++i, at += recordSize) {
            QByteArray record;
            if (f.seek(at)) record = f.read(recordSize);
            if (record.size() < recordSize) {
                r.problem = QStringLiteral("备份文件旁的日志文件（%1）不完整：应有 %2 页的记录，只有 %3 "
                                           "页，其中未提交的修改不能全部撤销，不能恢复。")
                                .arg(path)
                                .arg(count)
                                .arg(i);
                return r;
            }
            const quint32 page = bigEndian32(record.constData());
            if (page == 0 || page == lockPage
                || journalChecksum(init, record.constData() + 4, int(pageSize))
                    != bigEndian32(record.constData() + 4 + pageSize)) {
                r.problem = broken;
                return r;
            }
        }
        if (toTheEnd) return r;
        // The next segment's header starts at the next sector; none there
        // (no magic, as a header not yet synced has) ends the journal, for
        // the engine as here. One cut inside ends it for the engine too,
        // with that segment's pages left in the file.
        segment = ((at - 1) / sector + 1) * sector;
        header.clear();
        if (f.seek(segment)) header = f.read(kJournalHeaderFields);
        if (header.isEmpty() || !QByteArray::fromRawData(kJournalMagic, 8).startsWith(header.left(8))) return r;
        if (header.size() < kJournalHeaderFields) {
            r.problem = broken;
            return r;
        }
    }
}

bool walHoldsCommits(const QString& path, QString* problem)
{
    constexpr int kHeader = 32, kFrameHeader = 24;
    QFile f(path);
    if (f.size() < kHeader) return false;
    if (!f.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("不能读取 %1（%2），不能恢复。").arg(path, f.errorString());
        return true;
    }
    const QByteArray header = f.read(kHeader);
    if (header.size() < kHeader) return false;
    const quint32 magic = bigEndian32(header.constData());
    const quint32 pageSize = bigEndian32(header.constData() + 8);
    // A header the engine does not take leaves the log empty for it.
    if ((magic & 0xfffffffe) != 0x377f0682 || !powerOfTwoIn(pageSize, 512, 65536)) return false;
    const bool big = magic & 1;
    quint32 s0 = 0, s1 = 0;
    walChecksum(big, header.constData(), 24, s0, s1);
    if (s0 != bigEndian32(header.constData() + 24) || s1 != bigEndian32(header.constData() + 28)) return false;
    // A version the engine does not know: it would not open the file at all.
    if (bigEndian32(header.constData() + 4) != 3007000) {
        *problem = QStringLiteral("备份文件旁的日志文件（%1）不能读入，不能恢复。").arg(path);
        return true;
    }
    const qint64 frameSize = kFrameHeader + qint64(pageSize);
    for (qint64 at = kHeader; at + frameSize <= f.size(); at += frameSize) {
        QByteArray frame;
        if (f.seek(at)) frame = f.read(frameSize);
        if (frame.size() < frameSize) break;
        const char* d = frame.constData();
        if (bigEndian32(d) == 0 || std::memcmp(d + 8, header.constData() + 16, 8) != 0) break;
        walChecksum(big, d, 8, s0, s1);
        walChecksum(big, d + kFrameHeader, pageSize, s0, s1);
        if (s0 != bigEndian32(d + 16) || s1 != bigEndian32(d + 20)) break;
        // A commit frame names the database's size after it.
        if (bigEndian32(d + 4) != 0) return true;
    }
    return false;
}

} // namespace admin
