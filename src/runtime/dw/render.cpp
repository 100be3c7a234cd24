/*
 * Turns the rows and layout of a DataWindow into printed pages and paints them. PageSetup::of
 * reads paper, margins and scale from the properties, Pagination cuts the rows into bands with a
 * position on a page, and PageRenderer paints the bands of one page from items it prepared once.
 * Lengths are converted from report units to px at 96 to the inch; page positions already include
 * the print scale, while item rectangles get it from the painter. Expressions read the page number
 * and aggregate level from a shared context, which has to be set before a band is evaluated.
 * DataCore::pagination at the end caches the result and decides when it is stale.
 */
#include "runtime/dw/render.h"

#include "runtime/dw/datacore_private.h"
#include "runtime/dw/datawindow.h"
#include "runtime/dw/pdftext.h"
#include "runtime/dw/print.h"
#include "runtime/files.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPageSize>
#include <QPaintDevice>
#include <QPainter>
#include <QPrinterInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>

namespace rt {

using namespace rt::dw;

namespace dw {

// ---- units ------------------------------------------------------------

double ReportUnits::toPxX(double v) const
{
    // Kind 2 counts 1000 to the inch and kind 3 counts 2540, so both reach 96 px there. Any other
    // kind uses the default unit, where 32 units across are 7 px.
    switch (kind) {
    case 1: return v;
    case 2: return v * 96.0 / 1000.0;
    case 3: return v * 96.0 / 2540.0;
    default: return v * 7.0 / 32.0;
    }
}

double ReportUnits::toPxY(double v) const
{
    // The default unit is not square: 32 units are 8 px down but 7 px across. Heights and y
    // positions therefore must not go through toPxX.
    switch (kind) {
    case 1: return v;
    case 2: return v * 96.0 / 1000.0;
    case 3: return v * 96.0 / 2540.0;
    default: return v / 4.0;
    }
}

double ReportUnits::fromPxX(double px) const
{
    // The exact inverse of toPxX for the same kind: in the default unit 7 px give 32 units again.
    switch (kind) {
    case 1: return px;
    case 2: return px * 1000.0 / 96.0;
    case 3: return px * 2540.0 / 96.0;
    default: return px * 32.0 / 7.0;
    }
}

double ReportUnits::fromPxY(double px) const
{
    switch (kind) {
    case 1: return px;
    case 2: return px * 1000.0 / 96.0;
    case 3: return px * 2540.0 / 96.0;
    default: return px * 4.0;
    }
}

double percentOf(const QString& text, double fallback)
{
    // "150%" and "150" both give 1.5, and "80 %" gives 0.8. Zero, a negative number or unreadable
    // text gives the fallback, so a scale taken from here is never 0 and can be divided by.
    QString t = propDefault(text).trimmed();
    if (t.endsWith(QLatin1Char('%'))) t.chop(1);
    bool ok = false;
    const double v = t.trimmed().toDouble(&ok);
    return ok && v > 0 ? v / 100.0 : fallback;
}

// ---- page setup -------------------------------------------------------

namespace {

QString dwProp(const DataCore& core, const char* key)
{
    return propDefault(core.Describe(QStringLiteral("DataWindow.") + QLatin1String(key))).trimmed();
}

double number(const QString& text, double fallback = 0)
{
    // An answer that is no number, such as "?" or an empty one, becomes the fallback, so unset
    // properties need no test of their own at the call.
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? v : fallback;
}

QSizeF pagePx(const QPageSize& size) { return size.size(QPageSize::Inch) * 96.0; }

} // namespace

QPageSize PageSetup::pageSize() const
{
    // A page kept by PageSetup::of is returned as it is. Otherwise the size is rebuilt from px,
    // 384 x 576 px giving 288 x 432 points. A landscape paper is turned back first, because paper
    // holds the sheet as it lies while the returned size leaves the orientation out.
    if (page.isValid()) return page;
    const QSizeF portrait = landscape ? paper.transposed() : paper;
    return QPageSize(portrait / 96.0 * 72.0, QPageSize::Point, QString(), QPageSize::ExactMatch);
}

QString PageSetup::printerOf(const DataCore& core)
{
    const QString named = dwProp(core, "Print.PrinterName");
    // "?" and "!" count as no name, like an empty answer, and the current printer is used instead.
    // DataCore::pagination calls this again later to see whether the printer has changed.
    return named.isEmpty() || named == QLatin1String("?") || named == QLatin1String("!") ? currentPrinter() : named;
}

PageSetup PageSetup::of(const DataCore& core)
{
    PageSetup s;
    // Clamped to the four kinds the conversions know: 7 becomes 3 and -1 becomes 0.
    s.units.kind = std::clamp(int(number(dwProp(core, "Units"))), 0, 3);
    s.paperCode = int(number(dwProp(core, "Print.Paper.Size"), 9));
    QSizeF paper;
    // A custom size is given in report units, so the units have to be read before this point. page
    // stays invalid here, which makes pageSize() build the size from paper.
    if (s.paperCode == 256) {
        QString w = dwProp(core, "Print.Paper.Width"), h = dwProp(core, "Print.Paper.Height");
        // Only "?" leads to the CustomPage value; another unusable answer becomes 0 and ends in
        // the fallback to paper 9 below.
        if (w == QLatin1String("?")) w = dwProp(core, "Print.CustomPage.Width");
        if (h == QLatin1String("?")) h = dwProp(core, "Print.CustomPage.Length");
        paper = QSizeF(s.units.toPxX(number(w)), s.units.toPxY(number(h)));
    } else if (s.paperCode == 0) {
        // The paper of the printer the grid will print on, as it is now.
        s.printer = printerOf(core);
        // The printer and its page are kept with the setup so that DataCore::pagination can
        // compare them with the present ones.
        s.page = printerPaper(s.printer);
        paper = pagePx(s.page);
    } else if (const QPageSize p = windowsPaper(s.paperCode); p.isValid()) {
        s.page = p;
        paper = pagePx(p);
    }
    // Reached for a code windowsPaper does not know (paper is still the invalid QSizeF with
    // negative sides), for a custom size with a zero side and for a printer that names no paper.
    // Code and page are replaced together so that they agree.
    if (!(paper.width() > 0 && paper.height() > 0)) {
        s.paperCode = 9;
        s.page = windowsPaper(9);
        paper = pagePx(s.page);
    }
    // 0 is the printer's default orientation: portrait here.
    s.landscape = dwProp(core, "Print.Orientation") == QLatin1String("1");
    // From here on width and height are those of the sheet as it lies, which is what the
    // pagination measures against.
    s.paper = s.landscape ? paper.transposed() : paper;
    auto margin = [&](const char* key, bool across) {
        // A negative margin counts as 0. Across and down need their own conversion: 128 default
        // units are 28 px at the left but 32 px at the top.
        const double v = std::max(0.0, number(dwProp(core, key)));
        return across ? s.units.toPxX(v) : s.units.toPxY(v);
    };
    s.margins = QMarginsF(margin("Print.Margin.Left", true), margin("Print.Margin.Top", false),
                          margin("Print.Margin.Right", true), margin("Print.Margin.Bottom", false));
    // The print scale, when the grid sets one other than 100 %, is the
    // printed size; otherwise the print follows the zoom. (The printer
    // dialogs set both to the one number chosen: that prints at the number,
    // not at its square.)
    const double printScale = percentOf(dwProp(core, "Print.Scale"));
    // Scale 100 with Zoom 150 prints at 1.5; Scale 80 with Zoom 150 prints at 0.8. The tolerance
    // absorbs rounding from the division by 100.
    s.scale = std::abs(printScale - 1.0) > 1e-9 ? printScale : percentOf(dwProp(core, "Zoom"));
    return s;
}

// ---- pagination -------------------------------------------------------

int rightEdge(const Definition& def)
{
    // In report units, before any scale. A line has no x and width, and either of its ends may be
    // the right one, so both are compared.
    int right = 0;
    for (const Object& o : def.objects) {
        if (o.type == QLatin1String("line")) {
            right = std::max({right, o.props.getInt(QStringLiteral("x1")), o.props.getInt(QStringLiteral("x2"))});
            continue;
        }
        // An object whose visible default is 0 takes no room. Where visible is an expression, its
        // default part decides here, since no row is at hand to evaluate it for.
        if (propDefault(o.props.get(QStringLiteral("visible"), QStringLiteral("1"))).trimmed() == QLatin1String("0"))
            continue;
        right = std::max(right, o.props.getInt(QStringLiteral("x")) + o.props.getInt(QStringLiteral("width")));
    }
    return right;
}

Pagination::Pagination(const DataCore& core, bool fitted) : setup_(PageSetup::of(core)), revision_(core.rows().revision)
{
    // setup_ is ready by now, and the fitting needs its units. Without fitting the definition is
    // copied and no row gets a taller layout. The revision noted above lets DataCore::pagination
    // see that the rows have moved on.
    PrintedLayout layout;
    if (fitted)
        layout = printedLayout(core, setup_.units);
    else
        layout.def = std::make_shared<const Definition>(*core.definition());
    layout_ = std::make_shared<const PrintedLayout>(std::move(layout));
    paginate(core);
}

Pagination::Pagination(const DataCore& core, std::shared_ptr<const PrintedLayout> layout) :
    layout_(std::move(layout)), setup_(PageSetup::of(core)), revision_(core.rows().revision)
{
    // Takes over a layout fitted earlier and only places the bands anew. The layout must have been
    // fitted to the present rows, because its tallRows name rows by number.
    paginate(core);
}

void Pagination::paginate(const DataCore& core)
{
    // The scale is settled first, since the heights and page breaks below are all computed from
    // it.
    const Definition& def = *layout_->def;
    {
        // Room made for whole values never pushes the report past the paper's
        // edge: what it would push over prints a little smaller instead.
        const double across = setup_.paper.width() - setup_.margins.left() - setup_.margins.right();
        // The width before fitting sets the limit: a report that was already too wide keeps its
        // overhang. With 700 px across and 800 after fitting, a former width of 650 gives the
        // factor 700/800 = 0.875, and one of 750 gives 750/800 = 0.9375.
        const double before = setup_.units.toPxX(rightEdge(*core.definition())) * setup_.scale;
        const double after = setup_.units.toPxX(rightEdge(def)) * setup_.scale;
        if (after > across + 0.5 && after > before + 0.5 && across > 0) setup_.scale *= std::max(before, across) / after;
    }
    const std::vector<DwRow>& rows = core.rows().primary;
    const long n = long(rows.size());
    const double s = setup_.scale;
    // Band heights in px on paper, print scale included; a negative height counts as 0.
    auto bandPx = [&](const QString& band) { return std::max(0.0, setup_.units.toPxY(def.bandHeight(band)) * s); };
    headerH_ = bandPx(QStringLiteral("header"));
    footerH_ = bandPx(QStringLiteral("footer"));
    // Body bands go between top and bottom. The room for header and footer is taken off on all
    // pages alike.
    const double top = setup_.margins.top() + headerH_;
    const double bottom = setup_.paper.height() - setup_.margins.bottom() - footerH_;
    const double detailH = bandPx(QStringLiteral("detail"));
    // One detail height for each taller layout, in the order of layout_->tall, so that the second
    // value of a tallRows entry is the index.
    std::vector<double> tallH;
    for (const auto& tall : layout_->tall)
        tallH.push_back(std::max(0.0, setup_.units.toPxY(tall->bandHeight(QStringLiteral("detail"))) * s));
    // Only moves forward, so the whole run costs one pass over tallRows. It relies on tallRows
    // being sorted by row and on rowH being asked for rising rows, as the loop over the rows below
    // does.
    auto tallRow = layout_->tallRows.begin();
    // Each row as tall as its own layout.
    auto rowH = [&](long r) {
        while (tallRow != layout_->tallRows.end() && tallRow->first < r) ++tallRow;
        return tallRow != layout_->tallRows.end() && tallRow->first == r ? tallH[size_t(tallRow->second)] : detailH;
    };
    const double summaryH = bandPx(QStringLiteral("summary"));

    struct G {
        std::vector<int> cols;
        double headerH = 0, trailerH = 0;
        bool newPage = false, reset = false;
    };
    // One entry per group level, outermost first; level g is found at index g - 1. Group columns
    // the definition does not have are left out, so a group without a known column starts no break
    // by itself.
    std::vector<G> groups;
    for (size_t i = 0; i < def.groups.size(); ++i) {
        G g;
        for (const QString& c : def.groups[i].by)
            if (const int k = def.columnIndex(c); k >= 0) g.cols.push_back(k);
        g.headerH = bandPx(QStringLiteral("header.%1").arg(i + 1));
        g.trailerH = bandPx(QStringLiteral("trailer.%1").arg(i + 1));
        g.newPage = def.groups[i].newPage;
        g.reset = def.groups[i].resetPageCount;
        groups.push_back(std::move(g));
    }
    const int levels = int(groups.size());
    // The outermost level (1-based) whose values differ between two rows; 0 none.
    auto breakLevel = [&](long a, long b) {
        // Rows are counted from 1 and the vector from 0. Levels are compared from the outside in:
        // with groups by region and then city, a new region gives 1 even if the city changes too,
        // and a new city alone gives 2.
        const DwRow& ra = rows[size_t(a - 1)];
        const DwRow& rb = rows[size_t(b - 1)];
        for (int g = 0; g < levels; ++g)
            for (int c : groups[size_t(g)].cols)
                if (!ra.v.same(size_t(c), rb.v, size_t(c))) return g + 1;
        return 0;
    };

    // Entry 0 is unused so that row r is found at index r; slices() takes the row count from the
    // size less one.
    rowPage_.assign(size_t(n) + 1, 1);
    // One flag per page, parallel to pages_: true where the page numbers start again at 1. The
    // first page does so.
    std::vector<bool> resets{true};
    pages_.emplace_back();
    double y = top;
    bool hasBody = false;
    auto newPage = [&](bool reset) {
        // A page's count is known only when the page is left, and it is taken before the next one
        // is appended. hasBody is cleared so that the first band on the new page is placed
        // whatever its height.
        pages_.back().count = body_.size() - pages_.back().first;
        Page p;
        p.first = body_.size();
        pages_.push_back(p);
        resets.push_back(reset);
        y = top;
        hasBody = false;
    };
    auto place = [&](BandSlice::Kind kind, int level, long row, double h) {
        // Empty bands vanish, but a detail of no height still gets a slice, because its row needs
        // an entry in rowPage_ and counts towards the page's first and last row.
        if (h <= 0 && kind != BandSlice::Detail) return;
        // A band never splits; one taller than the page goes on a page of its own.
        if (hasBody && y + h > bottom + 1e-6) newPage(false);
        body_.push_back(BandSlice{kind, quint8(level), row, y, h});
        y += h;
        hasBody = true;
        // The size is the number of the current page counted from 1, even after newPage has just
        // run.
        if (kind == BandSlice::Detail) rowPage_[size_t(row)] = int(pages_.size());
    };

    body_.reserve(size_t(n) + 16);
    for (long r = 1; r <= n; ++r) {
        // The first row opens all levels, so it counts as a break at level 1 without a row before
        // it to compare with; 0 means no group header is due.
        const int brk = levels == 0 ? 0 : r == 1 ? 1 : breakLevel(r - 1, r);
        if (r > 1 && brk > 0) {
            // Closes from the inside out, with the last row of the group that ends, so that the
            // trailer shows that group's values. With three levels and a break at 2 the order is
            // trailer 3, trailer 2, header 2, header 3.
            for (int g = levels; g >= brk; --g) place(BandSlice::GroupTrailer, g, r - 1, groups[size_t(g - 1)].trailerH);
            bool breakPage = false, reset = false;
            // A break at one level also restarts the levels inside it, so their flags count as
            // well. A restart of the page numbers needs a new page, just as newPage does.
            for (int g = brk; g <= levels; ++g) {
                breakPage = breakPage || groups[size_t(g - 1)].newPage || groups[size_t(g - 1)].reset;
                reset = reset || groups[size_t(g - 1)].reset;
            }
            if (breakPage && hasBody)
                newPage(reset);
            else if (reset)
                resets.back() = true;
        }
        // Opens from the outside in, with the first row of the new group.
        for (int g = brk; g >= 1 && g <= levels; ++g) place(BandSlice::GroupHeader, g, r, groups[size_t(g - 1)].headerH);
        place(BandSlice::Detail, 0, r, rowH(r));
    }
    // No further row triggers these trailers, so the groups still open are closed here. Without
    // rows none was opened, and the summary below then stands for row 0.
    for (int g = levels; g >= 1 && n > 0; --g) place(BandSlice::GroupTrailer, g, n, groups[size_t(g - 1)].trailerH);
    place(BandSlice::Summary, 0, n, summaryH);
    // The last page is never left through newPage, so its count is set here; the passes below
    // depend on it.
    pages_.back().count = body_.size() - pages_.back().first;

    // Index of the page where the current numbering began. With resets on the first and fourth of
    // five pages the numbers are 1, 2, 3, 1, 2.
    size_t segment = 0;
    for (size_t i = 0; i < pages_.size(); ++i) {
        Page& p = pages_[i];
        for (size_t k = p.first; k < p.first + p.count; ++k) {
            if (body_[k].kind != BandSlice::Detail) continue;
            // 0 marks a page without detail rows, for instance one that holds just the summary;
            // slices() tests for it.
            if (p.firstRow == 0) p.firstRow = body_[k].row;
            p.lastRow = body_[k].row;
        }
        if (resets[i]) segment = i;
        p.number = int(i - segment) + 1;
    }
    // Runs backwards because the total is the number of the last page of a numbering. A following
    // page numbered 1 starts another one, so the numbers 1, 2, 3, 1, 2 get the totals 3, 3, 3, 2,
    // 2.
    for (size_t i = pages_.size(); i-- > 0;) {
        Page& p = pages_[i];
        p.total = i + 1 < pages_.size() && pages_[i + 1].number > 1 ? pages_[i + 1].total : p.number;
    }
}

int Pagination::layoutOfRow(long row) const
{
    // Binary search in tallRows, sorted by row. The result is shifted by one: 0 is the common
    // layout, and k stands for tall[k - 1].
    const auto& rows = layout_->tallRows;
    const auto at = std::lower_bound(rows.begin(), rows.end(), row, [](const auto& t, long r) { return t.first < r; });
    return at != rows.end() && at->first == row ? at->second + 1 : 0;
}

const Definition& Pagination::definition(long row) const
{
    const int k = layoutOfRow(row);
    return k > 0 ? *layout_->tall[size_t(k - 1)] : *layout_->def;
}

int Pagination::pageOfRow(long row) const
{
    // Clamps instead of failing: a row before the first answers page 1, and one past the last
    // answers the last page.
    if (row < 1) return 1;
    if (row >= long(rowPage_.size())) return pageCount();
    return rowPage_[size_t(row)];
}

long Pagination::firstRowOnPage(int page) const
{
    return page >= 1 && page <= pageCount() ? pages_[size_t(page - 1)].firstRow : 0;
}

long Pagination::lastRowOnPage(int page) const
{
    return page >= 1 && page <= pageCount() ? pages_[size_t(page - 1)].lastRow : 0;
}

int Pagination::printedNumber(int page) const
{
    // The number printed on the page, which starts again where a group resets it, and not the
    // page's position. A page out of range answers 1.
    return page >= 1 && page <= pageCount() ? pages_[size_t(page - 1)].number : 1;
}

int Pagination::printedCount(int page) const
{
    return page >= 1 && page <= pageCount() ? pages_[size_t(page - 1)].total : 1;
}

std::vector<BandSlice> Pagination::slices(int page) const
{
    std::vector<BandSlice> out;
    if (page < 1 || page > pageCount()) return out;
    const Page& p = pages_[size_t(page - 1)];
    // Header and footer bands speak for the first and last row on the page.
    long first = p.firstRow, last = p.lastRow;
    // A page with only trailers or the summary speaks for the last row of the report, or for row 0
    // when there are no rows.
    if (first == 0) {
        const long before = long(rowPage_.size()) - 1;
        first = last = before;
    }
    out.reserve(p.count + 2);
    // Slices come from top to bottom, with y in px from the paper's top edge. Header and footer
    // are not kept in body_ but added here for the page asked for.
    if (headerH_ > 0) out.push_back(BandSlice{BandSlice::Header, 0, first, setup_.margins.top(), headerH_});
    out.insert(out.end(), body_.begin() + long(p.first), body_.begin() + long(p.first + p.count));
    if (footerH_ > 0)
        out.push_back(
            BandSlice{BandSlice::Footer, 0, last, setup_.paper.height() - setup_.margins.bottom() - footerH_, footerH_});
    return out;
}

int printedPageOfRow(const DataCore& core, long row) { return core.pagination()->pageOfRow(row); }
int printedPageCount(const DataCore& core) { return core.pagination()->pageCount(); }

// ---- fonts and colours ------------------------------------------------

QFont makeFont(const QString& face, int height, int weight, bool italic, bool underline, const ReportUnits& units)
{
    QFont f(mapFont(face.isEmpty() ? QStringLiteral("宋体") : face));
    // A negative height is a size in points, so -9 is 9 pt. A positive one is a height in report
    // units: 48 default units are 12 px, which is 9 pt as well. Zero keeps the 9 set here.
    double points = 9;
    if (height < 0)
        points = -height;
    else if (height > 0)
        points = units.toPxY(height) * 72.0 / 96.0;
    // Qt needs a point size above 0, hence the lower bound of 1.
    f.setPointSizeF(std::max(1.0, points));
    f.setWeight(QFont::Weight(std::clamp(weight <= 0 ? 400 : weight, 100, 900)));
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

namespace {
QFont printedFont(const Props& p, const ReportUnits& units)
{
    // The defaults are the ones Impl::fontOf uses, so text is measured in the font it is later
    // painted in. Underline is left out because it does not change the width.
    auto get = [&](const char* k, const QString& d) { return propDefault(p.get(QLatin1String(k), d)); };
    auto number = [&](const char* k, int d) {
        bool ok = false;
        const int v = get(k, QString::number(d)).trimmed().toInt(&ok);
        return ok ? v : d;
    };
    return makeFont(get("font.face", QStringLiteral("宋体")), number("font.height", -9), number("font.weight", 400),
                    number("font.italic", 0) != 0, false, units);
}

QFontMetricsF printedMetrics(const Props& p, const ReportUnits& units)
{
    const QFont font = printedFont(p, units);
    // Measured at 96 dpi, the px the pages are laid out in.
    static QImage probe = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        // 3780 dots per metre are 96 to the inch. The image is created once and serves merely as a
        // device with a known resolution.
        i.setDotsPerMeterX(3780);
        i.setDotsPerMeterY(3780);
        return i;
    }();
    return QFontMetricsF(font, &probe);
}
} // namespace

double printedTextWidth(const Props& p, const QString& text, const ReportUnits& units)
{
    return printedMetrics(p, units).horizontalAdvance(text);
}

double printedFieldWidth(const Props& p, const QString& text, const ReportUnits& units)
{
    return oneLineWidth(printedMetrics(p, units), text);
}

double printedLineHeight(const Props& p, const ReportUnits& units) { return printedMetrics(p, units).height(); }

double printedTextHeight(const Props& p, const QString& text, double fieldWidth, const ReportUnits& units)
{
    // Counts lines with fieldLines, as fittedLines does when painting. If the two broke lines
    // differently, a row would be too low or too high for its text.
    return linesHeight(printedMetrics(p, units), int(fieldLines(text, printedFont(p, units), fieldWidth).size()));
}

namespace {

// The colour number for no colour; colorOf turns it into an invalid QColor, which callers take as
// nothing to fill.
constexpr qint64 kTransparent = 536870912;

// Windows colour numbers (blue*65536 + green*256 + red) and the few system
// colour numbers definitions use, as they print.
QColor colorOf(const QString& text, const QColor& fallback)
{
    bool ok = false;
    // Red is in the lowest byte: 255 is pure red, 65280 pure green and 16711680 pure blue.
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok) return fallback;
    if (v >= 0 && v <= 0xFFFFFF) return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
    switch (v) {
    case kTransparent: return QColor();
    case 1073741824: return QColor(Qt::white);       // window background
    case 33554432: return QColor(Qt::black);         // window text
    case 67108864: return QColor(0xF0, 0xF0, 0xF0);  // button face
    case 134217728: return QColor(0xAB, 0xAB, 0xAB); // application workspace
    default: return fallback;
    }
}

} // namespace

// ---- painting ---------------------------------------------------------

namespace {

// A property that may carry an expression, evaluated per row.
struct Prop {
    QString dflt;
    Expression expr;
    bool dynamic = false;
    Prop() = default;
    explicit Prop(const QString& stored)
    {
        // The stored text holds a default and perhaps an expression. The expression is parsed once
        // here and evaluated for many rows; one that does not parse leaves dynamic false, and the
        // default is used.
        dflt = propDefault(stored).trimmed();
        const QString e = propExpression(stored).trimmed();
        if (!e.isEmpty()) {
            expr = Expression::parse(e);
            dynamic = expr.isValid();
        }
    }
    QString text(const Context& ctx, long row) const
    {
        // A null result also falls back to the default, so callers get a plain text in each case.
        if (!dynamic) return dflt;
        const Value v = expr.evaluate(ctx, int(row));
        return v.isNull() ? dflt : v.toString();
    }
};

// page() and pagecount() as printed on the page being painted.
class PrintContext : public BufferContext {
public:
    using BufferContext::BufferContext;
    int page(int) const override { return page_; }
    int pageCount() const override { return count_; }
    // Written by texts() and paint() before they evaluate anything for a page.
    int page_ = 1, count_ = 1;
};

enum class Kind { Text, Column, Compute, Line, Rectangle, RoundRectangle, Ellipse, Picture, GroupBox };

// One object of the layout made ready for printing: properties parsed, lengths in px, font and
// picture loaded. itemsOf builds it once, and drawItem paints it for as many rows as its band is
// printed.
struct Item {
    Kind kind = Kind::Text;
    QString name;
    QRectF rect; // px, from the band's top-left corner
    QLineF line;
    Prop visible, text, color, background, backgroundMode;
    int column = 0; // 1-based
    bool checkbox = false;
    QString checkOn, checkText;
    QString format;
    // What a column holds: a number or a date and time is never cut (it
    // would read as another value); text is, whatever characters it has.
    enum class Holds : quint8 { Text, Number, Temporal } holds = Holds::Text;
    // Borrowed from the core and not owned here. When it is null the field prints as empty.
    const Expression* compute = nullptr;
    // An index rather than a pointer: the vector grows while items are built, and paint() uses the
    // same index in its copy of the fonts sized for the device.
    int font = -1; // into Impl::fonts
    Qt::Alignment align = Qt::AlignLeft;
    bool ownAlign = false; // set in the definition, not taken from the column
    int border = 0;
    QPen pen;
    QBrush brush;
    QImage picture;
};

Qt::PenStyle penStyle(int s)
{
    switch (s) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    case 5: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

int intOf(const QString& stored, int fallback = 0)
{
    bool ok = false;
    // Whole numbers only: "12.5" or an empty text gives the fallback.
    const int v = propDefault(stored).trimmed().toInt(&ok);
    return ok ? v : fallback;
}

// The longest start of text that fits width with "…" after it, and the
// mark: a cut text never passes for a whole one (a card number cut short
// reads as another card).
QString cutWithMark(const QString& text, const QFontMetricsF& fm, double width)
{
    // Binary search for the longest start that fits together with the mark. Rounding mid up makes
    // lo grow at each success, so the loop ends. With six characters of which four fit, mid goes 3
    // (fits), 5 (too wide), 4 (fits). If nothing fits, the mark stands alone.
    const QString mark(QChar(0x2026));
    qsizetype lo = 0, hi = text.size();
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (fm.horizontalAdvance(text.left(mid) + mark) <= width + 0.5)
            lo = mid;
        else
            hi = mid - 1;
    }
    // Never ends between the two halves of a surrogate pair, which would print as a broken
    // character.
    if (lo > 0 && text.at(lo - 1).isHighSurrogate()) --lo;
    return text.left(lo) + mark;
}

// Text in r in the lines the fitting counted for it (fieldLines), as many
// as fit; the last line marked with "…" when text is left over.
QString fittedLines(const QString& text, const QFont& font, const QFont& fitted, QPaintDevice* device, const QRectF& r)
{
    // font is sized for the device, fitted is the layout's own. Lines are broken with fitted, so
    // they match the count the row height was made for; font gives the line height and the place
    // of the cut. A rectangle 50 px high with lines and advances of 16 px has room for 1 +
    // floor(34.5 / 16) = 3 lines.
    const QFontMetricsF fm(font, device);
    // The lines whose bottoms are inside r, the first always.
    const int room = 1 + std::max(0, int(std::floor((r.height() + 0.5 - fm.height()) / lineAdvance(fm))));
    bool left = false;
    QStringList lines = fieldLines(text, fitted, r.width(), room, &left);
    if (left) lines.last() = cutWithMark(lines.last(), fm, wrapWidth(r.width()));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// What a renderer prepares once and then reads for page after page. core and pages are references:
// PageRenderer keeps the pagination alive through pages_, while the core has to outlive the
// renderer.
struct PageRenderer::Impl {
    const DataCore& core;
    const Pagination& pages;
    ReportUnits units;
    PrintContext ctx;
    // Keyed by band name in lower case, as bandName() spells it.
    std::map<QString, std::vector<Item>> bands;
    // The detail band of each taller layout a row prints in.
    std::vector<std::vector<Item>> tallDetail;
    // In layout size at 96 dpi. paint() copies the vector and rescales the copy, so the same
    // renderer can serve a screen and a printer.
    std::vector<QFont> fonts;
    // Grid presentation: column rules of the header and detail bands.
    bool gridLines = false;
    // In px from the band's left edge, before the print scale.
    std::vector<double> gridX;
    double gridRight = 0;
    double gridHeaderTop = 0; // where the header's rules start
    GlyphLog* glyphLog = nullptr;

    Impl(const DataCore& c, const Pagination& pg) : core(c), pages(pg), units(pg.setup().units), ctx(c, c.rows().primary)
    {
        build(pg.definition());
    }

    int fontOf(const Props& p)
    {
        auto get = [&](const char* k, const QString& d) { return propDefault(p.get(QLatin1String(k), d)); };
        fonts.push_back(makeFont(
            get("font.face", QStringLiteral("宋体")), intOf(get("font.height", QStringLiteral("-9")), -9),
            intOf(get("font.weight", QStringLiteral("400")), 400), intOf(get("font.italic", QStringLiteral("0"))) != 0,
            intOf(get("font.underline", QStringLiteral("0"))) != 0, units));
        return int(fonts.size()) - 1;
    }

    // A total under a column lines up as the column's values do, unless
    // it says otherwise.
    void alignTotals()
    {
        // Spans and alignments run in parallel, one pair per detail column or computed field. A
        // computed field in another band takes the alignment of the span it overlaps most, and
        // keeps its own when it overlaps none.
        std::vector<std::pair<double, double>> spans;
        std::vector<Qt::Alignment> aligns;
        for (const Item& c : bands[QStringLiteral("detail")])
            if (c.kind == Kind::Column || c.kind == Kind::Compute) {
                spans.emplace_back(c.rect.left(), c.rect.right());
                aligns.push_back(c.align);
            }
        for (auto& [band, items] : bands) {
            if (band == QLatin1String("detail")) continue;
            for (Item& it : items) {
                if (it.kind != Kind::Compute || it.ownAlign) continue;
                if (const int at = spanUnder(it.rect.left(), it.rect.right(), spans); at >= 0) it.align = aligns[size_t(at)];
            }
        }
    }

    // The items of a layout by band; of one band only when asked.
    std::map<QString, std::vector<Item>> itemsOf(const Definition& def, const char* only = nullptr)
    {
        std::map<QString, std::vector<Item>> out;
        for (const Object& o : def.objects) {
            // For a taller layout only the detail band is asked for, since the other bands come
            // from the common layout.
            if (only && o.band.compare(QLatin1String(only), Qt::CaseInsensitive) != 0) continue;
            Item it;
            it.name = o.name;
            const QString& t = o.type;
            if (t == QLatin1String("text"))
                it.kind = Kind::Text;
            else if (t == QLatin1String("column"))
                it.kind = Kind::Column;
            else if (t == QLatin1String("compute"))
                it.kind = Kind::Compute;
            else if (t == QLatin1String("line"))
                it.kind = Kind::Line;
            else if (t == QLatin1String("rectangle"))
                it.kind = Kind::Rectangle;
            else if (t == QLatin1String("roundrectangle"))
                it.kind = Kind::RoundRectangle;
            else if (t == QLatin1String("ellipse"))
                it.kind = Kind::Ellipse;
            else if (t == QLatin1String("picture") || t == QLatin1String("bitmap"))
                it.kind = Kind::Picture;
            else if (t == QLatin1String("groupbox"))
                it.kind = Kind::GroupBox;
            else
                continue; // buttons and the like do not print
            const Props& p = o.props;
            auto num = [&](const char* k) { return double(intOf(p.get(QLatin1String(k)))); };
            // Measured from the band's corner and without print scale or margins; paint() adds
            // those through the painter's transform.
            it.rect = QRectF(units.toPxX(num("x")), units.toPxY(objectY(def, o)), units.toPxX(num("width")),
                             units.toPxY(objectHeight(def, o)));
            it.visible = Prop(p.get(QStringLiteral("visible"), QStringLiteral("1")));
            it.color = Prop(p.get(QStringLiteral("color"), QStringLiteral("0")));
            // Objects without these properties get no background: the colour is transparent, and
            // mode 1 skips the fill as well.
            it.background = Prop(p.get(QStringLiteral("background.color"), QString::number(kTransparent)));
            it.backgroundMode = Prop(p.get(QStringLiteral("background.mode"), QStringLiteral("1")));
            it.border = intOf(p.get(QStringLiteral("border")));
            // A column of numbers without an alignment of its own lines up on
            // the right, as the grid shows it on screen; code-table texts do not.
            const int column = t == QLatin1String("column") ? def.columnIndex(o.name) : -1;
            // A column with a code table or a dropdown shows a text in place of its stored value.
            // It therefore stays Holds::Text even when the column is numeric, and may be wrapped
            // or cut like other text.
            const bool coded = p.has(QStringLiteral("values"))
                || QStringList{QStringLiteral("ddlb"), QStringLiteral("dddw")}.contains(
                    propDefault(p.get(QStringLiteral("edit.style"))).toLower());
            if (column >= 0 && !coded) {
                const ColType type = def.columns[size_t(column)].type;
                if (type == ColType::Long || type == ColType::Decimal || type == ColType::Money)
                    it.holds = Item::Holds::Number;
                else if (type == ColType::Date || type == ColType::DateTime || type == ColType::Time)
                    it.holds = Item::Holds::Temporal;
            }
            const QString alignment = p.get(QStringLiteral("alignment"));
            // Noted apart from align, because alignTotals may change only an alignment the
            // definition did not state.
            it.ownAlign = !alignment.isEmpty();
            const int defaultAlign = it.holds == Item::Holds::Number ? 1 : 0;
            switch (alignment.isEmpty() ? defaultAlign : intOf(alignment, defaultAlign)) {
            case 1: it.align = Qt::AlignRight; break;
            case 2: it.align = Qt::AlignHCenter; break;
            default: it.align = Qt::AlignLeft; break;
            }
            // A pen of 1 default unit would be 0.25 px wide, so the lower bound of 0.5 px applies
            // to it.
            const int penWidth = intOf(p.get(QStringLiteral("pen.width"), QStringLiteral("1")), 1);
            // Hairlines stay visible on paper; the painter scales the rest.
            QPen pen(colorOf(propDefault(p.get(QStringLiteral("pen.color"), QStringLiteral("0"))), Qt::black),
                     std::max(0.5, units.toPxY(penWidth)), penStyle(intOf(p.get(QStringLiteral("pen.style")))));
            // Qt's default square cap would carry a line half a pen width past its end points.
            pen.setCapStyle(Qt::FlatCap);
            it.pen = pen;
            const QColor brush =
                colorOf(propDefault(p.get(QStringLiteral("brush.color"), QStringLiteral("16777215"))), Qt::white);
            const int hatch = intOf(p.get(QStringLiteral("brush.hatch"), QStringLiteral("6")), 6);
            static const Qt::BrushStyle hatches[] = {Qt::HorPattern,   Qt::BDiagPattern, Qt::VerPattern,
                                                     Qt::CrossPattern, Qt::FDiagPattern, Qt::DiagCrossPattern};
            // 0 to 5 select a pattern, 7 or a transparent colour leaves the shape unfilled, and
            // any other number fills it solid.
            it.brush = hatch == 7 || !brush.isValid()
                ? QBrush()
                : QBrush(brush, hatch >= 0 && hatch < 6 ? hatches[hatch] : Qt::SolidPattern);
            switch (it.kind) {
            case Kind::Line:
                it.line =
                    QLineF(units.toPxX(num("x1")), units.toPxY(num("y1")), units.toPxX(num("x2")), units.toPxY(num("y2")));
                break;
            case Kind::Text:
            case Kind::GroupBox: {
                QString text = p.get(QStringLiteral("text"));
                text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
                it.text = Prop(text);
                it.font = fontOf(p);
                break;
            }
            case Kind::Column: {
                it.column = def.columnIndex(o.name) + 1;
                // The continue belongs to the loop over the objects: a column the definition does
                // not list is dropped. Behind this test column is at least 1, as displayText
                // expects from textOf.
                if (it.column <= 0) continue;
                it.font = fontOf(p);
                it.checkbox = propDefault(p.get(QStringLiteral("edit.style"))) == QLatin1String("checkbox");
                it.checkOn = propDefault(p.get(QStringLiteral("checkbox.on")));
                it.checkText = propDefault(p.get(QStringLiteral("checkbox.text")));
                break;
            }
            case Kind::Compute:
                it.compute = core.computeExpression(o.name);
                it.format = propDefault(p.get(QStringLiteral("format")));
                // An empty format makes textOf print the value's plain text, so [general] is
                // handled as if no format were set.
                if (it.format.compare(QLatin1String("[general]"), Qt::CaseInsensitive) == 0) it.format.clear();
                it.font = fontOf(p);
                break;
            case Kind::Picture: {
                const QString file = propDefault(p.get(QStringLiteral("filename"))).trimmed();
                // Loaded once per renderer and not per row. A picture without a file name or one
                // that cannot be loaded is dropped.
                if (!file.isEmpty()) it.picture = rt::loadImage(rt::localPath(file));
                if (it.picture.isNull()) continue;
                break;
            }
            default: break;
            }
            out[o.band.toLower()].push_back(std::move(it));
        }
        return out;
    }

    void build(const Definition& def)
    {
        bands = itemsOf(def);
        alignTotals();
        // Same order as layout()->tall, so that layoutOfRow() less one is the index here as well.
        for (const auto& tall : pages.layout()->tall) tallDetail.push_back(std::move(itemsOf(*tall, "detail")["detail"]));

        // The grid presentation rules its columns itself when asked to print lines.
        const QString lines = propDefault(def.dw.get(QStringLiteral("grid.lines"), QStringLiteral("0"))).trimmed();
        gridLines =
            def.presentation() == QLatin1String("grid") && (lines == QLatin1String("0") || lines == QLatin1String("3"));
        if (gridLines) {
            // A rule at the left edge, then one at the right edge of each column or computed field
            // of the detail band.
            gridX.push_back(0);
            for (const Item& it : bands[QStringLiteral("detail")]) {
                if (it.kind != Kind::Column && it.kind != Kind::Compute) continue;
                gridX.push_back(it.rect.right());
                gridRight = std::max(gridRight, it.rect.right());
            }
            // A detail band without any column leaves gridRight at 0, and then no rules are drawn.
            gridLines = gridRight > 0;
            // In the header the rules separate the column headings only: a
            // title above them runs across.
            std::vector<QString> headings;
            for (const Item& it : bands[QStringLiteral("detail")])
                if (it.kind == Kind::Column || it.kind == Kind::Compute) headings.push_back(it.name + QStringLiteral("_t"));
            // -1 means no heading found yet. A heading is a header text named after its column,
            // price_t for price, and the highest one sets where the rules start. Without headings
            // they start at the top of the header.
            double top = -1;
            for (const Item& it : bands[QStringLiteral("header")])
                if (it.kind == Kind::Text && std::find(headings.begin(), headings.end(), it.name) != headings.end())
                    top = top < 0 ? it.rect.top() : std::min(top, it.rect.top());
            gridHeaderTop = std::max(0.0, top);
        }
    }

    // The text an item shows in a row, and what its value is: a computed
    // field holds what its expression gives, whatever its format.
    QString textOf(const Item& it, long row, Item::Holds* holds = nullptr) const
    {
        if (holds) *holds = it.holds;
        switch (it.kind) {
        case Kind::Text:
        case Kind::GroupBox: return it.text.text(ctx, row);
        // Row 0 occurs in the bands of a report without rows; there is no value to ask the core
        // for then.
        case Kind::Column: return row > 0 ? core.displayText(row, it.column) : QString();
        case Kind::Compute: {
            if (!it.compute) return QString();
            const Value v = it.compute->evaluate(ctx, int(row));
            if (holds)
                *holds = v.isNumeric() ? Item::Holds::Number : v.isTemporal() ? Item::Holds::Temporal : Item::Holds::Text;
            return it.format.isEmpty() ? v.toString() : formatValue(v, it.format);
        }
        default: return QString();
        }
    }

    // Text in r in a font of the layout (fonts; devFonts as sized for the device).
    void drawText(QPainter& p, const QRectF& r, const QString& text, const std::vector<QFont>& devFonts, int fontIndex,
                  Qt::Alignment align, Item::Holds holds = Item::Holds::Text) const
    {
        if (text.isEmpty()) return;
        const QFont& font = devFonts[size_t(fontIndex)];
        p.setFont(font);
        const QFontMetricsF fm(font, p.device());
        // A number or a date stays on one line: wrapped or cut it would read
        // as another value. Text that only looks like one (a card number, a
        // record id) is text.
        const bool value = holds != Item::Holds::Text;
        // Room for two lines decides whether plain text may wrap; text with a line break of its
        // own wraps in a lower field too.
        const bool tall = r.height() >= 2 * fm.height();
        const bool wrap = !value && (text.contains(QLatin1Char('\n')) || tall);
        if (wrap) {
            // The first line is drawn even where the field is lower than a line, so the painter
            // has to clip here. save and restore keep the clip from reaching the next item.
            p.save();
            p.setClipRect(r, Qt::IntersectClip);
            // The lines are the ones the row was made tall for, each within wrapWidth.
            const QRectF box = align & Qt::AlignRight ? r.adjusted(0, 0, -kTextGap, 0) : r;
            drawTextLogged(p, box, int(align | Qt::AlignTop),
                           fittedLines(text, font, fonts[size_t(fontIndex)], p.device(), r), glyphLog);
            p.restore();
            return;
        }
        // Text wider than its object is cut, as a clip would, without a clip per item.
        QString shown = text;
        // Half a px of tolerance, so that rounding between device and layout metrics does not cut
        // a text that was given just enough room.
        const auto fits = [&](const QString& t) { return fm.horizontalAdvance(t) <= r.width() + 0.5; };
        if (!fits(shown) && holds == Item::Holds::Temporal) {
            // A date and time too wide keeps its whole first parts (the date).
            qsizetype cut = shown.lastIndexOf(QLatin1Char(' '));
            while (cut > 0 && !fits(shown.left(cut))) cut = shown.lastIndexOf(QLatin1Char(' '), cut - 1);
            // Cut at a space, so the parts left are whole. When not even the first part fits,
            // shown is unchanged and the test below replaces it with '#'.
            if (cut > 0) {
                shown = shown.left(cut);
                align = Qt::AlignLeft;
            }
        }
        // A field 40 px wide with a '#' of 7 px shows five of them. At least one is drawn, however
        // narrow the field, and the lower bound of 1.0 prevents a division by zero.
        if (!fits(shown) && value) {
            // A cut value would read as another one: fill the field with '#' instead.
            const int n = std::max(1, int(r.width() / std::max(1.0, fm.horizontalAdvance(QLatin1Char('#')))));
            shown = QString(n, QLatin1Char('#'));
        } else if (!fits(shown)) {
            // Aligned left whatever the field says, so that the start of the text stays in view.
            shown = cutWithMark(text, fm, r.width());
            align = Qt::AlignLeft;
        }
        // Clear of a rule at the field's right edge, as far as the field has room.
        QRectF box = r;
        // The gap is what the text leaves free, at most kTextGap. A text that fills its field gets
        // none, so it is not pushed out at the left.
        if (align & Qt::AlignRight)
            box.setRight(r.right() - std::clamp(r.width() - fm.horizontalAdvance(shown), 0.0, kTextGap));
        // In a field of several lines a number sits on the first, as wrapped text does.
        drawTextLogged(p, box, int(align | (tall ? Qt::AlignTop : Qt::AlignVCenter) | Qt::TextSingleLine | Qt::TextDontClip),
                       shown, glyphLog);
    }

    static void drawBorder(QPainter& p, const QRectF& r, int border)
    {
        // 0 is no border; a positive number without a case of its own below gets a plain box.
        if (border <= 0) return;
        p.setBrush(Qt::NoBrush);
        const QPen dark(Qt::black, 0.75), grey(QColor(0x80, 0x80, 0x80), 0.75), light(Qt::white, 0.75);
        switch (border) {
        case 1: // shadow box
            p.setPen(dark);
            p.drawRect(r);
            p.drawLine(QLineF(r.left() + 2, r.bottom() + 1, r.right() + 1, r.bottom() + 1));
            p.drawLine(QLineF(r.right() + 1, r.top() + 2, r.right() + 1, r.bottom() + 1));
            break;
        case 4: // underline
            p.setPen(dark);
            p.drawLine(r.bottomLeft(), r.bottomRight());
            break;
        case 5:   // lowered
        case 6: { // raised
            // Lowered has the dark edge at the top and left and the light one at the bottom and
            // right; raised is the reverse.
            p.setPen(border == 5 ? grey : light);
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(r.topLeft(), r.bottomLeft());
            p.setPen(border == 5 ? light : grey);
            p.drawLine(r.bottomLeft(), r.bottomRight());
            p.drawLine(r.topRight(), r.bottomRight());
            break;
        }
        default:
            p.setPen(dark);
            p.drawRect(r);
            break;
        }
    }

    bool isVisible(const Item& it, long row) const
    {
        // The common case of a constant 1 returns without evaluating anything. Otherwise "0" and
        // "false" hide the item, and any other result shows it.
        if (!it.visible.dynamic && it.visible.dflt == QLatin1String("1")) return true;
        const QString v = it.visible.text(ctx, row);
        return v != QLatin1String("0") && v.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
    }

    void drawItem(QPainter& p, const Item& it, long row, const std::vector<QFont>& devFonts) const
    {
        if (!isVisible(it, row)) return;
        switch (it.kind) {
        case Kind::Line:
            p.setPen(it.pen);
            p.drawLine(it.line);
            return;
        case Kind::Rectangle:
        case Kind::RoundRectangle:
        case Kind::Ellipse:
            p.setPen(it.pen);
            p.setBrush(it.brush);
            if (it.kind == Kind::Ellipse)
                p.drawEllipse(it.rect);
            else if (it.kind == Kind::RoundRectangle)
                p.drawRoundedRect(it.rect, 25, 25, Qt::RelativeSize);
            else
                p.drawRect(it.rect);
            return;
        case Kind::Picture: p.drawImage(it.rect, it.picture); return;
        // Only text, columns, computed fields and group boxes get past the switch. These are the
        // kinds given a font by itemsOf, so the index into devFonts below is never -1.
        default: break;
        }
        const QString mode = it.backgroundMode.text(ctx, row);
        // An invalid or transparent background colour paints nothing, even when the mode asks for
        // a fill.
        if (mode != QLatin1String("1")) {
            const QColor bg = colorOf(it.background.text(ctx, row), QColor());
            if (bg.isValid()) p.fillRect(it.rect, bg);
        }
        p.setPen(colorOf(it.color.text(ctx, row), Qt::black));
        const QFont& font = devFonts[size_t(it.font)];
        if (it.kind == Kind::GroupBox) {
            // The text colour set above is kept aside, because the frame is drawn in black.
            const QPen textPen = p.pen();
            p.setPen(QPen(Qt::black, 0.75));
            p.setBrush(Qt::NoBrush);
            // The frame starts half a line down, so its top edge runs through the middle of the
            // caption. The white rectangle then interrupts that edge, and it has to be painted
            // after the frame and before the text.
            const double half = QFontMetricsF(font, p.device()).height() / 2;
            p.drawRect(it.rect.adjusted(0, half, 0, 0));
            p.setPen(textPen);
            const QString t = textOf(it, row);
            const QRectF tr(it.rect.left() + 6, it.rect.top(), QFontMetricsF(font, p.device()).horizontalAdvance(t) + 4,
                            2 * half);
            p.fillRect(tr, Qt::white);
            drawText(p, tr, t, devFonts, it.font, Qt::AlignHCenter);
            return;
        }
        if (it.kind == Kind::Column && it.checkbox) {
            // The box takes the height of the field but no more than 12 px, and is centred
            // vertically.
            const double side = std::min(it.rect.height(), 12.0);
            const QRectF box(it.rect.left() + 1, it.rect.center().y() - side / 2, side, side);
            const QPen textPen = p.pen();
            p.setPen(QPen(Qt::black, 0.75));
            p.setBrush(Qt::NoBrush);
            p.drawRect(box);
            // Compares the stored item with the column's on value and not with its display text.
            // Row 0 leaves the box empty.
            if (row > 0 && core.GetItemString(row, it.name) == it.checkOn) {
                p.drawLine(box.topLeft() + QPointF(2, side / 2), box.bottomLeft() + QPointF(side / 2, -2));
                p.drawLine(box.bottomLeft() + QPointF(side / 2, -2), box.topRight() + QPointF(-2, 2));
            }
            p.setPen(textPen);
            drawText(p, it.rect.adjusted(side + 4, 0, 0, 0), it.checkText, devFonts, it.font, Qt::AlignLeft);
        } else {
            Item::Holds holds = Item::Holds::Text;
            const QString text = textOf(it, row, &holds);
            drawText(p, it.rect, text, devFonts, it.font, it.align, holds);
        }
        drawBorder(p, it.rect, it.border);
    }

    // The items a band prints for a row: a taller row's own.
    const std::vector<Item>* itemsFor(const QString& band, long row) const
    {
        // A row with a taller layout takes its items from there; a row in the common layout falls
        // through to bands. A band without objects gives null, and its callers then draw or return
        // nothing.
        if (band == QLatin1String("detail"))
            if (const int k = pages.layoutOfRow(row); k > 0) return &tallDetail[size_t(k - 1)];
        const auto it = bands.find(band);
        return it == bands.end() ? nullptr : &it->second;
    }

    void drawBand(QPainter& p, const QString& band, long row, double height, const std::vector<QFont>& devFonts) const
    {
        if (const std::vector<Item>* items = itemsFor(band, row))
            for (const Item& item : *items) drawItem(p, item, row, devFonts);
        if (gridLines && (band == QLatin1String("detail") || band == QLatin1String("header"))) {
            const double h = height;
            // height comes without the print scale, like the item positions, because the painter's
            // transform still applies it. Rules run down the full band, and one line closes it at
            // the bottom.
            p.setPen(QPen(QColor(0x80, 0x80, 0x80), 0.75));
            const double top = band == QLatin1String("header") ? std::min(gridHeaderTop, h) : 0;
            for (double x : gridX) p.drawLine(QLineF(x, top, x, h));
            p.drawLine(QLineF(0, h, gridRight, h));
        }
    }
};

int objectY(const Definition& def, const Object& o)
{
    // Objects of a grid may come without a y; they then sit 4 units below the top of the band. In
    // other presentations a missing y is 0.
    if (o.props.has(QStringLiteral("y")) || def.presentation() != QLatin1String("grid"))
        return intOf(o.props.get(QStringLiteral("y")));
    return 4;
}

int objectHeight(const Definition& def, const Object& o)
{
    if (o.props.has(QStringLiteral("height")) || def.presentation() != QLatin1String("grid"))
        return intOf(o.props.get(QStringLiteral("height")));
    // Leaves 4 units free below as well: in a band of 92 units an object without y and height gets
    // 92 - 4 - 4 = 84. A band too low for that gives 0 and not a negative height.
    return std::max(0, def.bandHeight(o.band) - objectY(def, o) - 4);
}

QString bandName(const BandSlice& b)
{
    // The names have to match those paginate() asks band heights for and the keys of Impl::bands:
    // a group header of level 2 is header.2.
    switch (b.kind) {
    case BandSlice::Header: return QStringLiteral("header");
    case BandSlice::GroupHeader: return QStringLiteral("header.%1").arg(b.level);
    case BandSlice::Detail: return QStringLiteral("detail");
    case BandSlice::GroupTrailer: return QStringLiteral("trailer.%1").arg(b.level);
    case BandSlice::Summary: return QStringLiteral("summary");
    case BandSlice::Footer: return QStringLiteral("footer");
    }
    return QString();
}

int spanUnder(double left, double right, const std::vector<std::pair<double, double>>& spans)
{
    // An overlap must be greater than 0, so spans that merely touch do not count, and the first of
    // two equal ones wins. For 100 to 200 against 0 to 120 and 120 to 300 the overlaps are 20 and
    // 80, giving index 1.
    int best = -1;
    double most = 0;
    for (size_t i = 0; i < spans.size(); ++i) {
        const double overlap = std::min(right, spans[i].second) - std::max(left, spans[i].first);
        if (overlap > most) {
            most = overlap;
            best = int(i);
        }
    }
    return best;
}

bool isNumberText(QStringView text)
{
    // Accepts "-1,234.50", "(¥300)" and "12%"; rejects an empty text, "1.2.3" and "12-34". The
    // pattern is compiled once.
    static const QRegularExpression number(
        QStringLiteral("^\\s*[-+(]?\\s*[￥¥$]?\\s*-?[0-9][0-9,]*(\\.[0-9]+)?\\s*%?\\)?\\s*$"));
    return number.match(text.toString()).hasMatch();
}

// Aggregates in a group's header or trailer cover that group's rows.
int groupLevel(const BandSlice& b)
{
    return b.kind == BandSlice::GroupHeader || b.kind == BandSlice::GroupTrailer ? b.level : 0;
}

std::vector<PageRenderer::Text> PageRenderer::texts(const BandSlice& band, int page) const
{
    std::vector<Text> out;
    // The same preparation as in paint(), so that page() and totals come out as printed. Without
    // it the expressions would answer for the page or group handled last.
    d_->ctx.page_ = pages_->printedNumber(page);
    d_->ctx.count_ = pages_->printedCount(page);
    d_->ctx.setAggregateLevel(groupLevel(band));
    const std::vector<Item>* items = d_->itemsFor(bandName(band), band.row);
    if (!items) return out;
    for (const Item& item : *items) {
        if (item.kind != Kind::Text && item.kind != Kind::Column && item.kind != Kind::Compute) continue;
        if (!d_->isVisible(item, band.row)) continue;
        // A checkbox column yields its label whether or not it is ticked. Hidden items and empty
        // texts are left out, and rectangles are relative to the band and not scaled.
        QString t = item.kind == Kind::Column && item.checkbox ? item.checkText : d_->textOf(item, band.row);
        if (!t.isEmpty()) out.push_back(Text{item.rect, t, item.align});
    }
    return out;
}

PageRenderer::PageRenderer(const DataCore& core) : PageRenderer(core, core.pagination()) { }

PageRenderer::PageRenderer(const DataCore& core, std::shared_ptr<const Pagination> pages) : pages_(std::move(pages))
{
    // pages_ has been set by the initialiser, and Impl keeps a reference into it, so this has to
    // come second.
    d_ = std::make_unique<Impl>(core, *pages_);
}

// Defined here because unique_ptr can destroy Impl only where its definition is known.
PageRenderer::~PageRenderer() = default;

// The pointer is kept and not owned: the log has to stay alive while the renderer paints with it,
// and null turns logging off at this end.
void PageRenderer::setGlyphLog(GlyphLog* log) { d_->glyphLog = log; }

void PageRenderer::paint(QPainter& p, int page, bool forPrint) const
{
    const Pagination& pg = *pages_;
    if (page < 1 || page > pg.pageCount()) return;
    const PageSetup& setup = pg.setup();
    // Although paint() is const it writes to the shared context, so one renderer must not paint
    // two pages at the same time.
    d_->ctx.page_ = pg.printedNumber(page);
    d_->ctx.count_ = pg.printedCount(page);

    // Fonts are sized for this device once per page: one logical unit is a px.
    const double dpi = p.device() ? p.device()->logicalDpiY() : 96;
    std::vector<QFont> fonts = d_->fonts;
    for (QFont& f : fonts) {
        // Qt turns points into units by the device's dpi. At 600 dpi, 9 pt become 1.44 pt, which
        // is 12 units, the same 12 px as 9 pt at 96 dpi.
        f.setPointSizeF(f.pointSizeF() * 96.0 / dpi);
        if (forPrint) f.setHintingPreference(QFont::PreferNoHinting);
    }

    p.save();
    // The caller's transform is applied after the page's own, so a preview that is zoomed or
    // shifted keeps its placement.
    const QTransform base = p.transform();
    const double s = setup.scale;
    const std::vector<BandSlice> slices = pg.slices(page);
    // The row background and foreground objects are evaluated for: the first one on the page, else
    // that of the first slice, else 0.
    const long pageRow = pg.firstRowOnPage(page) ? pg.firstRowOnPage(page) : (slices.empty() ? 0 : slices.front().row);
    auto layer = [&](const QString& band) {
        // Starts at the margin corner and not at a band. It must reset the aggregate level, which
        // the last band painted may have left at a group.
        p.setTransform(QTransform(s, 0, 0, s, setup.margins.left(), setup.margins.top()) * base);
        d_->ctx.setAggregateLevel(0);
        d_->drawBand(p, band, pageRow, 0, fonts);
    };
    // Painting order is stacking order: background beneath the bands, foreground over them.
    layer(QStringLiteral("background"));
    // Slice heights already contain the print scale and the transform applies it again, so it is
    // divided out: 40 px at scale 0.8 are passed as 50 and drawn as 40.
    const double bandHeightScale = 1.0 / s;
    for (const BandSlice& b : slices) {
        p.setTransform(QTransform(s, 0, 0, s, setup.margins.left(), b.y) * base);
        d_->ctx.setAggregateLevel(groupLevel(b));
        d_->drawBand(p, bandName(b), b.row, b.height * bandHeightScale, fonts);
    }
    layer(QStringLiteral("foreground"));
    p.restore();
}

} // namespace dw

// The pagination that page() and pagecount() of this grid's expressions answer from.
std::shared_ptr<const dw::Pagination> DataCore::pagination() const
{
    // A reference into the core's private data, so that this const method can replace the cached
    // pages. Renderers made earlier hold the old pagination through their own shared_ptr and keep
    // working on it.
    std::shared_ptr<const dw::Pagination>& cached = d_->pagination;
    // Pages on the printer's own paper follow the printer and its paper.
    const auto paperChanged = [&] {
        const dw::PageSetup& s = cached->setup();
        // Other paper codes do not depend on a printer, so the print system is not asked for them.
        if (s.paperCode != 0) return false;
        const QString printer = dw::PageSetup::printerOf(*this);
        return printer != s.printer || !dw::printerPaper(printer).isEquivalentTo(s.page);
    };
    // The order matters: paperChanged reads cached, so the test for null has to come first.
    if (!cached || cached->revision() != rows_->revision || paperChanged()) {
        // The values are fitted again only when the rows or the layout changed.
        const bool fitted = d_->fitted && d_->fittedRows == rows_->rowsRevision && d_->fittedLayout == d_->layoutStamp;
        // revision can move while rowsRevision and layoutStamp stay; then, or when only the
        // printer's paper changed, just the placing of the bands is repeated.
        cached = fitted ? std::make_shared<const dw::Pagination>(*this, d_->fitted)
                        : std::make_shared<const dw::Pagination>(*this);
        // The layout is stored with the two stamps it was made for. They have to be updated
        // together, or a later call would reuse a layout fitted to other rows.
        d_->fitted = cached->layout();
        d_->fittedRows = rows_->rowsRevision;
        d_->fittedLayout = d_->layoutStamp;
    }
    return cached;
}

} // namespace rt
