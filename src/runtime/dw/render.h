#pragma once
// A grid as it prints: the page its print settings describe, its bands laid
// out on pages (header and footer on every page, group bands where a group
// value changes, the summary once after the last row), and the painting of
// one page with QPainter, shared by the preview, printers and PDF.
//
// Page geometry is kept in 1/96 inch ("px"): one screen pixel at 100 %.
#include "runtime/dw/datacore.h"

#include <QFont>
#include <QMarginsF>
#include <QStringList>
#include <QPageSize>
#include <QRectF>
#include <QSizeF>

#include <memory>
#include <utility>
#include <vector>

class QFontMetricsF;
class QPaintDevice;
class QPainter;

namespace rt::dw {

class GlyphLog;
class Props;
class Definition;
struct Object;

// The grid's units (DataWindow.Units) to px and back: "0" layout units,
// "1" pixels, "2" thousandths of an inch, "3" thousandths of a centimetre.
struct ReportUnits {
    int kind = 0;
    double toPxX(double v) const;
    double toPxY(double v) const;
    double fromPxX(double px) const;
    double fromPxY(double px) const;
};

// DataWindow.Zoom or a percentage property ("80", "80%") as a factor; the
// fallback for text that is not a positive number.
double percentOf(const QString& text, double fallback = 1.0);

// The page as the grid's print settings describe it.
struct PageSetup {
    ReportUnits units;
    int paperCode = 9; // DMPAPER number; 0 printer's default, 256 custom
    QString printer;   // paper 0: the printer whose paper it is
    QPageSize page;    // the paper of a paper number; invalid for custom
    bool landscape = false;
    QSizeF paper;      // px, as oriented
    QMarginsF margins; // px
    // The printed size: DataWindow.Print.Scale when it is set to other
    // than 100 %, otherwise DataWindow.Zoom.
    double scale = 1.0;

    // The paper for a printer or PDF writer, in portrait terms.
    QPageSize pageSize() const;
    static PageSetup of(const DataCore& core);
    // The printer a grid prints on: DataWindow.Print.PrinterName, else the
    // current printer.
    static QString printerOf(const DataCore& core);
};

// The paper a Windows paper number (DMPAPER_...) stands for; invalid for a
// number without one (0, 256 and unknown numbers).
QPageSize windowsPaper(int code);
// The paper a printer uses by default, as the print system says now; A4
// when it cannot say.
QPageSize printerPaper(const QString& printer);

// One band printed on a page.
struct BandSlice {
    enum Kind : quint8 { Header, GroupHeader, Detail, GroupTrailer, Summary, Footer };
    Kind kind = Detail;
    quint8 level = 0;  // group level (1 = outermost) of group bands
    long row = 0;      // the row the band is printed for; 0 none
    double y = 0;      // top on the page, px
    double height = 0; // px, scaled
};

// The definition's name of the band a slice prints ("header", "header.1",
// "detail", "trailer.1", "summary", "footer").
QString bandName(const BandSlice& band);

// The layout a grid prints with (printedLayout): one for every row, and
// taller ones for the rows whose text takes more lines than its field.
struct PrintedLayout {
    std::shared_ptr<const Definition> def;
    std::vector<std::shared_ptr<const Definition>> tall;
    // The rows printed taller, in order, each with its layout's index in tall.
    std::vector<std::pair<long, int>> tallRows;
};

class Pagination {
public:
    // Lays the grid's primary rows out on pages, each row as tall as its
    // layout (printedLayout), or, for output that fits its text itself (a
    // receipt's lines), as the grid defines it.
    explicit Pagination(const DataCore& core, bool fitted = true);
    // In a layout already fitted to the rows (the page changed, not they).
    Pagination(const DataCore& core, std::shared_ptr<const PrintedLayout> layout);

    const PageSetup& setup() const { return setup_; }
    // The layout the pages are made of (printedLayout).
    const Definition& definition() const { return *layout_->def; }
    // The layout a row's detail band prints in: definition(), or a taller
    // one when the row's text takes more lines.
    const Definition& definition(long row) const;
    // 0 for a row in definition(), else which taller layout it takes (1-based).
    int layoutOfRow(long row) const;
    const std::shared_ptr<const PrintedLayout>& layout() const { return layout_; }
    quint64 revision() const { return revision_; }
    int pageCount() const { return int(pages_.size()); }
    // The page (1-based) holding the row's detail band; rows before the
    // first count as page 1, after the last as the last page.
    int pageOfRow(long row) const;
    // Rows whose detail band is on the page; both 0 on a page without rows.
    long firstRowOnPage(int page) const;
    long lastRowOnPage(int page) const;
    // page() and pagecount() as printed on the page: counted again from 1
    // after a group break that resets the page count.
    int printedNumber(int page) const;
    int printedCount(int page) const;
    // Every band of the page in drawing order: header, body, footer.
    std::vector<BandSlice> slices(int page) const;

private:
    void paginate(const DataCore& core);
    std::shared_ptr<const PrintedLayout> layout_;
    struct Page {
        size_t first = 0, count = 0; // into body_
        long firstRow = 0, lastRow = 0;
        int number = 1, total = 1;
    };
    PageSetup setup_;
    quint64 revision_ = 0;
    double headerH_ = 0, footerH_ = 0;
    std::vector<BandSlice> body_;
    std::vector<Page> pages_;
    std::vector<int> rowPage_; // by row, 1-based
};

// Paints pages of a grid. Objects keep what they are drawn with between
// pages; make a new renderer after the definition changes.
class PageRenderer {
public:
    explicit PageRenderer(const DataCore& core);
    PageRenderer(const DataCore& core, std::shared_ptr<const Pagination> pages);
    ~PageRenderer();
    PageRenderer(const PageRenderer&) = delete;
    PageRenderer& operator=(const PageRenderer&) = delete;

