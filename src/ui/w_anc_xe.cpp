#include "ui/w_anc_xe.h"

#include "runtime/files.h"
#include "runtime/globals.h"
#include "runtime/profile.h"
#include "ui/colors.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QWindow>

namespace ui {

namespace {

QRect ltrbInclusive(int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r, b)); }

quint32 colourOf(const QString& text)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    return ok ? quint32(v) : 0;
}

} // namespace

w_anc_xe::w_anc_xe(const QString& className, rt::WindowType type, QWidget* parent)
    : rt::Window(className, type, parent), workspace_(new QWidget(this))
{
    workspace_->setObjectName(QStringLiteral("workspace"));
    setMouseTracking(true);
}

void w_anc_xe::open()
{
    of_init_skin();
}

void w_anc_xe::onClose()
{
    of_release_skin();
}

void w_anc_xe::of_load_skin(const QString& ini, const QString& section)
{
    is_caption_picture = rt::ProfileString(ini, section, QStringLiteral("captionbar"), QString());
    il_border1 = colourOf(rt::ProfileString(ini, section, QStringLiteral("border1"), QString()));
    il_border2 = colourOf(rt::ProfileString(ini, section, QStringLiteral("border2"), QString()));
    il_border3 = colourOf(rt::ProfileString(ini, section, QStringLiteral("border3"), QString()));
    il_border4 = colourOf(rt::ProfileString(ini, section, QStringLiteral("border4"), QString()));
    const int align = rt::ProfileInt(ini, section, QStringLiteral("Title_Align"), 0);
    ii_title_align = align == 2 ? 1 : align == 3 ? 2 : 0;
    rt::SetProfileString(ini, QStringLiteral("General"), QStringLiteral("skin"), section);
}

void w_anc_xe::of_init_skin()
{
    of_load_skin(QStringLiteral("content.ini"), rt::app().skin_name);
    il_caption_bitmap = is_caption_picture.trimmed().isEmpty() ? QPixmap() : QPixmap(rt::localPath(is_caption_picture));
    // A picture too small for the caption copies is no skin.
    if (!il_caption_bitmap.isNull() && (il_caption_bitmap.width() < 1052 || il_caption_bitmap.height() < kBand))
        il_caption_bitmap = QPixmap();
    if (!skinned()) {
        applyFrame(false);
        clearMask();
        placeWorkspace();
        return;
    }
    applyFrame(true);
    placeWorkspace();
    resizeEvent(nullptr);
}

void w_anc_xe::of_release_skin()
{
    il_caption_bitmap = QPixmap();
    il_buffer = QPixmap();
    istr_part = {};
    il_hot_part = 0;
}

void w_anc_xe::of_set_window_state(Qt::WindowState state)
{
    if (state == Qt::WindowMinimized) showMinimized();
    else if (state == Qt::WindowMaximized) showMaximized();
    else showNormal();
}

void w_anc_xe::applyFrame(bool frameless)
{
    if (isSheet() || bool(windowFlags() & Qt::FramelessWindowHint) == frameless) return;
    const bool visible = isVisible();
    setWindowFlag(Qt::FramelessWindowHint, frameless);
    if (visible) show();
}

void w_anc_xe::placeWorkspace()
{
    if (skinned()) workspace_->setGeometry(kBorder, kBand, width() - 2 * kBorder, height() - kBand - kBorder);
    else workspace_->setGeometry(rect());
}

