/*
 * Draws one page of a grid's printout in a scrolling viewport and turns wheel, key and mouse input
 * into page turns, row changes and signals. ensureCurrent builds a PageRenderer from the grid and
 * reads zoom and rulers along with it; painting, hit testing and paging then take pages, paper
 * size and units from that renderer. page_, zoom_ and the scroll bar values together fix where the
 * page lies, which pageRect works out for painting, rulers and rowAt alike.
 */
#include "runtime/dw/printpreview.h"

#include "runtime/dw/datacore_internal.h"
#include "runtime/dw/render.h"
#include "runtime/units.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace rt::dw {

namespace {
constexpr int kGap = 12; // grey around the page, pixels
constexpr int kRulerTop = 20;
constexpr int kRulerLeft = 30;

bool yes(const QString& v)
{
    const QString t = propDefault(v).trimmed();
    return t.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1")
        || t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}
} // namespace

PrintPreview::PrintPreview(DataCore& core, QWidget* parent) : QAbstractScrollArea(parent), core_(core)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    // paintEvent fills the whole viewport itself, so a background fill before it would be wasted.
    viewport()->setAutoFillBackground(false);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
    // Creates renderer_, which pageRect and the scroll position getters use without checking it.
    ensureCurrent();
}

// Defined here because the header only forward-declares PageRenderer, and unique_ptr needs the
// complete type to delete it.
PrintPreview::~PrintPreview() = default;

// Rebuilds the renderer when the row revision differs or the grid holds another Pagination object
// (compared by address). Answers whether it rebuilt. It can lower page_ without emitting
// pageChanged.
bool PrintPreview::ensureCurrent()
{
    // New rows or settings, or new pages for another printer's paper.
    if (renderer_ && revision_ == core_.rows().revision && &renderer_->pages() == core_.pagination().get()) return false;
    renderer_ = std::make_unique<PageRenderer>(core_);
    revision_ = core_.rows().revision;
    const int z = int(std::lround(percentOf(core_.Describe(QStringLiteral("DataWindow.Print.Preview.Zoom"))) * 100));
    // At least 1, because the scroll conversions and rowAt divide by the zoom.
    zoom_ = std::clamp(z, 1, 1000);
    rulers_ = yes(core_.Describe(QStringLiteral("DataWindow.Print.Preview.Rulers")));
    const int count = renderer_->pages().pageCount();
    // The upper bound goes first, so that a count of 0 still ends at page 1.
    if (page_ > count) page_ = count;
    if (page_ < 1) page_ = 1;
    layoutScrollBars();
    viewport()->update();
    return true;
}

void PrintPreview::refresh()
{
    ensureCurrent();
    viewport()->update();
}

void PrintPreview::dataChanged(DataCore::Change what, long, int)
{
    ensureCurrent();
    if (what == DataCore::Change::Current || what == DataCore::Change::Reset) {
        const long row = core_.GetRow();
        if (row > 0) {
            const Pagination& pg = renderer_->pages();
            const int p = pg.pageOfRow(row);
            // After ScrollNextPage or ScrollPriorPage sets the row, its page is normally shown
            // already; the test then leaves the scroll position alone.
            if (p != page_) showPage(p);
        }
    }
    viewport()->update();
}

int PrintPreview::pageCount() const
{
    // The const getters may have to rebuild a stale renderer first, hence the cast.
    const_cast<PrintPreview*>(this)->ensureCurrent();
    return renderer_->pages().pageCount();
}

int PrintPreview::showPage(int page)
{
    ensureCurrent();
    page = std::clamp(page, 1, renderer_->pages().pageCount());
    if (page == page_) return page_;
    page_ = page;
    // Moving the bar emits scrollVertical through scrollContentsBy, but only if it was not at 0
    // already; the emit below covers that case too. page_ is set before either, so slots see the
    // new page.
    verticalScrollBar()->setValue(0);
    viewport()->update();
    emit pageChanged(page_);
    emit scrollVertical(verticalScrollPosition());
    return page_;
}

long PrintPreview::ScrollNextPage()
{
    ensureCurrent();
    if (core_.RowCount() == 0) return -1;
    // On the last page nothing turns and the current row stays as it is; only the answer is worked
    // out.
    const bool moves = page_ < renderer_->pages().pageCount();
    if (moves) showPage(page_ + 1);
    const long row = renderer_->pages().firstRowOnPage(page_);
    if (moves && row > 0) core_.SetRow(row);
    // A page may have no first row (0); the answer is then the grid's last row, and the current
    // row is not moved.
    return row > 0 ? row : core_.RowCount();
}

