#include "support/zip.h"

#include <zlib.h>

namespace testing_support {

std::map<QString, QByteArray> unzip(const QByteArray& z)
{
    std::map<QString, QByteArray> out;
    auto u16 = [&](qsizetype p) { return quint32(uchar(z[p])) | quint32(uchar(z[p + 1])) << 8; };
    auto u32 = [&](qsizetype p) { return u16(p) | u16(p + 2) << 16; };
    // The end record must close the file: anything after it is debris of an old file.
    const qsizetype end = z.size() - 22;
    if (end < 0 || u32(end) != 0x06054b50) return {};
    const quint32 count = u16(end + 10);
    qsizetype p = u32(end + 16);
    for (quint32 i = 0; i < count; ++i) {
        if (p + 46 > end || u32(p) != 0x02014b50) return {};
        const quint32 method = u16(p + 10), crc = u32(p + 16), csize = u32(p + 20), usize = u32(p + 24);
        const quint32 nlen = u16(p + 28), xlen = u16(p + 30), clen = u16(p + 32);
        const qsizetype local = u32(p + 42);
        const QString name = QString::fromUtf8(z.mid(p + 46, nlen));
        p += 46 + nlen + xlen + clen;
        if (local + 30 > end || u32(local) != 0x04034b50) return {};
        const qsizetype at = local + 30 + u16(local + 26) + u16(local + 28);
        if (at + qsizetype(csize) > end) return {};
        QByteArray data(qsizetype(usize), '\0');
        if (method == 0) {
            data = z.mid(at, csize);
        } else if (method == 8) {
            z_stream s{};
            if (inflateInit2(&s, -MAX_WBITS) != Z_OK) return {};
            s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(z.constData() + at));
            s.avail_in = csize;
            s.next_out = reinterpret_cast<Bytef*>(data.data());
            s.avail_out = usize;
            const int rc = inflate(&s, Z_FINISH);
            inflateEnd(&s);
            if (rc != Z_STREAM_END || s.total_out != usize) return {};
        } else {
            return {};
        }
        if (crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())) != crc) return {};
        out[name] = data;
    }
    return out;
}

} // namespace testing_support
