/*
 * Draws text as glyph runs while logging which characters each glyph stands for, then uses the log
 * to replace the character maps of a PDF that Qt wrote. drawTextLogged lays out and paints the
 * lines, glyphSpans ties glyphs to text, and GlyphLog::add numbers the glyphs of each face in
 * order of first use. GlyphLog::patch relies on that numbering matching the PDF writer's, so the
 * log has to follow the same drawing as the document. It checks the match where it can, and
 * appends its changes only after every check has passed.
 */
#include "runtime/dw/pdftext.h"

#include <QByteArray>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QPen>
#include <QRectF>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace rt::dw {

// ---- drawing ----------------------------------------------------------------

namespace {

// Looks for right-to-left letters and for the control characters that open right-to-left text. One
// of them is enough to make drawing order differ from logical order.
bool hasRightToLeft(QStringView s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) {
        const QChar::Direction d = c.direction();
        return d == QChar::DirR || d == QChar::DirAL || d == QChar::DirRLE || d == QChar::DirRLO || d == QChar::DirRLI;
    });
}

// Where the text of each glyph of a line's runs lies in the layout's text,
// in drawing order.
std::vector<GlyphLog::Span> glyphSpans(const QTextLine& line, const QList<QGlyphRun>& runs, const QString& text)
{
    qsizetype glyphs = 0;
    for (const QGlyphRun& r : runs) glyphs += r.glyphIndexes().size();
    const int start = line.textStart();
    const QStringView seg = QStringView(text).mid(start, line.textLength());
    std::vector<GlyphLog::Span> out;
    out.reserve(size_t(glyphs));
    // The common case: one glyph per character, in logical order.
    if (!hasRightToLeft(seg)) {
        // A surrogate pair is one character with one span of length 2: a letter, an emoji and a
        // letter give {0,1}, {1,2} and {3,1}.
        for (qsizetype i = 0; i < seg.size(); ++i) {
            const int n = seg[i].isHighSurrogate() && i + 1 < seg.size() && seg[i + 1].isLowSurrogate() ? 2 : 1;
            out.push_back({int(start + i), n});
            i += n - 1;
        }
        // Equal counts are taken as one glyph per character. A ligature drawn for "fi" gives 1
        // glyph against 2 spans and goes on to the search by position.
        if (qsizetype(out.size()) == glyphs) return out;
        out.clear();
    }
    // Otherwise each cluster's own glyphs, found by where they are drawn.
    auto key = [](quint32 glyph, QPointF at) {
        // The same glyph can occur many times in a line, so its place is part of the key. Rounding
        // to 1/64 lets positions from separate glyphRuns() calls compare equal despite small
        // floating-point differences.
        return std::tuple<quint32, qint64, qint64>(glyph, std::llround(at.x() * 64), std::llround(at.y() * 64));
    };
    std::map<std::tuple<quint32, qint64, qint64>, GlyphLog::Span> byPlace;
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, seg.toString());
    qsizetype from = 0;
    while (from < seg.size()) {
        qsizetype to = clusters.toNextBoundary();
        // toNextBoundary() returns -1 when there is no further boundary; taking the rest of the
        // segment then makes sure the loop ends.
        if (to <= from) to = seg.size();
        for (const QGlyphRun& r : line.glyphRuns(int(start + from), int(to - from))) {
            const QList<quint32> g = r.glyphIndexes();
            const QList<QPointF> at = r.positions();
            for (qsizetype i = 0; i < g.size() && i < at.size(); ++i) {
                // A ligature stands for every cluster it joins; a cluster's
                // later glyphs (marks) for nothing of their own.
                const auto [it, fresh] = byPlace.try_emplace(key(g[i], at[i]), GlyphLog::Span{int(start + from), 0});
                // For a ligature of "fi", cluster "f" creates the span {0,1}; cluster "i" finds
                // the same glyph and stretches it to {0,2}.
                if (i == 0) it->second.length = int(start + to) - it->second.from;
            }
        }
        from = to;
    }
    for (const QGlyphRun& r : runs) {
        const QList<quint32> g = r.glyphIndexes();
        const QList<QPointF> at = r.positions();
        for (qsizetype i = 0; i < g.size(); ++i) {
            const auto it = i < at.size() ? byPlace.find(key(g[i], at[i])) : byPlace.end();
            // A glyph that was not found still gets an entry, which keeps the result parallel to
            // the glyphs of the runs.
            out.push_back(it == byPlace.end() ? GlyphLog::Span{} : it->second);
        }
    }
    return out;
}

