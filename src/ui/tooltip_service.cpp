/*
 * Shows tips for rectangles inside widgets, with one tip window per service that is shared by all
 * its tools. createWindow must come first, since addTool registers nothing and the look setters do
 * nothing without a window. Each registered control gets an event filter; a tool-tip event there
 * looks up the tool under the pointer, copies its text into the window and pops it up. Tracked
 * tools skip the hover path: the caller switches them on and moves them. shownControl_, shownId_
 * and tracked_ record what was shown last and decide which events hide it.
 */
#include "ui/tooltip_service.h"

#include "ui/colors.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <QWidget>
#include <algorithm>
#include <optional>

namespace ui {

// Returns the longest prefix that fits the limit and never splits a surrogate pair. When not
// counting characters, ASCII costs 1, other single units 2 and a pair 4: "aé" with limit 2 gives
// "a", because 1 + 2 exceeds 2. Cutting stops at the first character that does not fit, even if a
// narrower one follows.
QString cutTipText(const QString& text, int limit, TipCount count)
{
    if (limit <= 0) return {};
    int used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const int width = count == TipCount::Characters ? 1 : pair ? 4 : text.at(i).unicode() < 0x80 ? 1 : 2;
        if (used + width > limit) break;
        used += width;
        i += pair ? 2 : 1;
    }
    return text.left(i);
}

// The tip itself: a frameless tool-tip window painted from the service's look.
class TipWindow : public QWidget {
public:
    TipWindow() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint)
    {
        // Leaves the area around the rounded body and beside the tail see-through.
        setAttribute(Qt::WA_TranslucentBackground);
        // Keeps keyboard focus in the window the user is working in.
        setAttribute(Qt::WA_ShowWithoutActivating);
        font_ = QToolTip::font();
        autoHide_.setSingleShot(true);
        autoHide_.setInterval(5000);
        QObject::connect(&autoHide_, &QTimer::timeout, this, &QWidget::hide);
    }

    TooltipService::Look look = TooltipService::Look::Plain;
    int maxWidth = 0;
    // While unset, painting takes the tool-tip palette's colours as they are at that moment.
    std::optional<quint32> back, fore;
    TooltipService::TitleIcon icon = TooltipService::TitleIcon::None;
    QString title;
    QString text;
    QFont font_;

    // Places the tip 20 pixels below the given point and restarts or stops the five-second timer.
    // The look, text and title must be set before, because the size is measured here.
    void popUp(QPoint screen, bool autoHide)
    {
        const QSize size = contentSize();
        QRect r(screen + QPoint(0, 20), size);
        if (const QScreen* s = QGuiApplication::screenAt(screen)) {
            const QRect avail = s->availableGeometry();
            if (r.right() > avail.right()) r.moveRight(avail.right());
            // Flips the tip above the point instead of sliding it up under the pointer. With the
            // screen's bottom at 1079, a point at y 1050 and a height of 40, the bottom would be
            // 1109, so it becomes 1046.
            if (r.bottom() > avail.bottom()) r.moveBottom(screen.y() - 4);
            // Checked after the right edge, so a tip wider than the screen keeps the start of its
            // text visible.
            if (r.left() < avail.left()) r.moveLeft(avail.left());
        }
        setGeometry(r);
        update();
        show();
        if (autoHide)
            autoHide_.start();
        else
            autoHide_.stop();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, look == TooltipService::Look::Balloon);
        const QPalette pal = QToolTip::palette();
        const QColor fill = back ? qcolor(*back) : pal.color(QPalette::ToolTipBase);
        const QColor ink = fore ? qcolor(*fore) : pal.color(QPalette::ToolTipText);
        const QRect body = bodyRect();
        p.setPen(ink);
        p.setBrush(fill);
        if (look == TooltipService::Look::Balloon) {
            QPainterPath path;
            // The half-pixel inset centres the one-pixel outline on whole pixels, which keeps it
            // sharp under antialiasing.
            path.addRoundedRect(QRectF(body).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
            QPainterPath tail;
            const qreal x = body.left() + 16;
            // Starts one pixel inside the body so that united() merges both shapes into one
            // outline, with no line across the tail's base.
            tail.moveTo(x, body.top() + 1);
            tail.lineTo(x, 0.5);
            tail.lineTo(x + 12, body.top() + 1);
            tail.closeSubpath();
            p.drawPath(path.united(tail));
        } else {
            // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and
            // height, hence the reduction.
            p.drawRect(body.adjusted(0, 0, -1, -1));
        }
        QRect inner = body.adjusted(kMargin, kMargin, -kMargin, -kMargin);
        p.setFont(font_);
        if (hasTitle()) {
            int x = inner.left();
            const QIcon ic = titleIcon();
            if (!ic.isNull()) {
                ic.paint(&p, QRect(x, inner.top(), kIcon, kIcon));
                x += kIcon + 4;
            }
            QFont bold = font_;
            bold.setBold(true);
            p.setFont(bold);
            const int h = std::max(kIcon, QFontMetrics(bold).height());
            p.drawText(QRect(x, inner.top(), inner.right() - x + 1, h), Qt::AlignLeft | Qt::AlignVCenter, title);
            p.setFont(font_);
            // The text starts below the title row. contentSize adds the same height plus 4, so the
            // two must change together.
            inner.setTop(inner.top() + h + 4);
        }
        p.drawText(inner, textFlags(), text);
    }

