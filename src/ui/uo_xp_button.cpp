/*
 * Composes a button from three scaled picture labels and a caption label, and turns mouse events
 * on the middle label into looks and clicks. An event filter on that label picks a state, and
 * of_set_state loads the three pictures for it. Hover works by capture: the first move over the
 * middle piece grabs the mouse, so the move that leaves it is still delivered and can restore the
 * idle look. sb_hover tells these two cases apart, and the capture is given back on leaving, on
 * the left release and on hiding.
 */
#include "ui/uo_xp_button.h"

#include "runtime/files.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

namespace ui {

uo_xp_button::uo_xp_button(QWidget* parent) :
    QWidget(parent), p_bkd(new QLabel(this)), p_right(new QLabel(this)), p_left(new QLabel(this)), st_1(new QLabel(this))
{
    p_bkd->setObjectName(QStringLiteral("p_bkd"));
    p_right->setObjectName(QStringLiteral("p_right"));
    p_left->setObjectName(QStringLiteral("p_left"));
    st_1->setObjectName(QStringLiteral("st_1"));
    for (QLabel* piece : {p_bkd, p_right, p_left}) piece->setScaledContents(true);
    p_left->setFixedWidth(4);
    p_right->setFixedWidth(4);
    st_1->setAlignment(Qt::AlignCenter);
    // The caption's colour changes only through of_set_enabled, not with the enabled property.
    st_1->setStyleSheet(QStringLiteral("color: rgb(0,0,0)"));
    // The middle piece's rectangle, caption included, is the button's active surface.
    st_1->setAttribute(Qt::WA_TransparentForMouseEvents);
    p_bkd->setMouseTracking(true);
    p_bkd->installEventFilter(this);
    resize(80, 24);
    // A hidden widget gets its resize event only when it is shown, so the pieces are laid out here
    // directly as well.
    constructor();
}

void uo_xp_button::constructor()
{
    const int h = height();
    p_left->setGeometry(0, 0, p_left->width(), h);
    p_right->setGeometry(width() - p_right->width(), 0, p_right->width(), h);
    // At the default width of 80 the ends take 0 to 3 and 76 to 79, leaving the middle 72 pixels
    // from x = 4. Below a width of 8 the ends overlap and the middle is held at 0 instead of going
    // negative.
    p_bkd->setGeometry(p_left->x() + p_left->width(), 0, std::max(0, p_right->x() - (p_left->x() + p_left->width())), h);
    st_1->setGeometry(p_bkd->x(), 0, p_bkd->width(), h);
    st_1->raise();
}

void uo_xp_button::of_set_state(QChar state)
{
    state_ = state;
    const QString prefix = QStringLiteral("pics\\xp\\xp_button_") + state;
    p_left->setPixmap(rt::loadPicture(rt::localPath(prefix + QStringLiteral("_1.bmp"))));
    p_right->setPixmap(rt::loadPicture(rt::localPath(prefix + QStringLiteral("_3.bmp"))));
    p_bkd->setPixmap(rt::loadPicture(rt::localPath(prefix + QStringLiteral("_2.bmp"))));
}

void uo_xp_button::of_show_hover() { of_set_state(QLatin1Char('2')); }
void uo_xp_button::of_show_normal() { of_set_state(ib_default_look ? QLatin1Char('5') : QLatin1Char('1')); }
void uo_xp_button::of_show_pressed() { of_set_state(QLatin1Char('3')); }
void uo_xp_button::of_set_caption(const QString& text) { st_1->setText(text); }
QString uo_xp_button::caption() const { return st_1->text(); }

// Sets the enabled property, the caption colour and the pictures together. A plain setEnabled()
// call changes only the property and leaves the look as it was.
void uo_xp_button::of_set_enabled(bool enabled)
{
    setEnabled(enabled);
    st_1->setStyleSheet(enabled ? QStringLiteral("color: rgb(0,0,0)") : QStringLiteral("color: rgb(161,161,146)"));
    if (enabled)
        of_show_normal();
    else
        of_set_state(QLatin1Char('4'));
}

void uo_xp_button::of_set_default_look(bool on)
{
    ib_default_look = on;
    of_show_normal();
}

void uo_xp_button::resizeEvent(QResizeEvent*) { constructor(); }

bool uo_xp_button::eventFilter(QObject* watched, QEvent* e)
{
    if (watched != p_bkd) return false;
    switch (e->type()) {
    case QEvent::MouseMove: {
        const QPoint p = static_cast<QMouseEvent*>(e)->position().toPoint();
        if (!sb_hover) {
            // With the mouse grabbed, moves outside the piece still arrive here, with coordinates
            // below 0 or past its size; the next branch depends on that to end the hover.
            p_bkd->grabMouse();
            sb_hover = true;
            of_show_hover();
        } else if (p.x() < 0 || p.y() < 0 || p.x() >= p_bkd->width() || p.y() > p_bkd->height()) {
            sb_hover = false;
            p_bkd->releaseMouse();
            of_show_normal();
        }
        return true;
    }
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton) return false;
        of_show_pressed();
        // The next move then takes the first branch again: it grabs the mouse anew and replaces
        // the pressed picture with the hover one.
        sb_hover = false;
        return true;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton) return false;
        of_show_hover();
        // Released first: a box that the click's action shows must get the mouse.
        if (QWidget::mouseGrabber() == p_bkd) p_bkd->releaseMouse();
        // Cleared before the click's action, so a move that arrives while the action runs its own
        // event loop starts a fresh hover.
        sb_hover = false;
        ue_clicked();
        return true;
    case QEvent::Hide:
        // A capture held when the button goes away would keep the mouse from every other window.
        if (QWidget::mouseGrabber() == p_bkd) p_bkd->releaseMouse();
        return false;
    default: return false;
    }
}

} // namespace ui
