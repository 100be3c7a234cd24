#pragma once
// Text drawn so that a PDF's text layer reads as the characters printed.
//
// Qt's PDF writer maps each embedded glyph back to a character by looking
// the glyph up in the font's character map, lowest code first. With CJK
// fonts that share glyphs between radicals and ideographs, 日 comes back as
// the radical ⽇, and glyphs the shaper substituted (digits in Noto CJK) or
// characters beyond the BMP come back as nothing. So text for a PDF is laid
// out here, drawn glyph run by glyph run, and every glyph is logged with the
// text it stands for; afterwards the log rewrites the PDF's character maps.
#include <QHash>
#include <QRawFont>
#include <QString>

#include <vector>

class QByteArray;
class QGlyphRun;
class QPainter;
class QRectF;

namespace rt::dw {

class GlyphLog {
public:
    // Where a glyph's text lies in the text laid out; length 0 for a glyph
    // that stands for no character of its own, such as a mark.
    struct Span {
        int from = 0;
        int length = 0;
    };
    // A run as drawn, with the span of each of its glyphs.
    void add(const QGlyphRun& run, const QString& text, const Span* spans, size_t count);
    bool isEmpty() const { return faces_.empty(); }

    // Appends to a PDF written by Qt, from the glyphs drawn into it in
    // order, character maps that give every glyph its text (an incremental
    // update; the pages stay as they are). False, and pdf unchanged, when
    // the file's fonts do not match the log.
    bool patch(QByteArray& pdf) const;

private:
    // One font face as the PDF writer embeds it: glyphs in order of first
    // use, after glyph 0, which every embedded subset starts with.
    struct Face {
        QRawFont raw;
        std::vector<quint32> glyphs{0};
        std::vector<QString> texts{QString()};
        QHash<quint32, int> index{{0, 0}};
    };
    std::vector<Face> faces_;
    QHash<QString, int> byKey_;
    int last_ = -1; // the face of the run before
};

// Draws text as QPainter::drawText(rect, flags, text) does for the flags the
// band renderer uses (horizontal and vertical alignment, Qt::TextSingleLine,
// Qt::TextWordWrap, Qt::TextDontClip), logging its glyphs when log is set.
void drawTextLogged(QPainter& p, const QRectF& r, int flags, const QString& text, GlyphLog* log);

} // namespace rt::dw
