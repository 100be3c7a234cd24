#pragma once
#include "runtime/window.h"

namespace admin {

// The start-up picture: shows itself for three seconds, or until clicked,
// then opens the login and closes.
class w_splash : public rt::Window {
    Q_OBJECT
public:
    w_splash();
    void open() override;
    void timer() override;

protected:
    void mousePressEvent(QMouseEvent*) override;

private:
    void next();
    bool done_ = false;
};

} // namespace admin