void w_anc_xe::of_paint_caption(bool active)
{
    if (!skinned()) return;
    const int w = width();
    const QPixmap& pic = il_caption_bitmap;
    il_buffer = QPixmap(w, kBand);
    il_buffer.fill(Qt::black);
    QPainter p(&il_buffer);
    const int base = active ? 0 : 240;
    p.drawPixmap(0, 0, pic, base + 1, 0, 240, kBand);
    for (int x = 140; x < w; x += 80) p.drawPixmap(x, 0, pic, base + 80, 0, 80, kBand);
    p.drawPixmap(w - 100, 0, pic, base + 140, 0, 100, kBand);

    const int offset = active ? 0 : 200;
    istr_part[Band] = QRect(0, 0, w, kBand);
    istr_part[CloseButton] = ltrbInclusive(w - 28, 5, w - 7, 26);
    p.drawPixmap(istr_part[CloseButton].left(), 0, pic, 480 + offset, 0, 22, 30);
    if (windowType() != rt::WindowType::Response) {
        istr_part[MinButton] = ltrbInclusive(w - 74, 5, w - 53, 26);
        istr_part[MaxButton] = ltrbInclusive(w - 51, 5, w - 30, 26);
        p.drawPixmap(istr_part[MinButton].left(), 0, pic, 630 + offset, 0, 22, 30);
        p.drawPixmap(istr_part[MaxButton].left(), 0, pic, (isMaximized() ? 530 : 580) + offset, 0, 22, 30);
    }

    const QIcon icon = windowIcon();
    const bool drawn = !icon.isNull() && !icon.availableSizes().isEmpty();
    if (drawn) icon.paint(&p, QRect(4, 4, 16, 16));
    QRect title = istr_part[Band].translated(drawn ? 24 : 4, 6);
    if (!windowTitle().trimmed().isEmpty()) {
        QFont f(QStringLiteral("宋体"));
        f.setPixelSize(12);
        f.setBold(true);
        p.setFont(f);
        p.setPen(active ? QColor(255, 255, 255) : QColor(167, 159, 167));
        int flags = Qt::AlignTop;
        if (ii_title_align == 1) flags |= Qt::AlignHCenter;
        else if (ii_title_align == 2) {
            flags |= Qt::AlignRight;
            title.setRight(title.right() - 94);
        } else flags |= Qt::AlignLeft;
        p.drawText(title, flags, windowTitle());
    }
    istr_part[Band] = title;
    p.end();
    update();
}

int w_anc_xe::hitTest(QPoint pos) const
{
    if (!skinned() || isMinimized()) return None;
    for (int i = CloseButton; i >= Band; --i)
        if (!istr_part[i].isEmpty() && istr_part[i].contains(pos)) return i;
    return None;
}

Qt::Edges w_anc_xe::edgesAt(QPoint p) const
{
    Qt::Edges e;
    if (!skinned() || isMaximized()) return e;
    if (p.x() < kBorder) e |= Qt::LeftEdge;
    if (p.x() >= width() - kBorder) e |= Qt::RightEdge;
    if (p.y() >= height() - kBorder) e |= Qt::BottomEdge;
    if (p.y() < 2) e |= Qt::TopEdge;
    return e;
}

void w_anc_xe::paintEvent(QPaintEvent*)
{
    if (!skinned() || il_buffer.isNull()) return;
    QPainter p(this);
    p.drawPixmap(0, 0, il_buffer);
    // The hovered button: close always, minimise and maximise only when the window has them.
    int column = -1;
    if (il_hot_part == CloseButton) column = il_hover_x[0];
    else if (il_hot_part == MaxButton && maxBox) column = isMaximized() ? il_hover_x[1] : il_hover_x[2];
    else if (il_hot_part == MinButton && minBox) column = il_hover_x[3];
    if (column >= 0) p.drawPixmap(istr_part[il_hot_part].left(), 0, il_caption_bitmap, column + 400, 0, 22, kCaptionMetric + 2);
    if (isMaximized()) return;
    const quint32 colours[4] = {il_border1, il_border2, il_border3, il_border4};
    const int w = width(), h = height();
    for (int i = 0; i < 4; ++i) {
        p.setPen(qcolor(colours[i]));
        p.drawLine(i, kBand, i, h - 1 - i);
        p.drawLine(w - 1 - i, kBand, w - 1 - i, h - 1 - i);
        p.drawLine(i, h - 1 - i, w - 1 - i, h - 1 - i);
    }
}

