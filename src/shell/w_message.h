#pragma once
// The notice a report window shows while it retrieves; the opener closes it.
#include "grid/kit/controls.h"
#include "runtime/window.h"

class QLabel;

namespace shell {

#define W_MESSAGE_CONTROLS(X)                 \
    X(QLabel, st_1, 50, 90, 1300, 110, "", 0) \
    X(QLabel, st_2, 50, 230, 1300, 80, "数据较多时需要一些时间，请稍候……", 0)

class w_message : public rt::Window {
    Q_OBJECT
public:
    w_message();
    void open() override;

protected:
    void keyPressEvent(QKeyEvent*) override { }

private:
    KIT_CONTROL_MEMBERS(W_MESSAGE_CONTROLS)
};

} // namespace shell
