#include "admin/w_splash.h"

#include "admin/f_window_center.h"
#include "grid/kit/picture.h"

#include "runtime/dialogs.h"
#include "runtime/object.h"

#include <QLabel>

namespace admin {

w_splash::w_splash() : rt::Window(QStringLiteral("w_splash"), rt::WindowType::Popup)
{
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setUnitsSize(1829, 1000);
    KIT_CREATE_CONTROLS(W_SPLASH_CONTROLS);
    kit::showPicture(p_face, QStringLiteral("pics\\splash.png"), {QStringLiteral("健身俱乐部会员管理系统"), 20});
}

void w_splash::open()
{
    f_window_center(this);
    // The start-up loader of the receipt headings, once its module is there.
    rt::classes().call(QStringLiteral("f_print"));
    runTimer(kSeconds);
}

void w_splash::timer() { next(); }

// The picture takes no clicks itself, so a click on it arrives here too.
void w_splash::mousePressEvent(QMouseEvent*) { next(); }

void w_splash::next()
{
    if (done_) return;
    done_ = true;
    runTimer(0);
    // The login opens before the splash goes, so the program never passes
    // through a moment without a window.
    if (!rt::classes().hasWindow(QStringLiteral("w_login")))
        rt::MessageBox(QStringLiteral("提示"), QStringLiteral("登录窗口尚未提供。"), rt::Icon::Information);
    else
        rt::openWindow(QStringLiteral("w_login"));
    closeWindow();
}

} // namespace admin