private:
    static constexpr int kMargin = 5;
    static constexpr int kTail = 10;
    static constexpr int kIcon = 16;

    bool hasTitle() const { return !title.isEmpty(); }
    int textFlags() const
    {
        return Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs | (maxWidth > 0 ? Qt::TextWordWrap : 0);
    }
    // The widget's rectangle without the strip at the top that a balloon keeps for its tail.
    QRect bodyRect() const { return rect().adjusted(0, look == TooltipService::Look::Balloon ? kTail : 0, 0, 0); }
    QIcon titleIcon() const
    {
        switch (icon) {
        case TooltipService::TitleIcon::Info: return style()->standardIcon(QStyle::SP_MessageBoxInformation);
        case TooltipService::TitleIcon::Warning: return style()->standardIcon(QStyle::SP_MessageBoxWarning);
        case TooltipService::TitleIcon::Error: return style()->standardIcon(QStyle::SP_MessageBoxCritical);
        case TooltipService::TitleIcon::None: break;
        }
        return {};
    }
    // Measures what paintEvent draws, so margins, icon gap and title height must match there. A
    // balloon with 40 pixels of text and a 14-pixel title needs 40 + (16 + 4) + 10 + 10 = 80 in
    // height. The title is not wrapped and may make the tip wider than maxWidth.
    QSize contentSize() const
    {
        const QFontMetrics fm(font_);
        // The width limit includes both margins: 200 leaves 190 for text. Without a limit, a very
        // large width stands for no wrapping.
        const int wrap = maxWidth > 0 ? std::max(1, maxWidth - 2 * kMargin) : 100000;
        QRect tr = fm.boundingRect(QRect(0, 0, wrap, 100000), textFlags(), text);
        int w = tr.width(), h = tr.height();
        if (hasTitle()) {
            QFont bold = font_;
            bold.setBold(true);
            const QFontMetrics bm(bold);
            const int tw = bm.horizontalAdvance(title) + (icon != TooltipService::TitleIcon::None ? kIcon + 4 : 0);
            w = std::max(w, tw);
            h += std::max(kIcon, bm.height()) + 4;
        }
        const int extra = look == TooltipService::Look::Balloon ? kTail : 0;
        return {std::max(w + 2 * kMargin, 32), h + 2 * kMargin + extra};
    }

    QTimer autoHide_;
};

TooltipService::TooltipService(QObject* parent) : QObject(parent) { }

// The tip window has no parent widget, so the service has to delete it itself.
TooltipService::~TooltipService() { destroyWindow(); }

// Only the first call chooses the look; later calls return the look in use until destroyWindow has
// run.
TooltipService::Look TooltipService::createWindow(Look look)
{
    if (!window_) {
        window_ = new TipWindow;
        window_->look = look;
        look_ = look;
    }
    return look_;
}

