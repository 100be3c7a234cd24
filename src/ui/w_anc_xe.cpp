/*
 * Gives a window a caption and frame painted from a skin picture, and handles the mouse work that
 * a system frame would otherwise do. of_init_skin reads the skin, loads the picture and chooses
 * between the painted and the system frame; whether the picture is null decides this from then on,
 * through skinned(). of_paint_caption composes the band into il_buffer and records the part
 * rectangles in istr_part, which hit testing, hover painting and clicks all read. It therefore has
 * to run again whenever the size, the activation or the window state changes.
 */
#include "ui/w_anc_xe.h"

#include "runtime/files.h"
#include "runtime/core/globals.h"
#include "runtime/profile.h"
#include "ui/colors.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace ui {

namespace {

// Reads a colour written as a decimal number, so "255" gives 255. Empty or non-numeric text gives
// 0.
quint32 colourOf(const QString& text)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    return ok ? quint32(v) : 0;
}

} // namespace

w_anc_xe::w_anc_xe(const QString& className, rt::WindowType type, QWidget* parent) :
    rt::Window(className, type, parent), workspace_(new QWidget(this))
{
    workspace_->setObjectName(QStringLiteral("workspace"));
    // Without tracking, moves arrive only while a button is held, and neither the hover pictures
    // nor the sizing cursors would follow the pointer.
    setMouseTracking(true);
}

void w_anc_xe::open() { of_init_skin(); }

void w_anc_xe::onClose() { of_release_skin(); }

// Fills the skin members only; the picture is loaded and the window laid out by of_init_skin.
void w_anc_xe::of_load_skin(const QString& ini, const QString& section)
{
    is_caption_picture = rt::ProfileString(ini, section, QStringLiteral("captionbar"), QString());
    il_border1 = colourOf(rt::ProfileString(ini, section, QStringLiteral("border1"), QString()));
    il_border2 = colourOf(rt::ProfileString(ini, section, QStringLiteral("border2"), QString()));
    il_border3 = colourOf(rt::ProfileString(ini, section, QStringLiteral("border3"), QString()));
    il_border4 = colourOf(rt::ProfileString(ini, section, QStringLiteral("border4"), QString()));
    const int align = rt::ProfileInt(ini, section, QStringLiteral("Title_Align"), 0);
    // The file's 2 and 3 become 1 and 2, and any other value becomes 0. The result goes to
    // of_draw_text as the title's alignment.
    ii_title_align = align == 2 ? 1 : align == 3 ? 2 : 0;
    rt::SetProfileString(ini, QStringLiteral("General"), QStringLiteral("skin"), section);
}

void w_anc_xe::of_init_skin()
{
    of_load_skin(rt::programFileName(rt::ProgramFile::Skins), rt::app().skin_name);
    il_caption_bitmap =
        is_caption_picture.trimmed().isEmpty() ? QPixmap() : rt::loadPicture(rt::localPath(is_caption_picture));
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
    // The size has not changed, so no resize event would come; this call builds the mask and the
    // caption for the new skin. The null event is allowed for there.
    resizeEvent(nullptr);
}

// Dropping the picture makes skinned() false at once, which turns off painting and hit testing.
// The frame flag, the mask and the workspace position stay until of_init_skin runs again.
void w_anc_xe::of_release_skin()
{
    il_caption_bitmap = QPixmap();
    il_buffer = QPixmap();
    istr_part = {};
    il_hot_part = 0;
}

void w_anc_xe::of_set_window_state(Qt::WindowState state)
{
    if (state == Qt::WindowMinimized)
        showMinimized();
    else if (state == Qt::WindowMaximized)
        showMaximized();
    else
        showNormal();
}

void w_anc_xe::applyFrame(bool frameless)
{
    // Changing the flag hides the window, so nothing is done when it already has the wanted value,
    // nor for a sheet.
    if (isSheet() || bool(windowFlags() & Qt::FramelessWindowHint) == frameless) return;
    const bool visible = isVisible();
    setWindowFlag(Qt::FramelessWindowHint, frameless);
    // Qt hides a window whose flags change; one that was on screen has to be shown again.
    if (visible) show();
}

