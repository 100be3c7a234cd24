#pragma once
// The tip of the day: one usage tip at a time; remembers in "setup.ini"
// which tip was shown last and whether tips show at start-up.
#include "grid/kit/controls.h"
#include "runtime/window.h"

#include <QStringList>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace shell {

#define W_DOYOUKNOW_CONTROLS(X)                                     \
    X(QLabel, st_1, 50, 30, 1200, 90, "您知道吗？", 0)              \
    X(QPlainTextEdit, mle_1, 50, 140, 1650, 640, "", 4)             \
    X(QLabel, p_1, 50, 140, 160, 140, "", 0)                        \
    X(QCheckBox, cbx_1, 50, 820, 1000, 80, "启动时显示每日一帖", 1) \
    X(QPushButton, cb_next, 950, 960, 350, 104, "下一条", 3)        \
    X(QPushButton, cb_close, 1350, 960, 350, 104, "关闭", 2)

class w_doyouknow : public rt::Window {
    Q_OBJECT
public:
    w_doyouknow();
    void open() override;

    int currentTip() const { return current_; }
    static QStringList tips();

private:
    void nextTip();
    void closeAndStore();

    KIT_CONTROL_MEMBERS(W_DOYOUKNOW_CONTROLS)
    QStringList tips_;
    int current_ = 0;
};

} // namespace shell