bool TooltipService::hasWindow() const { return !window_.isNull(); }

void TooltipService::destroyWindow()
{
    // Filters and destroyed connections go first, so no control calls back for tools that are
    // about to be cleared.
    for (QObject* o : watched_) {
        o->removeEventFilter(this);
        disconnect(o, nullptr, this, nullptr);
    }
    watched_.clear();
    tools_.clear();
    shownControl_ = nullptr;
    // A service that outlives the application (a class-wide one) leaves its window to the end of the run.
    if (QApplication::instance()) delete window_.data();
    window_ = nullptr;
}

// The result points into tools_; do not keep it across adding or removing a tool.
TooltipService::Tool* TooltipService::find(QWidget* control, int id)
{
    for (Tool& t : tools_)
        if (t.control == control && t.id == id) return &t;
    return nullptr;
}

const TooltipService::Tool* TooltipService::find(QWidget* control, int id) const
{
    return const_cast<TooltipService*>(this)->find(control, id);
}

int TooltipService::addTool(QWidget* control, const QString& text, const QRect& rect, int flags)
{
    // An id is used up even when the call fails, so ids are not necessarily consecutive.
    const int id = nextId_++;
    if (!window_ || !control) return -1;
    // An empty rectangle becomes the control's present size. It does not follow later resizes;
    // setToolRect has to update it.
    tools_.push_back({control, id, text, rect.isEmpty() ? QRect(QPoint(0, 0), control->size()) : rect, flags});
    watch(control);
    return id;
}

bool TooltipService::removeTool(QWidget* control, int id)
{
    const auto it =
        std::find_if(tools_.begin(), tools_.end(), [&](const Tool& t) { return t.control == control && t.id == id; });
    if (it == tools_.end()) return false;
    // The control itself stays watched after its last tool is gone, until it is destroyed or
    // destroyWindow runs.
    if (shownControl_ == control && shownId_ == id) hideTip();
    tools_.erase(it);
    return true;
}

bool TooltipService::hasTool(QWidget* control, int id) const { return find(control, id) != nullptr; }

int TooltipService::firstTool(QWidget* control) const
{
    for (const Tool& t : tools_)
        if (t.control == control) return t.id;
    return -1;
}

QString TooltipService::toolText(QWidget* control, int id) const
{
    const Tool* t = find(control, id);
    return t ? t->text : QString();
}

void TooltipService::setToolText(QWidget* control, int id, const QString& text)
{
    Tool* t = find(control, id);
    if (!t) return;
    t->text = text;
    if (isShowing() && shownControl_ == control && shownId_ == id) {
        window_->text = text;
        // popUp adds 20 to y, so 20 is taken off first to keep the tip where it is: a window at y
        // 120 passes 100. The call also resizes the tip for the new text.
        window_->popUp(window_->pos() - QPoint(0, 20), !tracked_);
    }
}

QRect TooltipService::toolRect(QWidget* control, int id) const
{
    const Tool* t = find(control, id);
    return t ? t->rect : QRect();
}

void TooltipService::setToolRect(QWidget* control, int id, const QRect& rect)
{
    if (Tool* t = find(control, id)) t->rect = rect;
}

int TooltipService::toolCount() const { return int(tools_.size()); }

// This and the setters below only store values in the window; the next popUp measures with them.
// They are lost when the window is destroyed.
void TooltipService::setMaxWidth(int pixels)
{
    if (window_) window_->maxWidth = pixels;
}

void TooltipService::setBackColor(quint32 colorValue)
{
    if (window_) window_->back = colorValue;
}

void TooltipService::setTextColor(quint32 colorValue)
{
    if (window_) window_->fore = colorValue;
}

void TooltipService::setTitle(TitleIcon icon, const QString& title)
{
    if (!window_) return;
    window_->icon = icon;
    window_->title = title;
}

void TooltipService::setFont(const QFont& font)
{
    if (window_) window_->font_ = font;
}

QFont TooltipService::font() const { return window_ ? window_->font_ : QToolTip::font(); }

