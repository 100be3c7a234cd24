/*
 * Draws a push button from the settings in s and the look kept in look_. The first polish event
 * records the client size, loads the pictures, splits the area into picture and caption rectangles
 * and registers the tip; a resize repeats all but the tip. Mouse, key and focus events do not
 * paint: they set look_ through of_draw_button, which asks for a repaint, and paintEvent later
 * draws the look last set. The back picture and the rectangles are made from istr_client_rect, so
 * that must be current first. Clicks themselves are left to QPushButton.
 */
#include "ui/uo_commandbutton.h"

#include "runtime/files.h"
#include "ui/colors.h"
#include "ui/edge.h"

#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <cmath>

namespace ui {

namespace {

// A rectangle given as the drawing code gives it: right and bottom one past the last pixel.
QRect ltrb(int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r - 1, b - 1)); }

// Rounds down for negative values too: an icon 5 pixels too wide is offset by -3, where integer
// division would give -2.
int halfDown(double v) { return int(std::floor(v * 0.5)); }

QIcon loadIcon(const QString& file, int w, int h)
{
    if (!file.toLower().contains(QLatin1String(".ico"))) return {};
    const QString path = rt::localPath(file);
    if (!QFileInfo::exists(path)) return {};
    const QPixmap pm = rt::loadIcon(path).pixmap(w, h);
    return pm.isNull() ? QIcon() : QIcon(pm);
}

void edge(QPainter& p, const QRect& r, bool raised)
{
    drawEdge(p, r, qcolor(0x08000000 + 20), qcolor(0x08000000 + 16), raised);
}

} // namespace

uo_commandbutton::uo_commandbutton(QWidget* parent) : QPushButton(parent) { setAttribute(Qt::WA_Hover); }

uo_commandbutton::~uo_commandbutton() { of_free_handles(); }

void uo_commandbutton::of_calc_rects()
{
    const QRect c = istr_client_rect;
    const int R = c.right() + 1, B = c.bottom() + 1, L = c.left(), T = c.top();
    if (s.ii_show_picture != 1) {
        istr_text_rect = c;
        return;
    }
    const int half = halfDown(B);
    switch (s.ii_picture_pos) {
    case 0:
        // The picture area is as wide as the button is high. At 100 x 24 the picture gets x 1 to
        // 23 and the caption x 24 to 98, both y 1 to 22; the outermost pixels are left for the
        // frame.
        istr_picture_rect = ltrb(L + 1, T + 1, B, B - 1);
        istr_text_rect = ltrb(B, T + 1, R - 1, B - 1);
        break;
    case 1:
        istr_picture_rect = ltrb(L + 1, T + 1, R - 1, half);
        istr_text_rect = ltrb(L + 1, half, R - 1, B - 1);
        break;
    case 2:
        istr_picture_rect = ltrb(R - 1 - B, T + 1, R - 1, B - 1);
        istr_text_rect = ltrb(L + 1, T + 1, R - 1 - B, B - 1);
        break;
    case 3:
        istr_picture_rect = ltrb(L + 1, half, R - 1, B - 1);
        istr_text_rect = ltrb(L + 1, T + 1, R - 1, half);
        break;
    case 4:
        istr_picture_rect = c;
        istr_text_rect = c;
        break;
    default: break;
    }
}

int uo_commandbutton::of_get_text_format()
{
    int format = s.ii_text_align == 1 ? Qt::AlignRight : s.ii_text_align == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    if (!s.ib_multiline) return format | Qt::AlignVCenter | Qt::TextSingleLine;
    // This changes the button's own text, so drawCaption must call it before reading text() for
    // drawing. After the first time no ~n is left and the text is not set again.
    if (text().contains(QLatin1String("~n"))) setText(QString(text()).replace(QLatin1String("~n"), QLatin1String("\n")));
    // A multi-line caption starts at the top of its rectangle.
    return format | Qt::AlignTop;
}