// The font's underline and strike-out of a line of text from baseline
// (its left end) and advance wide, in the text's pen.
void drawDecorations(QPainter& p, const QPointF& baseline, qreal advance)
{
    const QFont& font = p.font();
    if (!(font.underline() || font.strikeOut()) || advance <= 0 || p.pen().style() == Qt::NoPen) return;
    const QFontMetricsF fm(font, p.device());
    QPen pen(p.pen().brush(), std::max<qreal>(fm.lineWidth(), 0.5));
    pen.setCapStyle(Qt::FlatCap);
    p.save();
    p.setPen(pen);
    // The underline is centred half a pen width below underlinePos, so its upper edge lies there:
    // position 1 and width 1 cover 1 to 2. The strike-out lies above the baseline, hence the minus
    // sign.
    for (const auto& [on, dy] : {std::pair{font.underline(), fm.underlinePos() + pen.widthF() / 2},
                                 std::pair{font.strikeOut(), -fm.strikeOutPos()}})
        if (on) p.drawLine(QLineF(baseline.x(), baseline.y() + dy, baseline.x() + advance, baseline.y() + dy));
    p.restore();
}

} // namespace

void drawTextLogged(QPainter& p, const QRectF& r, int flags, const QString& text, GlyphLog* log)
{
    if (text.isEmpty()) return;
    const bool single = flags & Qt::TextSingleLine;
    const bool wrap = !single && (flags & Qt::TextWordWrap);
    const bool clip = !(flags & Qt::TextDontClip);
    // Nothing of a clipped text shows in an empty box (and the PDF writer drops it).
    if (clip && r.isEmpty()) return;
    // Characters are replaced one for one, so offsets into t are also offsets into text.
    QString t = text;
    for (QChar& c : t)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator)
            c = single ? QChar(QLatin1Char(' ')) : QChar(QChar::LineSeparator);

    QTextLayout layout(t, p.font(), p.device());
    QTextOption option;
    option.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::ManualWrap);
    layout.setTextOption(option);
    const qreal leading = QFontMetricsF(p.font(), p.device()).leading();
    // Starting at minus one leading puts the leading between lines only: two lines of height 12
    // with leading 2 give -2 + 2 + 12 + 2 + 12 = 26.
    qreal height = -leading;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(std::max<qreal>(0, r.width()));
        height += leading;
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();

    // Text taller than the box gives a negative offset: centring a height of 30 in a box of 20
    // starts 5 above its top.
    qreal yoff = 0;
    if (flags & Qt::AlignBottom)
        yoff = r.height() - height;
    else if (flags & Qt::AlignVCenter)
        yoff = (r.height() - height) / 2;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        // Lines below a clipped box would not show.
        if (clip && i > 0 && line.y() + yoff >= r.height()) break;
        // The line was given the whole box width, so alignment has to use the width its text
        // really takes.
        const qreal advance = line.naturalTextWidth();
        qreal xoff = 0;
        if (flags & Qt::AlignRight)
            xoff = r.width() - advance;
        else if (flags & Qt::AlignHCenter)
            xoff = (r.width() - advance) / 2;
        const QPointF origin(r.x() + xoff, r.y() + yoff);
        const QList<QGlyphRun> runs = line.glyphRuns();
        std::vector<GlyphLog::Span> spans;
        // Without a pen no text is painted, so none is logged either; logged glyphs that were
        // never drawn would upset the numbering patch() depends on.
        if (log && p.pen().style() != Qt::NoPen) spans = glyphSpans(line, runs, t);
        size_t next = 0;
        for (QGlyphRun run : runs) {
            // The painter places a run's own underline from where the run
            // starts, which a raster device under a scale or a shift takes
            // through the transform twice (a title's underline lands rows
            // below it in a preview, never in a PDF): the line is drawn here,
            // alike on every device.
            run.setUnderline(false);
            run.setStrikeOut(false);
            run.setOverline(false);
            p.drawGlyphRun(origin, run);
            // spans covers all runs of the line and next marks where this run's part begins. The
            // bounds passed to add() keep it within the list even if there are fewer spans than
            // glyphs.
            const size_t n = size_t(run.glyphIndexes().size());
            if (!spans.empty())
                log->add(run, t, spans.data() + std::min(next, spans.size()),
                         std::min(n, spans.size() - std::min(next, spans.size())));
            next += n;
        }
        drawDecorations(p, QPointF(origin.x() + line.x(), origin.y() + line.y() + line.ascent()), advance);
    }
}