void TooltipService::trackActivate(QWidget* control, int id, bool on)
{
    const Tool* t = find(control, id);
    if (!t) return;
    if (on) {
        // Set before show, which reads it to leave the auto-hide timer off.
        tracked_ = true;
        show(*t, trackPos_);
    } else if (shownControl_ == control && shownId_ == id) {
        hideTip();
    }
}

// The position is remembered even when nothing is shown, so it can be set before trackActivate.
void TooltipService::setTrackPosition(QPoint screen)
{
    trackPos_ = screen;
    if (tracked_ && isShowing() && shownControl_) {
        if (const Tool* t = find(shownControl_, shownId_)) show(*t, trackPos_);
    }
}

// Where rectangles overlap, the tool registered first wins.
const TooltipService::Tool* TooltipService::toolAt(QWidget* control, QPoint pos) const
{
    for (const Tool& t : tools_)
        if (t.control == control && !(t.flags & Track) && t.rect.contains(pos)) return &t;
    return nullptr;
}

void TooltipService::showAt(QWidget* control, QPoint pos)
{
    const Tool* t = toolAt(control, pos);
    if (!t) {
        hideTip();
        return;
    }
    tracked_ = false;
    show(*t, control->mapToGlobal(pos));
}

void TooltipService::show(const Tool& tool, QPoint screen)
{
    if (!window_) return;
    shownControl_ = tool.control;
    shownId_ = tool.id;
    window_->text = tool.text;
    // An empty text registers a tool but shows nothing, as an empty tip would.
    if (tool.text.isEmpty() && window_->title.isEmpty()) {
        window_->hide();
        return;
    }
    window_->popUp(screen, !tracked_);
}

void TooltipService::hideTip()
{
    tracked_ = false;
    if (window_) window_->hide();
    shownControl_ = nullptr;
    shownId_ = 0;
}

// The timer hides the window without clearing shownControl_, so visibility is asked of the window
// itself.
bool TooltipService::isShowing() const { return window_ && window_->isVisible(); }

QString TooltipService::shownText() const { return isShowing() ? window_->text : QString(); }

QWidget* TooltipService::tipWindow() const { return window_.data(); }

void TooltipService::watch(QWidget* control)
{
    // Prevents a second destroyed connection when a control has several tools.
    if (std::find(watched_.begin(), watched_.end(), control) != watched_.end()) return;
    watched_.push_back(control);
    // Plain moves must reach the filter so a tip hides when the pointer leaves its rectangle.
    control->setMouseTracking(true);
    control->installEventFilter(this);
    connect(control, &QObject::destroyed, this, [this](QObject* o) { forget(o); });
}

// Runs while the control is being destroyed: guarded pointers to it may already be null, so null
// counts as a match as well as the address. The argument is only compared, never used as a widget.
void TooltipService::forget(QObject* control)
{
    std::erase(watched_, control);
    std::erase_if(tools_, [control](const Tool& t) { return t.control.isNull() || t.control.data() == control; });
    if (!shownControl_ || shownControl_.data() == control) hideTip();
}

bool TooltipService::eventFilter(QObject* watched, QEvent* event)
{
    auto* control = qobject_cast<QWidget*>(watched);
    if (!control) return false;
    switch (event->type()) {
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        if (toolAt(control, help->pos())) {
            showAt(control, help->pos());
            // Stops the event here, so the control's own tool tip does not appear as well; where
            // no tool matches, it passes on.
            return true;
        }
        return false;
    }
    case QEvent::MouseMove:
        if (isShowing() && shownControl_ == control) {
            const Tool* t = find(control, shownId_);
            // Also hides the tip when its tool no longer exists. Tracked tips stay until the
            // caller switches them off.
            if (!tracked_ && (!t || !t->rect.contains(static_cast<QMouseEvent*>(event)->position().toPoint()))) hideTip();
        }
        return false;
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
    case QEvent::Hide:
    case QEvent::WindowDeactivate:
        if (shownControl_ == control && !tracked_) hideTip();
        return false;
    default: return false;
    }
}

} // namespace ui
