#pragma once
// The tip of the day: one usage tip at a time; remembers in "setup.ini"
// which tip was shown last and whether tips show at start-up.
#include "runtime/window.h"

#include <QStringList>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace shell {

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

    QLabel* st_1;
    QLabel* p_1;
    QCheckBox* cbx_1;
    QPushButton* cb_close;
    QPushButton* cb_next;
    QPlainTextEdit* mle_1;
    QStringList tips_;
    int current_ = 0;
};

} // namespace shell
