#pragma once
#include "grid/kit/controls.h"
#include "runtime/window.h"

class QLabel;

namespace admin {

#define W_SPLASH_CONTROLS(X) X(QLabel, p_face, 0, 0, 1829, 1000, "", 0)

// The start-up picture: runs the start-up loader, then after three seconds,
// or at the first click, closes and opens the login.
class w_splash : public rt::Window {
    Q_OBJECT
public:
    static constexpr double kSeconds = 3;

    w_splash();
    void open() override;
    void timer() override;

protected:
    void mousePressEvent(QMouseEvent*) override;

private:
    void next();
    KIT_CONTROL_MEMBERS(W_SPLASH_CONTROLS)
    bool done_ = false;
};

} // namespace admin
