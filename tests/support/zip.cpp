/*
 * Reads a workbook back without the code that wrote it: unzip turns the archive into a map of
 * entries, and workbookCells joins three of them into cells. Shared strings and styles are read
 * first, because a cell holds only indexes into both. A damaged archive gives an empty map, which
 * workbookCells in turn answers with no cells.
 */
#include "support/zip.h"

#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>
#include <utility>
#include <vector>
#include <zlib.h>

namespace testing_support {

std::map<QString, QByteArray> unzip(const QByteArray& z)
{
    std::map<QString, QByteArray> out;
    // Zip numbers are little-endian and may lie at odd offsets, so they are put together byte by
    // byte: 0x50 0x4b reads as 0x4b50.
    auto u16 = [&](qsizetype p) { return quint32(uchar(z[p])) | quint32(uchar(z[p + 1])) << 8; };
    auto u32 = [&](qsizetype p) { return u16(p) | u16(p + 2) << 16; };
    // The end record must close the file: anything after it is debris of an old file.
    const qsizetype end = z.size() - 22;
    // An end record without a comment is 22 bytes long, so its signature can stand at this one
    // offset only. An archive that ends in a comment is refused as well.
    if (end < 0 || u32(end) != 0x06054b50) return {};
    const quint32 count = u16(end + 10);
    qsizetype p = u32(end + 16);
    for (quint32 i = 0; i < count; ++i) {
        if (p + 46 > end || u32(p) != 0x02014b50) return {};
        // Sizes and CRC come from the central directory, as a local header may leave them zero
        // when the writer streamed the entry.
        const quint32 method = u16(p + 10), crc = u32(p + 16), csize = u32(p + 20), usize = u32(p + 24);
        const quint32 nlen = u16(p + 28), xlen = u16(p + 30), clen = u16(p + 32);
        const qsizetype local = u32(p + 42);
        const QString name = QString::fromUtf8(z.mid(p + 46, nlen));
        // The fixed part is 46 bytes, followed by name, extra field and comment; a name of 10 with
        // neither of the others moves p by 56.
        p += 46 + nlen + xlen + clen;
        if (local + 30 > end || u32(local) != 0x04034b50) return {};
        // The local header has its own name and extra lengths, which may differ from those in the
        // directory, so the data's start is worked out from them.
        const qsizetype at = local + 30 + u16(local + 26) + u16(local + 28);
        if (at + qsizetype(csize) > end) return {};
        QByteArray data(qsizetype(usize), '\0');
        if (method == 0) {
            data = z.mid(at, csize);
        } else if (method == 8) {
            z_stream s{};
            // A negative window size asks zlib for raw deflate data, since zip entries carry no
            // zlib header.
            if (inflateInit2(&s, -MAX_WBITS) != Z_OK) return {};
            s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(z.constData() + at));
            s.avail_in = csize;
            s.next_out = reinterpret_cast<Bytef*>(data.data());
            s.avail_out = usize;
            const int rc = inflate(&s, Z_FINISH);
            inflateEnd(&s);
            // The buffer has exactly the stated size, so one Z_FINISH call must reach the end of
            // the stream and fill it; a shorter or longer entry is refused.
            if (rc != Z_STREAM_END || s.total_out != usize) return {};
        } else {
            return {};
        }
        if (crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())) != crc) return {};
        // Should a name occur twice, the later entry wins.
        out[name] = data;
    }
    return out;
}