    const Pagination& pages() const { return *pages_; }
    // The texts a band prints (text objects, columns, computed fields that
    // are visible and not empty), placed in px from the band's corner before
    // scaling; for output as lines of text.
    struct Text {
        QRectF rect;
        QString text;
        Qt::Alignment align;
    };
    std::vector<Text> texts(const BandSlice& band, int page) const;
    // Paints a page (1-based) with the paper's top-left corner at the
    // painter's origin and one logical unit per px; the caller scales the
    // painter to its device. forPrint drops screen-only touches (hinting).
    void paint(QPainter& painter, int page, bool forPrint = false) const;
    // Text painted from now on logs its glyphs there (for a PDF's text layer).
    void setGlyphLog(GlyphLog* log);

private:
    struct Impl;
    std::shared_ptr<const Pagination> pages_;
    std::unique_ptr<Impl> d_;
};

// An object's y and height in its band. A grid sizes its cells from the
// bands, so its objects may leave them out: such an object sits in its
// band's row, 4 units in from the top and the bottom, as on screen.
int objectY(const Definition& def, const Object& o);
int objectHeight(const Definition& def, const Object& o);

// The grid's definition as it prints: a value (a number, a date, a code, a
// label, a total) wider than its object widens the object, and whatever
// stands right of it moves on (the whole column for a column's parts, the
// object's own line otherwise); other text of a row too long for its column
// goes on in the lines below, in that row alone made taller (what stands
// below the text, rules included, moves down with it). An object of a grid
// row that would reach into the objects below it ends above them. Nothing
// is cut then; a layout so made wider than the page prints smaller
// (Pagination).
PrintedLayout printedLayout(const DataCore& core, const ReportUnits& units);

// A fitted layout with texts made wider (name, width in the grid's units):
// a wider field needs no more room. Null when one would be narrower than
// it was fitted to (or is not there).
std::shared_ptr<const PrintedLayout> withWidths(const PrintedLayout& layout,
                                                const std::vector<std::pair<QString, int>>& widths);

// Text in a field, as the fitting measures it and the painting breaks it.
// Printers' glyphs run a little wider and taller than the 96-dpi ones the
// fitting measures: it asks for kGlyphSlack more, and kTextPad px besides.
constexpr double kGlyphSlack = 1.03;
constexpr double kTextPad = 3;
// A text on the right of its field ends this far (of kTextPad) before the
// field's edge, where a rule may stand: as far as a text on the left stands
// from the rule before it, a grid's columns being about 10 units apart.
constexpr double kTextGap = 2.25;
// The px a field needs across for text on one line.
double oneLineWidth(const QFontMetricsF& fm, const QString& text);
// The width text is broken to in a field of fieldWidth px.
double wrapWidth(double fieldWidth);
// The px a field needs down for lines of text.
double linesHeight(const QFontMetricsF& fm, int lines);
// From one line's top to the next's: the font's leading and height, as
// the painter places them.
double lineAdvance(const QFontMetricsF& fm);
// The lines text takes in a field fieldWidth px wide, the one rule of the
// fitting (a row as tall as its lines) and the painting (the lines it
// prints): broken at wrapWidth, in font as measured at 96 dpi, a word too
// long for a line broken inside it; at most maxLines (0: every line),
// *left set when text was left over.
QStringList fieldLines(const QString& text, const QFont& font, double fieldWidth, int maxLines = 0, bool* left = nullptr);

// The right edge of a layout's visible objects and lines, in its units.
int rightEdge(const Definition& def);

// Gives an object the width (in the grid's units) and moves on whatever
// stands right of its edge (an object reaching over the edge grows with it):
// in every band for a part of a column, else in the object's own line.
void widenObject(Definition& def, const QString& name, int wanted, bool wholeColumn = true);

// Text that names something by its characters: letters and digits, at least
// one digit, no blank (a card number, a record id, a goods code). Cut short
// it reads as another code.
bool isCodeText(const QString& text);

// Text that shows a number ("1,234.50", "-12", "￥8.00", "85%"): cutting it
// would show another number, so it is never cut.
bool isNumberText(QStringView text);

// Which of spans (left, right) a total from left to right stands under:
// the one it overlaps most, -1 when none. A total without an alignment of
// its own takes that column's.
int spanUnder(double left, double right, const std::vector<std::pair<double, double>>& spans);

// The width in px (1/96 inch, before any print scale) that text takes in
// the font of an object's properties.
double printedTextWidth(const Props& props, const QString& text, const ReportUnits& units);
// The width in px a field in that font needs for text on one line, as the
// printing widens a value's field to it.
double printedFieldWidth(const Props& props, const QString& text, const ReportUnits& units);
// The height in px of a line of text in that font.
double printedLineHeight(const Props& props, const ReportUnits& units);
// The height in px a field fieldWidth px wide needs for text in that font,
// in the lines the printing breaks it into (fieldLines).
double printedTextHeight(const Props& props, const QString& text, double fieldWidth, const ReportUnits& units);

// A font from a definition's font properties, its family mapped to an
// installed one (mapFont of the view, so Chinese never shows as boxes).
// height: negative is points (-9 is 9 pt), positive the grid's units.
QFont makeFont(const QString& face, int height, int weight, bool italic, bool underline, const ReportUnits& units = {});

} // namespace rt::dw