// ---- the log --------------------------------------------------------------

void GlyphLog::add(const QGlyphRun& run, const QString& text, const Span* spans, size_t count)
{
    // Finds the run's face, then gives each glyph new to that face the next free number, which is
    // its index in glyphs and texts. patch() compares these indexes with the glyph numbers in the
    // PDF, so entries must not be reordered or removed.
    const QRawFont raw = run.rawFont();
    // Runs come mostly in the font of the one before.
    if (last_ < 0 || !(faces_[size_t(last_)].raw == raw)) {
        // The writer embeds one subset per font file, whatever the size (and
        // a synthesised bold or italic shares its file's subset).
        const QString key = raw.familyName() + QChar(0x1F) + raw.styleName();
        auto found = byKey_.constFind(key);
        if (found == byKey_.cend()) {
            found = byKey_.insert(key, int(faces_.size()));
            faces_.emplace_back();
        }
        last_ = *found;
        // Keeps the latest raw font, so that following runs in the same font pass the quick
        // comparison above.
        faces_[size_t(last_)].raw = raw;
    }
    Face& face = faces_[size_t(last_)];
    const QList<quint32> glyphs = run.glyphIndexes();
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        const Span span = size_t(i) < count ? spans[i] : Span{};
        const auto it = face.index.constFind(glyphs[i]);
        if (it == face.index.cend()) {
            face.index.insert(glyphs[i], int(face.glyphs.size()));
            face.glyphs.push_back(glyphs[i]);
            face.texts.push_back(text.mid(span.from, span.length));
        } else if (face.texts[size_t(*it)].isEmpty() && span.length > 0) {
            // A glyph first seen without text, such as a combining mark, takes the text of a later
            // use. Once it has text, later uses do not change it.
            face.texts[size_t(*it)] = text.mid(span.from, span.length);
        }
    }
}

namespace {

// The parts of a PDF that Qt writes which the patch reads: the cross-
// reference table and trailer, and objects' dictionaries.
struct PdfFile {
    // Only a reference: the bytes must outlive this object and stay unchanged while it is read.
    const QByteArray& data;
    // Object number to byte offset of the objects in use. patch() relies on the map's ascending
    // order.
    std::map<int, qsizetype> offsets;
    qsizetype xref = -1;
    int size = 0;
    QByteArray root, info;

    explicit PdfFile(const QByteArray& d) : data(d) { }

    // Reads the last cross-reference table and its trailer, without following a /Prev. Returns
    // false if the startxref offset does not lead to a plain "xref" table, or if /Size or /Root is
    // absent.
    bool read()
    {
        const qsizetype sx = data.lastIndexOf("startxref");
        if (sx < 0) return false;
        bool ok = false;
        xref = data.mid(sx + 9, 24).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
        if (!ok || xref <= 0 || xref >= data.size() || !data.mid(xref, 4).startsWith("xref")) return false;
        qsizetype pos = data.indexOf('\n', xref) + 1;
        // Each section is a line "first count" followed by count entries of 20 bytes. An entry has
        // a 10-digit offset, a space, a 5-digit generation and a space, so its n or f is at index
        // 17; free entries (f) are left out.
        while (pos > 0 && pos < data.size() && !data.mid(pos, 7).startsWith("trailer")) {
            const qsizetype eol = data.indexOf('\n', pos);
            if (eol < 0) return false;
            const QList<QByteArray> head = data.mid(pos, eol - pos).trimmed().split(' ');
            if (head.size() != 2) return false;
            const int first = head[0].toInt();
            const int count = head[1].toInt();
            pos = eol + 1;
            for (int i = 0; i < count; ++i) {
                const QByteArray entry = data.mid(pos, 20);
                if (entry.size() < 18) return false;
                if (entry[17] == 'n') offsets[first + i] = entry.left(10).toLongLong();
                pos += 20;
            }
        }
        const QByteArray trailer = data.mid(pos, sx - pos);
        static const QRegularExpression sizeRe(QStringLiteral("/Size\\s+(\\d+)"));
        static const QRegularExpression rootRe(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)"));
        static const QRegularExpression infoRe(QStringLiteral("/Info\\s+(\\d+\\s+\\d+\\s+R)"));
        const QString t = QString::fromLatin1(trailer);
        const auto s = sizeRe.match(t), r = rootRe.match(t), i = infoRe.match(t);
        if (!s.hasMatch() || !r.hasMatch()) return false;
        size = s.captured(1).toInt();
        root = r.captured(1).toLatin1();
        if (i.hasMatch()) info = i.captured(1).toLatin1();
        return true;
    }

