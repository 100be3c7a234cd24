/*
 * Draws a button from a caption and pictures and turns mouse and key input into queued signals.
 * The enabled flag and the current look choose the picture, the caption's colours and the edge. A
 * left press sets captured_, which keeps enter, leave and focus events from changing the look
 * until release() clears it. Picture names and the tip text take effect in of_setup, so they are
 * set before it is called.
 */
#include "grid/pfc_button.h"
#include "runtime/queued_calls.h"

#include "runtime/files.h"
#include "ui/edge.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace grid {

namespace {
// A stock picture of the runtime ("Save!"), or a file of the program.
QPixmap loadPicture(const QString& name)
{
    if (name.isEmpty()) return {};
    // Every name ending in "!" gets the same 16 by 16 file icon, whatever stands before the mark.
    if (name.endsWith(QLatin1Char('!'))) return QApplication::style()->standardIcon(QStyle::SP_FileIcon).pixmap(16, 16);
    return rt::loadPicture(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')));
}
} // namespace

pfc_button::pfc_button(const QString& text, QWidget* parent) : QWidget(parent), is_text(text)
{
    setFocusPolicy(Qt::StrongFocus);
    // Moves must arrive with no button held too: the hot look and the tooltip relay depend on
    // them.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
}

// A missing hot or disabled picture falls back to the normal one, so pictureFor needs no check of
// its own.
void pfc_button::of_setup()
{
    normal_ = loadPicture(is_picture);
    hot_ = is_picture_hot.isEmpty() ? normal_ : loadPicture(is_picture_hot);
    disabled_ = is_picture_disabled.isEmpty() ? normal_ : loadPicture(is_picture_disabled);
    if (!is_tip_text.isEmpty()) ii_tip_id = inv_tooltip.of_add_tool(this, is_tip_text, 0);
    show();
    update();
}

void pfc_button::of_set_enabled(bool enabled)
{
    enabled_ = enabled;
    // A button disabled under a held mouse lets it go: no click follows.
    if (!enabled) release();
    update();
}

void pfc_button::of_set_tooltip(const QString& text)
{
    if (ii_tip_id != 0) inv_tooltip.of_set_tip_text(this, ii_tip_id, text);
}

QSize pfc_button::sizeHint() const
{
    const QSize text = fontMetrics().size(Qt::TextSingleLine, is_text);
    // A caption 40 wide and 14 high beside a 16 by 16 picture gives 40 + 16 + 16 = 72 by 16 + 8 =
    // 24.
    return {text.width() + normal_.width() + 16, std::max(text.height(), normal_.height()) + 8};
}

QPixmap pfc_button::pictureFor(Look look) const
{
    if (!enabled_) return disabled_;
    // Pressed shares the hot picture; the shift and the edge tell the two apart.
    return look == Look::Normal ? normal_ : hot_;
}

void pfc_button::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    const int shift = look_ == Look::Pressed ? 1 : 0; // sunken: one pixel right and down
    const QPixmap pic = pictureFor(look_);
    int x = 0;
    if (!pic.isNull()) {
        const int px = is_text.isEmpty() ? (r.width() - pic.width()) / 2 : 4;
        p.drawPixmap(px + shift, (r.height() - pic.height()) / 2 + shift, pic);
        x = px + pic.width();
    }
    if (!is_text.isEmpty()) {
        const int tw = fontMetrics().horizontalAdvance(is_text);
        // The caption is centred in what the picture leaves free. At width 100 with a picture 16
        // wide, x is 20, and a caption 40 wide starts at 20 + (100 - 20 - 40) / 2 = 40.
        const QRect text(x + (r.width() - x - tw) / 2 + shift, shift, tw, r.height());
        if (!enabled_) { // engraved: a white copy under a grey caption
            p.setPen(Qt::white);
            p.drawText(text.translated(1, 1), Qt::AlignVCenter | Qt::AlignLeft, is_text);
            p.setPen(QColor(128, 128, 128));
        } else {
            p.setPen(il_text_color);
        }
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, is_text);
    }
    if (look_ == Look::Normal && ib_flat) return;
    const QColor light = palette().color(QPalette::Light), shadow = palette().color(QPalette::Dark);
    ui::drawEdge(p, r, light, shadow, look_ != Look::Pressed);
}

void pfc_button::setLook(Look look)
{
    if (look_ == look) return;
    look_ = look;
    update();
}

void pfc_button::postClicked()
{
    // Queued, so that what clicked() sets off runs after the mouse or key handler has returned.
    rt::callLater(this, [this] { emit clicked(); });
}

// Ends a press without clicking; mouseReleaseEvent posts the click itself, and of_set_enabled
// relies on none being posted here.
void pfc_button::release()
{
    captured_ = false;
    if (QWidget::mouseGrabber() == this) releaseMouse();
    setLook(underMouse() && enabled_ ? Look::Hot : Look::Normal);
}

void pfc_button::enterEvent(QEnterEvent*)
{
    if (enabled_ && !captured_) setLook(Look::Hot);
}

void pfc_button::leaveEvent(QEvent*)
{
    if (!captured_) setLook(Look::Normal);
}

void pfc_button::mousePressEvent(QMouseEvent* e)
{
    if (!enabled_ || e->button() != Qt::LeftButton) return;
    captured_ = true;
    setFocus(Qt::MouseFocusReason);
    setLook(Look::Pressed);
}

void pfc_button::mouseMoveEvent(QMouseEvent* e)
{
    if (!enabled_) return;
    if (ii_tip_id > 0) inv_tooltip.of_relay_event(this, e->position().toPoint());
    // Dragging out of the button during a press lifts it, and dragging back in sinks it again; the
    // press itself goes on.
    if (captured_)
        setLook(rect().contains(e->position().toPoint()) ? Look::Pressed : Look::Normal);
    else
        setLook(Look::Hot);
}

void pfc_button::mouseReleaseEvent(QMouseEvent* e)
{
    // A press that of_set_enabled cancelled has already cleared captured_, so its release stops
    // here.
    if (!captured_ || e->button() != Qt::LeftButton) return;
    const bool inside = rect().contains(e->position().toPoint());
    release();
    if (inside && enabled_) postClicked();
}

void pfc_button::keyPressEvent(QKeyEvent* e)
{
    if (enabled_ && e->key() == Qt::Key_Space && !e->isAutoRepeat()) {
        setLook(Look::Pressed);
        return;
    }
    QWidget::keyPressEvent(e);
}

// Space, Enter and Escape act when the key comes up, so holding one down does not repeat the
// action. Enter clicks only with ib_default and Escape signals only with ib_cancel; otherwise both
// are consumed without effect.
void pfc_button::keyReleaseEvent(QKeyEvent* e)
{
    if (!enabled_ || e->isAutoRepeat()) return QWidget::keyReleaseEvent(e);
    switch (e->key()) {
    case Qt::Key_Space:
        setLook(Look::Hot);
        postClicked();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (ib_default) postClicked();
        return;
    case Qt::Key_Escape:
        if (ib_cancel) rt::callLater(this, [this] { emit ue_cancel(); });
        return;
    default: QWidget::keyReleaseEvent(e);
    }
}

void pfc_button::focusOutEvent(QFocusEvent* e)
{
    // Drops the sunken look of a held Space when the focus goes; a mouse press keeps its look.
    if (!captured_) setLook(Look::Normal);
    QWidget::focusOutEvent(e);
}

} // namespace grid
