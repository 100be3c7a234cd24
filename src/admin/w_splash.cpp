#include "admin/w_splash.h"

#include "runtime/dialogs.h"
#include "runtime/object.h"

#include <QLabel>
#include <QVBoxLayout>

namespace admin {

w_splash::w_splash() : rt::Window(QStringLiteral("w_splash"), rt::WindowType::Popup)
{
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("健身俱乐部会员管理系统"), this);
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setPointSize(20);
    label->setFont(f);
    layout->addWidget(label);
    setUnitsSize(1829, 1000);
}

void w_splash::open() { Timer(3); }

void w_splash::timer() { next(); }

void w_splash::mousePressEvent(QMouseEvent*) { next(); }

void w_splash::next()
{
    if (done_) return;
    done_ = true;
    Timer(0);
    if (!rt::classes().hasWindow(QStringLiteral("w_login")))
        rt::MessageBox(QStringLiteral("提示"), QStringLiteral("登录窗口尚未提供。"), rt::Icon::Information);
    else
        rt::open(QStringLiteral("w_login"));
    closeWindow();
}

} // namespace admin