void w_anc_xe::resizeEvent(QResizeEvent* e)
{
    if (e) rt::Window::resizeEvent(e);
    placeWorkspace();
    if (!skinned() || isMinimized()) return;
    if (isMaximized()) clearMask();
    else {
        // Rounded top corners only: the region reaches below the window.
        QPainterPath path;
        path.addRoundedRect(QRectF(0, 0, width(), height() + 10), 10, 10);
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
    of_paint_caption(true);
}

void w_anc_xe::changeEvent(QEvent* e)
{
    rt::Window::changeEvent(e);
    if (!skinned() || !isVisible() || isMinimized()) return;
    if (e->type() == QEvent::ActivationChange) of_paint_caption(isActiveWindow());
    else if (e->type() == QEvent::WindowStateChange) resizeEvent(nullptr);
}

void w_anc_xe::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    if (dragging_) {
        const QPoint d = e->globalPosition().toPoint() - dragFrom_;
        QRect g = dragGeometry_;
        if (!dragEdges_) g.translate(d);
        if (dragEdges_ & Qt::LeftEdge) g.setLeft(std::min(g.left() + d.x(), g.right() - 120));
        if (dragEdges_ & Qt::RightEdge) g.setRight(std::max(g.right() + d.x(), g.left() + 120));
        if (dragEdges_ & Qt::TopEdge) g.setTop(std::min(g.top() + d.y(), g.bottom() - kBand - 20));
        if (dragEdges_ & Qt::BottomEdge) g.setBottom(std::max(g.bottom() + d.y(), g.top() + kBand + 20));
        setGeometry(g);
        return;
    }
    const Qt::Edges edges = edgesAt(pos);
    if ((edges & Qt::LeftEdge && edges & Qt::BottomEdge) || (edges & Qt::RightEdge && edges & Qt::TopEdge)) setCursor(Qt::SizeBDiagCursor);
    else if ((edges & Qt::RightEdge && edges & Qt::BottomEdge) || (edges & Qt::LeftEdge && edges & Qt::TopEdge)) setCursor(Qt::SizeFDiagCursor);
    else if (edges & (Qt::LeftEdge | Qt::RightEdge)) setCursor(Qt::SizeHorCursor);
    else if (edges & (Qt::TopEdge | Qt::BottomEdge)) setCursor(Qt::SizeVerCursor);
    else unsetCursor();
    const int hit = hitTest(pos);
    const int hot = hit >= MinButton ? hit : None;
    if (hot != il_hot_part) {
        il_hot_part = hot;
        update(istr_part[Band].united(QRect(0, 0, width(), kBand)));
    }
}

void w_anc_xe::leaveEvent(QEvent* e)
{
    rt::Window::leaveEvent(e);
    if (il_hot_part) {
        il_hot_part = 0;
        update();
    }
}

void w_anc_xe::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !skinned()) return rt::Window::mousePressEvent(e);
    const QPoint pos = e->position().toPoint();
    const int hit = hitTest(pos);
    if (hit >= MinButton) {
        pressedPart_ = hit;
        return;
    }
    const Qt::Edges edges = edgesAt(pos);
    QWindow* handle = windowHandle();
    if (edges) {
        if (handle && handle->startSystemResize(edges)) return;
    } else if (pos.y() < kBand) {
        if (handle && handle->startSystemMove()) return;
    } else return;
    // No window manager took it: move or size by hand.
    dragging_ = true;
    dragEdges_ = edges;
    dragFrom_ = e->globalPosition().toPoint();
    dragGeometry_ = geometry();
}

void w_anc_xe::mouseReleaseEvent(QMouseEvent* e)
{
    dragging_ = false;
    const int pressed = std::exchange(pressedPart_, 0);
    if (e->button() != Qt::LeftButton || !pressed || hitTest(e->position().toPoint()) != pressed) return;
    if (pressed == MinButton && minBox) of_set_window_state(Qt::WindowMinimized);
    else if (pressed == MaxButton && maxBox) of_set_window_state(isMaximized() ? Qt::WindowNoState : Qt::WindowMaximized);
    else if (pressed == CloseButton) closeWindow();
}

void w_anc_xe::mouseDoubleClickEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    if (skinned() && maxBox && pos.y() < kBand && hitTest(pos) < MinButton && !edgesAt(pos))
        of_set_window_state(isMaximized() ? Qt::WindowNoState : Qt::WindowMaximized);
}

} // namespace ui
