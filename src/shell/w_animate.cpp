#include "shell/w_animate.h"

#include "shell/window_center.h"
#include "grid/kit/picture.h"

#include "runtime/units.h"

#include <QLabel>
#include <QPropertyAnimation>

namespace shell {

w_animate::w_animate() : rt::Window(QStringLiteral("w_animate"), rt::WindowType::Popup)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setUnitsSize(1700, 1100);
    KIT_CREATE_CONTROLS(W_ANIMATE_CONTROLS);
    kit::showPicture(p_1, QStringLiteral("pics\\animate.png"), {QStringLiteral("健身俱乐部会员管理系统"), 18});
}

void w_animate::open()
{
    window_center(this);
    // The window takes the picture's laid-out size; the picture then grows
    // beyond it and is cut at the window's edge.
    const int pw = rt::unitWidth(p_1), ph = rt::unitHeight(p_1);
    rt::place(p_1, 0, 0, pw, ph);
    setUnitsSize(pw + 25, ph + 25);
    rt::place(p_1, 0, 0, 1829, 1200);

    // Expanding outward from the centre.
    const QRect full = geometry();
    auto* a = new QPropertyAnimation(this, "geometry", this);
    a->setDuration(kOpenMs);
    a->setStartValue(QRect(full.center(), QSize(1, 1)));
    a->setEndValue(full);
    connect(a, &QPropertyAnimation::finished, this, [this] { runTimer(kShownMs / 1000.0); });
    animation_ = a;
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

void w_animate::timer() { closeWindow(); }

QPropertyAnimation* w_animate::animation() const { return animation_; }

int w_animate::closequery()
{
    if (slidOut_) return 0;
    if (slidingOut_) return 1;
    slidingOut_ = true;
    // Slides out toward the left and downward first, then closes for good.
    if (animation_) animation_->stop();
    runTimer(0);
    const QRect from = geometry();
    auto* a = new QPropertyAnimation(this, "geometry", this);
    a->setDuration(kCloseMs);
    a->setStartValue(from);
    a->setEndValue(QRect(from.left(), from.bottom(), 1, 1));
    connect(a, &QPropertyAnimation::finished, this, [this] {
        slidOut_ = true;
        closeWindow();
    });
    animation_ = a;
    a->start(QAbstractAnimation::DeleteWhenStopped);
    return 1;
}

} // namespace shell