void w_anc_xe::placeWorkspace()
{
    if (skinned())
        workspace_->setGeometry(kBorder, kBand, width() - 2 * kBorder, height() - kBand - kBorder);
    else
        workspace_->setGeometry(rect());
}

void w_anc_xe::of_paint_caption(bool active)
{
    if (!skinned()) return;
    const QSize window = size();
    gdi_.of_draw_caption_bar(active, il_caption_bitmap, gdi_.of_get_window_rect(window));
    std::array<QRect, 4> parts{};
    gdi_.of_draw_caption_buttons(active, il_caption_bitmap, parts, window, windowType() == rt::WindowType::Response,
                                 isMaximized());
    // From here the icon and title are drawn into the window's own pixmap, after the bar and the
    // buttons are already in it.
    il_buffer = gdi_.captionBuffer();
    // The hit test counts a button's right and bottom edges as inside: one
    // pixel more than the drawn rectangle.
    const auto withEdges = [](const QRect& r) { return r.isNull() ? r : r.adjusted(0, 0, 1, 1); };
    // The drawing code's indices 1 to 3 move up by one to match Part. A button drawn at x 100 with
    // width 22 covers 100 to 121, and its hit area runs to 122.
    istr_part[MinButton] = withEdges(parts[1]);
    istr_part[MaxButton] = withEdges(parts[2]);
    istr_part[CloseButton] = withEdges(parts[3]);

    QPainter p(&il_buffer);
    const QIcon icon = windowIcon();
    const bool drawn = !icon.isNull() && !icon.availableSizes().isEmpty();
    if (drawn) icon.paint(&p, QRect(4, 4, 16, 16));
    // The icon covers x 4 to 19, so the title starts at 24 beside it, or at 4 when there is none.
    const QRect title = QRect(0, 0, window.width(), kBand).translated(drawn ? 24 : 4, 6);
    n_cst_gdi32::of_draw_text(p, windowTitle(), active ? 0x00FFFFFFu : 0x00A79FA7u, ii_title_align, title);
    istr_part[Band] = title;
    p.end();
    update();
}

int w_anc_xe::hitTest(QPoint pos) const
{
    if (!skinned() || isMinimized()) return None;
    // Checked from the close button down to the band, because the band's rectangle also lies under
    // the buttons and would otherwise win.
    for (int i = CloseButton; i >= Band; --i)
        if (!istr_part[i].isEmpty() && istr_part[i].contains(pos)) return i;
    return None;
}

// For a window of 300 by 200, x 0 to 3 is the left edge, x from 296 the right and y from 196 the
// bottom. The top edge is only y 0 and 1, leaving the rest of the caption for moving the window. A
// corner gives two edges; a maximised window gives none.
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
    if (il_hot_part == CloseButton)
        column = il_hover_x[0];
    else if (il_hot_part == MaxButton && maxBox)
        column = isMaximized() ? il_hover_x[1] : il_hover_x[2];
    else if (il_hot_part == MinButton && minBox)
        column = il_hover_x[3];
    // The picture's hover copies lie 400 columns right of the il_hover_x values, so the close
    // button is cut from 880. A column of -1 means that nothing is hovered or the window lacks
    // that button.
    if (column >= 0)
        p.drawPixmap(istr_part[il_hot_part].left(), 0, il_caption_bitmap, column + 400, 0, 22, kCaptionMetric + 2);
    if (!isMaximized()) gdi_.of_draw_frame_borders(p, size(), borders());
}

void w_anc_xe::resizeEvent(QResizeEvent* e)
{
    // The event is null when the method is called by hand to rebuild the layout, the mask and the
    // caption at an unchanged size.
    if (e) rt::Window::resizeEvent(e);
    placeWorkspace();
    if (!skinned() || isMinimized()) return;
    if (isMaximized())
        clearMask();
    else
        setMask(n_cst_gdi32::windowRegion(size())); // rounded top corners only
    of_paint_caption(true);
}

void w_anc_xe::changeEvent(QEvent* e)
{
    rt::Window::changeEvent(e);
    if (!skinned() || !isVisible() || isMinimized()) return;
    if (e->type() == QEvent::ActivationChange)
        of_paint_caption(isActiveWindow());
    else if (e->type() == QEvent::WindowStateChange)
        resizeEvent(nullptr);
}

