#include "runtime/core/journal_check.h"

#include <QFile>
#include <QtEndian>
#include <cstring>

namespace rt {

namespace {

bool powerOfTwoIn(quint32 v, quint32 low, quint32 high) { return v >= low && v <= high && (v & (v - 1)) == 0; }

// The log's running checksum over data, in 32-bit words of the byte order
// its header names.
void walChecksum(bool big, const char* data, qint64 n, quint32& s0, quint32& s1)
{
    for (qint64 i = 0; i + 8 <= n; i += 8) {
        const quint32 x0 = big ? qFromBigEndian<quint32>(data + i) : qFromLittleEndian<quint32>(data + i);
        const quint32 x1 = big ? qFromBigEndian<quint32>(data + i + 4) : qFromLittleEndian<quint32>(data + i + 4);
        s0 += x0 + s1;
        s1 += x1 + s0;
    }
}

} // namespace

bool journalIsHot(const QString& path, QString* problem)
{
    QFile f(path);
    if (f.size() <= 0) return false;
    if (!f.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("不能读取 %1（%2），不能恢复。").arg(path, f.errorString());
        return true;
    }
    char first = 0;
    return f.getChar(&first) && first != 0;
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
    const quint32 magic = qFromBigEndian<quint32>(header.constData());
    const quint32 pageSize = qFromBigEndian<quint32>(header.constData() + 8);
    // A header the engine does not take leaves the log empty for it.
    if ((magic & 0xfffffffe) != 0x377f0682 || !powerOfTwoIn(pageSize, 512, 65536)) return false;
    const bool big = magic & 1;
    quint32 s0 = 0, s1 = 0;
    walChecksum(big, header.constData(), 24, s0, s1);
    if (s0 != qFromBigEndian<quint32>(header.constData() + 24) || s1 != qFromBigEndian<quint32>(header.constData() + 28))
        return false;
    // A version the engine does not know: it would not open the file at all.
    if (qFromBigEndian<quint32>(header.constData() + 4) != 3007000) {
        *problem = QStringLiteral("备份文件旁的日志文件（%1）不能读入，不能恢复。").arg(path);
        return true;
    }
    const qint64 frameSize = kFrameHeader + qint64(pageSize);
    for (qint64 at = kHeader; at + frameSize <= f.size(); at += frameSize) {
        QByteArray frame;
        if (f.seek(at)) frame = f.read(frameSize);
        if (frame.size() < frameSize) break;
        const char* d = frame.constData();
        if (qFromBigEndian<quint32>(d) == 0 || std::memcmp(d + 8, header.constData() + 16, 8) != 0) break;
        walChecksum(big, d, 8, s0, s1);
        walChecksum(big, d + kFrameHeader, pageSize, s0, s1);
        if (s0 != qFromBigEndian<quint32>(d + 16) || s1 != qFromBigEndian<quint32>(d + 20)) break;
        // A commit frame names the database's size after it.
        if (qFromBigEndian<quint32>(d + 4) != 0) return true;
    }
    return false;
}

} // namespace rt
