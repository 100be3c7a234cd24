#include "shell/w_message.h"

#include "runtime/centring.h"

#include "runtime/object.h"
#include "runtime/units.h"

#include <QLabel>

namespace shell {

w_message::w_message() : rt::Window(QStringLiteral("w_message"), rt::WindowType::Popup)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowTitle(QStringLiteral("请稍候"));
    setStyleSheet(QStringLiteral("#w_message { border: 1px solid #5a7fa8; background: #f4f8fc; }"));
    setAttribute(Qt::WA_StyledBackground);
    setUnitsSize(1400, 400);
    st_1 = new QLabel(this);
    st_1->setObjectName(QStringLiteral("st_1"));
    st_1->setAlignment(Qt::AlignCenter);
    QFont f = st_1->font();
    f.setPointSize(11);
    st_1->setFont(f);
    st_2 = new QLabel(QStringLiteral("数据较多时需要一些时间，请稍候……"), this);
    st_2->setObjectName(QStringLiteral("st_2"));
    st_2->setAlignment(Qt::AlignCenter);
    rt::place(st_1, 50, 90, 1300, 110);
    rt::place(st_2, 50, 230, 1300, 80);
}

void w_message::open()
{
    st_1->setText(rt::open_parameter().stringParm);
    // No screen: the window stays where it is, without a message.
    rt::centreOnScreen(this);
}

} // namespace shell
