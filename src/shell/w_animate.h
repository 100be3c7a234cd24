#pragma once
// A picture that opens expanding from its centre, stays 2.5 seconds, slides
// out and closes. Nothing opens it yet; it needs no parameter.
#include "grid/kit/controls.h"
#include "runtime/window.h"

#include <QPointer>

class QLabel;
class QPropertyAnimation;

namespace shell {

#define W_ANIMATE_CONTROLS(X) X(QLabel, p_1, 60, 60, 1600, 1000, "", 0)

class w_animate : public rt::Window {
    Q_OBJECT
public:
    static constexpr int kOpenMs = 1000;
    static constexpr int kShownMs = 2500;
    static constexpr int kCloseMs = 300;

    w_animate();
    void open() override;
    int closequery() override;
    void timer() override;

    QLabel* picture() const { return p_1; }
    // The opening or the slide-out while it runs (tests drive it to its end).
    QPropertyAnimation* animation() const;

private:
    KIT_CONTROL_MEMBERS(W_ANIMATE_CONTROLS)
    QPointer<QPropertyAnimation> animation_;
    bool slidingOut_ = false;
    bool slidOut_ = false;
};

} // namespace shell
