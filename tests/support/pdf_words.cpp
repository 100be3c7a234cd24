/*
 * Reads a finished PDF back through poppler's command-line tools and works out where the print
 * renderer puts the same things. pdfWords() supplies word boxes in points, and the searches over
 * them keep its order. printedX() and printedRules() give points too, but printedField() gives px,
 * which textIn() converts. A tool that fails gives an empty or false result, not a test failure.
 */
#include "support/pdf_words.h"

#include "runtime/dw/def.h"
#include "runtime/dw/render.h"

#include <QProcess>
#include <QRegularExpression>

#include <algorithm>

namespace testing_support {

bool havePdfToText()
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-v")});
    return p.waitForFinished(10000) && p.exitCode() == 0;
}

std::vector<PdfWord> pdfWords(const QString& file, int page)
{
    std::vector<PdfWord> out;
    QProcess p;
    // Naming the page as both first and last limits the output to it; the closing dash sends it to
    // standard output.
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
             QString::number(page), file, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return out;
    static const QRegularExpression word(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    for (auto m = word.globalMatch(html); m.hasNext();) {
        const auto w = m.next();
        out.push_back({QRectF(QPointF(w.captured(1).toDouble(), w.captured(2).toDouble()),
                              QPointF(w.captured(3).toDouble(), w.captured(4).toDouble())),
                       w.captured(5)});
    }
    return out;
}

std::vector<QString> overlaps(const std::vector<PdfWord>& words)
{
    std::vector<QString> out;
    // Half a point off each side of one box lets neighbours touch: on a shared line, x 10 to 20
    // beside 19.6 to 30 passes, since 20 shrinks to 19.5, but a start at 19.4 is reported.
    for (size_t i = 0; i < words.size(); ++i)
        for (size_t j = i + 1; j < words.size(); ++j)
            if (words[i].box.adjusted(0.5, 0.5, -0.5, -0.5).intersects(words[j].box))
                out.push_back(words[i].text + QStringLiteral(" over ") + words[j].text);
    return out;
}

QRectF printedField(const rt::DataCore& grid, long row, const QString& text)
{
    const rt::dw::PageRenderer renderer(grid);
    const rt::dw::Pagination& pages = renderer.pages();
    const int page = pages.pageOfRow(row);
    const double s = pages.setup().scale, left = pages.setup().margins.left();
    // Text rectangles are scaled, then moved by the unscaled margin and band.y: with left 40 and
    // scale 0.5, a text at 100 and 60 wide runs from 90 to 120, or 89 to 121 with the rim. The
    // first equal text wins.
    for (const rt::dw::BandSlice& band : pages.slices(page)) {
        if (band.kind != rt::dw::BandSlice::Detail || band.row != row) continue;
        for (const auto& t : renderer.texts(band, page))
            if (t.text == text)
                return QRectF(left + t.rect.left() * s, band.y + t.rect.top() * s, t.rect.width() * s, t.rect.height() * s)
                    .adjusted(-1, -1, 1, 1);
    }
    return QRectF();
}

double printedX(const rt::DataCore& grid, double x)
{
    const rt::dw::PageSetup& setup = grid.pagination()->setup();
    // A left margin of 40 px, a scale of 0.5 and an x worth 200 px give (40 + 100) * 0.75 = 105
    // points.
    return (setup.margins.left() + setup.units.toPxX(x) * setup.scale) * 0.75;
}

std::vector<double> printedRules(const rt::DataCore& grid, const QString& band)
{
    std::vector<double> out;
    for (const rt::dw::Object& o : grid.pagination()->definition().objects)
        if (o.type == QLatin1String("line") && o.band == band
            && o.props.getInt(QStringLiteral("x1")) == o.props.getInt(QStringLiteral("x2")))
            out.push_back(printedX(grid, o.props.getInt(QStringLiteral("x1"))));
    std::sort(out.begin(), out.end());
    return out;
}

// A word belongs to the field when its centre does, even if its edges jut out. A null field gives
// an empty text.
QString textIn(const std::vector<PdfWord>& words, const QRectF& field)
{
    // Points from px (1/96 inch).
    const QRectF pt(field.topLeft() * 0.75, field.size() * 0.75);
    QString out;
    for (const PdfWord& w : words)
        if (pt.contains(w.box.center())) out += w.text;
    return out;
}

QRectF spelledBy(const std::vector<PdfWord>& words, const QString& text)
{
    const auto bare = [](QString t) {
        t.remove(QRegularExpression(QStringLiteral("\\s")));
        return t;
    };
    const QString wanted = bare(text);
    if (wanted.isEmpty()) return {};
    // For "ab 12" and the words x, ab, 12: x is no beginning of ab12, so the run restarts at ab,
    // and 12 completes it. Words count whole, so ab followed by 123 is no match.
    for (size_t i = 0; i < words.size(); ++i) {
        QString spelled;
        QRectF box;
        for (size_t j = i; j < words.size() && spelled.size() < wanted.size(); ++j) {
            spelled += bare(words[j].text);
            box = box.isNull() ? words[j].box : box.united(words[j].box);
            if (!wanted.startsWith(spelled)) break;
        }
        if (spelled == wanted) return box;
    }
    return {};
}

QString pdfTitle(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Title:"))) return line.mid(6).trimmed();
    return {};
}

} // namespace testing_support
