#pragma once
// The notice a report window shows while it retrieves; the opener closes it.
#include "runtime/window.h"

class QLabel;

namespace shell {

class w_message : public rt::Window {
    Q_OBJECT
public:
    w_message();
    void open() override;

protected:
    void keyPressEvent(QKeyEvent*) override {}

private:
    QLabel* st_1;
    QLabel* st_2;
};

} // namespace shell