void w_anc_xe::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    if (dragging_) {
        // The distance is taken in screen coordinates from the press and applied to the geometry
        // of that moment. Window coordinates would shift as the window moves, and adding up single
        // steps would lose what the limits below cut off.
        const QPoint d = e->globalPosition().toPoint() - dragFrom_;
        QRect g = dragGeometry_;
        if (!dragEdges_) g.translate(d);
        // The moving edge stops short of the opposite one. With left 100 and right 399, the left
        // edge goes no further than 279, which leaves a width of 121. Vertically the limit is 28 +
        // 20, so the height never goes below 49.
        if (dragEdges_ & Qt::LeftEdge) g.setLeft(std::min(g.left() + d.x(), g.right() - 120));
        if (dragEdges_ & Qt::RightEdge) g.setRight(std::max(g.right() + d.x(), g.left() + 120));
        if (dragEdges_ & Qt::TopEdge) g.setTop(std::min(g.top() + d.y(), g.bottom() - kBand - 20));
        if (dragEdges_ & Qt::BottomEdge) g.setBottom(std::max(g.bottom() + d.y(), g.top() + kBand + 20));
        setGeometry(g);
        return;
    }
    const Qt::Edges edges = edgesAt(pos);
    if ((edges & Qt::LeftEdge && edges & Qt::BottomEdge) || (edges & Qt::RightEdge && edges & Qt::TopEdge))
        setCursor(Qt::SizeBDiagCursor);
    else if ((edges & Qt::RightEdge && edges & Qt::BottomEdge) || (edges & Qt::LeftEdge && edges & Qt::TopEdge))
        setCursor(Qt::SizeFDiagCursor);
    else if (edges & (Qt::LeftEdge | Qt::RightEdge))
        setCursor(Qt::SizeHorCursor);
    else if (edges & (Qt::TopEdge | Qt::BottomEdge))
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
    const int hit = hitTest(pos);
    // The band has no hover picture, so it counts as no part; the repaint below then happens only
    // when the hovered button changes.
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
    // Buttons are tested before edges, so a press on a button's top pixels does not start sizing.
    // The press is only remembered; the action waits for the release.
    if (hit >= MinButton) {
        pressedPart_ = hit;
        return;
    }
    const Qt::Edges edges = edgesAt(pos);
    QWindow* handle = windowHandle();
    if (edges) {
        // When the window system accepts the request, it runs the whole operation and the manual
        // drag below must not start.
        if (handle && handle->startSystemResize(edges)) return;
    } else if (pos.y() < kBand) {
        if (handle && handle->startSystemMove()) return;
    } else
        return;
    // No window manager took it: move or size by hand.
    dragging_ = true;
    // No edges means the window is moved, otherwise the named edges follow the pointer.
    dragEdges_ = edges;
    dragFrom_ = e->globalPosition().toPoint();
    dragGeometry_ = geometry();
}

void w_anc_xe::mouseReleaseEvent(QMouseEvent* e)
{
    dragging_ = false;
    // Cleared on any release, so a later one cannot act on an old press. The action needs the
    // release to land on the part that was pressed; sliding off the button cancels it.
    const int pressed = std::exchange(pressedPart_, 0);
    if (e->button() != Qt::LeftButton || !pressed || hitTest(e->position().toPoint()) != pressed) return;
    if (pressed == MinButton && minBox)
        of_set_window_state(Qt::WindowMinimized);
    else if (pressed == MaxButton && maxBox)
        of_set_window_state(isMaximized() ? Qt::WindowNoState : Qt::WindowMaximized);
    else if (pressed == CloseButton)
        closeWindow();
}

void w_anc_xe::mouseDoubleClickEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    // Everything in the band except the buttons and the sizing edges toggles between maximised and
    // normal, including places where hitTest finds no part.
    if (skinned() && maxBox && pos.y() < kBand && hitTest(pos) < MinButton && !edgesAt(pos))
        of_set_window_state(isMaximized() ? Qt::WindowNoState : Qt::WindowMaximized);
}

} // namespace ui
