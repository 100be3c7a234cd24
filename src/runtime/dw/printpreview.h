#pragma once
// The print preview of a grid: one page at a time as it will print, at the
// preview zoom (DataWindow.Print.Preview.Zoom, screen only), with rulers in
// the grid's units when DataWindow.Print.Preview.Rulers is yes. A DataWindow
// shows it in place of its rows while DataWindow.Print.Preview is yes.
//
// The preview reads the grid each time it paints and follows it; the host
// forwards its dataChanged() so that page and current row stay together.
#include "runtime/dw/datacore.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <memory>

namespace rt::dw {

class PageRenderer;

class PrintPreview : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PrintPreview(DataCore& core, QWidget* parent = nullptr);
    ~PrintPreview() override;

    // Takes up changed rows, definition or print settings (cheap when none
    // changed). A new current row brings its page into view.
    void dataChanged(DataCore::Change what, long row = 0, int column = 0);
    void refresh();

    int pageCount() const;
    int currentPage() const { return page_; }
    // Shows a page (clamped to the pages there are); answers the page shown.
    int showPage(int page);

    // Paging as the grid's own operations do it: the page's first row
    // becomes the current row; the answer is that row (the first row of the
    // page already shown at either end), -1 without rows.
    long ScrollNextPage();
    long ScrollPriorPage();
    // Row 0 or less is the first row, past the end the last. 1, or -1 without rows.
    int ScrollToRow(long row);
    long firstRowOnPage() const;
    long lastRowOnPage() const;

    int zoom() const { return zoom_; } // preview zoom, per cent
    bool rulers() const { return rulers_; }
    // Scroll positions within the page, in the grid's units.
    int horizontalScrollPosition() const;
    int verticalScrollPosition() const;
    int verticalScrollMaximum() const;
    void setHorizontalScrollPosition(int units);
    void setVerticalScrollPosition(int units);

    // The detail row under a point of the viewport; 0 none.
    long rowAt(const QPoint& pos) const;

    // A page as shown at a zoom (1.0 = 100 %), for tests and thumbnails.
    QImage pageImage(int page, double zoom = 1.0) const;

signals:
    void pageChanged(int page);
    void scrollVertical(int position); // grid units; also on a new page
    void scrollHorizontal(int position);
    // Mouse on the viewport: button, position in layout units of this
    // widget, and the detail row under it (0 none).
    void mousePressed(Qt::MouseButton button, int x, int y, long row);
    void mouseMoved(Qt::MouseButtons buttons, int x, int y);
    void clicked(int x, int y, long row);
    void doubleClicked(int x, int y, long row);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    bool ensureCurrent();
    void layoutScrollBars();
    QRectF pageRect() const; // the page on the viewport
    QRect pageArea() const;  // the viewport less the rulers
    void drawRulers(QPainter& p);
    QPoint widgetUnits(const QPoint& viewportPos) const;

    DataCore& core_;
    std::unique_ptr<PageRenderer> renderer_;
    quint64 revision_ = ~quint64(0);
    int page_ = 1;
    int zoom_ = 100;
    bool rulers_ = false;
    bool pressed_ = false;
    QPoint pressAt_;
    mutable QImage image_;
    mutable int imagePage_ = 0;
    mutable double imageScale_ = 0;
    mutable quint64 imageRevision_ = 0;
};

} // namespace rt::dw