long PrintPreview::ScrollPriorPage()
{
    ensureCurrent();
    if (core_.RowCount() == 0) return -1;
    const bool moves = page_ > 1;
    if (moves) showPage(page_ - 1);
    const long row = renderer_->pages().firstRowOnPage(page_);
    if (moves && row > 0) core_.SetRow(row);
    return row > 0 ? row : 1;
}

int PrintPreview::ScrollToRow(long row)
{
    ensureCurrent();
    const long n = core_.RowCount();
    if (n == 0) return -1;
    row = std::clamp(row, 1L, n);
    showPage(renderer_->pages().pageOfRow(row));
    core_.ScrollToRow(row);
    return 1;
}

long PrintPreview::firstRowOnPage() const
{
    const_cast<PrintPreview*>(this)->ensureCurrent();
    return renderer_->pages().firstRowOnPage(page_);
}

long PrintPreview::lastRowOnPage() const
{
    const_cast<PrintPreview*>(this)->ensureCurrent();
    return renderer_->pages().lastRowOnPage(page_);
}

// ---- geometry -------------------------------------------------------------

QRect PrintPreview::pageArea() const
{
    QRect r = viewport()->rect();
    if (rulers_) r.adjust(kRulerLeft, kRulerTop, 0, 0);
    return r;
}

// Centres a page narrower than the area and otherwise offsets it by the scroll bar; vertically it
// starts at the top gap and is never centred. With an area 800 wide and paper 600 wide, free is
// 800 - 600 - 24 = 176, so the page starts 12 + 88 = 100 pixels in, with 100 left on its right.
QRectF PrintPreview::pageRect() const
{
    const QSizeF paper = renderer_->pages().setup().paper * (zoom_ / 100.0);
    const QRect area = pageArea();
    const double free = area.width() - paper.width() - 2 * kGap;
    const double x = free > 0 ? area.left() + kGap + free / 2 : area.left() + kGap - horizontalScrollBar()->value();
    const double y = area.top() + kGap - verticalScrollBar()->value();
    return QRectF(QPointF(x, y), paper);
}

// The range is what of the page and its two gaps does not fit: paper 1100 high in an area of 700
// gives 1100 + 24 - 700 = 424. It depends on zoom, rulers, paper and viewport size, so it must run
// again when one of them changes.
void PrintPreview::layoutScrollBars()
{
    if (!renderer_) return;
    const QSizeF paper = renderer_->pages().setup().paper * (zoom_ / 100.0);
    const QRect area = pageArea();
    const int w = int(std::ceil(paper.width())) + 2 * kGap, h = int(std::ceil(paper.height())) + 2 * kGap;
    horizontalScrollBar()->setRange(0, std::max(0, w - area.width()));
    horizontalScrollBar()->setPageStep(std::max(1, area.width()));
    verticalScrollBar()->setRange(0, std::max(0, h - area.height()));
    verticalScrollBar()->setPageStep(std::max(1, area.height()));
}

// Bar values are screen pixels at the preview zoom; dividing by the zoom gives page pixels at 100
// %, which the grid's units are defined on. A bar at 150 with zoom 200 stands for 75 page pixels.
int PrintPreview::horizontalScrollPosition() const
{
    return int(std::lround(renderer_->pages().setup().units.fromPxX(horizontalScrollBar()->value() * 100.0 / zoom_)));
}

int PrintPreview::verticalScrollPosition() const
{
    return int(std::lround(renderer_->pages().setup().units.fromPxY(verticalScrollBar()->value() * 100.0 / zoom_)));
}

int PrintPreview::verticalScrollMaximum() const
{
    return int(std::lround(renderer_->pages().setup().units.fromPxY(verticalScrollBar()->maximum() * 100.0 / zoom_)));
}

// The reverse conversion; QScrollBar limits the result to its range, so too large a position ends
// at the edge.
void PrintPreview::setHorizontalScrollPosition(int units)
{
    ensureCurrent();
    horizontalScrollBar()->setValue(int(std::lround(renderer_->pages().setup().units.toPxX(units) * zoom_ / 100.0)));
}

void PrintPreview::setVerticalScrollPosition(int units)
{
    ensureCurrent();
    verticalScrollBar()->setValue(int(std::lround(renderer_->pages().setup().units.toPxY(units) * zoom_ / 100.0)));
}

