/*
 * Builds a frameless, always-on-top notice whose upper line is filled on opening from the string
 * the opener passed, so that string has to be set before the window opens.
 */
#include "shell/w_message.h"

#include "runtime/centring.h"
#include "runtime/object.h"

#include <QLabel>

namespace shell {

w_message::w_message() : rt::Window(QStringLiteral("w_message"), rt::WindowType::Popup)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowTitle(QStringLiteral("请稍候"));
    setStyleSheet(QStringLiteral("#w_message { border: 1px solid #5a7fa8; background: #f4f8fc; }"));
    // A plain QWidget subclass does not paint the background and border of its style sheet without
    // this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setUnitsSize(1400, 400);
    KIT_CREATE_CONTROLS(W_MESSAGE_CONTROLS);
    st_1->setAlignment(Qt::AlignCenter);
    QFont f = st_1->font();
    f.setPointSize(11);
    st_1->setFont(f);
    st_2->setAlignment(Qt::AlignCenter);
}

void w_message::open()
{
    st_1->setText(rt::open_parameter().stringParm);
    // No screen: the window stays where it is, without a message.
    rt::centreOnScreen(this);
}

} // namespace shell
