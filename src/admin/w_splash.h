#pragma once
#include "runtime/window.h"

class QLabel;

namespace admin {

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
    QLabel* p_face;
    bool done_ = false;
};

} // namespace admin