    // An object's text up to its stream or its end.
    QByteArray head(int object) const
    {
        const auto it = offsets.find(object);
        if (it == offsets.end()) return {};
        const qsizetype end = data.indexOf("endobj", it->second);
        if (end < 0) return {};
        const QByteArray all = data.mid(it->second, end - it->second);
        const qsizetype stream = all.indexOf("stream");
        return stream < 0 ? all : all.left(stream);
    }

    // An unfiltered stream's bytes.
    std::optional<QByteArray> stream(int object) const
    {
        // An empty head also covers an unknown object, so offsets.at() below cannot throw. A
        // stream with a filter is refused, since its raw bytes would not be readable text.
        const QByteArray h = head(object);
        if (h.isEmpty() || h.contains("/Filter")) return std::nullopt;
        const qsizetype start = data.indexOf("stream", offsets.at(object));
        if (start < 0) return std::nullopt;
        // Skips the 6 letters of the keyword and the line end after it, which is not part of the
        // data.
        qsizetype from = start + 6;
        if (data.mid(from, 2) == "\r\n")
            from += 2;
        else if (data.mid(from, 1) == "\n")
            from += 1;
        const qsizetype end = data.indexOf("endstream", from);
        if (end < 0) return std::nullopt;
        return data.mid(from, end - from);
    }
};

// Returns the object number of the reference under key, in an array or not: "/ToUnicode 12 0 R"
// gives 12 and "/DescendantFonts [7 0 R]" gives 7. Without a match it is -1.
int refOf(const QByteArray& dict, const char* key)
{
    const QRegularExpression re(QLatin1String(key) + QStringLiteral("\\s*\\[?\\s*(\\d+)\\s+\\d+\\s+R"));
    const auto m = re.match(QString::fromLatin1(dict));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The character codes a map written by the PDF writer gives (first UTF-16
// unit of each), by glyph number.
std::map<int, int> readMap(const QByteArray& cmap)
{
    std::map<int, int> out;
    static const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]+)>|\\[|\\]"));
    auto section = [&](const char* begin, const char* end, bool range) {
        qsizetype pos = 0;
        while ((pos = cmap.indexOf(begin, pos)) >= 0) {
            const qsizetype stop = cmap.indexOf(end, pos);
            if (stop < 0) return;
            const QString body = QString::fromLatin1(cmap.mid(pos, stop - pos));
            pos = stop;
            std::vector<QString> tokens;
            for (auto it = hex.globalMatch(body); it.hasNext();) {
                const auto m = it.next();
                // Group 1 is empty for a bracket, so the bracket itself becomes the token and
                // marks where an array starts or ends.
                tokens.push_back(m.captured(1).isEmpty() ? m.captured(0) : m.captured(1));
            }
            size_t i = 0;
            while (i < tokens.size()) {
                const int lo = tokens[i].toInt(nullptr, 16);
                if (!range) {
                    if (i + 1 >= tokens.size()) return;
                    // Four hex digits are one UTF-16 unit; the rest of a longer value is dropped.
                    out[lo] = tokens[i + 1].left(4).toInt(nullptr, 16);
                    i += 2;
                    continue;
                }
                if (i + 2 >= tokens.size()) return;
                const int hi = tokens[i + 1].toInt(nullptr, 16);
                if (tokens[i + 2] == QLatin1String("[")) {
                    // An array lists a value for each code: <0005> <0006> [<0061> <0078>] gives 5
                    // the value 0x61 and 6 the value 0x78.
                    i += 3;
                    for (int c = lo; i < tokens.size() && tokens[i] != QLatin1String("]"); ++c, ++i)
                        out[c] = tokens[i].left(4).toInt(nullptr, 16);
                    ++i;
                } else {
                    // A single value counts up through the range: <0001> <0003> <0041> gives 0x41,
                    // 0x42 and 0x43.
                    const int first = tokens[i + 2].left(4).toInt(nullptr, 16);
                    for (int c = lo; c <= hi; ++c) out[c] = first + (c - lo);
                    i += 3;
                }
            }
        }
    };
    section("beginbfchar", "endbfchar", false);
    section("beginbfrange", "endbfrange", true);
    return out;
}

// The highest glyph number a descendant font's /W array gives a width; -1
// when it has none (all glyphs share /DW).
int lastWidth(const QByteArray& dict)
{
    // The space after the key keeps names such as /Widths from matching.
    const qsizetype w = dict.indexOf("/W ");
    if (w < 0) return -1;
    const qsizetype open = dict.indexOf('[', w);
    if (open < 0) return -1;
    // The array mixes two forms: a first glyph with a list of widths, and a first glyph, a last
    // glyph and one shared width. For [0 [600 500] 5 9 450] the list ends at glyph 1 and the
    // triple at glyph 9, so the result is 9.
    int depth = 0, last = -1;
    std::vector<qint64> pending; // numbers at depth 1
    qsizetype i = open;
    qint64 listStart = -1;
    int listLen = 0;
    for (; i < dict.size(); ++i) {
        const char c = dict[i];
        if (c == '[') {
            ++depth;
            if (depth == 2) {
                // The number just before an inner list is the glyph its first width belongs to.
                listStart = pending.empty() ? -1 : pending.back();
                pending.clear();
                listLen = 0;
            }
            continue;
        }
        if (c == ']') {
            if (depth == 2 && listStart >= 0) last = std::max<int>(last, int(listStart + listLen - 1));
            if (--depth == 0) break;
            continue;
        }
        if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
            qsizetype j = i;
            while (j < dict.size() && ((dict[j] >= '0' && dict[j] <= '9') || dict[j] == '-' || dict[j] == '.')) ++j;
            const qint64 v = dict.mid(i, j - i).toDouble();
            if (depth == 2) {
                ++listLen;
            } else {
                pending.push_back(v);
                if (pending.size() == 3) {
                    last = std::max<int>(last, int(pending[1]));
                    pending.clear();
                }
            }
            // Stops on the number's last character, because the loop's own ++i takes the next
            // step.
            i = j - 1;
        }
    }
    return last;
}