long PrintPreview::rowAt(const QPoint& pos) const
{
    const_cast<PrintPreview*>(this)->ensureCurrent();
    const QRectF page = pageRect();
    if (!page.contains(pos)) return 0;
    const double y = (pos.y() - page.top()) / (zoom_ / 100.0);
    // Only the height is compared, so a point in the page's side margin still finds its row. The
    // lower edge is excluded, so a point on the border of two adjoining rows belongs to the lower
    // one.
    for (const BandSlice& b : renderer_->pages().slices(page_))
        if (b.kind == BandSlice::Detail && y >= b.y && y < b.y + b.height) return b.row;
    return 0;
}

// Counted from this widget's corner, not the page's: zoom and scrolling do not enter into it.
QPoint PrintPreview::widgetUnits(const QPoint& viewportPos) const
{
    const QPoint w = viewport()->mapTo(this, viewportPos);
    return QPoint(pixelsToUnitsX(w.x()), pixelsToUnitsY(w.y()));
}

// ---- painting ---------------------------------------------------------------

QImage PrintPreview::pageImage(int page, double zoom) const
{
    const_cast<PrintPreview*>(this)->ensureCurrent();
    const QSizeF size = renderer_->pages().setup().paper * zoom;
    // Rounded up so that a fraction of a pixel at the edge is not cut off, and at least 1 by 1
    // because an image of size 0 cannot be painted on.
    QImage img(QSize(std::max(1, int(std::ceil(size.width()))), std::max(1, int(std::ceil(size.height())))),
               QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(zoom, zoom);
    renderer_->paint(p, page);
    return img;
}

void PrintPreview::paintEvent(QPaintEvent*)
{
    ensureCurrent();
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), QColor(0x90, 0x90, 0x90));
    const QRectF page = pageRect();
    const double dpr = devicePixelRatioF();
    // The image is made in device pixels and then tagged with the ratio, so it draws at its
    // logical size yet stays sharp. Zoom 150 on a display of ratio 2 gives scale 3, drawn at 1.5
    // times the paper.
    const double scale = zoom_ / 100.0 * dpr;
    if (image_.isNull() || imagePage_ != page_ || imageScale_ != scale || imageRevision_ != revision_) {
        image_ = pageImage(page_, scale);
        image_.setDevicePixelRatio(dpr);
        imagePage_ = page_;
        imageScale_ = scale;
        imageRevision_ = revision_;
    }
    // A scrolled page reaches under the rulers; the clip keeps it and its shadow out of their
    // strips.
    p.setClipRect(pageArea());
    p.fillRect(page.translated(4, 4), QColor(0x50, 0x50, 0x50));
    p.drawImage(page.topLeft(), image_);
    p.setClipping(false);
    if (rulers_) drawRulers(p);
}

void PrintPreview::drawRulers(QPainter& p)
{
    const QRect vp = viewport()->rect();
    const QRectF page = pageRect();
    const double f = zoom_ / 100.0;
    const ReportUnits& u = renderer_->pages().setup().units;
    const QColor face(0xF4, 0xF4, 0xF4);
    p.fillRect(QRect(0, 0, vp.width(), kRulerTop), face);
    p.fillRect(QRect(0, 0, kRulerLeft, vp.height()), face);
    p.setPen(QColor(0x60, 0x60, 0x60));
    p.drawLine(kRulerLeft, kRulerTop - 1, vp.width(), kRulerTop - 1);
    p.drawLine(kRulerLeft - 1, kRulerTop, kRulerLeft - 1, vp.height());
    QFont font = p.font();
    font.setPixelSize(9);
    p.setFont(font);

    // Labels at a round step of the grid's units at least 60 pixels apart.
    auto stepFor = [&](double pxPerUnit) {
        double step = 1;
        for (double base = 1;; base *= 10) {
            for (double m : {1.0, 2.0, 5.0}) {
                step = base * m;
                if (step * pxPerUnit >= 60) return step;
            }
            if (base > 1e7) return step;
        }
    };
    const double pxPerUnitX = u.toPxX(1) * f, pxPerUnitY = u.toPxY(1) * f;
    const double stepX = stepFor(pxPerUnitX), stepY = stepFor(pxPerUnitY);

    p.save();
    p.setClipRect(QRect(kRulerLeft, 0, vp.width() - kRulerLeft, kRulerTop));
    // Starts at the multiple of the step at or before the ruler's edge, so labels stay on round
    // numbers while the page scrolls; the clip hides what falls before it.
    const double firstX = std::floor(u.fromPxX((kRulerLeft - page.left()) / f) / stepX) * stepX;
    for (double v = firstX;; v += stepX / 5) {
        const double x = page.left() + u.toPxX(v) * f;
        if (x > vp.width()) break;
        // There are five ticks to a step. Half a tick's distance is allowed for rounding in the
        // running sum, and abs lets values left of the page, which are negative, be tested alike.
        const bool major = std::fmod(std::abs(v), stepX) < stepX / 10;
        p.drawLine(QPointF(x, kRulerTop - (major ? 10 : 4)), QPointF(x, kRulerTop - 1));
        if (major) p.drawText(QPointF(x + 2, 10), QString::number(qint64(std::llround(v))));
    }
    p.restore();
    p.save();
    p.setClipRect(QRect(0, kRulerTop, kRulerLeft, vp.height() - kRulerTop));
    const double firstY = std::floor(u.fromPxY((kRulerTop - page.top()) / f) / stepY) * stepY;
    for (double v = firstY;; v += stepY / 5) {
        const double y = page.top() + u.toPxY(v) * f;
        if (y > vp.height()) break;
        const bool major = std::fmod(std::abs(v), stepY) < stepY / 10;
        p.drawLine(QPointF(kRulerLeft - (major ? 10 : 4), y), QPointF(kRulerLeft - 1, y));
        if (major) {
            p.save();
            // Turned a quarter to read downwards, since the strip is too narrow for long numbers.
            p.translate(10, y + 2);
            p.rotate(90);
            p.drawText(QPointF(0, 0), QString::number(qint64(std::llround(v))));
            p.restore();
        }
    }
    p.restore();
}

