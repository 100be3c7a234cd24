#pragma once
// A printed PDF read back as pdftotext places its words, for tests of what
// stands where on paper.
#include <QRectF>
#include <QString>

#include <vector>

namespace rt {
class DataCore;
}

namespace testing_support {

// A word on its page, in points from the top-left corner.
struct PdfWord {
    QRectF box;
    QString text;
};

// Whether pdftotext (poppler-utils) can be run.
bool havePdfToText();
// The words of one page (1-based) of a PDF; empty when it cannot be read.
std::vector<PdfWord> pdfWords(const QString& file, int page = 1);
// The pairs of words printed over each other, as "a over b".
std::vector<QString> overlaps(const std::vector<PdfWord>& words);
// Where a row's value stands on its printed page, in points: the field the
// renderer gives it. Empty when the row does not print that text.
QRectF printedField(const rt::DataCore& grid, long row, const QString& text);
// Where an x of the printed layout (in the grid's units) stands on paper, in
// points from the page's left edge.
double printedX(const rt::DataCore& grid, double x);
// The vertical rules of a band of the printed layout, left to right, in
// points from the page's left edge.
std::vector<double> printedRules(const rt::DataCore& grid, const QString& band = QStringLiteral("detail"));
// The words standing in a field, in reading order, joined: a value wrapped
// in its column read as one.
QString textIn(const std::vector<PdfWord>& words, const QRectF& field);

// Where words printed one after the other spell text (blanks and line
// breaks aside): the box around them; empty when no run of words does.
QRectF spelledBy(const std::vector<PdfWord>& words, const QString& text);
// A PDF's document title, as pdfinfo reads it.
QString pdfTitle(const QString& file);

} // namespace testing_support