// Writes four upper-case digits per UTF-16 unit: "fi" becomes 00660069, and a character outside
// the basic plane becomes the eight digits of its surrogate pair.
QByteArray utf16Hex(const QString& s)
{
    QByteArray out;
    for (QChar c : s) out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return out;
}

QByteArray toUnicodeMap(const std::vector<QString>& texts)
{
    std::vector<std::pair<int, const QString*>> entries;
    // The index in texts is the code written to the map. Glyphs without text are left out, as are
    // codes that do not fit the four-digit code space declared below.
    for (size_t g = 0; g < texts.size(); ++g)
        if (!texts[g].isEmpty() && g <= 0xFFFF) entries.emplace_back(int(g), &texts[g]);
    QByteArray m = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                   "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                   "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                   "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // A bfchar block may hold at most 100 entries, so 250 are written as blocks of 100, 100 and
    // 50.
    for (size_t i = 0; i < entries.size(); i += 100) {
        const size_t n = std::min<size_t>(100, entries.size() - i);
        m += QByteArray::number(qulonglong(n)) + " beginbfchar\n";
        for (size_t k = i; k < i + n; ++k)
            m += '<' + QByteArray::number(entries[k].first, 16).rightJustified(4, '0').toUpper() + "> <"
                + utf16Hex(*entries[k].second) + ">\n";
        m += "endbfchar\n";
    }
    m += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return m;
}

} // namespace

