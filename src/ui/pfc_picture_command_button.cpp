/*
 * Draws a picture label over a real push button and moves the label to mimic the button's pressed
 * state. The fields are set first, then constructor() sizes the button, works out the picture's
 * home position and applies caption and picture. From then on an event filter on the button
 * watches mouse and keys, keeps the two pressed flags and shifts the picture, while the button
 * still does its own press handling. Clicks from mouse, Space or Enter all arrive through the
 * button's clicked signal in buttonClicked.
 */
#include "ui/pfc_picture_command_button.h"
#include "runtime/queued_calls.h"

#include "runtime/files.h"
#include "runtime/units.h"
#include "ui/toolbar_icon.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>

#include <cmath>

namespace ui {

namespace {

// A stock picture: the style's own icon for the few names we know.
QPixmap stockPicture(const QString& name)
{
    // Names matching no prefix below keep this file icon. Only the start counts, in any case, so
    // "Save!" and "saveas!" give the same picture.
    QStyle::StandardPixmap sp = QStyle::SP_FileIcon;
    const QString n = name.toLower();
    if (n.startsWith(QLatin1String("save")))
        sp = QStyle::SP_DialogSaveButton;
    else if (n.startsWith(QLatin1String("exit")) || n.startsWith(QLatin1String("close")))
        sp = QStyle::SP_DialogCloseButton;
    else if (n.startsWith(QLatin1String("print")))
        sp = QStyle::SP_FileDialogDetailedView;
    else if (n.startsWith(QLatin1String("help")))
        sp = QStyle::SP_DialogHelpButton;
    return styleStockPicture(int(sp));
}

} // namespace

pfc_picture_command_button::pfc_picture_command_button(QWidget* parent) : QWidget(parent)
{
    uo_bitmap = new QLabel(this);
    uo_bitmap->setObjectName(QStringLiteral("uo_bitmap"));
    command_button = new QPushButton(this);
    command_button->setObjectName(QStringLiteral("command_button"));
    // The picture lies over the button's face and lets the mouse through.
    uo_bitmap->raise();
    uo_bitmap->setAttribute(Qt::WA_TransparentForMouseEvents);
    command_button->installEventFilter(this);
    connect(command_button, &QPushButton::clicked, this, [this] { buttonClicked(); });
}

void pfc_picture_command_button::constructor()
{
    command_button->move(0, 0);
    uo_bitmap->move(0, 0);
    command_button->setAutoDefault(false);
    command_button->setDefault(ib_default);
    if (ib_cancel) command_button->setShortcut(QKeySequence(Qt::Key_Escape));
    // One zero is enough to replace both values: 80 by 0 takes the object's width as well as its
    // height.
    if (ii_width == 0 || ii_height == 0) {
        ii_width = width();
        ii_height = height();
    }
    of_resize_button(ii_width, ii_height);
    of_set_face();
}

void pfc_picture_command_button::of_resize_button(int widthPixels, int heightPixels)
{
    command_button->resize(widthPixels, heightPixels);
    // ue_size works in layout units, so pixels are converted here and placePicture converts back.
    ue_size(rt::pixelsToUnitsX(width()), rt::pixelsToUnitsY(height()));
}

void pfc_picture_command_button::ue_size(int w, int h)
{
    // The picture sits an eighth of the way into the face, centred on a box
    // of 1/1.75 of the height; fractions are cut off.
    il_picture_x = long(std::trunc((w - w / 3.75) / 8.0));
    // For a face of 400 by 100 units, x is (400 - 106.67) / 8 = 36 and y is (100 - 57.14) / 2 =
    // 21.
    il_picture_y = long(std::trunc((h - h / 1.75) / 2.0));
    placePicture(false);
}

bool pfc_picture_command_button::acceptedPicture(const QString& picture)
{
    if (picture.isNull() || picture.trimmed().isEmpty()) return false;
    // The last three characters are compared case-sensitively: "a.bmp" passes, "a.BMP" does not.
    const QString end = picture.right(3);
    return end == QLatin1String("gif") || end == QLatin1String("bmp") || end == QLatin1String("jpg")
        || picture.endsWith(QLatin1Char('!'));
}

void pfc_picture_command_button::of_set_face()
{
    if (acceptedPicture(is_picture)) {
        command_button->setText(QStringLiteral("   ") + is_text);
        QPixmap pix = is_picture.endsWith(QLatin1Char('!')) ? stockPicture(is_picture) : rt::loadPicture(is_picture);
        uo_bitmap->setPixmap(pix);
        // No layout manages the label, so it must be resized to each new pixmap itself.
        uo_bitmap->adjustSize();
        // A face that gets its picture back shows it again.
        uo_bitmap->setVisible(true);
    } else {
        uo_bitmap->setVisible(false);
        uo_bitmap->setPixmap(QPixmap());
        command_button->setText(is_text);
    }
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(12);
    command_button->setFont(f);
    // This step only switches the button off; turning it on again is left to of_set_enabled.
    if (!isEnabled()) command_button->setEnabled(false);
}

void pfc_picture_command_button::of_set_enabled(bool enabled) { command_button->setEnabled(enabled); }

void pfc_picture_command_button::placePicture(bool pressed)
{
    const int d = pressed ? 3 : 0;
    // Computed from the home position, not from the current one, so repeated calls never add up:
    // home 36, 21 gives 39, 24 however often it is pressed.
    at_ = QPoint(int(il_picture_x) + d, int(il_picture_y) + d);
    uo_bitmap->move(rt::unitsToPixelsX(at_.x()), rt::unitsToPixelsY(at_.y()));
}

void pfc_picture_command_button::buttonClicked()
{
    // Only queued here, so ue_click starts before the listeners of clicked() run, although it
    // stands second.
    rt::callLater(this, [this] { emit clicked(); });
    ue_click();
}

bool pfc_picture_command_button::eventFilter(QObject* watched, QEvent* e)
{
    if (watched != command_button) return QWidget::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            ib_mouse_pressed = true;
            placePicture(true);
        }
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            ib_mouse_pressed = false;
            placePicture(false);
        }
        break;
    case QEvent::MouseMove: {
        // While Space holds the button down, mouse movement must not lift the picture.
        if (ib_key_pressed) break;
        const auto* me = static_cast<QMouseEvent*>(e);
        const QPoint p = me->position().toPoint();
        const bool inside = command_button->rect().contains(p);
        // Dragging off the button with the left button held lifts the picture, and dragging back
        // lowers it again, because ib_mouse_pressed stays set until the release.
        placePicture(inside && (me->buttons() & Qt::LeftButton) && ib_mouse_pressed);
        break;
    }
    case QEvent::KeyPress: {
        const auto* ke = static_cast<QKeyEvent*>(e);
        switch (ke->key()) {
        case Qt::Key_Space:
            // Ignored while the mouse already holds the button; auto-repeat presses add nothing to
            // the first one.
            if (!ib_mouse_pressed && !ke->isAutoRepeat()) {
                ib_key_pressed = true;
                placePicture(true);
            }
            break;
        case Qt::Key_Down:
        // Returning true keeps the key from the button, which would otherwise apply its own arrow
        // key handling.
        case Qt::Key_Right: focusNextPrevChild(true); return true;
        case Qt::Key_Up:
        case Qt::Key_Left: focusNextPrevChild(false); return true;
        case Qt::Key_Return:
        // click() leads to buttonClicked like a mouse click. The key is swallowed so that a
        // default button does not click a second time on its own.
        case Qt::Key_Enter: command_button->click(); return true;
        default: break;
        }
        break;
    }
    case QEvent::KeyRelease: {
        const auto* ke = static_cast<QKeyEvent*>(e);
        // A held key can send auto-repeat releases too; acting on them would make the picture jump
        // back while Space is still down.
        if (ke->key() == Qt::Key_Space && !ke->isAutoRepeat()) {
            ib_key_pressed = false;
            placePicture(false);
        }
        break;
    }
    default: break;
    }
    // Events that were only observed go on to the button, which needs them to draw itself pressed
    // and to emit clicked.
    return QWidget::eventFilter(watched, e);
}

} // namespace ui