// ---- events -----------------------------------------------------------------

void PrintPreview::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    layoutScrollBars();
}

// The page's place is computed from the bars at each paint, so a repaint is all that scrolling
// takes.
void PrintPreview::scrollContentsBy(int dx, int dy)
{
    viewport()->update();
    if (dy != 0) emit scrollVertical(verticalScrollPosition());
    if (dx != 0) emit scrollHorizontal(horizontalScrollPosition());
}

void PrintPreview::wheelEvent(QWheelEvent* e)
{
    QScrollBar* bar = verticalScrollBar();
    const int dy = e->angleDelta().y();
    // At the page's edge the wheel turns the page.
    if (dy < 0 && bar->value() == bar->maximum() && page_ < pageCount()) {
        showPage(page_ + 1);
        e->accept();
        return;
    }
    if (dy > 0 && bar->value() == bar->minimum() && page_ > 1) {
        showPage(page_ - 1);
        // showPage has gone to the top; turning back goes on from the bottom of the earlier page.
        bar->setValue(bar->maximum());
        e->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(e);
}

void PrintPreview::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_PageDown: ScrollNextPage(); break;
    case Qt::Key_PageUp: ScrollPriorPage(); break;
    case Qt::Key_Home:
        // Without Ctrl the key goes to the base class and returns at once, past the accept below.
        if (!(e->modifiers() & Qt::ControlModifier)) return QAbstractScrollArea::keyPressEvent(e);
        ScrollToRow(1);
        break;
    case Qt::Key_End:
        if (!(e->modifiers() & Qt::ControlModifier)) return QAbstractScrollArea::keyPressEvent(e);
        ScrollToRow(core_.RowCount());
        break;
    default: QAbstractScrollArea::keyPressEvent(e); return;
    }
    e->accept();
}

void PrintPreview::mousePressEvent(QMouseEvent* e)
{
    const QPoint at = e->position().toPoint();
    const QPoint u = widgetUnits(at);
    // Pressing another button while the left one is held clears this, and no click follows.
    pressed_ = e->button() == Qt::LeftButton;
    pressAt_ = at;
    emit mousePressed(e->button(), u.x(), u.y(), rowAt(at));
}

void PrintPreview::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint at = e->position().toPoint();
    // A small slip still counts as a click: 2 across and 1 down is 3, but 2 and 2 is 4 and does
    // not.
    if (pressed_ && e->button() == Qt::LeftButton && (at - pressAt_).manhattanLength() < 4) {
        const QPoint u = widgetUnits(at);
        emit clicked(u.x(), u.y(), rowAt(at));
    }
    pressed_ = false;
}

void PrintPreview::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint u = widgetUnits(e->position().toPoint());
    emit mouseMoved(e->buttons(), u.x(), u.y());
}

// Qt sends this in place of the second press, so pressed_ stays false and the second release emits
// no further clicked.
void PrintPreview::mouseDoubleClickEvent(QMouseEvent* e)
{
    const QPoint at = e->position().toPoint();
    const QPoint u = widgetUnits(at);
    emit doubleClicked(u.x(), u.y(), rowAt(at));
}

} // namespace rt::dw