namespace {
// "_x000D_" is how a workbook keeps control characters.
QString unescapeControls(QString s)
{
    static const QRegularExpression re(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QRegularExpressionMatch m;
    // Each replacement shortens the string by six characters, so the loop ends. "a_x000D_b"
    // becomes a, a carriage return and b.
    while ((m = re.match(s)).hasMatch())
        s.replace(m.capturedStart(), m.capturedLength(), QChar(m.captured(1).toUShort(nullptr, 16)));
    return s;
}
} // namespace

std::map<QString, WorkbookCell> workbookCells(const std::map<QString, QByteArray>& zip)
{
    const auto entry = [&zip](const char* name) {
        const auto it = zip.find(QString::fromLatin1(name));
        return it == zip.end() ? QByteArray() : it->second;
    };
    const QByteArray sheet = entry("xl/worksheets/sheet1.xml");
    if (sheet.isEmpty()) return {};
    QStringList shared;
    {
        // A string may be split into several formatted runs, each with its own t, so the pieces
        // are joined until si ends. An empty si still adds an entry, which keeps the later indexes
        // right. A missing entry gives the reader no data, and the loop ends with an empty list.
        QXmlStreamReader x(entry("xl/sharedStrings.xml"));
        QString cur;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("t"))
                cur += x.readElementText();
            else if (x.isEndElement() && x.name() == QLatin1String("si"))
                shared << unescapeControls(std::exchange(cur, {}));
        }
    }
    // Built-in formats the writer may refer to without spelling them out.
    std::map<int, QString> numFmts{
        {0, ""}, {1, "0"}, {2, "0.00"}, {3, "#,##0"}, {4, "#,##0.00"}, {14, "yyyy-mm-dd"}, {22, "yyyy-mm-dd hh:mm"}};
    std::vector<bool> boldFonts;
    std::vector<std::pair<int, int>> xfs; // numFmtId, fontId of each cell format
    {
        QXmlStreamReader x(entry("xl/styles.xml"));
        // The same element names appear in several lists: xf also in cellStyleXfs, font also in
        // dxfs. Only those in fonts and cellXfs may be counted, or the indexes used by the cells
        // would shift.
        QString section;
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement()) continue;
            const auto a = x.attributes();
            if (x.name() == QLatin1String("numFmt"))
                numFmts[a.value("numFmtId").toInt()] = a.value("formatCode").toString();
            else if (x.name() == QLatin1String("fonts") || x.name() == QLatin1String("cellXfs")
                     || x.name() == QLatin1String("cellStyleXfs") || x.name() == QLatin1String("dxfs"))
                section = x.name().toString();
            else if (x.name() == QLatin1String("font") && section == QLatin1String("fonts"))
                boldFonts.push_back(false);
            else if (x.name() == QLatin1String("b") && section == QLatin1String("fonts") && !boldFonts.empty())
                boldFonts.back() = true;
            else if (x.name() == QLatin1String("xf") && section == QLatin1String("cellXfs"))
                xfs.emplace_back(a.value("numFmtId").toInt(), a.value("fontId").toInt());
        }
    }
    std::map<QString, WorkbookCell> cells;
    QXmlStreamReader x(sheet);
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement() || x.name() != QLatin1String("c")) continue;
        const QString ref = x.attributes().value("r").toString();
        const QString t = x.attributes().value("t").toString();
        const int s = x.attributes().value("s").toInt();
        WorkbookCell c;
        c.isString = t == QLatin1String("s") || t == QLatin1String("str") || t == QLatin1String("inlineStr");
        // A cell without s gets format 0, as toInt gives 0 for a missing attribute. A negative s
        // turns into a huge size_t and fails the test, leaving the defaults.
        if (size_t(s) < xfs.size()) {
            c.format = numFmts[xfs[size_t(s)].first];
            const size_t font = size_t(xfs[size_t(s)].second);
            c.bold = font < boldFonts.size() && boldFonts[font];
        }
        // Each branch must consume its child whole, or the loop would go on inside it. A formula,
        // for instance, is skipped and its cached value read.
        while (x.readNextStartElement()) {
            if (x.name() == QLatin1String("v")) {
                const QString v = x.readElementText();
                // With t="s" and v 5 the text is the sixth shared string; an index past the list
                // gives an empty one.
                c.text = t == QLatin1String("s") ? shared.value(v.toInt()) : v;
            } else if (x.name() == QLatin1String("is")) {
                c.text = x.readElementText(QXmlStreamReader::IncludeChildElements);
            } else {
                x.skipCurrentElement();
            }
        }
        cells[ref] = c;
    }
    return cells;
}

} // namespace testing_support