void uo_commandbutton::of_load_pictures()
{
    if (s.ii_show_picture == 1) {
        if (!s.is_picture.isEmpty()) il_icon = loadIcon(s.is_picture, s.ii_icon_width, s.ii_icon_height);
        if (!s.is_picture_hot.isEmpty()) il_icon_hot = loadIcon(s.is_picture_hot, s.ii_icon_width, s.ii_icon_height);
    }
    if (!s.is_back_picture.isEmpty()) {
        // Cleared first, so a wrong file type or a failed load falls back to the colour fills.
        il_back_brush = QPixmap();
        if (s.is_back_picture.toLower().contains(QLatin1String(".bmp"))) {
            const QPixmap pm = rt::loadPicture(rt::localPath(s.is_back_picture));
            // Scaled once to the client size, so painting is a single fill.
            if (!pm.isNull())
                il_back_brush = pm.scaled(istr_client_rect.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
    }
}

void uo_commandbutton::of_free_handles()
{
    il_icon = QIcon();
    il_icon_hot = QIcon();
    il_back_brush = QPixmap();
}

void uo_commandbutton::of_prepare()
{
    of_load_pictures();
    of_calc_rects();
    registerTip(inv_tooltip, this, s.tip, tag);
}

void uo_commandbutton::of_refresh()
{
    // Loading skips empty names, so without this a picture whose name was cleared would stay on
    // show.
    of_free_handles();
    of_prepare();
    of_draw_button(0);
}

void uo_commandbutton::of_draw_button(int state)
{
    look_ = state;
    update();
}

void uo_commandbutton::paintLook(QPainter& p, int state)
{
    if (!isEnabled()) state = 0;
    const QRect client = istr_client_rect;
    if (state >= 0 && state <= 2) {
        const qint64 back[] = {s.il_back_color, s.il_back_color_hot, s.il_back_color_down};
        const qint64 picBack[] = {s.il_pic_back_color, s.il_pic_back_color_hot, s.il_pic_back_color_down};
        const qint64 frame[] = {s.il_frame_color, s.il_frame_color_hot, s.il_frame_color_down};
        if (!il_back_brush.isNull()) {
            p.drawTiledPixmap(client, il_back_brush);
        } else {
            p.fillRect(istr_text_rect, qcolor(quint32(back[state])));
            if (s.ii_show_picture == 1) p.fillRect(istr_picture_rect, qcolor(quint32(picBack[state])));
            // The normal look without a frame paints over a frame or edge left by another look.
            const qint64 frameColor = s.ii_show_frame == 1 ? frame[state] : state == 0 ? s.il_back_color : -1;
            if (frameColor >= 0) {
                p.setPen(qcolor(quint32(frameColor)));
                p.setBrush(Qt::NoBrush);
                // drawRect with a one-pixel pen covers one pixel more than the size it is given,
                // so 100 x 24 is passed as 99 x 23 to keep the right and bottom lines inside.
                p.drawRect(client.adjusted(0, 0, -1, -1));
            }
        }
        const QRect pr = istr_picture_rect;
        const QPoint at(pr.left() + halfDown(pr.width() - s.ii_icon_width),
                        pr.top() + halfDown(pr.height() - s.ii_icon_height));
        const QSize size(s.ii_icon_width, s.ii_icon_height);
        auto draw = [&](const QIcon& icon, QIcon::Mode mode) {
            if (!icon.isNull()) icon.paint(&p, QRect(at, size), Qt::AlignCenter, mode);
        };
        if (state == 0)
            draw(il_icon, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        else if (state == 1) {
            if (!il_icon_hot.isNull())
                draw(il_icon_hot, QIcon::Normal);
            else if (il_back_brush.isNull())
                draw(il_icon, QIcon::Active);
        } else
            draw(il_icon, QIcon::Normal);
        if (s.ii_hot_edge == 1 && state != 0) edge(p, client, state == 1);
    }
    drawCaption(p, state);
    if (hasFocus() && s.ib_show_focus && isEnabled()) {
        QStyleOptionFocusRect o;
        o.initFrom(this);
        o.rect = ltrb(2, 2, client.right() + 1 - 2, client.bottom() + 1 - 2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &p, this);
    }
}

void uo_commandbutton::drawCaption(QPainter& p, int state)
{
    if (text().isEmpty()) return;
    const qint64 colors[] = {s.il_text_color, s.il_text_color_hot, s.il_text_color_down};
    const qint64 color = state >= 0 && state <= 2 ? colors[state] : s.il_text_color;
    const int format = of_get_text_format();
    p.setFont(font());
    const QRect r = istr_text_rect;
    if (s.ii_shadow == 1 && isEnabled() && s.ii_shadow_depth > 0) {
        p.setPen(toQColor(quint32(s.il_shadow_color)));
        // Step i moves the left and top edges by i + 1 but the right and bottom by i - 1, so a
        // caption centred both ways shifts by i. Depth 2 draws it 1 and 2 pixels off; the caption
        // itself goes on top last.
        for (int i = 1; i <= s.ii_shadow_depth; ++i)
            p.drawText(ltrb(r.left() + i + 1, r.top() + i + 1, r.right() + 1 + i - 1, r.bottom() + 1 + i - 1), format,
                       text());
    }
    p.setPen(isEnabled() ? toQColor(quint32(color)) : toQColor(0x808080));
    p.drawText(r, format, text());
}

bool uo_commandbutton::event(QEvent* e)
{
    // The owner fills s after construction, so nothing is loaded before the first polish. The flag
    // keeps a later polish, after a style change for example, from doing the work again.
    if (e->type() == QEvent::Polish && !constructed_) {
        constructed_ = true;
        istr_client_rect = rect();
        of_prepare();
    }
    return QPushButton::event(e);
}

void uo_commandbutton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintLook(p, look_);
}

void uo_commandbutton::resizeEvent(QResizeEvent* e)
{
    QPushButton::resizeEvent(e);
    // The window's resize service scales its controls: lay the button out for its new size.
    if (constructed_ && istr_client_rect != rect()) {
        // Set before loading, since the back picture is scaled to it. Not calling of_prepare keeps
        // the tip from being registered again.
        istr_client_rect = rect();
        of_free_handles();
        of_load_pictures();
        of_calc_rects();
    }
}

void uo_commandbutton::enterEvent(QEnterEvent* e)
{
    QPushButton::enterEvent(e);
    if (look_ == 0) of_draw_button(1);
}

void uo_commandbutton::leaveEvent(QEvent* e)
{
    QPushButton::leaveEvent(e);
    of_draw_button(0);
}

void uo_commandbutton::mousePressEvent(QMouseEvent* e)
{
    QPushButton::mousePressEvent(e);
    if (e->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        // Must follow setFocus: focusInEvent sets the normal look and would wipe out the pressed
        // one.
        of_draw_button(2);
    }
}

void uo_commandbutton::mouseMoveEvent(QMouseEvent* e)
{
    QPushButton::mouseMoveEvent(e);
    const bool inside = rect().contains(e->position().toPoint());
    // With the left button held, the look follows the pointer in and out. Otherwise it changes
    // when it disagrees with the pointer, which brings hover back after a release has set the
    // normal look.
    if (e->buttons() & Qt::LeftButton)
        of_draw_button(inside ? 2 : 0);
    else if (inside != (look_ != 0))
        of_draw_button(inside ? 1 : 0);
}

void uo_commandbutton::mouseReleaseEvent(QMouseEvent* e)
{
    // Done before the base call, which emits clicked: its handlers find the normal look already
    // set, and nothing here touches the button after they have run.
    of_draw_button(0);
    QPushButton::mouseReleaseEvent(e);
}

void uo_commandbutton::keyPressEvent(QKeyEvent* e)
{
    // Enter only shows the hover look: a reader's or scanner's trailing
    // Enter must not press whatever button last had the focus.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (isEnabled()) of_draw_button(1);
        // Accepted so that the key does not travel on to the parent, where a QDialog would press
        // its default button.
        e->accept();
        return;
    }
    QPushButton::keyPressEvent(e);
}

void uo_commandbutton::keyReleaseEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (isEnabled()) of_draw_button(0);
        e->accept();
        return;
    }
    QPushButton::keyReleaseEvent(e);
}

void uo_commandbutton::focusInEvent(QFocusEvent* e)
{
    QPushButton::focusInEvent(e);
    of_draw_button(0);
}

void uo_commandbutton::focusOutEvent(QFocusEvent* e)
{
    QPushButton::focusOutEvent(e);
    of_draw_button(0);
}

} // namespace ui
