/*
 * Paints and runs a push button whose look comes from a two-colour gradient or a five-frame bitmap
 * strip. of_set_skin turns the skin number into colours, style and strip, of_redraw rebuilds the
 * cached pictures and background, and drawFace composes them when Qt paints. Mouse and key
 * handlers change state flags and the current colour pair, ask for repainting and send the click.
 * Because the gradient is stored as an image, new colours show only after of_redraw, while a
 * changed flag needs just update().
 */
#include "ui/uo_coolbutton.h"
#include "runtime/queued_calls.h"

#include "runtime/files.h"
#include "runtime/units.h"
#include "ui/tooltip_service.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <cmath>
#include <cstdlib>

namespace ui {

namespace {

// Shared by all buttons. of_build_skin reads it at each load, so a button with a strip skin
// follows a change at its next of_redraw.
QString& skinFolder()
{
    static QString folder = QStringLiteral("ButtonSkin");
    return folder;
}

// Red sits in the low byte: rgb(179, 213, 243) is 179 + 54528 + 15925248 = 15979955.
// of_split_color takes such a number apart from the high end.
constexpr long rgb(int r, int g, int b) { return r + 256L * g + 65536L * b; }

// Gradient bands can run past the end colour, hence the clamp: from 255 to 0 over 5 rows the step
// is -51, and band 6 would come to -51.
QColor colorOf(int r, int g, int b) { return QColor(qBound(0, r, 255), qBound(0, g, 255), qBound(0, b, 255)); }

QColor colorOf(long c)
{
    int r = 0, g = 0, b = 0;
    uo_coolbutton::of_split_color(c, r, g, b);
    return colorOf(r, g, b);
}

} // namespace

uo_coolbutton::uo_coolbutton(QWidget* parent) : QPushButton(parent) { }

void uo_coolbutton::setSkinFolder(const QString& folder) { skinFolder() = folder; }

void uo_coolbutton::constructor()
{
    if (!ib_active) return;
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    of_set_skin();
    of_redraw();
}

void uo_coolbutton::of_reset()
{
    if (ib_active) return;
    ib_active = true;
    constructor();
}

void uo_coolbutton::of_release_resources()
{
    iul_icon = QPixmap();
    iul_hover_icon = QPixmap();
    background_ = QImage();
}

void uo_coolbutton::ue_refresh()
{
    if (!ib_active) return;
    of_release_resources();
    of_redraw();
}

// The icon size comes first because both pictures are scaled to it. Callers choose the normal or
// pressed colours beforehand, since of_build_skin paints them into the background. update() only
// schedules the paint, which then sees the flags as they stand at that later time.
void uo_coolbutton::of_redraw()
{
    ii_icon_size = of_update_size();
    iul_icon = is_picture.isEmpty() ? QPixmap() : loadPicture(is_picture, ii_icon_size);
    iul_hover_icon = is_hover_picture.isEmpty() ? QPixmap() : loadPicture(is_hover_picture, ii_icon_size);
    of_build_skin();
    update();
}

// A set size wins; otherwise it is 90 percent of the shorter side, rounded down to a multiple of
// 8. A 100 by 30 button gives 27, then 24; a shorter side below 9 gives 0.
int uo_coolbutton::of_update_size()
{
    if (ii_picture_size >= 1) return ii_picture_size;
    const int smaller = std::min(width(), height());
    return int(smaller * 0.9) / 8 * 8;
}

// Must run before the first of_redraw, because it records the face rectangle and the base colours
// from which normalColors and pressedColors later set the current pair.
void uo_coolbutton::of_set_skin()
{
    ii_gradient_style = 1;
    ib_skin_bitmap = false;
    istr_face = rect();
    const long white = rgb(255, 255, 255);
    const long blue = rgb(179, 213, 243);
    const long grey = rgb(214, 211, 206);
    const long teal = rgb(160, 190, 190);
    struct Skin {
        const char* resource;
        int height, frame, margin;
    };
    const Skin skins[] = {
        {"RESOURCE_XP_Corona", 36, 90, 5}, {"RESOURCE_XP_Platinum", 23, 75, 5}, {"RESOURCE_XP_blue", 23, 59, 5}};
    switch (il_skin) {
    case 0:
        il_color_from = white;
        il_color_to = blue;
        break;
    case 1:
        il_color_from = white;
        il_color_to = blue;
        ii_gradient_style = 3;
        break;
    case 2:
        il_color_from = white;
        il_color_to = rgb(135, 135, 135);
        ii_gradient_style = 1;
        break;
    // Equal ends give a flat face. The two skins differ in drawFace, where 4 has a raised edge
    // even without hover.
    case 3:
    case 4:
        il_color_from = grey;
        il_color_to = grey;
        break;
    case 6:
        il_color_from = white;
        il_color_to = blue;
        ii_gradient_style = 1;
        break;
    case 7:
    case 8:
    case 9: {
        // The table starts at skin 7, so skin 8 takes entry 1: frames 75 wide and 23 high, needing
        // a strip of at least 375 by 23 pixels.
        const Skin& s = skins[il_skin - 7];
        is_skin_resource = QString::fromLatin1(s.resource);
        ii_skin_height = s.height;
        ii_skin_frame_width = s.frame;
        ii_skin_margin = s.margin;
        ib_skin_bitmap = true;
        // This trial load decides whether the strip is usable. If not, the button becomes skin 5,
        // and clearing ib_skin_bitmap sends later builds down the gradient path.
        if (of_build_skin() < 0) {
            il_skin = 5;
            il_color_from = white;
            il_color_to = teal;
            ib_skin_bitmap = false;
        }
        break;
    }
    default:
        il_color_from = white;
        il_color_to = teal;
        break;
    }
    il_base_color_from = il_color_from;
    il_base_color_to = il_color_to;
}

int uo_coolbutton::of_build_skin()
{
    if (ib_skin_bitmap) {
        const QImage strip = rt::loadImage(QDir(skinFolder()).filePath(is_skin_resource + QStringLiteral(".bmp")));
        // A strip too small for its five frames is no skin.
        if (strip.isNull() || strip.width() < 5 * ii_skin_frame_width || strip.height() < ii_skin_height) {
            background_ = QImage();
            return -1;
        }
        background_ = strip;
        return 1;
    }
    background_ = QImage(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    QPainter p(&background_);
    of_paint_gradient(p, istr_face, il_color_from, il_color_to, ii_gradient_style);
    return -1;
}

void uo_coolbutton::of_split_color(long color, int& red, int& green, int& blue)
{
    blue = int(std::trunc(color * (1.0 / 65536)));
    green = int(std::trunc((color - blue * 65536.0) * (1.0 / 256)));
    red = int(color - green * 256L - blue * 65536L);
}

// Paints one-pixel bands. Style 0 runs left to right and 1 top to bottom. Styles 2 and 3 start
// from the second colour: 2 runs down the upper half and fills the rest with its last colour, 3
// runs from both edges to the middle.
void uo_coolbutton::of_paint_gradient(QPainter& p, QRect r, long from, long to, int style) const
{
    const int top0 = r.top(), left0 = r.left();
    const int bottom0 = r.top() + r.height(), right0 = r.left() + r.width();
    if (style < 0 || style > 3) {
        p.fillRect(r, colorOf(il_color_from));
        return;
    }
    int s[3], e[3];
    if (style <= 1) {
        of_split_color(from, s[0], s[1], s[2]);
        of_split_color(to, e[0], e[1], e[2]);
    } else {
        of_split_color(to, s[0], s[1], s[2]);
        of_split_color(from, e[0], e[1], e[2]);
    }
    const int n = style == 0 ? right0 - left0 : style == 1 ? bottom0 - top0 : (bottom0 - top0) / 2;
    // Steps are whole numbers, so the end colour may not be reached. White to rgb(179, 213, 243)
    // over 24 rows differs by 76, 42 and 12, giving steps of -3, -1 and 0; a channel differing by
    // less than the extent stays constant.
    int step[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        // An empty extent gives no steps: every band keeps the start colour.
        step[k] = n > 0 ? std::abs(s[k] - e[k]) / n : 0;
        if (e[k] < s[k]) step[k] = -step[k];
    }
    auto band = [&](int i) { return colorOf(s[0] + step[0] * i, s[1] + step[1] * i, s[2] + step[2] * i); };
    if (style == 0) {
        for (int i = 1; i <= n + 1; ++i) p.fillRect(QRect(left0 + i - 1, top0, 1, bottom0 - top0), band(i));
    } else if (style == 1) {
        for (int i = 1; i <= n + 1; ++i) p.fillRect(QRect(left0, top0 + i - 1, right0 - left0, 1), band(i));
    } else if (style == 2) {
        for (int i = 1; i <= n; ++i) p.fillRect(QRect(left0, top0 + i - 1, right0 - left0, 1), band(i));
        p.fillRect(QRect(left0, top0 + n, right0 - left0, bottom0 - top0 - n), band(n));
    } else {
        // With a height of 23, n is 11: the pairs cover rows 0 to 10 and 22 up to 12, leaving row
        // 11.
        for (int i = 1; i <= n; ++i) {
            p.fillRect(QRect(left0, top0 + i - 1, right0 - left0, 1), band(i));
            p.fillRect(QRect(left0, bottom0 - i, right0 - left0, 1), band(i));
        }
        // An odd height leaves the middle row: it takes the last colour.
        if ((bottom0 - top0) % 2) p.fillRect(QRect(left0, top0 + n, right0 - left0, 1), band(std::max(n, 1)));
    }
}

// Splits the face into a picture strip and a caption area with a one-pixel gap. For a face 100
// wide, size 24 and position 0, the picture takes columns 0 to 23 and the caption 25 to 99. A
// position outside 0 to 3 leaves both covering the whole face.
void uo_coolbutton::of_calc_layout(int position, const QRect& face, QRect& picture, QRect& caption, int size)
{
    picture = face;
    caption = face;
    switch (position) {
    case 0:
        caption.setLeft(face.left() + size + 1);
        picture.setRight(face.left() + size - 1);
        break;
    case 1:
        caption.setTop(face.top() + size + 1);
        picture.setBottom(face.top() + size - 1);
        break;
    case 2:
        caption.setRight(face.right() - size - 1);
        picture.setLeft(face.right() - size + 1);
        break;
    case 3:
        caption.setBottom(face.bottom() - size - 1);
        picture.setTop(face.bottom() - size + 1);
        break;
    default: break;
    }
}

// Centres the picture across its strip and keeps the same margin to the button's outer edge. For a
// 100 by 30 face, size 24 and position 2, the strip starts at column 76 and the margin is 3, which
// gives (73, 3). A pressed face shifts by one pixel.
QPoint uo_coolbutton::of_offset_face(const QRect& picture) const
{
    const int size = ii_icon_size;
    int x = 0, y = 0;
    switch (ii_picture_position) {
    case 0:
        y = int((picture.height() - size) * 0.5);
        x = y;
        break;
    case 1:
        x = int((picture.width() - size) * 0.5);
        y = x;
        break;
    case 2:
        y = int((picture.height() - size) * 0.5);
        x = picture.left() - y;
        break;
    case 3:
        x = int((picture.width() - size) * 0.5);
        y = picture.top() - x;
        break;
    default: break;
    }
    if (ib_pressed) {
        ++x;
        ++y;
    }
    return {x, y};
}

// The name decides the source: one with a lower-case .ico or .bmp is a file, any other with an
// exclamation mark gets the style's file icon, and the rest give no picture.
QPixmap uo_coolbutton::loadPicture(const QString& name, int size) const
{
    if (name.contains(QLatin1String(".ico")) || name.contains(QLatin1String(".bmp"))) {
        const QPixmap pix = rt::loadPicture(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')));
        return pix.isNull() ? pix : pix.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    if (name.contains(QLatin1Char('!'))) return style()->standardIcon(QStyle::SP_FileIcon).pixmap(size, size);
    return {};
}

void uo_coolbutton::normalColors()
{
    il_color_from = il_base_color_from;
    il_color_to = il_base_color_to;
}

// Takes the swapped colours from the base pair instead of exchanging the current ones, so a
// repeated call does not flip them back.
void uo_coolbutton::pressedColors()
{
    il_color_from = il_base_color_to;
    il_color_to = il_base_color_from;
}

bool uo_coolbutton::outside(QPoint at) const { return at.x() < 0 || at.y() < 0 || at.x() >= width() || at.y() > height(); }

QImage uo_coolbutton::face() const
{
    QImage img(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    const_cast<uo_coolbutton*>(this)->drawFace(p);
    return img;
}

void uo_coolbutton::paintEvent(QPaintEvent* e)
{
    if (!ib_active) {
        QPushButton::paintEvent(e);
        return;
    }
    QPainter p(this);
    drawFace(p);
}

void uo_coolbutton::drawSkin(QPainter& p) const
{
    const int W = istr_face.width(), H = istr_face.height();
    const int m = ii_skin_margin, F = ii_skin_frame_width, S = ii_skin_height;
    // The frames are normal, pressed, disabled, hot and default, from left to right. Later tests
    // override earlier ones, so disabled beats pressed and pressed beats hot. With frames 75 wide,
    // a hot button reads from column 225.
    int X = isDefault() ? 4 * F : 0;
    if (ib_hover && !ib_pressed) X = 3 * F;
    if (ib_pressed) X = F;
    if (!isEnabled()) X = 2 * F;
    const QImage& src = background_;
    p.drawImage(QRect(0, 0, m, m), src, QRect(X, 0, m, m));
    p.drawImage(QRect(0, H - m, m, m), src, QRect(X, S - m, m, m));
    if (H > 2 * m) p.drawImage(QRect(0, m, m, H - 2 * m), src, QRect(X, m, m, S - 2 * m));
    const int T = std::min(W - 2 * m, F - 2 * m);
    // Skin 9 has T = 59 - 10 = 49, so a button 120 wide gets tiles at 5, 54 and 103. The last runs
    // past column 115, which is why the right-hand pieces are painted after the loop. Without T >
    // 0, a button no wider than its two margins would loop forever.
    for (int x = m; T > 0 && x < W - m; x += T) {
        p.drawImage(QRect(x, m, T, H - 2 * m), src, QRect(X + m, m, T, H > S ? S - 2 * m : H - 2 * m));
        p.drawImage(QRect(x, 0, T, m), src, QRect(X + m, 0, T, m));
        p.drawImage(QRect(x, H - m, T, m), src, QRect(X + m, S - m, T, m));
    }
    if (H > 2 * m) p.drawImage(QRect(W - m, m, m, H - 2 * m), src, QRect(X + F - m, m, m, S - 2 * m));
    p.drawImage(QRect(W - m, 0, m, m), src, QRect(X + F - m, 0, m, m));
    p.drawImage(QRect(W - m, H - m, m, m), src, QRect(X + F - m, S - m, m, m));
}

void uo_coolbutton::drawFace(QPainter& p)
{
    // Keeps a nested call from drawing into the middle of this one. The flag is cleared on the
    // last line, so a return added in between must clear it too.
    if (ib_drawing) return;
    ib_drawing = true;
    QRect picture, caption = istr_face;
    if (!iul_icon.isNull()) of_calc_layout(ii_picture_position, istr_face, picture, caption, ii_icon_size);
    const QPoint at = of_offset_face(picture);
    pictureRect_ = iul_icon.isNull() ? QRect() : QRect(at, QSize(ii_icon_size, ii_icon_size));
    captionRect_ = ib_pressed ? caption.translated(1, 1) : caption;

    // Background and frame.
    if (ib_skin_bitmap && !background_.isNull()) {
        drawSkin(p);
    } else {
        if (!background_.isNull()) p.drawImage(QPoint(0, 0), background_);
        const bool raised = il_skin == 4 || ib_hover;
        const QRect edge = istr_face.adjusted(0, 0, -1, -1);
        if (ib_pressed) {
            if (ii_picture_position != 4) {
                p.setPen(QColor(128, 128, 128));
                p.drawRect(edge);
            }
        } else if (raised) {
            p.setPen(Qt::white);
            p.drawLine(edge.topLeft(), edge.topRight());
            p.drawLine(edge.topLeft(), edge.bottomLeft());
            p.setPen(QColor(128, 128, 128));
            p.drawLine(edge.bottomLeft(), edge.bottomRight());
            p.drawLine(edge.topRight(), edge.bottomRight());
        } else if (ib_show_border) {
            p.setPen(colorOf(il_border_color));
            p.drawRect(edge);
        }
    }

    // Caption: black when hot or enabled, grey when disabled.
    p.setPen(ib_hover || isEnabled() ? QColor(Qt::black) : QColor(128, 128, 128));
    p.setFont(font());
    p.drawText(captionRect_, Qt::AlignCenter | Qt::TextSingleLine, text());

    // The hover picture needs the normal one as well, because without it pictureRect_ is empty.
    if ((ib_hover || ib_pressed) && !iul_hover_icon.isNull() && !iul_icon.isNull()) {
        p.drawPixmap(pictureRect_, iul_hover_icon);
    } else if (isEnabled() && !iul_icon.isNull()) {
        p.drawPixmap(pictureRect_, iul_icon);
    } else if (!isEnabled() && !iul_icon.isNull()) {
        p.drawPixmap(pictureRect_, QIcon(iul_icon).pixmap(iul_icon.size(), QIcon::Disabled));
    }

    if (ib_show_focus && hasFocus()) {
        QStyleOptionFocusRect o;
        o.initFrom(this);
        o.rect = istr_face.adjusted(3, 3, -3, -3);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &p, this);
    }
    ib_drawing = false;
}

// The signal is deferred so that a release handler can finish resetting its flags before the
// connected slots run.
void uo_coolbutton::postClicked()
{
    rt::callLater(this, [this] { emit clicked(false); });
}

void uo_coolbutton::createTip()
{
    // One tool for the whole button, registered once; a changed tag only
    // changes its text.
    if (ii_tip_mode != 1 && ii_tip_mode != 2) return;
    const QString text = cutTipText(tag, 80, TipCount::Characters);
    if (!tips_) {
        tips_ = new TooltipService(this);
        tips_->createWindow(ii_tip_mode == 2 ? TooltipService::Look::Balloon : TooltipService::Look::Plain);
    }
    if (il_tool_id < 0)
        il_tool_id = tips_->addTool(this, text);
    else if (tips_->toolText(this, il_tool_id) != text)
        tips_->setToolText(this, il_tool_id, text);
}

void uo_coolbutton::mousePressEvent(QMouseEvent* e)
{
    if (!ib_active) return QPushButton::mousePressEvent(e);
    if (e->button() != Qt::LeftButton) return;
    // Mouse and Space presses exclude each other, so only the input that began a press can end it.
    if (ib_key_down || ib_mouse_down) return;
    pressedColors();
    ib_mouse_down = true;
    ib_pressed = true;
    setFocus();
    of_redraw();
}

// Follows the pointer in and out. ib_hover says it counts as over the button, ib_hot_drawn that
// the hot or pressed look is on. Dragging a held press outside brings back the normal colours but
// keeps ib_pressed, so returning restores the pressed colours and a release inside still clicks.
// While Space is held, hover does not change.
void uo_coolbutton::pointerMoved(QPoint at)
{
    createTip();
    const bool savedHover = ib_hover, savedPressed = ib_pressed;
    if (!ib_hover) {
        if (ib_key_down || outside(at)) return;
        ib_hover = true;
        ib_hot_drawn = true;
        if (!ib_pressed) update();
        return;
    }
    if (ib_key_down) return;
    if (outside(at)) {
        if (!ib_pressed) ib_hover = false;
        const bool keepHover = ib_hover;
        if (ib_hot_drawn) {
            ib_hover = false;
            ib_pressed = false;
            normalColors();
            of_redraw();
            ib_hot_drawn = false;
            ib_hover = keepHover;
            ib_pressed = savedPressed;
        }
        return;
    }
    if (ib_hot_drawn) return;
    ib_hot_drawn = true;
    if (ib_pressed) {
        pressedColors();
        of_redraw();
        ib_hover = savedHover;
    } else {
        normalColors();
        update();
    }
}

void uo_coolbutton::mouseMoveEvent(QMouseEvent* e)
{
    if (!ib_active) return QPushButton::mouseMoveEvent(e);
    pointerMoved(e->position().toPoint());
}

void uo_coolbutton::leaveEvent(QEvent* e)
{
    QPushButton::leaveEvent(e);
    // Without a press nobody holds the mouse: leaving is a move outside.
    if (ib_active && !ib_mouse_down && ib_hover) pointerMoved(QPoint(-1, -1));
}

void uo_coolbutton::mouseReleaseEvent(QMouseEvent* e)
{
    if (!ib_active) return QPushButton::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton) return;
    if (ib_key_down || !ib_mouse_down) return;
    // A release outside cancels the click, although ib_pressed is still set from the press.
    if (outside(e->position().toPoint()))
        ib_hover = false;
    else if (ib_pressed && isEnabled())
        postClicked();
    normalColors();
    ib_mouse_down = false;
    ib_pressed = false;
    of_redraw();
    // Cleared even with the pointer still inside, so the next move there starts a new hover.
    ib_hover = false;
}

void uo_coolbutton::keyPressEvent(QKeyEvent* e)
{
    if (!ib_active) return QPushButton::keyPressEvent(e);
    if (ib_mouse_down || ib_key_down) return;
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat()) {
        pressedColors();
        ib_key_down = true;
        ib_pressed = true;
        of_redraw();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        emit clicked(false);
        return;
    }
    // Qt hands an ignored key on to the parent widget, so a dialog still sees Escape.
    e->ignore();
}

void uo_coolbutton::keyReleaseEvent(QKeyEvent* e)
{
    if (!ib_active) return QPushButton::keyReleaseEvent(e);
    if (ib_mouse_down) return;
    // Holding Space also produces auto-repeat releases, which must neither end the press nor
    // click.
    if (e->key() != Qt::Key_Space || e->isAutoRepeat() || !ib_key_down) return;
    normalColors();
    ib_key_down = false;
    ib_pressed = false;
    of_redraw();
    ib_hover = false;
    // Space on an enabled button clicks it, default button or not.
    if (isEnabled()) postClicked();
}

void uo_coolbutton::focusInEvent(QFocusEvent* e)
{
    QPushButton::focusInEvent(e);
    if (ib_active) update();
}

void uo_coolbutton::changeEvent(QEvent* e)
{
    QPushButton::changeEvent(e);
    if (!ib_active || e->type() != QEvent::EnabledChange) return;
    // A disabled button gets no mouse moves that could end the hover.
    if (!isEnabled()) ib_hover = false;
    of_redraw();
}

} // namespace ui