bool GlyphLog::patch(QByteArray& pdf) const
{
    // With nothing logged there is nothing to replace, which counts as success.
    if (faces_.empty()) return true;
    PdfFile file(pdf);
    if (!file.read()) return false;

    // The writer numbers a font's objects when the font is first used, so
    // its composite fonts in object order are the log's faces in order.
    struct Font {
        int toUnicode = -1;
        int descendant = -1;
    };
    std::vector<Font> fonts;
    for (const auto& [object, offset] : file.offsets) {
        const QByteArray h = file.head(object);
        if (!h.contains("/Type0")) continue;
        fonts.push_back({refOf(h, "/ToUnicode"), refOf(h, "/DescendantFonts")});
    }
    // Fonts and faces are paired by position alone, so a differing count means the pairs cannot be
    // relied on.
    if (fonts.size() != faces_.size()) return false;

    std::vector<std::pair<int, QByteArray>> replaced;
    for (size_t f = 0; f < fonts.size(); ++f) {
        const Face& face = faces_[f];
        if (fonts[f].toUnicode < 0) return false;
        const std::optional<QByteArray> old = file.stream(fonts[f].toUnicode);
        if (!old) return false;
        // Every code the writer found for a glyph must lead to the glyph
        // logged under that number.
        for (const auto& [cid, code] : readMap(*old)) {
            if (code < 0x20) continue; // control codes: not how fonts are looked up
            if (cid < 0 || size_t(cid) >= face.glyphs.size()) return false;
            // Looks the code up in the logged font: it must give exactly one glyph, the one the
            // log holds under the same number.
            const QList<quint32> g = face.raw.glyphIndexesForString(QString(QChar(char16_t(code))));
            if (g.size() != 1 || g[0] != face.glyphs[size_t(cid)]) return false;
        }
        // Glyph numbers start at 0, so a last width at 41 calls for 42 logged glyphs. A result of
        // -1 says nothing about the count and skips this check.
        if (const int last = lastWidth(file.head(fonts[f].descendant)); last >= 0 && size_t(last) + 1 != face.glyphs.size())
            return false;
        replaced.emplace_back(fonts[f].toUnicode, toUnicodeMap(face.texts));
    }

    // An incremental update: new character maps and a cross-reference
    // section for them that points back to the writer's own.
    QByteArray tail;
    if (!pdf.endsWith('\n')) tail += '\n';
    std::vector<std::pair<int, qsizetype>> at;
    for (const auto& [object, map] : replaced) {
        // The offset counts from the start of the finished file: with 5000 bytes of PDF and 1 byte
        // in tail, the object starts at 5001.
        at.emplace_back(object, pdf.size() + tail.size());
        // Reusing the object number makes the new map take the place of the old one, so the font's
        // /ToUnicode reference can stay as it is. The map ends in a line break, which puts
        // endstream on a line of its own.
        tail += QByteArray::number(object) + " 0 obj\n<< /Length " + QByteArray::number(map.size()) + " >>\nstream\n" + map
            + "endstream\nendobj\n";
    }
    const qsizetype xref = pdf.size() + tail.size();
    tail += "xref\n";
    std::sort(at.begin(), at.end());
    // Each object gets a section of its own with a count of 1, so the numbers need not be
    // consecutive. The padding and the space before the line break make each entry exactly 20
    // bytes, as the table format requires.
    for (const auto& [object, offset] : at)
        tail += QByteArray::number(object) + " 1\n" + QByteArray::number(qlonglong(offset)).rightJustified(10, '0')
            + " 00000 n \n";
    // No new object numbers are introduced, so /Size stays the writer's.
    tail += "trailer\n<< /Size " + QByteArray::number(file.size) + " /Root " + file.root;
    if (!file.info.isEmpty()) tail += " /Info " + file.info;
    // /Prev leads readers to the writer's table for all objects not replaced here.
    tail += " /Prev " + QByteArray::number(qlonglong(file.xref)) + " >>\nstartxref\n" + QByteArray::number(qlonglong(xref))
        + "\n%%EOF\n";
    // The first change to pdf: every return of false above leaves it as it was. The offsets in
    // tail were computed for exactly this position, so nothing may be inserted before it.
    pdf += tail;
    return true;
}

} // namespace rt::dw
